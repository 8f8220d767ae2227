// Cost of a query through the database layer against a raw SQLite statement.
//
// The layer gives every call a connection of its own.  Opening one and parsing a schema of some
// hundred and fifty views costs far more than a one-row select, so the layer keeps finished
// connections idle for the next call on the same file.  This program measures a one-row select:
//
//   layer       OpenQuery("select * from kjkmGL where dm = ?") into a fresh query object
//   layer-view  OpenQuery on a saved query with three parameters (qp) returning one row
//   raw         sqlite3_prepare_v2 / bind / step / column reads / finalize on an open connection
//   raw-reuse   bind / step / column reads / reset of one prepared statement
//   fresh       what every call would cost without idle connections: open, set up, select, close
//   layer-open  the layer's select on a new connection each time (its idle one dropped after the
//               call): the open with its mark that the database is in use (DbOpenMark.h), the
//               set-up, the select and the close; with a file named ".inuse" in the folder no mark
//               can be made, which gives the same call without the mark
//
// Usage:
//   bench_db_connection setup <folder>            writes <folder>/cw1.mdb (about 150 views)
//   bench_db_connection <mode> <folder> [count]   runs the mode count times (default 20000),
//                                                 printing the median time per call of 7 rounds

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SavedQueries.h"

namespace {

constexpr int kChains = 50;  // three views each

QString DbPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("cw1.mdb"));
}

// Chains shaped like the books' saved queries: a parameterised selection, a join with the chart
// and a grouping on top, fifty times over.
QString ViewDefinitions() {
    QString text;
    for (int i = 0; i < kChains; ++i) {
        text +=
            QStringLiteral(
                "PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;\n"
                "CREATE VIEW sel%1 AS SELECT * FROM pzGL WHERE kjdm >= qp('myKjdm1') "
                "AND kjdm <= qp('myKjdm2') AND year = qp('myYear') AND month >= %2;\n"
                "CREATE VIEW named%1 AS SELECT a.*, b.mc AS kjmc, iif(b.fx = 0, a.jfJE - a.dfJE, "
                "a.dfJE - a.jfJE) AS je FROM sel%1 a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;\n"
                "PARAMETERS myMonth Short;\n"
                "CREATE VIEW total%1 AS SELECT year, kjdm, round(sum(je), 2) AS je, "
                "concat(min(kjmc), '') AS mc FROM named%1 WHERE month <= qp('myMonth') "
                "GROUP BY year, kjdm;\n")
                .arg(i)
                .arg(i % 12);
    }
    return text;
}

bool Setup(const QString& folder) {
    QDir().mkpath(folder);
    QFile::remove(DbPath(folder));
    DbConnection conn;
    QString error;
    if (!conn.OpenOrCreate(DbPath(folder)) ||
        !DbSchema::CreateTables(conn, DbSchema::DbKind::AccountSet, &error)) {
        std::fprintf(stderr, "setup: %s %s\n", qPrintable(conn.ErrorText()), qPrintable(error));
        return false;
    }
    QString rows = QStringLiteral("BEGIN;");
    for (int a = 0; a < 200; ++a) {
        rows += QStringLiteral(
                    "INSERT INTO kjkmGL (dm, mc, jc, mj, fx) VALUES ('%1', '科目%1', 1, 1, %2);")
                    .arg(1001 + a)
                    .arg(a % 2);
    }
    for (int n = 0; n < 5000; ++n) {
        rows += QStringLiteral(
                    "INSERT INTO pzGL (year, month, day, pzh, kjdm, jfJE) VALUES (2024, %1, 1, %2, "
                    "'%3', %4);")
                    .arg(1 + n % 12)
                    .arg(n)
                    .arg(1001 + n % 200)
                    .arg(n * 1.25);
    }
    rows += QStringLiteral("COMMIT;");
    std::vector<SavedQueries::Definition> definitions;
    if (!conn.ExecScript(rows, &error) ||
        !SavedQueries::ParseDefinitions(ViewDefinitions(), &definitions, &error) ||
        !SavedQueries::CreateSavedQueries(conn, definitions, &error)) {
        std::fprintf(stderr, "setup: %s\n", qPrintable(error));
        return false;
    }
    std::printf("%s: %d views\n", qPrintable(DbPath(folder)), static_cast<int>(definitions.size()));
    return true;
}

