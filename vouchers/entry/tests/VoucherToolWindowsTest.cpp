// The tool dialogs of voucher entry's 其他快捷 menu: registered under their window classes, filled
// from the request voucher entry hands them, and handing their results back; their fields (and
// 批量删除凭证's) checked as they are left, never as their own menu opens.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidgetItem>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FieldMenu.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/MyPzModel.h"
#include "vouchers/entry/MyPzSr_DelSome.h"
#include "vouchers/entry/MyPzSr_FrmOther.h"
#include "vouchers/entry/MyPzSr_SortPzh.h"
#include "vouchers/entry/VoucherEntryRequests.h"
#include "vouchers/entry/VoucherToolCommands.h"

namespace {

void InsertVoucher(const QString& db, int year, int month, int pzh, int day) {
    for (int xh = 1; xh <= 2; ++xh) {
        QVERIFY(ExecSql(db,
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                                       "kjdm, kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) VALUES "
                                       "(?, ?, ?, ?, ?, 0, ?, ?, 0, 0, 0, 0, ?, ?, '张三')"),
                        {year, month, day, pzh, xh, QStringLiteral("凭证%1").arg(pzh),
                         xh == 1 ? QStringLiteral("1001") : QStringLiteral("4001"),
                         xh == 1 ? 100.0 : 0.0, xh == 1 ? 0.0 : 100.0}));
    }
}

// Lists a month as number:summary, in number order. DISTINCT folds a voucher's two rows into one
// entry because they share a summary; rows of one number with different summaries would give an
// entry each. The text before the colon is the present number, the text after it the original one.
QStringList Numbers(const QString& db, int year, int month) {
    DbQuery q;
    QStringList out;
    if (!q.Open(db,
                QStringLiteral("SELECT DISTINCT pzh, zy FROM pzGL WHERE year = ? AND month = ? "
                               "ORDER BY pzh"),
                {year, month})) {
        // A failed query returns its error text as the only element, so the caller's comparison
        // fails and prints the reason instead of an empty list.
        return {q.ErrorText()};
    }
    for (q.First(); !q.Eof(); q.Next()) {
        out << q.AsString(QStringLiteral("pzh")) + u':' + q.AsString(QStringLiteral("zy"));
    }
    return out;
}

}  // namespace

