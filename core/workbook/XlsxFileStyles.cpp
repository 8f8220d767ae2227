/*
 * Turns the styles part of a workbook into flat tables of fonts, borders and cell formats, each
 * addressed by position, and answers questions about how cells look from them. LoadStyles fills
 * the tables once per package, and the other methods call it before they touch a table.
 * CellStyleAt goes from a cell to its format index and from there to the font, border and number
 * format. RecolouredStyle appends to a second, editable tree of the same part and mirrors each
 * addition in the tables, so the index it returns is valid in both.
 */
#include "core/workbook/XlsxFile.h"

#include <algorithm>

#include <pugixml.hpp>

#include "core/workbook/CellStore.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFileParts.h"

namespace Xlsx {

using namespace Detail;

namespace {

// Gives a null string for an id the table lacks. CellStyleAt asks here only when the workbook has
// no format code of its own for the id.
QString BuiltInNumberFormat(int id) {
    // The code for 13 is written in pieces because two question marks followed by a slash form a
    // trigraph, which some language modes turn into a backslash.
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

// Why the styles cannot be read (`damage` names the part when it is damaged).
QString StylesUnreadable(const QString& damage) {
    return WorkbookError::PartUnreadable({}, QStringLiteral("样式"), damage).Detail();
}

}  // namespace

bool XlsxFile::LoadStyles() const {
    if (!pkg_) {
        return false;
    }
    // A later call repeats the first outcome: the kept failure, not the tables, tells whether the
    // read worked.
    if (pkg_->stylesLoaded) {
        return pkg_->stylesFailure.isNull();
    }
    // Set before parsing, so that a part that fails is not parsed again by each later query.
    pkg_->stylesLoaded = true;
    // No styles part is a success with empty tables; index checks in the callers then lead to
    // defaults.
    if (pkg_->stylesPart.isEmpty()) {
        return true;
    }
    pugi::xml_document doc;
    if (!pkg_->ParseXml(pkg_->stylesPart, &doc, kParseFlags, kStylesCost)) {
        // what every number shows and every cell looks like is not known: all fail alike
        pkg_->stylesFailure = StylesUnreadable(pkg_->damage);
        return false;
    }
    const pugi::xml_node ss = Child(doc, "styleSheet");
    // Read before the cell formats, whose loop below looks up these codes to find its date kinds.
    // When an id occurs twice, the last code wins.
    for (pugi::xml_node f = Child(ss, "numFmts").first_child(); f; f = f.next_sibling()) {
        if (Is(f, "numFmt")) {
            pkg_->numFmts[f.attribute("numFmtId").as_int()] =
                QString::fromUtf8(f.attribute("formatCode").value());
        }
    }
    // Formats name a font by its place among the font elements, so each one gets an entry even
    // when it says nothing, and other nodes are skipped without taking a place.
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
        // A bare b element means bold; only its val attribute can turn it off.
        const pugi::xml_node b = Child(f, "b");
        font.bold = b && BoolAttribute(b, "val", true);
        const pugi::xml_node color = Child(f, "color");
        const QString rgb = QString::fromUtf8(color.attribute("rgb").value());
        // The last six digits drop the alpha: FFFF0000 gives 0xFF0000. A colour given by theme or
        // index has no rgb and leaves the field at its default.
        if (rgb.size() >= 6) {
            font.color = rgb.right(6).toUInt(nullptr, 16);
        }
        pkg_->fonts.push_back(font);
    }
    for (pugi::xml_node b = Child(ss, "borders").first_child(); b; b = b.next_sibling()) {
        if (!Is(b, "border")) {
            continue;
        }
        // Only the presence of a line on each edge is kept, one bit an edge; its style and colour
        // are lost.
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
        // Other values, such as justify or fill, fall back to General, and below an absent or
        // other vertical value becomes Bottom.
        xf.hAlign = h == "left"     ? HAlign::Left
                    : h == "center" ? HAlign::Center
                    : h == "right"  ? HAlign::Right
                                    : HAlign::General;
        xf.vAlign = v == "top" ? VAlign::Top : v == "center" ? VAlign::Center : VAlign::Bottom;
        xf.wrap = BoolAttribute(al, "wrapText", false);
        pkg_->xfs.push_back(xf);
        // A code from the workbook takes precedence over the built-in meaning of its id, which is
        // why -1 is passed with it. One kind is pushed per format, so xfDateKinds and xfs share
        // their indexes.
        const auto code = pkg_->numFmts.find(xf.numFmtId);
        pkg_->xfDateKinds.push_back(static_cast<std::uint8_t>(
            code != pkg_->numFmts.end() ? DateFormatKind(-1, code->second)
                                        : DateFormatKind(xf.numFmtId, QString())));
    }
    return true;
}

namespace {

// The `index`-th element `local` among the children of `parent`, or a null node.
pugi::xml_node NthChild(const pugi::xml_node& parent, const char* local, int index) {
    int i = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (Is(c, local)) {
            if (i == index) {
                return c;
            }
            ++i;
        }
    }
    return {};
}

// Counts the elements themselves, not the count attribute, so the result is the index the next
// appended element will have.
int CountChildren(const pugi::xml_node& parent, const char* local) {
    int n = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        n += Is(c, local) ? 1 : 0;
    }
    return n;
}

}  // namespace

