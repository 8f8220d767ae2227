// The dynamic T-account view and the fixed-asset windows on large books, on the offscreen
// platform (or a real X server):
//
//   t       动态丁字账 on the skewed books of 1,000,000 voucher lines of 2024 (SkewedBooks.h, made
//           by "bench_detail_ledger setup"), December: 确定 pressed to the tables painted, next
//           to reading by hand what it reads (JDY_YM_Kmzz1 for December and November and the
//           month's voucher lines through OpenQuery); then a zoom change (100 -> 150 -> 100) to
//           the tables re-laid and painted.
//   assets  the fixed-asset windows on the 2,000 cards of "bench_balance_queries setup": the
//           inventory table of December (the set chosen to the grid filled) next to
//           "select * from gdzc_pcb" alone, and the detail ledger: the first asset clicked (the
//           ledger read) and then other assets clicked (filtered from what was read).
//
// Each book folder gets a cwSys.mdb of this program's own beside its cw1.mdb when there is none.
//
// Usage:
//   bench_analysis_taccount_assets t <folder> [runs]
//   bench_analysis_taccount_assets assets <folder> [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include "analysis/fixedassets/MyScGdzc_mx.h"
#include "analysis/fixedassets/MyScGdzc_pcb.h"
#include "analysis/taccount/MyScT_show.h"
#include "analysis/taccount/TAccountGridWidget.h"
#include "bench/BenchTiming.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnection.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
const QString kDb = QStringLiteral("cw1.mdb");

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

std::unique_ptr<DbQuery> Read(const QString& sql, const QVariantList& params) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, kDb, sql, params)) {
        Fail(q->ErrorText());
    }
    return q;
}

void TAccounts(QApplication& app, int runs) {
    TfrmScT_show w;
    w.resize(1280, 900);
    w.show();
    app.processEvents();
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
    w.edtY->setText(QString::number(kYear));
    w.edtM->setText(QStringLiteral("12"));
    std::vector<double> build, byHand, zoom;
    int tables = 0, lines = 0, largest = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        w.btnOKClick();
        w.repaint();
        build.push_back(Ms(start));
        tables = static_cast<int>(w.TGrids.size());
        lines = static_cast<int>(w.TData.lines.size());
        for (const TAccountGridWidget* g : w.TGrids) {
            largest = std::max(largest, g->RowCount());
        }

        start = Clock::now();
        Read(QStringLiteral("select * from JDY_YM_Kmzz1"), {"0", "z", kYear, 12});
        Read(QStringLiteral("select * from JDY_YM_Kmzz1"), {"0", "z", kYear, 11});
        Read(QStringLiteral("select pzh, kjdm, jfJE, dfJE from pzGL where year = ? and month = ? "
                            "order by pzh"),
             {kYear, 12});
        byHand.push_back(Ms(start));

        for (const char* z : {"150", "100"}) {
            start = Clock::now();
            w.edtZoom->setText(QLatin1String(z));
            w.repaint();
            zoom.push_back(Ms(start));
        }
    }
    std::printf("动态丁字账, %d-12, medians of %d runs\n", kYear, runs);
    std::printf(
        "  确定 to the tables painted        %9.1f ms  %d tables, %d lines, largest %d rows\n",
        Median(build), tables, lines, largest);
    std::printf("  reading the same by hand         %9.1f ms\n", Median(byHand));
    std::printf("  ratio %.2f\n", Median(build) / Median(byHand));
    std::printf("  a zoom change re-laid and painted %8.1f ms\n", Median(zoom));
}

void Assets(QApplication& app, int runs) {
    std::vector<double> window, alone;
    int assets = 0;
    for (int i = 0; i < runs; ++i) {
        TfrmScGdzc_pcb w;
        w.show();
        app.processEvents();
        w.edtY->setText(QString::number(kYear));
        w.edtM->setText(QStringLiteral("12"));
        w.lstZT->setCurrentRow(0);
        auto start = Clock::now();
        w.lstZTClick();
        w.repaint();
        window.push_back(Ms(start));
        assets = w.StringGrid1->RowCount() - 2;
        start = Clock::now();
        Read(QStringLiteral("select * from gdzc_pcb"), {kYear, 12, 0});
        alone.push_back(Ms(start));
    }
    std::printf("固定资产盘存表, %d-12, medians of %d runs\n", kYear, runs);
    std::printf("  the set chosen to the grid filled %8.1f ms  %d assets\n", Median(window),
                assets);
    std::printf("  gdzc_pcb alone                   %9.1f ms\n", Median(alone));
    std::printf("  ratio %.2f\n", Median(window) / Median(alone));

    TfrmScGdzc_mx m;
    m.show();
    app.processEvents();
    m.cmbZT->setCurrentIndex(0);
    m.cmbZTSelect();
    m.edtY->setText(QString::number(kYear));
    if (m.chkLstGdzc->count() == 0) {
        Fail(QStringLiteral("no asset"));
    }
    m.chkLstGdzc->setCurrentRow(0);
    auto start = Clock::now();
    m.chkLstGdzcClick();
    m.repaint();
    const double first = Ms(start);
    std::vector<double> later;
    for (int i = 1; i <= std::max(runs, 5); ++i) {
        m.chkLstGdzc->setCurrentRow(i * 97 % m.chkLstGdzc->count());
        start = Clock::now();
        m.chkLstGdzcClick();
        m.repaint();
        later.push_back(Ms(start));
    }
    std::printf("固定资产明细账, %d months 1 to 12\n", kYear);
    std::printf("  the first asset (ledger read)    %9.1f ms  %zu ledger rows\n", first,
                m.GdzcMxLedger.size());
    std::printf("  another asset (median)           %9.1f ms  %d grid rows\n", Median(later),
                m.StringGrid1->RowCount() - 2);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("t") && args[1] != QLatin1String("assets"))) {
        std::fprintf(stderr, "usage: bench_analysis_taccount_assets <t|assets> <folder> [runs]\n");
        return 2;
    }
    SysDataDir = QDir(args[2]).absolutePath() + u'/';
    const int runs = args.size() > 3 ? std::max(args[3].toInt(), 1) : 5;
    RegisterBooks();
    if (args[1] == QLatin1String("t")) {
        TAccounts(app, runs);
    } else {
        Assets(app, runs);
    }
    return 0;
}
