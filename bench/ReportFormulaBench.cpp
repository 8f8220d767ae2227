// A month report of 200 formula cells on the skewed books of the ledger benchmarks
// (SkewedBooks.h), December 2024: a balance sheet of 80 CW cells (the year opening, fetch code 1,
// and the month-end balance, 6, of 40 lines: first-level accounts, sums of them, second-level
// groups of the customers, suppliers and stock) and an income statement of 120 cells (本月 and
// 本年累计 of 60 lines: account flows from and into 4103 and CW movements 2 to 5, of first-level
// accounts, of their leaves and sums of them).  Each run opens a formula run (ReportFormulaRun: the
// report month's balances and the year's voucher lines read into its caches) and evaluates the 200
// formulas one by one through CalcFormula.
//
// Printed:
//   open      opening the run's caches
//   eval      the 200 formulas after the caches are open (and per formula)
//   total     open + eval
//   kmmx1     of open: the balance query JDY_YM_Kmmx1 of the whole chart alone
//   lines     of open: the year's voucher lines read and indexed alone
//   peak      the resident memory the first run added at its peak, beside the raw size of the
//             rows the caches hold (8 bytes a number, the UTF-8 bytes of a text) and the bytes
//             they hold
//   sqlite    the same figures read by hand-written SQLite statements (sqlite3 directly: the
//             balances, movements and flows per leaf, summed per line in C++), and how many of
//             the 200 cells agree with them to the cent
//
// Usage:
//   bench_report_formulas setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//                       (default 1,000,000 lines; monetary flag set on 1001, 1002, 1012 and the
//                       accounts below them, as a chart flags its cash and bank accounts)
//   bench_report_formulas run <folder> [runs]                       prints the medians
//   bench_report_formulas lines <folder> [runs]                     the year's lines alone (for
//                                                                     profiling)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"
#include "reports/FormulaBooks.h"
#include "reports/FormulaEvaluator.h"
#include "reports/ReportFormulaRun.h"

namespace {

constexpr int kYear = 2024;
constexpr int kMonth = 12;
using namespace BenchTiming;

// Resident memory now or at its peak (VmRSS:, VmHWM:), in bytes.
double MemoryBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ')[0].toDouble() *
                   1024.0;
        }
    }
    return 0;
}

// Starts measuring the peak afresh (the peak resident size becomes the present one).
void ResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

double MiB(double bytes) {
    return bytes / 1024.0 / 1024.0;
}

// ---- the report ----

// One term of a cell: a call and its sign.
struct Term {
    int sign = 1;
    QString call;
};

struct Cell {
    QString formula;
    std::vector<Term> terms;
};

Cell MakeCell(const std::vector<Term>& terms) {
    Cell cell;
    cell.terms = terms;
    for (const Term& t : terms) {
        if (!cell.formula.isEmpty() || t.sign < 0) {
            cell.formula += t.sign < 0 ? u'-' : u'+';
        }
        cell.formula += t.call;
    }
    return cell;
}

QStringList Leaves(const QString& under, int count) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, QStringLiteral("cw1.mdb"),
                   QStringLiteral("SELECT dm FROM kjkmGL WHERE mj = 1 AND dm LIKE ? ORDER BY dm"),
                   QVariantList{QString(under + u'%')})) {
        Fail(q->ErrorText());
    }
    QStringList codes;
    for (q->First(); !q->Eof() && codes.size() < count; q->Next()) {
        codes << q->AsString(QStringLiteral("dm"));
    }
    return codes;
}

