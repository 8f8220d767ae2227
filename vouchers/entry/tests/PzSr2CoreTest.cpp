// The line dialog's rules: amount, quantity and price kept consistent, the balance hint, the
// price fetches and the last price of the run, saving, and the voucher line in and out.

#include "vouchers/entry/PzSr2Core.h"

#include <gtest/gtest.h>

#include "vouchers/document/tests/VoucherTestHelpers.h"
#include "vouchers/entry/tests/BalanceTestHelpers.h"

namespace {

// Builds the smallest parameter set that selects a line type. Kjfx is the side the account's
// balance stands on and Side the side the entry goes to, 0 for debit and 1 for credit in both.
// Called with two arguments it gives a debit entry on a debit-balance account.
PzSr2Params Line(const QString& kjsx, const QString& fzsx, int kjfx = 0, int side = 0) {
    PzSr2Params p;
    p.Kjsx = kjsx;
    p.Fzsx = fzsx;
    p.Kjfx = kjfx;
    p.Side = side;
    return p;
}

// One row of the recalculation table. The three texts of `in` and `out` stand in the order amount,
// quantity, price, and `changed` names the field the operator has just left. `refused` is false
// unless a row sets it, so only the out-of-range rows carry the extra value.
struct RecalcCase {
    const char* label;
    PzSr2Changed changed;
    PzSr2Fields in;
    bool qmth;
    bool quantityLine;
    PzSr2Fields out;
    bool refused = false;
};

// Leaving the quantity fills an amount of 0 with quantity x price (10 x 2.5 = 25), but an amount
// that is there wins and the price follows: 99 / 10 = 9.9. Leaving the amount also derives the
// price. Leaving the price derives the quantity, unless the price is within 0.01 of amount /
// quantity: for 100 / 3 = 33.3333 the price 33.3233 leaves 3 alone, while 33.3232 gives 100 /
// 33.3232 = 3.0009. With the adjustment flag set nothing is derived.
TEST(PzSr2Recalc, Table) {
    using C = PzSr2Changed;
    // A null QString stands for an amount field left empty, which the rules read as 0.
    const QString e;
    const RecalcCase cases[] = {
        {"quantity 10 x price 2.5, empty amount",
         C::Quantity,
         {e, "10", "2.5"},
         false,
         true,
         {"25", "10", "2.5"}},
        {"amount 100 / quantity 3",
         C::Amount,
         {"100", "3", "0"},
         false,
         true,
         {"100", "3", "33.3333"}},
        {"quantity left re-derives the price",
         C::Quantity,
         {"100", "4", "33.3333"},
         false,
         true,
         {"100", "4", "25"}},
        {"price 33.34 within 0.01: quantity stays",
         C::Price,
         {"100", "3", "33.34"},
         false,
         true,
         {"100", "3", "33.34"}},
        {"price at the band's edge 33.3233",
         C::Price,
         {"100", "3", "33.3233"},
         false,
         true,
         {"100", "3", "33.3233"}},
        {"price just outside 33.3232",
         C::Price,
         {"100", "3", "33.3232"},
         false,
         true,
         {"100", "3.0009", "33.3232"}},
        {"price 50: quantity 2", C::Price, {"100", "3", "50"}, false, true, {"100", "2", "50"}},
        {"price with no quantity", C::Price, {"100", "0", "8"}, false, true, {"100", "12.5", "8"}},
        {"quantity line: 4 decimals",
         C::Price,
         {"100", "0", "7.1"},
         false,
         true,
         {"100", "14.0845", "7.1"}},
        {"foreign line: 2 decimals",
         C::Price,
         {"100", "0", "7.1"},
         false,
         false,
         {"100", "14.08", "7.1"}},
        {"amount kept when not 0",
         C::Quantity,
         {"99", "10", "2.5"},
         false,
         true,
         {"99", "10", "9.9"}},
        {"amount rounded to cents, others to 4",
         C::Amount,
         {"10.005", "3.00004", "0"},
         false,
         true,
         {"10", "3", "3.3333"}},
        {"texts that are no numbers count as 0",
         C::Amount,
         {"abc", " ", "2"},
         false,
         true,
         {"0", "0", "2"}},
        {"adjustment: nothing changes",
         C::Price,
         {"100", "3", "50"},
         true,
         true,
         {"100", "3", "50"}},
        {"adjustment: empty amount stays 0",
         C::Quantity,
         {e, "10", "2.5"},
         true,
         true,
         {"0", "10", "2.5"}},
        {"adjustment keeps the texts as typed",
         C::Amount,
         {"100.00", "3.0", "x"},
         true,
         true,
         {"100.00", "3.0", "x"}},
        {"price beyond range: kept, operator told",
         C::Amount,
         {"1e305", "0.0001", "5"},
         false,
         true,
         {"1e+305", "0.0001", "5"},
         true},
        {"amount beyond range: kept, operator told",
         C::Quantity,
         {"0", "1e200", "1e200"},
         false,
         true,
         {"0", "1e+200", "1e+200"},
         true},
    };
    // Each row works on its own copy of the fields and its own message text, so neither a result
    // nor a refusal can carry over into the next row.
    for (const RecalcCase& c : cases) {
        PzSr2Fields fields = c.in;
        QString refused;
        // The fifth argument is the opposite of the fourth, so every row is either a quantity line
        // or a foreign currency line. That choice decides the decimals of a derived quantity: 100
        // / 7.1 becomes 14.0845 on the first and 14.08 on the second.
        RecalcAuxAmount(c.changed, fields, c.qmth, c.quantityLine, !c.quantityLine, &refused);
        EXPECT_EQ(fields.je, c.out.je) << c.label;
        EXPECT_EQ(fields.sl, c.out.sl) << c.label;
        EXPECT_EQ(fields.dj, c.out.dj) << c.label;
        // Checked in both directions: a refused row must leave a message, and an ordinary row must
        // leave none.
        EXPECT_EQ(!refused.isEmpty(), c.refused) << c.label << " " << refused.toStdString();
        // 1e305 / 0.0001 and 1e200 x 1e200 both exceed the range of a double and would come out as
        // infinity. That must never be written into a field, so the texts are searched for it
        // besides being compared.
        for (const QString* text : {&fields.je, &fields.sl, &fields.dj}) {
            EXPECT_FALSE(text->contains(QStringLiteral("inf")) ||
                         text->contains(QStringLiteral("nan")))
                << c.label;
        }
    }
}

// The refused division leaves the price at 5, so the second call on the same fields meets the same
// overflow, 1e305 / 0.0001. Only the last two flags differ between the calls: the foreign line's
// message speaks of the rate (汇率), the quantity line's of the unit price (单价).
TEST(PzSr2Recalc, RefusalNamesTheField) {
    PzSr2Fields fields{"1e305", "0.0001", "5"};
    QString refused;
    RecalcAuxAmount(PzSr2Changed::Amount, fields, false, false, true, &refused);
    EXPECT_EQ(refused, QStringLiteral("汇率无法算出（除数为0或结果超出范围），汇率保持原值。"));
    RecalcAuxAmount(PzSr2Changed::Amount, fields, false, true, false, &refused);
    EXPECT_EQ(refused, QStringLiteral("单价无法算出（除数为0或结果超出范围），单价保持原值。"));
}

// An entry on the balance's own side is added to the balance and one on the other side is taken
// off. The hint is red only when the outcome is below 0: 5 - 6 = -1 is red, 5 - 5 = 0 is not, and
// -3 + 2 = -1 is red although the entry moves the balance towards 0.
TEST(PzSr2Hint, RedWhenTheBalanceWouldGoNegative) {
    struct Case {
        int kjfx, side;
        double balance, quantity;
        bool red;
    };
    const Case cases[] = {
        {0, 1, 5, 6, true},                        // credit 6 against a debit balance of 5
        {0, 1, 5, 5, false},                       // credit 5: exactly 0
        {0, 0, -3, 2, true},                       // debit 2 on a negative debit balance
        {0, 0, -3, 3, false}, {1, 0, 5, 6, true},  // debit against a credit-side balance
        {1, 1, -2, 1, true},  {1, 1, -2, 2, false},
    };
    // The line is always a quantity line here. Just the two sides and the figures vary, since the
    // colour is all this loop checks.
    for (const Case& c : cases) {
        const PzSr2BalanceHint hint =
            PzSr2MakeBalanceHint(Line("4", "0", c.kjfx, c.side), c.balance, c.quantity);
        EXPECT_EQ(hint.red, c.red) << c.kjfx << c.side << " " << c.balance << " " << c.quantity;
    }
    // The balance is printed with two decimals, and Kjsx 4 makes it a quantity balance.
    EXPECT_EQ(PzSr2MakeBalanceHint(Line("4", "0"), 5, 1).text,
              QStringLiteral("【此前数量余额为：5.00】"));
    // A foreign currency line changes the wording to 外币, and thousands are grouped.
    EXPECT_EQ(PzSr2MakeBalanceHint(Line("1", "1"), 1234.5, 1).text,
              QStringLiteral("【此前外币余额为：1,234.50】"));
    // Two things in one call: Kjsx 4 wins over Fzsx 1, so the text speaks of a quantity, and
    // -0.004 rounds to 0 and must appear without a minus sign.
    EXPECT_EQ(PzSr2MakeBalanceHint(Line("4", "1"), -0.004, 0).text,
              QStringLiteral("【此前数量余额为：0.00】"));
}

// Month 1 is the only case that touches the year: it becomes month 12 of the year before. Blanks
// around the month are tolerated, and the result has no leading zero, so 3 gives "2" and not "02".
TEST(PzSr2Fetch, PreviousPeriodOfJanuaryIsDecemberOfTheYearBefore) {
    EXPECT_EQ(PzSr2PreviousPeriod("2024", "1").year, QStringLiteral("2023"));
    EXPECT_EQ(PzSr2PreviousPeriod("2024", "1").month, QStringLiteral("12"));
    EXPECT_EQ(PzSr2PreviousPeriod("2024", " 1 ").month, QStringLiteral("12"));
    EXPECT_EQ(PzSr2PreviousPeriod("2024", "3").year, QStringLiteral("2024"));
    EXPECT_EQ(PzSr2PreviousPeriod("2024", "3").month, QStringLiteral("2"));
}

// PzSr2LastPrices keeps two separate figures, `dj` for quantity lines and `hl` for foreign
// currency lines. PzSr2SaveFields writes the one that fits the line and PzSr2LastPrice reads it
// back by the same choice, so a rate is never offered as a unit price. Both start at 0.
TEST(PzSr2Save, LastPriceAndRateLiveForTheRun) {
    PzSr2LastPrices last;
    PzSr2Params quantity = Line("4", "0");
    PzSr2Params foreign = Line("1", "1");
    EXPECT_EQ(PzSr2NumberText(PzSr2LastPrice(quantity, last)), QStringLiteral("0"));  // F7 first
    // The price is remembered as rounded on saving, to 4 decimals: 33.33334 becomes 33.3333.
    PzSr2SaveFields(quantity, last, false, {"100", "3", "33.33334"}, "", "", "");
    EXPECT_DOUBLE_EQ(last.dj, 33.3333);
    EXPECT_DOUBLE_EQ(last.hl, 0);
    EXPECT_DOUBLE_EQ(PzSr2LastPrice(quantity, last), 33.3333);
    // A foreign currency line still gets 0, although a unit price has been remembered by now.
    EXPECT_DOUBLE_EQ(PzSr2LastPrice(foreign, last), 0);
    PzSr2SaveFields(foreign, last, false, {"710", "100", "7.1"}, "", "", "");
    EXPECT_DOUBLE_EQ(last.hl, 7.1);
    // Saving the rate 7.1 has left the unit price of the earlier quantity line in place.
    EXPECT_DOUBLE_EQ(last.dj, 33.3333);
}

TEST(PzSr2Save, FieldsIntoParameters) {
    PzSr2Params p = Line("2", "0");
    // Start values that differ from what is saved below. The 7 still found afterwards shows that a
    // text which is no number leaves the old quantity standing instead of setting it to 0.
    p.SL = 7;
    p.DJ = 8;
    p.JE = 9;
    PzSr2LastPrices last;
    PzSr2SaveFields(p, last, true, {"12.345", "x", "1.23456"}, "宏达贸易", "转帐支票", "ZZ0001");
    EXPECT_TRUE(p.Qmth);
    EXPECT_DOUBLE_EQ(p.JE, 12.34);  // half to even
    EXPECT_DOUBLE_EQ(p.SL, 7);      // no number: kept
    EXPECT_DOUBLE_EQ(p.DJ, 1.2346);
    EXPECT_EQ(p.Fzmc2, QStringLiteral("宏达贸易"));
    EXPECT_EQ(p.Qtxx1, QStringLiteral("转帐支票"));
    EXPECT_EQ(p.Qtxx2, QStringLiteral("ZZ0001"));
}

// In these rows the amount panel appears for Kjsx 4 and 14 and whenever Fzsx is 1, the journal
// panel for Kjsx 2. The two are independent: 2 with 1 shows both, 0 with 0 neither. Captions
// follow the amount panel and are empty without it. Where Kjsx 4 and Fzsx 1 meet, the quantity
// wording is used.
TEST(PzSr2Layout, PanelsAndCaptions) {
    struct Case {
        const char* kjsx;
        const char* fzsx;
        bool amount, journal;
        const char* sl;
        const char* qmth;
    };
    const Case cases[] = {
        {"4", "0", true, false, "借方数量", "这是调账处理，允许数量或单价为0"},
        {"14", "0", true, false, "借方数量", "这是调账处理，允许数量或单价为0"},
        {"1", "1", true, false, "借方外币", "这是调汇处理，允许外币或汇率为0"},
        {"4", "1", true, false, "借方数量", "这是调账处理，允许数量或单价为0"},
        {"2", "0", false, true, "", ""},
        {"2", "1", true, true, "借方外币", "这是调汇处理，允许外币或汇率为0"},
        {"0", "0", false, false, "", ""},
    };
    for (const Case& c : cases) {
        const PzSr2Params p = Line(c.kjsx, c.fzsx);
        EXPECT_EQ(PzSr2ShowsAmountPanel(p), c.amount) << c.kjsx << c.fzsx;
        EXPECT_EQ(PzSr2ShowsJournalPanel(p), c.journal) << c.kjsx << c.fzsx;
        EXPECT_EQ(PzSr2CaptionsFor(p).sl, QString::fromUtf8(c.sl)) << c.kjsx << c.fzsx;
        EXPECT_EQ(PzSr2CaptionsFor(p).qmth, QString::fromUtf8(c.qmth)) << c.kjsx << c.fzsx;
    }
    // The entry's side alone changes the first word of the captions, from 借方 to 贷方; the rest still
    // depends on the type of line.
    const PzSr2Captions credit = PzSr2CaptionsFor(Line("4", "0", 0, 1));
    EXPECT_EQ(credit.je, QStringLiteral("贷方金额"));
    EXPECT_EQ(credit.dj, QStringLiteral("贷方单价"));
    EXPECT_EQ(PzSr2CaptionsFor(Line("1", "1", 0, 1)).dj, QStringLiteral("贷方汇率"));
}

// ---- on the shared account set ----

class PzSr2DbTest : public VoucherTest::VoucherFixture {
protected:
    // A credit line on account 1403001 with item 5, the account whose stored quantities the tests
    // below rely on. Year and month are passed as text, as the parameters hold them.
    PzSr2Params Steel(const QString& year, const QString& month) {
        PzSr2Params p = Line("4", "0", 0, 1);
        p.DbName = db_;
        p.Year = year;
        p.Month = month;
        p.Kjdm = QStringLiteral("1403001");
        p.Fzdm1 = QStringLiteral("5");
        return p;
    }
};

// The shipped account-set database holds the month-end balance query: without it, the test
// fails (no balance can be read), never skips.
#define REQUIRE_BALANCE_QUERY()                                                     \
    ASSERT_TRUE(PzSr2BalanceQueryExists(db_))                                       \
        << "the saved query JDY_YM_Kmfz5 (month-end balances) is missing from the " \
           "shipped account-set database: the balance figures cannot be read"

// Reads a credit line into the parameters, changes quantity, price and flag as the dialog would,
// and writes them back. The amount column passed in decides the side: with kColDfJE the values are
// read from and written to the credit columns.
TEST_F(PzSr2DbTest, LineIntoParametersAndBack) {
    SetLine(1, QStringLiteral("1403001"), QString(), QStringLiteral("12300"), 5);
    // The mark and the modified flag are cleared first, so the star and the modified state checked
    // at the end must come from the calls under test.
    doc_.SetCell(kColMark, 1, QString());
    doc_.SetModified(false);
    PzSr2Params p =
        PzSr2ParamsFromLine(doc_, kColDfJE, 1, QStringLiteral("2024"), QStringLiteral("2"));
    // Reading the line also writes to the document: an empty debit amount is now "0".
    EXPECT_EQ(doc_.Cell(kColJfJE, 1), QStringLiteral("0"));  // empty numbers filled first
    EXPECT_EQ(p.DbName, db_);
    EXPECT_EQ(p.Kjdm, QStringLiteral("1403001"));
    EXPECT_EQ(p.Kjsx, QStringLiteral("4"));
    EXPECT_EQ(p.Fzdm1, QStringLiteral("5"));
    EXPECT_EQ(p.Side, 1);
    EXPECT_EQ(p.Kjfx, 0);
    EXPECT_DOUBLE_EQ(p.JE, 12300);
    EXPECT_DOUBLE_EQ(p.SL, 0);
    EXPECT_FALSE(p.Qmth);
    // 3 x 4100 = 12300, so the new values agree with the amount already on the line.
    p.SL = 3;
    p.DJ = 4100;
    p.Qmth = true;
    PzSr2ApplyToLine(doc_, kColDfJE, 1, p);
    EXPECT_EQ(doc_.Cell(kColDfSL, 1), QStringLiteral("3"));
    EXPECT_EQ(doc_.Cell(kColDfDJ, 1), QStringLiteral("4100"));
    EXPECT_EQ(doc_.Cell(kColDfJE, 1), QStringLiteral("12300"));
    // The debit side keeps its 0, as only the columns of the entry's own side receive the values.
    EXPECT_EQ(doc_.Cell(kColJfSL, 1), QStringLiteral("0"));
    // The adjustment flag is stored in the line as "1".
    EXPECT_EQ(doc_.Cell(kColBz, 1), QStringLiteral("1"));
    EXPECT_EQ(doc_.Cell(kColFzdm2, 1), QStringLiteral("0"));
    EXPECT_EQ(doc_.Cell(kColMark, 1), QStringLiteral("*"));
    EXPECT_TRUE(doc_.Modified());
}

// A quantity line and a journal line entered through the dialog's values are saved with their
// quantity, price, counter-party and bill.
TEST_F(PzSr2DbTest, DialogValuesReachPzGL) {
    // Adds the counter-party with ID 12 that the journal line refers to further down.
    ASSERT_TRUE(
        ExecSql(db_, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
                                    "(12, 7, '宏达贸易公司', 0, '012', 'hdmygs', 'dpqa')")));
    // The row went straight into the database, so the document has to read its lookups again
    // before the voucher is entered.
    ASSERT_TRUE(doc_.ReloadLookups());
    StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("5"),
                 QStringLiteral("2"));
    SetLine(1, QStringLiteral("1403001"), QStringLiteral("8200"), QString(), 5);
    PzSr2Params q =
        PzSr2ParamsFromLine(doc_, kColJfJE, 1, QStringLiteral("2024"), QStringLiteral("3"));
    PzSr2Fields f{PzSr2NumberText(q.JE), QStringLiteral("2"), PzSr2NumberText(q.DJ)};
    // The amount of 8200 is already there, so leaving the quantity 2 derives the price: 8200 / 2 =
    // 4100. The last argument is optional and is left out, as no refusal is expected.
    RecalcAuxAmount(PzSr2Changed::Quantity, f, false, true, false);
    PzSr2LastPrices last;
    PzSr2SaveFields(q, last, false, f, q.Fzmc2, q.Qtxx1, q.Qtxx2);
    PzSr2ApplyToLine(doc_, kColJfJE, 1, q);
    SetLine(2, QStringLiteral("1002001"), QString(), QStringLiteral("8200"), 11);
    PzSr2Params j =
        PzSr2ParamsFromLine(doc_, kColDfJE, 2, QStringLiteral("2024"), QStringLiteral("3"));
    // The counter-party's code is set on the parameters directly, because PzSr2SaveFields is given
    // only the name.
    j.Fzdm2 = 12;
    PzSr2SaveFields(
        j, last, false, {QStringLiteral("8200"), QStringLiteral("0"), QStringLiteral("0")},
        QStringLiteral("宏达贸易公司"), QStringLiteral("转帐支票"), QStringLiteral("ZZ0042"));
    PzSr2ApplyToLine(doc_, kColDfJE, 2, j);
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();

    DbQuery rows;
    // Sorted by the line number within the voucher, so the first row is the quantity line and the
    // second the journal line.
    ASSERT_TRUE(
        rows.Open(db_, QStringLiteral("SELECT * FROM pzGL WHERE year = 2024 AND month = 3 AND "
                                      "pzh = 2 ORDER BY XhinPzh")));
    // Stops the test here if a row is missing, before any field is read.
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_DOUBLE_EQ(rows.AsDouble(QStringLiteral("jfSL")), 2);
    EXPECT_DOUBLE_EQ(rows.AsDouble(QStringLiteral("jfDJ")), 4100);
    EXPECT_DOUBLE_EQ(rows.AsDouble(QStringLiteral("jfJE")), 8200);
    rows.Next();
    EXPECT_EQ(rows.AsInt(QStringLiteral("fzdm2")), 12);
    EXPECT_EQ(rows.AsString(QStringLiteral("qtxx1")), QStringLiteral("转帐支票"));
    EXPECT_EQ(rows.AsString(QStringLiteral("qtxx2")), QStringLiteral("ZZ0042"));
    EXPECT_DOUBLE_EQ(rows.AsDouble(QStringLiteral("dfJE")), 8200);
}

