// The fixed-asset inventory table and detail ledger rules: the table with its 合计 row read from
// gdzc_pcb, and the merged ledger of one asset from the rows of gdzc_mx1, on the shared test
// account set with cards of its own added in 2030.

#include "analysis/fixedassets/GdzcMxCore.h"
#include "analysis/fixedassets/GdzcPcbCore.h"

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "core/base/MessageRecorder.h"
#include "core/text/NumberText.h"
#include "core/workbook/MyToXls.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

// Cards of the test: 101 and 102 (quantities 2 and 3, cost 1000 and 2000), 103 fully
// depreciated (cost 500, depreciation 500), 201 and 202 both named 车床; all in 2030 only.
constexpr char kCards[] = R"SQL(
INSERT INTO fzkmGL (ID, bh, mc, sx, xh, dwmc, f_y1, f_m1, f_y2, f_m2, f_per_per, f_no) VALUES
  (101, 14, '甲设备', 0, '101', '台', 2030, 1, 2031, 12, 10, 'A-101'),
  (102, 14, '乙设备', 0, '102', '台', 2030, 1, 2031, 12, 10, 'A-102'),
  (103, 14, '丙设备', 0, '103', '台', NULL, NULL, NULL, NULL, 0, 'A-103'),
  (201, 13, '车床',   0, '201', '台', 2030, 1, 2031, 12, 10, 'B-201'),
  (202, 13, '车床',   0, '202', '台', 2030, 1, 2031, 12, 10, 'B-202');
INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, JE,
                  ncSL, jfslLJ, dfslLJ, SL) VALUES
  (2030, 1, '1601', 101, 14, 0, 1000, 0, 0, 1000, 2, 0, 0, 2),
  (2030, 1, '1601', 102, 14, 0, 2000, 0, 0, 2000, 3, 0, 0, 3),
  (2031, 1, '1601', 101, 14, 0, 1000, 0, 0, 1000, 2, 0, 0, 2),
  (2032, 1, '1601', 103, 14, 0, 500,  0, 0, 500,  1, 0, 0, 1),
  (2032, 1, '1602', 103, 13, 0, 500,  0, 0, 500,  0, 0, 0, 0),
  (2033, 1, '1601', 201, 14, 0, 4000, 0, 0, 4000, 1, 0, 0, 1),
  (2033, 1, '1601', 202, 14, 0, 7000, 0, 0, 7000, 1, 0, 0, 1);
INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfSL, jfDJ, jfJE,
                  dfSL, dfDJ, dfJE) VALUES
  (2033, 3, 31, 1, 1, 0, '计提折旧', '6602001', 0, 0, 0, 0, 100, 0, 0, 0),
  (2033, 3, 31, 1, 2, 0, '计提折旧', '1602', 13, 201, 0, 0, 0, 0, 0, 100),
  (2033, 5, 20, 2, 1, 2, '出售', '1002001', 0, 0, 0, 0, 7000, 0, 0, 0),
  (2033, 5, 20, 2, 2, 2, '出售', '1601', 14, 202, 0, 0, 0, 1, 7000, 7000);
)SQL";

// GoogleTest builds a new fixture object for each test, so every test works on its own set_ with
// the cards inserted afresh, and a test may change the accounts without affecting the others.
class GdzcCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on a set that could not be
        // made.
        ASSERT_TRUE(set_.Ok());
        // The statements are run one by one, split at the semicolons, so no text inside kCards may
        // contain one. The blank piece after the last semicolon is skipped.
        for (const QString& statement : QString::fromUtf8(kCards).split(u';')) {
            if (!statement.trimmed().isEmpty()) {
                set_.Exec(statement);
            }
        }
    }
    BookTest::AccountSetFolder set_;
};

// Picks cells by column number, in the order given, so that an expectation names just the columns
// it is about. The columns must exist in the row.
QStringList Cells(const QStringList& row, std::initializer_list<int> cols) {
    QStringList cells;
    for (int c : cols) {
        cells << row[c];
    }
    return cells;
}

// The first row of a grid with `flag`.
QStringList FirstOf(const std::vector<QStringList>& rows, const char* flag) {
    for (const QStringList& row : rows) {
        if (row[GdzcMx::kFlagCol] == QLatin1String(flag)) {
            return row;
        }
    }
    // A row of empty cells stands in for a missing flag, so the caller's comparison fails with
    // readable output instead of indexing past the end of a row.
    return QStringList(GdzcMx::kColCount);
}

