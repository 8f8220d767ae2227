// The ledger saved queries on a large account set: 1,000,000 voucher lines of one year over 500
// leaf accounts and 12 months, with an opening row per leaf.
//
//   mx     "select * from ZbmxA13" for one leaf (code, code, year): the detail ledger window
//   gl     "select * from Zbzz13" for one first-level account (code, code + "z", year): the
//          general ledger window
//   zz     "select * from Zbzz13" for the whole chart ("0", "z", year)
//   names  "select * from kjkmEndALL": the leaf accounts with full names
//   plan   "plan <folder> <mode>": the query plan of a mode (the one-account ledger reads its own
//          lines by index only)
//   view   "view <folder> <saved query> [values]": any saved query, timed once, with its plan
//
// Each mode opens the query through the database layer (OpenQuery: the rows are read into
// memory) and prints the rows and the time of each run; a whole-process timer around it gives
// the figure with the program's start and the first connection.
//
// Usage:
//   bench_ledger_queries setup <folder> <blank cwWrk.mdb>   writes <folder>/cw1.mdb
//   bench_ledger_queries <mode> <folder> [runs]             runs the mode (default once)
//   bench_ledger_queries plan <folder> <mode>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

namespace {

constexpr int kYear = 2024;
constexpr int kFirstLevel = 50;      // 1001 .. 1050
constexpr int kSecondLevel = 2;      // 1001001, 1001002 under each
constexpr int kLeavesPerParent = 5;  // 1001001001 .. 1001001005 under each: 500 leaves
constexpr int kVouchers = 500000;    // two lines each
const char kLeaf[] = "1025002003";
const char kFirstLevelCode[] = "1025";

QString DbPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("cw1.mdb"));
}

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(what));
    std::exit(1);
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        Fail(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                          QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

// The chart, the opening rows and the lines, written with plain prepared statements in one
// transaction.
void Fill(sqlite3* db) {
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* account = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                             "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0)",
                             -1, &account, nullptr),
          "prepare");
    auto addAccount = [&](const QByteArray& code, const QByteArray& name, int level, bool leaf,
                          int side) {
        sqlite3_bind_text(account, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 3, "km", -1, SQLITE_STATIC);
        sqlite3_bind_text(account, 4, "tu", -1, SQLITE_STATIC);
        sqlite3_bind_int(account, 5, level);
        sqlite3_bind_int(account, 6, leaf ? 1 : 0);
        sqlite3_bind_int(account, 7, side);
        Check(db, sqlite3_step(account), "account");
        sqlite3_reset(account);
    };
    std::vector<QByteArray> leaves;
    std::vector<int> sides;
    for (int a = 1; a <= kFirstLevel; ++a) {
        const QByteArray l1 = QByteArray::number(1000 + a);
        const int side = a % 2 == 0 ? 1 : 0;
        addAccount(l1, "一级科目" + QByteArray::number(a), 1, false, side);
        for (int b = 1; b <= kSecondLevel; ++b) {
            const QByteArray l2 = l1 + QByteArray::number(b).rightJustified(3, '0');
            addAccount(l2, "二级科目" + QByteArray::number(b), 2, false, side);
            for (int c = 1; c <= kLeavesPerParent; ++c) {
                const QByteArray l3 = l2 + QByteArray::number(c).rightJustified(3, '0');
                addAccount(l3, "明细科目" + QByteArray::number(c), 3, true, side);
                leaves.push_back(l3);
                sides.push_back(side);
            }
        }
    }
    sqlite3_finalize(account);

    std::mt19937 rng(20240101);
    auto cents = [&](int max) {
        return std::uniform_int_distribution<int>(1, max * 100)(rng) / 100.0;
    };
    sqlite3_stmt* opening = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) "
                             "VALUES (?, 1, ?, 0, 0, 0, ?, ?)",
                             -1, &opening, nullptr),
          "prepare");
    for (const QByteArray& leaf : leaves) {
        const double je = cents(100000);
        sqlite3_bind_int(opening, 1, kYear);
        sqlite3_bind_text(opening, 2, leaf.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(opening, 3, je);
        sqlite3_bind_double(opening, 4, je);
        Check(db, sqlite3_step(opening), "opening");
        sqlite3_reset(opening);
    }
    sqlite3_finalize(opening);

    const char* summaries[] = {"提取现金",   "销售商品", "购入材料", "支付货款", "收到货款",
                               "报销差旅费", "支付工资", "计提折旧", "结转成本", "缴纳税费"};
    sqlite3_stmt* line = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                             "kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?, ?, 0, 0, 0, 0, ?, ?, '张三')",
                             -1, &line, nullptr),
          "prepare");
    const int perMonth = kVouchers / 12;
    for (int v = 0; v < kVouchers; ++v) {
        const int month = std::min(12, 1 + v / perMonth);
        const int pzh = v - (month - 1) * perMonth + 1;
        const int day = 1 + pzh * 28 / (perMonth + 1);
        const char* zy = summaries[std::uniform_int_distribution<int>(0, 9)(rng)];
        const double amount = cents(20000);
        const size_t debit = std::uniform_int_distribution<size_t>(0, leaves.size() - 1)(rng);
        size_t credit = std::uniform_int_distribution<size_t>(0, leaves.size() - 2)(rng);
        credit += credit >= debit ? 1 : 0;
        for (int n = 1; n <= 2; ++n) {
            const QByteArray& code = n == 1 ? leaves[debit] : leaves[credit];
            sqlite3_bind_int(line, 1, kYear);
            sqlite3_bind_int(line, 2, month);
            sqlite3_bind_int(line, 3, day);
            sqlite3_bind_int(line, 4, pzh);
            sqlite3_bind_int(line, 5, n);
            sqlite3_bind_text(line, 6, zy, -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 7, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 8, n == 1 ? amount : 0.0);
            sqlite3_bind_double(line, 9, n == 1 ? 0.0 : amount);
            Check(db, sqlite3_step(line), "line");
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(line);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
}

bool Setup(const QString& folder, const QString& blank) {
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
    Check(db, sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), "pragma");
    const auto start = std::chrono::steady_clock::now();
    Fill(db);
    sqlite3_close(db);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("%s: %d lines over %d leaves written in %.1f s\n", qPrintable(path), kVouchers * 2,
                kFirstLevel * kSecondLevel * kLeavesPerParent, spent.count());
    return true;
}

