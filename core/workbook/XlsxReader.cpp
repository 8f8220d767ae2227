#include "core/workbook/XlsxReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <zip.h>
#include <pugixml.hpp>

#include <QFile>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/SheetXml.h"
#include "core/workbook/XmlStream.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

namespace {

// cell formats and number formats: a workbook of a spreadsheet program has at most 65,490
constexpr size_t kMaxStyles = 1000000;

struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) {
            zip_discard(z);
        }
    }
};

// A source of the zip library reading `file`, opened already, through a descriptor of its own
// onto the same open file (so that nothing that later takes the file's name is read); null
// when none can be made.
zip_source_t* SourceOf(const QFile& file) {
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // the source owns the stream once it is made
    zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
    zip_error_fini(&error);
    if (!source) {
        std::fclose(stream);
    }
    return source;
}

const char* Local(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && std::strcmp(Local(c), local) == 0) {
            return c;
        }
    }
    return {};
}

bool ParseUInt(std::string_view s, unsigned long long* out) {
    while (!s.empty() && (s.front() == ' ' || s.back() == ' ')) {
        s = s.front() == ' ' ? s.substr(1) : s.substr(0, s.size() - 1);
    }
    if (s.empty() || s.size() > 19) {
        return false;
    }
    unsigned long long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    *out = v;
    return true;
}

// The package being read: its file, the budget of the trees built of its small parts, and its
// failures.  A reader of a part returns its failure, empty when the part was read.
struct Package {
    QString path;
    zip_t* zip = nullptr;
    std::uint64_t size = 0;  // of the package file
    std::uint64_t treeBudget = kMaxReaderTreeMemory;
    ImportBudget budget;  // what is kept of the values
    QString why;          // the reason the last part could not be opened or parsed

    WorkbookError Failure(const QString& reason) const { return {path, {}, {}, reason}; }
    WorkbookError NotWorkbook() const { return WorkbookError::NotWorkbook(path, true); }
    // The failure of a part that could not be opened or parsed.
    WorkbookError PartFailure() const { return why.isEmpty() ? NotWorkbook() : Failure(why); }
    // The failure of a part that broke while it was scanned: `broken` when it is not XML, the
    // reason naming the part when it is not what its entry claims.
    WorkbookError Broken(const XmlStream& xml, const QString& broken) const {
        return Failure(xml.Damage().isEmpty() ? broken : xml.Damage());
    }
    WorkbookError TooManyCells() const {
        return Failure(QStringLiteral("工作簿过大：单元格超过 %1 个").arg(kMaxCells));
    }
    bool Parse(const QString& part, pugi::xml_document* doc) {
        why.clear();
        return ParseEntry(zip, size, part, doc, pugi::parse_default, kTreeCost, &treeBudget, &why);
    }
};

// The parts the workbook's relationships name, and what the workbook part says.
struct WorkbookParts {
    QString workbook;
    QString strings;  // shared strings; empty when there are none
    QString styles;   // empty when there are none
    QStringList sheetNames;
    QStringList sheets;  // the part of each sheet, in the workbook's order
    bool date1904 = false;
};

// The text of a value or of a string item as it is read, a piece at a time, before it is kept:
// its memory is taken from the budget as it grows (the buffer it leaves included, while the
// new one is filled), so that a text of hundreds of megabytes is refused before it is held.
class PendingText {
public:
    explicit PendingText(ImportBudget& budget) : budget_(budget) {}
    ~PendingText() { budget_.Give(taken_); }
    PendingText(const PendingText&) = delete;
    PendingText& operator=(const PendingText&) = delete;

