// The multi-column ledger window 多栏明细账 on the skewed books of the ledger benchmarks
// (SkewedBooks.h, written by "bench_detail_ledger setup"): the click on the busiest parent
// account (books.ini's first-level account "first", 1002 on the default books: about an eighth of
// the lines), months 1 to 12 of 2024, against the general ledger window opening the same account
// in the same run.
//
// What it prints:
// - the rows and columns of the grid, and the medians of
//   - the click: the ledger read, the grid filled and painted (the set is taken as started in
//     February 2024, so that the click also reads the start-year figures of yeGL);
//   - the general ledger's click on the same account;
//   - 分析方向 switched (借方, 贷方, 双方 in turn), painted;
//   - what it is made of: the ledger read (ZbmxA13 once, in its own order) and grouped, the grid
//   worked
//     out;
//   - the five statements of a grouping in SQL (columns, rows and cells of ZbmxA13, and the two
//     of yeGL), read alone, for comparison: each of the first three computes the ledger again;
// - the memory of the first click, in a process that has read nothing before it: the resident
//   set before, the peak during the click and what stays after it, against the raw size of the
//   texts the grid shows (UTF-8 bytes, and 2 bytes a character as the grid's strings hold them).
//
// "gl-memory" measures the general ledger's first click the same way, in a process of its own.
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]   writes the books
//   bench_multicolumn_ledger run <folder> [runs] [parent code]     (default 5 runs, books.ini's
//                                                                  "first", else 1002)
//   bench_multicolumn_ledger gl-memory <folder> 1 [parent code]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "books/ledgers/MyScZz2.h"
#include "books/multicolumn/Mx3LedgerCore.h"
#include "books/multicolumn/MyScMx3.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookText.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;

// A line of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double StatusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(std::string(key).size())) / 1024.0;
        }
    }
    return 0;
}

