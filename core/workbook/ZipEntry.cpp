#include "core/workbook/ZipEntry.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QStringList>

#include "core/workbook/PartText.h"
#include "core/workbook/WorkbookReader.h"

namespace Xlsx {

namespace {

// Pieces in which a part is unpacked and counted.
constexpr zip_uint64_t kPiece = zip_uint64_t{1} << 20;
// Pieces in which a part copied as stored is unpacked beside it to be checked.
constexpr std::size_t kCheckPiece = std::size_t{64} << 10;

// The most deflate unpacks to from `packed` bytes (it never gives more than 1,032 bytes from
// one), with room for the few bytes of a tiny part.
zip_uint64_t MostUnpacked(zip_uint64_t packed) {
    // the product cannot overflow: a compressed size beyond 2^53 is no file on a disk, and one
    // beyond the package is refused before this
    return packed > (zip_uint64_t{1} << 53) ? packed : packed * 1100 + 1024;
}

// The end record of a package's central directory and the zip64 locator before it: their sizes
// and where their counts of entries lie.  The zip library looks for the end record in the last
// 65,535 bytes (the longest comment) and the records' own lengths.
constexpr qint64 kEndRecord = 22;
constexpr qint64 kLocator = 20;
constexpr qint64 kZip64EndRecord = 56;
constexpr qint64 kSearched = 65535 + kEndRecord + kLocator;

// A little-endian number of `bytes` bytes.
std::uint64_t LittleEndian(const char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    }
    return value;
}

// A part that unpacks to more than kMaxUnpackedTotal.
QString PartBeyondLimit(const QString& name, std::uint64_t size) {
    return QStringLiteral("工作簿过大：部件“%1”解压后有 %2 MB，超过 %3 MB")
        .arg(name, Megabytes(size), Megabytes(kMaxUnpackedTotal));
}

// Parts that unpack to more than kMaxUnpackedTotal together.
QString PartsBeyondLimit() {
    return QStringLiteral("工作簿过大：要读取的部件解压后超过 %1 MB")
        .arg(Megabytes(kMaxUnpackedTotal));
}

QString Exceeds(const QString& name, std::uint64_t measured, std::uint64_t budget) {
    return QStringLiteral("工作簿过大：部件“%1”读入后约占 %2 MB 以上的内存，超出可用的 %3 MB")
        .arg(name, Megabytes(measured), Megabytes(budget));
}

// A central directory's record of an entry: 46 bytes, then the entry's name, extra field and
// comment, whose lengths it gives.
constexpr qint64 kDirectoryRecord = 46;

// A central directory as an end record describes it.
struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool zip64 = false;           // described by a zip64 end record
    std::uint64_t endRecord = 0;  // where the end record lies: the directory ends before it
};

// What walking a directory found.
struct Walked {
    std::uint64_t entries = 0;  // up to one beyond the limit
    bool read = false;          // the zip library reads it: it begins with an entry's record
    bool sound = false;         // its records fill it exactly
};

// The records of `directory` in `file`, walked as the zip library walks them, one after another
// for as long as the directory has bytes left, up to one beyond `most`.  The zip library takes
// a record running past the directory's end as the last one short of it (its count of the bytes
// left wraps round) and reads on past the directory, over whatever records follow; here such a
// directory is not sound.  One whose first record is none, or that would end past its end
// record, the zip library passes over by itself, before reading any of it; one whose records
// fill it but are more or fewer than its record counts it refuses once it has read them, as
// many as the walk allowed.
Walked WalkDirectory(QIODevice& file, const Directory& directory, std::uint64_t most) {
    Walked walked;
    const std::uint64_t size = directory.size;
    if (directory.offset > directory.endRecord || size > directory.endRecord - directory.offset) {
        return walked;
    }
    const QByteArray signature("PK\x01\x02", 4);
    char record[kDirectoryRecord];
    std::uint64_t at = 0;
    while (at < size && walked.entries <= most) {
        if (!file.seek(static_cast<qint64>(directory.offset + at)) ||
            file.read(record, kDirectoryRecord) != kDirectoryRecord ||
            QByteArray(record, 4) != signature) {
            return walked;  // a record missing where the directory has bytes left
        }
        walked.read = true;
        ++walked.entries;
        at += kDirectoryRecord + LittleEndian(record + 28, 2) + LittleEndian(record + 30, 2) +
              LittleEndian(record + 32, 2);
    }
    walked.sound = at == size;
    return walked;
}

// A package whose central directory is not what its end record says.
QString DamagedDirectory() {
    return QStringLiteral("工作簿已损坏：文件的部件目录不完整，或与其所记的大小、部件个数不符");
}

