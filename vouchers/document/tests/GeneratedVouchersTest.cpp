// The generated vouchers: the month's depreciation from the fixed-asset cards and the exchange
// gain or loss from the foreign balances and wbGL2, their exact cells, the cases without any
// line, and the save of both through the voucher document into the detail ledger.

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"
#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::VoucherFixture;

// Cells 1 .. 24 of a line joined by "|".
QString Cells(const VoucherLine& line) {
    // Counting from 1 leaves out cell 0, so positions in the expected strings match the column
    // constants: the first text is cell 1 and the last is cell kVoucherColCount - 1.
    QStringList cells;
    for (int c = 1; c < kVoucherColCount; ++c) {
        cells << line[c];
    }
    return cells.join(u'|');
}

// Adds to the voucher fixture a private copy of cwSys.mdb and helpers that seed tables directly by
// SQL. Cards and opening balances go into db_ and exchange rates into sys_. A test seeds first,
// then calls the generator, which returns lines without touching the document; the save tests then
// put those lines into doc_ and read the ledger back.
class GeneratedVoucherTest : public VoucherFixture {
protected:
    // The base SetUp has to run first, since the copy is placed in the fixture's scratch folder. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        VoucherFixture::SetUp();
        sys_ = scratch_.Path(QStringLiteral("cwSys.mdb"));
        ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")), sys_));
        // A copied file can take over a read-only state from the shipped one, and the rates are
        // written into this copy.
        QFile::setPermissions(sys_, QFile::ReadOwner | QFile::WriteOwner);
    }

    // ASSERT_TRUE returns from this helper, not from the calling test: a failed statement is
    // reported and the test goes on with the data it has.
    void Exec(const QString& sql, const QVariantList& params = {}) {
        QString error;
        ASSERT_TRUE(ExecSql(db_, sql, params, &error)) << error.toStdString();
    }

    // A card of kind 13 charged to `kjdm`, depreciated from (y1, m1) to (y2, m2) at `perUnit`,
    // with its 2026 opening cost (quantity `sl`) and accumulated depreciation.
    void Card(int id, const QString& mc, double perUnit, double sl, double cost, double ljzj,
              int y1 = 2026, int m1 = 1, int y2 = 2026, int m2 = 12,
              const QString& kjdm = QStringLiteral("6602001")) {
        // The values are bound by position, so the list must keep the order of the question marks.
        // f_fzdm1 is fixed at 0, which leaves the charge without an item; a test that needs one
        // updates the card afterwards.
        Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb, flMC, f_y1, f_m1, "
                            "f_y2, f_m2, f_per_per, f_kjdm, f_fzdm1) "
                            "VALUES (?, 13, ?, 0, '', 'k', 'k', '', ?, ?, ?, ?, ?, ?, 0)"),
             {id, mc, y1, m1, y2, m2, perUnit, kjdm});
        // The opening row of the cost account 1601 for this card. With no movements, the year's
        // opening figures and the current ones are equal, so cost and quantity are each bound
        // twice.
        Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                            "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                            "VALUES (2026, 1, '1601', ?, 14, 0, ?, 0, 0, ?, ?, 0, 0, ?)"),
             {id, cost, cost, sl, sl});
        // A card without accumulated depreciation gets no 1602 row at all, not a row of zeros.
        // With one, the net value is cost minus ljzj, for example 1000 - 990 = 10.
        if (ljzj != 0) {
            Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                                "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                                "VALUES (2026, 1, '1602', ?, 13, 0, ?, 0, 0, ?, 0, 0, 0, 0)"),
                 {id, ljzj, ljzj});
        }
    }

    // A foreign balance at the start of 2026: `sl` of the currency, `je` in local money.
    void ForeignOpening(const QString& kjdm, int kjsx, int item, double sl, double je) {
        // The bound list has the item before kjsx, the reverse of the parameter order, because it
        // follows the columns fzdm1, kjsx. Both are ints, so swapping them would compile and seed
        // a wrong balance.
        Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                            "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                            "VALUES (2026, 1, ?, ?, ?, 1, ?, 0, 0, ?, ?, 0, 0, ?)"),
             {kjdm, item, kjsx, je, je, sl, sl});
    }

    // The month is part of a column name, which cannot be bound as a parameter, so it is put into
    // the SQL text: month 5 writes m5. Each call inserts a new row, so a second call for the same
    // currency would add a duplicate instead of filling another month. The row has year 0, and the
    // 2026 vouchers below still find its rate.
    void Rate(const QString& mc, int month, double rate) {
        QString error;
        ASSERT_TRUE(ExecSql(
            sys_, QStringLiteral("INSERT INTO wbGL2 (mc, year, m%1) VALUES (?, 0, ?)").arg(month),
            {mc, rate}, &error))
            << error.toStdString();
    }

    // The detail-ledger voucher rows of `kjdm` in 2026 as "zy|debit|credit".
    QStringList LedgerRows(const QString& kjdm) {
        // The query takes the account code twice and then the year. The open is checked with
        // EXPECT because ASSERT can't be used in a function that returns a value. The order by
        // month, number and credit makes the returned list comparable as a whole.
        DbQuery q;
        QStringList out;
        EXPECT_TRUE(
            q.Open(db_,
                   QStringLiteral("select * from ZbmxA13 where flag = 3 order by month, pzh, "
                                  "dfJE"),
                   {kjdm, kjdm, 2026}))
            << q.ErrorText().toStdString();
        // NumberCellText writes zero as "0" here, while the generated lines hold "0.00" on some
        // empty sides, so ledger texts and cell texts can't be compared directly.
        for (q.First(); !q.Eof(); q.Next()) {
            out << q.AsString(QStringLiteral("zy")) + u'|' +
                       NumberCellText(q.AsDouble(QStringLiteral("jfJE"))) + u'|' +
                       NumberCellText(q.AsDouble(QStringLiteral("dfJE")));
        }
        return out;
    }

    // Path of this test's own copy of cwSys.mdb, which may be changed freely; the shipped file is
    // just the source of the copy.
    QString sys_;
};

