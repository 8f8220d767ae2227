/*
 * Cell and layout calls on a sheet record values, style numbers and border bits in memory, and the
 * first call that cannot be carried out leaves a message that later stops the save. For a workbook
 * held in memory, saving validates the sheets, replays each one through libxlsxwriter and puts the
 * temporary file in place once the library has closed it without error. When a stream exists, the
 * workbook's sheet calls and its save go to the streaming functions instead. Styles turn into
 * library formats on first use, and border bits join them at that moment. Rows and columns count
 * from 1 until they are handed to the library, which counts from 0.
 */
#include "core/workbook/NewWorkbook.h"

#include <algorithm>

#include <xlsxwriter.h>

#include <QFile>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/TempFileInFolder.h"
#include "core/workbook/XmlStream.h"

namespace Xlsx {

namespace {

// Margins are given in millimetres, while libxlsxwriter takes inches.
constexpr double kMmPerInch = 25.4;

// The most characters a cell holds; spreadsheet programs count them in UTF-16 units, as QString
// does (a character beyond the Basic Multilingual Plane counts twice).
constexpr qsizetype kMaxCellChars = 32767;

// The length in UTF-16 units of valid UTF-8: one per lead byte, one more per four-byte lead.
qsizetype Utf16Length(const QByteArray& utf8) {
    qsizetype units = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        // Continuation bytes (10xxxxxx) add nothing. The two bytes C3 A9 count 1 in all; the four
        // bytes F0 9F 98 80 count 1 for the lead and 1 more on the next line, the two halves of a
        // surrogate pair.
        units += (b & 0xC0) != 0x80 ? 1 : 0;
        units += b >= 0xF0 ? 1 : 0;
    }
    return units;
}

// AddStyle treats two styles as equal when these strings are equal, so a field added to CellStyle
// must be added here too, or styles differing in that field alone would share one number. Font
// sizes are compared to ten significant digits.
QString StyleKey(const CellStyle& s) {
    return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6\x1f%7\x1f%8\x1f%9")
        .arg(s.fontName)
        .arg(s.fontSize, 0, 'g', 10)
        .arg(s.bold ? 1 : 0)
        .arg(s.fontColor)
        .arg(static_cast<int>(s.hAlign))
        .arg(static_cast<int>(s.vAlign))
        .arg(s.wrap ? 1 : 0)
        .arg(s.borders)
        .arg(s.numberFormat);
}

// A column is at most 16,384 and fits the low 16 bits, so no two cells share a key: row 2, column
// 3 gives 2 * 65536 + 3 = 131075. The row is widened first because the last rows shifted by 16
// exceed 32 bits.
std::uint64_t CellKey(int row, int col) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(col);
}

QString RangeText(const CellRange& r) {
    return CellRefText(r.firstRow, r.firstCol) + u':' + CellRefText(r.lastRow, r.lastCol);
}

// Two valid corners in the right order mean that each cell between them is valid as well, so
// callers may loop over the range without further bounds checks.
bool ValidRange(const CellRange& r) {
    return ValidCell(r.firstRow, r.firstCol) && ValidCell(r.lastRow, r.lastCol) &&
           r.firstRow <= r.lastRow && r.firstCol <= r.lastCol;
}

// The bounds are inclusive and both axes must meet. A1:B2 and B2:C3 overlap in B2; A1:B2 and C1:D2
// do not, since first column 3 is not <= last column 2.
bool Overlap(const CellRange& a, const CellRange& b) {
    return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstCol <= b.lastCol &&
           b.firstCol <= a.lastCol;
}

// libxlsxwriter formats of one save, made on first use for each (style, extra borders) pair.
class FormatCache {
public:
    // The style list is held by reference and plain_ is sized once, so no style may be added while
    // the cache lives. The formats belong to the workbook and are freed by workbook_close, after
    // which the cached pointers must not be used.
    FormatCache(lxw_workbook* book, const std::vector<CellStyle>& styles)
        : book_(book), styles_(styles), plain_(styles.size(), nullptr) {}