// Returns the index of a format equal to xfIndex but for its font colour, or -1 with lastError_
// set. The existing font and format are copied, never edited, since other cells may share them.
int XlsxFile::RecolouredStyle(int xfIndex, std::uint32_t rgb) {
    if (!LoadStyles()) {
        lastError_ = pkg_ ? pkg_->stylesFailure : QString();
        return -1;
    }
    if (pkg_->stylesPart.isEmpty()) {
        lastError_ = QStringLiteral("工作簿没有样式部件");
        return -1;
    }
    // Recolouring many cells of one format to one colour thus adds a single font and format.
    const auto cached = pkg_->recoloured.find({xfIndex, rgb});
    if (cached != pkg_->recoloured.end()) {
        return cached->second;
    }
    // The tree is kept between calls because it collects the additions; parsing the part again
    // would lose them.
    if (!pkg_->stylesDocLoaded) {
        if (!pkg_->ParseXml(pkg_->stylesPart, &pkg_->stylesDoc)) {
            lastError_ = StylesUnreadable(pkg_->damage);
            return -1;
        }
        pkg_->stylesDocLoaded = true;
    }
    const pugi::xml_node ss = Child(pkg_->stylesDoc, "styleSheet");
    pugi::xml_node fonts = Child(ss, "fonts");
    pugi::xml_node cellXfs = Child(ss, "cellXfs");
    const pugi::xml_node xf = NthChild(cellXfs, "xf", std::max(xfIndex, 0));
    if (!fonts || !xf) {
        lastError_ = QStringLiteral("工作簿的样式部件不完整");
        return -1;
    }
    const int fontId = xf.attribute("fontId").as_int(0);
    const pugi::xml_node font = NthChild(fonts, "font", fontId);
    if (!font) {
        lastError_ = QStringLiteral("工作簿的样式部件不完整");
        return -1;
    }
    // The rgb attribute must be there too: a font coloured by theme has only the default in the
    // table, which could equal the colour asked for by chance.
    if (fontId >= 0 && fontId < static_cast<int>(pkg_->fonts.size()) &&
        pkg_->fonts[static_cast<size_t>(fontId)].color == (rgb & 0xFFFFFFu) &&
        Child(font, "color").attribute("rgb")) {
        pkg_->recoloured[{xfIndex, rgb}] = xfIndex;  // the colour it has already
        return xfIndex;
    }
    // The font's elements are a choice in any order: the colour goes last.
    const int newFontId = CountChildren(fonts, "font");
    // The count taken before this append is the copy's zero-based index: with fonts 0 to 4,
    // newFontId is 5 and the count attribute becomes 6.
    pugi::xml_node newFont = fonts.append_copy(font);
    // Looked up afresh each time, as a removed node cannot be used to reach the next.
    for (pugi::xml_node c = Child(newFont, "color"); c; c = Child(newFont, "color")) {
        newFont.remove_child(c);
    }
    pugi::xml_node color = newFont.append_child(Qualified(newFont, "color").c_str());
    // Opaque alpha, then six padded digits: 0xFF becomes FF0000FF.
    const QByteArray argb =
        QByteArray("FF") + QByteArray::number(rgb & 0xFFFFFFu, 16).rightJustified(6, '0').toUpper();
    SetAttr(color, "rgb", argb.constData());
    SetAttr(fonts, "count", QByteArray::number(newFontId + 1).constData());

    const int newXfId = CountChildren(cellXfs, "xf");
    pugi::xml_node newXf = cellXfs.append_copy(xf);
    SetAttr(newXf, "fontId", QByteArray::number(newFontId).constData());
    // Marks the font as the format's own choice over that of its named style.
    SetAttr(newXf, "applyFont", "1");
    SetAttr(cellXfs, "count", QByteArray::number(newXfId + 1).constData());

    // What the reading side keeps of the styles follows.
    FontInfo info = fontId >= 0 && fontId < static_cast<int>(pkg_->fonts.size())
                        ? pkg_->fonts[static_cast<size_t>(fontId)]
                        : FontInfo{};
    info.color = rgb & 0xFFFFFFu;
    // Fills any gap so that the entry pushed next lands exactly at newFontId, the index written to
    // the tree.
    while (static_cast<int>(pkg_->fonts.size()) < newFontId) {
        pkg_->fonts.push_back(FontInfo{});
    }
    pkg_->fonts.push_back(info);
    CellXf cell = xfIndex >= 0 && xfIndex < static_cast<int>(pkg_->xfs.size())
                      ? pkg_->xfs[static_cast<size_t>(xfIndex)]
                      : CellXf{};
    cell.fontId = newFontId;
    // A new colour leaves the number format alone, so the date kind is carried over.
    const std::uint8_t dateKind =
        xfIndex >= 0 && xfIndex < static_cast<int>(pkg_->xfDateKinds.size())
            ? pkg_->xfDateKinds[static_cast<size_t>(xfIndex)]
            : 0;
    // Both tables grow together, or the indexes of formats and date kinds would drift apart.
    while (static_cast<int>(pkg_->xfs.size()) < newXfId) {
        pkg_->xfs.push_back(CellXf{});
        pkg_->xfDateKinds.push_back(0);
    }
    pkg_->xfs.push_back(cell);
    pkg_->xfDateKinds.push_back(dateKind);
    pkg_->stylesModified = true;
    // Stored only at the end, so a failed attempt is not remembered.
    pkg_->recoloured[{xfIndex, rgb}] = newXfId;
    return newXfId;
}