// ---- depreciation ----

TEST_F(GeneratedVoucherTest, TwoCardsOfOneThirdGiveTwoCreditsAndOneBalancedDebit) {
    // Each card's charge is 33.333 × 1, rounded to 33.33 on its own credit line, so the credits
    // come to 66.66.
    Card(40, QStringLiteral("甲机"), 33.333, 1, 1000, 0);
    Card(41, QStringLiteral("乙机"), 33.333, 1, 1000, 0);
    const ZjResult r = GenerateDepreciationLines(db_, QStringLiteral("2026"), QStringLiteral("3"));
    ASSERT_EQ(r.outcome, ZjOutcome::Lines) << r.error.toStdString();
    ASSERT_EQ(r.lines.size(), 3u);
    // The debit is 66.66, the sum of the rounded credits, not 66.67, which rounding 66.666 would
    // give. With one expense account, its debit is also the last one and takes the balance. Debits
    // stand before credits in the result.
    EXPECT_EQ(
        Cells(r.lines[0]),
        QStringLiteral(
            "自动计提折旧|管理费用  折旧费||66.66|0.00|6602001|0|0|0|0|0|0|0|0|0|0|||*||0|0|5|0"));
    // Cells 7 and 8 carry the card's kind 13 and its ID, which tie the credit to one card; this is
    // why two cards on the same account give two lines.
    EXPECT_EQ(
        Cells(r.lines[1]),
        QStringLiteral(
            "自动计提折旧|累计折旧|甲机|0.00|33.33|1602|13|40|0|0|0|0|0|0|0|0|||*||13|0|0|1"));
    EXPECT_EQ(
        Cells(r.lines[2]),
        QStringLiteral(
            "自动计提折旧|累计折旧|乙机|0.00|33.33|1602|13|41|0|0|0|0|0|0|0|0|||*||13|0|0|1"));
}

