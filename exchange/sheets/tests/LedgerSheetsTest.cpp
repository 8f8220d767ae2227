// The ledger sheets of the full-set export written into streamed workbooks and read back through
// our reader: the rows each sheet shows and leaves out, the balance kept for total and
// cumulative rows, the cumulative rows up to the export's last month, the head block, the
// widths, fonts, formats and merges each sheet sets, the page, the progress, and the index sheet.

#include <gtest/gtest.h>

#include "books/ledgers/LedgerRows.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "exchange/sheets/KmListSheet.h"
#include "exchange/sheets/LedgerSheetRows.h"
#include "exchange/sheets/LedgerSheets.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

namespace Xlsx {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// CellRange. A failed comparison of merges then prints rows and columns in place of raw bytes.
inline void PrintTo(const CellRange& r, std::ostream* os) {
    *os << r.firstRow << ',' << r.firstCol << ':' << r.lastRow << ',' << r.lastCol;
}
}  // namespace Xlsx

namespace {

using namespace ExpSheets;
using Xlsx::CellRange;
using Xlsx::HAlign;
using Xlsx::VAlign;

// Columns count from 1, as in the writer and the reader, so B is 2 and S is 19.
enum Col { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S };

// Sets the amounts but no quantities or prices; ledgers that need those fill them in afterwards.
// Flags used in these tests: 0 and 1 opening, 3 voucher, 8 month total, 9 cumulative.
LedgerRow Row(int flag, int month, const char* zy, double jf, double df, double ye, int day = 0,
              int pzh = 0, int fjs = 0) {
    LedgerRow row;
    row.flag = flag;
    row.year = 2024;
    row.month = month;
    row.day = day;
    row.pzh = pzh;
    row.fjs = fjs;
    row.zy = QByteArray(zy);
    row.jfje = jf;
    row.dfje = df;
    row.yeje = ye;
    return row;
}

// January and September of a cash account: opening, two vouchers (one with the summary "0123"),
// totals; September's last voucher brings the balance to 1000.
std::vector<LedgerRow> CashRows() {
    // The totals have a balance of 0, so a balance seen beside them can only be the kept one: 1000
    // + 500 - 200 = 1300 in January, 1300 - 300 = 1000 in September. Ending in September leaves
    // three months for added cumulative rows.
    return {
        Row(0, 1, "上年结转", 0, 0, 1000),        Row(3, 1, "收款", 500, 0, 1500, 5, 1, 2),
        Row(3, 1, "0123", 0, 200, 1300, 9, 2, 1), Row(8, 1, "月    计", 500, 200, 0),
        Row(9, 1, "累    计", 500, 200, 0),       Row(1, 9, "上月结转", 0, 0, 1300),
        Row(3, 9, "付款", 0, 300, 1000, 3, 1, 0), Row(8, 9, "月    计", 0, 300, 0),
        Row(9, 9, "累    计", 500, 500, 0),
    };
}

// Item name and unit are filled in even for sheets that do not print them, so a sheet that wrongly
// shows them fails its test of B3.
LedgerSheetHead CashHead() {
    LedgerSheetHead head;
    head.dwmc = QStringLiteral("华夏机械有限公司");
    head.dm = QStringLiteral("1001");
    head.mc = QStringLiteral("库存现金");
    head.fx = 0;
    head.itemMc = QStringLiteral("华东公司");
    head.itemUnit = QStringLiteral("吨");
    return head;
}

// Only the format is set. With lastMonth left at its default the cumulative rows run to December,
// which the row counts below rely on.
LedgerSheetRun DefaultRun() {
    LedgerSheetRun run;
    run.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    return run;
}

// Each WriteOne replaces the open workbook and b3_, so the small readers below speak of the sheet
// written last. After a loop that is the sheet of its last case.
class LedgerSheetsTest : public ::testing::Test {
protected:
    using Writer = std::function<QString(Xlsx::NewWorkbook&, Xlsx::NewSheet&)>;

    // Writes one sheet into a streamed workbook and opens it.
    void WriteOne(const Writer& write) {
        // A new file name each time: the reader of the previous workbook is still open while the
        // next one is written.
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        Xlsx::NewWorkbook book;
        QString error;
        // ASSERT_TRUE needs a function returning void, which is why the writer's result is left in
        // b3_ and not returned.
        ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
        // Streaming is started before the sheet is added, and Save is given the same path at the
        // end. The single sheet is number 0 for the readers below.
        Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("1001"));
        b3_ = write(book, sheet);
        ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
        in_ = std::make_unique<Xlsx::XlsxFile>();
        ASSERT_TRUE(in_->Open(path, &error)) << error.toStdString();
    }
    QString At(int row, int col) const { return in_->CellText(0, row, col); }
    bool IsNumber(int row, int col) const { return in_->CellIsNumber(0, row, col); }
    Xlsx::CellStyle Look(int row, int col) const { return in_->CellStyleAt(0, row, col); }
    // The texts of one row, B to the last column.
    QStringList RowTexts(int row, int lastCol) const {
        // The list begins at B, so entry k is column k + 2: mid(5) starts at G and mid(6) at H.
        QStringList texts;
        for (int c = B; c <= lastCol; ++c) {
            texts << At(row, c);
        }
        return texts;
    }

    TestSupport::ScratchDir dir_;
    int books_ = 0;
    QString b3_;
    std::unique_ptr<Xlsx::XlsxFile> in_;
};

