#include "core/workbook/XlsxFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pugixml.hpp>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/FormulaShift.h"
#include "core/workbook/XlsxFileParts.h"
#include "core/workbook/XmlStream.h"

namespace Xlsx {

using namespace Detail;

namespace {

// A cell's text as the sheet holds it (EscapeCellText).
std::string EncodeForXml(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return EscapeCellText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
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
                SetText(
                    other,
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

// The row element of row `row`, made when there is none (a row may hold only cells whose
// references place them there from other row elements), before the element of the next row.
pugi::xml_node EnsureRow(XlsxFile::Sheet* sheet, int row) {
    XlsxFile::Sheet::Row& entry = sheet->rows[row];
    if (entry.node) {
        return entry.node;
    }
    const std::string qn = Qualified(sheet->sheetData.parent(), "row");
    auto next = sheet->rows.upper_bound(row);
    while (next != sheet->rows.end() && !next->second.node) {
        ++next;
    }
    entry.node = next == sheet->rows.end()
                     ? sheet->sheetData.append_child(qn.c_str())
                     : sheet->sheetData.insert_child_before(qn.c_str(), next->second.node);
    SetAttr(entry.node, "r", QByteArray::number(row).constData());
    return entry.node;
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
        // before the row element's first cell to its right (a cell of the row may stand in
        // another row element, placed there by its reference)
        const std::string qn = Qualified(sheet->sheetData.parent(), "c");
        auto next = r.cells.upper_bound(col);
        while (next != r.cells.end() && next->second.parent() != rowNode) {
            ++next;
        }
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
            cell.parent().remove_child(cell);
            sheet->rows[row].cells.erase(col);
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
    SetText(v, number.toUtf8().constData());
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

bool XlsxFile::SetRowFontColor(int sheetIndex, int row, std::uint32_t rgb) {
    Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return false;
    }
    if (row < 1 || row > kMaxRows) {
        lastError_ = QStringLiteral("行号无效");
        return false;
    }
    const auto existing = sheet->rows.find(row);
    const int rowStyle =
        existing != sheet->rows.end() && BoolAttribute(existing->second.node, "customFormat", false)
            ? existing->second.node.attribute("s").as_int(0)
            : 0;
    const int newRowStyle = RecolouredStyle(rowStyle, rgb);
    if (newRowStyle < 0) {
        return false;
    }
    std::vector<std::pair<pugi::xml_node, int>> cells;
    if (existing != sheet->rows.end()) {
        for (const auto& [col, cell] : existing->second.cells) {
            const int style = RecolouredStyle(cell.attribute("s").as_int(0), rgb);
            if (style < 0) {
                return false;
            }
            cells.emplace_back(cell, style);
        }
    }
    pugi::xml_node node = EnsureRow(sheet, row);
    SetAttr(node, "s", QByteArray::number(newRowStyle).constData());
    SetAttr(node, "customFormat", "1");
    for (auto& [cell, style] : cells) {
        SetAttr(cell, "s", QByteArray::number(style).constData());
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
        const bool selected = BoolAttribute(sv, "tabSelected", false);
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
    if (!BoolAttribute(calc, "fullCalcOnLoad", false)) {
        SetAttr(calc, "fullCalcOnLoad", "1");
    }
    pkg_->workbookModified = true;
}

}  // namespace Xlsx
