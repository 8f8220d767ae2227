// The account summary 科目汇总表 and the voucher statistics 凭证相关信息 on the skewed books of
// 1,000,000 voucher lines of 2024, months 1 to 12, each next to a hand-written aggregate of the
// same figures read through the same database layer (OpenQuery: the rows read into memory):
//
//   summary   the click on the set at the 辅助科目 level in the window on the offscreen platform:
//             JD_YM_Kmfz1 with its names, ordered by code and item name, the column sums, the
//             vouchers and attachments counted, the grid filled and painted; and its parts
//   agg       the year's lines summed per month, account and item (quantities and amounts of
//             both sides, rounded as the summary rounds them), and the same count of vouchers
//             and attachments
//   stats     the click on 各月每张凭证借贷方总计 (rdoXM6) in the window after another statistic
//             was shown, and clicked again: JD_YM_Pzh, one row per voucher of the year, the grid
//             filled and painted
//   agg6      the year's lines summed per month and voucher number
//
// The books are those of the detail-ledger benchmark ("bench_detail_ledger setup"); this program
// registers them as an account set of a cwSys.mdb of its own beside them when there is none.
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//   bench_summaries <folder> [runs]                                 prints the medians
//                                                                   (default 5 runs)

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
#include "books/summaries/JdSummaryCore.h"
#include "books/summaries/MyScJd2.h"
#include "books/summaries/MyScPz4.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
const QString kDb = QStringLiteral("cw1.mdb");

// A cwSys.mdb naming cw1.mdb as the set "bench", so that the windows fill their list as they do.
void RegisterBooks() {
    const QString sys = SysDataDir + QStringLiteral("cwSys.mdb");
    if (QFile::exists(sys)) {
        return;
    }
    DbConnection conn;
    QString error;
    if (!conn.OpenOrCreate(sys) ||
        !DbSchema::CreateTables(conn, DbSchema::DbKind::System, &error) ||
        !conn.ExecScript(QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                        "beginMonth, jzYear, jzMonth, bbMode) VALUES (1, 'bench', "
                                        "'001', 'cw1.mdb', '433', 2024, 1, 2024, 12, 84)"),
                         &error)) {
        Fail(error.isEmpty() ? conn.ErrorText() : error);
    }
}

// Opens `sql` once through the database layer; milliseconds, and the rows.
double Aggregate(const QString& sql, int* rows) {
    const auto start = Clock::now();
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, kDb, sql, QVariantList{kYear, 1, 12})) {
        Fail(q->ErrorText());
    }
    *rows = q->RecordCount();
    return Ms(start);
}