    // Appends the text the scanner stands at (its references resolved, CDATA as it stands);
    // false, appending nothing, when the budget does not give the room.
    [[nodiscard]] bool Append(const XmlStream& xml) {
        const std::string_view raw = xml.Text();
        // resolving references never lengthens a text
        const size_t needed = text_.size() + raw.size();
        if (needed > text_.capacity()) {
            const size_t room = std::max(needed, text_.capacity() * 2);
            if (!budget_.Take(room)) {
                return false;
            }
            text_.reserve(room);
            budget_.Give(taken_);
            taken_ = room;
        }
        if (xml.TextIsCdata()) {
            AppendLines(raw, &text_);
        } else {
            AppendDecoded(raw, &text_);
        }
        return true;
    }
    std::string_view View() const { return text_; }
    // Empties the text; a large buffer is freed and given back.
    void Clear() {
        text_.clear();
        if (text_.capacity() > kKept) {
            std::string().swap(text_);
            budget_.Give(taken_);
            taken_ = 0;
        }
    }

private:
    // the buffer kept from one text to the next: far above a cell's text
    static constexpr size_t kKept = 64 * 1024;

    ImportBudget& budget_;
    std::string text_;
    std::uint64_t taken_ = 0;  // the buffer's size, taken from the budget
};

// Scans the part `part` to its end, keeping nothing of it: empty, or why it is refused (it is
// missing or is no XML: no workbook; damaged, holding a document type declaration or in an
// encoding not read: naming it).
WorkbookError ScanPart(Package& package, const QString& part) {
    if (zip_name_locate(package.zip, part.toUtf8().constData(), 0) < 0) {
        return package.NotWorkbook();
    }
    std::unique_ptr<XmlStream> xml = OpenPart(package.zip, package.size, part, &package.why);
    if (!xml) {
        return package.PartFailure();
    }
    for (;;) {
        const XmlStream::Token t = xml->Next();
        if (t == XmlStream::Token::Done) {
            return {};
        }
        if (t == XmlStream::Token::Broken) {
            return xml->Damage().isEmpty() ? package.NotWorkbook() : package.Failure(xml->Damage());
        }
    }
}

// The package's relationships and the workbook part: which parts hold the workbook, its strings,
// its styles and its sheets.  Fails when there is no sheet, or when what is to be unpacked would
// be beyond the limits.
WorkbookError ReadWorkbookPart(Package& package, WorkbookParts* out) {
    pugi::xml_document rootRels;
    const QString rootRelsPart = QStringLiteral("_rels/.rels");
    if (!package.Parse(rootRelsPart, &rootRels)) {
        return package.PartFailure();
    }
    std::vector<Relationship> relationships;
    QString damaged = ReadRelationships(rootRels, QString(), rootRelsPart, &relationships);
    if (!damaged.isEmpty()) {
        return package.Failure(damaged);
    }
    for (const Relationship& r : relationships) {
        if (r.Is("officeDocument")) {
            out->workbook = r.target;
        }
    }
    pugi::xml_document workbook;
    pugi::xml_document workbookRels;
    if (out->workbook.isEmpty() || !package.Parse(out->workbook, &workbook) ||
        !package.Parse(RelsPartOf(out->workbook), &workbookRels)) {
        return package.PartFailure();
    }
    // the content types are not needed to read the values, but a package without them is no
    // workbook, nor one whose types hold a document type declaration, as XlsxFile reads it
    const WorkbookError types = ScanPart(package, QStringLiteral("[Content_Types].xml"));
    if (!types.IsEmpty()) {
        return types;
    }
    damaged =
        ReadRelationships(workbookRels, out->workbook, RelsPartOf(out->workbook), &relationships);
    if (!damaged.isEmpty()) {
        return package.Failure(damaged);
    }
    std::map<QString, QString> targets;
    for (const Relationship& r : relationships) {
        targets[r.id] = r.target;
        if (r.Is("sharedStrings")) {
            out->strings = r.target;
        } else if (r.Is("styles")) {
            out->styles = r.target;
        }
    }
    const pugi::xml_node book = Child(workbook, "workbook");
    out->date1904 = ReadBooleanAttribute(Child(book, "workbookPr").attribute("date1904").value());
    for (pugi::xml_node s = Child(Child(book, "sheets"), "sheet"); s; s = s.next_sibling()) {
        const auto it = targets.find(RelationshipIdOf(s));
        if (std::strcmp(Local(s), "sheet") != 0 || it == targets.end()) {
            continue;
        }
        out->sheetNames << QString::fromUtf8(s.attribute("name").value());
        out->sheets << it->second;
    }
    if (out->sheets.isEmpty()) {
        return package.NotWorkbook();
    }
    // everything that is going to be unpacked, together
    const QString tooLarge = PartsTooLarge(
        package.zip, package.size,
        QStringList{QStringLiteral("_rels/.rels"), out->workbook, RelsPartOf(out->workbook),
                    QStringLiteral("[Content_Types].xml"), out->styles, out->strings} +
            out->sheets);
    if (!tooLarge.isEmpty()) {
        return package.Failure(tooLarge);
    }
    return {};
}

