#pragma once
// A text put into a box of given width on a printed sheet, as the voucher and ledger layouts put
// the texts of their columns: at the size asked for when it fits, else at a smaller size, and a
// left-aligned text that does not fit even at the smaller size on two lines.

#include <QString>

class PrintSheet;
class PrintTextMetrics;

enum class FitAlign { Left = 0, Right = 1, Centre = 2 };

// How half pixels of the centring and of the two-line placement go: the voucher layout rounds
// to the nearest pixel (a half to the even one), the ledger layout cuts the fraction.
enum class FitRounding { Nearest, Truncate };

// The smaller size of `size`: 2 points less below 12 points, else 3 less, never below 1.
int SmallerPrintSize(int size);

// Draws `text` in the box of `width` pixels starting at `x`, with its top at `y`:
// - when it fits `width` at `size`, on one line at `size`;
// - else, right-aligned or centred, on one line at the smaller size, fitting or not;
// - else, left-aligned, on one line at the smaller size when it fits there, and otherwise on two
//   lines at the smaller size: the longest beginning (whole characters, a double-byte character
//   counting as one, looking at no more than the first 500 GBK bytes) whose width does not
//   exceed `width`, then the rest; the lines' tops are y + H/2 - 2 - h and y + H/2 + 2, H and h
//   being the widths of "汉" at `size` and at the smaller size.
// Right alignment places the text at x + width - its width, centring at x + width/2 - its
// width/2, with the width at the size drawn.  An empty text draws nothing.
void DrawFitText(PrintSheet& sheet, const PrintTextMetrics& metrics, int width, int x, int y,
                 int size, const QString& text, FitAlign align, FitRounding rounding);
