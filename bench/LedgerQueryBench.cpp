// The ledger saved queries on skewed books (SkewedBooks.h): 1,000,000 voucher lines of one year
// by default (setup takes the number of lines), most of them on a few first-level accounts.
//
//   mx     "select * from ZbmxA13" for one leaf of about 2,000 lines (code, code, year): the
//          detail ledger window
//   gl     "select * from Zbzz13" for the busiest first-level account (code, code + "z", year):
//          the general ledger window
//   zz     "select * from Zbzz13" for the whole chart ("0", "z", year)
//   mxall  "select * from ZbmxA13" for the whole chart
//   mf     "select * from Zbmf15" for the busiest bank leaf: the cash and bank journal of all
//          its items
//   mfitem the same for its item 1 (where fzdm1 = 1), as the journal window reads it
//   mfall  "select * from Zbmf14" for the whole chart: the item ledger of every account
//   names  "select * from kjkmEndALL": the leaf accounts with full names
//   hand-mx, hand-gl, hand-zz, hand-mxall: the same figures read by a hand-written statement
//          straight from the tables on a plain SQLite connection, each row's values read once
//          (the cost of reading the rows, next to which the saved queries are judged)
//   lines-mx, lines-gl, lines-zz: the plain read of the lines of those ledgers (no grouping, no
//          balances, no order): the floor under any ledger of them
//   plan   "plan <folder> <mode>": the query plan of a mode
//   view   "view <folder> <saved query> [values]": any saved query, timed once, with its plan
//   sql    "sql <folder> <statement> [values]": any statement, the same way
//
// Each ledger mode opens the query through the database layer (OpenQuery: the rows are read into
// memory) and prints the rows, the time of each run, the raw size of the values returned (8
// bytes a number, the UTF-8 bytes of a text) and the process's peak memory; a whole-process
// timer around it gives the figure with the program's start and the first connection.
//
// Usage:
//   bench_ledger_queries setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//   bench_ledger_queries <mode> <folder> [runs]                     runs the mode (default once)
//   bench_ledger_queries plan <folder> <mode>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFunctions.h"
#include "core/db/MyDBUtils.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;

QString DbPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("cw1.mdb"));
}
QString BooksPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("books.ini"));
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool Setup(const QString& folder, const QString& blank, int lines) {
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
    const auto start = std::chrono::steady_clock::now();
    SkewedBooks::Options options;
    options.lines = lines;
    options.year = kYear;
    SkewedBooks::Summary summary;
    std::string error;
    if (!SkewedBooks::Fill(db, options, &summary, &error)) {
        Fail(QString::fromStdString(error));
    }
    sqlite3_close(db);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    QSettings books(BooksPath(folder), QSettings::IniFormat);
    books.setValue(QStringLiteral("leaf"), QString::fromStdString(summary.leafNear2000));
    books.setValue(QStringLiteral("first"), QString::fromStdString(summary.busiestFirst));
    books.sync();
    std::printf(
        "%s: %d lines of %d over %d leaves, %d opening rows, written in %.1f s\n"
        "  busiest first-level account %s: %d lines; leaf %s: %d lines\n",
        qPrintable(path), summary.lines, kYear, summary.leaves, summary.openingRows, spent.count(),
        summary.busiestFirst.c_str(), summary.busiestFirstLines, summary.leafNear2000.c_str(),
        summary.leafNear2000Lines);
    return true;
}

