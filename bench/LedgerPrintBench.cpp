// Printing the detail ledger of the busiest leaf account (mxleaf of books.ini) of the skewed
// books of 1,000,000 lines (written by "bench_detail_ledger setup <folder> <blank cwWrk.mdb>"),
// 2024, months 1-12, 25 rows a page, no pause, on the offscreen platform:
//
//   open     the detail ledger window's own opening of the account (the click: query, rows into
//            the grid, painted) against the print settings' 预览及打印 up to the first preview
//            page shown (the run applied, the rows read, page 1 laid out and painted)
//   preview  every page into the preview target as the preview draws it (laid out on the page
//            image's measures, the steps painted onto a white page image, shown in Image1)
//   pdf      every page to a PDF file in one run (the printer printing to a file)
//   bare     a bare QPainter loop drawing pages of the same texts (one font, fixed places, no
//            measuring or fitting), onto page images and into a PDF file, for comparison
//   memory   the peak resident memory after page 100 and after the last page of each run
//   queue    with "queue <n>": n pages sent one job each to a cups-pdf queue of a private cupsd
//            (root only), jobs accepted a second and until the queue wrote them all
//
// Usage:
//   bench_ledger_print <folder> [queue <n>]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSettings>

#include "bench/BenchTiming.h"
#include "books/ledgerprint/MyPreviewZB_body.h"
#include "books/ledgerprint/MyPreviewZB_top.h"
#include "books/ledgerprint/MyPrintZB2.h"
#include "books/ledgerprint/MyPrintZBSet.h"
#include "books/ledgers/MxLedgerCore.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookText.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/print/PrinterLayer.h"
#include "core/print/PrinterSheetOutput.h"
#include "core/print/QtPrinterLayer.h"
#include "core/print/SheetPainter.h"
#ifdef TAVRIX_BENCH_CUPS
#include "tests/support/PrivateCups.h"
#endif

