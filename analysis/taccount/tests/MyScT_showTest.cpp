// The dynamic T-account view on the shared test account set (started April 2023, vouchers of
// 2023 and 2024), by its components: building, switches, layout, searches, checks, the voucher
// display and the export (LibreOffice reads the workbook in TAccountCoreTest).

#include "analysis/taccount/MyScT_show.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "analysis/taccount/TAccountGridWidget.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookText.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

void Load(TfrmScT_show& w, const QString& year, const QString& month) {
    // A failed QCOMPARE in a helper returns from the helper alone; the calling test goes on. The
    // set is chosen before year and month are typed, and btnOK then builds the tables.
    QCOMPARE(w.cmbZT->count(), 1);
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
    w.edtY->setText(year);
    w.edtM->setText(month);
    w.btnOK->click();
}

// The row texts of a table, cells joined by "|".
QStringList Rows(const TAccountGridWidget* g) {
    QStringList rows;
    for (int r = 0; r < g->RowCount(); ++r) {
        // Cells takes the column first. An opening balance on the debit side reads "月初|39300||",
        // with the empty credit cells still separated.
        rows << QStringList{g->Cells(0, r), g->Cells(1, r), g->Cells(2, r), g->Cells(3, r)}.join(
            u'|');
    }
    return rows;
}

// The table whose title names `code`, the n-th of them.
TAccountGridWidget* Table(const TfrmScT_show& w, const QString& code, int nth = 0) {
    for (TAccountGridWidget* g : w.TGrids) {
        // The text before the code is part of the match, so the title must end in exactly this
        // code. The counter falls only on a match, thanks to the order of the && operands: nth = 1
        // skips the first table of 2221 and returns the second.
        if (g->Cells(1, 0).endsWith(QStringLiteral(" ) ") + code) && nth-- == 0) {
            return g;
        }
    }
    return nullptr;
}

// Leaves a field as Tab does.
void Leave(QWidget* field) {
    // The event is sent straight to the field, so its check on leaving runs without the real focus
    // having to move.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

}  // namespace