// The styles part: for each cell format, what its number format shows of a number
// (DateFormatKind), read from the number formats and then the cell formats that use them.  Of a
// number format only what it shows is kept, never its text.
WorkbookError ReadDateStyles(Package& package, const QString& part,
                             std::vector<std::uint8_t>* out) {
    std::unique_ptr<XmlStream> xml = OpenPart(package.zip, package.size, part, &package.why);
    if (!xml) {
        return package.PartFailure();
    }
    const WorkbookError beyond =
        WorkbookError::BeyondBudget(package.path, {}, QStringLiteral("样式"));
    // of the number formats, by number: what each shows, plus 1 (0 for a number no format of
    // the workbook has); a byte a number below the highest, a megabyte at most
    std::vector<std::uint8_t> kinds;
    bool inFormats = false;
    bool inCellFormats = false;
    int depth = 0;  // inside an entry of the cell formats
    for (;;) {
        const XmlStream::Token t = xml->Next();
        if (t == XmlStream::Token::Done) {
            return {};
        }
        if (t == XmlStream::Token::Broken) {
            return package.Broken(*xml, QStringLiteral("样式已损坏"));
        }
        const std::string_view name = LocalName(xml->Name());
        if (t == XmlStream::Token::End) {
            if (name == "numFmts") {
                inFormats = false;
            } else if (name == "cellXfs") {
                inCellFormats = false;
            } else if (inCellFormats && depth > 0) {
                --depth;
            }
            continue;
        }
        if (t == XmlStream::Token::Text) {
            continue;
        }
        const bool open = t == XmlStream::Token::Start;
        if (name == "numFmts") {
            inFormats = open;
        } else if (name == "cellXfs") {
            inCellFormats = open;
            depth = 0;
        } else if (inFormats && name == "numFmt") {
            WantedAttribute format[] = {WantedAttribute("numFmtId"), WantedAttribute("formatCode")};
            xml->Attributes(format, 2);
            unsigned long long number = 0;
            if (format[0].found && ParseUInt(format[0].value, &number) && number < 1000000 &&
                format[1].found) {
                if (number >= kinds.size()) {
                    if (!package.budget.Take(number + 1 - kinds.size())) {
                        return beyond;
                    }
                    kinds.resize(number + 1);
                }
                kinds[number] = static_cast<std::uint8_t>(
                    DateFormatKind(-1, std::string_view(format[1].value)) + 1);
            }
        } else if (inCellFormats && depth == 0 && name == "xf") {
            depth += open;
            if (out->size() >= kMaxStyles) {
                continue;
            }
            std::string id;
            unsigned long long number = 0;
            if (!xml->Attr("numFmtId", &id) || !ParseUInt(id, &number) || number >= 1000000) {
                number = 0;
            }
            if (!package.budget.Take(1)) {
                return beyond;
            }
            out->push_back(number < kinds.size() && kinds[number] != 0
                               ? static_cast<std::uint8_t>(kinds[number] - 1)
                               : static_cast<std::uint8_t>(
                                     DateFormatKind(static_cast<int>(number), std::string_view())));
        } else if (inCellFormats && depth > 0) {
            depth += open;
        }
    }
}

