// One year of voucher lines as the formulas keep it: lines of one voucher and account added up
// (letter case of the code aside), vouchers by month and number, a voucher's rows by code, month
// sums rounded to cents, and the indexes by code prefix, month and voucher.

#include <gtest/gtest.h>

#include "reports/VoucherYear.h"
#include "tests/support/QtPrinters.h"

namespace {

// The rows of voucher v as "code:debit/credit".
QStringList RowsOf(const VoucherYear& y, int v) {
    QStringList rows;
    for (uint32_t r = y.RowBegin(v); r < y.RowBegin(v + 1); ++r) {
        rows << QStringLiteral("%1:%2/%3")
                    .arg(y.Codes()[y.RowCode(r)])
                    .arg(y.RowDebit(r))
                    .arg(y.RowCredit(r));
    }
    return rows;
}

VoucherYear Sample() {
    // In the order of the index by code, month and number.
    VoucherYear::Builder b(2025);
    b.Add(1, 2, "100", 0, 0.015);
    b.Add(1, 2, "1001", 100, 0);
    b.Add(1, 2, "1001", 0.1, 0);  // a second line of the voucher on the account
    b.Add(3, 1, "1001", 0, 50);
    b.Add(1, 1, "1002a", 10, 0);
    b.Add(1, 1, "1002A", 5, 0);  // the same account, letter case aside
    b.Add(1, 2, "1002A", 0, 100.1);
    EXPECT_EQ(b.Lines(), 7);
    return b.Finish();
}

TEST(VoucherYearTest, RowsPerVoucherAndAccount) {
    const VoucherYear y = Sample();
    EXPECT_EQ(y.Year(), 2025);
    EXPECT_EQ(QStringList(y.Codes().begin(), y.Codes().end()),
              QStringList({"100", "1001", "1002a"}));
    ASSERT_EQ(y.VoucherCount(), 3);
    const struct {
        int month, pzh;
        QStringList rows;
    } vouchers[] = {
        {1, 1, {"1002a:15/0"}},
        {1, 2, {"100:0/0.015", "1001:100.1/0", "1002a:0/100.1"}},
        {3, 1, {"1001:0/50"}},
    };
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(y.VoucherMonth(v), vouchers[v].month);
        EXPECT_EQ(y.VoucherNumber(v), vouchers[v].pzh);
        EXPECT_EQ(RowsOf(y, v), vouchers[v].rows);
    }
}

TEST(VoucherYearTest, MonthSumsRoundedToCents) {
    const VoucherYear y = Sample();
    QStringList sums;
    for (const VoucherYear::MonthSum& s : y.MonthSums()) {
        sums << QStringLiteral("%1 %2:%3/%4")
                    .arg(s.month)
                    .arg(y.Codes()[s.code])
                    .arg(s.debit)
                    .arg(s.credit);
    }
    EXPECT_EQ(sums,
              QStringList({"1 100:0/0.02", "1 1001:100.1/0", "1 1002a:15/100.1", "3 1001:0/50"}));
    EXPECT_EQ(y.SumMonths(), (std::vector<int>{1, 3}));
    EXPECT_EQ(y.MonthSumsOf(1), (std::pair<size_t, size_t>{0, 3}));
    EXPECT_EQ(y.MonthSumsOf(3), (std::pair<size_t, size_t>{3, 4}));
    EXPECT_EQ(y.MonthSumsOf(2), (std::pair<size_t, size_t>{0, 0}));
}

