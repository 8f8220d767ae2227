// The main road up to the detail ledger: a set made from template 51, opening balances of cash
// and capital, two vouchers (written as voucher entry saves them), then the detail ledger of
// 库存现金 with its opening row, both voucher rows with their running balances, the month total
// and the cumulative row to the cent; a double click shows the voucher.  (Entering the vouchers
// through the voucher entry window is the other half of this road.)

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "accountsets/sets/ZtCreate.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"

class MainRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
    }
    void cleanup() {
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void detailLedgerOfCashOnASetFromTemplate51() {
        const QString setName = QStringLiteral("大道公司");
        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(51, setName, QStringLiteral("大道有限公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));
        std::unique_ptr<DbQuery> zt;
        QVERIFY(OpenQuery(zt, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select dbname from ztGL where mc = ?"), {setName}));
        const QString db = zt->AsString(QStringLiteral("dbname"));

        // The capital account's first leaf, found by its name in this chart.
        std::unique_ptr<DbQuery> leaf;
        QVERIFY(OpenQuery(leaf, db,
                          QStringLiteral("select dm, mc from kjkmEndALL where mc like "
                                         "'实收资本%' order by dm limit 1")));
        const QString capital = leaf->AsString(QStringLiteral("dm"));
        const QString capitalName = leaf->AsString(QStringLiteral("mc"));
        QVERIFY(!capital.isEmpty());
        auto withCapital = [&capital](QString sql) {
            return sql.replace(QStringLiteral("'4001'"), u'\'' + capital + u'\'');
        };
        // Opening balances: cash 5,000.25 on the debit side, capital the same on the credit side.
        QVERIFY(
            ExecSql(db, withCapital(QStringLiteral(
                            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                            "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES "
                            "(2024, 1, '1001', 0, 0, 0, 5000.25, 0, 0, 5000.25, 0, 0, 0, 0),"
                            "(2024, 1, '4001', 0, 0, 0, 5000.25, 0, 0, 5000.25, 0, 0, 0, 0)"))));
        // Two vouchers: capital paid in cash, then cash paid back to the owner.
        QVERIFY(ExecSql(
            db, withCapital(QStringLiteral(
                    "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                    "kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) VALUES "
                    "(2024, 1, 5, 1, 1, 1, '收到投资', '1001', 0, 0, 0, 0, 2000.10, 0, '张三'),"
                    "(2024, 1, 5, 1, 2, 1, '收到投资', '4001', 0, 0, 0, 0, 0, 2000.10, '张三'),"
                    "(2024, 1, 20, 2, 1, 2, '退回投资', '4001', 0, 0, 0, 0, 300.33, 0, '张三'),"
                    "(2024, 1, 20, 2, 2, 2, '退回投资', '1001', 0, 0, 0, 0, 0, 300.33, '张三')"))));

        TfrmScMxAndFz w;
        const int set = w.cmbZT->findText(setName);
        QVERIFY(set >= 0);
        w.cmbZT->setCurrentIndex(set);
        w.cmbZTSelect();
        QCOMPARE(w.edtY1->text(), QStringLiteral("2024"));
        const int cash = BookUiTest::Find(w.chkLstKjdm, QStringLiteral("1001 "));
        QVERIFY(cash >= 0);
        QVERIFY(w.chkLstKjdm->item(cash)->text().endsWith(QStringLiteral("库存现金")));
        w.chkLstKjdm->setCurrentRow(cash);
        w.chkLstKjdmClick();
        QCOMPARE(BookUiTest::ShownLedgerRows(*w.StringGrid1),
                 (QStringList{
                     QStringLiteral("1||||上年结转|||5,000.25"),
                     QStringLiteral("1|5|1|1|收到投资|2,000.10||7,000.35"),
                     QStringLiteral("1|20|2|2|退回投资||300.33|6,700.02"),
                     QStringLiteral("1||||月    计|2,000.10|300.33|"),
                     QStringLiteral("1||||累    计|2,000.10|300.33|"),
                 }));
        QCOMPARE(w.lblYeFx->text(), QStringLiteral("余额方向：借方"));

        QString seen;
        UiTest::WhenModal<TfrmDspPz>([&seen](TfrmDspPz* d) {
            seen = d->lblPzh->text() + u'|' + d->StringGrid1->Cells(2, 1) + u'|' +
                   d->StringGrid1->Cells(2, 2) + u'|' + d->Panel3->text().trimmed();
            d->reject();
        });
        w.StringGrid1->SetCurrentCell(6, 3);
        w.StringGrid1DblClick();
        QCOMPARE(seen,
                 QStringLiteral("凭证号：2|") + capitalName + QStringLiteral("|库存现金|300.33"));
        QVERIFY(capitalName.startsWith(QStringLiteral("实收资本")));
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MainRoadTest)
#include "MainRoadTest.moc"