// The shared strings part: the text of each item a cell uses (`used`, by the item's place), its
// runs joined, phonetic runs left out; an item no cell uses is kept as an empty text, so that
// every item keeps its place.
WorkbookError ReadSharedStrings(Package& package, const QString& part,
                                const std::vector<bool>& used, TextStore* shared) {
    std::unique_ptr<XmlStream> xml = OpenPart(package.zip, package.size, part, &package.why);
    if (!xml) {
        return package.PartFailure();
    }
    const WorkbookError beyond =
        WorkbookError::BeyondBudget(package.path, {}, QStringLiteral("共享字符串"));
    PendingText item(package.budget);
    int inItem = 0;
    bool kept = false;  // the item is used: its text is kept
    int skip = 0;       // depth inside a phonetic run or its properties
    bool inText = false;
    std::uint32_t index = 0;
    for (;;) {
        const XmlStream::Token t = xml->Next();
        if (t == XmlStream::Token::Done && !inItem) {
            break;
        }
        if (t == XmlStream::Token::Broken || t == XmlStream::Token::Done) {
            return package.Broken(*xml, QStringLiteral("共享字符串已损坏"));
        }
        const std::string_view name = LocalName(xml->Name());
        if (t == XmlStream::Token::Start || t == XmlStream::Token::Empty) {
            if (name == "si") {
                if (shared->Count() >= kMaxCells) {
                    return package.TooManyCells();
                }
                item.Clear();
                inItem = 1;
                kept = shared->Count() < used.size() && used[shared->Count()];
                if (t == XmlStream::Token::Empty) {
                    if (!shared->Add(QStringView(), package.budget, &index)) {
                        return beyond;
                    }
                    inItem = 0;
                }
            } else if (inItem && (name == "rPh" || name == "phoneticPr")) {
                skip += t == XmlStream::Token::Start;
            } else if (inItem && name == "t" && !skip) {
                inText = t == XmlStream::Token::Start;
            }
        } else if (t == XmlStream::Token::End) {
            if (name == "si" && inItem) {
                if (!(kept ? shared->AddXmlText(item.View(), package.budget, &index)
                           : shared->Add(QStringView(), package.budget, &index))) {
                    return beyond;
                }
                item.Clear();
                inItem = 0;
            } else if (name == "rPh" || name == "phoneticPr") {
                skip = std::max(0, skip - 1);
            } else if (name == "t") {
                inText = false;
            }
        } else if (inText && !skip && kept && !item.Append(*xml)) {
            return beyond;
        }
    }
    shared->Squeeze();
    return {};
}

// A cell whose shared string is not in the table (`written`, its index as written): damage, since
// read as an empty text it would let an import take the sheet without its texts.
WorkbookError MissingSharedString(const QString& path, const QString& sheet, int row, int col,
                                  QString written) {
    if (written.size() > 20) {
        written = written.left(20) + QStringLiteral("…");
    }
    return {path, sheet, CellRefText(row, col),
            QStringLiteral("引用的共享字符串“%1”不存在").arg(written)};
}

// One sheet part, scanned tag by tag into its stored cells: the rows and cells of its sheet
// data, each cell's value by its type and style.
class SheetScanner {
public:
    SheetScanner(Package& package, const QString& sheetName, std::vector<bool>* usedStrings,
                 const std::vector<std::uint8_t>& dateStyles, bool date1904,
                 std::uint64_t* cellCount)
        : package_(package),
          sheetName_(sheetName),
          usedStrings_(usedStrings),
          dateStyles_(dateStyles),
          date1904_(date1904),
          cellCount_(cellCount),
          value_(package.budget) {}

