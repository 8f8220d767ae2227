#pragma once
// Books of one account set as real books are spread: a few first-level accounts (bank, customers,
// revenue, taxes, stock) carry most voucher lines, many customer and supplier leaves carry few,
// and the rest of the chart little.  Every ledger benchmark fills its account set with these
// books, and the ledger tests use a small size of them, so that what is measured and what is
// compared holds for skewed books rather than for lines spread evenly over the chart.
//
// What a set of books holds (for `lines` voucher lines of the year `year`):
// - a chart of three levels (code rule 4-3-3) of about 40 first-level accounts and, for 1,000,000
//   lines, about 2,700 leaves (fewer for smaller books, never fewer than about 60); first-level
//   accounts that are leaves themselves (1001 cash, 4001 capital); 2221 holds leaves of both
//   balance sides; a quantity account (stock, attribute 4), bank accounts kept as journals
//   (attribute 2) and customer and supplier accounts kept by item (attribute 1);
// - about 300 auxiliary items (customers, suppliers, projects, departments);
// - opening rows of the year in month 1 for about four leaves in five, a few of them per item,
//   with the year's start balance; the first-level accounts' leaves hold balances on both
//   sides where their sides differ;
// - vouchers of two to five lines, about a tenth of the lines in the year before (outside the
//   ledgers read), lines with the same summary on one leaf within a voucher now and then, items
//   (fzdm1) on about a third of the lines, counter-parties and bill numbers on bank lines,
//   quantities on the stock lines;
// - the spread: the lines of a first-level account are a fixed share of all lines (the bank
//   about 12 %), and within it the leaves follow a Zipf law, so the busiest leaf of the busiest
//   account holds a few percent of the lines and most leaves hold a handful.
//
// With `clean`, the books are such as a careful bookkeeper keeps, so that the data check finds
// nothing in them: every voucher balances and has one account on one of its sides; income is
// credited and expenses debited by hand, and at each month end two automatic carry-over vouchers
// bring the month's income and expenses into a leaf of 4103 本年利润 (which the set's two
// carry-over definitions in pzautoMcGL2 and pzautoDyGL2 name); prices agree with amounts; the
// categories follow the chart (4xxx equity, 5xxx cost, 6001 and 6051 income, other 6xxx
// expenses), 2221 keeps its leaves on the credit side and cash, bank and other monetary funds are
// monetary; the opening rows hold no income or expense balance, no account and item twice, and
// balance on both sides (4001 takes the difference).  Numbers run 1, 2, 3, ... in each month.
//
// With `interleaved`, the same vouchers with the same lines are stored in another order: within
// each year the vouchers follow one another in a fixed shuffled order (each voucher's lines
// together, in their entry order) instead of month after month, as books hold lines entered late,
// imported, or moved between months.  The lines then get their row ids in that order, so that a
// reader in month order jumps about the table.
//
// The books are the same for the same arguments (a fixed random generator), so figures of two
// runs compare.  Written with plain prepared statements of SQLite in one transaction, into an
// account-set database that holds the tables (a copy of the blank cwWrk.mdb).
//
// Header only: a benchmark or test that includes it links SQLite.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace SkewedBooks {

struct Options {
    int lines = 1000000;  // voucher lines of the year `year` (a tenth more go to the year before)
    // the chart is that of books of this many lines (0: `lines`), so that books of different
    // sizes on one chart can be compared
    int chartLines = 0;
    int year = 2024;
    unsigned seed = 20240101;
    bool clean = false;  // books the data check finds nothing in (see above)
    // The same lines stored with the months of each year interleaved (see below).
    bool interleaved = false;
};

// What the books hold, for a benchmark to name what it reads.
struct Summary {
    int leaves = 0;
    int lines = 0;             // voucher lines of the year
    int openingRows = 0;       // opening rows of the year
    std::string busiestFirst;  // the first-level account with the most lines in the year
    int busiestFirstLines = 0;
    std::string leafNear2000;  // a leaf whose line count of the year is nearest 2,000
    int leafNear2000Lines = 0;
    std::string itemLeaf;  // a leaf kept by item, and its busiest item
    int itemLeafItem = 0;
};

