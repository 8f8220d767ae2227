#pragma once
// How a workbook cell looks: font, alignment, wrap, thin borders and number format, plus the
// rectangle and page-setup values that new workbooks are given and that open workbooks report.
// The workbook writer (NewWorkbook.h) takes these values and the workbook reader (XlsxFile.h)
// gives them back, so a round trip compares like with like.
//
// Rows and columns are numbered from 1 as the operator sees them: row 1 is the first row,
// column 1 is "A", column 16384 is "XFD".

#include <cstdint>
#include <vector>

#include <QString>

namespace Xlsx {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

inline bool ValidCell(int row, int col) {
    return row >= 1 && row <= kMaxRows && col >= 1 && col <= kMaxCols;
}

// The common amount formats of the books.
inline const QString kAmountFormat = QStringLiteral("#,##0.00");
inline const QString kQuantityFormat = QStringLiteral("#,##0.000");
inline const QString kPriceFormat = QStringLiteral("#,##0.0000");

enum class HAlign : std::uint8_t { General, Left, Center, Right };
enum class VAlign : std::uint8_t { Bottom, Top, Center };  // Bottom is the sheet's default

// Thin border edges of a cell, combined with "|".
enum BorderEdge : std::uint8_t {
    kNoBorder = 0,
    kBorderTop = 1,
    kBorderBottom = 2,
    kBorderLeft = 4,
    kBorderRight = 8,
    kBorderAll = 15,
};

struct CellStyle {
    QString fontName;     // empty: the workbook's default font
    double fontSize = 0;  // points; 0: the default size
    bool bold = false;
    std::uint32_t fontColor = 0;  // 0xRRGGBB; 0 is the automatic colour (black)
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    std::uint8_t borders = kNoBorder;  // BorderEdge bits, all thin
    QString numberFormat;              // empty: General; else a format code such as "#,##0.00"

    bool operator==(const CellStyle&) const = default;
};

// A rectangle of cells, first and last row and column included.  Empty when firstRow is 0.
struct CellRange {
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;

    bool IsEmpty() const { return firstRow <= 0; }
    bool Contains(int row, int col) const {
        return !IsEmpty() && row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    bool operator==(const CellRange&) const = default;
};

// Printing a sheet.  Paper codes are the ones the print settings use: 9 A4, 8 A3, 11 A5,
// 12 B4, 13 B5 (0: the printer's default paper).
struct PageSetup {
    int paperCode = 0;
    bool landscape = false;
    bool centerHorizontally = false;
    bool centerVertically = false;
    // Margins in millimetres; a negative value keeps the program's default.
    double leftMm = -1;
    double rightMm = -1;
    double topMm = -1;
    double bottomMm = -1;
    // Rows repeated at the top of every printed page (1-based, both 0: none).
    int titleFirstRow = 0;
    int titleLastRow = 0;
    int scale = 100;  // percent, 10 to 400
    // Manual page breaks: each row listed begins a new printed page (1-based, ascending).
    std::vector<int> rowBreaks;
    // Fit the print to this many pages across and down (0 and 0: no fitting; 1 and 0: one page
    // wide, as many pages down as it takes).  Written by the in-memory writer of NewWorkbook.h.
    int fitToWidth = 0;
    int fitToHeight = 0;

    bool operator==(const PageSetup&) const = default;
};

}  // namespace Xlsx
