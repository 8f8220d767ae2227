// The balances and totals of skewed books (SkewedBooks.h) of 1,000,000 voucher lines, as the
// windows read them, and the cost of keeping them on a batch delete:
//
//   kmfz5   "select * from JDY_YM_Kmfz5" for the whole chart ("0", "z", 2024, 12): every account
//           and item at December (the period end, the twelve-month and stock tables)
//   kmfz5old the same with slYE and jeYE worked out by an SQL expression over JDY_YM_Kmfz4, as
//           JDY_YM_Kmfz5 was before balance_ymx gave them
//   floor   "select * from bench_kmfz5": the rows of kmfz5 (the same 22 columns) read from a
//           plain table made once from them: the least the hand-over of these rows costs
//   kmzz2   "select * from JDY_YM_Kmzz2" for the whole chart at December: the first-level
//           balance table
//   kmzz2old the same through the chain of SQL steps over JDY_YM_Kmfz5 that JDY_YM_Kmzz1 was
//           before balance_ymzz
//   kmfz5one, kmzz2one, jdzzone  kmfz5, kmzz2 and jdzz made in one piece on the reading
//           connection, without the helper threads that make a wide range in parts
//   kmmx2   "select * from JDY_YM_Kmmx2" likewise: the leaf balance table
//   kmfz6   "select * from JDY_YM_Kmfz6 order by fzkmmc, kjdm" likewise: the balance table by
//           item
//   f6item  "select * from JDY_YM_kmfz5 where (fzdm1 = item)" for the busiest leaf whose lines
//           carry items and its busiest item at December: the balance pop-up (F6) of voucher
//           entry
//   f6leaf  "select * from JDY_YM_kmfz5 " for the busiest leaf of all, all its items
//   jdzz    "select * from JD_YM_Kmzz where ( month >= 1 and month <= 12)" for the whole chart
//           ("0", "z", 2024): the account summary at first level
//   jdzzold the same through the chain of SQL steps JD_YM_Kmzz was before totals_ymzz
//   jdmx    the same of JD_YM_Kmmx1 (leaves), jdfz of JD_YM_Kmfz1 (items), jdym of JD_YM (the
//           month totals of the voucher statistics)
//   nc6     "select * from NC6" for 2024: the next year's opening rows
//   delete  the batch delete of every voucher of 2023-12 (100,000 lines) through
//           DeleteVoucherRange, on a fresh copy of the books for each run
//
// A query mode opens the query through the database layer (OpenQuery: the rows are read into
// memory) once to warm up and then `runs` times, and prints each run and the median with the
// load of the machine (the one-minute load average) when it was taken.  Modes given as "a,b" run
// in turn, a run of each after the other (the old and the new way meet the same moments of a
// busy machine).
//
// Usage:
//   bench_month_sums setup <folder> <blank cwWrk.mdb> [lines [chart-lines]]
//                                                               writes <folder>/cw1.mdb; its
//                                                               chart that of books of
//                                                               chart-lines lines
//   bench_month_sums <mode>[,<mode>...] <folder> [runs]         (default 5)
//   bench_month_sums plan <folder> <mode>                       the query plan of a mode
//   bench_month_sums sql <folder> <statement> [runs]            any statement, timed the same way

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/InParts.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherStore.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;

QString DbPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("cw1.mdb"));
}
QString BooksPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("books.ini"));
}

// The load of the machine over the last minute (/proc/loadavg), printed beside each median.
double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// JD_YM_Kmzz as it was before totals_ymzz: the chain of SQL steps over the month sums, with
// ?1, ?2, ?3 the code range and the year.
const char kOldJdzzSql[] = R"SQL(
WITH a AS MATERIALIZED (
    SELECT year, month, kjdm, total(jfJE4) AS jfje4, sum(jfJEn) AS jfjen, total(dfJE4) AS dfje4,
           sum(dfJEn) AS dfjen
    FROM pzYjGL
    WHERE (keyYear = ?3) AND (keyKjdm >= ?1) AND (keyKjdm <= ?2)
    GROUP BY keyYear, keyMonth, keyKjdm),
