// The fixed-asset inventory table and detail ledger windows on the shared test account set
// (cards 8 办公楼 and 9 货车, depreciated in April and December 2023 and March 2024), by their
// components; LibreOffice reads their exports in GdzcCoreTest.

#include "analysis/fixedassets/MyScGdzc_mx.h"
#include "analysis/fixedassets/MyScGdzc_pcb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "books/tests/BookWindowFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/base/StringGrid.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

class MyScGdzcPcbTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    static void Choose(TfrmScGdzc_pcb& w, const QString& year, const QString& month) {
        w.edtY->setText(year);
        w.edtM->setText(month);
        w.lstZT->setCurrentRow(0);
        w.lstZTClick();
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    // Every click on the set chooses it, the second click of a double click included.
    void everyClickOnTheSetChoosesIt() {
        TfrmScGdzc_pcb w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        for (const bool secondOfDouble : {false, true}) {
            w.GdzcPcbSetName.clear();
            UiTest::ClickEntry(w.lstZT, 0, secondOfDouble);
            QCOMPARE(w.GdzcPcbSetName, QStringLiteral("测试账套"));
        }
    }

    void componentsAndDefaults() {
        TfrmScGdzc_pcb w;
        QCOMPARE(w.windowTitle(), QStringLiteral("固定资产盘存表"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("固定资产盘存表"));
        QCOMPARE(w.size(), QSize(972, 666));
        QVERIFY(w.chkDspZero->isChecked());
        QCOMPARE(w.chkDspZero->text(), QStringLiteral("净值为 0 的仍然显示"));
        QVERIFY(!w.chkLockToMc->isChecked());
        QCOMPARE(w.pnl_zt->text(), QStringLiteral("选择账套"));
        QCOMPARE(w.lstZT->count(), 1);
        QCOMPARE(w.StringGrid1->ColCount(), 20);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Cells(10, 0), QStringLiteral("每计量单位的每月折旧额"));
        QCOMPARE(w.StringGrid1->ColWidths(10), 160);
        QCOMPARE(w.StringGrid1->Cells(0, 1), QStringLiteral("1"));
        QCOMPARE(w.mem_no_gdzc->toPlainText().split(u'\n').size(), 9);
        QCOMPARE(w.btnToXls->text(), QStringLiteral("导出到 Excel"));
        QCOMPARE(w.btnClose->text(), QStringLiteral("退出"));
    }

