#pragma once
// The window tests of printing: a data root with the shipped system databases and the shared test
// account set registered as set 1 (cw1.mdb, with the scripts a test adds), the current printer set
// to print into a PDF file of the scratch folder, and the poppler tools that read the PDF files
// back.

#include <memory>

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/print/QtPrinterLayer.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace PrintTest {

// Runs a tool and gives its standard output; empty when it could not run or failed (within 60
// seconds, else it is killed).
inline QByteArray RunTool(const QString& program, const QStringList& args, bool* ok = nullptr) {
    QProcess process;
    process.start(program, args);
    bool done = process.waitForStarted(TestSupport::kHangMs) &&
                process.waitForFinished(TestSupport::kHangMs);
    if (!done) {
        process.kill();
        process.waitForFinished(TestSupport::kHangMs);
    }
    done = done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok) {
        *ok = done;
    }
    return done ? process.readAllStandardOutput() : QByteArray();
}

// The text of a PDF file (pdftotext), in compatibility form (NFKC): the CJK fonts give some
// ideographs the code of a look-alike radical (月 as U+2F49), which NFKC maps back; compare it
// with texts in the same form (Nfkc).
inline QString Nfkc(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC);
}
inline QString PdfText(const QString& file) {
    return Nfkc(
        QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")})));
}
inline int PdfPages(const QString& file) {
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {file}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Keeps a copy of `file` as `name` in TAVRIX_SCREENSHOT_DIR when that is set (to be looked at
// after a run, as the screenshots are); nothing otherwise.
inline void KeepForViewing(const QString& file, const QString& name) {
    const QString folder = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    QFile::copy(file, target);
}

// Share of pixels of two grey rasters that differ clearly; 1 when the sizes differ.
inline double RasterDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return 1;
    }
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 differ = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int col = 0; col < x.width(); ++col) {
            differ += std::abs(int(p[col]) - int(q[col])) > 96;
        }
    }
    return double(differ) / (double(x.width()) * x.height());
}

// Dark pixels of a raster (what was printed at all).
inline qint64 DarkPixels(const QImage& image) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int row = 0; row < g.height(); ++row) {
        const uchar* p = g.constScanLine(row);
        for (int col = 0; col < g.width(); ++col) {
            dark += p[col] < 128;
        }
    }
    return dark;
}

// Page `page` of a PDF file as a grey raster of 40 pixels an inch.
inline QImage Raster(const QString& pdf, int page, const QString& scratch) {
    const QString prefix = scratch + QStringLiteral("raster");
    QFile::remove(prefix + QStringLiteral(".png"));
    bool ok = false;
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, prefix},
            &ok);
    return ok ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

class PrintDataRoot {
public:
    // `extraScripts`: run on the shared test set after its own script.
    explicit PrintDataRoot(const QStringList& extraScripts = {}) {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir, &error_) &&
              TestSupport::MakeRegisteredFixtureAccountSet(&error_, extraScripts);
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        CurUserQx = QString(QxCount, u'1');
        QPrinter& printer = CurrentPrinter();
        savedFormat_ = printer.outputFormat();
        savedFile_ = printer.outputFileName();
        savedName_ = printer.printerName();
        PrintToFile(QStringLiteral("out.pdf"));
    }
    ~PrintDataRoot() {
        QPrinter& printer = CurrentPrinter();
        printer.setOutputFileName(savedFile_);
        printer.setOutputFormat(savedFormat_);
        if (savedFormat_ == QPrinter::NativeFormat) {
            printer.setPrinterName(savedName_);
        }
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    PrintDataRoot(const PrintDataRoot&) = delete;
    PrintDataRoot& operator=(const PrintDataRoot&) = delete;

    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }
    QString Path(const QString& name) const { return dir_.Path(name); }
    // The current printer prints into `name` in the scratch folder.
    QString PrintToFile(const QString& name) {
        const QString file = dir_.Path(name);
        CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
        CurrentPrinter().setOutputFileName(file);
        return file;
    }
    QString WriteIni(const QByteArray& text) const {
        return dir_.WriteFile(QStringLiteral("cw.ini"), text);
    }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
    QString error_;
    QPrinter::OutputFormat savedFormat_ = QPrinter::NativeFormat;
    QString savedFile_;
    QString savedName_;
};

}  // namespace PrintTest
