// The basic and account functions on the shared test account set: every fetch code of CW for the
// bank 1002 (two leaves, one in dollars), the customers 1122 (by item) and the credit-side
// suppliers 2202 (negative at the end of 2023), the month shifts, JF/DF/YE, account names, the
// company and period texts, and CW against the general ledger for every first-level account and
// month.  The expected figures are summed by hand from the rows of account_set.sql:
//
//   2023 opening rows (month 4): 1002001 ncJE 100000, Jan-Mar debit 50000 credit 30000, JE 120000;
//   1002002001 68000, 7000, 0, 75000; 1122 item 1 20000, 10000, 12000, 18000 and item 2 15000;
//   2202 30000, 10000, 5000, 25000 (credit side).
//   2023 lines: 1002001 Apr credit 1000 debit 5000, Jun debit 700, Sep credit 40000, Dec debit
//   15000; 1002002001 Jun debit 7100 credit 700; 1122 Apr debit 11300 credit 5000, Dec credit
//   15000 debit 1234.56; 2202 Apr credit 9266, Jul credit 100, Sep debit 40000.
//   2024 opening rows (month 1): 1002001 99700, 1002002001 81400, 1122 25534.56 (item 2 0),
//   2202 -5634.  2024 lines: 1002001 Jan credit 2000.

#include <cmath>
#include <map>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/text/Rounding.h"
#include "reports/FormulaBooks.h"
#include "reports/FormulaNumber.h"
#include "reports/tests/FormulaBooksFixture.h"

namespace {

class AccountFunctionsTest : public FormulaBooksFixture {
protected:
    // CW of the run, NaN when the call fails.
    static double Cw(ReportFormulaRun& run, const QString& code, const QString& fetch,
                     const QString& shift = QString()) {
        return Number(run.FunCw(run.Context(), code, fetch, shift));
    }
};

// Expected CW for the fetch codes of one report period, per account.
struct FetchRow {
    int fetch;
    double bank;       // 1002 (and 1002*)
    double customers;  // 1122
    double suppliers;  // 2202
};

void CheckTable(ReportFormulaRun& run, const std::vector<FetchRow>& rows) {
    for (const FetchRow& r : rows) {
        const QString f = QString::number(r.fetch);
        SCOPED_TRACE("fetch code " + f.toStdString());
        const struct {
            const char* code;
            double expected;
        } accounts[] = {
            {"1002", r.bank}, {"1002*", r.bank}, {"1122", r.customers}, {"2202", r.suppliers}};
        for (const auto& a : accounts) {
            const FunctionValue v =
                run.FunCw(run.Context(), QString::fromUtf8(a.code), f, QString());
            const double got = v.kind == FunctionValue::Kind::Number ? v.number : NAN;
            EXPECT_TRUE(SameCents(got, a.expected) && !std::isnan(got))
                << a.code << ": " << got << " expected " << a.expected;
        }
    }
}

// Report June 2024, range February to September: the year before is 2023 with data from April.
TEST_F(AccountFunctionsTest, EveryFetchCodeInJune2024) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 6, 2, 9)));
    const double bankEnd2023 = 99700 + 81400;   // 181100
    const double bankNow = bankEnd2023 - 2000;  // after the January credit
    const double bankJune2023 = 120000 + 75000 + 5000 - 1000 + 7100 + 700 - 700;  // 206100
    CheckTable(run, {
                        {1, bankEnd2023, 25534.56, -5634},
                        {2, 0, 0, 0},
                        {3, 0, 0, 0},
                        {4, 0, 0, 0},
                        {5, 2000, 0, 0},
                        {6, bankNow, 25534.56, -5634},
                        {7, 100000 + 68000, 20000 + 15000, 30000},
                        {8, 7100 + 700, 0, 0},
                        {9, 700, 0, 0},
                        {10, 50000 + 7000 + 5000 + 7100 + 700, 10000 + 11300, 10000},
                        {11, 30000 + 1000 + 700, 12000 + 5000, 5000 + 9266},
                        {12, bankJune2023, 18000 + 15000 + 11300 - 5000, 25000 + 9266},
                        {13, bankNow, 25534.56, -5634},
                        {14, 0, 0, 0},
                        {15, 0, 0, 0},
                        {16, 50000 + 7000 + 5000 + 7100 + 700 + 15000, 10000 + 11300 + 1234.56,
                         10000 + 40000},
                        {17, 30000 + 1000 + 700 + 40000, 12000 + 5000 + 15000, 5000 + 9266 + 100},
                        {32, 0, 0, 0},
                        {33, 0, 0, 0},
                        {34, 0, 0, 0},
                        {35, 0, 0, 0},
                        {38, 5000 + 7100 + 700, 11300, 40000},
                        {39, 1000 + 700 + 40000, 5000, 9266 + 100},
                        {41, bankNow, 25534.56, -5634},
                        {42, 0, 0, 0},
                        {43, 0, 0, 0},
                        {44, 0, 0, 0},
                        {45, 2000, 0, 0},
                        {46, bankNow, 25534.56, -5634},
                        {51, bankNow, 25534.56, -5634},
                        {52, 0, 0, 0},
                        {53, 0, 0, 0},
                        {54, 0, 0, 0},
                        {55, 2000, 0, 0},
                        {56, bankNow, 25534.56, -5634},
                        {62, 5000 + 7100 + 700, 11300, 0},
                        {63, 1000 + 700, 5000, 9266},
                    });
}

