// The balance, voucher-number and fixed-asset saved queries on a large account set with skewed
// books: 1,000,000 voucher lines of one year (2024) over 600 leaf accounts, the accounts drawn
// with a Zipf-like weight (a few accounts carry most lines, as cash, bank, receivables and
// revenue do), 2,000 customers on the receivable accounts (also skewed), 2,000 fixed-asset
// cards with their cost and accumulated depreciation as opening rows and a depreciation line per
// card and month.  The generator is this program's own (setup mode).
//
//   kmfz5   "select * from JDY_YM_Kmfz5" for the whole chart ("0", "z", 2024, 12): the balances
//           of every account and item at December (balance table, period end, analysis tables)
//   kmzz2   "select * from JDY_YM_Kmzz2" for the whole chart at December: the first-level
//           balance table
//   agg     the hand-written aggregate of the same rows: the year's lines summed per month,
//           account and item (quantities and amounts of both sides)
//   agg2    the same per month and account only
//   f6      "select * from JDY_YM_Kmfz5 where fzdm1 = ?" for the busiest item account and its
//           busiest customer at December: what voucher entry asks for on every F6
//   f6cash  the same for the busiest account without items (item 0)
//   pzh     "select * from Pzh_YMPzhSum where year = ? and month = ?" for June
//   zjb1    "select * from gdzc_zjb1" for (2024, 6, 0): the cards to depreciate in June
//   nc6     "select * from NC6" for 2024: the next year's opening rows (the year-end carry-over)
//
// Each mode opens the query through the database layer (OpenQuery: the rows are read into
// memory) the given number of times in one process and prints each run and the median.
//
// Usage:
//   bench_balance_queries setup <folder> <blank cwWrk.mdb>   writes <folder>/cw1.mdb
//   bench_balance_queries <mode> <folder> [runs]             runs the mode (default 5)
//   bench_balance_queries plan <folder> <mode>               the query plan of a mode
//   bench_balance_queries pair <folder> <mode A> <mode B> [runs]
//                                                            A and B in turn after a warm-up
//                                                            pair: medians and the ratio A/B

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "bench/BenchTiming.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
constexpr int kFirstLevel = 60;      // 1001 .. 1060
constexpr int kLeavesPerFirst = 10;  // 1001001 .. 1001010: 600 leaves
constexpr int kCustomers = 2000;     // items 1 .. 2000, on the leaves of 1003 (receivables)
constexpr int kCards = 2000;         // items 10001 .. 12000, on 1060001 (cost), 1059001
constexpr int kLines = 1000000;
const char kCostAccount[] = "1060001";
const char kDepreciationAccount[] = "1059001";
const char kExpenseAccount[] = "1058001";

QString DbPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("cw1.mdb"));
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        Fail(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                          QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), "prepare");
    return stmt;
}

void Step(sqlite3* db, sqlite3_stmt* stmt, const char* what) {
    Check(db, sqlite3_step(stmt), what);
    sqlite3_reset(stmt);
}

// Draws 0 .. n-1 with weight 1 / (i + 1)^s.
class Zipf {
public:
    Zipf(int n, double s) {
        double total = 0;
        for (int i = 0; i < n; ++i) {
            total += 1.0 / std::pow(i + 1, s);
            cumulative_.push_back(total);
        }
    }
    int operator()(std::mt19937& rng) const {
        const double u = std::uniform_real_distribution<double>(0, cumulative_.back())(rng);
        return static_cast<int>(std::lower_bound(cumulative_.begin(), cumulative_.end(), u) -
                                cumulative_.begin());
    }

private:
    std::vector<double> cumulative_;
};

// The busiest leaf: the one Zipf draws most (rank 0), an item account (under 1003).
QByteArray Leaf(int first, int leaf) {
    return QByteArray::number(1000 + first) + QByteArray::number(leaf).rightJustified(3, '0');
}

