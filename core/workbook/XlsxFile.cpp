#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <set>

#include <pugixml.hpp>
#include <zip.h>

#include <QFile>
#include <QRegularExpression>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellStore.h"
#include "core/workbook/FormulaShift.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/TempFileInFolder.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

namespace {

constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
// A sheet keeps the text of a value in its element rather than in a node of its own: a third
// less memory for a large sheet, and the same text when it is read or saved.
constexpr unsigned kSheetParseFlags = kParseFlags | pugi::parse_embed_pcdata;
constexpr double kMmPerInch = 25.4;

const char kCalcChainType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";

// ---- names of elements whatever their namespace prefix

const char* LocalName(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& n, const char* local) {
    return n.type() == pugi::node_element && std::strcmp(LocalName(n), local) == 0;
}

pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (Is(c, local)) {
            return c;
        }
    }
    return {};
}

std::string Prefix(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, static_cast<size_t>(colon - name + 1)) : std::string();
}

std::string Qualified(const pugi::xml_node& like, const char* local) {
    return Prefix(like) + local;
}

// Sets an attribute, creating it when missing.
void SetAttr(pugi::xml_node n, const char* name, const char* value) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) {
        a = n.append_attribute(name);
    }
    a.set_value(value);
}

QString Text(const pugi::xml_node& n) {
    return QString::fromUtf8(n.child_value());
}

// "_x000D_" escapes of characters XML cannot carry; "_x005F_" escapes a literal "_".
QString DecodeEscapes(const QString& text) {
    if (!text.contains(QStringLiteral("_x"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string EncodeForXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool bad = (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
                         c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
        const bool literalEscape =
            c == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_';
        if (bad) {
            out += QStringLiteral("_x%1_")
                       .arg(c.unicode(), 4, 16, QChar(u'0'))
                       .toUpper()
                       .replace(QStringLiteral("_X"), QStringLiteral("_x"));
        } else if (literalEscape) {
            out += QStringLiteral("_x005F_");
        } else {
            out += c;
        }
    }
    return out.toStdString();
}

// Plain text of a string item (<si> or <is>): its <t>, or the <t> of its runs; phonetic runs
// (<rPh>) are left out.
QString StringItemText(const pugi::xml_node& item) {
    QString text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (Is(c, "t")) {
            text += Text(c);
        } else if (Is(c, "r")) {
            text += Text(Child(c, "t"));
        }
    }
    return DecodeEscapes(text);
}

// Resolves a relationship target against the folder of the part that names it.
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

bool ParseRange(const QString& ref, CellRange* range) {
    const QStringList ends = ref.split(u':');
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (ends.isEmpty() || !ParseCellRef(ends.first(), &r1, &c1)) {
        return false;
    }
    if (ends.size() == 1) {
        r2 = r1;
        c2 = c1;
    } else if (!ParseCellRef(ends.at(1), &r2, &c2)) {
        return false;
    }
    *range = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

QString BuiltInNumberFormat(int id) {
    static const std::map<int, const char*> formats = {
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {12, "# ?/?"},
        {13,
         "# ?"
         "?/?"
         "?"},
        {17, "mmm-yy"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},
        {21, "h:mm:ss"},
        {22, "m/d/yy h:mm"},
        {37, "#,##0 ;(#,##0)"},
        {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mmss.0"},
        {48, "##0.0E+0"},
        {49, "@"},
    };
    const auto it = formats.find(id);
    return it == formats.end() ? QString() : QString::fromLatin1(it->second);
}

struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) {
            zip_discard(z);
        }
    }
};

// Opens a package held in memory for reading only (writing goes through PackageWriter).
zip_t* OpenArchiveFromBytes(const QByteArray& bytes) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    if (!src) {
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(src, ZIP_RDONLY, &ze);
    zip_error_fini(&ze);
    if (!zip) {
        zip_source_free(src);
        return nullptr;
    }
    return zip;
}

// The zip source a patched package is written through: it reads the package from bytes it does
// not own and writes the new package into a buffer of its own.  libzip's buffer source cannot
// be used for this: when the first changed part lies far into the package it shares the
// original bytes with the package it writes and, in the libzip of Debian 12, frees them
// afterwards although they were not handed over.
class PackageWriter {
public:
    explicit PackageWriter(const QByteArray& original) : original_(original) {
        zip_error_init(&error_);
    }
    ~PackageWriter() { zip_error_fini(&error_); }
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // A source on the original bytes; it refers to this object, which must outlive it.
    zip_source_t* Source(zip_error_t* error) {
        return zip_source_function_create(&PackageWriter::Call, this, error);
    }
    // The new package once libzip has committed it; empty before.
    const QByteArray& Written() const { return committed_ ? written_ : empty_; }

private:
    const QByteArray& Current() const { return committed_ ? written_ : original_; }

    static zip_int64_t Call(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<PackageWriter*>(state)->Handle(data, len, cmd);
    }

    zip_int64_t Handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                readAt_ = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                const auto size = static_cast<zip_uint64_t>(Current().size());
                const zip_uint64_t n = readAt_ < size ? std::min(len, size - readAt_) : 0;
                if (n > 0) {
                    std::memcpy(data, Current().constData() + readAt_, n);
                }
                readAt_ += n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (len < sizeof(zip_stat_t)) {
                    zip_error_set(&error_, ZIP_ER_INVAL, 0);
                    return -1;
                }
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = static_cast<zip_uint64_t>(Current().size());
                st->valid = ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, len);
            case ZIP_SOURCE_SEEK:
                return Seek(&readAt_, static_cast<zip_uint64_t>(Current().size()), data, len);
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(readAt_);
            case ZIP_SOURCE_BEGIN_WRITE:
                written_.clear();
                written_.reserve(original_.size() + original_.size() / 4);
                committed_ = false;
                writeAt_ = 0;
                return 0;
            case ZIP_SOURCE_WRITE: {
                const zip_uint64_t end = writeAt_ + len;
                if (end > static_cast<zip_uint64_t>(written_.size())) {
                    written_.resize(static_cast<qsizetype>(end));
                }
                std::memcpy(written_.data() + writeAt_, data, len);
                writeAt_ = end;
                return static_cast<zip_int64_t>(len);
            }
            case ZIP_SOURCE_SEEK_WRITE:
                return Seek(&writeAt_, static_cast<zip_uint64_t>(written_.size()), data, len);
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(writeAt_);
            case ZIP_SOURCE_COMMIT_WRITE:
                committed_ = true;
                return 0;
            case ZIP_SOURCE_ROLLBACK_WRITE:
                written_.clear();
                return 0;
            case ZIP_SOURCE_REMOVE:  // every part deleted: the package is gone
                written_.clear();
                committed_ = true;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                    ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                    ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                    ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                    ZIP_SOURCE_REMOVE, -1);
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    zip_int64_t Seek(zip_uint64_t* at, zip_uint64_t size, void* data, zip_uint64_t len) {
        const zip_int64_t to = zip_source_seek_compute_offset(*at, size, data, len, &error_);
        if (to < 0) {
            return -1;
        }
        *at = static_cast<zip_uint64_t>(to);
        return 0;
    }

    const QByteArray& original_;
    const QByteArray empty_;
    QByteArray written_;
    bool committed_ = false;
    zip_uint64_t readAt_ = 0;
    zip_uint64_t writeAt_ = 0;
    zip_error_t error_;
};