// Report December 2023, range April to September: the set's first year, nothing the year before.
TEST_F(AccountFunctionsTest, EveryFetchCodeInDecember2023) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2023, 12, 4, 9)));
    const double bankApril = 120000 + 75000;  // at the start of April
    CheckTable(
        run,
        {
            {1, 100000 + 68000, 20000 + 15000, 30000},
            {2, 15000, 1234.56, 0},
            {3, 0, 15000, 0},
            {4, 50000 + 7000 + 5000 + 7100 + 700 + 15000, 10000 + 11300 + 1234.56, 10000 + 40000},
            {5, 30000 + 1000 + 700 + 40000, 12000 + 5000 + 15000, 5000 + 9266 + 100},
            {6, 99700 + 81400, 25534.56, -5634},
            {7, 0, 0, 0},
            {8, 0, 0, 0},
            {9, 0, 0, 0},
            {10, 0, 0, 0},
            {11, 0, 0, 0},
            {12, 0, 0, 0},
            {13, 99700 + 81400 - 15000, 25534.56 - 1234.56 + 15000, -5634},
            {14, 0, 0, 0},
            {15, 0, 0, 0},
            {16, 0, 0, 0},
            {17, 0, 0, 0},
            {32, 15000, 1234.56, 0},
            {33, 0, 15000, 0},
            {34, 5000 + 7100 + 700, 11300, 40000},
            {35, 1000 + 700 + 40000, 5000, 9266 + 100},
            {38, 0, 0, 0},
            {39, 0, 0, 0},
            // month 3 lies before the start month: its balance is the year opening
            {41, 100000 + 68000, 20000 + 15000, 30000},
            {42, 5000, 11300, 0},
            {43, 1000, 5000, 9266},
            {44, 50000 + 7000 + 5000, 10000 + 11300, 10000},
            {45, 30000 + 1000, 12000 + 5000, 5000 + 9266},
            {46, bankApril + 5000 - 1000, 18000 + 15000 + 11300 - 5000, 25000 + 9266},
            {51, bankApril + 5000 - 1000 + 7100 + 700 - 700, 18000 + 15000 + 11300 - 5000,
             25000 + 9266 + 100},
            {52, 0, 0, 40000},
            {53, 40000, 0, 0},
            {54, 50000 + 7000 + 5000 + 7100 + 700, 10000 + 11300, 10000 + 40000},
            {55, 30000 + 1000 + 700 + 40000, 12000 + 5000, 5000 + 9266 + 100},
            {56, bankApril + 5000 - 1000 + 7800 - 700 - 40000, 18000 + 15000 + 11300 - 5000, -5634},
            {62, 0, 0, 0},
            {63, 0, 0, 0},
        });
}