// Why the package in `file` (open, and able to seek) is not opened: the central directory that
// one of its end records describes holds more entries than kMaxPackageEntries, or is not what
// the record says (OpenPackageFile).  Empty when every such directory is sound and within it.
QString DirectoryRefusal(QIODevice& file) {
    const qint64 size = file.size();
    const qint64 from = std::max<qint64>(0, size - kSearched);
    if (!file.seek(from)) {
        return {};  // unreadable: the zip library refuses it
    }
    const QByteArray tail = file.read(size - from);
    const QByteArray endSignature("PK\x05\x06", 4);
    std::uint64_t claimed = 0;  // the most entries a record claims
    std::vector<Directory> directories;
    for (qsizetype at = tail.indexOf(endSignature); at >= 0 && at + kEndRecord <= tail.size();
         at = tail.indexOf(endSignature, at + 1)) {
        const char* end = tail.constData() + at;
        // the entries on this disk and in all; 0xFFFF in either says "see the zip64 end record"
        // where one stands before it
        const std::uint64_t counts[] = {LittleEndian(end + 8, 2), LittleEndian(end + 10, 2)};
        Directory directory;
        directory.offset = LittleEndian(end + 16, 4);
        directory.size = LittleEndian(end + 12, 4);
        directory.endRecord = static_cast<std::uint64_t>(from + at);
        if (at >= kLocator && tail.mid(at - kLocator, 4) == QByteArray("PK\x06\x07", 4)) {
            // a zip64 locator stands before it: the zip library reads the directory the zip64
            // end record it points to describes
            const std::uint64_t record = LittleEndian(end - kLocator + 8, 8);
            char zip64End[kZip64EndRecord];
            if (record <= static_cast<std::uint64_t>(size - kZip64EndRecord) &&
                file.seek(static_cast<qint64>(record)) &&
                file.read(zip64End, kZip64EndRecord) == kZip64EndRecord &&
                QByteArray(zip64End, 4) == QByteArray("PK\x06\x06", 4)) {
                directory.zip64 = true;
                claimed = std::max(
                    {claimed, LittleEndian(zip64End + 24, 8), LittleEndian(zip64End + 32, 8)});
                directory.offset = LittleEndian(zip64End + 48, 8);
                directory.size = LittleEndian(zip64End + 40, 8);
            }
        }
        for (const std::uint64_t count : counts) {
            if (!directory.zip64 || count != 0xFFFF) {
                claimed = std::max(claimed, count);
            }
        }
        directories.push_back(directory);
    }
    if (claimed > kMaxPackageEntries) {
        return QStringLiteral("工作簿过大：文件列出 %1 个部件，超过 %2 个")
            .arg(claimed)
            .arg(kMaxPackageEntries);
    }
    // whatever the records claim, the zip library reads every entry the directory holds, and
    // past it when a record runs past its end
    for (const Directory& directory : directories) {
        const Walked walked = WalkDirectory(file, directory, kMaxPackageEntries);
        if (walked.entries > kMaxPackageEntries) {
            return QStringLiteral("工作簿过大：文件列出的部件超过 %1 个").arg(kMaxPackageEntries);
        }
        if (walked.read && !walked.sound) {
            return DamagedDirectory();
        }
    }
    return {};
}

}  // namespace

QString Megabytes(std::uint64_t bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

QString PlausibleEntrySize(zip_t* zip, std::uint64_t packageSize, const char* name,
                           zip_uint64_t* size) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return QStringLiteral("缺少部件“%1”").arg(QString::fromUtf8(name));
    }
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (packed > packageSize) {
        return QStringLiteral(
                   "工作簿已损坏：部件“%1”声称其压缩数据有 %2 字节，超出整个文件的 %3 字节")
            .arg(QString::fromUtf8(name))
            .arg(packed)
            .arg(packageSize);
    }
    const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
    const zip_uint64_t most = stored ? packed : MostUnpacked(packed);
    if (st.size > most) {
        return QStringLiteral(
                   "工作簿已损坏：部件“%1”声称解压后有 %2 字节，超出其压缩数据所能容纳的大小")
            .arg(QString::fromUtf8(name))
            .arg(st.size);
    }
    if (st.size > kMaxUnpackedTotal) {
        return PartBeyondLimit(QString::fromUtf8(name), st.size);
    }
    *size = st.size;
    return {};
}

