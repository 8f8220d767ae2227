// The depreciation and exchange dialogs as voucher entry opens them through the command
// registry, with its request: their lines, put into the voucher being added as voucher entry
// puts them, save; the explanations and refusals (with screenshots when TAVRIX_SCREENSHOT_DIR
// names a folder).

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/document/VoucherDocument.h"
#include "vouchers/entry/GeneratedVoucherCommands.h"
#include "vouchers/entry/MyPzSr_hdsy.h"
#include "vouchers/entry/MyPzSr_zj.h"

class GeneratedVoucherDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        CurUserQx = QString(QxCount, u'1');
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw1.mdb"), &error),
                 qPrintable(error));
        doc_ = std::make_unique<VoucherDocument>();
        VoucherSetInfo info;
        info.dbFile = QStringLiteral("cw1.mdb");
        info.beginYear = 2023;
        info.beginMonth = 4;
        info.jzYear = 2024;
        info.jzMonth = 3;
        QVERIFY2(doc_->SetAccountSet(info, &error), qPrintable(error));
        doc_->Header().year = QStringLiteral("2026");
        doc_->Header().month = QStringLiteral("05");
        doc_->Header().pzh = QStringLiteral("999");
        doc_->BeginAdd();
        doc_->Header().day = QStringLiteral("31");
        doc_->Header().pzh = QStringLiteral("1");
        QCOMPARE(doc_->Mode(), VoucherMode::Add);
        RegisterGeneratedVoucherCommands();
    }
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmPzSr_zj"));
        UnregisterCommandWindow(QStringLiteral("TfrmPzSr_hdsy"));
        doc_.reset();
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void theDepreciationDialogFillsTheVoucher() {
        MessageRecorder recorder;
        Exec(
            QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb, flMC, f_y1, f_m1, "
                           "f_y2, f_m2, f_per_per, f_kjdm, f_fzdm1) VALUES (40, 13, '甲机', 0, '', "
                           "'k', 'k', '', 2026, 1, 2026, 12, 25, '6602001', 0)"));
        Exec(
            QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, "
                           "dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES (2026, 1, '1601', 40, 14, "
                           "0, 1000, 0, 0, 1000, 1, 0, 0, 1)"));
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmPzSr_zj"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create(Request());
        auto* zj = qobject_cast<TfrmPzSr_zj*>(window.get());
        QVERIFY(zj != nullptr);
        zj->show();
        QCOMPARE(zj->lblYM->text(), QStringLiteral("生成期间：2026年05月"));
        TestSupport::SaveScreenshot(zj, QStringLiteral("PzSr_zj"));
        zj->btnYES->click();
        QCOMPARE(zj->result(), int(QDialog::Accepted));
        PutGeneratedLines(*doc_, std::any_cast<GeneratedVoucherResult>(entry->result(*zj)).lines);
        QCOMPARE(doc_->LineCount(), 2);
        QCOMPARE(doc_->Cell(kColJfJE, 1), QStringLiteral("25"));
        QCOMPARE(doc_->Cell(kColDfJE, 2), QStringLiteral("25"));
        QVERIFY(doc_->Modified());
        recorder.QueueAnswer(MsgAnswer::Yes);  // not the bookkeeping month: saved all the same
        QVERIFY(doc_->Save());
        QCOMPARE(recorder.LastText(), QStringLiteral("保存成功！"));
    }

    void theDepreciationDialogFromTheKeyboard() {
        MessageRecorder recorder;
        Exec(
            QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb, flMC, f_y1, f_m1, "
                           "f_y2, f_m2, f_per_per, f_kjdm, f_fzdm1) VALUES (40, 13, '甲机', 0, '', "
                           "'k', 'k', '', 2026, 1, 2026, 12, 25, '6602001', 0)"));
        Exec(
            QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, "
                           "dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES (2026, 1, '1601', 40, 14, "
                           "0, 1000, 0, 0, 1000, 1, 0, 0, 1)"));
        TfrmPzSr_zj zj(Request());
        zj.show();
        zj.activateWindow();
        QVERIFY(TestSupport::WaitActive(&zj, TestSupport::kHangMs));
        // Tab to 确定, then Enter on it.
        for (int i = 0; i < 5 && zj.focusWidget() != zj.btnYES; ++i) {
            QTest::keyClick(zj.focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(zj.focusWidget(), zj.btnYES);
        QVERIFY(zj.testAttribute(Qt::WA_KeyboardFocusChange));
        TestSupport::SaveScreenshot(&zj, QStringLiteral("PzSr_zj_yes_focused"));
        QTest::keyClick(zj.btnYES, Qt::Key_Return);
        QCOMPARE(zj.result(), int(QDialog::Accepted));
        PutGeneratedLines(*doc_, zj.TakeResult().lines);
        QCOMPARE(doc_->LineCount(), 2);
        QCOMPARE(doc_->Cell(kColJfJE, 1), QStringLiteral("25"));
        QVERIFY(recorder.Texts().isEmpty());
    }

    void withoutAnAttribute13AccountTheButtonIsDisabled() {
        Exec(QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE sx = 13"));
        TfrmPzSr_zj zj(Request());
        zj.show();
        zj.btnYES->click();
        QVERIFY(!zj.btnYES->isEnabled());
        QVERIFY(zj.Memo1->toPlainText().contains(QStringLiteral("故无法自动生成折旧凭证！")));
        QVERIFY(zj.TakeResult().lines.empty());
        QCOMPARE(doc_->LineCount(), 1);
        // Nothing to depreciate in a set with the account: the second explanation.
        Exec(QStringLiteral("UPDATE kjkmGL SET sx = 13 WHERE dm = '1602'"));
        zj.FormShow();
        QVERIFY(zj.btnYES->isEnabled());
        zj.btnYES->click();
        QVERIFY(!zj.btnYES->isEnabled());
        QVERIFY(zj.Memo1->toPlainText().contains(QStringLiteral("生成的折旧为 0 ，原因如下：")));
    }

    void theExchangeDialogInThreeSteps() {
        MessageRecorder recorder;
        Exec(
            QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, "
                           "dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES (2026, 1, '1002002001', "
                           "4, 1, 1, 6800, 0, 0, 6800, 1000, 0, 0, 1000)"));
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmPzSr_hdsy"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create(Request());
        auto* hdsy = qobject_cast<TfrmPzSr_hdsy*>(window.get());
        QVERIFY(hdsy != nullptr);
        hdsy->show();
        QVERIFY(hdsy->btnSave->isHidden());
        // Step 3 without the accounts.
        hdsy->rdoGrp_step->button(3)->click();
        QCOMPARE(hdsy->btnSave->text(), QStringLiteral("确定"));
        hdsy->btnSave->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("第一步不符合要求，请看其说明！"));

        // Step 1: the gain-or-loss account and the dollar account, kept in dj.
        hdsy->rdoGrp_step->button(1)->click();
        hdsy->cmb_1_hdsy->setCurrentIndex(
            hdsy->cmb_1_hdsy->findText(QStringLiteral("6602001"), Qt::MatchStartsWith));
        for (int i = 0; i < hdsy->chkLst_1_wbkm->count(); ++i) {
            if (hdsy->chkLst_1_wbkm->item(i)->text().startsWith(QStringLiteral("1002002001"))) {
                hdsy->chkLst_1_wbkm->item(i)->setCheckState(Qt::Checked);
            }
        }
        hdsy->btnSave->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("保存完毕"));
        QCOMPARE(GetSqlRecordCount(QStringLiteral("cw1.mdb"),
                                   QStringLiteral("select * from kjkmGL where dj = 2 and dm = "
                                                  "'1002002001'")),
                 1);

        // Step 2: the set's currency is listed; May's rate typed and saved.
        hdsy->rdoGrp_step->button(2)->click();
        QCOMPARE(hdsy->StringGrid1->Cells(2, 1), QStringLiteral("USD"));
        hdsy->StringGrid1->SetCells(3 + 4, 1, QStringLiteral("6.85"));
        QCOMPARE(hdsy->StringGrid1->Cells(1, 1), QStringLiteral("*"));
        hdsy->btnSave->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("保存完毕"));
        TestSupport::SaveScreenshot(hdsy, QStringLiteral("PzSr_hdsy_rates"));

        // Step 3: the worked example in the voucher.
        hdsy->rdoGrp_step->button(3)->click();
        hdsy->btnSave->click();
        QCOMPARE(hdsy->result(), int(QDialog::Accepted));
        PutGeneratedLines(*doc_, std::any_cast<GeneratedVoucherResult>(entry->result(*hdsy)).lines);
        QCOMPARE(doc_->LineCount(), 2);
        QCOMPARE(doc_->Cell(kColJfJE, 1), QStringLiteral("50"));
        QCOMPARE(doc_->Cell(kColKjdm, 2), QStringLiteral("6602001"));
        QCOMPARE(doc_->Cell(kColJfJE, 2), QStringLiteral("-50"));
        recorder.QueueAnswer(MsgAnswer::Yes);  // not the bookkeeping month: saved all the same
        QVERIFY(doc_->Save());

        // Ctrl+Delete deletes the currency at once.
        hdsy->rdoGrp_step->button(2)->click();
        hdsy->StringGrid1->setCurrentCell(1, 2);
        QTest::keyClick(hdsy->StringGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                   QStringLiteral("select * from wbGL2 where mc = 'USD'")),
                 0);
        QCOMPARE(hdsy->StringGrid1->Cells(2, 1), QString());
        // With no currency left, typing is refused.
        QTest::keyClicks(hdsy->StringGrid1, QStringLiteral("7"));
        QCOMPARE(recorder.LastText(), QStringLiteral("没有外币，请点击[说明]查看"));

        // The next opening keeps the step last chosen and the choices.
        std::unique_ptr<QDialog> again = entry->create(Request());
        auto* second = qobject_cast<TfrmPzSr_hdsy*>(again.get());
        QCOMPARE(second->rdoGrp_step->checkedId(), 2);
        QVERIFY(second->cmb_1_hdsy->currentText().startsWith(QStringLiteral("6602001")));
    }

private:
    // What voucher entry hands the dialogs: its set and the header of the voucher being added.
    GeneratedVoucherRequest Request() const {
        GeneratedVoucherRequest request;
        request.dbFile = QStringLiteral("cw1.mdb");
        request.ztName = QStringLiteral("测试账套");
        request.year = doc_->Header().year;
        request.month = doc_->Header().month;
        return request;
    }

    void Exec(const QString& sql) {
        QString error;
        QVERIFY2(ExecSql(QStringLiteral("cw1.mdb"), sql, {}, &error), qPrintable(error));
    }

    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<VoucherDocument> doc_;
};

TAVRIX_QTEST(GeneratedVoucherDialogsTest)
#include "GeneratedVoucherDialogsTest.moc"
