// The voucher list window while another program copy works on the same set (a second process):
// its lock held while the list is read, sorted, exported and paged, its lines deleted and changed
// while the list is shown.

#include "books/voucherlist/MyScPz1.h"

#include <sqlite3.h>

#include <vector>

#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "books/voucherlist/ScPz1Core.h"
#include "books/voucherlist/tests/ScPz1WindowTesting.h"
#include "core/base/MessageRecorder.h"
#include "core/base/WindowReadUi.h"
#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

using namespace ScPz1Testing;

// What a double click on a line whose fields are not shown says.
const QString kDblClickBeingRead = QStringLiteral("这一行正在读取，读出后再双击可显示相关凭证！");
const QString kDblClickNotRead = QStringLiteral("这一行未能读出，无法显示相关凭证！");
const QString kDblClickGone = QStringLiteral("这一行已被删除，无法显示相关凭证！");

// Another program copy, a second process (the sqlite3 command-line tool), deletes the lines
// `ids` of the set `db`; whether it did.
bool DeleteInAnotherProcess(const QString& db, const std::vector<qint64>& ids) {
    QStringList numbers;
    for (const qint64 id : ids) {
        numbers << QString::number(id);
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {GetDbFullName(db),
                  QStringLiteral("DELETE FROM pzGL WHERE id IN (%1)").arg(numbers.join(u','))});
    if (!sqlite.waitForFinished(TestSupport::kHangMs)) {
        sqlite.kill();
        sqlite.waitForFinished(TestSupport::kHangMs);
        return false;
    }
    return sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
}

// A double click on the line `row` as the platform delivers it: press, release, then the double
// click, on its 摘要.
void DoubleClickLine(TfrmScPz1& w, int row) {
    const QPoint at = w.DBGrid1->visualRect(w.DBGrid1->model()->index(row - 1, 5)).center();
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
}

// Whether no read starts by itself once the reads have ended: the posted events handled turn by
// turn, no more than one read (that of a paint already asked for) starts.
bool ReadsStayEnded() {
    int started = 0;
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::sendPostedEvents();
        if (WindowRead::ThreadsRunning() > 0) {
            ++started;
            if (!TestSupport::WaitReadsEnded()) {
                return false;
            }
        }
    }
    return started <= 1;
}

}  // namespace