// The <col> entry of a sheet that covers column `col`, or a null node.  The entries of a valid
// sheet never overlap, so the first that covers the column is the only one.
pugi::xml_node ColumnEntry(const pugi::xml_node& root, int col) {
    for (pugi::xml_node c = Child(root, "cols").first_child(); c; c = c.next_sibling()) {
        if (Is(c, "col") && col >= c.attribute("min").as_int() &&
            col <= c.attribute("max").as_int()) {
            return c;
        }
    }
    return {};
}

// The style an empty cell shows and a new cell takes: its row's when the row has a format of its
// own (no "s" there means style 0), else its column's.
int InheritedStyle(const pugi::xml_node& root, const pugi::xml_node& row, int col) {
    if (row && row.attribute("customFormat").as_bool(false)) {
        return row.attribute("s").as_int(0);
    }
    return ColumnEntry(root, col).attribute("style").as_int(0);
}

// A reference in the form of one ("XFE1", "A2147483647") that ParseCellRef refused for lying
// beyond the sheet.
bool LooksLikeCellRef(const QString& ref) {
    static const QRegularExpression form(QStringLiteral("^\\$?[A-Za-z]+\\$?[0-9]+$"));
    return form.match(ref).hasMatch();
}

// The largest width and height a sheet may give a column (characters) and a row (points).
constexpr double kMaxColumnWidth = 255;
constexpr double kMaxRowHeight = 409;

// A width or height as written, or -1 (the default) when there is none or it is no size; at
// most `most`.
double BoundedSize(const pugi::xml_attribute& a, double most) {
    if (!a) {
        return -1;
    }
    const double v = a.as_double(-1);
    return std::isfinite(v) && v >= 0 ? std::min(v, most) : -1;
}

// A page margin in inches as millimetres, or -1 (the program's default) when it is no margin;
// at most 49 inches, the most a page setup accepts.
double MarginMm(const pugi::xml_attribute& a) {
    const double inches = a.as_double(-1);
    return std::isfinite(inches) && inches >= 0 ? std::min(inches, 49.0) * kMmPerInch : -1;
}

std::string Serialise(const pugi::xml_document& doc) {
    struct Writer final : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

// The cells of a row by column: a sorted vector, a sixth of the memory of a map for the rows
// of a large sheet; cells come in column order, so building it only appends.
class CellIndex {
public:
    using Entry = std::pair<int, pugi::xml_node>;
    using const_iterator = std::vector<Entry>::const_iterator;

    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    std::vector<Entry>::const_reverse_iterator rbegin() const { return cells_.rbegin(); }
    bool empty() const { return cells_.empty(); }
    const_iterator find(int col) const {
        const auto it = lower_bound(col);
        return it != cells_.end() && it->first == col ? it : cells_.end();
    }
    const_iterator upper_bound(int col) const {
        return std::upper_bound(cells_.begin(), cells_.end(), col,
                                [](int c, const Entry& e) { return c < e.first; });
    }
    pugi::xml_node& operator[](int col) {
        if (cells_.empty() || cells_.back().first < col) {
            return cells_.emplace_back(col, pugi::xml_node()).second;
        }
        auto it = lower_bound(col);
        if (it == cells_.end() || it->first != col) {
            it = cells_.insert(it, Entry(col, pugi::xml_node()));
        }
        return it->second;
    }
    void erase(int col) {
        const auto it = lower_bound(col);
        if (it != cells_.end() && it->first == col) {
            cells_.erase(it);
        }
    }

private:
    std::vector<Entry>::iterator lower_bound(int col) {
        return std::lower_bound(cells_.begin(), cells_.end(), col,
                                [](const Entry& e, int c) { return e.first < c; });
    }
    const_iterator lower_bound(int col) const {
        return std::lower_bound(cells_.begin(), cells_.end(), col,
                                [](const Entry& e, int c) { return e.first < c; });
    }
    std::vector<Entry> cells_;
};

struct XlsxFile::Sheet {
    QString name;
    QString part;
    QString rId;
    bool loaded = false;
    bool modified = false;
    pugi::xml_document doc;
    pugi::xml_node root;
    pugi::xml_node sheetData;
    struct Row {
        pugi::xml_node node;
        CellIndex cells;
    };
    std::map<int, Row> rows;
};

struct FontInfo {
    QString name;
    double size = 0;
    bool bold = false;
    std::uint32_t color = 0;
};

struct CellXf {
    int numFmtId = 0;
    int fontId = 0;
    int borderId = 0;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
};

struct XlsxFile::Package {
    QByteArray bytes;  // the package as read
    std::unique_ptr<zip_t, ZipCloser> zip;
    QString workbookPart;
    pugi::xml_document workbook;
    bool workbookModified = false;
    pugi::xml_document workbookRels;
    bool workbookRelsModified = false;
    pugi::xml_document contentTypes;
    bool contentTypesModified = false;
    std::set<QString> removedParts;
    std::vector<std::unique_ptr<Sheet>> sheets;
    bool forceRecalc = false;

    bool stringsLoaded = false;
    std::vector<QString> sharedStrings;
    QString stringsPart;
    bool stylesLoaded = false;
    QString stylesPart;
    std::vector<CellXf> xfs;
    std::vector<FontInfo> fonts;
    std::vector<std::uint8_t> borders;
    std::map<int, QString> numFmts;
    std::vector<std::uint8_t> xfDateKinds;  // DateFormatKind of each cell format
    bool date1904 = false;                  // the workbook counts days from 1904

    mutable QString damage;  // why the last part could not be read, when it is damaged
    mutable std::uint64_t treeBudget = kMaxTreeMemory;  // what the trees may still take

    bool ParseXml(const QString& part, pugi::xml_document* doc,
                  unsigned flags = kParseFlags) const {
        damage.clear();
        return ParseEntry(zip.get(), part, doc, flags, &treeBudget, &damage);
    }
    // A tree that is dropped again at once: it takes from the budget only while it lives.
    bool ParseScratch(const QString& part, pugi::xml_document* doc, unsigned flags) const {
        damage.clear();
        std::uint64_t budget = treeBudget;
        return ParseEntry(zip.get(), part, doc, flags, &budget, &damage);
    }
};

XlsxFile::XlsxFile() = default;
XlsxFile::~XlsxFile() = default;

bool XlsxFile::Open(const QString& path, QString* error) {
    pkg_.reset();
    path_ = path;
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        pkg_.reset();
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    }
    if (static_cast<std::uint64_t>(file.size()) > kMaxUnpackedTotal) {
        return fail(QStringLiteral("“%1”：工作簿过大：文件超过 %2 MB")
                        .arg(path)
                        .arg(kMaxUnpackedTotal >> 20));
    }
    auto pkg = std::make_unique<Package>();
    pkg->bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    }
    pkg->zip.reset(OpenArchiveFromBytes(pkg->bytes));
    const QString notWorkbook = QStringLiteral("文件“%1”不是 Excel 工作簿（.xlsx）").arg(path);
    if (!pkg->zip) {
        return fail(notWorkbook);
    }
    pugi::xml_document rootRels;
    auto failRead = [&]() {
        return fail(pkg->damage.isEmpty() ? notWorkbook
                                          : QStringLiteral("“%1”：%2").arg(path, pkg->damage));
    };
    if (!pkg->ParseXml(QStringLiteral("_rels/.rels"), &rootRels)) {
        return failRead();
    }
    for (pugi::xml_node r = Child(rootRels, "Relationships").first_child(); r;
         r = r.next_sibling()) {
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        if (Is(r, "Relationship") && type.endsWith(QStringLiteral("/officeDocument"))) {
            pkg->workbookPart =
                ResolveTarget(QString(), QString::fromUtf8(r.attribute("Target").value()));
        }
    }
    if (pkg->workbookPart.isEmpty() || !pkg->ParseXml(pkg->workbookPart, &pkg->workbook) ||
        !pkg->ParseXml(RelsPartOf(pkg->workbookPart), &pkg->workbookRels) ||
        !pkg->ParseXml(QStringLiteral("[Content_Types].xml"), &pkg->contentTypes)) {
        return failRead();
    }
    std::map<QString, QString> targets;  // rId -> part
    for (pugi::xml_node r = Child(pkg->workbookRels, "Relationships").first_child(); r;
         r = r.next_sibling()) {
        if (!Is(r, "Relationship") ||
            QString::fromUtf8(r.attribute("TargetMode").value()) == QStringLiteral("External")) {
            continue;
        }
        const QString part =
            ResolveTarget(pkg->workbookPart, QString::fromUtf8(r.attribute("Target").value()));
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        targets[QString::fromUtf8(r.attribute("Id").value())] = part;
        if (type.endsWith(QStringLiteral("/sharedStrings"))) {
            pkg->stringsPart = part;
        } else if (type.endsWith(QStringLiteral("/styles"))) {
            pkg->stylesPart = part;
        }
    }
    const pugi::xml_node book = Child(pkg->workbook, "workbook");
    pkg->date1904 = Child(book, "workbookPr").attribute("date1904").as_bool(false);
    for (pugi::xml_node s = Child(Child(book, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!Is(s, "sheet")) {
            continue;
        }
        QString rId;
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            const char* colon = std::strchr(a.name(), ':');
            if (colon && std::strcmp(colon + 1, "id") == 0) {
                rId = QString::fromUtf8(a.value());
            }
        }
        const auto it = targets.find(rId);
        if (it == targets.end()) {
            continue;  // a chart sheet or a broken entry: not a worksheet we can read
        }
        auto sheet = std::make_unique<Sheet>();
        sheet->name = QString::fromUtf8(s.attribute("name").value());
        sheet->part = it->second;
        sheet->rId = rId;
        pkg->sheets.push_back(std::move(sheet));
    }
    if (pkg->sheets.empty()) {
        return fail(notWorkbook);
    }
    // everything that may be unpacked, together
    QStringList parts{
        QStringLiteral("_rels/.rels"),         pkg->workbookPart, RelsPartOf(pkg->workbookPart),
        QStringLiteral("[Content_Types].xml"), pkg->stringsPart,  pkg->stylesPart};
    for (const auto& sheet : pkg->sheets) {
        parts << sheet->part;
    }
    const QString tooLarge = PartsTooLarge(pkg->zip.get(), parts);
    if (!tooLarge.isEmpty()) {
        return fail(QStringLiteral("“%1”：%2").arg(path, tooLarge));
    }
    pkg_ = std::move(pkg);
    return true;
}

