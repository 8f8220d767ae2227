// The voucher list 凭证一览表 on skewed books of 1,000,000 voucher lines (SkewedBooks.h, written
// by "bench_detail_ledger setup <folder> <blank cwWrk.mdb>"), in the window on the offscreen
// platform:
//
//   year   查询 for months 0 to 12 (every line of the year): the time of the click and the memory
//          it takes at its peak above what the process held before, next to the raw size of the
//          rows (8 bytes a number, the UTF-8 bytes of a text); run first, in a fresh process; and
//          the hand-written read below for the year
//   month  查询 for one month (about 80,000 lines): the whole click (the list query, the totals,
//          the result page painted), the list query alone, and a hand-written read of the same
//          lines with the same names (the account's full name, the item's and the counter-party's)
//          on a plain SQLite connection, each value read once
//   sort   a click on a title of the month's list (凭证号 twice, 摘要, 借方金额), painted
//   zy     查询 for a text in the summary over the whole year
//
// Usage:
//   bench_voucher_list <folder> [runs] [month]   prints the medians (default 5 runs, month 6)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "bench/BenchTiming.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/voucherlist/MyScPz1.h"
#include "books/voucherlist/ScPz1Core.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFunctions.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;

// Resident memory now ("VmRSS:") or at its peak ("VmHWM:"), in MiB.
double MemoryMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ')[0].toDouble() /
                   1024.0;
        }
    }
    return 0;
}

// Lets the peak start again from the memory held now.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

qint64 RawSize(const DbQuery& q) {
    qint64 raw = 0;
    for (int r = 1; r <= q.RecordCount(); ++r) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            const QVariant v = q.ValueAt(r, c);
            raw += v.typeId() == QMetaType::QString ? v.toString().toUtf8().size() : 8;
        }
    }
    return raw;
}

// The same lines with the same names, written by hand for these books (code rule 4-3-3): the
// full name from the accounts of the leaf's first 4, 7 and 10 characters.
const char kHandSql[] = R"SQL(
WITH names AS (
  SELECT l.dm, trim(ifnull(a.mc, '') || ifnull('  ' || b.mc, '') || ifnull('  ' || c.mc, '')) AS mc
  FROM kjkmGL l
  LEFT JOIN kjkmGL a ON a.jc = 1 AND a.dm = substr(l.dm, 1, 4)
  LEFT JOIN kjkmGL b ON b.jc = 2 AND length(l.dm) >= 7 AND b.dm = substr(l.dm, 1, 7)
  LEFT JOIN kjkmGL c ON c.jc = 3 AND length(l.dm) = 10 AND c.dm = l.dm
  WHERE l.mj = 1)
SELECT p.id, p.year, p.month, p.day, p.pzh, p.XhinPzh, p.fjs, p.zy, p.kjdm, p.kjsx, p.fzdm1,
       p.fzdm2, p.fzsx, p.qtxx1, p.qtxx2, p.jfSL, p.jfDJ, p.jfJE, p.dfSL, p.dfDJ, p.dfJE,
       iif(p.IsAuto, '是', '否'), iif(p.IsCheck, '是', '否'), iif(p.IsJZ, '是', '否'),
       p.zdRen, p.shRen, p.jzRen, p.zgRen, p.bz, n.mc AS kjkmMc, f1.mc AS fzkmmc1,
       f1.flMC AS fzkmFLMC, f2.mc AS fzkmmc2
FROM pzGL p
LEFT JOIN names n ON n.dm = p.kjdm
LEFT JOIN fzkmGL f1 ON f1.id = p.fzdm1
LEFT JOIN fzkmGL f2 ON f2.id = p.fzdm2
WHERE p.year = ?1 AND p.month >= ?2 AND p.month <= ?3
ORDER BY p.year, p.month, p.pzh, p.XhinPzh, p.id
)SQL";