QString PartsTooLarge(zip_t* zip, std::uint64_t packageSize, const QStringList& parts) {
    std::uint64_t total = 0;
    for (const QString& part : parts) {
        const QByteArray name = part.toUtf8();
        if (zip_name_locate(zip, name.constData(), 0) < 0) {
            continue;
        }
        zip_uint64_t size = 0;
        const QString implausible = PlausibleEntrySize(zip, packageSize, name.constData(), &size);
        if (!implausible.isEmpty()) {
            return implausible;
        }
        total += size;  // each at most kMaxUnpackedTotal: no overflow for any count of parts
        if (total > kMaxUnpackedTotal) {
            return PartsBeyondLimit();
        }
    }
    return {};
}

QString ClaimsTooLarge(zip_t* zip, const QStringList& parts) {
    std::uint64_t total = 0;
    for (const QString& part : parts) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, part.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            continue;
        }
        if (st.size > kMaxUnpackedTotal) {
            return PartBeyondLimit(part, st.size);
        }
        total += st.size;  // each at most kMaxUnpackedTotal: no overflow for any count of parts
        if (total > kMaxUnpackedTotal) {
            return PartsBeyondLimit();
        }
    }
    return {};
}

QString OpenPackageFile(QFile& file) {
    if (!file.isOpen()) {
        const QString unopened = OpenWorkbookFile(file).reason;
        if (!unopened.isEmpty()) {
            return unopened;
        }
    }
    const QString refused = DirectoryRefusal(file);
    if (!refused.isEmpty()) {
        return refused;
    }
    (void)file.seek(0);  // the rest is read from the start
    return {};
}

zip_t* OpenPackage(zip_source_t* source, QString* why) {
    why->clear();
    if (!source) {
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    // an end record was found, and what it describes is not there
    const bool inconsistent = zip_error_code_zip(&error) == ZIP_ER_INCONS;
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        if (inconsistent) {
            *why = DamagedDirectory();
        }
        return nullptr;
    }
    // the library indexes the first of two entries of one name and passes the other over
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (name && zip_name_locate(zip, name, 0) != i) {
            *why = QStringLiteral("工作簿已损坏：文件中有不止一个部件名为“%1”")
                       .arg(QString::fromUtf8(name));
            zip_discard(zip);
            return nullptr;
        }
    }
    return zip;
}

QString DoctypeRefusal(const QString& part) {
    return QStringLiteral("部件“%1”含有文档类型声明（DOCTYPE），工作簿不应含有").arg(part);
}

QString NotWellFormed(const QString& part, std::uint64_t offset) {
    return QStringLiteral("工作簿已损坏：部件“%1”在第 %2 字节处不是完好的 XML")
        .arg(part)
        .arg(static_cast<qulonglong>(offset));
}

QString ResolveTarget(const QString& sourcePart, const QString& target) {
    if (target.startsWith(u'/')) {
        return target.mid(1);
    }
    QStringList parts = sourcePart.split(u'/');
    parts.removeLast();
    for (const QString& piece : target.split(u'/')) {
        if (piece == QStringLiteral("..")) {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (piece != QStringLiteral(".") && !piece.isEmpty()) {
            parts << piece;
        }
    }
    return parts.join(u'/');
}

QString RelsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

bool Relationship::Is(const char* kind) const {
    return type.endsWith(u'/' + QLatin1String(kind));
}

QString ReadRelationships(const pugi::xml_document& doc, const QString& sourcePart,
                          const QString& relsPart, std::vector<Relationship>* out) {
    out->clear();
    const auto local = [](const pugi::xml_node& n) {
        const char* name = n.name();
        const char* colon = std::strchr(name, ':');
        return colon ? colon + 1 : name;
    };
    pugi::xml_node list;
    for (pugi::xml_node n = doc.first_child(); n && !list; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(local(n), "Relationships") == 0) {
            list = n;
        }
    }
    // the kinds a part has one of, and what they name
    static const struct {
        const char* kind;
        const char* part;
    } kOnly[] = {{"officeDocument", "工作簿部件"},
                 {"sharedStrings", "共享字符串部件"},
                 {"styles", "样式部件"}};
    std::set<QString> ids;
    for (pugi::xml_node r = list.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || std::strcmp(local(r), "Relationship") != 0) {
            continue;
        }
        const QString id = QString::fromUtf8(r.attribute("Id").value());
        if (!ids.insert(id).second) {
            return QStringLiteral("工作簿已损坏：部件“%1”中的关系编号“%2”出现了不止一次")
                .arg(relsPart, id);
        }
        if (QString::fromUtf8(r.attribute("TargetMode").value()) == QStringLiteral("External")) {
            continue;
        }
        Relationship relationship{
            id, QString::fromUtf8(r.attribute("Type").value()),
            ResolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value()))};
        for (const auto& only : kOnly) {
            if (relationship.Is(only.kind) &&
                std::any_of(out->begin(), out->end(),
                            [&only](const Relationship& other) { return other.Is(only.kind); })) {
                return QStringLiteral("工作簿已损坏：部件“%1”指向不止一个%2")
                    .arg(relsPart, QString::fromUtf8(only.part));
            }
        }
        out->push_back(std::move(relationship));
    }
    return {};
}

