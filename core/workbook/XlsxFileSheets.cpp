#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pugixml.hpp>

#include <QRegularExpression>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/CellStore.h"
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
    if (row && row.attribute("customFormat").as_bool(false)) {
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

// A reference in the form of one ("XFE1", "A2147483647") that ParseCellRef refused for lying
// beyond the sheet.
bool LooksLikeCellRef(const QString& ref) {
    static const QRegularExpression form(QStringLiteral("^\\$?[A-Za-z]+\\$?[0-9]+$"));
    return form.match(ref).hasMatch();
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
            return refuse(
                WorkbookError::SheetDamaged({}, sheet->name,
                                            QStringLiteral("行号 %1 超出工作表的最大行数 %2")
                                                .arg(written == 0 ? lastRow + 1ULL : written)
                                                .arg(kMaxRows))
                    .Detail());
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
                return refuse(
                    WorkbookError{{},
                                  sheet->name,
                                  ref.isEmpty() ? CellRefText(rowNumber, lastCol + 1) : ref,
                                  QStringLiteral("超出工作表范围（最多 %1 行、%2 列）")
                                      .arg(kMaxRows)
                                      .arg(kMaxCols)}
                        .Detail());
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
    const std::string type = cell.attribute("t").value();
    if (type == "inlineStr") {
        return StringItemText(Child(cell, "is"));
    }
    const pugi::xml_node v = Child(cell, "v");
    const QString value = Text(v);
    if (type == "s") {
        if (!LoadSharedStrings()) {
            lastError_ = pkg_->stringsFailure;
            return {};
        }
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= static_cast<int>(pkg_->sharedStrings.size())) {
            lastError_ =
                WorkbookError{{},
                              sheet->name,
                              CellRefText(row, col),
                              QStringLiteral("引用的共享字符串“%1”不存在").arg(value.left(20))}
                    .Detail();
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
    // a number shown as a date reads as the date, as XlsxReader gives it: what it shows is not
    // known when the styles cannot be read, and every number fails alike
    if (!LoadStyles()) {
        lastError_ = pkg_->stylesFailure;
        return {};
    }
    const int kind = DateKindOfStyle(cell.attribute("s").as_int(0));
    return kind != 0 ? DateSerialText(number, kind, Date1904()) : FormatGeneralNumber(number);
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

}  // namespace Xlsx