TEST_F(GeneratedVoucherTest, ChargesAndPeriods) {
    // One card and the month asked for. The dates are the first and last month of its
    // depreciation, and the expected credit is compared as cell text, not as a number.
    struct Case {
        const char* what;
        int y1, m1, y2, m2;
        double perUnit, sl, cost, ljzj;
        const char* month;
        const char* credit;  // nullptr: not depreciated
    };
    // The charge is perUnit × sl, capped at the net value: 25 × 2 gives 50, but a net value of
    // 1000 - 990 gives 10 instead of 25. Both end months count: a period ending or starting in
    // month 3 is charged in March, while one starting in month 4 or ending in month 2 is not.
    const Case cases[] = {
        {"net value 10 below a charge of 25", 2026, 1, 2026, 12, 25, 1, 1000, 990, "3", "10"},
        {"the period ends in the month", 2025, 1, 2026, 3, 25, 2, 1000, 0, "3", "50"},
        {"the period starts in the month", 2026, 3, 2027, 3, 25, 1, 1000, 0, "3", "25"},
        {"the period starts the month after", 2026, 4, 2027, 3, 25, 1, 1000, 0, "3", nullptr},
        {"the period ended the month before", 2025, 1, 2026, 2, 25, 1, 1000, 0, "3", nullptr},
        {"fully depreciated", 2026, 1, 2026, 12, 25, 1, 1000, 1000, "3", nullptr},
        {"a month written 03", 2026, 3, 2026, 3, 25, 1, 1000, 0, "03", "25"},
    };
    int id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's card and balances must go first. A leftover card that is still due
        // would add its own credit line and break the count of two lines.
        Exec(QStringLiteral("DELETE FROM fzkmGL WHERE bh = 13"));
        Exec(QStringLiteral("DELETE FROM yeGL WHERE year = 2026"));
        Card(++id, QStringLiteral("设备"), c.perUnit, c.sl, c.cost, c.ljzj, c.y1, c.m1, c.y2, c.m2);
        const ZjResult r =
            GenerateDepreciationLines(db_, QStringLiteral("2026"), QString::fromLatin1(c.month));
        // No charge is an outcome of its own with an empty list, not a voucher with zero amounts.
        if (!c.credit) {
            EXPECT_EQ(r.outcome, ZjOutcome::NothingToDepreciate);
            EXPECT_TRUE(r.lines.empty());
            continue;
        }
        ASSERT_EQ(r.outcome, ZjOutcome::Lines) << r.error.toStdString();
        ASSERT_EQ(r.lines.size(), 2u);
        // One card gives one debit at index 0 and one credit at index 1, and both must show the
        // same capped or multiplied amount.
        EXPECT_EQ(r.lines[1][kColDfJE], QString::fromLatin1(c.credit));
        EXPECT_EQ(r.lines[0][kColJfJE], QString::fromLatin1(c.credit));
    }
}

TEST_F(GeneratedVoucherTest, TheLastDebitTakesTheRoundingOfTheOthers) {
    // Three cards on two expense accounts; the credits sum to the cent and so do the debits.
    Card(40, QStringLiteral("甲机"), 10.005, 1, 1000, 0);
    Card(41, QStringLiteral("乙机"), 10.005, 1, 1000, 0, 2026, 1, 2026, 12,
         QStringLiteral("6602002"));
    // 0.3333 × 3 = 0.9999, which becomes 1.00 on the credit line. This card shares 6602001 with
    // the first one, so three cards give two debits and three credits, five lines in all. The
    // 10.005 charges lie on a half cent; the test fixes the balance, not the single amounts.
    Card(42, QStringLiteral("丙机"), 0.3333, 3, 1000, 0);
    const ZjResult r = GenerateDepreciationLines(db_, QStringLiteral("2026"), QStringLiteral("3"));
    ASSERT_EQ(r.outcome, ZjOutcome::Lines);
    ASSERT_EQ(r.lines.size(), 5u);
    double debit = 0;
    double credit = 0;
    for (const VoucherLine& line : r.lines) {
        debit += CellNumber(line[kColJfJE]);
        credit += CellNumber(line[kColDfJE]);
    }
    // The totals are added up in double, where cent amounts pick up binary error, so an exact ==
    // could fail on a voucher that balances.
    EXPECT_TRUE(AmountsBalance(debit, credit));
    EXPECT_EQ(r.lines[0][kColKjdm], QStringLiteral("6602001"));
    EXPECT_EQ(r.lines[1][kColKjdm], QStringLiteral("6602002"));
}

