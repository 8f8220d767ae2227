// The voucher import from a workbook (ImportPzFromXls) against saving the same vouchers through
// the voucher store directly in one transaction (WriteVoucherBatch, the row writer of voucher
// saves): 25,000 vouchers of four lines, items on a third of the lines (a few of them new to
// the set), months 1 to 12 of 2024, into an empty copy of the chart and items of the skewed
// books (SkewedBooks.h, 100,000 lines; their vouchers and balances removed).  Each step runs as
// a process of its own so that each peak memory (VmHWM) is its own.
//
//   setup  <blank cwWrk.mdb> <folder> [vouchers]   writes chart.mdb, vouchers.xlsx and, with
//          soffice installed, rows65535.xls (65,535 rows: names and 65,534 lines) saved by
//          LibreOffice from rows65535.xlsx
//   import <folder> [workbook]    imports vouchers.xlsx (or the workbook named) into a fresh copy
//          of chart.mdb: seconds, vouchers, lines, peak memory
//   store  <folder> [vouchers]    the same vouchers, made in memory, through WriteVoucherBatch
//          into a fresh copy of chart.mdb: seconds, peak memory

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/voucherimport/PzXlsImport.h"
#include "vouchers/document/VoucherStore.h"

using BenchTiming::Clock;
using BenchTiming::Fail;
using BenchTiming::Ms;

namespace {

// Returns one figure of /proc/self/status in MiB, or 0 where that file cannot be read or has no
// such line. The key must include its colon, because what follows it is parsed as the number.
double MemoryMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            // For a line such as "VmHWM:   20480 kB", cutting the key and trimming leaves "20480
            // kB"; the first word divided by 1024 gives 20 MiB.
            return line.mid(static_cast<int>(qstrlen(key)))
                       .trimmed()
                       .split(' ')
                       .first()
                       .toDouble() /
                   1024.0;
        }
    }
    return 0;
}

// What MakeLines draws accounts and item names from. ReadChart makes sure that plain and kept are
// not empty; items may lack a kind.
struct Chart {
    QStringList plain;                          // leaves without attribute
    std::vector<std::pair<QString, int>> kept;  // leaves kept by item: code, attribute
    QHash<int, QStringList> items;              // item names by kind
};

// Both reads are sorted, so the same chart.mdb gives the same lists in the same order in each
// process. Setup and Store depend on this to generate identical vouchers separately.
Chart ReadChart(const QString& db) {
    Chart chart;
    DbQuery km;
    if (!km.Open(db, QStringLiteral("SELECT dm, sx FROM kjkmGL WHERE mj <> 0 ORDER BY dm"))) {
        Fail(km.ErrorText());
    }
    for (km.First(); !km.Eof(); km.Next()) {
        const int sx = km.AsInt(QStringLiteral("sx"));
        const QString dm = km.AsString(QStringLiteral("dm"));
        // Accounts with sx above 7 go into neither list, so no generated line uses them.
        if (sx == 0) {
            chart.plain << dm;
        } else if (sx <= 7) {
            chart.kept.emplace_back(dm, sx);
        }
    }
    DbQuery fz;
    if (!fz.Open(db, QStringLiteral("SELECT bh, mc FROM fzkmGL ORDER BY ID"))) {
        Fail(fz.ErrorText());
    }
    for (fz.First(); !fz.Eof(); fz.Next()) {
        chart.items[fz.AsInt(QStringLiteral("bh"))] << fz.AsString(QStringLiteral("mc"));
    }
    // MakeLines takes remainders by the sizes of both lists, so an empty one would mean a division
    // by zero.
    if (chart.plain.isEmpty() || chart.kept.empty()) {
        Fail(QStringLiteral("the chart has no leaves"));
    }
    return chart;
}

// One voucher line as the workbook holds it.
struct GenLine {
    int month = 1, day = 1, pzh = 1;
    QString zy, kjdm, item;
    // Not written to the workbook, which carries just the code and the item name; Store uses it to
    // fill the row and to find the item's kind.
    int kjsx = 0;
    double jf = 0, df = 0;
};

