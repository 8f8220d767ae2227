// The line dialog (TfrmPzSr2) and the balance pop-up (TfrmDspYE) driven through their component
// names on the shared account set, and both opened through voucher entry's links on a voucher
// document.  The balance figures need the saved query JDY_YM_Kmfz5, which the shipped account-set
// database holds: a set without it fails those checks.

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyCalc.h"
#include "core/dialogs/MySelect2.h"
#include "core/text/Rounding.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/document/VoucherDocument.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/MyDspYE.h"
#include "vouchers/entry/MyPzSr2.h"
#include "vouchers/entry/tests/BalanceTestHelpers.h"

namespace {

const char* const kNoBalanceQuery =
    "the saved query JDY_YM_Kmfz5 (month-end balances) is missing from the shipped account-set "
    "database: the balance figures cannot be read";

// The account set of the tests: sysdata with the shipped cwSys.mdb and the fixture set cw1.mdb,
// plus a counter-party (kind 7) for the journal lines.
class LineDialogFixture {
public:
    LineDialogFixture() {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        db_ = SysDataDir + QStringLiteral("cw1.mdb");
        QString error;
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir) &&
              TestSupport::MakeFixtureAccountSet(db_, &error) &&
              ExecSql(db_,
                      QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
                                     "(12, 7, '宏达贸易公司', 0, '012', 'hdmygs', 'dpqa')"),
                      {}, &error);
        error_ = error;
    }
    ~LineDialogFixture() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }
    const QString& Db() const { return db_; }
    bool HasBalanceQuery() const { return PzSr2BalanceQueryExists(db_); }

private:
    TestSupport::ScratchDir dir_;
    QString db_;
    bool ok_ = false;
    QString error_;
};

PzSr2Params Params(const QString& db, const QString& kjdm, const QString& kjsx,
                   const QString& fzdm1, const QString& fzsx, int kjfx, int side) {
    PzSr2Params p;
    p.DbName = db;
    p.Year = QStringLiteral("2024");
    p.Month = QStringLiteral("2");
    p.Kjdm = kjdm;
    p.Kjsx = kjsx;
    p.Fzdm1 = fzdm1;
    p.Fzsx = fzsx;
    p.Kjfx = kjfx;
    p.Side = side;
    return p;
}

void Key(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
}

}  // namespace

class MyPzSr2Test : public QObject {
    Q_OBJECT

    std::unique_ptr<LineDialogFixture> fixture_;
    PzSr2Request request_;               // what the next Show() hands the dialog
    std::unique_ptr<TfrmPzSr2> dialog_;  // the dialog last shown

    // Shows a dialog for request_ (not modally, so the test can type) and waits until it is
    // the active window, so that focus moves and fields are left as with an operator.
    TfrmPzSr2* Show() {
        dialog_ = std::make_unique<TfrmPzSr2>(request_);
        dialog_->show();
        dialog_->activateWindow();
        if (!TestSupport::WaitActive(dialog_.get(), TestSupport::kHangMs)) {
            QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
        }
        return dialog_.get();
    }
    // The values and the last price and rate as the dialog shown last hands them back.
    PzSr2Params Result() const { return dialog_->TakeResult().params; }
    PzSr2LastPrices Last() const { return dialog_->TakeResult().last; }

    PzSr2Params Steel(int side) const {
        return Params(fixture_->Db(), QStringLiteral("1403001"), QStringLiteral("4"),
                      QStringLiteral("5"), QStringLiteral("0"), 0, side);
    }

private Q_SLOTS:
    void init() {
        fixture_ = std::make_unique<LineDialogFixture>();
        QVERIFY2(fixture_->Ok(), qPrintable(fixture_->Error()));
        ResetSelect2();
        Select2State().IsDemo = true;
        request_ = PzSr2Request();
        request_.pzh = 1;
        request_.gridRow = 1;
    }
    void cleanup() {
        dialog_.reset();
        FreeSelect2();
        FreeCalc();
        ResetSelect2();
        request_ = PzSr2Request();
        fixture_.reset();
    }

