// Opening the detail ledger window's ledger of the busiest leaf account for the whole year: the
// whole click (query, rows into the grid, grid painted) in the window on the offscreen platform,
// broken down into the parts of that same click in the run of the median click (the window's own
// read of the ledger, the rest of the click's handler, the paint), so that the parts add up to
// it; then scrolling through the grid, which reads nothing from the database.
//
// The books (written by "setup"): the skewed books of every ledger benchmark (SkewedBooks.h),
// <lines> voucher lines (default 1,000,000) of 2024.  "setup" also writes <folder>/books.ini
// naming what the window benchmarks read: the busiest leaf (mxleaf), the busiest first-level
// account (first), the busiest journal leaf (bank) and its busiest item (bankitem).
//
// "setup-interleaved" writes the same books with the months of the year interleaved in storage
// (SkewedBooks.h, `interleaved`): the same lines, their row ids in another order.
//
// "setup-even" writes the simpler books this benchmark used first (kept so that figures taken on
// them still compare): two lines a voucher; the cash account 1001 carries 5 % of the lines, the
// bank leaf 1002001 8 %, ten customer leaves 1122001..010 a further 20 % between them, and the
// rest goes evenly over 500 other leaves; every leaf has an opening row in January.  The busiest
// leaf is 1002001 (no books.ini: the defaults are these books' codes).
//
// Usage:
//   bench_detail_ledger setup <folder> <blank cwWrk.mdb> [lines]        writes <folder>/cw1.mdb
//   bench_detail_ledger setup-interleaved <folder> <blank cwWrk.mdb> [lines]   the same lines,
//                                   their months interleaved in storage
//   bench_detail_ledger setup-even <folder> <blank cwWrk.mdb> [lines]   the older books
//   bench_detail_ledger run <folder> [runs] [code]                      prints the medians
//                                   (default 5 runs, the leaf mxleaf of books.ini, else 1002001)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "bench/LedgerClicks.h"
#include "bench/SkewedBooks.h"
#include "tests/support/Screenshots.h"

#include "books/ledgers/MxLedgerCore.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookText.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
const char kBusiest[] = "1002001";

void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        Fail(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                          QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

void Fill(sqlite3* db, int lines) {
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* account = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) "
                             "VALUES (?, ?, 'km', 'tu', ?, ?, 0, 0, 0)",
                             -1, &account, nullptr),
          "prepare");
    auto add = [&](const QByteArray& code, const QByteArray& name, int level, bool leaf) {
        sqlite3_bind_text(account, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(account, 3, level);
        sqlite3_bind_int(account, 4, leaf ? 1 : 0);
        Check(db, sqlite3_step(account), "account");
        sqlite3_reset(account);
    };
    std::vector<QByteArray> leaves;
    add("1001", "库存现金", 1, true);
    leaves.push_back("1001");
    add("1002", "银行存款", 1, false);
    add("1002001", "工商银行", 2, true);
    leaves.push_back("1002001");
    add("1122", "应收账款", 1, false);
    for (int i = 1; i <= 10; ++i) {
        const QByteArray code = "1122" + QByteArray::number(i).rightJustified(3, '0');
        add(code, "客户" + QByteArray::number(i), 2, true);
        leaves.push_back(code);
    }
    for (int a = 0; a < 50; ++a) {
        const QByteArray l1 = QByteArray::number(5001 + a);
        add(l1, "科目" + QByteArray::number(a), 1, false);
        for (int b = 1; b <= 10; ++b) {
            const QByteArray code = l1 + QByteArray::number(b).rightJustified(3, '0');
            add(code, "明细" + QByteArray::number(b), 2, true);
            leaves.push_back(code);
        }
    }
    sqlite3_finalize(account);

    std::mt19937 rng(20240101);
    auto cents = [&](int max) {
        return std::uniform_int_distribution<int>(1, max * 100)(rng) / 100.0;
    };
    sqlite3_stmt* opening = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) "
                             "VALUES (?, 1, ?, 0, 0, 0, ?, ?)",
                             -1, &opening, nullptr),
          "prepare");
    for (const QByteArray& leaf : leaves) {
        const double je = cents(100000);
        sqlite3_bind_int(opening, 1, kYear);
        sqlite3_bind_text(opening, 2, leaf.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(opening, 3, je);
        sqlite3_bind_double(opening, 4, je);
        Check(db, sqlite3_step(opening), "opening");
        sqlite3_reset(opening);
    }
    sqlite3_finalize(opening);

    // A line's leaf: 5 % cash, 8 % bank, 20 % the customers, the rest evenly.
    auto pick = [&]() -> const QByteArray& {
        const int p = std::uniform_int_distribution<int>(0, 9999)(rng);
        if (p < 500) {
            return leaves[0];
        }
        if (p < 1300) {
            return leaves[1];
        }
        if (p < 3300) {
            return leaves[2 + std::uniform_int_distribution<int>(0, 9)(rng)];
        }
        return leaves[12 + std::uniform_int_distribution<size_t>(0, leaves.size() - 13)(rng)];
    };
    const char* summaries[] = {"提取现金",   "销售商品", "购入材料", "支付货款", "收到货款",
                               "报销差旅费", "支付工资", "计提折旧", "结转成本", "缴纳税费"};
    sqlite3_stmt* line = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                             "kjsx, fzdm1, fzdm2, fzsx, jfJE, dfJE, zdRen) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?, ?, 0, 0, 0, 0, ?, ?, '张三')",
                             -1, &line, nullptr),
          "prepare");
    const int vouchers = lines / 2;
    const int perMonth = std::max(1, vouchers / 12);
    for (int v = 0; v < vouchers; ++v) {
        const int month = std::min(12, 1 + v / perMonth);
        const int pzh = v - (month - 1) * perMonth + 1;
        const int day = std::min(28, 1 + pzh * 28 / (perMonth + 1));
        const char* zy = summaries[std::uniform_int_distribution<int>(0, 9)(rng)];
        const double amount = cents(20000);
        const QByteArray debit = pick();
        QByteArray credit = pick();
        while (credit == debit) {
            credit = pick();
        }
        for (int n = 1; n <= 2; ++n) {
            sqlite3_bind_int(line, 1, kYear);
            sqlite3_bind_int(line, 2, month);
            sqlite3_bind_int(line, 3, day);
            sqlite3_bind_int(line, 4, pzh);
            sqlite3_bind_int(line, 5, n);
            sqlite3_bind_text(line, 6, zy, -1, SQLITE_STATIC);
            const QByteArray& code = n == 1 ? debit : credit;
            sqlite3_bind_text(line, 7, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 8, n == 1 ? amount : 0.0);
            sqlite3_bind_double(line, 9, n == 1 ? 0.0 : amount);
            Check(db, sqlite3_step(line), "line");
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(line);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    Check(db, sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), "analyze");
}