    // Returns null for style 0 without extra borders, which the library takes as its default look;
    // callers must expect null.
    lxw_format* Get(std::uint32_t style, std::uint8_t borders) {
        // Setters store the style number unchecked, and this is where a bad one is caught: -1 was
        // cast to 4294967295 and ends up as the default style.
        if (style >= styles_.size()) {
            style = 0;
        }
        // Extra edges the style already has change nothing: style borders 3 with extra 1 stay 3,
        // so the plain format is reused instead of making a second, equal one.
        if (borders == 0 || (styles_[style].borders | borders) == styles_[style].borders) {
            if (!plain_[style] && style != 0) {
                plain_[style] = Make(styles_[style]);
            }
            return plain_[style];
        }
        // The border bits fill the low eight bits and the style number sits above them, so pairs
        // cannot collide: style 5 with borders 3 gives 5 * 256 + 3 = 1283.
        const std::uint64_t key = (static_cast<std::uint64_t>(style) << 8) | borders;
        auto it = bordered_.find(key);
        if (it != bordered_.end()) {
            return it->second;
        }
        CellStyle s = styles_[style];
        s.borders |= borders;
        lxw_format* format = Make(s);
        bordered_.emplace(key, format);
        return format;
    }

private:
    // Sets just the properties that differ from the default, so anything left out keeps the
    // library's own value. Each call adds another format to the workbook; Get is what keeps equal
    // requests from doing so twice.
    lxw_format* Make(const CellStyle& s) {
        lxw_format* f = workbook_add_format(book_);
        if (!s.fontName.isEmpty()) {
            format_set_font_name(f, s.fontName.toUtf8().constData());
        }
        if (s.fontSize > 0) {
            format_set_font_size(f, s.fontSize);
        }
        if (s.bold) {
            format_set_bold(f);
        }
        if (s.fontColor != 0) {
            format_set_font_color(f, s.fontColor);
        }
        switch (s.hAlign) {
            case HAlign::General:
                break;
            case HAlign::Left:
                format_set_align(f, LXW_ALIGN_LEFT);
                break;
            case HAlign::Center:
                format_set_align(f, LXW_ALIGN_CENTER);
                break;
            case HAlign::Right:
                format_set_align(f, LXW_ALIGN_RIGHT);
                break;
        }
        // The same library call serves both axes and tells them apart by the constant, so this one
        // does not undo the horizontal alignment set above.
        switch (s.vAlign) {
            case VAlign::Bottom:
                break;
            case VAlign::Top:
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                break;
            case VAlign::Center:
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
                break;
        }
        if (s.wrap) {
            format_set_text_wrap(f);
        }
        if (s.borders & kBorderTop) {
            format_set_top(f, LXW_BORDER_THIN);
        }
        if (s.borders & kBorderBottom) {
            format_set_bottom(f, LXW_BORDER_THIN);
        }
        if (s.borders & kBorderLeft) {
            format_set_left(f, LXW_BORDER_THIN);
        }
        if (s.borders & kBorderRight) {
            format_set_right(f, LXW_BORDER_THIN);
        }
        if (!s.numberFormat.isEmpty()) {
            format_set_num_format(f, s.numberFormat.toUtf8().constData());
        }
        return f;
    }

    lxw_workbook* book_;
    const std::vector<CellStyle>& styles_;
    std::vector<lxw_format*> plain_;
    std::unordered_map<std::uint64_t, lxw_format*> bordered_;
};

