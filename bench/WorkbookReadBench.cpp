// Reading and patching a large workbook: the peak memory (resident set) and the time of
//   make <folder>            writes <folder>/src/rows120k.xlsx (120,000 voucher lines: a date,
//                            a voucher number, a summary, an account code, two amounts) and has
//                            LibreOffice save it again as <folder>/rows120k.xlsx, the file the
//                            other modes read (soffice must be installed)
//   lines <folder> [count]   writes <folder>/lines.xlsx: a year of <count> voucher lines
//                            (1,000,000 when not given) in ten columns, as the voucher list
//                            exports them (WriteVoucherLines), ten million cells for a million:
//                            what the limits of WorkbookLimits.h promise an import reads
//   read <file>              an import's reading: OpenWorkbookReader and every cell's text
//   xlsxfile <file>          the same cells through XlsxFile (templates and reports)
//   patch <file> <out>       one cell written, recalculation forced, saved as <out>
//   recalc <file> <out>      recalculation forced and saved as <out>, no sheet read: each sheet
//                            streamed through (its cached results dropped), one without results
//                            copied as stored, every part checked as it is copied
//   keep <file> <out>        saved as <out> unchanged: every part checked, then the file written
//   hostile <folder>         writes workbooks that claim far more than their size: a valid sheet
//                            of 600 MB unpacked (a million rows of 38 amounts) in a file of a
//                            megabyte, six sheets of 94 MB, 17.5 million cells, 9.9 million
//                            amounts (within the limits), 300 sheets of 38,000 formulas with
//                            their results (300 MB, for patch: every result dropped as it is
//                            saved), and a sheet of 60,000 cells of 1,000 empty attributes each,
//                            each of its own name (470 MB in a file of a few MB: every tag's
//                            attributes walked), for the modes above to read or refuse
// Run each mode in a process of its own: the peak is the process's.  A refusal is timed too.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "core/workbook/NewWorkbook.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

constexpr int kRows = 120000;

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool Make(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/src"));
    const QString source = folder + QStringLiteral("/src/rows120k.xlsx");
    Xlsx::NewWorkbook book;
    Xlsx::CellStyle day;
    day.numberFormat = QStringLiteral("yyyy-mm-dd");
    const int dayStyle = book.AddStyle(day);
    Xlsx::CellStyle amount;
    amount.numberFormat = Xlsx::kAmountFormat;
    const int amountStyle = book.AddStyle(amount);
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("凭证"));
    const QStringList heads{QStringLiteral("日期"),     QStringLiteral("凭证号"),
                            QStringLiteral("摘要"),     QStringLiteral("科目代码"),
                            QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
    for (int c = 0; c < heads.size(); ++c) {
        sheet.SetText(1, c + 1, heads.at(c));
    }
    static const char* const kSummaries[] = {"提取现金", "支付货款", "收到货款", "报销差旅费",
                                             "计提工资"};
    for (int r = 2; r <= kRows + 1; ++r) {
        sheet.SetNumber(r, 1, 45292 + r % 365, dayStyle);
        sheet.SetText(r, 2, QStringLiteral("记-%1").arg(r / 3));
        sheet.SetText(r, 3,
                      QStringLiteral("%1 第%2笔").arg(QString::fromUtf8(kSummaries[r % 5])).arg(r));
        sheet.SetText(r, 4, QStringLiteral("1002%1").arg(r % 97, 2, 10, QChar(u'0')));
        sheet.SetNumber(r, 5 + r % 2, (r * 7919 % 1000000) / 100.0, amountStyle);
    }
    QString error;
    if (!book.Save(source, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    QTemporaryDir profile;
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                   QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
                   QStringLiteral("--outdir"), folder, source});
    if (!soffice.waitForFinished(600000) || soffice.exitCode() != 0) {
        std::fprintf(stderr, "soffice failed\n");
        return false;
    }
    std::printf(
        "%s: %lld bytes\n", qPrintable(folder + QStringLiteral("/rows120k.xlsx")),
        static_cast<long long>(QFileInfo(folder + QStringLiteral("/rows120k.xlsx")).size()));
    return true;
}