// Runs the general ledger with the default settings and also checks what the sheets share: row
// heights, borders, fonts, page setup and progress calls.
TEST_F(LedgerSheetsTest, TheGeneralLedgerShowsTotalsWithTheKeptBalance) {
    std::vector<std::pair<int, int>> progress;
    LedgerSheetRun run = DefaultRun();
    run.progress = [&](int position, int maximum) { progress.emplace_back(position, maximum); };
    WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
        return WriteZzSheet(book, sheet, CashHead(), run, CashRows());
    });
    // The general ledger's account text has no item, though the head passed in names one.
    EXPECT_EQ(b3_, QStringLiteral("会计科目：1001 库存现金"));
    EXPECT_EQ(At(1, G), QStringLiteral("总分类账"));
    EXPECT_TRUE(Look(1, G).bold);
    // The base size of 9 plus the title's 7.
    EXPECT_EQ(Look(1, G).fontSize, 16);
    EXPECT_EQ(Look(1, G).hAlign, HAlign::Center);
    EXPECT_EQ(At(2, B), QStringLiteral("单位名称：华夏机械有限公司"));
    EXPECT_EQ(At(3, B), QStringLiteral("会计科目：1001 库存现金"));
    EXPECT_EQ(At(3, J), QStringLiteral("余额方向：借方"));
    EXPECT_EQ(Look(3, J).hAlign, HAlign::Right);
    EXPECT_EQ(RowTexts(4, J),
              QString::fromUtf8("年 月 日 凭证号 附件 摘要 借方 贷方 余额").split(u' '));
    // voucher rows are left out; totals show the balance after the month's last voucher; the
    // cumulative rows run on to December with September's totals and balance
    const char* const expected[][9] = {
        {"2024", "1", "", "", "", "上年结转", "0", "0", "1000"},
        {"2024", "1", "", "", "", "月    计", "500", "200", "1300"},
        {"2024", "1", "", "", "", "累    计", "500", "200", "1300"},
        {"2024", "9", "", "", "", "上月结转", "0", "0", "1300"},
        {"2024", "9", "", "", "", "月    计", "0", "300", "1000"},
        {"2024", "9", "", "", "", "累    计", "500", "500", "1000"},
        {"2024", "10", "", "", "", "累    计", "500", "500", "1000"},
        {"2024", "11", "", "", "", "累    计", "500", "500", "1000"},
        {"2024", "12", "", "", "", "累    计", "500", "500", "1000"},
    };
    // Of nine query rows the three vouchers drop out, which leaves six; October to December add
    // three. Nine sheet rows from row 5 end at row 13.
    for (int i = 0; i < 9; ++i) {
        QStringList want;
        for (const char* text : expected[i]) {
            want << QString::fromUtf8(text);
        }
        EXPECT_EQ(RowTexts(5 + i, J), want) << "row " << 5 + i;
        EXPECT_TRUE(IsNumber(5 + i, J));
        EXPECT_EQ(Look(5 + i, H).numberFormat, Xlsx::kAmountFormat);
        EXPECT_EQ(Look(5 + i, G).hAlign, HAlign::Center);
    }
    EXPECT_EQ(in_->UsedRange(0).lastRow, 13);
    // borders over B4:J13 (F's blank places too); heights on rows 2 to 14
    EXPECT_EQ(Look(4, B).borders, Xlsx::kBorderAll);
    EXPECT_EQ(Look(13, F).borders, Xlsx::kBorderAll);
    EXPECT_EQ(Look(13, J).borders, Xlsx::kBorderAll);
    // The reader gives -1 for a row without a height of its own. Row 1 has none, and the set
    // heights reach one row past the last data row, from 2 to 14.
    EXPECT_EQ(in_->RowHeight(0, 1), -1);
    EXPECT_EQ(in_->RowHeight(0, 2), 22.5);
    EXPECT_EQ(in_->RowHeight(0, 14), 22.5);
    EXPECT_EQ(in_->RowHeight(0, 15), -1);
    // fonts of the columns A to J, the title 7 points larger
    EXPECT_EQ(Look(7, G).fontName, QStringLiteral("宋体"));
    EXPECT_EQ(Look(7, G).fontSize, 9);
    EXPECT_EQ(Look(1, G).fontName, QStringLiteral("宋体"));
    // NO_Fjs (on by default): F hidden, its head and borders kept
    EXPECT_EQ(in_->ColumnWidth(0, F), 0);
    EXPECT_EQ(At(4, F), QStringLiteral("附件"));
    EXPECT_EQ(Look(4, F).borders, Xlsx::kBorderAll);
    // Widths do not come back from the file exactly, so they are compared with a tolerance that is
    // still far smaller than the gap between 11.25 and 22.5.
    EXPECT_NEAR(in_->ColumnWidth(0, A), 1, 0.8);
    EXPECT_NEAR(in_->ColumnWidth(0, G), 22.5, 0.8);
    EXPECT_NEAR(in_->ColumnWidth(0, J), 11.25, 0.8);
    const Xlsx::PageSetup page = in_->PageSetupOf(0);
    // The title and head rows 1 to 4 repeat on each printed page; paper code 9 is A4.
    EXPECT_EQ(page.titleFirstRow, 1);
    EXPECT_EQ(page.titleLastRow, 4);
    EXPECT_EQ(page.paperCode, 9);
    EXPECT_FALSE(page.landscape);
    // progress: 0 of 9, once a query row (voucher rows too), at the maximum at the end
    ASSERT_EQ(progress.size(), 11u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 9));
    EXPECT_EQ(progress[3], std::make_pair(3, 9));
    EXPECT_EQ(progress.back(), std::make_pair(9, 9));
}

