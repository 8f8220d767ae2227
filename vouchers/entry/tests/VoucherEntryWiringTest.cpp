// Voucher entry wired to its helpers, driven through the real entry window by component names and
// keys: the line dialog and the balance pop-up, the templates and the copy of 其他快捷, the
// depreciation voucher generated into the voucher being added, and the calculator.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyCalc.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/GeneratedVoucherCommands.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/MyDspYE.h"
#include "vouchers/entry/MyPzModel.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/MyPzSr2.h"
#include "vouchers/entry/MyPzSr_FrmOther.h"
#include "vouchers/entry/MyPzSr_zj.h"
#include "vouchers/entry/PzSrLinks.h"
#include "vouchers/entry/VoucherCommands.h"
#include "vouchers/entry/VoucherEntryCore.h"
#include "vouchers/entry/VoucherEntryRequests.h"
#include "vouchers/entry/VoucherToolCommands.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"

namespace {

// The bare file name of the account set. init joins it directly to SysDataDir, so that path has to
// end in a separator; ExecSql takes the bare name, while DbQuery::Open is given the full path from
// GetDbFullName.
const QString kDb = QStringLiteral("cw1.mdb");

using EntryWindowTesting::Child;
using EntryWindowTesting::Type;

// The stored lines of one voucher, "kjdm|jfJE|dfJE|…" per line in line order.
QStringList StoredLines(int year, int month, int pzh, const QStringList& fields) {
    DbQuery q;
    QStringList rows;
    // Ordering by XhinPzh lets the tests compare the result position by position with a literal
    // list. A voucher that was not stored gives an empty list.
    if (!q.Open(GetDbFullName(kDb),
                QStringLiteral("SELECT * FROM pzGL WHERE year = ? AND month = ? AND pzh = ? "
                               "ORDER BY XhinPzh"),
                {year, month, pzh})) {
        // A failed query comes back as one row holding the error text, so the comparison in the
        // test fails and prints the database error instead of looking like a missing voucher.
        return {q.ErrorText()};
    }
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (const QString& f : fields) {
            // Cells follow the order of `fields`, not that of the table: kjdm, jfJE, dfJE of a
            // debit line of 10 on 1001 read "1001|10|0".
            cells << q.AsString(f);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace

// Each test runs on a fresh account set in a scratch folder: init builds the folder, the user and
// voucher 2 of March 2024, and cleanup takes it all down again. A test calls Open first, since
// grid(), editor() and doc() all go through window_, and StartAdding when it needs a new voucher.
// Handlers for modal dialogs are armed before the key or click that opens them, and most results
// are read from the document or the grid and, after a save, from pzGL.
class VoucherEntryWiringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the process state is reset before the paths are set, the system databases
    // are in SysDataDir before the account set is made and registered, and the rows are inserted
    // last.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error), qPrintable(error));
        QVERIFY2(TestSupport::RegisterFixtureAccountSet(QStringLiteral("cwSys.mdb"), 1, &error),
                 qPrintable(error));
        // A counter-party (kind 7) for the journal lines.
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) "
                                            "VALUES (12, 7, '宏达贸易公司', 0, '012', 'hdmygs', "
                                            "'dpqa')")));
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        // The rights string has one character for each right, so filling all QxCount places with
        // '1' gives the user every one of them.
        CurUserQx = QString(QxCount, u'1');
        // The cast relies on FirstUseTip running from 0 without gaps. The entries are written
        // before any window opens, because the tests compare the last recorded message and an
        // extra tip box could take its place.
        for (int i = 0; i < kFirstUseTipCount; ++i) {
            const auto tip = static_cast<FirstUseTip>(i);
            QVERIFY(IniWriteString(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip),
                                   FirstUseTipValue(tip)));
        }
        PzSrIsDemo = false;
        // IsDemo is set after ResetSelect2, so the reset cannot undo it.
        ResetSelect2();
        Select2State().IsDemo = true;
        // The bookkeeping month March 2024 holds voucher 1; voucher 2 of two lines is added.
        InsertVoucher(2, 2);
        // These registrations last beyond a single test, so cleanup takes each one back by hand. A
        // link or window class newly registered here needs its counterpart there.
        RegisterLineDialogLinks();
        RegisterPzSrLinks();
        RegisterVoucherToolCommands();
        RegisterGeneratedVoucherCommands();
    }
    void cleanup() {
        // The window goes first, while its links, its databases and the scratch folder still
        // exist.
        window_.reset();
        SetPzSrLineDialogLink({});
        SetPzSrBalanceLink({});
        SetPzSrCalcLink({});
        SetPzSrHelpLink({});
        for (const char* name : {"TfrmPzModel", "TfrmPzSr_FrmOther", "TfrmPzSr_SortPzh",
                                 "TfrmPzSr_zj", "TfrmPzSr_hdsy"}) {
            UnregisterCommandWindow(QString::fromLatin1(name));
        }
        FreeCalc();
        ResetSelectKm2();
        ResetSelect2();
        // Pooled connections may still hold database files in the scratch folder open, so the idle
        // ones are dropped before dir_ removes the folder.
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }

    // A quantity line typed through the line dialog and a journal line with its counter-party
    // and bill number reach pzGL.
    void lineDialogFromTheAmountCell() {
        MessageRecorder messages;
        Open();
        StartAdding();
        // The column comes first and the row second, here as in Cell and Cells; rows of voucher
        // lines count from 1.
        window_->SetCurrentCell(1, 1);
        Type(editor(), QStringLiteral("购入钢材"));
        QTest::keyClick(editor(), Qt::Key_Return);  // -> account
        QTest::keyClicks(editor(), QStringLiteral("1403001"));
        QTest::keyClick(editor(), Qt::Key_Return);  // picks, -> item
        QCOMPARE(grid()->Col(), 3);
        // The picker runs its own event loop inside the key click below, so its handler has to be
        // waiting beforehand. Enter goes to whichever widget of the picker has the focus and
        // accepts the item it offers.
        UiTest::WhenModal<QDialog>(
            [](QDialog* picker) { QTest::keyClick(picker->focusWidget(), Qt::Key_Return); });
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColFzName, 1), QStringLiteral("螺纹钢"));
        Reactivate();
        window_->SetCurrentCell(kColJfJE, 1);
        QTest::keyClicks(editor(), QStringLiteral("8200"));
        bool sawQuantity = false;
        bool active = false;
        // The handler only collects what it saw in flags, which are checked after the dialog has
        // closed. A QVERIFY in here would return from the handler alone and leave the dialog open,
        // with the key click still waiting for it.
        UiTest::WhenModal<TfrmPzSr2>([&sawQuantity, &active](TfrmPzSr2* w) {
            sawQuantity = w->Panel1->isVisible() &&
                          w->lblSL->text() == QStringLiteral("借方数量") &&
                          w->edtJE->text() == QStringLiteral("8200");
            // fields are left as with an operator only in the active window
            active = TestSupport::WaitActive(w, TestSupport::kHangMs);
            w->edtSL->setFocus();
            w->edtSL->setText(QStringLiteral("2"));
            // The order of focus is what is tested: with the amount 8200 and the quantity 2,
            // leaving the quantity field works out the price as 8200 / 2 = 4100, the value
            // expected in kColJfDJ below.
            w->edtDJ->setFocus();  // leaving the quantity: the price follows
            w->btnSaveClick();
        });
        QTest::keyClick(editor(), Qt::Key_Return);  // no quantity yet: the line dialog
        QVERIFY(active);
        QVERIFY(sawQuantity);
        QCOMPARE(doc().Cell(kColJfSL, 1), QStringLiteral("2"));
        QCOMPARE(doc().Cell(kColJfDJ, 1), QStringLiteral("4100"));
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("8200"));

        // Line 2: the bank account's journal line on the credit side.
        Reactivate();
        // The second line is added only if the document does not have one yet, so the count is
        // exactly 2 whether or not saving the line dialog already moved on.
        if (doc().LineCount() < 2) {
            Child<QPushButton>(*window_, "btnAdd2")->click();
        }
        QCOMPARE(doc().LineCount(), 2);
        Reactivate();
        window_->SetCurrentCell(kColKmName, 2);
        // Selecting everything first makes the typed code replace whatever the cell already holds
        // instead of being added to it.
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor(), QStringLiteral("1002001"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColKjdm, 2), QStringLiteral("1002001"));
        UiTest::WhenModal<QDialog>(
            [](QDialog* picker) { QTest::keyClick(picker->focusWidget(), Qt::Key_Return); });
        QTest::keyClick(editor(), Qt::Key_Return);  // the item picker: the first customer
        // Which customer the picker offers first is not fixed here, so only a nonzero id is
        // required, and the stored row expected below takes its id from the document.
        QVERIFY(doc().Cell(kColFzdm1, 2).toInt() > 0);
        Reactivate();
        window_->SetCurrentCell(kColDfJE, 2);
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor(), QStringLiteral("8200"));
        bool sawJournal = false;
        active = false;
        // The flag `active` is cleared just above, so a success of the first line dialog cannot
        // stand in for this one.
        UiTest::WhenModal<TfrmPzSr2>([&sawJournal, &active](TfrmPzSr2* w) {
            sawJournal = w->Panel2->isVisible();
            active = TestSupport::WaitActive(w, TestSupport::kHangMs);
            // Armed inside the handler of the line dialog, because F5 opens this picker on top of
            // it. Confirming it takes the counter-party inserted by init, whose id 12 is then
            // expected in kColFzdm2.
            UiTest::WhenModal<TfrmSelect2>([](TfrmSelect2* picker) { picker->btnConfirmClick(); });
            w->edtFzmc2->setFocus();
            QTest::keyPress(w->edtFzmc2, Qt::Key_F5);
            QTest::keyRelease(w->edtFzmc2, Qt::Key_F5);
            // Index 2 of the list is 转帐支票, which reaches the table as qtxx1.
            w->cmbQtxx1->setCurrentIndex(2);
            w->edtQtxx2->setFocus();
            QTest::keyClicks(w->edtQtxx2, QStringLiteral("ZZ0042"));
            w->btnSaveClick();
        });
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(active);
        QVERIFY(sawJournal);
        QCOMPARE(doc().Cell(kColFzdm2, 2), QStringLiteral("12"));
        QCOMPARE(doc().Cell(kColQtxx2, 2), QStringLiteral("ZZ0042"));
        Reactivate();
        Child<QPushButton>(*window_, "btnSave")->click();
        QCOMPARE(messages.LastText(), QStringLiteral("保存成功！"));
        // March already holds vouchers 1 and 2, so the new one is stored as number 3. The first
        // row reads: account 1403001, item 5, quantity 2, price 4100, debit 8200, no counter-party
        // (0), two empty texts, credit 0. The second has no quantity, price or debit, and carries
        // the credit of 8200 with the counter-party and the bill number.
        QCOMPARE(
            StoredLines(2024, 3, 3,
                        {QStringLiteral("kjdm"), QStringLiteral("fzdm1"), QStringLiteral("jfSL"),
                         QStringLiteral("jfDJ"), QStringLiteral("jfJE"), QStringLiteral("fzdm2"),
                         QStringLiteral("qtxx1"), QStringLiteral("qtxx2"), QStringLiteral("dfJE")}),
            (QStringList{
                QStringLiteral("1403001|5|2|4100|8200|0|||0"),
                QStringLiteral("1002001|") + doc().Cell(kColFzdm1, 2) +
                    QStringLiteral("|0|0|0|12|转帐支票|ZZ0042|8200"),
            }));
    }

    // F6 on a line of the shown voucher shows that line's balances.
    void f6ShowsTheBalancePopup() {
        MessageRecorder messages;
        Open();
        QCOMPARE(doc().Cell(kColKjdm, 1), QStringLiteral("1001"));
        window_->SetCurrentCell(kColKmName, 1);
        QString account;
        UiTest::WhenModal<TfrmDspYE>([&account](TfrmDspYE* popup) {
            account = popup->lblKM->text();
            // The key click below returns only once the pop-up is closed, so the handler closes it
            // after copying the text out; the label may be gone by the time it is checked.
            popup->reject();
        });
        QTest::keyClick(grid(), Qt::Key_F6);
        QVERIFY2(account.contains(QStringLiteral("库存现金")), qPrintable(account));
    }

    // The shown voucher saved as a template, then loaded into a voucher being added.
    void templateSavedAndLoadedThroughTheMenu() {
        MessageRecorder messages;
        Open();
        // The window opens on voucher 2, the last of the month, so that is the voucher saved as a
        // template.
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("2"));
        UiTest::WhenModal<TfrmPzModel>([](TfrmPzModel* w) {
            w->edtMC->setText(QStringLiteral("月租"));
            w->btnAdd->click();
        });
        // The argument is the number of the command, not its place in the menu: here 2 saves a
        // template and 3 loads one, while 10 copies vouchers and 14 generates depreciation in the
        // tests below.
        window_->OtherMenuClick(2);
        QCOMPARE(messages.LastText(), QStringLiteral("增加成功！"));

        StartAdding();
        UiTest::WhenModal<TfrmPzModel>([](TfrmPzModel* w) {
            // The row is made current and also selected, so the choice does not depend on the
            // selection following the current row.
            w->lstMC->setCurrentRow(0);
            w->lstMC->item(0)->setSelected(true);
            w->btnGet->click();
        });
        window_->OtherMenuClick(3);
        QCOMPARE(messages.LastText(), QStringLiteral("调出成功！"));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        QCOMPARE(doc().LineCount(), 2);
        // The summary 凭证2 was written by InsertVoucher for voucher 2, which shows that the lines
        // came from the template.
        QCOMPARE(grid()->Cells(1, 1), QStringLiteral("凭证2"));
        QCOMPARE(grid()->Cells(2, 1), QStringLiteral("库存现金"));
        QCOMPARE(grid()->Cells(2, 2), QStringLiteral("实收资本"));
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("10"));
        QCOMPARE(doc().Cell(kColDfJE, 2), QStringLiteral("10"));
        // Loading a template counts as an unsaved change, even though nothing was typed into the
        // lines.
        QVERIFY(doc().Modified());
        Child<QPushButton>(*window_, "btnSave")->click();
        QCOMPARE(messages.LastText(), QStringLiteral("保存成功！"));
        // Voucher 3 has to hold the same accounts and amounts as voucher 2, from which the
        // template was made.
        QCOMPARE(
            StoredLines(2024, 3, 3,
                        {QStringLiteral("kjdm"), QStringLiteral("jfJE"), QStringLiteral("dfJE")}),
            (QStringList{QStringLiteral("1001|10|0"), QStringLiteral("4001|0|10")}));
    }

    // A voucher begun from a template by the keyboard alone: the list of 调出模板 takes the
    // keyboard with its item chosen (the only one here, which no arrow key could reach), Tab
    // goes on to 调出 and Enter presses it.
    void aTemplateLoadedFromTheKeyboard() {
        MessageRecorder messages;
        Open();
        UiTest::WhenModal<TfrmPzModel>([](TfrmPzModel* w) {
            w->edtMC->setText(QStringLiteral("月租"));
            w->btnAdd->click();
        });
        window_->OtherMenuClick(2);
        QCOMPARE(messages.LastText(), QStringLiteral("增加成功！"));
        StartAdding();
        bool listHadTheKeyboard = false;
        // Starts at -1, so a handler that never ran cannot pass for a choice of template 1.
        int chosen = -1;
        QString preview;
        bool active = false;
        UiTest::WhenModal<TfrmPzModel>([&](TfrmPzModel* w) {
            // Nothing here may end the lambda early: the dialog must close in every case.
            active = TestSupport::WaitActive(w, TestSupport::kHangMs);
            listHadTheKeyboard = w->focusWidget() == w->lstMC;
            // With a single item the Down key has nowhere to go, so a selected number of 1 and a
            // filled preview show that the item was already chosen when the dialog opened.
            QTest::keyClick(w->lstMC, Qt::Key_Down);
            chosen = w->SelectedNumber();
            preview = w->StringGrid1->Cells(1, 1);
            // At most five Tabs are sent, so a changed tab order makes the test fail instead of
            // looping for ever. The key goes to the widget with the focus at that moment, as it
            // would for a user.
            for (int i = 0; i < 5 && w->focusWidget() != w->btnGet; ++i) {
                QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            }
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
            if (w->isVisible()) {
                w->reject();  // not pressed: the test fails below
            }
        });
        window_->OtherMenuClick(3);
        QVERIFY(active);
        QVERIFY(listHadTheKeyboard);
        QCOMPARE(chosen, 1);
        QCOMPARE(preview, QStringLiteral("凭证2"));
        QCOMPARE(messages.LastText(), QStringLiteral("调出成功！"));
        QCOMPARE(doc().LineCount(), 2);
        QCOMPARE(grid()->Cells(2, 2), QStringLiteral("实收资本"));
    }

    // Copying within the set (mode 3): entry then shows the copy's target month.
    void copyWithinTheSetOpensTheTarget() {
        // Vouchers 2 to 2 of March are copied to April, a range of one, hence 【1】 in the message.
        // The entry window then has to leave March and show the copy in April under number 2, in
        // browse mode.
        MessageRecorder messages;
        Open();
        UiTest::WhenModal<TfrmPzSr_FrmOther>([](TfrmPzSr_FrmOther* w) {
            w->edtY_frm->setText(QStringLiteral("2024"));
            w->edtM_frm->setText(QStringLiteral("3"));
            w->edtPzh1_frm->setText(QStringLiteral("2"));
            w->edtPzh2_frm->setText(QStringLiteral("2"));
            w->edtY_to->setText(QStringLiteral("2024"));
            w->edtM_to->setText(QStringLiteral("4"));
            w->btnYES->click();
            // btnNO follows btnYES so that the dialog is left once the copy is made;
            // OtherMenuClick returns only after that.
            w->btnNO->click();
        });
        window_->OtherMenuClick(10);
        QCOMPARE(messages.LastText(), QStringLiteral("复制完毕！共复制【1】份凭证。"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2024"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtM")->text(), QStringLiteral("4"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtPzh")->text(), QStringLiteral("2"));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Browse);
        QCOMPARE(grid()->Cells(1, 1), QStringLiteral("凭证2"));
        QCOMPARE(grid()->Cells(2, 2), QStringLiteral("实收资本"));
        // Read from the table as well, because the grid alone would not prove that the copy was
        // stored under April.
        QCOMPARE(
            StoredLines(2024, 4, 2,
                        {QStringLiteral("kjdm"), QStringLiteral("jfJE"), QStringLiteral("dfJE")}),
            (QStringList{QStringLiteral("1001|10|0"), QStringLiteral("4001|0|10")}));
    }

    // The depreciation dialog generates into the voucher being added; saved balanced.
    void depreciationGeneratedIntoTheVoucherBeingAdded() {
        MessageRecorder messages;
        // Item 40 runs from 2024/1 to 2024/12, which takes in March, with 25 in f_per_per and
        // 6602001 as f_kjdm. The check below looks for exactly this account with a debit of at
        // least 25.
        QVERIFY(ExecSql(
            kDb, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb, flMC, f_y1, "
                                "f_m1, f_y2, f_m2, f_per_per, f_kjdm, f_fzdm1) VALUES (40, 13, "
                                "'甲机', 0, '', 'k', 'k', '', 2024, 1, 2024, 12, 25, '6602001', "
                                "0)")));
        // The opening balance of item 40 on account 1601: an amount of 1000 and a quantity of 1,
        // dated January 2024.
        QVERIFY(ExecSql(
            kDb, QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                                "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES (2024, 1, "
                                "'1601', 40, 14, 0, 1000, 0, 0, 1000, 1, 0, 0, 1)")));
        Open();
        StartAdding();
        QString period;
        UiTest::WhenModal<TfrmPzSr_zj>([&period](TfrmPzSr_zj* w) {
            // The text is copied before btnYES is clicked, while the dialog is certain to be
            // there.
            period = w->lblYM->text();
            w->btnYES->click();
        });
        window_->OtherMenuClick(14);
        QCOMPARE(period, QStringLiteral("生成期间：2024年3月"));
        QVERIFY(doc().LineCount() >= 2);
        QVERIFY(doc().Modified());
        double debit = 0, credit = 0;
        bool sawCard = false;
        for (int row = 1; row <= doc().LineCount(); ++row) {
            debit += doc().Cell(kColJfJE, row).toDouble();
            credit += doc().Cell(kColDfJE, row).toDouble();
            // At least 25 rather than exactly 25, so the check also holds if the line carries more
            // than the amount of item 40.
            sawCard = sawCard || (doc().Cell(kColKjdm, row) == QStringLiteral("6602001") &&
                                  doc().Cell(kColJfJE, row).toDouble() >= 25);
            // The account name has to stand in the grid too, not just the code in the document.
            QCOMPARE(grid()->Cells(kColKmName, row).isEmpty(), false);
        }
        QVERIFY(sawCard);
        // Without this, a voucher of empty amounts would pass the balance check below as 0 = 0.
        QVERIFY(debit > 0);
        // Sums of doubles are compared in whole cents: 0.1 + 0.2 is not exactly 0.3, but both give
        // 30 after multiplying by 100 and rounding.
        QCOMPARE(qRound64(debit * 100), qRound64(credit * 100));
        Child<QPushButton>(*window_, "btnSave")->click();
        QCOMPARE(messages.LastText(), QStringLiteral("保存成功！"));
        DbQuery q;
        QVERIFY(q.Open(GetDbFullName(kDb),
                       QStringLiteral("SELECT COUNT(*) AS n, SUM(jfJE) AS jf, SUM(dfJE) AS df "
                                      "FROM pzGL WHERE year = 2024 AND month = 3 AND pzh = 3")));
        // The number of stored rows must match the document, so a line lost or doubled in saving
        // is noticed even if the sums still agree.
        QCOMPARE(q.AsInt(QStringLiteral("n")), doc().LineCount());
        QCOMPARE(qRound64(q.AsDouble(QStringLiteral("jf")) * 100), qRound64(debit * 100));
        // The credit is compared with the debit sum on purpose: the two were found equal above, so
        // this also proves that the stored voucher balances.
        QCOMPARE(qRound64(q.AsDouble(QStringLiteral("df")) * 100), qRound64(debit * 100));
    }

    // "=" in an amount cell opens the calculator; a line and 送数 fill the cell.
    void calculatorFillsTheAmountCell() {
        MessageRecorder messages;
        Open();
        StartAdding();
        // The line gets its account first; the amount cell of the same line is entered afterwards.
        PickLine(1, QStringLiteral("1001"));
        window_->SetCurrentCell(kColJfJE, 1);
        bool opened = false;
        UiTest::WhenModal<TfrmCalc>([&opened](TfrmCalc* calc) {
            opened = true;
            QLineEdit* input = calc->CellEditor(1, 1);
            // 12.5 * 3 + 0.127 is 37.627, and the cell receives it rounded to two decimals, 37.63.
            // The third decimal is there to make the rounding visible.
            QTest::keyClicks(input, QStringLiteral("12.5*3+0.127"));
            QTest::mouseClick(calc->btnSend, Qt::LeftButton);
        });
        QTest::keyClick(editor(), '=');
        QVERIFY(opened);
        // The calculator may be kept for reuse after 送数, so either no kept one or a hidden one is
        // accepted; cleanup frees it.
        QVERIFY(!KeptCalc() || !KeptCalc()->isVisible());
        QCOMPARE(doc().Cell(kColJfJE, 1), QStringLiteral("37.63"));
        // The open editor must show the new amount as well as the document, or the old text could
        // be written back when the cell is left.
        QCOMPARE(editor()->text(), QStringLiteral("37.63"));
        QCOMPARE(Child<QLabel>(*window_, "Panel3")->text().trimmed(), QStringLiteral("37.63"));
        QVERIFY(doc().Modified());
    }

