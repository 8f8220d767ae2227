#pragma once
// Sizes of the parts of a workbook package, checked before anything is unpacked: a damaged or
// hostile package may claim any size for a part, and unpacking trusts that claim.  The limits
// are those of WorkbookLimits.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

class QFile;

#include <zip.h>
#include <pugixml.hpp>

#include "core/workbook/WorkbookLimits.h"

namespace Xlsx {

// The unpacked size of the part `name` of an open package of `packageSize` bytes into `*size`
// and an empty text, or why it cannot be trusted: the part is missing, its compressed data
// claims more than the package holds, or it claims more than that data can unpack to (deflate
// gives at most about 1,032 bytes from a byte; a stored part is exactly its data) or more than
// kMaxUnpackedTotal.  Nothing is allocated before it is checked.
QString PlausibleEntrySize(zip_t* zip, std::uint64_t packageSize, const char* name,
                           zip_uint64_t* size);

// Opens the package file `file` (its name set; or already open, as OpenWorkbookFile opens it)
// to read it: empty, or why it is not read: it cannot be (OpenWorkbookFile), or the central
// directory that an end record of its last 64 KiB describes (the zip64 end record it points to
// in its stead) holds more than kMaxPackageEntries entries, or is not what the record says.
// Every such record counts, as the zip library tries each.  The entries are counted as the zip
// library will index them: by the counts the records claim, and by the directory itself,
// whatever they claim (the zip library reads entries for as long as the directory has bytes,
// so a count written modulo 65,536, as some zip programs write more entries without zip64
// records, hides none).  The directory's records are walked, a record at a time, up to one
// beyond the limit, and must fill the directory exactly: the zip library reads on past a
// directory whose last record runs past its end, over whatever follows (a file may hold
// millions of records there), so such a file is refused as damaged.
// All this is read before anything else of the file, so that neither the file nor an index of
// its entries is taken in first.  Both readers of a package open it here, and read the one
// file opened (OpenPackage).
QString OpenPackageFile(QFile& file);

// The zip library's index of the package `source` (which it takes over, also when it fails),
// opened to be read only.  Null when it is no zip package (`*why` empty), when its central
// directory is not what its end record says (`*why`: damaged), or when two of its entries have
// one name (`*why` names it): a reader would read one of them and a spreadsheet program the
// other, and a save would write both back.  Both readers open a package here.
zip_t* OpenPackage(zip_source_t* source, QString* why);

// Why a part of XML text is not read: it holds a document type declaration (<!DOCTYPE ...>).
// No workbook part has one; its entities would read as their literal text in one reader and
// not in another, so every reader refuses it alike, naming the part.
QString DoctypeRefusal(const QString& part);

// Why a part of XML text is not read: it is no well-formed XML from `offset` (WellFormedXml, as
// PartText reads it, or its parser found it so), a byte of the part as it is stored when it is
// read as UTF-8 (its byte order mark counted), else a byte of the UTF-8 text a part in UTF-16 or
// a GB encoding is converted to, its declaration then naming UTF-8.  Both readers refuse such a
// part in these words.
QString NotWellFormed(const QString& part, std::uint64_t offset);

// The part a relationship's `target` names, resolved against the folder of `sourcePart`, the
// part whose relationships name it (an empty `sourcePart` for the package's own); a target
// beginning with "/" is taken from the package's root.
QString ResolveTarget(const QString& sourcePart, const QString& target);

// The relationships part of a part ("xl/workbook.xml" gives "xl/_rels/workbook.xml.rels").
QString RelsPartOf(const QString& part);

// A relationship of a part to another part of its package, as its relationships part lists it.
struct Relationship {
    QString id;
    QString type;    // as written: a namespace and the kind ("…/officeDocument", "…/styles")
    QString target;  // the part it names (ResolveTarget)

    // Whether it is of the kind `kind` ("worksheet", "sharedStrings").
    bool Is(const char* kind) const;
};

// The relationships of `sourcePart` (empty for the package's own) that its relationships part,
// `relsPart` parsed into `doc`, lists: every <Relationship> element but those to something
// outside the package (TargetMode "External").  Both readers read relationships here.  Empty,
// or why the part is damaged, naming it: an Id given twice, or more than one relationship of a
// kind a part has one of (the package's workbook, a workbook's shared strings and its styles):
// a reader would follow the last where LibreOffice follows the first.
QString ReadRelationships(const pugi::xml_document& doc, const QString& sourcePart,
                          const QString& relsPart, std::vector<Relationship>* out);

// The relationship an element of a part names (the r:id of a workbook's <sheet>): its
// attribute "id" of the relationships namespace, by whatever prefix the element or one around
// it binds to that namespace, as LibreOffice reads it; empty when it has none.  An "id" without a
// prefix, or of another namespace, is not it.
QString RelationshipIdOf(const pugi::xml_node& element);

// A part of a package read a piece at a time and checked against what its entry claims: the
// bytes it unpacks to, no more and no fewer, and their CRC-32, which the zip library compares
// when the end of the part is read.  Damage that still unpacks (a changed byte of a stored part,
// of deflated data that still inflates) shows only so: a part is read to its end, also when
// what follows its cells is not wanted.  Every part a reader unpacks and every part a save
// copies is read through it.
class PartReader {
public:
    // What is read of the part: its content (Read), or its bytes as the package stores them
    // (ReadStored), to copy them into another package.
    enum class As { Content, Stored };