// The sign variants keep a positive value (1xx), a negative value (2xx) or the size of a
// negative value (3xx); 2202 ends 2023 at -5634, its June 2023 balance is 34266.
TEST_F(AccountFunctionsTest, SignVariantsOnTheNegativeSupplierBalance) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 6, 2, 9)));
    const struct {
        int fetch;
        double expected;
    } cases[] = {
        {101, 0},    {201, -5634}, {301, 5634}, {106, 0},     {206, -5634},
        {306, 5634}, {107, 30000}, {207, 0},    {307, 0},     {112, 34266},
        {212, 0},    {312, 0},     {113, 0},    {213, -5634}, {313, 5634},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetch);
        EXPECT_DOUBLE_EQ(Cw(run, "2202", QString::number(c.fetch)), c.expected);
    }
    // the positive bank balance passes 1xx and gives 0 for 2xx, 3xx
    EXPECT_DOUBLE_EQ(Cw(run, "1002", "106"), 179100);
    EXPECT_DOUBLE_EQ(Cw(run, "1002", "206"), 0);
    EXPECT_DOUBLE_EQ(Cw(run, "1002", "306"), 0);
}

// A fetch code outside the table fails the call whether or not the account has rows.
TEST_F(AccountFunctionsTest, FetchCodesOutsideTheTableFail) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 6, 2, 9)));
    for (const char* f : {"0", "18", "31", "36", "40", "47", "57", "100", "102", "150", "200",
                          "300", "314", "401", "-1", "abc", "", "1E9", "99999999999"}) {
        SCOPED_TRACE(f);
        for (const char* code : {"1002", "9999"}) {
            EXPECT_EQ(run.FunCw(run.Context(), code, f, QString()).kind,
                      FunctionValue::Kind::Failure)
                << code;
        }
    }
    EXPECT_EQ(Eval(run, QStringLiteral("CW(1002,abc)+1")), kFormulaFunctionFailed);
}

// An empty code or "*" selects nothing; codes and numbers may carry blanks.
TEST_F(AccountFunctionsTest, CodesThatSelectNothing) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 6, 2, 9)));
    for (const char* code : {"", "*", " * ", "9", "10021", "1002002001x"}) {
        SCOPED_TRACE(code);
        EXPECT_DOUBLE_EQ(Cw(run, code, "6"), 0);
        EXPECT_DOUBLE_EQ(Cw(run, code, "12"), 0);
        EXPECT_DOUBLE_EQ(Cw(run, code, "39"), 0);
    }
    EXPECT_DOUBLE_EQ(Cw(run, " 1002 ", " 6 "), 179100);
    EXPECT_DOUBLE_EQ(Cw(run, "1002002001", "6"), 81400);
    // "1" selects every asset account, each balance on its own side (1602 on the credit side)
    EXPECT_TRUE(SameCents(Cw(run, "1", "1"),
                          6300 + 181100 + 25534.56 + 36200 + 1000000 + 200000 + 8000 + 35000));
}