    void quantityLineFromTheKeyboard() {
        request_.params = Steel(0);
        TfrmPzSr2* w = Show();
        QCOMPARE(w->windowTitle(), QStringLiteral("输入凭证的辅助信息"));
        QVERIFY(w->Panel1->isVisible());
        QVERIFY(!w->Panel2->isVisible());
        QCOMPARE(w->Panel3->y(), w->Panel1->height());
        QCOMPARE(w->height(), w->Panel3->geometry().bottom() + 1 + 10);
        QCOMPARE(w->lblSL->text(), QStringLiteral("借方数量"));
        QCOMPARE(w->lblDJ->text(), QStringLiteral("借方单价"));
        QCOMPARE(w->lblJE->text(), QStringLiteral("借方金额"));
        QVERIFY(w->chkQmth->isVisible());
        QCOMPARE(w->chkQmth->text(), QStringLiteral("这是调账处理，允许数量或单价为0"));
        QCOMPARE(w->lblDJSM->text(), PzSr2KeyHelp());
        QCOMPARE(QApplication::focusWidget(), w->edtSL);
        QCOMPARE(w->edtJE->text(), QStringLiteral("0"));

        // 10 tons at 2.5, the amount left at 0: leaving the price puts 25.
        w->edtSL->selectAll();
        QTest::keyClicks(w->edtSL, QStringLiteral("10.123456"));  // 4 decimals at most
        QCOMPARE(w->edtSL->text(), QStringLiteral("10.1234"));
        w->edtSL->setText(QStringLiteral("10"));
        Key(w->edtSL, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->edtDJ);
        w->edtDJ->selectAll();
        QTest::keyClicks(w->edtDJ, QStringLiteral("2.5"));
        Key(w->edtDJ, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w->edtJE);
        QCOMPARE(w->edtJE->text(), QStringLiteral("25"));
        QCOMPARE(w->edtSL->text(), QStringLiteral("10"));
        QCOMPARE(w->edtDJ->text(), QStringLiteral("2.5"));
        TestSupport::SaveScreenshot(w, QStringLiteral("pzsr2_quantity"));

        // The amount changed to 100: leaving it re-derives the price.
        w->edtJE->selectAll();
        QTest::keyClicks(w->edtJE, QStringLiteral("100"));
        Key(w->edtJE, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w->edtDJ);
        QCOMPARE(w->edtDJ->text(), QStringLiteral("10"));
        Key(w->edtDJ, Qt::Key_Return);
        Key(w->edtJE, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->btnSave);  // no journal panel
        QVERIFY(w->isVisible());                            // the focus only; nothing pressed
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(Result().SL, 10.0);
        QCOMPARE(Result().DJ, 10.0);
        QCOMPARE(Result().JE, 100.0);
        QVERIFY(!Result().Qmth);
        QCOMPARE(Last().dj, 10.0);
        QCOMPARE(Last().hl, 0.0);
    }