TEST_F(GeneratedVoucherTest, EachExpenseAccountIsChargedItsRoundedSumOfUnroundedCharges) {
    // Two cards of 33.3333 on 6602001 and one of 10 on 6602002 (部门) with an item: the
    // credits are the cards' rounded charges (76.66), 6602001 is debited round(66.6666) = 66.67,
    // and the last debit takes what balances the voucher, 9.99.
    Card(40, QStringLiteral("甲机"), 33.3333, 1, 1000, 0);
    Card(41, QStringLiteral("乙机"), 33.3333, 1, 1000, 0);
    Card(42, QStringLiteral("丙机"), 10, 1, 1000, 0, 2026, 1, 2026, 12, QStringLiteral("6602002"));
    Exec(
        QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb) "
                       "VALUES (43, 6, '设备部', 1, 'sbb', 'ywu')"));
    // Card stores 0 in f_fzdm1, so the item can be set only after card 42 exists.
    Exec(QStringLiteral("UPDATE fzkmGL SET f_fzdm1 = 43 WHERE ID = 42"));
    const ZjResult r = GenerateDepreciationLines(db_, QStringLiteral("2026"), QStringLiteral("3"));
    ASSERT_EQ(r.outcome, ZjOutcome::Lines) << r.error.toStdString();
    QStringList cells;
    for (const VoucherLine& line : r.lines) {
        cells << Cells(line);
    }
    // The full list is compared, so the order counts too: debits by account, then the credits for
    // cards 42, 40 and 41, which is not the order of their IDs. Amounts are not padded (10, not
    // 10.00), though the empty side is written 0.00.
    EXPECT_EQ(
        cells,
        (QStringList{
            QStringLiteral("自动计提折旧|管理费用  "
                           "折旧费||66.67|0.00|6602001|0|0|0|0|0|0|0|0|0|0|||*||0|0|5|0"),
            // The item's name, id and attribute on the debit line.
            QStringLiteral(
                "自动计提折旧|管理费用  办公费|设备部|9.99|0.00|6602002|6|43|1|0|0|0|0|0|0|"
                "0|||*||6|1|5|0"),
            QStringLiteral(
                "自动计提折旧|累计折旧|丙机|0.00|10|1602|13|42|0|0|0|0|0|0|0|0|||*||13|0|0|1"),
            QStringLiteral(
                "自动计提折旧|累计折旧|甲机|0.00|33.33|1602|13|40|0|0|0|0|0|0|0|0|||*||13|0|0|1"),
            QStringLiteral(
                "自动计提折旧|累计折旧|乙机|0.00|33.33|1602|13|41|0|0|0|0|0|0|0|0|||*||13|0|0|1"),
        }));
}

TEST_F(GeneratedVoucherTest, WithoutAnAccumulatedDepreciationAccountNothingIsGenerated) {
    Card(40, QStringLiteral("甲机"), 25, 1, 1000, 0);
    // Takes attribute 13 away from every account that has it. The card itself is still due, so the
    // outcome must name the lacking account and not report that there is nothing to depreciate.
    Exec(QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE sx = 13"));
    const ZjResult r = GenerateDepreciationLines(db_, QStringLiteral("2026"), QStringLiteral("3"));
    EXPECT_EQ(r.outcome, ZjOutcome::NoDepreciationAccount);
    EXPECT_TRUE(r.lines.empty());
    // The memo is a list of lines; index 3 is its fourth, and its leading full-width space is part
    // of the expected text.
    EXPECT_EQ(ZjNoAccountMemo().at(3),
              QStringLiteral(
                  "　会计科目设置不符合要求（如：没有对[累计折旧]科目设置[固定资产(折旧)属性]）"));
}

TEST_F(GeneratedVoucherTest, TheLowestCodeOfAttribute13IsTheCreditAccount) {
    // A second account with attribute 13 besides 1602, so the generator has to choose between two.
    Exec(
        QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) "
                       "VALUES ('1603', '减值准备', 'jzzb', 'x', 1, 1, 0, 1, 13, 0, 0)"));
    Card(40, QStringLiteral("甲机"), 25, 1, 1000, 0);
    const ZjResult r = GenerateDepreciationLines(db_, QStringLiteral("2026"), QStringLiteral("3"));
    ASSERT_EQ(r.outcome, ZjOutcome::Lines);
    // Credits come after the debits, so the last line is the card's credit.
    EXPECT_EQ(r.lines.back()[kColKjdm], QStringLiteral("1602"));
}

