// The general ledger window on the shared test account set, by its components.

#include "books/ledgers/MyScZz2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "books/BookCommands.h"
#include "books/ledgers/LedgerRows.h"
#include "books/ledgers/ZzLedgerCore.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

using BookUiTest::ChooseSet;
using BookUiTest::Codes;
using BookUiTest::Column;

class MyScZz2Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    void ClickAccount(TfrmScZz2& w, const QString& code) {
        BookUiTest::ClickEntry(w.chkLstKjdm, code + u' ', [&w] { w.chkLstKjdmClick(); });
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void choosingTheSetListsTheFirstLevelAccounts() {
        TfrmScZz2 w;
        ChooseSet(w);
        QCOMPARE(w.lblBeginYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
        QCOMPARE(Codes(w.chkLstKjdm),
                 (QStringList{"1001", "1002", "1122", "1403", "1601", "1602", "2202", "2221",
                              "4001", "5001", "6001", "6602"}));
        QCOMPARE(w.chkLstKjdm->item(1)->text(), QStringLiteral("1002      银行存款"));
        QCOMPARE(w.StringGrid1->ColCount(), 10);
        QCOMPARE(w.StringGrid1->Cells(9, 0), QStringLiteral("余额"));
        // A lower-case filter finds the upper-case search code.
        w.edtFilter_Kjkm->setText(QStringLiteral("yhck"));
        w.btnFilter_Kjkm->click();
        QCOMPARE(Codes(w.chkLstKjdm), QStringList{QStringLiteral("1002")});
    }

    void usedFiltersListOnlyFirstLevelAccountsInUse() {
        // An unused first-level account, and a line of 2025 under a sub-account of 1002.
        folder_->Exec(
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) VALUES "
                           "('1012', '其他货币资金', 'qthbzj', 'x', 1, 1, 0, 0, 0)"));
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, "
            "dfJE) VALUES (2025, 1, 3, 1, 1, 0, 'x', '1002002001', 1, 4, 10, 0)"));
        TfrmScZz2 w;
        ChooseSet(w);
        QCOMPARE(w.chkLstKjdm->count(), 13);
        w.rdoGrpKjkmUse->ClickItem(1);
        QCOMPARE(w.chkLstKjdm->count(), 12);
        QVERIFY(!Codes(w.chkLstKjdm).contains(QStringLiteral("1012")));
        w.rdoGrpKjkmUse->ClickItem(0);
        w.edtY1->setText(QStringLiteral("2025"));
        w.rdoGrpKjkmUse->ClickItem(2);
        QCOMPARE(Codes(w.chkLstKjdm), QStringList{QStringLiteral("1002")});
        // A year with only opening rows under an account still lists it.
        folder_->Exec(
            QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                           "ncJE, JE) VALUES (2025, 1, '6001', 0, 0, 0, 1, 1)"));
        w.rdoGrpKjkmUse->ClickItem(0);
        w.rdoGrpKjkmUse->ClickItem(2);
        QCOMPARE(Codes(w.chkLstKjdm), (QStringList{"1002", "6001"}));
    }

    void totalsOnlyShowsTheMonthEndBalances() {
        TfrmScZz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1001"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("1001      库存现金"));
        QCOMPARE(w.lblYeFx->text(), QStringLiteral("余额方向：借方"));
        BookGridWidget* g = w.StringGrid1;
        // Voucher 3 of June: its two lines with one summary make one row.
        QCOMPARE(Column(g, 8), (QStringList{{},
                                            {},
                                            {},
                                            QStringLiteral("2000"),
                                            QStringLiteral("500"),
                                            QStringLiteral("200"),
                                            QStringLiteral("700"),
                                            QStringLiteral("2700")}));
        QCOMPARE(Column(g, 9), (QStringList{QStringLiteral("6000"),
                                            QStringLiteral("7000"),
                                            {},
                                            {},
                                            QStringLiteral("6500"),
                                            QStringLiteral("6300"),
                                            {},
                                            {}}));
        QCOMPARE(g->cellText(7, 2, g->Cells(7, 2)), QStringLiteral("    1,000.00"));
        QCOMPARE(w.ZzMonthBal[3], QStringLiteral("7000"));
        QCOMPARE(w.ZzMonthBal[5], QStringLiteral("6300"));
        QVERIFY(w.ZzMonthBal[4].isEmpty());
        w.chkDspYJLJ->click();
        QCOMPARE(Column(g, 6), (QStringList{QStringLiteral("上月结转"), QStringLiteral("月    计"),
                                            QStringLiteral("累    计"), QStringLiteral("月    计"),
                                            QStringLiteral("累    计")}));
        QCOMPARE(
            Column(g, 9),
            (QStringList{
                QStringLiteral("6000"), QStringLiteral("7000"), {}, QStringLiteral("6300"), {}}));
        w.chkDspYJLJ->click();
        QCOMPARE(g->RowCount(), 9);
        QCOMPARE(g->Cells(9, 3), QString());
        // 应交税费 has leaves of both balance sides: April has two month-total rows, and the
        // month-end balance is that of April's last voucher row, not the other total's 0.
        ClickAccount(w, QStringLiteral("2221"));
        QCOMPARE(Column(g, 6).count(QStringLiteral("月    计")), 3);  // two in April
        const int lastApril = static_cast<int>(Column(g, 6).indexOf(QStringLiteral("月    计")));
        QCOMPARE(g->Cells(3, lastApril), QStringLiteral("15"));  // voucher 3 of April 15th
        QCOMPARE(w.ZzMonthBal[3], g->Cells(9, lastApril));
        QVERIFY(w.ZzMonthBal[3] != QStringLiteral("0"));
        // A changed year empties the grid and shows the notice.
        w.edtY1->setText(QStringLiteral("2025"));
        w.PeriodLeft(0);
        QCOMPARE(g->RowCount(), 2);
        QVERIFY(w.lblNOData->isVisibleTo(&w));
    }

    void balancesEqualThoseOfTheSavedViews() {
        TfrmScZz2 w;
        ChooseSet(w);
        struct Case {
            const char* year;
            const char* m1;
            const char* m2;
        };
        const Case cases[] = {{"2023", "1", "12"}, {"2023", "6", "9"}, {"2024", "1", "3"}};
        for (const Case& c : cases) {
            w.edtY1->setText(QString::fromLatin1(c.year));
            w.edtM1->setText(QString::fromLatin1(c.m1));
            w.edtM2->setText(QString::fromLatin1(c.m2));
            for (const QString& code : Codes(w.chkLstKjdm)) {
                ClickAccount(w, code);
                std::unique_ptr<DbQuery> q;
                QVERIFY(OpenQuery(
                    q, folder_->Db(), LedgerRows::LedgerMonthRangeSql(QStringLiteral("Zbzz13")),
                    QVariantList{code, QString(code + u'z'), QString::fromLatin1(c.year),
                                 QString::fromLatin1(c.m1), QString::fromLatin1(c.m2)}));
                const QString where =
                    code + u' ' + QString::fromLatin1(c.year) + u' ' + QString::fromLatin1(c.m1);
                QVERIFY2(w.StringGrid1->RowCount() - 1 == std::max(1, q->RecordCount()),
                         qPrintable(where));
                int r = 1;
                for (q->First(); !q->Eof(); q->Next(), ++r) {
                    const double ye = q->AsDouble(QStringLiteral("yeje"));
                    const QString shown = w.StringGrid1->Cells(9, r);
                    if (q->AsInt(QStringLiteral("flag")) >= 8) {
                        QVERIFY2(shown.isEmpty(), qPrintable(where));
                        continue;
                    }
                    QVERIFY2(qRound64(shown.toDouble() * 100) == qRound64(ye * 100),
                             qPrintable(where + QStringLiteral(" row ") + QString::number(r)));
                }
            }
        }
        // Months 6 to 9 of the bank: no opening row, the first row is June's first voucher with
        // the balance before it (195000 at the start of April, +5000 - 1000 in April, +7100).
        w.edtY1->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("6"));
        w.edtM2->setText(QStringLiteral("9"));
        ClickAccount(w, QStringLiteral("1002"));
        QCOMPARE(w.StringGrid1->Cells(2, 1), QStringLiteral("6"));
        QCOMPARE(w.StringGrid1->Cells(4, 1), QStringLiteral("2"));
        QCOMPARE(w.StringGrid1->Cells(9, 1), QStringLiteral("206100"));
    }

    void doubleClickOpensOnlyTheVoucherOfAVoucherRow() {
        TfrmScZz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1001"));
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->lblZtmc->text() + u'|' + d->RequestGiven().year + u'|' +
                   d->RequestGiven().month + u'|' + d->lblPzh->text() + u'|' +
                   d->StringGrid1->Cells(1, 1);
            d->reject();
        });
        for (int row : {1, 3, 4}) {  // opening, month total, cumulative: nothing opens
            w.StringGrid1->SetCurrentCell(6, row);
            w.StringGrid1DblClick();
            QVERIFY2(seen.isEmpty() && BookUiTest::VoucherDisplaysLeft() == 0,
                     qPrintable(QString::number(row)));
        }
        w.StringGrid1->SetCurrentCell(6, 5);  // 2023-06 voucher 3
        w.StringGrid1DblClick();
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|2023|6|凭证号：3|支付办公费"));
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }

    void exportNameHasNoBlanks() {
        TfrmScZz2 w;
        ChooseSet(w);
        ClickAccount(w, QStringLiteral("1002"));
        QCOMPARE(ZzLedger::ExportName(QStringLiteral(" 测试 账套 "), w.lblTitle->text(),
                                      w.chkLstKjdm->currentItem()->text()),
                 QStringLiteral("测试账套_总分类账_1002银行存款.xls"));
    }

    void printingHandsOverTheTickedAccounts() {
        TfrmScZz2 w;
        MessageRecorder recorder;
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套!"));
        ChooseSet(w);
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(),
                 QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
        w.chkLstKjdm->item(3)->setCheckState(Qt::Checked);
        w.chkLstKjdm->item(1)->setCheckState(Qt::Checked);
        // A ticked account is not shown by clicking it.
        w.chkLstKjdm->setCurrentRow(1);
        w.chkLstKjdmClick();
        QCOMPARE(w.Panel3->text(), QStringLiteral("当前科目"));
        BookUiTest::PrintSettingsStandIn print;
        w.btnPrintClick();
        QVERIFY(print.taken);
        QCOMPARE(print.taken->kind, LedgerPrintKind::GeneralLedger);
        QCOMPARE(print.taken->kmDm, (QStringList{"1002", "1403"}));
        QCOMPARE(print.taken->kmMc, (QStringList{"银行存款", "原材料"}));
        QCOMPARE(print.taken->fzDm, QStringList{QString()});
        QCOMPARE(print.taken->year, QStringLiteral("2024"));
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScZz2"));
        QVERIFY(entry != nullptr);
        // As the launcher opens it: with the default request.
        std::unique_ptr<QDialog> window = entry->create();
        auto* zz = qobject_cast<TfrmScZz2*>(window.get());
        QVERIFY(zz != nullptr);
        QCOMPARE(zz->ZzLedgerQuery, QStringLiteral("zbzz13"));
        QCOMPARE(zz->ZzKjkmTable, QStringLiteral("kjkmGL"));
        QCOMPARE(entry->chooserRows(*window), 1);
        // An opener's request names the saved query.
        window = entry->create(ZzLedgerRequest{QStringLiteral("Zbzz16"), QStringLiteral("kjkmGL")});
        QCOMPARE(qobject_cast<TfrmScZz2*>(window.get())->ZzLedgerQuery, QStringLiteral("Zbzz16"));
        window.reset();
        BookUiTest::UnregisterBookCommands();
    }

    // At the window's designed size 借方, 贷方 and 余额 are seen whole, holding a 13-digit
    // amount; 摘要 gives way for them.
    void theAmountsAreSeenWholeAtTheDesignedSize() {
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
            "fzsx, jfJE, dfJE, zdRen) VALUES (2023, 11, 5, 9, 1, 0, '大额', '1002001', 2, 1, 0, "
            "0, 99999999999.99, 0, '张三')"));
        TfrmScZz2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.size(), QSize(980, 700));
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        BookGridWidget* g = w.StringGrid1;
        for (int c = 7; c <= 9; ++c) {
            // the layout after the rows came, as soon as it has come
            QTRY_VERIFY2_WITH_TIMEOUT(BookUiTest::NotShownWhole(*g, c).isEmpty(),
                                      qPrintable(BookUiTest::NotShownWhole(*g, c)),
                                      TestSupport::kHangMs);
        }
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);  // nothing left to scroll to
        QVERIFY(g->columnWidth(6) < g->ColWidths(6));      // 摘要 gave way
        const int row = static_cast<int>(Column(g, 6).indexOf(QStringLiteral("大额"))) + 1;
        QVERIFY(row > 0);
        QCOMPARE(g->cellText(7, row, g->Cells(7, row)).trimmed(),
                 QStringLiteral("99,999,999,999.99"));
        QCOMPARE(w.size(), QSize(980, 700));
        TestSupport::SaveScreenshot(&w, QStringLiteral("general-ledger-designed-size"));
        // Wider, 摘要 has its designed width again.
        w.resize(1400, 800);
        QTRY_COMPARE_WITH_TIMEOUT(g->columnWidth(6), g->ColWidths(6), TestSupport::kHangMs);
    }

    void screenshot() {
        const QString out = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (out.isEmpty()) {
            QSKIP("no TAVRIX_SCREENSHOT_DIR");
        }
        TfrmScZz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.grab().save(out + QStringLiteral("/general-ledger.png"));
        w.chkDspYJLJ->click();
        w.grab().save(out + QStringLiteral("/general-ledger-totals.png"));
        const int hold = qEnvironmentVariableIntValue("TAVRIX_SCREENSHOT_HOLD");
        if (hold > 0) {
            QTest::qWait(hold);
        }
    }
};

TAVRIX_QTEST(MyScZz2Test)
#include "MyScZz2Test.moc"