// The detail ledger shows the nine query rows in rows 5 to 13, and each month after September up
// to lastMonth adds one: 12 gives 13 + 3 = 16, 10 gives 14, 9 gives 13.
TEST_F(LedgerSheetsTest, CumulativeRowsStopAtTheExportsLastMonth) {
    const struct {
        bool addTo12;
        int lastMonth;
        int lastRowMonth;  // of the rows the sheet ends with
        int lastSheetRow;
    } cases[] = {
        {true, 12, 12, 16},  // September's data, cumulative rows for 10, 11, 12
        {true, 10, 10, 14},  // an export of months 1 to 10: none past October
        {true, 9, 9, 13},    // the data end in the last month: none added
        {false, 12, 9, 13},  // AddTo12LJ off
    };
    for (const auto& c : cases) {
        LedgerSheetRun run = DefaultRun();
        run.format.AddTo12LJ = c.addTo12;
        run.lastMonth = c.lastMonth;
        WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
            return WriteMx3LSheet(book, sheet, CashHead(), run, 1, CashRows());
        });
        EXPECT_EQ(in_->UsedRange(0).lastRow, c.lastSheetRow) << c.lastMonth;
        // The month in column C proves which row is last; the row count alone could not.
        EXPECT_EQ(At(c.lastSheetRow, C), QString::number(c.lastRowMonth)) << c.lastMonth;
        if (c.lastSheetRow > 13) {
            EXPECT_EQ(At(c.lastSheetRow, G), QStringLiteral("累    计"));
        }
    }
}

TEST_F(LedgerSheetsTest, TheDetailLedgerShowsEveryRow) {
    LedgerSheetRun run = DefaultRun();
    // The default hides the attachment column, so the setting is turned off to see F at its normal
    // width below.
    run.format.NO_Fjs = false;
    WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
        return WriteMx3LSheet(book, sheet, CashHead(), run, 1, CashRows());
    });
    EXPECT_EQ(At(1, G), QStringLiteral("明细分类账"));
    // The rules by row: opening rows show 0 for day, voucher and attachments; a zero debit or
    // credit is blank; totals leave the balance blank. The added October row differs from the
    // query's own totals in showing the kept balance of 1000.
    const char* const expected[][9] = {
        {"2024", "1", "0", "0", "0", "上年结转", "", "", "1000"},
        {"2024", "1", "5", "1", "2", "收款", "500", "", "1500"},
        {"2024", "1", "9", "2", "1", "0123", "", "200", "1300"},
        {"2024", "1", "", "", "", "月    计", "500", "200", ""},
        {"2024", "1", "", "", "", "累    计", "500", "200", ""},
        {"2024", "9", "0", "0", "0", "上月结转", "", "", "1300"},
        {"2024", "9", "3", "1", "0", "付款", "", "300", "1000"},
        {"2024", "9", "", "", "", "月    计", "", "300", ""},
        {"2024", "9", "", "", "", "累    计", "500", "500", ""},
        {"2024", "10", "", "", "", "累    计", "500", "500", "1000"},
    };
    // Ten rows cover the nine of the query and the first added one; the look of the last added
    // row, 16, is checked further down.
    for (int i = 0; i < 10; ++i) {
        QStringList want;
        for (const char* text : expected[i]) {
            want << QString::fromUtf8(text);
        }
        EXPECT_EQ(RowTexts(5 + i, J), want) << "row " << 5 + i;
    }
    // a summary of digits stays text, with its zero
    EXPECT_FALSE(IsNumber(7, G));
    // The day in the same row is a number, so text is a matter of the column and not of the row.
    EXPECT_TRUE(IsNumber(7, D));
    EXPECT_TRUE(Look(6, G).wrap);
    EXPECT_EQ(Look(6, G).hAlign, HAlign::General);
    EXPECT_EQ(Look(8, G).hAlign, HAlign::Center);
    // Row 14 is an added cumulative row: centred like a total, but without the wrapping that query
    // rows have.
    EXPECT_FALSE(Look(14, G).wrap);
    EXPECT_EQ(Look(14, G).hAlign, HAlign::Center);
    EXPECT_EQ(Look(6, E).hAlign, HAlign::Center);
    EXPECT_EQ(Look(6, H).hAlign, HAlign::General);
    // One row of each sort: the head, a query total and the last added row.
    for (int row : {4, 9, 16}) {
        EXPECT_EQ(Look(row, C).vAlign, VAlign::Center) << row;
        EXPECT_EQ(Look(row, J).borders, Xlsx::kBorderAll) << row;
    }
    EXPECT_NEAR(in_->ColumnWidth(0, F), 3.13, 0.8);
}

TEST_F(LedgerSheetsTest, TheThreeColumnKindsAndTheirSettings) {
    // The general ledger's font is set to a third face, so a sheet that read the _ZZ settings by
    // mistake would show it.
    LedgerSheetRun run = DefaultRun();
    run.format.FontName_ZZ = QStringLiteral("楷体");
    run.format.FontName_MX_3L = QStringLiteral("黑体");
    run.format.FontSize_MX_3L = 10;
    run.format.PaPER_MX_3L = QStringLiteral("A3");
    run.format.PageOrient_MX_3L = true;
    run.format.PageCenterV_MX_3L = true;
    run.format.RowHeight_MX_3L = 30;
    const struct {
        int kind;
        const char* title;
        const char* b3;
    } cases[] = {
        {0, "总分类账", "会计科目：1001 库存现金"},
        {1, "明细分类账", "会计科目：1001 库存现金"},
        {2, "明细分类账", "会计科目：1001 库存现金－－华东公司"},
        {7, "明细分类账", "会计科目：1001 库存现金"},  // any other kind: a leaf's
    };
    // The run is the same for the four kinds, so what changes between cases comes from the kind
    // alone. Only kind 2 adds the item to the account text, with full-width dashes.
    for (const auto& c : cases) {
        WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
            return WriteMx3LSheet(book, sheet, CashHead(), run, c.kind, CashRows());
        });
        EXPECT_EQ(At(1, G), QString::fromUtf8(c.title)) << c.kind;
        EXPECT_EQ(At(3, B), QString::fromUtf8(c.b3)) << c.kind;
        EXPECT_EQ(b3_, QString::fromUtf8(c.b3)) << c.kind;
        // the _MX_3L settings, the general ledger of kind 0 included
        EXPECT_EQ(Look(1, G).fontName, QStringLiteral("黑体")) << c.kind;
        // The configured 10 plus 7, so the title grows with the font setting and is not fixed at
        // 16.
        EXPECT_EQ(Look(1, G).fontSize, 17) << c.kind;
        EXPECT_EQ(Look(6, B).fontName, QStringLiteral("黑体")) << c.kind;
        EXPECT_EQ(in_->RowHeight(0, 6), 30) << c.kind;
        const Xlsx::PageSetup page = in_->PageSetupOf(0);
        // A3 has code 8. Only vertical centring was set, so the horizontal check below shows that
        // the two settings are not mixed up.
        EXPECT_EQ(page.paperCode, 8) << c.kind;
        EXPECT_TRUE(page.landscape) << c.kind;
        EXPECT_TRUE(page.centerVertically) << c.kind;
        EXPECT_FALSE(page.centerHorizontally) << c.kind;
    }
}

