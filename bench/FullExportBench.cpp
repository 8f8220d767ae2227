// The full-set export on the skewed books of the ledger benchmarks (SkewedBooks.h, written by
// "bench_detail_ledger setup"): one set, the year 2024, months 1 to 12, mode 4.
//
//   run <books folder> <out folder> <books>   the run (RunFullExport) of the books named, a
//                                             comma-separated list of pz, zz, mx1, mx2, rjz (or
//                                             "all"); prints each book's seconds, sheets and
//                                             size, and the process's peak resident memory
//   stages <books folder> <out folder> <books> as run, and at the start of the set (before its
//                                             item list), of each book and at the end prints the
//                                             peak and current resident memory, the heap in use
//                                             (malloc), SQLite's heap and its peak since the
//                                             stage before, to tell which stage raises the peak
//   pzbare <books folder> <out folder>        the voucher workbook's cells written by a bare
//                                             libxlsxwriter loop (constant-memory mode) from the
//                                             same query: the same blocks, texts, numbers,
//                                             formats, borders and row heights
// Each in a process of its own, so that each peak memory is its own.  The output folder should
// be empty (the run refuses old workbooks).

#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <xlsxwriter.h>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbRowReader.h"
#include "core/db/SqliteHeap.h"
#include "exchange/fullexport/FullExportRun.h"

namespace {

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

double StatusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
        }
    }
    return 0;
}

// SQLite's heap now and its peak since the last call, which resets the peak.
std::pair<std::int64_t, std::int64_t> SqliteNowAndPeak() {
    std::int64_t now = 0;
    std::int64_t peak = 0;
    DbDetail::SqliteHeapStatus(&now, &peak, true);
    return {now, peak};
}

// What the process holds at the start of a stage, and SQLite's peak over the stage before.
void PrintStage(const QString& stage) {
    const struct mallinfo2 heap = mallinfo2();
    const auto [sqliteNow, sqlitePeak] = SqliteNowAndPeak();
    std::printf(
        "stage %-20s peak %5.1f MiB, resident %5.1f (anonymous %5.1f, file %5.1f), "
        "heap in use %5.1f of %5.1f MiB, SQLite %4.1f, peak %4.1f MiB\n",
        qPrintable(stage), StatusMiB("VmHWM:"), StatusMiB("VmRSS:"), StatusMiB("RssAnon:"),
        StatusMiB("RssFile:"), static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0,
        static_cast<double>(heap.arena + heap.hblkhd) / 1048576.0,
        static_cast<double>(sqliteNow) / 1048576.0, static_cast<double>(sqlitePeak) / 1048576.0);
    std::fflush(stdout);
}

class QuietSink : public FullExport::FullExportSink {
public:
    explicit QuietSink(bool stages) : stages_(stages) {}
    void Label(int which, const QString& text) override {
        if (stages_ && (which == 1 || (which == 2 && text != last_))) {
            PrintStage(which == 1 ? QStringLiteral("set ") + text : text);
            if (which == 2) {
                last_ = text;
            }
        }
    }

private:
    bool stages_;
    QString last_;
};

int Run(const QString& books, const QString& out, const QString& which, bool stages) {
    SysDataDir = QDir(books).absolutePath() + u'/';
    FullExport::FullExportRequest r;
    r.sets = {
        {1, QStringLiteral("基准账套"), QStringLiteral("cw1.mdb"), QStringLiteral("基准公司")}};
    r.year = 2024;
    r.month1 = 1;
    r.month2 = 12;
    r.mode = 4;
    r.folder = QDir(out).absolutePath() + u'/';
    r.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    const QStringList names = which.split(u',');
    const bool all = names.contains(QStringLiteral("all"));
    r.pz = all || names.contains(QStringLiteral("pz"));
    r.zz = all || names.contains(QStringLiteral("zz"));
    r.mx1 = all || names.contains(QStringLiteral("mx1"));
    r.mx2 = all || names.contains(QStringLiteral("mx2"));
    r.rjz = all || names.contains(QStringLiteral("rjz"));
    SetMessageAutoAnswerer([](const Message& m) -> std::optional<MsgAnswer> {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return MsgAnswer::Ok;
    });
    QuietSink sink(stages);
    const auto start = std::chrono::steady_clock::now();
    const FullExport::FullExportResult result = FullExport::RunFullExport(r, sink);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const FullExport::WrittenBook& b : result.written) {
        std::printf("%-24s %8.2f s %7d sheets %10.1f MiB\n", qPrintable(b.book), b.seconds,
                    b.sheets, b.bytes / 1048576.0);
    }
    for (const FullExport::NotWritten& n : result.notWritten) {
        std::printf("not written: %s %s\n", qPrintable(n.book), qPrintable(n.reason));
    }
    if (stages) {
        PrintStage(QStringLiteral("end"));
    }
    std::printf("run %.2f s, peak memory %.1f MiB\n", seconds, PeakMiB());
    return result.notWritten.empty() ? 0 : 1;
}

