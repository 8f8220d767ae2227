#include "core/print/PrinterSheetOutput.h"

#include <cups/cups.h>

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include "core/base/FileWrites.h"
#include "core/base/MessageService.h"
#include "core/print/SheetPainter.h"

namespace {

// A file QPdfWriter writes: its writes go straight to the file through WriteAll, so that a write
// the system cuts short (a full disk) tells why; in QFile's buffer a failed write would say
// nothing.
template <class File>
class WrittenThrough : public File {
public:
    using File::File;
    // The system's error of the first write that failed (errno), 0 while none has.
    int Failure() const { return failure_; }

protected:
    qint64 writeData(const char* data, qint64 len) override {
        if (failure_ == 0) {
            failure_ = WriteAll(this->handle(), QByteArrayView(data, len));
        }
        return failure_ == 0 ? len : -1;
    }

private:
    int failure_ = 0;
};

// Why the print file failed, when anything tells.
template <class File>
QString Reason(const WrittenThrough<File>& file) {
    if (file.Failure() != 0) {
        return WriteFailure(file.Failure());
    }
    return file.error() != QFileDevice::NoError ? file.errorString() : QString();
}

}  // namespace

QString PrinterGoneMessage(const QString& printerName) {
    return QStringLiteral("找不到打印机<") + printerName + QStringLiteral(">，打印已停止！");
}

QString PrinterRefusedMessage(const QString& printerName) {
    return QStringLiteral("打印机<") + printerName +
           QStringLiteral(">拒绝了打印任务，打印已停止！");
}

QString PrintFileFailedMessage(const QString& fileName, const QString& why) {
    return QStringLiteral("无法写入打印文件<") + fileName + QStringLiteral(">") +
           (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）")) +
           QStringLiteral("，打印已停止！");
}

struct PrinterSheetOutput::State {
    QString printerName;
    QString fileName;  // empty: a queue
    QString title;
    int resolution = 1200;
    QPageLayout layout;
    QBuffer measureBuffer;
    std::unique_ptr<QPdfWriter> measureDevice;
    std::unique_ptr<QtTextMetrics> metrics;
    // The file target's document while the run goes on.
    std::unique_ptr<WrittenThrough<QSaveFile>> file;
    std::unique_ptr<QPdfWriter> fileWriter;
    QPainter filePainter;
    bool failed = false;
    int jobs = 0;

    void SetUp(QPdfWriter& writer) const {
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tavrix"));
    }
};

PrinterSheetOutput::PrinterSheetOutput(const QPrinter& printer, const QString& title)
    : d_(std::make_unique<State>()) {
    d_->printerName = printer.printerName();
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        d_->fileName = printer.outputFileName();
    }
    d_->title = title;
    d_->resolution = printer.resolution();
    d_->layout = printer.pageLayout();
    d_->measureBuffer.open(QIODevice::WriteOnly);
    d_->measureDevice = std::make_unique<QPdfWriter>(&d_->measureBuffer);
    d_->SetUp(*d_->measureDevice);
    d_->metrics = std::make_unique<QtTextMetrics>(d_->measureDevice.get());
}

PrinterSheetOutput::~PrinterSheetOutput() {
    if (d_->filePainter.isActive()) {
        d_->filePainter.end();  // an unfinished run: the temporary file is dropped
    }
}

const PrintTextMetrics& PrinterSheetOutput::Metrics() const {
    return *d_->metrics;
}

QSize PrinterSheetOutput::PageSize() const {
    return d_->layout.paintRectPixels(d_->resolution).size();
}

int PrinterSheetOutput::PixelsPerInch(bool) const {
    return d_->resolution;
}

QRect PrinterSheetOutput::PaperRect() const {
    return d_->layout.fullRectPixels(d_->resolution);
}

QRect PrinterSheetOutput::PaintRect() const {
    return d_->layout.paintRectPixels(d_->resolution);
}

