#include "core/print/QtPrinterLayer.h"

#include <cmath>

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

QPrinter& CurrentPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QPageSize PageSizeOfPaperCode(int code, int lengthTenthMm, int widthTenthMm) {
    switch (code) {
        case kDmPaperA3:
            return QPageSize(QPageSize::A3);
        case kDmPaperA4:
            return QPageSize(QPageSize::A4);
        case kDmPaperA5:
            return QPageSize(QPageSize::A5);
        case kDmPaperB4:
            return QPageSize(QPageSize::JisB4);
        case kDmPaperB5:
            return QPageSize(QPageSize::JisB5);
        case 1:
            return QPageSize(QPageSize::Letter);
        case 5:
            return QPageSize(QPageSize::Legal);
        case kDmPaperUser:
            if (lengthTenthMm > 0 && widthTenthMm > 0) {
                return QPageSize(QSizeF(widthTenthMm / 10.0, lengthTenthMm / 10.0),
                                 QPageSize::Millimeter, QStringLiteral("自定义"),
                                 QPageSize::ExactMatch);
            }
            return {};
        default:
            return {};
    }
}

int PaperCodeOfPageSize(const QPageSize& size) {
    switch (size.id()) {
        case QPageSize::A3:
            return kDmPaperA3;
        case QPageSize::A4:
            return kDmPaperA4;
        case QPageSize::A5:
            return kDmPaperA5;
        case QPageSize::JisB4:
            return kDmPaperB4;
        case QPageSize::JisB5:
            return kDmPaperB5;
        case QPageSize::Letter:
            return 1;
        case QPageSize::Legal:
            return 5;
        default:
            return kDmPaperUser;
    }
}

QStringList QtPrinterLayer::PrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

bool QtPrinterLayer::ReadDevMode(PrinterDevMode* mode) {
    QPrinter& printer = CurrentPrinter();
    if (!printer.isValid()) {
        return false;
    }
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    mode->fields = kDmPaperSize | kDmOrientation;
    mode->paperSize = PaperCodeOfPageSize(size);
    const QSizeF mm = size.size(QPageSize::Millimeter);
    mode->paperWidth = static_cast<int>(std::lround(mm.width() * 10));
    mode->paperLength = static_cast<int>(std::lround(mm.height() * 10));
    mode->orientation =
        layout.orientation() == QPageLayout::Landscape ? kDmOrientLandscape : kDmOrientPortrait;
    return true;
}

bool QtPrinterLayer::WriteDevMode(const PrinterDevMode& mode) {
    QPrinter& printer = CurrentPrinter();
    if (!printer.isValid()) {
        return false;
    }
    bool ok = true;
    if (mode.fields & kDmPaperSize) {
        const QPageSize size =
            PageSizeOfPaperCode(mode.paperSize, mode.paperLength, mode.paperWidth);
        if (size.isValid()) {
            ok = printer.setPageSize(size);
        }
    }
    if (mode.fields & kDmOrientation) {
        ok = printer.setPageOrientation(mode.orientation == kDmOrientLandscape
                                            ? QPageLayout::Landscape
                                            : QPageLayout::Portrait) &&
             ok;
    }
    return ok;
}

bool QtPrinterLayer::IsLandscape() {
    return CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape;
}

int QtPrinterLayer::PixelsPerInch(bool vertical) {
    QPrinter& printer = CurrentPrinter();
    return vertical ? printer.logicalDpiY() : printer.logicalDpiX();
}

QSize QtPrinterLayer::PhysicalPageSize() {
    const QRectF paper = CurrentPrinter().paperRect(QPrinter::DevicePixel);
    return {static_cast<int>(std::lround(paper.width())),
            static_cast<int>(std::lround(paper.height()))};
}