TEST_F(GeneratedVoucherTest, TheDepreciationVoucherSavesAndReachesTheLedger) {
    Card(40, QStringLiteral("甲机"), 33.333, 1, 1000, 0);
    Card(41, QStringLiteral("乙机"), 33.333, 1, 1000, 0);
    // The voucher has to be started before the generated lines are put in; the mode check below
    // makes sure it is a new one.
    StartVoucher(QStringLiteral("2026"), QStringLiteral("3"), QStringLiteral("31"),
                 QStringLiteral("1"));
    ASSERT_EQ(doc_.Mode(), VoucherMode::Add);
    const ZjResult r = GenerateDepreciationLines(db_, QStringLiteral("2026"), QStringLiteral("3"));
    ASSERT_EQ(r.outcome, ZjOutcome::Lines);
    // From here the lines belong to the document: two credits and one debit, and the voucher
    // counts as modified although nothing was typed.
    PutGeneratedLines(doc_, r.lines);
    EXPECT_EQ(doc_.LineCount(), 3);
    EXPECT_TRUE(doc_.Modified());
    // The voucher's month is not the bookkeeping month: saved all the same.
    messages_.QueueAnswer(MsgAnswer::Yes);
    // Save asks its question while it runs, so the answer has to be in the queue beforehand. On
    // failure the texts shown to the operator are printed as the reason.
    ASSERT_TRUE(doc_.Save()) << messages_.Texts().join(u'\n').toStdString();
    EXPECT_EQ(LedgerRows(QStringLiteral("6602001")),
              QStringList{QStringLiteral("自动计提折旧|66.66|0")});
    // The detail ledger shows a voucher's lines of one account and summary as one row.
    EXPECT_EQ(LedgerRows(QStringLiteral("1602")),
              QStringList{QStringLiteral("自动计提折旧|0|66.66")});
    // The cards' accumulated depreciation now counts the month.
    EXPECT_EQ(GetSqlRecordCount(db_, QStringLiteral("select * from gdzc_pcb where ljzjJE = 33.33"),
                                {2026, 3, 0}),
              2);
}

// ---- exchange gain or loss ----

TEST_F(GeneratedVoucherTest, TheWorkedExample) {
    // 1000 at the new rate 6.85 is worth 6850 against 6800 booked, so the difference is a gain of
    // 50.
    ForeignOpening(QStringLiteral("1002002001"), 1, 4, 1000, 6800);
    Rate(QStringLiteral("USD"), 5, 6.85);
    // The month may come with or without a leading zero; both spellings must reach the same rate
    // column and give identical lines.
    for (const char* month : {"5", "05"}) {
        SCOPED_TRACE(month);
        const HdsyResult r =
            GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QString::fromLatin1(month),
                                  QStringLiteral("6602001"), {QStringLiteral("1002002001")});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.lines.size(), 2u);
        // The gain raises the bank account on its debit side, and the line keeps the item it
        // belongs to, ID 4.
        EXPECT_EQ(Cells(r.lines[0]),
                  QStringLiteral("期末自动调汇|中国银行美元户|中行美元账户|50|0|1002002001|1|4|1|0|"
                                 "0|0|0.0|0.0|0.0|0.0|1||*||1|1|0|0"));
        // The balancing line stays on the debit side with a minus sign instead of moving to the
        // credit: debits are 50 - 50 = 0 and credits are 0, so the voucher balances.
        EXPECT_EQ(
            Cells(r.lines[1]),
            QStringLiteral(
                "期末自动调汇|折旧费||-50|0.00|6602001|0|0|0|0|0|0|0.0|0.0|0.0|0.0|||*||0|0|5|0"));
    }
}

TEST_F(GeneratedVoucherTest, ACreditSidePayableRisingGivesACreditAndAPositiveBalancingDebit) {
    Exec(
        QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, wbMC, xh, py, wb, flMC) "
                       "VALUES (30, 1, '欧洲供应商', 1, 'EUR', '030', 'ozgys', 'x', '')"));
    // 1000 × 8 = 8000 against 7800 booked: the debt has grown by 200 in local money.
    ForeignOpening(QStringLiteral("2202"), 1, 30, 1000, 7800);
    Rate(QStringLiteral("EUR"), 6, 8);
    const HdsyResult r =
        GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QStringLiteral("6"),
                              QStringLiteral("6602001"), {QStringLiteral("2202")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.lines.size(), 2u);
    // For an account on the credit side the rise is written as a credit of 200, not as a negative
    // debit. The balancing line is again a debit, this time a positive 200, because the rise of a
    // debt is a loss.
    EXPECT_EQ(r.lines[0][kColJfJE], QStringLiteral("0"));
    EXPECT_EQ(r.lines[0][kColDfJE], QStringLiteral("200"));
    EXPECT_EQ(r.lines[0][kColKmFx], QStringLiteral("1"));
    EXPECT_EQ(r.lines[1][kColJfJE], QStringLiteral("200"));
}

