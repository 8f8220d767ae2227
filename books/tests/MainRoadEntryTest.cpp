// The main road through voucher entry: a set made from template 51, opening balances of cash and
// capital, two vouchers typed into the voucher entry window from the keyboard and saved, then the
// detail ledger of 库存现金 with its opening row, both voucher rows with their running balances,
// the month total and the cumulative row to the cent.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "accountsets/sets/ZtCreate.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/MyPzSr2.h"
#include "vouchers/entry/VoucherEntryCore.h"

namespace {

// Types `text` key by key; Chinese characters come as an input method delivers them.
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        }
    }
}

}  // namespace

class MainRoadEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        CurUserQx = QString(QxCount, u'1');
        for (int i = 0; i < kFirstUseTipCount; ++i) {
            const auto tip = static_cast<FirstUseTip>(i);
            QVERIFY(IniWriteString(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip),
                                   FirstUseTipValue(tip)));
        }
        PzSrIsDemo = false;
        ResetSelect2();
        Select2State().IsDemo = true;
        RegisterLineDialogLinks();
    }
    void cleanup() {
        SetPzSrLineDialogLink({});
        SetPzSrBalanceLink({});
        ResetSelectKm2();
        ResetSelect2();
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }

    void vouchersTypedIntoVoucherEntryReachTheCashLedger() {
        std::vector<ZdTemplate> systems;
        QVERIFY(ReadZdTemplates(&systems));
        const ZdTemplate* system = nullptr;
        for (const ZdTemplate& s : systems) {
            if (s.zdbh == 51) {
                system = &s;
            }
        }
        QVERIFY(system != nullptr);
        QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + system->bbXls);
        ZtAddInput input;
        input.name = QStringLiteral("大道公司");
        input.beginYear = QStringLiteral("2024");
        input.beginMonth = QStringLiteral("1");
        input.dwmc = QStringLiteral("大道有限公司");
        input.dwsh = QStringLiteral("王五");
        input.kjgs = system->kjgs.trimmed();
        input.zdEntry = QStringLiteral("51    ") + system->mc;
        input.zdChosen = true;
        ZtCreateResult result;
        QVERIFY2(CreateZt(input, system, {}, &result), qPrintable(result.message));
        std::unique_ptr<DbQuery> zt;
        QVERIFY(OpenQuery(zt, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select dbname from ztGL where mc = ?"), {input.name}));
        const QString db = zt->AsString(QStringLiteral("dbname"));
        std::unique_ptr<DbQuery> leaf;
        QVERIFY(OpenQuery(leaf, db,
                          QStringLiteral("select dm from kjkmEndALL where mc like '实收资本%' "
                                         "order by dm limit 1")));
        const QString capital = leaf->AsString(QStringLiteral("dm"));
        QVERIFY(!capital.isEmpty());
        // Cash is a journal account in this chart: its lines take a customer and a
        // counter-party.
        QVERIFY(ExecSql(db, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) "
                                           "VALUES (1, 1, '零星客户', 0, '001', 'lxkh', 'fjpy'), "
                                           "(2, 7, '宏达贸易公司', 0, '002', 'hdmygs', 'dpqa')")));
        // Opening balances written directly: cash 5,000.25 debit (on its customer, with the
        // journal attribute its lines carry), capital the same credit.
        QVERIFY(ExecSql(db,
                        QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                                       "ncJE, jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                                       "VALUES (2024, 1, '1001', 1, 2, 0, 5000.25, 0, 0, "
                                       "5000.25, 0, 0, 0, 0), (2024, 1, ?, 0, 0, 0, 5000.25, 0, "
                                       "0, 5000.25, 0, 0, 0, 0)"),
                        {capital}));
        DbDetail::DropIdle();

        MessageRecorder messages;
        {
            TfrmPzSr entry;
            entry.show();
            entry.activateWindow();
            QVERIFY(TestSupport::WaitActive(&entry, TestSupport::kHangMs));
            auto* combo = entry.findChild<QComboBox*>(QStringLiteral("cmbZT"));
            QVERIFY(combo);
            const int set = combo->findText(input.name);
            QVERIFY(set >= 0);
            combo->setCurrentIndex(set);
            entry.cmbZTSelect();
            // Capital paid in in cash on the 5th, cash paid back on the 20th.
            EnterVoucher(entry, QStringLiteral("5"), QStringLiteral("收到投资"),
                         {QStringLiteral("1001"), QStringLiteral("2000.10"), QString()},
                         {capital, QString(), QStringLiteral("2000.10")});
            QCOMPARE(messages.LastText(), QStringLiteral("保存成功！"));
            EnterVoucher(entry, QStringLiteral("20"), QStringLiteral("退回投资"),
                         {capital, QStringLiteral("300.33"), QString()},
                         {QStringLiteral("1001"), QString(), QStringLiteral("300.33")});
            QCOMPARE(messages.LastText(), QStringLiteral("保存成功！"));
            messages.QueueAnswer(MsgAnswer::No);
            entry.close();
        }
        QCOMPARE(GetSqlRecordCount(db, QStringLiteral("SELECT ID FROM pzGL WHERE year = 2024 "
                                                      "AND month = 1 AND pzh IN (1, 2)")),
                 4);

        TfrmScMxAndFz w;
        const int set = w.cmbZT->findText(input.name);
        QVERIFY(set >= 0);
        w.cmbZT->setCurrentIndex(set);
        w.cmbZTSelect();
        const int cash = BookUiTest::Find(w.chkLstKjdm, QStringLiteral("1001 "));
        QVERIFY(cash >= 0);
        w.chkLstKjdm->setCurrentRow(cash);
        w.chkLstKjdmClick();
        QCOMPARE(BookUiTest::ShownLedgerRows(*w.StringGrid1),
                 (QStringList{
                     QStringLiteral("1||||上年结转|||5,000.25"),
                     QStringLiteral("1|5|1|0|收到投资|2,000.10||7,000.35"),
                     QStringLiteral("1|20|2|0|退回投资||300.33|6,700.02"),
                     QStringLiteral("1||||月    计|2,000.10|300.33|"),
                     QStringLiteral("1||||累    计|2,000.10|300.33|"),
                 }));
    }

