// The multi-column ledger window on the shared test account set, by its components.

#include "books/multicolumn/MyScMx3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "books/BookCommands.h"
#include "books/multicolumn/Mx3WorkbookRequest.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

using BookUiTest::ChooseSet;
using BookUiTest::Codes;
using BookUiTest::Column;
using BookUiTest::Entries;

namespace {

// The heads of the analysis columns and whether each is shown.
QStringList AnalysisHeads(const BookGridWidget& g) {
    // Columns 0 to 9 are the fixed ones, 行号 to 余额, so a grid without a ledger gives an empty list.
    // The " (hidden)" mark lets one comparison check both the head text and the visibility.
    QStringList heads;
    for (int c = 10; c < g.ColCount(); ++c) {
        // Cells takes the column first and the row second, so row 0 here is the head row.
        heads << g.Cells(c, 0) + (g.isColumnHidden(c) ? QStringLiteral(" (hidden)") : QString());
    }
    return heads;
}

// The codes of the parent entries (their text, simplified, up to the first blank).
QStringList ParentCodes(const QListWidget* list) {
    // The entry "  1002          银行存款" is simplified to "1002 银行存款", and its first section is
    // "1002". One code is added for each entry, so an index in the result is also a row of the
    // list; ClickAccount relies on this.
    QStringList codes;
    for (const QString& e : Entries(list)) {
        codes << e.section(u' ', 0, 0);
    }
    return codes;
}

// Takes what the window hands to `windowClass` while it lives, giving no window.
class HandOverStandIn {
public:
    // The factory registered here captures `this`, so the object must stay in place for as long as
    // its class name is registered.
    explicit HandOverStandIn(const QString& windowClass) : class_(windowClass) {
        CommandWindowEntry entry;
        entry.create = [this](const std::any& request) -> std::unique_ptr<QDialog> {
            // The pointer form of any_cast gives null for another type instead of throwing, so a
            // request of the wrong type leaves `taken` empty and the test fails at its own check.
            if (const auto* given = std::any_cast<Mx3WorkbookRequest>(&request)) {
                taken = *given;
            }
            return nullptr;
        };
        RegisterCommandWindow(class_, std::move(entry));
    }
    // Unregistering ends the use of the captured `this`. It also leaves the class name without a
    // window again, which the placeholder check at the end of the hand-over test needs.
    ~HandOverStandIn() { UnregisterCommandWindow(class_); }
    // A copy would unregister the class name in its own destructor while the factory still pointed
    // to the first object.
    HandOverStandIn(const HandOverStandIn&) = delete;
    HandOverStandIn& operator=(const HandOverStandIn&) = delete;

    // Empty until a Mx3WorkbookRequest arrives; a later request replaces an earlier one.
    std::optional<Mx3WorkbookRequest> taken;

private:
    QString class_;
};

}  // namespace

// Qt Test runs init before and cleanup after each test slot, so a test may delete vouchers or the
// whole database without touching the next one. Some steps are real clicks and keys, others call
// the window's handlers directly, which works without showing the window.
class MyScMx3Test : public QObject {
    Q_OBJECT

private:
    // The windows are locals of the test slots and are gone before cleanup drops this folder.
    std::unique_ptr<BookUiTest::Folder> folder_;

