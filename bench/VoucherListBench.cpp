// The voucher list 凭证一览表 on skewed books of 1,000,000 voucher lines (SkewedBooks.h, written
// by "bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]"), in the window on the
// offscreen platform, each figure the median of the runs beside its baseline timed in the same
// run, with the load of the machine over the last minute:
//
//   first  the first year click in a fresh process (查询 for months 0 to 12, as "year" below), each
//          in a process of its own started for it, once with the books' file put out of the page
//          cache before (as after a restart of the machine, or books long unread) and once with
//          it in the page cache: the click to the first page painted with the totals and its
//          parts in the run of the median click (the list's read: its numbers, the totals beside
//          them, the wait for them; the window's part), apart from the later clicks of "year"
//   memory the first year click in a fresh process and a title click on each of 摘要, 借方金额 and
//          凭证号 after it: the peaks above what the process held before the list, what it holds
//          with the list sorted, and once the window is closed (退出; the launcher's windows go
//          when closed), then with the database layer's idle connections closed too
//   year   查询 for months 0 to 12 (every line of the year): the click to the first page painted
//          with the totals, broken down into the parts of that same click (the run of the median
//          click): the list's read (its numbers, with the totals on their own thread beside them,
//          then the wait for that thread) and the window's part; beside it, each alone and
//          outside the click, the list's totals by their own statement, a hand-written read of
//          the same rows and names and a hand-written SUM of the range
//   titles a click on a title of the year's list (凭证号 twice, 摘要, 借方金额, 会计科目名称)
//          to the first page painted, broken down likewise into the sort's parts (the field of
//          every line read, the lines put in order, the numbers of the new order packed) and the
//          window's part, beside a hand-written read of the year's line numbers in that order;
//          and the same click once another copy wrote since the query, which reads and sums the
//          amounts of every line too (as every click did before the list knew whether anything
//          was written since it was read)
//   month  查询 for one month: the click, beside the hand-written read of its rows and names
//   sort   a click on a title of the month's list (凭证号 twice, 摘要, 借方金额), painted
//   zy     查询 for 现金 in the summary over the whole year, beside a bare LIKE '%现金%' scan of
//          the year's lines
//   scroll the year's list paged through from the top, 200 pages, each to its lines read (on the
//          thread of the window's block reads) and painted
//
// "orders" takes the year click on books that hold the same lines in different storage orders,
// one folder after another: the books of "bench_detail_ledger setup" (month after month) and of
// "bench_detail_ledger setup-interleaved" (the months interleaved along the row ids).  For each:
// how many times the month changes along the row ids of the year, the click to the first page
// painted with the totals and its parts (as "year" above) beside the hand-written read of the
// same rows and names, the memory at the peak of the first click above what the process held
// before it, a title click on 摘要 and its parts, and a month's click beside the hand-written read
// of its rows.
//
// Usage:
//   bench_voucher_list <folder> [runs] [month]   prints the medians (default 5 runs, month 6)
//   bench_voucher_list first-click <folder>      (run by the above) one first year click
//   bench_voucher_list orders <runs> <folder> [<folder> ...]   the storage orders side by side

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>

#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherlist/MyScPz1.h"
#include "books/voucherlist/ScPz1Core.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;
using BenchProcess::LoadAverage;
using BenchProcess::MemoryMiB;
using BenchProcess::ResetPeak;

constexpr int kYear = 2024;

// The same lines with the same names, written by hand for these books (code rule 4-3-3): the
// full name from the accounts of the leaf's first 4, 7 and 10 characters.
const char kHandSql[] = R"SQL(
WITH names AS (
  SELECT l.dm, trim(ifnull(a.mc, '') || ifnull('  ' || b.mc, '') || ifnull('  ' || c.mc, '')) AS mc
  FROM kjkmGL l
  LEFT JOIN kjkmGL a ON a.jc = 1 AND a.dm = substr(l.dm, 1, 4)
  LEFT JOIN kjkmGL b ON b.jc = 2 AND length(l.dm) >= 7 AND b.dm = substr(l.dm, 1, 7)
  LEFT JOIN kjkmGL c ON c.jc = 3 AND length(l.dm) = 10 AND c.dm = l.dm
  WHERE l.mj = 1)