void Fill(sqlite3* db) {
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* account = Prepare(db,
                                    "INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                                    "VALUES (?, ?, 'km', 'tu', ?, ?, 0, ?, ?)");
    // Leaves in the order of their weight: receivables first (item accounts), then the rest.
    std::vector<QByteArray> leaves;
    std::vector<int> sides;
    std::vector<bool> withItems;
    for (int a = 1; a <= kFirstLevel; ++a) {
        const QByteArray l1 = QByteArray::number(1000 + a);
        const int side = a % 3 == 0 ? 1 : 0;
        sqlite3_bind_text(account, 1, l1.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 2, "一级科目", -1, SQLITE_STATIC);
        sqlite3_bind_int(account, 3, 1);
        sqlite3_bind_int(account, 4, 0);
        sqlite3_bind_int(account, 5, side);
        sqlite3_bind_int(account, 6, 0);
        Step(db, account, "account");
        for (int b = 1; b <= kLeavesPerFirst; ++b) {
            const QByteArray code = Leaf(a, b);
            const int sx = code == kCostAccount           ? 14
                           : code == kDepreciationAccount ? 13
                           : a == 3                       ? 1
                                                          : 0;
            sqlite3_bind_text(account, 1, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(account, 2, "明细科目", -1, SQLITE_STATIC);
            sqlite3_bind_int(account, 3, 2);
            sqlite3_bind_int(account, 4, 1);
            sqlite3_bind_int(account, 5, code == kDepreciationAccount ? 1 : side);
            sqlite3_bind_int(account, 6, sx);
            Step(db, account, "account");
            if (code != kCostAccount && code != kDepreciationAccount) {
                leaves.push_back(code);
                sides.push_back(side);
                withItems.push_back(a == 3);
            }
        }
    }
    sqlite3_finalize(account);
    // Weight order: item accounts (1003xxx) first, then a shuffled rest.
    std::mt19937 rng(20240601);
    std::vector<size_t> order(leaves.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), rng);
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return withItems[i]; });
    std::swap(order[0], order[1]);  // the busiest leaf is an item account, the second one too

    sqlite3_stmt* item = Prepare(db,
                                 "INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb, f_y1, f_m1, f_y2, "
                                 "f_m2, f_per_per, f_kjdm, f_fzdm1) "
                                 "VALUES (?, ?, ?, 0, 'kh', 'kh', ?, ?, ?, ?, ?, ?, 0)");
    for (int c = 1; c <= kCustomers; ++c) {
        sqlite3_bind_int(item, 1, c);
        sqlite3_bind_int(item, 2, 1);
        const QByteArray name = "客户" + QByteArray::number(c);
        sqlite3_bind_text(item, 3, name.constData(), -1, SQLITE_TRANSIENT);
        for (int p = 4; p <= 10; ++p) {
            sqlite3_bind_null(item, p);
        }
        Step(db, item, "item");
    }
    for (int c = 1; c <= kCards; ++c) {
        sqlite3_bind_int(item, 1, 10000 + c);
        sqlite3_bind_int(item, 2, 13);
        const QByteArray name = "设备" + QByteArray::number(c);
        sqlite3_bind_text(item, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(item, 4, 2020 + c % 5);
        sqlite3_bind_int(item, 5, 1 + c % 12);
        sqlite3_bind_int(item, 6, 2025 + c % 10);
        sqlite3_bind_int(item, 7, 1 + (c * 7) % 12);
        sqlite3_bind_double(item, 8, 100 + c % 900);
        sqlite3_bind_text(item, 9, kExpenseAccount, -1, SQLITE_STATIC);
        Step(db, item, "card");
    }
    sqlite3_finalize(item);

    auto cents = [&](int max) {
        return std::uniform_int_distribution<int>(1, max * 100)(rng) / 100.0;
    };
    sqlite3_stmt* opening = Prepare(db,
                                    "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                                    "ncJE, JE, ncSL, SL, jfjeLJ, dfjeLJ, jfslLJ, dfslLJ) "
                                    "VALUES (?, 1, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0, 0, 0)");
    auto addOpening = [&](const QByteArray& code, int fzdm1, int kjsx, double je, double sl) {
        sqlite3_bind_int(opening, 1, kYear);
        sqlite3_bind_text(opening, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(opening, 3, fzdm1);
        sqlite3_bind_int(opening, 4, kjsx);
        sqlite3_bind_double(opening, 5, je);
        sqlite3_bind_double(opening, 6, je);
        sqlite3_bind_double(opening, 7, sl);
        sqlite3_bind_double(opening, 8, sl);
        Step(db, opening, "opening");
    };
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (withItems[i]) {
            for (int c = 1; c <= kCustomers; c += 7) {
                addOpening(leaves[i], c, 1, cents(50000), 0);
            }
        } else {
            addOpening(leaves[i], 0, 0, cents(100000), 0);
        }
    }
    for (int c = 1; c <= kCards; ++c) {
        addOpening(kCostAccount, 10000 + c, 14, 10000 + c * 10, 1 + c % 3);
        addOpening(kDepreciationAccount, 10000 + c, 13, c * 2, 0);
    }
    sqlite3_finalize(opening);

    sqlite3_stmt* line = Prepare(db,
                                 "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                                 "kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfJE, dfSL, dfJE, zdRen) "
                                 "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 0, 0, 0, ?, 0, ?, '张三')");
    auto addLine = [&](int month, int pzh, int n, const char* zy, const QByteArray& code, int kjsx,
                       int fzdm1, double jf, double df) {
        sqlite3_bind_int(line, 1, kYear);
        sqlite3_bind_int(line, 2, month);
        sqlite3_bind_int(line, 3, 1 + pzh % 28);
        sqlite3_bind_int(line, 4, pzh);
        sqlite3_bind_int(line, 5, n);
        sqlite3_bind_text(line, 6, zy, -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 7, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(line, 8, kjsx);
        sqlite3_bind_int(line, 9, fzdm1);
        sqlite3_bind_double(line, 10, jf);
        sqlite3_bind_double(line, 11, df);
        Step(db, line, "line");
    };
    // The depreciation voucher of each month: one line per card, one expense line.
    int written = 0;
    for (int month = 1; month <= 12; ++month) {
        double total = 0;
        for (int c = 1; c <= kCards; ++c) {
            const double amount = 1 + c % 50;
            total += amount;
            addLine(month, 1, c, "计提折旧", kDepreciationAccount, 13, 10000 + c, 0, amount);
        }
        addLine(month, 1, kCards + 1, "计提折旧", kExpenseAccount, 0, 0, total, 0);
        written += kCards + 1;
    }
    const Zipf accounts(static_cast<int>(leaves.size()), 1.1);
    const Zipf customers(kCustomers, 1.0);
    const char* summaries[] = {"提取现金", "销售商品", "购入材料", "支付货款", "收到货款"};
    const int vouchers = (kLines - written) / 2;
    const int perMonth = vouchers / 12 + 1;
    for (int v = 0; v < vouchers; ++v) {
        const int month = 1 + v / perMonth;
        const int pzh = 2 + v % perMonth;
        const char* zy = summaries[v % 5];
        const double amount = cents(20000);
        const size_t debit = order[static_cast<size_t>(accounts(rng))];
        size_t credit = order[static_cast<size_t>(accounts(rng))];
        while (credit == debit) {
            credit = order[static_cast<size_t>(accounts(rng))];
        }
        for (int n = 1; n <= 2; ++n) {
            const size_t leaf = n == 1 ? debit : credit;
            const int fzdm1 = withItems[leaf] ? 1 + customers(rng) : 0;
            addLine(month, pzh, n, zy, leaves[leaf], withItems[leaf] ? 1 : 0, fzdm1,
                    n == 1 ? amount : 0.0, n == 1 ? 0.0 : amount);
        }
    }
    sqlite3_finalize(line);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
}

