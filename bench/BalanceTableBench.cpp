// The balance table 科目借贷余一览表 on skewed books of 1,000,000 voucher lines, December, the
// whole chart: the click on the set at the 辅助科目 level and at the 总帐科目 level (query, totals,
// grid filled and painted, in the window on the offscreen platform), each against a hand-written
// aggregate of the same figures run through the same database layer in the same run (per leaf
// and item, or per first-level account and balance side: the year opening, the month's and the
// year's debits and credits with their quantities, and the month-end balance), the two in turn;
// of the click, the window's own share of the reading (the rows taken from the query's result);
// then the account filter (a quarter of the accounts, and every row back) and a column's totals,
// which read no database.  The aggregate's month-end balances are first checked, row by row, to
// be the window's to the cent.
//
// The books are those of the detail-ledger benchmark: "bench_detail_ledger setup <folder>
// <blank cwWrk.mdb>" writes them (SkewedBooks.h).  The first run adds the set to a cwSys.mdb of
// its own in the folder, so that the window's set list offers it.
//
// Usage:
//   bench_balance_table run <folder> [runs]     prints the rows and the medians (default 5 runs)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "bench/BenchTiming.h"
#include "books/balances/JdyCore.h"
#include "books/balances/MyScJdy2.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
constexpr int kMonth = 12;

// The figures per leaf and item, as the item level shows them: the year's lines up to the month
// and the year's opening rows in one pass, grouped once.  Parameters: the month four times, the
// year, the month, the month four times, the year.
const char kItemAggregate[] = R"SQL(
SELECT t.kjdm, t.fzdm1, a.mc AS kjmc, f.mc AS fzmc, a.fx,
       t.ncJE, t.ncSL, t.jfYJ, t.dfYJ, t.jfslYJ, t.dfslYJ, t.jfLJ, t.dfLJ, t.jfslLJ, t.dfslLJ,
       CASE WHEN a.fx = 0 THEN ifnull(t.ncJE, 0) + ifnull(t.jfLJ, 0) - ifnull(t.dfLJ, 0)
            ELSE ifnull(t.ncJE, 0) - ifnull(t.jfLJ, 0) + ifnull(t.dfLJ, 0) END AS jeYE,
       CASE WHEN a.fx = 0 THEN ifnull(t.ncSL, 0) + ifnull(t.jfslLJ, 0) - ifnull(t.dfslLJ, 0)
            ELSE ifnull(t.ncSL, 0) - ifnull(t.jfslLJ, 0) + ifnull(t.dfslLJ, 0) END AS slYE
FROM (
  SELECT kjdm, fzdm1, sum(nc) AS ncJE, sum(ncsl) AS ncSL, sum(jfyj) AS jfYJ, sum(dfyj) AS dfYJ,
         sum(jfslyj) AS jfslYJ, sum(dfslyj) AS dfslYJ, sum(jf) AS jfLJ, sum(df) AS dfLJ,
         sum(jfsl) AS jfslLJ, sum(dfsl) AS dfslLJ
  FROM (
    SELECT kjdm, fzdm1, NULL AS nc, NULL AS ncsl,
           CASE WHEN month = ? THEN jfJE END AS jfyj, CASE WHEN month = ? THEN dfJE END AS dfyj,
           CASE WHEN month = ? THEN jfSL END AS jfslyj, CASE WHEN month = ? THEN dfSL END AS dfslyj,
           jfJE AS jf, dfJE AS df, jfSL AS jfsl, dfSL AS dfsl
    FROM pzGL WHERE year = ? AND month <= ?
    UNION ALL
    SELECT kjdm, fzdm1, ncJE, ncSL, NULL, NULL, NULL, NULL,
           CASE WHEN month <= ? THEN jfjeLJ END, CASE WHEN month <= ? THEN dfjeLJ END,
           CASE WHEN month <= ? THEN jfslLJ END, CASE WHEN month <= ? THEN dfslLJ END
    FROM yeGL WHERE year = ?)
  GROUP BY kjdm, fzdm1) t
LEFT JOIN kjkmGL a ON a.dm = t.kjdm LEFT JOIN fzkmGL f ON f.ID = t.fzdm1
ORDER BY t.kjdm, t.fzdm1
)SQL";

// The same per first-level account (the books' codes begin with theirs, 4 characters) and the
// leaves' balance side: the lines summed per leaf first (on the index of year and code), the
// opening rows per leaf, then per first-level account.  Parameters: the month twice, the year,
// the month, the month twice, the year.
const char kFirstLevelAggregate[] = R"SQL(
WITH l AS (
  SELECT kjdm, sum(CASE WHEN month = ? THEN jfJE END) AS jfYJ,
         sum(CASE WHEN month = ? THEN dfJE END) AS dfYJ, sum(jfJE) AS jfLJ, sum(dfJE) AS dfLJ
  FROM pzGL WHERE year = ? AND month <= ? GROUP BY kjdm),
