// The cash-flow and account-flow functions on the shared test account set with vouchers of 2025
// (and December 2024) added by each case: the worked examples of the shares, the period modes,
// which rows are monetary and which listed, negative amounts, the limits; and, on random books,
// that every answer equals a scan of every row of the period.

#include <random>

#include "core/db/DbConnection.h"
#include "core/text/Rounding.h"
#include "reports/AccountFunctions.h"
#include "reports/CashFlowFunctions.h"
#include "reports/FormulaArguments.h"
#include "reports/FormulaBooks.h"
#include "reports/VoucherYear.h"
#include "reports/tests/FormulaBooksFixture.h"

namespace {

using CashFlowFunctionsTest = FormulaBooksFixture;

// One formula text and the text it must give. Results are compared as text, so the way a number is
// written counts as well as its size: "200" would not equal "200.00".
struct Case {
    const char* formula;
    const char* value;
};

// Evaluates each formula against the run's context as it stands at the call, so a mode or list
// changed on run.Context() beforehand applies to all the cases. An evaluation that fails is
// reported with its own error text before the values are compared.
void Expect(ReportFormulaRun& run, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const FormulaResult r = CalcFormula(QString::fromUtf8(c.formula), run.Context(), run);
        EXPECT_TRUE(r.ok) << r.errText.toStdString();
        EXPECT_EQ(r.value, QString::fromUtf8(c.value));
    }
}

// The cash received in a voucher is shared among its credits, the cash paid among its debits.
TEST_F(CashFlowFunctionsTest, SharesOfTheCashReceivedAndPaid) {
    // Voucher 1 has one cash debit of 300 against credits of 200 and 100. Voucher 2 debits cash
    // 100 and an expense 50 against one credit of 150, so only 100 of that credit counts as cash
    // received. The month's cash debits are 300 + 100 = 400.
    Line(2025, 3, 1, "1001", 300, 0);
    Line(2025, 3, 1, "6001", 0, 200);
    Line(2025, 3, 1, "2221001002", 0, 100);
    Line(2025, 3, 2, "1001", 100, 0);
    Line(2025, 3, 2, "6602002", 50, 0);
    Line(2025, 3, 2, "1122", 0, 150);
    // Both rows are monetary here. The transfer has a cash debit and a cash credit of 500, so it
    // shows up as inflow for 1001 and as outflow for 1002, but not for an account it does not
    // touch.
    Line(2025, 2, 1, "1002001", 500, 0);  // cash paid into the bank
    Line(2025, 2, 1, "1001", 0, 500);
    ReportFormulaRun march;
    ASSERT_TRUE(march.Open(Context(2025, 3)));
    Expect(march, {
                      {"CASHIN_THIS_YM(6001)", "200"},  // 300 × 200 ÷ 300
                      {"本年本月现金流入(2221)", "100"},
                      {"CASHIN_THIS_YM(1122)", "100"},  // 100 × 150 ÷ 150
                      {"CASHIN_THIS_YM(6001,1122)", "300"},
                      {"CASHIN_THIS_YM(6001,,1122)", "300"},
                      {"CASHIN_THIS_YM(6001*,9)", "200"},  // "*)" cannot close a formula call
                      {"CASHIN_THIS_YM(60)", "200"},
                      {"CASHOUT_THIS_YM(6602)", "0"},  // nothing was paid in March
                      {"CASHIN_THIS_YM()", "400"},     // every cash debit of the month
                      {"CASHOUT_THIS_YM()", "0"},
                      {"CASHIN_THIS_Y1M(1001)", "500"},  // February's transfer
                  });
    ReportFormulaRun february;
    ASSERT_TRUE(february.Open(Context(2025, 2)));
    // A direct call has no formula name to choose the period, so the mode is set by hand; 11 is
    // the report month. The call is direct because a formula cannot end in "*)".
    february.Context().CashFlowMode = 11;
    EXPECT_EQ(Number(february.FunCashOut(february.Context(), "1002*")), 500);
    Expect(february, {
                         {"CASHIN_THIS_YM(6001,1122)", "0"},  // a transfer brings nothing in
                         {"CASHIN_THIS_YM(1001)", "500"},     // ... unless cash is listed
                         {"CASHOUT_THIS_YM(1002)", "500"},
                         {"CASHOUT_THIS_YM(1002*,9)", "500"},
                         {"CASHIN_THIS_YM(1002)", "0"},
                         {"CASHIN_THIS_YM()", "500"},
                         {"CASHOUT_THIS_YM()", "500"},
                     });
}

