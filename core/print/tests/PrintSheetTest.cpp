// Fitting texts into boxes (DrawFitText) and running the sheets of a print (PrintSheets), on the
// fake metrics: at 9 points "汉" is 10 x 12 pixels, at the smaller 7 points 8 pixels wide.

#include "core/print/FitText.h"
#include "core/print/PrintSheet.h"
#include "core/print/SheetOutput.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

namespace {

// Checks where DrawFitText puts its texts on a PrintSheet and how PrintSheets drives a
// SheetOutput, with no printer involved. The fitting tests draw into a fresh sheet and compare the
// text steps, read back through TextsOf as Placed values, with the expected text, position and
// size. The running tests hand PrintSheets a RecordingOutput, which can refuse a sheet or the end,
// and Numbered, which makes the sheets, while a MessageRecorder counts the pause messages.
// Recorder and output are made anew for each case, since their counts must start from zero.
struct Placed {
    QString text;
    int x;
    int y;
    int size;
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Placed; without it the values are dumped as raw bytes.
void PrintTo(const Placed& p, std::ostream* os) {
    *os << '"' << p.text.toStdString() << "\" at (" << p.x << ", " << p.y << ") size " << p.size;
}

// Copies the text steps in the order Texts() gives them, so the expected lists depend on that
// order: the upper line of a split comes first. Colours and lines are left out of the comparison.
std::vector<Placed> TextsOf(const PrintSheet& sheet) {
    std::vector<Placed> out;
    for (const PrintStep* step : sheet.Texts()) {
        out.push_back({step->text, step->x, step->y, step->pointSize});
    }
    return out;
}

TEST(FitTextTest, TextsFitTheirBoxAtTheSizeTheSmallerSizeOrOnTwoLines) {
    const QString ten = QStringLiteral("一二三四五六七八九十");
    const QString eleven = ten + QStringLiteral("甲");
    const QString fourteen = ten + QStringLiteral("甲乙丙丁");
    const struct {
        const char* name;
        QString text;
        FitAlign align;
        FitRounding rounding;
        std::vector<Placed> expected;
    } cases[] = {
        {"fits at its size", ten, FitAlign::Left, FitRounding::Nearest, {{ten, 50, 100, 9}}},
        {"one line smaller", eleven, FitAlign::Left, FitRounding::Nearest, {{eleven, 50, 100, 7}}},
        // 14 x 8 = 112 > 100 at 7 points: 12 characters (96) and the rest; the lines at
        // y + 5 - 2 - 8 and y + 5 + 2.
        {"two lines",
         fourteen,
         FitAlign::Left,
         FitRounding::Nearest,
         {{ten + QStringLiteral("甲乙"), 50, 95, 7}, {QStringLiteral("丙丁"), 50, 107, 7}}},
        {"right, fits",
         QStringLiteral("12.50"),
         FitAlign::Right,
         FitRounding::Nearest,
         {{QStringLiteral("12.50"), 50 + 100 - 25, 100, 9}}},
        {"right never splits",
         fourteen,
         FitAlign::Right,
         FitRounding::Nearest,
         {{fourteen, 50 + 100 - 112, 100, 7}}},
        // "合 计" is 25 wide: (100 - 25) / 2 = 37.5, to the even 38, or cut to 37.
        {"centre rounds",
         QStringLiteral("合 计"),
         FitAlign::Centre,
         FitRounding::Nearest,
         {{QStringLiteral("合 计"), 50 + 38, 100, 9}}},
        {"centre truncates",
         QStringLiteral("合 计"),
         FitAlign::Centre,
         FitRounding::Truncate,
         {{QStringLiteral("合 计"), 50 + 37, 100, 9}}},
        {"empty", QString(), FitAlign::Left, FitRounding::Nearest, {}},
    };
    const FakeTextMetrics metrics;
    for (const auto& c : cases) {
        PrintSheet sheet;
        // The box is given width first, then x and y: 100 wide at (50, 100). Ten characters at 9
        // points are exactly 100 pixels and still fit; eleven are 110, but only 88 at 7 points.
        DrawFitText(sheet, metrics, 100, 50, 100, 9, c.text, c.align, c.rounding);
        EXPECT_EQ(TextsOf(sheet), c.expected) << c.name;
    }
}

TEST(FitTextTest, TheSplitCountsNoMoreThanFiveHundredBytes) {
    // 300 characters, 2400 pixels at 7 points: the first line may only come from the first 250
    // (500 bytes), though 299 would fit.
    const QString text(300, QChar(0x6C49));
    PrintSheet sheet;
    DrawFitText(sheet, FakeTextMetrics(), 100000, 0, 0, 9, text, FitAlign::Left,
                FitRounding::Nearest);
    // It fits at 9 points: one line, whole.
    ASSERT_EQ(sheet.Texts().size(), 1u);
    PrintSheet narrow;
    // One pixel less than the whole text needs at 7 points, which forces the split. The second
    // line takes what the first leaves: 300 - 250 = 50.
    DrawFitText(narrow, FakeTextMetrics(), 2399, 0, 0, 9, text, FitAlign::Left,
                FitRounding::Nearest);
    ASSERT_EQ(narrow.Texts().size(), 2u);
    EXPECT_EQ(narrow.Texts()[0]->text.size(), 250);
    EXPECT_EQ(narrow.Texts()[1]->text.size(), 50);
}

// The step down is no fixed difference: 9 loses 2, 17 loses 3, and 11 and 12 both end at 9. Size 2
// still gives 1, not 0.
TEST(FitTextTest, SmallerSizes) {
    EXPECT_EQ(SmallerPrintSize(9), 7);
    EXPECT_EQ(SmallerPrintSize(11), 9);
    EXPECT_EQ(SmallerPrintSize(12), 9);
    EXPECT_EQ(SmallerPrintSize(17), 14);
    EXPECT_EQ(SmallerPrintSize(2), 1);
}

// An output that keeps the sheets it is sent and refuses the sheet `refuse` (1-based).
class RecordingOutput final : public SheetOutput {
public:
    const PrintTextMetrics& Metrics() const override { return metrics_; }
    QSize PageSize() const override { return {800, 1100}; }
    int PixelsPerInch(bool) const override { return 96; }
    bool SendSheet(const PrintSheet& sheet) override {
        // Counted before the check, so a refused sheet is an attempt too and the first sheet is
        // number 1; with `refuse` left at 0 no sheet matches.
        ++attempts;
        if (attempts == refuse) {
            return false;
        }
        sent.push_back(sheet);
        return true;
    }
    // Counts the call even when it reports failure, so a test can tell an end that was refused
    // from one that was never asked for.
    bool Finish() override {
        ++finishes;
        return finishOk;
    }