std::vector<Cell> Report() {
    std::vector<Cell> cells;
    // Balance sheet: the year opening and the month-end balance of each line.
    const std::vector<std::vector<Term>> lines = {
        {{1, "1001"}, {1, "1002"}, {1, "1012"}},
        {{1, "1101"}},
        {{1, "1121"}},
        {{1, "1122"}, {-1, "1231"}},
        {{1, "1123"}},
        {{1, "1221"}},
        {{1, "1403"}, {1, "1405"}, {1, "1411"}, {1, "5001"}, {1, "5101"}},
        {{1, "1601"}, {-1, "1602"}},
        {{1, "1604"}},
        {{1, "1701"}},
        {{1, "1801"}},
        {{1, "2001"}},
        {{1, "2201"}},
        {{1, "2202"}},
        {{1, "2203"}},
        {{1, "2211"}},
        {{1, "2221"}},
        {{1, "2241"}},
        {{1, "2501"}},
        {{1, "4001"}},
        {{1, "4101"}},
        {{1, "4103"}, {1, "4104"}},
        // totals
        {{1, "1001"},
         {1, "1002"},
         {1, "1012"},
         {1, "1101"},
         {1, "1121"},
         {1, "1122"},
         {-1, "1231"},
         {1, "1123"},
         {1, "1221"},
         {1, "1403"},
         {1, "1405"},
         {1, "1411"}},
        {{1, "1601"}, {-1, "1602"}, {1, "1604"}, {1, "1701"}, {1, "1801"}},
        {{1, "1"}, {-1, "1231"}, {-1, "1231"}, {-1, "1602"}, {-1, "1602"}},
        {{1, "2001"}, {1, "2201"}, {1, "2202"}, {1, "2203"}, {1, "2211"}, {1, "2221"}, {1, "2241"}},
        {{1, "2"}},
        {{1, "4"}},
        {{1, "2"}, {1, "4"}},
    };
    // Detail lines up to 40: the second-level groups of the customers, then of the suppliers and
    // the stock (fewer of them in smaller books).
    std::vector<std::vector<Term>> all = lines;
    for (const char* parent : {"1122", "2202", "1403", "1405", "1221", "2203", "2241"}) {
        for (const QString& leaf : Leaves(QString::fromLatin1(parent), 100000)) {
            const QString g = leaf.left(7);
            if (all.size() < 40 &&
                std::none_of(all.begin() + static_cast<long>(lines.size()), all.end(),
                             [&](const std::vector<Term>& l) { return l.front().call == g; })) {
                all.push_back({{1, g}});
            }
        }
    }
    for (const int fetch : {1, 6}) {
        for (const auto& line : all) {
            std::vector<Term> terms;
            for (const Term& t : line) {
                terms.push_back({t.sign, QStringLiteral("CW(%1,%2)").arg(t.call).arg(fetch)});
            }
            cells.push_back(MakeCell(terms));
        }
    }
    // Income statement: 本月 (flow mode 11, CW 2 and 3) and 本年累计 (13, CW 4 and 5).
    const QStringList revenue{"6001", "6051"};
    const QStringList costs{"6401", "6403", "6601", "6602", "6603", "6711", "6801"};
    std::vector<std::pair<std::vector<Term>, std::vector<Term>>> statement;  // 本月, 本年累计
    auto flowIn = [](const QString& code, bool month) {  // revenue carried into 4103
        return Term{
            1, QStringLiteral("%1(4103,%2)").arg(month ? "FLOW_THIS_YM" : "FLOW_THIS_Y1M", code)};
    };
    auto flowOut = [](const QString& code, bool month, int sign = 1) {  // costs into 4103
        return Term{
            sign,
            QStringLiteral("%1(%2,4103)").arg(month ? "FLOW_THIS_YM" : "FLOW_THIS_Y1M", code)};
    };
    auto cw = [](const QString& code, int fetch, int sign = 1) {
        return Term{sign, QStringLiteral("CW(%1,%2)").arg(code).arg(fetch)};
    };
    for (const QString& r : revenue) {
        statement.push_back({{flowIn(r, true)}, {flowIn(r, false)}});
        statement.push_back({{cw(r, 3)}, {cw(r, 5)}});
    }
    for (const QString& c : costs) {
        statement.push_back({{flowOut(c, true)}, {flowOut(c, false)}});
        statement.push_back({{cw(c, 2)}, {cw(c, 4)}});
    }
    // 营业利润, 利润总额, 净利润 as sums of flows
    for (int k = 0; k < 3; ++k) {
        std::vector<Term> month;
        std::vector<Term> year;
        for (const QString& r : revenue) {
            month.push_back(flowIn(r, true));
            year.push_back(flowIn(r, false));
        }
        for (int i = 0; i < 5 + k; ++i) {
            month.push_back(flowOut(costs[i], true, -1));
            year.push_back(flowOut(costs[i], false, -1));
        }
        statement.push_back({month, year});
    }
    // details: leaves of the revenue and cost accounts, alternately by flow and by CW
    QStringList leaves;
    for (const QString& a : revenue + costs) {
        leaves += Leaves(a, 10);
    }
    bool byFlow = true;
    for (const QString& leaf : leaves) {
        if (statement.size() >= 60) {
            break;
        }
        const bool isRevenue = leaf.startsWith(u"60");
        if (byFlow) {
            statement.push_back(isRevenue ? std::pair{std::vector<Term>{flowIn(leaf, true)},
                                                      std::vector<Term>{flowIn(leaf, false)}}
                                          : std::pair{std::vector<Term>{flowOut(leaf, true)},
                                                      std::vector<Term>{flowOut(leaf, false)}});
        } else {
            statement.push_back({{cw(leaf, isRevenue ? 3 : 2)}, {cw(leaf, isRevenue ? 5 : 4)}});
        }
        byFlow = !byFlow;
    }
    for (const auto& [month, year] : statement) {
        cells.push_back(MakeCell(month));
        cells.push_back(MakeCell(year));
    }
    return cells;
}