TEST_F(LedgerSheetsTest, PaperSettingsAndSides) {
    const struct {
        const char* paper;
        int code;
    } papers[] = {{"A3", 8},  {"A4", 9},       {"A5", 11},    {"B4", 12},
                  {"B5", 13}, {"[不设置]", 0}, {"Letter", 0}, {"a4", 0}};
    // A name outside the five sizes gives 0, and letter case counts: "A4" is 9 but "a4" is 0.
    for (const auto& p : papers) {
        EXPECT_EQ(PaperCode(QString::fromUtf8(p.paper)), p.code) << p.paper;
    }
    LedgerSheetRun run = DefaultRun();
    run.format.PaPER_ZZ = QStringLiteral("[不设置]");
    run.format.PageCenterH_ZZ = true;
    LedgerSheetHead head = CashHead();
    // Side 1 is credit; CashHead has side 0, debit.
    head.fx = 1;
    WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
        return WriteZzSheet(book, sheet, head, run, CashRows());
    });
    // Code 0 stands for no paper size chosen, as with the setting [不设置].
    EXPECT_EQ(in_->PageSetupOf(0).paperCode, 0);
    EXPECT_TRUE(in_->PageSetupOf(0).centerHorizontally);
    EXPECT_EQ(At(3, J), QStringLiteral("余额方向：贷方"));
}

// A quantity ledger of two months: opening, a purchase and an issue, totals.
std::vector<LedgerRow> StockRows() {
    // 8 at 4000 is 32000; buying 2 at 4100 makes 10 worth 40200, or 4020 each; the issue leaves
    // 36100. The last row is a voucher and not a total, which decides what the added cumulative
    // rows repeat.
    std::vector<LedgerRow> rows = {
        Row(0, 1, "上年结转", 0, 0, 32000), Row(3, 1, "购入钢材", 8200, 0, 40200, 15, 3, 1),
        Row(8, 1, "月    计", 8200, 0, 0),  Row(9, 1, "累    计", 8200, 0, 0),
        Row(1, 2, "上月结转", 0, 0, 40200), Row(3, 2, "领用材料", 0, 4100, 36100, 5, 1, 1),
    };
    // Row takes no quantities, so they are set by position. The totals get none for the balance,
    // and the issue has four decimals to show that values are stored unrounded.
    rows[0].yesl = 8;
    rows[0].yedj = 4000;
    rows[1].jfsl = 2;
    rows[1].jfdj = 4100;
    rows[1].yesl = 10;
    rows[1].yedj = 4020;
    rows[2].jfsl = 2;
    rows[2].jfdj = 4100;
    rows[3].jfsl = 2;
    rows[3].jfdj = 4100;
    rows[4].yesl = 10;
    rows[4].yedj = 4020;
    rows[5].dfsl = 1.2345;
    rows[5].dfdj = 3321.2323;
    rows[5].yesl = 8.7655;
    rows[5].yedj = 4118.4472;
    return rows;
}

