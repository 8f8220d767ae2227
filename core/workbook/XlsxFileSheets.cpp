#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pugixml.hpp>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/CellStore.h"
#include "core/workbook/SheetXml.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFileParts.h"
#include "core/workbook/XmlStream.h"

namespace Xlsx {

using namespace Detail;

namespace Detail {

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
    if (row && BoolAttribute(row, "customFormat", false)) {
        return row.attribute("s").as_int(0);
    }
    return ColumnEntry(root, col).attribute("style").as_int(0);
}

}  // namespace Detail

namespace {

constexpr double kMmPerInch = 25.4;

// The largest width and height a sheet may give a column (characters) and a row (points).
constexpr double kMaxColumnWidth = 255;
constexpr double kMaxRowHeight = 409;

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

// The text of a cell's value as written: of its <is> for an inline string, else of its <v>.
QString ValueText(const pugi::xml_node& cell, const char* type) {
    return std::strcmp(type, "inlineStr") == 0 ? StringItemText(Child(cell, "is"))
                                               : Text(Child(cell, "v"));
}

// The whole text of an element as its UTF-8 (Text), without a copy when it is one piece, as a
// value has as a rule; `*more` holds it when it is more.
std::string_view Utf8Text(const pugi::xml_node& n, std::string* more) {
    const char* first = n.value();  // the piece a sheet's tree keeps in the element
    bool joined = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) {
            continue;
        }
        if (*first == 0 && !joined) {
            first = c.value();
        } else {
            if (!joined) {
                more->assign(first);
                joined = true;
            }
            more->append(c.value());
        }
    }
    return joined ? std::string_view(*more) : std::string_view(first);
}

// What a cell's value is (SheetXml.h), and why it is refused when it is.  Every cell of a sheet
// is read so as the sheet is indexed: a value but an inline string's is read as the tree holds
// it, without a text made of it.
QString CellValue(const pugi::xml_node& cell, bool date1904, SheetValue* value) {
    const char* type = cell.attribute("t").value();
    if (std::strcmp(type, "inlineStr") == 0) {
        const QByteArray text = ValueText(cell, type).toUtf8();
        return ReadSheetValue(type, Child(cell, "is"),
                              std::string_view(text.constData(), static_cast<size_t>(text.size())),
                              date1904, value);
    }
    const pugi::xml_node v = Child(cell, "v");
    std::string more;
    return ReadSheetValue(type, v, v ? Utf8Text(v, &more) : std::string_view(), date1904, value);
}

// Whether a cell holds a value: one without leaves its place's value as it was.
bool HasValue(const pugi::xml_node& cell) {
    SheetValue value;
    return !CellValue(cell, false, &value).isEmpty() || value.kind != SheetValue::Kind::None;
}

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

}  // namespace

