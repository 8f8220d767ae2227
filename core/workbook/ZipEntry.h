#pragma once
// Sizes of the parts of a workbook package, checked before anything is unpacked: a damaged or
// hostile package may claim any size for a part, and unpacking trusts that claim.

#include <cstdint>

#include <QString>

#include <pugixml.hpp>
#include <zip.h>

namespace Xlsx {

// The most a single part of a workbook may unpack to: far above any sheet a bookkeeper keeps
// (a full sheet of 1,048,576 rows of ten amounts is about 400 MB of XML).
constexpr std::uint64_t kMaxPartSize = std::uint64_t{1} << 30;

// The unpacked size of the part `name` of an open package into `*size` and an empty text, or
// why it cannot be trusted: the part is missing, or it claims more than its compressed data
// can unpack to (deflate gives at most about 1,032 bytes from a byte; a stored part is exactly
// its data) or more than kMaxPartSize.
QString PlausibleEntrySize(zip_t* zip, const char* name, zip_uint64_t* size);

// Parses the part `name` of an open package, unpacked straight into memory the document then
// owns.  False when it is missing, broken or not to be trusted; the reason, when there is one
// beyond a missing part, in `*why`.
bool ParseEntry(zip_t* zip, const QString& name, pugi::xml_document* doc, unsigned flags,
                QString* why);

}  // namespace Xlsx