QStringList XlsxFile::SheetNames() const {
    QStringList names;
    if (pkg_) {
        for (const auto& s : pkg_->sheets) {
            names << s->name;
        }
    }
    return names;
}

int XlsxFile::SheetIndex(const QString& name) const {
    const QStringList names = SheetNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

XlsxFile::Sheet* XlsxFile::LoadSheet(int index) const {
    if (!pkg_ || index < 0 || index >= static_cast<int>(pkg_->sheets.size())) {
        lastError_ = QStringLiteral("没有第%1个工作表").arg(index + 1);
        return nullptr;
    }
    Sheet* sheet = pkg_->sheets[static_cast<size_t>(index)].get();
    if (sheet->loaded) {
        return sheet;
    }
    if (!pkg_->ParseXml(sheet->part, &sheet->doc, kSheetParseFlags)) {
        lastError_ = pkg_->damage.isEmpty()
                         ? QStringLiteral("工作表“%1”无法读取").arg(sheet->name)
                         : QStringLiteral("工作表“%1”无法读取：%2").arg(sheet->name, pkg_->damage);
        sheet->doc.reset();
        return nullptr;
    }
    sheet->root = Child(sheet->doc, "worksheet");
    sheet->sheetData = Child(sheet->root, "sheetData");
    if (!sheet->root) {
        lastError_ = QStringLiteral("工作表“%1”无法读取").arg(sheet->name);
        return nullptr;
    }
    if (!sheet->sheetData) {
        // a sheet without cells may leave out <sheetData>; it goes after <cols> and before
        // everything that follows it in a worksheet
        static const char* const before[] = {"sheetPr", "dimension", "sheetViews", "sheetFormatPr",
                                             "cols"};
        pugi::xml_node after;
        for (pugi::xml_node c = sheet->root.first_child(); c; c = c.next_sibling()) {
            for (const char* name : before) {
                if (Is(c, name)) {
                    after = c;
                }
            }
        }
        const std::string qn = Qualified(sheet->root, "sheetData");
        sheet->sheetData = after ? sheet->root.insert_child_after(qn.c_str(), after)
                                 : sheet->root.prepend_child(qn.c_str());
    }
    int lastRow = 0;
    for (pugi::xml_node r = sheet->sheetData.first_child(); r; r = r.next_sibling()) {
        if (!Is(r, "row")) {
            continue;
        }
        // a row number is read as written, however large, so that one beyond the sheet is
        // refused rather than wrapped round
        const unsigned long long written = r.attribute("r").as_ullong(0);
        if (written > static_cast<unsigned long long>(kMaxRows) ||
            (written == 0 && lastRow >= kMaxRows)) {
            lastError_ = QStringLiteral("工作表“%1”已损坏：行号 %2 超出工作表的最大行数 %3")
                             .arg(sheet->name)
                             .arg(written == 0 ? lastRow + 1ULL : written)
                             .arg(kMaxRows);
            sheet->rows.clear();
            sheet->doc.reset();
            return nullptr;
        }
        int rowNumber = static_cast<int>(written);
        if (rowNumber <= lastRow) {
            rowNumber = lastRow + 1;  // rows without a number follow the one before
            SetAttr(r, "r", QByteArray::number(rowNumber).constData());
        }
        lastRow = rowNumber;
        Sheet::Row& row = sheet->rows[rowNumber];
        row.node = r;
        int lastCol = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!Is(c, "c")) {
                continue;
            }
            int rr = 0, cc = 0;
            const QString ref = QString::fromUtf8(c.attribute("r").value());
            const bool parsed = ParseCellRef(ref, &rr, &cc);
            if (!parsed && (LooksLikeCellRef(ref) || lastCol >= kMaxCols)) {
                lastError_ =
                    QStringLiteral(
                        "工作表“%1”已损坏：单元格“%2”超出工作表范围（最多 %3 行、%4 列）")
                        .arg(sheet->name, ref.isEmpty() ? CellRefText(rowNumber, lastCol + 1) : ref)
                        .arg(kMaxRows)
                        .arg(kMaxCols);
                sheet->rows.clear();
                sheet->doc.reset();
                return nullptr;
            }
            if (!parsed || cc <= lastCol) {
                cc = lastCol + 1;
                SetAttr(c, "r", CellRefText(rowNumber, cc).toUtf8().constData());
            }
            lastCol = cc;
            row.cells[cc] = c;
        }
    }
    sheet->loaded = true;
    return sheet;
}