f AS MATERIALIZED (
    SELECT c.kjdm AS code, b.dm, b.mc
    FROM (SELECT DISTINCT kjdm FROM a) c
    JOIN (SELECT DISTINCT length(dm) AS n FROM kjkmGL WHERE jc = 1) l
    JOIN kjkmGL b ON (b.jc = 1) AND (b.dm = substr(c.kjdm, 1, l.n)))
SELECT * FROM (
SELECT a.year, a.month, iif(f.dm IS NULL, a.kjdm, f.dm) AS kjdm, f.mc,
       round(iif(sum(a.jfjen) > 0, total(a.jfje4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(a.dfjen) > 0, total(a.dfje4) / 10000.0, NULL), 2) AS dfjeHJ
FROM a LEFT JOIN f ON f.code = a.kjdm
GROUP BY a.year, a.month, iif(f.dm IS NULL, a.kjdm, f.dm), f.mc
ORDER BY year, month, kjdm)
WHERE ( month >= 1 and month <= 12))SQL";

// JDY_YM_Kmfz5 as it was before balance_ymx gave slYE and jeYE (the parameters of the view:
// code range, year, month).
const char kOldKmfz5Sql[] = R"SQL(
SELECT *,
       round(iif(kjfx = 0,
                 iif(ncSL IS NULL, 0, ncSL) + iif(jfslLJ IS NULL, 0, jfslLJ)
                     - iif(dfslLJ IS NULL, 0, dfslLJ),
                 iif(ncSL IS NULL, 0, ncSL) - iif(jfslLJ IS NULL, 0, jfslLJ)
                     + iif(dfslLJ IS NULL, 0, dfslLJ)), 4) AS slYE,
       round(iif(kjfx = 0,
                 iif(ncJE IS NULL, 0, ncJE) + iif(jfjeLJ IS NULL, 0, jfjeLJ)
                     - iif(dfjeLJ IS NULL, 0, dfjeLJ),
                 iif(ncJE IS NULL, 0, ncJE) - iif(jfjeLJ IS NULL, 0, jfjeLJ)
                     + iif(dfjeLJ IS NULL, 0, dfjeLJ)), 2) AS jeYE
FROM JDY_YM_Kmfz4
ORDER BY kjdm, fzdm1)SQL";

// JDY_YM_Kmzz2 as it was before balance_ymzz: JDY_YM_Kmzz1 a chain of SQL steps over
// JDY_YM_Kmfz5 (read as kOldKmfz5Sql).
const char kOldKmzz2Sql[] = R"SQL(
WITH a AS MATERIALIZED (
    SELECT year, month, kjdm, kjfx, sum(ncJE) AS ncJE, sum(jfjeYJ) AS jfjeYJ,
           sum(dfjeYJ) AS dfjeYJ, sum(jfjeLJ) AS jfjeLJ, sum(dfjeLJ) AS dfjeLJ,
           sum(jeYE) AS jeYE, sum(JE) AS JE
    FROM JDY_YM_Kmfz5
    GROUP BY year, month, kjdm, kjfx),
f AS MATERIALIZED (
    SELECT c.kjdm AS code, b.dm, b.mc
    FROM (SELECT DISTINCT kjdm FROM a) c
    JOIN (SELECT DISTINCT length(dm) AS n FROM kjkmGL WHERE jc = 1) l
    JOIN kjkmGL b ON (b.jc = 1) AND (b.dm = substr(c.kjdm, 1, l.n))),
z AS (
    SELECT a.year, iif(f.dm IS NULL, a.kjdm, f.dm) AS kjdm, f.mc, a.kjfx, a.month,
           round(sum(a.ncJE), 2) AS ncYE0, round(sum(a.jfjeYJ), 2) AS jfYJ,
           round(sum(a.dfjeYJ), 2) AS dfYJ, round(sum(a.jfjeLJ), 2) AS jfLJ,
           round(sum(a.dfjeLJ), 2) AS dfLJ, round(sum(a.jeYE), 2) AS YE,
           round(sum(a.JE), 2) AS ncYE1
    FROM a LEFT JOIN f ON f.code = a.kjdm
    GROUP BY a.year, a.month, iif(f.dm IS NULL, a.kjdm, f.dm), f.mc, a.kjfx
    ORDER BY year, month, kjdm, kjfx)
