// The universal summary 万能汇总统计 on the skewed books of 1,000,000 voucher lines of 2024, months
// 1 to 12, in four runs of the window on the offscreen platform, each next to a hand-written
// SQLite aggregate of the same groups over pzGL with the names joined, read through the same
// database layer (OpenQuery: the rows read into memory), in two forms: the lines found the way
// SQLite chooses (through an index) and read from the table ("not indexed"); the ratios are to
// the faster of the two:
//
//   a   no item: one row for the period
//   b   会计科目 then 月
//   c   会计科目, 月, then the interval 5000 / 50000 on 借方金额
//   d   辅助科目 then 日 with "最后一个勾选项目作为列名" (the pivot)
//
// For each: the run (确定 pressed to the grid painted), the way of reading the lines chosen, the
// statement alone (read as texts), the grid filled and painted after the statement, the
// hand-written aggregate, their ratio; and the peak memory the first run added (VmHWM, reset before
// it) and what it kept, next to the result's raw size (8 bytes a number, the UTF-8 bytes of a text)
// and the peak of the hand-written aggregate alone (SQLite's own sorting and cache, and its rows);
// the load of the machine over the last minute beside the medians.  Then the first run again in a
// fresh process, in steps: the set's connection opened, the statement read into the result (with
// SQLite's own heap at its highest), the grid filled and painted, and the peak of the run over the
// open connection; and the grouping and sorting steps of the statement's plan.
//
// The books are those of the detail-ledger benchmark ("bench_detail_ledger setup"); this program
// registers them as an account set of a cwSys.mdb of its own beside them when there is none.
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//   bench_summary_total <folder> <a|b|c|d> [runs]                   prints the medians
//                                                                   (default 5 runs)
//   bench_summary_total <folder> <a|b|c|d> stages                   the first run in steps only

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include <sqlite3.h>

#include "analysis/summary/MyScTotal.h"
#include "analysis/summary/ScTotalCore.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWindows.h"
#include "books/toolkit/BookGridWidget.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteHeap.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
const QString kDb = QStringLiteral("cw1.mdb");

// A line of /proc/self/status in kB.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
        }
    }
    return 0;
}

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

const QString kFigures = QStringLiteral(
    "count(*), sum(p.jfSL), sum(p.jfJE), round(iif(sum(p.jfSL) <> 0, sum(p.jfJE) / sum(p.jfSL), "
    "0), 2), sum(p.dfSL), sum(p.dfJE), round(iif(sum(p.dfSL) <> 0, sum(p.dfJE) / sum(p.dfSL), "
    "0), 2)");

// The hand-written aggregate of a case, the lines read the way SQLite chooses (through an
// index) or from the table itself ("not indexed").
QString Aggregate(char which, bool scan = false) {
    const QString lines =
        QStringLiteral(" from pzGL p") + QString::fromLatin1(scan ? " not indexed" : "");
    const QString period = QStringLiteral(" where p.year = ? and p.month >= ? and p.month <= ?");
    switch (which) {
        case 'a':
            return QStringLiteral("select ") + kFigures + lines + period;
        case 'b':
            return QStringLiteral("select p.kjdm, k.mc, p.month, ") + kFigures + lines +
                   QStringLiteral(" left join kjkmEndALL k on k.dm = p.kjdm") + period +
                   QStringLiteral(
                       " group by p.kjdm, k.mc, p.month order by k.mc collate GBK, "
                       "p.month");
        case 'c':
            return QStringLiteral(
                       "select p.kjdm, k.mc, p.month, case when p.jfJE <= 5000 then "
                       "'1' when p.jfJE <= 50000 then '2' else '3' end as part, ") +
                   kFigures + lines + QStringLiteral(" left join kjkmEndALL k on k.dm = p.kjdm") +
                   period +
                   QStringLiteral(
                       " group by p.kjdm, k.mc, p.month, part order by k.mc collate "
                       "GBK, p.month, part");
        default:
            return QStringLiteral("select f.mc, p.day, ") + kFigures + lines +
                   QStringLiteral(" left join fzkmGL f on f.id = p.fzdm1") + period +
                   QStringLiteral(" group by f.mc, p.day order by f.mc collate GBK, p.day");
    }
}

// The load of the machine over the last minute (/proc/loadavg), printed beside the medians.
double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// The bytes SQLite has allocated now and at its highest since the last call (which it resets).
struct SqliteHeap {
    std::int64_t now = 0, high = 0;
};
SqliteHeap ReadSqliteHeap() {
    SqliteHeap h;
    DbDetail::SqliteHeapStatus(&h.now, &h.high, true);
    return h;
}