namespace detail {

struct FirstLevel {
    const char* code;
    const char* name;
    int side;          // 0 debit, 1 credit
    int attribute;     // kjsx of its leaves (0 plain, 1 by item, 2 journal, 4 quantity)
    double share;      // share of all lines
    double leafShare;  // share of all leaves (0: the account is a leaf itself)
    int itemKind;      // bh of the items its lines carry (0 none)
};

// The chart: code, name, side, attribute, share of lines, share of leaves, item kind.
inline const std::vector<FirstLevel>& Chart() {
    static const std::vector<FirstLevel> chart{
        {"1001", "库存现金", 0, 0, 0.040, 0.0, 0},
        {"1002", "银行存款", 0, 2, 0.120, 0.006, 1},
        {"1012", "其他货币资金", 0, 0, 0.004, 0.002, 0},
        {"1101", "交易性金融资产", 0, 0, 0.001, 0.002, 0},
        {"1121", "应收票据", 0, 1, 0.006, 0.010, 1},
        {"1122", "应收账款", 0, 1, 0.110, 0.260, 1},
        {"1123", "预付账款", 0, 1, 0.010, 0.040, 1},
        {"1221", "其他应收款", 0, 1, 0.020, 0.060, 6},
        {"1231", "坏账准备", 1, 0, 0.001, 0.001, 0},
        {"1403", "原材料", 0, 4, 0.060, 0.120, 0},
        {"1405", "库存商品", 0, 4, 0.070, 0.120, 0},
        {"1411", "周转材料", 0, 0, 0.005, 0.010, 0},
        {"1601", "固定资产", 0, 0, 0.004, 0.010, 0},
        {"1602", "累计折旧", 1, 0, 0.004, 0.004, 0},
        {"1604", "在建工程", 0, 1, 0.004, 0.006, 5},
        {"1701", "无形资产", 0, 0, 0.001, 0.002, 0},
        {"1801", "长期待摊费用", 0, 0, 0.002, 0.002, 0},
        {"2001", "短期借款", 1, 0, 0.002, 0.002, 0},
        {"2201", "应付票据", 1, 1, 0.004, 0.006, 1},
        {"2202", "应付账款", 1, 1, 0.080, 0.160, 1},
        {"2203", "预收账款", 1, 1, 0.010, 0.030, 1},
        {"2211", "应付职工薪酬", 1, 0, 0.020, 0.004, 0},
        {"2221", "应交税费", 1, 0, 0.100, 0.008, 0},
        {"2241", "其他应付款", 1, 1, 0.010, 0.030, 6},
        {"2501", "长期借款", 1, 0, 0.001, 0.002, 0},
        {"4001", "实收资本", 1, 0, 0.001, 0.0, 0},
        {"4101", "盈余公积", 1, 0, 0.001, 0.002, 0},
        {"4103", "本年利润", 1, 0, 0.004, 0.002, 0},
        {"4104", "利润分配", 1, 0, 0.002, 0.004, 0},
        {"5001", "生产成本", 0, 5, 0.030, 0.010, 5},
        {"5101", "制造费用", 0, 0, 0.020, 0.006, 0},
        {"6001", "主营业务收入", 1, 0, 0.100, 0.010, 0},
        {"6051", "其他业务收入", 1, 0, 0.004, 0.002, 0},
        {"6401", "主营业务成本", 0, 0, 0.050, 0.010, 0},
        {"6403", "税金及附加", 0, 0, 0.006, 0.002, 0},
        {"6601", "销售费用", 0, 6, 0.030, 0.010, 6},
        {"6602", "管理费用", 0, 6, 0.050, 0.012, 6},
        {"6603", "财务费用", 0, 0, 0.010, 0.004, 0},
        {"6711", "营业外支出", 0, 0, 0.002, 0.002, 0},
        {"6801", "所得税费用", 0, 0, 0.001, 0.001, 0},
    };
    return chart;
}

struct Leaf {
    std::string code;
    int first = 0;  // index into Chart()
    int side = 0;
    int attribute = 0;
    int itemKind = 0;
    int category = 0;
};

// The category (lb) of a first-level account: in the clean books as the chart means it, else
// the first digit less one.
inline int CategoryOf(const std::string& code, bool clean) {
    if (!clean) {
        return code[0] - '1';
    }
    switch (code[0]) {
        case '1':
            return 0;
        case '2':
            return 1;
        case '4':
            return 2;
        case '5':
            return 4;
        default:
            return code == "6001" || code == "6051" ? 3 : 5;
    }
}

inline bool IsIncomeOrExpense(int category) {
    return category == 3 || category == 5;
}

inline bool Run(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = std::string(sql) + ": " + (message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    return true;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return stmt_ != nullptr; }
    Statement& Int(int i, long long v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Real(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& Text(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Null(int i) {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    bool Step(std::string* error) {
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

inline std::string Code3(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

inline const char* const* Summaries(int* count) {
    static const char* const summaries[] = {
        "提取现金", "销售商品", "购入材料",   "支付货款",   "收到货款", "报销差旅费",
        "支付工资", "计提折旧", "结转成本",   "缴纳税费",   "预付货款", "收到预收款",
        "支付电费", "支付水费", "办公用品",   "业务招待费", "结转损益", "计提工资",
        "领用材料", "产品入库", "银行手续费", "利息收入",   "收回欠款", "支付运费",
        "销项税额", "进项税额", "借款",       "还款",       "ABC",      "调整"};
    *count = static_cast<int>(sizeof summaries / sizeof summaries[0]);
    return summaries;
}

// The columns of a line but its number.
inline const char* LineColumns() {
    return "year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, qtxx1, qtxx2, "
           "jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, IsCheck, IsJZ, zdRen, shRen, jzRen, zgRen, "
           "bz";
}

// A temporary table temp.pzGL made as the set's pzGL is (its defaults and checks alike).
inline bool ShadowLines(sqlite3* db, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    std::string create;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM main.sqlite_master WHERE name = 'pzGL'", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        create = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    const std::string prefix = "CREATE TABLE ";
    if (create.rfind(prefix, 0) != 0) {
        *error = "the set has no table pzGL to copy";
        return false;
    }
    return Run(db, ("CREATE TEMP TABLE " + create.substr(prefix.size())).c_str(), error);
}

// The lines of temp.pzGL stored into the set's pzGL voucher by voucher in a shuffled order within
// each year, fixed by `seed`; temp.pzGL is dropped.
inline bool StoreInterleaved(sqlite3* db, unsigned seed, std::string* error) {
    const std::string shuffled =
        std::string("INSERT INTO main.pzGL (") + LineColumns() + ") SELECT " + LineColumns() +
        " FROM temp.pzGL ORDER BY year, ((month * 100003 + pzh) * 2654435761 + " +
        std::to_string(seed) + ") % 4294967291, month, pzh, ID";
    return Run(db, shuffled.c_str(), error) && Run(db, "DROP TABLE temp.pzGL", error);
}

// The vouchers of the clean books (see the header), written with `line` (the insert of Fill):
// each voucher one line on one side and the others on the other side; income lines on the
// credit side, expense lines on the debit side; after each month's vouchers the two carry-over
// vouchers (automatic) of its income and its expenses into the first leaf of 4103; and the two
// carry-over definitions.  Amounts are kept in whole cents, so every voucher balances exactly.
inline bool FillCleanVouchers(sqlite3* db, const Options& options, const std::vector<Leaf>& leaves,
                              const std::vector<std::vector<int>>& itemsOf, std::mt19937_64& rng,
                              Statement& line, std::vector<int>* linesOfLeaf, std::string* error) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto cents = [&](double max) {
        return std::llround(std::uniform_real_distribution<double>(0.01, max)(rng) * 100.0);
    };
    auto pickItem = [&](int kind) {
        const auto& ids = itemsOf[static_cast<size_t>(kind)];
        if (ids.empty()) {
            return 0;
        }
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return ids[static_cast<size_t>(std::pow(u, 3.0) * static_cast<double>(ids.size()))];
    };
    const auto& chart = Chart();
    std::vector<double> weight(leaves.size());
    {
        std::vector<double> norm(chart.size());
        std::vector<int> rank(leaves.size());
        std::vector<int> seen(chart.size());
        for (size_t l = 0; l < leaves.size(); ++l) {
            rank[l] = ++seen[static_cast<size_t>(leaves[l].first)];
            norm[static_cast<size_t>(leaves[l].first)] += 1.0 / rank[l];
        }
        for (size_t l = 0; l < leaves.size(); ++l) {
            const size_t f = static_cast<size_t>(leaves[l].first);
            weight[l] = chart[f].share / rank[l] / norm[f];
        }
    }
    std::discrete_distribution<int> pickLeaf(weight.begin(), weight.end());
    int profitLeaf = -1;
    int bankLeaf = -1;
    for (size_t l = 0; l < leaves.size(); ++l) {
        if (profitLeaf < 0 && leaves[l].code.rfind("4103", 0) == 0) {
            profitLeaf = static_cast<int>(l);
        }
        if (bankLeaf < 0 && leaves[l].code.rfind("1002", 0) == 0) {
            bankLeaf = static_cast<int>(l);
        }
    }
    if (profitLeaf < 0 || bankLeaf < 0) {
        *error = "the chart has no leaf of 4103 or 1002";
        return false;
    }
    // The side a line of the leaf must take: 1 credit for income, 0 debit for expenses, -1 free.
    auto forcedSide = [&](int l) {
        const int category = leaves[static_cast<size_t>(l)].category;
        return category == 3 ? 1 : category == 5 ? 0 : -1;
    };
    int summaryCount = 0;
    const char* const* summaries = Summaries(&summaryCount);

    struct Posted {
        int leaf;
        bool debit;
        long long cents;
        std::string zy;
        bool automatic;
    };
    auto write = [&](int year, int month, int day, int pzh, int fjs,
                     const std::vector<Posted>& lines, bool thisYear) {
        int n = 0;
        for (const Posted& p : lines) {
            const Leaf& leaf = leaves[static_cast<size_t>(p.leaf)];
            const double amount = static_cast<double>(p.cents) / 100.0;
            const double qty = leaf.attribute == 4 && !p.automatic
                                   ? static_cast<double>(uniform(1, 500)) / 4.0
                                   : 0.0;
            const double price = qty != 0.0 ? std::round(amount / qty * 10000.0) / 10000.0 : 0.0;
            const int fz1 =
                leaf.itemKind != 0 && !p.automatic && chance(0.7) ? pickItem(leaf.itemKind) : 0;
            const bool bank = leaf.attribute == 2;
            const int fz2 = bank && !p.automatic && chance(0.6) ? pickItem(1) : 0;
            line.Int(1, year)
                .Int(2, month)
                .Int(3, day)
                .Int(4, pzh)
                .Int(5, ++n)
                .Int(6, fjs)
                .Text(7, p.zy)
                .Text(8, leaf.code)
                .Int(9, leaf.attribute)
                .Int(10, fz1)
                .Int(11, fz2);
            if (bank && chance(0.7)) {
                line.Text(12, "转账支票").Text(13, "ZZ" + std::to_string(pzh));
            } else {
                line.Null(12).Null(13);
            }
            line.Real(14, p.debit ? qty : 0.0)
                .Real(15, p.debit ? price : 0.0)
                .Real(16, p.debit ? amount : 0.0)
                .Real(17, p.debit ? 0.0 : qty)
                .Real(18, p.debit ? 0.0 : price)
                .Real(19, p.debit ? 0.0 : amount);
            if (!line.Step(error)) {
                return false;
            }
            if (p.automatic && !Run(db,
                                    ("UPDATE pzGL SET IsAuto = 1 WHERE rowid = " +
                                     std::to_string(sqlite3_last_insert_rowid(db)))
                                        .c_str(),
                                    error)) {
                return false;
            }
            if (thisYear) {
                ++(*linesOfLeaf)[static_cast<size_t>(p.leaf)];
            }
        }
        return true;
    };

    // The month's income credited and expenses debited, per leaf, in cents.
    std::vector<long long> monthTotal(leaves.size());
    auto carryOver = [&](int year, int month, int* voucher, bool thisYear) {
        for (const int category : {3, 5}) {
            std::vector<Posted> lines;
            long long total = 0;
            for (size_t l = 0; l < leaves.size(); ++l) {
                if (leaves[l].category != category || monthTotal[l] == 0) {
                    continue;
                }
                lines.push_back(Posted{static_cast<int>(l), category == 3, monthTotal[l],
                                       category == 3 ? "结转收入" : "结转费用", true});
                total += monthTotal[l];
                monthTotal[l] = 0;
            }
            if (lines.empty()) {
                continue;
            }
            lines.push_back(Posted{profitLeaf, category == 5, total,
                                   category == 3 ? "结转收入" : "结转费用", true});
            if (!write(year, month, 28, ++*voucher, 0, lines, thisYear)) {
                return false;
            }
        }
        return true;
    };

    const int total = options.lines + options.lines / 10;
    const int perMonth = std::max(1, total / 13);
    int written = 0;
    int voucher = 0;
    int lastMonth = 0;
    int lastYear = 0;
    bool lastThisYear = false;
    while (written < total) {
        const bool thisYear = written >= options.lines / 10;
        const int year = thisYear ? options.year : options.year - 1;
        const int month =
            thisYear ? std::min(12, 1 + (written - options.lines / 10) / perMonth) : 12;
        if (month != lastMonth || year != lastYear) {
            if (lastMonth != 0 && !carryOver(lastYear, lastMonth, &voucher, lastThisYear)) {
                return false;
            }
            voucher = 0;
            lastMonth = month;
            lastYear = year;
            lastThisYear = thisYear;
        }
        ++voucher;
        const int day = std::min(27, 1 + voucher * 27 / (perMonth / 3 + 1));
        const int count = std::max(2, std::min(total - written, uniform(2, 5)));
        const std::string zy = summaries[uniform(0, summaryCount - 1)];
        const int fjs = uniform(0, 3);
        // One line on one side, the others on the other side.
        const int single = pickLeaf(rng);
        const int singleSide = forcedSide(single) >= 0 ? forcedSide(single) : (chance(0.5) ? 0 : 1);
        const int otherSide = 1 - singleSide;
        std::vector<Posted> lines;
        long long sum = 0;
        int previous = -1;
        for (int n = 2; n <= count; ++n) {
            int l = previous >= 0 && chance(0.05) ? previous : pickLeaf(rng);
            for (int tries = 0; forcedSide(l) >= 0 && forcedSide(l) != otherSide; ++tries) {
                l = tries < 20 ? pickLeaf(rng) : bankLeaf;
            }
            previous = l;
            const long long amount =
                chance(0.02) ? -cents(1000) : cents(chance(0.1) ? 200000 : 20000);
            sum += amount;
            const std::string lineZy =
                chance(0.15) ? std::string(summaries[uniform(0, summaryCount - 1)]) : zy;
            lines.push_back(Posted{l, otherSide == 0, amount, lineZy, false});
        }
        lines.insert(lines.begin(), Posted{single, singleSide == 0, sum, zy, false});
        for (const Posted& p : lines) {
            const int forced = forcedSide(p.leaf);
            if (forced >= 0) {
                monthTotal[static_cast<size_t>(p.leaf)] += p.cents;
            }
        }
        if (!write(year, month, day, voucher, fjs, lines, thisYear)) {
            return false;
        }
        written += static_cast<int>(lines.size());
    }
    if (lastMonth != 0 && !carryOver(lastYear, lastMonth, &voucher, lastThisYear)) {
        return false;
    }

    // The carry-over definitions: the income leaves and the expense leaves into 4103.
    const std::string profit = leaves[static_cast<size_t>(profitLeaf)].code;
    if (!Run(db,
             ("INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, fjs, iWhere, iWhen, toKjdm, toKjfx, "
              "toFzdm1, toUseYe) VALUES (1, 1, '2', '结转收入', 0, 0, 0, '" +
              profit + "', 1, 0, 0), (2, 2, '2', '结转费用', 0, 0, 0, '" + profit + "', 0, 0, 0)")
                 .c_str(),
             error)) {
        return false;
    }
    Statement from(db,
                   "INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, fromKjdm, fromKjfx, fromFzdm1) "
                   "VALUES (?, 0, ?, ?, 0)");
    for (const Leaf& leaf : leaves) {
        if (IsIncomeOrExpense(leaf.category) && !from.Int(1, leaf.category == 3 ? 1 : 2)
                                                     .Text(2, leaf.code)
                                                     .Int(3, leaf.side)
                                                     .Step(error)) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

// Fills the account-set database `db` (its tables empty) with the books of `options`, in one
// transaction.  False, with the reason, when a statement fails (nothing is then written).
inline bool Fill(sqlite3* db, const Options& options, Summary* summary, std::string* error) {
    using namespace detail;
    const auto& chart = Chart();
    std::mt19937_64 rng(options.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    // Leaves: about 2,700 at a million lines, at least a handful per first-level account with
    // leaves.
    const int chartLines = options.chartLines > 0 ? options.chartLines : options.lines;
    const double leafTotal = std::max(60.0, 2700.0 * std::sqrt(chartLines / 1e6));
    if (!Run(db, "BEGIN", error)) {
        return false;
    }
    auto fail = [&]() {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    Statement account(db,
                      "INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) "
                      "VALUES (?, ?, 'km', 'tu', ?, ?, ?, ?, ?, ?, 0)");
    if (!account.Ok()) {
        *error = sqlite3_errmsg(db);
        return fail();
    }
    auto addAccount = [&](const std::string& code, const std::string& name, int level, bool leaf,
                          int category, int side, int attribute) {
        // Cash, bank and other monetary funds are monetary in the clean books.
        const bool monetary =
            options.clean && (code.rfind("1001", 0) == 0 || code.rfind("1002", 0) == 0 ||
                              code.rfind("1012", 0) == 0);
        return account.Text(1, code)
            .Text(2, name)
            .Int(3, level)
            .Int(4, leaf ? 1 : 0)
            .Int(5, category)
            .Int(6, side)
            .Int(7, attribute)
            .Int(8, monetary ? 1 : 0)
            .Step(error);
    };
    std::vector<Leaf> leaves;
    std::vector<std::vector<int>> leavesOf(chart.size());
    for (size_t f = 0; f < chart.size(); ++f) {
        const FirstLevel& a = chart[f];
        const int category = CategoryOf(a.code, options.clean);
        // 2221 holds leaves of both sides, except in the clean books.
        const bool bothSides = std::string(a.code) == "2221" && !options.clean;
        const int count =
            a.leafShare == 0.0 ? 0 : std::max(2, static_cast<int>(leafTotal * a.leafShare));
        if (!addAccount(a.code, a.name, 1, count == 0, category, a.side,
                        count == 0 ? a.attribute : 0)) {
            return fail();
        }
        if (count == 0) {
            leavesOf[f].push_back(static_cast<int>(leaves.size()));
            leaves.push_back(
                Leaf{a.code, static_cast<int>(f), a.side, a.attribute, a.itemKind, category});
            continue;
        }
        // Second level groups of up to 50 leaves; 2221 splits its leaves by side (input tax on
        // the debit side, output tax on the credit side).
        const int groups = (count + 49) / 50;
        int made = 0;
        for (int g = 1; g <= groups; ++g) {
            const std::string l2 = a.code + Code3(g);
            const int side = bothSides ? (g % 2 == 1 ? 0 : 1) : a.side;
            const int inGroup = std::min(50, count - made);
            if (!addAccount(l2, std::string(a.name) + "分组" + std::to_string(g), 2, false,
                            category, side, 0)) {
                return fail();
            }
            for (int n = 1; n <= inGroup; ++n) {
                // In 2221 every other leaf takes the other side, so one group holds both.
                const int leafSide = bothSides ? (n % 2 == 1 ? side : 1 - side) : side;
                const std::string l3 = l2 + Code3(n);
                if (!addAccount(l3, "明细" + std::to_string(n), 3, true, category, leafSide,
                                a.attribute)) {
                    return fail();
                }
                leavesOf[f].push_back(static_cast<int>(leaves.size()));
                leaves.push_back(
                    Leaf{l3, static_cast<int>(f), leafSide, a.attribute, a.itemKind, category});
            }
            made += inGroup;
        }
    }

    // A bank account's search code begins with "yh" in the clean books.
    if (options.clean && !Run(db, "UPDATE kjkmGL SET py = 'yhck' WHERE mc LIKE '银行%'", error)) {
        return fail();
    }

    // Items: customers and suppliers (kind 1), projects (5), departments (6).
    Statement item(db,
                   "INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb) VALUES (?, ?, ?, 0, 'xm', 'tu')");
    const int itemKinds[][2] = {{1, 240}, {5, 30}, {6, 30}};
    std::vector<std::vector<int>> itemsOf(8);
    int itemId = 0;
    for (const auto& [kind, count] : itemKinds) {
        for (int n = 1; n <= count; ++n) {
            ++itemId;
            if (!item.Int(1, itemId)
                     .Int(2, kind)
                     .Text(3, "往来单位" + std::to_string(itemId))
                     .Step(error)) {
                return fail();
            }
            itemsOf[static_cast<size_t>(kind)].push_back(itemId);
        }
    }
    auto pickItem = [&](int kind) {
        const auto& ids = itemsOf[static_cast<size_t>(kind)];
        if (ids.empty()) {
            return 0;
        }
        // Items too are skewed: a few big customers.
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return ids[static_cast<size_t>(std::pow(u, 3.0) * static_cast<double>(ids.size()))];
    };

    // The year's opening rows in month 1, and a few per item.
    Statement opening(
        db,
        "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, "
        "JE, ncSL, jfslLJ, dfslLJ, SL) VALUES (?, 1, ?, ?, ?, 0, ?, 0, 0, ?, ?, 0, 0, ?)");
    auto cents = [&](double max) {
        return std::round(std::uniform_real_distribution<double>(0.01, max)(rng) * 100.0) / 100.0;
    };
    int openingRows = 0;
    long long debitOpenings = 0;  // the clean books' openings by side, in cents
    long long creditOpenings = 0;
    for (const Leaf& leaf : leaves) {
        if (!chance(0.8)) {
            continue;
        }
        // Income and expenses begin the year at nothing in the clean books, and the capital
        // takes only the difference of the sides (below).
        if (options.clean && (IsIncomeOrExpense(leaf.category) || leaf.code == "4001")) {
            continue;
        }
        const int rows = leaf.itemKind != 0 && chance(0.3) ? uniform(2, 4) : 1;
        std::vector<int> itemsUsed;
        for (int r = 0; r < rows; ++r) {
            const double je = chance(0.05) ? -cents(5000) : cents(500000);
            const double sl = leaf.attribute == 4 ? std::round(je / 40.0 * 100.0) / 100.0 : 0.0;
            int fz = rows > 1 ? pickItem(leaf.itemKind) : 0;
            if (options.clean && rows > 1) {
                // One row per account and item.
                while (std::find(itemsUsed.begin(), itemsUsed.end(), fz) != itemsUsed.end()) {
                    fz = fz % static_cast<int>(itemsOf[static_cast<size_t>(leaf.itemKind)].size()) +
                         itemsOf[static_cast<size_t>(leaf.itemKind)].front();
                }
                itemsUsed.push_back(fz);
            }
            (leaf.side == 0 ? debitOpenings : creditOpenings) += std::llround(je * 100.0);
            if (!opening.Int(1, options.year)
                     .Text(2, leaf.code)
                     .Int(3, fz)
                     .Int(4, leaf.attribute)
                     .Real(5, je)
                     .Real(6, je)
                     .Real(7, sl)
                     .Real(8, sl)
                     .Step(error)) {
                return fail();
            }
            ++openingRows;
        }
    }
    if (options.clean) {
        // The capital takes what makes both sides equal.
        const double je = static_cast<double>(debitOpenings - creditOpenings) / 100.0;
        if (!opening.Int(1, options.year)
                 .Text(2, "4001")
                 .Int(3, 0)
                 .Int(4, 0)
                 .Real(5, je)
                 .Real(6, je)
                 .Real(7, 0.0)
                 .Real(8, 0.0)
                 .Step(error)) {
            return fail();
        }
        ++openingRows;
    }

    // Line weights: a first-level account's share, Zipf within it.
    std::vector<double> weight(leaves.size());
    for (size_t f = 0; f < chart.size(); ++f) {
        const auto& ids = leavesOf[f];
        double norm = 0;
        for (size_t k = 0; k < ids.size(); ++k) {
            norm += 1.0 / static_cast<double>(k + 1);
        }
        for (size_t k = 0; k < ids.size(); ++k) {
            weight[static_cast<size_t>(ids[k])] =
                chart[f].share / static_cast<double>(k + 1) / norm;
        }
    }
    std::discrete_distribution<int> pickLeaf(weight.begin(), weight.end());
    int summaryCount = 0;
    const char* const* summaries = Summaries(&summaryCount);

    // The interleaved books are written into a temporary table of the same shape first, which
    // the unqualified name pzGL then means (SQLite looks in temp before main), and copied into
    // the set's table in the shuffled order at the end.
    if (options.interleaved && !ShadowLines(db, error)) {
        return fail();
    }
    Statement line(db,
                   "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                   "fzdm2, fzsx, qtxx1, qtxx2, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, zdRen) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, '张三')");
    std::vector<int> linesOfLeaf(leaves.size());
    const int total = options.lines + options.lines / 10;
    const int perMonth = std::max(1, total / 13);
    int written = 0;
    int voucher = 0;
    int lastMonth = 0;
    int lastYear = 0;
    if (options.clean &&
        !FillCleanVouchers(db, options, leaves, itemsOf, rng, line, &linesOfLeaf, error)) {
        return fail();
    }
    while (!options.clean && written < total) {
        const bool thisYear = written >= options.lines / 10;
        const int year = thisYear ? options.year : options.year - 1;
        const int month =
            thisYear ? std::min(12, 1 + (written - options.lines / 10) / perMonth) : 12;
        if (month != lastMonth || year != lastYear) {
            voucher = 0;
            lastMonth = month;
            lastYear = year;
        }
        ++voucher;
        const int day = std::min(28, 1 + voucher * 28 / (perMonth / 3 + 1));
        const int count = std::min(total - written, uniform(2, 5));
        const std::string zy = summaries[uniform(0, summaryCount - 1)];
        const int fjs = uniform(0, 3);
        int previous = -1;
        for (int n = 1; n <= count; ++n) {
            // Now and then a second line on the same leaf with the same summary.
            const int l = previous >= 0 && chance(0.05) ? previous : pickLeaf(rng);
            previous = l;
            const Leaf& leaf = leaves[static_cast<size_t>(l)];
            const bool debit = n == 1 ? chance(0.5) : chance(0.45);
            const double amount = chance(0.02) ? -cents(1000) : cents(chance(0.1) ? 200000 : 20000);
            const double qty =
                leaf.attribute == 4 ? static_cast<double>(uniform(1, 500)) / 4.0 : 0.0;
            const int fz1 = leaf.itemKind != 0 && chance(0.7) ? pickItem(leaf.itemKind) : 0;
            const bool bank = leaf.attribute == 2;
            const int fz2 = bank && chance(0.6) ? pickItem(1) : 0;
            const std::string& lineZy =
                chance(0.15) ? std::string(summaries[uniform(0, summaryCount - 1)]) : zy;
            line.Int(1, year)
                .Int(2, month)
                .Int(3, day)
                .Int(4, voucher)
                .Int(5, n)
                .Int(6, fjs)
                .Text(7, lineZy)
                .Text(8, leaf.code)
                .Int(9, leaf.attribute)
                .Int(10, fz1)
                .Int(11, fz2);
            if (bank && chance(0.7)) {
                line.Text(12, "转账支票").Text(13, "ZZ" + std::to_string(written));
            } else {
                line.Null(12).Null(13);
            }
            const double price = qty != 0.0 ? std::round(amount / qty * 10000.0) / 10000.0 : 0.0;
            line.Real(14, debit ? qty : 0.0)
                .Real(15, debit ? price : 0.0)
                .Real(16, debit ? amount : 0.0)
                .Real(17, debit ? 0.0 : qty)
                .Real(18, debit ? 0.0 : price)
                .Real(19, debit ? 0.0 : amount);
            if (!line.Step(error)) {
                return fail();
            }
            if (thisYear) {
                ++linesOfLeaf[static_cast<size_t>(l)];
            }
            ++written;
        }
    }
    if (options.interleaved && !StoreInterleaved(db, options.seed, error)) {
        return fail();
    }
    if (!Run(db, "COMMIT", error)) {
        return fail();
    }

    if (summary != nullptr) {
        *summary = Summary{};
        summary->leaves = static_cast<int>(leaves.size());
        summary->lines = options.lines;
        summary->openingRows = openingRows;
        std::vector<int> linesOfFirst(chart.size());
        for (size_t l = 0; l < leaves.size(); ++l) {
            linesOfFirst[static_cast<size_t>(leaves[l].first)] += linesOfLeaf[l];
        }
        const auto busiest = std::max_element(linesOfFirst.begin(), linesOfFirst.end());
        summary->busiestFirst = chart[static_cast<size_t>(busiest - linesOfFirst.begin())].code;
        summary->busiestFirstLines = *busiest;
        const int target = std::min(2000, options.lines / 500);
        size_t near = 0;
        size_t itemLeaf = leaves.size();
        for (size_t l = 0; l < leaves.size(); ++l) {
            if (std::abs(linesOfLeaf[l] - target) < std::abs(linesOfLeaf[near] - target)) {
                near = l;
            }
            if (itemLeaf == leaves.size() && leaves[l].itemKind == 1 && leaves[l].attribute == 1) {
                itemLeaf = l;
            }
        }
        summary->leafNear2000 = leaves[near].code;
        summary->leafNear2000Lines = linesOfLeaf[near];
        if (itemLeaf < leaves.size()) {
            summary->itemLeaf = leaves[itemLeaf].code;
            summary->itemLeafItem = itemsOf[1].front();
        }
    }
    return true;
}

}  // namespace SkewedBooks