bool XlsxFile::LoadSharedStrings() const {
    if (!pkg_) {
        return false;
    }
    if (pkg_->stringsLoaded) {
        return true;
    }
    pkg_->stringsLoaded = true;
    if (pkg_->stringsPart.isEmpty()) {
        return true;
    }
    pugi::xml_document doc;
    if (!pkg_->ParseXml(pkg_->stringsPart, &doc)) {
        return false;
    }
    for (pugi::xml_node si = Child(doc, "sst").first_child(); si; si = si.next_sibling()) {
        if (Is(si, "si")) {
            pkg_->sharedStrings.push_back(StringItemText(si));
        }
    }
    return true;
}

bool XlsxFile::LoadStyles() const {
    if (!pkg_) {
        return false;
    }
    if (pkg_->stylesLoaded) {
        return true;
    }
    pkg_->stylesLoaded = true;
    if (pkg_->stylesPart.isEmpty()) {
        return true;
    }
    pugi::xml_document doc;
    if (!pkg_->ParseXml(pkg_->stylesPart, &doc)) {
        return false;
    }
    const pugi::xml_node ss = Child(doc, "styleSheet");
    for (pugi::xml_node f = Child(ss, "numFmts").first_child(); f; f = f.next_sibling()) {
        if (Is(f, "numFmt")) {
            pkg_->numFmts[f.attribute("numFmtId").as_int()] =
                QString::fromUtf8(f.attribute("formatCode").value());
        }
    }
    for (pugi::xml_node f = Child(ss, "fonts").first_child(); f; f = f.next_sibling()) {
        if (!Is(f, "font")) {
            continue;
        }
        FontInfo font;
        font.name = QString::fromUtf8(Child(f, "name").attribute("val").value());
        font.size = Child(f, "sz").attribute("val").as_double(0);
        if (!std::isfinite(font.size) || font.size < 0 || font.size > 409) {
            font.size = 0;  // no size a font may have: the default
        }
        const pugi::xml_node b = Child(f, "b");
        font.bold = b && b.attribute("val").as_bool(true);
        const pugi::xml_node color = Child(f, "color");
        const QString rgb = QString::fromUtf8(color.attribute("rgb").value());
        if (rgb.size() >= 6) {
            font.color = rgb.right(6).toUInt(nullptr, 16);
        }
        pkg_->fonts.push_back(font);
    }
    for (pugi::xml_node b = Child(ss, "borders").first_child(); b; b = b.next_sibling()) {
        if (!Is(b, "border")) {
            continue;
        }
        std::uint8_t edges = kNoBorder;
        auto has = [&b](const char* edge) {
            const pugi::xml_node e = Child(b, edge);
            return e && e.attribute("style") &&
                   std::strcmp(e.attribute("style").value(), "none") != 0;
        };
        if (has("top"))
            edges |= kBorderTop;
        if (has("bottom"))
            edges |= kBorderBottom;
        if (has("left") || has("start"))
            edges |= kBorderLeft;
        if (has("right") || has("end"))
            edges |= kBorderRight;
        pkg_->borders.push_back(edges);
    }
    for (pugi::xml_node x = Child(ss, "cellXfs").first_child(); x; x = x.next_sibling()) {
        if (!Is(x, "xf")) {
            continue;
        }
        CellXf xf;
        xf.numFmtId = x.attribute("numFmtId").as_int(0);
        xf.fontId = x.attribute("fontId").as_int(0);
        xf.borderId = x.attribute("borderId").as_int(0);
        const pugi::xml_node al = Child(x, "alignment");
        const std::string h = al.attribute("horizontal").value();
        const std::string v = al.attribute("vertical").value();
        xf.hAlign = h == "left"     ? HAlign::Left
                    : h == "center" ? HAlign::Center
                    : h == "right"  ? HAlign::Right
                                    : HAlign::General;
        xf.vAlign = v == "top" ? VAlign::Top : v == "center" ? VAlign::Center : VAlign::Bottom;
        xf.wrap = al.attribute("wrapText").as_bool(false);
        pkg_->xfs.push_back(xf);
        const auto code = pkg_->numFmts.find(xf.numFmtId);
        pkg_->xfDateKinds.push_back(static_cast<std::uint8_t>(
            code != pkg_->numFmts.end() ? DateFormatKind(-1, code->second)
                                        : DateFormatKind(xf.numFmtId, QString())));
    }
    return true;
}

CellRange XlsxFile::UsedRange(int sheetIndex) const {
    const Sheet* sheet = LoadSheet(sheetIndex);
    CellRange used;
    if (!sheet) {
        return used;
    }
    for (const auto& [rowNumber, row] : sheet->rows) {
        if (row.cells.empty()) {
            continue;
        }
        const int first = row.cells.begin()->first;
        const int last = row.cells.rbegin()->first;
        if (used.IsEmpty()) {
            used = {rowNumber, first, rowNumber, last};
        } else {
            used.firstCol = std::min(used.firstCol, first);
            used.lastCol = std::max(used.lastCol, last);
            used.lastRow = rowNumber;
        }
    }
    return used;
}

