#pragma once
// What a sheet's XML says of its cells, read by one set of rules in both .xlsx readers (the
// import reader XlsxReader and XlsxFile), as LibreOffice reads it, or refused where LibreOffice
// misreads it: a cell's place, a row's number and a cell's value by its type.  Internal to the
// workbook layer.
//
// Places: a cell stands where its reference "r" says, whatever row element holds it and in
// whatever order it comes; a cell without one follows the cell before it in its row element
// (the column after), in that row's row; a row without a number follows the row element before
// it.  The last value written to a place counts; a cell without a value leaves the place's value
// as it was.

#include <cstdint>
#include <string_view>

#include <QString>

namespace Xlsx {

// A cell's reference as written: a place, a reference in the form of one beyond the sheet
// ("XFE1", "A0", "A1048577"), or no place (a "$", blanks, anything else: LibreOffice leaves
// such a cell out, without a word).
enum class CellPlace { Place, Beyond, NotAPlace };
CellPlace ReadCellPlace(std::string_view ref, int* row, int* col);

// A row's number as written: digits, "+" before them and blanks around allowed; false for
// anything else ("3.0", "1e1": LibreOffice reads their digits up to the first other character).
// A number beyond the sheet is given as one beyond kMaxRows.
bool ReadRowNumber(std::string_view written, int* row);

// Why a sheet is refused for what it says of places (to follow "工作表“S”已损坏："):
//   a cell outside any row (LibreOffice leaves it out)   单元格“B1”不在任何一行中
QString StrayCellDamage(std::string_view ref);
//   a row's number that is none                           行号“3.0”不是 1 至 1048576 的整数
QString RowNumberDamage(std::string_view written);
//   a row's number beyond the sheet                      行号 1048577 超出工作表的最大行数 1048576
QString RowBeyondDamage(const QString& number);
//   a cell's reference that is no place                   单元格位置“$A$1”无法识别（应如 A1）
QString PlaceDamage(std::string_view ref);
// A cell's reference beyond the sheet (to follow "单元格“XFE1”"), or the column after the last
// of a sheet ("XFD1+").
QString BeyondSheet();

// A boolean attribute as LibreOffice reads it (the workbook's "date1904", whether its dates count
// from 1904): "true", "t" and "on" are true, "false", "f" and "off" false, as written; anything
// else is the whole number its first digits make after blanks and a sign, true unless it is 0
// or beyond 32 bits ("1", " 1", "-1", "2", "1x" are true; "TRUE", "yes", " true", "0x1", "" and
// "2147483648" false).
bool ReadBooleanAttribute(std::string_view written);

// The value of a cell as a sheet writes it.
struct SheetValue {
    enum class Kind : std::uint8_t {
        None,    // no value: the place keeps the value it had
        Number,  // a number, also a date written as one (type "d"): its style tells its look
        True,
        False,
        Text,    // the text as written (types "str" and "inlineStr", and a "d" that is no date)
        Shared,  // the shared string `shared`
        Error,   // an error value: it reads as ""
    };
    Kind kind = Kind::None;
    double number = 0;
    std::uint32_t shared = 0;
};

// Reads the value of a cell of type `type` ("t", empty for a number) written as `text` (the text
// of its <v>, or of its <is> for an inline string; `written` when it has either), in the
// calendar of 1904 when `date1904`:
//   a number, type "n" or none: a decimal number ("12", "-1.5E3", blanks around);
//   a boolean, "b": a number, true unless 0 ("10" and "0.1" are true, as LibreOffice reads them);
//   a date, "d": "2024-01-09", "2024-01-09T14:30:00" with an optional fraction of a second and
//     "Z" or an offset ("+08:00", taken off as LibreOffice does), its serial number; anything
//     else is read as its text, as LibreOffice shows it;
//   a shared string, "s": its number in the table, which a <v> must hold;
//   a cell without a value element, or one of no text (or blanks alone, but for a text), has
//   none.
// Empty, or why the value is refused (to follow "单元格“A1”"): a number or boolean that is no
// decimal number ("nan", "inf", "1,5", "true": LibreOffice reads them as 0 or as a number's first
// digits), or one beyond what a number holds ("1e400"), a date outside the years 1 to 9999, a
// shared string's number that is none.
QString ReadSheetValue(std::string_view type, bool written, std::string_view text, bool date1904,
                       SheetValue* out);

}  // namespace Xlsx
