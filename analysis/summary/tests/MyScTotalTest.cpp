// The universal summary window and the column hide dialog on the shared test account set (its
// vouchers of 2023), by their components.

#include "analysis/summary/MyScTotal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "analysis/AnalysisCommands.h"
#include "analysis/summary/MyScGridColHide.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbConnection.h"
#include "core/dialogs/MyHelp.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/ChildTest.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

using namespace ScTotal;

namespace {

// Chooses the test set and the months 1 to 12 of 2023.
void ChooseSet(TfrmScTotal& w) {
    // A failed QCOMPARE returns from this helper alone: the test is marked as failed, but its
    // caller runs on. The helper expects exactly one set in the chooser, so a test that adds a
    // second set has to choose by hand.
    QCOMPARE(w.cmbZT->count(), 1);
    w.cmbZT->setCurrentIndex(0);
    // Called directly once the index is set: this is the step that fills TotalDbName and lblJzYM,
    // without which a run has no database to read.
    w.cmbZTSelect();
    // The window starts on the current year and month, while the test set's figures wanted here
    // are those of 2023.
    w.edtY->setText(QStringLiteral("2023"));
    w.edtM1->setText(QStringLiteral("1"));
    w.edtM2->setText(QStringLiteral("12"));
}

// Runs the summary as a click of 确定 does, to the end of its read.
void Confirm(TfrmScTotal& w) {
    w.btnConfirm->click();
    // The click only starts the read, which runs on a thread of its own, so the grid, the page and
    // the messages may be looked at only after this wait. A run refused by a check leaves nothing
    // to wait for.
    QVERIFY(TestSupport::WaitReadsEnded());
}

// Ticks the item boxes in this order, as clicks do.
void Tick(TfrmScTotal& w, std::initializer_list<int> kinds) {
    for (int k : kinds) {
        // Kinds count from 1 and the array from 0, so kind 1 is chkItem[0]. A click toggles: a
        // kind that is already ticked would be unticked and lose its place in the order, which is
        // why a test ticking anew clears first.
        w.chkItem[static_cast<size_t>(k - 1)]->click();
    }
}

QStringList Heads(const BookGridWidget* g) {
    // Row 0 holds the column names in the plain table only; in the pivot it holds the column
    // numbers and the names stand in rows 1 and 2.
    return g->Rows(0);
}

// Counts the lines straight from the table, as a figure to hold the window's 记录条数 against. A query
// that does not open gives -1, which no count of records can equal, so the comparison fails
// instead of passing by chance.
int CountLines(const QString& db, const QString& where) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, QStringLiteral("select count(*) as n from pzGL where ") + where)) {
        return -1;
    }
    return q->AsInt(QStringLiteral("n"));
}

}  // namespace

// Drives the summary window through its own widgets: choose a set, tick items, press 确定, wait,
// then look at the grid, the page and the recorded messages. Tests rename, overwrite or empty the
// database, so none may build on what another left behind.
class MyScTotalTest : public QObject {
    Q_OBJECT

private:
    // Qt Test runs every slot on one object, so the folder is held by pointer: init makes a new
    // one for each test and cleanup drops it.
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    // Runs before each test. If a check fails here, Qt Test skips the test function itself.
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    // Runs after a failed test too. The windows are mostly locals of the slots and are gone by
    // now, so the folder outlives those that read from it.
    void cleanup() { folder_.reset(); }