XlsxFile::Sheet* XlsxFile::LoadSheet(int index) const {
    if (!pkg_ || index < 0 || index >= static_cast<int>(pkg_->sheets.size())) {
        lastError_ = QStringLiteral("没有第%1个工作表").arg(index + 1);
        return nullptr;
    }
    Sheet* sheet = pkg_->sheets[static_cast<size_t>(index)].get();
    if (sheet->loaded) {
        return sheet;
    }
    if (!sheet->refusal.isNull()) {
        lastError_ = sheet->refusal;
        return nullptr;
    }
    // a sheet that cannot be read is refused for good: reading it again gives the same
    // refusal, after as long a read
    const auto refuse = [this, sheet](const QString& why) -> Sheet* {
        lastError_ = why;
        sheet->refusal = why;
        sheet->rows.clear();
        sheet->doc.reset();
        sheet->root = {};
        sheet->sheetData = {};
        return nullptr;
    };
    if (!pkg_->ParseXml(sheet->part, &sheet->doc, kSheetParseFlags, kSheetCost)) {
        return refuse(WorkbookError::SheetUnreadable({}, sheet->name, pkg_->damage).Detail());
    }
    sheet->root = Child(sheet->doc, "worksheet");
    sheet->sheetData = Child(sheet->root, "sheetData");
    if (!sheet->root) {
        return refuse(WorkbookError::SheetUnreadable(
                          {}, sheet->name,
                          QStringLiteral("工作簿已损坏：部件“%1”不是工作表").arg(sheet->part))
                          .Detail());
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
    // each cell at its place (SheetXml.h): rows and cells without a number are given the place
    // they are read at, which changes nothing of what the sheet says
    const auto damaged = [&](const QString& what) {
        return refuse(WorkbookError::SheetDamaged({}, sheet->name, what).Detail());
    };
    const auto beyond = [&](const QString& ref) {
        return refuse(WorkbookError{{}, sheet->name, ref, BeyondSheet()}.Detail());
    };
    // every value is read as it is indexed, so that a sheet that cannot be read whole is refused
    // here, with its reason, rather than read with blanks where its cells could not be read: a
    // value that is none, a text of the shared strings when they cannot be read or do not hold
    // it, a number when the styles (which tell whether it shows a date) cannot be read
    bool needsStrings = false;
    bool needsStyles = false;
    std::uint32_t mostShared = 0;
    int lastRow = 0;
    for (pugi::xml_node r = sheet->sheetData.first_child(); r; r = r.next_sibling()) {
        if (Is(r, "c")) {
            return damaged(StrayCellDamage(r.attribute("r").value()));
        }
        if (!Is(r, "row")) {
            continue;
        }
        int rowNumber = lastRow + 1;
        if (const pugi::xml_attribute written = r.attribute("r")) {
            if (!ReadRowNumber(written.value(), &rowNumber) || rowNumber == 0) {
                return damaged(RowNumberDamage(written.value()));
            }
        }
        if (rowNumber > kMaxRows) {
            return damaged(RowBeyondDamage(r.attribute("r")
                                               ? QString::fromUtf8(r.attribute("r").value())
                                               : QString::number(rowNumber)));
        }
        if (!r.attribute("r")) {
            SetAttr(r, "r", QByteArray::number(rowNumber).constData());
        }
        lastRow = rowNumber;
        sheet->rows[rowNumber].node = r;  // a row written twice: its last element
        int lastCol = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!Is(c, "c")) {
                continue;
            }
            int rr = rowNumber;
            int cc = lastCol + 1;
            if (const pugi::xml_attribute ref = c.attribute("r")) {
                switch (ReadCellPlace(ref.value(), &rr, &cc)) {
                    case CellPlace::Place:
                        break;
                    case CellPlace::Beyond:
                        return beyond(QString::fromUtf8(ref.value()));
                    case CellPlace::NotAPlace:
                        return damaged(PlaceDamage(ref.value()));
                }
            } else if (lastCol >= kMaxCols) {
                return beyond(CellRefText(rowNumber, kMaxCols) + u'+');
            } else {
                SetAttr(c, "r", CellRefText(rr, cc).toUtf8().constData());
            }
            lastCol = cc;
            SheetValue value;
            const QString refused = CellValue(c, Date1904(), &value);
            if (!refused.isEmpty()) {
                return refuse(
                    WorkbookError{{}, sheet->name, CellRefText(rr, cc), refused}.Detail());
            }
            needsStyles = needsStyles || value.kind == SheetValue::Kind::Number;
            if (value.kind == SheetValue::Kind::Shared) {
                needsStrings = true;
                mostShared = std::max(mostShared, value.shared);
            }
            // the last value of a place counts: a cell without one leaves the place as it was
            pugi::xml_node& indexed = sheet->rows[rr].cells[cc];
            if (!indexed || value.kind != SheetValue::Kind::None || !HasValue(indexed)) {
                indexed = c;
            }
        }
    }
    if (needsStrings && !LoadSharedStrings()) {
        return refuse(pkg_->stringsFailure);
    }
    if (needsStrings && mostShared >= pkg_->sharedStrings.size()) {
        // the first cell, by place, whose text the table does not hold (a cell written over
        // by another at its place is none)
        for (const auto& [rowNumber, row] : sheet->rows) {
            for (const auto& [col, cell] : row.cells) {
                SheetValue value;
                if (CellValue(cell, Date1904(), &value).isEmpty() &&
                    value.kind == SheetValue::Kind::Shared &&
                    value.shared >= pkg_->sharedStrings.size()) {
                    return refuse(WorkbookError{
                        {},
                        sheet->name,
                        CellRefText(rowNumber, col),
                        QStringLiteral("引用的共享字符串“%1”不存在").arg(value.shared)}
                                      .Detail());
                }
            }
        }
    }
    if (needsStyles && !LoadStyles()) {
        return refuse(pkg_->stylesFailure);
    }
    sheet->loaded = true;
    return sheet;
}