// The month shift moves fetch codes 2 to 6 only, bounded to -11..12.
TEST_F(AccountFunctionsTest, MonthShifts) {
    const struct {
        int year, month;
        const char* fetch;
        const char* shift;
        double expected;
        const char* label;
    } cases[] = {
        {2024, 1, "2", "-1", 15000, "January, shift -1: December of the year before"},
        {2024, 1, "6", "-1", 181100, "the balance at the end of December 2023"},
        {2024, 1, "1", "-1", 181100, "code 1 ignores the shift (2024's opening, not 2023's)"},
        {2024, 1, "101", "-1", 181100, "sign variants ignore it too"},
        {2023, 4, "2", "20", 15000, "20 counts as 12: December of the report year"},
        {2023, 4, "2", "12", 15000, "12: December"},
        {2023, 4, "2", "", 5000, "no shift: April"},
        {2023, 4, "2", "abc", 5000, "a shift that is no number counts 0"},
        {2023, 4, "6", "6", 199000 + 7100 + 700 - 700, "6: June of the report year"},
        {2024, 12, "5", "-11", 2000, "-11 from December: January"},
        {2024, 12, "5", "-20", 2000, "-20 counts as -11"},
        {2024, 3, "7", "-1", 168000, "code 7 ignores the shift"},
        {2024, 3, "3", "-3", 0, "-3 from March: December 2023 has no credit on 1002"},
        {2024, 3, "2", "-3", 15000, "-3 from March: December 2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ReportFormulaRun run;
        ASSERT_TRUE(run.Open(Context(c.year, c.month)));
        EXPECT_DOUBLE_EQ(Cw(run, "1002", c.fetch, c.shift), c.expected);
    }
}

// Code 13 in the set's first month reads the balance stored with the opening rows (ncYE1): the
// balance at the start of April, not the year opening that March ends with.
TEST_F(AccountFunctionsTest, BalanceAtTheStartOfTheFirstMonth) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2023, 4)));
    EXPECT_DOUBLE_EQ(Cw(run, "1002", "13"), 120000 + 75000);
    EXPECT_DOUBLE_EQ(Cw(run, "1122", "13"), 18000 + 15000);
    EXPECT_DOUBLE_EQ(Cw(run, "1002", "41"), 100000 + 68000);  // M1 = 1: the year opening
    ReportFormulaRun january;
    ASSERT_TRUE(january.Open(Context(2024, 1)));
    EXPECT_DOUBLE_EQ(Cw(january, "1002", "13"), 181100);  // January: the year opening
}

// JF1/DF1 a given month (after the report month: 0), JF2/DF2 a moved month (into the year
// before), YE1/YE2 a month-end balance (0 before the books start and outside the year).
TEST_F(AccountFunctionsTest, GivenAndMovedMonths) {
    const struct {
        int year, month;
        const char* formula;
        const char* value;
    } cases[] = {
        {2023, 6, "DF1(1002,9)", "0"},       // September lies after June
        {2023, 12, "DF1(1002,9)", "40000"},  // ... and within December's year
        {2023, 6, "DF1(1002,0)", "700"},     // 0: the report month
        {2023, 6, "JF1(1002,13)", "0"},
        {2023, 6, "JF1(1002,-1)", "0"},
        {2023, 6, "指定月借方(1002,4)", "5000"},
        {2024, 3, "JF2(1002,-7)", "0"},      // August 2023, no voucher
        {2024, 3, "DF2(1002,-6)", "40000"},  // September 2023
        {2024, 3, "JF2(1002,-3)", "15000"},  // December 2023
        {2023, 11, "JF2(1002,1)", "15000"},  // December
        {2024, 3, "JF2(1002,-20)", "0"},     // before the year before
        {2024, 3, "DF2(1002,1E9)", "0"},     // no number: the report month, no credit
        {2024, 1, "DF2(1002,abc)", "2000"},
        {2023, 6, "YE1(1002,2)", "0"},  // before the start month
        {2023, 6, "YE1(1002,4)", "199000"},
        {2023, 6, "YE1(1002*,4)", "199000"},
        {2023, 6, "YE1(1002,9)", "0"},   // after the report month
        {2024, 3, "YE1(1002,5)", "0"},   // after the report month of a later year
        {2024, 3, "YE1(1002,13)", "0"},  // outside the year
        {2024, 3, "YE1(1002,-2)", "0"},
        {2024, 3, "YE1(1002,0)", "179100"},
        {2024, 3, "YE1(2202,2)", "-5634"},
        {2023, 6, "YE2(1002,-3)", "0"},  // March 2023, before the books start
        {2023, 6, "YE2(1002,-1)", "199000"},
        {2024, 3, "YE2(1002,-4)", "166100"},  // November 2023
        {2024, 3, "YE2(1002,10)", "0"},       // beyond December
        {2024, 3, "YE2(1002,-20)", "0"},
        {2024, 3, "YE2(,-1)", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + " " + c.formula);
        ReportFormulaRun run;
        ASSERT_TRUE(run.Open(Context(c.year, c.month)));
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), QString::fromUtf8(c.value));
    }
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    EXPECT_DOUBLE_EQ(Number(run.FunYe(run.Context(), MonthMode::Moved, "*", "-1")), 0);
    EXPECT_DOUBLE_EQ(Number(run.FunYe(run.Context(), MonthMode::Moved, "1002*", "-1")), 179100);
}

