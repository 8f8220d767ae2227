// The detail ledger pop-up: the whole year, placed on the month it is given.

#include "books/ledgers/MyDspMxAndFz.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "books/BookCommands.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/CommandRegistry.h"
#include "core/base/KeyWindowUi.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

class MyDspMxAndFzTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    static DspMxRequest Params(const char* kjdm, const char* year, const char* month,
                               bool isFz = false, const char* fzdm1 = "") {
        DspMxRequest request;
        request.dbName = QStringLiteral("cw1.mdb");
        request.ztName = QStringLiteral("测试账套");
        request.kjdm = QString::fromLatin1(kjdm);
        request.year = QString::fromLatin1(year);
        request.month = QString::fromLatin1(month);
        request.isFz = isFz;
        request.fzdm1 = QString::fromLatin1(fzdm1);
        return request;
    }
    // 1601 (fixed assets) has its 2024 opening row in January (with its cumulative row) and,
    // with the vouchers below, 20 voucher rows in February and 20 in March: February begins at
    // row 3, March at row 25.
    void AddAssetVouchers() {
        QString sql = QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, "
            "dfJE) VALUES ");
        for (int i = 0; i < 40; ++i) {
            sql += QStringLiteral("%1(2024, %2, 1, %3, 1, 0, '购入设备', '1601', 14, 8, 100, 0)")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i < 20 ? 2 : 3)
                       .arg(100 + i);
        }
        folder_->Exec(sql);
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void placesTheGridOnTheMonth() {
        AddAssetVouchers();
        struct Case {
            const char* month;
            int current;  // 0: stays at the first row
            int top;
        };
        const Case cases[] = {{"2", 3, 2}, {"3", 25, 24}, {"1", 1, 1}, {"13", 0, 1}, {"02", 0, 1}};
        for (const Case& c : cases) {
            TfrmDspMxAndFz w(Params("1601", "2024", c.month));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
            BookGridWidget* g = w.StringGrid1;
            QCOMPARE(g->RowCount(), 1 + 2 + 22 + 22);
            if (c.current > 0) {
                QCOMPARE(g->Row(), c.current);
                QCOMPARE(g->Col(), 6);
            } else {
                QVERIFY(g->Row() <= 1);
            }
            QCOMPARE(g->TopRow(), c.top);
            QCOMPARE(g->currentCellColor, QColor(192, 220, 192));
        }
    }

    void theAmountsAreSeenWholeAtTheDesignedSize() {
        AddAssetVouchers();
        TfrmDspMxAndFz w(Params("1601", "2024", "2"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        for (int c = 7; c <= 9; ++c) {
            const QString why = BookUiTest::NotShownWhole(*w.StringGrid1, c);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
    }

    void aMonthOnRowTwoBecomesTheTopRow() {
        // Real ledgers give every month at least three rows; the rule is tested on a grid of
        // its own: month 5 begins at row 2, month 6 at row 3.
        TfrmDspMxAndFz w(DspMxRequest{});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        std::vector<QString> cells(60 * 16);
        for (int r = 0; r < 60; ++r) {
            cells[static_cast<size_t>(r) * 16] = QString::number(r + 1);
            cells[static_cast<size_t>(r) * 16 + 2] = r == 0   ? QStringLiteral("4")
                                                     : r == 1 ? QStringLiteral("5")
                                                              : QStringLiteral("6");
        }
        w.StringGrid1->SetDataRows(std::move(cells));
        w.PlaceOnMonth(QStringLiteral("5"));
        QCOMPARE(w.StringGrid1->Row(), 2);
        QCOMPARE(w.StringGrid1->TopRow(), 2);
        w.StringGrid1->SetTopRow(1);
        w.PlaceOnMonth(QStringLiteral("6"));
        QCOMPARE(w.StringGrid1->Row(), 3);
        QCOMPARE(w.StringGrid1->TopRow(), 2);
        w.PlaceOnMonth(QStringLiteral("7"));
        QCOMPARE(w.StringGrid1->Row(), 3);
    }

    void wholeYearWithMonthBalancesOnTotals() {
        TfrmDspMxAndFz w(Params("1001", "2023", "6"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.StringGrid1->RowCount(), 9);
        QVERIFY(w.StringGrid1->isColumnHidden(10));
        w.chkDspYJLJ->click();
        QCOMPARE(w.StringGrid1->RowCount(), 6);
        QCOMPARE(w.StringGrid1->Cells(9, 2), QStringLiteral("7000"));
        QCOMPARE(w.StringGrid1->Cells(9, 4), QStringLiteral("6300"));
    }

    void itemLedgerWithoutFigureColumns() {
        TfrmDspMxAndFz w(Params("1403001", "2023", "4", true, "5"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.StringGrid1->Cells(6, 1), QStringLiteral("上月结转"));
        QCOMPARE(w.StringGrid1->Cells(10, 1), QString());
        QVERIFY(w.StringGrid1->isColumnHidden(10));
    }

    // The balance table's first level hands over a parent account: its detail ledger would
    // always be empty, so its general ledger over its sub-accounts is shown.
    void aParentAccountShowsItsGeneralLedger() {
        TfrmDspMxAndFz w(Params("1002", "2023", "6"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.StringGrid1->RowCount(), 1 + 15);
        QCOMPARE(w.StringGrid1->Cells(6, 1), QStringLiteral("上月结转"));
        QCOMPARE(w.StringGrid1->Cells(9, 1), QStringLiteral("195000"));
        // Placed on June, whose balance is that of both sub-accounts.
        QCOMPARE(w.StringGrid1->Cells(2, w.StringGrid1->Row()), QStringLiteral("6"));
        w.chkDspYJLJ->click();
        QVERIFY(BookUiTest::Column(w.StringGrid1, 9).contains(QStringLiteral("206100")));
    }

    // A first-level account with sub-accounts (the first-level rows of the balance table and
    // the account summary) books nothing itself: its general ledger over its sub-accounts.
    void firstLevelCodeShowsItsGeneralLedger() {
        TfrmDspMxAndFz w(Params("1002", "2023", "4"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        BookGridWidget* g = w.StringGrid1;
        QVERIFY(g->RowCount() > 10);
        QCOMPARE(g->Cells(2, g->Row()), QStringLiteral("4"));
        QStringList april;
        for (int r = 1; r < g->RowCount(); ++r) {
            if (g->Cells(2, r) == QStringLiteral("4")) {
                april << g->Cells(6, r) + u'|' + g->Cells(7, r) + u'|' + g->Cells(8, r);
            }
        }
        // The bank's leaf 1002001 in April: cash drawn (1000 out), a customer's payment (5000 in).
        QVERIFY2(april.contains(QStringLiteral("提取现金||1000")), qPrintable(april.join(u',')));
        QVERIFY2(april.contains(QStringLiteral("收到货款|5000|")), qPrintable(april.join(u',')));
    }

    // The balance table opens the pop-up through the command registry, with the captions it
    // words itself.
    void opensThroughTheRegistryWithTheOpenersCaptions() {
        RegisterBookCommands();
        DspMxRequest request = Params("1001", "2023", "6");
        request.ztCaption = QStringLiteral("账套：测试账套");
        request.kjFzCaption = QStringLiteral("科目：库存现金");
        QString seen;
        UiTest::WhenModal<TfrmDspMxAndFz>([&seen](TfrmDspMxAndFz* d) {
            seen = d->lblZtmc->text() + u'|' + d->lblKjFzmc->text() + u'|' +
                   QString::number(d->StringGrid1->Row());
            d->reject();
        });
        bool opened = false;
        RunCommandWindow(kDspMxAndFzClass, request, QStringLiteral("明细账"), &opened);
        BookUiTest::UnregisterBookCommands();
        QVERIFY(opened);
        QCOMPARE(seen, QStringLiteral("账套：测试账套|科目：库存现金|5"));
    }

    // A double click on a line (press, release, double click on the grid) opens its voucher, a
    // panel of the ledger window.
    void doubleClickOpensTheVoucher() {
        TfrmDspMxAndFz w(Params("1001", "2023", "6"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w));
        QString seen;
        bool panel = false;
        UiTest::WhenModal<TfrmDspPz>([&](TfrmDspPz* d) {
            seen = d->lblZtmc->text() + u'|' + d->lblPzh->text();
            panel = KeyWindow::Is(d) && d->window() == &w;
            d->reject();
        });
        QCOMPARE(w.StringGrid1->Row(), 5);  // June's first row: voucher 3
        BookGridWidget* g = w.StringGrid1;
        const QModelIndex cell = g->model()->index(5 - 1, 1);
        const QPoint at = g->visualRect(cell).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|凭证号：3"));
        QVERIFY(panel);
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }
};

TAVRIX_QTEST(MyDspMxAndFzTest)
#include "MyDspMxAndFzTest.moc"
