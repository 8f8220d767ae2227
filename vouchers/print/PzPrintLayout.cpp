#include "vouchers/print/PzPrintLayout.h"

#include <algorithm>

#include "core/print/FitText.h"
#include "core/text/Rounding.h"

namespace {

const QString kHan = QStringLiteral("汉");

struct CandidateColumn {
    PzColumnKind kind;
    const char16_t* title;
    int weight;
};

constexpr CandidateColumn kCandidates[] = {
    {PzColumnKind::Summary, u"摘    要", 10},   {PzColumnKind::Code, u"科目代码", 8},
    {PzColumnKind::Account, u"会计科目", 11},   {PzColumnKind::Item, u"辅助科目", 9},
    {PzColumnKind::Quantity, u"数量或外币", 8}, {PzColumnKind::Debit, u"借  方", 8},
    {PzColumnKind::Credit, u"贷  方", 8},
};

QString AmountText(double value) {
    return FormatNumber(value, 14, 2).trimmed();
}

// A line's amount: blank when it is 0.
QString LineAmountText(double value) {
    return value == 0 ? QStringLiteral(" ") : AmountText(value);
}

// The quantity: the debit quantity, the credit one when that is not 0; blank when both are 0.
QString QuantityText(const PzPrintLine& line) {
    if (line.jfsl == 0 && line.dfsl == 0) {
        return QStringLiteral(" ");
    }
    return FormatNumber(line.dfsl != 0 ? line.dfsl : line.jfsl, 14, 4).trimmed();
}

// Texts of the job's size in the whole table width from `x`, left-aligned.
void PlainText(PrintSheet& sheet, const PzTargetMeasures& target, const PzGeometry& g,
               const PzPrintOptions& options, int x, int y, const QString& text) {
    DrawFitText(sheet, *target.metrics, g.tableW, x, y, options.fontSize, text, FitAlign::Left,
                FitRounding::Nearest);
}

// A text inside column `col`.
void ColumnText(PrintSheet& sheet, const PzTargetMeasures& target, const PzGeometry& g,
                const PzPrintOptions& options, size_t col, int y, const QString& text,
                FitAlign align) {
    DrawFitText(sheet, *target.metrics, g.colW[col], g.colX[col] + g.charW - 3, y, options.fontSize,
                text, align, FitRounding::Nearest);
}

}  // namespace

PzColumnLayout LayoutPzColumns(bool kjdm, bool fzkm, bool slwb) {
    PzColumnLayout layout;
    const bool printed[7] = {true, kjdm, true, fzkm, slwb, true, true};
    for (int i = 0; i < 7; ++i) {
        layout.pattern += printed[i] ? QLatin1Char('1') : QLatin1Char('0');
        if (printed[i]) {
            layout.columns.push_back({kCandidates[i].kind, QString::fromUtf16(kCandidates[i].title),
                                      kCandidates[i].weight});
        }
    }
    return layout;
}

int PzFormsOf(int lines, int linesPerForm) {
    if (lines <= 0 || linesPerForm <= 0) {
        return 0;
    }
    return (lines + linesPerForm - 1) / linesPerForm;
}

int CountPzForms(const std::vector<PzPrintVoucher>& vouchers, int linesPerForm) {
    int forms = 0;
    for (const PzPrintVoucher& voucher : vouchers) {
        forms += PzFormsOf(voucher.rows, linesPerForm);
    }
    return forms;
}

int CountPzSheets(int forms, int formsPerSheet) {
    if (forms <= 0 || formsPerSheet <= 0) {
        return 0;
    }
    return (forms + formsPerSheet - 1) / formsPerSheet;
}

int PzFormsOnSheet(int forms, int formsPerSheet, int page) {
    const int sheets = CountPzSheets(forms, formsPerSheet);
    if (page < 1 || page > sheets) {
        return 0;
    }
    if (page < sheets) {
        return formsPerSheet;
    }
    const int rest = forms % formsPerSheet;
    return rest == 0 ? formsPerSheet : rest;
}

