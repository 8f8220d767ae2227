#include "core/dialogs/CellClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "tests/support/QtTestRegistry.h"

class CellClipboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesTheTrimmedTextAndSaysSo() {
        MessageRecorder recorder;
        CopyCellToClipboard(QStringLiteral("  1,234.50 "));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,234.50"));
        QCOMPARE(recorder.Texts(),
                 QStringList{QString::fromUtf8("已将当前格子的内容：1,234.50\r\r"
                                               "复制到剪贴板，可粘贴到需要的位置。")});
    }

    void blankCellCopiesNothing() {
        MessageRecorder recorder;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        CopyCellToClipboard(QStringLiteral("   "));
        CopyCellToClipboard(QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(recorder.Count(), 0);
    }
};

TAVRIX_QTEST(CellClipboardTest)
#include "CellClipboardTest.moc"