void Setup(const QString& folder, const QString& blank) {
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
    const auto start = std::chrono::steady_clock::now();
    Fill(db);
    sqlite3_close(db);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("%s written in %.1f s\n", qPrintable(path), spent.count());
}

// The busiest item account and its busiest customer, and the busiest account without items.
QVariantList Busiest(const QString& path, bool withItem) {
    std::unique_ptr<DbQuery> q;
    const QString sql = withItem
                            ? QStringLiteral(
                                  "select kjdm, fzdm1, count(*) as n from pzGL where year = ? "
                                  "and fzdm1 > 0 and fzdm1 < 10000 group by kjdm, fzdm1 "
                                  "order by n desc limit 1")
                            : QStringLiteral(
                                  "select kjdm, 0 as fzdm1, count(*) as n from pzGL where "
                                  "year = ? and fzdm1 = 0 group by kjdm order by n desc limit 1");
    if (!OpenQuery(q, path, sql, {kYear})) {
        Fail(q->ErrorText());
    }
    std::printf("account %s item %d: %d lines of that item; ",
                qPrintable(q->AsString(QStringLiteral("kjdm"))), q->AsInt(QStringLiteral("fzdm1")),
                q->AsInt(QStringLiteral("n")));
    const QString code = q->AsString(QStringLiteral("kjdm"));
    const int fzdm1 = q->AsInt(QStringLiteral("fzdm1"));
    std::unique_ptr<DbQuery> n;
    if (!OpenQuery(n, path,
                   QStringLiteral("select count(*) as n from pzGL where year = ? and kjdm = ?"),
                   {kYear, code})) {
        Fail(n->ErrorText());
    }
    std::printf("%d lines of the account\n", n->AsInt(QStringLiteral("n")));
    return {code, code, QString::number(kYear), QStringLiteral("12"), fzdm1};
}

struct Mode {
    const char* name;
    QString sql;
    QVariantList params;
};

