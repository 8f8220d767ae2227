// The page layout of printed vouchers on the fake metrics ("汉" 10 x 12 pixels at 9 points):
// columns, forms and sheets, where each form's lines come from, the geometry, and the texts a
// sheet carries.

#include "vouchers/print/PzPrintLayout.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

// A voucher of `lines` lines numbered `pzh`, its lines' summaries "pzh-i".
void AddVoucher(PzPrintData& data, int pzh, int lines) {
    PzPrintVoucher v;
    v.year = 2024;
    v.month = 6;
    v.pzh = pzh;
    v.rows = lines;
    for (int i = 1; i <= lines; ++i) {
        PzPrintLine l;
        l.year = 2024;
        l.month = 6;
        l.day = 12;
        l.pzh = pzh;
        l.fjs = 2;
        l.zy = QStringLiteral("%1-%2").arg(pzh).arg(i);
        l.kjdm = QStringLiteral("1001");
        l.kjkmmc = QStringLiteral("库存现金");
        l.jfje = i * 100.0;
        l.zdRen = QStringLiteral("张三");
        v.jfHJ += l.jfje;
        data.lines.push_back(l);
    }
    data.vouchers.push_back(v);
}

// Vouchers of 3, 7 and 5 lines.
PzPrintData ThreeVouchers() {
    PzPrintData data;
    AddVoucher(data, 1, 3);
    AddVoucher(data, 2, 7);
    AddVoucher(data, 3, 5);
    return data;
}

PzTargetMeasures Preview(const PrintTextMetrics& metrics) {
    PzTargetMeasures t;
    t.target = PzTarget::Preview;
    t.metrics = &metrics;
    t.pageWidth = 768;
    t.pageHeight = 1092;
    t.ppiX = t.ppiY = 96;
    return t;
}

QStringList TextList(const PrintSheet& sheet) {
    QStringList out;
    for (const PrintStep* step : sheet.Texts()) {
        out << step->text;
    }
    return out;
}

TEST(PzPrintLayoutTest, TheThreeSwitchesPickThePattern) {
    const struct {
        bool kjdm, fzkm, slwb;
        const char* pattern;
        int columns;
    } cases[] = {
        {false, false, false, "1010011", 4}, {true, false, false, "1110011", 5},
        {false, true, false, "1011011", 5},  {false, false, true, "1010111", 5},
        {true, true, false, "1111011", 6},   {true, false, true, "1110111", 6},
        {false, true, true, "1011111", 6},   {true, true, true, "1111111", 7},
    };
    for (const auto& c : cases) {
        const PzColumnLayout layout = LayoutPzColumns(c.kjdm, c.fzkm, c.slwb);
        EXPECT_EQ(layout.pattern, QString::fromLatin1(c.pattern));
        ASSERT_EQ(static_cast<int>(layout.columns.size()), c.columns) << c.pattern;
        EXPECT_EQ(layout.columns.front().title, QStringLiteral("摘    要"));
        EXPECT_EQ(layout.columns.back().title, QStringLiteral("贷  方"));
    }
    const PzColumnLayout all = LayoutPzColumns(true, true, true);
    QStringList titles;
    int weights = 0;
    for (const PzColumn& column : all.columns) {
        titles << column.title;
        weights += column.weight;
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("摘    要"), QStringLiteral("科目代码"),
                                   QStringLiteral("会计科目"), QStringLiteral("辅助科目"),
                                   QStringLiteral("数量或外币"), QStringLiteral("借  方"),
                                   QStringLiteral("贷  方")}));
    EXPECT_EQ(weights, 10 + 8 + 11 + 9 + 8 + 8 + 8);
}