// The monetary rows are those whose own code is in the list (letter case aside, blanks trimmed,
// the list ending at its first empty entry): a flagged parent does not make its sub-accounts'
// rows monetary.
TEST_F(CashFlowFunctionsTest, WhichRowsAreMonetary) {
    // Each list below is tried on the same two vouchers, a transfer from 1001 to 1002001 and a
    // receipt on CASH1. The list {"1002"} gives 0 because no row has exactly that code, and
    // {"CASH"} gives 0 because CASH1 only begins with it.
    Line(2025, 2, 1, "1002001", 500, 0);
    Line(2025, 2, 1, "1001", 0, 500);
    Line(2025, 2, 2, "CASH1", 70, 0);
    Line(2025, 2, 2, "6001", 0, 70);
    const struct {
        QStringList hb;
        const char* formula;
        const char* value;
    } cases[] = {
        {{"1002"}, "CASHIN_THIS_YM(1001)", "0"},
        {{"1002001"}, "CASHIN_THIS_YM(1001)", "500"},
        {{" 1002001 ", "", "1001"}, "CASHIN_THIS_YM(1001)", "500"},
        {{" 1002001 ", "", "1001"}, "CASHOUT_THIS_YM(1002)", "0"},
        {{"1001", "1002001"}, "CASHOUT_THIS_YM(1002)", "500"},
        {{"cash1"}, "CASHIN_THIS_YM(6001)", "70"},
        {{"CASH"}, "CASHIN_THIS_YM(6001)", "0"},
        {{}, "CASHIN_THIS_YM()", "0"},
        {{}, "CASHIN_THIS_YM(1001)", "0"},
    };
    // With " 1002001 ", "", "1001" the list stops at the empty entry, so 1001 is not monetary. The
    // transfer then still has its cash debit of 500 but no cash credit, which gives inflow 500 and
    // outflow 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hb.join(u'|').toStdString() + " " + c.formula);
        ReportFormulaContext context = Context(2025, 2);
        context.FormulaHbCodes = c.hb;
        ReportFormulaRun run;
        ASSERT_TRUE(run.Open(context));
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), QString::fromUtf8(c.value));
    }
}

// A negative amount counts on the other side, added to what that side holds: the listed
// revenue's row (debit -40, credit 60) credits 100, so the cash of 200 is shared 100 and 100.
TEST_F(CashFlowFunctionsTest, NegativeAmountsCountOnTheOtherSide) {
    // Revenue credits 40 (from the debit of -40) plus 60, and tax credits 100, so the credits
    // total 200. Each side gets 200 × 100 ÷ 200 = 100, and listing both gives the whole 200.
    Line(2025, 4, 1, "1001", 200, 0);
    Line(2025, 4, 1, "6001", -40, 0);
    Line(2025, 4, 1, "6001", 0, 60);
    Line(2025, 4, 1, "2221001002", 0, 100);
    // This voucher has no row with a credit amount. Only the debit of -50, counted as a credit of
    // 50, gives the cash something to be shared among: 50 × 50 ÷ 50 = 50.
    Line(2025, 5, 1, "1001", 50, 0);
    Line(2025, 5, 1, "6001", -50, 0);
    ReportFormulaRun april;
    ASSERT_TRUE(april.Open(Context(2025, 4)));
    Expect(april, {
                      {"CASHIN_THIS_YM(6001)", "100"},
                      {"CASHIN_THIS_YM(2221)", "100"},
                      {"CASHIN_THIS_YM(6001,2221)", "200"},
                  });
    ReportFormulaRun may;
    ASSERT_TRUE(may.Open(Context(2025, 5)));
    Expect(may, {{"CASHIN_THIS_YM(6001)", "50"}});
}