SELECT year AS 年, kjdm AS 科目代码, mc AS 科目名称, kjfx AS 余额方向, ncYE0 AS 年初余额,
       jfYJ AS 借方月计, dfYJ AS 贷方月计, jfLJ AS 借方累计, dfLJ AS 贷方累计, YE AS 余额
FROM z
ORDER BY 年, 科目代码, 余额方向)SQL";

// Makes the plain table bench_kmfz5 of the floor mode from the rows of JDY_YM_Kmfz5, once.
void MakeFloorTable(const QString& path, const QVariantList& params) {
    std::unique_ptr<DbQuery> q;
    if (OpenQuery(q, path, QStringLiteral("select count(*) from bench_kmfz5"))) {
        return;
    }
    DbConnection conn;
    if (!conn.Open(path) ||
        !conn.Exec(QStringLiteral("CREATE TABLE bench_kmfz5 AS SELECT * FROM JDY_YM_Kmfz5"),
                   params)) {
        Fail(QStringLiteral("cannot make bench_kmfz5"));
    }
    conn.Close();
    DbDetail::DropIdle();
}

// One text value of the first row of `sql`.
QString FirstValue(const QString& path, const QString& sql) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, path, sql) || q->RecordCount() == 0) {
        Fail(QStringLiteral("%1: %2").arg(sql, q->ErrorText()));
    }
    return q->ValueAt(1, 0).toString();
}

bool Setup(const QString& folder, const QString& blank, int lines, int chartLines) {
    QDir().mkpath(folder);
    const QString path = DbPath(folder);
    QFile::remove(path);
    if (!QFile::copy(blank, path)) {
        Fail(QStringLiteral("cannot copy %1").arg(blank));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(path));
    }
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const auto start = Clock::now();
    SkewedBooks::Options options;
    options.lines = lines;
    options.chartLines = chartLines;
    options.year = kYear;
    SkewedBooks::Summary summary;
    std::string error;
    if (!SkewedBooks::Fill(db, options, &summary, &error)) {
        Fail(QString::fromStdString(error));
    }
    sqlite3_close(db);
    const double spent = Ms(start) / 1000;
    const QString year = QString::number(kYear);
    const QString itemLeaf =
        FirstValue(path, QStringLiteral("SELECT kjdm FROM pzGL WHERE year = %1 AND fzdm1 <> 0 "
                                        "GROUP BY kjdm ORDER BY count(*) DESC LIMIT 1")
                             .arg(year));
    const QString item = FirstValue(
        path, QStringLiteral("SELECT fzdm1 FROM pzGL WHERE year = %1 AND kjdm = '%2' AND "
                             "fzdm1 <> 0 GROUP BY fzdm1 ORDER BY count(*) DESC LIMIT 1")
                  .arg(year, itemLeaf));
    const QString leaf = FirstValue(path, QStringLiteral("SELECT kjdm FROM pzGL WHERE year = %1 "
                                                         "GROUP BY kjdm ORDER BY count(*) DESC "
                                                         "LIMIT 1")
                                              .arg(year));
    auto count = [&](const QString& where) {
        return FirstValue(path, QStringLiteral("SELECT count(*) FROM pzGL WHERE ") + where);
    };
    QSettings books(BooksPath(folder), QSettings::IniFormat);
    books.setValue(QStringLiteral("itemLeaf"), itemLeaf);
    books.setValue(QStringLiteral("item"), item);
    books.setValue(QStringLiteral("leaf"), leaf);
    books.sync();
    DbDetail::DropIdle();
    std::printf(
        "%s: %d lines of %d over %d leaves, %d opening rows, written in %.1f s, %.1f MiB\n"
        "  busiest leaf %s: %s lines; busiest item leaf %s: %s lines, item %s: %s lines\n"
        "  2023-12: %s lines\n",
        qPrintable(path), summary.lines, kYear, summary.leaves, summary.openingRows, spent,
        static_cast<double>(QFileInfo(path).size()) / 1048576.0, qPrintable(leaf),
        qPrintable(count(QStringLiteral("year = %1 AND kjdm = '%2'").arg(year, leaf))),
        qPrintable(itemLeaf),
        qPrintable(count(QStringLiteral("year = %1 AND kjdm = '%2'").arg(year, itemLeaf))),
        qPrintable(item),
        qPrintable(count(
            QStringLiteral("year = %1 AND kjdm = '%2' AND fzdm1 = %3").arg(year, itemLeaf, item))),
        qPrintable(count(QStringLiteral("year = 2023 AND month = 12"))));
    return true;
}