ReportFormulaContext Context() {
    ReportFormulaContext c;
    c.FormulaDbFile = QStringLiteral("cw1.mdb");
    c.FormulaDwmc = QStringLiteral("测试单位");
    c.FormulaYear = kYear;
    c.FormulaMonth = kMonth;
    c.FormulaMonth1 = 1;
    c.FormulaMonth2 = kMonth;
    c.FormulaBeginYear = kYear;
    c.FormulaBeginMonth = 1;
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, c.FormulaDbFile,
                   QStringLiteral("SELECT dm FROM kjkmGL WHERE hb = 1 ORDER BY dm"))) {
        Fail(q->ErrorText());
    }
    for (q->First(); !q->Eof(); q->Next()) {
        c.FormulaHbCodes << q->AsString(QStringLiteral("dm"));
    }
    return c;
}

// ---- the same sums by hand-written SQLite ----

struct LeafFigures {
    int side = 0;
    double opening = 0;     // the year opening, on the account's side
    double debit[13] = {};  // the lines' debits and credits by month
    double credit[13] = {};
    double flowIn[13] = {};   // moved from 4103 to the leaf, by month (Σ FC × d ÷ TD)
    double flowOut[13] = {};  // moved from the leaf to 4103 (Σ c × FD ÷ TD)
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            Fail(QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* operator*() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

QString Text(sqlite3_stmt* st, int col) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
}

std::map<QString, LeafFigures> ReadByHand(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        Fail(path);
    }
    std::map<QString, LeafFigures> leaves;
    {
        Statement st(db, "SELECT dm, fx FROM kjkmGL WHERE mj = 1");
        while (sqlite3_step(*st) == SQLITE_ROW) {
            leaves[Text(*st, 0)].side = sqlite3_column_int(*st, 1);
        }
    }
    {
        Statement st(db, "SELECT kjdm, sum(ncJE) FROM yeGL WHERE year = ?1 GROUP BY kjdm");
        sqlite3_bind_int(*st, 1, kYear);
        while (sqlite3_step(*st) == SQLITE_ROW) {
            leaves[Text(*st, 0)].opening = sqlite3_column_double(*st, 1);
        }
    }
    {
        Statement st(db,
                     "SELECT kjdm, month, sum(jfJE), sum(dfJE) FROM pzGL WHERE year = ?1 AND "
                     "month <= ?2 GROUP BY kjdm, month");
        sqlite3_bind_int(*st, 1, kYear);
        sqlite3_bind_int(*st, 2, kMonth);
        while (sqlite3_step(*st) == SQLITE_ROW) {
            LeafFigures& f = leaves[Text(*st, 0)];
            const int m = sqlite3_column_int(*st, 1);
            f.debit[m] += sqlite3_column_double(*st, 2);
            f.credit[m] += sqlite3_column_double(*st, 3);
        }
    }
    {
        Statement st(db,
                     "WITH v AS (SELECT month, pzh, kjdm, sum(jfJE) AS d, sum(dfJE) AS c "
                     "           FROM pzGL WHERE year = ?1 AND month <= ?2 "
                     "           GROUP BY month, pzh, kjdm), "
                     "t AS (SELECT month, pzh, sum(d) AS td FROM v GROUP BY month, pzh), "
                     "f AS (SELECT month, pzh, sum(c) AS fc, sum(d) AS fd FROM v "
                     "      WHERE kjdm LIKE '4103%' GROUP BY month, pzh) "
                     "SELECT v.kjdm, v.month, sum(f.fc * v.d / t.td), sum(v.c * f.fd / t.td) "
                     "FROM v JOIN f USING (month, pzh) JOIN t USING (month, pzh) "
                     "WHERE t.td <> 0 GROUP BY v.kjdm, v.month");
        sqlite3_bind_int(*st, 1, kYear);
        sqlite3_bind_int(*st, 2, kMonth);
        while (sqlite3_step(*st) == SQLITE_ROW) {
            LeafFigures& f = leaves[Text(*st, 0)];
            const int m = sqlite3_column_int(*st, 1);
            f.flowIn[m] += sqlite3_column_double(*st, 2);
            f.flowOut[m] += sqlite3_column_double(*st, 3);
        }
    }
    sqlite3_close(db);
    return leaves;
}

