#include "vouchers/print/MyPreview_body.h"

#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/print/MyPrintUtils.h"
#include "core/print/PrinterSheetOutput.h"
#include "core/print/QtPrinterLayer.h"

namespace {

const QSize kPageWithoutPrinter(768, 1092);
const QString kHan = QStringLiteral("汉");

}  // namespace

TfrmPreview_body::TfrmPreview_body(int fontSize, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview_body"));
    setWindowTitle(QStringLiteral("【预览与实际打印的效果略有不同，请以实际打印为准！】"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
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
    page_ = BlankPageImage(QSize(1, 1), dpi_);
    metrics_ = std::make_unique<QtTextMetrics>(&page_);
    pageSize_ = kPageWithoutPrinter;
    if (PrinterInstalled(false)) {
        // The printer's sheet in characters of the print font, drawn in the window's characters.
        const PrinterSheetOutput printer(CurrentPrinter(), QString());
        const int charW = printer.Metrics().TextWidth(kHan, fontSize);
        const int charH = printer.Metrics().TextHeight(kHan, fontSize);
        if (charW > 0 && charH > 0) {
            const int cols =
                static_cast<int>(std::nearbyint(double(printer.PageSize().width()) / charW)) + 1;
            const int rows =
                static_cast<int>(std::nearbyint(double(printer.PageSize().height()) / charH)) + 1;
            pageSize_ = QSize(cols * metrics_->TextWidth(kHan, fontSize),
                              rows * metrics_->TextHeight(kHan, fontSize));
        }
    }
    page_ = BlankPageImage(pageSize_, dpi_);
    Image1->setPixmap(QPixmap::fromImage(page_));
    Image1->resize(pageSize_);
}

TfrmPreview_body::~TfrmPreview_body() = default;

void TfrmPreview_body::ShowSheet(const PrintSheet& sheet) {
    page_ = BlankPageImage(pageSize_, dpi_);
    {
        QPainter painter(&page_);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintSheet(painter, sheet);
    }
    Image1->setPixmap(QPixmap::fromImage(page_));
    Image1->resize(pageSize_);
}