TEST(VoucherYearTest, Indexes) {
    const VoucherYear y = Sample();
    const struct {
        const char* prefix;
        uint32_t first, last;
    } prefixes[] = {{"", 0, 3},      {"1", 0, 3}, {"100", 0, 3}, {"1001", 1, 2},  {"1002", 2, 3},
                    {"1002A", 2, 2}, {"2", 3, 3}, {"0", 0, 0},   {"1002a", 2, 3}, {"10021", 2, 2}};
    for (const auto& p : prefixes) {
        SCOPED_TRACE(p.prefix);
        EXPECT_EQ(y.CodesWithPrefix(QString::fromUtf8(p.prefix)),
                  (std::pair<uint32_t, uint32_t>{p.first, p.last}));
    }
    EXPECT_EQ(y.VouchersInMonths(1, 1), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(y.VouchersInMonths(2, 2), (std::pair<int, int>{2, 2}));
    EXPECT_EQ(y.VouchersInMonths(1, 3), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(y.VouchersInMonths(4, 1), (std::pair<int, int>{0, 0}));
    // code 1001 (index 1) has rows in vouchers 1 and 2
    const auto all = y.CodeRowsInVouchers(1, 0, 3);
    EXPECT_EQ(all.second - all.first, 2u);
    const auto late = y.CodeRowsInVouchers(1, 2, 3);
    ASSERT_EQ(late.second - late.first, 1u);
    EXPECT_EQ(y.RowVoucher(y.CodeRow(late.first)), 2);
    EXPECT_DOUBLE_EQ(y.RowCredit(y.CodeRow(late.first)), 50);
}

// Lines that do not come grouped by code still add up: a code met again is a further code of
// the same text, and a voucher's rows stay in code order.
TEST(VoucherYearTest, LinesOutOfOrderKeepTheirSums) {
    VoucherYear::Builder b(2025);
    b.Add(2, 1, "2", 1, 0);
    b.Add(2, 1, "1", 0, 3);
    b.Add(2, 1, "2", 2, 0);
    const VoucherYear y = b.Finish();
    ASSERT_EQ(y.VoucherCount(), 1);
    EXPECT_EQ(RowsOf(y, 0), QStringList({"1:0/3", "2:1/0", "2:2/0"}));
    EXPECT_EQ(y.CodesWithPrefix("2"), (std::pair<uint32_t, uint32_t>{1, 3}));
    double debit = 0;
    for (const VoucherYear::MonthSum& s : y.MonthSums()) {
        debit += s.debit;
    }
    EXPECT_DOUBLE_EQ(debit, 3);
}

// Voucher numbers below 0 or far above those of real books keep their order among the others.
TEST(VoucherYearTest, VoucherNumbersOfAnySize) {
    VoucherYear::Builder b(2025);
    const int numbers[] = {5, -3, 2000000000, 1, 0, 1 << 20, (1 << 20) - 1};
    for (const int pzh : numbers) {
        b.Add(1, pzh, "1001", pzh, 0);
    }
    b.Add(0, 7, "1002", 1, 0);
    b.Add(-7, 3, "1002", 1, 0);  // months outside the year, as damaged books may hold
    b.Add(99, 3, "1002", 1, 0);
    const VoucherYear y = b.Finish();
    std::vector<std::pair<int, int>> order;
    for (int v = 0; v < y.VoucherCount(); ++v) {
        order.emplace_back(y.VoucherMonth(v), y.VoucherNumber(v));
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{-7, 3},
                                                       {0, 7},
                                                       {1, -3},
                                                       {1, 0},
                                                       {1, 1},
                                                       {1, 5},
                                                       {1, (1 << 20) - 1},
                                                       {1, 1 << 20},
                                                       {1, 2000000000},
                                                       {99, 3}}));
    for (int v = 2; v + 1 < y.VoucherCount(); ++v) {
        EXPECT_DOUBLE_EQ(y.RowDebit(y.RowBegin(v)), y.VoucherNumber(v));
    }
}

TEST(VoucherYearTest, EmptyYear) {
    VoucherYear::Builder b(2025);
    const VoucherYear y = b.Finish();
    EXPECT_EQ(y.VoucherCount(), 0);
    EXPECT_EQ(y.RowCount(), 0u);
    EXPECT_EQ(y.CodesWithPrefix(""), (std::pair<uint32_t, uint32_t>{0, 0}));
    EXPECT_EQ(y.VouchersInMonths(1, 12), (std::pair<int, int>{0, 0}));
    EXPECT_TRUE(y.MonthSums().empty());
    EXPECT_EQ(y.RawBytes(), 0u);
}

}  // namespace

// A large year gives its caller turns while it is put in order, and comes out the same as
// without them.
TEST(VoucherYearTest, ALargeYearTicksWhileItIsPutInOrder) {
    const auto build = [](const std::function<void()>& tick) {
        VoucherYear::Builder b(2025);
        for (const char* code : {"1001", "1002", "6001"}) {
            for (int month = 1; month <= 12; ++month) {
                for (int pzh = 1; pzh <= 3000; ++pzh) {
                    b.Add(month, pzh, code, pzh % 7, month);
                }
            }
        }
        return b.Finish(tick);
    };
    int ticks = 0;
    const VoucherYear ticked = build([&] { ++ticks; });
    const VoucherYear plain = build({});
    EXPECT_GE(ticks, 3);  // 108,000 rows and 36,000 vouchers
    ASSERT_EQ(ticked.RowCount(), plain.RowCount());
    ASSERT_EQ(ticked.VoucherCount(), plain.VoucherCount());
    for (const int v : {0, 1, 17999, ticked.VoucherCount() - 1}) {
        EXPECT_EQ(RowsOf(ticked, v), RowsOf(plain, v));
    }
    ASSERT_EQ(ticked.MonthSums().size(), plain.MonthSums().size());
    for (size_t i = 0; i < plain.MonthSums().size(); ++i) {
        EXPECT_EQ(ticked.MonthSums()[i].debit, plain.MonthSums()[i].debit);
    }
}
