// The twelve-month table 12个月科目数据表 on the skewed books of 1,000,000 voucher lines of 2024
// (and a tenth more in 2023), in three runs of the window on the offscreen platform, each next to
// one hand-written SQLite aggregate of the same figures read through the same database layer
// (OpenQuery: the rows read into memory): the voucher lines grouped by year, month, code and item
// (pzGL), and the opening rows of those years (yeGL).
//
//   a   accounts of every level, 本年1月至本月, month 12, 年度表
//   b   account-item pairs at level 5, 从本月起往前12个月, 2024/6 (2023/7 to 2024/6), 月度表
//   c   the items of the attribute-1 accounts, 本年1月至本月, month 12, 年度表
//
// For each: the run (确定 pressed to the grid painted), the hand-written aggregate, their ratio;
// the peak memory the first run added (VmHWM, reset before it) and what it kept, next to the size
// of the grid's texts (a QString per cell and its characters), SQLite's own share of it, and the
// peak a second run adds while the first one's table is still shown.
//
// The books are those of the detail-ledger benchmark ("bench_detail_ledger setup"); this program
// registers them as an account set started 2023/1 in a cwSys.mdb of its own beside them.
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//   bench_twelve_months <folder> <a|b|c> [runs]                     prints the medians
//                                                                   (default 5 runs)
//   bench_twelve_months <folder> <a|b|c> 1 floor                    the peak of reading one
//                                                                   month's saved query alone

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include "analysis/twelvemonths/MySc12M.h"
#include "bench/BenchTiming.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteHeap.h"

namespace {

using namespace BenchTiming;

const QString kDb = QStringLiteral("cw1.mdb");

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
                                        "'001', 'cw1.mdb', '433', 2023, 1, 2024, 12, 84)"),
                         &error)) {
        Fail(error.isEmpty() ? conn.ErrorText() : error);
    }
}

// The hand-written aggregate: the lines' sums per year, month, code and item of the years read,
// then the opening rows of those years.
int Aggregate(int firstYear, int lastYear) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, kDb,
                   QStringLiteral("select year, month, kjdm, fzdm1, sum(jfSL), sum(jfJE), "
                                  "sum(dfSL), sum(dfJE) from pzGL where year >= ? and year <= ? "
                                  "group by year, month, kjdm, fzdm1"),
                   QVariantList{firstYear, lastYear})) {
        Fail(q->ErrorText());
    }
    int rows = q->RecordCount();
    if (!OpenQuery(q, kDb,
                   QStringLiteral("select year, month, kjdm, fzdm1, ncSL, ncJE, SL, JE, jfslLJ, "
                                  "jfjeLJ, dfslLJ, dfjeLJ from yeGL where year >= ? and year <= ?"),
                   QVariantList{firstYear, lastYear})) {
        Fail(q->ErrorText());
    }
    rows += q->RecordCount();
    return rows;
}