    void listsTheAssetsWithTheirTotal() {
        TfrmScGdzc_pcb w;
        Choose(w, QStringLiteral("2024"), QStringLiteral("3"));
        QCOMPARE(w.pnl_ztInfo->text(),
                 QStringLiteral("测试账套（启用年月：2023.4；记账年月：2024.3）"));
        QVERIFY(!w.StringGrid1->isHidden());
        QCOMPARE(w.StringGrid1->RowCount(), 4);
        QCOMPARE(
            w.StringGrid1->Rows(1).mid(0, 8),
            QStringList({"1", "━━━【合计】━━━", "", "2", "600000", "1200000", "48000", "1152000"}));
        QCOMPARE(w.StringGrid1->Cells(1, 2), QStringLiteral("办公楼"));
        QCOMPARE(w.StringGrid1->Cells(9, 2), QStringLiteral("2023.5～2043.4"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        TestSupport::SaveScreenshot(&w, QStringLiteral("fixed-asset-inventory"));
        // Changing the month empties the table; the zero box shows the new month.
        w.edtM->setText(QStringLiteral("1"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w.edtM, &leave);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QVERIFY(w.StringGrid1->Cells(1, 1).isEmpty());
        w.chkDspZero->click();
        QCOMPARE(w.StringGrid1->Cells(6, 1), QStringLiteral("43000"));
        w.chkLockToMc->click();
        QCOMPARE(w.StringGrid1->FixedCols(), 2);

        // The export as LibreOffice reads it.
        TestSupport::ScratchDir out;
        MessageRecorder messages;
        BookUiTest::WorkbookDesk::AnswerFolder(out.Path());
        w.btnToXlsClick();
        const QString path = out.Path() + QStringLiteral("测试账套_固定资产盘存表.xlsx");
        QVERIFY2(QFile::exists(path), qPrintable(messages.Texts().join(u'\n')));
    }

    void choosesTheSetWithEnter() {
        TfrmScGdzc_pcb w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.edtY->setText(QStringLiteral("2024"));
        w.edtM->setText(QStringLiteral("3"));
        w.lstZT->setFocus();
        w.lstZT->setCurrentRow(0);
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        QCOMPARE(w.StringGrid1->RowCount(), 4);
    }

    void explanationWithoutFixedAssets() {
        folder_->Exec(QStringLiteral("update kjkmGL set sx = 0 where sx = 13"));
        TfrmScGdzc_pcb w;
        MessageRecorder messages;
        Choose(w, QStringLiteral("2024"), QStringLiteral("3"));
        QVERIFY(w.StringGrid1->isHidden());
        QCOMPARE(messages.Count(), 0);
        // A missing database: its message, the explanation, the export refused as empty.
        QFile::remove(folder_->Db());
        Choose(w, QStringLiteral("2024"), QStringLiteral("3"));
        QCOMPARE(messages.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        QVERIFY(w.StringGrid1->isHidden());
        BookUiTest::WorkbookDesk::AnswerFolder(QDir::tempPath());
        w.btnToXlsClick();
        QCOMPARE(messages.LastText(),
                 QStringLiteral("没有数据或数据太少，不予导出（请先查询出数据再导出！"));
    }
};

class MyScGdzcMxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    static void Choose(TfrmScGdzc_mx& w, const QString& year) {
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtY->setText(year);
    }
    static void ClickAsset(TfrmScGdzc_mx& w, const QString& name) {
        const QList<QListWidgetItem*> found = w.chkLstGdzc->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        w.chkLstGdzc->setCurrentItem(found.front());
        w.chkLstGdzcClick();
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void componentsAndDefaults() {
        TfrmScGdzc_mx w;
        QCOMPARE(w.windowTitle(), QStringLiteral("固定资产明细账"));
        QCOMPARE(w.edtM1->text(), QStringLiteral("1"));
        QCOMPARE(w.edtM2->text(), QStringLiteral("12"));
        QCOMPARE(w.chkLockToZY->text(), QStringLiteral("锁定至摘要列"));
        QCOMPARE(w.lblLoading->text(), QStringLiteral("正在提取数据，请稍候......"));
        QVERIFY(w.lblLoading->isHidden());
        QCOMPARE(w.StringGrid1->ColCount(), 18);
        QCOMPARE(w.StringGrid1->FixedRows(), 2);
        QCOMPARE(w.StringGrid1->Cells(10, 0), QStringLiteral("原值"));
        QCOMPARE(w.StringGrid1->Cells(14, 1), QStringLiteral("余额"));
        QCOMPARE(w.StringGrid1->ColWidths(16), 0);
        QCOMPARE(w.StringGrid1->RowCount(), 3);
    }

    void showsTheMergedLedgerOfAnAsset() {
        TfrmScGdzc_mx w;
        Choose(w, QStringLiteral("2024"));
        QCOMPARE(w.lblBeginYM->text(), QStringLiteral("启用年月:2023.4;记账年月:2024.3"));
        QCOMPARE(BookUiTest::Entries(w.chkLstGdzc), QStringList({"办公楼", "货车"}));
        ClickAsset(w, QStringLiteral("办公楼"));
        const StringGrid* g = w.StringGrid1;
        QCOMPARE(g->Cells(6, 2), QStringLiteral("上年结转"));
        QCOMPARE(g->Cells(11, 2), QStringLiteral("1000000"));
        QCOMPARE(g->Cells(14, 2), QStringLiteral("8000"));
        QCOMPARE(g->Cells(15, 2), QStringLiteral("992000"));
        int voucherRow = -1;
        for (int r = 2; r < g->RowCount(); ++r) {
            if (g->Cells(16, r) == QLatin1String("3")) {
                voucherRow = r;
            }
            // Net value on every row, also the sum rows.
            QCOMPARE(g->Cells(15, r).toDouble(),
                     g->Cells(11, r).toDouble() - g->Cells(14, r).toDouble());
        }
        QVERIFY(voucherRow > 0);
        // March's depreciation: the cost balance carried.
        QCOMPARE(g->Rows(voucherRow).mid(1, 15),
                 QStringList({"2024", "3", "31", "1", "0", "计提折旧", "", "", "", "", "1000000",
                              "", "4000", "12000", "988000"}));
        QCOMPARE(w.GdzcMxReads, 1);
        // The second asset is filtered from what was read.
        ClickAsset(w, QStringLiteral("货车"));
        QCOMPARE(w.GdzcMxReads, 1);
        QCOMPARE(g->Cells(11, 2), QStringLiteral("200000"));

        // A double click on the voucher row opens it; on the opening row nothing.
        ClickAsset(w, QStringLiteral("办公楼"));
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->RequestGiven().year + u'|' + d->RequestGiven().month + u'|' +
                   d->RequestGiven().pzh;
            d->reject();
        });
        w.StringGrid1->SetRow(voucherRow);
        w.StringGrid1DblClick();
        QCOMPARE(seen, QStringLiteral("2024|3|1"));
        w.StringGrid1->SetRow(2);
        w.StringGrid1DblClick();

        w.chkLockToZY->click();
        QCOMPARE(g->FixedCols(), 7);
        QCOMPARE(g->ColWidths(3), 0);
        w.chkLockToZY->click();
        QCOMPARE(g->ColWidths(3), 30);
        QCOMPARE(g->ColWidths(5), 40);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        TestSupport::SaveScreenshot(&w, QStringLiteral("fixed-asset-ledger"));

        // Changing the months reads again on the next click.
        w.edtM1->setText(QStringLiteral("3"));
        ClickAsset(w, QStringLiteral("办公楼"));
        QCOMPARE(w.GdzcMxReads, 2);
        QCOMPARE(g->Cells(6, 2), QStringLiteral("计提折旧"));

        TestSupport::ScratchDir out;
        MessageRecorder messages;
        BookUiTest::WorkbookDesk::AnswerFolder(out.Path());
        w.btnToXlsClick();
        const QString path = out.Path() + QStringLiteral("测试账套_固定资产明细账.xlsx");
        QVERIFY2(QFile::exists(path), qPrintable(messages.Texts().join(u'\n')));
    }

    void choosesAnAssetWithEnter() {
        TfrmScGdzc_mx w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        Choose(w, QStringLiteral("2024"));
        w.chkLstGdzc->setFocus();
        w.chkLstGdzc->setCurrentRow(1);
        QTest::keyClick(w.chkLstGdzc, Qt::Key_Return);
        QCOMPARE(w.StringGrid1->Cells(11, 2), QStringLiteral("200000"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.chkLstGdzc));
    }

    void twoAssetsOfOneNameShowTheirOwnLedgers() {
        folder_->Exec(QStringLiteral(
            "INSERT INTO fzkmGL (ID, bh, mc, sx, xh) VALUES (201, 13, '车床', 0, '201'), "
            "(202, 13, '车床', 0, '202')"));
        folder_->Exec(QStringLiteral(
            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE, ncSL, SL) VALUES "
            "(2024, 1, '1601', 201, 14, 0, 4000, 4000, 1, 1), "
            "(2024, 1, '1601', 202, 14, 0, 7000, 7000, 1, 1)"));
        TfrmScGdzc_mx w;
        Choose(w, QStringLiteral("2024"));
        const QList<QListWidgetItem*> lathes = w.chkLstGdzc->findItems("车床", Qt::MatchExactly);
        QCOMPARE(lathes.size(), 2);
        QStringList costs;
        for (QListWidgetItem* item : lathes) {
            w.chkLstGdzc->setCurrentItem(item);
            w.chkLstGdzcClick();
            costs << w.StringGrid1->Cells(11, 2);
        }
        QCOMPARE(costs, QStringList({"4000", "7000"}));
    }

    void explanationWithoutFixedAssets() {
        folder_->Exec(QStringLiteral("update kjkmGL set sx = 0 where sx = 14"));
        TfrmScGdzc_mx w;
        MessageRecorder messages;
        Choose(w, QStringLiteral("2024"));
        QVERIFY(w.StringGrid1->isHidden());
        QCOMPARE(w.chkLstGdzc->count(), 0);
        QCOMPARE(messages.Count(), 0);
    }
};

TAVRIX_QTEST(MyScGdzcPcbTest)
TAVRIX_QTEST(MyScGdzcMxTest)
#include "MyScGdzcTest.moc"