QString XlsxFile::CellText(int sheetIndex, int row, int col) const {
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return {};
    }
    const auto r = sheet->rows.find(row);
    if (r == sheet->rows.end()) {
        return {};
    }
    const auto c = r->second.cells.find(col);
    if (c == r->second.cells.end()) {
        return {};
    }
    const pugi::xml_node cell = c->second;
    const std::string type = cell.attribute("t").value();
    if (type == "inlineStr") {
        return StringItemText(Child(cell, "is"));
    }
    const pugi::xml_node v = Child(cell, "v");
    const QString value = Text(v);
    if (type == "s") {
        if (!LoadSharedStrings()) {
            lastError_ = QStringLiteral("共享字符串无法读取");
            return {};
        }
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= static_cast<int>(pkg_->sharedStrings.size())) {
            return {};
        }
        return pkg_->sharedStrings[static_cast<size_t>(index)];
    }
    if (type == "str" || type == "d") {
        return DecodeEscapes(value);
    }
    if (type == "b") {
        return value.trimmed() == QStringLiteral("1") ? QStringLiteral("TRUE")
                                                      : QStringLiteral("FALSE");
    }
    if (type == "e" || !v || value.trimmed().isEmpty()) {
        return {};
    }
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok) {
        return {};
    }
    // a number shown as a date reads as the date, as XlsxReader gives it
    const int kind = DateKindOfStyle(cell.attribute("s").as_int(0));
    return kind != 0 ? DateSerialText(number, kind, Date1904()) : FormatGeneralNumber(number);
}

int XlsxFile::DateKindOfStyle(int xfIndex) const {
    if (!LoadStyles() || xfIndex < 0 || xfIndex >= static_cast<int>(pkg_->xfDateKinds.size())) {
        return 0;
    }
    return pkg_->xfDateKinds[static_cast<size_t>(xfIndex)];
}

bool XlsxFile::Date1904() const {
    return pkg_ && pkg_->date1904;
}

QString XlsxFile::CellFormula(int sheetIndex, int row, int col) const {
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return {};
    }
    const auto r = sheet->rows.find(row);
    if (r == sheet->rows.end()) {
        return {};
    }
    const auto c = r->second.cells.find(col);
    return c == r->second.cells.end() ? QString() : Text(Child(c->second, "f"));
}

bool XlsxFile::CellIsNumber(int sheetIndex, int row, int col) const {
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return false;
    }
    const auto r = sheet->rows.find(row);
    if (r == sheet->rows.end()) {
        return false;
    }
    const auto c = r->second.cells.find(col);
    if (c == r->second.cells.end()) {
        return false;
    }
    const std::string type = c->second.attribute("t").value();
    return (type.empty() || type == "n") && Child(c->second, "v");
}

CellStyle XlsxFile::CellStyleAt(int sheetIndex, int row, int col) const {
    CellStyle style;
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet || !LoadStyles()) {
        return style;
    }
    int xfIndex = 0;
    const auto r = sheet->rows.find(row);
    pugi::xml_node cell;
    if (r != sheet->rows.end()) {
        const auto c = r->second.cells.find(col);
        if (c != r->second.cells.end()) {
            cell = c->second;
        }
    }
    if (cell) {
        xfIndex = cell.attribute("s").as_int(0);
    } else {
        const pugi::xml_node rowNode = r != sheet->rows.end() ? r->second.node : pugi::xml_node();
        xfIndex = InheritedStyle(sheet->root, rowNode, col);
    }
    if (xfIndex < 0 || xfIndex >= static_cast<int>(pkg_->xfs.size())) {
        return style;
    }
    const CellXf& xf = pkg_->xfs[static_cast<size_t>(xfIndex)];
    if (xf.fontId >= 0 && xf.fontId < static_cast<int>(pkg_->fonts.size())) {
        const FontInfo& f = pkg_->fonts[static_cast<size_t>(xf.fontId)];
        style.fontName = f.name;
        style.fontSize = f.size;
        style.bold = f.bold;
        style.fontColor = f.color;
    }
    if (xf.borderId >= 0 && xf.borderId < static_cast<int>(pkg_->borders.size())) {
        style.borders = pkg_->borders[static_cast<size_t>(xf.borderId)];
    }
    style.hAlign = xf.hAlign;
    style.vAlign = xf.vAlign;
    style.wrap = xf.wrap;
    if (xf.numFmtId != 0) {
        const auto it = pkg_->numFmts.find(xf.numFmtId);
        style.numberFormat =
            it != pkg_->numFmts.end() ? it->second : BuiltInNumberFormat(xf.numFmtId);
    }
    return style;
}

std::vector<CellRange> XlsxFile::Merges(int sheetIndex) const {
    std::vector<CellRange> merges;
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return merges;
    }
    for (pugi::xml_node m = Child(Child(sheet->root, "mergeCells"), "mergeCell"); m;
         m = m.next_sibling()) {
        CellRange range;
        if (Is(m, "mergeCell") &&
            ParseRange(QString::fromUtf8(m.attribute("ref").value()), &range)) {
            merges.push_back(range);
        }
    }
    return merges;
}

double XlsxFile::ColumnWidth(int sheetIndex, int col) const {
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return -1;
    }
    const pugi::xml_node c = ColumnEntry(sheet->root, col);
    if (!c) {
        return -1;
    }
    if (c.attribute("hidden").as_bool(false)) {
        return 0;
    }
    return BoundedSize(c.attribute("width"), kMaxColumnWidth);
}

double XlsxFile::RowHeight(int sheetIndex, int row) const {
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return -1;
    }
    const auto r = sheet->rows.find(row);
    if (r == sheet->rows.end()) {
        return -1;
    }
    const pugi::xml_node node = r->second.node;
    if (node.attribute("hidden").as_bool(false)) {
        return 0;
    }
    return BoundedSize(node.attribute("ht"), kMaxRowHeight);
}