// One step of a run, from a reset high-water mark: the peak it added and what it kept.
struct Step {
    long before = 0, peak = 0, kept = 0;  // kB
    double sqlitePeak = 0;                // MB above what SQLite held before
};
template <typename F>
Step Measure(F&& f) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    Step s;
    s.before = StatusKb("VmRSS:");
    const SqliteHeap h0 = ReadSqliteHeap();
    f();
    const SqliteHeap h1 = ReadSqliteHeap();
    s.peak = StatusKb("VmHWM:") - s.before;
    s.kept = StatusKb("VmRSS:") - s.before;
    s.sqlitePeak = static_cast<double>(h1.high - h0.now) / 1048576.0;
    return s;
}

// What the first run's peak is made of, in a process of its own (the mark is the process's):
// the set's connection opened, the statement read into the result (SQLite's plan and its heap at
// the highest), the grid filled and painted; the peak of the run over the open connection.
void Stages(TfrmScTotal& w, QApplication& app) {
    const std::optional<ScTotal::TotalStatement> st =
        ScTotal::BuildTotalSql(w.Conditions(), ScTotal::ChooseLinePlan(kDb, kYear, 1, 12));
    if (!st) {
        Fail(QStringLiteral("no statement"));
    }
    const Step open = Measure([] {
        std::unique_ptr<DbConnection> conn;
        QString error;
        if (!OpenConn(conn, kDb) || !ReadRowsInConn(
                                        *conn, QStringLiteral("select 1 from pzGL limit 1"), {},
                                        [](const DbRow&) { return false; }, &error)) {
            Fail(QStringLiteral("no connection"));
        }
        CloseConn(conn, true);
    });
    ScTotal::TotalResult result;
    const Step statement = Measure([&] {
        QString error;
        if (!ScTotal::OpenTotal(kDb, *st, &result, &error)) {
            Fail(error);
        }
    });
    const Step grid = Measure([&] {
        w.FillTotalGrid(w.Conditions(), std::move(result));
        w.StringGrid1->repaint();
        app.processEvents();
    });
    const long runPeak = std::max(statement.peak, statement.kept + grid.peak);
    std::printf("  the first run in steps (peak added / kept, MB):\n");
    std::printf("    the set's connection opened          %5.1f / %5.1f\n", open.peak / 1024.0,
                open.kept / 1024.0);
    std::printf(
        "    the statement into the result         %5.1f / %5.1f   SQLite's heap at its "
        "highest +%.1f MB\n",
        statement.peak / 1024.0, statement.kept / 1024.0, statement.sqlitePeak);
    std::printf("    the grid filled and painted          %5.1f / %5.1f\n", grid.peak / 1024.0,
                grid.kept / 1024.0);
    std::printf("    the run over the open connection     %5.1f MB at its peak\n",
                runPeak / 1024.0);
    std::unique_ptr<DbQuery> plan;
    if (OpenQuery(plan, kDb, QStringLiteral("explain query plan ") + st->sql, st->params)) {
        std::printf("  the statement's plan (grouping and sorting):\n");
        for (plan->First(); !plan->Eof(); plan->Next()) {
            const QString step = plan->AsString(QStringLiteral("detail"));
            if (step.contains(QStringLiteral("TEMP B-TREE")) ||
                step.startsWith(QStringLiteral("SEARCH pzGL")) ||
                step.startsWith(QStringLiteral("SCAN pzGL")) ||
                step.startsWith(QStringLiteral("CO-ROUTINE"))) {
                std::printf("    %s\n", qPrintable(step));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[2].size() != 1 || QStringLiteral("abcd").indexOf(args[2]) < 0) {
        std::fprintf(stderr, "usage: bench_summary_total <folder> <a|b|c|d> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    const char which = args[2].at(0).toLatin1();
    const bool stages = args.size() > 3 && args[3] == QLatin1String("stages");
    const int runs = args.size() > 3 && !stages ? std::max(args[3].toInt(), 1) : 5;
    RegisterBooks();

    TfrmScTotal w;
    w.show();
    app.processEvents();
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
    w.edtY->setText(QString::number(kYear));
    w.edtM1->setText(QStringLiteral("1"));
    w.edtM2->setText(QStringLiteral("12"));
    auto tick = [&w](int kind) {
        w.chkItem[static_cast<size_t>(kind - 1)]->setChecked(true);
        w.SetTotalItemOrder(kind);
    };
    const char* name = "";
    switch (which) {
        case 'a':
            name = "(a) no item";
            break;
        case 'b':
            name = "(b) 会计科目, 月";
            tick(ScTotal::kKjkm);
            tick(ScTotal::kMonth);
            break;
        case 'c':
            name = "(c) 会计科目, 月, 借方金额区间 5000/50000";
            tick(ScTotal::kKjkm);
            tick(ScTotal::kMonth);
            tick(ScTotal::kInterval);
            break;
        default:
            name = "(d) pivot 辅助科目 by 日";
            tick(ScTotal::kFzkm);
            tick(ScTotal::kDay);
            w.chkLastAsCol->setChecked(true);
            break;
    }

    if (stages) {
        Stages(w, app);
        DbDetail::DropIdle();
        return 0;
    }

    // The peak of one run of the window: the high-water mark is reset to the present size first.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long rssBefore = StatusKb("VmRSS:");
    w.btnConfirmClick();
    AwaitRead(w);
    w.StringGrid1->repaint();
    const long peak = StatusKb("VmHWM:");
    const long rssAfter = StatusKb("VmRSS:");
    // The same for the hand-written aggregate alone.
    long aggPeak = 0;
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmRSS:");
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, kDb, Aggregate(which), QVariantList{kYear, 1, 12})) {
            Fail(q->ErrorText());
        }
        aggPeak = StatusKb("VmHWM:") - before;
    }
    std::vector<double> run, choose, query, fill, agg, aggScan;
    int rows = 0, cols = 0, aggRows = 0, resultRows = 0, resultCols = 0;
    double rawKb = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        w.btnConfirmClick();
        AwaitRead(w);
        w.StringGrid1->repaint();
        run.push_back(Ms(start));
        rows = w.StringGrid1->RowCount() - 1;
        cols = w.StringGrid1->ColCount();

        // The statement alone, then the grid from its result.
        start = Clock::now();
        const ScTotal::LinePlan way = ScTotal::ChooseLinePlan(kDb, kYear, 1, 12);
        choose.push_back(Ms(start));
        const std::optional<ScTotal::TotalStatement> st =
            ScTotal::BuildTotalSql(w.Conditions(), way);
        if (!st) {
            Fail(QStringLiteral("no statement"));
        }
        ScTotal::TotalResult result;
        QString error;
        start = Clock::now();
        if (!ScTotal::OpenTotal(kDb, *st, &result, &error)) {
            Fail(error);
        }
        query.push_back(Ms(start));
        resultRows = result.RowCount();
        resultCols = result.ColCount();
        const ScTotal::TotalResult kept = result;
        // The raw size: 8 bytes a number, the UTF-8 bytes of a text.
        double bytes = 0;
        for (int r = 0; r < result.RowCount(); ++r) {
            for (int c = 0; c < result.ColCount(); ++c) {
                bytes += result.IsNumberColumn(c) ? 8 : result.Text(r, c).toUtf8().size();
            }
        }
        rawKb = bytes / 1024;
        // The grid from the result: the table, the grid filled, its display, painted.
        start = Clock::now();
        w.FillTotalGrid(w.Conditions(), kept);
        w.StringGrid1->repaint();
        fill.push_back(Ms(start));

        start = Clock::now();
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, kDb, Aggregate(which), QVariantList{kYear, 1, 12})) {
            Fail(q->ErrorText());
        }
        aggRows = q->RecordCount();
        agg.push_back(Ms(start));
        q.reset();
        start = Clock::now();
        if (!OpenQuery(q, kDb, Aggregate(which, true), QVariantList{kYear, 1, 12})) {
            Fail(q->ErrorText());
        }
        aggScan.push_back(Ms(start));
    }
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-summary-total-") + QChar(which));

    std::printf("%s, %d, months 1 to 12, medians of %d runs\n", name, kYear, runs);
    std::printf("  run (确定 to the grid painted)      %9.1f ms  grid %d rows x %d columns\n",
                Median(run), rows, cols);
    std::printf("    the way chosen                  %9.1f ms  %s\n", Median(choose),
                ScTotal::ChooseLinePlan(kDb, kYear, 1, 12).read == ScTotal::LineRead::Table
                    ? "the table"
                    : "the months' index");
    std::printf("    the statement alone (as texts)  %9.1f ms  %d result rows\n", Median(query),
                resultRows);
    std::printf("    the grid after the statement    %9.1f ms\n", Median(fill));
    std::printf("  hand-written aggregate            %9.1f ms  %d rows\n", Median(agg), aggRows);
    std::printf("  the same reading the table        %9.1f ms\n", Median(aggScan));
    const double best = std::min(Median(agg), Median(aggScan));
    std::printf("  ratio run / the best aggregate %.2f, statement / best %.2f (load %.2f)\n",
                Median(run) / best, Median(query) / best, LoadAverage());
    std::printf(
        "  peak memory added by the run %.1f MB (kept after it %.1f MB), the result's "
        "raw size %.1f MB in %d cells; the hand-written aggregate's peak %.1f MB\n",
        (peak - rssBefore) / 1024.0, (rssAfter - rssBefore) / 1024.0, rawKb / 1024.0,
        resultRows * resultCols, aggPeak / 1024.0);
    std::fflush(stdout);
    DbDetail::DropIdle();
    // The same first run in steps, in a fresh process.
    QProcess::execute(QCoreApplication::applicationFilePath(),
                      {args[1], args[2], QStringLiteral("stages")});
    return 0;
}
