#pragma once
// The printer layer over Qt PrintSupport: the process-wide current printer is one QPrinter
// (the system's default printer until the operator picks another in a printer-setup dialog,
// which is shown on CurrentPrinter()).  Windows paper codes map to page sizes: 8 A3, 9 A4,
// 11 A5, 12 JIS B4, 13 JIS B5, 256 a custom size in tenths of a millimetre.

#include <QPageSize>

#include "core/print/PrinterLayer.h"

class QPrinter;

// The printer every print job and print-settings window uses.
QPrinter& CurrentPrinter();

// Page size of a paper code (invalid QPageSize for a code without one); a custom size takes
// length and width in tenths of a millimetre.
QPageSize PageSizeOfPaperCode(int code, int lengthTenthMm = 0, int widthTenthMm = 0);
// Paper code of a page size: the codes above, 1 Letter, 5 Legal, 256 for a size that has no
// code of its own.
int PaperCodeOfPageSize(const QPageSize& size);

class QtPrinterLayer final : public PrinterLayer {
public:
    QStringList PrinterNames() override;
    bool ReadDevMode(PrinterDevMode* mode) override;
    bool WriteDevMode(const PrinterDevMode& mode) override;
    bool IsLandscape() override;
    int PixelsPerInch(bool vertical) override;
    QSize PhysicalPageSize() override;
};
