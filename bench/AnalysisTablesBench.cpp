// The stock table 库存表、进销存表 and the cross table 会计科目与辅助科目交叉查询表 on the skewed
// books of 1,000,000 voucher lines of 2024, December, each next to the saved query it reads opened
// alone through the database layer (OpenQuery: the rows read into memory):
//
//   stock   the quantity leaf of 1405 with the most lines: its two JDY_YM_Kmfz5 readings
//           (December and November) and the table built, against the two openings of
//           "select * from jdy_ym_kmfz5" with the same parameters
//   cross   JDY_YM_Kmfz6 read, the names of 户头 (kinds 1 and 2), the grid headed and filled
//           with items as columns and again with accounts as columns, against the opening of
//           "select * from JDY_YM_Kmfz6 order by fzkmmc,kjdm" alone
//
// The books are those of the detail-ledger benchmark ("bench_detail_ledger setup").
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//   bench_analysis_tables <folder> [runs]                           prints the medians
//                                                                   (default 5 runs)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>

#include "analysis/crosstab/CrossCore.h"
#include "analysis/inventory/JxcCore.h"
#include "bench/BenchTiming.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
constexpr int kMonth = 12;

int OpenAlone(const QString& db, const QString& sql, const QVariantList& params) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql, params)) {
        Fail(q ? q->ErrorText() : sql);
    }
    return q->RecordCount();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_analysis_tables <folder> [runs]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    SysDataDir = folder;
    const QString db = folder + QStringLiteral("cw1.mdb");

    // The stock leaf with the most lines.
    std::unique_ptr<DbQuery> leaf;
    if (!OpenQuery(leaf, db,
                   QStringLiteral("select kjdm, count(*) as n from pzGL where kjdm like '1405%' "
                                  "and year = 2024 group by kjdm order by n desc limit 1"))) {
        Fail(QStringLiteral("the stock leaf"));
    }
    const QString stock = leaf->AsString(QStringLiteral("kjdm")).trimmed();
    const int stockLines = leaf->AsInt(QStringLiteral("n"));
    const auto [first, last] = Jxc::CodeRange(stock, QString());

    std::vector<double> stockRun, stockAlone, crossRun, crossAlone, crossRead;
    int tableRows = 0, crossRows = 0, crossCols = 0, queryRows = 0;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point t = Clock::now();
        Jxc::BuildRequest q;
        q.yearVersion = false;
        q.stockCode = stock;
        QString error;
        if (!Jxc::ReadItems(db, &q.items, &error) ||
            !Jxc::ReadBalances(db, first, last, kYear, kMonth, stock, {}, &q.current, &error) ||
            !Jxc::ReadBalances(db, first, last, kYear, kMonth - 1, stock, {}, &q.previous,
                               &error)) {
            Fail(error);
        }
        tableRows = Jxc::BuildTable(q).RowCount();
        stockRun.push_back(Ms(t));

        t = Clock::now();
        for (int m : {kMonth, kMonth - 1}) {
            OpenAlone(db, QStringLiteral("select * from jdy_ym_kmfz5"), {first, last, kYear, m});
        }
        stockAlone.push_back(Ms(t));

        t = Clock::now();
        std::vector<Cross::Row> rows;
        if (!Cross::ReadRows(db, kYear, kMonth, &rows, &error)) {
            Fail(error);
        }
        crossRead.push_back(Ms(t));
        Cross::View view;
        view.kind = 0;
        const Cross::Names names = Cross::LoadNames(rows, view.kind);
        for (bool accountsAsCols : {false, true}) {
            view.accountsAsCols = accountsAsCols;
            GridData grid;
            Cross::ClearGrid(grid);
            Cross::SetHeads(grid, names, view);
            Cross::FillGrid(grid, rows, names, view);
            if (!accountsAsCols) {
                crossRows = grid.RowCount();
                crossCols = grid.ColCount();
            }
        }
        crossRun.push_back(Ms(t));

        t = Clock::now();
        queryRows = OpenAlone(db, QStringLiteral("select * from JDY_YM_Kmfz6 order by fzkmmc,kjdm"),
                              {QStringLiteral("0"), QStringLiteral("z"), kYear, kMonth});
        crossAlone.push_back(Ms(t));
    }
    const double s = Median(stockRun), sa = Median(stockAlone);
    const double c = Median(crossRun), ca = Median(crossAlone);
    std::printf("stock table of %s (%d lines in 2024), December, month version: %d grid rows\n",
                qPrintable(stock), stockLines, tableRows);
    std::printf("  table %.1f ms, the two JDY_YM_Kmfz5 openings alone %.1f ms, ratio %.2f\n", s, sa,
                s / sa);
    std::printf("cross table of 户头, December: %d query rows, %d x %d grid (items as columns)\n",
                queryRows, crossRows, crossCols);
    std::printf(
        "  both orientations %.1f ms (the rows read %.1f ms), JDY_YM_Kmfz6 opened alone "
        "%.1f ms, ratio %.2f\n",
        c, Median(crossRead), ca, c / ca);
    return 0;
}