TEST_F(GeneratedVoucherTest, NoDifferenceNoRateAndUntickedAccounts) {
    ForeignOpening(QStringLiteral("1002002001"), 1, 4, 1000, 6800);
    // 1000 × 6.8 = 6800 is exactly the booked amount, so the difference is 0.
    Rate(QStringLiteral("USD"), 5, 6.8);
    // At the booked rate: no line.
    HdsyResult r = GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QStringLiteral("5"),
                                         QStringLiteral("6602001"), {QStringLiteral("1002002001")});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.lines.empty());
    // An empty line list alone doesn't tell a zero difference from a missing rate; this list does,
    // and here it must be empty.
    EXPECT_TRUE(r.currenciesWithoutRate.isEmpty());
    // The account not ticked: no line.
    r = GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QStringLiteral("5"),
                              QStringLiteral("6602001"), {QStringLiteral("2202")});
    EXPECT_TRUE(r.lines.empty());
    // No rate for June: the balance is not revalued to zero, the currency is named.
    r = GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QStringLiteral("6"),
                              QStringLiteral("6602001"), {QStringLiteral("1002002001")});
    // A missing rate is not an error: the call succeeds and names the currency. Taking the empty
    // rate as 0 would have written off the whole 6800.
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.currenciesWithoutRate, QStringList{QStringLiteral("USD")});
}

TEST_F(GeneratedVoucherTest, NoDifferenceLeavesTheGridAsItWas) {
    ForeignOpening(QStringLiteral("1002002001"), 1, 4, 1000, 6800);
    Rate(QStringLiteral("USD"), 5, 6.8);
    StartVoucher(QStringLiteral("2026"), QStringLiteral("5"), QStringLiteral("31"),
                 QStringLiteral("1"));
    // A line typed by the operator before the generation, which has to survive it.
    SetLine(1, QStringLiteral("1001"), QStringLiteral("5"), QString());
    const HdsyResult r =
        GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QStringLiteral("5"),
                              QStringLiteral("6602001"), {QStringLiteral("1002002001")});
    ASSERT_TRUE(r.lines.empty());
    EXPECT_EQ(kHdsyNoDifference, QStringLiteral("没有汇兑差，故本次没有生成汇兑损益凭证。"));
    // Generating just returns lines and is given no document, so the grid changes only when
    // PutGeneratedLines is called. With an empty result that call is left out and the typed line
    // stays.
    EXPECT_EQ(doc_.LineCount(), 1);
    EXPECT_EQ(doc_.Cell(kColKjdm, 1), QStringLiteral("1001"));
}

TEST_F(GeneratedVoucherTest, TheExchangeVoucherSavesAndReachesTheLedger) {
    ForeignOpening(QStringLiteral("1002002001"), 1, 4, 1000, 6800);
    Rate(QStringLiteral("USD"), 5, 6.85);
    StartVoucher(QStringLiteral("2026"), QStringLiteral("5"), QStringLiteral("31"),
                 QStringLiteral("1"));
    const HdsyResult r =
        GenerateExchangeLines(db_, sys_, QStringLiteral("2026"), QStringLiteral("5"),
                              QStringLiteral("6602001"), {QStringLiteral("1002002001")});
    // The count is asserted before the lines go into the document, so a failed generation stops
    // the test here rather than at the save.
    ASSERT_EQ(r.lines.size(), 2u);
    PutGeneratedLines(doc_, r.lines);
    // The voucher's month is not the bookkeeping month: saved all the same.
    messages_.QueueAnswer(MsgAnswer::Yes);
    ASSERT_TRUE(doc_.Save()) << messages_.Texts().join(u'\n').toStdString();
    EXPECT_EQ(LedgerRows(QStringLiteral("1002002001")),
              QStringList{QStringLiteral("期末自动调汇|50|0")});
    // The negative debit reaches the ledger as it was generated; neither the save nor the ledger
    // query turns it into a credit of 50.
    EXPECT_EQ(LedgerRows(QStringLiteral("6602001")),
              QStringList{QStringLiteral("期末自动调汇|-50|0")});
}

