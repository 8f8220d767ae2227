// The detail and item ledger window on the shared test account set, by its components.

#include "books/ledgers/MyScMxAndFz.h"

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
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookLinks.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/db/MyCommFrms.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

using BookUiTest::ChooseSet;
using BookUiTest::Column;
using BookUiTest::Entries;
using BookUiTest::Find;

class MyScMxAndFzTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    // Clicks the account entry of `code`, or the item entry beginning with `name`.
    void ClickAccount(TfrmScMxAndFz& w, const QString& code) {
        BookUiTest::ClickEntry(w.chkLstKjdm, code + u' ', [&w] { w.chkLstKjdmClick(); });
    }
    void ClickItem(TfrmScMxAndFz& w, const QString& name) {
        BookUiTest::ClickEntry(w.chkLstFzdm, name, [&w] { w.chkLstFzdmClick(); });
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void choosingTheSetFillsTheAccounts() {
        TfrmScMxAndFz w;
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        ChooseSet(w);
        QCOMPARE(w.lblBeginYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
        QCOMPARE(w.MxKjdmPadLen, 12);
        QCOMPARE(w.chkLstKjdm->count(), 15);  // the leaf accounts
        QCOMPARE(w.chkLstKjdm->item(0)->text(), QStringLiteral("1001        库存现金"));
        QCOMPARE(w.StringGrid1->Cells(6, 0), QStringLiteral("摘要"));
    }

    void filterTextMatchesCodeNameAndSearchCodes() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        struct Case {
            const char* text;
            QStringList codes;
        };
        const Case cases[] = {
            {"KCXJ", {QStringLiteral("1001")}},                                         // py
            {"AUQT", {QStringLiteral("1002001")}},                                      // wb
            {"工商", {QStringLiteral("1002001")}},                                      // name
            {"2221001", {QStringLiteral("2221001001"), QStringLiteral("2221001002")}},  // code
            {"", {}},
        };
        for (const Case& c : cases) {
            w.edtFilter_Kjkm->setText(QString::fromUtf8(c.text));
            w.btnFilter_Kjkm->click();
            if (c.codes.isEmpty()) {
                QCOMPARE(w.chkLstKjdm->count(), 15);
                continue;
            }
            QStringList codes;
            for (const QString& e : Entries(w.chkLstKjdm)) {
                codes << e.section(u' ', 0, 0);
            }
            QCOMPARE(codes, c.codes);
        }
    }

    void usedThisYearTakesTheYearAtFillTime() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        // Nothing is booked in 2025; changing the year afterwards does not refill the list.
        w.edtY1->setText(QStringLiteral("2025"));
        w.rdoGrpKjkmUse->ClickItem(2);
        QCOMPARE(w.chkLstKjdm->count(), 0);
        w.edtY1->setText(QStringLiteral("2023"));
        QCOMPARE(w.chkLstKjdm->count(), 0);
        w.rdoGrpKjkmUse->ClickItem(0);
        w.rdoGrpKjkmUse->ClickItem(2);
        QVERIFY(Find(w.chkLstKjdm, QStringLiteral("1001 ")) >= 0);
        QVERIFY(Find(w.chkLstKjdm, QStringLiteral("1002 ")) < 0);
        w.rdoGrpKjkmUse->ClickItem(1);
        QVERIFY(Find(w.chkLstKjdm, QStringLiteral("6602002 ")) >= 0);
        QVERIFY(Find(w.chkLstKjdm, QStringLiteral("1002002001 ")) >= 0);
    }

    void itemListCountsBeforeTheFilterAndKeepsUnknownIds() {
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, "
            "dfJE) VALUES (2024, 2, 1, 7, 1, 0, 'x', '1122', 1, 99, 10, 0)"));
        TfrmScMxAndFz w;
        ChooseSet(w);
        ClickAccount(w, QStringLiteral("1122"));
        QVERIFY(w.chkLstFzdm->isVisibleTo(&w));
        QCOMPARE(w.rdoGrpFzkmUse->ItemIndex(), 1);
        QCOMPARE(w.chkLstFzdm->count(), 3);
        QCOMPARE(w.chkLstFzdm->item(0)->text().trimmed(), QStringLiteral("99"));  // no name
        w.edtFilter_Fzkm->setText(QStringLiteral("HD"));
        w.btnFilter_Fzkm->click();
        QCOMPARE(Entries(w.chkLstFzdm), QStringList{QStringLiteral("华东公司 1")});
        QCOMPARE(w.lblFzkmNum->text(), QStringLiteral("共 3 个满足条件的辅助科目"));
        // An account without attribute hides the item area.
        ClickAccount(w, QStringLiteral("1001"));
        QVERIFY(!w.chkLstFzdm->isVisibleTo(&w));
        QCOMPARE(w.chkLstFzdm->count(), 0);
    }

    void ledgerAndTotalsOnlyWithMonthBalances() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1001"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("1001        库存现金"));
        QCOMPARE(w.lblYeFx->text(), QStringLiteral("余额方向：借方"));
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->RowCount(), 9);
        QCOMPARE(Column(g, 9), (QStringList{QStringLiteral("6000"),
                                            QStringLiteral("7000"),
                                            {},
                                            {},
                                            QStringLiteral("6500"),
                                            QStringLiteral("6300"),
                                            {},
                                            {}}));
        QCOMPARE(g->cellText(9, 6, g->Cells(9, 6)).trimmed(), QStringLiteral("6,300.00"));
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
        // A changed year empties the grid and shows the notice; a month change only empties it.
        w.edtY1->setText(QStringLiteral("2024"));
        w.PeriodLeft(0);
        QCOMPARE(g->RowCount(), 2);
        QVERIFY(w.lblNOData->isVisibleTo(&w));
    }

    void balancesEqualThoseOfTheSavedViews() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        for (const QString& code :
             {QStringLiteral("1002001"), QStringLiteral("2202"), QStringLiteral("1122")}) {
            ClickAccount(w, code);
            std::unique_ptr<DbQuery> q;
            QVERIFY(OpenQuery(q, folder_->Db(),
                              LedgerRows::LedgerMonthRangeSql(QStringLiteral("ZbmxA13")),
                              {code, code, QStringLiteral("2023"), 1, 12}));
            QCOMPARE(w.StringGrid1->RowCount() - 1, q->RecordCount());
            int r = 1;
            for (q->First(); !q->Eof(); q->Next(), ++r) {
                if (q->AsInt(QStringLiteral("flag")) >= 8) {
                    continue;
                }
                const double shown = w.StringGrid1->Cells(9, r).toDouble();
                QVERIFY2(
                    qRound64(shown * 100) == qRound64(q->AsDouble(QStringLiteral("yeje")) * 100),
                    qPrintable(code + QStringLiteral(" row ") + QString::number(r)));
            }
        }
        // The item ledger of a foreign-currency item shows its foreign heads.
        ClickAccount(w, QStringLiteral("1002002001"));
        ClickItem(w, QStringLiteral("中行美元账户"));
        QVERIFY(w.chkDspSLWB->isVisibleTo(&w));
        QVERIFY(w.chkDspSLWB->isChecked());
        QCOMPARE(w.StringGrid1->Cells(10, 0), QStringLiteral("借方外币"));
        QCOMPARE(w.StringGrid1->ColWidths(10), 100);
        QCOMPARE(w.MxLedgerMode, 1);
        QCOMPARE(w.StringGrid1->Cells(10, 3), QStringLiteral("1000"));  // US$ 1,000 received
        w.chkDspSLWB->click();
        QCOMPARE(w.StringGrid1->ColWidths(10), -1);
        QVERIFY(w.StringGrid1->isColumnHidden(15));
        // Another account hides the figure columns and the switch.
        ClickAccount(w, QStringLiteral("1001"));
        QVERIFY(!w.chkDspSLWB->isVisibleTo(&w));
        QCOMPARE(w.MxLedgerMode, 0);
    }

    void lockToSummaryHidesDayAndAttachments() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.chkLockToZY->click();
        QCOMPARE(w.StringGrid1->ColWidths(3), 0);
        QCOMPARE(w.StringGrid1->ColWidths(5), 0);
        QCOMPARE(w.StringGrid1->FixedCols(), 7);
        // The export leaves 日 and 附件数 out and writes the figures as shown.
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1001"));
        MessageRecorder recorder;
        TestSupport::ScratchDir out;
        const QString folder = out.MakeDir(QStringLiteral("out"));
        QVERIFY(StringGridToXls(w.StringGrid1->Snapshot(), QStringLiteral("明细.xls"), QString(),
                                [&folder](const QString&) { return folder; }));
        Xlsx::XlsxFile book;
        QString error;
        QVERIFY2(book.Open(folder + QStringLiteral("明细.xlsx"), &error), qPrintable(error));
        QStringList heads;
        for (int c = 2; c <= 9; ++c) {
            heads << book.CellText(0, 1, c);
        }
        QCOMPARE(heads, (QStringList{QStringLiteral("行号"), QStringLiteral("年"),
                                     QStringLiteral("月"), QStringLiteral("凭证号"),
                                     QStringLiteral("摘要"), QStringLiteral("借方"),
                                     QStringLiteral("贷方"), QStringLiteral("余额")}));
        QVERIFY(book.CellIsNumber(0, 2, 9));
        QCOMPARE(book.CellText(0, 2, 9), QStringLiteral("6000"));
        QCOMPARE(book.CellStyleAt(0, 2, 9).numberFormat, QStringLiteral("#,##0.00"));
        w.chkLockToZY->click();
        QCOMPARE(w.StringGrid1->ColWidths(3), 30);
        QCOMPARE(w.StringGrid1->ColWidths(5), 40);
        QCOMPARE(w.StringGrid1->FixedCols(), 1);
    }

    void printingChecksTheTicks() {
        TfrmScMxAndFz w;
        MessageRecorder recorder;
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套!"));
        ChooseSet(w);
        w.btnPrintClick();
        QVERIFY(recorder.LastText().startsWith(
            QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。\n\n")));
        ClickAccount(w, QStringLiteral("1122"));
        w.chkLstKjdm->item(0)->setCheckState(Qt::Checked);
        w.chkLstFzdm->item(0)->setCheckState(Qt::Checked);
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(),
                 QStringLiteral(
                     "勾选方法不对！\n\n打印明细账、辅助账的具体勾选方法，请见本处的操作说明。"));
        // Items only: kind 3 against the current account.
        w.chkLstKjdm->item(0)->setCheckState(Qt::Unchecked);
        {
            BookUiTest::PrintSettingsStandIn print;
            w.btnPrintClick();
            QVERIFY(print.taken);
            QCOMPARE(print.taken->kind, LedgerPrintKind::ItemLedger);
            QCOMPARE(print.taken->kmDm, QStringList{QStringLiteral("1122")});
            QCOMPARE(print.taken->fzDm.size(), 1);
        }
        // While the settings window is not registered, the notice says it is not available yet.
        QString notice;
        UiTest::WhenModal<CommandPlaceholder>([&notice](CommandPlaceholder* p) {
            notice = p->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            p->accept();
        });
        w.btnPrintClick();
        QCOMPARE(notice, CommandPlaceholder::Text(QStringLiteral("预览及打印")));
        // Clicking a ticked entry shows nothing.
        const QString shown = w.Panel3->text();
        w.chkLstKjdm->item(0)->setCheckState(Qt::Checked);
        w.chkLstKjdm->setCurrentRow(0);
        w.chkLstKjdmClick();
        QCOMPARE(w.Panel3->text(), shown);
    }

    void doubleClickOpensTheVoucherOfTheRow() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1001"));
        // An opening row has no voucher.
        w.StringGrid1->SetCurrentCell(6, 1);
        w.StringGrid1DblClick();
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->lblZtmc->text() + u'|' + d->RequestGiven().year + u'|' +
                   d->RequestGiven().month + u'|' + d->lblPzh->text() + u'|' +
                   d->StringGrid1->Cells(1, 1);
            d->reject();
        });
        w.StringGrid1->SetCurrentCell(6, 5);  // 2023-06 voucher 3
        w.StringGrid1DblClick();
        QCOMPARE(seen, QStringLiteral("账套名称：测试账套|2023|6|凭证号：3|支付办公费"));
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }

    void periodInputsCheckAndMove() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        MessageRecorder recorder;
        auto leave = [](QWidget* edit) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        };
        struct Case {
            QLineEdit* edit;
            const char* text;
            QString message;  // empty: passes
        };
        const Case cases[] = {
            {w.edtY1, "202", QStringLiteral("年太短,请检查!")},
            {w.edtY1, "20245", QStringLiteral("年太长,请检查!")},
            {w.edtM1, "13", QStringLiteral("[起始月]越界，应在：[1]与[12]之间！")},
            {w.edtM1, "", QStringLiteral("起始月为非法数值,请检查!")},
            {w.edtM1, "3", QString()},
            {w.edtM2, "2", QStringLiteral("[终止月]越界，应在：[3]与[12]之间！")},
            {w.edtM2, "12", QString()},
            {w.edtY1, "2023", QString()},
        };
        for (const Case& c : cases) {
            recorder.Clear();
            c.edit->setText(QString::fromUtf8(c.text));
            leave(c.edit);
            QCOMPARE(recorder.LastText(), c.message);
        }
        // The changed year empties the grid with the notice.
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        // An arrow of the year changes it and empties the grid as well.
        ClickAccount(w, QStringLiteral("1001"));
        QVERIFY(w.StringGrid1->RowCount() > 2);
        w.UpDownY1->Step(1);
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QVERIFY(w.lblNOData->isVisibleTo(&w));
        // Enter in the year moves to the first month, Up back.
        w.edtY1->setFocus();
        QTest::keyClick(w.edtY1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtM1);
        QTest::keyClick(w.edtM1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.edtM2);
        QTest::keyClick(w.edtM2, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.edtM1);
        // Digits only.
        w.edtY1->clear();
        QTest::keyClicks(w.edtY1, QStringLiteral("2a0x2-4"));
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
    }

    void helpOpensTopicNine() {
        int topic = 0;
        HelpOpener previous = SetBookHelpOpener([&topic](int t) { topic = t; });
        TfrmScMxAndFz w;
        w.btnHelp->click();
        SetBookHelpOpener(previous);
        QCOMPARE(topic, 9);
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScMxAndFz"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmScMxAndFz*>(window.get()) != nullptr);
        QCOMPARE(entry->chooserRows(*window), 1);
        window.reset();
        UnregisterCommandWindow(QStringLiteral("TfrmScMxAndFz"));
    }

    void rightClickCopiesTheCurrentCell() {
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1001"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        BookGridWidget* g = w.StringGrid1;
        g->SetCurrentCell(6, 2);
        MessageRecorder recorder;
        // The pointer over another cell: the current one is copied and stays current.
        const QPoint elsewhere = g->visualRect(g->model()->index(4, 9)).center();
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, elsewhere);
        QCOMPARE(recorder.LastText(), CopyCellMessage(QStringLiteral("提取现金")));
        QCOMPARE(g->Row(), 2);
        QCOMPARE(g->Col(), 6);
    }

    // At the window's designed size: the account list scrolls sideways over its width plus 200
    // pixels with every name whole, and 借方, 贷方 and 余额 are seen whole beside 摘要.
    void theDesignedSizeShowsNamesAndAmountsWhole() {
        TfrmScMxAndFz w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.size(), QSize(980, 700));
        ChooseSet(w);
        QListWidget* list = w.chkLstKjdm;
        QCOMPARE(list->textElideMode(), Qt::ElideNone);
        const int i = Find(list, QStringLiteral("1002002001"));
        QVERIFY(i >= 0);
        QCOMPARE(list->visualItemRect(list->item(i)).width(), list->width() + 200);
        QVERIFY(list->horizontalScrollBar()->maximum() >= 200);
        w.edtY1->setText(QStringLiteral("2023"));
        list->setCurrentRow(Find(list, QStringLiteral("1001 ")));
        w.chkLstKjdmClick();
        for (int c = 7; c <= 9; ++c) {
            // the layout after the rows came, as soon as it has come
            QTRY_VERIFY2_WITH_TIMEOUT(BookUiTest::NotShownWhole(*w.StringGrid1, c).isEmpty(),
                                      qPrintable(BookUiTest::NotShownWhole(*w.StringGrid1, c)),
                                      TestSupport::kHangMs);
        }
        QCOMPARE(w.size(), QSize(980, 700));  // still: nothing made the window wider
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        TestSupport::SaveScreenshot(&w, QStringLiteral("detail-ledger-designed-size"));
        // Locked to 摘要, the amounts stay whole too.
        w.chkLockToZY->click();
        for (int c = 7; c <= 9; ++c) {
            const QString why = BookUiTest::NotShownWhole(*w.StringGrid1, c);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
    }

    void screenshot() {
        const QString out = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (out.isEmpty()) {
            QSKIP("no TAVRIX_SCREENSHOT_DIR");
        }
        // A busy cash account: 300 more vouchers from July to December.
        QString sql = QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, "
            "dfJE) VALUES ");
        for (int i = 0; i < 300; ++i) {
            sql += QStringLiteral("%1(2023, %2, %3, %4, 1, 1, '%5', '1001', 0, 0, %6, %7)")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(7 + i / 60)
                       .arg(1 + (i % 60) / 3)
                       .arg(10 + i % 60)
                       .arg(i % 3 ? QStringLiteral("零星收款") : QStringLiteral("支付运费"))
                       .arg(i % 3 ? 123.45 * (i % 7 + 1) : 0.0)
                       .arg(i % 3 ? 0.0 : 98.7 * (i % 5 + 1));
        }
        folder_->Exec(sql);
        TfrmScMxAndFz w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002002001"));
        ClickItem(w, QStringLiteral("中行美元账户"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.grab().save(out + QStringLiteral("/detail-ledger-item.png"));
        ClickAccount(w, QStringLiteral("1001"));
        w.StringGrid1->SetCurrentCell(6, 120);
        w.StringGrid1->SetTopRow(110);
        w.grab().save(out + QStringLiteral("/detail-ledger.png"));
        // Held on the screen for a screenshot of the whole display.
        const int hold = qEnvironmentVariableIntValue("TAVRIX_SCREENSHOT_HOLD");
        if (hold > 0) {
            QTest::qWait(hold);
        }
    }
};

TAVRIX_QTEST(MyScMxAndFzTest)
#include "MyScMxAndFzTest.moc"
