// The line calculator window driven through its component names, with a harness standing in for
// the voucher entry's amount cell and the line dialog's quantity field.

#include "core/dialogs/MyCalc.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "core/dialogs/CalcCore.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"

namespace {

// The field the calculator sends into.
class RecordingTarget final : public CalcTarget {
public:
    void ReceiveCalcValue(const QString& text) override { values << text; }
    QStringList values;
};

QLineEdit* Cell(TfrmCalc* calc, int col, int line) {
    return calc->findChild<QLineEdit*>(
        (col == 1 ? QStringLiteral("input%1") : QStringLiteral("result%1")).arg(line));
}

// The editor of the current cell.
QLineEdit* Current(TfrmCalc* calc) {
    return Cell(calc, calc->StringGrid1->currentColumn(), calc->StringGrid1->currentRow());
}

void Type(TfrmCalc* calc, const QString& text) {
    QTest::keyClicks(Current(calc), text);
}

void Key(TfrmCalc* calc, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Current(calc), key, modifiers);
}

}  // namespace

class MyCalcTest : public QObject {
    Q_OBJECT

private:
    RecordingTarget target_;

    TfrmCalc* Open(int mode, int pzh, int row) {
        TfrmCalc* calc = PrepareCalc(nullptr, mode, pzh, row, &target_);
        calc->show();
        return calc;
    }

private Q_SLOTS:
    void init() { target_.values.clear(); }
    void cleanup() { FreeCalc(); }

    void linesFiveAndMinusTwoGiveThree() {
        TfrmCalc* calc = Open(0, 1, 1);
        QCOMPARE(calc->StringGrid1->currentRow(), 1);
        QCOMPARE(calc->StringGrid1->currentColumn(), 1);
        Type(calc, QStringLiteral("5"));
        Key(calc, Qt::Key_Return);
        QCOMPARE(calc->LineCount(), 2);
        QCOMPARE(calc->StringGrid1->currentRow(), 2);
        Type(calc, QStringLiteral("-2"));
        Key(calc, Qt::Key_Return);
        QCOMPARE(calc->LineCount(), 3);
        QCOMPARE(calc->StringGrid1->item(3, 0)->text(), QStringLiteral("3"));
        QCOMPARE(Cell(calc, 2, 1)->text(), QStringLiteral("5"));
        QCOMPARE(Cell(calc, 2, 2)->text(), QStringLiteral("-2"));
        QCOMPARE(calc->edtJG->text(), QStringLiteral("3"));
        QCOMPARE(calc->TotalValue(), QStringLiteral("3"));
        QVERIFY(calc->TotalError().isEmpty());
        Type(calc, QStringLiteral("(600-10*2)*0.01"));
        QCOMPARE(Cell(calc, 2, 3)->text(), QStringLiteral("5.8"));
        QCOMPARE(calc->edtJG->text(), QStringLiteral("8.8"));
        TestSupport::SaveScreenshot(calc, QStringLiteral("calculator"));
        QVERIFY(target_.values.isEmpty());
    }

    // Enter on the empty last line: with only line 1 it closes without sending; after a line it
    // sends the total; on a second empty line it does nothing.
    void enterOnTheLastLine() {
        TfrmCalc* calc = Open(0, 1, 1);
        Key(calc, Qt::Key_Return);
        QVERIFY(!calc->isVisible());
        QVERIFY(target_.values.isEmpty());

        calc = Open(0, 1, 2);
        Type(calc, QStringLiteral("5"));
        Key(calc, Qt::Key_Return);
        QCOMPARE(calc->StringGrid1->currentRow(), 2);
        Key(calc, Qt::Key_Return);
        QVERIFY(!calc->isVisible());
        QCOMPARE(target_.values, QStringList{QStringLiteral("5")});

        calc = Open(0, 1, 3);
        Type(calc, QStringLiteral("5"));
        Key(calc, Qt::Key_Return);
        Key(calc, Qt::Key_Down);  // line 2 is empty: no third line
        QCOMPARE(calc->LineCount(), 2);
        Key(calc, Qt::Key_Up);
        Key(calc, Qt::Key_Return);  // not the last line: to line 2
        QCOMPARE(calc->StringGrid1->currentRow(), 2);
        calc->btnClearClick();
        QCOMPARE(calc->LineCount(), 1);
        QVERIFY(calc->edtJG->text().isEmpty());
        QVERIFY(Cell(calc, 1, 1)->text().isEmpty());
    }