TEST_F(GeneratedVoucherTest, AccountChoicesAndRates) {
    // Step 1: the lists, and the choice kept in dj.
    HdsyAccounts accounts;
    QString error;
    // The choices are written to the database and read back by the next call, so the checks below
    // see what was stored, not what was passed in.
    ASSERT_TRUE(SaveHdsyChoices(db_, QStringLiteral("6602001"),
                                {QStringLiteral("1002002001"), QStringLiteral("2202")}, &error))
        << error.toStdString();
    ASSERT_TRUE(LoadHdsyAccounts(db_, &accounts, &error));
    EXPECT_EQ(accounts.gainCode, QStringLiteral("6602001"));
    EXPECT_EQ(accounts.tickedCodes,
              (QStringList{QStringLiteral("1002002001"), QStringLiteral("2202")}));
    EXPECT_TRUE(accounts.revalueEntries.contains(
        QStringLiteral("1002002001          【户头】中国银行美元户")));
    // No entry offered for the gain or loss may contain 1601, the fixed-asset cost account.
    EXPECT_FALSE(accounts.gainEntries.filter(QStringLiteral("1601")).size());
    EXPECT_EQ(HdsyEntryCode(accounts.revalueEntries.first()).size() <= 20, true);
    // A save replaces the whole choice: 1002002001 is not in the new list and loses its tick, and
    // the gain account moves to 6602002.
    ASSERT_TRUE(SaveHdsyChoices(db_, QStringLiteral("6602002"), {QStringLiteral("2202")}, &error));
    ASSERT_TRUE(LoadHdsyAccounts(db_, &accounts, &error));
    EXPECT_EQ(accounts.gainCode, QStringLiteral("6602002"));
    EXPECT_EQ(accounts.tickedCodes, QStringList{QStringLiteral("2202")});

    // Step 2: the set's currencies are added once; "USD " is a currency of its own.
    Exec(
        QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, wbMC, xh, py, wb, flMC) "
                       "VALUES (31, 1, '二号户', 1, 'USD ', '031', 'e', 'x', '')"));
    std::vector<RateRow> rows;
    ASSERT_TRUE(LoadRateRows(sys_, db_, &rows, &error)) << error.toStdString();
    // Loading also adds the set's currencies to wbGL2, so the second call checks that they are not
    // added again. It also has to replace the contents of rows: two rows are expected after two
    // loads, not four.
    ASSERT_TRUE(LoadRateRows(sys_, db_, &rows, &error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mc, QStringLiteral("USD"));
    EXPECT_EQ(rows[1].mc, QStringLiteral("USD "));
    // The months are indexed from 0, so m[4] is May. A currency that was just added has no rate,
    // which shows as an empty text and not as 0.
    EXPECT_EQ(RateCellText(rows[0].m[4]), QString());

    // Saving: a blank cell keeps the stored rate; a text that is no number saves nothing.
    RateEdit edit{QStringLiteral("USD"), {}};
    edit.cells[4] = QStringLiteral("6.85");
    ASSERT_TRUE(SaveRates(sys_, {edit}, &error)) << error.toStdString();
    // May is blanked and June filled in the same edit; the later check finds May still at 6.85, so
    // clearing a cell doesn't delete a stored rate.
    edit.cells[4].clear();
    edit.cells[5] = QStringLiteral("6.9");
    ASSERT_TRUE(SaveRates(sys_, {edit}, &error));
    RateEdit bad{QStringLiteral("USD "), {}};
    bad.cells[0] = QStringLiteral("-");
    edit.cells[5] = QStringLiteral("7.0");
    // The valid edit comes first and would change June to 7.0. Since the second one fails, neither
    // may be stored, and June is still 6.9 when the rows are loaded again.
    EXPECT_FALSE(SaveRates(sys_, {edit, bad}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(LoadRateRows(sys_, db_, &rows, &error));
    EXPECT_EQ(RateCellText(rows[0].m[4]), QStringLiteral("6.85"));
    EXPECT_EQ(RateCellText(rows[0].m[5]), QStringLiteral("6.9"));

    // The trailing space is part of the key: deleting "USD " must leave the row of "USD", the one
    // record counted next.
    ASSERT_TRUE(DeleteRateCurrency(sys_, QStringLiteral("USD "), &error));
    EXPECT_EQ(GetSqlRecordCount(sys_, QStringLiteral("select * from wbGL2")), 1);

    // A leading zero or space is accepted, and the result is the column name without padding. A
    // month outside the year gives an empty name, so a caller has to check for that before
    // building SQL with it.
    EXPECT_EQ(RateColumn(QStringLiteral("05")), QStringLiteral("m5"));
    EXPECT_EQ(RateColumn(QStringLiteral(" 5")), QStringLiteral("m5"));
    EXPECT_EQ(RateColumn(QStringLiteral("12")), QStringLiteral("m12"));
    EXPECT_EQ(RateColumn(QStringLiteral("13")), QString());
}

}  // namespace