    // Reads the part into `*sheet`; its failure, else empty.
    WorkbookError Read(const QString& part, StoredSheet* sheet) {
        std::unique_ptr<XmlStream> xml = OpenPart(package_.zip, package_.size, part, &package_.why);
        if (!xml) {
            return WorkbookError::SheetUnreadable(package_.path, sheetName_, package_.why);
        }
        sheet_ = sheet;
        bool inData = false;
        for (;;) {
            const XmlStream::Token t = xml->Next();
            if (t == XmlStream::Token::Done && inData) {
                return Damaged(QStringLiteral("内容不完整或不是 XML"));  // cut before its end
            }
            if (t == XmlStream::Token::Done) {
                break;
            }
            if (t == XmlStream::Token::Broken) {
                return Broken(*xml);
            }
            if (t == XmlStream::Token::Text) {
                if (inValue_ && !skip_ && !value_.Append(*xml)) {
                    return BeyondBudget();
                }
                continue;
            }
            const std::string_view name = LocalName(xml->Name());
            const bool start = t == XmlStream::Token::Start || t == XmlStream::Token::Empty;
            if (!inData) {
                inData = start && name == "sheetData" && t == XmlStream::Token::Start;
                continue;
            }
            if (t == XmlStream::Token::End && name == "sheetData") {
                // the rest of the sheet holds no values, but the part is checked to its end
                if (!xml->SkipToEnd()) {
                    return Broken(*xml);
                }
                break;
            }
            WorkbookError failure = Tag(*xml, t, name);
            if (!failure.IsEmpty()) {
                return failure;
            }
        }
        if (!sheet->Finish(package_.budget)) {
            return BeyondBudget();
        }
        return {};
    }

private:
    WorkbookError BeyondBudget() const {
        return WorkbookError::BeyondBudget(package_.path, sheetName_, {});
    }
    WorkbookError Damaged(const QString& what) const {
        return WorkbookError::SheetDamaged(package_.path, sheetName_, what);
    }
    // A part that broke while it was scanned: cut or no XML, or not what its entry claims.
    WorkbookError Broken(const XmlStream& xml) const {
        return xml.Damage().isEmpty()
                   ? Damaged(QStringLiteral("内容不完整或不是 XML"))
                   : WorkbookError::SheetUnreadable(package_.path, sheetName_, xml.Damage());
    }
    WorkbookError OutOfRange(const QString& ref) const {
        return {package_.path, sheetName_, ref, BeyondSheet()};
    }

    // A tag inside the sheet data.
    WorkbookError Tag(const XmlStream& xml, XmlStream::Token t, std::string_view name) {
        const bool start = t == XmlStream::Token::Start || t == XmlStream::Token::Empty;
        if (start && name == "row") {
            return Row(xml, t == XmlStream::Token::Start);
        }
        if (t == XmlStream::Token::End && name == "row") {
            inRow_ = false;
            return {};
        }
        if (start && name == "c") {
            return CellStart(xml, t == XmlStream::Token::Start);
        }
        if (inCell_ && start && (name == "rPh" || name == "phoneticPr")) {
            skip_ += t == XmlStream::Token::Start;
        } else if (inCell_ && start && name == "v" && !inInline_ && type_ != "inlineStr") {
            // the value of a cell of any type but an inline string, which has its <is>
            inValue_ = t == XmlStream::Token::Start;
            hasValue_ = true;
            value_.Clear();
        } else if (inCell_ && start && name == "is" && type_ == "inlineStr") {
            inInline_ = t == XmlStream::Token::Start;
            hasValue_ = true;
        } else if (inCell_ && t == XmlStream::Token::Start && name == "t" && inInline_ && !skip_) {
            inValue_ = true;
        } else if (t == XmlStream::Token::End && (name == "v" || name == "t")) {
            inValue_ = false;
        } else if (t == XmlStream::Token::End && (name == "rPh" || name == "phoneticPr")) {
            skip_ = std::max(0, skip_ - 1);
        } else if (t == XmlStream::Token::End && name == "is") {
            inInline_ = false;
        } else if (t == XmlStream::Token::End && name == "c" && inCell_) {
            inCell_ = false;
            return StoreCell();
        }
        return {};
    }

