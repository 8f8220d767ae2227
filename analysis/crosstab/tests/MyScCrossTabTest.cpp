// The cross table window on the shared test set (December 2023), by its components.

#include "analysis/crosstab/MyScCrossTab.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/base/MessageRecorder.h"
#include "core/dialogs/MyHelp.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// December 2023 of the test set, clicked.
void Load(TfrmScCrossTab& w) {
    // The period is set before the click because a changed year or month takes effect only when
    // the set is clicked. A failed QCOMPARE returns from this helper alone, not from the test that
    // called it, so tests that need data check CrossLoadState() afterwards.
    w.edtY1->setText(QStringLiteral("2023"));
    w.edtM1->setText(QStringLiteral("12"));
    QCOMPARE(w.lstZT->count(), 1);
    w.lstZT->setCurrentRow(0);
    w.lstZTClick();
}

}  // namespace

// Each test builds its own window and drives it by its widgets or by calling the handlers
// directly, then compares the state (CrossNames, CrossGrid, CrossLoadState()) with what the grid
// and labels show. No window is shared between tests.
class MyScCrossTabTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    // Qt Test runs this before each test slot and leaves the slot out if it fails. The new folder
    // lets missingDatabase() delete the database without harm to the tests after it.
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    // The windows are locals of the test slots, so they are already destroyed when the folder
    // goes.
    void cleanup() { folder_.reset(); }

    // Every click on the set chooses it, the second click of a double click included.
    void everyClickOnTheSetChoosesIt() {
        TfrmScCrossTab w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        for (const bool secondOfDouble : {false, true}) {
            // Cleared in each round, so that the name can only come from the click that follows.
            w.CrossZtName.clear();
            UiTest::ClickEntry(w.lstZT, 0, secondOfDouble);
            QCOMPARE(w.CrossZtName, QStringLiteral("测试账套"));
        }
    }

    void componentsAndDefaults() {
        TfrmScCrossTab w;
        QCOMPARE(w.windowTitle(), QStringLiteral("会计科目与辅助科目交叉查询表"));
        // These four indexes mean 实物, 月末余额, 数量金额式 and items as columns, the same choices as a
        // default Cross::View.
        QCOMPARE(w.rdoGrpSX->ItemIndex(), 1);
        QCOMPARE(w.rdoGrpNR->ItemIndex(), 1);
        QCOMPARE(w.rdoGrpJE_SL->ItemIndex(), 1);
        QCOMPARE(w.rdoGrpKJ_FZ->ItemIndex(), 0);
        QCOMPARE(w.CrossLoadState(), 0);
        QCOMPARE(w.Panel2->text(), QStringLiteral("选择账套"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("当前帐套"));
        QCOMPARE(w.lblPanel5Note->text(), QStringLiteral("  注：更改年月后，须点击账套才生效"));
        QVERIFY(w.lblMemo->isHidden());
        QVERIFY(w.lblLoading->isHidden());
        QCOMPARE(w.lstZT->count(), 1);  // paused sets too
        QCOMPARE(w.edtY1->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM1->text(), QString::number(QDate::currentDate().month()));
        const QList<std::pair<const char*, const char*>> buttons{{"btnPrint", "预览及打印"},
                                                                 {"btnToXLS", "导出到Excel"},
                                                                 {"btnHelp", "操作说明"},
                                                                 {"btnClose", "退出"}};
        for (const auto& [name, text] : buttons) {
            // Found by object name, so each button's object name must stay equal to its member
            // name.
            auto* b = w.findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(b != nullptr, name);
            QCOMPARE(b->text(), QString::fromUtf8(text));
        }
    }

    void setKindsAndOrientation() {
        MessageRecorder messages;
        TfrmScCrossTab w;
        w.resize(1200, 700);
        Load(w);
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套(启用年月:2023.4; 记账年月:2024.3)"));
        QCOMPARE(w.CrossLoadState(), 4);
        QCOMPARE(w.CrossNames.items, QStringList{QStringLiteral("螺纹钢")});
        QCOMPARE(w.CrossGrid.Cell(3, 1), QStringLiteral("螺纹钢"));
        QCOMPARE(w.StringGrid1->Cells(1, 3), QStringLiteral("原材料  钢材"));  // the full name
        QVERIFY(!w.StringGrid1->Cells(4, 3).isEmpty());
        QVERIFY(w.lblMemo->isHidden());
        // A change of kind only picks other names out of the rows already held, so this count has
        // to stay the same.
        const size_t rowsRead = w.CrossRows.size();

        // 户头: customers as groups, without reading again
        w.rdoGrpSX->ClickItem(0);
        QCOMPARE(w.CrossRows.size(), rowsRead);
        QVERIFY(w.CrossNames.items.contains(QStringLiteral("华东公司")));
        // One group makes 2 + 3 = 5 columns, so more than 5 means at least two customers.
        QVERIFY(w.CrossGrid.ColCount() > 5);
        TestSupport::SaveScreenshot(&w, QStringLiteral("crosstab-customers"));
        // 单位: none of the kind
        w.rdoGrpSX->ClickItem(4);
        // State 2 means that rows were read but none is of this kind. The grid then falls back to
        // its three heading rows and one empty row, and lblMemo appears.
        QCOMPARE(w.CrossLoadState(), 2);
        QCOMPARE(w.StringGrid1->RowCount(), 4);
        QVERIFY(!w.lblMemo->isHidden());
        // 部门 again loads without reopening
        w.rdoGrpSX->ClickItem(3);
        QCOMPARE(w.CrossLoadState(), 4);
        QCOMPARE(w.CrossNames.items, QStringList{QStringLiteral("财务部")});

        // accounts as columns, 金额式
        w.rdoGrpSX->ClickItem(0);
        w.rdoGrpKJ_FZ->ClickItem(1);
        QCOMPARE(w.CrossGrid.Cell(1, 3), w.CrossNames.items.first());
        w.rdoGrpJE_SL->ClickItem(0);
        // Columns 2 and 3 are the first group's quantity and price. The group name normally stands
        // over the price, so in 金额式 it moves to the amount column 4 to stay visible.
        QVERIFY(w.StringGrid1->isColumnHidden(2));
        QVERIFY(w.StringGrid1->isColumnHidden(3));
        QVERIFY(!w.StringGrid1->isColumnHidden(4));
        QCOMPARE(w.StringGrid1->Cells(4, 1), w.CrossNames.accounts.first());
        // the description of a cell
        w.StringGrid1->SetCurrentCell(4, 3);
        // Account, item, caption and figure make the four parts. The account comes first in either
        // orientation, and split() keeps an empty part, so an empty figure would still count.
        QCOMPARE(w.Panel4->text().split(QStringLiteral("－－")).size(), 4);
        QVERIFY(w.Panel4->text().startsWith(w.CrossNames.accounts.first() + QStringLiteral("－－") +
                                            w.CrossNames.items.first()));
        TestSupport::SaveScreenshot(&w, QStringLiteral("crosstab-accounts-as-columns"));
    }

    void groupMenuAndContent() {
        TfrmScCrossTab w;
        Load(w);
        QCOMPARE(w.CrossLoadState(), 4);
        // The call returns with the menu still open for use, so the test can trigger its actions
        // directly. Any column of a group will do: column 2 is the quantity, and the switch shows
        // in the amount caption in column 4.
        QMenu* menu = w.OpenGroupMenu(2, 2, QPoint());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 6);
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("将本组切换为：本月借方月计数据"));
        QCOMPARE(menu->property("Tag").toInt(), 2);
        menu->actions().at(0)->trigger();  // 年初余额
        QCOMPARE(w.CrossGrid.Cell(4, 2), QStringLiteral("年初余额金额"));
        // rdoGrpNR gives every group its content again
        w.rdoGrpNR->ClickItem(1);
        QCOMPARE(w.CrossGrid.Cell(4, 2), QStringLiteral("月末余额金额"));
        QVERIFY(w.OpenGroupMenu(1, 2, QPoint()) == nullptr);  // the names column
        QVERIFY(w.OpenGroupMenu(3, 3, QPoint()) == nullptr);  // a data row
    }

    void leavingThePeriodEmptiesTheGrid() {
        TfrmScCrossTab w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.activateWindow();
        // Focus events reach only an active window, and the steps below depend on a field being
        // left.
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        Load(w);
        QCOMPARE(w.CrossLoadState(), 4);
        // The month goes from 12 to 11 and the figures are dropped at once, so the grid does not
        // show balances of another period than the fields do.
        w.UpDownM1->Step(-1);
        QCOMPARE(w.CrossLoadState(), 0);
        QCOMPARE(w.StringGrid1->RowCount(), 4);
        QCOMPARE(w.StringGrid1->Cells(1, 3), QString());
        Load(w);
        QCOMPARE(w.CrossLoadState(), 4);
        // keyboard: Enter in the year moves to the month and presses nothing; leaving empties
        MessageRecorder messages;
        w.edtY1->setFocus();
        QTest::keyClick(w.edtY1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM1));
        // The year still reads 2023: leaving the field is enough to empty the grid, even with its
        // text unchanged.
        QCOMPARE(w.CrossLoadState(), 0);
        // An export of the empty grid would have reported 没有内容！, so no message shows that Enter
        // did not reach that button.
        QCOMPARE(messages.Count(), 0);
        // Enter on the set list loads it
        w.lstZT->setFocus();
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        QCOMPARE(w.CrossLoadState(), 4);
    }

    void helpTopicAndItsWindowFreedOnClose() {
        TfrmScCrossTab w;
        w.show();
        int topic = -1;
        // Arranged before the click, because the click does not return until the modal help is
        // closed.
        UiTest::WhenModal<TfrmHelp>([&topic](TfrmHelp* help) {
            topic = help->Topic();
            help->reject();
        });
        w.btnHelp->click();
        QCOMPARE(topic, 47);
        // Closing the help keeps its window for later use; closing the cross table is what frees
        // it.
        QVERIFY(KeptHelp() != nullptr);
        w.close();
        QVERIFY(KeptHelp() == nullptr);
    }

    void missingDatabase() {
        // The set is still listed without its file, so the loss only comes out at the click: one
        // message, state 0 and an empty grid.
        QVERIFY(QFile::remove(folder_->Db()));
        MessageRecorder messages;
        TfrmScCrossTab w;
        Load(w);
        QCOMPARE(messages.Count(), 1);
        QCOMPARE(w.CrossLoadState(), 0);
        QCOMPARE(w.StringGrid1->RowCount(), 4);
        w.btnToXLSClick();
        QCOMPARE(messages.LastText(), QStringLiteral("没有内容！"));
    }

    void exportWidthLimitAndPreview() {
        BookUiTest::WorkbookDesk desk;
        MessageRecorder messages;
        TfrmScCrossTab w;
        Load(w);
        TestSupport::ScratchDir out;
        const QString folder = out.MakeDir(QStringLiteral("导出"));
        // The answer to the folder question has to be ready before the export asks for it.
        BookUiTest::WorkbookDesk::AnswerFolder(folder);
        w.btnToXLSClick();
        QCOMPARE(messages.LastText(), QStringLiteral("导出完毕！"));
        const QString file = folder + QStringLiteral("测试账套_2023年12月_科目交叉查询表.xlsx");
        Xlsx::XlsxFile book;
        QString error;
        QVERIFY2(book.Open(file, &error), qPrintable(error));
        // The sheet has the grid three rows down and one column to the right, counted from 1: row
        // 4 has the group names and row 6 is the first data row.
        QCOMPARE(book.CellText(0, 4, 3), QStringLiteral("螺纹钢"));
        QCOMPARE(book.CellText(0, 6, 2), QStringLiteral("原材料  钢材"));

        // 250 columns export, 251 do not
        GridData wide = w.CrossGrid;
        for (int cols : {250, 251}) {
            w.CrossGrid = wide;
            w.CrossGrid.colWidths.resize(static_cast<size_t>(cols), 120);
            for (QStringList& row : w.CrossGrid.rows) {
                while (row.size() < cols) {
                    row << QString();
                }
            }
            // Only the round that gets as far as the folder question is given an answer; 251
            // columns are refused with a message instead.
            if (cols == 250) {
                BookUiTest::WorkbookDesk::AnswerFolder(folder);
            }
            w.btnToXLSClick();
            QCOMPARE(messages.LastText(),
                     cols == 250 ? QStringLiteral("导出完毕！")
                                 : QStringLiteral("列数太大，无法导出！\n\n点击“会计科目作为列名”"
                                                  "切换，可减少列数。"));
        }
        // the preview has no column limit
        desk.printers.printers = QStringList{QStringLiteral("PDF")};
        const int count = messages.Count();
        // The grid still has the 251 columns of the last round, which the export has just refused.
        w.btnPrintClick();
        QCOMPARE(messages.Count(), count);
        // One file opened in the whole test: the preview opens its sheet, the exports before it
        // opened none.
        QCOMPARE(desk.shell.opened.size(), 1);
        desk.printers.printers.clear();
        w.btnPrintClick();
        QCOMPARE(messages.LastText(), QStringLiteral("需要安装打印机才能预览及打印！"));
        // The loading label must be gone after a refused preview as well as after a finished one.
        QVERIFY(w.lblLoading->isHidden());
    }
};

TAVRIX_QTEST(MyScCrossTabTest)
#include "MyScCrossTabTest.moc"
