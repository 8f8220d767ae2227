// The detail ledger's rows as grid texts, month balances, lists and export name, on the shared
// test account set.

#include <gtest/gtest.h>

#include "books/ledgers/LedgerRows.h"
#include "books/ledgers/MxLedgerCore.h"
#include "books/ledgers/RjzCore.h"
#include "books/ledgers/ZzLedgerCore.h"
#include "books/tests/BookQueryTestHelpers.h"

namespace {

// Runs the ledger functions against an account set folder and compares the cells they make. gtest
// builds a new fixture object for each test, so q_ starts out empty every time and is then
// reopened at will within the test.
class MxLedgerCoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so the tests can use set_.Db()
    // without checking the folder again.
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // Columns 1-9 of every grid row joined by "|".
    static QStringList Rows(const std::vector<QString>& cells, int from = 1, int to = 9) {
        QStringList rows;
        // The cells lie in one flat vector, row after row: column c of row r is at r * kColCount +
        // c. An empty vector gives no rows. The caller must keep to below kColCount, or cells of
        // the next row would slip in.
        for (size_t r = 0; r * MxLedger::kColCount < cells.size(); ++r) {
            QStringList row;
            for (int c = from; c <= to; ++c) {
                row << cells[r * MxLedger::kColCount + c];
            }
            rows << row.join(u'|');
        }
        return rows;
    }

    // Declared before q_ and therefore destroyed after it, so the query is closed before its
    // folder goes away.
    BookTest::AccountSetFolder set_;
    std::unique_ptr<DbQuery> q_;
};

TEST_F(MxLedgerCoreTest, AParentAccountsYearIsItsGeneralLedger) {
    // 1002 is the parent of 1002001 and 1002002 (itself the parent of 1002002001): its own
    // detail ledger would be empty.
    const struct {
        const char* code;
        bool parent;
        int rows;  // of 2023 in the pop-up
        // nullptr where there is no first row to compare.
        const char* first;
    } cases[] = {
        {"1002", true, 15, "2023|4||||上月结转|||195000"},
        {"1002002", true, 6, "2023|4||||上月结转|||75000"},
        {"1001", false, 8, "2023|4||||上月结转|||6000"},
        {"1002002001", false, 6, "2023|4||||上月结转|||75000"},
        {"1999", false, 0, nullptr},  // not in the chart: its own (empty) detail ledger
        {"", false, 0, nullptr},
    };
    // 1002002 and its sub-account 1002002001 both give 6 rows opening at 75000, yet only the first
    // counts as a parent: the row count alone does not tell the two kinds apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(MxLedger::IsParentAccount(set_.Db(), code), c.parent);
        // An unknown or empty code still opens successfully and just has no rows, so a true result
        // does not mean that there is something to show.
        ASSERT_TRUE(MxLedger::OpenAccountYear(q_, set_.Db(), code, QStringLiteral("2023")));
        const QStringList rows = Rows(MxLedger::GridRows(*q_, false, nullptr));
        EXPECT_EQ(rows.size(), c.rows);
        // The size check above does not stop the test, so first() must be kept from an empty list.
        if (c.first != nullptr && !rows.isEmpty()) {
            EXPECT_EQ(rows.first(), QString::fromUtf8(c.first));
        }
    }
    // The general ledger's rows of the parent, all of them.
    std::unique_ptr<DbQuery> general;
    ASSERT_TRUE(ZzLedger::OpenLedger(general, set_.Db(), QStringLiteral("zbzz13"),
                                     QStringLiteral("1002"), QStringLiteral("2023"),
                                     QStringLiteral("1"), QStringLiteral("12")));
    ASSERT_TRUE(
        MxLedger::OpenAccountYear(q_, set_.Db(), QStringLiteral("1002"), QStringLiteral("2023")));
    // All cells are compared here, the row number and the figure columns included, not just
    // columns 1-9. MxLedger::GridRows can read both queries, so the two sides are made the same
    // way.
    EXPECT_EQ(MxLedger::GridRows(*q_, false, nullptr),
              MxLedger::GridRows(*general, false, nullptr));
    EXPECT_FALSE(MxLedger::IsParentAccount(QStringLiteral("cw404.mdb"), QStringLiteral("1002")));
}

