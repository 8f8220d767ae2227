// The twelve-month table window on the shared test account set (started 2023/4, bookkeeping
// month 2024/3, vouchers of 2023 and 2024), by its components.

#include "analysis/twelvemonths/MySc12M.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "analysis/AnalysisCommands.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

using namespace Sc12M;

namespace {

void ChooseSet(TfrmSc12M& w, const QString& y = QStringLiteral("2024"),
               const QString& m = QStringLiteral("3")) {
    QCOMPARE(w.cmbZT->count(), 1);
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
    w.edtY->setText(y);
    w.edtM->setText(m);
}

// Runs a table of row kind `kind` (levels: all).
void RunKind(TfrmSc12M& w, int kind, bool monthly = false, int periodType = 0) {
    w.rdoGrpKj_Fz->ClickItem(kind);
    w.rdoGrpY_M->SetItemIndex(monthly ? 1 : 0);
    w.rdoGrp12LX->SetItemIndex(periodType);
    if (kind == kItems) {
        for (int i = 0; i < w.chkLstKjkm1->count(); ++i) {
            w.chkLstKjkm1->item(i)->setCheckState(Qt::Checked);
        }
    }
    w.btnYes->click();
}

bool ColumnShown(const TfrmSc12M& w, int col) {
    return w.StringGrid1->ColWidths(col) > 10;
}

}  // namespace