PageSetup XlsxFile::PageSetupOf(int sheetIndex) const {
    PageSetup page;
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return page;
    }
    const pugi::xml_node setup = Child(sheet->root, "pageSetup");
    page.paperCode = setup.attribute("paperSize").as_int(0);
    page.landscape = std::strcmp(setup.attribute("orientation").value(), "landscape") == 0;
    page.scale = setup.attribute("scale").as_int(100);
    if (page.scale < 10 || page.scale > 400) {
        page.scale = 100;  // outside what a sheet may hold: the default
    }
    const pugi::xml_node options = Child(sheet->root, "printOptions");
    page.centerHorizontally = options.attribute("horizontalCentered").as_bool(false);
    page.centerVertically = options.attribute("verticalCentered").as_bool(false);
    const pugi::xml_node margins = Child(sheet->root, "pageMargins");
    if (margins) {
        page.leftMm = MarginMm(margins.attribute("left"));
        page.rightMm = MarginMm(margins.attribute("right"));
        page.topMm = MarginMm(margins.attribute("top"));
        page.bottomMm = MarginMm(margins.attribute("bottom"));
    }
    for (pugi::xml_node b = Child(sheet->root, "rowBreaks").first_child(); b;
         b = b.next_sibling()) {
        // a break after row `id` (from 0): a break outside the sheet is no break
        const long long id = b.attribute("id").as_llong(-1);
        if (Is(b, "brk") && id >= 0 && id < kMaxRows) {
            page.rowBreaks.push_back(static_cast<int>(id) + 1);
        }
    }
    // print titles: a defined name local to this sheet, "Sheet!$1:$2"
    const pugi::xml_node names = Child(Child(pkg_->workbook, "workbook"), "definedNames");
    for (pugi::xml_node n = names.first_child(); n; n = n.next_sibling()) {
        if (!Is(n, "definedName") ||
            std::strcmp(n.attribute("name").value(), "_xlnm.Print_Titles") != 0 ||
            n.attribute("localSheetId").as_int(-1) != sheetIndex) {
            continue;
        }
        for (const QString& piece : Text(n).split(u',')) {
            const QString rows = piece.mid(piece.lastIndexOf(u'!') + 1).remove(u'$');
            const QStringList ends = rows.split(u':');
            bool ok1 = false, ok2 = false;
            const int first = ends.value(0).toInt(&ok1);
            const int last = ends.value(1).toInt(&ok2);
            if (ok1 && ok2 && first >= 1 && first <= last && last <= kMaxRows) {
                page.titleFirstRow = first;
                page.titleLastRow = last;
            }
        }
    }
    return page;
}

// ---------------------------------------------------------------------------------------------
// Patching

namespace {

// Drops the cached result of every formula cell of a sheet; true when there was one.
bool DropCachedResults(const pugi::xml_node& sheetData) {
    bool dropped = false;
    for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!Child(c, "f")) {
                continue;
            }
            while (pugi::xml_node v = Child(c, "v")) {
                c.remove_child(v);
                dropped = true;
            }
            if (c.attribute("t")) {
                c.remove_attribute("t");
                dropped = true;
            }
        }
    }
    return dropped;
}

// Removes a formula.  When it is the first cell of a shared formula, the text the other cells of
// the group share goes with it: each of them is given its own formula, the shared one moved to
// it, so that they go on computing.
void DropFormula(const pugi::xml_node& sheetData, pugi::xml_node cell) {
    const pugi::xml_node f = Child(cell, "f");
    if (!f) {
        return;
    }
    int masterRow = 0;
    int masterCol = 0;
    if (std::strcmp(f.attribute("t").value(), "shared") == 0 && f.attribute("ref") &&
        ParseCellRef(QString::fromUtf8(cell.attribute("r").value()), &masterRow, &masterCol)) {
        const QString shared = Text(f);
        const std::string si = f.attribute("si").value();
        for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
                pugi::xml_node other = Child(c, "f");
                if (!other || c == cell ||
                    std::strcmp(other.attribute("t").value(), "shared") != 0 ||
                    si != other.attribute("si").value()) {
                    continue;
                }
                int row = 0;
                int col = 0;
                if (!ParseCellRef(QString::fromUtf8(c.attribute("r").value()), &row, &col)) {
                    c.remove_child(other);  // no place to move the formula to
                    continue;
                }
                other.remove_attribute("t");
                other.remove_attribute("si");
                other.remove_attribute("ref");
                other.text().set(
                    ShiftFormula(shared, row - masterRow, col - masterCol).toUtf8().constData());
            }
        }
    }
    cell.remove_child(f);
}

void ExtendDimension(const pugi::xml_node& root, int row, int col) {
    pugi::xml_node dim = Child(root, "dimension");
    if (!dim) {
        return;
    }
    CellRange range;
    if (!ParseRange(QString::fromUtf8(dim.attribute("ref").value()), &range)) {
        return;
    }
    if (range.Contains(row, col)) {
        return;
    }
    range.firstRow = std::min(range.firstRow, row);
    range.firstCol = std::min(range.firstCol, col);
    range.lastRow = std::max(range.lastRow, row);
    range.lastCol = std::max(range.lastCol, col);
    const QString ref = CellRefText(range.firstRow, range.firstCol) + u':' +
                        CellRefText(range.lastRow, range.lastCol);
    SetAttr(dim, "ref", ref.toUtf8().constData());
}

pugi::xml_node EnsureRow(XlsxFile::Sheet* sheet, int row) {
    auto it = sheet->rows.find(row);
    if (it != sheet->rows.end()) {
        return it->second.node;
    }
    const std::string qn = Qualified(sheet->sheetData.parent(), "row");
    const auto next = sheet->rows.upper_bound(row);
    pugi::xml_node node = next == sheet->rows.end()
                              ? sheet->sheetData.append_child(qn.c_str())
                              : sheet->sheetData.insert_child_before(qn.c_str(), next->second.node);
    SetAttr(node, "r", QByteArray::number(row).constData());
    sheet->rows[row].node = node;
    return node;
}

}  // namespace

XlsxFile::Sheet* XlsxFile::EditCell(int sheetIndex, int row, int col, void** cellNode) {
    Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return nullptr;
    }
    if (!ValidCell(row, col)) {
        lastError_ = QStringLiteral("单元格超出工作表范围（第%1行第%2列）").arg(row).arg(col);
        return nullptr;
    }
    pugi::xml_node rowNode = EnsureRow(sheet, row);
    Sheet::Row& r = sheet->rows[row];
    auto it = r.cells.find(col);
    pugi::xml_node cell;
    if (it != r.cells.end()) {
        cell = it->second;
    } else {
        const std::string qn = Qualified(sheet->sheetData.parent(), "c");
        const auto next = r.cells.upper_bound(col);
        cell = next == r.cells.end() ? rowNode.append_child(qn.c_str())
                                     : rowNode.insert_child_before(qn.c_str(), next->second);
        SetAttr(cell, "r", CellRefText(row, col).toUtf8().constData());
        const int style = InheritedStyle(sheet->root, rowNode, col);
        if (style != 0) {
            SetAttr(cell, "s", QByteArray::number(style).constData());
        }
        r.cells[col] = cell;
        if (pugi::xml_attribute spans = rowNode.attribute("spans")) {
            const QStringList ends = QString::fromUtf8(spans.value()).split(u':');
            const int first = std::min(ends.value(0).toInt(), col);
            const int last = std::max(ends.value(1).toInt(), col);
            spans.set_value(QStringLiteral("%1:%2").arg(first).arg(last).toUtf8().constData());
        }
        ExtendDimension(sheet->root, row, col);
    }
    sheet->modified = true;
    *cellNode = cell.internal_object();
    return sheet;
}