// The loop tries the number formats; the checks after it read the sheet of the last case, written
// with 5 decimals.
TEST_F(LedgerSheetsTest, TheQuantityLedgerWithItsTwoHeadRows) {
    const struct {
        int decimals;
        const char* format;
    } cases[] = {{2, "#,##0.00"}, {3, "#,##0.000"}, {4, "#,##0.0000"}, {5, "#,##0.0000"}};
    for (const auto& c : cases) {
        LedgerSheetRun run = DefaultRun();
        // Four decimals are the most a format shows, so 5 gives the same as 4. The price setting
        // always differs from the quantity's, so that a swap of the two is noticed.
        run.format.DotSL_MX_SL = c.decimals;
        run.format.DotDJ_MX_SL = c.decimals == 2 ? 3 : 2;
        run.format.DJCol_MX_SL = false;
        run.format.PageOrient_MX_SL = true;
        WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
            return WriteMxSLSheet(book, sheet, CashHead(), run, 1, StockRows());
        });
        const QString qty = QString::fromLatin1(c.format);
        const QString price =
            c.decimals == 2 ? QStringLiteral("#,##0.000") : QStringLiteral("#,##0.00");
        // Row 7 is the purchase. Its credit cells K to M are empty, yet they must have the same
        // formats as the filled ones.
        for (int col : {H, K, N}) {
            EXPECT_EQ(Look(7, col).numberFormat, qty) << c.decimals << ' ' << col;
        }
        for (int col : {I, L, O}) {
            EXPECT_EQ(Look(7, col).numberFormat, price) << c.decimals << ' ' << col;
            EXPECT_EQ(in_->ColumnWidth(0, col), 0) << col;  // hidden, yet holding the prices
        }
        for (int col : {J, M, P}) {
            EXPECT_EQ(Look(7, col).numberFormat, Xlsx::kAmountFormat) << col;
        }
        EXPECT_EQ(Look(5, H).numberFormat, QString());  // the head rows have none
        EXPECT_TRUE(in_->PageSetupOf(0).landscape);
    }
    EXPECT_EQ(b3_, QStringLiteral("会计科目：1001 库存现金－－华东公司"));
    EXPECT_EQ(At(1, J), QStringLiteral("数量明细账"));
    EXPECT_TRUE(Look(1, J).bold);
    EXPECT_EQ(Look(1, J).fontSize, 16);
    EXPECT_NE(Look(1, J).fontName, QStringLiteral("宋体"));  // the workbook's own font
    EXPECT_EQ(Look(1, J).hAlign, HAlign::General);
    EXPECT_EQ(At(3, J), QStringLiteral("计量单位：吨"));
    EXPECT_EQ(At(3, P), QStringLiteral("余额方向：借方"));
    EXPECT_EQ(Look(2, B).fontName, QStringLiteral("宋体"));
    const std::vector<CellRange> merges = {{4, B, 5, B}, {4, C, 5, C}, {4, D, 5, D},
                                           {4, E, 5, E}, {4, F, 5, F}, {4, G, 5, G},
                                           {4, H, 4, J}, {4, K, 4, M}, {4, N, 4, P}};
    // Vectors compare in order: first the six vertical merges from B to G, then the three groups,
    // as WriteHead makes them.
    EXPECT_EQ(in_->Merges(0), merges);
    // Each extra space in the text splits off an empty entry. These stand for the covered places
    // of a merged group, such as I4 and J4 after 借方 in H4.
    EXPECT_EQ(RowTexts(4, P),
              QString::fromUtf8("年 月 日 凭证号 附件 摘要 借方   贷方   余额  ").split(u' '));
    EXPECT_EQ(RowTexts(5, P).mid(6),
              QString::fromUtf8("数量 单价 金额 数量 单价 金额 数量 单价 金额").split(u' '));
    EXPECT_EQ(Look(5, K).hAlign, HAlign::Center);
    EXPECT_EQ(Look(5, K).borders, Xlsx::kBorderAll);
    // rows from 6: the issue empties the debit group, the totals the balance group
    EXPECT_EQ(RowTexts(6, P).mid(6), (QStringList{"", "", "", "", "", "", "8", "4000", "32000"}));
    // An opening row shows only its balance, a purchase its debit and balance; the credit entries
    // in the middle are empty, not zero.
    EXPECT_EQ(RowTexts(7, P).mid(6),
              (QStringList{"2", "4100", "8200", "", "", "", "10", "4020", "40200"}));
    EXPECT_EQ(RowTexts(8, G), (QStringList{"2024", "1", "", "", "", "月    计"}));
    // The month total has a zero balance in the data, and the cell is empty, not 0.
    EXPECT_EQ(At(8, N), QString());
    // The price is stored with its four decimals although the format set here shows two and the
    // column is hidden.
    EXPECT_EQ(At(11, L), QStringLiteral("3321.2323"));
    // cumulative rows from March: February's last row's values (an issue: no debit), the
    // balance of the issue
    EXPECT_EQ(At(12, C), QStringLiteral("3"));
    // The zero debit shows as 0 here, while the voucher row it repeats leaves those cells blank.
    EXPECT_EQ(RowTexts(12, P).mid(5), (QStringList{"累    计", "0", "0", "0", "1.2345", "3321.2323",
                                                   "4100", "8.7655", "4118.4472", "36100"}));
    // Six data rows fill 6 to 11, and March to December add ten more, 12 to 21. Heights again go
    // one row further, to 22.
    EXPECT_EQ(in_->UsedRange(0).lastRow, 21);
    EXPECT_EQ(in_->RowHeight(0, 22), 22.5);
    // One title row more than in the other ledgers, because this head has two rows.
    EXPECT_EQ(in_->PageSetupOf(0).titleLastRow, 5);

    // foreign currency: its own heads; a blank unit leaves J3 empty
    LedgerSheetHead head = CashHead();
    // A unit of two blanks and not an empty one, so the trimming in WriteHead is what is tested.
    head.itemUnit = QStringLiteral("  ");
    WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
        return WriteMxSLSheet(book, sheet, head, DefaultRun(), 2, StockRows());
    });
    EXPECT_EQ(At(1, J), QStringLiteral("外币明细账"));
    EXPECT_EQ(At(3, J), QString());
    EXPECT_EQ(RowTexts(5, P).mid(6),
              QString::fromUtf8("外币 汇率 金额 外币 汇率 金额 外币 汇率 金额").split(u' '));
    EXPECT_NEAR(in_->ColumnWidth(0, I), 11.25, 0.8);
    // a pair that is both gets the foreign-currency sheet
    EXPECT_EQ(MxSLKind(4, true), 2);
    // Without the foreign-currency flag the first argument decides: 4 gives the quantity ledger, 0
    // gives neither kind.
    EXPECT_EQ(MxSLKind(4, false), 1);
    EXPECT_EQ(MxSLKind(0, true), 2);
    EXPECT_EQ(MxSLKind(0, false), 0);
}