o AS (
  SELECT kjdm, sum(ncJE) AS ncJE, sum(CASE WHEN month <= ? THEN jfjeLJ END) AS jfLJ,
         sum(CASE WHEN month <= ? THEN dfjeLJ END) AS dfLJ
  FROM yeGL WHERE year = ? GROUP BY kjdm),
k AS (SELECT kjdm FROM l UNION SELECT kjdm FROM o),
v AS (
  SELECT k.kjdm, a.fx, o.ncJE, l.jfYJ, l.dfYJ,
         ifnull(l.jfLJ, 0) + ifnull(o.jfLJ, 0) AS jfLJ, ifnull(l.dfLJ, 0) + ifnull(o.dfLJ, 0) AS dfLJ
  FROM k LEFT JOIN l ON l.kjdm = k.kjdm LEFT JOIN o ON o.kjdm = k.kjdm
         LEFT JOIN kjkmGL a ON a.dm = k.kjdm)
SELECT substr(v.kjdm, 1, 4) AS kjdm, b.mc, v.fx, sum(v.ncJE) AS ncJE, sum(v.jfYJ) AS jfYJ,
       sum(v.dfYJ) AS dfYJ, sum(v.jfLJ) AS jfLJ, sum(v.dfLJ) AS dfLJ,
       sum(CASE WHEN v.fx = 0 THEN ifnull(v.ncJE, 0) + v.jfLJ - v.dfLJ
                ELSE ifnull(v.ncJE, 0) - v.jfLJ + v.dfLJ END) AS YE
FROM v LEFT JOIN kjkmGL b ON b.dm = substr(v.kjdm, 1, 4)
GROUP BY substr(v.kjdm, 1, 4), b.mc, v.fx
ORDER BY 1, 3
)SQL";

// The set in a cwSys.mdb of the folder, for the window's set list.
void RegisterSet() {
    const QString sys = SysDataDir + QStringLiteral("cwSys.mdb");
    if (!QFile::exists(sys)) {
        DbConnection conn;
        QString error;
        if (!conn.OpenOrCreate(sys) ||
            !DbSchema::CreateTables(conn, DbSchema::DbKind::System, &error)) {
            Fail(error.isEmpty() ? conn.ErrorText() : error);
        }
    }
    QString error;
    if (!ExecSql(QStringLiteral("cwSys.mdb"),
                 QStringLiteral("INSERT OR IGNORE INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                "beginMonth, jzYear, jzMonth, bbMode) VALUES (1, 'bench', '001', "
                                "'cw1.mdb', '433', 2024, 1, 2024, 12, 84)"),
                 {}, &error)) {
        Fail(error);
    }
}

struct Figures {
    int queryRows = 0;
    int aggregateRows = 0;
    int filteredRows = 0;
    std::vector<double> aggregate, taken, click, filter, all, totals;
};

// The aggregate's rows into memory; the month-end balance of each, in cents, into `cents`.
double RunAggregate(bool items, const QVariantList& params, int* rows,
                    std::vector<qint64>* cents = nullptr) {
    std::unique_ptr<DbQuery> q;
    const auto start = std::chrono::steady_clock::now();
    if (!OpenQuery(q, QStringLiteral("cw1.mdb"),
                   QString::fromUtf8(items ? kItemAggregate : kFirstLevelAggregate), params)) {
        Fail(q->ErrorText());
    }
    const double ms = Ms(start);
    *rows = q->RecordCount();
    if (cents != nullptr) {
        for (q->First(); !q->Eof(); q->Next()) {
            cents->push_back(
                ToCents(q->AsDouble(items ? QStringLiteral("jeYE") : QStringLiteral("YE"))));
        }
    }
    return ms;
}