QString RelationshipIdOf(const pugi::xml_node& element) {
    static const char* const kNamespaces[] = {
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
        "http://purl.oclc.org/ooxml/officeDocument/relationships"};
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* colon = std::strchr(a.name(), ':');
        if (!colon || std::strcmp(colon + 1, "id") != 0) {
            continue;
        }
        // the namespace its prefix is bound to, by the nearest element that binds it
        const std::string binding =
            "xmlns:" + std::string(a.name(), static_cast<size_t>(colon - a.name()));
        const char* bound = nullptr;
        for (pugi::xml_node n = element; n && !bound; n = n.parent()) {
            if (const pugi::xml_attribute b = n.attribute(binding.c_str())) {
                bound = b.value();
            }
        }
        for (const char* ns : kNamespaces) {
            if (bound && std::strcmp(bound, ns) == 0) {
                return QString::fromUtf8(a.value());
            }
        }
    }
    return {};
}

PartReader::PartReader(zip_t* zip, const QString& name, zip_uint64_t size)
    : PartReader(zip, static_cast<zip_uint64_t>(zip_name_locate(zip, name.toUtf8().constData(), 0)),
                 name, size) {}

PartReader::PartReader(zip_t* zip, zip_uint64_t index, const QString& name, zip_uint64_t size,
                       As as)
    : name_(name), size_(size) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        st.encryption_method != ZIP_EM_NONE) {
        why_ = QStringLiteral("部件“%1”已加密").arg(name_);
        return;
    }
    file_ = zip_fopen_index(zip, index, 0);
    if (file_ && as == As::Stored) {
        packed_ = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        storedFile_ = zip_fopen_index(zip, index, ZIP_FL_COMPRESSED);
        scratch_.resize(kCheckPiece);
    }
    opened_ = file_ && (as == As::Content || storedFile_);
    if (!opened_) {
        why_ = QStringLiteral("部件“%1”无法读取").arg(name_);
    }
}

PartReader::~PartReader() {
    if (file_) {
        zip_fclose(file_);
    }
    if (storedFile_) {
        zip_fclose(storedFile_);
    }
}

std::int64_t PartReader::Fail(const QString& what) {
    why_ = QStringLiteral("工作簿已损坏：部件“%1”%2").arg(name_, what);
    return -1;
}

QString PartReader::WrongSize() const {
    return QStringLiteral("解压后的大小与其声称的 %1 字节不符").arg(size_);
}

std::int64_t PartReader::FailAsFound(zip_file_t* file) {
    // the zip library sums a part as it unpacks it (a stored one also as it is copied), and
    // compares the sum and the size with what the entry claims when the end is read
    const int code = zip_error_code_zip(zip_file_get_error(file));
    return Fail(code == ZIP_ER_CRC ? QStringLiteral("的数据与其校验值（CRC-32）不符")
                : code == ZIP_ER_INCONS ? WrongSize()
                                        : QStringLiteral("无法解压"));
}

std::int64_t PartReader::Read(char* out, std::uint64_t n) {
    if (!opened_ || !why_.isEmpty()) {
        return -1;
    }
    const zip_int64_t got = zip_fread(file_, out, n);
    if (got < 0) {
        return FailAsFound(file_);
    }
    read_ += static_cast<std::uint64_t>(got);
    // more than it claims is not unpacked further; fewer is known at its end
    if (read_ > size_ || (got == 0 && n > 0 && read_ < size_)) {
        return Fail(WrongSize());
    }
    return got;
}

bool PartReader::ReadToEnd() {
    for (;;) {
        const std::int64_t got = Read(scratch_.data(), scratch_.size());
        if (got <= 0) {
            return got == 0;
        }
    }
}