std::vector<LedgerRow> BankRows() {
    // 11000 at 6.8182 is about 75000; 1000 more at 7.1 gives 12000 worth 82100, or 6.8417 each.
    // The rows end with a cumulative total whose foreign fields are left at zero, which shows up
    // in the added rows.
    std::vector<LedgerRow> rows = {
        Row(0, 1, "上年结转", 0, 0, 75000),
        Row(3, 1, "美元收款", 7100, 0, 82100, 8, 2, 1),
        Row(8, 1, "月    计", 7100, 0, 0),
        Row(9, 1, "累    计", 7100, 0, 0),
    };
    rows[0].yesl = 11000;
    rows[0].yedj = 6.8182;
    rows[0].qtxx1 = rows[0].qtxx2 = " ";
    rows[1].jfsl = 1000;
    rows[1].jfdj = 7.1;
    rows[1].yesl = 12000;
    rows[1].yedj = 6.8417;
    rows[1].fzkmmc2 = "华东公司";
    rows[1].qtxx1 = "转账支票";
    rows[1].qtxx2 = "ZZ001";
    return rows;
}

// Writes the same rows as each of the four kinds, so the differences seen are those of title
// place, heads and hidden columns.
TEST_F(LedgerSheetsTest, JournalKindsShowTheirColumns) {
    const struct {
        int kind;
        int titleCol;
        bool bills;
        bool foreign;
    } cases[] = {
        {0, G, false, false}, {1, I, true, false}, {2, L, false, true}, {3, K, true, true}};
    for (const auto& c : cases) {
        WriteOne([&](Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet) {
            return WriteRjzSheet(book, sheet, CashHead(), DefaultRun(), c.kind, BankRows());
        });
        for (int col = G; col <= L; ++col) {
            // One cell has the text, but the six from G to L have the title's look.
            EXPECT_EQ(At(1, col), col == c.titleCol ? QStringLiteral("日记账") : QString())
                << c.kind << ' ' << col;
            EXPECT_TRUE(Look(1, col).bold) << c.kind << ' ' << col;
            EXPECT_EQ(Look(1, col).fontSize, 16) << c.kind << ' ' << col;
        }
        EXPECT_EQ(Look(1, G).hAlign, HAlign::General);
        EXPECT_EQ(At(3, B), QStringLiteral("会计科目：1001 库存现金--华东公司"));
        EXPECT_EQ(At(3, S), QStringLiteral("余额方向：借方"));
        // the columns shown, by kind; the hidden ones hold their values
        for (int col : {H, I, J}) {
            // A width of -1 means that none was set: H to J are either left at the standard width
            // or hidden, never given a width of their own.
            if (c.bills) {
                EXPECT_EQ(in_->ColumnWidth(0, col), -1) << c.kind << ' ' << col;
            } else {
                EXPECT_EQ(in_->ColumnWidth(0, col), 0) << c.kind << ' ' << col;
            }
        }
        for (int col : {K, L, N, O, Q, R}) {
            if (c.foreign) {
                EXPECT_NEAR(in_->ColumnWidth(0, col), 11.25, 0.8) << c.kind << ' ' << col;
            } else {
                EXPECT_EQ(in_->ColumnWidth(0, col), 0) << c.kind << ' ' << col;
            }
        }
        // The columns visible in each kind. F is left out because the default settings hide the
        // attachments.
        for (int col : {A, B, C, D, E, G, M, P, S}) {
            EXPECT_GT(in_->ColumnWidth(0, col), 0) << c.kind << ' ' << col;
        }
        // The heads of hidden foreign columns are empty, unlike their data cells, which the next
        // checks find filled for each kind.
        EXPECT_EQ(At(4, K), c.foreign ? QStringLiteral("收入外币") : QString()) << c.kind;
        EXPECT_EQ(At(4, R), c.foreign ? QStringLiteral("余额汇率") : QString()) << c.kind;
        EXPECT_EQ(At(4, M), QStringLiteral("收入金额"));
        // From G on, the row is the same for the four kinds; the three empty entries are the
        // expense group of a receipt.
        EXPECT_EQ(RowTexts(6, S).mid(5),
                  (QStringList{"美元收款", "华东公司", "转账支票", "ZZ001", "1000", "7.1", "7100",
                               "", "", "", "12000", "6.8417", "82100"}))
            << c.kind;
        EXPECT_EQ(Look(6, L).numberFormat, Xlsx::kAmountFormat);
        EXPECT_TRUE(Look(6, H).wrap);
        // totals: no day, balance; cumulative rows to December with the kept balance
        EXPECT_EQ(RowTexts(7, S).mid(2, 3), (QStringList{"", "", ""}));
        // The month total's balance is empty, while the added row below shows the kept one.
        EXPECT_EQ(At(7, S), QString());
        // Row 9 is February, the first added row. It repeats January's cumulative row, whose
        // foreign amount and rate are 0, beside the balance kept from the voucher.
        EXPECT_EQ(RowTexts(9, S).mid(1),
                  (QStringList{"2", "", "", "", "累    计", "", "", "", "0", "0", "7100", "0", "0",
                               "0", "12000", "6.8417", "82100"}));
        // Four data rows fill 5 to 8, and the eleven months from February to December end at 19.
        EXPECT_EQ(in_->UsedRange(0).lastRow, 19);
    }
    EXPECT_EQ(RjzKind(1, false), 0);
    // The first argument adds the bill columns when it is 2, and the flag adds 2 to the kind for
    // foreign currency.
    EXPECT_EQ(RjzKind(2, false), 1);
    EXPECT_EQ(RjzKind(1, true), 2);
    EXPECT_EQ(RjzKind(2, true), 3);
}