    FakeTextMetrics metrics_;
    std::vector<PrintSheet> sent;
    int attempts = 0;
    int refuse = 0;
    int finishes = 0;
    bool finishOk = true;
};

// The sheet maker given to PrintSheets: the only text on a sheet is the number it was asked for,
// which shows both the order and that numbering starts at 1.
PrintSheet Numbered(int sheet) {
    PrintSheet s;
    s.AddText(0, 0, 9, QString::number(sheet));
    return s;
}

TEST(PrintSheetsTest, SheetsGoInOrderWithThePauseBetweenThem) {
    // Pauses fall between sheets, so three sheets give two. When the second sheet is refused its
    // pause has already been shown: one sheet sent, one pause, and no Finish. With no sheets at
    // all the result is Nothing and Finish is not called either.
    const struct {
        const char* name;
        int count;
        bool pause;
        int refuse;
        bool finishOk;
        SheetRunResult result;
        int sent;
        int pauses;
        int finishes;
    } cases[] = {
        {"three with pauses", 3, true, 0, true, SheetRunResult::Printed, 3, 2, 1},
        {"three without", 3, false, 0, true, SheetRunResult::Printed, 3, 0, 1},
        {"one: no pause", 1, true, 0, true, SheetRunResult::Printed, 1, 0, 1},
        {"none", 0, true, 0, true, SheetRunResult::Nothing, 0, 0, 0},
        {"the second refused", 3, true, 2, true, SheetRunResult::Failed, 1, 1, 0},
        {"the end refused", 2, false, 0, false, SheetRunResult::Failed, 2, 0, 1},
    };
    for (const auto& c : cases) {
        MessageRecorder messages;
        RecordingOutput out;
        out.refuse = c.refuse;
        out.finishOk = c.finishOk;
        EXPECT_EQ(PrintSheets(out, c.count, c.pause, Numbered), c.result) << c.name;
        EXPECT_EQ(static_cast<int>(out.sent.size()), c.sent) << c.name;
        EXPECT_EQ(messages.Count(), c.pauses) << c.name;
        for (const QString& text : messages.Texts()) {
            EXPECT_EQ(text, kPageBreakPauseMsg);
        }
        EXPECT_EQ(out.finishes, c.finishes) << c.name;
        // In the refused case only sheet 1 was kept, so the loop checks just that one; with
        // nothing sent it checks nothing.
        for (size_t i = 0; i < out.sent.size(); ++i) {
            EXPECT_EQ(out.sent[i].Texts()[0]->text, QString::number(i + 1)) << c.name;
        }
    }
}

}  // namespace