QString FirstText(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), "prepare");
    sqlite3_bind_int(st, 1, kYear);
    QString text;
    if (sqlite3_step(st) == SQLITE_ROW) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return text;
}

// What the window benchmarks read on the skewed books, into <folder>/books.ini.
void WriteBooksIni(sqlite3* db, const QString& folder, const SkewedBooks::Summary& summary) {
    QSettings books(QDir(folder).filePath(QStringLiteral("books.ini")), QSettings::IniFormat);
    books.setValue(QStringLiteral("leaf"), QString::fromStdString(summary.leafNear2000));
    books.setValue(QStringLiteral("first"), QString::fromStdString(summary.busiestFirst));
    books.setValue(QStringLiteral("mxleaf"),
                   FirstText(db,
                             "select kjdm from pzGL where year = ? group by kjdm "
                             "order by count(*) desc, kjdm limit 1"));
    // The busiest journal leaf and, of the items the journal lists (户头, bh 1 or 2), its
    // busiest one.
    const QString bank = FirstText(db,
                                   "select p.kjdm from pzGL p join kjkmGL k on k.dm = p.kjdm "
                                   "where p.year = ? and k.sx = 2 group by p.kjdm "
                                   "order by count(*) desc, p.kjdm limit 1");
    books.setValue(QStringLiteral("bank"), bank);
    sqlite3_stmt* st = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "select p.fzdm1 from pzGL p join fzkmGL f on f.ID = p.fzdm1 "
                             "where p.year = ? and p.kjdm = ? and f.bh in (1, 2) "
                             "group by p.fzdm1 order by count(*) desc, p.fzdm1 limit 1",
                             -1, &st, nullptr),
          "prepare");
    sqlite3_bind_int(st, 1, kYear);
    const QByteArray bankUtf8 = bank.toUtf8();
    sqlite3_bind_text(st, 2, bankUtf8.constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        books.setValue(QStringLiteral("bankitem"), QString::number(sqlite3_column_int64(st, 0)));
    }
    sqlite3_finalize(st);
    books.sync();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool even = args.size() >= 4 && args[1] == QLatin1String("setup-even");
    const bool interleaved = args.size() >= 4 && args[1] == QLatin1String("setup-interleaved");
    if (args.size() >= 4 && (args[1] == QLatin1String("setup") || even || interleaved)) {
        const QString folder = args[2];
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("cw1.mdb"));
        QFile::remove(path);
        if (!QFile::copy(args[3], path)) {
            Fail(QStringLiteral("cannot copy %1").arg(args[3]));
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            Fail(path);
        }
        const int lines = args.size() > 4 ? args[4].toInt() : 1000000;
        const auto start = std::chrono::steady_clock::now();
        if (even) {
            Fill(db, lines);
        } else {
            SkewedBooks::Options options;
            options.lines = lines;
            options.year = kYear;
            options.interleaved = interleaved;
            SkewedBooks::Summary summary;
            std::string error;
            if (!SkewedBooks::Fill(db, options, &summary, &error)) {
                Fail(QString::fromStdString(error));
            }
            WriteBooksIni(db, folder, summary);
        }
        sqlite3_close(db);
        std::printf("%s: %d lines written in %.1f s\n", qPrintable(path), lines, Ms(start) / 1000);
        return 0;
    }
    if (args.size() < 3 || args[1] != QLatin1String("run")) {
        std::fprintf(stderr,
                     "usage: bench_detail_ledger setup|setup-even|setup-interleaved <folder> "
                     "<blank cwWrk.mdb> [lines]\n"
                     "       bench_detail_ledger run <folder> [runs] [code]\n");
        return 2;
    }
    SysDataDir = QDir(args[2]).absolutePath() + u'/';
    const int runs = args.size() > 3 ? args[3].toInt() : 5;
    const QString db = QStringLiteral("cw1.mdb");
    const QSettings books(QDir(args[2]).filePath(QStringLiteral("books.ini")),
                          QSettings::IniFormat);
    const QString code =
        args.size() > 4
            ? args[4]
            : books.value(QStringLiteral("mxleaf"), QString::fromLatin1(kBusiest)).toString();

    // The window: the click on the account entry, then the grid painted.
    TfrmScMxAndFz w;
    w.cmbZT->addItem(QStringLiteral("bench"));
    w.cmbZT->setCurrentIndex(0);
    w.SetInfo.dbFile = db;
    w.MxKjdmPadLen = 12;
    w.edtY1->setText(QString::number(kYear));
    if (!OpenQuery(w.qryMxKjkm, db, QStringLiteral("select * from kjkmEndALL order by dm"))) {
        Fail(w.qryMxKjkm->ErrorText());
    }
    QString name;
    for (w.qryMxKjkm->First(); !w.qryMxKjkm->Eof(); w.qryMxKjkm->Next()) {
        if (w.qryMxKjkm->AsString(QStringLiteral("dm")) == code) {
            name = w.qryMxKjkm->AsString(QStringLiteral("mc"));
        }
    }
    w.chkLstKjdm->addItem(BookText::KmEntry(code, name, 12));
    w.chkLstKjdm->setCurrentRow(0);
    w.show();
    app.processEvents();
    // Each click with its parts, on the same run.
    LedgerClicks clicks;
    std::vector<double> fill, scroll;
    for (int i = 0; i < runs; ++i) {
        clicks.Time(w, [&w] { w.chkLstKjdmClick(); });
        // Scrolling to the end and back, painting at each stop: no query runs.
        const DbQuery* before = w.qryMxLedger.get();
        const auto s = std::chrono::steady_clock::now();
        QScrollBar* bar = w.StringGrid1->verticalScrollBar();
        for (int step = 0; step <= 10; ++step) {
            bar->setValue(bar->maximum() * step / 10);
            w.StringGrid1->repaint();
        }
        scroll.push_back(Ms(s) / 11);
        if (w.qryMxLedger.get() != before) {
            Fail(QStringLiteral("the ledger was read again while scrolling"));
        }
        // For comparison: the texts of every row made at once.
        const auto f = std::chrono::steady_clock::now();
        auto cells = MxLedger::GridRows(*w.qryMxLedger, false, nullptr);
        fill.push_back(Ms(f));
    }
    const int rows = w.qryMxLedger ? w.qryMxLedger->RecordCount() : 0;
    w.StringGrid1->verticalScrollBar()->setValue(0);
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-detail-ledger"));
    std::printf("detail ledger of %s, %d rows (grid %d rows), medians of %d runs:\n",
                qPrintable(code), rows, w.StringGrid1->RowCount() - 1, runs);
    clicks.Print();
    std::printf("  beside the clicks, not a part of them:\n");
    std::printf("    texts of every row at once (not used) %8.1f ms\n", Median(fill));
    std::printf("    one scroll step painted (no query)    %8.2f ms\n", Median(scroll));
    DbDetail::DropIdle();
    return 0;
}
