// The ledger functions (LedgerTables.h) against the bare read of the lines they are made of, on
// the skewed books of the detail-ledger benchmark (SkewedBooks.h, "bench_detail_ledger setup"),
// in one process on one read-only connection of the database layer (set up as the program's are),
// each row's values read once:
//
//   gl      ledger_zz of the busiest first-level account (books.ini "first")
//   zz      ledger_zz of the whole chart
//   mxall   ledger_mx of the whole chart
//   lines-gl, lines-zz   the plain read of the year's lines of that account / of the whole chart
//           in the order of the index (no grouping, no balances): the baseline of each ledger
//
// Each figure is timed in turn with its baseline, run after run, and printed as the median of the
// runs beside the baseline's and their ratio, with the peak memory each took above what the
// process held before it (the kernel's high-water mark, reset before each read, and SQLite's
// heap) and the load of the machine.
//
// Usage:
//   bench_ledger_functions <folder> [runs] [gl|zz|mxall]      (default 5 runs, every figure)

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/SqliteHeap.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;

using BenchProcess::LoadAverage;
using BenchProcess::MemoryMiB;
using BenchProcess::ResetPeak;

const char kLinesSql[] =
    "SELECT kjdm, month, day, pzh, fjs, zy, kjsx, jfJE, dfJE FROM pzGL "
    "WHERE year = ?3 AND kjdm >= ?1 AND kjdm <= ?2";

struct Read {
    double ms = 0;
    double peakMiB = 0;
    double heapMiB = 0;  // SQLite's heap at its peak above what it held before
    int rows = 0;
};

// Steps `sql` with ?1 ?2 ?3 bound, reading every value of every row once.
Read Run(sqlite3* db, const char* sql, const QByteArray& from, const QByteArray& to) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_bind_text(stmt, 1, from.constData(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, to.constData(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 3, kYear);
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    std::int64_t heapBefore = 0;
    std::int64_t heapPeak = 0;
    DbDetail::SqliteHeapStatus(&heapBefore, &heapPeak, true);
    Read read;
    const auto start = Clock::now();
    const int columns = sqlite3_column_count(stmt);
    double sum = 0;
    size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++read.rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            } else {
                sum += sqlite3_column_double(stmt, c);
            }
        }
    }
    read.ms = Ms(start);
    read.peakMiB = MemoryMiB("VmHWM:") - before;
    std::int64_t heapNow = 0;
    DbDetail::SqliteHeapStatus(&heapNow, &heapPeak, false);
    read.heapMiB = static_cast<double>(heapPeak - heapBefore) / 1048576.0;
    if (rc != SQLITE_DONE) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(stmt);
    if (sum == 0.5 && bytes == 1) {
        std::printf(" ");  // keeps the reads
    }
    return read;
}

struct Figure {
    const char* name;
    const char* sql;
    const char* baseName;
    QByteArray from;
    QByteArray to;
    std::vector<Read> reads;
    std::vector<Read> base;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_ledger_functions <folder> [runs] [gl|zz|mxall]\n");
        return 2;
    }
    const QString folder = args[1];
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const QString path = QDir(folder).filePath(QStringLiteral("cw1.mdb"));
    if (!QFile::exists(path)) {
        Fail(QStringLiteral("%1 is missing: run bench_detail_ledger setup first").arg(path));
    }
    const QSettings books(QDir(folder).filePath(QStringLiteral("books.ini")), QSettings::IniFormat);
    const QByteArray first = books.value(QStringLiteral("first")).toString().toUtf8();
    if (first.isEmpty()) {
        Fail(QStringLiteral("books.ini names no first-level account"));
    }
    // A connection of the layer, set up as the program's are (no mutex, its allocator, the
    // functions registered).
    DbConnection conn;
    if (!conn.OpenReadOnly(QDir(path).absolutePath())) {
        Fail(conn.ErrorText());
    }
    sqlite3* db = conn.State()->db;
    const char kZz[] = "SELECT * FROM ledger_zz(?1, ?2, ?3)";
    const char kMx[] = "SELECT * FROM ledger_mx(?1, ?2, ?3)";
    std::vector<Figure> figures = {
        {"gl", kZz, "lines-gl", first, first + 'z', {}, {}},
        {"zz", kZz, "lines-zz", "0", "z", {}, {}},
        {"mxall", kMx, "lines-zz", "0", "z", {}, {}},
    };
    if (args.size() > 3) {
        // One figure only (for a profiler).
        std::erase_if(figures, [&](const Figure& f) { return args[3] != QLatin1String(f.name); });
    }
    // A first read of everything: the file in the page cache.
    Run(db, kLinesSql, "0", "z");
    for (int r = 0; r < runs; ++r) {
        for (Figure& f : figures) {
            f.base.push_back(Run(db, kLinesSql, f.from, f.to));
            f.reads.push_back(Run(db, f.sql, f.from, f.to));
        }
    }
    std::printf("%s, medians of %d runs, load %.1f:\n", qPrintable(path), runs, LoadAverage());
    for (const Figure& f : figures) {
        std::vector<double> ms, baseMs, peak, basePeak, heap, baseHeap, ratio;
        for (int r = 0; r < runs; ++r) {
            ms.push_back(f.reads[r].ms);
            baseMs.push_back(f.base[r].ms);
            peak.push_back(f.reads[r].peakMiB);
            basePeak.push_back(f.base[r].peakMiB);
            heap.push_back(f.reads[r].heapMiB);
            baseHeap.push_back(f.base[r].heapMiB);
            ratio.push_back(f.reads[r].ms / f.base[r].ms);
        }
        std::printf(
            "  %-6s %8d rows %8.1f ms  peak +%5.1f MiB  heap +%5.2f MiB   %-9s %8d rows %7.1f "
            "ms  peak +%5.1f MiB  heap +%5.2f MiB   ratio %.2f\n",
            f.name, f.reads.front().rows, Median(ms), Median(peak), Median(heap), f.baseName,
            f.base.front().rows, Median(baseMs), Median(basePeak), Median(baseHeap), Median(ratio));
    }
    return 0;
}