QString LxwError(lxw_error code) {
    return QString::fromUtf8(lxw_strerror(code));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// NewSheet

void NewSheet::Fail(const QString& what, int row, int col) {
    // Later failures are dropped because the first one is nearest to the cause. ValidateSheet
    // returns this text, so once it is set the sheet cannot be saved.
    if (error_.isEmpty()) {
        error_ =
            QStringLiteral("工作表“%1”：%2（第%3行第%4列）").arg(name_, what).arg(row).arg(col);
    }
}

// The gate for every cell setter: it checks the position, grows the storage and returns the cell,
// or records the failure and returns null, on which the caller does nothing. The pointer holds
// only until the next call, since growing a row or the row list can move the cells.
NewSheet::Cell* NewSheet::Touch(int row, int col) {
    if (!ValidCell(row, col)) {
        Fail(QStringLiteral("单元格超出工作表范围"), row, col);
        return nullptr;
    }
    if (finished_) {
        Fail(QStringLiteral("工作表已写出"), row, col);
        return nullptr;
    }
    if (row <= rowBase_) {
        Fail(QStringLiteral("该行已写出"), row, col);
        return nullptr;
    }
    // Released rows no longer take up places in rows_: with rowBase_ 500, row 501 lies at index 0.
    const auto index = static_cast<size_t>(row - 1 - rowBase_);
    if (rows_.size() <= index) {
        rows_.resize(index + 1);
    }
    std::vector<Cell>& cells = rows_[index];
    // A row is only as long as its rightmost touched column, so rows differ in length. Touching
    // column 5 in a row of two cells adds columns 3 to 5 with Kind::None, which the writer skips.
    if (cells.size() < static_cast<size_t>(col)) {
        Cell empty;
        empty.number = 0;
        empty.style = 0;
        empty.kind = Kind::None;
        empty.borders = 0;
        cells.resize(static_cast<size_t>(col), empty);
    }
    return &cells[static_cast<size_t>(col - 1)];
}

// The index goes into the cell. Texts are appended without looking for an equal one, and a cell
// set again points to a new entry while the earlier one stays.
std::uint32_t NewSheet::AddText(QByteArray utf8) {
    texts_.push_back(std::move(utf8));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

// Value and style are replaced, but the borders are left alone, which lets SetBorders come before
// or after any setter.
void NewSheet::SetNumber(int row, int col, double value, int style) {
    if (Cell* c = Touch(row, col)) {
        c->kind = Kind::Number;
        c->number = value;
        c->style = static_cast<std::uint32_t>(style);
    }
}

void NewSheet::SetText(int row, int col, const QString& text, int style) {
    SetTextUtf8(row, col, text.toUtf8(), style);
}

// The limit counts UTF-16 units, not bytes: 20,000 two-byte letters are 40,000 bytes, so they are
// counted, come to 20,000 and pass. A text over the limit is not cut; the cell keeps its former
// content and the save fails.
void NewSheet::SetTextUtf8(int row, int col, const QByteArray& utf8, int style) {
    if (Cell* c = Touch(row, col)) {
        // a UTF-8 text never has more UTF-16 units than bytes: most need no count
        if (utf8.size() > kMaxCellChars && Utf16Length(utf8) > kMaxCellChars) {
            Fail(QStringLiteral("文字超过32767个字符"), row, col);
            return;
        }
        c->kind = Kind::Text;
        c->text = AddText(utf8);
        c->style = static_cast<std::uint32_t>(style);
    }
}

void NewSheet::SetValue(int row, int col, const QString& text, int style) {
    DecimalText number;
    // Tested first, so an empty text becomes a blank without ever reaching the number parser.
    if (text.isEmpty()) {
        SetBlank(row, col, style);
    } else if (ParseDecimalText(text, &number)) {
        SetNumber(row, col, number.value, style);
    } else {
        SetText(row, col, text, style);
    }
}

void NewSheet::SetFormula(int row, int col, const QString& formula, int style,
                          double cachedResult) {
    if (Cell* c = Touch(row, col)) {
        c->kind = Kind::Formula;
        c->text = AddText(formula.toUtf8());
        c->style = static_cast<std::uint32_t>(style);
        // Results are kept apart from the cell, whose union already holds the text index. The
        // erase matters when a formula is set over an earlier one: without it the old result would
        // be written with the new formula.
        if (cachedResult != 0) {
            formulaResults_[CellKey(row, col)] = cachedResult;
        } else {
            formulaResults_.erase(CellKey(row, col));
        }
    }
}

// Drops the value but keeps the borders. An explicit blank differs from an untouched cell in that
// the writer looks at its style.
void NewSheet::SetBlank(int row, int col, int style) {
    if (Cell* c = Touch(row, col)) {
        c->kind = Kind::Blank;
        c->number = 0;
        c->style = static_cast<std::uint32_t>(style);
    }
}

void NewSheet::SetStyle(int row, int col, int style) {
    if (Cell* c = Touch(row, col)) {
        // An untouched cell is skipped on writing, so without this change of kind its style would
        // be lost. Other kinds keep their value.
        if (c->kind == Kind::None) {
            c->kind = Kind::Blank;
        }
        c->style = static_cast<std::uint32_t>(style);
    }
}

void NewSheet::SetBorders(const CellRange& range, std::uint8_t edges) {
    if (!ValidRange(range)) {
        Fail(QStringLiteral("边框区域无效"), range.firstRow, range.firstCol);
        return;
    }
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            // The range is already known to be inside the sheet, so Touch refuses only a finished
            // sheet or a released row. It has recorded the reason by then, and the rest of the
            // range is given up.
            Cell* cell = Touch(r, c);
            if (!cell) {
                return;
            }
            if (cell->kind == Kind::None) {
                cell->kind = Kind::Blank;
            }
            // Edges add up over several calls; nothing here takes one away. Bits outside the four
            // edges are masked off.
            cell->borders |= edges & kBorderAll;
        }
    }
}

