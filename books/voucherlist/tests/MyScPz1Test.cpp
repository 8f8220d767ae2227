// The voucher list window on the shared test account set, by its components.

#include "books/voucherlist/MyScPz1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "books/BookCommands.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "books/voucherlist/ScPz1Core.h"
#include "books/voucherlist/tests/ScPz1WindowTesting.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/StringGrid.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/print/VoucherPrintRequest.h"
#include "tests/support/ChildTest.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Stands in for the voucher print settings while it lives: takes the request, answers with
// `answer` and records the calls of the print job.
class PrintSettingsStandIn {
public:
    // Both callbacks capture `this`, so the object must stay at its address for as long as the
    // window is registered.
    explicit PrintSettingsStandIn(int answer) {
        CommandWindowEntry entry;
        entry.create = [this](const std::any& request) -> std::unique_ptr<QDialog> {
            // The pointer form of any_cast gives null for a request of another type instead of
            // throwing. `taken` then stays empty, and the caller's check of it fails.
            if (const auto* given = std::any_cast<VoucherPrintRequest>(&request)) {
                taken = *given;
            }
            auto dialog = std::make_unique<QDialog>();
            // The zero timer fires only once an event loop runs, so the dialog is accepted from
            // within its own modal loop and the print handler gets on without a user. With the
            // dialog as context the timer dies with it.
            QTimer::singleShot(0, dialog.get(), &QDialog::accept);
            return dialog;
        };
        // `answer` is copied into the callback, while `calls` is reached through `this`. The two
        // jobs handed back only write their names into the log, so nothing is sent to a printer.
        entry.result = [this, answer](QDialog&) -> std::any {
            VoucherPrintResult result;
            result.result = answer;
            result.printPages = [this] {
                // Both jobs write to one list, so a test can check their order as well as whether
                // they ran.
                calls << QStringLiteral("print");
                return true;
            };
            result.closeQueries = [this] { calls << QStringLiteral("close"); };
            return result;
        };
        RegisterCommandWindow(kPrintSet2Class, std::move(entry));
    }
    ~PrintSettingsStandIn() { UnregisterCommandWindow(kPrintSet2Class); }
    // A copy would leave the registered callbacks pointing at the first object, and both
    // destructors would unregister the same name.
    PrintSettingsStandIn(const PrintSettingsStandIn&) = delete;
    PrintSettingsStandIn& operator=(const PrintSettingsStandIn&) = delete;

    // Empty until the window is created with a VoucherPrintRequest, so testing it tells whether
    // the print handler got as far as asking for the settings.
    std::optional<VoucherPrintRequest> taken;
    QStringList calls;
};

}  // namespace

using namespace ScPz1Testing;

// Qt Test runs each private slot here as a test, with init before it and cleanup after it, so a
// test may rename tables, delete the database or add a set without touching the next one. Most
// tests choose a set, start a query and wait for the read to end before they look at the grid, the
// totals and the page shown. Some call the window's handlers directly; those about focus, locking
// or double clicks send real mouse and key events to a shown window.
class MyScPz1Test : public QObject {
    Q_OBJECT

private:
    // Made anew for each test. The windows are locals of the test functions, so they are gone
    // before cleanup drops the folder they read from.
    std::unique_ptr<BookUiTest::Folder> folder_;