int PzBare(const QString& books, const QString& out) {
    SysDataDir = QDir(books).absolutePath() + u'/';
    const auto start = std::chrono::steady_clock::now();
    const QByteArray path = QDir(out).filePath(QStringLiteral("bare_凭证.xlsx")).toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "凭证");
    auto fmt = [&](bool bold, int size, int align, const char* num, bool border, bool wrap) {
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, "宋体");
        format_set_font_size(f, size);
        if (bold) {
            format_set_bold(f);
        }
        if (align) {
            format_set_align(f, static_cast<uint8_t>(align));
        }
        if (num) {
            format_set_num_format(f, num);
        }
        if (border) {
            format_set_border(f, LXW_BORDER_THIN);
        }
        if (wrap) {
            format_set_text_wrap(f);
        }
        return f;
    };
    lxw_format* title = fmt(true, 16, 0, nullptr, false, false);
    lxw_format* plain = fmt(false, 9, 0, nullptr, false, false);
    lxw_format* right = fmt(false, 9, LXW_ALIGN_RIGHT, nullptr, false, false);
    lxw_format* head = fmt(false, 9, LXW_ALIGN_CENTER, nullptr, true, false);
    lxw_format* wrapB = fmt(false, 9, 0, nullptr, true, true);
    lxw_format* center = fmt(false, 9, LXW_ALIGN_CENTER, nullptr, true, false);
    lxw_format* amount = fmt(false, 9, 0, "#,##0.00", true, false);
    lxw_format* box = fmt(false, 9, 0, nullptr, true, false);
    const int L = 5;
    struct Line {
        std::string zy, kjdm, kjkmmc, fz;
        double jf, df;
    };
    std::vector<Line> lines;
    int year = 0, month = 0, day = 0;
    qint64 pzh = -1;
    std::string signers[4];
    int n = 0;
    int total = 0;
    int sheets = 1;
    constexpr int kBlocksPerSheet = 2051;
    auto flush = [&] {
        if (lines.empty()) {
            return;
        }
        const int blocks = std::max<int>(1, (static_cast<int>(lines.size()) + L - 1) / L);
        double jf = 0, df = 0;
        for (const Line& l : lines) {
            jf += l.jf;
            df += l.df;
        }
        for (int b = 0; b < blocks; ++b, ++n, ++total) {
            if (n == kBlocksPerSheet) {
                // past a sheet's page breaks, on a further sheet, as the export does
                ++sheets;
                ws = workbook_add_worksheet(wb, ("凭证(" + std::to_string(sheets) + ")").c_str());
                n = 0;
            }
            // row by row, as the constant-memory mode takes them
            const int R = 14 * n;  // 0-based
            const bool last = b == blocks - 1;
            const int signersRow = R + 5 + L + (last ? 1 : 0);
            for (int row = R; row <= R + 12; ++row) {
                worksheet_set_row(ws, static_cast<lxw_row_t>(row), 24, nullptr);
                const int k = row - R;
                if (k == 1) {
                    worksheet_write_string(ws, row, 3, "记  账  凭  证", title);
                } else if (k == 2) {
                    const std::string no = "凭证号：" + std::to_string(pzh) + "(" +
                                           std::to_string(b + 1) + "/" + std::to_string(blocks) +
                                           ")";
                    worksheet_write_string(ws, row, 7, no.c_str(), right);
                } else if (k == 3) {
                    worksheet_write_string(ws, row, 1, "单位名称：基准公司", plain);
                    const std::string date = std::to_string(year) + "年" + std::to_string(month) +
                                             "月" + std::to_string(day) + "日";
                    worksheet_write_string(ws, row, 3, date.c_str(), plain);
                    worksheet_write_string(ws, row, 7, "附件数：0", right);
                } else if (k == 4) {
                    const char* heads[] = {"摘要",       "科目代码", "科目名称", "辅助科目",
                                           "数量或外币", "借方金额", "贷方金额"};
                    for (int c = 0; c < 7; ++c) {
                        worksheet_write_string(ws, row, 1 + c, heads[c], head);
                    }
                } else if (k >= 5 && k < 5 + L) {
                    const size_t i = static_cast<size_t>(b * L + k - 5);
                    if (i < lines.size()) {
                        worksheet_write_string(ws, row, 1, lines[i].zy.c_str(), wrapB);
                        worksheet_write_string(ws, row, 2, lines[i].kjdm.c_str(), center);
                        worksheet_write_string(ws, row, 3, lines[i].kjkmmc.c_str(), wrapB);
                        worksheet_write_string(ws, row, 4, lines[i].fz.c_str(), wrapB);
                        worksheet_write_blank(ws, row, 5, box);
                        if (lines[i].jf != 0) {
                            worksheet_write_number(ws, row, 6, lines[i].jf, amount);
                        } else {
                            worksheet_write_blank(ws, row, 6, box);
                        }
                        if (lines[i].df != 0) {
                            worksheet_write_number(ws, row, 7, lines[i].df, amount);
                        } else {
                            worksheet_write_blank(ws, row, 7, box);
                        }
                    } else {
                        for (int c = 1; c <= 7; ++c) {
                            worksheet_write_blank(ws, row, static_cast<lxw_col_t>(c), box);
                        }
                    }
                } else if (last && row == signersRow - 1) {
                    worksheet_write_string(ws, row, 1, "  合        计", box);
                    for (int c = 2; c <= 5; ++c) {
                        worksheet_write_blank(ws, row, static_cast<lxw_col_t>(c), box);
                    }
                    worksheet_write_number(ws, row, 6, jf, amount);
                    worksheet_write_number(ws, row, 7, df, amount);
                } else if (row == signersRow) {
                    worksheet_write_string(ws, row, 1, ("主管：" + signers[0]).c_str(), plain);
                    worksheet_write_string(
                        ws, row, 3, ("记账：" + signers[1] + "审核：" + signers[2]).c_str(), plain);
                    worksheet_write_string(ws, row, 7, ("制单：" + signers[3]).c_str(), right);
                }
            }
        }
        lines.clear();
    };
    QString error;
    const bool ok = ReadRows(
        QStringLiteral("cw1.mdb"),
        QStringLiteral("SELECT year, month, day, pzh, fjs, zgRen, jzRen, shRen, zdRen, zy, kjdm, "
                       "kjkmmc, fzkmmc1, jfsl, dfsl, jfje, dfje FROM A4 WHERE (year = ?) AND "
                       "(month >= ?) AND (month <= ?) ORDER BY year, month, pzh, XhInPzh, id"),
        {QStringLiteral("0"), QStringLiteral("z"), 2024, 2024, 1, 12}, [](const DbRow&) {},
        [&](const DbRow& r) {
            const int m = static_cast<int>(r.Int(1));
            const qint64 p = r.Int(3);
            if (m != month || p != pzh) {
                flush();
                year = static_cast<int>(r.Int(0));
                month = m;
                pzh = p;
                day = static_cast<int>(r.Int(2));
                for (int i = 0; i < 4; ++i) {
                    signers[i] = std::string(r.Utf8(5 + i));
                }
            }
            lines.push_back({std::string(r.Utf8(9)), std::string(r.Utf8(10)),
                             std::string(r.Utf8(11)), std::string(r.Utf8(12)), r.Double(15),
                             r.Double(16)});
        },
        &error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    flush();
    workbook_close(wb);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "bare voucher loop %8.2f s %7d blocks %4d sheets %10.1f MiB, peak memory %.1f MiB\n",
        seconds, total, sheets, QFileInfo(QString::fromUtf8(path)).size() / 1048576.0, PeakMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 &&
        (args[1] == QLatin1String("run") || args[1] == QLatin1String("stages"))) {
        return Run(args[2], args[3], args[4], args[1] == QLatin1String("stages"));
    }
    if (args.size() >= 4 && args[1] == QLatin1String("pzbare")) {
        return PzBare(args[2], args[3]);
    }
    std::fprintf(stderr,
                 "usage: bench_full_export run|stages <books folder> <out folder> "
                 "<pz,zz,mx1,mx2,rjz|all>\n"
                 "       bench_full_export pzbare <books folder> <out folder>\n");
    return 2;
}