struct Mode {
    const char* name;
    const char* sql;
    QVariantList params;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: bench_ledger_queries setup <folder> <blank cwWrk.mdb>\n"
                     "       bench_ledger_queries mx|gl|zz|names <folder> [runs]\n"
                     "       bench_ledger_queries plan <folder> mx|gl|zz|names\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    if (mode == QLatin1String("setup")) {
        if (args.size() < 4) {
            Fail(QStringLiteral("setup needs the blank cwWrk.mdb"));
        }
        return Setup(folder, args.at(3)) ? 0 : 1;
    }
    const QString year = QString::number(kYear);
    const QString leaf = QString::fromLatin1(kLeaf);
    const QString first = QString::fromLatin1(kFirstLevelCode);
    const Mode modes[] = {
        {"mx", "select * from ZbmxA13", {leaf, leaf, year}},
        {"gl", "select * from Zbzz13", {first, QString(first + u'z'), year}},
        {"zz", "select * from Zbzz13", {QStringLiteral("0"), QStringLiteral("z"), year}},
        {"names", "select * from kjkmEndALL", {}},
    };
    if (mode == QLatin1String("view") && args.size() > 3) {
        // Any saved query with the given values, timed once with its plan (for looking into).
        QVariantList values;
        for (qsizetype i = 4; i < args.size(); ++i) {
            values << args.at(i);
        }
        std::unique_ptr<DbQuery> q;
        for (const QString& prefix : {QStringLiteral("explain query plan "), QString()}) {
            const auto start = std::chrono::steady_clock::now();
            if (!OpenQuery(q, DbPath(folder),
                           prefix + QStringLiteral("select * from ") + args.at(3), values)) {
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
    const QString path = DbPath(folder);
    if (!QFile::exists(path)) {
        Fail(QStringLiteral("%1 is missing: run setup first").arg(path));
    }
    const int runs = !plan && args.size() > 3 ? std::max(1, args.at(3).toInt()) : 1;
    const QString sql = (plan ? QStringLiteral("explain query plan ") : QString()) +
                        QString::fromLatin1(chosen->sql);
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, path, sql, chosen->params)) {
            Fail(q->ErrorText());
        }
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        if (plan) {
            for (q->First(); !q->Eof(); q->Next()) {
                std::printf("%s\n", qPrintable(q->AsString(QStringLiteral("detail"))));
            }
            break;
        }
        std::printf("%-6s %8d rows %10.1f ms\n", chosen->name, q->RecordCount(), spent.count());
    }
    DbDetail::DropIdle();
    return 0;
}
