// The voucher list 凭证一览表 on skewed books of 1,000,000 voucher lines (SkewedBooks.h, written
// by "bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]"), in the window on the
// offscreen platform, each figure the median of the runs beside its baseline timed in the same
// run, with the load of the machine over the last minute:
//
//   year   查询 for months 0 to 12 (every line of the year): the click to the first page painted
//          with the totals, first in a fresh process with the memory it takes at its peak above
//          what the process held before; the list's totals read alone (their own statement) and
//          the list's line numbers with the totals beside them; next to a hand-written read of
//          the same rows and names and a hand-written SUM of the range
//   month  查询 for one month: the click, beside the hand-written read of its rows and names
//   sort   a click on a title of the month's list (凭证号 twice, 摘要, 借方金额), painted
//   zy     查询 for 现金 in the summary over the whole year, beside a bare LIKE '%现金%' scan of
//          the year's lines
//   scroll the year's list paged through from the top, 200 pages of rows read and painted
//
// "orders" takes the year click on books that hold the same lines in different storage orders,
// one folder after another: the books of "bench_detail_ledger setup" (month after month) and of
// "bench_detail_ledger setup-interleaved" (the months interleaved along the row ids).  For each:
// how many times the month changes along the row ids of the year, the click to the first page
// painted with the totals beside the hand-written read of the same rows and names, the list's
// numbers and its totals each alone, the memory at the peak of the first click above what the
// process held before it, and a month's click beside the hand-written read of its rows.
//
// Usage:
//   bench_voucher_list <folder> [runs] [month]   prints the medians (default 5 runs, month 6)
//   bench_voucher_list orders <runs> <folder> [<folder> ...]   the storage orders side by side

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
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

