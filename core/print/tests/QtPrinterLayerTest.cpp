/*
 * Checks PageSizeOfPaperCode and PaperCodeOfPageSize against each other in both directions, then
 * the codes and sizes outside the table.
 */
#include "core/print/QtPrinterLayer.h"

#include <QTest>

#include "tests/support/QtTestRegistry.h"

// The mapping between the print settings' paper codes and Qt's page sizes (no print system
// needed).
class QtPrinterLayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paperCodesMapToPageSizes() {
        const struct {
            int code;
            QPageSize::PageSizeId id;
        } cases[] = {{8, QPageSize::A3},     {9, QPageSize::A4},     {11, QPageSize::A5},
                     {12, QPageSize::JisB4}, {13, QPageSize::JisB5}, {1, QPageSize::Letter},
                     {5, QPageSize::Legal}};
        for (const auto& c : cases) {
            QCOMPARE(PageSizeOfPaperCode(c.code).id(), c.id);
            QCOMPARE(PaperCodeOfPageSize(QPageSize(c.id)), c.code);
        }
        // An unknown code gives an invalid size, not a default; a size with no code in the table
        // comes back as 256, the code of custom paper.
        QVERIFY(!PageSizeOfPaperCode(70).isValid());
        QCOMPARE(PaperCodeOfPageSize(QPageSize(QPageSize::Executive)), 256);
    }

    void customPaperIsInTenthsOfAMillimetre() {
        const QPageSize size = PageSizeOfPaperCode(256, 1000, 1500);
        QVERIFY(size.isValid());
        // The length comes first in the call: 1000 tenths are the height of 100 mm, 1500 the width
        // of 150 mm.
        QCOMPARE(size.size(QPageSize::Millimeter), QSizeF(150, 100));
        QCOMPARE(PaperCodeOfPageSize(size), 256);
        QVERIFY(!PageSizeOfPaperCode(256, 0, 0).isValid());
    }
};

TAVRIX_QTEST(QtPrinterLayerTest)
#include "QtPrinterLayerTest.moc"