namespace {

using BenchTiming::Fail;
using BenchTiming::Median;
using BenchTiming::Ms;

constexpr int kYear = 2024;

// Resident memory at its peak, in MiB.
double PeakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024.0;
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

// What one run gave: its time on the clock and in the processor (the machine is shared; the
// processor's time shows the work without the waits for other programs).
struct Run {
    int pages = 0;
    double ms = 0;
    double cpuMs = 0;
    double peakAt100 = 0;
    double peakAtEnd = 0;
    double PagesPerSecond() const { return ms > 0 ? pages * 1000.0 / ms : 0; }
};

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

class Clock {
public:
    Clock() : wall_(std::chrono::steady_clock::now()), cpu_(CpuMs()) {}
    void Stop(Run* run) const {
        run->ms = Ms(wall_);
        run->cpuMs = CpuMs() - cpu_;
    }

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// The run of median time of several.
Run MedianRun(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

void Report(const char* what, const Run& run, const Run* bare = nullptr) {
    std::printf("  %-40s %6d pages %8.1f ms %7.1f pages/s (processor %8.1f ms)", what, run.pages,
                run.ms, run.PagesPerSecond(), run.cpuMs);
    if (bare != nullptr && run.ms > 0) {
        std::printf("\n  %-40s %.2f x the bare loop's time (processor %.2f x)", "",
                    run.ms / bare->ms, run.cpuMs / bare->cpuMs);
    }
    std::printf("\n  %-40s peak %.1f MiB after page 100, %.1f MiB after the last (%+.1f)\n", "",
                run.peakAt100, run.peakAtEnd, run.peakAtEnd - run.peakAt100);
}

// The sheets of a PDF run go through here to the printer's output, and the peak after the 100th
// is kept.
class WatchedOutput final : public SheetOutput {
public:
    WatchedOutput(SheetOutput& out, Run* run) : out_(out), run_(run) {}
    const PrintTextMetrics& Metrics() const override { return out_.Metrics(); }
    QSize PageSize() const override { return out_.PageSize(); }
    int PixelsPerInch(bool vertical) const override { return out_.PixelsPerInch(vertical); }
    bool SendSheet(const PrintSheet& sheet) override {
        const bool sent = out_.SendSheet(sheet);
        if (++run_->pages == 100) {
            run_->peakAt100 = PeakMiB();
        }
        return sent;
    }
    bool Finish() override { return out_.Finish(); }

private:
    SheetOutput& out_;
    Run* run_;
};

// The rows of a detail ledger query, as the bare loop reads them.
std::function<ZbRow(int)> RowsOf(const DbQuery& q) {
    const auto col = [&q](const char* name) { return q.FieldIndex(QLatin1String(name)); };
    const int flag = col("flag"), month = col("month"), day = col("day"), pzh = col("pzh"),
              zy = col("zy"), kjfx = col("kjfx"), jfje = col("jfje"), dfje = col("dfje"),
              yeje = col("yeje");
    return [&q, flag, month, day, pzh, zy, kjfx, jfje, dfje, yeje](int n) {
        ZbRow r;
        r.flag = q.ValueAt(n, flag).toInt();
        r.month = q.ValueAt(n, month).toInt();
        r.day = q.ValueAt(n, day).toInt();
        r.pzh = q.ValueAt(n, pzh).toInt();
        r.zy = q.ValueAt(n, zy).toString();
        r.kjfx = q.ValueAt(n, kjfx).toInt();
        r.jfje = q.ValueAt(n, jfje).toDouble();
        r.dfje = q.ValueAt(n, dfje).toDouble();
        r.yeje = q.ValueAt(n, yeje).toDouble();
        return r;
    };
}

LedgerPrintRequest Request(const QString& code, const QString& name) {
    LedgerPrintRequest r;
    r.dbName = QStringLiteral("cw1.mdb");
    r.ztName = QStringLiteral("bench");
    r.dwmc = QStringLiteral("华夏机械有限公司");
    r.kind = LedgerPrintKind::DetailLedger;
    r.year = QString::number(kYear);
    r.month1 = QStringLiteral("1");
    r.month2 = QStringLiteral("12");
    r.kmDm = QStringList{code};
    r.kmMc = QStringList{name};
    r.kmSx = QList<int>{0};
    r.fzDm = QStringList{QString()};
    r.fzMc = QStringList{QString()};
    r.fzSx = QList<int>{0};
    r.fzDwmc = QStringList{QString()};
    return r;
}

ZbPrintSettings Settings() {
    ZbPrintSettings s;
    s.dbName = QStringLiteral("cw1.mdb");
    s.dwmc = QStringLiteral("华夏机械有限公司");
    s.kind = LedgerPrintKind::DetailLedger;
    s.year = kYear;
    s.pause = false;
    return s;
}

// The bare loop: the texts of every row of the pages (as the layout words them) and the page's
// fixed texts and rules, drawn with one font at fixed places; nothing is measured or fitted.
class BareLoop {
public:
    BareLoop(ZbPrintJob& job, const ZbTargetMeasures& target) : job_(job) {
        geometry_ = ComputeZbGeometry(job.Form(), job.Settings(), target);
        // The fixed part of a page: every step of page 1 above the first row, and its rules.
        const PrintSheet first = job.PreviewPage(target, 1, 1);
        const int firstRowTop = ZbLineY(geometry_, 1, true, false);
        for (const PrintStep& step : first.Steps()) {
            if (step.kind != PrintStepKind::Text || step.y < firstRowTop - geometry_.lineH) {
                fixed_.push_back(step);
            }
        }
    }
    void DrawPage(QPainter& painter, int page, const QFont& font) {
        painter.setFont(font);
        const int ascent = QFontMetrics(font, painter.device()).ascent();
        for (const PrintStep& step : fixed_) {
            if (step.kind == PrintStepKind::Text) {
                painter.drawText(step.x, step.y + ascent, step.text);
            } else {
                painter.drawLine(step.x, step.y, step.x2, step.y2);
            }
        }
        const ZbPrintSettings& s = job_.Settings();
        const ZbAccount& account = job_.Account();
        const int first = (page - 1) * s.lnsPerPg + 1;
        const int last = std::min(account.rowCount, page * s.lnsPerPg);
        for (int rowNo = first; rowNo <= last; ++rowNo) {
            const int line = rowNo - first + 1;
            const ZbRowTexts t =
                ZbRowCells(s, job_.Form(), account,
                           rowNo <= account.dataRows ? Row(rowNo) : ZbRow(), rowNo, line);
            const int y = ZbLineY(geometry_, line, true, false) + ascent;
            for (int col = 1; col <= geometry_.columns; ++col) {
                const QString& text = t.text[static_cast<size_t>(col)];
                if (!text.isEmpty()) {
                    painter.drawText(geometry_.colX[col] + geometry_.charW - 3, y, text);
                }
            }
        }
    }
    std::function<ZbRow(int)> Row;

private:
    ZbPrintJob& job_;
    ZbGeometry geometry_;
    std::vector<PrintStep> fixed_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_ledger_print <folder> [queue <n>]\n");
        return 2;
    }
    SysDataDir = QDir(args[1]).absolutePath() + u'/';
    SetProgramFilePath(QDir(args[1]).filePath(QStringLiteral("Tavrix")));  // no cw.ini there
    const QSettings books(QDir(args[1]).filePath(QStringLiteral("books.ini")),
                          QSettings::IniFormat);
    const QString code = books.value(QStringLiteral("mxleaf")).toString();
    if (code.isEmpty()) {
        Fail(QStringLiteral("no mxleaf in books.ini"));
    }
    MessageRecorder messages;  // the pause is off; nothing else should speak

    // ---- open: the detail ledger window's click, and the first preview page ----
    TfrmScMxAndFz ledger;
    ledger.cmbZT->addItem(QStringLiteral("bench"));
    ledger.cmbZT->setCurrentIndex(0);
    ledger.SetInfo.dbFile = QStringLiteral("cw1.mdb");
    ledger.MxKjdmPadLen = 12;
    ledger.edtY1->setText(QString::number(kYear));
    if (!OpenQuery(ledger.qryMxKjkm, QStringLiteral("cw1.mdb"),
                   QStringLiteral("select * from kjkmEndALL order by dm"))) {
        Fail(ledger.qryMxKjkm->ErrorText());
    }
    QString name;
    for (ledger.qryMxKjkm->First(); !ledger.qryMxKjkm->Eof(); ledger.qryMxKjkm->Next()) {
        if (ledger.qryMxKjkm->AsString(QStringLiteral("dm")) == code) {
            name = ledger.qryMxKjkm->AsString(QStringLiteral("mc"));
        }
    }
    messages.Clear();  // the window's own chooser finds no system database here
    ledger.chkLstKjdm->addItem(BookText::KmEntry(code, name, 12));
    ledger.chkLstKjdm->setCurrentRow(0);
    ledger.show();
    app.processEvents();
    std::vector<double> click, firstPage;
    int rows = 0;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        ledger.chkLstKjdmClick();
        ledger.StringGrid1->repaint();
        click.push_back(Ms(start));
        rows = ledger.StringGrid1->RowCount() - 1;

        TfrmPrintZBSet settings(Request(code, name));
        settings.show();
        app.processEvents();
        settings.chkPause->setChecked(false);
        start = std::chrono::steady_clock::now();
        settings.btnOKClick();
        settings.frmPreviewZB_body()->repaint();
        firstPage.push_back(Ms(start));
        settings.reject();
    }
    ledger.close();
    // The steps of the first page.
    std::vector<double> readRows, firstLayout, windowRows;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<DbQuery> q;
        auto start = std::chrono::steady_clock::now();
        if (!OpenZbRows(q, Settings(), Request(code, name), 1)) {
            Fail(q->ErrorText());
        }
        readRows.push_back(Ms(start));
        start = std::chrono::steady_clock::now();
        if (!MxLedger::OpenLedger(q, QStringLiteral("cw1.mdb"), code, QString::number(kYear),
                                  QStringLiteral("1"), QStringLiteral("12"))) {
            Fail(q->ErrorText());
        }
        windowRows.push_back(Ms(start));
        ZbPrintJob fresh;
        fresh.Apply(Settings(), Request(code, name));
        FakeTextMetrics metrics;
        ZbTargetMeasures target;
        target.metrics = &metrics;
        target.pageWidth = 768;
        target.pageHeight = 1092;
        start = std::chrono::steady_clock::now();
        (void)fresh.PreviewPage(target, 1, 1);
        firstLayout.push_back(Ms(start));
    }

