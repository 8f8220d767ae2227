// The voucher display on the shared test account set: header, lines, totals, line details.

#include "books/voucherdisplay/MyDspPz.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "books/BookCommands.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/app/CommandRegistry.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

// Each test, and each data row, gets its own account-set folder from init and gives it up in
// cleanup. The windows are locals of the tests, so they are destroyed before the folder goes.
class MyDspPzTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    // Filled by position in the field order of DspPzRequest. All five fields are texts, so
    // reordering them there would still compile and silently swap values here.
    static DspPzRequest Voucher(const char* year, const char* month, const char* pzh) {
        return {QStringLiteral("cw1.mdb"), QString::fromLatin1(year), QString::fromLatin1(month),
                QString::fromLatin1(pzh), QStringLiteral("测试账套")};
    }
    // The voucher is loaded in the show event, so the labels and cells can be checked only after
    // this call.
    void Show(TfrmDspPz& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void showsTheVoucherWithTotalsAndZeroAmounts() {
        TfrmDspPz w(Voucher("2023", "4", "2"));
        Show(w);
        QCOMPARE(w.lblY->text(), QStringLiteral("2023年"));
        QCOMPARE(w.lblM->text(), QStringLiteral("4月"));
        QCOMPARE(w.lblD->text(), QStringLiteral("10日"));
        QCOMPARE(w.lblPzh->text(), QStringLiteral("凭证号：2"));
        QCOMPARE(w.lblFjs->text(), QStringLiteral("附件数：2"));
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->ColCount(), 23);
        // The heads plus the voucher's three lines.
        QCOMPARE(g->RowCount(), 4);
        QCOMPARE(g->Cells(2, 1), QStringLiteral("应收账款"));
        QCOMPARE(g->Cells(3, 1), QStringLiteral("华东公司"));
        // Zero amounts are stored and shown as "0.00".
        QCOMPARE(g->Cells(5, 1), QStringLiteral("0"));
        // Runs the raw cell text through the grid's display hook, so the stored "0" and the shown
        // "0.00" are checked apart.
        QCOMPARE(g->cellText(5, 1, g->Cells(5, 1)).trimmed(), QStringLiteral("0.00"));
        QCOMPARE(g->cellText(4, 1, g->Cells(4, 1)).trimmed(), QStringLiteral("11,300.00"));
        QCOMPARE(w.Panel3->text().trimmed(), QStringLiteral("11,300.00"));
        QCOMPARE(w.Panel4->text().trimmed(), QStringLiteral("11,300.00"));
        for (int c = 6; c < 23; ++c) {
            QVERIFY2(g->isColumnHidden(c), qPrintable(QString::number(c)));
        }
        QCOMPARE(g->ColWidths(1), 170);
    }

    // The totals stand under the amount columns, as wide as they are, whatever width the grid
    // gives the columns (it widens them to fit the figures and the window).
    void theTotalsStandUnderTheAmountColumns_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed") << QSize(786, 463);
        QTest::newRow("wide") << QSize(1400, 700);
        QTest::newRow("narrow") << QSize(600, 463);
    }
    void theTotalsStandUnderTheAmountColumns() {
        QFETCH(QSize, size);
        TfrmDspPz w(Voucher("2023", "4", "2"));
        w.resize(size);
        Show(w);
        BookGridWidget* g = w.StringGrid1;
        // Left edge and width in window coordinates, so that a column and a panel with different
        // parents can be compared directly.
        const auto column = [&](int col) {
            const QPoint left = g->viewport()->mapTo(&w, QPoint(g->columnViewportPosition(col), 0));
            return std::pair{left.x(), g->columnWidth(col)};
        };
        const auto panel = [&](QLabel* p) {
            return std::pair{p->mapTo(&w, QPoint(0, 0)).x(), p->width()};
        };
        // Retried because the grid may still be fitting its columns after the window is exposed;
        // the checks below rely on this one having settled.
        QTRY_COMPARE_WITH_TIMEOUT(panel(w.Panel3), column(4), TestSupport::kHangMs);
        QCOMPARE(panel(w.Panel4), column(5));
        // The caption's right edge must meet the left edge of the debit column, with neither gap
        // nor overlap.
        QCOMPARE(w.Panel2->mapTo(&w, QPoint(w.Panel2->width(), 0)).x(), column(4).first);
        QVERIFY(w.Panel3->isVisible());
    }

    void theAmountsAreSeenWholeAtTheDesignedSize() {
        TfrmDspPz w(Voucher("2023", "4", "2"));
        Show(w);
        for (int c = 4; c <= 5; ++c) {
            const QString why = BookUiTest::NotShownWhole(*w.StringGrid1, c);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        // A maximum of 0 means there is nothing to scroll: the visible columns fit the default
        // window width.
        QCOMPARE(w.StringGrid1->horizontalScrollBar()->maximum(), 0);
    }

    void arrowKeysUpdateTheLineDetails() {
        TfrmDspPz w(Voucher("2023", "4", "4"));  // a bank (journal) line, then the customer line
        Show(w);
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->Row(), 1);
        QVERIFY(w.lblRjz1->isVisible());
        QCOMPARE(w.lblKjdm->text(), QStringLiteral("会计代码：1002001"));
        QCOMPARE(w.lblRjz1->text(), QStringLiteral("对方单位：华东公司"));
        QCOMPARE(w.lblKjsx->text(), QStringLiteral("科目属性：日记账"));
        g->setFocus();
        // Goes through the grid's own key handling, so it also proves that CurrentCellChanged
        // reaches the line details without a click.
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(g->Row(), 2);
        QCOMPARE(w.lblKjdm->text(), QStringLiteral("会计代码：1122"));
        QCOMPARE(w.lblKjsx->text(), QStringLiteral("科目属性：户头"));
        // This account's attribute brings neither journal nor quantity labels, so those of the
        // first line must be gone.
        QVERIFY(!w.lblRjz1->isVisible());
        QVERIFY(!w.lblJfsl->isVisible());
        // The selected line's empty hidden cells are "0" now.
        QCOMPARE(g->Cells(13, 2), QStringLiteral("0"));
    }

    // The first line has account attribute 4, which alone would give quantity captions, but its
    // item 4 is a foreign-currency one. The 10 and 7 stored as quantity and price must then appear
    // as foreign amount and rate.
    void foreignCaptionsWinOverQuantity() {
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
            "fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE) VALUES "
            "(2023, 12, 31, 9, 1, 0, 'x', '1403001', 4, 4, 0, 1, 10, 7, 70, 0, 0, 0),"
            "(2023, 12, 31, 9, 2, 0, 'y', '1002', 0, 0, 0, 0, 0, 0, 0, 0, 0, 70)"));
        TfrmDspPz w(Voucher("2023", "12", "9"));
        Show(w);
        QVERIFY(w.lblJfsl->isVisible());
        QCOMPARE(w.lblJfsl->text(), QStringLiteral("借方外币：10"));
        QCOMPARE(w.lblDfdj->text(), QStringLiteral("贷方汇率：0"));
        // A move made by code updates the details just as a key press does.
        w.StringGrid1->SetCurrentCell(1, 2);
        QCOMPARE(w.lblKjsx->text(), QStringLiteral("科目属性：(无)"));
        // The account name is not among the cells that selection fills with "0", so it stays
        // empty.
        QCOMPARE(w.StringGrid1->Cells(2, 2), QString());
        QVERIFY(!w.lblJfsl->isVisible());
    }

    // Separates two empty cases: a voucher that is not found totals 0.00, while a request without
    // a database leaves the totals blank.
    void missingVoucherShowsAnEmptyGrid() {
        TfrmDspPz w(Voucher("2023", "5", "1"));
        Show(w);
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QCOMPARE(w.StringGrid1->Cells(1, 1), QString());
        QCOMPARE(w.Panel3->text().trimmed(), QStringLiteral("0.00"));
        QCOMPARE(w.Panel4->text().trimmed(), QStringLiteral("0.00"));
        QVERIFY(!w.lblKjdm->isVisible());
        // Without a database the totals are blank.
        TfrmDspPz none(DspPzRequest{});
        Show(none);
        QCOMPARE(none.Panel3->text(), QString());
    }

    // A window of another folder opens the display through the command registry.
    void opensThroughTheRegistryFromARequest() {
        RegisterBookCommands();
        QString seen;
        // Set up before the window opens, since RunCommandWindow returns only once the window is
        // closed. The texts are copied out here because the display no longer exists after that.
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen =
                d->lblZtmc->text() + u'|' + d->lblPzh->text() + u'|' + d->Panel3->text().trimmed();
            d->reject();
        });
        bool opened = false;
        RunCommandWindow(kDspPzClass, Voucher("2023", "4", "2"), QStringLiteral("凭证"), &opened);
        // Done before the checks: a failing QVERIFY leaves the function at once and would keep the
        // commands registered for later tests.
        BookUiTest::UnregisterBookCommands();
        QVERIFY(opened);
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|凭证号：2|11,300.00"));
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }

    // Saves a picture only when the environment variable names a folder; otherwise it just checks
    // that the window can be shown.
    void screenshot() {
        TfrmDspPz w(Voucher("2023", "4", "2"));
        Show(w);
        const QString out = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (!out.isEmpty()) {
            w.grab().save(out + QStringLiteral("/voucher-display.png"));
        }
    }
};

// The moc include after it is needed because a Q_OBJECT class is defined in this source file
// itself.
TAVRIX_QTEST(MyDspPzTest)
#include "MyDspPzTest.moc"