// Balances of months other than the report month are read account by account, and once many
// accounts of one month were asked for, for every account at once: the figures are the same.
TEST_F(AccountFunctionsTest, BalancesOfOtherMonthsReadByAccountOrWhole) {
    const char* codes[] = {"1001", "1002", "1002001", "1002002001", "1122", "1403",
                           "1601", "1602", "2202",    "2221",       "4001", "6602"};
    std::vector<QString> alone;
    for (const char* code : codes) {
        ReportFormulaRun run;
        ASSERT_TRUE(run.Open(Context(2024, 3)));
        alone.push_back(Eval(run, QStringLiteral("YE2(%1,-9)").arg(QLatin1String(code))));
    }
    DbConnection conn;
    ASSERT_TRUE(conn.Open(SysDataDir + kDb));
    FormulaBooks books;
    books.Attach(&conn);
    const ReportFormulaContext context = Context(2024, 3);
    AccountFunctions functions(context, books);
    for (size_t i = 0; i < std::size(codes); ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(books.HoldsBalances(2023, 6), i > FormulaBooks::kAccountReadsPerMonth);
        const FunctionValue v = functions.Ye(MonthMode::Moved, codes[i], "-9");
        EXPECT_EQ(GeneralNumberText(v.number), alone[i]);
    }
    EXPECT_TRUE(books.HoldsBalances(2023, 6));
    EXPECT_EQ(alone[1], "206100");
}

TEST_F(AccountFunctionsTest, AccountNames) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    const struct {
        const char* formula;
        const char* value;
    } cases[] = {
        {"KM(1002002001,3)", "银行存款－外币存款－中国银行美元户"},
        {"KM(1002002001,2)", "外币存款"},
        {"KM(1002002001,1)", "银行存款"},
        {"KM(1002002001,0)", "中国银行美元户"},
        {"KM(1002002001)", "中国银行美元户"},
        {"KM(1002002001,4)", ""},
        {"会计科目(1002001,3)", "银行存款－工商银行"},
        {"KM(1002,2)", "银行存款"},  // a first-level account gives its own name
        {"KM(1002,3)", "银行存款"},
        {"KM('2221001002',3)", "应交税费－应交增值税－销项税额"},
        {"KM(9999,3)", ""},
        {"KM(,3)", ""},
        {"KM(100200,3)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), QString::fromUtf8(c.value));
    }
}