void Line(const char* what, int rows, const std::vector<double>& ms) {
    std::printf("  %-52s %8d rows %9.1f ms\n", what, rows, Median(ms));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_summaries <folder> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    const int runs = args.size() > 2 ? std::max(args[2].toInt(), 1) : 5;
    RegisterBooks();

    // ---- the account summary at the item level, its parts, and its aggregate ----
    std::vector<double> click, query, sums, counts, grid, agg;
    int rows = 0, queryRows = 0, aggRows = 0;
    QString setLine;
    {
        TfrmScJd2 w;
        w.edtY1->setText(QString::number(kYear));
        w.show();
        app.processEvents();
        w.lstZT->setCurrentRow(0);  // the first click, not timed
        for (int i = 0; i < runs; ++i) {
            auto start = Clock::now();
            w.lstZTClick();
            w.StringGrid1->repaint();
            click.push_back(Ms(start));
            rows = w.StringGrid1->RowCount() - 1;

            // The parts: the query alone (run twice: the second run is timed), the sums, the
            // counts, the grid.
            std::unique_ptr<DbQuery> q;
            for (int k = 0; k < 2; ++k) {
                start = Clock::now();
                if (!JdSummary::OpenSummary(q, kDb, JdSummary::Level::Item, kYear, 1, 12)) {
                    Fail(q->ErrorText());
                }
            }
            query.push_back(Ms(start));
            queryRows = q->RecordCount();
            start = Clock::now();
            const JdSummary::Totals totals = JdSummary::SumTotals(*q);
            sums.push_back(Ms(start));
            start = Clock::now();
            const JdSummary::VoucherCounts n = JdSummary::CountVouchers(kDb, kYear, 1, 12);
            counts.push_back(Ms(start));
            start = Clock::now();
            w.ClearJdGrid();
            w.InitJdGrid();
            w.FillJdGrid();
            w.StringGrid1->repaint();
            grid.push_back(Ms(start));
            if (totals.jfCents != w.JdSums.jfCents || n.pzCount != w.JdCounts.pzCount) {
                Fail(QStringLiteral("the parts differ from the click"));
            }

            int countRows = 0;
            agg.push_back(
                Aggregate(QStringLiteral("select month, kjdm, fzdm1, round(sum(jfSL), 4), "
                                         "round(sum(jfJE), 2), round(sum(dfSL), 4), "
                                         "round(sum(dfJE), 2) from pzGL where year = ? and month "
                                         ">= ? and month <= ? group by month, kjdm, fzdm1"),
                          &aggRows) +
                Aggregate(QStringLiteral("select count(*), sum(fjs) from (select max(fjs) as fjs "
                                         "from pzGL where year = ? and month >= ? and month <= ? "
                                         "group by month, pzh)"),
                          &countRows));
        }
        setLine = w.Panel3->text();
        TestSupport::SaveScreenshot(&w, QStringLiteral("bench-account-summary"));
    }

    // ---- the statistics per voucher, and its aggregate ----
    std::vector<double> stats, again, agg6;
    int statsRows = 0, agg6Rows = 0;
    {
        TfrmScPz4 w;
        w.edtY1->setText(QString::number(kYear));
        w.show();
        app.processEvents();
        w.lstZT->setCurrentRow(0);  // the first statistic, not timed
        for (int i = 0; i < runs; ++i) {
            w.rdoXM1->click();
            auto start = Clock::now();
            w.rdoXM6->click();
            w.StringGrid1->repaint();
            stats.push_back(Ms(start));
            start = Clock::now();
            w.rdoXM6->click();
            w.StringGrid1->repaint();
            again.push_back(Ms(start));
            statsRows = w.StringGrid1->RowCount() - 1;
            agg6.push_back(
                Aggregate(QStringLiteral("select month, pzh, round(sum(jfJE), 2), "
                                         "round(sum(dfJE), 2) from pzGL where year = ? and month "
                                         ">= ? and month <= ? group by month, pzh"),
                          &agg6Rows));
        }
        TestSupport::SaveScreenshot(&w, QStringLiteral("bench-voucher-statistics"));
    }

    std::printf("%s\nmedians of %d runs, %d, months 1 to 12:\n", qPrintable(setLine), runs, kYear);
    std::printf("科目汇总表 at 辅助科目\n");
    Line("click on the set (query, sums, counts, grid painted)", rows, click);
    Line("  the summary query alone, its statement prepared", queryRows, query);
    Line("  the column sums", queryRows, sums);
    Line("  the vouchers and attachments counted", 1, counts);
    Line("  the grid filled and painted", rows, grid);
    Line("aggregate per month, account and item, and the counts", aggRows, agg);
    std::printf("  ratio click / aggregate %.2f, query alone / aggregate %.2f\n",
                Median(click) / Median(agg), Median(query) / Median(agg));
    std::printf("凭证相关信息, 各月每张凭证借贷方总计\n");
    Line("click after another statistic (query, grid painted)", statsRows, stats);
    Line("clicked again", statsRows, again);
    Line("aggregate per month and voucher", agg6Rows, agg6);
    std::printf("  ratio %.2f, clicked again %.2f\n", Median(stats) / Median(agg6),
                Median(again) / Median(agg6));
    DbDetail::DropIdle();
    return 0;
}
