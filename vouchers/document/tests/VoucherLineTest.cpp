// The line rules of the voucher grid: blank numbers, the lines that need auxiliary data, and the
// completeness of a line's cells.

#include <map>

#include <gtest/gtest.h>

#include "vouchers/document/VoucherDocument.h"

namespace {

struct AuxCase {
    const char* name;
    std::map<int, QString> cells;  // the rest left blank (numbers then read "0")
    int col;
    bool complete;
};

// A quantity account (attribute "4") with its item, as a pick leaves it.
std::map<int, QString> QuantityLine(std::map<int, QString> more) {
    std::map<int, QString> cells{{kColKmName, QStringLiteral("原材料  钢材")},
                                 {kColKjdm, QStringLiteral("1403001")},
                                 {kColKjSx, QStringLiteral("4")},
                                 {kColFzName, QStringLiteral("螺纹钢")},
                                 {kColFzdm1, QStringLiteral("5")},
                                 {kColFzSx, QStringLiteral("0")}};
    for (const auto& [c, v] : more) {
        cells[c] = v;
    }
    return cells;
}

const AuxCase kAuxCases[] = {
    {"quantity line, debit 100, quantity 0", QuantityLine({{kColJfJE, "100"}, {kColJfSL, "0"}}), 4,
     false},
    {"quantity line, debit 100, quantity 2, any price",
     QuantityLine({{kColJfJE, "100"}, {kColJfSL, "2"}, {kColJfDJ, "7"}}), 4, true},
    {"quantity line, debit 100, blank quantity", QuantityLine({{kColJfJE, "100"}}), 4, false},
    {"quantity line, debit 100 without quantity on an adjustment line",
     QuantityLine({{kColJfJE, "100"}, {kColBz, "1"}}), 4, true},
    {"quantity line, credit only: the debit cell is complete",
     QuantityLine({{kColDfJE, "100"}, {kColJfSL, "0"}}), 4, true},
    {"quantity line, credit only without credit quantity", QuantityLine({{kColDfJE, "100"}}), 5,
     false},
    {"quantity line, credit only with credit quantity",
     QuantityLine({{kColDfJE, "100"}, {kColDfSL, "3"}}), 5, true},
    {"quantity line, credit only, adjustment line",
     QuantityLine({{kColDfJE, "100"}, {kColBz, "1"}}), 5, true},
    {"quantity line, debit line: the credit cell is complete",
     QuantityLine({{kColJfJE, "100"}, {kColJfSL, "2"}}), 5, true},
    {"fixed-asset cost line (14) needs a quantity",
     {{kColKjSx, "14"}, {kColJfJE, "100"}, {kColJfSL, "0"}},
     4,
     false},
    {"journal line with its counter-party",
     {{kColKjSx, "2"}, {kColFzSx, "0"}, {kColFzdm2, "3"}, {kColJfJE, "100"}},
     4,
     true},
    {"journal line without counter-party", {{kColKjSx, "2"}, {kColJfJE, "100"}}, 4, false},
    {"foreign-currency item, debit without foreign amount",
     {{kColKjSx, "1"}, {kColFzSx, "1"}, {kColFzdm1, "4"}, {kColJfJE, "7100"}},
     4,
     false},
    {"plain account, debit 100", {{kColKjSx, "0"}, {kColJfJE, "100"}}, 4, true},
    {"plain account, credit 100", {{kColKjSx, "0"}, {kColDfJE, "100"}}, 5, true},
    {"account cell and code", {{kColKmName, "库存现金"}, {kColKjdm, "1001"}}, 2, true},
    {"account cell without code", {{kColKmName, "xj"}}, 2, false},
    {"code without account cell", {{kColKjdm, "1001"}}, 2, false},
    {"no attribute: the item cell is not needed, even with text",
     {{kColKjSx, "0"}, {kColFzName, "华东公司"}},
     3,
     true},
    {"item account without item", {{kColKjSx, "1"}, {kColFzdm1, "0"}}, 3, false},
    {"item account with id but no name", {{kColKjSx, "1"}, {kColFzdm1, "3"}}, 3, false},
    {"item account with item",
     {{kColKjSx, "1"}, {kColFzdm1, "3"}, {kColFzName, "北方钢铁厂"}},
     3,
     true},
    {"summary is always complete", {}, 1, true},
    {"a column beyond 5 is never complete", {{kColKjSx, "0"}}, 6, false},
};

TEST(VoucherLineRules, CheckLineAuxDataJudgesEachCell) {
    for (const AuxCase& c : kAuxCases) {
        VoucherDocument doc;
        VoucherSetInfo set;
        set.dbFile = QStringLiteral("/nonexistent/cw1.mdb");  // an open set; nothing is read here
        (void)doc.SetAccountSet(set);
        for (const auto& [col, text] : c.cells) {
            doc.SetCell(col, 1, text);
        }
        EXPECT_EQ(doc.CheckLineAuxData(c.col, 1), c.complete) << c.name;
    }
}

TEST(VoucherLineRules, FillEmptyNumbersFillsOnlyTheNumericColumns) {
    VoucherDocument doc;
    doc.FillEmptyNumbers(1);
    for (int col = 1; col < kVoucherColCount; ++col) {
        const bool numeric =
            col == 4 || col == 5 || (col >= 7 && col <= 10) || (col >= 13 && col <= 16);
        EXPECT_EQ(doc.Cell(col, 1), numeric ? QStringLiteral("0") : QString()) << col;
    }
    doc.SetCell(kColJfJE, 1, QStringLiteral("  "));
    doc.SetCell(kColJfSL, 1, QStringLiteral("2"));
    doc.FillEmptyNumbers(1);
    EXPECT_EQ(doc.Cell(kColJfJE, 1), QStringLiteral("0"));
    EXPECT_EQ(doc.Cell(kColJfSL, 1), QStringLiteral("2"));
    doc.FillEmptyNumbers(2);  // beyond the last line: ignored
    EXPECT_EQ(doc.LineCount(), 1);
}

TEST(VoucherLineRules, WithoutAnAccountSetNothingIsComplete) {
    VoucherDocument doc;
    doc.SetCell(kColKjSx, 1, QStringLiteral("4"));
    EXPECT_FALSE(doc.LineNeedsAuxData(1));
    EXPECT_FALSE(doc.CheckLineAuxData(1, 1));
}

TEST(VoucherLineRules, LineNeedsAuxDataByAttributeAndForeignFlag) {
    VoucherDocument doc;
    VoucherSetInfo set;
    set.dbFile = QStringLiteral("/nonexistent/cw1.mdb");
    (void)doc.SetAccountSet(set);
    const struct {
        QString sx, fzSx;
        bool needs;
    } cases[] = {{"14", "0", true}, {"4", "0", true},   {" 2 ", "0", true}, {"1", "1", true},
                 {"1", "0", false}, {"13", "0", false}, {"", "", false}};
    for (const auto& c : cases) {
        doc.SetCell(kColKjSx, 1, c.sx);
        doc.SetCell(kColFzSx, 1, c.fzSx);
        EXPECT_EQ(doc.LineNeedsAuxData(1), c.needs) << c.sx.toStdString();
    }
}

TEST(VoucherLineRules, NumbersAsTheCellsHoldThem) {
    EXPECT_EQ(NumberCellText(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(NumberCellText(0), QStringLiteral("0"));
    EXPECT_EQ(NumberCellText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(NumberCellText(33.3), QStringLiteral("33.3"));
    EXPECT_EQ(NumberCellText(1000000), QStringLiteral("1000000"));
    EXPECT_EQ(NumberCellText(0.1 + 0.2), QStringLiteral("0.3"));
}

}  // namespace