    // Selects the entry and then calls the click handler itself, so no mouse event or visible
    // window is needed. An unknown code gives index -1 and fails here, but QVERIFY2 returns only
    // from this helper; the calling test goes on to its next line.
    void ClickAccount(TfrmScMx3& w, const QString& code) {
        const int i = static_cast<int>(ParentCodes(w.chkLstKjdm).indexOf(code));
        QVERIFY2(i >= 0, qPrintable(code));
        w.chkLstKjdm->setCurrentRow(i);
        w.chkLstKjdmClick();
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void choosingTheSetListsTheParentAccounts() {
        TfrmScMx3 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("多栏明细账"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("多栏明细账"));
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        QCOMPARE(w.rdoFX->ItemIndex(), 2);  // 双方
        QCOMPARE(w.rdoSort->ItemIndex(), 0);
        QCOMPARE(w.lblLoading->text(), QStringLiteral("正在装载数据，请稍候......"));
        // The window is not shown in this test, so isVisible would be false for every child.
        // isVisibleTo asks whether the label would be seen if the window were.
        QVERIFY(!w.lblLoading->isVisibleTo(&w));
        ChooseSet(w);
        QCOMPARE(w.lblBeginYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
        QCOMPARE(ParentCodes(w.chkLstKjdm),
                 (QStringList{"1002", "1002002", "1403", "2221", "2221001", "5001", "6602"}));
        // The level 1 entry has 2 blanks, then 1002 filled with 10 blanks to 14 characters; the
        // level 2 entry has 4 blanks, then 1002002 filled with 7.
        QCOMPARE(w.chkLstKjdm->item(0)->text(), QStringLiteral("  1002          银行存款"));
        QCOMPARE(w.chkLstKjdm->item(1)->text(), QStringLiteral("    1002002       外币存款"));
        // Only the fixed columns are there; the analysis columns come with an account.
        QCOMPARE(w.StringGrid1->ColCount(), 10);
        QCOMPARE(w.StringGrid1->Rows(0).join(u','),
                 QStringLiteral("行号,年,月,日,凭证号,附件数,摘要,借方,贷方,余额"));
        // Leaving the bookkeeping year put in by the choice changes nothing.
        w.PeriodLeft(0);
        QVERIFY(!w.lblNOData->isVisibleTo(&w));
    }

    void clickingAParentShowsItsLedger() {
        TfrmScMx3 w;
        ChooseSet(w);
        // The choice of the set put in 2024. The start year 2023 is typed instead because its
        // ledger begins with an opening row.
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("  1002          银行存款"));
        QCOMPARE(w.lblYeFx->text(), QStringLiteral("余额方向：借方"));
        BookGridWidget* g = w.StringGrid1;
        // 10 fixed columns and 2 sub-accounts on 2 sides: 10 + 2 * 2 = 14.
        QCOMPARE(g->ColCount(), 14);
        QCOMPARE(AnalysisHeads(*g),
                 (QStringList{"工商银行_j", "外币存款_j", "工商银行_d", "外币存款_d"}));
        // 15 ledger rows and the head row, so grid row r shows ledger row r - 1.
        QCOMPARE(g->RowCount(), 16);
        QCOMPARE(Column(g, 6).mid(0, 5),
                 (QStringList{"上月结转", "提取现金", "收到货款", "月    计", "累    计"}));
        // Plain figures, drawn "%12.2n" from 借方 on.
        QCOMPARE(g->Cells(7, 1), QStringLiteral("57000"));
        // "57,000.00" has 9 characters and is filled with 3 blanks to the width of 12. The stored
        // cell text stays "57000".
        QCOMPARE(g->cellText(7, 1, g->Cells(7, 1)), QStringLiteral("   57,000.00"));
        QCOMPARE(g->cellText(13, 1, g->Cells(13, 1)), QStringLiteral("        0.00"));
        // The balance runs on from the opening row of a debit-side account: 195000 - 1000 =
        // 194000, then 194000 + 5000 = 199000.
        QCOMPARE(Column(g, 9).mid(0, 3), (QStringList{"195000", "194000", "199000"}));
        QVERIFY(!w.lblNOData->isVisibleTo(&w));
        QVERIFY(!w.lblLoading->isVisibleTo(&w));
        // 应交税费 lies on the credit side.
        ClickAccount(w, QStringLiteral("2221"));
        QCOMPARE(w.lblYeFx->text(), QStringLiteral("余额方向：贷方"));
        // 2221 has a single sub-account, so the grid goes from 14 columns back to 12 and nothing
        // of 1002 may remain.
        QCOMPARE(AnalysisHeads(*g), (QStringList{"应交增值税_j", "应交增值税_d"}));
        // A changed month empties the grid until an account is clicked again.
        w.edtM1->setText(QStringLiteral("6"));
        // The argument names the field left: 0 for the year, 1 for the first month, 2 for the
        // last. setText moves no focus, so the leaving is reported by hand.
        w.PeriodLeft(1);
        // An emptied grid keeps the head row and one blank row that still carries its row number,
        // so 2 is the row count of "nothing shown" throughout these tests.
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->Cells(0, 1), QStringLiteral("1"));
    }