    void sendRoundsByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("sent");
        QTest::newRow("amount") << 0 << QStringLiteral("0.33");
        QTest::newRow("quantity") << 1 << QStringLiteral("0.3333");
    }
    void sendRoundsByMode() {
        QFETCH(int, mode);
        QFETCH(QString, sent);
        TfrmCalc* calc = Open(mode, 7, 1);
        Type(calc, QStringLiteral("1/3"));
        QCOMPARE(calc->edtJG->text(), QStringLiteral("0.333333333333333"));
        Key(calc, Qt::Key_S, Qt::AltModifier);
        QVERIFY(!calc->isVisible());
        QCOMPARE(target_.values, QStringList{sent});
    }

    void onlyCalculatorCharactersAreTyped() {
        TfrmCalc* calc = Open(0, 1, 1);
        Type(calc, QStringLiteral("&a 1+2b)"));
        QCOMPARE(Cell(calc, 1, 1)->text(), QStringLiteral("1+2)"));
        Cell(calc, 1, 1)->clear();
        Type(calc, QStringLiteral("12"));
        QTest::keyClick(Cell(calc, 1, 1), Qt::Key_Backspace);
        QCOMPARE(Cell(calc, 1, 1)->text(), QStringLiteral("1"));
        QTest::keyClicks(Cell(calc, 2, 1), QStringLiteral("5+x"));
        QCOMPARE(Cell(calc, 2, 1)->text(), QStringLiteral("1"));  // the result, untouched
        // A line break pasted into a line is removed, never taken as a bracket.
        Cell(calc, 1, 1)->setText(QStringLiteral("\n1+1\r"));
        QCOMPARE(Cell(calc, 1, 1)->text(), QStringLiteral("1+1"));
        calc->Recalculate();
        QCOMPARE(calc->edtJG->text(), QStringLiteral("2"));
    }

    void reopeningKeepsOrClears() {
        TfrmCalc* calc = Open(0, 4, 2);
        Type(calc, QStringLiteral("5"));
        Key(calc, Qt::Key_Return);
        Type(calc, QStringLiteral("6"));
        Key(calc, Qt::Key_Escape);
        QVERIFY(!calc->isVisible());
        QVERIFY(target_.values.isEmpty());

        TfrmCalc* again = Open(0, 4, 2);  // same voucher, row and mode
        QCOMPARE(again, calc);
        QCOMPARE(again->LineCount(), 2);
        QCOMPARE(Cell(again, 1, 2)->text(), QStringLiteral("6"));
        QCOMPARE(again->edtJG->text(), QStringLiteral("11"));
        again->close();

        again = Open(0, 4, 3);  // another row
        QCOMPARE(again, calc);
        QCOMPARE(again->LineCount(), 1);
        QVERIFY(Cell(again, 1, 1)->text().isEmpty());
        QVERIFY(again->edtJG->text().isEmpty());
        Type(again, QStringLiteral("1"));
        again->close();

        again = Open(1, 4, 3);  // the other field
        QCOMPARE(again->LineCount(), 1);
        QVERIFY(Cell(again, 1, 1)->text().isEmpty());
        again->close();

        QPointer<TfrmCalc> old = calc;
        again = Open(1, 5, 3);  // another voucher: a new window
        QVERIFY(old.isNull());
        QVERIFY(again != nullptr);
        QCOMPARE(LastCalcOpening().pzh, 5);
        QCOMPARE(LastCalcOpening().row, 3);
        QCOMPARE(LastCalcOpening().mode, 1);
    }

    // A total that is no number is never sent: the refusal is shown and the field is unchanged.
    void totalThatIsNoNumberIsNeverSent() {
        MessageRecorder messages;
        TfrmCalc* calc = Open(0, 1, 1);
        Type(calc, QStringLiteral("2(3)"));
        QCOMPARE(calc->edtJG->text(), QStringLiteral("2(3)"));
        QVERIFY(!calc->TotalError().isEmpty());
        Key(calc, Qt::Key_Return);
        Key(calc, Qt::Key_Return);  // the empty last line: a send request
        QCOMPARE(messages.Texts(), QStringList{kCalcMsgCannotSend});
        QVERIFY(calc->isVisible());
        QTest::mouseClick(calc->btnSend, Qt::LeftButton);  // 送数 itself
        QCOMPARE(messages.LastText(), kCalcMsgResultNotANumber);
        QVERIFY(calc->isVisible());
        calc->edtJG->setText(QStringLiteral("abc"));  // edited by hand
        QTest::mouseClick(calc->btnSend, Qt::LeftButton);
        QCOMPARE(messages.Count(), 3);
        QVERIFY(target_.values.isEmpty());
        calc->edtJG->setText(QStringLiteral("2.675"));
        QTest::mouseClick(calc->btnSend, Qt::LeftButton);
        QCOMPARE(target_.values, QStringList{QStringLiteral("2.68")});
        QVERIFY(!calc->isVisible());
    }

    // The error of a freed calculator's total does not outlive it: the new window for the same
    // opening (voucher entry closed and opened again) is empty, and Enter on its empty line
    // closes it without a refusal.
    void aFreedWindowsErrorIsNotKept() {
        MessageRecorder messages;
        Type(Open(0, 3, 2), QStringLiteral("2(3)"));
        FreeCalc();
        TfrmCalc* calc = Open(0, 3, 2);
        QVERIFY(calc->TotalError().isEmpty());
        Key(calc, Qt::Key_Return);
        QCOMPARE(messages.Count(), 0);
        QVERIFY(!calc->isVisible());
        QVERIFY(target_.values.isEmpty());
    }
};

TAVRIX_QTEST(MyCalcTest)
#include "MyCalcTest.moc"
