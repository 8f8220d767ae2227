// The cash and bank journal window on the shared test account set, by its components.

#include "books/ledgers/MyScRjz2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "books/BookCommands.h"
#include "books/ledgers/LedgerRows.h"
#include "books/ledgers/RjzCore.h"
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
using BookUiTest::Column;
using BookUiTest::Find;

class MyScRjz2Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    void ClickAccount(TfrmScRjz2& w, const QString& code) {
        BookUiTest::ClickEntry(w.lstKjdm, code + u' ', [&w] { w.lstKjdmClick(); });
    }
    void ClickItem(TfrmScRjz2& w, const QString& name) {
        BookUiTest::ClickEntry(w.chkLstFzdm, name + u' ', [&w] { w.chkLstFzdmClick(); });
    }
    // The bank account 1002001 (attribute 日记账) kept under its own 户头 item 12.
    void BankItem() {
        folder_->Exec(
            QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
                           "(12, 2, '工行基本户', 0, '012', 'ghjbh', 'aaa')"));
        folder_->Exec(QStringLiteral("UPDATE pzGL SET fzdm1 = 12 WHERE kjdm = '1002001'"));
        folder_->Exec(QStringLiteral("UPDATE yeGL SET fzdm1 = 12 WHERE kjdm = '1002001'"));
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void aSetWithoutJournalAccountsSaysSo() {
        folder_->Exec(QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE sx IN (1, 2)"));
        TfrmScRjz2 w;
        MessageRecorder recorder;
        ChooseSet(w);
        QCOMPARE(w.lstKjdm->count(), 0);
        QCOMPARE(
            recorder.LastText(),
            QStringLiteral("本账套没有日记账！\n\n注意：日记账需要设置才会有！设置步骤：\n\n"
                           "1)在[会计科目设置]中对[现金或银行存款]设置[户头]、或[日记账]属性；\n"
                           "2)在[辅助科目设置]中增加具体的[户头]名称，如：某某银行某支行、、、"));
    }

    void listsTheJournalAccountsAndEveryItemOfKindOneOrTwo() {
        BankItem();
        TfrmScRjz2 w;
        MessageRecorder recorder;
        ChooseSet(w);
        QCOMPARE(recorder.LastText(), QString());
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
        QCOMPARE(w.LastYear, QStringLiteral("2024"));
        QStringList codes;
        for (int i = 0; i < w.lstKjdm->count(); ++i) {
            codes << w.lstKjdm->item(i)->text().section(u' ', 0, 0);
        }
        QCOMPARE(codes, (QStringList{"1002001", "1002002001", "1122", "2202"}));
        QCOMPARE(w.lstKjdm->item(0)->text(), QStringLiteral("1002001     银行存款  工商银行"));
        ClickAccount(w, QStringLiteral("1002001"));
        QCOMPARE(w.RjzCurKjsx, 2);
        QCOMPARE(w.chkLstFzdm->count(), 6);  // items 1-4, 11 and 12, by search code
        QCOMPARE(w.chkLstFzdm->item(0)->text(),
                 QStringLiteral("北方钢铁厂") + QString(30, u' ') + QStringLiteral("3"));
        QCOMPARE(RjzLedger::FzEntryId(w.chkLstFzdm->item(0)->text()), QStringLiteral("3"));
        // An item never used with the account: an empty journal and the notice.
        ClickItem(w, QStringLiteral("零星客户"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
        QVERIFY(w.lblNOData->isVisibleTo(&w));
    }

    void aJournalAccountShowsCounterPartyAndBill() {
        BankItem();
        TfrmScRjz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002001"));
        for (int c : {7, 8, 9}) {
            QCOMPARE(w.StringGrid1->ColWidths(c), RjzLedger::Widths()[static_cast<size_t>(c)]);
        }
        QCOMPARE(w.StringGrid1->ColWidths(13), -1);
        ClickItem(w, QStringLiteral("工行基本户"));
        QCOMPARE(w.Panel3->text(), QStringLiteral("1002001     银行存款  工商银行--工行基本户"));
        QVERIFY(!w.chkDspALL->isVisibleTo(&w));
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->Cells(7, 0), QStringLiteral("对方单位"));
        // 2023-04 voucher 4: from 华东公司 by transfer cheque ZZ001.
        const int row = static_cast<int>(Column(g, 4).indexOf(QStringLiteral("4"))) + 1;
        QVERIFY(row > 0);
        QCOMPARE(g->Cells(6, row), QStringLiteral("收到货款"));
        QCOMPARE((QStringList{g->Cells(7, row), g->Cells(8, row), g->Cells(9, row)}),
                 (QStringList{"华东公司", "转账支票", "ZZ001"}));
        QCOMPARE(g->Cells(10, row), QStringLiteral("5000"));
        QCOMPARE(g->cellText(12, row, g->Cells(12, row)), QStringLiteral("  124,000.00"));
        // The balances are those of the saved view, to the cent.
        std::unique_ptr<DbQuery> q;
        QVERIFY(OpenQuery(q, folder_->Db(),
                          QStringLiteral("select * from Zbmf15 where fzdm1 = 12 order by ") +
                              LedgerRows::OrderBy(QStringLiteral("Zbmf15")),
                          QVariantList{QStringLiteral("1002001"), QStringLiteral("1002001"),
                                       QStringLiteral("2023")}));
        QCOMPARE(g->RowCount() - 1, q->RecordCount());
        int r = 1;
        for (q->First(); !q->Eof(); q->Next(), ++r) {
            if (q->AsInt(QStringLiteral("flag")) < 8) {
                QVERIFY2(qRound64(g->Cells(12, r).toDouble() * 100) ==
                             qRound64(q->AsDouble(QStringLiteral("yeje")) * 100),
                         qPrintable(QString::number(r)));
            }
        }
        // A 户头 account hides the three columns.
        ClickAccount(w, QStringLiteral("1122"));
        QCOMPARE(w.RjzCurKjsx, 1);
        for (int c : {7, 8, 9}) {
            QCOMPARE(w.StringGrid1->ColWidths(c), -1);
        }
    }

    void foreignColumnsOnlyWithTheSwitch() {
        TfrmScRjz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002002001"));
        QVERIFY(w.StringGrid1->Cells(13, 0).isEmpty());
        ClickItem(w, QStringLiteral("中行美元账户"));
        QCOMPARE(w.RjzCurFzsx, 1);
        QVERIFY(w.chkDspALL->isVisibleTo(&w));
        QVERIFY(!w.chkDspALL->isChecked());
        QCOMPARE(w.StringGrid1->Cells(13, 0), QStringLiteral("借方外币"));
        for (int c = 13; c <= 18; ++c) {
            QCOMPARE(w.StringGrid1->ColWidths(c), -1);
        }
        w.chkDspALL->click();
        for (int c = 13; c <= 18; ++c) {
            QCOMPARE(w.StringGrid1->ColWidths(c), 100);
        }
        BookGridWidget* g = w.StringGrid1;
        // 2023-06 voucher 2: 1000 dollars at 7.1; voucher 5: 100 dollars out at 7.
        const int row = static_cast<int>(Column(g, 6).indexOf(QStringLiteral("美元收款"))) + 1;
        QVERIFY(row > 0);
        QCOMPARE((QStringList{g->Cells(13, row), g->Cells(14, row)}), (QStringList{"1000", "7.1"}));
        QCOMPARE(g->cellText(14, row, g->Cells(14, row)), QStringLiteral("        7.1000"));
        QVERIFY(g->Cells(15, row).isEmpty());
        QCOMPARE(g->Cells(17, row), QStringLiteral("12000"));
        w.chkDspALL->click();
        QCOMPARE(w.StringGrid1->ColWidths(13), -1);
        // A plain item hides the switch and starts it unticked.
        w.chkDspALL->click();
        ClickItem(w, QStringLiteral("华东公司"));
        QVERIFY(!w.chkDspALL->isVisibleTo(&w));
        QVERIFY(!w.chkDspALL->isChecked());
        QCOMPARE(w.StringGrid1->ColWidths(13), -1);
    }

    void doubleClickOpensOnlyTheVoucherOfAVoucherRow() {
        TfrmScRjz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002002001"));
        ClickItem(w, QStringLiteral("中行美元账户"));
        w.StringGrid1->SetCurrentCell(6, 1);  // the opening row
        w.StringGrid1DblClick();
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->RequestGiven().year + u'|' + d->RequestGiven().month + u'|' +
                   d->RequestGiven().pzh;
            d->reject();
        });
        const int row =
            static_cast<int>(Column(w.StringGrid1, 6).indexOf(QStringLiteral("内部转账"))) + 1;
        w.StringGrid1->SetCurrentCell(6, row);
        w.StringGrid1DblClick();
        QCOMPARE(seen, QStringLiteral("2023|6|5"));
    }

    void exportNameHasNoBlanks() {
        TfrmScRjz2 w;
        ChooseSet(w);
        ClickAccount(w, QStringLiteral("1002002001"));
        ClickItem(w, QStringLiteral("中行美元账户"));
        QCOMPARE(RjzLedger::ExportName(w.cmbZT->currentText(), w.lstKjdm->currentItem()->text(),
                                       w.chkLstFzdm->currentItem()->text()),
                 QStringLiteral("测试账套_日记账_1002002001银行存款外币存款中国银行美元户_"
                                "中行美元账户4.xls"));
    }

    void printingHandsOverTheAccountAndTheTickedItems() {
        TfrmScRjz2 w;
        MessageRecorder recorder;
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套!"));
        ChooseSet(w);
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个会计科目!"));
        ClickAccount(w, QStringLiteral("1122"));
        w.btnPrintClick();
        QCOMPARE(recorder.LastText(),
                 QStringLiteral("请勾选要打印的科目，勾选多个科目则一次性打印。"));
        w.chkLstFzdm->item(Find(w.chkLstFzdm, QStringLiteral("华南公司 ")))
            ->setCheckState(Qt::Checked);
        w.chkLstFzdm->item(Find(w.chkLstFzdm, QStringLiteral("中行美元账户 ")))
            ->setCheckState(Qt::Checked);
        BookUiTest::PrintSettingsStandIn print;
        w.btnPrintClick();
        QVERIFY(print.taken);
        QCOMPARE(print.taken->kind, LedgerPrintKind::Journal);
        QCOMPARE(print.taken->kmDm, QStringList{QStringLiteral("1122")});
        QCOMPARE(print.taken->kmSx, QList<int>{1});
        QCOMPARE(print.taken->fzDm, (QStringList{"2", "4"}));  // list order: by search code
        QCOMPARE(print.taken->fzMc, (QStringList{"华南公司", "中行美元账户"}));
        QCOMPARE(print.taken->fzSx, (QList<int>{0, 1}));
        QCOMPARE(print.taken->fzDwmc, (QStringList{QString(), QString()}));
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScRjz2"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmScRjz2*>(window.get()) != nullptr);
        QCOMPARE(entry->chooserRows(*window), 1);
        window.reset();
        UnregisterCommandWindow(QStringLiteral("TfrmScZz2"));
        UnregisterCommandWindow(QStringLiteral("TfrmScRjz2"));
        UnregisterCommandWindow(QStringLiteral("TfrmScMxAndFz"));
    }

    // The journal of a 日记账 account at the window's designed size: 借方, 贷方 and 余额 come
    // right after 摘要, seen whole; the counter-party and the bill follow, reached sideways.
    void theAmountsOfAJournalAccountAreInView() {
        BankItem();
        TfrmScRjz2 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.size(), QSize(980, 700));
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002001"));
        ClickItem(w, QStringLiteral("工行基本户"));
        BookGridWidget* g = w.StringGrid1;
        for (int c = 10; c <= 12; ++c) {
            // the layout after the rows came, as soon as it has come
            QTRY_VERIFY2_WITH_TIMEOUT(BookUiTest::NotShownWhole(*g, c).isEmpty(),
                                      qPrintable(BookUiTest::NotShownWhole(*g, c)),
                                      TestSupport::kHangMs);
        }
        QHeaderView* heads = g->horizontalHeader();
        QCOMPARE(heads->visualIndex(10), heads->visualIndex(6) + 1);
        QVERIFY(heads->visualIndex(7) > heads->visualIndex(12));
        // The columns keep their numbers, heads and designed widths.
        QCOMPARE(g->Cells(10, 0), QStringLiteral("借方"));
        QCOMPARE(g->Cells(7, 0), QStringLiteral("对方单位"));
        QCOMPARE(g->ColWidths(7), 150);
        QCOMPARE(g->columnWidth(7), 150);
        QVERIFY(g->horizontalScrollBar()->maximum() > 0);  // the rest is reached sideways
        QCOMPARE(w.size(), QSize(980, 700));
        TestSupport::SaveScreenshot(&w, QStringLiteral("journal-designed-size"));
        // The foreign figures of a foreign item are as wide as their widest figure.
        ClickAccount(w, QStringLiteral("1002002001"));
        ClickItem(w, QStringLiteral("中行美元账户"));
        w.chkDspALL->click();
        for (int c = 10; c <= 12; ++c) {
            const QString why = BookUiTest::NotShownWhole(*g, c);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        const int foreignNeeds =
            QFontMetrics(g->font()).horizontalAdvance(BookColumns::WidestFigure(4)) + 4;
        for (int c = 13; c <= 18; ++c) {
            QVERIFY(g->columnWidth(c) >= foreignNeeds);
        }
    }

    void screenshot() {
        const QString out = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
        if (out.isEmpty()) {
            QSKIP("no TAVRIX_SCREENSHOT_DIR");
        }
        BankItem();
        TfrmScRjz2 w;
        ChooseSet(w);
        w.edtY1->setText(QStringLiteral("2023"));
        ClickAccount(w, QStringLiteral("1002001"));
        ClickItem(w, QStringLiteral("工行基本户"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        w.grab().save(out + QStringLiteral("/journal-bank.png"));
        ClickAccount(w, QStringLiteral("1002002001"));
        ClickItem(w, QStringLiteral("中行美元账户"));
        w.chkDspALL->click();
        w.grab().save(out + QStringLiteral("/journal-foreign.png"));
        const int hold = qEnvironmentVariableIntValue("TAVRIX_SCREENSHOT_HOLD");
        if (hold > 0) {
            QTest::qWait(hold);
        }
    }
};

TAVRIX_QTEST(MyScRjz2Test)
#include "MyScRjz2Test.moc"