    // A row: its number as written, else the one after the row before (SheetXml.h).  `open`
    // when its cells follow (not an empty tag).
    WorkbookError Row(const XmlStream& xml, bool open) {
        std::string& r = attributes_[0].value;
        int number = rowNumber_ + 1;
        const bool written = xml.Attr("r", &r);
        if (written && (!ReadRowNumber(r, &number) || number == 0)) {
            return Damaged(RowNumberDamage(r));
        }
        if (number > kMaxRows) {
            return Damaged(RowBeyondDamage(
                written ? QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size()))
                        : QString::number(number)));
        }
        rowNumber_ = number;
        lastCol_ = 0;
        inRow_ = open;
        return {};
    }

    // The start of a cell: its place (its reference, else the column after the cell before in
    // its row element), its type and its style.  `open` when its value follows (not an empty
    // tag).
    WorkbookError CellStart(const XmlStream& xml, bool open) {
        // its reference, type and style, read in one pass over its attributes
        xml.Attributes(attributes_, 3);
        const std::string_view r = attributes_[0].value;
        const bool hasRef = attributes_[0].found;
        if (!inRow_) {
            return Damaged(StrayCellDamage(hasRef ? r : std::string_view()));
        }
        int rr = rowNumber_;
        int cc = lastCol_ + 1;
        if (hasRef) {
            switch (ReadCellPlace(r, &rr, &cc)) {
                case CellPlace::Place:
                    break;
                case CellPlace::Beyond:
                    return OutOfRange(
                        QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size())));
                case CellPlace::NotAPlace:
                    return Damaged(PlaceDamage(r));
            }
        } else if (lastCol_ >= kMaxCols) {
            return OutOfRange(CellRefText(rowNumber_, kMaxCols) + u'+');
        }
        if (++*cellCount_ > kMaxCells) {
            return package_.TooManyCells();
        }
        lastCol_ = cc;
        cellRow_ = rr;
        cellCol_ = cc;
        type_ = attributes_[1].found ? attributes_[1].value : std::string();
        unsigned long long s = 0;
        style_ = attributes_[2].found && ParseUInt(attributes_[2].value, &s) && s < 1000000
                     ? static_cast<int>(s)
                     : 0;
        value_.Clear();
        hasValue_ = false;
        inInline_ = false;
        sheet_->Extend(rr, cc);
        inCell_ = open;
        return {};
    }

    // The end of a cell: its value stored by its type and style (SheetXml.h), the last value of
    // a place counting; a cell without one leaves its place as it was.  A shared string is kept
    // by its place in the table, which is read after the sheets, keeping the items used; one that
    // is no place in any table is damage (MissingSharedString).
    WorkbookError StoreCell() {
        const std::string_view text = value_.View();
        SheetValue value;
        const QString refused = ReadSheetValue(type_, hasValue_, text, date1904_, &value);
        if (!refused.isEmpty()) {
            return {package_.path, sheetName_, CellRefText(cellRow_, cellCol_), refused};
        }
        StoredCell cell{};
        cell.row = static_cast<std::uint32_t>(cellRow_);
        cell.col = static_cast<std::uint16_t>(cellCol_);
        switch (value.kind) {
            case SheetValue::Kind::None:
                return {};
            case SheetValue::Kind::Error:
                cell.kind = StoredKind::Empty;
                break;
            case SheetValue::Kind::True:
                cell.kind = StoredKind::True;
                break;
            case SheetValue::Kind::False:
                cell.kind = StoredKind::False;
                break;
            case SheetValue::Kind::Text:
                cell.kind = StoredKind::Text;
                if (!sheet_->texts.AddXmlText(text, package_.budget, &cell.text)) {
                    return BeyondBudget();
                }
                value_.Clear();
                break;
            case SheetValue::Kind::Shared:
                if (value.shared >= usedStrings_->size()) {
                    usedStrings_->resize(value.shared + 1);
                }
                (*usedStrings_)[value.shared] = true;
                cell.kind = StoredKind::Shared;
                cell.text = value.shared;
                break;
            case SheetValue::Kind::Number: {
                const int kind = style_ < static_cast<int>(dateStyles_.size())
                                     ? dateStyles_[static_cast<size_t>(style_)]
                                     : 0;
                cell.kind = NumberKind(kind);
                cell.number = value.number;
                break;
            }
        }
        if (!sheet_->Add(cell, package_.budget)) {
            return BeyondBudget();
        }
        return {};
    }

    Package& package_;
    const QString& sheetName_;
    std::vector<bool>* usedStrings_;
    const std::vector<std::uint8_t>& dateStyles_;
    bool date1904_;
    std::uint64_t* cellCount_;
    StoredSheet* sheet_ = nullptr;
    int rowNumber_ = 0;  // of the last row element
    bool inRow_ = false;
    int lastCol_ = 0;  // of the last cell of the row element
    bool inCell_ = false;
    int cellRow_ = 0;
    int cellCol_ = 0;
    // a cell's reference, type and style as its tag gives them (a row's reference in the first)
    WantedAttribute attributes_[3] = {WantedAttribute("r"), WantedAttribute("t"),
                                      WantedAttribute("s")};
    std::string type_;
    int style_ = 0;
    PendingText value_;
    bool inValue_ = false;   // in <v>, or in <t> of an inline string
    bool hasValue_ = false;  // a <v> or an <is> was met
    bool inInline_ = false;
    int skip_ = 0;
};

}  // namespace

