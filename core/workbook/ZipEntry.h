#pragma once
// Sizes of the parts of a workbook package, checked before anything is unpacked: a damaged or
// hostile package may claim any size for a part, and unpacking trusts that claim.  The limits
// are those of WorkbookLimits.h.

#include <cstdint>

#include <QString>
#include <QStringList>

#include <zip.h>
#include <pugixml.hpp>

#include "core/workbook/WorkbookLimits.h"

namespace Xlsx {

// The unpacked size of the part `name` of an open package into `*size` and an empty text, or
// why it cannot be trusted: the part is missing, or it claims more than its compressed data
// can unpack to (deflate gives at most about 1,032 bytes from a byte; a stored part is exactly
// its data) or more than kMaxUnpackedTotal.
QString PlausibleEntrySize(zip_t* zip, const char* name, zip_uint64_t* size);

// Why the parts a reader is going to unpack cannot all be read: one of them claims an
// implausible size, or together they claim more than kMaxUnpackedTotal (a part named twice
// counts twice, so entries sharing their compressed data count each time).  Empty when they
// can; parts that are missing are left to the reader.
QString PartsTooLarge(zip_t* zip, const QStringList& parts);

// Parses the part `name` of an open package, unpacked straight into memory the document then
// owns.  The memory the tree will take is estimated from the unpacked text first (each element
// and attribute it holds, and the text itself) and taken from `*treeBudget`; a part that needs
// more is refused.  False when it is missing, broken or not to be trusted; the reason, when
// there is one beyond a missing part, in `*why`.
bool ParseEntry(zip_t* zip, const QString& name, pugi::xml_document* doc, unsigned flags,
                std::uint64_t* treeBudget, QString* why);

// The memory a tree of `size` bytes of XML holding these elements and attributes takes.
std::uint64_t TreeMemoryEstimate(const char* xml, std::uint64_t size);

}  // namespace Xlsx