TEST_F(MxLedgerCoreTest, ThePopUpShowsAParentAccountsGeneralLedger) {
    // 1002 books nothing itself: its year is that of its two leaves, as the general ledger has
    // it; a leaf and an item keep their own ledgers.
    struct Case {
        const char* code;
        const char* fzdm1;
        bool parent;
        const char* sameAs;  // the statement whose rows the pop-up shows
        QVariantList params;
    };
    // The values are the first and last account code, the year, and the first and last month. A
    // parent runs up to its code with a z added: "1002002001" sorts before "1002z" because a digit
    // comes before a letter. A leaf has the same code at both ends and so takes in only itself.
    const Case cases[] = {
        {"1002", "", true, "Zbzz13", {"1002", "1002z", "2023", "1", "12"}},
        {"2221", "", true, "Zbzz13", {"2221", "2221z", "2023", "1", "12"}},
        {"1002001", "", false, "ZbmxA13", {"1002001", "1002001", "2023", "1", "12"}},
        {"1001", "", false, "ZbmxA13", {"1001", "1001", "2023", "1", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(MxLedger::IsParentAccount(set_.Db(), code), c.parent);
        ASSERT_TRUE(MxLedger::OpenAccountYear(q_, set_.Db(), code, QStringLiteral("2023")));
        std::unique_ptr<DbQuery> same;
        // The statement is opened directly, without MxLedger choosing it, so the expected rows do
        // not depend on the choice being tested.
        ASSERT_TRUE(OpenQuery(same, set_.Db(),
                              LedgerRows::LedgerMonthRangeSql(QString::fromLatin1(c.sameAs)),
                              c.params));
        // Two empty ledgers would also compare equal, so there must be real rows first.
        EXPECT_GT(q_->RecordCount(), 4);
        EXPECT_EQ(Rows(MxLedger::GridRows(*q_, false, nullptr)),
                  Rows(MxLedger::GridRows(*same, false, nullptr)));
    }
    // An item of a leaf: its own ledger.
    ASSERT_TRUE(MxLedger::OpenLedgerYear(q_, set_.Db(), QStringLiteral("1122"),
                                         QStringLiteral("2023"), QStringLiteral("2")));
    // The filter keeps the rows that contain the text, so this also proves that the payment
    // appears just once. Its 15000 on the credit side brings the item's balance to 0.
    EXPECT_EQ(Rows(MxLedger::GridRows(*q_, false, nullptr)).filter(QStringLiteral("收到货款")),
              QStringList{QStringLiteral("2023|12|31|2|1|收到货款||15000|0")});
}

TEST_F(MxLedgerCoreTest, AccountLedgerAsGridTexts) {
    ASSERT_TRUE(MxLedger::OpenLedger(q_, set_.Db(), QStringLiteral("1001"), QStringLiteral("2023"),
                                     QStringLiteral("1"), QStringLiteral("12")));
    const auto cells = MxLedger::GridRows(*q_, false, nullptr);
    // The balance runs from line to line: 6000 + 1000 = 7000, then 7000 - 500 = 6500 and 6500 -
    // 200 = 6300. June's month total is 500 + 200 = 700, which raises the cumulative credit from
    // 2000 to 2700. April's cumulative debit of 4000 holds 3000 more than its only line. Total
    // rows carry no balance of their own.
    EXPECT_EQ(Rows(cells), (QStringList{
                               QStringLiteral("2023|4||||上月结转|||6000"),
                               QStringLiteral("2023|4|3|1|1|提取现金|1000||7000"),
                               QStringLiteral("2023|4||||月    计|1000||"),
                               QStringLiteral("2023|4||||累    计|4000|2000|"),
                               QStringLiteral("2023|6|8|3|2|支付办公费||500|6500"),
                               QStringLiteral("2023|6|9|4|3|报销||200|6300"),
                               QStringLiteral("2023|6||||月    计||700|"),
                               QStringLiteral("2023|6||||累    计|4000|2700|"),
                           }));
    EXPECT_EQ(cells[0], QStringLiteral("1"));
    // Row numbers start at 1, so the row at index 7 shows 8.
    EXPECT_EQ(cells[7 * MxLedger::kColCount], QStringLiteral("8"));

    // The month balances, and the totals-only view carrying them on the month totals.
    const auto balances = MxLedger::MonthBalances(*q_);
    // The index is the month less one: 3 is April and 5 is June. Each value is the balance after
    // the month's last line, and May, without rows, stays empty.
    EXPECT_EQ(balances[3], QStringLiteral("7000"));
    EXPECT_EQ(balances[5], QStringLiteral("6300"));
    EXPECT_EQ(balances[4], QString());
    // The balances were collected before this call because the voucher lines that carry them are
    // hidden from here on.
    MxLedger::ApplyTotalsOnly(*q_, true);
    // With the balances handed over, 7000 and 6300 appear on the month totals, while the
    // cumulative rows stay without one.
    EXPECT_EQ(Rows(MxLedger::GridRows(*q_, false, &balances)),
              (QStringList{
                  QStringLiteral("2023|4||||上月结转|||6000"),
                  QStringLiteral("2023|4||||月    计|1000||7000"),
                  QStringLiteral("2023|4||||累    计|4000|2000|"),
                  QStringLiteral("2023|6||||月    计||700|6300"),
                  QStringLiteral("2023|6||||累    计|4000|2700|"),
              }));
    // Row numbers count the shown rows.
    EXPECT_EQ(MxLedger::GridRows(*q_, false, &balances)[MxLedger::kColCount], QStringLiteral("2"));
    // Switching back brings all eight rows again without reopening the query, so the totals view
    // hides rows and does not drop them.
    MxLedger::ApplyTotalsOnly(*q_, false);
    EXPECT_EQ(q_->RecordCount(), 8);
}

TEST_F(MxLedgerCoreTest, MonthRangeAndItemLedgerWithQuantities) {
    // A range that starts in June has no opening row here, but its balance still builds on the
    // earlier months: April's 7000 less 500 is 6500.
    ASSERT_TRUE(MxLedger::OpenLedger(q_, set_.Db(), QStringLiteral("1001"), QStringLiteral("2023"),
                                     QStringLiteral("6"), QStringLiteral("6")));
    EXPECT_EQ(Rows(MxLedger::GridRows(*q_, false, nullptr)).first(),
              QStringLiteral("2023|6|8|3|2|支付办公费||500|6500"));
    // Steel (quantity account, item 5): quantities and unit prices to 4 decimals.
    ASSERT_TRUE(MxLedger::OpenLedger(q_, set_.Db(), QStringLiteral("1403001"),
                                     QStringLiteral("2023"), QStringLiteral("4"),
                                     QStringLiteral("4"), QStringLiteral("5")));
    // Columns 6-15 are the text, debit, credit and balance, then quantity and unit price for each
    // of debit, credit and balance. The opening price is 32000 / 8 = 4000. Buying 2 for 8200 gives
    // a price of 4100, and the new balance is 40200 / 10 = 4020.
    const QStringList rows = Rows(MxLedger::GridRows(*q_, true, nullptr), 6, 15);
    // Stops the test before rows[1] is read from a list that is too short.
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("上月结转|||32000|||||8|4000"));
    EXPECT_EQ(rows[1], QStringLiteral("购入钢材|8200||40200|2|4100|||10|4020"));
    // With 4 as the first argument the quantity heads win even though the second is 1; with 0 the
    // same 1 gives the foreign-currency heads.
    EXPECT_EQ(MxLedger::FigureHeads(4, 1).first(), QStringLiteral("借方数量"));
    EXPECT_EQ(MxLedger::FigureHeads(0, 1).first(), QStringLiteral("借方外币"));
    EXPECT_TRUE(MxLedger::HasFigures(0, 1));
    EXPECT_FALSE(MxLedger::HasFigures(1, 0));
}

TEST_F(MxLedgerCoreTest, AccountsAndItemsInUse) {
    // The number picks the scope: 1 lists the codes used at any time, 2 those used in the given
    // year. The parent 1002 is missing because nothing is booked on it directly.
    const QStringList ever = MxLedger::UsedCodes(set_.Db(), 1, QString());
    EXPECT_TRUE(ever.contains(QStringLiteral("1001")));
    EXPECT_FALSE(ever.contains(QStringLiteral("1002")));
    // 2221001001 has an opening row in 2024 but no line; 4001 only an opening row in 2023.
    const QStringList y2024 = MxLedger::UsedCodes(set_.Db(), 2, QStringLiteral("2024"));
    // An opening row is enough to count as used in the year.
    EXPECT_TRUE(y2024.contains(QStringLiteral("2221001001")));
    // Scope 0 lists no accounts at all, whereas OpenItems below answers the same 0 with every
    // item.
    EXPECT_TRUE(MxLedger::UsedCodes(set_.Db(), 0, QString()).isEmpty());

    // An item id on a line without an item row is listed, with an empty name.
    set_.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, dfJE) "
        "VALUES (2024, 2, 1, 7, 1, 0, 'x', '1122', 1, 99, 10, 0)"));
    ASSERT_TRUE(MxLedger::OpenItems(q_, set_.Db(), 1, QStringLiteral("1122"), 1, QString()));
    QStringList items;
    for (q_->First(); !q_->Eof(); q_->Next()) {
        items << q_->AsString(QStringLiteral("id")) + u':' + q_->AsString(QStringLiteral("mc"));
    }
    // The order counts too: the item without a name comes before the named ones.
    EXPECT_EQ(items, (QStringList{QStringLiteral("99:"), QStringLiteral("1:华东公司"),
                                  QStringLiteral("2:华南公司")}));
    ASSERT_TRUE(
        MxLedger::OpenItems(q_, set_.Db(), 2, QStringLiteral("1122"), 1, QStringLiteral("2023")));
    // The line added above is dated 2024, so for 2023 item 99 drops out and two of the three items
    // remain.
    EXPECT_EQ(q_->RecordCount(), 2);
    // Every item of the kinds serving attribute 1.
    ASSERT_TRUE(MxLedger::OpenItems(q_, set_.Db(), 0, QStringLiteral("1122"), 1, QString()));
    EXPECT_EQ(q_->RecordCount(), 5);
    // A code is a value: a quote in it changes nothing.
    EXPECT_TRUE(MxLedger::OpenItems(q_, set_.Db(), 1, QStringLiteral("1'1"), 1, QString()));
    // The query opens without an error and finds nothing, because no account has that code.
    EXPECT_EQ(q_->RecordCount(), 0);
}