double HandRead(const QString& path, int month1, int month2, int* rows) {
    static DbFunctions::ParamValues values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        Fail(QStringLiteral("cannot open %1").arg(path));
    }
    QString why;
    if (!DbFunctions::Register(db, &values, &why)) {
        Fail(why);
    }
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kHandSql, -1, &stmt, nullptr) != SQLITE_OK) {
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_bind_int(stmt, 1, kYear);
    sqlite3_bind_int(stmt, 2, month1);
    sqlite3_bind_int(stmt, 3, month2);
    *rows = 0;
    const int columns = sqlite3_column_count(stmt);
    double sum = 0;
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                bytes += sqlite3_column_bytes(stmt, c);
            } else {
                sum += sqlite3_column_double(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    const double spent = Ms(start);
    sqlite3_close(db);
    if (sum == -1 && bytes == -1) {
        std::printf("-");  // keeps the reads
    }
    return spent;
}

// The window on the bench's set, its grid shown on the result page.
void Prepare(TfrmScPz1& w, const QString& db) {
    w.cmbZT->addItem(QStringLiteral("bench"));
    w.cmbZT->setCurrentIndex(0);
    w.SetInfo.dbFile = db;
    w.SetInfo.ztName = QStringLiteral("bench");
    w.edtY1->setText(QString::number(kYear));
    w.show();
    QApplication::processEvents();
}

// One 查询 with the months and summary text given: the time of the click, the result painted.
double Query(TfrmScPz1& w, int m1, int m2, const QString& zy = QString()) {
    w.edtM1->setText(QString::number(m1));
    w.edtM2->setText(QString::number(m2));
    w.edtZY->setText(zy);
    const auto start = std::chrono::steady_clock::now();
    w.btnQueryClick();
    w.repaint();
    return Ms(start);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_voucher_list <folder> [runs] [month]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    const QString db = QStringLiteral("cw1.mdb");
    if (!QFile::exists(SysDataDir + db)) {
        Fail(QStringLiteral("%1 is missing: run bench_detail_ledger setup first").arg(db));
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const int month = args.size() > 3 ? args[3].toInt() : 6;

    MessageRecorder messages;  // the bench's data folder has no cwSys.mdb for the chooser
    TfrmScPz1 w;
    Prepare(w, db);

    // ---- the whole year, first: its memory above what the process holds now ----
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    const double yearClick = Query(w, 0, 12);
    const double peak = MemoryMiB("VmHWM:") - before;
    const int yearLines = w.qryPzList->RecordCount();
    const double raw = static_cast<double>(RawSize(*w.qryPzList)) / 1048576.0;
    std::printf("year %d, months 0 to 12: %d lines\n", kYear, yearLines);
    std::printf("  click: query, totals, page painted      %8.1f ms\n", yearClick);
    std::printf("  memory at the peak above the start      %8.1f MiB\n", peak);
    std::printf("  raw size of the rows                    %8.1f MiB  (peak / raw %.2f)\n", raw,
                raw > 0 ? peak / raw : 0.0);
    int handYear = 0;
    std::printf("  hand-written read, same rows and names  %8.1f ms\n",
                HandRead(SysDataDir + db, 0, 12, &handYear));
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-voucher-list-year"));

    // ---- one month ----
    std::vector<double> click, alone, hand;
    int lines = 0, handLines = 0;
    for (int i = 0; i < runs; ++i) {
        click.push_back(Query(w, month, month));
        lines = w.qryPzList->RecordCount();
        ScPz1::Conditions c = w.TypedConditions();
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, QStringLiteral("0"));
        std::unique_ptr<DbQuery> list;
        const auto start = std::chrono::steady_clock::now();
        if (!q || !OpenQuery(list, db, q->sql, q->params)) {
            Fail(list ? list->ErrorText() : QStringLiteral("no statement"));
        }
        alone.push_back(Ms(start));
        hand.push_back(HandRead(SysDataDir + db, month, month, &handLines));
    }
    std::printf("month %d: %d lines (hand-written read %d), medians of %d runs:\n", month, lines,
                handLines, runs);
    std::printf("  click: query, totals, page painted      %8.1f ms\n", Median(click));
    std::printf("  list query alone (rows into memory)     %8.1f ms\n", Median(alone));
    std::printf("  hand-written read, same rows and names  %8.1f ms  (click / hand %.2f)\n",
                Median(hand), Median(click) / Median(hand));
    TestSupport::SaveScreenshot(&w, QStringLiteral("bench-voucher-list-month"));

    // ---- title clicks on the month ----
    const struct {
        const char* what;
        int col;
    } titles[] = {{"凭证号 (ascending)", 3},
                  {"凭证号 again (descending)", 3},
                  {"摘要 (texts)", 5},
                  {"借方金额", ScPz1::kColJfje}};
    std::printf("title clicks on the month's %d lines, medians of %d runs:\n", lines, runs);
    for (const auto& t : titles) {
        std::vector<double> spent;
        for (int i = 0; i < runs; ++i) {
            Query(w, month, month);
            if (t.col == 3 && std::strstr(t.what, "again") != nullptr) {
                w.DBGrid1TitleClick(t.col);
            }
            const auto start = std::chrono::steady_clock::now();
            w.DBGrid1TitleClick(t.col);
            w.DBGrid1->repaint();
            spent.push_back(Ms(start));
        }
        std::printf("  %-26s %8.1f ms\n", t.what, Median(spent));
    }

    // ---- a summary text over the year ----
    std::vector<double> zy;
    for (int i = 0; i < runs; ++i) {
        zy.push_back(Query(w, 0, 12, QStringLiteral("现金")));
    }
    std::printf("summary containing 现金 over the year: %d lines, click %8.1f ms\n",
                w.qryPzList->RecordCount(), Median(zy));
    w.close();
    DbDetail::DropIdle();
    return 0;
}