// Drives the window through its own controls and compares what the grids, fields and messages then
// show. Qt Test calls init before and cleanup after each test, so every test works in a fresh
// folder and may change or delete the data in it.
class MyScT_showTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void componentsAndDefaults() {
        TfrmScT_show w;
        QCOMPARE(w.windowTitle(), QStringLiteral("动态丁字账"));
        QCOMPARE(w.btnOK->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnToXLS->text(), QStringLiteral("到 Excel"));
        // The expected state of the eight boxes in one list. chkKms2Scr is ticked, which goes with
        // the disabled edtKMs checked below.
        const QList<std::pair<QCheckBox*, bool>> boxes{
            {w.chkNC, false}, {w.chkYC, true}, {w.chkYM, true},      {w.chkYJ, true},
            {w.chkLJ, false}, {w.chkPZ, true}, {w.chkKms2Scr, true}, {w.chkKmHSame, false}};
        for (const auto& [box, ticked] : boxes) {
            QCOMPARE(box->isChecked(), ticked);
        }
        QCOMPARE(w.edtZoom->text(), QStringLiteral("100"));
        QCOMPARE(w.edtKMs->text(), QStringLiteral("4"));
        QVERIFY(!w.edtKMs->isEnabled());
        QCOMPARE(w.edtPzh->text(), QStringLiteral("0"));
        // The default bounds 1 and 0 form an empty range, so no amount is marked until the user
        // types a search.
        QCOMPARE(w.edtJE1->text(), QStringLiteral("1"));
        QCOMPARE(w.edtJE2->text(), QStringLiteral("0"));
        QCOMPARE(w.lblLoading->text(), QStringLiteral("正在导出数据，请稍候......"));
        QVERIFY(w.lblLoading->isHidden());
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        QCOMPARE(w.ChooserRows(), 1);
        // Nothing happens before a set is chosen; the export says there is nothing.
        MessageRecorder messages;
        w.btnOK->click();
        QVERIFY(w.TGrids.empty());
        w.btnToXLS->click();
        QCOMPARE(messages.LastText(), QStringLiteral("没有数据，无法导出！"));
    }

    void buildsOneTablePerAccountAndSide() {
        TfrmScT_show w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Load(w, QStringLiteral("2023"), QStringLiteral("12"));
        QCOMPARE(w.lblYM->text(), QStringLiteral("启用年月:2023.4;记账年月:2024.3"));
        QVERIFY(w.TGrids.size() > 5);
        QCOMPARE(w.TGrids[0]->objectName(), QStringLiteral("gaStrGrd0"));
        // 1122 in December: opening = November's closing, the two voucher lines side by side.
        const TAccountGridWidget* receivables = Table(w, QStringLiteral("1122"));
        QVERIFY(receivables != nullptr);
        // The closing balance can be checked by hand: 39300 + 1234.56 - 15000 = 25534.56. Vouchers
        // 3 and 2 share a row because debits and credits fill the rows separately.
        QCOMPARE(Rows(receivables), QStringList({QStringLiteral("|") + receivables->Cells(1, 0) +
                                                     u'|' + receivables->Cells(2, 0) + u'|',
                                                 "月初|39300||", "#3|1234.56|15000|#2",
                                                 "月计|1234.56|15000|", "月末|25534.56||"}));
        // 2221 shows a table per side; the sales tax line only on the credit one.
        const TAccountGridWidget* taxDebit = Table(w, QStringLiteral("2221"), 0);
        const TAccountGridWidget* taxCredit = Table(w, QStringLiteral("2221"), 1);
        QVERIFY(taxDebit != nullptr && taxCredit != nullptr);
        // Voucher 3 has to be missing from the debit table and to appear once in the credit table,
        // which shows that the side of the leaf picks the table.
        QCOMPARE(Rows(taxDebit).filter(QStringLiteral("#3")).size(), 0);
        QCOMPARE(Rows(taxCredit).filter(QStringLiteral("|142.03|#3")).size(), 1);
        // Row 1 follows the title. A credit account has its opening in the third cell, hence the
        // two bars before 1300.
        QCOMPARE(Rows(taxCredit)[1], QStringLiteral("月初||1300|"));

        // A content switch rebuilds from what was read: 年初 joins every table.
        const int rowsBefore = receivables->RowCount();
        w.chkNC->click();
        QCOMPARE(Table(w, QStringLiteral("1122"))->RowCount(), rowsBefore + 1);
        QCOMPARE(Table(w, QStringLiteral("1122"))->Cells(0, 1), QStringLiteral("年初"));
        // All switches off: title rows only.
        for (QCheckBox* box : {w.chkNC, w.chkYC, w.chkYM, w.chkYJ, w.chkPZ}) {
            box->click();
        }
        for (const TAccountGridWidget* g : w.TGrids) {
            QCOMPARE(g->RowCount(), 1);
        }
    }

    // At the designed 1000 pixels the whole top panel shows: every group, 导出 the last, inside
    // the panel, and the panel inside the window's view.
    void theTopPanelFitsTheWindow() {
        TfrmScT_show w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        const int view = w.scrArea->viewport()->width();
        QVERIFY2(w.pnl_set->width() <= view,
                 qPrintable(QStringLiteral("%1 > %2").arg(w.pnl_set->width()).arg(view)));
        // A group's geometry is given in its parent's coordinates, which is why it can be compared
        // with the panel's contents rectangle.
        for (QWidget* group : w.pnl_set->findChildren<QGroupBox*>()) {
            QVERIFY2(w.pnl_set->contentsRect().contains(group->geometry()),
                     qPrintable(group->objectName()));
        }
        // The button's position is translated into the viewport's coordinates first; its own
        // geometry would be relative to its parent.
        const QRect button(w.btnToXLS->mapTo(w.scrArea->viewport(), QPoint(0, 0)),
                           w.btnToXLS->size());
        QVERIFY(w.scrArea->viewport()->rect().contains(button));
    }

    void layoutFollowsZoomCountAndAlignment() {
        TfrmScT_show w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Load(w, QStringLiteral("2023"), QStringLiteral("12"));
        const int fitted = w.TLayout.perRow;
        // 10 is the left margin and 300 the four base columns of 280 plus the gap of 20. A
        // viewport 980 wide gives 970 / 300 = 3.
        QCOMPARE(fitted, (w.scrArea->viewport()->width() - 10) / 300);
        // 40 + 100 + 100 + 40 for the columns and 3 more.
        QCOMPARE(w.TGrids[0]->width(), 283);
        QCOMPARE(w.TGrids[0]->pos(), QPoint(10, w.pnl_set->height() + 10));
        TestSupport::SaveScreenshot(&w, QStringLiteral("t-accounts-packed"));
        // Zoom 150 re-lays the same tables.
        TAccountGridWidget* first = w.TGrids[0];
        w.edtZoom->setText(QStringLiteral("150"));
        // The same pointer shows that a zoom change moves and resizes the existing grids instead
        // of building new ones.
        QCOMPARE(w.TGrids[0], first);
        QCOMPARE(first->width(), 60 + 150 + 150 + 60 + 3);
        QCOMPARE(first->height(), first->RowCount() * 30);
        // 9 points at 150 percent are 13.5, rounded up to 14; a row grows from 20 to 30 pixels in
        // the same way.
        QCOMPARE(first->font().pointSize(), 14);
        // A zoom out of range re-lays nothing and is refused on leaving.
        w.edtZoom->setText(QStringLiteral("400"));
        // 423 is still the width from zoom 150: typing a value beyond 300 leaves the layout alone
        // until the field is left.
        QCOMPARE(first->width(), 423);
        MessageRecorder messages;
        Leave(w.edtZoom);
        QCOMPARE(messages.LastText(), QStringLiteral("[缩放百分比]越界，应在：[5]与[300]之间！"));
        // The focus may come back only after further events have run, so the check repeats until
        // it holds or the time is up.
        QTRY_COMPARE_WITH_TIMEOUT(w.focusWidget(), static_cast<QWidget*>(w.edtZoom),
                                  TestSupport::kHangMs);
        // Back to 100, since the checks below count on the unscaled gap of 20.
        w.edtZoom->setText(QStringLiteral("100"));
        // Two tables per row, aligned: the second row starts below the taller of the first.
        w.chkKms2Scr->click();
        QVERIFY(w.edtKMs->isEnabled());
        w.edtKMs->setText(QStringLiteral("2"));
        w.chkKmHSame->click();
        QCOMPARE(w.TLayout.perRow, 2);
        const int top0 = w.TGrids[0]->y();
        QCOMPARE(w.TGrids[1]->y(), top0);
        // The vertical gap of 20 follows the taller of the first two tables; packed placement
        // would have started below the shorter one.
        QCOMPARE(w.TGrids[2]->y(),
                 top0 + std::max(w.TGrids[0]->height(), w.TGrids[1]->height()) + 20);
        QCOMPARE(w.TGrids[2]->x(), 10);
        TestSupport::SaveScreenshot(&w, QStringLiteral("t-accounts-aligned"));
    }

    void usedFromTheKeyboard() {
        TfrmScT_show w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.activateWindow();
        // Keyboard focus needs an active window, and the focus checks below would fail without
        // this wait.
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.cmbZT->setFocus();
        QTest::keyClick(w.cmbZT, Qt::Key_Down);
        // The arrow key alone has to choose the set and fill TShowDbName; unlike Load, this test
        // does not call cmbZTSelect.
        QCOMPARE(w.cmbZT->currentIndex(), 0);
        QVERIFY(!w.TShowDbName.isEmpty());
        QTest::keyClick(w.cmbZT, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY));
        // The field's content is selected so that the typed digits replace it instead of being
        // added to it.
        w.edtY->selectAll();
        QTest::keyClicks(w.edtY, QStringLiteral("2023"));
        QTest::keyClick(w.edtY, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM));
        w.edtM->selectAll();
        QTest::keyClicks(w.edtM, QStringLiteral("12"));
        QTest::keyClick(w.edtM, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnOK));
        QTest::keyClick(w.btnOK, Qt::Key_Return);
        QVERIFY(!w.TGrids.empty());
        QCOMPARE(w.TShowMonth, 12);
        // Enter on a voucher number of a table opens the voucher.
        TAccountGridWidget* receivables = Table(w, QStringLiteral("1122"));
        receivables->setFocus();
        // Row 0 is the title and row 1 the month opening, so row 2 holds the vouchers; its first
        // cell is #3.
        receivables->setCurrentIndex(receivables->model()->index(2, 0));
        QString seen;
        // The handler is set up before the key is pressed, because the modal dialog holds up the
        // key click until it is closed.
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->RequestGiven().pzh;
            d->reject();
        });
        QTest::keyClick(receivables, Qt::Key_Return);
        // The request carries the number without its #.
        QCOMPARE(seen, QStringLiteral("3"));
    }

    void noDataAndChecks() {
        TfrmScT_show w;
        MessageRecorder messages;
        // The set holds vouchers of 2023 and 2024, so 2030 finds nothing. The message names the
        // set, and no grid is left.
        Load(w, QStringLiteral("2030"), QStringLiteral("5"));
        QCOMPARE(messages.LastText(), QStringLiteral("账套：测试账套\r\r本年月没有数据！请重选！"));
        QVERIFY(w.TGrids.empty());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.activateWindow();
        w.edtPzh->setText(QStringLiteral("12000"));
        Leave(w.edtPzh);
        QCOMPARE(messages.LastText(), QStringLiteral("[凭证号]越界，应在：[0]与[9999]之间！"));
        // An amount bound left empty becomes "-1".
        w.edtJE1->clear();
        Leave(w.edtJE1);
        QCOMPARE(w.edtJE1->text(), QStringLiteral("-1"));
        // A missing database.
        QFile::remove(folder_->Db());
        // Index 0 is already chosen, so setting it again signals no change; the direct call below
        // makes the window look for the database once more.
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        QCOMPARE(messages.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        // The name is emptied when the database is gone, so the window does not go on working with
        // the earlier set.
        QVERIFY(w.TShowDbName.isEmpty());
    }

    void searchesMarkCells() {
        TfrmScT_show w;
        Load(w, QStringLiteral("2023"), QStringLiteral("12"));
        w.edtPzh->setText(QStringLiteral("3"));
        w.edtJE1->setText(QStringLiteral("1000"));
        w.edtJE2->setText(QStringLiteral("5000"));
        // CellMark is called directly with the window's search values, so nothing has to be
        // painted or shown. 1234.56 lies between 1000 and 5000.
        const TAccount::Search s = w.CurrentSearch();
        QCOMPARE(TAccount::CellMark(2, 0, QStringLiteral("#3"), s), TAccount::Mark::Voucher);
        QCOMPARE(TAccount::CellMark(2, 1, QStringLiteral("1234.56"), s), TAccount::Mark::Amount);
        // A lone "-" while typing marks no amount.
        w.edtJE1->setText(QStringLiteral("-"));
        QCOMPARE(TAccount::CellMark(2, 1, QStringLiteral("1234.56"), w.CurrentSearch()),
                 TAccount::Mark::None);
    }

    void doubleClickOpensTheVoucherOfTheMonthShown() {
        TfrmScT_show w;
        Load(w, QStringLiteral("2023"), QStringLiteral("12"));
        // The year typed after loading does not change the voucher opened.
        w.edtY->setText(QStringLiteral("2024"));
        TAccountGridWidget* receivables = Table(w, QStringLiteral("1122"));
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            const DspPzRequest& r = d->RequestGiven();
            // The parts are joined into one text, so a single comparison covers the set, the year,
            // the month and the voucher.
            seen = d->lblZtmc->text() + u'|' + r.year + u'|' + r.month + u'|' + r.pzh;
            d->reject();
        });
        // The last cell of the voucher row holds #2, the credit side's voucher, whereas the first
        // cell would give 3. The year expected is 2023, the one loaded, not the 2024 typed since.
        receivables->setCurrentIndex(receivables->model()->index(2, 3));
        w.TGridDblClick(receivables);
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|2023|12|2"));
        // An amount opens nothing.
        receivables->setCurrentIndex(receivables->model()->index(2, 1));
        w.TGridDblClick(receivables);
    }

    void exportWritesTheWorkbook() {
        TfrmScT_show w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Load(w, QStringLiteral("2023"), QStringLiteral("12"));
        MessageRecorder messages;
        // The system's own data folder is refused with a message before the export to a scratch
        // folder is tried.
        QVERIFY(!w.ExportTAccountsTo(SysDataDir));
        QCOMPARE(messages.LastText(), QStringLiteral("请不要将数据导到本系统所在的文件夹！"));
        TestSupport::ScratchDir out;
        // An older file of that name is replaced.
        const QString path = out.Path() + QStringLiteral("测试账套2023年12月_丁字账.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        // The old file is closed before the export, so that its three bytes are on disk and no
        // open handle stands in the way of replacing it.
        old.close();
        QVERIFY(w.ExportTAccountsTo(out.Path()));
        QCOMPARE(messages.LastText(), QStringLiteral("导出完毕！"));
        QVERIFY(w.lblLoading->isHidden());
        // Three bytes were there before, so a size above 1000 shows that the workbook took the old
        // file's place.
        QVERIFY(QFileInfo(path).size() > 1000);
    }
};

TAVRIX_QTEST(MyScT_showTest)
#include "MyScT_showTest.moc"