SELECT p.id, p.year, p.month, p.day, p.pzh, p.XhinPzh, p.fjs, p.zy, p.kjdm, p.kjsx, p.fzdm1,
       p.fzdm2, p.fzsx, p.qtxx1, p.qtxx2, p.jfSL, p.jfDJ, p.jfJE, p.dfSL, p.dfDJ, p.dfJE,
       iif(p.IsAuto, '是', '否'), iif(p.IsCheck, '是', '否'), iif(p.IsJZ, '是', '否'),
       p.zdRen, p.shRen, p.jzRen, p.zgRen, p.bz, n.mc AS kjkmMc, f1.mc AS fzkmmc1,
       f1.flMC AS fzkmFLMC, f2.mc AS fzkmmc2
FROM pzGL p
LEFT JOIN names n ON n.dm = p.kjdm
LEFT JOIN fzkmGL f1 ON f1.id = p.fzdm1
LEFT JOIN fzkmGL f2 ON f2.id = p.fzdm2
WHERE p.year = ?1 AND p.month >= ?2 AND p.month <= ?3
ORDER BY p.year, p.month, p.pzh, p.XhinPzh, p.id
)SQL";

double HandRead(const QString& path, int month1, int month2, int* rows) {
    static DbFunctions::ParamValues values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(path));
    }
    QString why;
    if (!DbFunctions::Register(db, &values, &why)) {
        Fail(why);
    }
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kHandSql, -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_bind_int(stmt, 1, kYear);
    sqlite3_bind_int(stmt, 2, month1);
    sqlite3_bind_int(stmt, 3, month2);
    *rows = 0;
    const int columns = sqlite3_column_count(stmt);
    double sum = 0;
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                bytes += sqlite3_column_bytes(stmt, c);
            } else {
                sum += sqlite3_column_double(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    const double spent = Ms(start);
    sqlite3_close(db);
    if (sum == -1 && bytes == -1) {
        std::printf("-");  // keeps the reads
    }
    return spent;
}

// A bare statement on a plain SQLite connection, its rows read and dropped: the time.
double Bare(const QString& path, const char* sql, const std::vector<QVariant>& values, int* rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(path));
    }
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const QByteArray text = values[i].toString().toUtf8();
        if (values[i].typeId() == QMetaType::QString) {
            sqlite3_bind_text(stmt, static_cast<int>(i) + 1, text.constData(), -1,
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, static_cast<int>(i) + 1, values[i].toLongLong());
        }
    }
    *rows = 0;
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        sum += sqlite3_column_double(stmt, 0);
    }
    sqlite3_finalize(stmt);
    const double spent = Ms(start);
    sqlite3_close(db);
    if (sum == -1) {
        std::printf("-");  // keeps the reads
    }
    return spent;
}

// The window on the bench's set, its grid shown on the result page.
void Prepare(TfrmScPz1& w, const QString& db) {
    w.cmbZT->addItem(QStringLiteral("bench"));
    w.cmbZT->setCurrentIndex(0);
    w.SetInfo.dbFile = db;
    w.SetInfo.ztName = QStringLiteral("bench");
    w.edtY1->setText(QString::number(kYear));
    w.show();
    QApplication::processEvents();
}

// One 查询 with the months and summary text given: the time of the click, the result painted.
double Query(TfrmScPz1& w, int m1, int m2, const QString& zy = QString()) {
    w.edtM1->setText(QString::number(m1));
    w.edtM2->setText(QString::number(m2));
    w.edtZY->setText(zy);
    const auto start = std::chrono::steady_clock::now();
    w.btnQueryClick();
    AwaitRead(w);
    w.repaint();
    return Ms(start);
}