bool XlsxReader::Open(const QString& path, WorkbookError* error) {
    QFile file(path);
    return Open(file, error);
}

bool XlsxReader::Open(QFile& file, WorkbookError* error) {
    names_.clear();
    sheets_.clear();
    shared_ = {};
    date1904_ = false;
    auto fail = [&](const WorkbookError& why) {
        if (error) {
            *error = why;
        }
        names_.clear();
        sheets_.clear();
        shared_ = {};
        return false;
    };
    Package package;
    package.path = file.fileName();
    // the entries the package lists, before the zip library indexes them
    const QString unopened = OpenPackageFile(file);
    if (!unopened.isEmpty()) {
        return fail(package.Failure(unopened));
    }
    package.size = static_cast<std::uint64_t>(file.size());
    // the zip library reads the one file opened, through a descriptor of its own
    QString refused;
    std::unique_ptr<zip_t, ZipCloser> zip(OpenPackage(SourceOf(file), &refused));
    if (!zip) {
        return fail(refused.isEmpty() ? package.NotWorkbook() : package.Failure(refused));
    }
    package.zip = zip.get();

    WorkbookParts parts;
    WorkbookError failure = ReadWorkbookPart(package, &parts);
    if (!failure.IsEmpty()) {
        return fail(failure);
    }
    names_ = parts.sheetNames;
    date1904_ = parts.date1904;
    for (const QString& name : std::as_const(names_)) {
        if (!TakeSheet(name.size(), package.budget)) {
            return fail(WorkbookError::BeyondBudget(package.path, {}, {}));
        }
    }
    std::vector<std::uint8_t> dateStyles;
    if (!parts.styles.isEmpty()) {
        failure = ReadDateStyles(package, parts.styles, &dateStyles);
    }
    // the sheets first, to know which shared strings their cells use
    std::vector<bool> usedStrings;
    std::uint64_t cellCount = 0;
    sheets_.reserve(static_cast<size_t>(parts.sheets.size()));
    for (qsizetype index = 0; failure.IsEmpty() && index < parts.sheets.size(); ++index) {
        SheetScanner scanner(package, names_.at(index), &usedStrings, dateStyles, date1904_,
                             &cellCount);
        failure = scanner.Read(parts.sheets.at(index), &sheets_.emplace_back());
    }
    if (failure.IsEmpty() && !parts.strings.isEmpty()) {
        failure = ReadSharedStrings(package, parts.strings, usedStrings, &shared_);
    }
    // every shared string a cell uses is in the table
    for (size_t index = 0; failure.IsEmpty() && index < sheets_.size(); ++index) {
        for (const StoredCell& cell : sheets_[index].cells) {
            if (cell.kind == StoredKind::Shared && cell.text >= shared_.Count()) {
                failure = MissingSharedString(
                    package.path, names_.at(static_cast<qsizetype>(index)),
                    static_cast<int>(cell.row), cell.col, QString::number(cell.text));
                break;
            }
        }
    }
    if (!failure.IsEmpty()) {
        return fail(failure);
    }
    return true;
}

CellRange XlsxReader::UsedRange(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) {
        return {};
    }
    return sheets_[static_cast<size_t>(sheet)].used;
}

QString XlsxReader::CellText(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) {
        return {};
    }
    return sheets_[static_cast<size_t>(sheet)].CellText(row, col, shared_, date1904_);
}

}  // namespace Xlsx