bool Hostile(const QString& folder) {
    QDir().mkpath(folder);
    QByteArray amounts = "<row>";
    for (int c = 0; c < 38; ++c) {
        amounts += "<c><v>1234.5</v></c>";
    }
    amounts += "</row>";
    QByteArray formulas = "<row>";
    for (int c = 0; c < 38; ++c) {
        formulas += "<c><f>A1*2</f><v>2</v></c>";
    }
    formulas += "</row>";
    // cells of a thousand empty attributes, as a hostile file may give them, each of its own
    // name (one given twice makes the part no XML): the reader walks a tag's attributes once
    // however many it looks for, and the check of the part tells them apart once
    QByteArray thousand;
    for (int k = 0; k < 1000; ++k) {
        thousand += " a" + QByteArray::number(k) + "=\"\"";
    }
    QByteArray attributes = "<row>";
    for (int c = 0; c < 10; ++c) {
        attributes += "<c" + thousand + "><v>1</v></c>";
    }
    attributes += "</row>";
    QByteArray styleOnly = "<row>";
    for (int c = 0; c < 16384; ++c) {
        styleOnly += "<c/>";
    }
    styleOnly += "</row>";
    const struct {
        const char* name;
        int sheets;
        QByteArray row;
        qint64 rows;
    } files[] = {
        {"sheet600m.xlsx", 1, amounts, 1040000},   {"six94m.xlsx", 6, amounts, 163000},
        {"cells17m.xlsx", 1, styleOnly, 1070},     {"amounts9m.xlsx", 1, amounts, 260000},
        {"formulas300.xlsx", 300, formulas, 1000}, {"attributes60k.xlsx", 1, attributes, 6000},
    };
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    for (const auto& f : files) {
        std::vector<TestSupport::RepeatedEntry> parts;
        QByteArray list;
        QByteArray rels;
        for (int i = 1; i <= f.sheets; ++i) {
            const QByteArray n = QByteArray::number(i);
            list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
                    "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
            // ten rows a repeated piece: a small file
            parts.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i),
                             "<worksheet xmlns=\"" + main + "\"><sheetData>", f.row.repeated(10),
                             f.rows / 10, "</sheetData></worksheet>"});
        }
        for (const auto& [name, content] : TestSupport::OneSheetPackageParts()) {
            QByteArray bytes = content;
            if (name == QStringLiteral("xl/workbook.xml")) {
                bytes = "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" + list +
                        "</sheets></workbook>";
            } else if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
                bytes =
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "relationships\">" +
                    rels + "</Relationships>";
            }
            parts.push_back({name, bytes, {}, 0, {}});
        }
        const QString path = folder + u'/' + QLatin1String(f.name);
        if (!TestSupport::WriteRepeatedPackage(path, parts)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s: %lld bytes\n", qPrintable(path),
                    static_cast<long long>(QFileInfo(path).size()));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const bool saves = mode == QStringLiteral("patch") || mode == QStringLiteral("recalc") ||
                       mode == QStringLiteral("keep");
    if (args.size() < 3 || (saves && args.size() < 4)) {
        std::fprintf(
            stderr,
            "usage: bench_workbook_read make <folder> | lines <folder> [count] | read <file> | "
            "xlsxfile <file> | "
            "patch|recalc|keep <file> <out> | hostile <folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    long long cells = 0;
    long long chars = 0;
    QString error;
    if (mode == QStringLiteral("make")) {
        return Make(args.at(2)) ? 0 : 1;
    }
    if (mode == QStringLiteral("hostile")) {
        return Hostile(args.at(2)) ? 0 : 1;
    }
    if (mode == QStringLiteral("lines")) {
        QDir().mkpath(args.at(2));
        const QString path = args.at(2) + QStringLiteral("/lines.xlsx");
        if (!TestSupport::WriteVoucherLines(path, args.value(3, QStringLiteral("1000000")).toInt(),
                                            &error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s: %lld bytes\n", qPrintable(path),
                    static_cast<long long>(QFileInfo(path).size()));
        return 0;
    }
    auto refused = [&](const QString& why) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s refused in %.2f s, peak RSS %.1f MB: %s\n", qPrintable(mode), seconds,
                    PeakKb() / 1024.0, why.toLocal8Bit().constData());
        return 1;
    };
    if (mode == QStringLiteral("read")) {
        std::unique_ptr<Xlsx::WorkbookReader> reader = Xlsx::OpenWorkbookReader(args.at(2), &error);
        if (!reader) {
            return refused(error);
        }
        for (int s = 0; s < reader->SheetNames().size(); ++s) {
            const Xlsx::CellRange used = reader->UsedRange(s);
            for (int r = used.firstRow; r <= used.lastRow && !used.IsEmpty(); ++r) {
                for (int c = used.firstCol; c <= used.lastCol; ++c) {
                    const QString text = reader->CellText(s, r, c);
                    cells += !text.isEmpty();
                    chars += text.size();
                }
            }
        }
    } else if (mode == QStringLiteral("xlsxfile") || saves) {
        Xlsx::XlsxFile book;
        if (!book.Open(args.at(2), &error)) {
            return refused(error);
        }
        if (saves) {
            if (mode == QStringLiteral("patch") &&
                !book.SetCellText(0, 2, 5, QStringLiteral("1234.5"))) {
                std::fprintf(stderr, "%s\n", book.LastError().toLocal8Bit().constData());
                return 1;
            }
            if (mode != QStringLiteral("keep")) {
                book.ForceRecalculation();
            }
            if (!book.SaveAs(args.at(3), &error)) {
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
                return 1;
            }
            cells = 1;
        } else {
            const Xlsx::CellRange used = book.UsedRange(0);
            if (used.IsEmpty() && !book.LastError().isEmpty()) {
                return refused(book.LastError());
            }
            for (int r = used.firstRow; r <= used.lastRow && !used.IsEmpty(); ++r) {
                for (int c = used.firstCol; c <= used.lastCol; ++c) {
                    const QString text = book.CellText(0, r, c);
                    cells += !text.isEmpty();
                    chars += text.size();
                }
            }
        }
    } else {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %lld cells, %lld characters, %.2f s, peak RSS %.1f MB\n", qPrintable(mode),
                cells, chars, seconds, PeakKb() / 1024.0);
    return 0;
}