// Covers the index and the sheet namer together, since the index row pairs the name a sheet was
// given with the account text its writer returned.
TEST_F(LedgerSheetsTest, TheIndexListsEveryLedgerSheetFirst) {
    const QString path = dir_.Path(QStringLiteral("index.xlsx"));
    Xlsx::NewWorkbook book;
    QString error;
    ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
    LedgerSheetNamer names;
    const QString name = names.Name(QStringLiteral("1001"));
    Xlsx::NewSheet& sheet = book.AddSheet(name);
    const QString b3 = WriteZzSheet(book, sheet, CashHead(), DefaultRun(), CashRows());
    // The index is added last, when the names and account texts are known, and must still come out
    // as the first sheet of the book.
    AddKmListSheet(book, {{name, b3}});
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    Xlsx::XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(in.SheetNames(), (QStringList{kKmListSheetName, QStringLiteral("1001")}));
    EXPECT_EQ(in.CellText(0, 2, C), QStringLiteral("本表导出的科目清单"));
    EXPECT_EQ(in.CellStyleAt(0, 2, C).fontSize, 16);
    EXPECT_EQ(in.RowHeight(0, 2), 22.5);
    EXPECT_EQ(in.CellText(0, 4, B), QStringLiteral("序号"));
    EXPECT_EQ(in.CellText(0, 4, C), QStringLiteral("科目名称"));
    EXPECT_EQ(in.CellText(0, 4, D), QStringLiteral("对应sheet"));
    EXPECT_EQ(in.CellText(0, 5, B), QStringLiteral("1"));
    EXPECT_TRUE(in.CellIsNumber(0, 5, B));
    // The index drops the 会计科目： in front of the account text of B3.
    EXPECT_EQ(in.CellText(0, 5, C), QStringLiteral("1001 库存现金"));
    EXPECT_EQ(in.CellText(0, 5, D), QStringLiteral("1001"));
    EXPECT_EQ(in.RowHeight(0, 5), 18);
    EXPECT_NEAR(in.ColumnWidth(0, C), 40, 0.8);
    EXPECT_EQ(in.CellStyleAt(0, 5, B).hAlign, HAlign::Center);
    // the table B4:D5, the guide from row 10, green and size 9 over B9:D21
    for (int row = 4; row <= 5; ++row) {
        for (int col = B; col <= D; ++col) {
            EXPECT_EQ(in.CellStyleAt(0, row, col).borders, Xlsx::kBorderAll) << row << ',' << col;
            EXPECT_EQ(in.CellStyleAt(0, row, col).fontSize, 9);
        }
    }
    // One ledger gives one table row, so the borders must end at row 5.
    EXPECT_EQ(in.CellStyleAt(0, 6, B).borders, Xlsx::kNoBorder);
    EXPECT_EQ(in.CellText(0, 10, C), QStringLiteral("▲一次性编制账页页码、并全部打印的方法："));
    EXPECT_EQ(in.CellText(0, 13, C), QStringLiteral("─→右键点击最下方任一个sheet"));
    EXPECT_EQ(in.CellText(0, 18, C),
              QStringLiteral("─→选择“下一页”“上一页”即可看到效果，并可选择“打印”"));
    EXPECT_EQ(in.CellText(0, 19, C), QString());
    EXPECT_EQ(in.CellText(0, 20, C), QStringLiteral("　注：实际打印前，可将这些说明性文字删除。"));
    // The loop runs one row past the green block on either side, 8 and 22, to catch a range that
    // is too long as well as one too short.
    for (int row = 8; row <= 22; ++row) {
        for (int col = B; col <= D; ++col) {
            const bool green = row >= 9 && row <= 21;
            EXPECT_EQ(in.CellStyleAt(0, row, col).fontColor, green ? 0x008000u : 0u)
                << row << ',' << col;
        }
    }
    EXPECT_EQ(in.CellStyleAt(0, 21, D).fontSize, 9);
    EXPECT_EQ(in.PageSetupOf(0).titleLastRow, 4);
    EXPECT_NE(in.CellStyleAt(0, 2, C).fontName, QStringLiteral("宋体"));  // no font of its own

    // the account text of a B3, and sheet names made legal and unique
    EXPECT_EQ(KmListAccountText(QStringLiteral("  会计科目：1001 现金  ")),
              QStringLiteral("1001 现金"));
    // A doubled prefix is removed completely, not just once.
    EXPECT_EQ(KmListAccountText(QStringLiteral("会计科目：会计科目：1122")),
              QStringLiteral("1122"));
    // The namer still remembers 1001 from the start of this test, so the second request gets a
    // number.
    EXPECT_EQ(names.Name(QStringLiteral("1001")), QStringLiteral("1001(2)"));
    // The item is joined with a hyphen, and the slash, which a sheet name may not contain, becomes
    // an underscore.
    EXPECT_EQ(names.Name(QStringLiteral("1122"), QStringLiteral("华东/公司")),
              QStringLiteral("1122-华东_公司"));
    // Code, hyphen and 40 characters make 45, over the 31 a sheet name may have. The repeat has to
    // be cut shorter still, so that its "(2)" fits within the 31.
    const QString longItem(40, QChar(u'客'));
    const QString first = names.Name(QStringLiteral("1122"), longItem);
    const QString second = names.Name(QStringLiteral("1122"), longItem);
    EXPECT_EQ(first.size(), 31);
    EXPECT_EQ(second.size(), 31);
    EXPECT_TRUE(second.endsWith(QStringLiteral("(2)")));

    // names repeated (letter case aside) thousands of names later, among names already sorted
    // away and names not yet
    LedgerSheetNamer many;
    EXPECT_EQ(many.Name(QStringLiteral("a1")), QStringLiteral("a1"));
    // Enough names to make the namer move names into its sorted store; a1 and n7 come early, n2499
    // is the last one added.
    for (int i = 0; i < 2500; ++i) {
        many.Name(QStringLiteral("n%1").arg(i));
    }
    // Spreadsheet sheet names ignore letter case, so A1 clashes with a1, but the result keeps the
    // spelling asked for.
    EXPECT_EQ(many.Name(QStringLiteral("A1")), QStringLiteral("A1(2)"));
    EXPECT_EQ(many.Name(QStringLiteral("N7")), QStringLiteral("N7(2)"));
    EXPECT_EQ(many.Name(QStringLiteral("n2499")), QStringLiteral("n2499(2)"));
    // The count goes on across spellings: a1, then A1(2), then a1(3).
    EXPECT_EQ(many.Name(QStringLiteral("a1")), QStringLiteral("a1(3)"));
    // The loop stops at n2499, so this name is new and gets no number.
    EXPECT_EQ(many.Name(QStringLiteral("n2500")), QStringLiteral("n2500"));

    // a workbook without ledger sheets gets no index
    Xlsx::NewWorkbook empty;
    empty.AddSheet(QStringLiteral("x"));
    // With an empty list the call leaves the book as it was, with its one sheet.
    AddKmListSheet(empty, {});
    EXPECT_EQ(empty.SheetCount(), 1);
}