    // ---- the four runs, in three rounds (the medians are reported) ----
    ZbPrintJob job;
    job.Apply(Settings(), Request(code, name));
    TfrmPreviewZB_body body(job, nullptr);
    body.DrawPreviewZBPage(1, 1);  // the rows read, the window shown
    const int pages = job.PageCount();
    const QString pdfFile = QDir(args[1]).filePath(QStringLiteral("ledger.pdf"));
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);

    // Every page as the preview draws it.
    const auto previewRun = [&] {
        Run run;
        run.pages = pages;
        ResetPeak();
        const Clock clock;
        for (int page = 1; page <= pages; ++page) {
            body.DrawPreviewZBPage(1, page);
            if (page == 100) {
                run.peakAt100 = PeakMiB();
            }
        }
        clock.Stop(&run);
        run.peakAtEnd = PeakMiB();
        return run;
    };
    // Every page to a PDF file in one run.
    const auto pdfRun = [&] {
        Run run;
        job.CloseZbQueries();  // the run reads its rows, as a print from the bar may
        ResetPeak();
        const Clock clock;
        PrinterSheetOutput out(printer, QStringLiteral("明细分类账"));
        WatchedOutput watched(out, &run);
        if (job.PrintZbPages(watched, 1) != SheetRunResult::Printed) {
            Fail(QStringLiteral("the PDF run failed"));
        }
        clock.Stop(&run);
        run.peakAtEnd = PeakMiB();
        return run;
    };
    // The bare loop onto page images, shown as the preview shows them.
    std::unique_ptr<DbQuery> rowsQuery;
    if (!OpenZbRows(rowsQuery, job.Settings(), job.Lists(), 1)) {
        Fail(rowsQuery->ErrorText());
    }
    const auto bareImageRun = [&] {
        ZbTargetMeasures target;
        target.metrics = &body.Metrics();
        target.pageWidth = body.PreviewPageSize().width();
        target.pageHeight = body.PreviewPageSize().height();
        target.ppiX = target.ppiY = body.PixelsPerInch();
        BareLoop bare(job, target);
        bare.Row = RowsOf(*rowsQuery);
        Run run;
        run.pages = pages;
        ResetPeak();
        const Clock clock;
        for (int page = 1; page <= pages; ++page) {
            QImage image = BlankPageImage(body.PreviewPageSize(), body.PixelsPerInch());
            {
                QPainter painter(&image);
                bare.DrawPage(painter, page, QFont(PrintFont(job.Settings().fontSize), &image));
            }
            body.Image1->setPixmap(QPixmap::fromImage(image));
            if (page == 100) {
                run.peakAt100 = PeakMiB();
            }
        }
        clock.Stop(&run);
        run.peakAtEnd = PeakMiB();
        return run;
    };
    // The bare loop into a PDF file of the printer's resolution and page.
    const auto barePdfRun = [&] {
        PrinterSheetOutput measures(printer, QString());
        ZbTargetMeasures target;
        target.target = ZbTarget::Printer;
        target.metrics = &measures.Metrics();
        target.pageWidth = measures.PageSize().width();
        target.pageHeight = measures.PageSize().height();
        target.ppiX = target.ppiY = measures.PixelsPerInch(false);
        BareLoop bare(job, target);
        bare.Row = RowsOf(*rowsQuery);
        Run run;
        run.pages = pages;
        ResetPeak();
        const Clock clock;
        QFile file(QDir(args[1]).filePath(QStringLiteral("bare.pdf")));
        if (!file.open(QIODevice::WriteOnly)) {
            Fail(file.fileName());
        }
        QPdfWriter writer(&file);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        QPainter painter(&writer);
        const QFont font(PrintFont(job.Settings().fontSize), &writer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) {
                writer.newPage();
            }
            bare.DrawPage(painter, page, font);
            if (page == 100) {
                run.peakAt100 = PeakMiB();
            }
        }
        painter.end();
        file.close();
        clock.Stop(&run);
        run.peakAtEnd = PeakMiB();
        return run;
    };
    std::vector<Run> previews, pdfs, bareImages, barePdfs;
    for (int round = 0; round < 3; ++round) {
        previews.push_back(previewRun());
        bareImages.push_back(bareImageRun());
        pdfs.push_back(pdfRun());
        barePdfs.push_back(barePdfRun());
    }
    const Run preview = MedianRun(previews);
    const Run bareImage = MedianRun(bareImages);
    const Run pdf = MedianRun(pdfs);
    const Run barePdf = MedianRun(barePdfs);

    std::printf(
        "ledger of %s: %d rows in the window's grid, %d rows printed on %d pages "
        "(%d rows a page)\n",
        qPrintable(code), rows, job.Account().rowCount, job.PageCount(), job.Settings().lnsPerPg);
    std::printf("  detail ledger window's click (median of 3)   %9.1f ms\n", Median(click));
    std::printf("  预览及打印 to the first page shown (median)   %9.1f ms  (%.2f x the click)\n",
                Median(firstPage), Median(firstPage) / Median(click));
    std::printf("    of which the rows read (the query alone)     %9.1f ms\n", Median(readRows));
    std::printf("    the window's own query alone                 %9.1f ms\n", Median(windowRows));
    std::printf("    the rows read and summed, page 1 laid out    %9.1f ms\n", Median(firstLayout));
    Report("preview: laid out, painted, shown", preview, &bareImage);
    Report("bare loop onto page images", bareImage);
    Report("PDF file, one run", pdf, &barePdf);
    Report("bare loop into a PDF file", barePdf);
    std::printf("  (medians of 3 rounds)\n  PDF file %s: %.1f MiB\n", qPrintable(pdfFile),
                QFileInfo(pdfFile).size() / 1048576.0);