// Vouchers of four lines; line i of voucher v carries an item when (4v + i) % 3 == 0; every
// 97th such line names an item the set lacks.
std::vector<GenLine> MakeLines(const Chart& chart, int vouchers) {
    std::vector<GenLine> lines;
    lines.reserve(static_cast<size_t>(vouchers) * 4);
    // Rounded up so that v / perMonth stays below 12. With 25,000 vouchers it is 2,084: months 1
    // to 11 take 22,924 of them and month 12 the remaining 2,076.
    const int perMonth = (vouchers + 11) / 12;
    int itemLine = 0;
    for (int v = 0; v < vouchers; ++v) {
        const int month = v / perMonth + 1;
        // Numbers start again at 1 in each month, so month and number together identify a voucher.
        const int pzh = v % perMonth + 1;
        const double amount = 100 + (v % 997) * 1.25;
        for (int i = 0; i < 4; ++i) {
            GenLine line;
            line.month = month;
            // Stays within 1 to 28, so the date exists in February too.
            line.day = pzh % 28 + 1;
            line.pzh = pzh;
            line.zy = QStringLiteral("业务%1").arg(v % 50);
            if ((4 * v + i) % 3 == 0) {
                // itemLine counts the lines with an item, not all lines, so the accounts kept by
                // item are taken in turn without gaps.
                const auto& [dm, sx] =
                    chart.kept[static_cast<size_t>(itemLine) % chart.kept.size()];
                line.kjdm = dm;
                line.kjsx = sx;
                // value() returns an empty list for a kind without items, and the line then gets a
                // new name instead of a remainder by zero.
                const QStringList& names = chart.items.value(KjsxToFzBh(sx));
                line.item = (itemLine % 97 == 0 || names.isEmpty())
                                ? QStringLiteral("新户%1").arg(itemLine % 500)
                                : names.at(itemLine % names.size());
                ++itemLine;
            } else {
                line.kjdm = chart.plain.at((v * 4 + i) % chart.plain.size());
            }
            (i < 2 ? line.jf : line.df) = amount;
            lines.push_back(line);
        }
    }
    return lines;
}

// Writes the first `count` lines, or fewer if there are not that many. The titles come from
// PzXlsColumnNames while the data goes to fixed column numbers, so a change in the order of those
// names must be followed here.
void WriteWorkbook(const QString& path, const std::vector<GenLine>& lines, size_t count) {
    Xlsx::NewWorkbook book;
    QString error;
    if (!book.StreamTo(path, &error)) {
        Fail(error);
    }
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("凭证"));
    const QStringList& names = PzXlsColumnNames();
    for (qsizetype c = 0; c < names.size(); ++c) {
        sheet.SetText(1, static_cast<int>(c) + 1, names[c]);
    }
    for (size_t r = 0; r < count && r < lines.size(); ++r) {
        const GenLine& l = lines[r];
        const int row = static_cast<int>(r) + 2;
        sheet.SetNumber(row, 1, 2024);
        sheet.SetNumber(row, 2, l.month);
        sheet.SetNumber(row, 3, l.day);
        sheet.SetNumber(row, 4, l.pzh);
        // Column 5 holds the same 1 that Store puts in fjs; the two must stay equal for the runs
        // to compare.
        sheet.SetNumber(row, 5, 1);
        sheet.SetText(row, 6, l.zy);
        sheet.SetText(row, 7, l.kjdm);
        // An absent item and a zero amount leave their cells unwritten, so a line has either
        // column 11 or column 14 filled, not both.
        if (!l.item.isEmpty()) {
            sheet.SetText(row, 8, l.item);
        }
        if (l.jf != 0) {
            sheet.SetNumber(row, 11, l.jf);
        }
        if (l.df != 0) {
            sheet.SetNumber(row, 14, l.df);
        }
        sheet.SetText(row, 15, QStringLiteral("张三"));
        // Rows are written in ascending order and not touched again, so those before the current
        // one can be let go. This keeps the memory of a long sheet from growing with its rows.
        if (row % 1000 == 0) {
            sheet.ReleaseRowsBefore(row);
        }
    }
    if (!book.Save(path, &error)) {
        Fail(error);
    }
}

// Gives each run its own copy of the chart that Setup wrote and leaves chart.mdb unchanged, so
// that repeated runs start from the same books. The old copy is removed first because QFile::copy
// does not overwrite.
QString FreshCopy(const QString& folder, const QString& name) {
    const QString db = QDir(folder).filePath(name);
    QFile::remove(db);
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("chart.mdb")), db)) {
        Fail(QStringLiteral("cannot copy chart.mdb"));
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    return db;
}