// The months of each mode, with a voucher of 10 × m in month m of 2025 and of m in month m of
// 2024, each moving cash from 6001 to 1001: report May, range February to April.
TEST_F(CashFlowFunctionsTest, PeriodModes) {
    // The amounts tell the year and the months apart: tens for 2025, units for 2024. Rows of one
    // month with the same number make one voucher, and the shared set has a January 2024 line of
    // its own, so the 2024 rows take number 9.
    for (int m = 1; m <= 12; ++m) {
        Line(2025, m, 1, "1001", 10 * m, 0);
        Line(2025, m, 1, "6001", 0, 10 * m);
        Line(2024, m, 9, "1001", m, 0);
        Line(2024, m, 9, "6001", 0, m);
    }
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2025, 5, 2, 4)));
    // This year: range 20 + 30 + 40 = 90, January to May 150, quarter so far 40 + 50 = 90, month
    // before 40. Last year: month 5, range 2 + 3 + 4 = 9, January to May 15, quarter 4 + 5 = 9,
    // whole year 78. The range and the quarter agree by their sums only; their months differ.
    Expect(run, {
                    {"CASHIN_THIS_YM(6001)", "50"},
                    {"CASHIN(6001)", "90"},
                    {"CASHIN_THIS_Y1M(6001)", "150"},
                    {"本年本季度流入(6001)", "90"},
                    {"CASHIN_THIS_YM0(6001)", "40"},
                    {"CASHIN_LAST_YM(6001)", "5"},
                    {"CASHIN_LAST_YM1M2(6001)", "9"},
                    {"上年累计流入(6001)", "15"},
                    {"上年本季度流入(6001)", "9"},
                    {"CASHIN_LAST_Y(6001)", "78"},
                    {"FLOW_THIS_YM(6001,1001)", "50"},
                    {"科目流动(6001,1001)", "90"},
                    {"FLOW_THIS_Y1M(6001,1001)", "150"},
                    {"本年本季度科目流动(6001,1001)", "90"},
                    {"FLOW_LAST_YM(6001,1001)", "5"},
                    {"FLOW_LAST_YM1M2(6001,1001)", "9"},
                    {"上年一月至本月科目流动(6001,1001)", "15"},
                    {"上年本季度科目流动(6001,1001)", "9"},
                    {"FLOW_LAST_Y(6001,1001)", "78"},
                });
    // The account flow has no month-before mode.
    run.Context().KmFlowMode = 16;
    // A mode that the account flow does not know gives the number 0 and not a failure.
    EXPECT_EQ(Number(run.FunKmFlow(run.Context(), "6001", "1001")), 0);

    // A range of 2 to 8 is cut at the report month for this year (20 + 30 + 40 + 50 = 140) but
    // runs in full for last year (2 + ... + 8 = 35). From 0 to 3 it holds January to March, 60.
    // From 0 to 0 it holds no month, which leaves modes without a range untouched.
    const struct {
        int month1, month2;
        const char* formula;
        const char* value;
    } ranges[] = {
        {2, 8, "CASHIN(6001)", "140"},  // the report year up to the report month only
        {2, 8, "CASHIN_LAST_YM1M2(6001)", "35"},
        {0, 0, "CASHIN(6001)", "0"},
        {0, 0, "CASHIN_LAST_YM1M2(6001)", "0"},
        {0, 0, "FLOW_THIS_YM1M2(6001,1001)", "0"},
        {0, 3, "CASHIN(6001)", "60"},
        {0, 0, "CASHIN_THIS_YM(6001)", "50"},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.month1) + ".." + std::to_string(r.month2) + " " + r.formula);
        ReportFormulaContext context = Context(2025, 5, r.month1);
        context.FormulaMonth2 = r.month2;
        ReportFormulaRun ranged;
        ASSERT_TRUE(ranged.Open(context));
        EXPECT_EQ(Eval(ranged, QString::fromUtf8(r.formula)), QString::fromUtf8(r.value));
    }
}