// The one-minute load of the machine, printed beside the medians.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The grid's texts: a QString per cell and its characters (with the string's header).
double TextsKb(const Sc12M::Table& t) {
    double bytes = static_cast<double>(t.cells.size()) * sizeof(QString);
    for (const QString& s : t.cells) {
        if (!s.isEmpty()) {
            bytes += 16 + 2.0 * (s.size() + 1);
        }
    }
    return bytes / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[2].size() != 1 || QStringLiteral("abc").indexOf(args[2]) < 0) {
        std::fprintf(stderr, "usage: bench_twelve_months <folder> <a|b|c> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    const char which = args[2].at(0).toLatin1();
    const int runs = args.size() > 3 ? std::max(args[3].toInt(), 1) : 5;
    RegisterBooks();
    if (args.size() > 4 && args[4] == QLatin1String("floor")) {
        // The month's saved query read once and dropped row by row: what the database layer itself
        // holds while it computes the month.
        long floorKb = 0;
        {
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = StatusKb("VmRSS:");
            QString error;
            const bool read = ReadRowsSparingCache(
                kDb, Sc12M::kMonthCacheKb,
                which == 'a' ? QStringLiteral("select * from JDY_YM_Kmmx1")
                             : QStringLiteral("select * from JDY_YM_Kmfz5"),
                QVariantList{QStringLiteral("0"), QStringLiteral("z"), 2024, 6},
                [](const DbRow&) {}, [](const DbRow&) {}, &error);
            if (!read) {
                Fail(error);
            }
            floorKb = StatusKb("VmHWM:") - before;
        }
        std::printf(
            "the saved query of case (%c) for 2024/6 read and dropped row by row: peak "
            "%.1f MB\n",
            which, floorKb / 1024.0);
        return 0;
    }

    TfrmSc12M w;
    w.show();
    app.processEvents();
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
    const char* name = "";
    int firstYear = 2024;
    switch (which) {
        case 'a':
            name = "(a) accounts of every level, type 0, 2024/12, annual";
            w.edtY->setText(QStringLiteral("2024"));
            w.edtM->setText(QStringLiteral("12"));
            w.rdoGrpKj_Fz->ClickItem(Sc12M::kAccounts);
            w.rdoGrpKj_Fz0->SetItemIndex(4);
            break;
        case 'b':
            name = "(b) pairs at level 5, type 1, 2024/6 (2023/7 to 2024/6), monthly";
            firstYear = 2023;
            w.edtY->setText(QStringLiteral("2024"));
            w.edtM->setText(QStringLiteral("6"));
            w.rdoGrp12LX->SetItemIndex(1);
            w.rdoGrpY_M->SetItemIndex(1);
            w.rdoGrpKj_Fz->ClickItem(Sc12M::kPairs);
            w.rdoGrpKj_Fz2->SetItemIndex(4);
            break;
        default:
            name = "(c) items of the attribute-1 accounts, type 0, 2024/12, annual";
            w.edtY->setText(QStringLiteral("2024"));
            w.edtM->setText(QStringLiteral("12"));
            w.rdoGrpKj_Fz->ClickItem(Sc12M::kItems);
            for (int i = 0; i < w.chkLstKjkm1->count(); ++i) {
                QListWidgetItem* item = w.chkLstKjkm1->item(i);
                const Sc12M::Account* a = w.Sc12MChart.Find(Sc12M::CodeOfListEntry(item->text()));
                if (a != nullptr && a->sx == 1) {
                    item->setCheckState(Qt::Checked);
                }
            }
            break;
    }

    { std::ofstream("/proc/self/clear_refs") << "5"; }
    std::int64_t sqliteNow = 0, sqlitePeak = 0;
    DbDetail::SqliteHeapStatus(&sqliteNow, &sqlitePeak, true);
    const long rssBefore = StatusKb("VmRSS:");
    w.btnYesClick();
    w.StringGrid1->repaint();
    const long peak = StatusKb("VmHWM:");
    const long rssAfter = StatusKb("VmRSS:");
    std::int64_t sqliteAfter = 0;
    DbDetail::SqliteHeapStatus(&sqliteAfter, &sqlitePeak, false);
    if (!w.Sc12MTable || w.Sc12MTable->KeyRows() == 0) {
        Fail(QStringLiteral("no rows"));
    }
    // The same run again over the table shown: what it adds while the first table stays.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long rssBeforeAgain = StatusKb("VmRSS:");
    w.btnYesClick();
    w.StringGrid1->repaint();
    const long peakAgain = StatusKb("VmHWM:");
    std::vector<double> run, agg;
    int aggRows = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        w.btnYesClick();
        w.StringGrid1->repaint();
        run.push_back(Ms(start));
        start = Clock::now();
        aggRows = Aggregate(firstYear, 2024);
        agg.push_back(Ms(start));
    }
    std::printf("%s, medians of %d runs, one-minute load %.2f\n", name, runs, LoadAverage());
    std::printf("  run (确定 to the grid painted)  %9.1f ms  %d rows\n", Median(run),
                w.Sc12MTable->KeyRows());
    std::printf("  hand-written aggregate        %9.1f ms  %d rows\n", Median(agg), aggRows);
    std::printf("  ratio run / aggregate %.2f\n", Median(run) / Median(agg));
    const double textsKb = TextsKb(*w.Sc12MTable);
    std::printf(
        "  peak memory added by the run %.1f MB (kept after it %.1f MB); the grid's texts "
        "%.1f MB; ratio %.2f\n",
        (peak - rssBefore) / 1024.0, (rssAfter - rssBefore) / 1024.0, textsKb / 1024.0,
        (peak - rssBefore) / textsKb);
    std::printf(
        "  of which SQLite's own (page cache, statements, sorter) at most %.1f MB, kept %.1f MB\n",
        static_cast<double>(sqlitePeak - sqliteNow) / (1024.0 * 1024.0),
        static_cast<double>(sqliteAfter - sqliteNow) / (1024.0 * 1024.0));
    std::printf("  peak memory added by the run again over the table shown %.1f MB\n",
                (peakAgain - rssBeforeAgain) / 1024.0);
    DbDetail::DropIdle();
    return 0;
}
