// The T-account rules: month openings, table contents, layout, placement, searches and the
// worksheet; the month read from the shared test account set (2221 has leaves of both sides).

#include "analysis/taccount/TAccountCore.h"

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "books/toolkit/BookText.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

using namespace TAccount;

namespace {

// The opening, movement and total fields get different figures, so an expected row shows which
// field was read: 100 and 150 are the openings, 11 and 22 the month, 33 and 44 the running totals.
AccountRow Account(const QString& code, int side, const QString& ye = QStringLiteral("0")) {
    AccountRow a;
    a.kjdm = code;
    a.mc = QStringLiteral("科目") + code;
    a.kjfx = side;
    a.ncYE0 = QStringLiteral("100");
    a.ncYE1 = QStringLiteral("150");
    a.jfYJ = QStringLiteral("11");
    a.dfYJ = QStringLiteral("22");
    a.jfLJ = QStringLiteral("33");
    a.dfLJ = QStringLiteral("44");
    a.YE = ye;
    return a;
}

// An account with a single table does not need fx set: the lines of 6001 further down keep 0 and
// still land in its credit-side table.
VoucherLine Line(int pzh, const QString& code, double jf, double df, int fx = 0) {
    VoucherLine l;
    l.pzh = pzh;
    l.kjdm = code;
    l.jfje = jf;
    l.dfje = df;
    l.fx = fx;
    return l;
}

Contents OnlyVouchers() {
    Contents c;
    c.nc = c.yc = c.ym = c.yj = c.lj = false;
    c.pz = true;
    return c;
}

// Joins the cells as left label, debit, credit, right label. An empty cell leaves nothing between
// its bars, so a figure in the wrong column changes the text.
QStringList Texts(const Table& t) {
    QStringList rows;
    for (const Row& r : t) {
        rows << QStringList{r[0], r[1], r[2], r[3]}.join(u'|');
    }
    return rows;
}

}  // namespace

// Each source carries its own number, so the result tells where the opening was read. In the month
// before, code and side must both match: 2202 is on side 1 now, and its earlier row with -5 is on
// side 0, so that figure is not taken over.
TEST(TAccountCore, TheMonthOpeningComesFromTheStartMonthJanuaryOrTheMonthBefore) {
    MonthData d;
    d.accounts = {Account(QStringLiteral("1001"), 0), Account(QStringLiteral("2202"), 1)};
    d.prevAccounts = {Account(QStringLiteral("1001"), 0, QStringLiteral("77")),
                      Account(QStringLiteral("2202"), 0, QStringLiteral("-5"))};
    const struct {
        int year, month;
        size_t index;
        QString opening;
    } cases[] = {
        {2023, 4, 0, QStringLiteral("150")},   // the set's start month: ncYE1
        {2024, 1, 0, QStringLiteral("100")},   // January: ncYE0
        {2024, 5, 0, QStringLiteral("77")},    // the month before's YE of the code and side
        {2024, 5, 1, QStringLiteral("0.00")},  // 2202 had only a debit-side row before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        d.year = c.year;
        d.month = c.month;
        EXPECT_EQ(MonthOpening(d, c.index, 2023, 4), c.opening);
    }
    // The month before is needed just where MonthOpening would use it: the start month and January
    // take the opening from their own row.
    EXPECT_FALSE(NeedsPrevMonth(2023, 4, 2023, 4));
    EXPECT_FALSE(NeedsPrevMonth(2024, 1, 2023, 4));
    EXPECT_TRUE(NeedsPrevMonth(2024, 2, 2023, 4));
}

// January is chosen because 年初 and 月初 then both come from ncYE0 and no earlier month is needed.
// The account's side moves only the balances: 月计 and 累计 keep their debit and credit figures in the
// two columns.
TEST(TAccountCore, ACreditSideAccountShowsItsBalancesInTheCreditColumn) {
    MonthData d;
    d.year = 2024;
    d.month = 1;
    d.accounts = {Account(QStringLiteral("2202"), 1, QStringLiteral("900"))};
    Contents c;
    c.nc = c.yc = c.ym = c.yj = c.lj = true;
    c.pz = false;
    const std::vector<Table> t = BuildTables(d, c, 2023, 4);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(Texts(t[0]), (QStringList{"|( 1 ) 2202|科目2202|", "年初||100|", "月初||100|",
                                        "月计|11|22|", "累计|33|44|", "月末||900|"}));
}

