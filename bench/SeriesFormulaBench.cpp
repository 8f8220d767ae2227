// The series formulas on the skewed books of the report benchmark (SkewedBooks.h, 1,000,000 lines
// of 2024 and a tenth more in 2023), December 2024, each in a formula run whose caches Open read
// (the report month's balances and the year's voucher lines):
//   kj6      会计科目金额序列() over the whole chart (about 2,700 leaves and their parents)
//   fz1122   辅助科目金额序列(1122,6) over every customer
//   kj7      会计科目金额序列(取数代号=7): last year's opening, another period read once
//   list     the item-list query of 辅助科目金额序列(1122,6) alone (the items of 2023 and 2024)
//   kmfz5    the item balances of December (JDY_YM_Kmfz5) of the codes 1122..., which the first
//            辅助科目金额序列(1122,6) of a run reads, and of every code
// Each formula is timed in a fresh run (first: it reads what it needs beyond Open, the chart, the
// item balances of the month, the balances of another month) and again in the same run (again:
// only the item list is read anew).  The values are checked against CW and a hand-made sum.
//
// Usage:
//   bench_report_formulas setup <folder> <blank cwWrk.mdb>     writes <folder>/cw1.mdb
//   bench_series_formulas <folder> [runs]                      prints the medians

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>

#include "bench/BenchTiming.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"
#include "reports/FormulaEvaluator.h"
#include "reports/ReportFormulaRun.h"
#include "reports/series/ItemFigures.h"
#include "reports/series/SeriesFormulas.h"

namespace {

using namespace BenchTiming;

ReportFormulaContext Context() {
    ReportFormulaContext c;
    c.FormulaDbFile = QStringLiteral("cw1.mdb");
    c.FormulaYear = 2024;
    c.FormulaMonth = 12;
    c.FormulaMonth1 = 1;
    c.FormulaMonth2 = 12;
    c.FormulaBeginYear = 2024;
    c.FormulaBeginMonth = 1;
    return c;
}

struct Timed {
    std::vector<double> first;
    std::vector<double> again;
    int rows = 0;
};

enum class Kind { Kj, Fz };

SeriesResult Eval(ReportFormulaRun& run, Kind kind, const QString& formula) {
    return kind == Kind::Kj ? CalcKjSeriesFormula(formula, 3001, run.Context(), run, run)
                            : CalcFzSeriesFormula(formula, 3001, run.Context(), run, run);
}

void Time(Kind kind, const QString& formula, Timed* t) {
    ReportFormulaRun run;
    QString error;
    if (!run.Open(Context(), &error)) {
        Fail(error);
    }
    auto start = Clock::now();
    const SeriesResult r = Eval(run, kind, formula);
    t->first.push_back(Ms(start));
    start = Clock::now();
    Eval(run, kind, formula);
    t->again.push_back(Ms(start));
    if (!r.ok) {
        Fail(r.errText);
    }
    t->rows = r.Count();
}

// The series values against CW of each account, and the customers' sum against CW(1122,6).
void Check() {
    ReportFormulaRun run;
    if (!run.Open(Context())) {
        Fail(QStringLiteral("open"));
    }
    for (const int code : {6, 7}) {
        const SeriesResult series =
            Eval(run, Kind::Kj, QStringLiteral("会计科目金额序列(取数代号=%1)").arg(code));
        const std::vector<QString> accounts = run.SeriesAccounts(AccountSeriesFilter());
        int agree = 0;
        for (size_t i = 0; i < accounts.size(); ++i) {
            const FormulaResult cw = CalcFormula(
                QStringLiteral("CW(%1,%2)").arg(accounts[i]).arg(code), run.Context(), run);
            agree += cw.value == series.values[static_cast<int>(i)] ? 1 : 0;
        }
        std::printf("check kj%d: %d of %zu accounts agree with CW\n", code, agree, accounts.size());
    }
    const SeriesResult customers = Eval(run, Kind::Fz, QStringLiteral("辅助科目金额序列(1122,6)"));
    double sum = 0;
    for (const QString& v : customers.values) {
        sum += v.toDouble();
    }
    const FormulaResult cw =
        CalcFormula(QStringLiteral("CW(1122,6)-辅助金额(1122,,6)"), run.Context(), run);
    std::printf(
        "check fz1122: %d customers sum to %.2f, CW(1122,6) less the rows without item "
        "%s\n",
        customers.Count(), sum, qPrintable(cw.value));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_series_formulas <folder> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    const int runs = std::max(1, args.size() > 2 ? args[2].toInt() : 5);
    Timed kj6, fz1122, kj7;
    std::vector<double> list;
    std::vector<double> kmfz5Customers;
    std::vector<double> kmfz5All;
    size_t listed = 0;
    size_t rowsCustomers = 0;
    size_t rowsAll = 0;
    for (int r = 0; r < runs; ++r) {
        Time(Kind::Kj, QStringLiteral("会计科目金额序列()"), &kj6);
        Time(Kind::Fz, QStringLiteral("辅助科目金额序列(1122,6)"), &fz1122);
        Time(Kind::Kj, QStringLiteral("会计科目金额序列(取数代号=7)"), &kj7);
        DbConnection conn;
        if (!conn.Open(GetDbFullName(QStringLiteral("cw1.mdb")))) {
            Fail(conn.ErrorText());
        }
        std::vector<ItemRecord> items;
        QString error;
        const auto start = Clock::now();
        if (!ReadItemList(conn, {}, 2023, 2024, &items, &error)) {
            Fail(error);
        }
        list.push_back(Ms(start));
        listed = items.size();
        for (const char* range : {"1122", "0"}) {
            ItemFigures set;
            const auto at = Clock::now();
            const QString first = QString::fromLatin1(range);
            const QString last =
                first == u"0" ? QStringLiteral("z") : first + QString::fromUcs4(U"\U0010FFFF", 1);
            if (!set.ReadBalances(conn, first, last, 2024, 12, &error)) {
                Fail(error);
            }
            (range[0] == '0' ? kmfz5All : kmfz5Customers).push_back(Ms(at));
            (range[0] == '0' ? rowsAll : rowsCustomers) = set.Rows().size();
        }
    }
    const auto print = [](const char* name, const Timed& t) {
        std::printf("%-8s %5d rows  first %7.1f ms  again %7.1f ms\n", name, t.rows,
                    Median(t.first), Median(t.again));
    };
    print("kj6", kj6);
    print("fz1122", fz1122);
    print("kj7", kj7);
    std::printf("%-8s %5zu items %7.1f ms\n", "list", listed, Median(list));
    std::printf("%-8s %5zu rows  %7.1f ms  (item balances of the month, codes 1122...)\n", "kmfz5",
                rowsCustomers, Median(kmfz5Customers));
    std::printf("%-8s %5zu rows  %7.1f ms  (item balances of the month, every code)\n", "kmfz5",
                rowsAll, Median(kmfz5All));
    Check();
    return 0;
}
