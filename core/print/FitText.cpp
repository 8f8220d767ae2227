#include "core/print/FitText.h"

#include <algorithm>
#include <cmath>

#include "core/print/PrintSheet.h"
#include "core/text/GbkText.h"

namespace {

const QString kHan = QStringLiteral("汉");
constexpr int kSplitBytes = 500;

int Place(double value, FitRounding rounding) {
    return rounding == FitRounding::Nearest ? RoundToPixel(value)
                                            : static_cast<int>(std::trunc(value));
}

// The longest beginning of `text` no wider than `width` at `size`.
QString FittingHead(const PrintTextMetrics& metrics, const QString& text, int width, int size) {
    QString head;
    QString best;
    int bytes = 0;
    for (const Gbk::Char& ch : Gbk::Chars(text)) {
        bytes += ch.Bytes();
        if (bytes > kSplitBytes) {
            break;
        }
        head += ch.text;
        if (metrics.TextWidth(head, size) > width) {
            break;
        }
        best = head;
    }
    return best;
}

}  // namespace

int SmallerPrintSize(int size) {
    return std::max(1, size < 12 ? size - 2 : size - 3);
}

void DrawFitText(PrintSheet& sheet, const PrintTextMetrics& metrics, int width, int x, int y,
                 int size, const QString& text, FitAlign align, FitRounding rounding) {
    if (text.isEmpty()) {
        return;
    }
    const int small = SmallerPrintSize(size);
    int drawSize = size;
    int textWidth = metrics.TextWidth(text, size);
    if (textWidth > width) {
        drawSize = small;
        textWidth = metrics.TextWidth(text, small);
        if (textWidth > width && align == FitAlign::Left) {
            const QString head = FittingHead(metrics, text, width, small);
            const int half = Place(metrics.TextWidth(kHan, size) / 2.0, rounding);
            const int smallHan = metrics.TextWidth(kHan, small);
            sheet.AddText(x, y + half - 2 - smallHan, small, head);
            sheet.AddText(x, y + half + 2, small, text.mid(head.size()));
            return;
        }
    }
    switch (align) {
        case FitAlign::Left:
            sheet.AddText(x, y, drawSize, text);
            break;
        case FitAlign::Right:
            sheet.AddText(x + width - textWidth, y, drawSize, text);
            break;
        case FitAlign::Centre:
            sheet.AddText(x + Place(width / 2.0 - textWidth / 2.0, rounding), y, drawSize, text);
            break;
    }
}