// The month before January is December of the year before.
TEST_F(CashFlowFunctionsTest, MonthBeforeJanuary) {
    // The case adds no line in 2025, so the 80 has to come from the books of 2024: the step back
    // from January changes the year as well as the month.
    Line(2024, 12, 9, "1001", 80, 0);
    Line(2024, 12, 9, "6001", 0, 80);
    ReportFormulaRun january;
    ASSERT_TRUE(january.Open(Context(2025, 1)));
    Expect(january, {{"CASHIN_THIS_YM0(6001)", "80"}, {"本年上月现金流入(6001)", "80"}});
}

// More than 100 listed codes fail the call; 100 are read.
TEST_F(CashFlowFunctionsTest, AtMostAHundredListedCodes) {
    Line(2025, 3, 1, "1001", 300, 0);
    Line(2025, 3, 1, "6001", 0, 300);
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2025, 3)));
    QStringList codes;
    // The filler codes run from 90 to 998 and match neither row of the voucher, so they add
    // nothing. 6001 comes last as the hundredth code, and the answer 300 proves that the list is
    // read to its end.
    for (int i = 0; i < 99; ++i) {
        codes << QStringLiteral("9%1").arg(i);
    }
    codes << QStringLiteral("6001");
    EXPECT_EQ(Eval(run, "CASHIN_THIS_YM(" + codes.join(u',') + ")"), QStringLiteral("300"));
    codes << QStringLiteral("6002");
    EXPECT_EQ(Eval(run, "CASHIN_THIS_YM(" + codes.join(u',') + ")"), kFormulaFunctionFailed);
}

// The amount moved from the first account (credited) to the second (debited).
TEST_F(CashFlowFunctionsTest, AccountFlows) {
    // Voucher 1 moves its whole amount between two accounts. Voucher 2 splits one credit of 100
    // over debits of 60 and 40, so each receiving account gets its part of the debits.
    Line(2025, 6, 1, "6602002", 30.58, 0);
    Line(2025, 6, 1, "1001", 0, 30.58);
    Line(2025, 6, 2, "6602001", 60, 0);
    Line(2025, 6, 2, "1403001", 40, 0);
    Line(2025, 6, 2, "1122", 0, 100);
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2025, 6)));
    Expect(run, {
                    {"FLOW_THIS_YM(1001,6602002)", "30.58"},
                    {"FLOW_THIS_YM(6602002,1001)", "0"},
                    {"FLOW_THIS_YM(1122,6602001)", "60"},  // 100 × 60 ÷ 100
                    {"FLOW_THIS_YM(1122,6602)", "60"},
                    {"FLOW_THIS_YM(1122,1403)", "40"},
                    {"FLOW_THIS_YM(1122,1)", "40"},
                    {"FLOW_THIS_YM(,6602002)", "0"},
                });
    // The star is dropped before codes are matched, so "1001*" works like "1001". A code of
    // nothing but a star or blanks selects no row and the flow is 0, not the whole voucher.
    run.Context().KmFlowMode = 11;
    EXPECT_EQ(Number(run.FunKmFlow(run.Context(), "1001*", "6602002*")), 30.58);
    EXPECT_EQ(Number(run.FunKmFlow(run.Context(), "*", "6602002")), 0);
    EXPECT_EQ(Number(run.FunKmFlow(run.Context(), "1001", " * ")), 0);
}