class MySc12MTest : public QObject {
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
        TfrmSc12M w;
        QCOMPARE(w.lblTitle->text(), QStringLiteral("12个月科目数据表"));
        QCOMPARE(w.lblTitle->font().family(), QStringLiteral("楷体_GB2312"));
        QVERIFY(w.width() >= 972 && w.height() >= 666);
        QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("输入条件"));
        QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("输出结果"));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        QCOMPARE(w.edtY->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM->text(), QString::number(QDate::currentDate().month()));
        QCOMPARE(w.rdoGrp12LX->ItemIndex(), 0);
        QCOMPARE(w.rdoGrpY_M->ItemIndex(), 0);
        QCOMPARE(w.rdoGrpKj_Fz->ItemIndex(), -1);
        QCOMPARE(w.rdoGrpKj_Fz0->ItemIndex(), 4);
        QCOMPARE(w.rdoGrpKj_Fz2->ItemIndex(), 4);
        for (QWidget* hidden :
             {static_cast<QWidget*>(w.rdoGrpKj_Fz0), static_cast<QWidget*>(w.rdoGrpKj_Fz2),
              static_cast<QWidget*>(w.chkLstKjkm1), static_cast<QWidget*>(w.memKj_Fz),
              static_cast<QWidget*>(w.lstKj_Fz)}) {
            QVERIFY(hidden->isHidden());
        }
        QCOMPARE(w.btnYes->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnNO->text(), QStringLiteral("退出"));
        QCOMPARE(w.btnToXls->text(), QStringLiteral("导出到 Excel"));
        for (QCheckBox* b : {w.chkQcYe, w.chkJF, w.chkDF, w.chkQmYe, w.chkSL, w.chkDJ, w.chkJE}) {
            QVERIFY(b->isChecked());
        }
        QVERIFY(!w.chkLockLeft->isChecked());
        QCOMPARE(w.StringGrid1->ColCount(), 151);
        QCOMPARE(w.prgBar1->maximum(), 22);
        // The kinds' choosers and the memo.
        w.rdoGrpKj_Fz->ClickItem(kItems);
        QVERIFY(!w.chkLstKjkm1->isHidden());
        QVERIFY(w.rdoGrpKj_Fz0->isHidden());
        QCOMPARE(w.memKj_Fz->toPlainText().split(u'\n').size(), 7);
        w.rdoGrpKj_Fz->ClickItem(kPairs);
        QVERIFY(!w.rdoGrpKj_Fz2->isHidden());
        QVERIFY(w.chkLstKjkm1->isHidden());
        QCOMPARE(w.memKj_Fz->toPlainText(), QString());
    }

    void setChoiceAndChecks() {
        TfrmSc12M w;
        MessageRecorder messages;
        w.btnYes->click();
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个账套！"));
        ChooseSet(w);
        QCOMPARE(w.lblBegin_JzYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(w.Sc12MYear, 2024);
        QVERIFY(w.chkLstKjkm1->count() > 0);
        QVERIFY(w.chkLstKjkm1->item(0)->text().contains(QStringLiteral("【")));
        // In their order.
        w.btnYes->click();
        QCOMPARE(messages.LastText(), QStringLiteral("请选择科目组合类别！"));
        w.edtM->setText(QStringLiteral("3"));
        w.edtY->setText(QStringLiteral("2023"));
        w.btnYes->click();
        QCOMPARE(messages.LastText(), QStringLiteral("时间不要早于启用年月！"));
        w.edtM->setText(QStringLiteral("4"));
        w.rdoGrpKj_Fz->ClickItem(kItems);
        w.btnYes->click();
        QCOMPARE(messages.LastText(), QStringLiteral("请勾择科目！"));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        // Retyping the year: no error, the year kept until a whole number stands there.
        w.edtY->setText(QString());
        QCOMPARE(w.Sc12MYear, 2023);
        w.edtY->setText(QStringLiteral("20x"));
        QCOMPARE(w.Sc12MYear, 2023);
        w.edtY->setText(QStringLiteral("2024"));
        QCOMPARE(w.Sc12MYear, 2024);
        // A month outside 1 to 12 is refused by its check, the focus kept there.
        w.edtM->setText(QStringLiteral("13"));
        messages.Clear();
        w.btnYes->click();
        QVERIFY(messages.LastText().contains(QStringLiteral("越界")));
    }

    void missingDatabase() {
        QVERIFY(QFile::remove(folder_->Db()));
        TfrmSc12M w;
        MessageRecorder messages;
        ChooseSet(w);
        QCOMPARE(messages.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        QVERIFY(w.Sc12MDbName.isEmpty());
        w.rdoGrpKj_Fz->ClickItem(kAccounts);
        w.btnYes->click();
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个账套！"));
    }

    void accountsOnlyShowAmounts() {
        TfrmSc12M w;
        MessageRecorder messages;
        ChooseSet(w, QStringLiteral("2023"), QStringLiteral("12"));
        RunKind(w, kAccounts);
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        QCOMPARE(w.prgBar1->value(), 22);
        const BookGridWidget* g = w.StringGrid1;
        QVERIFY(g->RowCount() > 6);
        QCOMPARE(g->Cells(4, 1), QStringLiteral("2023年1月"));
        QCOMPARE(g->Cells(FigureCol(1, kOpening, kAmount), 2), QStringLiteral("年初余额"));
        QCOMPARE(g->Cells(FigureCol(1, kClosing, kAmount), 2), QStringLiteral("月末余额"));
        QCOMPARE(g->Cells(1, 2), QStringLiteral("科目名称"));
        QCOMPARE(g->Cells(1, g->RowCount() - 1), QStringLiteral("合计"));
        // Never quantity or unit-price columns; the kind boxes hidden.
        for (int c = kFirstFigureCol; c <= kLastFigureCol; ++c) {
            QCOMPARE(ColumnShown(w, c), ColKind(c) == kAmount);
        }
        QVERIFY(w.Panel6->isHidden());
        QVERIFY(!w.chkSL->isChecked() && !w.chkDJ->isChecked());
        QVERIFY(g->IsRowHidden(3));
        // The row numbers stay beside their rows.
        QVERIFY(g->findChild<QTableView*>(QStringLiteral("frozenColumns"))->isRowHidden(2));
        for (int c : {2, 3, 148, 149, 150}) {
            QVERIFY(!ColumnShown(w, c));
        }
        // Slots before the start month (2023/4) stay empty; figures drawn "%12.2n".
        const int r = 4;
        QVERIFY(g->Cells(FigureCol(1, kClosing, kAmount), r).isEmpty());
        QVERIFY(!g->Cells(FigureCol(12, kClosing, kAmount), r).isEmpty());
        QCOMPARE(g->cellText(FigureCol(12, kClosing, kAmount), g->RowCount() - 1,
                             QStringLiteral("1234.5")),
                 QStringLiteral("    1,234.50"));
        // The export: every row, hidden columns at width 0.
        const GridData data = w.ExportData();
        QCOMPARE(data.RowCount(), g->RowCount());
        QCOMPARE(data.colWidths[148], 0);
        QCOMPARE(ExportName(QStringLiteral("测试账套")),
                 QStringLiteral("测试账套_科目12个月数据表.xls"));
        // The workbook holds the shown columns only: the row number, the name and the 48
        // amount columns.
        TestSupport::ScratchDir out;
        QVERIFY(StringGridToXls(data, ExportName(QStringLiteral("测试账套")), QString(),
                                [&out](const QString&) { return out.Path(); }));
        Xlsx::XlsxFile book;
        QString error;
        QVERIFY2(book.Open(out.Path() + QStringLiteral("测试账套_科目12个月数据表.xlsx"), &error),
                 qPrintable(error));
        const Xlsx::CellRange used = book.UsedRange(0);
        QCOMPARE(used.lastCol - used.firstCol + 1, 50);
        QStringList row2;
        for (int c = used.firstCol; c <= used.lastCol; ++c) {
            row2 << book.CellText(0, used.firstRow + 2, c);
        }
        QVERIFY2(
            row2.contains(QStringLiteral("年初余额")) && row2.contains(QStringLiteral("科目名称")),
            qPrintable(row2.join(u'|')));
    }

    // The numbers beside the rows run 1, 2, 3, ... over the rows shown, also while the kinds'
    // row is hidden.
    void rowNumbersCountTheRowsShown() {
        TfrmSc12M w;
        ChooseSet(w, QStringLiteral("2023"), QStringLiteral("12"));
        const BookGridWidget* g = w.StringGrid1;
        const auto numbers = [g] {
            QStringList shown;
            for (int r = 1; r < g->RowCount(); ++r) {
                if (!g->IsRowHidden(r)) {
                    shown << g->cellText(0, r, g->Cells(0, r));
                }
            }
            return shown;
        };
        const auto counting = [](qsizetype n) {
            QStringList expected;
            for (qsizetype i = 1; i <= n; ++i) {
                expected << QString::number(i);
            }
            return expected;
        };
        // The pair table shows row 3 until quantities and prices are both cleared.
        RunKind(w, kPairs);
        QVERIFY(!g->IsRowHidden(3));
        QCOMPARE(numbers(), counting(g->RowCount() - 1));
        w.chkSL->click();
        w.chkDJ->click();
        QVERIFY(g->IsRowHidden(3));
        QCOMPARE(numbers(), counting(g->RowCount() - 2));
        // An account table never shows it.
        RunKind(w, kAccounts);
        QVERIFY(g->IsRowHidden(3));
        const QStringList shown = numbers();
        QCOMPARE(shown.size(), g->RowCount() - 2);
        QCOMPARE(shown, counting(shown.size()));
        // The workbook keeps the rows' own numbers, row 3 included.
        QCOMPARE(w.ExportData().rows[4][0], QStringLiteral("4"));
    }

    void filtersOfThePairTable() {
        TfrmSc12M w;
        MessageRecorder messages;
        ChooseSet(w);
        RunKind(w, kPairs, true, 1);
        QCOMPARE(messages.Count(), 0);
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->Cells(4, 1), QStringLiteral("2023年4月"));
        QVERIFY(!w.Panel6->isHidden());
        QVERIFY(!g->IsRowHidden(3));
        QCOMPARE(g->Cells(FigureCol(1, kDebit, kPrice), 2), QStringLiteral("借方月计"));
        // Clearing 数量 and 单价 hides row 3 and moves the titles to the amount column.
        w.chkSL->click();
        w.chkDJ->click();
        QVERIFY(g->IsRowHidden(3));
        QCOMPARE(g->Cells(FigureCol(1, kDebit, kAmount), 2), QStringLiteral("借方月计"));
        QVERIFY(g->Cells(FigureCol(1, kDebit, kPrice), 2).isEmpty());
        for (int c = kFirstFigureCol; c <= kLastFigureCol; ++c) {
            QCOMPARE(ColumnShown(w, c), ColKind(c) == kAmount);
        }
        // Clearing all four groups: the message, and 月末余额 stays.
        for (QCheckBox* b : {w.chkQcYe, w.chkJF, w.chkDF, w.chkQmYe}) {
            b->click();
        }
        QCOMPARE(messages.LastText(), QStringLiteral("期初、借、贷、余额　四个至少要勾选一个！"));
        QVERIFY(w.chkQmYe->isChecked());
        QVERIFY(ColumnShown(w, FigureCol(3, kClosing, kAmount)));
        QVERIFY(!ColumnShown(w, FigureCol(3, kOpening, kAmount)));
        // The last kind cleared: its message and 金额 again.
        w.chkJE->click();
        QCOMPARE(messages.LastText(), QStringLiteral("数量、单价、金额　三个至少要勾选一个！"));
        QVERIFY(w.chkJE->isChecked());
        // The figures stay and come back.
        w.chkQcYe->click();
        QVERIFY(ColumnShown(w, FigureCol(3, kOpening, kAmount)));
        // Locking the left columns fixes four.
        w.chkLockLeft->click();
        QCOMPARE(g->FixedCols(), 4);
        w.chkLockLeft->click();
        QCOMPARE(g->FixedCols(), 1);
    }

    void headingRowsStayAndSpanTheirGroups() {
        TfrmSc12M w;
        MessageRecorder messages;
        ChooseSet(w);
        RunKind(w, kPairs, true, 1);
        QCOMPARE(messages.Count(), 0);
        w.resize(972, 666);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->FixedRows(), 3);
        // No row of column numbers above the headings: the grid, and its frozen columns, begin
        // with heading row 1.
        for (const QHeaderView* head : g->findChildren<QHeaderView*>()) {
            QVERIFY2(!head->isVisible(), qPrintable(head->parentWidget()->objectName()));
        }
        QCOMPARE(g->viewport()->y(), g->frameWidth());
        auto* frozen = g->findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->viewport()->y(), 0);
        QCOMPARE(frozen->height(), g->viewport()->height());
        auto* band = g->findChild<QTableView*>(QStringLiteral("fixedRows"));
        QVERIFY(band->isVisible());
        QCOMPARE(band->height(), 3 * 30);
        // Row 1 of the name column reaches down over row 2 and shows "科目名称"; each figure
        // group's title spans its three columns from the quantity column.
        QCOMPARE(band->rowSpan(0, kNameCol), 2);
        QCOMPARE(g->cellText(kNameCol, 1, g->Cells(kNameCol, 1)), QStringLiteral("科目名称"));
        const int debit = FigureCol(1, kDebit, kQuantity);
        QCOMPARE(band->columnSpan(1, debit), 3);
        QCOMPARE(g->cellText(debit, 2, g->Cells(debit, 2)), QStringLiteral("借方月计"));
        // The data scrolled to its end: the headings stay, the last row is in view below them.
        g->setFocus();
        g->SetCurrentCell(kNameCol, 4);
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g->Row(), g->RowCount() - 1);
        QVERIFY(g->verticalScrollBar()->value() > 0);
        QCOMPARE(band->indexAt(QPoint(g->columnViewportPosition(debit) + 5, 45)).row(), 1);
        // Back up to the first key row: it comes down to just below the headings.
        for (int r = g->RowCount() - 2; r >= 4; --r) {
            QTest::keyClick(g, Qt::Key_Up);
        }
        QCOMPARE(g->Row(), 4);
        QVERIFY(g->rowViewportPosition(3) >= band->height());
        // Clearing 数量 and 单价 hides row 3 in the band too; the title moves to 金额 and the
        // span still shows it.
        w.chkSL->click();
        w.chkDJ->click();
        QCOMPARE(band->height(), 2 * 30);
        QCOMPARE(g->cellText(debit, 2, g->Cells(debit, 2)), QStringLiteral("借方月计"));
        // Locked left columns meet the headings in the corner.
        w.chkLockLeft->click();
        auto* corner = g->findChild<QTableView*>(QStringLiteral("fixedCorner"));
        QVERIFY(corner->isVisible());
        QCOMPARE(corner->height(), 2 * 30);
    }

    void itemsTable() {
        TfrmSc12M w;
        MessageRecorder messages;
        ChooseSet(w);
        RunKind(w, kItems);
        QCOMPARE(messages.Count(), 0);
        const BookGridWidget* g = w.StringGrid1;
        QVERIFY(g->RowCount() >= 6);
        QVERIFY(!g->Cells(kItemIdCol, 4).isEmpty());
        QVERIFY(g->Cells(kCodeCol, 4).isEmpty());

        // Run again over the table shown: the grid shows the new table alone, every cell of it.
        RunKind(w, kAccounts);
        QCOMPARE(messages.Count(), 0);
        const Table& t = *w.Sc12MTable;
        QCOMPARE(g->RowCount(), t.rows);
        QCOMPARE(g->ColCount(), kColCount);
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < kColCount; ++c) {
                QCOMPARE(g->Cells(c, r), t.At(c, r));
            }
        }
        QVERIFY(g->Cells(kItemIdCol, 4).isEmpty());
        QVERIFY(!g->Cells(kCodeCol, 4).isEmpty());
        QCOMPARE(g->Cells(1, 2), QStringLiteral("科目名称"));
    }

    void keyboard() {
        TfrmSc12M w;
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        MessageRecorder messages;
        ChooseSet(w);
        // Enter moves on from the set to the year, then to the month.
        w.cmbZT->setFocus();
        QTest::keyClick(w.cmbZT, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtY);
        QTest::keyClick(w.edtY, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtM);
        // Enter on a radio button of the row kinds chooses it.
        QList<QAbstractButton*> kinds = w.rdoGrpKj_Fz->findChildren<QAbstractButton*>();
        QVERIFY(kinds.size() == 3);
        kinds[0]->setFocus();
        QTest::keyClick(kinds[0], Qt::Key_Return);
        QCOMPARE(w.rdoGrpKj_Fz->ItemIndex(), 0);
        QVERIFY(!w.rdoGrpKj_Fz0->isHidden());
        // Enter on 确定 runs the table.
        w.btnYes->setFocus();
        QTest::keyClick(w.btnYes, Qt::Key_Return);
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'|')));
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        QCOMPARE(messages.Count(), 0);
    }

    void registeredWithTheLauncher() {
        RegisterAnalysisCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmSc12M"));
        QVERIFY(entry != nullptr && entry->create && entry->chooserRows);
        std::unique_ptr<QDialog> window = entry->create({});
        QVERIFY(dynamic_cast<TfrmSc12M*>(window.get()) != nullptr);
        QCOMPARE(entry->chooserRows(*window), 1);
    }

    void screenshots() {
        TfrmSc12M w;
        MessageRecorder messages;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        w.rdoGrpKj_Fz->ClickItem(kPairs);
        TestSupport::SaveScreenshot(&w, QStringLiteral("twelve-months-conditions"));
        RunKind(w, kPairs, false, 1);
        TestSupport::SaveScreenshot(&w, QStringLiteral("twelve-months-annual"));
        RunKind(w, kPairs, true, 1);
        TestSupport::SaveScreenshot(&w, QStringLiteral("twelve-months-monthly"));
        // Scrolled down and right: the heading rows and the locked names stay.
        w.chkLockLeft->click();
        w.StringGrid1->verticalScrollBar()->setValue(6);
        w.StringGrid1->horizontalScrollBar()->setValue(500);
        TestSupport::SaveScreenshot(&w, QStringLiteral("twelve-months-scrolled"));
        w.chkLockLeft->click();
        w.PageControl1->setCurrentIndex(0);
        RunKind(w, kAccounts, false, 0);
        TestSupport::SaveScreenshot(&w, QStringLiteral("twelve-months-accounts"));
    }
};

TAVRIX_QTEST(MySc12MTest)
#include "MySc12MTest.moc"