private:
    struct Line {
        QString code, debit, credit;
    };

    // Adds a voucher of two lines from the keyboard and saves it; a cash line goes through
    // the item picker and the line dialog (counter-party and bill).
    void EnterVoucher(TfrmPzSr& entry, const QString& day, const QString& zy, const Line& first,
                      const Line& second) {
        Reactivate(entry);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(entry.PzSrMode(), VoucherMode::Add, TestSupport::kHangMs);
        auto* edtD = entry.findChild<QLineEdit*>(QStringLiteral("edtD"));
        QTRY_VERIFY_WITH_TIMEOUT(edtD->hasFocus(), TestSupport::kHangMs);
        QTest::keyClick(edtD, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edtD, day);
        QTest::keyClick(edtD, Qt::Key_Return);                         // -> number
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // -> attachments
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // -> the grid
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  static_cast<QWidget*>(entry.CurrentEditor()),
                                  TestSupport::kHangMs);
        Type(entry.CurrentEditor(), zy);
        const Line lines[] = {first, second};
        for (int i = 0; i < 2; ++i) {
            const Line& l = lines[i];
            const int row = i + 1;
            const bool cash = l.code == QStringLiteral("1001");
            Reactivate(entry);
            if (entry.Document().LineCount() < row) {
                entry.findChild<QPushButton*>(QStringLiteral("btnAdd2"))->click();
            }
            QCOMPARE(entry.Document().LineCount(), row);
            entry.SetCurrentCell(kColKmName, row);
            QTest::keyClicks(entry.CurrentEditor(), l.code);
            QTest::keyClick(entry.CurrentEditor(), Qt::Key_Return);  // picks, -> item
            QCOMPARE(entry.Document().Cell(kColKjdm, row), l.code);
            if (cash) {
                UiTest::WhenModal<QDialog>([](QDialog* picker) {
                    QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
                });
                QTest::keyClick(entry.CurrentEditor(), Qt::Key_Return);
                QCOMPARE(entry.Document().Cell(kColFzdm1, row), QStringLiteral("1"));
                Reactivate(entry);
            }
            const bool debit = !l.debit.isEmpty();
            entry.SetCurrentCell(debit ? kColJfJE : kColDfJE, row);
            QTest::keyClicks(entry.CurrentEditor(), debit ? l.debit : l.credit);
            bool active = true;
            if (cash) {
                active = false;
                UiTest::WhenModal<TfrmPzSr2>([&active](TfrmPzSr2* w) {
                    active = TestSupport::WaitActive(w, TestSupport::kHangMs);
                    UiTest::WhenModal<TfrmSelect2>(
                        [](TfrmSelect2* picker) { picker->btnConfirmClick(); });
                    w->edtFzmc2->setFocus();
                    QTest::keyPress(w->edtFzmc2, Qt::Key_F5);
                    QTest::keyRelease(w->edtFzmc2, Qt::Key_F5);
                    w->btnSaveClick();
                });
            }
            QTest::keyClick(entry.CurrentEditor(), Qt::Key_Return);
            QVERIFY(active);
            if (cash) {
                QCOMPARE(entry.Document().Cell(kColFzdm2, row), QStringLiteral("2"));
            }
        }
        QCOMPARE(entry.Document().Cell(kColZy, 2), zy);  // copied down
        Reactivate(entry);
        entry.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(entry.PzSrMode(), VoucherMode::Browse, TestSupport::kHangMs);
    }

    void Reactivate(TfrmPzSr& entry) {
        entry.activateWindow();
        QVERIFY(TestSupport::WaitActive(&entry, TestSupport::kHangMs));
    }

    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MainRoadEntryTest)
#include "MainRoadEntryTest.moc"
