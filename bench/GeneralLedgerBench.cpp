// Opening the general ledger of the busiest first-level account and the journal of the busiest
// bank account for the whole year: the whole click (query, rows into the grid, grid painted) in
// the window on the offscreen platform, broken down into the parts of that same click in the run
// of the median click (the window's own read of the ledger, the rest of the click's handler, the
// paint), so that the parts add up to it.
//
// The books are those of the detail-ledger benchmark.  "bench_detail_ledger setup" writes the
// skewed books of every ledger benchmark (SkewedBooks.h) and a books.ini naming the busiest
// first-level account (first), the busiest journal leaf (bank) and its busiest item (bankitem):
// these are read by default, and the books need no "prepare".
//
// The older books ("bench_detail_ledger setup-even", no books.ini): the first-level account 1122
// carries 20 % of the lines over its ten customer leaves, the bank leaf 1002001 8 %.  "prepare"
// turns 1002001 into a 日记账 account kept under one 户头 item (id 900), its lines and its
// opening row carrying that item, and a counter-party and bill on every tenth line.
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]   writes <folder>/cw1.mdb
//   bench_general_ledger prepare <folder>                          (older books only) the journal
//   bench_general_ledger run <folder> [runs] [first-level code]    prints the medians (default 5
//                                     runs; books.ini's accounts, else 1122 and 1002001 / 900)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "bench/LedgerClicks.h"
#include "books/ledgers/MyScRjz2.h"
#include "books/ledgers/MyScZz2.h"
#include "books/ledgers/RjzCore.h"
#include "books/ledgers/ZzLedgerCore.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookText.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
const char kBank[] = "1002001";
const char kBankItem[] = "900";

