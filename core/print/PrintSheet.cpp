#include "core/print/PrintSheet.h"

#include <cmath>

#include "core/text/GbkText.h"

void PrintSheet::AddText(int x, int y, int pointSize, const QString& text) {
    PrintStep step;
    step.kind = PrintStepKind::Text;
    step.x = x;
    step.y = y;
    step.pointSize = pointSize;
    step.text = text;
    steps_.push_back(std::move(step));
}

void PrintSheet::AddLine(int x1, int y1, int x2, int y2, int penWidth, PrintPenStyle style,
                         unsigned rgb) {
    PrintStep step;
    step.kind = PrintStepKind::Line;
    step.x = x1;
    step.y = y1;
    step.x2 = x2;
    step.y2 = y2;
    step.penWidth = penWidth;
    step.style = style;
    step.rgb = rgb;
    steps_.push_back(std::move(step));
}

void PrintSheet::AddFill(int left, int top, int right, int bottom, unsigned rgb) {
    PrintStep step;
    step.kind = PrintStepKind::Fill;
    step.x = left;
    step.y = top;
    step.x2 = right;
    step.y2 = bottom;
    step.rgb = rgb;
    steps_.push_back(std::move(step));
}

std::vector<const PrintStep*> PrintSheet::Texts() const {
    std::vector<const PrintStep*> texts;
    for (const PrintStep& step : steps_) {
        if (step.kind == PrintStepKind::Text) {
            texts.push_back(&step);
        }
    }
    return texts;
}

const PrintStep* PrintSheet::FindText(const QString& text) const {
    for (const PrintStep& step : steps_) {
        if (step.kind == PrintStepKind::Text && step.text == text) {
            return &step;
        }
    }
    return nullptr;
}

int FakeTextMetrics::WideCharWidth(int pointSize) {
    return static_cast<int>(std::lround(10.0 * pointSize / 9.0));
}

int FakeTextMetrics::CharHeight(int pointSize) {
    return static_cast<int>(std::lround(12.0 * pointSize / 9.0));
}

int FakeTextMetrics::TextWidth(const QString& text, int pointSize) const {
    const int wide = WideCharWidth(pointSize);
    const int narrow = static_cast<int>(std::lround(5.0 * pointSize / 9.0));
    int width = 0;
    for (const Gbk::Char& ch : Gbk::Chars(text)) {
        width += ch.Bytes() >= 2 ? wide : narrow;
    }
    return width;
}

int FakeTextMetrics::TextHeight(const QString&, int pointSize) const {
    return CharHeight(pointSize);
}

int RoundToPixel(double value) {
    return static_cast<int>(std::nearbyint(value));  // the default mode: ties to even
}