#ifdef TAVRIX_BENCH_CUPS
    if (args.size() >= 4 && args[2] == QLatin1String("queue")) {
        const int jobs = std::min(args[3].toInt(), job.PageCount());
        TestSupport::PrivateCups cups;
        QString why;
        if (!cups.Start(&why)) {
            std::printf("  queue: no private cupsd here (%s)\n", qPrintable(why));
        } else {
            QtPrinterLayer layer;
            PrinterLayer* previous = SetPrinterLayer(&layer);
            QPrinter& printer = CurrentPrinter();
            printer.setOutputFileName(QString());
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(cups.QueueName());
            const int before = static_cast<int>(cups.OutputFiles().size());
            const auto start = std::chrono::steady_clock::now();
            for (int page = 1; page <= jobs; ++page) {
                PrinterSheetOutput out(printer, QStringLiteral("明细分类账"));
                if (job.PrintPage(out, 1, page) != SheetRunResult::Printed) {
                    Fail(QStringLiteral("the queue refused page %1").arg(page));
                }
            }
            const double sent = Ms(start);
            const bool done = cups.WaitForOutput(before + jobs, 600000);
            const double written = Ms(start);
            std::printf(
                "  queue: %d jobs accepted in %.1f ms (%.1f jobs/s); %s in %.1f s "
                "(%.1f jobs/s)\n",
                jobs, sent, jobs * 1000.0 / sent,
                done ? "all written by cups-pdf" : "NOT all written", written / 1000,
                jobs * 1000.0 / written);
            SetPrinterLayer(previous);
        }
    }
#endif
    if (!messages.Texts().isEmpty()) {
        std::printf("  messages: %s\n", qPrintable(messages.Texts().join(u'|')));
    }
    DbDetail::DropIdle();
    return 0;
}