// A code matches a row when one is the beginning of the other.
TEST_F(CashFlowFunctionsTest, FlowCodesMatchEitherWay) {
    // The row's code lies between the codes tried: "1002" is a beginning of it, and it is itself a
    // beginning of "10020199". "10021" parts from it at the fifth character, and "2" occurs inside
    // it but not at its start.
    Line(2025, 8, 1, "100201", 10, 0);
    Line(2025, 8, 1, "6001", 0, 10);
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2025, 8)));
    run.Context().KmFlowMode = 11;
    const struct {
        const char* code;
        double expected;
    } cases[] = {{"1002", 10},    {"10020", 10}, {"100201", 10}, {"10020199", 10},
                 {"100201*", 10}, {"1003", 0},   {"10021", 0},   {"2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Number(run.FunKmFlow(run.Context(), "6001", c.code)), c.expected);
        // The same table checks the matching function on its own, so a wrong flow can be told
        // apart from a wrong match.
        EXPECT_EQ(KmFlowCodesMatch(QString::fromUtf8(c.code), "100201"), c.expected != 0);
    }
    // An empty code on either side matches nothing, although an empty text is formally the
    // beginning of every code. Blanks and the star are dropped on both sides. Letter case counts
    // here, unlike in the monetary list.
    EXPECT_FALSE(KmFlowCodesMatch("", "100201"));
    EXPECT_FALSE(KmFlowCodesMatch("1002", " "));
    EXPECT_FALSE(KmFlowCodesMatch("*", "1002"));
    EXPECT_TRUE(KmFlowCodesMatch(" 1002 ", "1002*"));
    EXPECT_FALSE(KmFlowCodesMatch("a1002", "A1002"));
}

// ---- every answer equals a scan of every row ----

QString FoldedAscii(const QString& s) {
    // Folds A to Z only, by adding 32 to the character code ("A" 65 becomes "a" 97). Other
    // characters, such as the Chinese ones in the random codes, stay as they are.
    QString out = s;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return out;
}

// The months a mode keeps, for the report month `m` and range m1..m2, and the year it reads:
// the table of the cash-flow rules, written out.
bool ModeKeeps(int mode, int month, int m, int m1, int m2, bool* lastYear, bool flow) {
    // First month of the report month's quarter, by integer division: May gives (5 - 1) / 3 × 3 +
    // 1 = 4, December gives 11 / 3 × 3 + 1 = 10.
    const int q = (m - 1) / 3 * 3 + 1;
    *lastYear = mode >= 21;
    // Mode 16 is the one mode whose year depends on the report month: January reads month 12 of
    // the year before. The year is written before any month is tested, so a caller may pass any
    // month just to learn the year.
    if (mode == 16) {
        if (flow) {
            return false;
        }
        *lastYear = m == 1;
        return month == (m == 1 ? 12 : m - 1);
    }
    // Modes 11 to 15 never reach past the report month. Mode 15 therefore keeps the same months as
    // mode 13, while its counterpart 25 keeps all twelve.
    const bool thisYear = mode >= 11 && mode <= 15;
    if (thisYear && month > m) {
        return false;
    }
    switch (mode) {
        case 11:
        case 21:
            return month == m;
        case 12:
        case 22:
            return month >= m1 && month <= m2;
        case 13:
        case 23:
            return month <= m;
        case 14:
        case 24:
            return month >= q && month <= m;
        case 15:
        case 25:
            return true;
        default:
            return false;
    }
}