void NewSheet::Merge(const CellRange& range) {
    if (!ValidRange(range)) {
        Fail(QStringLiteral("合并区域无效"), range.firstRow, range.firstCol);
        return;
    }
    // libxlsxwriter reports an error for a merge of one cell, which would fail the whole save.
    if (range.firstRow == range.lastRow && range.firstCol == range.lastCol) {
        return;
    }
    if (finished_) {
        Fail(QStringLiteral("工作表已写出"), range.firstRow, range.firstCol);
        return;
    }
    // Overlaps are not looked for here; ValidateSheet compares the ranges later. Released rows are
    // no obstacle either, unlike for cells.
    merges_.push_back(range);
}

void NewSheet::SetColumnWidth(int col, double width) {
    if (col < 1 || col > kMaxCols || width < 0 || width > 255) {
        Fail(QStringLiteral("列宽无效"), 1, col);
        return;
    }
    if (finished_) {
        Fail(QStringLiteral("工作表已写出"), 1, col);
        return;
    }
    // A later call for the same column replaces the earlier width. Zero passes the check above
    // because it means hidden.
    colWidths_[col] = width;
}

void NewSheet::SetRowHeight(int row, double points) {
    if (row < 1 || row > kMaxRows || points < 0 || points > 409) {
        Fail(QStringLiteral("行高无效"), row, 1);
        return;
    }
    // Heights follow the same rule as cells: once a row is released its height can no longer
    // change.
    if (finished_ || row <= rowBase_) {
        Fail(finished_ ? QStringLiteral("工作表已写出") : QStringLiteral("该行已写出"), row, 1);
        return;
    }
    rowHeights_[row] = points;
}

void NewSheet::ReleaseRowsBefore(int row) {
    // row - 1 is the number of final rows, so repeating a call or going back does nothing: with
    // rowBase_ 500, row 501 is ignored and row 502 releases row 501. The cap at kMaxRows + 1 still
    // lets the last row be released.
    if (book_ && book_->IsStreamed() && !finished_ && row - 1 > rowBase_) {
        book_->StreamRows(*this, std::min(row, kMaxRows + 1));
    }
}

// ---------------------------------------------------------------------------------------------
// NewWorkbook

NewSheet& NewWorkbook::AddSheet(const QString& name) {
    if (stream_) {
        return AddStreamedSheet(name);
    }
    // Each sheet has its own allocation, so the returned reference stays good when the vector
    // grows or sheets are moved. The constructor is private, which rules out std::make_unique.
    sheets_.push_back(std::unique_ptr<NewSheet>(new NewSheet(name, this)));
    return *sheets_.back();
}

NewSheet& NewWorkbook::Sheet(int index) {
    // In memory a bad index throws std::out_of_range; a negative one becomes a huge size_t and
    // throws as well.
    return stream_ ? StreamedSheet(index) : *sheets_.at(static_cast<size_t>(index));
}