// The value of one call from the figures read by hand: CW(code,fetch) for 1 to 6, and the flows
// between 4103 and a code.
double ByHand(const std::map<QString, LeafFigures>& leaves, const QString& call) {
    const QString name = call.section(u'(', 0, 0);
    const QStringList args = call.section(u'(', 1).chopped(1).split(u',');
    double sum = 0;
    if (name == u"CW") {
        const QString& code = args[0];
        const int fetch = args[1].toInt();
        for (const auto& [leaf, f] : leaves) {
            if (!leaf.startsWith(code)) {
                continue;
            }
            const int sign = f.side == 0 ? 1 : -1;
            double debit = 0;
            double credit = 0;
            for (int m = 1; m <= kMonth; ++m) {
                debit += f.debit[m];
                credit += f.credit[m];
            }
            switch (fetch) {
                case 1:
                    sum += f.opening;
                    break;
                case 2:
                    sum += f.debit[kMonth];
                    break;
                case 3:
                    sum += f.credit[kMonth];
                    break;
                case 4:
                    sum += debit;
                    break;
                case 5:
                    sum += credit;
                    break;
                case 6:
                    sum += f.opening + sign * (debit - credit);
                    break;
                default:
                    break;
            }
        }
        return RoundTo(sum, 2);
    }
    const bool month = name == u"FLOW_THIS_YM";
    const bool into = args[0] == u"4103";
    const QString& code = into ? args[1] : args[0];
    for (const auto& [leaf, f] : leaves) {
        if (!leaf.startsWith(code)) {
            continue;
        }
        for (int m = month ? kMonth : 1; m <= kMonth; ++m) {
            sum += into ? f.flowIn[m] : f.flowOut[m];
        }
    }
    return RoundTo(sum, 2);
}

