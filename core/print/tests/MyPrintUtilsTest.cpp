// Printer helpers over the fake printer layer: paper names and codes, orientation, the
// millimetre conversions and the physical page size.

#include "core/print/MyPrintUtils.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"
#include "core/print/PrinterLayer.h"

namespace {

TEST(MyPrintUtilsTest, WithoutPrinterNothingIsReadOrChanged) {
    FakePrinterLayer printer;
    printer.printers.clear();
    MessageRecorder messages;
    EXPECT_FALSE(PrinterInstalled(false));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_FALSE(PrinterInstalled(true));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("您的系统未安装打印机！")});
    EXPECT_EQ(GetPaperName(), QString());
    EXPECT_EQ(GetPaperOrientation(), -1);
    EXPECT_FALSE(SetPaperAndOrientation(QStringLiteral("A3"), 0, 100, 100));
    EXPECT_EQ(printer.writes, 0);
}

TEST(MyPrintUtilsTest, NoLayerInstalledMeansNoPrinter) {
    EXPECT_FALSE(PrinterInstalled(false));
    EXPECT_EQ(GetPaperOrientation(), -1);
    EXPECT_EQ(MmToPixels(false, 15), 0);
    EXPECT_EQ(PixelsToMm(100, false), 0);
}

TEST(MyPrintUtilsTest, PaperNamesOfCodes) {
    FakePrinterLayer printer;
    const struct {
        int code;
        const char* name;
    } cases[] = {{8, "A3"},  {9, "A4"},       {11, "A5"},  {12, "B4"},
                 {13, "B5"}, {256, "自定义"}, {1, "其他"}, {70, "其他"}};
    for (const auto& c : cases) {
        printer.devMode.paperSize = c.code;
        EXPECT_EQ(GetPaperName(), QString::fromUtf8(c.name)) << c.code;
    }
    printer.hasDevMode = false;
    EXPECT_EQ(GetPaperName(), QString());
    EXPECT_FALSE(SetPaperAndOrientation(QStringLiteral("A4"), 1, 100, 100));
}

TEST(MyPrintUtilsTest, SettingPaperAndOrientation) {
    FakePrinterLayer printer;
    printer.devMode.paperSize = kDmPaperA3;
    printer.devMode.orientation = kDmOrientPortrait;
    // the name is compared with its case: "a4" keeps the paper but the orientation changes
    EXPECT_TRUE(SetPaperAndOrientation(QStringLiteral("a4"), 0, 100, 100));
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperA3);
    EXPECT_EQ(GetPaperOrientation(), 0);
    EXPECT_TRUE(printer.devMode.fields & kDmPaperSize);
    EXPECT_TRUE(printer.devMode.fields & kDmOrientation);

    EXPECT_TRUE(SetPaperAndOrientation(QStringLiteral("自定义"), 1, 100, 100));
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperUser);
    EXPECT_EQ(printer.devMode.paperLength, 100);  // 10 cm in tenths of a millimetre
    EXPECT_EQ(printer.devMode.paperWidth, 100);
    EXPECT_EQ(GetPaperOrientation(), 1);
    EXPECT_EQ(GetPaperName(), QStringLiteral("自定义"));

    EXPECT_TRUE(SetPaperAndOrientation(QStringLiteral("B5"), 7, 100, 100));  // keeps portrait
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperB5);
    EXPECT_EQ(GetPaperOrientation(), 1);
    EXPECT_TRUE(SetPaperAndOrientation(QStringLiteral("A4"), 1, 100, 100));
    EXPECT_EQ(GetPaperName(), QStringLiteral("A4"));

    // a change the printer refuses is reported, not taken for done
    printer.refusesWrites = true;
    EXPECT_FALSE(SetPaperAndOrientation(QStringLiteral("A3"), 0, 100, 100));
    EXPECT_EQ(GetPaperName(), QStringLiteral("A4"));
    EXPECT_EQ(GetPaperOrientation(), 1);
}

TEST(MyPrintUtilsTest, MillimetresAndPixels) {
    FakePrinterLayer printer;
    printer.dpiX = 600;
    printer.dpiY = 300;
    EXPECT_EQ(PrinterPixelsPerInch(false), 600);
    EXPECT_EQ(PrinterPixelsPerInch(true), 300);
    EXPECT_EQ(MmToPixels(false, 15), 354);  // 354.33
    EXPECT_NEAR(PixelsToMm(4961, false), 210.02, 0.005);
    EXPECT_NEAR(PixelsToMm(300, true), 25.4, 1e-12);
    // exact halves go to the even neighbour: 127 dpi makes 1 mm exactly 5 pixels
    printer.dpiX = 127;
    const struct {
        double mm;
        int pixels;
    } cases[] = {{0.5, 2}, {0.7, 4}, {0.1, 0}, {0.3, 2}, {0.9, 4}, {1.1, 6}, {-0.5, -2}};
    for (const auto& c : cases) {
        EXPECT_EQ(MmToPixels(false, c.mm), c.pixels) << c.mm;
    }
}

TEST(MyPrintUtilsTest, PhysicalPageSizeInEachUnit) {
    FakePrinterLayer printer;
    printer.dpiX = 600;
    printer.dpiY = 600;
    printer.physicalPixels = QSize(4961, 7016);
    EXPECT_EQ(GetPhysPageSize(0, false), 4961);
    EXPECT_EQ(GetPhysPageSize(0, true), 7016);
    EXPECT_NEAR(GetPhysPageSize(3, true), 297.01, 0.005);
    EXPECT_NEAR(GetPhysPageSize(1, true), 10 * GetPhysPageSize(3, true), 1e-9);
    EXPECT_EQ(static_cast<int>(GetPhysPageSize(3, false)), 210);
}

}  // namespace