    // The fields lead to 保存 by Enter, and Enter on the focused button acts (Tab reaches 放弃).
    void enterOnTheFocusedButton_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("保存") << false;
        QTest::newRow("放弃") << true;
    }
    void enterOnTheFocusedButton() {
        QFETCH(bool, cancel);
        request_.params = Steel(0);
        TfrmPzSr2* w = Show();
        QCOMPARE(QApplication::focusWidget(), w->edtSL);
        QTest::keyClicks(w->edtSL, QStringLiteral("4"));
        Key(w->edtSL, Qt::Key_Return);
        w->edtDJ->selectAll();
        QTest::keyClicks(w->edtDJ, QStringLiteral("2.5"));
        Key(w->edtDJ, Qt::Key_Return);
        Key(w->edtJE, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->btnSave);
        QVERIFY(w->testAttribute(Qt::WA_KeyboardFocusChange));  // the button shows its focus
        TestSupport::SaveScreenshot(w, QStringLiteral("pzsr2_save_focused"));
        QPushButton* button = w->btnSave;
        if (cancel) {
            Key(w->btnSave, Qt::Key_Tab);
            button = w->btnCancel;
            QCOMPARE(QApplication::focusWidget(), button);
        }
        Key(button, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(cancel ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(Result().SL, 4.0);  // kept from leaving the field, also when cancelled
        QCOMPARE(Result().JE, cancel ? 0.0 : 10.0);
    }

    void adjustmentBoxFreezesTheFields() {
        request_.params = Steel(1);
        request_.params.JE = 100;
        request_.params.SL = 3;
        request_.params.DJ = 33.3333;
        request_.params.Qmth = true;
        TfrmPzSr2* w = Show();
        QVERIFY(w->chkQmth->isChecked());
        QCOMPARE(w->lblSL->text(), QStringLiteral("贷方数量"));
        w->edtDJ->setFocus();
        w->edtDJ->setText(QStringLiteral("50"));
        w->edtJE->setFocus();
        QCOMPARE(w->edtSL->text(), QStringLiteral("3"));
        QCOMPARE(w->edtJE->text(), QStringLiteral("100"));
        w->chkQmth->setChecked(false);
        w->edtDJ->setFocus();  // leaving the amount re-derives the price: 100 / 3
        QCOMPARE(w->edtDJ->text(), QStringLiteral("33.3333"));
        w->edtDJ->setText(QStringLiteral("50"));
        w->edtJE->setFocus();
        QCOMPARE(w->edtSL->text(), QStringLiteral("2"));
        // Cancel: the parameters stay as they were.
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(Result().SL, 3.0);
        QVERIFY(Result().Qmth);
    }

    void foreignLineAndTheLastRate() {
        request_.params = Params(fixture_->Db(), QStringLiteral("1002002001"), QStringLiteral("1"),
                                 QStringLiteral("4"), QStringLiteral("1"), 0, 0);
        request_.params.JE = 100;
        TfrmPzSr2* w = Show();
        QVERIFY(w->Panel1->isVisible());
        QVERIFY(!w->Panel2->isVisible());
        QCOMPARE(w->lblSL->text(), QStringLiteral("借方外币"));
        QCOMPARE(w->lblDJ->text(), QStringLiteral("借方汇率"));
        QCOMPARE(w->chkQmth->text(), QStringLiteral("这是调汇处理，允许外币或汇率为0"));
        // Foreign amounts take 2 decimals as typed.
        w->edtSL->setText(QString());
        QTest::keyClicks(w->edtSL, QStringLiteral("1.239"));
        QCOMPARE(w->edtSL->text(), QStringLiteral("1.23"));
        w->edtSL->setText(QStringLiteral("0"));
        // F7 before any save in the run puts 0.
        w->edtDJ->setFocus();
        w->edtDJ->setText(QStringLiteral("9"));
        Key(w->edtDJ, Qt::Key_F7);
        QCOMPARE(w->edtDJ->text(), QStringLiteral("0"));
        // A rate with the amount: the foreign amount to 2 decimals.
        w->edtDJ->setText(QStringLiteral("7.1"));
        Key(w->edtDJ, Qt::Key_Return);
        QCOMPARE(w->edtSL->text(), QStringLiteral("14.08"));
        QCOMPARE(w->edtDJ->text(), QStringLiteral("7.1"));
        TestSupport::SaveScreenshot(w, QStringLiteral("pzsr2_foreign"));
        // Leaving the amount re-derives the rate from the 2-decimal foreign amount.
        Key(w->edtJE, Qt::Key_Return);
        QCOMPARE(w->edtDJ->text(), QStringLiteral("7.1023"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(Last().hl, 7.1023);
        QCOMPARE(Last().dj, 0.0);

        // The next opening: F7 brings the rate of the run back.
        request_.params = Result();
        request_.params.DJ = 0;
        request_.last = Last();
        w = Show();
        w->edtDJ->setFocus();
        Key(w->edtDJ, Qt::Key_F7);
        QCOMPARE(w->edtDJ->text(), QStringLiteral("7.1023"));
        w->reject();
    }

    void journalLineWithCounterPartyAndBill() {
        request_.params = Params(fixture_->Db(), QStringLiteral("1002001"), QStringLiteral("2"),
                                 QStringLiteral("11"), QStringLiteral("0"), 0, 1);
        request_.params.JE = 8200;
        TfrmPzSr2* w = Show();
        QVERIFY(!w->Panel1->isVisible());
        QVERIFY(w->Panel2->isVisible());
        QCOMPARE(w->Panel2->y(), 0);  // at the amount panel's place
        QCOMPARE(w->Panel3->y(), w->Panel2->height());
        QCOMPARE(w->height(), w->Panel3->geometry().bottom() + 1 + 10);
        QVERIFY(!w->chkQmth->isVisible());
        QCOMPARE(w->focusWidget(), w->edtFzmc2);
        QCOMPARE(w->lblF5->text(), QStringLiteral("( F5选择 )"));
        QStringList kinds;
        for (int i = 0; i < w->cmbQtxx1->count(); ++i) {
            kinds << w->cmbQtxx1->itemText(i);
        }
        QCOMPARE(kinds,
                 QStringList({"其他", "现金支票", "转帐支票", "电汇", "信汇", "现金解款单",
                              "进帐单", "银行本票", "银行汇票", "商业承兑汇票", "银行承兑汇票"}));

        // F5 picks among the units (kind 7).
        QString listed;
        UiTest::WhenModal<TfrmSelect2>([&listed](TfrmSelect2* picker) {
            listed = Select2State().Sql;
            picker->btnConfirmClick();
        });
        QTest::keyPress(w->edtFzmc2, Qt::Key_F5);
        QTest::keyRelease(w->edtFzmc2, Qt::Key_F5);
        QCOMPARE(listed, QStringLiteral(" select py,wb,mc,id,sx from fzkmGL where bh = 7 "));
        QCOMPARE(w->edtFzmc2->text(), QStringLiteral("宏达贸易公司"));
        QCOMPARE(Result().Fzdm2, 12);
        QCOMPARE(Select2State().Key, QStringLiteral("pzsr_rjz"));
        // The picker gives the focus back to the counter-party field (this dialog's focus
        // widget; the offscreen platform does not hand the activation back by itself).
        QCOMPARE(w->focusWidget(), w->edtFzmc2);

        Key(w->edtFzmc2, Qt::Key_Return);
        QVERIFY(w->focusWidget() == w->cmbQtxx1 || w->focusWidget() == w->cmbQtxx1->lineEdit());
        w->cmbQtxx1->setCurrentIndex(2);
        Key(w->focusWidget(), Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->edtQtxx2);
        QTest::keyClicks(w->edtQtxx2, QStringLiteral("ZZ00421234"));
        QCOMPARE(w->edtQtxx2->text(), QStringLiteral("ZZ004212"));  // 8 characters
        Key(w->edtQtxx2, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->btnSave);
        QVERIFY(w->lblBYSLYE->text().isEmpty());
        TestSupport::SaveScreenshot(w, QStringLiteral("pzsr2_journal"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(Result().Fzmc2, QStringLiteral("宏达贸易公司"));
        QCOMPARE(Result().Qtxx1, QStringLiteral("转帐支票"));
        QCOMPARE(Result().Qtxx2, QStringLiteral("ZZ004212"));
        QCOMPARE(Result().JE, 8200.0);

        // A journal line whose item keeps a foreign currency shows both panels.
        request_.params = Result();
        request_.params.Fzsx = QStringLiteral("1");
        w = Show();
        QVERIFY(w->Panel1->isVisible());
        QVERIFY(w->Panel2->isVisible());
        QCOMPARE(w->Panel2->y(), w->Panel1->height());
        QCOMPARE(w->Panel3->y(), w->Panel1->height() + w->Panel2->height());
        QCOMPARE(w->focusWidget(), w->edtSL);
        Key(w->edtSL, Qt::Key_Return);
        Key(w->edtDJ, Qt::Key_Return);
        Key(w->edtJE, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->edtFzmc2);
        TestSupport::SaveScreenshot(w, QStringLiteral("pzsr2_journal_foreign"));
        w->reject();
    }

    // F5 held in 往来单位 opens the unit picker once, at the key's first release whatever Qt
    // marks: the picker closed with the mouse while the key is still held, the repeats that then
    // reach the field (release and press pairs, marked now and then) open nothing more, the first
    // of them a release whose press came while the picker blocked the dialog.
    void aHeldF5OpensTheUnitPickerOnce_data() {
        QTest::addColumn<int>("pattern");  // a TestSupport::Repeat
        QTest::newRow("every repeat marked") << int(TestSupport::Repeat::Marked);
        QTest::newRow("no repeat marked") << int(TestSupport::Repeat::Unmarked);
        QTest::newRow("a millisecond apart") << int(TestSupport::Repeat::MillisecondApart);
        QTest::newRow("some repeats marked") << int(TestSupport::Repeat::Mixed);
    }
    void aHeldF5OpensTheUnitPickerOnce() {
        QFETCH(int, pattern);
        request_.params = Params(fixture_->Db(), QStringLiteral("1002001"), QStringLiteral("2"),
                                 QStringLiteral("11"), QStringLiteral("0"), 0, 1);
        TfrmPzSr2* w = Show();
        QCOMPARE(w->focusWidget(), w->edtFzmc2);
        int opened = 0;
        std::function<void(TfrmSelect2*)> cancel = [&opened, &cancel](TfrmSelect2* picker) {
            ++opened;
            QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
            UiTest::WhenModal<TfrmSelect2>(cancel);
        };
        UiTest::WhenModal<TfrmSelect2>(cancel);
        const QList<TestSupport::TimedKey> keys =
            TestSupport::HeldDown(static_cast<TestSupport::Repeat>(pattern));
        // The press, the first repeat's release, which opens the picker, and its press, which
        // the picker blocks; the rest once the mouse has closed the picker.
        QVERIFY(TestSupport::SendTimed(w->windowHandle(), Qt::Key_F5, QString(), Qt::NoModifier,
                                       keys.mid(0, 3)));
        QCOMPARE(opened, 1);
        QCOMPARE(w->focusWidget(), w->edtFzmc2);
        QVERIFY(TestSupport::SendTimed(w->windowHandle(), Qt::Key_F5, QString(), Qt::NoModifier,
                                       keys.mid(3)));
        QCOMPARE(opened, 1);
        QVERIFY(w->edtFzmc2->text().isEmpty());
        w->reject();
    }

    // A fast hand presses the unit's first search letter before F5 (which opens the unit picker at
    // its release) is up, then types the rest and Enter, all queued at once as the window system
    // delivers them: the letter goes to the picker's search with the rest, never into 往来单位,
    // and the unit typed is the one stored, not another whose code holds the rest ("fgs").
    void aLetterPressedBeforeF5IsReleasedSearchesThePicker_data() {
        QTest::addColumn<bool>("rolled");  // the letter pressed before F5's release
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("unit");
        QTest::newRow("乙, rolled over F5") << true << "yfgs"
                                            << "乙方公司";
        QTest::newRow("甲, rolled over F5") << true << "jfgs"
                                            << "甲方公司";
        QTest::newRow("乙, after F5") << false << "yfgs"
                                      << "乙方公司";
    }
    void aLetterPressedBeforeF5IsReleasedSearchesThePicker() {
        QFETCH(bool, rolled);
        QFETCH(QString, typed);
        QFETCH(QString, unit);
        QString error;
        QVERIFY2(ExecSql(fixture_->Db(),
                         QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
                                        "(13, 7, '甲方公司', 0, '013', 'jfgs', 'lywn'), "
                                        "(14, 7, '乙方公司', 0, '014', 'yfgs', 'nywn')"),
                         {}, &error),
                 qPrintable(error));
        request_.params = Params(fixture_->Db(), QStringLiteral("1002001"), QStringLiteral("2"),
                                 QStringLiteral("11"), QStringLiteral("0"), 0, 1);
        TfrmPzSr2* w = Show();
        QCOMPARE(w->focusWidget(), w->edtFzmc2);
        const auto first = static_cast<Qt::Key>(typed.at(0).toUpper().unicode());
        const QString letter = typed.left(1);
        QList<TestSupport::Stroke> strokes{{QTest::Press, Qt::Key_F5, QString()}};
        if (rolled) {
            strokes << TestSupport::Stroke{QTest::Press, first, letter}
                    << TestSupport::Stroke{QTest::Release, Qt::Key_F5, QString()}
                    << TestSupport::Stroke{QTest::Release, first, letter};
        } else {
            strokes << TestSupport::Stroke{QTest::Release, Qt::Key_F5, QString()}
                    << TestSupport::Chars(letter);
        }
        strokes << TestSupport::Chars(typed.mid(1)) << TestSupport::Tap(Qt::Key_Return);
        QVERIFY(TestSupport::TypeToWindows(strokes));
        QTRY_COMPARE_WITH_TIMEOUT(w->edtFzmc2->text(), unit, TestSupport::kHangMs);
        QCOMPARE(Select2State().Key, QStringLiteral("pzsr_rjz"));
        QVERIFY(!TestSupport::ModalInFront() || TestSupport::ModalInFront() == w);
        w->reject();
    }

    // The unit picker opens at F5's release, not its press: F5 held opens nothing (the keys
    // pressed meanwhile are held for the picker), its release opens it.
    void theUnitPickerOpensAtF5sRelease() {
        request_.params = Params(fixture_->Db(), QStringLiteral("1002001"), QStringLiteral("2"),
                                 QStringLiteral("11"), QStringLiteral("0"), 0, 1);
        TfrmPzSr2* w = Show();
        QCOMPARE(w->focusWidget(), w->edtFzmc2);
        bool released = false;
        bool opened = false;
        bool openedHeld = false;
        UiTest::WhenModal<TfrmSelect2>([&](TfrmSelect2* picker) {
            opened = true;
            openedHeld = !released;
            picker->reject();
        });
        // Handled at once: a picker opened at the press runs (and is answered) within this call.
        TestSupport::KeyToWindow(w->windowHandle(), {QTest::Press, Qt::Key_F5, QString()});
        released = true;
        TestSupport::KeyToWindow(w->windowHandle(), {QTest::Release, Qt::Key_F5, QString()});
        QTRY_VERIFY_WITH_TIMEOUT(opened, TestSupport::kHangMs);
        QVERIFY(!openedHeld);
        w->reject();
    }

    void calculatorSendsIntoTheQuantity() {
        request_.params = Steel(0);
        request_.pzh = 7;
        request_.gridRow = 2;
        TfrmPzSr2* w = Show();
        int mode = -1;
        UiTest::WhenModal<TfrmCalc>([&mode](TfrmCalc* calc) {
            mode = LastCalcOpening().mode;
            calc->CellEditor(1, 1)->setText(QStringLiteral("1/3"));
            calc->Recalculate();
            calc->btnSendClick();
        });
        QTest::keyClicks(w->edtSL, QStringLiteral("="));
        QCOMPARE(mode, 1);
        QCOMPARE(LastCalcOpening().pzh, 7);
        QCOMPARE(LastCalcOpening().row, 2);
        QCOMPARE(w->edtSL->text(), QStringLiteral("0.3333"));
        // Closing the dialog frees the calculator.
        w->reject();
        QVERIFY(KeptCalc() == nullptr);
    }

    void balanceHintRedBelowZero() {
        QVERIFY2(fixture_->HasBalanceQuery(), kNoBalanceQuery);
        // The steel's balance at the end of February 2024 is 5.5 tons; a further half ton out
        // makes it 5.
        QVERIFY(ExecSql(
            fixture_->Db(),
            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                           "kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, "
                           "zdRen) VALUES (2024, 2, 20, 9, 1, 0, '领用', '1403001', 4, 5, 0, 0, "
                           "0, 0, 0, 0.5, 4000, 2000, 0, '张三')")));
        QCOMPARE(BalanceTest::Direct(fixture_->Db(), QStringLiteral("1403001"), 5, 2024, 2)
                     .quantities[5],
                 5.0);
        request_.params = Steel(1);  // a credit line on the debit-side steel account
        TfrmPzSr2* w = Show();
        w->edtSL->setText(QStringLiteral("6"));
        Key(w->edtSL, Qt::Key_Return);
        QCOMPARE(w->lblBYSLYE->text(), QStringLiteral("【此前数量余额为：5.00】"));
        QVERIFY(w->lblBYSLYE->styleSheet().contains(QStringLiteral("red")));
        QCOMPARE(Result().SL, 6.0);  // the typed quantity is kept at once
        TestSupport::SaveScreenshot(w, QStringLiteral("pzsr2_hint_red"));
        w->edtSL->setFocus();
        w->edtSL->setText(QStringLiteral("5"));
        Key(w->edtSL, Qt::Key_Return);
        QCOMPARE(w->lblBYSLYE->text(), QStringLiteral("【此前数量余额为：5.00】"));
        QVERIFY(w->lblBYSLYE->styleSheet().contains(QStringLiteral("black")));
        w->reject();
    }

    void priceFetchesWithF5AndF6() {
        QVERIFY2(fixture_->HasBalanceQuery(), kNoBalanceQuery);
        // January: F5 reads December of the year before (9 tons for 36200).
        request_.params = Steel(1);
        request_.params.Month = QStringLiteral("1");
        TfrmPzSr2* w = Show();
        w->edtDJ->setFocus();
        Key(w->edtDJ, Qt::Key_F5);
        QCOMPARE(w->edtDJ->text(), QStringLiteral("4022.2222"));
        // F6 in February: the average of the month-end balance (5.5 tons for 21850).
        w->reject();
        request_.params = Steel(1);
        w = Show();
        w->edtDJ->setFocus();
        Key(w->edtDJ, Qt::Key_F6);
        QCOMPARE(w->edtDJ->text(), QStringLiteral("3972.7273"));
        w->reject();
    }

    // Voucher entry's side: the link fills the dialog from the grid line and writes it back.
    void linkWritesTheLineBack() {
        CurUserMc = QStringLiteral("张三");
        VoucherDocument doc;
        VoucherSetInfo set;
        set.dbFile = fixture_->Db();
        set.beginYear = 2023;
        set.beginMonth = 4;
        QVERIFY(doc.SetAccountSet(set));
        const VoucherAccount account = doc.Lookups().accounts.value(QStringLiteral("1403001"));
        doc.EditCell(kColKmName, 1, account.mc);
        doc.EditCell(kColKjdm, 1, QStringLiteral("1403001"));
        doc.EditCell(kColKjSx, 1, account.sx);
        doc.EditCell(kColKmFx, 1, account.fx);
        doc.EditCell(kColFzName, 1, QStringLiteral("螺纹钢"));
        doc.EditCell(kColFzdm1, 1, QStringLiteral("5"));
        doc.EditCell(kColFzSx, 1, QStringLiteral("0"));
        doc.EditCell(kColJfJE, 1, QStringLiteral("8200"));
        doc.SetModified(false);
        bool sawLine = false;
        PzSr2Request handed;
        UiTest::WhenModal<TfrmPzSr2>([&sawLine, &handed](TfrmPzSr2* w) {
            sawLine = w->lblSL->text() == QStringLiteral("借方数量") &&
                      w->edtJE->text() == QStringLiteral("8200");
            handed = w->OpenedWith();
            // Fields are left as with an operator once the dialog is the active window.
            if (!TestSupport::WaitActive(w, TestSupport::kHangMs)) {
                QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
            }
            w->edtSL->setFocus();
            w->edtSL->setText(QStringLiteral("2"));
            w->edtDJ->setFocus();  // leaving the quantity: the price follows
            w->btnSaveClick();
        });
        PzSr2LastPrices last;
        OpenLineDialog({.owner = nullptr,
                        .year = QStringLiteral("2024"),
                        .month = QStringLiteral("3"),
                        .pzh = 2},
                       doc, kColJfJE, 1, last);
        QVERIFY(sawLine);
        QCOMPARE(doc.Cell(kColJfSL, 1), QStringLiteral("2"));
        QCOMPARE(doc.Cell(kColJfDJ, 1), QStringLiteral("4100"));
        QCOMPARE(doc.Cell(kColJfJE, 1), QStringLiteral("8200"));
        QCOMPARE(doc.Cell(kColDfSL, 1), QStringLiteral("0"));
        QCOMPARE(doc.Cell(kColMark, 1), QStringLiteral("*"));
        QVERIFY(doc.Modified());
        QCOMPARE(handed.params.Year, QStringLiteral("2024"));
        QCOMPARE(handed.pzh, 2);
        QCOMPARE(last.dj, 4100.0);  // the price saved is the next opening's F7

        // The installed links are the real ones.
        RegisterLineDialogLinks();
        QVERIFY(static_cast<bool>(CurrentPzSrLineDialogLink().open));
        QVERIFY(static_cast<bool>(CurrentPzSrBalanceLink().show));
        SetPzSrLineDialogLink({});
        SetPzSrBalanceLink({});
    }
};

class MyDspYETest : public QObject {
    Q_OBJECT

    std::unique_ptr<LineDialogFixture> fixture_;
    std::unique_ptr<TfrmDspYE> popup_;  // the pop-up last shown

    TfrmDspYE* Show(const QString& kjdm, const QString& kjmc, const QString& fzdm1,
                    const QString& fzmc, const QString& kjsx, const QString& fzsx,
                    const QString& year = QStringLiteral("2024")) {
        DspYEParams params;
        params.DbName = fixture_->Db();
        params.Year = year;
        params.Month = QStringLiteral("2");
        params.Kjdm = kjdm;
        params.Kjmc = kjmc;
        params.Fzdm1 = fzdm1;
        params.Fzmc = fzmc;
        params.Kjsx = kjsx;
        params.Fzsx = fzsx;
        popup_ = std::make_unique<TfrmDspYE>(params);
        popup_->show();
        if (!QTest::qWaitForWindowExposed(popup_.get(), TestSupport::kHangMs)) {
            QTest::qFail("the pop-up was not exposed", __FILE__, __LINE__);
        }
        return popup_.get();
    }

    void CompareFigures(TfrmDspYE* w, const QString& kjdm, int fzdm1, bool quantity) {
        const BalanceTest::Figures want = BalanceTest::Direct(fixture_->Db(), kjdm, fzdm1, 2024, 2);
        const QLabel* amounts[] = {w->lblNCJE,   w->lblJFJEYJ, w->lblDFJEYJ,
                                   w->lblJFJELJ, w->lblDFJELJ, w->lblBYJEYE};
        const QLabel* quantities[] = {w->lblNCSL,   w->lblJFSLYJ, w->lblDFSLYJ,
                                      w->lblJFSLLJ, w->lblDFSLLJ, w->lblBYSLYE};
        for (int i = 0; i < 6; ++i) {
            const auto at = static_cast<size_t>(i);
            QCOMPARE(amounts[i]->text(), FormatAmount(want.amounts[at]));
            QCOMPARE(quantities[i]->isVisible(), quantity);
            if (quantity) {
                QCOMPARE(quantities[i]->text(), FormatAmount(RoundTo(want.quantities[at], 2)));
            }
        }
    }

private Q_SLOTS:
    void init() {
        fixture_ = std::make_unique<LineDialogFixture>();
        QVERIFY2(fixture_->Ok(), qPrintable(fixture_->Error()));
    }
    void cleanup() {
        popup_.reset();
        fixture_.reset();
    }

    void quantityAccountWithItsItem() {
        MessageRecorder messages;
        TfrmDspYE* w =
            Show(QStringLiteral("1403001"), QStringLiteral("原材料  钢材"), QStringLiteral("5"),
                 QStringLiteral("螺纹钢"), QStringLiteral("4"), QStringLiteral("0"));
        QCOMPARE(w->lblYM->text(), QStringLiteral("至2024年2月"));
        QCOMPARE(w->lblKM->text(), QStringLiteral("会计科目：1403001 原材料  钢材"));
        QCOMPARE(w->lblFZ->text(), QStringLiteral("辅助科目：螺纹钢"));
        QVERIFY(w->lblFZ->isVisible());
        QCOMPARE(w->lblJETitle->text(), QStringLiteral("金  额"));
        QCOMPARE(w->lblSLTitle->text(), QStringLiteral("数量"));
        QVERIFY(w->lblSLTitle->isVisible());
        QCOMPARE(w->Label6->text(), QStringLiteral("年初余额："));
        QCOMPARE(w->Label11->text(), QStringLiteral("本月余额："));
        QCOMPARE(w->Label24->text(), QStringLiteral("ESC 退出"));
        QVERIFY2(fixture_->HasBalanceQuery(), kNoBalanceQuery);
        QCOMPARE(messages.Count(), 0);
        CompareFigures(w, QStringLiteral("1403001"), 5, true);
        QCOMPARE(w->lblBYSLYE->text(),
                 QStringLiteral("        5.50"));  // 4-decimal 5.5 as "%12.2n"
        QCOMPARE(w->lblBYJEYE->text(), QStringLiteral("   21,850.00"));
        TestSupport::SaveScreenshot(w, QStringLiteral("dspye_quantity"));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void foreignItemShowsTheForeignColumn() {
        MessageRecorder messages;
        TfrmDspYE* w =
            Show(QStringLiteral("1002002001"), QStringLiteral("银行存款  外币存款  中国银行美元户"),
                 QStringLiteral("4"), QStringLiteral("中行美元账户"), QStringLiteral("1"),
                 QStringLiteral("1"));
        QCOMPARE(w->lblSLTitle->text(), QStringLiteral("外币"));
        QVERIFY(w->lblSLTitle->isVisible());
        QVERIFY2(fixture_->HasBalanceQuery(), kNoBalanceQuery);
        CompareFigures(w, QStringLiteral("1002002001"), 4, true);
        TestSupport::SaveScreenshot(w, QStringLiteral("dspye_foreign"));
    }

    void lineWithoutItemSumsAllItemsAmountsOnly() {
        MessageRecorder messages;
        TfrmDspYE* w = Show(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("0"),
                            QString(), QStringLiteral("1"), QStringLiteral("0"));
        QVERIFY(!w->lblFZ->isVisible());
        QVERIFY(!w->lblSLTitle->isVisible());
        QVERIFY2(fixture_->HasBalanceQuery(), kNoBalanceQuery);
        CompareFigures(w, QStringLiteral("1122"), 0, false);
        TestSupport::SaveScreenshot(w, QStringLiteral("dspye_amounts"));
    }

    void noRowsLeavesTheFiguresEmpty() {
        QVERIFY2(fixture_->HasBalanceQuery(), kNoBalanceQuery);
        MessageRecorder messages;
        TfrmDspYE* w =
            Show(QStringLiteral("6602001"), QStringLiteral("管理费用  折旧费"), QStringLiteral("0"),
                 QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2022"));
        QCOMPARE(w->lblNCJE->text(), QString());
        QCOMPARE(w->lblBYJEYE->text(), QString());
        QCOMPARE(messages.Count(), 0);
    }

    void queryThatCannotOpenIsReported() {
        MessageRecorder messages;
        DspYEParams params;
        params.DbName = QStringLiteral("/nonexistent-folder/cw9.mdb");
        params.Kjdm = QStringLiteral("1001");
        params.Kjsx = QStringLiteral("4");
        params.Year = QStringLiteral("2024");
        params.Month = QStringLiteral("1");
        popup_ = std::make_unique<TfrmDspYE>(params);
        popup_->show();
        QCOMPARE(messages.Count(), 1);
        QCOMPARE(popup_->lblNCJE->text(), QString());
        QCOMPARE(popup_->lblNCSL->text(), QString());
    }

    void linkFillsThePopUpFromTheLine() {
        MessageRecorder messages;
        VoucherDocument doc;
        VoucherSetInfo set;
        set.dbFile = fixture_->Db();
        QVERIFY(doc.SetAccountSet(set));
        doc.EditCell(kColKmName, 1, QStringLiteral("原材料  钢材"));
        doc.EditCell(kColKjdm, 1, QStringLiteral("1403001"));
        doc.EditCell(kColKjSx, 1, QStringLiteral("4"));
        doc.EditCell(kColFzName, 1, QStringLiteral("螺纹钢"));
        doc.EditCell(kColFzdm1, 1, QStringLiteral("5"));
        doc.EditCell(kColFzSx, 1, QStringLiteral("0"));
        QString account, title;
        DspYEParams handed;
        UiTest::WhenModal<TfrmDspYE>([&](TfrmDspYE* w) {
            account = w->lblKM->text();
            title = w->lblSLTitle->text();
            handed = w->Params();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ShowBalancePopup({.owner = nullptr,
                          .year = QStringLiteral("2024"),
                          .month = QStringLiteral("2"),
                          .pzh = 1},
                         doc, 1);
        QCOMPARE(account, QStringLiteral("会计科目：1403001 原材料  钢材"));
        QCOMPARE(title, QStringLiteral("数量"));
        QCOMPARE(handed.Fzdm1, QStringLiteral("5"));
        QCOMPARE(handed.DbName, fixture_->Db());
    }
};

TAVRIX_QTEST(MyPzSr2Test)
TAVRIX_QTEST(MyDspYETest)

#include "MyPzSr2Test.moc"