struct Mode {
    const char* name;
    QString sql;
    QVariantList params;
    bool onePiece = false;  // the month balances made without helper threads
};

void RunDelete(const QString& folder, int runs) {
    const QString path = DbPath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("cw1-delete.mdb"));
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QFile::remove(copy);
        if (!QFile::copy(path, copy)) {
            Fail(QStringLiteral("cannot copy %1").arg(path));
        }
        int deleted = 0;
        QString error;
        const auto start = Clock::now();
        if (!DeleteVoucherRange(copy, 2023, 12, 1, 1000000, &deleted, &error)) {
            Fail(error);
        }
        const double spent = Ms(start);
        times.push_back(spent);
        std::printf("delete   %8d lines %10.1f ms\n", deleted, spent);
        DbDetail::DropIdle();
    }
    QFile::remove(copy);
    std::printf("delete   median %.1f ms (load %.1f)\n", Median(times), LoadAverage());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: bench_month_sums setup <folder> <blank cwWrk.mdb> [lines [chart-lines]]\n"
            "       bench_month_sums MODE[,MODE...] <folder> [runs]\n"
            "       bench_month_sums plan <folder> MODE\n"
            "MODE: kmfz5 kmfz5old kmfz5one floor kmzz2 kmzz2old kmzz2one kmmx2 kmfz6 f6item f6leaf jdzz jdzzold jdzzone jdmx jdfz jdym nc6 delete\n"
            "       bench_month_sums sql <folder> <statement> [runs]\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    if (mode == QLatin1String("setup")) {
        if (args.size() < 4) {
            Fail(QStringLiteral("setup needs the blank cwWrk.mdb"));
        }
        const int lines = args.size() > 4 ? args.at(4).toInt() : 1000000;
        const int chartLines = args.size() > 5 ? args.at(5).toInt() : 0;
        return Setup(folder, args.at(3), std::max(1000, lines), chartLines) ? 0 : 1;
    }
    const QString path = DbPath(folder);
    if (!QFile::exists(path)) {
        Fail(QStringLiteral("%1 is missing: run setup first").arg(path));
    }
    const bool anySql = mode == QLatin1String("sql") && args.size() > 3;
    const int runsAt = anySql ? 4 : 3;
    const int runs = args.size() > runsAt && mode != QLatin1String("plan")
                         ? std::max(1, args.at(runsAt).toInt())
                         : 5;
    if (mode == QLatin1String("delete")) {
        RunDelete(folder, runs);
        return 0;
    }
    const QSettings books(BooksPath(folder), QSettings::IniFormat);
    const QString year = QString::number(kYear);
    const QString itemLeaf = books.value(QStringLiteral("itemLeaf")).toString();
    const QString item = books.value(QStringLiteral("item")).toString();
    const QString leaf = books.value(QStringLiteral("leaf")).toString();
    const QVariantList chart12{QStringLiteral("0"), QStringLiteral("z"), year,
                               QStringLiteral("12")};
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), year};
    const QString months = QStringLiteral(" where ( month >= 1 and month <= 12)");
    const Mode modes[] = {
        {"kmfz5", QStringLiteral("select * from JDY_YM_Kmfz5"), chart12},
        {"kmfz5old", QString::fromLatin1(kOldKmfz5Sql), chart12},
        {"floor", QStringLiteral("select * from bench_kmfz5"), {}},
        {"kmzz2", QStringLiteral("select * from JDY_YM_Kmzz2"), chart12},
        {"kmfz5one", QStringLiteral("select * from JDY_YM_Kmfz5"), chart12, true},
        {"kmzz2one", QStringLiteral("select * from JDY_YM_Kmzz2"), chart12, true},
        {"kmzz2old",
         QString::fromUtf8(kOldKmzz2Sql)
             .replace(QStringLiteral("FROM JDY_YM_Kmfz5"),
                      QStringLiteral("FROM (%1)").arg(QString::fromLatin1(kOldKmfz5Sql))),
         chart12},
        {"kmmx2", QStringLiteral("select * from JDY_YM_Kmmx2"), chart12},
        {"kmfz6", QStringLiteral("select * from JDY_YM_Kmfz6 order by fzkmmc,kjdm"), chart12},
        {"f6item",
         QStringLiteral("select * from JDY_YM_kmfz5 where (fzdm1 = ") + item + u')',
         {itemLeaf, itemLeaf, year, QStringLiteral("12")}},
        {"f6leaf",
         QStringLiteral("select * from JDY_YM_kmfz5 "),
         {leaf, leaf, year, QStringLiteral("12")}},
        {"jdzz", QStringLiteral("select * from JD_YM_Kmzz") + months, chart},
        {"jdzzold", QString::fromLatin1(kOldJdzzSql), chart},
        {"jdzzone", QStringLiteral("select * from JD_YM_Kmzz") + months, chart, true},
        {"jdmx", QStringLiteral("select * from JD_YM_Kmmx1") + months, chart},
        {"jdfz", QStringLiteral("select * from JD_YM_Kmfz1") + months, chart},
        {"jdym", QStringLiteral("select * from JD_YM"), chart},
        {"nc6", QStringLiteral("select * from NC6"), {year}},
        {"sql", anySql ? args.at(3) : QString(), {}},
    };
    const bool plan = mode == QLatin1String("plan");
    // Several modes, "a,b", run in turn, one run of each after the other, so that all of them
    // meet the same moments of a busy machine.
    std::vector<const Mode*> chosen;
    for (const QString& wanted : (plan && args.size() > 3 ? args.at(3) : mode).split(u',')) {
        const Mode* found = nullptr;
        for (const Mode& m : modes) {
            if (wanted == QLatin1String(m.name)) {
                found = &m;
            }
        }
        if (found == nullptr) {
            Fail(QStringLiteral("unknown mode %1").arg(wanted));
        }
        if (wanted == QLatin1String("floor")) {
            MakeFloorTable(path, chart12);
        }
        chosen.push_back(found);
    }
    if (plan) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, path, QStringLiteral("explain query plan ") + chosen[0]->sql,
                       chosen[0]->params)) {
            Fail(q->ErrorText());
        }
        for (q->First(); !q->Eof(); q->Next()) {
            std::printf("%s\n", qPrintable(q->AsString(QStringLiteral("detail"))));
        }
        DbDetail::DropIdle();
        return 0;
    }
    std::vector<std::vector<double>> times(chosen.size());
    for (int r = 0; r <= runs; ++r) {
        for (size_t m = 0; m < chosen.size(); ++m) {
            LedgerTables::InPartsSettings().helpers = chosen[m]->onePiece ? 0 : 3;
            const auto start = Clock::now();
            std::unique_ptr<DbQuery> q;
            if (!OpenQuery(q, path, chosen[m]->sql, chosen[m]->params)) {
                Fail(q->ErrorText());
            }
            const double spent = Ms(start);
            std::printf("%-8s %8d rows %10.1f ms%s\n", chosen[m]->name, q->RecordCount(), spent,
                        r == 0 ? "  (warm-up)" : "");
            if (r > 0) {
                times[m].push_back(spent);
            }
        }
    }
    for (size_t m = 0; m < chosen.size(); ++m) {
        std::printf("%-8s median %.1f ms (load %.1f)\n", chosen[m]->name, Median(times[m]),
                    LoadAverage());
    }
    DbDetail::DropIdle();
    return 0;
}
