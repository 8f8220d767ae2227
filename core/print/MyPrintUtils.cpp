#include "core/print/MyPrintUtils.h"

#include <cmath>

#include "core/base/MessageService.h"
#include "core/print/PrinterLayer.h"
#include "core/text/Rounding.h"

namespace {

class NoPrinter final : public PrinterLayer {
public:
    QStringList PrinterNames() override { return {}; }
    bool ReadDevMode(PrinterDevMode*) override { return false; }
    bool WriteDevMode(const PrinterDevMode&) override { return false; }
    bool IsLandscape() override { return false; }
    int PixelsPerInch(bool) override { return 0; }
    QSize PhysicalPageSize() override { return {}; }
};

PrinterLayer*& Installed() {
    static PrinterLayer* layer = nullptr;
    return layer;
}

bool AnyPrinter() {
    return !CurrentPrinterLayer().PrinterNames().isEmpty();
}

}  // namespace

PrinterLayer* SetPrinterLayer(PrinterLayer* layer) {
    PrinterLayer* previous = Installed();
    Installed() = layer;
    return previous;
}

PrinterLayer& CurrentPrinterLayer() {
    static NoPrinter none;
    return Installed() ? *Installed() : none;
}

bool PrinterInstalled(bool showMsg) {
    if (AnyPrinter()) {
        return true;
    }
    if (showMsg) {
        ShowInformation(kNoPrinterMsg);
    }
    return false;
}

void GetPaperName(QString& name) {
    name.clear();
    PrinterDevMode mode;
    if (!AnyPrinter() || !CurrentPrinterLayer().ReadDevMode(&mode)) {
        return;
    }
    switch (mode.paperSize) {
        case kDmPaperA3:
            name = QStringLiteral("A3");
            break;
        case kDmPaperA4:
            name = QStringLiteral("A4");
            break;
        case kDmPaperA5:
            name = QStringLiteral("A5");
            break;
        case kDmPaperB4:
            name = QStringLiteral("B4");
            break;
        case kDmPaperB5:
            name = QStringLiteral("B5");
            break;
        case kDmPaperUser:
            name = QStringLiteral("自定义");
            break;
        default:
            name = QStringLiteral("其他");
            break;
    }
}

QString GetPaperName() {
    QString name;
    GetPaperName(name);
    return name;
}

int GetPaperOrientation() {
    if (!AnyPrinter()) {
        return -1;
    }
    return CurrentPrinterLayer().IsLandscape() ? 0 : 1;
}

int PaperCodeOfName(const QString& paperName) {
    static const struct {
        const char16_t* name;
        int code;
    } papers[] = {{u"A3", kDmPaperA3}, {u"A4", kDmPaperA4}, {u"A5", kDmPaperA5},
                  {u"B4", kDmPaperB4}, {u"B5", kDmPaperB5}, {u"自定义", kDmPaperUser}};
    for (const auto& p : papers) {
        if (paperName == QStringView(p.name)) {
            return p.code;
        }
    }
    return 0;
}

bool SetPaperAndOrientation(const QString& paperName, int orientation, short paperLength,
                            short paperWidth) {
    PrinterDevMode mode;
    if (!AnyPrinter() || !CurrentPrinterLayer().ReadDevMode(&mode)) {
        return false;
    }
    mode.fields |= kDmPaperSize;
    const int code = PaperCodeOfName(paperName);
    if (code != 0) {
        mode.paperSize = code;
    }
    if (code == kDmPaperUser) {
        mode.paperLength = paperLength;
        mode.paperWidth = paperWidth;
        mode.fields |= kDmPaperLength | kDmPaperWidth;
    }
    mode.fields |= kDmOrientation;
    if (orientation == 0) {
        mode.orientation = kDmOrientLandscape;
    } else if (orientation == 1) {
        mode.orientation = kDmOrientPortrait;
    }
    return CurrentPrinterLayer().WriteDevMode(mode);
}

int PrinterPixelsPerInch(bool vertical) {
    return CurrentPrinterLayer().PixelsPerInch(vertical);
}

double PixelsToMm(int pixels, bool vertical) {
    const int ppi = PrinterPixelsPerInch(vertical);
    if (ppi <= 0) {
        return 0;
    }
    const long double mm = static_cast<long double>(pixels) * 25.4L / ppi;
    return static_cast<double>(mm);
}

int MmToPixels(bool vertical, double mm) {
    const long double pixels =
        static_cast<long double>(PrinterPixelsPerInch(vertical)) * mm / 25.4L;
    // the project's rounding decides on the decimal value, so a half that binary arithmetic
    // misses by a hair is still a half, and goes to the even neighbour
    return static_cast<int>(RoundTo(static_cast<double>(pixels), 0));
}

double GetPhysPageSize(int units, bool height) {
    const QSize size = CurrentPrinterLayer().PhysicalPageSize();
    const int pixels = height ? size.height() : size.width();
    if (units == 0) {
        return pixels;
    }
    if (units == 1) {
        return PixelsToMm(10 * pixels, height);
    }
    return PixelsToMm(pixels, height);
}