TEST(TAccountCore, DebitAndCreditLinesStandSideBySideInTwoLists) {
    MonthData d;
    d.year = 2024;
    d.month = 3;
    d.accounts = {Account(QStringLiteral("1002"), 0), Account(QStringLiteral("6001"), 1)};
    // Lines carry the codes of lower accounts: 1002001 and 1002002 are both gathered under 1002.
    // The sides are mixed on purpose; each side's list keeps the order of the input, debit #1, #3,
    // #4 and credit #2.
    d.lines = {
        Line(1, QStringLiteral("1002001"), 100, 0), Line(2, QStringLiteral("1002001"), 0, 40),
        Line(3, QStringLiteral("1002002"), 200, 0), Line(4, QStringLiteral("1002001"), 300, 0),
        Line(5, QStringLiteral("6001"), 0, 7),      Line(6, QStringLiteral("6001"), 0, 8)};
    const std::vector<Table> t = BuildTables(d, OnlyVouchers(), 2023, 4);
    // Three debit lines and one credit line: three rows, the credit beside the first.
    EXPECT_EQ(Texts(t[0]),
              (QStringList{"|( 1 ) 1002|科目1002|", "#1|100|40|#2", "#3|200||", "#4|300||"}));
    // No debit line and two credit lines: two rows with the debit columns empty.
    EXPECT_EQ(Texts(t[1]), (QStringList{"|( 2 ) 6001|科目6001|", "||7|#5", "||8|#6"}));
}

// The voucher line would fit 1001, so its absence comes from the pz switch, not from a lack of
// data. The table itself is still made, which keeps tables and accounts in step by index.
TEST(TAccountCore, AllSwitchesOffLeaveTheTitleRowsOnly) {
    MonthData d;
    d.accounts = {Account(QStringLiteral("1001"), 0)};
    d.lines = {Line(1, QStringLiteral("1001"), 5, 0)};
    Contents off;
    off.nc = off.yc = off.ym = off.yj = off.lj = off.pz = false;
    const std::vector<Table> t = BuildTables(d, off, 2023, 4);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].size(), 1u);
}

TEST(TAccountCore, AnAccountWithBothSidesListsEachLineOnceOnItsSide) {
    // 2221 gives a debit table and a credit table: each takes the lines of its side's leaves.
    MonthData d;
    d.year = 2024;
    d.month = 3;
    d.accounts = {Account(QStringLiteral("2221"), 0), Account(QStringLiteral("2221"), 1)};
    d.prevAccounts = {Account(QStringLiteral("2221"), 0, QStringLiteral("10")),
                      Account(QStringLiteral("2221"), 1, QStringLiteral("20"))};
    // The last argument is the side of the leaf account, and it decides the table. Voucher 3 books
    // a credit of 6 on a debit leaf, so it stands in the credit column of the debit table and does
    // not move to the other table.
    d.lines = {Line(1, QStringLiteral("2221001001"), 66, 0, 0),
               Line(2, QStringLiteral("2221001002"), 0, 130, 1),
               Line(3, QStringLiteral("2221001001"), 0, 6, 0)};
    Contents c = OnlyVouchers();
    c.yc = true;
    const std::vector<Table> t = BuildTables(d, c, 2023, 4);
    EXPECT_EQ(Texts(t[0]), (QStringList{"|( 1 ) 2221|科目2221|", "月初|10||", "#1|66|6|#3"}));
    EXPECT_EQ(Texts(t[1]), (QStringList{"|( 2 ) 2221|科目2221|", "月初||20|", "||130|#2"}));
}