// Year 2024 and months 1 to 12 span all the dates MakeLines and WriteWorkbook produce, so no line
// of the workbook lies outside the period.
XlsImportContext Context() {
    XlsImportContext context;
    context.kjdmLen = KjdmLenOfRule(QStringLiteral("433"));
    context.beginYear = 2024;
    context.beginMonth = 1;
    context.year = 2024;
    context.month1 = 1;
    context.month2 = 12;
    return context;
}

// Prepares the input of the two other modes and has to run before them. The chart must be filled,
// emptied of vouchers and closed before ReadChart reads it through the database layer, as the
// lines are made from its accounts and items.
int Setup(const QString& blank, const QString& folder, int vouchers) {
    QDir().mkpath(folder);
    const QString chartDb = QDir(folder).filePath(QStringLiteral("chart.mdb"));
    QFile::remove(chartDb);
    if (!QFile::copy(blank, chartDb)) {
        Fail(QStringLiteral("cannot copy ") + blank);
    }
    QFile::setPermissions(chartDb, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open(chartDb.toUtf8().constData(), &db) != SQLITE_OK) {
        Fail(QStringLiteral("cannot open chart.mdb"));
    }
    SkewedBooks::Options options;
    options.lines = 100000;
    SkewedBooks::Summary summary;
    std::string error;
    // The chain stops at the first step that fails, with its message left in `error`. VACUUM comes
    // last so that the file gives up the pages the deletes freed; otherwise each later copy would
    // carry them along.
    if (!SkewedBooks::Fill(db, options, &summary, &error) ||
        !SkewedBooks::detail::Run(db, "DELETE FROM pzGL; DELETE FROM yeGL; DELETE FROM pzYjGL",
                                  &error) ||
        !SkewedBooks::detail::Run(db, "VACUUM", &error)) {
        Fail(QString::fromStdString(error));
    }
    sqlite3_close(db);
    const std::vector<GenLine> lines = MakeLines(ReadChart(chartDb), vouchers);
    const auto start = Clock::now();
    WriteWorkbook(QDir(folder).filePath(QStringLiteral("vouchers.xlsx")), lines, lines.size());
    std::printf("setup: %zu lines written to vouchers.xlsx in %.0f ms\n", lines.size(), Ms(start));
    // A 65,535-row sheet, saved by LibreOffice as .xls (the most rows an .xls sheet holds).
    const QString rows = QDir(folder).filePath(QStringLiteral("rows65535.xlsx"));
    // 65,534 / 4 + 1 is 16,384 vouchers, which make 65,536 lines; the count cuts them to the
    // 65,534 that fit under the row of names.
    WriteWorkbook(rows, MakeLines(ReadChart(chartDb), 65534 / 4 + 1), 65534);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Still a success: vouchers.xlsx and chart.mdb, which the other modes need by default, are
    // already written.
    if (soffice.isEmpty()) {
        std::printf("setup: soffice not installed, no rows65535.xls\n");
        return 0;
    }
    QProcess p;
    // A profile folder of its own keeps the conversion apart from a LibreOffice the user may have
    // open, which could otherwise take over the call. The result keeps the base name, hence
    // rows65535.xls.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") +
                          QDir(folder).filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("xls"), QStringLiteral("--outdir"), folder, rows});
    // Waits up to ten minutes. A program that could not be started also ends up here, since
    // waitForFinished then returns false.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        Fail(QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    }
    std::printf("setup: rows65535.xls saved by LibreOffice\n");
    return 0;
}

// The clock covers RunPzXlsImport alone, not the copying of the chart. The peak is read before and
// after, because VmHWM counts from the start of the process and does not fall again.
int Import(const QString& folder, const QString& workbook) {
    const QString db = FreshCopy(folder, QStringLiteral("import.mdb"));
    XlsImportContext context = Context();
    const double before = MemoryMiB("VmHWM:");
    const auto start = Clock::now();
    const PzXlsOutcome outcome = RunPzXlsImport(workbook, db, context);
    const double ms = Ms(start);
    // A refused import ends with its message instead of printing a speed for work not done.
    if (!outcome.imported) {
        Fail(outcome.message);
    }
    std::printf(
        "import %s: %d vouchers, %d lines in %.0f ms (%.0f lines/s); peak memory %.0f MiB "
        "(%.0f MiB before); file %.1f MiB\n",
        qPrintable(QFileInfo(workbook).fileName()), outcome.vouchers, outcome.lines, ms,
        outcome.lines / ms * 1000, MemoryMiB("VmHWM:"), before,
        QFileInfo(workbook).size() / 1048576.0);
    return 0;
}

