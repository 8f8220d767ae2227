#include "core/print/SheetPainter.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

QFont PrintFont(int pointSize) {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setStyleHint(QFont::Serif);
    font.setPointSize(std::max(1, pointSize));
    return font;
}

namespace {

// The characters a plain text is made of (see QtTextMetrics).
bool PlainChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-' || c == u'+' ||
           c == u' ' || (c >= 0x4E00 && c <= 0x9FFF);
}

}  // namespace

QtTextMetrics::Size& QtTextMetrics::At(int pointSize) const {
    auto at = sizes_.find(pointSize);
    if (at == sizes_.end()) {
        const QFont font = PrintFont(pointSize);
        at = sizes_
                 .emplace(pointSize,
                          Size{QFontMetrics(font, device_), QFontMetricsF(font, device_), {}})
                 .first;
    }
    return at->second;
}

int QtTextMetrics::TextWidth(const QString& text, int pointSize) const {
    Size& size = At(pointSize);
    qreal width = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!PlainChar(c)) {
            return size.metrics.horizontalAdvance(text);
        }
        auto advance = size.advances.constFind(c);
        if (advance == size.advances.cend()) {
            advance = size.advances.insert(c, size.exact.horizontalAdvance(ch));
        }
        width += *advance;
    }
    return qRound(width);
}

int QtTextMetrics::TextHeight(const QString&, int pointSize) const {
    return At(pointSize).metrics.height();
}

void PaintSheet(QPainter& painter, const PrintSheet& sheet, bool hairlines) {
    const double scale = painter.transform().m11();
    struct Font {
        QFont font;
        int ascent;
    };
    std::map<int, Font> fonts;  // the sizes of this sheet
    int fontSize = -1;
    // The pen changes only where it must: a PDF file records every change.
    const auto usePen = [&painter](const QPen& pen) {
        if (painter.pen() != pen) {
            painter.setPen(pen);
        }
    };
    for (const PrintStep& step : sheet.Steps()) {
        switch (step.kind) {
            case PrintStepKind::Text: {
                auto font = fonts.find(step.pointSize);
                if (font == fonts.end()) {
                    QFont made(PrintFont(step.pointSize), painter.device());
                    const int ascent = QFontMetrics(made, painter.device()).ascent();
                    font = fonts.emplace(step.pointSize, Font{made, ascent}).first;
                }
                if (step.pointSize != fontSize) {
                    fontSize = step.pointSize;
                    painter.setFont(font->second.font);
                }
                usePen(QPen(QColor(QRgb(step.rgb))));
                painter.drawText(QPoint(step.x, step.y + font->second.ascent), step.text);
                break;
            }
            case PrintStepKind::Line: {
                QPen pen(QColor(QRgb(step.rgb)));
                // Width 0 is Qt's hairline: one pixel whatever the scale.
                pen.setWidth(hairlines && step.penWidth * scale < 1 ? 0 : step.penWidth);
                pen.setStyle(step.style == PrintPenStyle::DashDot ? Qt::DashDotLine
                                                                  : Qt::SolidLine);
                pen.setCapStyle(Qt::FlatCap);
                usePen(pen);
                painter.drawLine(step.x, step.y, step.x2, step.y2);
                break;
            }
            case PrintStepKind::Fill:
                painter.fillRect(QRect(QPoint(step.x, step.y), QPoint(step.x2 - 1, step.y2 - 1)),
                                 QColor(QRgb(step.rgb)));
                break;
        }
    }
}

QImage BlankPageImage(QSize size, int dotsPerInch) {
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}