PzSlot LocatePzSlot(const PzPrintData& data, int linesPerForm, int formsPerSheet, int page,
                    int slot) {
    PzSlot found;
    const int index = (page - 1) * formsPerSheet + slot;
    if (index < 1 || linesPerForm <= 0) {
        return found;
    }
    int sum = 0;
    for (size_t v = 0; v < data.vouchers.size(); ++v) {
        const PzPrintVoucher& voucher = data.vouchers[v];
        const int forms = PzFormsOf(voucher.rows, linesPerForm);
        sum += forms;
        if (sum < index) {
            continue;
        }
        found.voucher = static_cast<int>(v);
        found.forms = forms;
        found.part = forms - (sum - index);
        found.jfHJ = AmountText(voucher.jfHJ);
        found.dfHJ = AmountText(voucher.dfHJ);
        const auto first = std::find_if(data.lines.begin(), data.lines.end(),
                                        [&](const PzPrintLine& l) { return l.pzh == voucher.pzh; });
        if (first == data.lines.end()) {
            return found;
        }
        const size_t start = static_cast<size_t>(first - data.lines.begin()) +
                             static_cast<size_t>((found.part - 1) * linesPerForm);
        if (start >= data.lines.size() || data.lines[start].pzh != voucher.pzh) {
            return found;
        }
        size_t last = start;
        while (last + 1 < data.lines.size() && static_cast<int>(last + 1 - start) < linesPerForm &&
               data.lines[last + 1].pzh == voucher.pzh) {
            ++last;
        }
        found.found = true;
        found.firstLine = static_cast<int>(start);
        found.lastLine = static_cast<int>(last);
        const bool partial = static_cast<int>(last - start + 1) < linesPerForm;
        found.lastPart =
            partial || last + 1 == data.lines.size() || data.lines[last + 1].pzh != voucher.pzh;
        return found;
    }
    return found;
}

PzGeometry ComputePzGeometry(const PzColumnLayout& layout, const PzPrintOptions& options,
                             const PzTargetMeasures& target) {
    PzGeometry g;
    const PrintTextMetrics& metrics = *target.metrics;
    g.penWidth = 2;
    g.charW = metrics.TextWidth(kHan, options.fontSize);
    g.charH = metrics.TextHeight(kHan, options.fontSize);
    const int slotCount = std::max(1, options.formsPerSheet);
    g.slotH = RoundToPixel(static_cast<double>(target.pageHeight) / slotCount);
    int x = 0;
    for (const PzColumn& column : layout.columns) {
        const int width = column.weight * g.charW;
        g.colX.push_back(x);
        g.colW.push_back(width);
        x += width + g.charW;
    }
    g.tableW = x;
    g.voucherH = (2 * options.linesPerForm + 13) * g.charH;
    g.left = options.centerW ? RoundToPixel((target.pageWidth - g.tableW) / 2.0)
                             : RoundToPixel(options.leftMm * target.ppiX / 25.4);
    g.top = options.centerH ? RoundToPixel((g.slotH - g.voucherH) / 2.0)
                            : RoundToPixel(options.topMm * target.ppiY / 25.4);
    for (int& start : g.colX) {
        start += g.left;
    }
    const int q = RoundToPixel(g.tableW / 4.0);
    g.signerX = {g.left, g.left + q, g.left + 2 * q, g.left + 3 * q};
    g.rightX = g.left + g.tableW - 8 * g.charW;
    g.dateX = g.left + RoundToPixel((g.tableW - 7 * g.charW) / 2.0);
    return g;
}

int PzRowY(const PzGeometry& geometry, int slot, int row) {
    return (slot - 1) * geometry.slotH + geometry.top + (row - 1) * geometry.charH -
           RoundToPixel(geometry.charH / 2.0);
}

namespace {

// One voucher line (DrawPzLine) on row 2 * lineNo + 8.
void DrawPzLine(PrintSheet& sheet, const PzPrintLine& line, const PzColumnLayout& layout,
                const PzPrintOptions& options, const PzTargetMeasures& target, const PzGeometry& g,
                int slot, int lineNo) {
    const int y = PzRowY(g, slot, 2 * lineNo + 8);
    for (size_t col = 0; col < layout.columns.size(); ++col) {
        QString text;
        FitAlign align = FitAlign::Left;
        switch (layout.columns[col].kind) {
            case PzColumnKind::Summary:
                text = line.zy;
                break;
            case PzColumnKind::Code:
                text = line.kjdm;
                break;
            case PzColumnKind::Account:
                text = line.kjkmmc;
                break;
            case PzColumnKind::Item:
                text = line.fzkmmc;
                break;
            case PzColumnKind::Quantity:
                text = QuantityText(line);
                align = FitAlign::Right;
                break;
            case PzColumnKind::Debit:
                text = LineAmountText(line.jfje);
                align = FitAlign::Right;
                break;
            case PzColumnKind::Credit:
                text = LineAmountText(line.dfje);
                align = FitAlign::Right;
                break;
        }
        ColumnText(sheet, target, g, options, col, y, text, align);
    }
}

// The rules of one form (DrawPzGrid).
void DrawPzGrid(PrintSheet& sheet, const PzPrintOptions& options, const PzGeometry& g, int slot) {
    const int n = options.linesPerForm;
    const int gridTop = (slot - 1) * g.slotH + g.top + 6 * g.charH;
    for (int i = 0; i < n + 3; ++i) {
        const int y = gridTop + 2 * i * g.charH;
        sheet.AddLine(g.left, y, g.left + g.tableW, y, g.penWidth);
    }
    const int gridBottom = gridTop + 2 * (n + 2) * g.charH;
    std::vector<int> xs = g.colX;
    xs.push_back(g.left + g.tableW);
    for (int x : xs) {
        sheet.AddLine(x, gridTop, x, gridBottom, g.penWidth);
    }
}

}  // namespace