TEST(TAccountCore, TheLayoutScalesByTheZoomAndFitsTheWidth) {
    Layout l = ComputeLayout(100, 100, 5, true, 4, 1000);
    EXPECT_EQ(l.perRow, 3);  // (1000 - 10) / (40 + 100 + 100 + 40 + 20)
    // Three tables would fit, but only two exist, so fitting gives 2. With fitting off the given 4
    // is kept although the width holds three, and a width too small for one table still gives one
    // per row.
    EXPECT_EQ(ComputeLayout(100, 100, 2, true, 4, 1000).perRow, 2);
    EXPECT_EQ(ComputeLayout(100, 100, 9, false, 4, 1000).perRow, 4);
    EXPECT_EQ(ComputeLayout(100, 100, 9, true, 4, 100).perRow, 1);
    // At 150 percent the gap of 20 becomes 30, the label column of 40 becomes 60, the amount
    // column of 100 becomes 150 and the row of 20 becomes 30. The table width is the columns' 420
    // plus 3.
    l = ComputeLayout(100, 150, 5, false, 4, 1000);
    EXPECT_EQ(l.gapX, 30);
    EXPECT_EQ(l.gapY, 30);
    EXPECT_EQ(l.fontSize, 14);
    EXPECT_EQ(l.colWidths, (std::array<int, 4>{60, 150, 150, 60}));
    EXPECT_EQ(l.rowHeight, 30);
    EXPECT_EQ(l.TableWidth(), 423);
}

TEST(TAccountCore, TablesArePlacedInAlignedRowsOrPacked) {
    Layout l = ComputeLayout(50, 100, 4, false, 2, 1000);
    // Heights 3, 1, 2, 2 rows of 20.
    const std::vector<int> rows{3, 1, 2, 2};
    const std::vector<Place> aligned = PlaceTables(l, rows, false);
    EXPECT_EQ(aligned[0].top, 50);
    EXPECT_EQ(aligned[1].top, 50);
    EXPECT_EQ(aligned[1].left, 10 + 283 + 20);
    EXPECT_EQ(aligned[2].top, 50 + 60 + 20);  // below the taller table of the first row
    EXPECT_EQ(aligned[3].top, 130);
    // Packed placing puts a table into the column that ends higher up. After two tables the
    // columns end at 110 and 70, so table 2 goes right, from 90 to 130; now the left column is the
    // shorter one and table 3 starts there at 130.
    const std::vector<Place> packed = PlaceTables(l, rows, true);
    EXPECT_EQ(packed[2].left, packed[1].left);  // under the shorter table
    EXPECT_EQ(packed[2].top, 50 + 20 + 20);
    EXPECT_EQ(packed[3].left, 10);
    EXPECT_EQ(packed[3].top, 50 + 60 + 20);
}

TEST(TAccountCore, TheSearchesMarkVoucherNumbersAndAmounts) {
    const Search s{QStringLiteral("12"), QStringLiteral("1000"), QStringLiteral("5000")};
    // The first two arguments are row and column. Voucher numbers stand in the outer columns 0 and
    // 3 and must match as a whole, so a search for 12 passes over #120.
    EXPECT_EQ(CellMark(2, 0, QStringLiteral("#12"), s), Mark::Voucher);
    EXPECT_EQ(CellMark(2, 3, QStringLiteral("#12"), s), Mark::Voucher);
    EXPECT_EQ(CellMark(2, 0, QStringLiteral("#120"), s), Mark::None);
    // Thousands commas do not disturb the comparison, and both ends of the range 1000 to 5000
    // count as inside it.
    EXPECT_EQ(CellMark(2, 1, QStringLiteral("1,000.00"), s), Mark::Amount);
    EXPECT_EQ(CellMark(2, 2, QStringLiteral("5000"), s), Mark::Amount);
    EXPECT_EQ(CellMark(2, 2, QStringLiteral("5000.01"), s), Mark::None);
    EXPECT_EQ(CellMark(0, 1, QStringLiteral("2000"), s), Mark::None);  // the title
    // The default range 1 to 0 and a lone "-" mark nothing.
    EXPECT_EQ(CellMark(2, 1, QStringLiteral("1"), Search{"0", "1", "0"}), Mark::None);
    EXPECT_EQ(CellMark(2, 1, QStringLiteral("-3"), Search{"0", "-", "0"}), Mark::None);
    EXPECT_EQ(VoucherOfCell(QStringLiteral(" #12 ")), QStringLiteral("12"));
    EXPECT_EQ(VoucherOfCell(QStringLiteral("月计")), QString());
}