Figures Measure(QApplication& app, Jdy::Level level, int runs) {
    Figures f;
    const bool items = level == Jdy::Level::Item;
    const QVariantList params =
        items ? QVariantList{kMonth, kMonth, kMonth, kMonth, kYear, kMonth,
                             kMonth, kMonth, kMonth, kMonth, kYear}
              : QVariantList{kMonth, kMonth, kYear, kMonth, kMonth, kMonth, kYear};

    // The same figures: every row's month-end balance to the cent, in the same order.  The
    // window's own share of the reading, the rows taken from the query's result, is timed here.
    std::vector<qint64> cents;
    RunAggregate(items, params, &f.aggregateRows, &cents);
    {
        std::unique_ptr<DbQuery> result;
        if (!OpenQuery(result, QStringLiteral("cw1.mdb"), Jdy::SelectSql(level, false),
                       {QStringLiteral("0"), QStringLiteral("z"), kYear, kMonth})) {
            Fail(result->ErrorText());
        }
        std::vector<Jdy::Row> rows;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            rows = Jdy::RowsOf(*result, level);
            f.taken.push_back(Ms(start));
        }
        if (rows.size() != cents.size()) {
            Fail(QStringLiteral("%1 rows against the aggregate's %2")
                     .arg(rows.size())
                     .arg(cents.size()));
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            if (ToCents(rows[r].amounts[5]) != cents[r]) {
                Fail(QStringLiteral("row %1 (%2): %3 against the aggregate's %4 cents")
                         .arg(r)
                         .arg(rows[r].code)
                         .arg(ToCents(rows[r].amounts[5]))
                         .arg(cents[r]));
            }
        }
    }

    TfrmScJdy2 w;
    (items ? w.rdoFZ : w.rdoZZ)->click();
    w.edtY1->setText(QString::number(kYear));
    w.edtM1->setText(QString::number(kMonth));
    w.lstZT->setCurrentRow(0);
    w.show();
    app.processEvents();
    auto click = [&] {
        const auto start = std::chrono::steady_clock::now();
        w.lstZTClick();
        w.StringGrid1->repaint();
        f.click.push_back(Ms(start));
    };
    for (int i = 0; i < runs; ++i) {
        // In turn, first one then the other, so that neither always finds the other's cache.
        if (i % 2 == 0) {
            f.aggregate.push_back(RunAggregate(items, params, &f.aggregateRows));
            click();
        } else {
            click();
            f.aggregate.push_back(RunAggregate(items, params, &f.aggregateRows));
        }
        if (!w.JdyRows) {
            Fail(QStringLiteral("the window read no rows"));
        }
        f.queryRows = static_cast<int>(w.JdyRows->size());

        // A quarter of the accounts, no more than the filter takes.
        const QStringList entries = Jdy::FilterEntries(*w.JdyRows, w.JdyShown);
        QStringList ticked;
        for (int e = 0; e < entries.size(); e += 4) {
            ticked << entries[e];
            if (Jdy::ChooseFilter(ticked).kind == Jdy::FilterChoice::TooMany) {
                ticked.removeLast();
                break;
            }
        }
        auto start = std::chrono::steady_clock::now();
        w.ApplyFilter(Jdy::ChooseFilter(ticked));
        w.StringGrid1->repaint();
        f.filter.push_back(Ms(start));
        f.filteredRows = static_cast<int>(w.JdyShown.size());
        start = std::chrono::steady_clock::now();
        w.ApplyFilter(Jdy::ChooseFilter({}));
        w.StringGrid1->repaint();
        f.all.push_back(Ms(start));
        start = std::chrono::steady_clock::now();
        w.StringGrid1->SetCurrentCell(Jdy::Opening, 1 + i % 2);
        w.lblSum->repaint();
        f.totals.push_back(Ms(start));
    }
    TestSupport::SaveScreenshot(&w, items ? QStringLiteral("bench-balance-items")
                                          : QStringLiteral("bench-balance-first-level"));
    return f;
}

void Print(const char* level, const Figures& f, int runs) {
    const double click = Median(f.click), aggregate = Median(f.aggregate);
    std::printf("%s: %d rows (aggregate %d rows), medians of %d runs:\n", level, f.queryRows,
                f.aggregateRows, runs);
    std::printf("  hand-written aggregate (rows into memory)   %8.1f ms\n", aggregate);
    std::printf("  click: query, totals, grid filled, painted  %8.1f ms  (%.2f x the aggregate)\n",
                click, click / aggregate);
    std::printf("    of which the window's: rows taken          %8.1f ms\n", Median(f.taken));
    std::printf("  account filter, a quarter of the accounts   %8.1f ms  (%d rows shown)\n",
                Median(f.filter), f.filteredRows);
    std::printf("  account filter, every row back               %8.1f ms\n", Median(f.all));
    std::printf("  a column's totals                            %8.1f ms\n", Median(f.totals));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[1] != QLatin1String("run")) {
        std::fprintf(stderr, "usage: bench_balance_table run <folder> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[2]).absolutePath() + u'/';
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    if (!QFile::exists(SysDataDir + QStringLiteral("cw1.mdb"))) {
        Fail(QStringLiteral("no books: run \"bench_detail_ledger setup\" first"));
    }
    RegisterSet();
    const Figures items = Measure(app, Jdy::Level::Item, runs);
    const Figures first = Measure(app, Jdy::Level::FirstLevel, runs);
    Print("辅助科目 level, 2024-12, whole chart", items, runs);
    Print("总帐科目 level, 2024-12, whole chart", first, runs);
    DbDetail::DropIdle();
    return 0;
}