TEST(PzPrintLayoutTest, FormsFillTheSlotsOfTheSheetsInVoucherOrder) {
    // Five lines a form, two forms a sheet: 1 + 2 + 1 forms, two sheets.
    const PzPrintData data = ThreeVouchers();
    EXPECT_EQ(CountPzForms(data.vouchers, 5), 4);
    EXPECT_EQ(CountPzSheets(4, 2), 2);
    EXPECT_EQ(PzFormsOnSheet(4, 2, 2), 2);
    EXPECT_EQ(PzFormsOnSheet(5, 2, 3), 1);
    EXPECT_EQ(PzFormsOnSheet(4, 2, 3), 0);
    const struct {
        int page, slot;
        bool found;
        int pzh, part, forms, first, last;
        bool lastPart;
    } cases[] = {
        {1, 1, true, 1, 1, 1, 0, 2, true},
        {1, 2, true, 2, 1, 2, 3, 7, false},   // five of the seven lines
        {2, 1, true, 2, 2, 2, 8, 9, true},    // the other two
        {2, 2, true, 3, 1, 1, 10, 14, true},  // exactly five: the next line is another voucher's
        {3, 1, false, 0, 0, 0, -1, -1, false},
    };
    for (const auto& c : cases) {
        const PzSlot slot = LocatePzSlot(data, 5, 2, c.page, c.slot);
        const std::string where =
            "page " + std::to_string(c.page) + " slot " + std::to_string(c.slot);
        EXPECT_EQ(slot.found, c.found) << where;
        if (!c.found) {
            continue;
        }
        EXPECT_EQ(data.vouchers[slot.voucher].pzh, c.pzh) << where;
        EXPECT_EQ(slot.part, c.part) << where;
        EXPECT_EQ(slot.forms, c.forms) << where;
        EXPECT_EQ(slot.firstLine, c.first) << where;
        EXPECT_EQ(slot.lastLine, c.last) << where;
        EXPECT_EQ(slot.lastPart, c.lastPart) << where;
    }
    // A voucher ending exactly at the end of the lines is on its last form too.
    EXPECT_TRUE(LocatePzSlot(data, 5, 1, 4, 1).lastPart);
}

TEST(PzPrintLayoutTest, ALineCountTheLinesDoNotHaveNeverPrintsAnotherVouchersLines) {
    // The voucher query says four lines for voucher 1, the lines hold three: its second form (of
    // N = 3) finds the next voucher's line and is left empty instead of borrowing it.
    PzPrintData data;
    AddVoucher(data, 1, 3);
    AddVoucher(data, 2, 2);
    data.vouchers[0].rows = 4;
    const PzSlot second = LocatePzSlot(data, 3, 1, 2, 1);
    EXPECT_FALSE(second.found);
    const PzSlot next = LocatePzSlot(data, 3, 1, 3, 1);
    ASSERT_TRUE(next.found);
    EXPECT_EQ(data.lines[next.firstLine].pzh, 2);
}

TEST(PzPrintLayoutTest, GeometryFollowsTheCharacterOfTheTarget) {
    const FakeTextMetrics metrics;
    const PzColumnLayout layout = LayoutPzColumns(true, false, false);  // 10, 8, 11, 8, 8
    PzPrintOptions options;
    options.formsPerSheet = 2;
    const PzTargetMeasures target = Preview(metrics);
    PzGeometry g = ComputePzGeometry(layout, options, target);
    EXPECT_EQ(g.charW, 10);
    EXPECT_EQ(g.charH, 12);
    EXPECT_EQ(g.slotH, 546);
    EXPECT_EQ(g.tableW, (10 + 8 + 11 + 8 + 8) * 10 + 5 * 10);
    EXPECT_EQ(g.voucherH, (2 * 5 + 13) * 12);
    EXPECT_EQ(g.left, 57);  // 15 mm at 96 pixels an inch: 56.69
    EXPECT_EQ(g.top, 57);
    EXPECT_EQ(g.colX, (std::vector<int>{57, 167, 257, 377, 467}));
    EXPECT_EQ(g.signerX, (std::array<int, 4>{57, 57 + 125, 57 + 250, 57 + 375}));
    EXPECT_EQ(g.rightX, 57 + 500 - 80);
    EXPECT_EQ(g.dateX, 57 + 215);
    EXPECT_EQ(g.penWidth, 2);
    EXPECT_EQ(PzRowY(g, 1, 1), 57 - 6);
    EXPECT_EQ(PzRowY(g, 2, 8), 546 + 57 + 7 * 12 - 6);
    // Centred: the margins are ignored.
    options.centerW = true;
    options.centerH = true;
    options.leftMm = 90;
    options.topMm = 200;
    g = ComputePzGeometry(layout, options, target);
    EXPECT_EQ(g.left, (768 - 500) / 2);
    EXPECT_EQ(g.top, (546 - 276) / 2);
    EXPECT_EQ(g.colX.front(), 134);
    // On the printer the margins use its resolution.
    PzTargetMeasures printer = target;
    printer.target = PzTarget::Printer;
    printer.ppiX = printer.ppiY = 600;
    options.centerW = options.centerH = false;
    options.leftMm = options.topMm = 15;
    g = ComputePzGeometry(layout, options, printer);
    EXPECT_EQ(g.penWidth, 2);
    EXPECT_EQ(g.left, 354);  // 354.33
}