// A click on the title of column `col`: the time to the first page painted in the new order (the
// sort read on the window's thread of reads, WindowReadUi.h).
double TitleClick(TfrmScPz1& w, int col) {
    const auto start = std::chrono::steady_clock::now();
    w.DBGrid1TitleClick(col);
    AwaitRead(w);
    w.DBGrid1->repaint();
    return Ms(start);
}

// Waits until the lines in view are read (a block at a time, on a thread of their own while the
// window paints) and painted.
void AwaitLinesInView(TfrmScPz1& w) {
    const int top = w.DBGrid1->TopRow();
    const int last = std::min(w.qryPzList->RecordCount(),
                              top + w.DBGrid1->viewport()->height() / ScPz1::kRowHeight);
    auto allHeld = [&] {
        for (int r = top; r <= last; ++r) {
            if (!w.qryPzList->Held(r) && !w.qryPzList->Failed(r)) {
                return false;
            }
        }
        return true;
    };
    w.DBGrid1->repaint();
    while (!allHeld()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        w.DBGrid1->repaint();
    }
}

// Another program copy writes something outside the list (the set's user version), so that the
// next title click finds the database written since the list was read and reads the amounts of
// every line, as every click did before the list knew whether anything was written.
void WriteElsewhere(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* read = nullptr;
    int version = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW) {
        version = sqlite3_column_int(read, 0);
    }
    sqlite3_finalize(read);
    const std::string write = "PRAGMA user_version = " + std::to_string(1 - version);
    if (sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(QStringLiteral("could not write the set: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_close(db);
}

// A title click of the year's list and the hand-written statement's order of the same lines.
struct TitleCase {
    const char* what;
    int col;
    bool again;         // clicked twice: descending
    const char* order;  // the hand-written read's first key
};

// The year's line numbers read in the order of a title click by a hand-written statement (`order`,
// then the list's own order), the GBK collation and the accounts' full names at hand: the time.
double SortedRead(const QString& path, const char* order, int* rows) {
    static DbFunctions::ParamValues values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(path));
    }
    QString why;
    if (!DbFunctions::Register(db, &values, &why)) {
        Fail(why);
    }
    const std::string sql =
        std::string(kHandSql).substr(0, std::string(kHandSql).find("SELECT p.id")) +
        "SELECT p.id FROM pzGL p LEFT JOIN names n ON n.dm = p.kjdm "
        "WHERE p.year = ?1 AND p.month >= 0 AND p.month <= 12 ORDER BY " +
        order + ", p.month, p.pzh, p.XhinPzh, p.id";
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_bind_int(stmt, 1, kYear);
    *rows = 0;
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        sum += sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    const double spent = Ms(start);
    sqlite3_close(db);
    if (sum == -1) {
        std::printf("-");  // keeps the reads
    }
    return spent;
}

// How many times the month changes along the row ids of the year's lines.
int MonthChanges(const QString& path) {
    int rows = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(path));
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM (SELECT month, lag(month) OVER (ORDER BY id) AS "
                           "before FROM pzGL WHERE year = ?1) WHERE month <> before",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_bind_int(stmt, 1, kYear);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        rows = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Puts the file out of the page cache (its pages are read from the disk again), as after a
// restart of the machine or for books long unread.
void PutOutOfPageCache(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
        Fail(QStringLiteral("cannot put %1 out of the page cache").arg(path));
    }
    ::close(fd);
}

// The figures of one first year click: the click and the parts of its read.
struct FirstClick {
    double click = 0;
    ScPz1::LineList::Spans read;
};

// "first-click": the year click of this fresh process, its figures printed on one line.
int OneFirstClick() {
    TfrmScPz1 w;
    Prepare(w, QStringLiteral("cw1.mdb"));
    const double click = Query(w, 0, 12);
    const ScPz1::LineList::Spans& s = w.qryPzList->LastSpans();
    std::printf("first %f %f %f %f %f %d\n", click, s.whole, s.numbers, s.beside, s.waited,
                w.qryPzList->RecordCount());
    w.close();
    DbDetail::DropIdle();
    return 0;
}