TEST_F(MxLedgerCoreTest, RowSourceGivesTheGridTexts) {
    // Read on demand, in any order, the rows are those made at once.
    struct Case {
        const char* code;
        const char* fzdm1;
        bool figures;
        bool totalsOnly;
    };
    // Plain rows, totals only, figure columns, and both together: each path through the row source
    // is met at least once.
    const Case cases[] = {{"1001", "", false, false},
                          {"1001", "", false, true},
                          {"1403001", "5", true, false},
                          {"1002002001", "4", true, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(MxLedger::OpenLedger(q_, set_.Db(), QString::fromLatin1(c.code),
                                         QStringLiteral("2023"), QStringLiteral("1"),
                                         QStringLiteral("12"), QString::fromLatin1(c.fzdm1)));
        // Must come before ApplyTotalsOnly, as the balances are read from lines which that call
        // may hide.
        const auto balances = MxLedger::MonthBalances(*q_);
        MxLedger::ApplyTotalsOnly(*q_, c.totalsOnly);
        // A null pointer leaves the month totals without balances. The source gets the same
        // pointer and makes its cells later, so balances is declared before it and outlives it.
        const auto* b = c.totalsOnly ? &balances : nullptr;
        const auto cells = MxLedger::GridRows(*q_, c.figures, b);
        const auto source = MxLedger::RowSource(*q_, c.figures, b);
        const int rows = source->RowCount();
        // The cells are indexed by the source's row count below, so a difference in size must end
        // the test here.
        ASSERT_EQ(static_cast<size_t>(rows) * MxLedger::kColCount, cells.size()) << c.code;
        // Reading backwards, from the last cell to the first, would expose a source that works
        // only when its rows are asked for in order.
        for (int r = rows - 1; r >= 0; --r) {
            for (int col = MxLedger::kColCount - 1; col >= 0; --col) {
                ASSERT_EQ(source->Cell(r, col),
                          cells[static_cast<size_t>(r) * MxLedger::kColCount + col])
                    << c.code << " row " << r << " col " << col;
            }
        }
        // One row past the end gives an empty text instead of failing.
        EXPECT_EQ(source->Cell(rows, 0), QString());
    }
}

TEST_F(MxLedgerCoreTest, GeneralLedgerRowSourceGivesTheGridTexts) {
    // The general ledger's grid reads its rows on demand: the same ten texts a row as made at
    // once, first-level accounts with sub-accounts of both sides, with and without totals only.
    struct Case {
        const char* code;
        const char* year;
        bool totalsOnly;
    };
    const Case cases[] = {{"1002", "2023", false},
                          {"1002", "2023", true},
                          {"2221", "2023", false},
                          {"2221", "2024", true},
                          {"1122", "2023", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ZzLedger::OpenLedger(q_, set_.Db(), QStringLiteral("zbzz13"),
                                         QString::fromLatin1(c.code), QString::fromLatin1(c.year),
                                         QStringLiteral("1"), QStringLiteral("12")));
        const auto balances = MxLedger::MonthBalances(*q_);
        MxLedger::ApplyTotalsOnly(*q_, c.totalsOnly);
        const auto* b = c.totalsOnly ? &balances : nullptr;
        const auto cells = ZzLedger::GridRows(*q_, b);
        const auto source = ZzLedger::RowSource(*q_, b);
        const int rows = source->RowCount();
        // Without rows the loops below would compare nothing and the case would pass unnoticed.
        ASSERT_GT(rows, 0) << c.code << " " << c.year;
        ASSERT_EQ(static_cast<size_t>(rows) * ZzLedger::kColCount, cells.size()) << c.code;
        for (int r = rows - 1; r >= 0; --r) {
            // Starts one column past the last, on purpose, to check that such a column reads as
            // empty.
            for (int col = ZzLedger::kColCount; col >= 0; --col) {
                // In the flat vector that extra column would be the first cell of the next row, or
                // lie past the end for the last row, so the expected text is not taken from cells.
                const QString made = col < ZzLedger::kColCount
                                         ? cells[static_cast<size_t>(r) * ZzLedger::kColCount + col]
                                         : QString();
                ASSERT_EQ(source->Cell(r, col), made)
                    << c.code << " " << c.year << " row " << r << " col " << col;
            }
        }
        EXPECT_EQ(source->Cell(rows, 0), QString());
    }
}

TEST_F(MxLedgerCoreTest, JournalRowSourceGivesTheGridTexts) {
    // The journal's grid reads its rows on demand: the same nineteen texts a row as made at once
    // (foreign and quantity figures included).
    struct Case {
        const char* code;
        const char* fzdm1;
        const char* month1;
    };
    // The same account and item is read from January and from March, so the source is also checked
    // with a later first month.
    const Case cases[] = {
        {"1002002001", "4", "1"}, {"1002002001", "4", "3"}, {"1403001", "5", "1"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(RjzLedger::OpenLedger(q_, set_.Db(), QString::fromLatin1(c.code),
                                          QStringLiteral("2023"), QString::fromLatin1(c.month1),
                                          QStringLiteral("12"), QString::fromLatin1(c.fzdm1)));
        // The journal is compared without month balances or a totals-only view; both calls take
        // just the query.
        const auto cells = RjzLedger::GridRows(*q_);
        const auto source = RjzLedger::RowSource(*q_);
        const int rows = source->RowCount();
        ASSERT_GT(rows, 0) << c.code;
        ASSERT_EQ(static_cast<size_t>(rows) * RjzLedger::kColCount, cells.size()) << c.code;
        for (int r = rows - 1; r >= 0; --r) {
            // Here the columns stop at the last real one, while the row past the end is still
            // checked after the loop.
            for (int col = RjzLedger::kColCount - 1; col >= 0; --col) {
                ASSERT_EQ(source->Cell(r, col),
                          cells[static_cast<size_t>(r) * RjzLedger::kColCount + col])
                    << c.code << " row " << r << " col " << col;
            }
        }
        EXPECT_EQ(source->Cell(rows, 0), QString());
    }
}

TEST(MxLedgerExportName, BlanksRemoved) {
    // Blanks inside each part are removed as well, not only at its ends: "华东公司     1" becomes
    // "华东公司1". The parts are then joined by underscores.
    EXPECT_EQ(
        MxLedger::ExportName(QStringLiteral("测试 账套"), QStringLiteral("明细分类账"),
                             QStringLiteral("1122    应收账款"), QStringLiteral("华东公司     1")),
        QStringLiteral("测试账套_明细分类账_1122应收账款_华东公司1.xls"));
    // An empty item name leaves out its underscore too, so the name does not end in "_.xls".
    EXPECT_EQ(MxLedger::ExportName(QStringLiteral("A"), QStringLiteral("T"),
                                   QStringLiteral("1001 库存现金"), QString()),
              QStringLiteral("A_T_1001库存现金.xls"));
}

}  // namespace

namespace {

// The unit of quantity follows an item's caption for accounts that keep quantities (实物加数量,
// 固定资产原值) and for foreign-currency items, and only when the item names one.
TEST(MxLedgerUnitCaption, QuantityAccountsAndForeignItems) {
    struct Case {
        int kjsx;
        int fzsx;
        const char* dwmc;
        const char* caption;
    };
    // 4 and 14 give a caption while their neighbours 3 and 13 do not, so the kinds are matched
    // exactly and not by range. The third row gets its caption from fzsx alone, and an empty unit
    // gives no caption even for 4.
    const Case cases[] = {
        {4, 0, "吨", "(计量单位：吨)"},
        {14, 0, "台", "(计量单位：台)"},
        {0, 1, "美元", "(计量单位：美元)"},
        {3, 0, "吨", ""},
        {13, 0, "台", ""},
        {4, 0, "", ""},
        {1, 0, "个", ""},
    };
    for (const Case& c : cases) {
        // The units and captions are Chinese, so they need fromUtf8; the fromLatin1 used for
        // account codes elsewhere works only for plain ASCII.
        EXPECT_EQ(MxLedger::UnitCaption(c.kjsx, c.fzsx, QString::fromUtf8(c.dwmc)),
                  QString::fromUtf8(c.caption))
            << c.kjsx << ' ' << c.fzsx;
    }
    // 0 stands for the debit side and 1 for the credit side.
    EXPECT_EQ(MxLedger::BalanceSideText(0), QStringLiteral("余额方向：借方"));
    EXPECT_EQ(MxLedger::BalanceSideText(1), QStringLiteral("余额方向：贷方"));
}

}  // namespace