void Fail(const char* what) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
}

// One raw select of the same row: prepare, bind, step, read every column, finalize.
void RawOnce(sqlite3* db, sqlite3_stmt* reused) {
    sqlite3_stmt* stmt = reused;
    if (!stmt && sqlite3_prepare_v2(db, "select * from kjkmGL where dm = ?", -1, &stmt, nullptr) !=
                     SQLITE_OK) {
        Fail("prepare");
    }
    sqlite3_bind_text(stmt, 1, "1101", -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                sqlite3_column_text(stmt, c);
            } else {
                sqlite3_column_double(stmt, c);
            }
        }
    }
    if (rows != 1) {
        Fail("raw row count");
    }
    if (reused) {
        sqlite3_reset(stmt);
    } else {
        sqlite3_finalize(stmt);
    }
}

sqlite3* OpenRaw(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        Fail("open");
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                 nullptr);
    return db;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: bench_db_connection setup|layer|layer-view|raw|raw-reuse|fresh|layer-open "
            "<folder> [count]\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    const int count = args.size() > 3 ? args.at(3).toInt() : 20000;
    if (mode == QLatin1String("setup")) {
        return Setup(folder) ? 0 : 1;
    }
    const QString path = DbPath(folder);
    sqlite3* db = nullptr;
    sqlite3_stmt* reused = nullptr;
    if (mode.startsWith(QLatin1String("raw"))) {
        db = OpenRaw(path);
        RawOnce(db, nullptr);  // loads the schema
        if (mode == QLatin1String("raw-reuse") &&
            sqlite3_prepare_v2(db, "select * from kjkmGL where dm = ?", -1, &reused, nullptr) !=
                SQLITE_OK) {
            Fail("prepare");
        }
    }
    auto once = [&]() {
        if (mode == QLatin1String("layer") || mode == QLatin1String("layer-open")) {
            std::unique_ptr<DbQuery> q;
            if (!OpenQuery(q, path, QStringLiteral("select * from kjkmGL where dm = ?"),
                           {QStringLiteral("1101")}) ||
                q->RecordCount() != 1) {
                Fail(qPrintable(q->ErrorText()));
            }
            if (mode == QLatin1String("layer-open")) {
                CloseQuery(q);
                DbDetail::DropIdle();
            }
        } else if (mode == QLatin1String("layer-view")) {
            std::unique_ptr<DbQuery> q;
            if (!OpenQuery(q, path, QStringLiteral("select * from total7"),
                           {QStringLiteral("1101"), QStringLiteral("1101"), QStringLiteral("2024"),
                            QStringLiteral("12")}) ||
                q->RecordCount() != 1) {
                Fail(qPrintable(q->ErrorText()));
            }
        } else if (mode == QLatin1String("fresh")) {
            sqlite3* own = OpenRaw(path);
            RawOnce(own, nullptr);
            sqlite3_close(own);
        } else if (db) {
            RawOnce(db, reused);
        } else {
            Fail("unknown mode");
        }
    };
    once();  // warm-up: the first call of the layer opens its connection
    constexpr int kRounds = 7;
    std::vector<double> perCall;
    const int perRound = std::max(1, count / kRounds);
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perRound; ++i) {
            once();
        }
        const std::chrono::duration<double, std::micro> spent =
            std::chrono::steady_clock::now() - start;
        perCall.push_back(spent.count() / perRound);
    }
    std::sort(perCall.begin(), perCall.end());
    std::printf("%-10s %8.2f us per call (median of %d rounds of %d)\n", qPrintable(mode),
                perCall[kRounds / 2], kRounds, perRound);
    if (reused) {
        sqlite3_finalize(reused);
    }
    if (db) {
        sqlite3_close(db);
    }
    DbDetail::DropIdle();
    return 0;
}