QImage PrinterSheetOutput::PaperImage(const PrintSheet& sheet, int dotsPerInch) const {
    const double scale = double(dotsPerInch) / d_->resolution;
    const QRect paper = PaperRect();
    const QSize size(std::max(1, qRound(paper.width() * scale)),
                     std::max(1, qRound(paper.height() * scale)));
    // The image counts the printer's resolution, so that the print font takes the pixels it
    // takes on the printer; the painter scales everything down to the image.
    QImage image = BlankPageImage(size, d_->resolution);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(PaintRect().topLeft() - paper.topLeft());
    PaintSheet(painter, sheet, true);
    painter.end();
    return image;
}

bool PrinterSheetOutput::ToFile() const {
    return !d_->fileName.isEmpty();
}

int PrinterSheetOutput::JobsSent() const {
    return d_->jobs;
}

bool PrinterSheetOutput::SendSheet(const PrintSheet& sheet) {
    if (d_->failed) {
        return false;
    }
    if (ToFile()) {
        if (!d_->file) {
            d_->file = std::make_unique<WrittenThrough<QSaveFile>>(d_->fileName);
            if (!d_->file->open(QIODevice::WriteOnly)) {
                d_->failed = true;
                ShowError(PrintFileFailedMessage(d_->fileName, Reason(*d_->file)));
                return false;
            }
            d_->fileWriter = std::make_unique<QPdfWriter>(d_->file.get());
            d_->SetUp(*d_->fileWriter);
            if (!d_->filePainter.begin(d_->fileWriter.get())) {
                d_->failed = true;
                ShowError(PrintFileFailedMessage(d_->fileName));
                return false;
            }
        } else {
            d_->fileWriter->newPage();  // writes the sheet before
            if (d_->file->Failure() != 0) {
                d_->failed = true;
                ShowError(PrintFileFailedMessage(d_->fileName, Reason(*d_->file)));
                return false;
            }
        }
        PaintSheet(d_->filePainter, sheet);
        return true;
    }
    // A queue: the sheet is a PDF document of its own, handed to the print system as one job.
    WrittenThrough<QTemporaryFile> document(QDir::tempPath() +
                                            QStringLiteral("/tavrix-sheet-XXXXXX.pdf"));
    bool drawn = document.open();
    if (drawn) {
        QPdfWriter writer(&document);
        d_->SetUp(writer);
        QPainter painter;
        drawn = painter.begin(&writer);
        if (drawn) {
            PaintSheet(painter, sheet);
            drawn = painter.end();
        }
        drawn = drawn && document.Failure() == 0;
    }
    if (!drawn) {
        d_->failed = true;
        ShowError(PrintFileFailedMessage(document.fileName(), Reason(document)));
        return false;
    }
    const QByteArray name = d_->printerName.toLocal8Bit();
    const QByteArray path = QFile::encodeName(document.fileName());
    const QByteArray title = d_->title.toUtf8();
    cups_option_t* options = nullptr;
    int optionCount = 0;
    const QByteArray media = d_->layout.pageSize().key().toUtf8();
    if (!media.isEmpty()) {
        optionCount = cupsAddOption("media", media.constData(), optionCount, &options);
    }
    const int job = name.isEmpty()
                        ? 0
                        : cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.constData(),
                                         title.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job <= 0) {
        d_->failed = true;
        // A queue that is no longer listed has gone; any other refusal is the queue's.
        cups_dest_t* dest = name.isEmpty()
                                ? nullptr
                                : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        ShowError(dest ? PrinterRefusedMessage(d_->printerName)
                       : PrinterGoneMessage(d_->printerName));
        cupsFreeDests(dest ? 1 : 0, dest);
        return false;
    }
    ++d_->jobs;
    return true;
}

bool PrinterSheetOutput::Finish() {
    if (d_->failed) {
        return false;
    }
    if (!ToFile()) {
        return true;
    }
    if (!d_->file) {
        return true;  // no sheet was sent
    }
    const bool ended = d_->filePainter.end();
    d_->fileWriter.reset();
    if (!ended || d_->file->Failure() != 0 || !d_->file->commit()) {
        d_->failed = true;
        ShowError(PrintFileFailedMessage(d_->fileName, Reason(*d_->file)));
        d_->file->cancelWriting();
        return false;
    }
    return true;
}
