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

int QtTextMetrics::TextWidth(const QString& text, int pointSize) const {
    return QFontMetrics(PrintFont(pointSize), device_).horizontalAdvance(text);
}

int QtTextMetrics::TextHeight(const QString&, int pointSize) const {
    return QFontMetrics(PrintFont(pointSize), device_).height();
}

void PaintSheet(QPainter& painter, const PrintSheet& sheet) {
    for (const PrintStep& step : sheet.Steps()) {
        switch (step.kind) {
            case PrintStepKind::Text: {
                const QFont font(PrintFont(step.pointSize), painter.device());
                painter.setFont(font);
                painter.setPen(QColor(QRgb(step.rgb)));
                const int ascent = QFontMetrics(font, painter.device()).ascent();
                painter.drawText(QPoint(step.x, step.y + ascent), step.text);
                break;
            }
            case PrintStepKind::Line: {
                QPen pen(QColor(QRgb(step.rgb)));
                pen.setWidth(step.penWidth);
                pen.setStyle(step.style == PrintPenStyle::DashDot ? Qt::DashDotLine
                                                                  : Qt::SolidLine);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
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