void DrawPz(PrintSheet& sheet, const PzPrintData& data, const PzColumnLayout& layout,
            const PzPrintOptions& options, const PzTargetMeasures& target, const PzGeometry& g,
            int page, int slot) {
    if (target.target == PzTarget::Preview) {
        sheet.AddFill(0, (slot - 1) * g.slotH, target.pageWidth, target.pageHeight);
    }
    const PzSlot where =
        LocatePzSlot(data, options.linesPerForm, options.formsPerSheet, page, slot);
    if (!where.found) {
        return;
    }
    const PzPrintVoucher& voucher = data.vouchers[static_cast<size_t>(where.voucher)];
    const PzPrintLine& head = data.lines[static_cast<size_t>(where.firstLine)];
    for (int i = where.firstLine; i <= where.lastLine; ++i) {
        DrawPzLine(sheet, data.lines[static_cast<size_t>(i)], layout, options, target, g, slot,
                   i - where.firstLine + 1);
    }
    const size_t cols = layout.columns.size();
    if (where.lastPart) {
        const int y = PzRowY(g, slot, 2 * options.linesPerForm + 10);
        ColumnText(sheet, target, g, options, 0, y, kPzTotal, FitAlign::Centre);
        ColumnText(sheet, target, g, options, cols - 2, y, where.jfHJ, FitAlign::Right);
        ColumnText(sheet, target, g, options, cols - 1, y, where.dfHJ, FitAlign::Right);
    }
    const int titleY = PzRowY(g, slot, 8);
    for (size_t col = 0; col < cols; ++col) {
        ColumnText(sheet, target, g, options, col, titleY, layout.columns[col].title,
                   FitAlign::Centre);
    }
    DrawFitText(sheet, *target.metrics, g.tableW, g.left, PzRowY(g, slot, 1), options.fontSize + 8,
                kPzTitle, FitAlign::Centre, FitRounding::Nearest);
    PlainText(sheet, target, g, options, g.rightX, PzRowY(g, slot, 5),
              QStringLiteral("凭证号：") + QString::number(voucher.pzh) + QLatin1Char('(') +
                  QString::number(where.part) + QLatin1Char('/') + QString::number(where.forms) +
                  QLatin1Char(')'));
    const int headY = PzRowY(g, slot, 6);
    PlainText(sheet, target, g, options, g.rightX, headY,
              QStringLiteral("附件数：") + QString::number(head.fjs));
    PlainText(sheet, target, g, options, g.dateX, headY,
              QString::number(head.year) + QStringLiteral("年") + QString::number(head.month) +
                  QStringLiteral("月") + QString::number(head.day) + QStringLiteral("日"));
    PlainText(sheet, target, g, options, g.left, headY, QStringLiteral("单位名称："));
    DrawFitText(sheet, *target.metrics, 10 * g.charW, g.left + 5 * g.charW, headY, options.fontSize,
                options.dwmc, FitAlign::Left, FitRounding::Nearest);
    const int signY = PzRowY(g, slot, 2 * options.linesPerForm + 12);
    const QString signers[4] = {
        QStringLiteral("主管：") + head.zgRen, QStringLiteral("记账：") + head.jzRen,
        QStringLiteral("审核：") + head.shRen, QStringLiteral("制单：") + head.zdRen};
    for (int i = 0; i < 4; ++i) {
        PlainText(sheet, target, g, options, g.signerX[static_cast<size_t>(i)], signY, signers[i]);
    }
    DrawPzGrid(sheet, options, g, slot);
}

PrintSheet DrawPzSheet(const PzPrintData& data, const PzColumnLayout& layout,
                       const PzPrintOptions& options, const PzTargetMeasures& target, int page) {
    PrintSheet sheet;
    const int forms = CountPzForms(data.vouchers, options.linesPerForm);
    const int onSheet = PzFormsOnSheet(forms, options.formsPerSheet, page);
    if (onSheet == 0) {
        return sheet;
    }
    const PzGeometry g = ComputePzGeometry(layout, options, target);
    for (int slot = 1; slot <= onSheet; ++slot) {
        DrawPz(sheet, data, layout, options, target, g, page, slot);
    }
    if (target.target == PzTarget::Preview) {
        for (int slot = 1; slot < options.formsPerSheet; ++slot) {
            const int y = slot * g.slotH;
            sheet.AddLine(0, y, target.pageWidth, y, 1, PrintPenStyle::DashDot, kPzSlotLineRgb);
        }
    }
    return sheet;
}