const NewSheet& NewWorkbook::Sheet(int index) const {
    return stream_ ? StreamedSheet(index) : *sheets_.at(static_cast<size_t>(index));
}

int NewWorkbook::SheetIndex(const QString& name) const {
    if (stream_) {
        return StreamedSheetIndex(name);
    }
    for (size_t i = 0; i < sheets_.size(); ++i) {
        if (sheets_[i]->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void NewWorkbook::MoveSheet(int from, int to) {
    const int n = SheetCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) {
        return;
    }
    if (stream_) {
        MoveStreamedSheet(from, to);
        return;
    }
    // Erasing before inserting makes `to` the final position: moving A from 0 to 2 in A B C D
    // leaves B C D, then gives B C A D. active_ is a position and is not adjusted here.
    auto sheet = std::move(sheets_[static_cast<size_t>(from)]);
    sheets_.erase(sheets_.begin() + from);
    sheets_.insert(sheets_.begin() + to, std::move(sheet));
}

int NewWorkbook::AddStyle(const CellStyle& style) {
    const QString key = StyleKey(style);
    auto it = styleIds_.find(key);
    if (it != styleIds_.end()) {
        return it->second;
    }
    // The id is the position in styles_, so entries must not be removed or reordered while cells
    // refer to them.
    styles_.push_back(style);
    const int id = static_cast<int>(styles_.size() - 1);
    styleIds_.emplace(key, id);
    return id;
}

// Returns the first problem found, or an empty string when the workbook can be written. It reads
// the sheets without changing them, so a caller may mend the cause where possible and save again.
QString NewWorkbook::Validate() const {
    if (sheets_.empty()) {
        return QStringLiteral("工作簿中没有工作表");
    }
    // names compared folded, so that many sheets cost no more than a sort
    std::map<QString, QString> seen;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const NewSheet& sheet = *sheets_[i];
        const QString problem = SheetNameProblem(sheet.Name());
        if (!problem.isEmpty()) {
            return problem;
        }
        // emplace reports false when the folded name is already there: "Total" and "TOTAL" both
        // fold to "total", so the second is refused.
        if (!seen.emplace(sheet.Name().toCaseFolded(), sheet.Name()).second) {
            return QStringLiteral("工作表名“%1”重复").arg(sheet.Name());
        }
        const QString sheetProblem = ValidateSheet(sheet);
        if (!sheetProblem.isEmpty()) {
            return sheetProblem;
        }
    }
    return {};
}

QString NewWorkbook::ValidateSheet(const NewSheet& sheet) const {
    if (!sheet.error_.isEmpty()) {
        return sheet.error_;
    }
    // Compares each pair once, so the work grows with the square of the number of merges: 4 ranges
    // take 6 comparisons, 1,000 take 499,500.
    for (size_t a = 0; a < sheet.merges_.size(); ++a) {
        for (size_t b = 0; b < a; ++b) {
            if (Overlap(sheet.merges_[a], sheet.merges_[b])) {
                return QStringLiteral("工作表“%1”：合并区域 %2 与 %3 重叠")
                    .arg(sheet.Name(), RangeText(sheet.merges_[a]), RangeText(sheet.merges_[b]));
            }
        }
    }
    return {};
}

// One sheet written through libxlsxwriter; the first failure of any write is kept in `*failure`.
struct NewWorkbook::SheetWriter {
    // The format cache and the failure are shared by all sheets of one save, so styles are not
    // made again per sheet and an early error survives the sheets that follow.
    lxw_worksheet* ws;
    FormatCache& formats;
    lxw_error* failure;

    void Keep(lxw_error e) {
        if (e != LXW_NO_ERROR && *failure == LXW_NO_ERROR) {
            *failure = e;
        }
    }

    // Column widths and row heights (0 hides), and the merged ranges.
    void Layout(const NewSheet& sheet) {
        for (const auto& [col, width] : sheet.colWidths_) {
            lxw_row_col_options hidden{};
            hidden.hidden = width == 0 ? 1 : 0;
            Keep(worksheet_set_column_opt(ws, static_cast<lxw_col_t>(col - 1),
                                          static_cast<lxw_col_t>(col - 1), width, nullptr,
                                          width == 0 ? &hidden : nullptr));
        }
        // A hidden row is passed with the default height and the hidden flag, so 0 never reaches
        // the library as a height.
        for (const auto& [row, height] : sheet.rowHeights_) {
            lxw_row_col_options hidden{};
            hidden.hidden = height == 0 ? 1 : 0;
            Keep(worksheet_set_row_opt(ws, static_cast<lxw_row_t>(row - 1),
                                       height == 0 ? LXW_DEF_ROW_HEIGHT : height, nullptr,
                                       height == 0 ? &hidden : nullptr));
        }
        for (const CellRange& m : sheet.merges_) {
            Keep(worksheet_merge_range(ws, static_cast<lxw_row_t>(m.firstRow - 1),
                                       static_cast<lxw_col_t>(m.firstCol - 1),
                                       static_cast<lxw_row_t>(m.lastRow - 1),
                                       static_cast<lxw_col_t>(m.lastCol - 1), "", nullptr));
        }
    }

    // Every cell with its value and format.
    void Cells(const NewSheet& sheet) {
        // Only the in-memory path comes here, where rowBase_ stays 0, so the indexes are already
        // the library's 0-based rows and columns.
        for (size_t r = 0; r < sheet.rows_.size(); ++r) {
            const std::vector<NewSheet::Cell>& cells = sheet.rows_[r];
            for (size_t c = 0; c < cells.size(); ++c) {
                Cell(sheet, r, c, cells[c]);
            }
        }
    }

    void Cell(const NewSheet& sheet, size_t r, size_t c, const NewSheet::Cell& cell) {
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        switch (cell.kind) {
            case NewSheet::Kind::None:
                break;
            case NewSheet::Kind::Blank:
                // A blank in the default look has neither value nor format, so there is nothing to
                // write.
                if (lxw_format* f = formats.Get(cell.style, cell.borders)) {
                    Keep(worksheet_write_blank(ws, row, col, f));
                }
                break;
            case NewSheet::Kind::Number:
                Keep(worksheet_write_number(ws, row, col, cell.number,
                                            formats.Get(cell.style, cell.borders)));
                break;
            case NewSheet::Kind::Text: {
                const QByteArray& text = sheet.texts_[cell.text];
                // Kept in a local because the library reads a null-terminated string, which must
                // live until the call returns.
                const std::string escaped = EscapeCellText(
                    std::string_view(text.constData(), static_cast<size_t>(text.size())));
                Keep(worksheet_write_string(ws, row, col, escaped.c_str(),
                                            formats.Get(cell.style, cell.borders)));
                break;
            }
            case NewSheet::Kind::Formula: {
                // Results are stored under 1-based positions, hence the + 1: r = 1, c = 2 looks up
                // the result of SetFormula(2, 3).
                const auto it = sheet.formulaResults_.find(
                    CellKey(static_cast<int>(r + 1), static_cast<int>(c + 1)));
                if (it != sheet.formulaResults_.end()) {
                    Keep(worksheet_write_formula_num(
                        ws, row, col, sheet.texts_[cell.text].constData(),
                        formats.Get(cell.style, cell.borders), it->second));
                } else {
                    // no result known: an empty one, never a 0 that a spreadsheet program
                    // which does not recalculate on load would show; it computes the cell
                    Keep(worksheet_write_formula_str(ws, row, col,
                                                     sheet.texts_[cell.text].constData(),
                                                     formats.Get(cell.style, cell.borders), ""));
                }
                break;
            }
        }
    }

    // Paper, orientation, centring, margins, title rows, scale and page breaks.
    void Page(const PageSetup& page) {
        // The library takes one byte here; without the upper bound, 256 would wrap to 0 in the
        // cast.
        if (page.paperCode > 0 && page.paperCode < 256) {
            worksheet_set_paper(ws, static_cast<uint8_t>(page.paperCode));
        }
        if (page.landscape) {
            worksheet_set_landscape(ws);
        }
        if (page.centerHorizontally) {
            worksheet_center_horizontally(ws);
        }
        if (page.centerVertically) {
            worksheet_center_vertically(ws);
        }
        // A negative margin means not given, and the library keeps its own default for a negative
        // value. A left margin of 20 mm with the others at -1 therefore sets about 0.787 inch and
        // leaves three defaults.
        auto inches = [](double mm) { return mm < 0 ? -1.0 : mm / kMmPerInch; };
        if (page.leftMm >= 0 || page.rightMm >= 0 || page.topMm >= 0 || page.bottomMm >= 0) {
            worksheet_set_margins(ws, inches(page.leftMm), inches(page.rightMm), inches(page.topMm),
                                  inches(page.bottomMm));
        }
        if (page.titleFirstRow >= 1 && page.titleLastRow >= page.titleFirstRow) {
            Keep(worksheet_repeat_rows(ws, static_cast<lxw_row_t>(page.titleFirstRow - 1),
                                       static_cast<lxw_row_t>(page.titleLastRow - 1)));
        }
        if (page.scale != 100 && page.scale >= 10 && page.scale <= 400) {
            worksheet_set_print_scale(ws, static_cast<uint16_t>(page.scale));
        }
        // Comes after the scale on purpose: the library lets the last of the two calls win, so
        // fitting overrides a scale. A 0 in one direction leaves the number of pages there open,
        // as in 1 wide and 0 high.
        if (page.fitToWidth > 0 || page.fitToHeight > 0) {
            worksheet_fit_to_pages(ws, static_cast<uint16_t>(std::clamp(page.fitToWidth, 0, 32767)),
                                   static_cast<uint16_t>(std::clamp(page.fitToHeight, 0, 32767)));
        }
        std::vector<lxw_row_t> breaks;
        for (int row : page.rowBreaks) {
            // Row 21 becomes 20. Row 1 must be left out: it would become 0, sort to the front and
            // end the zero-terminated list before its first real break.
            if (row > 1 && row <= kMaxRows) {
                breaks.push_back(static_cast<lxw_row_t>(row - 1));  // rows above the break
            }
        }
        // std::unique removes only neighbouring equals, so the sort has to come first. It also
        // means that the cut below keeps the topmost breaks.
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        if (breaks.size() > 1023) {
            breaks.resize(1023);  // the most a sheet can hold
        }
        if (!breaks.empty()) {
            // The library finds the end of the array by this zero.
            breaks.push_back(0);
            Keep(worksheet_set_h_pagebreaks(ws, breaks.data()));
        }
    }
};

bool NewWorkbook::Save(const QString& path, QString* error) const {
    if (stream_) {
        // Finishing a stream alters the workbook although Save is const for both paths.
        return const_cast<NewWorkbook*>(this)->SaveStreamed(path, error);
    }
    // Runs before the temporary file is made, so an invalid workbook causes no file work at all.
    const QString problem = Validate();
    if (!problem.isEmpty()) {
        if (error) {
            *error = problem;
        }
        return false;
    }
    TempFileInFolder temp(path);
    if (!temp.Create(error)) {
        return false;
    }
    lxw_workbook_options options{};
    // Cells goes back to the first row after Layout has written merges further down, so all rows
    // must stay in memory until the close; constant-memory mode cannot return to an earlier row.
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    // Lets the package and its parts grow past the 4 GB limit of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(temp.Path());
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        if (error) {
            *error = QStringLiteral("无法创建工作簿“%1”").arg(path);
        }
        return false;
    }
    if (created_ > 0) {
        // a fixed creation time in the document properties: the same content gives the same file
        lxw_doc_properties properties{};
        properties.created = static_cast<time_t>(created_);
        workbook_set_properties(book, &properties);
    }
    FormatCache formats(book, styles_);
    lxw_error failure = LXW_NO_ERROR;
    std::vector<lxw_worksheet*> written;
    for (const auto& sheetPtr : sheets_) {
        const NewSheet& sheet = *sheetPtr;
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.Name().toUtf8().constData());
        if (!ws) {
            if (error) {
                *error = QStringLiteral("工作表名“%1”无效").arg(sheet.Name());
            }
            // Closing is still needed on this path because it frees the library's workbook. Its
            // result does not matter, as the temporary file is not committed.
            workbook_close(book);
            return false;
        }
        written.push_back(ws);
        SheetWriter writer{ws, formats, &failure};
        // Layout must come before Cells: merging writes an empty text and blanks over the whole
        // range, and the cells then put the real value and formats on top. The other way round,
        // the merge would wipe the value of its first cell.
        writer.Layout(sheet);
        writer.Cells(sheet);
        writer.Page(sheet.page_);
    }
    // The library shows the first sheet by default, so 0 needs no call, and an index outside the
    // workbook falls back to that default.
    if (active_ > 0 && active_ < static_cast<int>(written.size())) {
        worksheet_activate(written[static_cast<size_t>(active_)]);
    }
    // This is where the file is actually written. It also frees the book with its sheets and
    // formats, so `written` and `formats` must not be used below.
    const lxw_error closed = workbook_close(book);
    // The close can succeed after a refused cell or merge, so both results count. The earlier
    // failure is the one reported.
    if (failure != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        if (error) {
            *error = QStringLiteral("无法写入工作簿“%1”：%2")
                         .arg(path, LxwError(failure != LXW_NO_ERROR ? failure : closed));
        }
        return false;
    }
    return temp.Commit(error);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Whether the character at `i` of `text` is one XML carries in an attribute's value, where a
