// A program of its own for the workbook memory tests (XlsxFileMemoryTest.cpp): it reads one
// workbook as the program does and tells the peak memory of its process, so that a test
// measures what reading really takes, not an estimate.
//
//   idle              reads nothing: the peak of the process as it starts
//   xlsxfile <file>   XlsxFile, as templates and reports are read: opens the workbook and reads
//                     every cell present in every sheet
//   reader <file>     OpenWorkbookReader, as an import reads: every cell of every sheet
//   recalc <file> <out>
//                     XlsxFile, as a report is saved: opens the workbook, forces recalculation
//                     and saves it as <out> (no sheet read before)
//   copy <file> <out> XlsxFile, as a report definition is copied: opens the workbook and saves
//                     it as <out> as it was read
//
// Prints "OK <cells>" when it read them ("OK <sheets>" when it saved), "E open <why>",
// "E read <why>" or "E save <why>" when the workbook was refused on opening, on reading a sheet
// or on saving, then "PEAK <kB>" (VmHWM of /proc/self/status: the most memory the process held)
// and "VPEAK <kB>" (VmPeak: the most address space it had, memory allocated and not yet touched
// included).

#include <cstdio>
#include <memory>

#include <QFile>
#include <QString>

#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"

namespace {

// A line "<key> <n> kB" of /proc/self/status, as n.
long StatusKb(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

void ReadXlsxFile(const QString& path) {
    Xlsx::XlsxFile book;
    QString error;
    if (!book.Open(path, &error)) {
        Say(QStringLiteral("E open ") + error);
        return;
    }
    long long cells = 0;
    for (int sheet = 0; sheet < book.SheetNames().size(); ++sheet) {
        const auto present = book.CellsPresent(sheet);
        if (present.empty() && !book.LastError().isEmpty()) {
            Say(QStringLiteral("E read ") + book.LastError());
            return;
        }
        for (const auto& [row, col] : present) {
            (void)book.CellText(sheet, row, col);
            ++cells;
        }
        if (!book.LastError().isEmpty()) {
            Say(QStringLiteral("E read ") + book.LastError());
            return;
        }
    }
    Say(QStringLiteral("OK %1").arg(cells));
}

void Save(const QString& path, const QString& out, bool recalculated) {
    Xlsx::XlsxFile book;
    QString error;
    if (!book.Open(path, &error)) {
        Say(QStringLiteral("E open ") + error);
        return;
    }
    if (recalculated) {
        book.ForceRecalculation();
    }
    if (!book.SaveAs(out, &error)) {
        Say(QStringLiteral("E save ") + error);
        return;
    }
    Say(QStringLiteral("OK %1").arg(book.SheetNames().size()));
}

void ReadForImport(const QString& path) {
    QString error;
    const std::unique_ptr<Xlsx::WorkbookReader> reader = Xlsx::OpenWorkbookReader(path, &error);
    if (!reader) {
        Say(QStringLiteral("E open ") + error);
        return;
    }
    long long cells = 0;
    for (int sheet = 0; sheet < reader->SheetNames().size(); ++sheet) {
        const Xlsx::CellRange used = reader->UsedRange(sheet);
        for (int row = used.firstRow; !used.IsEmpty() && row <= used.lastRow; ++row) {
            for (int col = used.firstCol; col <= used.lastCol; ++col) {
                cells += !reader->CellText(sheet, row, col).isEmpty();
            }
        }
    }
    Say(QStringLiteral("OK %1").arg(cells));
}

}  // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QStringLiteral("xlsxfile") && !path.isEmpty()) {
        ReadXlsxFile(path);
    } else if (mode == QStringLiteral("reader") && !path.isEmpty()) {
        ReadForImport(path);
    } else if ((mode == QStringLiteral("recalc") || mode == QStringLiteral("copy")) &&
               !path.isEmpty() && argc > 3) {
        Save(path, QString::fromLocal8Bit(argv[3]), mode == QStringLiteral("recalc"));
    } else if (mode != QStringLiteral("idle")) {
        std::fprintf(stderr,
                     "usage: %s idle | xlsxfile <file> | reader <file> | recalc <file> <out> | "
                     "copy <file> <out>\n",
                     argv[0]);
        return 2;
    }
    Say(QStringLiteral("PEAK %1").arg(StatusKb("VmHWM:")));
    Say(QStringLiteral("VPEAK %1").arg(StatusKb("VmPeak:")));
    std::fflush(stdout);
    return 0;
}