bool XlsxFile::ReadSheet(int sheet) const {
    return LoadSheet(sheet) != nullptr;
}

bool XlsxFile::LoadSharedStrings() const {
    if (!pkg_) {
        return false;
    }
    if (pkg_->stringsLoaded) {
        return pkg_->stringsFailure.isNull();
    }
    pkg_->stringsLoaded = true;
    if (pkg_->stringsPart.isEmpty()) {
        return true;
    }
    pugi::xml_document doc;
    if (!pkg_->ParseXml(pkg_->stringsPart, &doc, kParseFlags, kStringsCost)) {
        // every cell that shows a shared string fails alike, not only the first
        pkg_->stringsFailure =
            WorkbookError::PartUnreadable({}, QStringLiteral("共享字符串"), pkg_->damage).Detail();
        return false;
    }
    for (pugi::xml_node si = Child(doc, "sst").first_child(); si; si = si.next_sibling()) {
        if (Is(si, "si")) {
            pkg_->sharedStrings.push_back(StringItemText(si));
        }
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

std::vector<std::pair<int, int>> XlsxFile::CellsPresent(int sheetIndex) const {
    std::vector<std::pair<int, int>> cells;
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return cells;
    }
    for (const auto& [rowNumber, row] : sheet->rows) {
        for (const auto& entry : row.cells) {
            cells.emplace_back(rowNumber, entry.first);
        }
    }
    return cells;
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
    SheetValue value;
    const QString refused = CellValue(cell, Date1904(), &value);
    if (!refused.isEmpty()) {
        lastError_ = WorkbookError{{}, sheet->name, CellRefText(row, col), refused}.Detail();
        return {};
    }
    switch (value.kind) {
        case SheetValue::Kind::None:
        case SheetValue::Kind::Error:
            return {};
        case SheetValue::Kind::True:
            return QStringLiteral("TRUE");
        case SheetValue::Kind::False:
            return QStringLiteral("FALSE");
        case SheetValue::Kind::Text: {
            // an inline string's escapes are resolved with its runs
            const char* type = cell.attribute("t").value();
            const QString text = ValueText(cell, type);
            return std::strcmp(type, "inlineStr") == 0 ? text : DecodeEscapes(text);
        }
        case SheetValue::Kind::Shared:
            if (!LoadSharedStrings()) {
                lastError_ = pkg_->stringsFailure;
                return {};
            }
            if (value.shared >= pkg_->sharedStrings.size()) {
                lastError_ =
                    WorkbookError{{},
                                  sheet->name,
                                  CellRefText(row, col),
                                  QStringLiteral("引用的共享字符串“%1”不存在").arg(value.shared)}
                        .Detail();
                return {};
            }
            return pkg_->sharedStrings[value.shared];
        case SheetValue::Kind::Number:
            break;
    }
    // a number shown as a date reads as the date, as XlsxReader gives it: what it shows is not
    // known when the styles cannot be read, and every number fails alike
    if (!LoadStyles()) {
        lastError_ = pkg_->stylesFailure;
        return {};
    }
    const int kind = DateKindOfStyle(cell.attribute("s").as_int(0));
    return kind != 0 ? DateSerialText(value.number, kind, Date1904())
                     : FormatGeneralNumber(value.number);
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
    SheetValue value;
    return CellValue(c->second, Date1904(), &value).isEmpty() &&
           value.kind == SheetValue::Kind::Number;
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
    if (BoolAttribute(c, "hidden", false)) {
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
    if (BoolAttribute(node, "hidden", false)) {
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
    page.centerHorizontally = BoolAttribute(options, "horizontalCentered", false);
    page.centerVertically = BoolAttribute(options, "verticalCentered", false);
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

}  // namespace Xlsx