// sheet's name stands (no escape reads there): not the C0 controls, U+FFFE, U+FFFF, nor half of
// a UTF-16 pair alone.
bool XmlCarries(const QString& text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
        return false;
    }
    // Each half is judged by its neighbour: a high one looks ahead, a low one looks back. In high,
    // high, low the first is refused and the other two pass as a pair.
    if (QChar::isHighSurrogate(c)) {
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    }
    if (QChar::isLowSurrogate(c)) {
        return i > 0 && text.at(i - 1).isHighSurrogate();
    }
    return true;
}

}  // namespace

QString SheetNameProblem(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("工作表名不能为空");
    }
    // The size counts UTF-16 units, so a character beyond the Basic Multilingual Plane takes two
    // of the 31.
    if (name.size() > 31) {
        return QStringLiteral("工作表名“%1”超过31个字符").arg(name);
    }
    // LegalSheetName holds the same list. The two must stay equal, or it could return a name that
    // is refused here.
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (forbidden.contains(c)) {
            return QStringLiteral("工作表名“%1”含有不允许的字符“%2”").arg(name, QString(c));
        }
        if (!XmlCarries(name, i)) {
            // The character may be invisible, so its code is shown with at least four hex digits:
            // a tab appears as U+0009.
            return QStringLiteral("工作表名“%1”含有 XML 不能容纳的字符 U+%2")
                .arg(name, QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper());
        }
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        return QStringLiteral("工作表名“%1”不能以“'”开头或结尾").arg(name);
    }
    return {};
}

// The result passes SheetNameProblem but need not be unique: "a/b" and "a:b" both become "a_b",
// and Validate refuses the repeat, so the caller has to tell such names apart.
QString LegalSheetName(const QString& wanted) {
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QChar c = wanted.at(i);
        // Reads the neighbours from `wanted`, which stays unchanged while `name` is built. Each
        // bad unit is replaced one for one.
        name += (forbidden.contains(c) || !XmlCarries(wanted, i)) ? QChar(u'_') : c;
    }
    // Leading apostrophes go before the cut, so they do not use up any of the 31 places.
    while (name.startsWith(u'\'')) {
        name.remove(0, 1);
    }
    name = name.left(31);
    // The cut can fall inside a surrogate pair and leave its first half at the end. Lone halves
    // were replaced above, so a shorter name cannot end in one.
    if (name.size() == 31 && name.back().isHighSurrogate()) {
        name.chop(1);
    }
    // Comes after the cut, which can itself bring an apostrophe to the end.
    while (name.endsWith(u'\'')) {
        name.chop(1);
    }
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

}  // namespace Xlsx
