// The balance table's rules: its rows at the three levels on the shared test account set (with
// its additions for balances), the column totals, the figures' texts, the account filter, the
// period and what a double click opens.

#include "books/balances/JdyCore.h"

#include <map>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"
#include "books/toolkit/BookText.h"
#include "core/text/Rounding.h"

namespace {

using Jdy::Level;

// Columns 1 to 16 of every row, joined by "|".
QStringList Lines(const std::vector<Jdy::Row>& rows, Level level) {
    QStringList lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        QStringList cells;
        for (int c = Jdy::Code; c < Jdy::kColCount; ++c) {
            cells << Jdy::CellText(rows[i], static_cast<int>(i) + 1, c, level);
        }
        lines << cells.join(u'|');
    }
    return lines;
}

Jdy::Row Amounts(const char* code, bool debit, std::array<double, 6> amounts) {
    Jdy::Row row;
    row.code = QString::fromUtf8(code);
    row.debitSide = debit;
    row.amounts = amounts;
    return row;
}

std::vector<int> All(const std::vector<Jdy::Row>& rows) {
    return Jdy::ShownRows(rows, std::nullopt);
}

class JdyCoreTest : public ::testing::Test {
protected:
    JdyCoreTest() : set_({TestSupport::BalancesFixtureScript()}) {}
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    std::vector<Jdy::Row> Read(Level level, int year, int month, bool byItem = false) {
        std::vector<Jdy::Row> rows;
        QString error;
        EXPECT_TRUE(Jdy::ReadRows(set_.Db(), level, byItem, {year, month}, &rows, &error))
            << error.toStdString();
        return rows;
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(JdyCoreTest, RowsOfEachLevelAsTheGridShowsThem) {
    const struct {
        const char* label;
        Level level;
        int year, month;
        const char* line;  // columns 1 to 16
    } cases[] = {
        // The first-level row adds up its leaves 1002001 and 1002002001.
        {"first level", Level::FirstLevel, 2023, 6,
         "1002|银行存款||借|168000|7800|700|69800|31700|206100||||||"},
        // 2221 has a leaf of each side: one row per side.
        {"first level, debit side", Level::FirstLevel, 2023, 6,
         "2221|应交税费||借||||1066||1066||||||"},
        {"first level, credit side", Level::FirstLevel, 2023, 6,
         "2221|应交税费||贷|||||1300|1300||||||"},
        {"leaf with its full name", Level::Leaf, 2023, 6,
         "1002002001|银行存款  外币存款  中国银行美元户||借|68000|7100|700|14100|700|81400||||||"},
        {"foreign item with its dollars", Level::Item, 2023, 6,
         "1002002001|银行存款  外币存款  中国银行美元户|中行美元账户|借|68000|7100|700|14100|"
         "700|81400|10000|1000|100|2000|100|11900"},
        {"quantity item", Level::Item, 2023, 6,
         "1403001|原材料  钢材|螺纹钢|借|40000||4100|8200|12100|36100|10||1|2|3|9"},
        {"account without items", Level::Item, 2023, 6,
         "6001|主营业务收入||贷|||7100||17100|17100||||||"},
        // An account missing from the chart: no name, balanced as a credit-side account.
        {"missing account", Level::Leaf, 2025, 3, "1999|||贷|500|200||200||300||||||"},
        {"missing account's item", Level::Item, 2025, 3,
         "1999||北方钢铁厂|贷|500|200||200||300||||||"},
        // Cumulative 100.004 + 0.1 + 0.2 + 10 + 5 + 7.5 + 2.5 to the cent.
        {"cents", Level::Leaf, 2025, 3, "1001|库存现金||借|1000||200|125.3|200|925.3||||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(
            Lines(Read(c.level, c.year, c.month), c.level).contains(QString::fromUtf8(c.line)));
    }
}

TEST_F(JdyCoreTest, EveryFigureIsThatOfTheSavedQueryInItsColumn) {
    // Each grid column against the column of the query it shows, row by row, to the cent.
    const QStringList accounts{QStringLiteral("年初余额"), QStringLiteral("借方月计"),
                               QStringLiteral("贷方月计"), QStringLiteral("借方累计"),
                               QStringLiteral("贷方累计"), QStringLiteral("余额")};
    const QStringList items{
        QStringLiteral("ncJE"),   QStringLiteral("jfjeYJ"), QStringLiteral("dfjeYJ"),
        QStringLiteral("jfjeLJ"), QStringLiteral("dfjeLJ"), QStringLiteral("jeYE"),
        QStringLiteral("ncSL"),   QStringLiteral("jfslYJ"), QStringLiteral("dfslYJ"),
        QStringLiteral("jfslLJ"), QStringLiteral("dfslLJ"), QStringLiteral("slYE")};
    for (Level level : {Level::FirstLevel, Level::Leaf, Level::Item}) {
        const bool byItem = level == Level::Item;
        const QStringList columns = byItem ? items : accounts;
        for (int month : {1, 4, 6, 12}) {
            SCOPED_TRACE(
                QStringLiteral("level %1, 2023-%2").arg(int(level)).arg(month).toStdString());
            const QStringList expected =
                set_.Rows(Jdy::SelectSql(level, false),
                          {QStringLiteral("0"), QStringLiteral("z"), 2023, month}, columns);
            const std::vector<Jdy::Row> rows = Read(level, 2023, month);
            ASSERT_EQ(static_cast<qsizetype>(rows.size()), expected.size());
            for (size_t r = 0; r < rows.size(); ++r) {
                const QStringList want = expected[static_cast<qsizetype>(r)].split(u'|');
                for (int k = 0; k < columns.size(); ++k) {
                    const double v = want[k] == QLatin1String("NULL") ? 0 : want[k].toDouble();
                    const QString text =
                        v != 0 ? BookText::PlainNumber(v, k < 6 ? 2 : 4) : QString();
                    EXPECT_EQ(Jdy::CellText(rows[r], 1, Jdy::Opening + k, level), text)
                        << "row " << r << " " << columns[k].toStdString();
                }
            }
        }
    }
}

TEST_F(JdyCoreTest, UpperLevelsAreTheSumsOfTheLevelBelow) {
    // Per month: the items of a leaf add up to the leaf, the leaves under a first-level account
    // (per balance side) to its row, and the eight totals agree at every level.
    using Key = std::pair<QString, bool>;
    auto sums = [](const std::vector<Jdy::Row>& rows, auto key) {
        std::map<Key, std::array<qint64, 6>> cents;
        for (const Jdy::Row& row : rows) {
            auto& c = cents[key(row)];
            for (size_t i = 0; i < 6; ++i) {
                c[i] += ToCents(row.amounts[i]);
            }
        }
        return cents;
    };
    auto own = [](const Jdy::Row& row) { return Key{row.code, row.debitSide}; };
    auto firstLevel = [](const Jdy::Row& row) { return Key{row.code.left(4), row.debitSide}; };
    auto totals = [](const Jdy::Totals& t) {
        return std::vector<double>{t.ncJf, t.ncDf, t.jfYJ, t.dfYJ, t.jfLJ, t.dfLJ, t.yeJf, t.yeDf};
    };
    for (int year : {2023, 2024, 2025}) {
        for (int month = 1; month <= 12; ++month) {
            SCOPED_TRACE(year * 100 + month);
            const auto zz = Read(Level::FirstLevel, year, month);
            const auto mx = Read(Level::Leaf, year, month);
            const auto fz = Read(Level::Item, year, month);
            EXPECT_EQ(sums(fz, own), sums(mx, own));
            EXPECT_EQ(sums(mx, firstLevel), sums(zz, own));
            EXPECT_EQ(totals(Jdy::SumTotals(zz, All(zz))), totals(Jdy::SumTotals(mx, All(mx))));
            EXPECT_EQ(totals(Jdy::SumTotals(mx, All(mx))), totals(Jdy::SumTotals(fz, All(fz))));
        }
    }
}

TEST_F(JdyCoreTest, RowsByItemNameInPinyinOrder) {
    QStringList order;
    for (const Jdy::Row& row : Read(Level::Item, 2023, 6, true)) {
        order << row.item + u'/' + row.code;
    }
    // The accounts without items first, by code; then the items by pinyin, an item name under
    // two accounts by code.
    EXPECT_EQ(
        order,
        (QStringList{
            "/1001",         "/1002001",        "/2221001001",      "/2221001002",
            "/4001",         "/6001",           "/6602001",         "办公楼/1601",
            "办公楼/1602",   "北方钢铁厂/2202", "财务部/6602002",   "华东公司/1122",
            "华南公司/1122", "货车/1601",       "货车/1602",        "旧设备/1601",
            "零星客户/2202", "螺纹钢/1403001",  "一号项目/5001001", "中行美元账户/1002002001"}));
}

TEST_F(JdyCoreTest, AQueryThatCannotBeReadGivesNoRows) {
    const Jdy::Period june{2023, 6};
    std::vector<Jdy::Row> rows{Jdy::Row{}};
    QString error;
    EXPECT_FALSE(
        Jdy::ReadRows(QStringLiteral("cw404.mdb"), Level::Leaf, false, june, &rows, &error));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(error.isEmpty());
    set_.Exec(QStringLiteral("DROP VIEW JDY_YM_Kmmx2"));
    rows = {Jdy::Row{}};
    EXPECT_FALSE(Jdy::ReadRows(set_.Db(), Level::Leaf, false, june, &rows, &error));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(Jdy::ReadRows(set_.Db(), Level::Item, false, june, &rows, &error));
}

TEST(JdyTotalsTest, SidesApartEachRoundedOnceFromTheRawValues) {
    // Rounding each row first would lose the three 0.004s and give 1.00 + 2.00 for the debits.
    const std::vector<Jdy::Row> rows{
        Amounts("1001", true, {0.004, 1.005, 0, 0, 0, 0.004}),
        Amounts("1002", true, {0.004, 2.005, 0, 10, 0, 0.004}),
        Amounts("1003", true, {0.004, 0, 0, 0, 0, 0.004}),
        Amounts("2001", false, {0.005, 0, 3, 0, 20.5, -0.005}),
        // A side that is not debit (an account missing from the chart) counts as credit.
        Amounts("9999", false, {0.005, 0, 4, 0, 0.25, -0.005}),
    };
    const Jdy::Totals t = Jdy::SumTotals(rows, All(rows));
    const struct {
        int col;
        const char* text;
    } cases[] = {
        {Jdy::Opening, "本列借方合计=0.01\n本列贷方合计=0.01"},
        {Jdy::DebitMonth, "本列合计=3.01"},
        {Jdy::CreditMonth, "本列合计=7"},
        {Jdy::DebitYear, "本列合计=10"},
        {Jdy::CreditYear, "本列合计=20.75"},
        {Jdy::Balance, "本列借方合计=0.01\n本列贷方合计=-0.01"},
        {Jdy::RowNo, ""},
        {Jdy::Side, ""},
        {Jdy::FirstFigure, ""},
        {Jdy::LastFigure, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(Jdy::ColumnSumText(c.col, t), QString::fromUtf8(c.text));
    }
    // The totals of the rows shown only.
    const Jdy::Totals shown = Jdy::SumTotals(rows, {1, 3, 4});
    EXPECT_EQ(Jdy::ColumnSumText(Jdy::DebitMonth, shown), QStringLiteral("本列合计=2"));
    EXPECT_EQ(Jdy::ColumnSumText(Jdy::Opening, shown),
              QStringLiteral("本列借方合计=0\n本列贷方合计=0.01"));
}

TEST(JdyCellTest, FiguresRoundedZeroLeftEmpty) {
    Jdy::Row row;
    row.code = QStringLiteral("1403001");
    row.item = QStringLiteral("螺纹钢");
    const struct {
        const char* label;
        int col;
        double value;
        Level level;
        const char* text;
    } cases[] = {
        {"exactly 0", Jdy::Opening, 0.0, Level::Item, ""},
        {"0.004 is a figure", Jdy::Opening, 0.004, Level::Item, "0"},
        {"never -0", Jdy::Balance, -0.004, Level::Item, "0"},
        {"a tie to even", Jdy::DebitMonth, 0.125, Level::Item, "0.12"},
        {"plain, no separators", Jdy::CreditYear, 1234567.891, Level::Leaf, "1234567.89"},
        {"quantity to 4 places", Jdy::FirstFigure, 1.23456, Level::Item, "1.2346"},
        {"tiny quantity", Jdy::LastFigure, 0.00004, Level::Item, "0"},
        {"no quantities above the item level", Jdy::FirstFigure, 5, Level::Leaf, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Jdy::Row r = row;
        if (c.col >= Jdy::FirstFigure) {
            r.figures[static_cast<size_t>(c.col - Jdy::FirstFigure)] = c.value;
        } else {
            r.amounts[static_cast<size_t>(c.col - Jdy::Opening)] = c.value;
        }
        EXPECT_EQ(Jdy::CellText(r, 7, c.col, c.level), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(Jdy::CellText(row, 7, Jdy::RowNo, Level::Leaf), QStringLiteral("7"));
    EXPECT_EQ(Jdy::CellText(row, 7, Jdy::ItemName, Level::Item), QStringLiteral("螺纹钢"));
    EXPECT_EQ(Jdy::CellText(row, 7, Jdy::ItemName, Level::Leaf), QString());
    EXPECT_EQ(Jdy::CellText(row, 7, Jdy::Side, Level::Leaf), QStringLiteral("贷"));
}

TEST(JdyFilterTest, EachAccountListedOnceSorted) {
    std::vector<Jdy::Row> rows(5);
    const char* codes[] = {"1122", "1002001", "1122", "12345678901234567890123", "1001"};
    const char* names[] = {"应收账款", "工商银行", "应收账款", "长代码", "库存现金"};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].code = QString::fromUtf8(codes[i]);
        rows[i].name = QString::fromUtf8(names[i]);
    }
    EXPECT_EQ(Jdy::FilterEntries(rows, All(rows)),
              (QStringList{QStringLiteral("1001                库存现金"),
                           QStringLiteral("1002001             工商银行"),
                           QStringLiteral("1122                应收账款"),
                           QStringLiteral("12345678901234567890长代码")}));
    // Only the rows shown are listed.
    EXPECT_EQ(Jdy::FilterEntries(rows, {0, 2}),
              QStringList{QStringLiteral("1122                应收账款")});
    EXPECT_EQ(Jdy::FilterEntryCode(QStringLiteral("1122                应收账款")),
              QStringLiteral("1122"));
}

TEST(JdyFilterTest, TicksBecomeCodesUntilTheirTextReachesTheLimit) {
    auto entries = [](int fours, const QString& last) {
        QStringList e;
        for (int i = 0; i < fours; ++i) {
            e << QString::number(1000 + i).leftJustified(Jdy::kFilterKeyLen) + u'x';
        }
        if (!last.isEmpty()) {
            e << last.leftJustified(Jdy::kFilterKeyLen) + u'x';
        }
        return e;
    };
    // n terms "(kjdm = '<code>')" of 11 characters plus the code, " or " between them.
    const struct {
        const char* label;
        QStringList ticked;
        Jdy::FilterChoice::Kind kind;
    } cases[] = {
        {"none ticked", {}, Jdy::FilterChoice::All},
        {"one", entries(1, {}), Jdy::FilterChoice::Codes},
        {"794 characters", entries(42, {}), Jdy::FilterChoice::Codes},
        {"799 characters", entries(41, QStringLiteral("123456789")), Jdy::FilterChoice::Codes},
        {"800 characters", entries(41, QStringLiteral("1234567890")), Jdy::FilterChoice::TooMany},
        {"a quote counts twice: 799", entries(41, QStringLiteral("12'45678")),
         Jdy::FilterChoice::Codes},
        {"a quote counts twice: 800", entries(41, QStringLiteral("12'456789")),
         Jdy::FilterChoice::TooMany},
        {"813 characters", entries(43, {}), Jdy::FilterChoice::TooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Jdy::FilterChoice choice = Jdy::ChooseFilter(c.ticked);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.codes.size(),
                  c.kind == Jdy::FilterChoice::Codes ? c.ticked.size() : qsizetype(0));
    }
}

TEST(JdyFilterTest, RowsOfTheTickedCodesWithoutRegardToCase) {
    std::vector<Jdy::Row> rows(4);
    const char* codes[] = {"1001", "ABC ", "1002", "abc"};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].code = QString::fromLatin1(codes[i]);
    }
    const Jdy::FilterChoice choice = Jdy::ChooseFilter(
        {QStringLiteral("Abc                 x"), QStringLiteral("1001                y")});
    EXPECT_EQ(Jdy::ShownRows(rows, choice.codes), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Jdy::ShownRows(rows, std::nullopt), (std::vector<int>{0, 1, 2, 3}));
}

TEST(JdyPeriodTest, FourDigitYearAndMonthOneToTwelve) {
    const struct {
        const char* year;
        const char* month;
        int y, m;  // 0: refused
    } cases[] = {
        {"2024", "3", 2024, 3},  {"2024", "03", 2024, 3}, {"2024", "12", 2024, 12},
        {"202", "3", 0, 0},      {"20245", "3", 0, 0},    {"2024", "0", 0, 0},
        {"2024", "13", 0, 0},    {"2024", "", 0, 0},      {"", "3", 0, 0},
        {"２０２４", "3", 0, 0}, {"2024", "1 2", 0, 0},   {"20a4", "3", 0, 0},
        {"2024", "-1", 0, 0},    {"2024", "012", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        const auto period = Jdy::ParsePeriod(QString::fromUtf8(c.year), QString::fromUtf8(c.month));
        ASSERT_EQ(period.has_value(), c.y != 0);
        if (period) {
            EXPECT_EQ(period->year, c.y);
            EXPECT_EQ(period->month, c.m);
        }
    }
}

TEST(JdyLedgerTest, TheItemOnlyForANamedItemInItsColumn) {
    Jdy::Row row;
    row.code = QStringLiteral("1122");
    row.name = QStringLiteral("应收账款");
    row.item = QStringLiteral("华东公司");
    row.fzdm1 = QStringLiteral("1");
    Jdy::Row noItem = row;
    noItem.item.clear();
    noItem.fzdm1 = QStringLiteral("0");
    const struct {
        const char* label;
        const Jdy::Row& row;
        Level level;
        int col;
        bool isFz;
        const char* caption;
    } cases[] = {
        {"item column", row, Level::Item, Jdy::ItemName, true, "科目：:应收账款－－华东公司"},
        {"another column", row, Level::Item, Jdy::Balance, false, "科目：应收账款"},
        {"code column", row, Level::Item, Jdy::Code, false, "科目：应收账款"},
        {"no item name", noItem, Level::Item, Jdy::ItemName, false, "科目：应收账款"},
        {"leaf level", row, Level::Leaf, Jdy::ItemName, false, "科目：应收账款"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto request = Jdy::LedgerRequest(c.row, c.level, c.col, QStringLiteral("cw1.mdb"),
                                                QStringLiteral("测试账套"), QStringLiteral("2023"),
                                                QStringLiteral("6"));
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->isFz, c.isFz);
        EXPECT_EQ(request->fzdm1, c.isFz ? QStringLiteral("1") : QString());
        EXPECT_EQ(request->kjdm, QStringLiteral("1122"));
        EXPECT_EQ(request->kjFzCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(request->ztCaption, QStringLiteral("账套：测试账套"));
        EXPECT_EQ(request->year + u'.' + request->month, QStringLiteral("2023.6"));
    }
    EXPECT_FALSE(Jdy::LedgerRequest(row, Level::Item, 1, QString(), QStringLiteral("x"),
                                    QStringLiteral("2023"), QStringLiteral("6")));
    Jdy::Row blank = row;
    blank.code = QStringLiteral("  ");
    EXPECT_FALSE(Jdy::LedgerRequest(blank, Level::Item, 1, QStringLiteral("cw1.mdb"),
                                    QStringLiteral("x"), QStringLiteral("2023"),
                                    QStringLiteral("6")));
}

TEST(JdySetCaptionTest, TheSetWithItsMonths) {
    EXPECT_EQ(Jdy::SetCaption(QStringLiteral("测试%1账套"), 2023, 4, 2024, 3),
              QStringLiteral("测试%1账套(启用年月：2023.4；记账年月：2024.3)"));
}

}  // namespace
