#include "core/print/SheetPreviewWindow.h"

#include <cmath>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/print/MyPrintUtils.h"
#include "core/print/PrinterSheetOutput.h"
#include "core/print/QtPrinterLayer.h"

namespace {

const QSize kPageWithoutPrinter(768, 1092);
const QString kHan = QStringLiteral("汉");

}  // namespace

void SheetPreviewWindow::MakeWindow() {
    setWindowTitle(QStringLiteral("【预览与实际打印的效果略有不同，请以实际打印为准！】"));
    // A dialog of the window it is opened from, as the window system is told (a window of the
    // program's own with no such tie may be left behind its opener without the keyboard), with a
    // window's buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox->setWidget(Image1);
    layout->addWidget(ScrollBox);
    dpi_ = logicalDpiX() > 0 ? logicalDpiX() : 96;
}

SheetPreviewWindow::SheetPreviewWindow(int fontSize, FitRounding cells, QWidget* parent)
    : QDialog(parent) {
    MakeWindow();
    page_ = BlankPageImage(QSize(1, 1), dpi_);
    metrics_ = std::make_unique<QtTextMetrics>(&page_);
    pageSize_ = kPageWithoutPrinter;
    if (PrinterInstalled(false)) {
        // The printer's sheet in characters of the print font, drawn in the window's characters.
        const PrinterSheetOutput printer(CurrentPrinter(), QString());
        const int charW = printer.Metrics().TextWidth(kHan, fontSize);
        const int charH = printer.Metrics().TextHeight(kHan, fontSize);
        const auto whole = [cells](double value) {
            return static_cast<int>(cells == FitRounding::Nearest ? std::nearbyint(value)
                                                                  : std::trunc(value));
        };
        if (charW > 0 && charH > 0) {
            const int cols = whole(double(printer.PageSize().width()) / charW) + 1;
            const int rows = whole(double(printer.PageSize().height()) / charH) + 1;
            pageSize_ = QSize(cols * metrics_->TextWidth(kHan, fontSize),
                              rows * metrics_->TextHeight(kHan, fontSize));
        }
    }
    page_ = BlankPageImage(pageSize_, dpi_);
    Image1->setPixmap(QPixmap::fromImage(page_));
    Image1->resize(pageSize_);
}

SheetPreviewWindow::SheetPreviewWindow(std::unique_ptr<PrinterSheetOutput> printed, QWidget* parent)
    : QDialog(parent), printed_(std::move(printed)) {
    MakeWindow();
    page_ = printed_->PaperImage(PrintSheet(), dpi_);
    Image1->setPixmap(QPixmap::fromImage(page_));
    Image1->resize(page_.size());
}

SheetPreviewWindow::~SheetPreviewWindow() = default;

QSize SheetPreviewWindow::PreviewPageSize() const {
    return printed_ ? printed_->PageSize() : pageSize_;
}

int SheetPreviewWindow::PixelsPerInch() const {
    return printed_ ? printed_->PixelsPerInch(false) : dpi_;
}

const PrintTextMetrics& SheetPreviewWindow::Metrics() const {
    return printed_ ? printed_->Metrics() : *metrics_;
}

void SheetPreviewWindow::ShowSheet(const PrintSheet& sheet) {
    if (printed_) {
        page_ = printed_->PaperImage(sheet, dpi_);
    } else {
        page_ = BlankPageImage(pageSize_, dpi_);
        QPainter painter(&page_);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintSheet(painter, sheet);
    }
    Image1->setPixmap(QPixmap::fromImage(page_));
    Image1->resize(page_.size());
}

void SheetPreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT EscapePressed();
    }
    QDialog::keyPressEvent(event);
}

void SheetPreviewWindow::ShowMaximisedPage() {
    if (const QScreen* screen = this->screen()) {
        setGeometry(screen->availableGeometry());
    }
    showMaximized();
    // The operator's next keys are the page's (Esc leaves the preview): asked of the desktop,
    // which would otherwise leave the keyboard behind it, in the print settings.
    activateWindow();
}