TEST_F(AccountFunctionsTest, CompanyAndPeriodTexts) {
    const struct {
        int year, month, month1, month2;
        const char* formula;
        const char* value;
    } cases[] = {
        {2008, 2, 1, 2, "YM(-3,)", "2007年11月."},
        {2008, 5, 1, 5, "YM(-1,1)", "4月."},
        {2008, 5, 1, 5, "YM(-1,0)", "2008年4月."},
        {2008, 5, 1, 5, "YM(5)", "2008年5月."},
        {2008, 5, 1, 5, "年月(0,1)", "5月."},
        {2008, 12, 1, 12, "YM(-20)", "2008年1月."},
        {2008, 1, 1, 1, "YM(-1,1)", "2007年12月."},
        {2008, 5, 1, 5, "YM(abc)", "2008年5月."},
        {2008, 2, 1, 2, "日()", "29日"},
        {2008, 2, 1, 2, "日(1)", "29"},
        {1900, 2, 1, 2, "DAY()", "28日"},
        {2000, 2, 1, 2, "DAY()", "29日"},
        {2007, 11, 1, 11, "季度()", "2007年第4季度"},
        {2007, 3, 1, 3, "YQ()", "2007年第1季度"},
        {2007, 5, 1, 5, "YMD()", "2007年5月31日."},
        {2007, 5, 1, 5, "年()", "2007年"},
        {2007, 5, 1, 5, "年(1)", "2007"},
        {2007, 5, 1, 5, "MONTH()", "5月"},
        {2007, 5, 1, 5, "月(1)", "5"},
        {2007, 5, 2, 4, "起止月()", "2007年2月至4月"},
        {2007, 5, 1, 5, "单位名称", "华夏机械有限公司"},
        {2007, 5, 1, 5, "DWMC2()", "编制单位：华夏机械有限公司"},
        {2007, 5, 1, 5, "主管()", "赵六"},
        {2007, 5, 1, 5, "会计主管()", "钱七"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // Texts need no books: a run that was never opened gives them.
        ReportFormulaRun run;
        run.Context() = Context(c.year, c.month, c.month1, c.month2);
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), QString::fromUtf8(c.value));
    }
}

// CW against the general ledger (Zbzz13): for every first-level account and every month from the
// start month, codes 2 and 3 equal the month totals (月计, both balance sides added) and code 6
// the balance after the month's last row.  2221 holds leaves of both sides, whose balances CW
// adds each on its own side while the ledger nets them: its code 6 is not compared.
TEST_F(AccountFunctionsTest, MovementsAndBalancesEqualTheGeneralLedger) {
    struct LedgerMonth {
        double debit = 0;
        double credit = 0;
        bool hasBalance = false;
        double balance = 0;
        bool hasTotal = false;
    };
    for (const int year : {2023, 2024}) {
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, kDb, QStringLiteral("select * from Zbzz13"),
                              {QStringLiteral("0"), QStringLiteral("z"), year}))
            << q->ErrorText().toStdString();
        // per account: month -> totals and the balance after the month's last row
        std::map<QString, std::map<int, LedgerMonth>> ledger;
        for (q->First(); !q->Eof(); q->Next()) {
            LedgerMonth& m = ledger[q->AsString("kjdm")][q->AsInt("month")];
            const int flag = q->AsInt("flag");
            if (flag == 8) {
                m.debit += q->AsDouble("jfje");
                m.credit += q->AsDouble("dfje");
                m.hasTotal = true;
            } else if (flag == 0 || flag == 1 || flag == 3) {
                m.hasBalance = true;
                m.balance = q->AsDouble("yeje");
            }
        }
        ASSERT_FALSE(ledger.empty());
        for (int month = year == 2023 ? 4 : 1; month <= 12; ++month) {
            ReportFormulaRun run;
            ASSERT_TRUE(run.Open(Context(year, month)));
            for (auto& [code, months] : ledger) {
                SCOPED_TRACE(code.toStdString() + " " + std::to_string(year) + "-" +
                             std::to_string(month));
                const LedgerMonth& m = months[month];
                EXPECT_TRUE(SameCents(Cw(run, code, "2"), m.debit));
                EXPECT_TRUE(SameCents(Cw(run, code, "3"), m.credit));
                if (code == QLatin1String("2221")) {
                    continue;
                }
                double balance = 0;
                for (int k = 1; k <= month; ++k) {
                    if (months.count(k) != 0 && months[k].hasBalance) {
                        balance = months[k].balance;
                    }
                }
                EXPECT_TRUE(SameCents(Cw(run, code, "6"), balance))
                    << Cw(run, code, "6") << " ledger " << balance;
            }
        }
    }
}

}  // namespace