std::int64_t PartReader::ReadStored(char* out, std::uint64_t n) {
    if (!storedFile_ || !opened_ || !why_.isEmpty()) {
        return -1;
    }
    const zip_int64_t got = zip_fread(storedFile_, out, n);
    if (got < 0) {
        // a stored part's sum is compared as it is copied: unpacking it tells the damage alike
        return ReadToEnd() ? FailAsFound(storedFile_) : -1;
    }
    if (got == 0) {
        return ReadToEnd() ? 0 : -1;
    }
    stored_ += static_cast<std::uint64_t>(got);
    // the content unpacked as far as the stored bytes reach, by the share of them copied
    const std::uint64_t reached =
        stored_ >= packed_
            ? size_
            : static_cast<std::uint64_t>(static_cast<unsigned __int128>(size_) * stored_ / packed_);
    while (read_ < reached) {
        const std::int64_t unpacked =
            Read(scratch_.data(), std::min<std::uint64_t>(scratch_.size(), reached - read_));
        if (unpacked < 0) {
            return -1;
        }
        if (unpacked == 0) {
            break;
        }
    }
    return got;
}

void XmlCounter::Feed(const char* data, std::size_t size) {
    char before = last_;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '<') {
            ++opens_;
        } else if (c == '/' && before == '<') {
            ++closes_;
        } else if (c == '=') {
            ++equals_;
        }
        if (before == '>' && c != '<') {
            ++texts_;
        }
        before = c;
    }
    last_ = before;
    bytes_ += size;
}

bool ParseEntry(zip_t* zip, std::uint64_t packageSize, const QString& name, pugi::xml_document* doc,
                unsigned flags, const TreeCost& cost, std::uint64_t* treeBudget, QString* why) {
    const QByteArray n = name.toUtf8();
    zip_uint64_t size = 0;
    const QString implausible = PlausibleEntrySize(zip, packageSize, n.constData(), &size);
    if (!implausible.isEmpty()) {
        if (why && zip_name_locate(zip, n.constData(), 0) >= 0) {
            *why = implausible;
        }
        return false;
    }
    PartReader part(zip, name, size);
    PartText text(part, size);
    if (!part.IsOpen() || !text.ReadHead()) {
        if (why) {
            *why = text.Why();
        }
        return false;
    }
    // the size was checked against the compressed data: the memory is taken a piece at a time
    // as it is written, and no further than the part's count allows (as UTF-8, once its
    // encoding is known)
    const std::uint64_t most = text.MostBytes();
    void* buffer = pugi::get_memory_allocation_function()(most > 0 ? most : 1);
    if (!buffer) {
        if (why) {
            *why = QStringLiteral("内存不足，无法读取部件“%1”").arg(name);
        }
        return false;
    }
    auto* content = static_cast<char*>(buffer);
    const auto fail = [&](const QString& reason) {
        pugi::get_memory_deallocation_function()(buffer);
        if (why) {
            *why = reason;
        }
        return false;
    };
    XmlCounter counted;
    for (;;) {
        // a piece is in memory once it is read: it has to fit before it is read
        const zip_uint64_t want = std::min(kPiece, most - counted.Bytes());
        const std::uint64_t needed = cost.Of(counted) + want * cost.perByte;
        if (needed > *treeBudget) {
            return fail(Exceeds(name, needed, *treeBudget));
        }
        // the end of the part, where its size and sum are checked, is read past what it holds
        char beyond = 0;
        const std::int64_t got =
            want > 0 ? text.Read(content + counted.Bytes(), want) : text.Read(&beyond, 1);
        if (got < 0) {
            return fail(text.Why());
        }
        if (want == 0 && got > 0) {
            return fail(QStringLiteral("工作簿已损坏：部件“%1”读出的内容多于它能有的").arg(name));
        }
        if (got == 0) {
            break;
        }
        counted.Feed(content + counted.Bytes(), static_cast<std::size_t>(got));
    }
    const std::uint64_t needed = cost.Of(counted);
    if (needed > *treeBudget) {
        return fail(Exceeds(name, needed, *treeBudget));
    }
    *treeBudget -= needed;
    // the document takes the buffer over, also when parsing fails; a document type declaration
    // is kept as a node of its own, to be refused (one inside an element is refused by pugixml)
    const pugi::xml_parse_result parsed = doc->load_buffer_inplace_own(
        buffer, counted.Bytes(), flags | pugi::parse_doctype, pugi::encoding_utf8);
    bool doctype = !parsed && parsed.status == pugi::status_bad_doctype;
    for (pugi::xml_node n = doc->first_child(); parsed && n; n = n.next_sibling()) {
        doctype = doctype || n.type() == pugi::node_doctype;
    }
    if (doctype) {
        doc->reset();
        if (why) {
            *why = DoctypeRefusal(name);
        }
        return false;
    }
    if (!parsed && why) {
        *why = NotWellFormed(name, static_cast<std::uint64_t>(parsed.offset));
    }
    return static_cast<bool>(parsed);
}

}  // namespace Xlsx