    void componentsAndDefaults() {
        TfrmScTotal w;
        QCOMPARE(w.windowTitle(), QStringLiteral("万能汇总统计"));
        QCOMPARE(w.font().family(), QStringLiteral("宋体"));
        QVERIFY(w.width() >= 972 && w.height() >= 666);
        QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("设置汇总的条件"));
        QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("输出汇总结果"));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        // No set is chosen at the start, even when there is just one; a run before a choice is
        // answered with a message.
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        QCOMPARE(w.edtY->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM1->text(), QStringLiteral("1"));
        QCOMPARE(w.edtM2->text(), QString::number(QDate::currentDate().month()));
        const QStringList captions{"月",       "日",       "凭证号",      "摘要",
                                   "会计科目", "辅助科目", "借方金额区间"};
        for (int k = 1; k <= TotalItemKinds; ++k) {
            // Found by object name, so the names chkItem1 to chkItem7 and lblOrder1 to lblOrder7
            // are part of what is tested; renaming one fails here.
            auto* box = w.findChild<QCheckBox*>(QStringLiteral("chkItem%1").arg(k));
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), captions[k - 1]);
            QVERIFY(!box->isChecked());
            QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblOrder%1").arg(k))->text().isEmpty());
        }
        // Item 2 is the debit amount, which is why the seventh box reads 借方金额区间. With the bounds
        // 5000 and 50000 an interval run has three parts: up to 5000, above that up to 50000, and
        // above 50000.
        QCOMPARE(w.rdoGrpNum->ItemIndex(), 2);
        QCOMPARE(w.findChild<QLineEdit*>("edtDJ1")->text(), QStringLiteral("5000"));
        QCOMPARE(w.findChild<QLineEdit*>("edtDJ2")->text(), QStringLiteral("50000"));
        QVERIFY(w.findChild<QLineEdit*>("edtDJ3")->text().isEmpty());
        QVERIFY(w.findChild<QLineEdit*>("edtDJ4")->text().isEmpty());
        QVERIFY(w.lstLastItem->isHidden());
        QVERIFY(!w.chkLastAsCol->isChecked());
        QVERIFY(!w.chkLockLeft->isChecked());
        for (const char* name :
             {"chkJfSL", "chkJfDJ", "chkJfJE", "chkDfSL", "chkDfDJ", "chkDfJE"}) {
            QVERIFY(w.findChild<QCheckBox*>(QLatin1String(name))->isChecked());
        }
        const QList<std::pair<const char*, const char*>> buttons{{"btnHelp", "操作说明"},
                                                                 {"btnClear", "条件清空"},
                                                                 {"btnConfirm", "确定"},
                                                                 {"btnClose", "退出"},
                                                                 {"btnGridColHide", "不导出某些列"},
                                                                 {"btnToXls", "导出到 Excel"}};
        for (const auto& [name, text] : buttons) {
            auto* b = w.findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(b != nullptr, name);
            // The captions are UTF-8 bytes in narrow literals and need fromUtf8; the object names
            // are plain ASCII, so QLatin1String does for them.
            QCOMPARE(b->text(), QString::fromUtf8(text));
        }
        QVERIFY(w.findChild<QProgressBar*>("prgBar1") != nullptr);
    }

    void tickOrderMeasureAndClear() {
        TfrmScTotal w;
        // Ticked in another order than the boxes stand in, so that the labels show the order of
        // the clicks: 摘要 1, 月 2, 日 3.
        Tick(w, {kZy, kMonth, kDay});
        QCOMPARE(w.lblOrder[kZy - 1]->text(), QStringLiteral("1"));
        QCOMPARE(w.lblOrder[kDay - 1]->text(), QStringLiteral("3"));
        w.chkItem[kMonth - 1]->click();  // unticked: 日 moves up
        QCOMPARE(w.lblOrder[kMonth - 1]->text(), QString());
        QCOMPARE(w.lblOrder[kDay - 1]->text(), QStringLiteral("2"));
        // Another measure renames the interval box, as the bounds then apply to that figure: item
        // 4 makes it 贷方单价区间.
        w.rdoGrpNum->ClickItem(4);
        QCOMPARE(w.chkItem[kInterval - 1]->text(), QStringLiteral("贷方单价区间"));
        w.edtDJ[0]->setText(QStringLiteral("1"));
        w.chkLastAsCol->setChecked(true);
        w.edtY->setText(QStringLiteral("2020"));
        // Takes back the ticks, the order labels, the measure and the bounds. The year and the
        // column option were changed just above so that their staying can be seen.
        w.btnClear->click();
        QCOMPARE(w.rdoGrpNum->ItemIndex(), 2);
        QCOMPARE(w.chkItem[kInterval - 1]->text(), QStringLiteral("借方金额区间"));
        QCOMPARE(w.edtDJ[0]->text(), QStringLiteral("5000"));
        QCOMPARE(w.TotalOrder.Count(), 0);
        QVERIFY(w.lblOrder[kZy - 1]->text().isEmpty());
        QVERIFY(!w.chkItem[kZy - 1]->isChecked());
        // The year and the column option stay.
        QCOMPARE(w.edtY->text(), QStringLiteral("2020"));
        QVERIFY(w.chkLastAsCol->isChecked());
    }

    void keyboardAlone() {
        TfrmScTotal w;
        w.show();
        // Qt reports a focus widget only for an active window, so the focus checks below would
        // fail without this wait.
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        // Enter moves on from a box and a field; Space ticks; Enter presses a focused button.
        w.chkItem[0]->setFocus();
        QTest::keyClick(w.chkItem[0], Qt::Key_Return);
        QVERIFY(!w.chkItem[0]->isChecked());
        QCOMPARE(QApplication::focusWidget(), w.chkItem[1]);
        QTest::keyClick(w.chkItem[1], Qt::Key_Space);
        QVERIFY(w.chkItem[1]->isChecked());
        QCOMPARE(w.lblOrder[1]->text(), QStringLiteral("1"));
        w.edtDJ[0]->setFocus();
        QTest::keyClick(w.edtDJ[0], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edtDJ[1]);
        // Pasted text keeps only what could be typed.
        w.edtDJ[1]->clear();
        // The keys arrive one at a time; the semicolon and the x are refused, which leaves 5000.
        // setText does not filter in this way, and emptyResultAndRefusals uses that to bring a bad
        // bound as far as the run's own check.
        QTest::keyClicks(w.edtDJ[1], QStringLiteral("5000;x"));
        QCOMPARE(w.edtDJ[1]->text(), QStringLiteral("5000"));
        w.btnClear->setFocus();
        QTest::keyClick(w.btnClear, Qt::Key_Return);
        QVERIFY(!w.chkItem[1]->isChecked());
        QCOMPARE(w.edtDJ[1]->text(), QStringLiteral("50000"));
    }

    // The window opens on 选择账套; Enter walks the set, the year and the two months and opens
    // nothing: no button is pressed by being the dialog's default.
    void enterWalksTheSetAndThePeriod() {
        TfrmScTotal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        // The focus may settle a little after the window becomes active, so it is polled for.
        // Starting anywhere else would shift the whole walk.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.cmbZT),
                                  TestSupport::kHangMs);
        int helps = 0;
        // One handler for each of the four Enter presses below, three in the loop and one on
        // edtM2. A help window opened by any of them is counted and closed, where it would
        // otherwise block the test in its modal loop.
        for (int i = 0; i < 4; ++i) {
            UiTest::WhenModal<TfrmHelp>([&helps](TfrmHelp* help) {
                ++helps;
                help->reject();
            });
        }
        const QList<QWidget*> walk{w.cmbZT, w.edtY, w.edtM1, w.edtM2};
        for (int i = 0; i + 1 < walk.size(); ++i) {
            // The key goes to whatever has the focus, not to walk[i], so the test follows the path
            // a user's Enter would take.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), walk[i + 1],
                                      TestSupport::kHangMs);
        }
        QTest::keyClick(w.edtM2, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != w.edtM2, TestSupport::kHangMs);
        // A pressed 操作说明 would have shown its help (modally) within the key's press.
        QCOMPARE(helps, 0);
        QCOMPARE(w.PageControl1->currentIndex(), 0);
    }

    void aRunNeedsASetAndItsDatabase() {
        TfrmScTotal w;
        MessageRecorder messages;
        // Nothing is chosen yet, so the run stops at its first check with the request for a set.
        Confirm(w);
        QCOMPARE(messages.LastText(), QStringLiteral("请选择一个账套！"));
        ChooseSet(w);
        QCOMPARE(w.lblJzYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(w.TotalDbName, QStringLiteral("cw1.mdb"));
        // A set whose database is missing: the message, then runs stop silently.
        QVERIFY(QFile::rename(folder_->Db(), folder_->Db() + QStringLiteral(".away")));
        messages.Clear();
        w.cmbZTSelect();
        QCOMPARE(messages.LastText(), QStringLiteral("账套所对应的数据库不存在!"));
        QVERIFY(w.TotalDbName.isEmpty());
        messages.Clear();
        Confirm(w);
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(w.PageControl1->currentIndex(), 0);
    }

    // While another program copy holds the set's write lock, the run waits for it on a thread of
    // its own: the window paints, its bar runs, and a second click of 确定 starts nothing; the
    // result is then that of a run that never waited.
    void theWindowPaintsWhileTheRunWaitsAndASecondClickStartsNothing() {
        TfrmScTotal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        Tick(w, {kKjkm, kMonth});
        MessageRecorder messages;
        // A run without a lock comes first and gives the row count and the first line that the
        // delayed run must match.
        Confirm(w);
        const QStringList unhindered = w.StringGrid1->Rows(1);
        const int rows = w.StringGrid1->RowCount();
        // More than the heading, one line and the total, so that the later comparison has
        // something to compare.
        QVERIFY(rows > 3);
        // Back to the conditions page, so that page 1 at the end can only come from the second
        // run.
        w.PageControl1->setCurrentIndex(0);
        QTest::qWait(0);

        DbConnection writer;
        QVERIFY(writer.Open(folder_->Db()));
        // The exclusive transaction keeps the run's read waiting until the COMMIT in the timer
        // below.
        QVERIFY(writer.Exec(QStringLiteral("BEGIN EXCLUSIVE")));
        bool busy = false, painted = false, clickedAgain = false;
        // Queued before the click, so it runs from the event loop while the read is still waiting
        // for the lock. That it runs at all shows that the window's thread is not blocked.
        QTimer::singleShot(0, &w, [&] {
            // A progress bar whose minimum and maximum are both 0 is Qt's busy indicator, used
            // here because the length of the wait is unknown.
            busy = !w.btnConfirm->isEnabled() && w.prgBar1->maximum() == 0;
            painted = TestSupport::PaintSpy(w.prgBar1).Paints();
            QTest::mouseClick(w.btnConfirm, Qt::LeftButton);
            clickedAgain = true;
            // Lets the waiting read go on. A QVERIFY in a lambda returns from the lambda only, so
            // the observations are stored in flags first and checked by the test itself.
            QVERIFY(writer.Exec(QStringLiteral("COMMIT")));
        });
        QTest::mouseClick(w.btnConfirm, Qt::LeftButton);
        QVERIFY(TestSupport::WaitReadsEnded());
        // Checked first: if the timer's work never ran, the other flags would be false for that
        // reason alone.
        QVERIFY(clickedAgain);
        QVERIFY(busy);
        QVERIFY(painted);
        QCOMPARE(messages.Count(), 0);
        QVERIFY(w.btnConfirm->isEnabled());
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        QCOMPARE(w.StringGrid1->RowCount(), rows);
        QCOMPARE(w.StringGrid1->Rows(1), unhindered);
    }

    // While the statement waits for another copy's lock, the set chooser, the period, the items
    // and 确定 take no action (a click on the chooser chooses nothing), 退出 stays; the table
    // that comes and its workbook are of the set it was read from.
    void whileTheRunReadsTheSetChooserTakesNoAction() {
        QString error;
        // Added before the window is made, so that the chooser lists two sets. ChooseSet expects
        // one, hence the choice by hand below.
        QVERIFY2(folder_->AddSecondSet(&error), qPrintable(error));
        TfrmScTotal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        QCOMPARE(w.cmbZT->count(), 2);
        w.cmbZT->setCurrentIndex(0);
        w.cmbZTSelect();
        w.edtY->setText(QStringLiteral("2023"));
        w.edtM1->setText(QStringLiteral("1"));
        w.edtM2->setText(QStringLiteral("12"));
        Tick(w, {kZy});
        MessageRecorder messages;
        bool held = false;
        QVERIFY(BookUiTest::WhileTheReadWaits(
            folder_->Db(), [&w] { QTest::mouseClick(w.btnConfirm, Qt::LeftButton); },
            [&] {
                // Read while the statement waits and checked after it has ended. 退出 is the one
                // button here that must stay enabled, as the user has to be able to leave a long
                // wait.
                held = !w.cmbZT->isEnabled() && !w.edtY->isEnabled() && !w.edtM2->isEnabled() &&
                       !w.chkItem[0]->isEnabled() && !w.edtDJ[0]->isEnabled() &&
                       !w.btnConfirm->isEnabled() && !w.btnClear->isEnabled() &&
                       w.btnClose->isEnabled();
                // A real click on the second entry: with the chooser disabled it must change
                // neither the text shown nor TotalDbName, or the table would stand under another
                // set's name.
                BookUiTest::ChooseByClick(w.cmbZT, 1);
            }));
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(w.cmbZT->currentText(), QStringLiteral("测试账套"));
        QCOMPARE(w.TotalDbName, QStringLiteral("cw1.mdb"));
        QVERIFY(held);
        QVERIFY(w.cmbZT->isEnabled() && w.chkItem[0]->isEnabled() && w.btnConfirm->isEnabled());
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        const QStringList summaries = BookUiTest::Column(w.StringGrid1, 1);
        QVERIFY2(summaries.contains(QStringLiteral("提取现金")), qPrintable(summaries.join(u' ')));
        // This summary belongs to the second set; finding it would mean the run had read the set
        // clicked during the wait.
        QVERIFY(!summaries.contains(QStringLiteral("第二账套的凭证")));
        // The workbook is named after the set read.
        BookUiTest::WorkbookDesk desk;
        const QStringList written = BookUiTest::WorkbookDesk::ExportByClick(w.btnToXls);
        QCOMPARE(written.size(), 1);
        // Only the beginning of the name is compared, so the ending .xlsx passes as well as .xls.
        QVERIFY2(written[0].startsWith(QStringLiteral("测试账套_凭证万能汇总统计表.xls")),
                 qPrintable(written.join(u' ')));
    }

    // A window closed with Escape while its statement runs shows nothing afterwards: no table,
    // no "…没有数据" and no failure message over the main window.
    void aWindowClosedWhileItRunsShowsNothing() {
        // The cases share one database, so the one that drops pzGL has to stay last. Each stands
        // for another outcome the run could have shown: the message for no data, a table, or a
        // failure.
        const struct {
            const char* what;
            const char* year;
            const char* lastSql;  // of the copy holding the lock, before it lets go
        } cases[] = {
            {"a year without data", "2025", ""},
            {"a year with lines", "2023", ""},
            {"the statement fails", "2023", "DROP TABLE pzGL"},
        };
        for (const auto& c : cases) {
            TfrmScTotal w;
            ChooseSet(w);
            w.edtY->setText(QString::fromUtf8(c.year));
            Tick(w, {kKjkm, kMonth});
            MessageRecorder messages;
            bool waited = false;
            // Queued before exec, so the click, the wait and the Escape all take place inside the
            // window's own modal loop. The Escape ends that loop and lets exec return.
            QTimer::singleShot(0, &w, [&] {
                waited = BookUiTest::WhileTheReadWaits(
                    folder_->Db(), [&w] { QTest::mouseClick(w.btnConfirm, Qt::LeftButton); },
                    [&w] { QTest::keyClick(&w, Qt::Key_Escape); }, QString::fromUtf8(c.lastSql));
            });
            w.exec();
            // Without this the checks below would also pass if no read had ever waited, since an
            // idle window shows nothing either.
            QVERIFY2(waited, c.what);
            QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
            QVERIFY(!w.isVisible());
            QVERIFY2(!w.HasTotalGrid(), c.what);
            QCOMPARE(w.PageControl1->currentIndex(), 0);
        }
    }

    // A window shown modally (as the launcher shows it) and closed with Escape while its
    // statement runs: its loop returns at once, before the run ends, and nothing of the run
    // shows afterwards.
    void escapeDuringTheRunReturnsTheWindowsLoopAtOnce() {
        TfrmScTotal w;
        ChooseSet(w);
        Tick(w, {kKjkm, kMonth});
        MessageRecorder messages;
        // Differs from the test above in its timing: here the loop has to return while the read is
        // still held, not just some time after the Escape.
        QVERIFY(BookUiTest::EscapeReturnsBeforeTheReadEnds(w, w.btnConfirm, folder_->Db()));
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
        QVERIFY(!w.HasTotalGrid());
        // Closing must also undo the busy state: the controls are enabled again and no override
        // cursor is left on the application, where it would cover every other window.
        QVERIFY(w.btnConfirm->isEnabled() && w.cmbZT->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A run that finds no thread to run on (the system's limit reached) is a failed run with its
    // reason, shown as any; the window goes on and runs the next time.  In a child process,
    // where no thread's stack fits under the address-space limit.
    void aRunWithoutAThreadIsAFailedRun() {
        // The parent process only starts this same test in a child and passes on what it printed;
        // everything below runs in the child. That keeps the address-space limit away from the
        // other tests.
        if (!TestSupport::InChildTest()) {
            QByteArray said;
            QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
            return;
        }
        TfrmScTotal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        Tick(w, {kKjkm, kMonth});
        MessageRecorder messages;
        {
            // The limit holds for this block only. The run after it needs room for a thread again,
            // and shows that the failed start left the window usable.
            const TestSupport::NoRoomForAThread limit;
            QVERIFY(limit.Ok());
            QTest::mouseClick(w.btnConfirm, Qt::LeftButton);
            QVERIFY(TestSupport::WaitReadsEnded());
        }
        // The whole list is compared, so a second message would fail the test as well.
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral(
                     "汇总统计的查询无法打开！\n\n系统无法再启动一个线程来读取（线程或内存已到系统"
                     "的限度）。请关闭其他窗口或程序后再试。")});
        QVERIFY(!w.HasTotalGrid());
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QVERIFY(w.btnConfirm->isEnabled() && w.cmbZT->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QTest::mouseClick(w.btnConfirm, Qt::LeftButton);
        QVERIFY(TestSupport::WaitReadsEnded());
        QVERIFY(w.HasTotalGrid());
        QCOMPARE(w.PageControl1->currentIndex(), 1);
    }

    void theYearAndMonthsAreChecked() {
        TfrmScTotal w;
        ChooseSet(w);
        MessageRecorder messages;
        w.edtY->setText(QStringLiteral("202"));
        Confirm(w);
        QCOMPARE(messages.LastText(), QStringLiteral("年太短,请检查!"));
        w.edtY->setText(QStringLiteral("2023"));
        // The year is put right first, since the checks stop at the first fault; month 13 lies
        // outside 1 to 12.
        w.edtM2->setText(QStringLiteral("13"));
        Confirm(w);
        QCOMPARE(messages.LastText(), QStringLiteral("[终止月]越界，应在：[1]与[12]之间！"));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
    }

    void noItemIsOneRowForThePeriod() {
        TfrmScTotal w;
        ChooseSet(w);
        MessageRecorder messages;
        Confirm(w);
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        const BookGridWidget* g = w.StringGrid1;
        QCOMPARE(Heads(g).mid(0, 3), QStringList({"行号", "统计项目", "记录条数"}));
        // The heading, one row for the period and the total.
        QCOMPARE(g->RowCount(), 3);
        // Cells takes the column first and the row second, whereas the rows of ExportData are
        // indexed by row first.
        QCOMPARE(g->Cells(1, 1), QStringLiteral("2023年1月～12月全部凭证"));
        const QString lines = QString::number(CountLines(folder_->Db(), "year = 2023"));
        QCOMPARE(g->Cells(2, 1), lines);
        QCOMPARE(g->Cells(1, 2), QStringLiteral("合计"));
        QCOMPARE(g->Cells(2, 2), lines);
        QCOMPARE(g->Cells(5, 2), g->Cells(5, 1));  // the debit amount repeated
        w.chkLockLeft->click();
        // Without a ticked item there is no key column to lock, so 统计项目 scrolls with the figures.
        QCOMPARE(g->FixedCols(), 1);  // only the row numbers
    }

    void accountsAndMonthsWithTheFigureBoxes() {
        TfrmScTotal w;
        ChooseSet(w);
        Tick(w, {kKjkm, kMonth});
        Confirm(w);
        BookGridWidget* g = w.StringGrid1;
        // 会计科目 gives two columns, the code and the name, so two ticked items make three key
        // columns. The count therefore stands in column 4 and the debit's average price in column
        // 7.
        QCOMPARE(Heads(g),
                 QStringList({"行号", "科目代码", "会计科目", "月", "记录条数", "借方数量",
                              "借方金额", "借方平均单价", "贷方数量", "贷方金额", "贷方平均单价"}));
        QCOMPARE(g->ColWidths(1), 90);
        QCOMPARE(g->ColWidths(3), 25);
        QCOMPARE(g->ColWidths(7), 120);
        // Ordered by the account's name, then the month; the last row is the total.
        QCOMPARE(g->Cells(1, g->RowCount() - 1), QStringLiteral("合计"));
        // Months 1 to 12 are chosen, so the total must be the count of all the year's lines.
        QCOMPARE(g->Cells(4, g->RowCount() - 1),
                 QString::number(CountLines(folder_->Db(), "year = 2023")));
        // A zero in the body is drawn empty; the total's zero as 0.00.
        bool sawEmpty = false;
        for (int r = 1; r < g->RowCount() - 1; ++r) {
            sawEmpty = sawEmpty || g->Cells(5, r).isEmpty();
            QVERIFY(g->Cells(5, r) != QStringLiteral("0"));
        }
        // Makes sure the data really holds a zero quantity; otherwise the loop would prove nothing
        // about how zeros are drawn.
        QVERIFY(sawEmpty);
        const int last = g->RowCount() - 1;
        // cellText is given the raw text, so the format is tested apart from the data: in the
        // total row 1234.5 becomes 1,234.50 and 0 becomes 0.00, while key texts are merely
        // trimmed.
        QCOMPARE(g->cellText(6, last, QStringLiteral("1234.5")), QStringLiteral("1,234.50"));
        QCOMPARE(g->cellText(8, last, QStringLiteral("0")), QStringLiteral("0.00"));
        QCOMPARE(g->cellText(2, 1, g->Cells(2, 1)), g->Cells(2, 1).trimmed());
        w.chkLockLeft->click();
        QCOMPARE(g->FixedCols(), 4);  // 行号, 科目代码, 会计科目, 月
        // Unticking 借方单价 hides 借方平均单价; ticking it again shows it at 120.
        w.chkJfDJ->click();
        // The grid marks a hidden column with width -1 and the exported table with 0. The exported
        // rows keep the column's cells; its width is what says that it is hidden.
        QCOMPARE(g->ColWidths(7), -1);
        QVERIFY(!w.ExportData().rows[0].isEmpty());
        QCOMPARE(w.ExportData().colWidths[7], 0);
        w.chkJfDJ->click();
        QCOMPARE(g->ColWidths(7), 120);
    }

    void emptyResultAndRefusals() {
        TfrmScTotal w;
        ChooseSet(w);
        Tick(w, {kMonth});
        Confirm(w);
        const int rows = w.StringGrid1->RowCount();
        QVERIFY(rows > 3);
        MessageRecorder messages;
        // Refused: the grid stays.
        Tick(w, {kInterval});
        w.edtDJ[0]->setText(QStringLiteral("5000;"));
        Confirm(w);
        QCOMPARE(messages.LastText(), QStringLiteral("数值区间为非法数值,请检查!"));
        // The checks come before the grid is touched, so a refused run leaves the earlier result
        // standing.
        QCOMPARE(w.StringGrid1->RowCount(), rows);
        // A query that cannot open gives its reason and keeps the grid.
        w.edtDJ[0]->setText(QStringLiteral("5000"));
        // Drops the idle connections, so that the next run has to open the overwritten file afresh
        // and does not go on with one opened before.
        DbDetail::DropIdle();
        {
            // The block closes the file, and so writes it out, before the run. 8192 bytes of x
            // carry no SQLite header, so SQLite does not take the file for a database.
            QFile db(folder_->Db());
            QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
            db.write(QByteArray(8192, 'x'));
        }
        messages.Clear();
        Confirm(w);
        QCOMPARE(messages.Count(), 1);
        QVERIFY(messages.LastText().startsWith(QStringLiteral("汇总统计的查询无法打开！")));
        QCOMPARE(w.StringGrid1->RowCount(), rows);
    }

    void noDataClearsTheGrid() {
        TfrmScTotal w;
        ChooseSet(w);
        Tick(w, {kMonth});
        // Fills the grid first, so that the clearing below can be seen. Unlike a refusal or a
        // failed query, a period without data does take the old result away.
        Confirm(w);
        MessageRecorder messages;
        w.edtY->setText(QStringLiteral("2008"));
        w.edtM2->setText(QStringLiteral("3"));
        Confirm(w);
        QCOMPARE(messages.LastText(), QStringLiteral("2008年1月～3月没有数据"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);
    }

    void pivotOfItemsByMonth() {
        TfrmScTotal w;
        ChooseSet(w);
        Tick(w, {kFzkm, kMonth});
        // The item ticked last, here the month, turns into groups of columns; 辅助科目 stays as the
        // key of the rows.
        w.chkLastAsCol->setChecked(true);
        Confirm(w);
        QVERIFY(w.TotalGridPivot);
        QCOMPARE(w.TotalFirstDataCol, 2);
        QVERIFY(w.lstLastItem->count() > 1);
        QCOMPARE(w.TotalDataColCount, 6 * w.lstLastItem->count());
        BookGridWidget* g = w.StringGrid1;
        // Two leading columns, the row number and 辅助科目, then six figures for each month and six
        // more for 合计. Three months would give 2 + 6 * 4 = 26 columns.
        QCOMPARE(g->ColCount(), 2 + 6 * (w.lstLastItem->count() + 1));
        // The three heading rows: the column numbers as the grid's head, rows 1 and 2 fixed
        // above the key rows, the key names reaching down over row 2.
        QCOMPARE(g->Cells(2, 0), QStringLiteral("2"));
        QCOMPARE(g->FixedRows(), 2);
        QCOMPARE(g->Cells(1, 1), QStringLiteral("辅助科目"));
        QCOMPARE(g->rowSpan(0, 1), 2);
        QCOMPARE(g->Cells(2, 1), w.lstLastItem->item(0)->text() + QStringLiteral("月"));
        // The cell keeps the item's text as it is listed, and trimming is left to the drawing.
        QCOMPARE(g->cellText(2, 1, g->Cells(2, 1)),
                 w.lstLastItem->item(0)->text().trimmed() + QStringLiteral("月"));
        QCOMPARE(g->Cells(2, 2), QStringLiteral("借方数量"));
        QCOMPARE(g->Cells(g->ColCount() - 1, 1), QStringLiteral("合计"));
        QCOMPARE(g->Cells(g->ColCount() - 1, 2), QStringLiteral("贷方金额"));
        // The first row below the headings is numbered 3, as the two fixed heading rows count too.
        QCOMPARE(g->Cells(0, 3), QStringLiteral("3"));
        // Figures in the pivot's body are drawn as they are, without the thousands separator and
        // the two decimals of the plain table's total.
        QCOMPARE(g->cellText(2, 2, QStringLiteral("1234.5")), QStringLiteral("1234.5"));
        QCOMPARE(g->Cells(1, g->RowCount() - 1), QStringLiteral("合计"));
        // Column 8 is 2 + 6, the first of the second month, so the two fills tell neighbouring
        // months apart. The body rows from row 3 on have no fill.
        QCOMPARE(g->cellFill(8, 1), QColor(135, 206, 250));
        QCOMPARE(g->cellFill(2, 1), QColor(144, 238, 144));
        QVERIFY(!g->cellFill(2, 3).isValid());
        // The display boxes look at the figure names.
        w.chkDfSL->click();
        // 贷方数量 is the fourth figure of a group: column 5 in the first month and the third from the
        // end in 合计. One box hides it in every group, the total's included.
        QCOMPARE(g->ColWidths(2 + 3), -1);
        QCOMPARE(g->ColWidths(g->ColCount() - 3), -1);
        w.chkLockLeft->click();
        QCOMPARE(g->FixedCols(), 2);
        // The exported table keeps the three heading rows.
        const GridData out = w.ExportData();
        QCOMPARE(out.rows[2][2], QStringLiteral("借方数量"));
        QCOMPARE(out.colWidths[5], 0);
    }

    // 不导出某些列 and 操作说明 are panels of the window; Esc closes each.
    void itsWindowsArePanelsOfIt() {
        TfrmScTotal w;
        w.show();
        for (const auto& [button, window] :
             {std::pair{w.btnGridColHide, QStringLiteral("frmScGridColHide")},
              std::pair{w.btnHelp, QStringLiteral("frmHelp")}}) {
            // The panel closed in the previous round may have left the window inactive, so it is
            // activated again before the next click.
            w.activateWindow();
            QVERIFY(TestSupport::WaitActive(&w));
            QCOMPARE(TestSupport::OpenInTurn(
                         w, [button] { QTest::mouseClick(button, Qt::LeftButton); }, {{window}}),
                     QStringList{window + QStringLiteral(" 面板")});
        }
    }

    void closingFreesTheHelpAndTheDialog() {
        // Made on the heap because its members are read after close; the window must outlive its
        // closing and is deleted by hand at the end.
        auto* w = new TfrmScTotal;
        PrepareHelp(kHelpTopic);
        QVERIFY(KeptHelp() != nullptr);
        // The handler is set up before the click, since the click does not return until the modal
        // dialog is closed. Cancelling keeps the dialog object, which is what the close then has
        // to free.
        UiTest::WhenModal<TfrmScGridColHide>([](TfrmScGridColHide* d) { d->btnCancel->click(); });
        w->btnGridColHide->click();
        QVERIFY(w->frmScGridColHide != nullptr);
        w->show();
        w->close();
        QVERIFY(KeptHelp() == nullptr);
        QVERIFY(w->frmScGridColHide == nullptr);
        delete w;
    }

    void registeredWithTheLauncher() {
        RegisterAnalysisCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmScTotal"));
        QVERIFY(entry != nullptr);
        QVERIFY(static_cast<bool>(entry->chooserRows));
        std::unique_ptr<QDialog> w = entry->create();
        QVERIFY(qobject_cast<TfrmScTotal*>(w.get()) != nullptr);
        // The folder holds one set, so the chooser offers one row.
        QCOMPARE(entry->chooserRows(*w), 1);
        // The registry is shared by the whole process, so the entry is taken out again for the
        // tests that follow.
        UnregisterCommandWindow(QStringLiteral("TfrmScTotal"));
    }

    void screenshots() {
        TfrmScTotal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        Tick(w, {kKjkm, kMonth, kInterval});
        QTest::qWait(50);  // the set's months laid out
        TestSupport::SaveScreenshot(&w, QStringLiteral("summary-total-conditions"));
        Confirm(w);
        TestSupport::SaveScreenshot(&w, QStringLiteral("summary-total-plain"));
        w.PageControl1->setCurrentIndex(0);
        // Needed before ticking again: 月 is still ticked from the first picture, and another click
        // would untick it.
        w.btnClear->click();
        Tick(w, {kFzkm, kMonth});
        w.chkLastAsCol->setChecked(true);
        Confirm(w);
        TestSupport::SaveScreenshot(&w, QStringLiteral("summary-total-pivot"));
        w.StringGrid1->verticalScrollBar()->setValue(4);
        TestSupport::SaveScreenshot(&w, QStringLiteral("summary-total-pivot-scrolled"));
    }
};

// Tests the column dialog twice over: opened from the summary window, down to the workbook
// written, and alone on small grids whose widths are known.
class MyScGridColHideTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

    // Gives each entry's text with a plus sign behind the ticked ones, so that captions and ticks
    // are compared in one list.
    static QStringList Listed(TfrmScGridColHide* d) {
        QStringList out;
        for (int i = 0; i < d->chkLstColNO->count(); ++i) {
            out << d->chkLstColNO->item(i)->text() +
                       (d->chkLstColNO->item(i)->checkState() == Qt::Checked ? "+" : "");
        }
        return out;
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void tickedColumnStaysHiddenAndLeavesTheWorkbook() {
        TfrmScTotal w;
        ChooseSet(w);
        Tick(w, {kMonth});
        Confirm(w);
        BookGridWidget* g = w.StringGrid1;
        QCOMPARE(g->Cells(3, 0), QStringLiteral("借方数量"));
        // Tick 第3列 and confirm.
        UiTest::WhenModal<TfrmScGridColHide>([](TfrmScGridColHide* d) {
            QCOMPARE(d->windowTitle().isEmpty(), false);
            QCOMPARE(d->Panel1->text(), QStringLiteral("勾选不需要导出的列："));
            // Column 0, the row number, is not listed, so entry i stands for column i + 1: entry 2
            // is 第3列, which is 借方数量 here.
            QCOMPARE(d->chkLstColNO->item(2)->text(), QStringLiteral("第3列"));
            d->chkLstColNO->item(2)->setCheckState(Qt::Checked);
            d->btnConfirm->click();
        });
        w.btnGridColHide->click();
        QCOMPARE(g->ColWidths(3), -1);
        // Confirming sets the width of the shown columns too, so widths the summary had given them
        // are replaced.
        QCOMPARE(g->ColWidths(2), 120);  // every shown column 120
        // Shown again: listed hidden and unticked; confirming keeps it hidden.
        QStringList second;
        UiTest::WhenModal<TfrmScGridColHide>([&second](TfrmScGridColHide* d) {
            second = Listed(d);
            d->btnConfirm->click();
        });
        w.btnGridColHide->click();
        // The entry carries no plus sign, so it is unticked although its column is hidden. The
        // dialog therefore has to leave hidden columns alone when confirmed, or a second 确定 would
        // bring them back.
        QCOMPARE(second[2], QStringLiteral("第3列 (已隐藏，不会导出)"));
        QCOMPARE(g->ColWidths(3), -1);

        // The workbook has no 借方数量 column.
        TestSupport::ScratchDir out;
        MessageRecorder messages;
        // The last argument stands in for the choice of a folder, so no dialog opens and the
        // workbook lands in the scratch folder.
        QVERIFY(StringGridToXls(w.ExportData(), ExportName(QStringLiteral("测试账套")), QString(),
                                [&out](const QString&) { return out.Path(); }));
        Xlsx::XlsxFile book;
        QString error;
        QVERIFY2(book.Open(out.Path() + QStringLiteral("测试账套_凭证万能汇总统计表.xlsx"), &error),
                 qPrintable(error));
        QStringList heads;
        // The headings are read from column 2 on. 借方数量 is missing and its neighbours close up, so
        // a hidden column leaves no gap in the sheet.
        for (int c = 2; c <= book.UsedRange(0).lastCol; ++c) {
            heads << book.CellText(0, 1, c);
        }
        QCOMPARE(heads, QStringList({"行号", "月", "记录条数", "借方金额", "借方平均单价",
                                     "贷方数量", "贷方金额", "贷方平均单价"}));
    }

    void reverseAllAndCancel() {
        BookGridWidget grid;
        grid.SetColCount(5);
        for (int c = 0; c < 5; ++c) {
            grid.SetColWidths(c, 60);
        }
        TfrmScGridColHide d;
        d.SetGrid(&grid);
        // Called by hand because the dialog is never shown here; it fills the list from the grid
        // set just before, so SetGrid has to come first.
        d.FormShow();
        QCOMPARE(Listed(&d), QStringList({"第1列", "第2列", "第3列", "第4列"}));
        d.chkLstColNO->item(1)->setCheckState(Qt::Checked);
        // Turns each tick round: with only 第2列 ticked, the other three become ticked and it does
        // not.
        d.btnALLReverse->click();
        QCOMPARE(Listed(&d), QStringList({"第1列+", "第2列", "第3列+", "第4列+"}));
        d.btnALLNot->click();
        QCOMPARE(Listed(&d), QStringList({"第1列", "第2列", "第3列", "第4列"}));
        d.btnALLYes->click();
        QCOMPARE(Listed(&d), QStringList({"第1列+", "第2列+", "第3列+", "第4列+"}));
        // All four columns are ticked at this point, so unchanged widths show that ticks take
        // effect on 确定 and not before.
        d.btnCancel->click();
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(grid.ColWidths(c), 60);
        }
        // A grid of one column lists nothing and 确定 changes nothing.
        BookGridWidget one;
        one.SetColCount(1);
        one.SetColWidths(0, 35);
        // The same dialog is given another grid, so the list must be built anew: the four entries
        // of the first grid may not remain.
        d.SetGrid(&one);
        d.FormShow();
        QCOMPARE(d.chkLstColNO->count(), 0);
        d.btnConfirm->click();
        QCOMPARE(one.ColWidths(0), 35);
    }

    void screenshot() {
        BookGridWidget grid;
        grid.SetColCount(12);
        // One column is hidden beforehand, so that the picture shows an entry marked as hidden
        // beside ordinary ones.
        grid.SetColWidths(4, -1);
        TfrmScGridColHide d;
        d.SetGrid(&grid);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, TestSupport::kHangMs));
        TestSupport::SaveScreenshot(&d, QStringLiteral("grid-column-hide"));
    }
};

// Both classes are declared in this source file, so the moc output has to be included below them
// for Q_OBJECT to link.
TAVRIX_QTEST(MyScTotalTest)
TAVRIX_QTEST(MyScGridColHideTest)
#include "MyScTotalTest.moc"