// Also 0 when the styles cannot be read or the index is out of range; lastError_ is not set here,
// so the result alone does not show a failure.
int XlsxFile::DateKindOfStyle(int xfIndex) const {
    if (!LoadStyles() || xfIndex < 0 || xfIndex >= static_cast<int>(pkg_->xfDateKinds.size())) {
        return 0;
    }
    return pkg_->xfDateKinds[static_cast<size_t>(xfIndex)];
}

// Returns a default style whenever the sheet, the styles or the format index cannot be used.
CellStyle XlsxFile::CellStyleAt(int sheetIndex, int row, int col) const {
    CellStyle style;
    const Sheet* sheet = LoadSheet(sheetIndex);
    if (!sheet) {
        return style;
    }
    if (!LoadStyles()) {
        lastError_ = pkg_->stylesFailure;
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
    // A cell that exists uses its own s attribute, or format 0 without one; only a place with no
    // cell inherits from its row or column.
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
    // Font and border indexes are checked separately, so a bad one costs only its own fields.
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
    // Format 0 is General and leaves numberFormat at its default. Otherwise the workbook's code
    // comes first: id 10 gives 0.00% only if the workbook does not define 10 itself.
    if (xf.numFmtId != 0) {
        const auto it = pkg_->numFmts.find(xf.numFmtId);
        style.numberFormat =
            it != pkg_->numFmts.end() ? it->second : BuiltInNumberFormat(xf.numFmtId);
    }
    return style;
}

}  // namespace Xlsx