class MyScPz1AnotherCopyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    // A click that reads the set, on a title (the sort) or on 导出到Excel (the whole list again),
    // while another program copy holds the set's write lock for itself (a second process, as a
    // copy committing a save or closing the gaps of the voucher numbers): the read waits on a
    // thread of its own while the window paints under the busy cursor, the titles and the buttons
    // that read take no action (a second title click sorts nothing), and when the copy lets go
    // the click ends as it would have without waiting: the list sorted by 摘要, or the workbook
    // written in the order shown.
    void aClickThatReadsWaitsForAnotherCopysLockWhileTheWindowPaints() {
        for (const bool title : {true, false}) {
            const char* what = title ? "a title click" : "导出到Excel";
            TfrmScPz1 w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
            Query(w);
            QHeaderView* titles = w.DBGrid1->horizontalHeader();
            BookUiTest::WorkbookDesk desk;
            TestSupport::ScratchDir out;
            if (!title) {
                BookUiTest::WorkbookDesk::AnswerFolder(out.Path());
            }
            w.DBGrid1->viewport()->repaint();  // the lines shown are read before the lock
            MessageRecorder messages;
            LockingCopy copy(folder_->Db());
            QVERIFY2(copy.Held(), what);
            bool waiting = false, busy = false, held = false, painted = false, waited = false;
            QTimer::singleShot(0, &w, [&] {
                waiting = WindowRead::ThreadsRunning() == 1;
                busy = QApplication::overrideCursor() != nullptr &&
                       QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                held = !titles->isEnabled() && !w.btnToXls->isEnabled() &&
                       !w.btnQuery->isEnabled() && !w.cmbZT->isEnabled();
                painted = TestSupport::PaintSpy(w.DBGrid1->viewport()).Paints();
                QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                                  TitlePoint(w, ScPz1::kColPzh));
                waited = WindowRead::ThreadsRunning() == 1;  // still, for the copy's lock
                copy.LetGo();
            });
            if (title) {
                QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, TitlePoint(w, 5));
            } else {
                QTest::mouseClick(w.btnToXls, Qt::LeftButton);
            }
            QVERIFY2(TestSupport::WaitReadsEnded(), what);
            QVERIFY2(waiting, what);
            QVERIFY2(busy, what);
            QVERIFY2(held, what);
            QVERIFY2(painted, what);
            QVERIFY2(waited, what);
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            QVERIFY(titles->isEnabled() && w.btnToXls->isEnabled() && w.btnQuery->isEnabled());
            if (title) {
                QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
                QCOMPARE(w.ListSort.field, QStringLiteral("zy"));
                QCOMPARE(Column(w.DBGrid1, 5),
                         SortedColumn(folder_->Db(), 5, QStringLiteral("zy")));
            } else {
                QCOMPARE(messages.Texts(), QStringList{kExportDoneMsg});
                QCOMPARE(QDir(out.Path()).entryList(QDir::Files).size(), 1);
                QVERIFY(w.ListSort.field.isEmpty());
            }
        }
    }

    // A title click once another copy has changed the lines since the query sorts the lines as
    // they are now, their count and totals with them: a line added, a line deleted, a line
    // replaced (the count the same), a summary changed.  No click leaves the list as it was.
    void aTitleClickAfterAnotherCopyChangedTheLinesSortsThemAsTheyAreNow() {
        const struct {
            const char* what;
            const char* change;  // of another copy, once the list is shown
        } cases[] = {
            {"a line added",
             "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) VALUES "
             "(2023, 8, 1, 20, 1, '新增', '1001', 12.34, 0)"},
            {"a line deleted",
             "DELETE FROM pzGL WHERE id = (SELECT min(id) FROM pzGL WHERE year = 2023)"},
            {"a line replaced",
             "UPDATE pzGL SET id = (SELECT max(id) + 1 FROM pzGL), zy = '换过' WHERE id = "
             "(SELECT min(id) FROM pzGL WHERE year = 2023)"},
            {"a summary changed",
             "UPDATE pzGL SET zy = '啊' WHERE id = (SELECT max(id) FROM pzGL WHERE year = 2023)"},
        };
        for (const auto& c : cases) {  // each on the lines the one before left
            TfrmScPz1 w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
            Query(w);
            const QString totals = w.lblTotals->text();
            MessageRecorder messages;
            {
                TestSupport::AnotherCopy copy(
                    folder_->Db().toStdString(), TestSupport::kHangMs, [&c](sqlite3* db) {
                        QVERIFY(sqlite3_exec(db, c.change, nullptr, nullptr, nullptr) == SQLITE_OK);
                    });
            }
            ClickTitle(w, 5);
            QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
            QCOMPARE(w.ListSort.field, QStringLiteral("zy"));
            QCOMPARE(
                w.lblTotals->text(),
                ScPz1::TotalsText(SortedList(folder_->Db(), QStringLiteral("zy"))->ListTotals()));
            QVERIFY2(c.change[0] == 'U' || w.lblTotals->text() != totals, c.what);
            QCOMPARE(Column(w.DBGrid1, 5), SortedColumn(folder_->Db(), 5, QStringLiteral("zy")));
            QCOMPARE(Column(w.DBGrid1, 0), SortedColumn(folder_->Db(), 0, QStringLiteral("zy")));
        }
    }

    // A window closed with Escape while its title click waits for another copy's lock shows
    // nothing afterwards: no message, the busy cursor gone, and its loop returned before the
    // read ended.
    void escapeWhileATitleClickWaitsClosesTheWindowAndShowsNothing() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        w.hide();
        MessageRecorder messages;
        LockingCopy copy(folder_->Db());
        QVERIFY(copy.Held());
        QVERIFY(EscapeReturnsWhileTheReadWaits(w, copy, [&w] {
            QTest::mouseClick(w.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              TitlePoint(w, 5));
        }));
        QVERIFY(!w.isVisible());
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(w.ListSort.field.isEmpty());
    }

    // While another program copy holds the set's write lock, the lines are read on a thread of
    // their own: the window paints and a second click of 查询 starts nothing; the list is then
    // that of a query that never waited.
    void theWindowPaintsWhileTheQueryWaitsAndASecondClickStartsNothing() {
        TfrmScPz1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        Query(w);
        const QString totals = w.lblTotals->text();
        const QStringList summaries = Column(w.DBGrid1, 5);
        w.PageControl1->setCurrentWidget(w.TabSheet1);
        MessageRecorder messages;
        DbConnection writer;
        QVERIFY(writer.Open(folder_->Db()));
        QVERIFY(writer.Exec(QStringLiteral("BEGIN EXCLUSIVE")));
        bool waiting = false, painted = false, clickedAgain = false;
        QTimer::singleShot(0, &w, [&] {
            waiting = !w.btnQuery->isEnabled();
            painted = TestSupport::PaintSpy(w.Panel4).Paints();
            QTest::mouseClick(w.btnQuery, Qt::LeftButton);
            clickedAgain = true;
            QVERIFY(writer.Exec(QStringLiteral("COMMIT")));
        });
        QTest::mouseClick(w.btnQuery, Qt::LeftButton);
        QVERIFY(TestSupport::WaitReadsEnded());
        QVERIFY(clickedAgain);
        QVERIFY(waiting);
        QVERIFY(painted);
        QCOMPARE(messages.Count(), 0);
        QVERIFY(w.btnQuery->isEnabled());
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet2);
        QCOMPARE(w.lblTotals->text(), totals);
        QCOMPARE(Column(w.DBGrid1, 5), summaries);
    }

    // Paging down (PageDown on the grid, the wheel on its rows) while another program copy, a
    // second process, holds the set's lock for itself: the lines not yet read are read on a
    // thread of their own while the window goes on painting and scrolling, each shown as being
    // read (never blank as if it were data); when the copy lets go they come as they are, with
    // nothing said.
    void pagingWhileAnotherCopyHoldsTheLockGoesOnPainting() {
        TfrmScPz1 w;
        ShowManyLines(*folder_, w);
        MessageRecorder messages;
        LockingCopy copy(folder_->Db());
        QVERIFY(copy.Held());
        PageDownTo(w, 300);
        const int top = w.DBGrid1->TopRow();
        QVERIFY2(top > 256, qPrintable(QString::number(top)));
        // A block waits for the lock on its own thread, its lines shown as being read.
        QVERIFY(QTest::qWaitFor([] { return WindowRead::ThreadsRunning() == 1; },
                                TestSupport::kHangMs));
        QCOMPARE(w.DBGrid1->Cells(5, top), ScPz1::kLineBeingRead);
        QCOMPARE(w.DBGrid1->Cells(0, top), ScPz1::kLineBeingRead);
        QVERIFY(TestSupport::PaintSpy(w.DBGrid1->viewport()).Paints());
        // The wheel scrolls on meanwhile.
        const QPoint at = w.DBGrid1->viewport()->rect().center();
        QWheelEvent wheel(at, w.DBGrid1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.DBGrid1->viewport(), &wheel);
        QVERIFY(w.DBGrid1->TopRow() > top);
        QVERIFY(TestSupport::PaintSpy(w.DBGrid1->viewport()).Paints());
        QVERIFY(WindowRead::ThreadsRunning() == 1);  // still waiting
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
        copy.LetGo();
        QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead), TestSupport::kHangMs);
        QVERIFY(TestSupport::WaitReadsEnded());
        const QStringList shown = LinesInView(w);
        QCOMPARE(shown,
                 LinesOf(folder_->Db(), Months("0", "12"), w.DBGrid1->TopRow(), shown.size()));
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A window shown modally and closed with Escape while a block of its lines waits for another
    // copy's lock: its loop returns at once, before the read ends, and nothing is said
    // afterwards.
    void escapeWhileLinesAreReadClosesTheWindowAndSaysNothing() {
        TfrmScPz1 w;
        ShowManyLines(*folder_, w);
        w.hide();
        MessageRecorder messages;
        LockingCopy copy(folder_->Db());
        QVERIFY(copy.Held());
        QVERIFY(EscapeReturnsWhileTheReadWaits(w, copy, [&w] { PageDownTo(w, 300); }));
        QVERIFY(!w.isVisible());
        QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A block of lines that cannot be read (another program copy, a second process, holds the
    // set's lock past the wait) is said once, in the operator's words, and its lines show that
    // they were not read, never blank as if they were data.  While the copy holds the lock they are
    // not read again however the grid paints and scrolls, nor said again, and no read goes on by
    // itself; once the copy lets go, the next scroll (PageUp, PageDown), paint (a click on a line)
    // or title click reads them as they are, with nothing more said.
    void aBlockThatFailedIsReadAgainOnceTheLockGoes() {
        ManyLines(*folder_);
        const struct {
            const char* what;
            int after;  // what comes once the lock is gone: 0 a scroll, 1 a paint, 2 a title click
        } cases[] = {{"the next scroll", 0}, {"the next paint", 1}, {"a title click", 2}};
        for (const auto& c : cases) {
            TfrmScPz1 w;
            ShowQueried(w);
            MessageRecorder messages;
            LockingCopy copy(folder_->Db());
            QVERIFY2(copy.Held(), c.what);
            PageDownTo(w, 300);
            const int top = w.DBGrid1->TopRow();
            QTRY_VERIFY_WITH_TIMEOUT(messages.Count() > 0, TestSupport::kHangMs);
            QVERIFY(TestSupport::WaitReadsEnded());
            QCOMPARE(messages.Count(), 1);
            QVERIFY2(messages.LastText().startsWith(
                         QStringLiteral("凭证一览表有一部分行没有读出来！\n\n原因：")),
                     qPrintable(messages.LastText()));
            QVERIFY(InViewShows(w, ScPz1::kLineNotRead));
            QCOMPARE(w.DBGrid1->TopRow(), top);
            for (const QString& line : LinesInView(w)) {
                QVERIFY2(!line.startsWith(u'|') && !line.endsWith(u'|'), qPrintable(line));
            }
            QVERIFY2(ReadsStayEnded(), c.what);
            // Painted again, scrolled away and back while the copy holds the lock: read no more,
            // said no more.
            QVERIFY(TestSupport::PaintSpy(w.DBGrid1->viewport()).Paints());
            QTest::keyClick(w.DBGrid1, Qt::Key_PageUp);
            QTest::keyClick(w.DBGrid1, Qt::Key_PageDown);
            QVERIFY(TestSupport::PaintSpy(w.DBGrid1->viewport()).Paints());
            QVERIFY(TestSupport::WaitReadsEnded());
            QVERIFY2(ReadsStayEnded(), c.what);
            QCOMPARE(messages.Count(), 1);
            QVERIFY(InViewShows(w, ScPz1::kLineNotRead));
            copy.LetGo();
            QString field;
            if (c.after == 0) {
                QTest::keyClick(w.DBGrid1, Qt::Key_PageUp);
                QTest::keyClick(w.DBGrid1, Qt::Key_PageDown);
            } else if (c.after == 1) {
                const int row = w.DBGrid1->TopRow() + 2;
                QTest::mouseClick(
                    w.DBGrid1->viewport(), Qt::LeftButton, {},
                    w.DBGrid1->visualRect(w.DBGrid1->model()->index(row - 1, 5)).center());
            } else {
                ClickTitle(w, 5);
                PageDownTo(w, 300);
                field = QStringLiteral("zy");
            }
            QTRY_VERIFY_WITH_TIMEOUT(
                !InViewShows(w, ScPz1::kLineBeingRead) && !InViewShows(w, ScPz1::kLineNotRead),
                TestSupport::kHangMs);
            QVERIFY(TestSupport::WaitReadsEnded());
            const QStringList shown = LinesInView(w);
            QCOMPARE(shown, LinesOf(folder_->Db(), Months("0", "12"), w.DBGrid1->TopRow(),
                                    shown.size(), field));
            QVERIFY2(messages.Count() == 1, qPrintable(messages.Texts().join(u'\n')));
        }
    }

    // What the operator does while a block of lines waits for another copy's lock (a second
    // process) changes nothing of what that block belongs to: after a title click, or a new
    // 查询 of other months, the lines shown are those of the new order or query, never the
    // block read for the list before.
    void aBlockReadForTheListBeforeIsNeverShownInTheNewOne() {
        ManyLines(*folder_);
        const struct {
            const char* what;
            bool title;  // a title click (摘要), else 查询 of the months 6 to 12
        } cases[] = {{"a title click", true}, {"a new query", false}};
        for (const auto& c : cases) {
            TfrmScPz1 w;
            ShowQueried(w);
            MessageRecorder messages;
            LockingCopy copy(folder_->Db());
            QVERIFY2(copy.Held(), c.what);
            PageDownTo(w, 300);
            QVERIFY(QTest::qWaitFor([] { return WindowRead::ThreadsRunning() == 1; },
                                    TestSupport::kHangMs));
            if (c.title) {
                QTest::mouseClick(w.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                                  TitlePoint(w, 5));
            } else {
                // The conditions take keys meanwhile.
                w.PageControl1->setCurrentWidget(w.TabSheet1);
                QTest::mouseClick(w.edtM1, Qt::LeftButton);
                QTest::keyClick(w.edtM1, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w.edtM1, QStringLiteral("6"));
                QVERIFY2(w.edtM1->text() == QStringLiteral("6"), c.what);
                QTest::mouseClick(w.btnQuery, Qt::LeftButton);
            }
            QVERIFY2(WindowRead::ThreadsRunning() == 2, c.what);
            copy.LetGo();
            QVERIFY(TestSupport::WaitReadsEnded());
            QVERIFY2(messages.Count() == 0, qPrintable(messages.Texts().join(u'\n')));
            PageDownTo(w, 300);
            QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead), TestSupport::kHangMs);
            const QStringList shown = LinesInView(w);
            QCOMPARE(shown, c.title ? LinesOf(folder_->Db(), Months("0", "12"), w.DBGrid1->TopRow(),
                                              shown.size(), QStringLiteral("zy"))
                                    : LinesOf(folder_->Db(), Months("6", "12"), w.DBGrid1->TopRow(),
                                              shown.size()));
        }
    }

    // Lines another program copy deletes while the list is shown (a second process, the sqlite3
    // command-line tool): once their block is read (Ctrl+End, Ctrl+Home) each shows in every
    // column that it was deleted, never blank as if it were data, and the count and totals are
    // those of the lines listed as they are now; a double click on one says so and opens nothing.
    // The lines lie in the last block, not yet read; or also in the block shown when they were
    // deleted, which is then read again.
    void linesAnotherCopyDeletedShowAsDeletedAndCountNoMore() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(),
                 "the sqlite3 command-line tool is not installed (scripts/install-deps.sh)");
        ManyLines(*folder_);
        const struct {
            const char* what;
            std::vector<int> rows;  // of the list, deleted: from its end when below 0
        } cases[] = {
            {"four lines of the last block", {-8, -7, -6, -5}},
            {"lines of the block shown and of the last", {3, 4, -2, -1}},
        };
        for (const auto& c : cases) {
            TfrmScPz1 w;
            ShowQueried(w);
            const int lines = w.qryPzList->RecordCount();
            QVERIFY2(lines > 1024 + 8, c.what);
            std::vector<int> rows;
            std::vector<qint64> ids;
            for (const int row : c.rows) {
                rows.push_back(row > 0 ? row : lines + 1 + row);
                ids.push_back(w.qryPzList->NumberAt(rows.back()));
            }
            const QString before = w.lblTotals->text();
            QVERIFY2(DeleteInAnotherProcess(folder_->Db(), ids), c.what);
            MessageRecorder messages;
            QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                              w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, 5)).center());
            QTest::keyClick(w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead), TestSupport::kHangMs);
            QVERIFY(TestSupport::WaitReadsEnded());
            QCOMPARE(w.DBGrid1->RowCount() - 1, lines);  // the rows stay, as they were listed
            // The count and totals of the lines as they are now: those of a list read again.
            const std::unique_ptr<ScPz1::LineList> now =
                SortedList(folder_->Db(), QStringLiteral("year"));
            QCOMPARE(now->RecordCount(), lines - 4);
            QCOMPARE(w.lblTotals->text(), ScPz1::TotalsText(now->ListTotals()));
            QVERIFY2(
                w.lblTotals->text().startsWith(QStringLiteral("●记 录 数：%1    ").arg(lines - 4)),
                qPrintable(w.lblTotals->text()));
            QVERIFY(w.lblTotals->text() != before);
            QTest::keyClick(w.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead), TestSupport::kHangMs);
            QVERIFY(TestSupport::WaitReadsEnded());
            for (const int row : rows) {
                if (row < 10) {
                    QTest::keyClick(w.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
                } else {
                    QTest::keyClick(w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
                }
                QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead),
                                         TestSupport::kHangMs);
                for (const int col : {0, 3, 5, 9}) {
                    QCOMPARE(w.DBGrid1->Cells(col, row), ScPz1::kLineGone);
                }
            }
            // Every other line shows its fields.
            QTest::keyClick(w.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead), TestSupport::kHangMs);
            const QStringList first = LinesInView(w);
            QCOMPARE(first.count(ScPz1::kLineGone + u'|' + ScPz1::kLineGone),
                     rows.front() < 10 ? 2 : 0);
            for (const QString& line : first) {
                QVERIFY2(!line.startsWith(u'|') && !line.endsWith(u'|'), qPrintable(line));
            }
            // A double click on a line deleted opens nothing and says so.
            QString opened;
            UiTest::WhenModal<TfrmDspPz>([&opened](TfrmDspPz* d) {
                opened = d->RequestGiven().pzh;
                d->reject();
            });
            QTest::keyClick(w.DBGrid1, Qt::Key_End, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!InViewShows(w, ScPz1::kLineBeingRead), TestSupport::kHangMs);
            DoubleClickLine(w, rows.back());
            QTRY_VERIFY_WITH_TIMEOUT(messages.Count() > 0, TestSupport::kHangMs);
            QCOMPARE(messages.Texts(), QStringList{kDblClickGone});
            QVERIFY2(opened.isEmpty(), qPrintable(opened));
            QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
            // A title click then lists the lines as they are now.
            ClickTitle(w, 5);
            QCOMPARE(w.qryPzList->RecordCount(), lines - 4);
            QCOMPARE(w.lblTotals->text(), ScPz1::TotalsText(now->ListTotals()));
        }
    }

    // A double click on a line whose fields are not shown opens no voucher and says what the line
    // shows: being read (another copy, a second process, holds the set's lock while its block
    // waits), or not read (the block failed); once the copy lets go and the lines are read, a
    // double click opens the voucher of the line clicked.
    void aDoubleClickOnALineNotReadSaysSo() {
        TfrmScPz1 w;
        ShowManyLines(*folder_, w);
        QString opened;
        MessageRecorder messages;
        LockingCopy copy(folder_->Db());
        QVERIFY(copy.Held());
        PageDownTo(w, 300);
        QVERIFY(QTest::qWaitFor([] { return WindowRead::ThreadsRunning() == 1; },
                                TestSupport::kHangMs));
        const int row = w.DBGrid1->TopRow() + 2;
        QCOMPARE(w.DBGrid1->Cells(5, row), ScPz1::kLineBeingRead);
        UiTest::WhenModal<TfrmDspPz>([&opened](TfrmDspPz* d) {
            opened = d->RequestGiven().year + u'|' + d->RequestGiven().month + u'|' +
                     d->RequestGiven().pzh;
            d->reject();
        });
        DoubleClickLine(w, row);
        QCOMPARE(messages.Texts(), QStringList{kDblClickBeingRead});
        QVERIFY(WindowRead::ThreadsRunning() == 1);  // still waiting for the lock
        // The block fails, said once; a double click then says the line was not read.
        QTRY_VERIFY_WITH_TIMEOUT(messages.Count() == 2, TestSupport::kHangMs);
        QVERIFY(TestSupport::WaitReadsEnded());
        QCOMPARE(w.DBGrid1->Cells(5, row), ScPz1::kLineNotRead);
        DoubleClickLine(w, row);
        QTRY_VERIFY_WITH_TIMEOUT(messages.Count() == 3, TestSupport::kHangMs);
        QCOMPARE(messages.LastText(), kDblClickNotRead);
        QVERIFY(TestSupport::WaitReadsEnded());
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
        // The lock gone, the next scroll reads the lines, and a double click opens the voucher.
        copy.LetGo();
        QTest::keyClick(w.DBGrid1, Qt::Key_PageUp);
        QTest::keyClick(w.DBGrid1, Qt::Key_PageDown);
        QTRY_VERIFY_WITH_TIMEOUT(w.qryPzList->Held(row), TestSupport::kHangMs);
        QVERIFY(TestSupport::WaitReadsEnded());
        const DbRecord line = w.qryPzList->RecordAt(row);
        const QString want = ScPz1::FieldText(line.Value(QStringLiteral("year"))) + u'|' +
                             ScPz1::FieldText(line.Value(QStringLiteral("month"))) + u'|' +
                             ScPz1::FieldText(line.Value(QStringLiteral("pzh")));
        DoubleClickLine(w, row);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), TestSupport::kHangMs);
        QCOMPARE(opened, want);
        QCOMPARE(messages.Count(), 3);
        QCOMPARE(BookUiTest::VoucherDisplaysLeft(), 0);
    }
};

TAVRIX_QTEST(MyScPz1AnotherCopyTest)
#include "MyScPz1AnotherCopyTest.moc"
