#include "books/bookworkbooks/SheetText.h"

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

}  // namespace BookWorkbook