// Generates the vouchers again from the chart instead of reading the workbook, so the comparison
// with Import holds only if the voucher count is the one given to Setup. Lines and item IDs are
// ready before the clock starts; filling the batch and writing it are both timed.
int Store(const QString& folder, int vouchers) {
    const QString db = FreshCopy(folder, QStringLiteral("store.mdb"));
    const std::vector<GenLine> lines = MakeLines(ReadChart(db), vouchers);
    // The items as the import finds them; the missing ones go with the batch.
    QHash<QString, qint64> ids;
    DbQuery fz;
    if (!fz.Open(db, QStringLiteral("SELECT ID, bh, mc FROM fzkmGL"))) {
        Fail(fz.ErrorText());
    }
    for (fz.First(); !fz.Eof(); fz.Next()) {
        // The key joins kind and name with a line feed, so that kind 1 with name "1x" cannot be
        // mistaken for kind 11 with name "x".
        ids.insert(fz.AsString(QStringLiteral("bh")) + u'\n' + fz.AsString(QStringLiteral("mc")),
                   fz.AsInt64(QStringLiteral("ID")));
    }
    const auto start = Clock::now();
    VoucherBatchWrite batch;
    // Position in batch.items of each new item, so a name used by several lines is added to the
    // batch once.
    QHash<QString, int> added;
    for (const GenLine& l : lines) {
        VoucherBatchLine out;
        VoucherRowValues& v = out.values;
        v.year = 2024;
        v.month = l.month;
        v.day = l.day;
        v.pzh = l.pzh;
        v.fjs = 1;
        v.zy = l.zy;
        v.kjdm = l.kjdm;
        v.kjsx = l.kjsx;
        v.jfJE = l.jf;
        v.dfJE = l.df;
        v.preparer = QStringLiteral("张三");
        if (!l.item.isEmpty()) {
            const int bh = KjsxToFzBh(l.kjsx);
            const QString key = QString::number(bh) + u'\n' + l.item;
            // An item already in the set is referred to by its ID. A new one has no ID yet, so the
            // line carries its position in batch.items instead.
            if (ids.contains(key)) {
                v.fzdm1 = ids.value(key);
            } else {
                if (!added.contains(key)) {
                    // The position is the size before push_back, so the order of these two lines
                    // matters: the first new item gets 0.
                    added.insert(key, static_cast<int>(batch.items.size()));
                    batch.items.push_back({bh, l.item});
                }
                out.item = added.value(key);
            }
        }
        batch.lines.push_back(std::move(out));
    }
    int failed = -1;
    QString error;
    if (WriteVoucherBatch(db, batch, &failed, &error) != VoucherBatchResult::Written) {
        Fail(error);
    }
    const double ms = Ms(start);
    std::printf("store: %zu lines in %.0f ms (%.0f lines/s); peak memory %.0f MiB\n", lines.size(),
                ms, lines.size() / ms * 1000, MemoryMiB("VmHWM:"));
    return 0;
}

}  // namespace

// Picks the mode by the first argument; args[0] is the program, so a size of 4 means two arguments
// after "setup". An unknown mode or too few arguments print the usage and return 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("setup")) {
        return Setup(args[2], args[3], args.size() > 4 ? args[4].toInt() : 25000);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("import")) {
        // A workbook named on the command line is taken as a path of its own, not looked up in the
        // folder; rows65535.xls therefore has to be given with its folder.
        return Import(args[2], args.size() > 3
                                   ? args[3]
                                   : QDir(args[2]).filePath(QStringLiteral("vouchers.xlsx")));
    }
    if (args.size() >= 3 && args[1] == QLatin1String("store")) {
        return Store(args[2], args.size() > 3 ? args[3].toInt() : 25000);
    }
    std::fprintf(stderr,
                 "usage: bench_voucher_import setup <blank cwWrk.mdb> <folder> [vouchers]\n"
                 "       bench_voucher_import import <folder> [workbook]\n"
                 "       bench_voucher_import store <folder> [vouchers]\n");
    return 2;
}