GdzcMx::LedgerRow Row(int month, int flag, int kjsx, int pzh, double jf, double df, double ye,
                      const char* zy, qint64 id = 8) {
    GdzcMx::LedgerRow r;
    r.fzdm1 = id;
    r.kjsx = kjsx;
    r.year = 2024;
    r.month = month;
    r.flag = flag;
    r.pzh = pzh;
    r.line = pzh == 0 ? 0 : kjsx == 14 ? 1 : 2;
    r.day = pzh == 0 ? 0 : 28;
    r.zy = QString::fromUtf8(zy);
    r.jfje = jf;
    r.dfje = df;
    r.yeje = ye;
    return r;
}

}  // namespace

// January 2030 holds two assets, so the total row comes first and makes three rows. Its quantity
// is 2 + 3 = 5 and its cost 1000 + 2000 = 3000; its price is not a sum but 3000 / 5 = 600. Without
// depreciation the net value equals the cost.
TEST_F(GdzcCoreTest, TheTotalRowSumsTheAssetsAndPricesTheirCost) {
    GdzcPcb::Table t;
    QString error;
    ASSERT_TRUE(GdzcPcb::ReadTable(set_.Db(), "2030", "1", true, &t, &error))
        << error.toStdString();
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(Cells(t.rows[0], {0, 1, 3, 4, 5, 6, 7}),
              (QStringList{"1", "━━━【合计】━━━", "5", "600", "3000", "0", "3000"}));
    EXPECT_EQ(Cells(t.rows[1], {0, 1, 2, 3, 4, 5, 9, 11}),
              (QStringList{"2", "甲设备", "台", "2", "500", "1000", "2030.1～2031.12", "A-101"}));
    // The table keeps plain figures such as 600; the two decimals and the thousands separators
    // come from CellText when a cell is drawn. Its arguments are column, then row.
    EXPECT_EQ(GdzcPcb::CellText(4, 1, t.rows[0][4]), QStringLiteral("600.00"));
    EXPECT_EQ(GdzcPcb::CellText(5, 1, QStringLiteral("1234567.8")), QStringLiteral("1,234,567.80"));
    // One asset: no 合计 row, an empty row after it.
    ASSERT_TRUE(GdzcPcb::ReadTable(set_.Db(), "2031", "1", true, &t, &error));
    // The same Table is passed again, so the count of 2 also shows that a reading replaces the
    // three rows of 2030 and does not add to them.
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(Cells(t.rows[0], {0, 1}), (QStringList{"1", "甲设备"}));
    EXPECT_EQ(Cells(t.rows[1], {0, 1}), (QStringList{"2", ""}));
    // No asset: one empty row numbered 1.
    ASSERT_TRUE(GdzcPcb::ReadTable(set_.Db(), "2040", "1", true, &t, &error));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0][0], QStringLiteral("1"));
}

// Asset 103 has a cost of 500 on 1601 and a depreciation of 500 on 1602, which leaves a net value
// of 0. Its balances are stored for January 2032 and read for June, so the test also covers a
// month that takes its figures from an earlier one.
TEST_F(GdzcCoreTest, AFullyDepreciatedAssetShowsOnlyWithTheZeroBox) {
    GdzcPcb::Table t;
    QString error;
    ASSERT_TRUE(GdzcPcb::ReadTable(set_.Db(), "2032", "6", true, &t, &error));
    EXPECT_EQ(t.assets, 1);
    EXPECT_EQ(Cells(t.rows[0], {1, 5, 6, 7}), (QStringList{"丙设备", "500", "500", "0"}));
    ASSERT_TRUE(GdzcPcb::ReadTable(set_.Db(), "2032", "6", false, &t, &error));
    // Checks the number of assets and not of rows, because a table without assets still holds one
    // empty row.
    EXPECT_EQ(t.assets, 0);
}

