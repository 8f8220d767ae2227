// Writes the starting corpora of the fuzz harnesses into <folder>/xls_file, xls_stream,
// xlsx_file and xlsx_parts: workbooks of every kind of value written by our own writers and by
// hand (shared and rich strings, shared formulas, dates of both calendars, page setup, BIFF8 and
// BIFF5 records), and, where soffice is installed, the same workbooks as LibreOffice saves them.
//   make_fuzz_seeds <folder>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "core/workbook/NewWorkbook.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlsFixtures.h"

namespace {

using namespace TestSupport;

// How long one LibreOffice conversion of the three workbooks may take (its first start makes its
// profile, some seconds).
constexpr int kConvertMs = 180 * 1000;

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workbook of every feature our writer has.
void WriteFeatures(const QString& path) {
    Xlsx::NewWorkbook book;
    Xlsx::CellStyle amount;
    amount.numberFormat = Xlsx::kAmountFormat;
    amount.borders = Xlsx::kBorderAll;
    const int amountStyle = book.AddStyle(amount);
    Xlsx::CellStyle day;
    day.numberFormat = QStringLiteral("yyyy-mm-dd");
    const int dayStyle = book.AddStyle(day);
    Xlsx::CellStyle stamp;
    stamp.numberFormat = QStringLiteral("yyyy\"年\"m\"月\"d\"日\" hh:mm:ss");
    const int stampStyle = book.AddStyle(stamp);
    Xlsx::CellStyle title;
    title.bold = true;
    title.fontSize = 16;
    title.hAlign = Xlsx::HAlign::Center;
    title.wrap = true;
    Xlsx::NewSheet& s = book.AddSheet(QStringLiteral("科目余额表"));
    s.SetText(1, 1, QStringLiteral("科目余额表"), book.AddStyle(title));
    s.Merge({1, 1, 1, 4});
    s.SetText(2, 1, QStringLiteral("库存现金"));
    s.SetNumber(2, 2, 1234567.891, amountStyle);
    s.SetNumber(2, 3, 45296.5, stampStyle);
    s.SetNumber(2, 4, 45296, dayStyle);
    s.SetValue(3, 1, QStringLiteral("0012"));
    s.SetNumber(3, 2, -0.5, amountStyle);
    s.SetFormula(4, 2, QStringLiteral("=SUM(B2:B3)"), amountStyle, 1234567.391);
    s.SetFormula(5, 2, QStringLiteral("=\"第\"&B3&\"期\""));
    s.SetBlank(6, 3, amountStyle);
    s.SetColumnWidth(1, 18);
    s.SetColumnWidth(5, 0);
    s.SetRowHeight(2, 30);
    s.SetBorders({2, 1, 4, 4}, Xlsx::kBorderAll);
    s.Page().paperCode = 9;
    s.Page().landscape = true;
    s.Page().titleFirstRow = 1;
    s.Page().titleLastRow = 2;
    s.Page().rowBreaks = {3, 5};
    s.Page().leftMm = 20;
    book.AddSheet(QStringLiteral("第二")).SetText(2, 2, QStringLiteral("b"));
    QString error;
    (void)book.Save(path, &error);
}

// A sheet with a shared formula over B1:B5 and a calculation chain.
void WriteSharedFormula(const QString& path) {
    std::vector<std::pair<QString, QByteArray>> parts = OneSheetPackageParts();
    QByteArray rows;
    for (int r = 1; r <= 5; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows +=
            "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "0</v></c><c r=\"B" + n + "\">" +
            (r == 1 ? QByteArray("<f t=\"shared\" ref=\"B1:B5\" si=\"0\">A1*2+$A$1+SUM(A1:A2)</f>")
                    : QByteArray("<f t=\"shared\" si=\"0\"/>")) +
            "<v>0</v></c></row>";
    }
    parts.emplace_back(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<dimension ref=\"A1:B5\"/><sheetData>" +
            rows +
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" scale=\"80\"/>"
            "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"16383\" man=\"1\"/>"
            "</rowBreaks></worksheet>");
    WritePackage(path, parts);
}

// The parts of a package in the harness's list form.
QByteArray PartsList(const QString& path) {
    QByteArray out(1, '\0');
    for (const QString& name : PackagePartNames(path)) {
        const QByteArray n = name.toUtf8();
        const QByteArray content = PackagePart(path, name);
        out += static_cast<char>(n.size());
        out += n;
        out += static_cast<char>(content.size() & 0xFF);
        out += static_cast<char>((content.size() >> 8) & 0xFF);
        out += static_cast<char>((content.size() >> 16) & 0xFF);
        out += content;
    }
    return out;
}

// A BIFF5 workbook stream: code page 936 texts, a BIFF5 format and sheet name.
QByteArray Biff5Stream() {
    auto u16 = [](int v) -> QByteArray {
        return QByteArray(1, static_cast<char>(v & 0xFF)) + static_cast<char>(v >> 8);
    };
    const QByteArray gbk = QByteArray("\xCC\xE1\xC8\xA1\xCF\xD6\xBD\xF0");  // 提取现金
    QByteArray globals = BiffRecord(0x0042, u16(936)) + BiffRecord(0x0022, u16(0));
    globals += BiffRecord(0x041E, u16(164) + QByteArray(1, 10) + "yyyy-mm-dd");
    for (int i = 0; i < 17; ++i) {
        globals += BiffRecord(0x00E0, u16(0) + u16(i == 16 ? 164 : 0) + QByteArray(12, '\0'));
    }
    QByteArray sheet = BiffRecord(0x0204, u16(0) + u16(0) + u16(15) + u16(gbk.size()) + gbk);
    sheet += BiffNumber(1, 0, 16, 45296) + BiffNumber(1, 1, 15, 1500.25);
    const QByteArray bof = BiffRecord(0x0809, u16(0x0500) + u16(0x0005) + u16(0) + u16(0));
    const QByteArray sheetBof = BiffRecord(0x0809, u16(0x0500) + u16(0x0010) + u16(0) + u16(0));
    const QByteArray eof = BiffRecord(0x000A, {});
    const QByteArray name = QByteArray("\xC6\xBE\xD6\xA4");  // 凭证
    const qsizetype sheetAt = bof.size() + globals.size() + 4 + 6 + 1 + name.size() + eof.size();
    QByteArray bound(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bound[i] = static_cast<char>((sheetAt >> (8 * i)) & 0xFF);
    }
    bound += QByteArray(2, '\0') + static_cast<char>(name.size()) + name;
    return bof + globals + BiffRecord(0x0085, bound) + eof + sheetBof + sheet + eof;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    // Absolute: LibreOffice is given the folder as a file:// address, where a relative one
    // would be read as a host name.
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    for (const char* sub : {"xls_file", "xls_stream", "xlsx_file", "xlsx_parts", "work"}) {
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    }
    const QString work = root + QStringLiteral("/work/");
    // .xlsx: ours, another program's, a shared formula
    WriteFeatures(work + QStringLiteral("features.xlsx"));
    WriteForeignWorkbook(work + QStringLiteral("foreign.xlsx"));
    WriteSharedFormula(work + QStringLiteral("shared.xlsx"));
    QStringList xlsx{QStringLiteral("features"), QStringLiteral("foreign"),
                     QStringLiteral("shared")};
    // .xls streams and files
    const std::vector<std::pair<QString, QByteArray>> streams{
        {QStringLiteral("small"), SmallXlsWorkbookStream(0)},
        {QStringLiteral("rows"), SmallXlsWorkbookStream(40)},
        {QStringLiteral("biff5"), Biff5Stream()},
        {QStringLiteral("d1904"),
         Biff8Workbook(
             Biff8Globals(true) + Biff8SharedStrings({QStringLiteral("a")}),
             {{QStringLiteral("S"), BiffNumber(0, 0, 16, 1) + BiffLabelSst(0, 1, 15, 0)}})},
    };
    for (const auto& [name, stream] : streams) {
        Write(root + QStringLiteral("/xls_stream/") + name, stream);
        Write(root + QStringLiteral("/xls_file/") + name + QStringLiteral(".xls"),
              CompoundFileWith(stream));
    }
    Write(root + QStringLiteral("/xls_file/large.xls"), SmallXlsWorkbook(300));
    // LibreOffice's own .xlsx and .xls of the same workbooks
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        for (const QString& filter :
             {QStringLiteral("xls"), QStringLiteral("xlsx:Calc MS Excel 2007 XML")}) {
            const QString out =
                work + (filter == QStringLiteral("xls") ? QStringLiteral("lo-xls")
                                                        : QStringLiteral("lo-xlsx"));
            QDir().mkpath(out);
            QProcess convert;
            convert.setProcessChannelMode(QProcess::ForwardedChannels);
            // In a process group of its own, so that giving up ends LibreOffice's own processes
            // too, not only the script that starts them.
            convert.setChildProcessModifier([] { ::setpgid(0, 0); });
            convert.start(
                soffice,
                {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                 QStringLiteral("-env:UserInstallation=") +
                     QUrl::fromLocalFile(work + QStringLiteral("profile"))
                         .toString(QUrl::FullyEncoded),
                 QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out,
                 work + QStringLiteral("features.xlsx"), work + QStringLiteral("foreign.xlsx"),
                 work + QStringLiteral("shared.xlsx")});
            // A conversion that does not end (LibreOffice waiting for something) is given up:
            // the seeds then go without LibreOffice's copies.
            if (!convert.waitForFinished(kConvertMs)) {
                std::fprintf(stderr, "soffice --convert-to %s did not end within %d s: left out\n",
                             qPrintable(filter), kConvertMs / 1000);
                ::kill(-static_cast<pid_t>(convert.processId()), SIGKILL);
                convert.waitForFinished(10000);
            }
        }
        for (const QString& name :
             {QStringLiteral("features"), QStringLiteral("foreign"), QStringLiteral("shared")}) {
            const QByteArray xls =
                ReadAll(work + QStringLiteral("lo-xls/") + name + QStringLiteral(".xls"));
            if (!xls.isEmpty()) {
                Write(root + QStringLiteral("/xls_file/lo-") + name + QStringLiteral(".xls"), xls);
            }
            const QString lo = work + QStringLiteral("lo-xlsx/") + name + QStringLiteral(".xlsx");
            if (QFile::exists(lo)) {
                QFile::copy(lo, work + QStringLiteral("lo-") + name + QStringLiteral(".xlsx"));
                xlsx << QStringLiteral("lo-") + name;
            }
        }
    }
    for (const QString& name : xlsx) {
        const QString path = work + name + QStringLiteral(".xlsx");
        Write(root + QStringLiteral("/xlsx_file/") + name + QStringLiteral(".xlsx"), ReadAll(path));
        Write(root + QStringLiteral("/xlsx_parts/") + name, PartsList(path));
    }
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