bool XlsxFile::SetCellText(int sheetIndex, int row, int col, const QString& text) {
    DecimalText number;
    if (!text.isEmpty() && ParseDecimalText(text, &number)) {
        return SetCellNumber(sheetIndex, row, col, number.value);
    }
    if (text.isEmpty()) {
        // removing a value never creates a cell
        Sheet* sheet = LoadSheet(sheetIndex);
        if (!sheet) {
            return false;
        }
        if (!ValidCell(row, col)) {
            lastError_ = QStringLiteral("单元格超出工作表范围（第%1行第%2列）").arg(row).arg(col);
            return false;
        }
        const auto r = sheet->rows.find(row);
        if (r == sheet->rows.end() || r->second.cells.find(col) == r->second.cells.end()) {
            return true;
        }
    }
    void* raw = nullptr;
    Sheet* sheet = EditCell(sheetIndex, row, col, &raw);
    if (!sheet) {
        return false;
    }
    pugi::xml_node cell(static_cast<pugi::xml_node_struct*>(raw));
    DropFormula(sheet->sheetData, cell);
    while (pugi::xml_node v = Child(cell, "v")) {
        cell.remove_child(v);
    }
    while (pugi::xml_node is = Child(cell, "is")) {
        cell.remove_child(is);
    }
    if (text.isEmpty()) {
        cell.remove_attribute("t");
        if (!cell.attribute("s") && !cell.first_child()) {
            Sheet::Row& r = sheet->rows[row];
            r.node.remove_child(cell);
            r.cells.erase(col);
        }
        return true;
    }
    SetAttr(cell, "t", "inlineStr");
    pugi::xml_node is = cell.prepend_child(Qualified(cell, "is").c_str());
    pugi::xml_node t = is.append_child(Qualified(cell, "t").c_str());
    if (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n')) {
        t.append_attribute("xml:space") = "preserve";
    }
    t.text().set(EncodeForXml(text).c_str());
    return true;
}

bool XlsxFile::SetCellNumber(int sheetIndex, int row, int col, double value) {
    if (!std::isfinite(value)) {
        lastError_ = QStringLiteral("数值无效");
        return false;
    }
    void* raw = nullptr;
    Sheet* sheet = EditCell(sheetIndex, row, col, &raw);
    if (!sheet) {
        return false;
    }
    pugi::xml_node cell(static_cast<pugi::xml_node_struct*>(raw));
    DropFormula(sheet->sheetData, cell);
    while (pugi::xml_node is = Child(cell, "is")) {
        cell.remove_child(is);
    }
    cell.remove_attribute("t");
    pugi::xml_node v = Child(cell, "v");
    if (!v) {
        v = cell.prepend_child(Qualified(cell, "v").c_str());
    }
    // 17 significant digits give the double back exactly; the shortest form that does is used
    QString number = FormatGeneralNumber(value);
    if (number.toDouble() != value) {
        number = QString::number(value, 'g', 17);
    }
    v.text().set(number.toUtf8().constData());
    return true;
}

bool XlsxFile::SetColumnWidth(int sheetIndex, int col, double width) {
    Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return false;
    }
    if (col < 1 || col > kMaxCols || width < 0 || width > 255) {
        lastError_ = QStringLiteral("列宽无效");
        return false;
    }
    pugi::xml_node cols = Child(sheet->root, "cols");
    if (!cols) {
        cols = sheet->root.insert_child_before(Qualified(sheet->root, "cols").c_str(),
                                               sheet->sheetData);
    }
    pugi::xml_node entry;
    pugi::xml_node before;  // the first entry right of the column
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
        if (!Is(c, "col")) {
            continue;
        }
        const int min = c.attribute("min").as_int();
        const int max = c.attribute("max").as_int();
        if (col >= min && col <= max) {
            // split a shared entry so only this column changes
            if (min < col) {
                pugi::xml_node left = cols.insert_copy_before(c, c);
                SetAttr(left, "max", QByteArray::number(col - 1).constData());
                SetAttr(c, "min", QByteArray::number(col).constData());
            }
            if (max > col) {
                pugi::xml_node right = cols.insert_copy_after(c, c);
                SetAttr(right, "min", QByteArray::number(col + 1).constData());
                SetAttr(c, "max", QByteArray::number(col).constData());
            }
            entry = c;
            break;
        }
        if (min > col) {
            before = c;
            break;
        }
    }
    if (!entry) {
        const std::string qn = Qualified(cols, "col");
        entry =
            before ? cols.insert_child_before(qn.c_str(), before) : cols.append_child(qn.c_str());
        SetAttr(entry, "min", QByteArray::number(col).constData());
        SetAttr(entry, "max", QByteArray::number(col).constData());
    }
    if (width == 0) {
        SetAttr(entry, "hidden", "1");
        if (!entry.attribute("width")) {
            SetAttr(entry, "width", "0");
        }
    } else {
        entry.remove_attribute("hidden");
        SetAttr(entry, "width", QByteArray::number(width, 'g', 15).constData());
    }
    SetAttr(entry, "customWidth", "1");
    sheet->modified = true;
    return true;
}

bool XlsxFile::SetRowHeight(int sheetIndex, int row, double points) {
    Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return false;
    }
    if (row < 1 || row > kMaxRows || points < 0 || points > 409) {
        lastError_ = QStringLiteral("行高无效");
        return false;
    }
    pugi::xml_node node = EnsureRow(sheet, row);
    if (points == 0) {
        SetAttr(node, "hidden", "1");
    } else {
        node.remove_attribute("hidden");
        SetAttr(node, "ht", QByteArray::number(points, 'g', 15).constData());
        SetAttr(node, "customHeight", "1");
    }
    sheet->modified = true;
    return true;
}

void XlsxFile::SetFirstSheetActive() {
    if (!pkg_) {
        return;
    }
    pugi::xml_node view =
        Child(Child(Child(pkg_->workbook, "workbook"), "bookViews"), "workbookView");
    if (view && view.attribute("activeTab") && view.attribute("activeTab").as_int() != 0) {
        view.remove_attribute("activeTab");
        pkg_->workbookModified = true;
    }
    if (view && view.attribute("firstSheet") && view.attribute("firstSheet").as_int() != 0) {
        view.remove_attribute("firstSheet");
        pkg_->workbookModified = true;
    }
    // exactly the first sheet selected: only sheets whose selection changes are rewritten
    for (size_t i = 0; i < pkg_->sheets.size(); ++i) {
        Sheet* sheet = LoadSheet(static_cast<int>(i));
        if (!sheet) {
            continue;
        }
        pugi::xml_node sv = Child(Child(sheet->root, "sheetViews"), "sheetView");
        if (!sv) {
            continue;
        }
        const bool selected = sv.attribute("tabSelected").as_bool(false);
        if (i == 0 && !selected) {
            SetAttr(sv, "tabSelected", "1");
            sheet->modified = true;
        } else if (i != 0 && selected) {
            sv.remove_attribute("tabSelected");
            sheet->modified = true;
        }
    }
}

