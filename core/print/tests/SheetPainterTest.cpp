/*
 * Measures texts with QtTextMetrics on an image and on a PDF and holds the results against
 * QFontMetrics, then paints one sheet twice, through PaintSheet and through a plain loop over its
 * steps, and compares the two images pixel for pixel. The plain loop sets the font and pen anew
 * for each text and the pen for each line, so state that PaintSheet carries over wrongly shows up
 * as a difference.
 */
#include "core/print/SheetPainter.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include "core/print/PrintSheet.h"
#include "tests/support/QtTestRegistry.h"

// The print font's measures and painting as the printed pages use them: a width summed from the
// characters must be the width of the text as drawn, and a sheet painted with its font and pen
// kept between steps must look as when every step sets its own.
class SheetPainterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainTextsMeasureAsTheyAreDrawn() {
        const struct {
            const char* what;
            QString text;
        } cases[] = {
            {"an amount", QStringLiteral("1,234,567,890.12")},
            {"a negative amount", QStringLiteral("-98,765.43")},
            {"a padded number", QStringLiteral("  7")},
            {"a figure of four places", QStringLiteral("12,345.6789")},
            {"a summary", QStringLiteral("提取现金支付差旅费")},
            {"a mixed summary", QStringLiteral("收到货款12,000.00元")},
            {"a head with blanks", QStringLiteral("摘    要")},
            {"the page number", QStringLiteral("第12/345页")},
            {"letters (shaped)", QStringLiteral("Tavrix AVATAR fi")},
            {"full-width signs (shaped)", QStringLiteral("【科目：1001】没有数据！")},
            {"empty", QString()},
        };
        // Neither device is painted on; they only lend the fonts their resolution, so 10 x 10
        // pixels are enough.
        QImage image = BlankPageImage(QSize(10, 10), 96);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        for (QPaintDevice* device :
             {static_cast<QPaintDevice*>(&image), static_cast<QPaintDevice*>(&pdf)}) {
            // One metrics object serves all sizes and both passes on a device, so an advance kept
            // for one size and used for another would fail here.
            const QtTextMetrics metrics(device);
            for (int size : {6, 9, 14, 17}) {
                const QFontMetrics drawn(QFont(PrintFont(size), device), device);
                // Twice: the second time from the kept advances.
                for (int pass = 0; pass < 2; ++pass) {
                    for (const auto& c : cases) {
                        QVERIFY2(metrics.TextWidth(c.text, size) == drawn.horizontalAdvance(c.text),
                                 qPrintable(QStringLiteral("%1 at %2 points on the %3")
                                                .arg(QLatin1String(c.what))
                                                .arg(size)
                                                .arg(device == &pdf ? QStringLiteral("PDF")
                                                                    : QStringLiteral("image"))));
                    }
                    QCOMPARE(metrics.TextHeight(QStringLiteral("汉"), size), drawn.height());
                }
            }
        }
    }

    void aSheetPaintsAsStepByStepPainting() {
        // The order of the steps makes kept state matter: the text size goes 9, 14, 9, 9, 7, 9,
        // with lines and a fill in between, and the neighbours 借 and 贷 share font and pen.
        PrintSheet sheet;
        sheet.AddText(10, 10, 9, QStringLiteral("   总分类账   "));
        sheet.AddLine(5, 40, 300, 40, 2);
        sheet.AddText(10, 50, 14, QStringLiteral("1,234.56"));
        sheet.AddLine(5, 80, 300, 80, 1, PrintPenStyle::DashDot);
        sheet.AddText(10, 90, 9, QStringLiteral("借"));
        sheet.AddText(60, 90, 9, QStringLiteral("贷"));
        sheet.AddFill(200, 100, 260, 140, 0xFF0000);
        sheet.AddText(10, 120, 7, QStringLiteral("累    计"));
        sheet.AddLine(5, 150, 300, 150, 1, PrintPenStyle::Solid, 0x0000FF);
        sheet.AddText(10, 160, 9, QStringLiteral("平"));

        QImage painted = BlankPageImage(QSize(320, 200), 96);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&painted);
            PaintSheet(painter, sheet);
        }
        QImage expected = BlankPageImage(QSize(320, 200), 96);
        {
            QPainter painter(&expected);
            for (const PrintStep& step : sheet.Steps()) {
                if (step.kind == PrintStepKind::Text) {
                    const QFont font(PrintFont(step.pointSize), &expected);
                    painter.setFont(font);
                    // Step colours such as 0x0000FF carry no alpha; a QColor made from a QRgb
                    // ignores alpha and is opaque.
                    painter.setPen(QColor(QRgb(step.rgb)));
                    // step.y is the top of the text while drawText takes the baseline, so the
                    // ascent is added, measured for the same image.
                    painter.drawText(
                        QPoint(step.x, step.y + QFontMetrics(font, &expected).ascent()), step.text);
                } else if (step.kind == PrintStepKind::Line) {
                    QPen pen(QColor(QRgb(step.rgb)));
                    pen.setWidth(step.penWidth);
                    pen.setStyle(step.style == PrintPenStyle::DashDot ? Qt::DashDotLine
                                                                      : Qt::SolidLine);
                    // Qt's default square cap would lengthen the line by half the pen width at
                    // both ends.
                    pen.setCapStyle(Qt::FlatCap);
                    painter.setPen(pen);
                    painter.drawLine(step.x, step.y, step.x2, step.y2);
                } else {
                    // x2 and y2 lie just outside the fill, but a QRect made from two points
                    // includes both: 200 to 260 becomes 200 to 259, which is 60 pixels wide.
                    painter.fillRect(
                        QRect(QPoint(step.x, step.y), QPoint(step.x2 - 1, step.y2 - 1)),
                        QColor(QRgb(step.rgb)));
                }
            }
        }
        QCOMPARE(painted, expected);
        // The texts after a rule are black again, not the rule's blue.
        QCOMPARE(painted.pixelColor(160, 150), QColor(Qt::blue));
        bool inked = false;
        // This area lies below the blue rule at y 150 and holds only the start of the last text.
        for (int y = 160; y < 200; ++y) {
            for (int x = 10; x < 30; ++x) {
                const QColor c = painted.pixelColor(x, y);
                // Black text, smoothed or not, leaves greys whose red equals their blue; a pen
                // still blue from the rule would not.
                QVERIFY(c.blue() == c.red());
                inked = inked || c.red() < 128;
            }
        }
        // Without one dark pixel the colour check above would also pass on an empty area.
        QVERIFY(inked);
    }
};

TAVRIX_QTEST(SheetPainterTest)
#include "SheetPainterTest.moc"