    void debitDirectionHidesTheCreditGroupAndStripsJ() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        BookGridWidget* g = w.StringGrid1;
        // Column 11 is the debit column of 外币存款. Its texts are kept to compare after each change
        // of direction.
        const QStringList shown = Column(g, 11);
        // Re-laying reads nothing: the vouchers gone from the set change nothing shown.
        folder_->Exec(QStringLiteral("DELETE FROM pzGL"));
        struct Case {
            int index;
            QStringList heads;
        };
        // The side shown alone drops its suffix, while the hidden side keeps its own. The last
        // case starts from the credit view, so it proves that hidden columns and suffixes both
        // come back.
        const Case cases[] = {
            {0, {"工商银行", "外币存款", "工商银行_d (hidden)", "外币存款_d (hidden)"}},
            {1, {"工商银行_j (hidden)", "外币存款_j (hidden)", "工商银行", "外币存款"}},
            {2, {"工商银行_j", "外币存款_j", "工商银行_d", "外币存款_d"}},
        };
        for (const Case& c : cases) {
            w.rdoFX->ClickItem(c.index);
            QCOMPARE(AnalysisHeads(*g), c.heads);
            // This also holds for index 1, where column 11 is hidden: hiding a column does not
            // clear its cells.
            QCOMPARE(Column(g, 11), shown);
        }
        // Without a ledger shown the choice changes nothing.
        TfrmScMx3 empty;
        empty.rdoFX->ClickItem(0);
        QCOMPARE(empty.StringGrid1->ColCount(), 10);
    }

    void nameOrderRebuildsFromTheLedgerRead() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("6602"));
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(AnalysisHeads(*g), (QStringList{"折旧费_j", "办公费_j", "折旧费_d", "办公费_d"}));
        // Column leaves out the head row, hence the + 1 to reach the grid row. If the summary were
        // missing, row would be 0 and the next check would meet a head instead of 500.
        const int row = static_cast<int>(Column(g, 6).indexOf(QStringLiteral("支付办公费"))) + 1;
        QCOMPARE(g->Cells(11, row), QStringLiteral("500"));
        // By name (pinyin): 办公费 before 折旧费, its figures moving with it.
        w.rdoSort->ClickItem(1);
        QCOMPARE(AnalysisHeads(*g), (QStringList{"办公费_j", "折旧费_j", "办公费_d", "折旧费_d"}));
        // The sort moves columns and not rows, so the same row is read again: the 500 has gone
        // from column 11 to column 10.
        QCOMPARE(g->Cells(10, row), QStringLiteral("500"));
        // This voucher has no share in 折旧费, which now holds column 11, so its cell is empty rather
        // than "0".
        QCOMPARE(g->Cells(11, row), QString());
        // An account clicked takes the order chosen.
        ClickAccount(w, QStringLiteral("1002"));
        // Going through 1002 first puts another ledger into the grid, so the order seen for 6602
        // is not just left over from before.
        ClickAccount(w, QStringLiteral("6602"));
        QCOMPARE(AnalysisHeads(*g).first(), QStringLiteral("办公费_j"));
        // Back to the codes: rebuilt from the ledger read, for the months typed now.
        folder_->Exec(QStringLiteral("DELETE FROM pzGL"));
        w.edtM1->setText(QStringLiteral("6"));
        w.edtM2->setText(QStringLiteral("6"));
        w.PeriodLeft(1);
        w.PeriodLeft(2);
        // Leaving the changed months emptied the grid. The click on the sort order below must fill
        // it again from memory, since pzGL has no rows left.
        QCOMPARE(g->RowCount(), 2);
        w.rdoSort->ClickItem(0);
        const QStringList months = Column(g, 2);
        // Totals and cumulative rows carry their month too, so the set holds "6" alone only if
        // every row shown belongs to June.
        QCOMPARE(QSet<QString>(months.begin(), months.end()), QSet<QString>{QStringLiteral("6")});
        QCOMPARE(AnalysisHeads(*g).first(), QStringLiteral("折旧费_j"));
        QCOMPARE(g->Cells(11, 1), QStringLiteral("500"));
    }

    void lockToSummaryFixesTheFirstSevenColumns() {
        TfrmScMx3 w;
        ChooseSet(w);
        ClickAccount(w, QStringLiteral("1002"));
        BookGridWidget* g = w.StringGrid1;
        w.chkLockToZY->click();
        // Columns 0 to 6, from 行号 to 摘要, are fixed; 日 and 附件数 among them are hidden to save width.
        QCOMPARE(g->FixedCols(), 7);
        QVERIFY(g->isColumnHidden(3) && g->isColumnHidden(5));
        // The choice holds for the next account too.
        ClickAccount(w, QStringLiteral("6602"));
        QCOMPARE(g->FixedCols(), 7);
        w.chkLockToZY->click();
        // Unlocking leaves 行号 alone fixed and gives the two hidden columns back their widths from
        // Mx3Ledger::Widths, 30 for 日 and 40 for 附件数.
        QCOMPARE(g->FixedCols(), 1);
        QCOMPARE(g->ColWidths(3), 30);
        QCOMPARE(g->ColWidths(5), 40);
    }

    void aTickedItemShowsNothing() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.chkLstKjdm->item(0)->setCheckState(Qt::Checked);
        ClickAccount(w, QStringLiteral("1002"));
        // A click on a ticked entry does not choose an account: the panel names none and the grid
        // stays at its two rows. Unticking the same entry and clicking again loads the ledger.
        QCOMPARE(w.Panel3->text(), QStringLiteral("当前科目"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        w.chkLstKjdm->item(0)->setCheckState(Qt::Unchecked);
        ClickAccount(w, QStringLiteral("1002"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("  1002          银行存款"));
        QVERIFY(w.StringGrid1->RowCount() > 2);
    }

    void enterOnAnEntryShowsItsLedger() {
        TfrmScMx3 w;
        w.show();
        // The key press below goes to a focused list, so the window has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        w.chkLstKjdm->setFocus();
        w.chkLstKjdm->setCurrentRow(ParentCodes(w.chkLstKjdm).indexOf(QStringLiteral("6602")));
        QTest::keyClick(w.chkLstKjdm, Qt::Key_Return);
        QCOMPARE(w.Panel3->text().simplified(), QStringLiteral("6602 管理费用"));
    }

    // Escape closes the window from its grid, also after a click on a cell of its frozen
    // columns, and from its account list.
    void escapeClosesTheWindow() {
        for (const int clicked : {7, 2, -1}) {  // a scrolling column, a frozen one, none
            const bool onGrid = clicked >= 0;
            TfrmScMx3 w;
            w.show();
            // QApplication::focusWidget is only set in an active window, so being exposed would
            // not be enough here.
            QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
            ChooseSet(w);
            w.edtY1->setText(QStringLiteral("2023"));
            QTest::mouseClick(w.chkLockToZY, Qt::LeftButton);  // seven frozen columns
            // The account clicked in the list, then a cell of its ledger.
            QListWidget* list = w.chkLstKjdm;
            const int entry = static_cast<int>(ParentCodes(list).indexOf(QStringLiteral("1002")));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(entry)).center());
            // The caption tells that the ledger has come; only then is there a cell in row 2 to
            // click.
            QTRY_COMPARE_WITH_TIMEOUT(w.Panel3->text().simplified(),
                                      QStringLiteral("1002 银行存款"), TestSupport::kHangMs);
            BookGridWidget* g = w.StringGrid1;
            // The cast gives both branches of the conditional one common type; a grid pointer and
            // a list pointer have none by themselves.
            QWidget* target = onGrid ? static_cast<QWidget*>(g) : w.chkLstKjdm;
            if (onGrid) {
                // The frozen columns are drawn by a table view of their own inside the grid. A
                // click on column 2 has to go to that view's viewport, while column 7, the first
                // one after the seven frozen, belongs to the grid's.
                auto* frozen = g->findChild<QTableView*>(QStringLiteral("frozenColumns"));
                QVERIFY(frozen != nullptr && frozen->isVisible() && g->FixedCols() > 2);
                QTableView* view = clicked < g->FixedCols() ? frozen : g;
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(g->model()->index(2, clicked)).center());
                // The click must reach the grid's own current column, also when the frozen view
                // received it.
                QCOMPARE(g->Col(), clicked);
            } else {
                target->setFocus();
            }
            // After a click in the frozen view the focus has to be on the grid itself, because
            // Escape is sent there.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, TestSupport::kHangMs);
            QTest::keyClick(target, Qt::Key_Escape);
            QTRY_VERIFY2_WITH_TIMEOUT(!w.isVisible(), onGrid ? "grid" : "list",
                                      TestSupport::kHangMs);
        }
    }

    void useAndTextFilters() {
        // A parent whose only leaf is unused, and a line of 2025 under 1403.
        folder_->Exec(
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) VALUES "
                           "('1012', '其他货币资金', 'qthbzj', 'x', 1, 0, 0, 0, 0), "
                           "('1012001', '存出投资款', 'cctzk', 'x', 2, 1, 0, 0, 0)"));
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, "
            "dfJE) VALUES (2025, 1, 3, 1, 1, 0, 'x', '1403001', 4, 5, 10, 0)"));
        TfrmScMx3 w;
        ChooseSet(w);
        // The seven parents of the fixture and the added 1012: before any filter is chosen, unused
        // accounts are listed too.
        QCOMPARE(w.chkLstKjdm->count(), 8);
        struct Case {
            const char* label;
            const char* year;
            int use;  // -1: the filter text instead
            const char* text;
            QStringList codes;
        };
        // The cases share one window and their order counts: "all" comes before the text cases, so
        // these search the full list. A parent counts as used through its leaves, so the line on
        // 1403001 lists 1403 for 2025, while 1012 is missing from "ever used".
        const Case cases[] = {
            {"ever used",
             "2024",
             1,
             "",
             {"1002", "1002002", "1403", "2221", "2221001", "5001", "6602"}},
            {"used in 2025", "2025", 2, "", {"1403"}},
            {"all",
             "2025",
             0,
             "",
             {"1002", "1002002", "1012", "1403", "2221", "2221001", "5001", "6602"}},
            {"py", "2025", -1, "GLFY", {"6602"}},
            {"wb", "2025", -1, "yutx", {"2221"}},
            {"name", "2025", -1, "外币", {"1002002"}},
            {"code", "2025", -1, "1002", {"1002", "1002002"}},
        };
        for (const Case& c : cases) {
            // The year is typed before the click because use 2 looks for lines of that year.
            w.edtY1->setText(QString::fromLatin1(c.year));
            if (c.use >= 0) {
                w.rdoGrpKjkmUse->ClickItem(c.use);
                QVERIFY2(w.edtFilter_Kjkm->text().isEmpty(), c.label);
            } else {
                w.edtFilter_Kjkm->setText(QString::fromUtf8(c.text));
                w.btnFilter_Kjkm->click();
            }
            // QVERIFY2 is used instead of QCOMPARE so that a failure names its case.
            QVERIFY2(ParentCodes(w.chkLstKjdm) == c.codes, c.label);
        }
        // A use filter empties the text in force: the same text filters again afterwards.
        w.rdoGrpKjkmUse->ClickItem(1);
        // "1002" is also the text of the last case. It filters again only because the use filter
        // in between cleared it.
        w.edtFilter_Kjkm->setText(QStringLiteral("1002"));
        w.btnFilter_Kjkm->click();
        QCOMPARE(ParentCodes(w.chkLstKjdm), (QStringList{"1002", "1002002"}));
        // Unchanged text: the list stays as it is.
        w.chkLstKjdm->clear();
        // The list was emptied by hand just before, so a refill would show as a count of 2.
        w.btnFilter_Kjkm->click();
        QCOMPARE(w.chkLstKjdm->count(), 0);
    }

    void doubleClickOpensOnlyTheVoucherOfAVoucherRow() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        // In April 2023 grid rows 2 and 3 are the vouchers, between the opening row 1 and the
        // totals in rows 4 and 5.
        for (int row : {1, 4, 5}) {  // opening, month total, cumulative: nothing opens
            QCOMPARE(BookUiTest::VoucherOfDoubleClick(w, 6, row), QString());
        }
        // 2023-06 voucher 5, from an analysis column.
        QCOMPARE(BookUiTest::VoucherOfDoubleClick(w, 12, 7),
                 QStringLiteral("账套名称：测试账套|2023|6|凭证号：5|内部转账"));
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }

    void aMissingDatabaseLeavesListAndGridEmpty() {
        // The file goes after the set was created and before it is chosen, so the set can still be
        // picked and the message comes from the choice.
        QVERIFY(QFile::remove(folder_->Db()));
        TfrmScMx3 w;
        MessageRecorder recorder;
        ChooseSet(w);
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("账套所对应的数据库不存在!")});
        QCOMPARE(w.chkLstKjdm->count(), 0);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(BookUiTest::VoucherOfDoubleClick(w, 4, 1), QString());
        // The double click on the blank row must add no second message.
        QCOMPARE(recorder.Texts().size(), 1);
    }

    void monthsWithoutRowsShowTheHeadsAndOneEmptyRow() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("5"));
        w.edtM2->setText(QStringLiteral("5"));
        ClickAccount(w, QStringLiteral("1002"));
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->Cells(0, 1), QStringLiteral("1"));
        // The row number is skipped and the other cells are joined, so an empty result means that
        // each of them is empty.
        QCOMPARE(g->Rows(1).mid(1).join(QString()), QString());
        // The heads come from the sub-accounts of the ledger read, not from the rows of the chosen
        // months, so all four are there for May.
        QCOMPARE(AnalysisHeads(*g).size(), 4);
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        QCOMPARE(
            w.lblNOData->text(),
            QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击[ 不能勾选 ]科目！"));
    }

    void periodInputsAreCheckedWithTheFocusBack() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        MessageRecorder recorder;
        struct Case {
            QLineEdit* edit;
            const char* bad;
            QString message;
            const char* good;
        };
        // The order matters: "3" is a valid month by itself and fails only because the case before
        // left 4 as the first month. Each good value is put back so that the next case meets no
        // other error.
        const Case cases[] = {
            {w.edtY1, "202", QStringLiteral("年太短,请检查!"), "2024"},
            {w.edtM1, "13", QStringLiteral("[起始月]越界，应在：[1]与[12]之间！"), "4"},
            {w.edtM2, "3", QStringLiteral("[终止月]越界，应在：[4]与[12]之间！"), "12"},
        };
        for (const Case& c : cases) {
            recorder.Clear();
            c.edit->setText(QString::fromUtf8(c.bad));
            // The event is sent straight to the field, so its check runs without the focus really
            // moving to another widget.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(c.edit, &out);
            QCOMPARE(recorder.LastText(), c.message);
            // Waited for, as the focus may come back only after the event loop has run.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), c.edit, TestSupport::kHangMs);
            c.edit->setText(QString::fromUtf8(c.good));
        }
    }

    void previewAndExportHandTheLedgerOver() {
        TfrmScMx3 w;
        MessageRecorder recorder;
        // The checks come in order: without a set the message asks for a set, and with a set but
        // no account it asks for an account.
        w.btnToXLSClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套！"));
        ChooseSet(w);
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请点击选择[不是勾选]一个科目！"));
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        // The debit direction is chosen before the hand-over, so the request must carry direction
        // 0 and heads without "_j".
        w.rdoFX->ClickItem(0);
        for (const QString& windowClass : {kMx3PreviewClass, kMx3FileClass}) {
            HandOverStandIn standIn(windowClass);
            if (windowClass == kMx3PreviewClass) {
                w.btnPrint->click();
            } else {
                w.btnToXLS->click();
            }
            QVERIFY(standIn.taken);
            const Mx3WorkbookRequest& r = *standIn.taken;
            QCOMPARE(r.ztName, QStringLiteral("测试账套"));
            QCOMPARE(r.dwmc, QStringLiteral("华夏机械有限公司"));
            QCOMPARE(r.title, QStringLiteral("多栏明细账"));
            QCOMPARE(r.kmEntry, QStringLiteral("  1002          银行存款"));
            QCOMPARE(r.direction, 0);
            // Sub-accounts are counted here, not grid columns; with both sides they make the 4
            // analysis heads among the 14.
            QCOMPARE(r.colCount, 2);
            QCOMPARE(r.columnNames, (QStringList{"工商银行", "外币存款"}));
            QCOMPARE(r.heads.size(), 14);
            QCOMPARE(r.heads[10], QStringLiteral("工商银行"));
            QVERIFY(r.rows);
            // The head row is not counted. Cell takes the row first, so Cell(0, 7) below is the
            // grid's Cells(7, 1).
            QCOMPARE(r.rows->RowCount(), 15);
            // The plain texts, hidden columns included.
            QCOMPARE(r.rows->Cell(0, 7), QStringLiteral("57000"));
            // Column 12 is the credit side of 工商银行, hidden in the debit direction but still handed
            // over.
            QCOMPARE(r.rows->Cell(0, 12), QStringLiteral("30000"));
        }
        // Until the workbook windows are registered, the notice says so.
        QString notice;
        // Set up before the click, because the notice is modal and the click returns only after it
        // has been closed.
        UiTest::WhenModal<CommandPlaceholder>([&notice](CommandPlaceholder* p) {
            notice = p->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            p->accept();
        });
        w.btnToXLS->click();
        QCOMPARE(notice, CommandPlaceholder::Text(QStringLiteral("导出到Excel")));
        // A grid emptied by a changed year has nothing to hand over.
        w.edtY1->setText(QStringLiteral("2025"));
        w.PeriodLeft(0);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        w.btnPrint->click();
        QCOMPARE(recorder.LastText(),
                 QStringLiteral("没有内容！注意操作顺序：\n\n1)输入年、起止月份后；\n"
                                "2)还须再点击选择[不是勾选]一个科目"));
    }

    void previewAndExportWriteTheWorkbookWhenRegistered() {
        TfrmScMx3 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        BookUiTest::WorkbookDesk desk;
        MessageRecorder recorder;
        w.btnPrint->click();
        // The count is written as qsizetype so that both sides of QCOMPARE have the same type.
        QCOMPARE(desk.shell.opened.size(), qsizetype{1});
        const QString preview = desk.shell.opened[0];
        // The name joins the set, the title and the account entry with its blanks taken out: "
        // 1002          银行存款" becomes "1002银行存款".
        const QString name = QStringLiteral("测试账套_多栏明细账_1002银行存款.xlsx");
        QVERIFY(preview.endsWith(u'/' + name));
        TestSupport::ScratchDir out;
        BookUiTest::WorkbookDesk::AnswerFolder(out.Path());
        w.btnToXLS->click();
        // The recorder was there before the preview, so a single text also shows that the preview
        // gave no message.
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("导出完毕！")});
        QVERIFY(!w.lblLoading->isVisibleTo(&w));
        for (const QString& path : {preview, out.Path(name)}) {
            Xlsx::XlsxFile book;
            QString error;
            QVERIFY2(book.Open(path, &error), qPrintable(error));
            QCOMPARE(book.CellText(0, 3, 9), QStringLiteral("会计科目：  1002 银行存款"));
            // The direction is still 双方, whose grid head would be 工商银行_j; the sheet has the plain
            // name.
            QCOMPARE(book.CellText(0, 5, 12), QStringLiteral("工商银行"));
            // The sheet is the grid moved by 5 rows and 2 columns: grid column 6 of row 1 is sheet
            // cell (6, 8), and the head of grid column 10 is at (5, 12).
            QCOMPARE(book.CellText(0, 6, 8), w.StringGrid1->Cells(6, 1));
        }
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScMx3"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmScMx3*>(window.get()) != nullptr);
        QCOMPARE(entry->chooserRows(*window), 1);
        // The window goes before its command is unregistered, and `entry` is not used after that.
        window.reset();
        // The registry outlives this test, so the commands are taken out again for the tests that
        // follow.
        BookUiTest::UnregisterBookCommands();
    }

    // At the designed size 借方, 贷方 and 余额 are seen whole, holding a 13-digit amount.
    void theDesignedSizeShowsTheAmountsWhole() {
        TfrmScMx3 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.size(), QSize(980, 700));
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        for (int c = 7; c <= 9; ++c) {
            // the layout after the rows came, as soon as it has come
            QTRY_VERIFY2_WITH_TIMEOUT(BookUiTest::NotShownWhole(*w.StringGrid1, c).isEmpty(),
                                      qPrintable(BookUiTest::NotShownWhole(*w.StringGrid1, c)),
                                      TestSupport::kHangMs);
        }
        // Checked a second time because loading the ledger must not make the window grow to fit
        // its columns.
        QCOMPARE(w.size(), QSize(980, 700));
        TestSupport::SaveScreenshot(&w, QStringLiteral("multicolumn-ledger"));
        // The analysis columns are reached by scrolling sideways.
        QScrollBar* sideways = w.StringGrid1->horizontalScrollBar();
        // A maximum above 0 means that the columns are wider than the view, so there is something
        // to scroll to.
        QVERIFY(sideways->maximum() > 0);
        sideways->setValue(sideways->maximum());
        TestSupport::SaveScreenshot(&w, QStringLiteral("multicolumn-ledger-analysis"));
        w.rdoFX->ClickItem(0);
        // Gives the layout time to follow the hidden credit columns. The scroll range changes with
        // them, so the maximum is read anew below.
        QTest::qWait(20);
        sideways->setValue(sideways->maximum());
        TestSupport::SaveScreenshot(&w, QStringLiteral("multicolumn-ledger-debit"));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output is
// included after it.
TAVRIX_QTEST(MyScMx3Test)
#include "MyScMx3Test.moc"