// A set needs both an account with sx 14 and one with sx 13. A database file that does not exist
// gives false as well.
TEST_F(GdzcCoreTest, ASetWithoutBothAttributesKeepsNoFixedAssets) {
    EXPECT_TRUE(GdzcPcb::HasGdzcAccounts(set_.Db()));
    EXPECT_FALSE(GdzcPcb::HasGdzcAccounts(set_.Db() + QStringLiteral(".missing")));
    // Takes the attribute away from the depreciation accounts alone; the cost accounts keep
    // theirs, and that is not enough.
    set_.Exec(QStringLiteral("update kjkmGL set sx = 0 where sx = 13"));
    EXPECT_FALSE(GdzcPcb::HasGdzcAccounts(set_.Db()));
    EXPECT_EQ(GdzcPcb::NoGdzcLines().size(), 9);
}

// Works on rows made in memory, without a database. Eight ledger rows become six: the two openings
// of asset 8 join in one row, and the row of asset 9 drops out. In the merged row column 11 is the
// cost balance, 14 the accumulated depreciation and 15 the net value, so the first row gives
// 1000000 - 8000 = 992000.
TEST(GdzcMxCore, TheLedgersOfCostAndDepreciationAreMergedRowByRow) {
    using GdzcMx::LedgerRow;
    LedgerRow costOpening = Row(1, 0, 14, 0, 0, 0, 1000000, "上年结转");
    costOpening.yesl = 1;
    costOpening.yedj = 1000000;
    // Half of the asset is sold. The expected quantity is 0.75 - 0.25 = 0.5, and the price shown
    // is that of the credit side.
    LedgerRow sale = Row(4, 3, 14, 2, 0, 500000, 500000, "出售一半");
    sale.jfsl = 0.25;  // a credit line: the quantity is the credit less the debit
    sale.dfsl = 0.75;
    sale.dfdj = 666666.6667;
    const std::vector<LedgerRow> ledger{
        costOpening,
        Row(1, 0, 13, 0, 0, 0, 8000, "上年结转"),
        Row(3, 3, 13, 1, 0, 4000, 12000, "计提折旧"),
        Row(3, 8, 13, 0, 0, 4000, 0, "月    计"),
        Row(3, 9, 13, 0, 0, 4000, 0, "累    计"),
        Row(3, 3, 13, 1, 0, 999, 999, "另一资产", 9),
        sale,
        Row(4, 8, 14, 0, 0, 500000, 0, "月    计"),
    };
    const std::vector<QStringList> rows = GdzcMx::BuildRows(ledger, 8);
    ASSERT_EQ(rows.size(), 6u);
    const std::initializer_list<int> cols{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(Cells(rows[0], cols).join(u'|'),
              QStringLiteral("1|2024|1||||上年结转|1|1000000|||1000000|||8000|992000"));
    // Only the depreciation moved: the cost balance is carried.
    EXPECT_EQ(Cells(rows[1], cols).join(u'|'),
              QStringLiteral("2|2024|3|28|1|0|计提折旧|||||1000000||4000|12000|988000"));
    // The sum rows take the last balances and carry the net value.
    EXPECT_EQ(Cells(rows[2], cols).join(u'|'),
              QStringLiteral("3|2024|3||||月    计|||||1000000||4000|12000|988000"));
    // The running-sum row has a balance of 0 in the input, yet the merged row shows the carried
    // 1000000 and 12000, so a sum row's own balance must not overwrite the carried one.
    EXPECT_EQ(Cells(rows[3], {6, 11, 14, 15}).join(u'|'),
              QStringLiteral("累    计|1000000|12000|988000"));
    // The row of asset 9 stands just before this sale with a balance of 999. The depreciation
    // still reads 12000, so rows of another asset do not disturb the carried balances; the net
    // value is 500000 - 12000 = 488000.
    EXPECT_EQ(
        Cells(rows[4], cols).join(u'|'),
        QStringLiteral("5|2024|4|28|2|0|出售一半|0.5|666666.6667||500000|500000|||12000|488000"));
    EXPECT_EQ(Cells(rows[5], {6, 11, 14, 15}).join(u'|'),
              QStringLiteral("月    计|500000|12000|488000"));
    // Row 2 is the first row below the two heading rows of this grid.
    EXPECT_EQ(GdzcMx::CellText(15, 2, rows[0][15]), QStringLiteral("992,000.00"));
    // No row of the asset: one empty row.
    EXPECT_EQ(GdzcMx::BuildRows(ledger, 77).size(), 1u);
}

// Assets 201 and 202 share a name, so the name cannot select a ledger; the rows are told apart by
// the item id. One reading of the ledger serves both assets.
TEST_F(GdzcCoreTest, TwoAssetsOfOneNameEachHaveTheirOwnLedger) {
    QString error;
    std::vector<GdzcMx::Asset> assets;
    ASSERT_TRUE(GdzcMx::ReadAssets(set_.Db(), &assets, &error)) << error.toStdString();
    std::vector<qint64> lathes;
    for (const GdzcMx::Asset& a : assets) {
        if (a.mc == QStringLiteral("车床")) {
            lathes.push_back(a.id);
        }
    }
    ASSERT_EQ(lathes, (std::vector<qint64>{201, 202}));
    GdzcMx::AccountRange range;
    ASSERT_TRUE(GdzcMx::ReadAccountRange(set_.Db(), &range, &error));
    // The range runs from the cost account to the end of the depreciation account. Compared as
    // text, a sub-account such as 1602001 sorts below 1602z and so falls inside it.
    EXPECT_EQ(range.from, QStringLiteral("1601"));
    EXPECT_EQ(range.to, QStringLiteral("1602z"));
    std::vector<GdzcMx::LedgerRow> ledger;
    ASSERT_TRUE(GdzcMx::ReadLedger(set_.Db(), range, "2033", 1, 12, &ledger, &error))
        << error.toStdString();
    const std::vector<QStringList> first = GdzcMx::BuildRows(ledger, 201);
    const std::vector<QStringList> second = GdzcMx::BuildRows(ledger, 202);
    ASSERT_GE(first.size(), 2u);
    // The sum rows show the balances of the rows before them and the net value.
    EXPECT_EQ(Cells(FirstOf(first, "8"), {2, 6, 11, 14, 15}),
              (QStringList{"3", "月    计", "4000", "100", "3900"}));
    // The opening comes from the January balance of 4000 on 1601. Asset 201 has no balance row on
    // 1602, so the depreciation cell stays empty and counts as zero in the net value.
    EXPECT_EQ(first[0][6], QStringLiteral("上年结转"));
    EXPECT_EQ(Cells(first[0], {11, 14, 15}), (QStringList{"4000", "", "4000"}));
    // The voucher of 31 March credits 100 to 1602, which leaves 4000 - 100 = 3900.
    EXPECT_EQ(Cells(FirstOf(first, "3"), {3, 4, 13, 14, 15}),
              (QStringList{"31", "1", "100", "100", "3900"}));
    // The opening of 202 shows its own 7000 and nothing of the 4000 of 201, although both come
    // from the same ledger.
    EXPECT_EQ(Cells(second[0], {11, 15}), (QStringList{"7000", "7000"}));
    // The sale credits the cost account: quantity 1 (credit less debit) at the credit price.
    EXPECT_EQ(Cells(FirstOf(second, "3"), {4, 7, 8, 10, 11, 15}),
              (QStringList{"2", "1", "7000", "7000", "0", "0"}));
    // A set that began in April: its opening row of 2023 reads 上月结转.
    ASSERT_TRUE(GdzcMx::ReadLedger(set_.Db(), range, "2023", 1, 12, &ledger, &error));
    EXPECT_EQ(GdzcMx::BuildRows(ledger, 9)[0][6], QStringLiteral("上月结转"));
    // March to April only: no opening row, the voucher of March first.
    ASSERT_TRUE(GdzcMx::ReadLedger(set_.Db(), range, "2033", 3, 4, &ledger, &error));
    EXPECT_EQ(GdzcMx::BuildRows(ledger, 201)[0][6], QStringLiteral("计提折旧"));
}

namespace {

// The grid a window fills: the heading rows, the table's rows, the designed widths.
GridData GridOf(std::vector<QStringList> heads, const std::vector<QStringList>& rows,
                const std::vector<int>& widths) {
    GridData g;
    // The number of heading rows is taken here, before heads is moved into the grid below and left
    // without a dependable size.
    g.fixedRows = static_cast<int>(heads.size());
    g.fixedCols = 1;
    for (int w : widths) {
        // A negative width becomes 0, which the comparison below treats as a hidden column.
        g.colWidths.push_back(std::max(w, 0));
    }
    g.rows = std::move(heads);
    g.rows.insert(g.rows.end(), rows.begin(), rows.end());
    return g;
}

// Every shown cell (columns wider than 10 pixels from sheet column 2) as the sheet shows it:
// figures by value, texts as the grid draws them.
void ExpectSheetShows(const std::vector<QStringList>& csv, const GridData& g,
                      const std::function<QString(int, int, const QString&)>& shown) {
    for (int r = 0; r < g.RowCount(); ++r) {
        // Counts sheet columns apart from grid columns: a hidden column is passed over without
        // advancing it, so the next shown column takes the next place in the sheet.
        int sheetCol = 2;
        for (int c = 0; c < g.ColCount(); ++c) {
            if (g.colWidths[static_cast<size_t>(c)] <= 10) {
                continue;
            }
            const QString text = g.Cell(c, r).trimmed();
            const QString cell = TestSupport::CsvAt(csv, r + 1, sheetCol++).trimmed();
            // A figure may be drawn with separators, so 3,000.00 in the sheet has to equal 3000 in
            // the grid: the commas are removed and the values compared. A sheet cell that does not
            // parse as a number fails the comparison.
            if (const std::optional<double> value = TextToFloat(text)) {
                EXPECT_EQ(TextToFloat(QString(cell).remove(u',')), value)
                    << r << " " << c << " " << text.toStdString() << " / " << cell.toStdString();
            } else {
                EXPECT_EQ(cell, shown(c, r, text).trimmed()) << r << " " << c;
            }
        }
    }
}

}  // namespace

// Exports one table of each kind and has LibreOffice convert them to CSV, so the files are judged
// by a program other than the one that wrote them. Without soffice the test is skipped, not
// failed.
TEST_F(GdzcCoreTest, LibreOfficeReadsTheExportsAsTheGridsShowThem) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "NOTICE: soffice (libreoffice-calc-nogui) is not installed; the exports "
                        "were not opened in a spreadsheet program";
    }
    QString error;
    GdzcPcb::Table table;
    ASSERT_TRUE(GdzcPcb::ReadTable(set_.Db(), "2030", "1", true, &table, &error));
    // The inventory grid has one heading row and the ledger grid two, so the two exports cover
    // both shapes of heading.
    const GridData pcb = GridOf({GdzcPcb::Heads()}, table.rows, GdzcPcb::Widths());
    GdzcMx::AccountRange range;
    std::vector<GdzcMx::LedgerRow> ledger;
    ASSERT_TRUE(GdzcMx::ReadAccountRange(set_.Db(), &range, &error));
    ASSERT_TRUE(GdzcMx::ReadLedger(set_.Db(), range, "2033", 1, 12, &ledger, &error));
    const GridData mx = GridOf({GdzcMx::Heads0(), GdzcMx::Heads1()}, GdzcMx::BuildRows(ledger, 202),
                               GdzcMx::Widths());
    TestSupport::ScratchDir dir;
    // Answers with the scratch folder whatever it is asked. Both exports land there, which works
    // because their names differ after the set name.
    const auto folder = [&dir](const QString&) { return dir.Path(); };
    ASSERT_TRUE(
        StringGridToXls(pcb, GdzcPcb::ExportName(QStringLiteral("测试账套")), QString(), folder));
    ASSERT_TRUE(
        StringGridToXls(mx, GdzcMx::ExportName(QStringLiteral("测试账套")), QString(), folder));
    const QString out = dir.MakeDir(QStringLiteral("out"));
    // The profile lies in the scratch folder, so the conversion does not depend on the settings of
    // the user who runs the test. The CSV files go to a folder of their own, apart from the
    // workbooks.
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path() + QStringLiteral("profile"),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
        {dir.Path() + QStringLiteral("测试账套_固定资产盘存表.xlsx"),
         dir.Path() + QStringLiteral("测试账套_固定资产明细账.xlsx")},
        out));
    // Texts are expected as the window's own CellText draws them, so a cell whose drawn text
    // differs from its stored one is compared in its drawn form.
    ExpectSheetShows(TestSupport::ParseCsv(TestSupport::ReadFile(
                         out + QStringLiteral("测试账套_固定资产盘存表.csv"))),
                     pcb, GdzcPcb::CellText);
    ExpectSheetShows(TestSupport::ParseCsv(TestSupport::ReadFile(
                         out + QStringLiteral("测试账套_固定资产明细账.csv"))),
                     mx, GdzcMx::CellText);
}