// Reads each case twice, once through ReadLedgerRows and once with the query opened directly, and
// compares the two row by row.
TEST(LedgerSheetRowsTest, TheRowsOfTheSavedQueryForTheMonthsAndTheItem) {
    // the rows a sheet is given are the saved query's, in its order, for the months and the
    // item asked
    TestSupport::ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("cw1.mdb"));
    QString error;
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &error)) << error.toStdString();
    const struct {
        LedgerQuery query;
        const char* name;
        const char* code;
        int month1, month2;
        qint64 item;  // -1: none
    } cases[] = {
        {LedgerQuery::ZbmxA13, "ZbmxA13", "1001", 6, 7, -1},
        {LedgerQuery::Zbzz13, "Zbzz13", "1002", 4, 12, -1},
        {LedgerQuery::Zbmf14, "Zbmf14", "1122", 4, 9, 1},
        {LedgerQuery::Zbmf14, "Zbmf14", "1122", 4, 9, 2},
        {LedgerQuery::Zbmf15, "Zbmf15", "1002002001", 6, 12, 4},
    };
    for (const auto& c : cases) {
        LedgerRowsRequest request;
        request.dbFile = db;
        request.query = c.query;
        request.kjdm1 = QString::fromLatin1(c.code);
        // The general ledger query is given a range of codes: "1002" to "1002z" takes in the
        // longer codes that begin with 1002. The others get the same code at both ends.
        request.kjdm2 =
            request.kjdm1 + (c.query == LedgerQuery::Zbzz13 ? QStringLiteral("z") : QString());
        request.year = 2023;
        request.month1 = c.month1;
        request.month2 = c.month2;
        // Without an item the request's field stays unset, which is not the same as asking for
        // item -1.
        if (c.item >= 0) {
            request.item = c.item;
        }
        std::vector<LedgerRow> rows;
        ASSERT_TRUE(ReadLedgerRows(
            request, [&](const LedgerRow& r) { rows.push_back(r); }, &error))
            << error.toStdString();
        std::unique_ptr<DbQuery> q;
        // The month-range query has no parameter for the item, so it returns the rows of other
        // items too.
        ASSERT_TRUE(OpenQuery(q, db, LedgerRows::LedgerMonthRangeSql(QString::fromLatin1(c.name)),
                              {request.kjdm1, request.kjdm2, 2023, c.month1, c.month2}));
        size_t k = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            // Rows of other items are skipped here by hand, which gives the set ReadLedgerRows
            // should return by itself. k moves only for rows that count, so a difference in order
            // is found as well.
            if (c.item >= 0 && q->AsInt64(QStringLiteral("fzdm1")) != c.item) {
                continue;
            }
            // Has to stop the test before rows[k++] could read past the end when too few rows came
            // back.
            ASSERT_LT(k, rows.size()) << c.name << ' ' << c.code;
            const LedgerRow& r = rows[k++];
            EXPECT_EQ(r.flag, q->AsInt(QStringLiteral("flag"))) << c.name << ' ' << k;
            EXPECT_EQ(r.month, q->AsInt(QStringLiteral("month"))) << c.name << ' ' << k;
            EXPECT_EQ(r.pzh, q->AsInt64(QStringLiteral("pzh"))) << c.name << ' ' << k;
            EXPECT_EQ(QString::fromUtf8(r.zy), q->AsString(QStringLiteral("zy")));
            // Exact comparison of doubles is right here, as both sides read the same stored values
            // and compute nothing.
            EXPECT_EQ(r.jfje, q->AsDouble(QStringLiteral("jfje"))) << c.name << ' ' << k;
            EXPECT_EQ(r.dfje, q->AsDouble(QStringLiteral("dfje"))) << c.name << ' ' << k;
            EXPECT_EQ(r.yeje, q->AsDouble(QStringLiteral("yeje"))) << c.name << ' ' << k;
            // Quantities and prices are compared for the two queries whose sheets print them, and
            // the counter-party and bill fields only for the journal's.
            if (c.query == LedgerQuery::Zbmf14 || c.query == LedgerQuery::Zbmf15) {
                EXPECT_EQ(r.jfsl, q->AsDouble(QStringLiteral("jfsl")));
                EXPECT_EQ(r.yedj, q->AsDouble(QStringLiteral("yedj")));
            }
            if (c.query == LedgerQuery::Zbmf15) {
                EXPECT_EQ(QString::fromUtf8(r.fzkmmc2), q->AsString(QStringLiteral("fzkmmc2")));
                EXPECT_EQ(QString::fromUtf8(r.qtxx1), q->AsString(QStringLiteral("qtxx1")));
            }
        }
        // Catches surplus rows at the end, which the loop would never reach.
        EXPECT_EQ(k, rows.size()) << c.name << ' ' << c.code;
        // Without this a case whose query finds nothing would pass with no row compared.
        EXPECT_GE(rows.size(), 2u) << c.name << ' ' << c.code;
    }
}

}  // namespace
