// The voucher display's reading, totals and line details on the shared test account set.

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "books/toolkit/BookText.h"
#include "books/voucherdisplay/DspPzCore.h"

namespace {

class DspPzCoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    QStringList Codes(const DspPz::Voucher& v) {
        QStringList codes;
        for (const QStringList& line : v.lines) {
            codes << line[6];
        }
        return codes;
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(DspPzCoreTest, LineOrderFollowsPzOrder) {
    const auto entry = DspPz::Load(set_.Db(), QStringLiteral("2023"), QStringLiteral("4"),
                                   QStringLiteral("2"), DspPz::OrderBy(QStringLiteral("0")));
    ASSERT_TRUE(entry.found);
    EXPECT_EQ(Codes(entry), (QStringList{QStringLiteral("1122"), QStringLiteral("6001"),
                                         QStringLiteral("2221001002")}));
    // Any other value: by credit, then debit amount; the debit line first.
    const auto debitsFirst = DspPz::Load(set_.Db(), QStringLiteral("2023"), QStringLiteral("4"),
                                         QStringLiteral("2"), DspPz::OrderBy(QStringLiteral("1")));
    EXPECT_EQ(Codes(debitsFirst), (QStringList{QStringLiteral("1122"), QStringLiteral("2221001002"),
                                               QStringLiteral("6001")}));
    EXPECT_EQ(entry.day, QStringLiteral("10"));
    EXPECT_EQ(entry.fjs, QStringLiteral("2"));
    const QStringList& first = entry.lines.front();
    EXPECT_EQ(first[0], QStringLiteral("1"));
    EXPECT_EQ(first[1], QStringLiteral("销售商品"));
    EXPECT_EQ(first[2], QStringLiteral("应收账款"));
    EXPECT_EQ(first[3], QStringLiteral("华东公司"));
    EXPECT_EQ(first[4], QStringLiteral("11300"));
    // A zero amount is stored, so its cell shows "0.00".
    EXPECT_EQ(first[5], QStringLiteral("0"));
    EXPECT_EQ(BookText::CellFigure(first[5], 12, 2).trimmed(), QStringLiteral("0.00"));
    EXPECT_EQ(first[7], QStringLiteral("1"));
    const DspPz::Totals t = DspPz::Sum(entry.lines);
    EXPECT_DOUBLE_EQ(t.debit, 11300);
    EXPECT_DOUBLE_EQ(t.credit, 11300);
}

TEST_F(DspPzCoreTest, MissingVoucherHasNoLines) {
    const auto none = DspPz::Load(set_.Db(), QStringLiteral("2023"), QStringLiteral("5"),
                                  QStringLiteral("1"), DspPz::OrderBy(QStringLiteral("0")));
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.lines.empty());
    // A number that is no number finds nothing either (it is a value, never SQL text).
    const auto odd = DspPz::Load(set_.Db(), QStringLiteral("2023"), QStringLiteral("4"),
                                 QStringLiteral("1 or 1=1"), DspPz::OrderBy(QStringLiteral("0")));
    EXPECT_FALSE(odd.found);
    const DspPz::Totals t = DspPz::Sum({QStringList(DspPz::kColCount, QString())});
    EXPECT_EQ(BookText::FormatN(t.debit, 12, 2).trimmed(), QStringLiteral("0.00"));
}

TEST_F(DspPzCoreTest, TotalsRoundAtEachAddition) {
    auto row = [](const char* debit, const char* credit) {
        QStringList r(DspPz::kColCount, QString());
        r[4] = QString::fromLatin1(debit);
        r[5] = QString::fromLatin1(credit);
        return r;
    };
    // 0.005 rounds to 0.00 (ties to even) at each step, so three of them stay 0.00, where the
    // unrounded sum would give 0.02; a text that is no number counts 0.
    const DspPz::Totals t =
        DspPz::Sum({row("0.005", "1.115"), row("0.005", "x"), row(" 0.005 ", "2.2")});
    EXPECT_EQ(BookText::PlainNumber(t.debit, 2), QStringLiteral("0"));
    EXPECT_EQ(BookText::PlainNumber(t.credit, 2), QStringLiteral("3.32"));
}

TEST_F(DspPzCoreTest, LineDetailsByAttributeAndItemFlag) {
    // A quantity account (4) carrying the foreign-currency item 4, and a line on the non-leaf
    // account 1002.
    set_.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE) VALUES "
        "(2023, 12, 31, 9, 1, 0, 'x', '1403001', 4, 4, 0, 1, 10, 7, 70, 0, 0, 0),"
        "(2023, 12, 31, 9, 2, 0, 'x', '1002', 0, 0, 0, 0, 0, 0, 0, 0, 0, 70)"));
    auto v = DspPz::Load(set_.Db(), QStringLiteral("2023"), QStringLiteral("12"),
                         QStringLiteral("9"), DspPz::OrderBy(QStringLiteral("0")));
    ASSERT_EQ(v.lines.size(), 2u);
    DspPz::LineInfo stock = DspPz::Details(v.lines[0]);
    EXPECT_TRUE(stock.shown);
    EXPECT_TRUE(stock.figures);
    EXPECT_FALSE(stock.journal);
    EXPECT_EQ(stock.jfsl, QStringLiteral("借方外币：10"));
    EXPECT_EQ(stock.jfdj, QStringLiteral("借方汇率：7"));
    EXPECT_EQ(stock.dfsl, QStringLiteral("贷方外币：0"));
    EXPECT_EQ(stock.kjsx, QStringLiteral("科目属性：实物加数量"));

    QStringList& parent = v.lines[1];
    EXPECT_EQ(parent[2], QString());  // not a leaf: no name
    parent[13].clear();
    DspPz::LineInfo none = DspPz::Details(parent);
    EXPECT_EQ(none.kjsx, QStringLiteral("科目属性：(无)"));
    EXPECT_FALSE(none.figures);
    // Empty cells of the line become "0" once it is selected.
    EXPECT_EQ(parent[7], QStringLiteral("0"));
    EXPECT_EQ(parent[13], QStringLiteral("0"));

    // A journal line shows its counter-party and bill.
    auto bank = DspPz::Load(set_.Db(), QStringLiteral("2023"), QStringLiteral("4"),
                            QStringLiteral("4"), DspPz::OrderBy(QStringLiteral("0")));
    DspPz::LineInfo journal = DspPz::Details(bank.lines[0]);
    EXPECT_TRUE(journal.journal);
    EXPECT_FALSE(journal.figures);
    EXPECT_EQ(journal.rjz1, QStringLiteral("对方单位：华东公司"));
    EXPECT_EQ(journal.rjz2, QStringLiteral("票据类型：转账支票"));
    EXPECT_EQ(journal.rjz3, QStringLiteral("票据号码：ZZ001"));
    // A row without an account code shows no details.
    QStringList empty(DspPz::kColCount, QString());
    EXPECT_FALSE(DspPz::Details(empty).shown);
    EXPECT_EQ(empty[4], QString());
}

}  // namespace