// The plain form of the cash rule, with no index or stored sums. For each voucher kept it adds up
// all rows (td, tc), the monetary rows (cd, cc) and the listed rows (ld, lc). The inflow is cd ×
// lc ÷ tc and the outflow is cc × ld ÷ td.
double ScanCash(const VoucherYear& y, bool inflow, const QStringList& listed, const QStringList& hb,
                const std::function<bool(int)>& keepsMonth) {
    double total = 0;
    for (int v = 0; v < y.VoucherCount(); ++v) {
        if (!keepsMonth(y.VoucherMonth(v))) {
            continue;
        }
        double td = 0, tc = 0, cd = 0, cc = 0, ld = 0, lc = 0;
        bool cash = false, isListed = false;
        // The end of a voucher is the beginning of the next one, so RowBegin must also accept
        // VoucherCount(), where it gives the end of all rows.
        for (uint32_t r = y.RowBegin(v); r < y.RowBegin(v + 1); ++r) {
            double d = y.RowDebit(r);
            double c = y.RowCredit(r);
            // Moves negative amounts to the other side: a debit of -40 gives d2 = 0 and c2 = 40.
            // After this no sum can be negative, so a total is 0 only when that side holds
            // nothing.
            const double d2 = (d > 0 ? d : 0) + (c < 0 ? -c : 0);
            const double c2 = (c > 0 ? c : 0) + (d < 0 ? -d : 0);
            td += d2;
            tc += c2;
            const QString& code = y.Codes()[y.RowCode(r)];
            bool isCash = false;
            // Whole codes are compared, letter case aside. The listed codes further down are
            // beginnings and must agree in case.
            for (const QString& h : hb) {
                isCash = isCash || FoldedAscii(h) == FoldedAscii(code);
            }
            if (isCash) {
                cd += d2;
                cc += c2;
                cash = true;
            }
            // One flag per row, so a row listed twice, say by "1" and by "10", is added once. An
            // empty entry, or "*" without its star, is the beginning of every code and lists all
            // rows.
            bool match = false;
            for (QString p : listed) {
                if (p.endsWith(u'*')) {
                    p.chop(1);
                }
                match = match || code.startsWith(p);
            }
            if (match) {
                ld += d2;
                lc += c2;
                isListed = true;
            }
        }
        // A voucher counts only if it has both a monetary and a listed row; the same row may be
        // both. The test for 0 keeps a voucher with nothing on the opposite side from dividing by
        // 0.
        if (cash && isListed) {
            if (inflow && tc != 0) {
                total += cd * lc / tc;
            } else if (!inflow && td != 0) {
                total += cc * ld / td;
            }
        }
    }
    // Rounded once, after all vouchers. Rounding each share would let the odd fractions of a cent
    // add up to a different total.
    return RoundTo(total, 2);
}

// The plain form of the account flow: the credit of the first account times the second account's
// part of all debits. Amounts keep their sign here, unlike in the cash scan, so debits of 5 and -5
// make td 0 and the voucher is left out.
double ScanFlow(const VoucherYear& y, const QString& from, const QString& to,
                const std::function<bool(int)>& keepsMonth) {
    double total = 0;
    for (int v = 0; v < y.VoucherCount(); ++v) {
        if (!keepsMonth(y.VoucherMonth(v))) {
            continue;
        }
        double td = 0, fc = 0, td2 = 0;
        bool f = false, t = false;
        for (uint32_t r = y.RowBegin(v); r < y.RowBegin(v + 1); ++r) {
            const QString& code = y.Codes()[y.RowCode(r)];
            td += y.RowDebit(r);
            if (KmFlowCodesMatch(from, code)) {
                fc += y.RowCredit(r);
                f = true;
            }
            if (KmFlowCodesMatch(to, code)) {
                td2 += y.RowDebit(r);
                t = true;
            }
        }
        if (f && t && td != 0) {
            total += fc * td2 / td;
        }
    }
    return RoundTo(total, 2);
}