int Setup(const QStringList& args) {
    const QString folder = args[2];
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("cw1.mdb"));
    QFile::remove(path);
    if (!QFile::copy(args[3], path)) {
        Fail(QStringLiteral("cannot copy %1").arg(args[3]));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        Fail(path);
    }
    SkewedBooks::Options options;
    options.lines = args.size() > 4 ? args[4].toInt() : 1000000;
    options.year = kYear;
    std::string error;
    const auto start = Clock::now();
    if (!SkewedBooks::Fill(db, options, nullptr, &error) ||
        !SkewedBooks::detail::Run(db,
                                  "UPDATE kjkmGL SET hb = 1 WHERE dm LIKE '1001%' OR dm LIKE "
                                  "'1002%' OR dm LIKE '1012%'",
                                  &error) ||
        !SkewedBooks::detail::Run(db, "ANALYZE", &error)) {
        Fail(QString::fromStdString(error));
    }
    sqlite3_close(db);
    std::printf("%s: %d lines written in %.1f s\n", qPrintable(path), options.lines,
                Ms(start) / 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("setup")) {
        return Setup(args);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("lines")) {
        // The year's voucher lines alone, for profiling.
        SysDataDir = QDir(args[2]).absolutePath() + u'/';
        DbConnection conn;
        if (!conn.Open(GetDbFullName(QStringLiteral("cw1.mdb")))) {
            Fail(conn.ErrorText());
        }
        for (int run = 0; run < std::max(1, args.size() > 3 ? args[3].toInt() : 5); ++run) {
            const auto start = Clock::now();
            VoucherYear year;
            QString error;
            if (!FormulaBooks::ReadVoucherYear(conn, kYear, &year, &error)) {
                Fail(error);
            }
            std::printf("lines %.1f ms (%u rows)\n", Ms(start), year.RowCount());
        }
        return 0;
    }
    if (args.size() < 3 || args[1] != QLatin1String("run")) {
        std::fprintf(stderr,
                     "usage: bench_report_formulas setup <folder> <blank cwWrk.mdb> [lines]\n"
                     "       bench_report_formulas run <folder> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[2]).absolutePath() + u'/';
    const int runs = std::max(1, args.size() > 3 ? args[3].toInt() : 5);
    const ReportFormulaContext context = Context();
    const std::vector<Cell> cells = Report();
    int calls = 0;
    for (const Cell& c : cells) {
        calls += static_cast<int>(c.terms.size());
    }
    std::printf("%zu cells, %d calls; %lld monetary accounts\n", cells.size(), calls,
                static_cast<long long>(context.FormulaHbCodes.size()));

    std::vector<double> opens;
    std::vector<double> evals;
    std::vector<QString> values;
    double peak = 0;
    FormulaBooks::Stats stats;
    for (int run = 0; run < runs; ++run) {
        const double rss = MemoryBytes("VmRSS:");
        ResetPeak();
        const auto start = Clock::now();
        ReportFormulaRun formulas;
        QString error;
        if (!formulas.Open(context, &error)) {
            Fail(error);
        }
        opens.push_back(Ms(start));
        const auto evalStart = Clock::now();
        std::vector<QString> got;
        std::vector<std::pair<double, QString>> slowest;
        for (const Cell& c : cells) {
            const auto cellStart = Clock::now();
            const FormulaResult r = CalcFormula(c.formula, formulas.Context(), formulas);
            if (!r.ok) {
                Fail(c.formula + u' ' + r.errText);
            }
            slowest.emplace_back(Ms(cellStart), c.formula);
            got.push_back(r.value);
        }
        evals.push_back(Ms(evalStart));
        std::sort(slowest.rbegin(), slowest.rend());
        for (size_t i = 0; i < 3 && run == 0; ++i) {
            std::printf("  slow cell %.2f ms: %s\n", slowest[i].first,
                        qPrintable(slowest[i].second.left(60)));
        }
        if (run == 0) {
            peak = MemoryBytes("VmHWM:") - rss;
            stats = formulas.CacheStats();
            values = got;
        }
        std::printf("run %d: open %.1f ms, eval %.1f ms\n", run + 1, opens.back(), evals.back());
    }
    const double open = Median(opens);
    const double eval = Median(evals);
    std::printf("open      %8.1f ms\n", open);
    std::printf("eval      %8.1f ms  (%.3f ms a formula)\n", eval, eval / cells.size());
    std::printf("total     %8.1f ms\n", open + eval);

    // The two reads of the opening, alone.
    {
        DbConnection conn;
        if (!conn.Open(GetDbFullName(context.FormulaDbFile))) {
            Fail(conn.ErrorText());
        }
        std::vector<double> kmmx;
        std::vector<double> lines;
        for (int run = 0; run < runs; ++run) {
            auto start = Clock::now();
            PeriodBalances balances;
            QString error;
            if (!balances.Read(conn, QStringLiteral("0"), QStringLiteral("z"), kYear, kMonth,
                               &error)) {
                Fail(error);
            }
            kmmx.push_back(Ms(start));
            start = Clock::now();
            VoucherYear year;
            if (!FormulaBooks::ReadVoucherYear(conn, kYear, &year, &error)) {
                Fail(error);
            }
            lines.push_back(Ms(start));
        }
        std::printf("kmmx1     %8.1f ms\n", Median(kmmx));
        std::printf("lines     %8.1f ms\n", Median(lines));
    }
    std::printf("caches    %zu rows, raw %.1f MiB, held %.1f MiB (%.2f x raw)\n", stats.rows,
                MiB(stats.rawBytes), MiB(stats.heldBytes),
                static_cast<double>(stats.heldBytes) / static_cast<double>(stats.rawBytes));
    std::printf("peak      %8.1f MiB added by the first run (%.2f x raw)\n", MiB(peak),
                peak / static_cast<double>(stats.rawBytes));

    // The same figures by hand-written SQLite.
    std::vector<double> byHandTimes;
    std::map<QString, LeafFigures> leaves;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        leaves = ReadByHand(GetDbFullName(context.FormulaDbFile));
        std::vector<double> figures;
        for (const Cell& c : cells) {
            double v = 0;
            for (const Term& t : c.terms) {
                v += t.sign * ByHand(leaves, t.call);
            }
            figures.push_back(v);
        }
        byHandTimes.push_back(Ms(start));
        if (run == 0) {
            int agree = 0;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (SameCents(values[i].toDouble(), figures[i])) {
                    ++agree;
                } else {
                    std::printf("  differs: %s = %s, by hand %.2f\n", qPrintable(cells[i].formula),
                                qPrintable(values[i]), figures[i]);
                }
            }
            std::printf("agree     %d of %zu cells\n", agree, cells.size());
        }
    }
    std::printf("sqlite    %8.1f ms  (hand-written statements, the same sums)\n",
                Median(byHandTimes));
    return 0;
}