TEST_F(PzSr2DbTest, BalanceIsTheMonthEndQuantity) {
    // The macro contains an ASSERT, which leaves the test function at once. It has to come first,
    // before the results below are read.
    REQUIRE_BALANCE_QUERY();
    for (const auto& [year, month] : {std::pair{2024, 2}, std::pair{2023, 6}, std::pair{2023, 4}}) {
        const auto balance = PzSr2ReadBalance(Steel(QString::number(year), QString::number(month)));
        // Must hold before the optional is dereferenced in the next check.
        ASSERT_TRUE(balance.has_value());
        EXPECT_DOUBLE_EQ(
            *balance,
            BalanceTest::Direct(db_, QStringLiteral("1403001"), 5, year, month).quantities[5])
            << year << "-" << month;
    }
    // A fixed figure besides the comparison above, so the two calculations cannot agree on a wrong
    // value unnoticed.
    EXPECT_DOUBLE_EQ(*PzSr2ReadBalance(Steel("2024", "2")), 5.5);
    PzSr2Params none = Steel("2024", "2");
    none.Fzdm1 = QStringLiteral("7");  // an item without rows: a zero balance
    EXPECT_DOUBLE_EQ(*PzSr2ReadBalance(none), 0);
}

// The price is amount / quantity of a month-end balance, rounded to 4 decimals. Key 5 takes the
// month before the one in the parameters, key 6 that month itself. The added ton accounts for 5000
// of December's 41200; without it 9 tons for 36200 would give 4022.2222 instead of 4120, which
// tells the two sources apart.
TEST_F(PzSr2DbTest, PriceFetches) {
    REQUIRE_BALANCE_QUERY();
    // December 2023 gets one more ton that the 2024 opening rows do not know of, so that the
    // previous month of January can only be December of 2023.
    ASSERT_TRUE(ExecSql(
        db_, QStringLiteral(
                 "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                 "fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, zdRen) VALUES "
                 "(2023, 12, 31, 9, 1, 0, '购入', '1403001', 4, 5, 0, 0, 1, 5000, 5000, 0, 0, 0, "
                 "0, '张三')")));
    // Dec 2023: 10 tons for 41200.
    EXPECT_DOUBLE_EQ(*PzSr2FetchPrice(Steel("2024", "1"), 5), 4120);
    // F6 at the end of February 2024: 5.5 tons for 21850.
    EXPECT_DOUBLE_EQ(*PzSr2FetchPrice(Steel("2024", "2"), 6), 3972.7273);
    // F5 in March: February's.
    EXPECT_DOUBLE_EQ(*PzSr2FetchPrice(Steel("2024", "3"), 5), 3972.7273);
    // No row, or a zero quantity: nothing.
    PzSr2Params none = Steel("2024", "2");
    none.Fzdm1 = QStringLiteral("7");
    EXPECT_FALSE(PzSr2FetchPrice(none, 6).has_value());
    // An account without quantities: the fetch must return no value rather than divide by 0.
    PzSr2Params cash = Steel("2024", "2");
    cash.Kjdm = QStringLiteral("1001");
    cash.Fzdm1 = QStringLiteral("0");
    EXPECT_FALSE(PzSr2FetchPrice(cash, 6).has_value());
}

// Unlike an item without rows, which reads as a balance of 0, a database that cannot be read
// yields no value at all, and the reason is put into the error text.
TEST_F(PzSr2DbTest, MissingQueryFetchesNothing) {
    PzSr2Params p = Steel("2024", "2");
    p.DbName = scratch_.Path(QStringLiteral("absent.mdb"));
    QString error;
    EXPECT_FALSE(PzSr2FetchPrice(p, 6, &error).has_value());
    EXPECT_FALSE(PzSr2ReadBalance(p, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
