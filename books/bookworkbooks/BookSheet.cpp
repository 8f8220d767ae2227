#include "books/bookworkbooks/BookSheet.h"

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellStyle.h"

namespace BookWorkbook {

double CellNumber(const QString& text) {
    Xlsx::DecimalText number;
    return Xlsx::ParseDecimalText(text, &number) ? number.value : 0;
}

Xlsx::CellStyle SheetFont(bool centred) {
    Xlsx::CellStyle style;
    style.fontName = QStringLiteral("宋体");
    style.fontSize = 9;
    style.hAlign = centred ? Xlsx::HAlign::Center : Xlsx::HAlign::Left;
    style.vAlign = Xlsx::VAlign::Center;
    return style;
}

Xlsx::CellStyle SheetFigures(const QString& numberFormat) {
    Xlsx::CellStyle style = SheetFont(false);
    style.hAlign = Xlsx::HAlign::Right;
    style.numberFormat = numberFormat.isEmpty() ? Xlsx::kAmountFormat : numberFormat;
    return style;
}

Xlsx::CellStyle SheetTitle(bool centred) {
    Xlsx::CellStyle style = SheetFont(centred);
    style.fontSize = 16;
    style.bold = true;
    return style;
}

}  // namespace BookWorkbook