// The first year click in `runs` fresh processes (this program, "first-click"), the books' file
// out of the page cache before each when `cold`: the run of the median click.
FirstClick FirstClickInFreshProcesses(const QString& folder, int runs, bool cold, int lines) {
    std::vector<FirstClick> all;
    std::vector<double> clicks;
    for (int i = 0; i < runs; ++i) {
        if (cold) {
            PutOutOfPageCache(QDir(folder).filePath(QStringLiteral("cw1.mdb")));
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("first-click"), folder});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            Fail(QStringLiteral("the first click's process failed: %1")
                     .arg(QString::fromUtf8(child.readAllStandardError())));
        }
        const QStringList said = QString::fromUtf8(child.readAllStandardOutput())
                                     .split(u'\n')
                                     .filter(QStringLiteral("first "))
                                     .value(0)
                                     .split(u' ');
        if (said.size() != 7 || said[6].toInt() != lines) {
            Fail(QStringLiteral("the first click's process listed other lines"));
        }
        FirstClick f;
        f.click = said[1].toDouble();
        f.read.whole = said[2].toDouble();
        f.read.numbers = said[3].toDouble();
        f.read.beside = said[4].toDouble();
        f.read.waited = said[5].toDouble();
        all.push_back(f);
        clicks.push_back(f.click);
    }
    return all[MedianRun(clicks)];
}

void PrintFirstClick(const char* what, const FirstClick& f) {
    std::printf(
        "  %-44s click %8.1f ms: the list's read %.1f (its numbers %.1f, the totals "
        "beside them %.1f, the wait for them %.1f, the rest %.1f), the window %.1f\n",
        what, f.click, f.read.whole, f.read.numbers, f.read.beside, f.read.waited,
        f.read.whole - f.read.numbers - f.read.waited, f.click - f.read.whole);
}