void XlsxFile::ForceRecalculation() {
    if (!pkg_) {
        return;
    }
    pkg_->forceRecalc = true;
    pugi::xml_node rels = Child(pkg_->workbookRels, "Relationships");
    for (pugi::xml_node r = rels.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        if (Is(r, "Relationship") &&
            std::strcmp(r.attribute("Type").value(), kCalcChainType) == 0) {
            const QString part =
                ResolveTarget(pkg_->workbookPart, QString::fromUtf8(r.attribute("Target").value()));
            pkg_->removedParts.insert(part);
            rels.remove_child(r);
            pkg_->workbookRelsModified = true;
            pugi::xml_node types = Child(pkg_->contentTypes, "Types");
            for (pugi::xml_node o = types.first_child(); o;) {
                pugi::xml_node nextO = o.next_sibling();
                if (Is(o, "Override") &&
                    QString::fromUtf8(o.attribute("PartName").value()) == u'/' + part) {
                    types.remove_child(o);
                    pkg_->contentTypesModified = true;
                }
                o = nextO;
            }
        }
        r = next;
    }
    pugi::xml_node book = Child(pkg_->workbook, "workbook");
    pugi::xml_node calc = Child(book, "calcPr");
    if (!calc) {
        // calcPr follows these elements of a workbook and precedes the rest
        static const char* const before[] = {
            "fileVersion",        "fileSharing",        "workbookPr",
            "workbookProtection", "bookViews",          "sheets",
            "functionGroups",     "externalReferences", "definedNames"};
        pugi::xml_node after;
        for (pugi::xml_node c = book.first_child(); c; c = c.next_sibling()) {
            for (const char* name : before) {
                if (Is(c, name)) {
                    after = c;
                }
            }
        }
        const std::string qn = Qualified(book, "calcPr");
        calc = after ? book.insert_child_after(qn.c_str(), after) : book.prepend_child(qn.c_str());
    }
    if (!calc.attribute("fullCalcOnLoad").as_bool(false)) {
        SetAttr(calc, "fullCalcOnLoad", "1");
    }
    pkg_->workbookModified = true;
}

bool XlsxFile::IsModified() const {
    if (!pkg_) {
        return false;
    }
    if (pkg_->workbookModified || pkg_->workbookRelsModified || pkg_->contentTypesModified ||
        !pkg_->removedParts.empty()) {
        return true;
    }
    return std::any_of(pkg_->sheets.begin(), pkg_->sheets.end(),
                       [](const auto& s) { return s->modified; });
}

bool XlsxFile::Save(QString* error) {
    return SaveAs(path_, error);
}

bool XlsxFile::SaveAs(const QString& path, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!pkg_) {
        return fail(QStringLiteral("没有打开的工作簿"));
    }
    // the new parts, serialised
    std::map<QString, std::string> replaced;
    for (const auto& sheet : pkg_->sheets) {
        if (sheet->modified) {
            if (pkg_->forceRecalc) {
                DropCachedResults(sheet->sheetData);
            }
            replaced[sheet->part] = Serialise(sheet->doc);
        } else if (pkg_->forceRecalc) {
            // a formula here may read what was written elsewhere (another sheet, a defined
            // name): a spreadsheet program that does not recalculate on load would show its
            // old result, so the result goes and the program has to compute it.  A sheet
            // without cached formula results stays as it is, byte for byte.
            pugi::xml_document scratch;
            pugi::xml_document* doc = &scratch;
            if (sheet->loaded) {
                doc = &sheet->doc;
            } else if (!pkg_->ParseScratch(sheet->part, &scratch, kSheetParseFlags)) {
                return fail(QStringLiteral("无法写入工作簿“%1”：工作表“%2”无法读取")
                                .arg(path, sheet->name));
            }
            if (DropCachedResults(Child(Child(*doc, "worksheet"), "sheetData"))) {
                sheet->modified = sheet->loaded;  // a later save writes it again
                replaced[sheet->part] = Serialise(*doc);
            }
        }
    }
    if (pkg_->workbookModified) {
        replaced[pkg_->workbookPart] = Serialise(pkg_->workbook);
    }
    if (pkg_->workbookRelsModified) {
        replaced[RelsPartOf(pkg_->workbookPart)] = Serialise(pkg_->workbookRels);
    }
    if (pkg_->contentTypesModified) {
        replaced[QStringLiteral("[Content_Types].xml")] = Serialise(pkg_->contentTypes);
    }

    if (replaced.empty() && pkg_->removedParts.empty()) {
        // nothing changed: the file is written as it was read
        return WriteFile(path, pkg_->bytes, error);
    }

    // the original package, opened for writing: libzip copies every entry not replaced in its
    // stored (compressed) form; the package's bytes stay as they were
    PackageWriter writer(pkg_->bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = writer.Source(&ze);
    zip_t* out = source ? zip_open_from_source(source, 0, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!out) {
        if (source) {
            zip_source_free(source);
        }
        return fail(QStringLiteral("无法读取工作簿“%1”").arg(path_));
    }
    zip_source_keep(source);
    const zip_int64_t count = zip_get_num_entries(out, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(out, static_cast<zip_uint64_t>(i), 0));
        if (pkg_->removedParts.count(name)) {
            ok = zip_delete(out, static_cast<zip_uint64_t>(i)) == 0;
            continue;
        }
        const auto it = replaced.find(name);
        if (it == replaced.end()) {
            continue;
        }
        // A rewritten part keeps the time stamp of the part it replaces, so saving the same
        // content twice gives the same file whatever the clock says.
        zip_stat_t original;
        zip_stat_init(&original);
        const bool stamped = zip_stat_index(out, static_cast<zip_uint64_t>(i), 0, &original) == 0 &&
                             (original.valid & ZIP_STAT_MTIME);
        zip_source_t* data = zip_source_buffer(out, it->second.data(), it->second.size(), 0);
        ok = data && zip_file_replace(out, static_cast<zip_uint64_t>(i), data, 0) == 0;
        if (!ok && data) {
            zip_source_free(data);
        }
        if (ok && stamped) {
            ok = zip_file_set_mtime(out, static_cast<zip_uint64_t>(i), original.mtime, 0) == 0;
        }
    }
    QString zipError = QString::fromUtf8(zip_strerror(out));
    if (!ok) {
        zip_discard(out);
        zip_source_free(source);
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, zipError));
    }
    if (zip_close(out) != 0) {
        zipError = QString::fromUtf8(zip_strerror(out));
        zip_discard(out);
        zip_source_free(source);
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, zipError));
    }
    zip_source_free(source);
    const QByteArray& result = writer.Written();
    if (result.isEmpty()) {
        return fail(QStringLiteral("无法写入工作簿“%1”").arg(path));
    }
    return WriteFile(path, result, error);
}

bool XlsxFile::WriteFile(const QString& path, const QByteArray& result, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    TempFileInFolder temp(path);
    if (!temp.Create(error)) {
        return false;
    }
    QFile file(temp.Path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(result) != result.size() || !file.flush()) {
        return fail(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, file.errorString()));
    }
    file.close();
    if (!temp.Commit(error)) {
        return false;
    }
    path_ = path;
    return true;
}

}  // namespace Xlsx
