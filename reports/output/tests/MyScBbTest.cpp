// The report output window driven by its component names over a scratch data folder: set 1
// (甲公司) with reports for 2012-11, 2012-12 and 2013-01, set 12 (乙公司) with one of 2012-12, a
// paused set 3 (丙公司) with one of 2013-05, and a hidden set that is not listed.  The desktop's
// opener is a FakeDesktopShell.

#include "reports/output/MyScBb.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyHelp.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "reports/ReportCommands.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/ScBbCore.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

namespace {

// Gives the rows from top to bottom, which the tests of 倒序排序 depend on.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// The names carry the set's ID and then year and month as yyyymm, so sorting them as text puts
// them in date order: 201211, 201212, 201301. All three belong to set 1.
const QString k201211 = QStringLiteral("报表_帐套1_201211.xlsx");
const QString k201212 = QStringLiteral("报表_帐套1_201212.xlsx");
const QString k201301 = QStringLiteral("报表_帐套1_201301.xlsx");

}  // namespace

// Each test slot runs between its own init() and cleanup(), with a fresh copy of the databases and
// reports, so tests may delete reports or write new ones.
class MyScBbTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The databases are copied before the sets are inserted, and both the sets and the reports
    // exist before the window is created. The commands are registered before FindCommandWindow,
    // whose result is used unchecked.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_->MakeDir(QStringLiteral("报表"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        // The last two columns go to pause and IsSelect. Set 3 is paused and still listed; set 4
        // has IsSelect 1 and is not, so four rows give three sets in the window.
        const struct {
            int id;
            const char* mc;
            const char* xh;
            int pause, hidden;
        } sets[] = {{1, "甲公司", "001", 0, 0},
                    {12, "乙公司", "002", 0, 0},
                    {3, "丙公司", "003", 1, 0},
                    {4, "丁公司", "004", 0, 1}};
        for (const auto& s : sets) {
            // One insert for each set with bound values; the database name is made from the ID, so
            // set 12 gets cw12.mdb.
            QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                            QStringLiteral("insert into ztGL (ID, mc, xh, dbname, beginYear, "
                                           "beginMonth, jzYear, jzMonth, pause, IsSelect) values "
                                           "(?, ?, ?, ?, 2012, 1, 2013, 2, ?, ?)"),
                            {s.id, QString::fromUtf8(s.mc), QString::fromUtf8(s.xh),
                             QStringLiteral("cw%1.mdb").arg(s.id), s.pause, s.hidden}));
        }
        // 201301 is saved before 201212, so a list in the order of creation would not pass for a
        // sorted one.
        for (const QString& name :
             {k201211, k201301, k201212, QStringLiteral("报表_帐套12_201212.xlsx"),
              QStringLiteral("报表_帐套3_201305.xlsx")}) {
            Xlsx::NewWorkbook nb;
            nb.AddSheet(QStringLiteral("Sheet1")).SetText(1, 1, name);
            QString error;
            QVERIFY2(nb.Save(ReportDir + name, &error), qPrintable(error));
        }
        shell_ = std::make_unique<FakeDesktopShell>();
        RegisterReportCommands();
        recorder_ = std::make_unique<MessageRecorder>();
        created_ = FindCommandWindow(QStringLiteral("TfrmScBb"))->create({});
        w_ = qobject_cast<TfrmScBb*>(created_.get());
        QVERIFY(w_ != nullptr);
        w_->show();
    }
    // The window goes before the recorder and the shell it reports to. FreeHelp() drops the help
    // window that stays behind after a test has shown it, and the idle database connections are
    // dropped before dir_, as the databases lie in that folder.
    void cleanup() {
        created_.reset();
        recorder_.reset();
        shell_.reset();
        FreeHelp();
        UnregisterCommandWindow(QStringLiteral("TfrmScBb"));
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void showsItsComponents() {
        TfrmScBb& w = *w_;
        QCOMPARE(w.windowTitle(), QStringLiteral("报表输出"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("报表输出"));
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 3 个)"));
        // The registry entry reports the number of rows to choose from, which must agree with the
        // caption and leave out the hidden set.
        QCOMPARE(FindCommandWindow(QStringLiteral("TfrmScBb"))->chooserRows(w), 3);
        // Rows follow xh 001 to 003, not the ID: row 0 is set 1, row 1 is set 12 and row 2 is set
        // 3. The tests below choose sets by these row numbers.
        QCOMPARE(Texts(w.lstZT), (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                                              QStringLiteral("丙公司")}));
        QVERIFY(w.chkOrder->isChecked());
        QCOMPARE(w.chkOrder->text(), QStringLiteral("倒序排序"));
        QVERIFY(w.ListBox2->isHidden());
        QCOMPARE(w.ListBox1->toolTip(), kScBbListHint);
        QCOMPARE(w.btnQuery->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnDel->text(), QStringLiteral("删除选中的报表"));
        QCOMPARE(w.btnHelp->text(), QStringLiteral("报表不平、不对怎么办？"));
        QCOMPARE(w.btnClose->text(), QStringLiteral("退出"));
        // Choosing a row stores the set's ID, not its row number, in ScBbZtId and fills in the
        // report count.
        w.lstZT->setCurrentRow(0);
        QCOMPARE(w.ScBbZtId, 1);
        QCOMPARE(w.Panel2->text(), QStringLiteral("(共有 3 个，每个可能有多张报表)"));
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmScBb"));
    }

    void newestFirstWhileTicked() {
        TfrmScBb& w = *w_;
        w.lstZT->setCurrentRow(0);
        // ListBox1 is what the user sees and follows the tick; the hidden ListBox2 holds the same
        // reports oldest first even while the box is ticked.
        QCOMPARE(Texts(w.ListBox1), (QStringList{k201301, k201212, k201211}));
        QCOMPARE(Texts(w.ListBox2), (QStringList{k201211, k201212, k201301}));
        w.chkOrder->click();
        QCOMPARE(Texts(w.ListBox1), (QStringList{k201211, k201212, k201301}));
        // Set 12 does not take the reports of set 1, nor set 1 those of set 12.
        w.lstZT->setCurrentRow(1);
        // The names 报表_帐套1_ and 报表_帐套12_ share their beginning up to the 1, so a match that left
        // out the underscore after the ID would mix the two sets.
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("报表_帐套12_201212.xlsx")});
        QCOMPARE(w.Panel2->text(), ScBbCountText(1));
    }

    void deletedReportStaysGone() {
        TfrmScBb& w = *w_;
        w.lstZT->setCurrentRow(0);
        // No report is chosen, so the click ends with the message; the question is not asked and
        // no answer needs queuing.
        w.btnDel->click();
        QCOMPARE(recorder_->Texts(), QStringList{kScBbNoneMsg});
        recorder_->Clear();
        w.ListBox1->setCurrentRow(1);  // 201212
        // Must be queued before the click, which asks the question and deletes the file before it
        // returns.
        recorder_->QueueAnswer(MsgAnswer::Yes);
        w.btnDel->click();
        QCOMPARE(recorder_->Texts(), (QStringList{kScBbDelAskMsg, kDelDoneMsg}));
        QVERIFY(!QFileInfo::exists(ReportDir + k201212));
        QCOMPARE(Texts(w.ListBox1), (QStringList{k201301, k201211}));
        // The caption keeps the count from when the set was chosen: 3, although two reports are
        // left in the list.
        QCOMPARE(w.Panel2->text(), ScBbCountText(3));
        // Turning the order round and back lists the reports anew each time. If that used names
        // kept from before the deletion, 201212 would reappear here.
        w.chkOrder->click();
        QCOMPARE(Texts(w.ListBox1), (QStringList{k201211, k201301}));
        w.chkOrder->click();
        QCOMPARE(Texts(w.ListBox1), (QStringList{k201301, k201211}));
    }

    void openingHandsTheFileToTheDesktop() {
        TfrmScBb& w = *w_;
        // With neither a set nor a report chosen, 确定 gives the same message as deleting does.
        w.btnQuery->click();
        QCOMPARE(recorder_->Texts(), QStringList{kScBbNoneMsg});
        recorder_->Clear();
        // The paused set's report.
        w.lstZT->setCurrentRow(2);
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("报表_帐套3_201305.xlsx")});
        w.ListBox1->setCurrentRow(0);
        w.btnQuery->click();
        // Being paused does not keep a set's reports from being opened. The full path is handed
        // over, ReportDir followed by the name.
        QCOMPARE(shell_->opened, QStringList{ReportDir + QStringLiteral("报表_帐套3_201305.xlsx")});
        w.lstZT->setCurrentRow(0);
        w.ListBox1->setCurrentRow(0);
        // The signal is emitted directly, with row 0 as its item; newest first, that is the report
        // of 201301.
        emit w.ListBox1->itemDoubleClicked(w.ListBox1->item(0));
        QCOMPARE(shell_->opened.last(), ReportDir + k201301);
        QVERIFY(recorder_->Texts().isEmpty());
    }

    // A click on the set already chosen chooses it again: the reports written since are listed.
    void aClickOnTheChosenSetListsItsReportsAnew() {
        TfrmScBb& w = *w_;
        // The click positions come from the list's layout, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        // Real mouse events are needed: calling setCurrentRow() with the row that is already
        // current emits no change signal. The position is worked out anew for each click.
        const auto click = [&w](int row) {
            const QPoint at = w.lstZT->visualItemRect(w.lstZT->item(row)).center();
            QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, {}, at);
        };
        click(1);
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("报表_帐套12_201212.xlsx")});
        // Written straight to the folder while the window is open, so the window can learn of it
        // only by reading the folder again.
        Xlsx::NewWorkbook nb;
        nb.AddSheet(QStringLiteral("Sheet1")).SetText(1, 1, QStringLiteral("一月"));
        QString error;
        QVERIFY2(nb.Save(ReportDir + QStringLiteral("报表_帐套12_201301.xlsx"), &error),
                 qPrintable(error));
        // Row 1 is already current, so the current row does not change; the click itself has to
        // bring the list up to date.
        click(1);
        // (Newest first, as 倒序排序 is ticked.)
        QCOMPARE(Texts(w.ListBox1), (QStringList{QStringLiteral("报表_帐套12_201301.xlsx"),
                                                 QStringLiteral("报表_帐套12_201212.xlsx")}));
    }

    // The desktop's opener starts and then reports that no program shows the workbook: 确定
    // tells where the file is.
    void aReportTheDesktopCannotShowIsNamedWithItsPath() {
        TfrmScBb& w = *w_;
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        // The opener accepts the file and reports the failure afterwards, so the message is not
        // there yet when the click on 确定 returns.
        shell_->failsLater = true;
        QTest::mouseClick(w.lstZT->viewport(), Qt::LeftButton, {},
                          w.lstZT->visualItemRect(w.lstZT->item(0)).center());
        // Waits for all three reports before item(0) is used below; on an empty list item(0) is
        // null.
        QTRY_COMPARE_WITH_TIMEOUT(w.ListBox1->count(), 3, 120000);
        QTest::mouseClick(w.ListBox1->viewport(), Qt::LeftButton, {},
                          w.ListBox1->visualItemRect(w.ListBox1->item(0)).center());
        QTest::mouseClick(w.btnQuery, Qt::LeftButton);
        // The path is recorded although showing the file fails later: the window did hand it over.
        QCOMPARE(shell_->opened, QStringList{ReportDir + k201301});
        // Polls, since the failure arrives through the event loop. The text must contain the full
        // path of the report.
        QTRY_COMPARE_WITH_TIMEOUT(recorder_->Texts(),
                                  QStringList{ShowFailedMsg(ReportDir + k201301)}, 120000);
    }

    // The list frames an entry without choosing it when it takes the focus from the keyboard;
    // Enter on that entry opens it, as a double click does.
    void enterOnTheFramedEntryOpensIt() {
        TfrmScBb& w = *w_;
        w.lstZT->setCurrentRow(0);
        // Moves only the current index; with NoUpdate the selection stays empty, so Enter has to
        // work from the framed entry and not from a selected one.
        w.ListBox1->selectionModel()->setCurrentIndex(w.ListBox1->model()->index(0, 0),
                                                      QItemSelectionModel::NoUpdate);
        QTest::keyClick(w.ListBox1, Qt::Key_Return);
        QVERIFY(recorder_->Texts().isEmpty());
        QCOMPARE(shell_->opened, QStringList{ReportDir + k201301});
    }

    // Enter on the chosen set moves on to its reports.
    void enterOnTheSetMovesToItsReports() {
        TfrmScBb& w = *w_;
        w.lstZT->setFocus();
        w.lstZT->setCurrentRow(1);
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        // Asks the window for its own focus widget, which works even if the window is not the
        // active one. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.ListBox1));
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("报表_帐套12_201212.xlsx")});
    }

    // The set list taking the focus frames its first set without choosing it: no reports until a
    // set is clicked or chosen by the keys.
    void reportsOnlyOfAChosenSet() {
        TfrmScBb& w = *w_;
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        // Sends the focus away and back by keyboard, so that the list receives it without a click.
        QTest::keyClick(&w, Qt::Key_Tab);
        QTest::keyClick(&w, Qt::Key_Backtab);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.lstZT, TestSupport::kHangMs);
        QCOMPARE(w.ListBox1->count(), 0);
        // 现有报表 is the caption without a count, shown as long as no set has been chosen.
        QCOMPARE(w.Panel2->text(), QStringLiteral("现有报表"));

        QTest::mouseClick(w.lstZT->viewport(), Qt::LeftButton, {},
                          w.lstZT->visualItemRect(w.lstZT->item(1)).center());
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("报表_帐套12_201212.xlsx")});
        QCOMPARE(w.ScBbZtId, 12);
        // Goes from row 1 up to row 0, set 1; an arrow key chooses the set just as a click does.
        QTest::keyClick(w.lstZT, Qt::Key_Up);
        QCOMPARE(Texts(w.ListBox1), (QStringList{k201301, k201212, k201211}));

        // Enter on the set the list frames chooses it and moves on.
        w.lstZT->clearSelection();
        // Frames row 2, the paused set 3, with nothing selected. Enter must therefore choose the
        // set first and then move the focus to its reports.
        w.lstZT->selectionModel()->setCurrentIndex(w.lstZT->model()->index(2, 0),
                                                   QItemSelectionModel::NoUpdate);
        QTest::keyClick(w.lstZT, Qt::Key_Return);
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("报表_帐套3_201305.xlsx")});
        QCOMPARE(QApplication::focusWidget(), w.ListBox1);
    }

    void helpShowsTopic411() {
        // Arranged before the click, because the modal help window holds up click() until
        // something closes it; reject() does so.
        UiTest::WhenModal<TfrmHelp>([](TfrmHelp* help) { help->reject(); });
        w_->btnHelp->click();
        // The help window is kept after it is closed, so its topic can still be read here;
        // cleanup() frees it.
        QVERIFY(KeptHelp() != nullptr);
        QCOMPARE(KeptHelp()->Topic(), 411);
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<FakeDesktopShell> shell_;
    std::unique_ptr<MessageRecorder> recorder_;
    std::unique_ptr<QDialog> created_;
    // Not owned: points into created_ and is valid only until cleanup() resets that.
    TfrmScBb* w_ = nullptr;
};

TAVRIX_QTEST(MyScBbTest)
#include "MyScBbTest.moc"