// The year click and a month's on each folder's books in turn (see the header).
int StorageOrders(const QStringList& folders, int runs, int month) {
    struct Figures {
        QString folder;
        int changes = 0, lines = 0, monthLines = 0;
        double first = 0, peak = 0, click = 0, hand = 0, title = 0, monthClick = 0, monthHand = 0;
        ScPz1::LineList::Spans read, sort;
        QString totalsText;
    };
    std::vector<Figures> all;
    const QString db = QStringLiteral("cw1.mdb");
    for (const QString& folder : folders) {
        SysDataDir = QDir(folder).absolutePath() + u'/';
        const QString path = SysDataDir + db;
        if (!QFile::exists(path)) {
            Fail(QStringLiteral("%1 is missing: run bench_detail_ledger setup first").arg(path));
        }
        Figures f;
        f.folder = folder;
        f.changes = MonthChanges(path);
        {
            MessageRecorder messages;
            TfrmScPz1 w;
            Prepare(w, db);
            const double before = MemoryMiB("VmRSS:");
            ResetPeak();
            f.first = Query(w, 0, 12);
            f.peak = MemoryMiB("VmHWM:") - before;
            f.lines = w.qryPzList->RecordCount();
            f.totalsText = w.lblTotals->text();
            std::vector<double> click, hand, title, monthClick, monthHand;
            std::vector<ScPz1::LineList::Spans> read, sort;
            int handRows = 0;
            for (int i = 0; i < runs; ++i) {
                click.push_back(Query(w, 0, 12));
                read.push_back(w.qryPzList->LastSpans());
                if (w.qryPzList->RecordCount() != f.lines || w.lblTotals->text() != f.totalsText) {
                    Fail(QStringLiteral("the year's list changed between clicks"));
                }
                title.push_back(TitleClick(w, 5));
                sort.push_back(w.qryPzList->LastSpans());
                hand.push_back(HandRead(path, 0, 12, &handRows));
                if (handRows != f.lines) {
                    Fail(QStringLiteral("the hand-written read found %1 lines, the list %2")
                             .arg(handRows)
                             .arg(f.lines));
                }
                monthClick.push_back(Query(w, month, month));
                f.monthLines = w.qryPzList->RecordCount();
                monthHand.push_back(HandRead(path, month, month, &handRows));
            }
            const size_t m = MedianRun(click), t = MedianRun(title);
            f.click = click[m];
            f.read = read[m];
            f.title = title[t];
            f.sort = sort[t];
            f.hand = Median(hand);
            f.monthClick = Median(monthClick);
            f.monthHand = Median(monthHand);
            w.close();
        }
        DbDetail::DropIdle();
        all.push_back(f);
    }
    std::printf("year %d, months 0 to 12, on each storage order: medians of %d runs (load %.1f)\n",
                kYear, runs, LoadAverage());
    for (const Figures& f : all) {
        std::printf("%s: %d lines, %d month changes along the row ids of the year\n",
                    qPrintable(f.folder), f.lines, f.changes);
        std::printf(
            "  click to the first page painted, totals shown  %8.1f ms (the first on these books in "
            "the process %.1f ms)\n",
            f.click, f.first);
        std::printf(
            "    the list's read %.1f ms: its numbers %.1f (the totals beside them %.1f), the wait "
            "for the totals %.1f, the rest %.1f; the window %.1f ms\n",
            f.read.whole, f.read.numbers, f.read.beside, f.read.waited,
            f.read.whole - f.read.numbers - f.read.waited, f.click - f.read.whole);
        std::printf(
            "  hand-written read, same rows and names         %8.1f ms  (click / it %.2f)\n",
            f.hand, f.click / f.hand);
        std::printf("  memory at the peak of the first click          %8.1f MiB above the start\n",
                    f.peak);
        std::printf(
            "  title click 摘要 to the first page painted        %8.1f ms: the sort %.1f (the field "
            "read %.1f, put in order %.1f, numbers packed %.1f, the rest %.1f), the window %.1f\n",
            f.title, f.sort.whole, f.sort.keys, f.sort.sorted, f.sort.numbers,
            f.sort.whole - f.sort.keys - f.sort.sorted - f.sort.numbers, f.title - f.sort.whole);
        std::printf(
            "  month %d (%d lines): click %.1f ms, hand-written read %.1f ms (click / it %.2f)\n",
            month, f.monthLines, f.monthClick, f.monthHand, f.monthClick / f.monthHand);
        std::printf("  totals %s\n", qPrintable(f.totalsText));
    }
    std::printf("(load %.1f)\n", LoadAverage());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("first-click")) {
        SysDataDir = QDir(args[2]).absolutePath() + u'/';
        MessageRecorder messages;
        return OneFirstClick();
    }
    if (args.size() >= 4 && args[1] == QLatin1String("orders")) {
        return StorageOrders(args.mid(3), std::max(1, args[2].toInt()), 6);
    }
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: bench_voucher_list <folder> [runs] [month]\n"
                     "       bench_voucher_list orders <runs> <folder> [<folder> ...]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    const QString db = QStringLiteral("cw1.mdb");
    if (!QFile::exists(SysDataDir + db)) {
        Fail(QStringLiteral("%1 is missing: run bench_detail_ledger setup first").arg(db));
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const int month = args.size() > 3 ? args[3].toInt() : 6;
    const QString path = SysDataDir + db;

    MessageRecorder messages;  // the bench's data folder has no cwSys.mdb for the chooser

    // ---- the first year click in a fresh process ----
    {
        int lines = 0;
        if (!ReadRows(db, QStringLiteral("select count(*) from pzGL where year = ?"), {kYear},
                      nullptr,
                      [&lines](const DbRow& row) { lines = static_cast<int>(row.Int(0)); })) {
            Fail(QStringLiteral("cannot count the year's lines"));
        }
        DbDetail::DropIdle();
        const FirstClick cold = FirstClickInFreshProcesses(args[1], runs, true, lines);
        const FirstClick warm = FirstClickInFreshProcesses(args[1], runs, false, lines);
        std::printf(
            "the first year click in a fresh process, %d lines, medians of %d processes each (load "
            "%.1f):\n",
            lines, runs, LoadAverage());
        PrintFirstClick("the books' file out of the page cache before", cold);
        PrintFirstClick("the books' file in the page cache", warm);
    }

    // ---- memory: the first year click in the process, title clicks, the list closed ----
    {
        auto first = std::make_unique<TfrmScPz1>();
        Prepare(*first, db);
        const double before = MemoryMiB("VmRSS:");
        ResetPeak();
        Query(*first, 0, 12);
        const double yearPeak = MemoryMiB("VmHWM:") - before;
        const double open = MemoryMiB("VmRSS:") - before;
        ResetPeak();
        for (const int col : {5, ScPz1::kColJfje, ScPz1::kColPzh}) {
            TitleClick(*first, col);
        }
        const double sortPeak = MemoryMiB("VmHWM:") - before;
        const double sorted = MemoryMiB("VmRSS:") - before;
        const size_t numberBytes = first->qryPzList->NumberBytes();
        first->close();  // 退出: the list is let go, and the window with it
        first.reset();
        QApplication::processEvents();
        const double closed = MemoryMiB("VmRSS:") - before;
        DbDetail::DropIdle();
        const double idle = MemoryMiB("VmRSS:") - before;
        std::printf(
            "memory of the year's list in a fresh process (load %.1f), MiB above the process "
            "before the list:\n",
            LoadAverage());
        std::printf(
            "  at the peak of the first year click            %8.1f  (held after it %.1f)\n",
            yearPeak, open);
        std::printf(
            "  at the peak of title clicks 摘要, 借方金额, 凭证号 %8.1f  (held after them %.1f, "
            "the numbers %.1f)\n",
            sortPeak, sorted, static_cast<double>(numberBytes) / 1024.0 / 1024.0);
        std::printf(
            "  held once the window is closed (退出)           %8.1f  (the database layer's idle "
            "connections closed too %.1f)\n",
            closed, idle);
    }

    TfrmScPz1 w;
    Prepare(w, db);
    Query(w, 0, 12);
    const int yearLines = w.qryPzList->RecordCount();

    // ---- the whole year: the click and its parts, in the run of the median click ----
    std::vector<double> yearClick, totalsAlone, hand, sum;
    std::vector<ScPz1::LineList::Spans> yearSpans;
    int handRows = 0, sumRows = 0;
    for (int i = 0; i < runs; ++i) {
        yearClick.push_back(Query(w, 0, 12));
        yearSpans.push_back(w.qryPzList->LastSpans());
        const std::optional<ScPz1::ListQuery> q =
            ScPz1::BuildListQuery(w.TypedConditions(), QStringLiteral("0"));
        QString error;
        ScPz1::Totals totals;
        const auto start = std::chrono::steady_clock::now();
        if (!q || !ScPz1::ReadTotals(db, *q, &totals, &error)) {
            Fail(error);
        }
        totalsAlone.push_back(Ms(start));
        if (totals.count != w.qryPzList->RecordCount() ||
            totals.debitCents != w.qryPzList->ListTotals().debitCents) {
            Fail(QStringLiteral("the totals alone differ from the list's"));
        }
        hand.push_back(HandRead(path, 0, 12, &handRows));
        sum.push_back(Bare(path,
                           "SELECT count(*), sum(jfJE), sum(dfJE) FROM pzGL WHERE year = ?1 AND "
                           "month >= 0 AND month <= 12",
                           {kYear}, &sumRows));
    }
    {
        const size_t m = MedianRun(yearClick);
        const ScPz1::LineList::Spans& s = yearSpans[m];
        std::printf(
            "year %d, months 0 to 12: %d lines (%d month changes along the row ids), medians of %d "
            "runs (load %.1f)\n",
            kYear, yearLines, MonthChanges(path), runs, LoadAverage());
        std::printf(
            "  click to the first page painted, totals shown  %8.1f ms (the clicks after the first "
            "in the process)\n",
            yearClick[m]);
        std::printf("    the list's read on its thread                %8.1f ms\n", s.whole);
        std::printf(
            "      its numbers (the totals beside them)       %8.1f ms  (the totals on their "
            "thread %.1f ms)\n",
            s.numbers, s.beside);
        std::printf("      the wait for the totals' thread            %8.1f ms\n", s.waited);
        std::printf("      the rest: its moment taken, counts checked %8.1f ms\n",
                    s.whole - s.numbers - s.waited);
        std::printf("    the window: the read's start and end, grid, first page painted %.1f ms\n",
                    yearClick[m] - s.whole);
        std::printf("  beside it, each alone:\n");
        std::printf("    the list's totals (their own statement)      %8.1f ms\n",
                    Median(totalsAlone));
        std::printf(
            "    hand-written read, same rows and names       %8.1f ms  (click / it %.2f)\n",
            Median(hand), Median(yearClick) / Median(hand));
        std::printf(
            "    hand-written SUM of the range                %8.1f ms  (totals / it %.2f)\n",
            Median(sum), Median(totalsAlone) / Median(sum));
        std::printf("  totals %s\n", qPrintable(w.lblTotals->text()));
    }
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-voucher-list-year"));

    // ---- title clicks on the year ----
    const TitleCase yearTitles[] = {
        {"凭证号 (ascending)", ScPz1::kColPzh, false, "p.pzh"},
        {"凭证号 again (descending)", ScPz1::kColPzh, true, "p.pzh DESC"},
        {"摘要 (texts)", 5, false, "p.zy COLLATE GBK"},
        {"借方金额", ScPz1::kColJfje, false, "p.jfJE"},
        {"会计科目名称 (names)", 7, false, "n.mc COLLATE GBK"},
    };
    std::printf("title clicks on the year's %d lines, medians of %d runs (load %.1f):\n", yearLines,
                runs, LoadAverage());
    for (const TitleCase& t : yearTitles) {
        std::vector<double> spent, written, handSorted;
        std::vector<ScPz1::LineList::Spans> spans;
        int sortedRows = 0;
        bool amountsOnlyWhenWritten = true;
        for (int i = 0; i < runs; ++i) {
            Query(w, 0, 12);
            if (t.again) {
                TitleClick(w, t.col);
            }
            spent.push_back(TitleClick(w, t.col));
            spans.push_back(w.qryPzList->LastSpans());
            amountsOnlyWhenWritten = amountsOnlyWhenWritten && !spans.back().amountsRead;
            handSorted.push_back(SortedRead(path, t.order, &sortedRows));
            // The same click once another copy wrote since the query: the amounts read too.
            Query(w, 0, 12);
            if (t.again) {
                TitleClick(w, t.col);
            }
            WriteElsewhere(path);
            written.push_back(TitleClick(w, t.col));
            amountsOnlyWhenWritten = amountsOnlyWhenWritten && w.qryPzList->LastSpans().amountsRead;
        }
        if (!amountsOnlyWhenWritten) {
            Fail(
                QStringLiteral("the amounts were read by a click with nothing written, or not "
                               "by one after a write"));
        }
        if (sortedRows != yearLines) {
            Fail(QStringLiteral("the hand-written sorted read found %1 lines").arg(sortedRows));
        }
        const size_t m = MedianRun(spent);
        const ScPz1::LineList::Spans& s = spans[m];
        std::printf(
            "  %-26s click to the first page painted %8.1f ms (hand-written sorted read "
            "%.1f ms, click / it %.2f)\n",
            t.what, spent[m], Median(handSorted), Median(spent) / Median(handSorted));
        std::printf(
            "      the sort %.1f ms: the field of every line read %.1f, put in order %.1f, the "
            "numbers packed %.1f, the rest %.1f; the window: grid, first page painted %.1f ms\n",
            s.whole, s.keys, s.sorted, s.numbers, s.whole - s.keys - s.sorted - s.numbers,
            spent[m] - s.whole);
        std::printf(
            "      after another copy wrote since the query (the amounts of every line read and "
            "summed, as every click before) %.1f ms (it / the click %.2f)\n",
            Median(written), Median(written) / Median(spent));
    }

    // ---- paging through the year ----
    {
        Query(w, 0, 12);
        const auto start = std::chrono::steady_clock::now();
        QScrollBar* bar = w.DBGrid1->verticalScrollBar();
        for (int page = 0; page < 200; ++page) {
            bar->setValue(bar->value() + bar->pageStep());
            AwaitLinesInView(w);
        }
        std::printf("  200 pages down from the top, painted          %8.1f ms (load %.1f)\n",
                    Ms(start), LoadAverage());
    }

    // ---- one month ----
    std::vector<double> click, monthHand;
    int lines = 0, handLines = 0;
    for (int i = 0; i < runs; ++i) {
        click.push_back(Query(w, month, month));
        lines = w.qryPzList->RecordCount();
        monthHand.push_back(HandRead(path, month, month, &handLines));
    }
    std::printf("month %d: %d lines (hand-written read %d), medians of %d runs (load %.1f):\n",
                month, lines, handLines, runs, LoadAverage());
    std::printf("  click to the first page painted, totals shown  %8.1f ms\n", Median(click));
    std::printf("  hand-written read, same rows and names         %8.1f ms  (click / it %.2f)\n",
                Median(monthHand), Median(click) / Median(monthHand));
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-voucher-list-month"));

    // ---- title clicks on the month ----
    const struct {
        const char* what;
        int col;
    } titles[] = {{"凭证号 (ascending)", 3},
                  {"凭证号 again (descending)", 3},
                  {"摘要 (texts)", 5},
                  {"借方金额", ScPz1::kColJfje}};
    std::printf("title clicks on the month's %d lines, medians of %d runs (load %.1f):\n", lines,
                runs, LoadAverage());
    for (const auto& t : titles) {
        std::vector<double> spent;
        for (int i = 0; i < runs; ++i) {
            Query(w, month, month);
            if (t.col == 3 && std::strstr(t.what, "again") != nullptr) {
                TitleClick(w, t.col);
            }
            spent.push_back(TitleClick(w, t.col));
        }
        std::printf("  %-26s %8.1f ms\n", t.what, Median(spent));
    }

    // ---- a summary text over the year ----
    std::vector<double> zy, bare;
    int bareRows = 0;
    for (int i = 0; i < runs; ++i) {
        zy.push_back(Query(w, 0, 12, QStringLiteral("现金")));
        bare.push_back(Bare(path,
                            "SELECT id FROM pzGL WHERE year = ?1 AND month >= 0 AND month <= 12 "
                            "AND zy LIKE ?2",
                            {kYear, QStringLiteral("%现金%")}, &bareRows));
    }
    std::printf(
        "summary containing 现金 over the year: %d lines (bare scan %d), medians of %d runs (load "
        "%.1f)\n",
        w.qryPzList->RecordCount(), bareRows, runs, LoadAverage());
    std::printf("  click to the first page painted, totals shown  %8.1f ms\n", Median(zy));
    std::printf("  bare LIKE '%%现金%%' scan of the year          %8.1f ms  (click / it %.2f)\n",
                Median(bare), Median(zy) / Median(bare));
    w.close();
    DbDetail::DropIdle();
    return 0;
}
