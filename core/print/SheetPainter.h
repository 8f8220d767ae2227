#pragma once
// The window side of the printed sheets (PrintSheet.h): the print font, text metrics measured on
// a paint device, and the painting of a sheet's steps with QPainter on the printer, a PDF file or
// the preview's page image.  Metrics and painting use the same device, so a layout measured with
// QtTextMetrics of a device draws on that device exactly as it was measured.

#include <map>

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QSize>

#include "core/print/PrintSheet.h"

class QPainter;
class QPaintDevice;

// The print font "宋体" ("Noto Serif CJK SC" here, through fontconfig's fallbacks) at `pointSize`.
QFont PrintFont(int pointSize);

// Text metrics of the print font on `device` (not owned; it must outlive the metrics).  The
// font's measures are made once for each size asked for.  A plain text (ASCII digits, signs,
// separators and blanks, and CJK ideographs: the amounts, numbers and most summaries of a page)
// is measured by its characters' advances, which the print font gives without kerning between
// them, so the sum is the width of the text as drawn; any other text is shaped as drawing does.
class QtTextMetrics final : public PrintTextMetrics {
public:
    explicit QtTextMetrics(QPaintDevice* device) : device_(device) {}
    int TextWidth(const QString& text, int pointSize) const override;
    int TextHeight(const QString& text, int pointSize) const override;

private:
    struct Size {
        QFontMetrics metrics;
        QFontMetricsF exact;
        QHash<char16_t, qreal> advances;  // of the plain characters met so far
    };
    Size& At(int pointSize) const;

    QPaintDevice* device_;
    mutable std::map<int, Size> sizes_;
};

// Paints the steps of `sheet` in order on the painter's device; a text's top-left corner is at
// its position, as it was measured.  The font changes only where the size does.  With
// `hairlines`, a rule thinner than a pixel of the device as the painter scales it is drawn one
// pixel wide (as a viewer shows a printed page scaled down).
void PaintSheet(QPainter& painter, const PrintSheet& sheet, bool hairlines = false);

// A white page image of `size` pixels at `dotsPerInch` (so that point sizes measure as on a
// window of that resolution).
QImage BlankPageImage(QSize size, int dotsPerInch);
