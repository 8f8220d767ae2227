#pragma once
// The window tests of voucher printing: a data root with the shipped system databases and the
// print tests' account set registered as cw1.mdb (print_vouchers.sql: June 2024 vouchers 1-3 of
// 3, 7 and 5 lines, July 2024 vouchers 1-2), the current printer set to print into a PDF file of
// the scratch folder, and the poppler tools that read the PDF files back.

#include <memory>

#include <QDir>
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
#include "vouchers/print/tests/PrintFixture.h"

namespace PrintTest {

// Runs a tool and gives its standard output; empty when it could not run or failed (within 60
// seconds, else it is killed).
inline QByteArray RunTool(const QString& program, const QStringList& args, bool* ok = nullptr) {
    QProcess process;
    process.start(program, args);
    bool done = process.waitForStarted(10000) && process.waitForFinished(60000);
    if (!done) {
        process.kill();
        process.waitForFinished(5000);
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

class PrintDataRoot {
public:
    PrintDataRoot() {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir, &error_) &&
              TestSupport::MakeRegisteredFixtureAccountSet(&error_, {PrintVouchersScript()});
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