// Each test drives real dialogs against its own copy of the fixture account set and judges them
// three ways: by the text of the last message box, by what TakeResult hands back and by the rows
// then found in pzGL. Qt Test calls init and cleanup around every test function and every data
// row, so no voucher or template carries over from one to the next.
class VoucherToolWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // The process-wide state is cleared first, since the user name and rights set just below
        // are globals that another test may have left changed.
        ResetProcessState();
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        // One '1' for each of the QxCount places in the rights string.
        CurUserQx = QString(QxCount, u'1');
        scratch_ = std::make_unique<TestSupport::ScratchDir>();
        db_ = scratch_->Path(QStringLiteral("cw1.mdb"));
        QString error;
        QVERIFY2(TestSupport::MakeFixtureAccountSet(db_, &error), qPrintable(error));
        // May and June 2024 are emptied because the tests compare whole months and exact numbers;
        // a voucher of the fixture's own there would shift the numbers given to copies and the
        // counts in the messages.
        QVERIFY(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month IN (5, "
                                            "6)")));
        messages_ = std::make_unique<MessageRecorder>();
    }
    void cleanup() {
        messages_.reset();
        // Idle pooled connections may still hold database files in the scratch folder, so they are
        // dropped before the folder's object is destroyed.
        DbDetail::DropIdle();
        scratch_.reset();
        ResetProcessState();
    }

    void registeredUnderTheirClasses() {
        RegisterVoucherToolCommands();
        for (const char* name : {"TfrmPzModel", "TfrmPzSr_FrmOther", "TfrmPzSr_SortPzh"}) {
            const CommandWindowEntry* entry = FindCommandWindow(QString::fromLatin1(name));
            QVERIFY2(entry && entry->create, name);
            // Looking up the entry is not enough: the factory is run too, so a class registered
            // with a creator that yields no window fails here.
            std::unique_ptr<QDialog> window = entry->create();
            QVERIFY(window != nullptr);
            // The registry outlives this test, so each name is taken out again; entry must not be
            // used after this.
            UnregisterCommandWindow(QString::fromLatin1(name));
        }
    }

    void templateSavedThenLoaded() {
        InsertVoucher(db_, 2024, 5, 1, 3);
        std::vector<StoredVoucherRow> rows;
        QString error;
        QVERIFY(ReadVoucherRows(db_, 2024, 5, 1, QStringLiteral("0"), &rows, &error));

        PzModelRequest request;
        request.dbName = db_;
        // The same request serves both halves of the test: mode 0 opens the dialog for saving
        // shownRows as a template, mode 1, set further down, for loading one.
        request.mode = 0;
        request.proposedName = QStringLiteral("凭证1");
        request.shownRows = rows;
        {
            // The saving dialog lives in a block of its own, so it is gone before the loading one
            // opens; the template can then reach the second dialog only through the database.
            TfrmPzModel save(request);
            save.show();
            QVERIFY(save.Panel0->isVisible());
            QVERIFY(!save.btnGet->isVisible());
            QVERIFY(save.btnDel->isVisible());
            QCOMPARE(save.edtMC->text(), QStringLiteral("凭证1"));
            // Cells takes the column first and then the row, and row 0 is the heading: Cells(1, 0)
            // is the heading of column 1, Cells(1, 1) the first line below it.
            QCOMPARE(save.StringGrid1->Cells(1, 0), QStringLiteral("摘要"));
            save.edtMC->setText(QStringLiteral("月租"));
            save.btnAdd->click();
            QCOMPARE(messages_->LastText(), QStringLiteral("增加成功！"));
            QCOMPARE(save.result(), int(QDialog::Accepted));
        }

        request.mode = 1;
        TfrmPzModel load(request);
        load.show();
        QVERIFY(!load.Panel0->isVisible());
        // With the name panel hidden, the panel below must move up to the top edge, leaving no
        // gap.
        QCOMPARE(load.Panel1->y(), 0);
        QVERIFY(load.btnGet->isVisible());
        QCOMPARE(load.lstMC->count(), 1);
        // Pressed with nothing chosen, the button must only ask for a choice, and the result must
        // stay unloaded; the same dialog is then used for the successful load.
        load.btnGet->click();
        QCOMPARE(messages_->LastText(), QStringLiteral("请在列表中选择一个模板"));
        QVERIFY(!load.TakeResult().loaded);
        // Whether setting the current row also selects it depends on the list's selection mode, so
        // both are set.
        load.lstMC->setCurrentRow(0);
        load.lstMC->item(0)->setSelected(true);
        QCOMPARE(load.SelectedNumber(), 1);
        QCOMPARE(load.StringGrid1->Cells(1, 1), QStringLiteral("凭证1"));
        QCOMPARE(load.StringGrid1->Cells(2, 1), QStringLiteral("库存现金"));
        QCOMPARE(load.StringGrid1->Cells(4, 1), QStringLiteral("100.00"));
        // The preview's 行号 is drawn whole in its column (the cell's text margins taken off).
        QCOMPARE(load.StringGrid1->Cells(0, 0), QStringLiteral("行号"));
        // A heading cell may carry a font of its own; without one the grid's font is what it is
        // drawn with, and the width has to be measured in the font really used.
        const QVariant headFont = load.StringGrid1->item(0, 0)->data(Qt::FontRole);
        const QFont drawn = headFont.isValid() ? headFont.value<QFont>() : load.StringGrid1->font();
        // Qt's styles inset an item's text by the focus frame margin plus one pixel on each side.
        // With a frame margin of 2 that is 3 a side, so the column must be at least 6 pixels wider
        // than the text.
        const int margin = load.StringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        QVERIFY(QFontMetrics(drawn).horizontalAdvance(QStringLiteral("行号")) + 2 * margin <=
                load.StringGrid1->ColWidths(0));
        TestSupport::SaveScreenshot(&load, QStringLiteral("TfrmPzModel"));
        load.btnGet->click();
        QCOMPARE(messages_->LastText(), QStringLiteral("调出成功！"));
        const PzModelResult loaded = load.TakeResult();
        QVERIFY(loaded.loaded);
        QCOMPARE(int(loaded.lines.size()), 2);
        // The lines handed back count from 0 and have no heading row, so lines[0] is the preview's
        // row 1. The amount comes back as plain 100, while the preview shows it formatted as
        // 100.00.
        QCOMPARE(loaded.lines[0][kColJfJE], QStringLiteral("100"));
    }

    // The list of templates answers the arrow keys as a click: the item the cursor stands on is
    // the one chosen, previewed and loaded.
    void templateListFollowsTheArrowKeys() {
        PzModelRequest request;
        request.dbName = db_;
        // Each pass saves one voucher as a template, so template n holds the summary 凭证n. That
        // lets the preview's text prove which template is shown, independently of the number
        // SelectedNumber gives.
        for (int pzh = 1; pzh <= 3; ++pzh) {
            InsertVoucher(db_, 2024, 5, pzh, 3);
            std::vector<StoredVoucherRow> rows;
            QString error;
            QVERIFY(ReadVoucherRows(db_, 2024, 5, pzh, QStringLiteral("0"), &rows, &error));
            request.mode = 0;
            request.proposedName = QStringLiteral("模板%1").arg(pzh);
            request.shownRows = rows;
            TfrmPzModel save(request);
            save.show();
            save.btnAdd->click();
            QCOMPARE(messages_->LastText(), QStringLiteral("增加成功！"));
        }
        request.mode = 1;
        TfrmPzModel load(request);
        load.show();
        // A widget gets its focus event only in the active window, and that event is what the next
        // step relies on, so the test waits for activation before giving the list the focus.
        load.activateWindow();
        QVERIFY(TestSupport::WaitActive(&load, TestSupport::kHangMs));
        QCOMPARE(load.lstMC->count(), 3);
        // Tab brings the keyboard to the list; the item it stands on is the chosen one.
        load.lstMC->setFocus(Qt::TabFocusReason);
        QCOMPARE(load.SelectedNumber(), 1);
        QCOMPARE(load.StringGrid1->Cells(1, 1), QStringLiteral("凭证1"));
        // Starting from template 1: Down gives 2, Down gives 3, a third Down stays at 3 because
        // the list does not wrap, Up gives 2, Home 1 and End 3.
        const struct {
            Qt::Key key;
            int number;
        } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
                     {Qt::Key_Up, 2},   {Qt::Key_Home, 1}, {Qt::Key_End, 3}};
        for (const auto& step : steps) {
            QTest::keyClick(load.lstMC, step.key);
            QCOMPARE(load.SelectedNumber(), step.number);
            QCOMPARE(load.StringGrid1->Cells(1, 1), QStringLiteral("凭证%1").arg(step.number));
        }
        // One more Up from 3 leaves template 2 chosen by keyboard alone, so the load below must
        // return 凭证2; neither the first nor the last template would pass.
        QTest::keyClick(load.lstMC, Qt::Key_Up);
        TestSupport::SaveScreenshot(&load, QStringLiteral("TfrmPzModel-keys"));
        load.btnGet->click();
        QCOMPARE(messages_->LastText(), QStringLiteral("调出成功！"));
        QCOMPARE(load.TakeResult().lines[0][kColZy], QStringLiteral("凭证2"));
    }

    void copyDialogMovesAndHandsBackTheTarget() {
        for (int n = 1; n <= 5; ++n) {
            InsertVoucher(db_, 2024, 5, n, 10);
        }
        CopyVouchersRequest request;
        // Mode 3 copies within the set itself: source and target are the same database, so the
        // panels for choosing a folder or another set stay hidden and the one for deleting the
        // originals appears.
        request.mode = 3;
        request.dstDbName = db_;
        request.dstZtName = QStringLiteral("测试账套");
        request.dstKjgs = QStringLiteral("4333");
        request.dstBeginYear = 2023;
        request.dstBeginMonth = 4;
        TfrmPzSr_FrmOther dialog(request);
        dialog.show();
        QCOMPARE(dialog.lblTitle->text(), QStringLiteral("从本账套中复制、移动凭证"));
        QVERIFY(dialog.pnlDel_Old->isVisible());
        QVERIFY(!dialog.pnlDir_frm->isVisible());
        QVERIFY(!dialog.pnlZT_frm->isVisible());
        QVERIFY(dialog.rdoGrpEquItems[0]->isChecked());
        QVERIFY(dialog.Memo1->toPlainText().contains(QStringLiteral("●本功能既可用于复制凭证，")));
        dialog.edtY_frm->setText(QStringLiteral("2024"));
        dialog.edtM_frm->setText(QStringLiteral("5"));
        dialog.edtPzh1_frm->setText(QStringLiteral("1"));
        dialog.edtPzh2_frm->setText(QStringLiteral("3"));
        dialog.edtY_to->setText(QStringLiteral("2024"));
        dialog.edtM_to->setText(QStringLiteral("5"));
        dialog.rdoGrpEquItems[2]->setChecked(true);
        dialog.chkDelOld->setChecked(true);
        TestSupport::SaveScreenshot(&dialog, QStringLiteral("TfrmPzSr_FrmOther"));
        dialog.btnYES->click();
        QCOMPARE(messages_->LastText(), QStringLiteral("复制完毕！共复制【3】份凭证。"));
        QVERIFY(dialog.TakeResult().done);
        QVERIFY(dialog.isVisible());  // stays open for another range
        // Vouchers 1 to 3 are copied into the month they came from, where 5 is the highest number,
        // so the copies become 6, 7 and 8. With chkDelOld ticked the originals go, and 4 and 5
        // keep their numbers, leaving a gap at 1 to 3.
        QCOMPARE(Numbers(db_, 2024, 5),
                 (QStringList{"4:凭证4", "5:凭证5", "6:凭证1", "7:凭证2", "8:凭证3"}));
        dialog.btnNO->click();
        // The target is still handed back after btnNO closes the dialog, although a result was
        // already taken above. firstPzh is 1, equal to the start of the range typed, while the
        // first copy was stored as 6.
        const CopyVouchersResult copied = dialog.TakeResult();
        QCOMPARE(copied.toYear, QStringLiteral("2024"));
        QCOMPARE(copied.toMonth, QStringLiteral("5"));
        QCOMPARE(copied.firstPzh, QStringLiteral("1"));
    }

    void copyDialogFromAnotherInstallation() {
        // This installation's system folder, and another installation with two sets listed in
        // its cwSys.mdb: one whose database lies beside it, one whose name points elsewhere.
        SysDataDir = scratch_->MakeDir(QStringLiteral("own/sysdata"));
        // The folder path is joined to the file name with no separator between them, so MakeDir's
        // result has to end in one.
        QVERIFY(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")),
                            SysDataDir + QStringLiteral("cwSys.mdb")));
        const QString other = scratch_->MakeDir(QStringLiteral("other"));
        const QString otherSys = scratch_->MakeDir(QStringLiteral("other/sysdata"));
        QVERIFY(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")),
                            otherSys + QStringLiteral("cwSys.mdb")));
        // QFile::copy carries the source's permissions over, so a read-only shipped database would
        // give a copy that the INSERT below could not write to.
        QFile::setPermissions(otherSys + QStringLiteral("cwSys.mdb"),
                              QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(ExecSql(otherSys + QStringLiteral("cwSys.mdb"),
                        QStringLiteral("INSERT INTO ztGL (mc, dbname, kjgs, beginYear, beginMonth, "
                                       "jzYear, jzMonth) VALUES ('外处账套', 'cw7.mdb', '4333', "
                                       "2023, 4, 2024, 3), ('越界账套', '../cw1.mdb', '4333', "
                                       "2023, 4, 2024, 3)")));
        QVERIFY(QFile::copy(db_, otherSys + QStringLiteral("cw7.mdb")));
        QFile::setPermissions(otherSys + QStringLiteral("cw7.mdb"),
                              QFile::ReadOwner | QFile::WriteOwner);
        // Day 31 is chosen on purpose: the voucher is copied from May into June, which has no such
        // day.
        InsertVoucher(otherSys + QStringLiteral("cw7.mdb"), 2024, 5, 2, 31);
        DbDetail::DropIdle();

        CopyVouchersRequest request;
        request.mode = 1;
        request.dstDbName = db_;
        request.dstZtName = QStringLiteral("测试账套");
        request.dstKjgs = QStringLiteral("4333");
        request.dstBeginYear = 2023;
        request.dstBeginMonth = 4;
        TfrmPzSr_FrmOther dialog(request);
        dialog.show();
        QVERIFY(dialog.pnlDir_frm->isVisible());
        QVERIFY(!dialog.pnlDel_Old->isVisible());
        // The installation's own system folder is refused as a source, and the folder label must
        // stay empty, showing that the refused choice was not kept.
        dialog.ChooseOtherFolder(SysDataDir);
        QCOMPARE(messages_->LastText(), QStringLiteral("不能从当前的Vantrel系统中复制！"));
        QVERIFY(dialog.lblDir_frm->text().isEmpty());

        dialog.ChooseOtherFolder(other);
        // The folder chosen is the installation's root, and the dialog settles on the sysdata
        // folder inside it.
        QCOMPARE(dialog.CopySrcDir, otherSys);
        // Exactly the two sets inserted above are listed, so the shipped cwSys.mdb adds none of
        // its own.
        QCOMPARE(dialog.cmbZT_frm->count(), 2);
        dialog.cmbZT_frmSelect(1);
        QVERIFY(dialog.CopySrcDbName.isEmpty());  // a name outside its folder is no source
        dialog.cmbZT_frmSelect(0);
        QCOMPARE(dialog.CopySrcDbName, otherSys + QStringLiteral("cw7.mdb"));
        dialog.edtY_frm->setText(QStringLiteral("2024"));
        dialog.edtM_frm->setText(QStringLiteral("5"));
        dialog.edtPzh1_frm->setText(QStringLiteral("1"));
        dialog.edtPzh2_frm->setText(QStringLiteral("9"));
        dialog.edtY_to->setText(QStringLiteral("2024"));
        dialog.edtM_to->setText(QStringLiteral("6"));
        dialog.btnYES->click();
        // The range 1 to 9 holds only voucher 2. Missing numbers are passed over without an error,
        // and the message counts the vouchers found, not the width of the range.
        QCOMPARE(messages_->LastText(), QStringLiteral("复制完毕！共复制【1】份凭证。"));
        // June is empty, so number 2 is free and the voucher keeps it.
        QCOMPARE(Numbers(db_, 2024, 6), QStringList{"2:凭证2"});
        // Day 31 is brought back to June's last day, 30. The count is 2 because each of the
        // voucher's two rows carries the date.
        QCOMPARE(GetSqlRecordCount(db_, QStringLiteral("SELECT ID FROM pzGL WHERE year = 2024 AND "
                                                       "month = 6 AND day = 30")),
                 2);
        dialog.btnNO->click();
    }

    // The one check of the three dialogs' fields (VoucherDialogUi) as the operator meets it: a
    // refused value left for the next field shows its box, the field's own menu opened over it
    // shows none and pastes, and the value pasted is left without a box.
    void aFieldsOwnMenuIsNoLeaving_data() {
        // Each row names a dialog class, the object name of one of its fields, a value that field
        // refuses, the box text expected and the text to paste. The pasted text joins the refused
        // one and must make it valid: 202 and 4 give 2024, an empty field and 3 give 3.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("added");
        QTest::newRow("批量删除凭证, 起始凭证号 empty")
            << "TfrmPzSr_DelSome"
            << "edtPzh1" << QString() << QStringLiteral("[ 起始凭证号 ]为非法数值,请检查!") << "3";
        QTest::newRow("按凭证日期重排凭证号, 年 empty")
            << "TfrmPzSr_SortPzh"
            << "edtY" << QString() << QStringLiteral("[ 年 ]太短,请检查!") << "2024";
        QTest::newRow("从本处的另一账套中复制凭证, 年 202")
            << "TfrmPzSr_FrmOther"
            << "edtY_frm"
            << "202" << QStringLiteral("[ 年 ]太短,请检查!") << "4";
    }
    void aFieldsOwnMenuIsNoLeaving() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, refused);
        QFETCH(QString, box);
        QFETCH(QString, added);
        // 复制凭证 from another set here lists the sets of this installation.
        SysDataDir = scratch_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")),
                            SysDataDir + QStringLiteral("cwSys.mdb")));
        const QString ym = QStringLiteral("[启用年月:2023.4 记账年月:2024.3]");
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("TfrmPzSr_DelSome")) {
            dialog = std::make_unique<TfrmPzSr_DelSome>(DeleteRangeRequest{
                QStringLiteral("测试账套"), ym, QStringLiteral("2024"), QStringLiteral("5")});
        } else if (window == QLatin1String("TfrmPzSr_SortPzh")) {
            dialog = std::make_unique<TfrmPzSr_SortPzh>(SortPzhRequest{
                db_, QStringLiteral("测试账套"), ym, QStringLiteral("2024"), QStringLiteral("5")});
        } else {
            CopyVouchersRequest request;
            // Mode 2 is the copy from another set of this installation, which is why cwSys.mdb had
            // to be in SysDataDir before the dialog is built.
            request.mode = 2;
            request.dstDbName = db_;
            request.dstZtName = QStringLiteral("测试账套");
            request.dstKjgs = QStringLiteral("4333");
            request.dstBeginYear = 2023;
            request.dstBeginMonth = 4;
            dialog = std::make_unique<TfrmPzSr_FrmOther>(request);
        }
        // The field is found by object name, so renaming a widget in a dialog fails here at run
        // time, not when compiling.
        auto* edit = dialog->findChild<QLineEdit*>(field);
        QVERIFY(edit != nullptr);
        // The steps run while the dialog has a running event loop, since focus changes and the
        // field's menu are delivered through it. The lambda captures by reference, so it must
        // finish before this function returns.
        TestSupport::RunInsideLoop(*dialog, [&] {
            TestSupport::MenuIsNoLeaving({edit, refused, box, added, refused + added}, *messages_);
        });
    }

    void sortDialogRenumbersByDate() {
        // The days 15, 3 and 15 cover both cases at once: a voucher that has to move forward and
        // two that share a date.
        InsertVoucher(db_, 2024, 5, 1, 15);
        InsertVoucher(db_, 2024, 5, 2, 3);
        InsertVoucher(db_, 2024, 5, 3, 15);
        TfrmPzSr_SortPzh dialog({db_, QStringLiteral("测试账套"),
                                 QStringLiteral("[启用年月:2023.4 记账年月:2024.3]"),
                                 QStringLiteral("2024"), QStringLiteral("5")});
        dialog.show();
        QCOMPARE(dialog.lblZtmc->text(), QStringLiteral("测试账套"));
        QCOMPARE(dialog.edtM->text(), QStringLiteral("5"));
        TestSupport::SaveScreenshot(&dialog, QStringLiteral("TfrmPzSr_SortPzh"));
        dialog.btnYes->click();
        QCOMPARE(messages_->LastText(), QStringLiteral("2024年5月份的凭证号已经重排。"));
        QVERIFY(dialog.TakeResult().done);
        // Voucher 2, of day 3, comes first and becomes 1. Vouchers 1 and 3 share day 15 and keep
        // their earlier order, becoming 2 and 3.
        QCOMPARE(Numbers(db_, 2024, 5), (QStringList{"1:凭证2", "2:凭证1", "3:凭证3"}));
        // The same dialog is shown again and left with btnNO: the success of the first run,
        // already taken, must not be reported a second time.
        dialog.show();
        dialog.btnNO->click();
        QVERIFY(!dialog.TakeResult().done);
    }

private:
    // These are made in init and released in cleanup, in an order that matters there, instead of
    // being left to the destructor of the test object, which lives through all the tests.
    std::unique_ptr<TestSupport::ScratchDir> scratch_;
    std::unique_ptr<MessageRecorder> messages_;
    QString db_;
};

TAVRIX_QTEST(VoucherToolWindowsTest)

#include "VoucherToolWindowsTest.moc"