TEST(PzPrintLayoutTest, SheetsCarryTheFormsTheirNumbersAndTheTotalsOnlyOnTheLastForm) {
    const FakeTextMetrics metrics;
    const PzPrintData data = ThreeVouchers();
    const PzColumnLayout layout = LayoutPzColumns(true, false, false);
    PzPrintOptions options;
    options.formsPerSheet = 2;
    options.dwmc = QStringLiteral("华夏机械有限公司");
    const PrintSheet first = DrawPzSheet(data, layout, options, Preview(metrics), 1);
    const PrintSheet second = DrawPzSheet(data, layout, options, Preview(metrics), 2);
    const QStringList one = TextList(first);
    const QStringList two = TextList(second);
    EXPECT_TRUE(one.contains(QStringLiteral("凭证号：1(1/1)")));
    EXPECT_TRUE(one.contains(QStringLiteral("凭证号：2(1/2)")));
    EXPECT_TRUE(two.contains(QStringLiteral("凭证号：2(2/2)")));
    EXPECT_TRUE(two.contains(QStringLiteral("凭证号：3(1/1)")));
    EXPECT_EQ(one.count(kPzTotal), 1);  // voucher 1 only: voucher 2 goes on
    EXPECT_EQ(two.count(kPzTotal), 2);
    EXPECT_EQ(one.count(kPzTitle), 2);
    // Voucher 2's total (2800.00) is on its second form, right-aligned in the debit column.
    EXPECT_FALSE(one.contains(QStringLiteral("2,800.00")));
    ASSERT_TRUE(two.contains(QStringLiteral("2,800.00")));
    EXPECT_TRUE(two.contains(QStringLiteral("2-6")));
    EXPECT_TRUE(two.contains(QStringLiteral("2-7")));
    EXPECT_FALSE(two.contains(QStringLiteral("2-5")));
    // The header of each form: company, date, attachments, signers.
    EXPECT_EQ(one.count(QStringLiteral("华夏机械有限公司")), 2);
    EXPECT_TRUE(one.contains(QStringLiteral("2024年6月12日")));
    EXPECT_TRUE(one.contains(QStringLiteral("附件数：2")));
    EXPECT_TRUE(one.contains(QStringLiteral("制单：张三")));
    EXPECT_TRUE(one.contains(QStringLiteral("主管：")));
    // Where the texts go: the title centred over the table at 17 points, line 1 of slot 2 on
    // row 10 of that slot, the amount right-aligned in the debit column.
    const PzGeometry g = ComputePzGeometry(layout, options, Preview(metrics));
    const PrintStep* title = first.FindText(kPzTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->pointSize, 17);
    EXPECT_EQ(title->y, PzRowY(g, 1, 1));
    const PrintStep* line = first.FindText(QStringLiteral("2-1"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, g.colX[0] + g.charW - 3);
    EXPECT_EQ(line->y, PzRowY(g, 2, 10));
    const PrintStep* amount = first.FindText(QStringLiteral("100.00"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->x, g.colX[3] + g.charW - 3 + g.colW[3] - 6 * 5);
}

TEST(PzPrintLayoutTest, ThePreviewMarksTheSlotsAndPaintsThemWhite) {
    const FakeTextMetrics metrics;
    const PzPrintData data = ThreeVouchers();
    const PzColumnLayout layout = LayoutPzColumns(true, false, false);
    PzPrintOptions options;
    options.formsPerSheet = 3;
    PzTargetMeasures target = Preview(metrics);
    const auto count = [](const PrintSheet& sheet, PrintStepKind kind, unsigned rgb) {
        int n = 0;
        for (const PrintStep& step : sheet.Steps()) {
            n += step.kind == kind && step.rgb == rgb;
        }
        return n;
    };
    const PrintSheet preview = DrawPzSheet(data, layout, options, target, 1);
    EXPECT_EQ(count(preview, PrintStepKind::Line, kPzSlotLineRgb), 2);
    EXPECT_EQ(count(preview, PrintStepKind::Fill, kPrintWhite), 3);
    const PzGeometry g = ComputePzGeometry(layout, options, target);
    for (const PrintStep& step : preview.Steps()) {
        if (step.kind == PrintStepKind::Line && step.rgb == kPzSlotLineRgb) {
            EXPECT_EQ(step.style, PrintPenStyle::DashDot);
            EXPECT_EQ(step.y % g.slotH, 0);
            EXPECT_EQ(step.x2, 768);
        }
    }
    // A form has N + 3 rules across and one down at every column start and at the end.
    EXPECT_EQ(count(preview, PrintStepKind::Line, kPrintBlack), 3 * ((5 + 3) + (5 + 1)));
    target.target = PzTarget::Printer;
    const PrintSheet paper = DrawPzSheet(data, layout, options, target, 1);
    EXPECT_EQ(count(paper, PrintStepKind::Line, kPzSlotLineRgb), 0);
    EXPECT_EQ(count(paper, PrintStepKind::Fill, kPrintWhite), 0);
    for (const PrintStep& step : paper.Steps()) {
        if (step.kind == PrintStepKind::Line) {
            EXPECT_EQ(step.penWidth, 2);
        }
    }
}

TEST(PzPrintLayoutTest, ThePreviewDrawsThePrintedSheetAndOnlyAddsItsMarks) {
    // With every optional column, on the same measures: the preview's steps without its white
    // slots and slot boundaries are the printed sheet's, step by step.
    const FakeTextMetrics metrics;
    const PzPrintData data = ThreeVouchers();
    const PzColumnLayout layout = LayoutPzColumns(true, true, true);
    PzPrintOptions options;
    options.formsPerSheet = 2;
    options.fzkm = options.slwb = true;
    PzTargetMeasures printer = Preview(metrics);
    printer.target = PzTarget::Printer;
    printer.ppiX = printer.ppiY = 600;
    PzTargetMeasures preview = printer;
    preview.target = PzTarget::Preview;
    for (int page = 1; page <= 2; ++page) {
        const PrintSheet printed = DrawPzSheet(data, layout, options, printer, page);
        const PrintSheet shown = DrawPzSheet(data, layout, options, preview, page);
        std::vector<const PrintStep*> kept;
        for (const PrintStep& step : shown.Steps()) {
            const bool mark = step.kind == PrintStepKind::Fill ||
                              (step.kind == PrintStepKind::Line && step.rgb == kPzSlotLineRgb);
            if (!mark) {
                kept.push_back(&step);
            }
        }
        ASSERT_EQ(kept.size(), printed.Steps().size());
        for (size_t i = 0; i < kept.size(); ++i) {
            const PrintStep& a = *kept[i];
            const PrintStep& b = printed.Steps()[i];
            EXPECT_TRUE(a.kind == b.kind && a.x == b.x && a.y == b.y && a.x2 == b.x2 &&
                        a.y2 == b.y2 && a.text == b.text && a.pointSize == b.pointSize &&
                        a.penWidth == b.penWidth && a.rgb == b.rgb)
                << "step " << i << " " << a.text.toStdString();
        }
    }
}

TEST(PzPrintLayoutTest, ALongSummaryIsPrintedSmallerThenOnTwoLines) {
    const FakeTextMetrics metrics;
    PzPrintData data;
    AddVoucher(data, 1, 3);
    data.lines[0].zy = QStringLiteral("十一个字的摘要文字内容");            // 110 px: smaller
    data.lines[1].zy = QStringLiteral("报销各部门六月份差旅费及会议费用");  // 16: two lines
    const PzColumnLayout layout = LayoutPzColumns(false, false, false);
    const PrintSheet sheet = DrawPzSheet(data, layout, PzPrintOptions(), Preview(metrics), 1);
    const PrintStep* smaller = sheet.FindText(data.lines[0].zy);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->pointSize, 7);
    EXPECT_EQ(sheet.FindText(data.lines[1].zy), nullptr);
    const PrintStep* head = sheet.FindText(QStringLiteral("报销各部门六月份差旅费及"));
    const PrintStep* rest = sheet.FindText(QStringLiteral("会议费用"));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(head->pointSize, 7);
    EXPECT_LT(head->y, rest->y);
}

TEST(PzPrintLayoutTest, QuantitiesAndZeroAmounts) {
    const FakeTextMetrics metrics;
    PzPrintData data;
    AddVoucher(data, 1, 2);
    data.lines[0].jfsl = 2.5;
    data.lines[1].jfje = 0;
    data.lines[1].dfje = 1234.5;
    data.lines[1].dfsl = 1.25;
    const PzColumnLayout layout = LayoutPzColumns(false, false, true);
    const QStringList texts =
        TextList(DrawPzSheet(data, layout, PzPrintOptions(), Preview(metrics), 1));
    EXPECT_TRUE(texts.contains(QStringLiteral("2.5000")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.2500")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1,234.50")));
    // A line's zero amount is left blank; only the totals show 0.00 (the credit total here).
    EXPECT_EQ(texts.count(QStringLiteral("0.00")), 1);
}

}  // namespace