    // A second account set "第二账套" whose database is a copy of the first, with the summary of
    // voucher 2023-04 no. 1 changed.
    void AddSecondSet() {
        QString error;
        QVERIFY2(folder_->AddSecondSet(&error), qPrintable(error));
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test function, so no test runs against a folder that
    // could not be set up.
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void opensOnTheConditions() {
        TfrmScPz1 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("凭证一览表"));
        QCOMPARE(w.size(), QSize(980, 700));
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);
        QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("    查询条件    "));
        QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("    查询结果    "));
        // No set is chosen at first even though the folder holds one, which is what the refusals
        // in the next test depend on.
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        // With no set chosen the year is today's; line by line below, choosing a set replaces it
        // with the year of that set.
        QCOMPARE(w.edtY1->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM1->text(), QStringLiteral("0"));
        QCOMPARE(w.edtM2->text(), QStringLiteral("12"));
        QVERIFY(w.chkDspALL->isChecked());
        QVERIFY(w.DBGrid1->isHidden());
        w.cmbZT->setCurrentIndex(0);
        // The handler is called by hand after the index is set, since QComboBox emits its
        // activated signal only for a choice made by the user.
        w.cmbZTSelect();
        QCOMPARE(w.lblJzYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        // The year comes from the bookkeeping month 2024.3, not from the starting month 2023.4.
        // The vouchers listed in these tests are of 2023, so tests that query must type that year
        // afterwards.
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
    }

    // Each of the four actions must give exactly one message and go no further. The query words
    // its refusal differently from the two pickers and the print button.
    void withoutASetEachActionSaysSo() {
        TfrmScPz1 w;
        MessageRecorder recorder;
        w.btnQueryClick();
        w.btnKMClick();
        w.btnFZClick();
        w.btnPrintClick();
        QCOMPARE(recorder.Texts(), (QStringList{"请先选择账套！", "请先选择一个账套！",
                                                "请先选择一个账套！", "请先选择一个账套！"}));
        QVERIFY(w.DBGrid1->isHidden());
        // A set whose database is missing: its message when chosen, then the same refusals.
        QFile::remove(folder_->Db());
        // The index does change here, yet the query below is refused as if nothing were chosen:
        // the set counts as chosen only when its database is found.
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.btnQueryClick();
        // The first four messages belong to the refusals above, so the comparison starts at the
        // fifth.
        QCOMPARE(recorder.Texts().mid(4),
                 (QStringList{"账套所对应的数据库不存在!", "请先选择账套！"}));
    }

    void thePickersFillTheNameFieldsAndACancelEmptiesThem() {
        TfrmScPz1 w;
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        QString asked;
        // The account picker, confirmed on its first account.
        UiTest::WhenModal<TfrmSelectKm2>([&asked](TfrmSelectKm2* d) {
            // The picker's shared state is read while the dialog is open, so the 0 expected below
            // is the value before confirming.
            asked = SelectKm2State().DbFile + u'|' + QString::number(SelectKm2State().Ok);
            // The rows up to FixedRows() are titles, so this index is the first account.
            d->StringGrid1->SetRow(d->StringGrid1->FixedRows());
            d->btnConfirmClick();
        });
        // The handler returns only after the picker has closed, so the callback that answers it
        // has to be armed beforehand and the result can be read straight after.
        w.btnKMClick();
        QCOMPARE(asked, QStringLiteral("cw1.mdb|0"));
        QCOMPARE(w.edtKM->text(), QStringLiteral("库存现金"));
        // The field holds a name from the confirmed pick, so an empty field afterwards can only
        // come from the cancel.
        UiTest::WhenModal<TfrmSelectKm2>([](TfrmSelectKm2* d) { d->btnCancelClick(); });
        w.btnKMClick();
        QVERIFY(w.edtKM->text().isEmpty());
        // The item picker lists every item with its kind.
        UiTest::WhenModal<TfrmSelect2>([&asked](TfrmSelect2* d) {
            // The parts are joined in a fixed order, so one comparison covers the whole request.
            // The expected text ends in "bh1||" because the kind field is bh1 and the two fields
            // after it are empty.
            asked = Select2State().Key + u'|' + Select2State().DbFile + u'|' + Select2State().Sql +
                    u'|' + Select2State().KindField + u'|' + Select2State().CodeField + u'|' +
                    Select2State().SxField;
            d->StringGrid1->SetRow(d->StringGrid1->FixedRows());
            d->btnConfirmClick();
        });
        w.btnFZClick();
        QCOMPARE(asked, QStringLiteral("other|cw1.mdb|SELECT * FROM fzkmGL_sx_all|bh1||"));
        // The expected name is taken from the picker's own current record, so the test does not
        // depend on which item comes first. The next check rules out two empty texts matching.
        QCOMPARE(w.edtFZ->text(), Select2State().qry->AsString(QStringLiteral("mc")));
        QVERIFY(!w.edtFZ->text().isEmpty());
        UiTest::WhenModal<TfrmSelect2>([](TfrmSelect2* d) { d->btnCancelClick(); });
        w.btnFZClick();
        QVERIFY(w.edtFZ->text().isEmpty());
        // Closing is enough to free the pickers; the window object itself still exists when they
        // are checked.
        w.close();
        QVERIFY(KeptSelectKm2() == nullptr && KeptSelect2() == nullptr);  // freed with the window
    }

    void theQueryListsTheLinesWithTheirTotals() {
        TfrmScPz1 w;
        Query(w);
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet2);
        QVERIFY(!w.DBGrid1->isHidden());
        // Row 0 of the grid holds the titles, so 37 lines make 38 rows, and the record count in
        // the totals is one less than RowCount().
        QCOMPARE(w.DBGrid1->RowCount(), 38);
        QCOMPARE(w.lblTotals->text(), QStringLiteral("●记 录 数：37    ●借方合计：105500.56     "
                                                     "●贷方合计：105500.56"));
        // Cells takes the column first and then the row, so this is column 5 of the first line.
        QCOMPARE(w.DBGrid1->Cells(5, 1), QStringLiteral("提取现金"));
        QCOMPARE(w.DBGrid1->Cells(7, 1), QStringLiteral("库存现金"));
        QCOMPARE(w.DBGrid1->Cells(9, 1), QStringLiteral("1000"));
        QCOMPARE(w.DBGrid1->Cells(9, 0), QStringLiteral("借方金额"));
        QCOMPARE(w.DBGrid1->verticalHeader()->defaultSectionSize(), 30);
        QCOMPARE(w.DBGrid1->horizontalHeader()->height(), 30);
        // Columns 17 to 29 are loaded with the lines but stay out of sight.
        for (int c = 17; c < 30; ++c) {
            QVERIFY(w.DBGrid1->isColumnHidden(c));
        }
        // 显示数量或外币数据 shows and hides columns 13 to 16.
        QVERIFY(!w.DBGrid1->isColumnHidden(13));
        // The box is checked when the window opens, so the first click hides the four columns and
        // the second brings them back.
        w.chkDspALL->click();
        for (int c = 13; c <= 16; ++c) {
            QVERIFY(w.DBGrid1->isColumnHidden(c));
        }
        w.chkDspALL->click();
        QVERIFY(!w.DBGrid1->isColumnHidden(16));
        // A debit bound of 100 in April.
        w.edtJF1->setText(QStringLiteral("100"));
        Query(w, QStringLiteral("4"), QStringLiteral("4"));
        // Months 4 to 4 with 100 as the lower debit bound leave six lines, in the order of the
        // query. Lines without a debit drop out, since 0 is below the bound.
        QCOMPARE(Column(w.DBGrid1, 9),
                 (QStringList{"1000", "11300", "8200", "1066", "5000", "5000"}));
    }

    // A figure that is no number, typed in a bound and then 查询 clicked, is refused with the
    // program's message for it and the keyboard put in its field; the list shown stays, with the
    // totals of its lines.
    void aFigureThatIsNoNumberIsRefusedAndTheListStays() {
        TfrmScPz1 w;
        w.show();
        // Focus is checked further down, and a widget gets the keyboard focus only in an active
        // window.
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        Query(w);
        const QString totals = w.lblTotals->text();
        const QStringList summaries = Column(w.DBGrid1, 5);
        // Makes sure the list is full before the refusals, so that an unchanged list means
        // something.
        QCOMPARE(summaries.size(), 37);
        // Each text is only a sign or a sign with a point, the beginning of a figure. Both debit
        // fields share one message and both credit fields the other, so the field that gets the
        // focus is what tells the two apart.
        const struct {
            QLineEdit* field;
            const char* typed;
            const char* message;
        } cases[] = {
            {w.edtJF1, "-", "借方金额为非法数值,请检查!"},
            {w.edtJF2, "+", "借方金额为非法数值,请检查!"},
            {w.edtDF1, "-.", "贷方金额为非法数值,请检查!"},
            {w.edtDF2, "-", "贷方金额为非法数值,请检查!"},
        };
        for (const auto& c : cases) {
            // The successful query turned to the result page, and the field must be on the page
            // shown to take a click.
            w.PageControl1->setCurrentWidget(w.TabSheet1);
            MessageRecorder messages;
            QTest::mouseClick(c.field, Qt::LeftButton);
            QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
            // Shows that the field itself lets the text in, so the refusal below comes from the
            // query and not from a filter on typing.
            QCOMPARE(c.field->text(), QString::fromLatin1(c.typed));
            QTest::mouseClick(w.btnQuery, Qt::LeftButton);
            // If a read were started in spite of the bad figure, it would end here, and its effect
            // on the list would show in the checks below.
            QVERIFY(TestSupport::WaitReadsEnded());
            QCOMPARE(messages.Texts(), QStringList{QString::fromUtf8(c.message)});
            // The focus may arrive through the event loop after the click returns, so it is waited
            // for.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), c.field, TestSupport::kHangMs);
            QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);
            QVERIFY(w.ListHoldsLines());
            QCOMPARE(Column(w.DBGrid1, 5), summaries);
            QCOMPARE(w.lblTotals->text(), totals);
            // Leaves one bad figure at a time. An earlier one left standing could be refused first
            // and give its own message in the next case.
            c.field->clear();
        }
        // Once it is a number, the lines it bounds with their totals.
        QTest::mouseClick(w.edtJF1, Qt::LeftButton);
        QTest::keyClicks(w.edtJF1, QStringLiteral("-1"));
        QTest::mouseClick(w.edtDF1, Qt::LeftButton);
        QTest::keyClicks(w.edtDF1, QStringLiteral("100"));
        QTest::mouseClick(w.btnQuery, Qt::LeftButton);
        QVERIFY(TestSupport::WaitReadsEnded());
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet2);
        // The totals are worked out again from the records held and compared with the label, so
        // label and list must come from the same read.
        QCOMPARE(ScPz1::TotalsText(ScPz1::Sum(*w.qryPzList)), w.lblTotals->text());
        // The blank after the count matters: without it a count of 3 would also match a text that
        // begins with 37.
        QVERIFY(w.lblTotals->text().startsWith(QStringLiteral("●记 录 数：") +
                                               QString::number(w.qryPzList->RecordCount()) + u' '));
        // The bounds must take away some lines but not all, otherwise the query would prove
        // nothing about them.
        QVERIFY(w.qryPzList->RecordCount() < 37 && w.qryPzList->RecordCount() > 0);
    }

    // A query whose read fails shows no lines, and no totals of lines no longer shown; a title
    // click whose sort fails says so, and the list stays as it was, in its order, with its
    // totals.  Each fails as another copy, which held the set's lock while the read waited, drops
    // the table of the lines before letting go.
    void aReadThatFailsLeavesNoTotalsASortThatFailsLeavesTheList() {
        // The sort is tried first because it needs a list that was read; the failed query
        // afterwards takes that list away.
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        const QString totals = w.lblTotals->text();
        const QStringList summaries = Column(w.DBGrid1, 5);
        MessageRecorder messages;
        QVERIFY(BookUiTest::WhileTheReadWaits(
            folder_->Db(),
            [&w] {
                // A header view receives its mouse events on its viewport, so the click goes there
                // and not to the header itself.
                QTest::mouseClick(w.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                                  TitlePoint(w, ScPz1::kColJfje));
            },
            [] {}, QStringLiteral("ALTER TABLE pzGL RENAME TO pzGL_away")));
        QCOMPARE(messages.Count(), 1);
        // Only the beginning is compared, since the message goes on after this sentence.
        QVERIFY2(messages.LastText().startsWith(
                     QStringLiteral("排序没有完成，凭证一览表仍按原来的顺序显示！")),
                 qPrintable(messages.LastText()));
        // The failed sort is not remembered. Otherwise the next click on the same title would
        // count as the second one and reverse the order.
        QVERIFY(w.ListSort.field.isEmpty());
        QCOMPARE(Column(w.DBGrid1, 5), summaries);
        QCOMPARE(w.lblTotals->text(), totals);
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet2);
        // The table needs its name back before the second part: the query's helper renames it once
        // more, which would fail if pzGL were still away.
        folder_->Exec(QStringLiteral("ALTER TABLE pzGL_away RENAME TO pzGL"));
        // The query.
        w.PageControl1->setCurrentWidget(w.TabSheet1);
        // Drops the message of the sort, so the count of one below is that of the query alone.
        messages.Clear();
        QVERIFY(BookUiTest::WhileTheReadWaits(
            folder_->Db(), [&w] { QTest::mouseClick(w.btnQuery, Qt::LeftButton); }, [] {},
            QStringLiteral("ALTER TABLE pzGL RENAME TO pzGL_away")));
        QCOMPARE(messages.Count(), 1);
        QVERIFY2(messages.LastText().startsWith(QStringLiteral("凭证一览表没有查询出来！")),
                 qPrintable(messages.LastText()));
        // Unlike a failed sort, a failed query leaves no list, and the window stays on the
        // conditions.
        QVERIFY(!w.ListHoldsLines());
        QVERIFY(w.lblTotals->text().isEmpty());
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);
    }

    void sortingTwiceReversesAndANewQueryRestores() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        BookGridWidget* g = w.DBGrid1;
        // Kept in the order the query gave, to be compared after three sorts by one title and one
        // by another.
        const QStringList queried = Column(g, 5);
        ClickTitle(w, 3);  // 凭证号
        QCOMPARE(g->Cells(3, 1), QStringLiteral("1"));
        // The last line is at RowCount() - 1, because the titles take row 0.
        QCOMPARE(g->Cells(3, g->RowCount() - 1), QStringLiteral("5"));
        ClickTitle(w, 3);
        QCOMPARE(g->Cells(3, 1), QStringLiteral("5"));
        QCOMPARE(g->Cells(3, g->RowCount() - 1), QStringLiteral("1"));
        // Across the months: April's voucher 5 before June's (a stable sort of the query order).
        QCOMPARE(g->Cells(1, 1) + u'/' + g->Cells(1, 4), QStringLiteral("4/6"));
        ClickTitle(w, 3);
        QCOMPARE(g->Cells(3, 1), QStringLiteral("1"));
        ClickTitle(w, 9);  // 借方金额, ascending first
        // The amounts are compared as numbers: as text, 8200 would come after 40000. The new title
        // also starts ascending, whatever the direction of the title before it.
        QCOMPARE(g->Cells(9, g->RowCount() - 1), QStringLiteral("40000"));
        w.btnQueryClick();
        QVERIFY(TestSupport::WaitReadsEnded());
        QCOMPARE(Column(g, 5), queried);
        // A new query forgets the sort as well as its order, so the next title click starts
        // ascending again.
        QVERIFY(w.ListSort.field.isEmpty());
    }

    // The export writes the whole list in the order the titles gave it.
    void theExportFollowsTheOrderShown() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        ClickTitle(w, ScPz1::kColJfje);
        ClickTitle(w, ScPz1::kColJfje);  // descending
        // In the order of the query the first debit is 1000, so 40000 here shows that the export
        // is made from a sorted list.
        QCOMPARE(w.DBGrid1->Cells(ScPz1::kColJfje, 1), QStringLiteral("40000"));
        BookUiTest::WorkbookDesk desk;
        MessageRecorder messages;
        const std::vector<QStringList> cells =
            BookUiTest::WorkbookDesk::ExportedCellsByClick(w.btnToXls);
        QCOMPARE(messages.Texts(), QStringList{kExportDoneMsg});
        QCOMPARE(static_cast<int>(cells.size()), w.DBGrid1->RowCount());  // the titles, the lines
        // Starts at row 0, so the titles are compared too. The columns looked at are the voucher
        // number, the summary and both amounts.
        for (int r = 0; r < w.DBGrid1->RowCount(); ++r) {
            for (int c : {3, 5, ScPz1::kColJfje, ScPz1::kColDfje}) {
                QCOMPARE(cells[static_cast<size_t>(r)].value(c), w.DBGrid1->Cells(c, r));
            }
        }
    }

    void colours() {
        // The change is made before the window reads the lines. It gives the test data an
        // automatic voucher with an even number; voucher 5 of April already serves for the odd
        // one.
        folder_->Exec(
            QStringLiteral("UPDATE pzGL SET IsAuto = 1 WHERE year = 2023 AND month = 6 "
                           "AND pzh = 2"));
        TfrmScPz1 w;
        Query(w);
        const struct {
            int month, pzh;
            QColor colour;
        } cases[] = {
            {4, 1, QColor(218, 248, 218)},  // an odd number
            {4, 2, QColor(255, 255, 255)},  // an even one
            {4, 5, QColor(224, 255, 255)},  // an automatic voucher of an odd number
            {6, 2, QColor(175, 235, 235)},  // and of an even one
        };
        for (const auto& c : cases) {
            const int row = RowOf(w, c.month, c.pzh);
            // Row 0 is the title row, so a voucher that was found has a row above 0.
            QVERIFY(row > 0);
            // A few columns spread over the line, as the colour belongs to the line and not to a
            // cell.
            for (int col : {0, 5, 9, 12}) {
                QCOMPARE(w.DBGrid1->cellFill(col, row), c.colour);
            }
        }
    }

    void theJournalLabelAndTheForeignTitlesFollowTheLineClicked() {
        TfrmScPz1 w;
        Query(w);
        BookGridWidget* g = w.DBGrid1;
        g->SetCurrentCell(5, RowOf(w, 4, 4, 1));
        // Setting the current cell and then calling the handler stands in for a click on that
        // line.
        w.DBGrid1MouseUp(Qt::LeftButton);
        QCOMPARE(w.lblQT1->text(),
                 QStringLiteral(
                     "日记账信息：●对方单位：华东公司  ●票据名称：转账支票  ●票据号码：ZZ001"));
        QCOMPARE(g->Cells(13, 0), QStringLiteral("借方数量"));
        g->SetCurrentCell(5, RowOf(w, 6, 2, 1));  // 1000 dollars into the USD account
        w.DBGrid1MouseUp(Qt::LeftButton);
        // A line without journal data empties the label, so nothing of the line clicked before is
        // left standing.
        QVERIFY(w.lblQT1->text().isEmpty());
        // Row 0 of columns 13 to 16 is rewritten for an account in foreign currency; the line of
        // steel further down turns the titles back to quantities.
        QCOMPARE(QStringList({g->Cells(13, 0), g->Cells(14, 0), g->Cells(15, 0), g->Cells(16, 0)}),
                 (QStringList{"借方外币", "借方汇率", "贷方外币", "贷方汇率"}));
        QCOMPARE(g->Cells(13, RowOf(w, 6, 2, 1)), QStringLiteral("1000"));
        QCOMPARE(g->Cells(14, RowOf(w, 6, 2, 1)), QStringLiteral("7.1"));
        g->SetCurrentCell(5, RowOf(w, 4, 3, 1));  // tons of steel: quantities
        w.DBGrid1MouseUp(Qt::LeftButton);
        QCOMPARE(g->Cells(13, 0), QStringLiteral("借方数量"));
        // The keyboard moving to a line does the same.
        g->SetCurrentCell(5, RowOf(w, 4, 1, 2));
        // No handler is called here: moving the current cell is enough. A part that is empty, like
        // the other party's name here, still keeps its heading in the label.
        QCOMPARE(w.lblQT1->text(),
                 QStringLiteral("日记账信息：●对方单位：  ●票据名称：现金支票  ●票据号码：XJ001"));
        // The right button copies the cell.
        MessageRecorder recorder;
        w.DBGrid1MouseUp(Qt::RightButton);
        // The cell copied is the current one, column 5 of the line moved to last, which holds the
        // summary.
        QCOMPARE(recorder.LastText(), CopyCellMessage(QStringLiteral("提取现金")));
    }

    void theTitleRowOpensNothingALineItsVoucher() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        QString seen;
        // Armed before the clicks on the titles, so a voucher opened by mistake would fill `seen`
        // and fail the check that it is empty.
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->lblZtmc->text() + u'|' + d->RequestGiven().dbName + u'|' +
                   d->RequestGiven().year + u'|' + d->RequestGiven().month + u'|' +
                   d->RequestGiven().pzh + u'|' + d->StringGrid1->Cells(1, 1);
            d->reject();
        });
        QHeaderView* titles = w.DBGrid1->horizontalHeader();
        // Ten pixels into the section keeps the click away from its left edge, where a header
        // would take it as the start of a resize.
        const QPoint title(titles->sectionViewportPosition(5) + 10, 10);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, title);
        // Gives a display opened by mistake the time to appear. The title clicks also sort, and
        // that read must end before the lines are looked at.
        QTest::qWait(50);
        QVERIFY(TestSupport::WaitReadsEnded());
        QVERIFY(seen.isEmpty());
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
        // Looked up only now, because the sort by the title has moved the lines.
        const int row = RowOf(w, 6, 3, 2);
        w.DBGrid1->SetCurrentCell(5, row);
        // The grid counts its title row as row 0 while the model holds only the lines, so grid row
        // n is model row n - 1.
        const QRect cell = w.DBGrid1->visualRect(w.DBGrid1->model()->index(row - 1, 5));
        // A double click as the platform delivers it: press, release, then the double click.
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), TestSupport::kHangMs);
        // The request names the set, the year, the month and the voucher number; the last part is
        // the first line of the voucher as displayed.
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|cw1.mdb|2023|6|3|支付办公费"));
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }

    void choosingAnotherSetKeepsTheListsSet() {
        // The set is added before the window is made, and the chooser then shows two entries.
        AddSecondSet();
        TfrmScPz1 w;
        QCOMPARE(w.cmbZT->count(), 2);
        Query(w);
        // ListSet is the set the lines were read from. It is kept apart from the chooser, which
        // moves on in the next step while the list stays.
        QCOMPARE(w.ListSet.ztName, QStringLiteral("测试账套"));
        w.cmbZT->setCurrentIndex(1);
        w.cmbZTSelect();
        QCOMPARE(w.lblJzYM->text(), QStringLiteral("[启用年月:2023.1;记账年月:2025.6]"));
        QCOMPARE(w.edtY1->text(), QStringLiteral("2025"));
        // The list stays, and so does its set: a double click opens its own voucher.
        QCOMPARE(w.DBGrid1->Cells(5, 1), QStringLiteral("提取现金"));
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            // The second set is a copy whose voucher 1 has another summary, so this text tells
            // which database the voucher came from.
            seen = d->lblZtmc->text() + u'|' + d->StringGrid1->Cells(1, 1);
            d->reject();
        });
        w.DBGrid1DblClick(1);
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|提取现金"));
        QCOMPARE(ScPz1::ExportName(w.ListSet.ztName), QStringLiteral("测试账套_凭证一览表.xls"));
        // Printing prints its own range of the set chosen.
        PrintSettingsStandIn print(0);
        // Printing goes by the chooser, not by the list: the request names cw2.mdb while the grid
        // still shows the lines of cw1.mdb.
        w.btnPrintClick();
        QVERIFY(print.taken);
        QCOMPARE(print.taken->dbName, QStringLiteral("cw2.mdb"));
        QCOMPARE(print.taken->ztName, QStringLiteral("第二账套"));
        QCOMPARE(print.taken->dwmc, QStringLiteral("第二公司"));
        // The next query reads the set chosen.
        w.edtY1->setText(QStringLiteral("2023"));
        // The year was typed again because choosing the set had filled in 2025, and the changed
        // voucher is of 2023.
        w.btnQueryClick();
        QVERIFY(TestSupport::WaitReadsEnded());
        QCOMPARE(w.DBGrid1->Cells(5, 1), QStringLiteral("第二账套的凭证"));
        QCOMPARE(w.ListSet.dbFile, QStringLiteral("cw2.mdb"));
    }

    // While the lines wait for another copy's lock, the set chooser, the conditions and the
    // buttons that read take no action (a click on the chooser chooses nothing), 退出 stays; the
    // list that comes, its double click and its workbook are all of the set it was read from.
    void whileTheLinesAreReadTheSetChooserTakesNoAction() {
        // Without a second entry the attempt to choose another set during the read would prove
        // nothing.
        AddSecondSet();
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtY1->setText(QStringLiteral("2023"));
        MessageRecorder messages;
        bool held = false;
        QVERIFY(BookUiTest::WhileTheReadWaits(
            folder_->Db(), [&w] { QTest::mouseClick(w.btnQuery, Qt::LeftButton); },
            [&] {
                // The result goes into a flag and is checked after the wait, since a failing
                // QVERIFY in here would only return from the lambda.
                held = !w.cmbZT->isEnabled() && !w.edtY1->isEnabled() && !w.edtZY->isEnabled() &&
                       !w.btnKM->isEnabled() && !w.btnQuery->isEnabled() &&
                       !w.btnPrint->isEnabled() && w.btnClose->isEnabled();
                BookUiTest::ChooseByClick(w.cmbZT, 1);
            }));
        QCOMPARE(messages.Count(), 0);
        // The click on the disabled chooser changed neither the set nor the label that goes with
        // it.
        QCOMPARE(w.cmbZT->currentText(), QStringLiteral("测试账套"));
        QCOMPARE(w.lblJzYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QVERIFY(held);
        // The controls must come back once the read has ended, otherwise the window could not
        // query again.
        QVERIFY(w.cmbZT->isEnabled() && w.edtY1->isEnabled() && w.btnQuery->isEnabled());
        QCOMPARE(w.ListSet.dbFile, QStringLiteral("cw1.mdb"));
        const int row = RowOf(w, 4, 1);
        QCOMPARE(w.DBGrid1->Cells(5, row), QStringLiteral("提取现金"));
        // The double click opens the voucher of the list's set.
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->lblZtmc->text() + u'|' + d->RequestGiven().dbName + u'|' +
                   d->StringGrid1->Cells(1, 1);
            d->reject();
        });
        const QRect cell = w.DBGrid1->visualRect(w.DBGrid1->model()->index(row - 1, 5));
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), TestSupport::kHangMs);
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|cw1.mdb|提取现金"));
        // The workbook is named after it.
        BookUiTest::WorkbookDesk desk;
        const QStringList written = BookUiTest::WorkbookDesk::ExportByClick(w.btnToXls);
        QCOMPARE(written.size(), 1);
        // Only the start is compared; the rest of the entry is free to differ.
        QVERIFY2(written[0].startsWith(QStringLiteral("测试账套_凭证一览表.xls")),
                 qPrintable(written.join(u' ')));
    }

    // A window closed with Escape while its lines are read shows nothing afterwards: no list, no
    // totals, no failure message.
    void aWindowClosedWhileItReadsShowsNothing() {
        // The order of the cases matters: the second drops the table for good, so the one that
        // needs a read to succeed comes first.
        const struct {
            const char* what;
            const char* lastSql;  // of the copy holding the lock, before it lets go
        } cases[] = {
            {"the lines are read", ""},
            {"the read fails", "DROP TABLE pzGL"},
        };
        for (const auto& c : cases) {
            TfrmScPz1 w;
            w.cmbZT->setCurrentIndex(0);
            w.cmbZTSelect();
            w.edtY1->setText(QStringLiteral("2023"));
            MessageRecorder messages;
            bool waited = false;
            // The timer fires once exec() has started its loop, so Escape reaches a window that is
            // running modally, and exec() then returns to the checks below.
            QTimer::singleShot(0, &w, [&] {
                waited = BookUiTest::WhileTheReadWaits(
                    folder_->Db(), [&w] { QTest::mouseClick(w.btnQuery, Qt::LeftButton); },
                    [&w] { QTest::keyClick(&w, Qt::Key_Escape); }, QString::fromUtf8(c.lastSql));
            });
            w.exec();
            // Shows that the read really was waiting when the window was closed; otherwise the
            // checks below would pass without having tested anything.
            QVERIFY2(waited, c.what);
            QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
            QVERIFY(!w.isVisible());
            // The lines that arrive after the close are dropped, so no list is held even in the
            // case where the read succeeds.
            QVERIFY2(!w.qryPzList, c.what);
            QVERIFY(w.lblTotals->text().isEmpty());
            QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);
        }
    }

    // A window shown modally (as the launcher shows it) and closed with Escape during its read:
    // its loop returns at once, before the read ends, and nothing of the read shows afterwards.
    void escapeDuringTheReadReturnsTheWindowsLoopAtOnce() {
        TfrmScPz1 w;
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtY1->setText(QStringLiteral("2023"));
        MessageRecorder messages;
        QVERIFY(BookUiTest::EscapeReturnsBeforeTheReadEnds(w, w.btnQuery, folder_->Db()));
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
        QVERIFY(!w.qryPzList);
        // The controls locked for the read are released although the window was closed in the
        // middle of it.
        QVERIFY(w.btnQuery->isEnabled() && w.cmbZT->isEnabled());
        // Any busy cursor set for the read has been taken back. It belongs to the whole
        // application and would otherwise stay after the window.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A read that finds no thread to run on (the system's limit reached) is a failed read with
    // its reason, shown as any; the window goes on and reads the next time.  In a child process,
    // where no thread's stack fits under the address-space limit.
    void aReadWithoutAThreadIsAFailedRead() {
        // The parent only starts this same test in a child and reports what it said; in the child
        // the condition is false and the body below runs. The limit holds for a whole process, so
        // it must not touch the other tests.
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtY1->setText(QStringLiteral("2023"));
        MessageRecorder messages;
        {
            // Lives only to the end of this block. The set is chosen before it, so that the query
            // is what meets the limit, and the second query runs after it is lifted.
            const TestSupport::NoRoomForAThread limit;
            QVERIFY(limit.Ok());
            QTest::mouseClick(w.btnQuery, Qt::LeftButton);
            QVERIFY(TestSupport::WaitReadsEnded());
        }
        QCOMPARE(
            messages.Texts(),
            QStringList{QStringLiteral(
                "凭证一览表没有查询出来！\n\n系统无法再启动一个线程来读取（线程或内存已到系统的"
                "限度）。请关闭其他窗口或程序后再试。")});
        QVERIFY(!w.qryPzList);
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);
        // A failed start must release the controls and the cursor like a read that ended, or the
        // second query could not be clicked.
        QVERIFY(w.btnQuery->isEnabled() && w.cmbZT->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QTest::mouseClick(w.btnQuery, Qt::LeftButton);
        QVERIFY(TestSupport::WaitReadsEnded());
        // The same window, with its conditions untouched, now reads the full list of 37 lines and
        // the title row.
        QCOMPARE(w.DBGrid1->RowCount(), 38);
    }

    void monthsThreeToFivePrintFromMonthThree() {
        TfrmScPz1 w;
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtM1->setText(QStringLiteral("3"));
        w.edtM2->setText(QStringLiteral("5"));
        w.edtPzh1->setText(QStringLiteral("2"));
        {
            PrintSettingsStandIn print(kPrintSet2Print);
            w.btnPrintClick();
            QVERIFY(print.taken);
            // The request carries the first month, 3, and nothing of the last month, 5. The year
            // 2024 is the one filled in when the set was chosen, and the second voucher number is
            // empty because nothing was typed.
            QCOMPARE(
                QStringList({print.taken->dbName, print.taken->ztName, print.taken->dwmc,
                             print.taken->year, print.taken->month, print.taken->pzh1,
                             print.taken->pzh2}),
                (QStringList{"cw1.mdb", "测试账套", "华夏机械有限公司", "2024", "3", "2", ""}));
            // The pages are printed before the queries are closed.
            QCOMPARE(print.calls, (QStringList{"print", "close"}));
        }
        {
            PrintSettingsStandIn preview(1);  // a preview only: nothing printed here
            w.btnPrintClick();
            // With an answer other than kPrintSet2Print the handler runs neither job.
            QVERIFY(preview.calls.isEmpty());
        }
    }

    void theFieldsAreCheckedWhenLeft() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        MessageRecorder recorder;
        const struct {
            QLineEdit* field;
            const char* typed;
            const char* message;
        } cases[] = {
            {w.edtY1, "202", "年太短,请检查!"},
            {w.edtM1, "13", "[起始月]越界，应在：[0]与[12]之间！"},
            {w.edtM2, "3", "[终止月]越界，应在：[5]与[12]之间！"},
        };
        // The last month is checked against the first, so 5 here is what gives the lower bound in
        // the third message: 3 is refused for lying outside 5 to 12.
        w.edtM1->setText(QStringLiteral("5"));
        for (const auto& c : cases) {
            recorder.Clear();
            c.field->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(c.field->hasFocus(), TestSupport::kHangMs);
            // The good value is put back after each case, so that leaving the field for the next
            // one brings no second message.
            const QString was = c.field->text();
            c.field->setText(QString::fromLatin1(c.typed));
            // Tab makes the field lose the focus, which sets off the check; the message and the
            // return of the focus may come later, so both are waited for.
            QTest::keyClick(c.field, Qt::Key_Tab);
            QTRY_COMPARE_WITH_TIMEOUT(recorder.LastText(), QString::fromUtf8(c.message),
                                      TestSupport::kHangMs);
            QTRY_VERIFY_WITH_TIMEOUT(c.field->hasFocus(), TestSupport::kHangMs);
            c.field->setText(was);
        }
        // The first month may be 0.
        recorder.Clear();
        w.edtM1->setFocus();
        w.edtM1->setText(QStringLiteral("0"));
        QTest::keyClick(w.edtM1, Qt::Key_Tab);
        // Gives a late message the time to show up before none is expected.
        QTest::qWait(20);
        QCOMPARE(recorder.Count(), 0);
    }

    void enterDownAndUpMoveAlongTheConditions() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        // The order the keys follow, written out apart from the window so that a change of the
        // path shows here.
        const QList<QLineEdit*> path{w.edtY1, w.edtM1,  w.edtM2,  w.edtPzh1, w.edtPzh2,
                                     w.edtZY, w.edtJF1, w.edtJF2, w.edtDF1,  w.edtDF2};
        w.edtY1->setFocus();
        for (int i = 1; i < path.size(); ++i) {
            // Return and Down are used in turn, as both lead forward: Return for odd steps, Down
            // for even ones.
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Return : Qt::Key_Down);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), path[i], TestSupport::kHangMs);
        }
        QTest::keyClick(w.edtDF2, Qt::Key_Return);  // the end of the path
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), w.edtDF2);
        // Begins one before the end, because the focus is still on the last field, and goes back
        // to the year.
        for (int i = path.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), path[i], TestSupport::kHangMs);
        }
        // The account and item fields are not on the path.
        w.edtKM->setFocus();
        QTest::keyClick(w.edtKM, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), w.edtKM);
    }

    // At the designed size both amounts are seen whole, holding a 13-digit amount.
    void theAmountsAreSeenWholeAtTheDesignedSize() {
        // The debit of 99999999999.99 has eleven digits before the point and two after it. It is
        // inserted before the window exists, so the query finds it.
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, jfJE, dfJE) VALUES "
            "(2023, 11, 5, 9, 1, 0, '大额', '1002001', 99999999999.99, 0)"));
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        for (int c : {ScPz1::kColJfje, ScPz1::kColDfje}) {
            // the layout after the rows came, as soon as it has come
            QTRY_VERIFY2_WITH_TIMEOUT(BookUiTest::NotShownWhole(*w.DBGrid1, c).isEmpty(),
                                      qPrintable(BookUiTest::NotShownWhole(*w.DBGrid1, c)),
                                      TestSupport::kHangMs);
        }
        // The columns have to fit without the window growing, so the size is checked after the
        // layout.
        QCOMPARE(w.size(), QSize(980, 700));
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScPz1"));
        QVERIFY(entry != nullptr);
        // Made without a request, so the window has to open without one. The entry gives a plain
        // QDialog, and the cast below shows which class stands behind it.
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmScPz1*>(window.get()) != nullptr);
        // One row for the one account set in the folder.
        QCOMPARE(entry->chooserRows(*window), 1);
        // The window goes before its command is unregistered.
        window.reset();
        BookUiTest::UnregisterBookCommands();
    }

    void screenshot() {
        // An unset variable and an empty one both read as empty, so an ordinary run skips this
        // test.
        if (qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR").isEmpty()) {
            QSKIP("no TAVRIX_SCREENSHOT_DIR");
        }
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtY1->setText(QStringLiteral("2023"));
        // Lets the event loop paint the window before the picture is taken.
        QTest::qWait(50);
        TestSupport::SaveScreenshot(&w, QStringLiteral("voucher-list-conditions"));
        w.btnQueryClick();
        QVERIFY(TestSupport::WaitReadsEnded());
        // This line has journal data, so the picture shows the label filled.
        w.DBGrid1->SetCurrentCell(5, RowOf(w, 4, 4, 1));
        w.DBGrid1MouseUp(Qt::LeftButton);
        QTest::qWait(50);
        TestSupport::SaveScreenshot(&w, QStringLiteral("voucher-list-result"));
    }
};

// Since the class with Q_OBJECT stands in a source file and not in a header, its moc output has to
// be included here, after the class is complete.
TAVRIX_QTEST(MyScPz1Test)
#include "MyScPz1Test.moc"