Mode ModeFor(const QString& wanted, const QString& path) {
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), QString::number(kYear),
                             QStringLiteral("12")};
    if (wanted == QLatin1String("kmfz5")) {
        return {"kmfz5", QStringLiteral("select * from JDY_YM_Kmfz5"), chart};
    }
    if (wanted == QLatin1String("kmzz2")) {
        return {"kmzz2", QStringLiteral("select * from JDY_YM_Kmzz2"), chart};
    }
    if (wanted == QLatin1String("agg")) {
        return {"agg",
                QStringLiteral("select month, kjdm, fzdm1, sum(jfSL) as jfsl, sum(jfJE) as jfje, "
                               "sum(dfSL) as dfsl, sum(dfJE) as dfje from pzGL where year = ? "
                               "group by month, kjdm, fzdm1"),
                {kYear}};
    }
    if (wanted == QLatin1String("agg2")) {
        return {"agg2",
                QStringLiteral("select month, kjdm, sum(jfJE) as jfje, sum(dfJE) as dfje "
                               "from pzGL where year = ? group by month, kjdm"),
                {kYear}};
    }
    if (wanted == QLatin1String("f6") || wanted == QLatin1String("f6cash")) {
        return {wanted == QLatin1String("f6") ? "f6" : "f6cash",
                QStringLiteral("select * from JDY_YM_Kmfz5 where fzdm1 = ?"),
                Busiest(path, wanted == QLatin1String("f6"))};
    }
    if (wanted == QLatin1String("pzh")) {
        return {"pzh",
                QStringLiteral("select * from Pzh_YMPzhSum where year = ? and month = ?"),
                {kYear, 6}};
    }
    if (wanted == QLatin1String("nc6")) {
        return {"nc6", QStringLiteral("select * from NC6"), {QString::number(kYear)}};
    }
    if (wanted == QLatin1String("zjb1")) {
        return {"zjb1",
                QStringLiteral("select * from gdzc_zjb1"),
                {QString::number(kYear), QStringLiteral("6"), QStringLiteral("0")}};
    }
    Fail(QStringLiteral("unknown mode %1").arg(wanted));
}

// Opens the mode's query once (its rows read into memory); milliseconds.
double TimeOnce(const QString& path, const Mode& mode, int* rows = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, path, mode.sql, mode.params)) {
        Fail(q->ErrorText());
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    if (rows) {
        *rows = q->RecordCount();
    }
    return spent.count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: bench_balance_queries setup <folder> <blank cwWrk.mdb>\n"
                     "       bench_balance_queries kmfz5|kmzz2|agg|agg2|f6|f6cash|pzh|zjb1|nc6 "
                     "<folder> [runs]\n"
                     "       bench_balance_queries plan <folder> <mode>\n"
                     "       bench_balance_queries pair <folder> <mode A> <mode B> [runs]\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    if (mode == QLatin1String("setup")) {
        if (args.size() < 4) {
            Fail(QStringLiteral("setup needs the blank cwWrk.mdb"));
        }
        Setup(folder, args.at(3));
        return 0;
    }
    const QString path = DbPath(folder);
    if (!QFile::exists(path)) {
        Fail(QStringLiteral("%1 is missing: run setup first").arg(path));
    }
    if (mode == QLatin1String("pair")) {
        // Two modes in turn, A B A B ..., after one warm-up pair: each one's median and the
        // median of the ratios A/B pair by pair.
        if (args.size() < 5) {
            Fail(QStringLiteral("pair needs two modes"));
        }
        const Mode a = ModeFor(args.at(3), path);
        const Mode b = ModeFor(args.at(4), path);
        const int runs = args.size() > 5 ? std::max(1, args.at(5).toInt()) : 5;
        std::vector<double> ta, tb, ratios;
        for (int r = 0; r <= runs; ++r) {
            const double x = TimeOnce(path, a);
            const double y = TimeOnce(path, b);
            if (r == 0) {
                continue;
            }
            ta.push_back(x);
            tb.push_back(y);
            ratios.push_back(x / y);
            std::printf("%-7s %10.1f ms   %-7s %10.1f ms   ratio %.2f\n", a.name, x, b.name, y,
                        x / y);
        }
        std::printf("medians over %d pairs: %s %.1f ms, %s %.1f ms, ratio %.2f\n", runs, a.name,
                    Median(ta), b.name, Median(tb), Median(ratios));
        DbDetail::DropIdle();
        return 0;
    }
    const bool plan = mode == QLatin1String("plan");
    const Mode chosen = ModeFor(plan && args.size() > 3 ? args.at(3) : mode, path);
    if (plan) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, path, QStringLiteral("explain query plan ") + chosen.sql,
                       chosen.params)) {
            Fail(q->ErrorText());
        }
        for (q->First(); !q->Eof(); q->Next()) {
            std::printf("%s\n", qPrintable(q->AsString(QStringLiteral("detail"))));
        }
        DbDetail::DropIdle();
        return 0;
    }
    const int runs = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 5;
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        int rows = 0;
        times.push_back(TimeOnce(path, chosen, &rows));
        std::printf("%-7s %8d rows %10.1f ms\n", chosen.name, rows, times.back());
    }
    std::printf("%-7s median %.1f ms over %d runs\n", chosen.name, Median(times), runs);
    DbDetail::DropIdle();
    return 0;
}