// Starts the peak resident set (VmHWM) afresh at the present resident set.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The chart query and the account's entry, as the windows list them.
QString EntryOf(const QString& db, const QString& code, int jc, int pad, QString* name) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, QStringLiteral("select mc from kjkmGL where dm = ?"), {code})) {
        Fail(q->ErrorText());
    }
    *name = q->IsEmpty() ? QString() : q->AsString(QStringLiteral("mc"));
    return jc > 0 ? Mx3Ledger::KjkmEntry(jc, code, *name) : BookText::KmEntry(code, *name, pad);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool glMemory = args.size() >= 3 && args[1] == QLatin1String("gl-memory");
    if (args.size() < 3 || (args[1] != QLatin1String("run") && !glMemory)) {
        std::fprintf(stderr,
                     "usage: bench_multicolumn_ledger run <folder> [runs] [parent code]\n"
                     "       bench_multicolumn_ledger gl-memory <folder> [1] [parent code]\n");
        return 2;
    }
    SysDataDir = QDir(args[2]).absolutePath() + u'/';
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    const QSettings books(QDir(args[2]).filePath(QStringLiteral("books.ini")),
                          QSettings::IniFormat);
    const QString code =
        args.size() > 4 ? args[4]
                        : books.value(QStringLiteral("first"), QStringLiteral("1002")).toString();
    const QString db = QStringLiteral("cw1.mdb");
    const QString year = QString::number(kYear);
    const QString kjgs = QStringLiteral("433");
    {
        std::unique_ptr<DbQuery> warm;  // the first connection, outside every figure
        if (!OpenQuery(warm, db, QStringLiteral("select count(*) from kjkmGL"))) {
            Fail(warm->ErrorText());
        }
    }

    // ---- the general ledger of the same account ----
    std::vector<double> glClick;
    int glRows = 0;
    double glBefore = 0, glPeak = 0;
    auto runGeneralLedger = [&] {
        TfrmScZz2 w;
        w.cmbZT->addItem(QStringLiteral("bench"));
        w.cmbZT->setCurrentIndex(0);
        w.SetInfo.dbFile = db;
        w.edtY1->setText(year);
        if (!OpenQuery(w.qryZzKjkm, db,
                       QStringLiteral("select * from kjkmGL where (jc = 1) order by dm"))) {
            Fail(w.qryZzKjkm->ErrorText());
        }
        QString name;
        w.chkLstKjdm->addItem(EntryOf(db, code.left(4), 0, ZzLedger::kCodePad, &name));
        w.chkLstKjdm->setCurrentRow(0);
        w.show();
        app.processEvents();
        for (int i = 0; i < runs; ++i) {
            if (i == 0) {
                glBefore = StatusMiB("VmRSS:");
                ResetPeak();
            }
            const auto start = std::chrono::steady_clock::now();
            w.chkLstKjdmClick();
            w.StringGrid1->repaint();
            glClick.push_back(Ms(start));
            if (i == 0) {
                glPeak = StatusMiB("VmHWM:");
            }
        }
        glRows = w.StringGrid1->RowCount() - 1;
    };
    if (glMemory) {
        runGeneralLedger();
        std::printf(
            "general ledger of %s, %d rows: first click %.1f ms, memory %.1f MiB before, "
            "peak %.1f MiB (+%.1f)\n",
            qPrintable(code.left(4)), glRows, glClick.front(), glBefore, glPeak, glPeak - glBefore);
        DbDetail::DropIdle();
        return 0;
    }

    // ---- the multi-column ledger ----
    std::vector<double> click, direction;
    int rows = 0, cols = 0;
    double rssBefore = 0, peak = 0, rssAfter = 0;
    qint64 utf8 = 0, utf16 = 0;
    {
        TfrmScMx3 w;
        w.cmbZT->addItem(QStringLiteral("bench"));
        w.cmbZT->setCurrentIndex(0);
        w.SetInfo.dbFile = db;
        w.SetInfo.kjgs = kjgs;
        w.SetInfo.beginYear = kYear;  // the start-year figures are read too
        w.SetInfo.beginMonth = 2;
        w.edtY1->setText(year);
        if (!OpenQuery(w.qryMx3Kjkm, db, QStringLiteral("select * from kjkmGL order by dm"))) {
            Fail(w.qryMx3Kjkm->ErrorText());
        }
        QString name;
        auto* item = new QListWidgetItem(EntryOf(db, code, GetKjdmLevel(kjgs, code), 0, &name),
                                         w.chkLstKjdm);
        item->setData(Qt::UserRole, code);
        w.chkLstKjdm->setCurrentRow(0);
        w.show();
        app.processEvents();
        for (int i = 0; i < runs; ++i) {
            if (i == 0) {
                rssBefore = StatusMiB("VmRSS:");
                ResetPeak();
            }
            const auto start = std::chrono::steady_clock::now();
            w.chkLstKjdmClick();
            w.StringGrid1->repaint();
            click.push_back(Ms(start));
            if (i == 0) {
                peak = StatusMiB("VmHWM:");
                rssAfter = StatusMiB("VmRSS:");
            }
        }
        BookGridWidget* g = w.StringGrid1;
        rows = g->RowCount() - 1;
        cols = g->ColCount();
        for (int r = 0; r < g->RowCount(); ++r) {
            for (int c = 0; c < cols; ++c) {
                const QString text = g->Cells(c, r);
                utf8 += text.toUtf8().size();
                utf16 += 2 * text.size();
            }
        }
        for (int i = 0; i < runs; ++i) {
            for (int index : {0, 1, 2}) {
                const auto start = std::chrono::steady_clock::now();
                w.rdoFX->ClickItem(index);
                w.StringGrid1->repaint();
                direction.push_back(Ms(start));
            }
        }
        TestSupport::SaveScreenshot(&w, QStringLiteral("bench-multicolumn-ledger"));
    }
    runGeneralLedger();

    // ---- the five statements written out, read alone ----
    const int level = GetKjdmLevel(kjgs, code);
    const Mx3Ledger::Lengths lengths{static_cast<int>(code.size()), GetSubKjdmLen(kjgs, level)};
    const QString sub = QStringLiteral("left(kjdm, %1)").arg(lengths.sub);
    const QString under = QStringLiteral("left(kjdm, %1) = ?").arg(lengths.code);
    const QVariantList range{code, QString(code + u'z'), year, code};
    const QString statements[] = {
        QStringLiteral("SELECT DISTINCT %1 AS dm FROM ZbmxA13 WHERE %2 ORDER BY %1")
            .arg(sub, under),
        QStringLiteral("SELECT flag, year, month, pzh, zy, sum(jfje) AS jf, sum(dfje) AS df, "
                       "sum(yeje) AS ye FROM ZbmxA13 WHERE %1 GROUP BY year, month, flag, pzh, "
                       "zy ORDER BY year, month, flag, pzh, zy COLLATE GBK")
            .arg(under),
        QStringLiteral("SELECT %1 AS dm, flag, kjfx, year, month, day, pzh, fjs, zy, sum(jfje) AS "
                       "jf, sum(dfje) AS df, sum(yeje) AS ye FROM ZbmxA13 WHERE %2 GROUP BY year, "
                       "month, flag, pzh, zy, %1, day, fjs, kjfx ORDER BY year, month, flag, pzh, "
                       "zy COLLATE GBK, %1")
            .arg(sub, under),
        Mx3Ledger::OpeningSql(lengths),
        Mx3Ledger::OpeningSharesSql(lengths),
    };
    std::vector<double> five;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t s = 0; s < std::size(statements); ++s) {
            std::unique_ptr<DbQuery> q;
            const QVariantList params = s < 3 ? range : QVariantList{code, kYear};
            if (!OpenQuery(q, db, statements[s], params)) {
                Fail(q->ErrorText());
            }
        }
        five.push_back(Ms(start));
    }

    // What the click is made of: the ledger read and grouped, the grid worked out.
    std::vector<double> ledgerRead, gridMade;
    size_t held = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        QString error;
        const auto ledger = Mx3Ledger::Ledger::Open(db, code, year, lengths, &error);
        if (!ledger) {
            Fail(error);
        }
        ledgerRead.push_back(Ms(start));
        held = ledger->HeldBytes();
        Mx3Ledger::GridSettings settings;
        settings.columns = Mx3Ledger::ListColumns(ledger->Codes(), nullptr);
        start = std::chrono::steady_clock::now();
        const auto grid = Mx3Ledger::MakeGrid(ledger, settings);
        gridMade.push_back(Ms(start));
    }

    std::printf(
        "multi-column ledger of %s, %d-%02d to %02d: %d rows, %d columns; medians of %d "
        "runs:\n",
        qPrintable(code), kYear, 1, 12, rows, cols, runs);
    std::printf("  click: ledger read, grid filled, painted  %8.1f ms\n", Median(click));
    std::printf("    the ledger read and grouped             %8.1f ms\n", Median(ledgerRead));
    std::printf("    the grid worked out                     %8.1f ms\n", Median(gridMade));
    std::printf("  general ledger's click, %6d rows         %8.1f ms  (ratio %.2f)\n", glRows,
                Median(glClick), Median(click) / std::max(Median(glClick), 0.001));
    std::printf("  分析方向 switched, painted                 %8.1f ms\n", Median(direction));
    std::printf("  the five statements written out, alone    %8.1f ms\n", Median(five));
    std::printf(
        "first click's memory: %.1f MiB before, peak %.1f MiB (+%.1f), %.1f MiB after "
        "(+%.1f)\n",
        rssBefore, peak, peak - rssBefore, rssAfter, rssAfter - rssBefore);
    std::printf("the ledger kept for the grid: %.1f MiB\n", static_cast<double>(held) / 1048576.0);
    std::printf("raw size of the texts shown: %.1f MiB as UTF-8, %.1f MiB at 2 bytes a character\n",
                static_cast<double>(utf8) / 1048576.0, static_cast<double>(utf16) / 1048576.0);
    DbDetail::DropIdle();
    return 0;
}