// The hand-written reads: the rows of the detail ledger (per leaf) or of the general ledger (per
// first-level account, the first four characters of the code in these books), straight from
// pzGL, yeGL and the chart, with the same opening, voucher, month-total and cumulative rows.
QByteArray HandSql(bool general) {
    const QByteArray key = general ? "substr(p.kjdm, 1, 4)" : "p.kjdm";
    const QByteArray keyY = general ? "substr(y.kjdm, 1, 4)" : "y.kjdm";
    return "WITH o AS (SELECT " + keyY +
           " AS k, c.fx AS fx, y.month AS month, sum(iif(c.fx = 0, y.JE, 0)) AS jf, "
           "  sum(iif(c.fx = 0, 0, y.JE)) AS df, sum(y.jfjeLJ) AS jl, sum(y.dfjeLJ) AS dl "
           "  FROM yeGL y LEFT JOIN kjkmGL c ON c.dm = y.kjdm "
           "  WHERE y.year = ?3 AND y.kjdm >= ?1 AND y.kjdm <= ?2 GROUP BY 1, 2, 3), "
           "v AS (SELECT " +
           key +
           " AS k, c.fx AS fx, p.month, p.day, p.pzh, p.fjs, p.zy, "
           "  sum(p.jfJE) AS jf, sum(p.dfJE) AS df "
           "  FROM pzGL p LEFT JOIN kjkmGL c ON c.dm = p.kjdm "
           "  WHERE p.year = ?3 AND p.kjdm >= ?1 AND p.kjdm <= ?2 "
           "  GROUP BY 1, 2, 3, 4, 5, 6, 7), "
           "r AS (SELECT k, iif(month = 1, 0, 1) AS flag, fx, month, 0 AS day, 0 AS pzh, 0 AS fjs, "
           "  '' AS zy, jf, df FROM o UNION ALL "
           "  SELECT k, 3, fx, month, day, pzh, fjs, zy, jf, df FROM v), "
           "m AS (SELECT k, fx, month, round(sum(jf), 2) AS jf, round(sum(df), 2) AS df "
           "  FROM v GROUP BY 1, 2, 3), "
           "c AS (SELECT k, fx, month, sum(jf) AS jf, sum(df) AS df FROM "
           "  (SELECT k, fx, month, jl AS jf, dl AS df FROM o UNION ALL SELECT * FROM m) "
           "  GROUP BY 1, 2, 3) "
           "SELECT k, flag, fx, month, day, pzh, fjs, zy, iif(flag < 3, 0, jf), iif(flag < 3, 0, "
           "df), "
           "  round(iif(fx = 0, 1, -1) * sum(jf - df) OVER (PARTITION BY k ORDER BY month, pzh, "
           "  zy COLLATE GBK), 2) FROM r "
           "UNION ALL SELECT k, 8, fx, month, 0, 0, 0, '', jf, df, 0 FROM m "
           "UNION ALL SELECT k, 9, fx, month, 0, 0, 0, '', sum(jf) OVER (PARTITION BY k ORDER BY "
           "  month), sum(df) OVER (PARTITION BY k ORDER BY month), 0 FROM c "
           "ORDER BY 1, 4, 2, 6, 8 COLLATE GBK, 3";
}

// A plain connection with the GBK collation, opened once, as the layer keeps its connections.
sqlite3* HandConnection(const QString& path) {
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
    return db;
}

// The plain read of the lines a ledger is made of, in the order of the index: no grouping, no
// balances; the floor under any ledger of those lines.
const char kLinesSql[] =
    "SELECT kjdm, month, day, pzh, fjs, zy, kjsx, jfJE, dfJE FROM pzGL "
    "WHERE year = ?3 AND kjdm >= ?1 AND kjdm <= ?2";

// Runs a hand-written read (or the plain read of the lines), reading every value of every row
// once; gives the rows and their raw size.
void RunHand(sqlite3* db, bool general, bool lines, const QVariantList& params, int* rows,
             qint64* raw) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = lines ? QByteArray(kLinesSql) : HandSql(general);
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    for (int i = 0; i < 3; ++i) {
        const QByteArray text = params.at(i).toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    *rows = 0;
    *raw = 0;
    const int columns = sqlite3_column_count(stmt);
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                *raw += sqlite3_column_bytes(stmt, c);
            } else {
                sum += sqlite3_column_double(stmt, c);
                *raw += 8;
            }
        }
    }
    sqlite3_finalize(stmt);
    if (sum == 0.5) {
        std::printf(" ");  // keeps the reads
    }
}

// The raw size of the values of a query's rows: 8 bytes a number or null, the UTF-8 bytes of a
// text.
qint64 RawSize(DbQuery& q) {
    qint64 raw = 0;
    for (int r = 1; r <= q.RecordCount(); ++r) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            const QVariant v = q.ValueAt(r, c);
            raw += v.typeId() == QMetaType::QString ? v.toString().toUtf8().size() : 8;
        }
    }
    return raw;
}