TEST(TAccountCore, TheSheetRepeatsTheScreenArrangement) {
    MonthData d;
    d.year = 2024;
    d.month = 3;
    for (const char* code : {"1001", "1002", "1122", "2202"}) {
        d.accounts.push_back(Account(QLatin1String(code), 0, QStringLiteral("1234.5")));
    }
    d.lines = {Line(12, QStringLiteral("1001"), 1000, 0)};
    const std::vector<Table> tables = BuildTables(d, Contents(), 2023, 4);
    const int panel = 120;
    // The tables start 10 below the panel. SheetPosition is given the panel height as well, so
    // that the panel on the screen does not turn into empty rows on the sheet.
    const Layout l = ComputeLayout(panel + 10, 100, 4, false, 3, 1000);
    std::vector<int> rows;
    for (const Table& t : tables) {
        rows.push_back(static_cast<int>(t.size()));
    }
    const std::vector<Place> places = PlaceTables(l, rows, false);
    EXPECT_EQ(SheetPosition(l, places[0], panel).row, 3);
    EXPECT_EQ(SheetPosition(l, places[0], panel).col, 2);
    // Four columns for a table and one spacer make a step of five: 2, 7, 12. The fourth table
    // wraps back to column 2.
    EXPECT_EQ(SheetPosition(l, places[1], panel).col, 7);
    EXPECT_EQ(SheetPosition(l, places[2], panel).col, 12);
    EXPECT_EQ(SheetPosition(l, places[3], panel).col, 2);

    TestSupport::ScratchDir dir;
    const QString path = dir.Path() + ExportName(QStringLiteral("测试账套"), "2024", "3");
    EXPECT_TRUE(path.endsWith(QStringLiteral("测试账套2024年3月_丁字账.xlsx")));
    QString error;
    ASSERT_TRUE(SaveWorkbook(path, tables, places, l, panel, &error)) << error.toStdString();
    Xlsx::XlsxFile book;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    for (int c : {1, 6, 11}) {
        EXPECT_NEAR(book.ColumnWidth(0, c), 3, 0.75) << c;
    }
    for (int c : {2, 5, 7, 10}) {
        EXPECT_NEAR(book.ColumnWidth(0, c), 4, 0.75) << c;
    }
    for (int c : {3, 4, 8, 9}) {
        EXPECT_NEAR(book.ColumnWidth(0, c), 12, 0.75) << c;
    }
    EXPECT_EQ(book.CellText(0, 3, 3), QStringLiteral("( 1 ) 1001"));
    EXPECT_EQ(book.CellText(0, 3, 4), QStringLiteral("科目1001"));
    // 月初 (0.00 without the month before), the voucher, 月计, 月末 of table 1.
    EXPECT_EQ(book.CellText(0, 4, 2), QStringLiteral("月初"));
    EXPECT_EQ(book.CellText(0, 5, 2), QStringLiteral("#12"));
    EXPECT_EQ(book.CellText(0, 5, 3), QStringLiteral("1000"));
    EXPECT_EQ(book.CellStyleAt(0, 5, 3).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(book.CellText(0, 7, 3), QStringLiteral("1234.5"));
    // The line under the title and the line left of the credit column draw the T. The mask tests
    // one border and lets others be set too.
    EXPECT_EQ(book.CellStyleAt(0, 3, 3).borders & Xlsx::kBorderBottom, Xlsx::kBorderBottom);
    EXPECT_EQ(book.CellStyleAt(0, 5, 4).borders & Xlsx::kBorderLeft, Xlsx::kBorderLeft);
    EXPECT_EQ(book.CellStyleAt(0, 5, 4).vAlign, Xlsx::VAlign::Center);
}

TEST(TAccountCore, TheMonthIsReadWithBothSidesOf2221Apart) {
    BookTest::AccountSetFolder set;
    ASSERT_TRUE(set.Ok());
    MonthData d;
    QString error;
    ASSERT_TRUE(LoadMonth(set.Db(), 2023, 12, 2023, 4, &d, &error)) << error.toStdString();
    EXPECT_FALSE(d.prevAccounts.empty());  // November read for the opening
    std::vector<Table> tables = BuildTables(d, Contents(), 2023, 4);
    int tables2221 = 0;
    // Table i belongs to account i, which is how the side of a table is known here.
    for (size_t i = 0; i < d.accounts.size(); ++i) {
        if (d.accounts[i].kjdm == QLatin1String("2221")) {
            ++tables2221;
            // December: only the sales tax (credit leaf) of voucher 3 moves.
            const QStringList texts = Texts(tables[i]);
            EXPECT_EQ(texts.filter(QStringLiteral("#3")).size(), d.accounts[i].kjfx == 1 ? 1 : 0)
                << texts.join(u'\n').toStdString();
        }
    }
    // Without this count the loop would also pass if no row of 2221 had been loaded.
    EXPECT_EQ(tables2221, 2);
    // A month without data gives no rows; an unreadable database its reason.
    ASSERT_TRUE(LoadMonth(set.Db(), 2030, 5, 2023, 4, &d, &error));
    // d still held December from the call above, so the empty list shows that LoadMonth replaces
    // what it is given.
    EXPECT_TRUE(d.accounts.empty());
    EXPECT_FALSE(LoadMonth(set.Db() + QStringLiteral(".none"), 2023, 5, 2023, 4, &d, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(NoDataText(QStringLiteral("甲")),
              QStringLiteral("账套：甲\r\r本年月没有数据！请重选！"));
}

TEST(TAccountCore, LibreOfficeReadsTheSheetAsTheTablesShowIt) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "NOTICE: soffice (libreoffice-calc-nogui) is not installed; the export "
                        "was not opened in a spreadsheet program";
    }
    BookTest::AccountSetFolder set;
    ASSERT_TRUE(set.Ok());
    MonthData d;
    QString error;
    ASSERT_TRUE(LoadMonth(set.Db(), 2023, 12, 2023, 4, &d, &error)) << error.toStdString();
    Contents all;
    all.nc = all.lj = true;
    const std::vector<Table> tables = BuildTables(d, all, 2023, 4);
    const int panel = 130;
    // With fitting off the three per row are taken as given, so the width of 0 plays no part.
    const Layout l = ComputeLayout(panel + 10, 100, static_cast<int>(tables.size()), false, 3, 0);
    std::vector<int> rows;
    for (const Table& t : tables) {
        rows.push_back(static_cast<int>(t.size()));
    }
    const std::vector<Place> places = PlaceTables(l, rows, true);
    TestSupport::ScratchDir dir;
    const QString path = dir.Path() + QStringLiteral("t.xlsx");
    ASSERT_TRUE(SaveWorkbook(path, tables, places, l, panel, &error)) << error.toStdString();
    const QString out = dir.MakeDir(QStringLiteral("out"));
    // The profile lies in the scratch folder, which keeps the run apart from the user's own
    // settings.
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path() + QStringLiteral("profile"),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {path}, out));
    const std::vector<QStringList> csv =
        TestSupport::ParseCsv(TestSupport::ReadFile(out + QStringLiteral("t.csv")));
    for (size_t i = 0; i < tables.size(); ++i) {
        const SheetPlace at = SheetPosition(l, places[i], panel);
        for (size_t r = 0; r < tables[i].size(); ++r) {
            for (int c = 0; c < 4; ++c) {
                QString shown = tables[i][r][static_cast<size_t>(c)];
                // Amounts are stored as numbers and come out as their format shows them, so the
                // expected text goes through CellFigure with two decimals. Row 0 is left out
                // because its middle cells hold the account's code and name.
                if (r >= 1 && (c == 1 || c == 2)) {
                    shown = BookText::CellFigure(shown, 12, 2).trimmed();
                }
                EXPECT_EQ(TestSupport::CsvAt(csv, at.row + static_cast<int>(r), at.col + c), shown)
                    << i << " " << r << " " << c;
            }
        }
    }
}