void Prepare(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("cw1.mdb"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        Fail(path);
    }
    const char* steps[] = {
        "BEGIN",
        "UPDATE kjkmGL SET sx = 2 WHERE dm = '1002001'",
        "INSERT OR REPLACE INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
        "(900, 2, '工行基本户', 0, '900', 'ghjbh', 'aaa')",
        "INSERT OR REPLACE INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
        "(901, 1, '华东公司', 0, '901', 'hdgs', 'wagc')",
        "UPDATE pzGL SET fzdm1 = 900, kjsx = 2 WHERE kjdm = '1002001'",
        "UPDATE pzGL SET fzdm2 = 901, qtxx1 = '转账支票', qtxx2 = 'ZZ' || pzh "
        "WHERE kjdm = '1002001' AND pzh % 10 = 0",
        "UPDATE yeGL SET fzdm1 = 900, kjsx = 2 WHERE kjdm = '1002001'",
        "COMMIT",
        "ANALYZE",
    };
    for (const char* sql : steps) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            Fail(QString::fromUtf8(error ? error : sql));
        }
    }
    sqlite3_close(db);
    std::printf("%s: 1002001 is a journal account under item %s\n", qPrintable(path), kBankItem);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("prepare")) {
        Prepare(args[2]);
        return 0;
    }
    if (args.size() < 3 || args[1] != QLatin1String("run")) {
        std::fprintf(stderr,
                     "usage: bench_general_ledger prepare <folder>\n"
                     "       bench_general_ledger run <folder> [runs] [first-level code]\n");
        return 2;
    }
    SysDataDir = QDir(args[2]).absolutePath() + u'/';
    const int runs = args.size() > 3 ? args[3].toInt() : 5;
    const QString db = QStringLiteral("cw1.mdb");
    const QSettings books(QDir(args[2]).filePath(QStringLiteral("books.ini")),
                          QSettings::IniFormat);
    const QString code =
        args.size() > 4 ? args[4]
                        : books.value(QStringLiteral("first"), QStringLiteral("1122")).toString();
    const QString bank = books.value(QStringLiteral("bank"), QLatin1String(kBank)).toString();
    const QString bankItem =
        books.value(QStringLiteral("bankitem"), QLatin1String(kBankItem)).toString();
    const QString year = QString::number(kYear);
    const QString m1 = QStringLiteral("1"), m2 = QStringLiteral("12");

    // ---- the general ledger ----
    std::vector<double> zzTotals;
    LedgerClicks zz;
    int zzRows = 0, zzGrid = 0;
    {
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
        for (w.qryZzKjkm->First(); !w.qryZzKjkm->Eof(); w.qryZzKjkm->Next()) {
            if (w.qryZzKjkm->AsString(QStringLiteral("dm")) == code) {
                name = w.qryZzKjkm->AsString(QStringLiteral("mc"));
            }
        }
        w.chkLstKjdm->addItem(BookText::KmEntry(code, name, 10));
        w.chkLstKjdm->setCurrentRow(0);
        w.show();
        app.processEvents();
        for (int i = 0; i < runs; ++i) {
            zz.Time(w, [&w] { w.chkLstKjdmClick(); });
            zzRows = w.qryZzLedger ? w.qryZzLedger->RecordCount() : 0;
            zzGrid = w.StringGrid1->RowCount() - 1;
            // The totals-only switch: the rows in memory filtered, no query.
            const auto t = std::chrono::steady_clock::now();
            w.chkDspYJLJ->click();
            w.StringGrid1->repaint();
            zzTotals.push_back(Ms(t));
            w.chkDspYJLJ->click();
        }
        TestSupport::SaveScreenshot(&w, QStringLiteral("bench-general-ledger"));
    }

    // ---- the journal ----
    LedgerClicks rj;
    int rjRows = 0, rjGrid = 0;
    {
        TfrmScRjz2 w;
        w.cmbZT->addItem(QStringLiteral("bench"));
        w.cmbZT->setCurrentIndex(0);
        w.SetInfo.dbFile = db;
        w.RjzKjdmPadLen = 12;
        w.edtY1->setText(year);
        if (!OpenQuery(w.qryRjzKjkm, db,
                       QStringLiteral("select * from kjkmEndALL where sx = 1 or sx = 2 order by "
                                      "dm"))) {
            Fail(w.qryRjzKjkm->ErrorText());
        }
        w.FillRjzKjkmList();
        for (int i = 0; i < w.lstKjdm->count(); ++i) {
            if (BookText::KmEntryCode(w.lstKjdm->item(i)->text(), w.RjzKjdmPadLen) == bank) {
                w.lstKjdm->setCurrentRow(i);
            }
        }
        w.lstKjdmClick();
        int item = -1;
        for (int i = 0; i < w.chkLstFzdm->count(); ++i) {
            if (RjzLedger::FzEntryId(w.chkLstFzdm->item(i)->text()) == bankItem) {
                item = i;
            }
        }
        if (w.RjzCurKjdm != bank || item < 0) {
            Fail(QStringLiteral("run \"prepare\" first"));
        }
        w.chkLstFzdm->setCurrentRow(item);
        w.show();
        app.processEvents();
        for (int i = 0; i < runs; ++i) {
            rj.Time(w, [&w] { w.chkLstFzdmClick(); });
            rjRows = w.qryRjzLedger ? w.qryRjzLedger->RecordCount() : 0;
            rjGrid = w.StringGrid1->RowCount() - 1;
        }
        TestSupport::SaveScreenshot(&w, QStringLiteral("bench-journal"));
    }

    std::printf("general ledger of %s, %d rows (grid %d rows), medians of %d runs:\n",
                qPrintable(code), zzRows, zzGrid, runs);
    zz.Print();
    std::printf("  totals only switched on, painted        %8.1f ms (no query)\n",
                Median(zzTotals));
    std::printf("journal of %s item %s, %d rows (grid %d rows), medians of %d runs:\n",
                qPrintable(bank), qPrintable(bankItem), rjRows, rjGrid, runs);
    rj.Print();
    DbDetail::DropIdle();
    return 0;
}