    // Opens the part `name`, which PlausibleEntrySize accepted with `size`.
    PartReader(zip_t* zip, const QString& name, zip_uint64_t size);
    // Opens the entry at `index`, named `name`, as the package lists it with `size`.
    PartReader(zip_t* zip, zip_uint64_t index, const QString& name, zip_uint64_t size,
               As as = As::Content);
    ~PartReader();
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    // False when the part cannot be read at all: it is encrypted, or packed in a way the zip
    // library cannot unpack (the reason, naming the part, in Why()).
    bool IsOpen() const { return opened_; }
    const QString& Name() const { return name_; }
    // Reads up to `n` bytes of the content: how many, 0 at the end of a sound part, -1 when the
    // part cannot be unpacked or is not what its entry claims (the reason, naming the part, in
    // Why()).
    std::int64_t Read(char* out, std::uint64_t n);
    // Reads up to `n` bytes of the part as stored (opened As::Stored), as they are.  The content
    // is unpacked and checked beside them, a scratch piece at a time, as far as they reach, and
    // to its end when they end: the end (0) comes only for a sound part, -1 (with Why()) for a
    // damaged one, also after its last bytes were handed over.
    std::int64_t ReadStored(char* out, std::uint64_t n);
    const QString& Why() const { return why_; }

private:
    std::int64_t Fail(const QString& what);
    QString WrongSize() const;
    // Fails with what the zip library found wrong with `file`.
    std::int64_t FailAsFound(zip_file_t* file);
    // Reads the content to its end; false when it is not sound.
    bool ReadToEnd();

    QString name_;
    zip_file_t* file_ = nullptr;
    zip_file_t* storedFile_ = nullptr;  // As::Stored: the bytes as stored
    std::uint64_t size_ = 0;            // what the entry claims of its content
    std::uint64_t packed_ = 0;          // and of its stored bytes
    std::uint64_t read_ = 0;
    std::uint64_t stored_ = 0;  // of the stored bytes
    std::vector<char> scratch_;
    bool opened_ = false;
    QString why_;
};

// Why the parts a reader is going to unpack cannot all be read: one of them claims an
// implausible size, or together they claim more than kMaxUnpackedTotal (a part named twice
// counts twice, so entries sharing their compressed data count each time).  Empty when they
// can; parts that are missing are left to the reader.
QString PartsTooLarge(zip_t* zip, std::uint64_t packageSize, const QStringList& parts);

// Why the parts a save unpacks (to copy or to check them) cannot all be: one claims to unpack
// to more than kMaxUnpackedTotal, or together they claim more.  Only the claims are weighed: a
// part is unpacked no further than it claims, and one that is not what it claims is found as it
// is read (PartReader).  Empty when they can; missing parts are passed over.
QString ClaimsTooLarge(zip_t* zip, const QStringList& parts);

// What XML text holds that a tree of it is built from, counted as the text is read a piece at
// a time: its bytes, the elements that open ("<" not followed by "/", comments and the
// declaration included), the texts (a ">" followed by anything but "<": at least as many as
// the text nodes) and the "=" (at least as many as the attributes).
class XmlCounter {
public:
    void Feed(const char* data, std::size_t size);
    std::uint64_t Bytes() const { return bytes_; }
    std::uint64_t Elements() const { return opens_ - closes_; }
    std::uint64_t Texts() const { return texts_; }
    std::uint64_t Equals() const { return equals_; }

private:
    std::uint64_t bytes_ = 0;
    std::uint64_t opens_ = 0;   // every "<"
    std::uint64_t closes_ = 0;  // every "</"
    std::uint64_t texts_ = 0;
    std::uint64_t equals_ = 0;
    char last_ = 0;  // the last character of the piece before
};

// The memory a part takes once read, as an upper bound of what the process really takes for
// it: so much for each byte of its text (which the tree keeps), each element, each text and
// each "=".
struct TreeCost {
    std::uint64_t perByte = 1;
    std::uint64_t perElement = 0;
    std::uint64_t perText = 0;
    std::uint64_t perEquals = 0;
    std::uint64_t Of(const XmlCounter& counted) const {
        return counted.Bytes() * perByte + counted.Elements() * perElement +
               counted.Texts() * perText + counted.Equals() * perEquals;
    }
};

// A tree alone (pugixml): a node of 64 bytes for each element and each text, an attribute of
// 40 bytes for each "=", the text itself, and a sixteenth more for the pages that hold them.
inline constexpr TreeCost kTreeCost{1, 68, 68, 44};

// Parses the part `name` of an open package, unpacked straight into memory the document then
// owns.  What the part takes by `cost` is counted as it is unpacked and taken from
// `*treeBudget`; a part that needs more is refused as soon as that is known, before the rest
// of it is unpacked; so is one that is not what its entry claims (PartReader).  False when it
// is missing, broken or not to be trusted; the reason, when there is one beyond a missing part,
// in `*why`.
bool ParseEntry(zip_t* zip, std::uint64_t packageSize, const QString& name, pugi::xml_document* doc,
                unsigned flags, const TreeCost& cost, std::uint64_t* treeBudget, QString* why);

// "N MB" rounded up, for the messages of the limits.
QString Megabytes(std::uint64_t bytes);

}  // namespace Xlsx