// The year click and a month's on each folder's books in turn (see the header).
int StorageOrders(const QStringList& folders, int runs, int month) {
    struct Figures {
        QString folder;
        int changes = 0, lines = 0, monthLines = 0;
        double first = 0, peak = 0, click = 0, hand = 0, numbers = 0, totals = 0, monthClick = 0,
               monthHand = 0;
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
            std::vector<double> click, hand, numbers, totals, monthClick, monthHand;
            int handRows = 0;
            for (int i = 0; i < runs; ++i) {
                click.push_back(Query(w, 0, 12));
                if (w.qryPzList->RecordCount() != f.lines || w.lblTotals->text() != f.totalsText) {
                    Fail(QStringLiteral("the year's list changed between clicks"));
                }
                hand.push_back(HandRead(path, 0, 12, &handRows));
                if (handRows != f.lines) {
                    Fail(QStringLiteral("the hand-written read found %1 lines, the list %2")
                             .arg(handRows)
                             .arg(f.lines));
                }
                const std::optional<ScPz1::ListQuery> q =
                    ScPz1::BuildListQuery(w.TypedConditions(), QStringLiteral("0"));
                ScPz1::LineList list;
                ScPz1::Totals sums;
                QString error;
                auto start = std::chrono::steady_clock::now();
                if (!q || !list.Open(db, *q, &error)) {
                    Fail(error);
                }
                numbers.push_back(Ms(start));
                start = std::chrono::steady_clock::now();
                if (!ScPz1::ReadTotals(db, *q, &sums, &error)) {
                    Fail(error);
                }
                totals.push_back(Ms(start));
                monthClick.push_back(Query(w, month, month));
                f.monthLines = w.qryPzList->RecordCount();
                monthHand.push_back(HandRead(path, month, month, &handRows));
            }
            f.click = Median(click);
            f.hand = Median(hand);
            f.numbers = Median(numbers);
            f.totals = Median(totals);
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
            "  click to the first page painted, totals shown  %8.1f ms (first in the process %.1f "
            "ms)\n",
            f.click, f.first);
        std::printf(
            "  hand-written read, same rows and names         %8.1f ms  (click / it %.2f)\n",
            f.hand, f.click / f.hand);
        std::printf("  the list's numbers, the totals beside them     %8.1f ms\n", f.numbers);
        std::printf("  the list's totals alone (their own statement)  %8.1f ms\n", f.totals);
        std::printf("  memory at the peak of the first click          %8.1f MiB above the start\n",
                    f.peak);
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

    MessageRecorder messages;  // the bench's data folder has no cwSys.mdb for the chooser
    TfrmScPz1 w;
    Prepare(w, db);

    // ---- the whole year, first: its memory above what the process holds now ----
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    const double firstClick = Query(w, 0, 12);
    const double peak = MemoryMiB("VmHWM:") - before;
    const int yearLines = w.qryPzList->RecordCount();
    const QString path = SysDataDir + db;
    std::vector<double> yearClick, listAlone, totalsAlone, hand, sum;
    int handRows = 0, sumRows = 0;
    size_t numberBytes = 0;
    for (int i = 0; i < runs; ++i) {
        yearClick.push_back(Query(w, 0, 12));
        const std::optional<ScPz1::ListQuery> q =
            ScPz1::BuildListQuery(w.TypedConditions(), QStringLiteral("0"));
        ScPz1::LineList list;
        QString error;
        auto start = std::chrono::steady_clock::now();
        if (!q || !list.Open(db, *q, &error)) {
            Fail(error);
        }
        listAlone.push_back(Ms(start));
        numberBytes = list.NumberBytes();
        ScPz1::Totals totals;
        start = std::chrono::steady_clock::now();
        if (!ScPz1::ReadTotals(db, *q, &totals, &error)) {
            Fail(error);
        }
        totalsAlone.push_back(Ms(start));
        if (totals.count != list.RecordCount() ||
            totals.debitCents != list.ListTotals().debitCents) {
            Fail(QStringLiteral("the totals alone differ from the list's"));
        }
        hand.push_back(HandRead(path, 0, 12, &handRows));
        sum.push_back(Bare(path,
                           "SELECT count(*), sum(jfJE), sum(dfJE) FROM pzGL WHERE year = ?1 AND "
                           "month >= 0 AND month <= 12",
                           {kYear}, &sumRows));
    }
    std::printf(
        "year %d, months 0 to 12: %d lines (%d month changes along the row ids), medians of %d "
        "runs (load %.1f)\n",
        kYear, yearLines, MonthChanges(path), runs, LoadAverage());
    std::printf(
        "  click to the first page painted, totals shown  %8.1f ms (first in the process %.1f ms)\n",
        Median(yearClick), firstClick);
    std::printf(
        "  memory at the peak above the start             %8.1f MiB (the numbers %.1f KiB)\n", peak,
        static_cast<double>(numberBytes) / 1024.0);
    std::printf("  the list's totals alone (their own statement)  %8.1f ms\n", Median(totalsAlone));
    std::printf("  the list's numbers, the totals beside them     %8.1f ms\n", Median(listAlone));
    std::printf("  hand-written read, same rows and names         %8.1f ms  (click / it %.2f)\n",
                Median(hand), Median(yearClick) / Median(hand));
    std::printf(
        "  hand-written SUM of the range                  %8.1f ms  (totals / it %.2f, numbers and "
        "totals / it %.2f)\n",
        Median(sum), Median(totalsAlone) / Median(sum), Median(listAlone) / Median(sum));
    std::printf("  totals %s\n", qPrintable(w.lblTotals->text()));
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-voucher-list-year"));

    // ---- paging through the year ----
    {
        const auto start = std::chrono::steady_clock::now();
        QScrollBar* bar = w.DBGrid1->verticalScrollBar();
        for (int page = 0; page < 200; ++page) {
            bar->setValue(bar->value() + bar->pageStep());
            w.DBGrid1->repaint();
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
                w.DBGrid1TitleClick(t.col);
            }
            const auto start = std::chrono::steady_clock::now();
            w.DBGrid1TitleClick(t.col);
            w.DBGrid1->repaint();
            spent.push_back(Ms(start));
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
        "summary containing 现金 over the year: %d lines (bare scan %d), medians of %d runs (load %.1f)\n",
        w.qryPzList->RecordCount(), bareRows, runs, LoadAverage());
    std::printf("  click to the first page painted, totals shown  %8.1f ms\n", Median(zy));
    std::printf("  bare LIKE '%%现金%%' scan of the year          %8.1f ms  (click / it %.2f)\n",
                Median(bare), Median(zy) / Median(bare));
    w.close();
    DbDetail::DropIdle();
    return 0;
}