private:
    void Open() {
        window_ = EntryWindowTesting::OpenEntryWindow();
        QVERIFY(window_);
    }

    // The window is active again once a dialog has gone (the test platform does not hand the
    // activation back by itself).
    void Reactivate() {
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
    }

    // Needs an open window in which a voucher can be added. Day 15 is set for the new voucher, and
    // the focus ends in the grid, so the tests can go straight on to a cell.
    void StartAdding() {
        Child<QPushButton>(*window_, "btnAdd1")->click();
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        Child<QLineEdit>(*window_, "edtD")->setText(QStringLiteral("15"));
        grid()->setFocus();
    }

    // Enter turns the typed code into the account of the line; the check stops a test from
    // building on a code that was not taken.
    void PickLine(int row, const QString& code) {
        window_->SetCurrentCell(kColKmName, row);
        QTest::keyClicks(editor(), code);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(doc().Cell(kColKjdm, row), code);
    }

    void InsertVoucher(int pzh, int lines) {
        for (int i = 1; i <= lines; ++i) {
            const bool debit = i == 1;
            const double amount = debit ? 10.0 * (lines - 1) : 10.0;
            QString error;
            QVERIFY2(
                ExecSql(kDb,
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, "
                                       "zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, "
                                       "zdRen) VALUES (2024, 3, 1, ?, ?, 0, ?, ?, 0, 0, 0, 0, "
                                       "?, ?, '张三')"),
                        {pzh, i, QStringLiteral("凭证%1").arg(pzh),
                         debit ? QStringLiteral("1001") : QStringLiteral("4001"),
                         debit ? amount : 0.0, debit ? 0.0 : amount},
                        &error),
                qPrintable(error));
        }
    }

    StringGrid* grid() { return Child<StringGrid>(*window_, "StringGrid1"); }
    // Asked for anew at each use, since the editor belongs to the current cell and the tests keep
    // moving to others. Having none ends the run at once, because the callers use the result
    // without a check.
    QLineEdit* editor() {
        QLineEdit* e = window_->CurrentEditor();
        if (!e) {
            qFatal("no editor");
        }
        return e;
    }
    VoucherDocument& doc() { return window_->Document(); }

    // Declared before window_, so it is destroyed after it: members go in reverse order, and the
    // folder outlives the window even if cleanup has not run.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<TfrmPzSr> window_;
};

TAVRIX_QTEST(VoucherEntryWiringTest)
#include "VoucherEntryWiringTest.moc"