struct Mode {
    const char* name;
    const char* sql;  // empty for a hand-written read
    QVariantList params;
    bool general = false;
    bool lines = false;  // the plain read of the lines
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: bench_ledger_queries setup <folder> <blank cwWrk.mdb> [lines]\n"
            "       bench_ledger_queries MODE <folder> [runs]\n"
            "       bench_ledger_queries plan <folder> MODE\n"
            "MODE: mx gl zz mxall mf mfitem mfall names hand-mx hand-gl hand-zz hand-mxall\n"
            "      lines-mx lines-gl lines-zz\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    if (mode == QLatin1String("setup")) {
        if (args.size() < 4) {
            Fail(QStringLiteral("setup needs the blank cwWrk.mdb"));
        }
        const int lines = args.size() > 4 ? args.at(4).toInt() : 1000000;
        return Setup(folder, args.at(3), std::max(1000, lines)) ? 0 : 1;
    }
    const QString path = DbPath(folder);
    if (!QFile::exists(path)) {
        Fail(QStringLiteral("%1 is missing: run setup first").arg(path));
    }
    const QSettings books(BooksPath(folder), QSettings::IniFormat);
    const QString year = QString::number(kYear);
    const QString leaf = books.value(QStringLiteral("leaf")).toString();
    const QString first = books.value(QStringLiteral("first")).toString();
    const QVariantList oneLeaf{leaf, leaf, year};
    const QVariantList oneFirst{first, QString(first + u'z'), year};
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), year};
    // The busiest bank leaf: the first leaf under 1002.
    const QVariantList bank{QStringLiteral("1002001001"), QStringLiteral("1002001001"), year};
    const Mode modes[] = {
        {"mx", "select * from ZbmxA13", oneLeaf},
        {"gl", "select * from Zbzz13", oneFirst},
        {"zz", "select * from Zbzz13", chart},
        {"mxall", "select * from ZbmxA13", chart},
        {"mf", "select * from Zbmf15", bank},
        {"mfitem", "select * from Zbmf15 where fzdm1 = 1", bank},
        {"mfall", "select * from Zbmf14", chart},
        {"names", "select * from kjkmEndALL", {}},
        {"hand-mx", "", oneLeaf, false},
        {"hand-gl", "", oneFirst, true},
        {"hand-zz", "", chart, true},
        {"hand-mxall", "", chart, false},
        {"lines-mx", "", oneLeaf, false, true},
        {"lines-gl", "", oneFirst, false, true},
        {"lines-zz", "", chart, false, true},
    };
    if ((mode == QLatin1String("view") || mode == QLatin1String("sql")) && args.size() > 3) {
        // Any saved query with the given values, timed once with its plan (for looking into).
        QVariantList values;
        for (qsizetype i = 4; i < args.size(); ++i) {
            values << args.at(i);
        }
        std::unique_ptr<DbQuery> q;
        for (const QString& prefix : {QStringLiteral("explain query plan "), QString()}) {
            const auto start = std::chrono::steady_clock::now();
            const QString sql = mode == QLatin1String("sql")
                                    ? args.at(3)
                                    : QStringLiteral("select * from ") + args.at(3);
            if (!OpenQuery(q, path, prefix + sql, values)) {
                Fail(q->ErrorText());
            }
            const std::chrono::duration<double, std::milli> spent =
                std::chrono::steady_clock::now() - start;
            for (q->First(); prefix.size() > 0 && !q->Eof(); q->Next()) {
                std::printf("%s\n", qPrintable(q->AsString(QStringLiteral("detail"))));
            }
            if (prefix.isEmpty()) {
                std::printf("%s %d rows %.1f ms\n", qPrintable(args.at(3)), q->RecordCount(),
                            spent.count());
            }
        }
        DbDetail::DropIdle();
        return 0;
    }
    const bool plan = mode == QLatin1String("plan");
    const QString wanted = plan && args.size() > 3 ? args.at(3) : mode;
    const Mode* chosen = nullptr;
    for (const Mode& m : modes) {
        if (wanted == QLatin1String(m.name)) {
            chosen = &m;
        }
    }
    if (chosen == nullptr) {
        Fail(QStringLiteral("unknown mode %1").arg(wanted));
    }
    const bool hand = chosen->sql[0] == '\0';
    if (plan) {
        const QString sql = !hand           ? QString::fromLatin1(chosen->sql)
                            : chosen->lines ? QString::fromLatin1(kLinesSql)
                                            : QString::fromUtf8(HandSql(chosen->general));
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, path, QStringLiteral("explain query plan ") + sql, chosen->params)) {
            Fail(q->ErrorText());
        }
        for (q->First(); !q->Eof(); q->Next()) {
            std::printf("%s\n", qPrintable(q->AsString(QStringLiteral("detail"))));
        }
        DbDetail::DropIdle();
        return 0;
    }
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 1;
    sqlite3* handDb = hand ? HandConnection(path) : nullptr;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        int rows = 0;
        qint64 raw = 0;
        std::unique_ptr<DbQuery> q;
        if (hand) {
            RunHand(handDb, chosen->general, chosen->lines, chosen->params, &rows, &raw);
        } else {
            if (!OpenQuery(q, path, QString::fromLatin1(chosen->sql), chosen->params)) {
                Fail(q->ErrorText());
            }
            rows = q->RecordCount();
        }
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        if (!hand) {
            raw = RawSize(*q);
        }
        std::printf("%-10s %8d rows %10.1f ms  raw %7.1f MiB  peak %7.1f MiB\n", chosen->name, rows,
                    spent.count(), static_cast<double>(raw) / 1048576.0, PeakMiB());
    }
    if (handDb != nullptr) {
        sqlite3_close(handDb);
    }
    DbDetail::DropIdle();
    return 0;
}
