#include "core/base/KeyFilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "core/base/MyCheckInput.h"
#include "tests/support/QtTestRegistry.h"

class KeyFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void yearFieldTakesOnlyDigits() {
        QLineEdit edit;
        KeyFilter::InstallByKind(&edit, kCharDigits);
        QTest::keyClicks(&edit, QStringLiteral("20a2 4"));
        QCOMPARE(edit.text(), QStringLiteral("2024"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("202"));
    }

    void amountFieldKeepsSignPointAndDecimals() {
        QLineEdit edit;
        KeyFilter::InstallNumber(&edit, kNumDecimal, 2);
        QTest::keyClicks(&edit, QStringLiteral("-12.3.45+6"));
        QCOMPARE(edit.text(), QStringLiteral("-12.34"));
        // Before the point the decimals do not limit.
        edit.setCursorPosition(1);
        QTest::keyClicks(&edit, QStringLiteral("9"));
        QCOMPARE(edit.text(), QStringLiteral("-912.34"));
    }

    void enterStillReachesTheField() {
        QLineEdit edit;
        KeyFilter::InstallByKind(&edit, kCharDigits);
        QSignalSpy returned(&edit, &QLineEdit::returnPressed);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
    }

    void pasteIsFilteredAsIfTyped() {
        QLineEdit edit;
        KeyFilter::InstallNumber(&edit, kNumDecimal, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("1,234.567元"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("1234.56"));

        // The context menu's paste goes through the filter too.
        QLineEdit year;
        KeyFilter* filter = KeyFilter::InstallByKind(&year, kCharDigits);
        QGuiApplication::clipboard()->setText(QString::fromUtf8("２０２４年2024"));
        QMenu* menu = filter->CreateContextMenu();
        QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        paste->trigger();
        QCOMPARE(year.text(), QStringLiteral("2024"));
        delete menu;
    }

    void inputMethodTextIsFiltered() {
        QLineEdit edit;
        KeyFilter::InstallByKind(&edit, kCharDigits);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("二0二4"));
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(edit.text(), QStringLiteral("04"));
    }

    void selectionIsReplacedBySign() {
        QLineEdit edit;
        KeyFilter::InstallNumber(&edit, kNumInteger, 0);
        edit.setText(QStringLiteral("-5"));
        edit.setSelection(0, 1);
        QTest::keyClicks(&edit, QStringLiteral("+"));
        QCOMPARE(edit.text(), QStringLiteral("+5"));
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QStringLiteral("-"));
        QCOMPARE(edit.text(), QStringLiteral("+5"));
    }
};

TAVRIX_QTEST(KeyFilterTest)
#include "KeyFilterTest.moc"
