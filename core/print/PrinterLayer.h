#pragma once
// The printer the program prints on, as the printer helpers (MyPrintUtils.h) see it: one
// process-wide current printer (the system's default until the operator picks another in a
// printer-setup dialog) with its device settings in the terms of the print settings windows:
// Windows paper codes (9 A4, 8 A3, 11 A5, 12 B4, 13 B5, 256 custom in tenths of a millimetre)
// and orientation 1 portrait, 2 landscape.
//
// The program installs the implementation over Qt PrintSupport (QtPrinterLayer.h in the window
// library); tests install FakePrinterLayer and need no print system.  Until one is installed
// there is no printer.

#include <QSize>
#include <QStringList>

// Device-settings field bits, as the settings record them.
constexpr unsigned kDmOrientation = 0x1;
constexpr unsigned kDmPaperSize = 0x2;
constexpr unsigned kDmPaperLength = 0x4;
constexpr unsigned kDmPaperWidth = 0x8;

constexpr int kDmOrientPortrait = 1;
constexpr int kDmOrientLandscape = 2;

constexpr int kDmPaperA3 = 8;
constexpr int kDmPaperA4 = 9;
constexpr int kDmPaperA5 = 11;
constexpr int kDmPaperB4 = 12;  // JIS B4
constexpr int kDmPaperB5 = 13;  // JIS B5
constexpr int kDmPaperUser = 256;

struct PrinterDevMode {
    unsigned fields = 0;
    int paperSize = kDmPaperA4;
    int paperLength = 0;  // tenths of a millimetre, for kDmPaperUser
    int paperWidth = 0;
    int orientation = kDmOrientPortrait;
};

class PrinterLayer {
public:
    virtual ~PrinterLayer() = default;
    // The printers the system lists; empty when none is installed.
    virtual QStringList PrinterNames() = 0;
    // The current printer's device settings; false when it has none.
    virtual bool ReadDevMode(PrinterDevMode* mode) = 0;
    // Changes the current printer's device settings for the jobs started afterwards.
    virtual bool WriteDevMode(const PrinterDevMode& mode) = 0;
    virtual bool IsLandscape() = 0;
    // Printer pixels per logical inch, vertical or horizontal.
    virtual int PixelsPerInch(bool vertical) = 0;
    // The whole sheet in device pixels (including what the printer cannot print on).
    virtual QSize PhysicalPageSize() = 0;
};

// Installs `layer` (not owned; nullptr: no printer); returns the one it replaces.
PrinterLayer* SetPrinterLayer(PrinterLayer* layer);
PrinterLayer& CurrentPrinterLayer();

// A printer for tests: settings in plain fields, installed while the object lives.
class FakePrinterLayer final : public PrinterLayer {
public:
    FakePrinterLayer() { previous_ = SetPrinterLayer(this); }
    ~FakePrinterLayer() override { SetPrinterLayer(previous_); }
    FakePrinterLayer(const FakePrinterLayer&) = delete;
    FakePrinterLayer& operator=(const FakePrinterLayer&) = delete;

    QStringList PrinterNames() override { return printers; }
    bool ReadDevMode(PrinterDevMode* mode) override {
        if (!hasDevMode) {
            return false;
        }
        *mode = devMode;
        return true;
    }
    bool WriteDevMode(const PrinterDevMode& mode) override {
        ++writes;
        if (refusesWrites) {
            return false;
        }
        devMode = mode;
        return true;
    }
    bool IsLandscape() override { return devMode.orientation == kDmOrientLandscape; }
    int PixelsPerInch(bool vertical) override { return vertical ? dpiY : dpiX; }
    QSize PhysicalPageSize() override { return physicalPixels; }

    QStringList printers{QStringLiteral("Fake Printer")};
    bool hasDevMode = true;
    bool refusesWrites = false;  // a printer that cannot take the paper or orientation asked for
    PrinterDevMode devMode;
    int writes = 0;
    int dpiX = 600;
    int dpiY = 600;
    QSize physicalPixels{4961, 7016};  // A4 at 600 dpi

private:
    PrinterLayer* previous_;
};
