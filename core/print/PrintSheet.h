#pragma once
// A printed sheet as the page layouts of vouchers and ledgers build it: a list of drawing steps
// (texts, rules, filled areas) in device pixels of the target, measured through a small text
// metrics interface.  The layouts never touch a widget or a painter: the window side paints the
// steps on the printer, a PDF file or the preview's page image (SheetPainter.h), and tests
// measure with FakeTextMetrics and read the steps back.
//
// Every text is drawn in the print font ("宋体", on this system "Noto Serif CJK SC") at a size in
// points; its position is the top-left corner of the text, as the layouts measure it.

#include <vector>

#include <QString>

// How wide and how high a text is on the target, in its device pixels, at a size in points.
class PrintTextMetrics {
public:
    virtual ~PrintTextMetrics() = default;
    virtual int TextWidth(const QString& text, int pointSize) const = 0;
    virtual int TextHeight(const QString& text, int pointSize) const = 0;
};

enum class PrintStepKind {
    Text,  // `text` at (x, y), its top-left corner, at `pointSize`
    Line,  // a rule from (x, y) to (x2, y2), `penWidth` pixels wide
    Fill,  // the rectangle from (x, y) to (x2, y2), right and bottom edges excluded
};

enum class PrintPenStyle { Solid, DashDot };

// Colours as 0xRRGGBB.
constexpr unsigned kPrintBlack = 0x000000;
constexpr unsigned kPrintWhite = 0xFFFFFF;

struct PrintStep {
    PrintStepKind kind = PrintStepKind::Text;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    QString text;
    int pointSize = 0;
    int penWidth = 1;
    PrintPenStyle style = PrintPenStyle::Solid;
    unsigned rgb = kPrintBlack;
};

class PrintSheet {
public:
    void AddText(int x, int y, int pointSize, const QString& text);
    void AddLine(int x1, int y1, int x2, int y2, int penWidth,
                 PrintPenStyle style = PrintPenStyle::Solid, unsigned rgb = kPrintBlack);
    void AddFill(int left, int top, int right, int bottom, unsigned rgb = kPrintWhite);

    const std::vector<PrintStep>& Steps() const { return steps_; }
    bool IsEmpty() const { return steps_.empty(); }
    // The texts in drawing order (what a test reads first).
    std::vector<const PrintStep*> Texts() const;
    // The first text step whose text equals `text`; nullptr when there is none.
    const PrintStep* FindText(const QString& text) const;

private:
    std::vector<PrintStep> steps_;
};

// Metrics for tests: at 9 points a double-byte character (汉) is 10 pixels wide and 12 high, a
// single-byte one half as wide; other sizes scale with the size (rounded to whole pixels per
// character).  The height does not depend on the text.
class FakeTextMetrics final : public PrintTextMetrics {
public:
    int TextWidth(const QString& text, int pointSize) const override;
    int TextHeight(const QString& text, int pointSize) const override;
    static int WideCharWidth(int pointSize);
    static int CharHeight(int pointSize);
};

// `value` to the nearest whole pixel, an exact half to the even one (the layouts' rounding).
int RoundToPixel(double value);