TEST_F(CashFlowFunctionsTest, EveryAnswerEqualsAScanOfEveryRow) {
    // The codes are chosen to be confused with each other: some are the beginning of others (1,
    // 1002001 and 100201, 6001 and 60011), some differ in letter case only (10a1, 10A1), and some
    // hold characters outside ASCII.
    const QStringList pool{"1001", "1002001", "1002002", "100201",  "1122",  "10a1",
                           "10A1", "10A2",    "6001",    "6001001", "60011", "2221001001",
                           "中1",  "中2",     "1",       "6"};
    // Codes with blanks or a trailing "*" (the year before only): the account-flow match trims
    // them and drops the star.
    const QStringList oddCodes{" 1003", "1004*", "1002 "};
    // The fixed seed gives the same books and questions on each run with one standard library. All
    // draws share this generator, so adding or moving a draw changes everything after it.
    std::mt19937 rng(37);
    auto pick = [&](const QStringList& from) {
        return from[std::uniform_int_distribution<int>(0, static_cast<int>(from.size()) - 1)(rng)];
    };
    auto amount = [&]() {
        // About one amount in ten is 0, one is negative, and one is a multiple of 0.1 with binary
        // rounding error, as 0.1 × 3 is not quite 0.3. The rest run from 0.01 to 5000.
        const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        if (kind == 0) {
            return 0.0;
        }
        const double cents = std::uniform_int_distribution<int>(1, 500000)(rng) / 100.0;
        return kind == 1   ? -cents
               : kind == 2 ? 0.1 * std::uniform_int_distribution<int>(1, 9)(rng)
                           : cents;
    };
    {
        // The rows are written through a connection of their own, committed and closed before the
        // books are attached to another one. The single transaction spares a commit for each of
        // the 3000 inserts.
        DbConnection conn;
        ASSERT_TRUE(conn.Open(SysDataDir + kDb));
        ASSERT_TRUE(conn.Exec(QStringLiteral("BEGIN")));
        for (const int year : {2029, 2030}) {
            for (int n = 0; n < 1500; ++n) {
                // 12 months of 40 numbers give up to 480 vouchers a year, about three rows each,
                // with their rows scattered through the table. Debits and credits do not balance,
                // so a share divided by the wrong side's total shows up.
                const int month = std::uniform_int_distribution<int>(1, 12)(rng);
                const int pzh = std::uniform_int_distribution<int>(1, 40)(rng);
                const bool debit = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
                ASSERT_TRUE(conn.Exec(
                    QStringLiteral("INSERT INTO pzGL (year, month, pzh, kjdm, jfJE, dfJE) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {year, month, pzh, year == 2029 && n % 50 == 0 ? pick(oddCodes) : pick(pool),
                     debit ? amount() : 0.0, debit ? 0.0 : amount()}));
            }
        }
        ASSERT_TRUE(conn.Exec(QStringLiteral("COMMIT")));
    }
    DbConnection conn;
    ASSERT_TRUE(conn.Open(SysDataDir + kDb));
    // One set of books serves all 300 rounds, so what it keeps from one question must not colour
    // the answer to the next, which has another context.
    FormulaBooks books;
    books.Attach(&conn);
    const QStringList listedPool{"1", "10", "1002", "10a", "10A",   "6001", "6001*",
                                 "*", "",   "中",   "2",   "60011", "7",    "100201"};
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        ReportFormulaContext context =
            Context(2030, std::uniform_int_distribution<int>(1, 12)(rng));
        // The two months are drawn independently, so reversed ranges, which hold no month, and
        // ranges from 0 are covered too.
        context.FormulaMonth1 = std::uniform_int_distribution<int>(0, 12)(rng);
        context.FormulaMonth2 = std::uniform_int_distribution<int>(0, 12)(rng);
        context.FormulaHbCodes.clear();
        // Often no code is drawn at all; without monetary rows the cash answers must be 0.
        for (int k = std::uniform_int_distribution<int>(0, 3)(rng); k > 0; --k) {
            context.FormulaHbCodes << pick(pool);
        }
        CashFlowFunctions flows(context, books);
        const int modes[] = {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25};
        const int mode = modes[std::uniform_int_distribution<int>(0, 10)(rng)];
        QStringList listed;
        for (int k = std::uniform_int_distribution<int>(1, 4)(rng); k > 0; --k) {
            listed << pick(listedPool);
        }
        const int m = context.FormulaMonth;
        bool cashLastYear = false;
        // Only the year is wanted here; the month 1 is arbitrary and the result is dropped.
        ModeKeeps(mode, 1, m, context.FormulaMonth1, context.FormulaMonth2, &cashLastYear, false);
        auto keeps = [&](bool flow) {
            // The inner function copies what it uses: `flow` is a parameter of the outer one and
            // is gone once that returns.
            return [=](int month) {
                bool lastYear = false;
                return ModeKeeps(mode, month, m, context.FormulaMonth1, context.FormulaMonth2,
                                 &lastYear, flow);
            };
        };
        const bool zeroRange =
            (mode == 12 || mode == 22) && context.FormulaMonth1 == 0 && context.FormulaMonth2 == 0;
        const VoucherYear* year = books.Vouchers(cashLastYear ? 2029 : 2030);
        ASSERT_NE(year, nullptr);
        const QStringList hb = TrimHbCodes(context.FormulaHbCodes);
        for (const bool inflow : {true, false}) {
            const FunctionValue v = inflow ? flows.CashIn(mode, listed.join(u','))
                                           : flows.CashOut(mode, listed.join(u','));
            ASSERT_EQ(v.kind, FunctionValue::Kind::Number);
            // Both sides are rounded to cents, so they are compared exactly, with no tolerance.
            const double expected =
                zeroRange ? 0 : ScanCash(*year, inflow, listed, hb, keeps(false));
            EXPECT_EQ(v.number, expected) << mode << " " << listed.join(u',').toStdString();
            ++compared;
        }
        const QString from = pick(listedPool);
        const QString to = pick(listedPool);
        const FunctionValue flow = flows.KmFlow(mode, from, to);
        ASSERT_EQ(flow.kind, FunctionValue::Kind::Number);
        // Mode 16 reads last year's books for cash in January, but has no such case here because
        // the flow gives 0 for it. A lone "*" is not caught by the blank test below; the match
        // itself refuses it, so the scan also ends at 0.
        const bool flowLastYear = mode >= 21;
        const double expected =
            zeroRange || mode == 16 || from.trimmed().isEmpty() || to.trimmed().isEmpty()
                ? 0
                : ScanFlow(*books.Vouchers(flowLastYear ? 2029 : 2030), from, to, keeps(true));
        EXPECT_EQ(flow.number, expected)
            << mode << " " << from.toStdString() << " > " << to.toStdString();
        ++compared;

        // The voucher month sums against a scan in the order year, month, code.
        AccountFunctions accounts(context, books);
        const QString code = pick(listedPool);
        const int kind = std::uniform_int_distribution<int>(0, 4)(rng);
        // 2028 has no lines in the years scanned, so kinds 1 to 3 must give 0 for it.
        const int sumYear = std::uniform_int_distribution<int>(2028, 2030)(rng);
        const AccountRowPeriod period{kind, sumYear, context.FormulaMonth1, context.FormulaMonth2};
        double scan = 0;
        const QString prefix = AccountCodePrefix(code);
        for (const int y : {2029, 2030}) {
            const VoucherYear* lines = books.Vouchers(y);
            for (const VoucherYear::MonthSum& s : lines->MonthSums()) {
                // Kind 0 takes both years, 1 the whole of sumYear, 2 its month1 only, 3 its months
                // from month1 to month2. Kind 4 takes nothing and must give 0.
                const bool takes = kind == 0 || (kind == 1 && y == sumYear) ||
                                   (kind == 2 && y == sumYear && s.month == period.month1) ||
                                   (kind == 3 && y == sumYear && s.month >= period.month1 &&
                                    s.month <= period.month2);
                // The test for an empty prefix is needed because every code begins with an empty
                // text; here an empty code selects nothing.
                if (takes && !prefix.isEmpty() && lines->Codes()[s.code].startsWith(prefix)) {
                    scan += s.credit;
                }
            }
        }
        EXPECT_EQ(accounts.SumVoucherSums(VoucherSumColumn::Credit, code, period, 0),
                  RoundTo(scan, 2))
            << code.toStdString() << " kind " << kind;
    }
    // 300 rounds of two cash answers and one flow make 900, which shows that no comparison was
    // skipped. The voucher month sums are checked in each round but not counted.
    EXPECT_EQ(compared, 900);
}

}  // namespace
