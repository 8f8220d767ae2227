// The voucher checks on the clean shared set (checked 2024, months 1 to 3; bookkeeping month
// 2024.03) with faults planted: the lines each finding writes, the repairs read back, and the
// nineteen steps of the bar whatever ran.

#include "vouchers/check/VoucherChecks.h"

#include <algorithm>
#include <vector>

#include "tests/support/MonthSumsCheck.h"
#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

// fromUtf16 is given no length here, so it reads up to the terminating zero and the text must hold
// no zero inside. Expected report lines are compared character by character, including the
// full-width blanks they begin with.
QString L(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Expected as the first line of a CheckPzGL report, ahead of the findings. Faults planted in
// months 1 and 2 leave 2024.3 #1 the latest voucher. Where a repair moves a voucher to 2024.3 #2
// the line still says #1, and it stands before the line that tells of the move.
const QString kLatest = L(u"　本账套中年、月、凭证号最大的凭证是: 2024.3 #1");

// Copies the lines of voucher `from` of 2024.`month` as voucher `to`.
QString CopyVoucher(int month, int from, int to) {
    // ID is left out of the column list, so the copied lines get record numbers of their own, and
    // ORDER BY ID hands these out in the order of the original lines. The placeholders are filled
    // lowest number first: month into %1, from into %2, to into %3, although %3 comes first in the
    // text.
    return QStringLiteral(
               "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
               "fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto) SELECT year, month, day, "
               "%3, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, "
               "dfDJ, "
               "dfJE, IsAuto FROM pzGL WHERE year = 2024 AND month = %1 AND pzh = %2 ORDER BY ID")
        .arg(month)
        .arg(from)
        .arg(to);
}

// A voucher of 2024.2 numbered `pzh` with `debits` accounts on the debit side and `credits` on
// the credit side, 10.00 each way.
QString SeveralAccounts(int pzh, int debits, int credits) {
    // The two tables bound the arguments: the loops below index them unchecked, so debits and
    // credits may be 2 at most.
    const char* const debitCodes[] = {"1001", "2221001001"};
    const char* const creditCodes[] = {"4001", "2202"};
    QStringList rows;
    for (int i = 0; i < debits; ++i) {
        rows << QStringLiteral("(2024, 2, 1, %1, %2, 0, '多借多贷', '%3', 0, 0, %4, 0)")
                    .arg(pzh)
                    .arg(i + 1)
                    .arg(QLatin1String(debitCodes[i]))
                    .arg(10.0 / debits);
    }
    for (int i = 0; i < credits; ++i) {
        // Of the four codes only 2202 is given an attribute (1) and an item (3). Without them its
        // line would disagree with the chart, and the attribute listing would turn up in reports
        // that are expected to hold nothing but the several-accounts finding.
        const bool payable = i == 1;
        rows << QStringLiteral("(2024, 2, 1, %1, %2, 0, '多借多贷', '%3', %4, %5, 0, %6)")
                    .arg(pzh)
                    .arg(debits + i + 1)
                    .arg(QLatin1String(creditCodes[i]))
                    .arg(payable ? 1 : 0)
                    .arg(payable ? 3 : 0)
                    .arg(10.0 / credits);
    }
    // The whole voucher goes in by one statement, so it can stand as a single entry in a case's
    // list of SQL.
    return QStringLiteral(
               "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
               "kjsx, fzdm1, jfJE, dfJE) VALUES ") +
           rows.join(u',');
}

// Adds nothing to the fixture; the name only groups the tests. The tests share the fixture's
// state: written gathers the report lines and steps counts the moves of the bar. A test that runs
// a check twice on one set therefore has to empty written itself before the second run, and set
// steps to 0 if it looks at them.
class VoucherChecksTest : public Fixture {};

}  // namespace

// Two ends of the range: books without a fault and books without a voucher. Both must move the bar
// 19 times, since the number of steps may not depend on what the check finds.
TEST_F(VoucherChecksTest, CleanBooksGiveTheLatestVoucherOnly) {
    EXPECT_EQ(Lines(CheckPzGL), QStringList{kLatest});
    EXPECT_EQ(steps, 19);
    RemakeSet();
    Exec(QStringLiteral("DELETE FROM pzGL"));
    // With pzGL empty there is no latest voucher to name, so even that line is left out and the
    // report is empty.
    EXPECT_EQ(Lines(CheckPzGL), QStringList());
    EXPECT_EQ(steps, 19);
}

// A case plants its fault in a newly made set and states the whole report. A fault must therefore
// be planted so that it brings no second finding with it: where a credit amount is changed to test
// the price, the debit amount is changed too, or the voucher would also be reported as unbalanced.
TEST_F(VoucherChecksTest, EachFindingAlone) {
    struct Case {
        const char* name;
        // Run in the order given; a later statement may build on an earlier one, as CopyVoucher(1,
        // 2, 3) needs the voucher that has just been numbered 2.
        QStringList sql;
        QStringList findings;  // after the latest voucher
    };
    // The closing lines shared by the two listings of wrong balances. The balances concerned are
    // those at the start of 2024, so the user is sent to last year's vouchers instead of being
    // offered the choice that the listings of wrong voucher lines end with.
    const QStringList lastYear{L(u"　问题出在上个年度，应对上年凭证做此项检查，并根据提示修改，"),
                               L(u"　然后重做上年12月份的期末处理。"), QString()};
    // The price check compares amount ÷ quantity with the price, not the amounts. With 4 × 2.5, an
    // amount of 10.04 gives 2.51, which is 0.01 off and passes; 10.06 gives 2.515, which is 0.015
    // off and is reported. Gaps in the numbers are counted from 0: vouchers 2, 3, 5 give 0 to 2
    // and 3 to 5, and two lines numbered 0 give 0 to 0. An imbalance needs half a cent or more:
    // 2000.004 against 2000 passes, 2000.01 does not.
    const std::vector<Case> cases{
        {"illegal numbers, once per line",
         {QStringLiteral("UPDATE pzGL SET pzh = 0 WHERE year = 2024 AND month = 1")},
         {L(u"　▲错误：非法凭证号: 2024.1 #0"), L(u"　▲错误：非法凭证号: 2024.1 #0"),
          L(u"　△提示：中间断号的凭证号: 2024.1 凭证号: 0 跳到 0")}},
        {"a balance's attribute",
         {QStringLiteral("UPDATE yeGL SET kjsx = 0 WHERE year = 2024 AND kjdm = '1122'")},
         QStringList{QString(), L(u"　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录："),
                     QString(), L(u"　会计科目　科目表中属性　余额中的属性"),
                     L(u"　1122_应收账款__户头________(无)(2024年初)"),
                     L(u"　1122_应收账款__户头________(无)(2024年初)"), QString()} +
             lastYear},
        {"a line's attribute",
         {QStringLiteral("UPDATE pzGL SET kjsx = 0 WHERE year = 2024 AND kjdm = '5001001'")},
         {QString(), L(u"　▲错误：凭证中的会计科目属性与会计科目表中的属性不符的记录："), QString(),
          L(u"　凭证号　　　会计科目　科目表中属性　凭证中的属性"),
          L(u"　2024.2#1__5001001_直接材料__项目________(无)"), QString(),
          L(u"　如果你想以会计科目表中的设置为准，那么："),
          L(u"　应逐笔修改以上各笔凭证，即对会计科目重新输入再保存。"),
          L(u"　如果你想以凭证表中的属性为准，那么："),
          L(u"　应在[会计科目与辅助科目设置]中将核算属性调整为与凭证中的一致。"), QString()}},
        {"a balance's currency flag",
         {QStringLiteral("UPDATE yeGL SET fzsx = 0 WHERE year = 2024 AND fzdm1 = 4")},
         QStringList{QString(), L(u"　▲错误：余额中的外币属性与辅助科目表中的外币属性不符的记录："),
                     QString(), L(u"　会计代码　辅助科目　辅助表属性　余额中的属性"),
                     L(u"　1002002001_中行美元账户__外币________人民币(2024年初)"), QString()} +
             lastYear},
        {"a line's currency flag",
         {QStringLiteral("UPDATE pzGL SET fzdm1 = 4 WHERE year = 2024 AND kjdm = '1002001'")},
         {QString(), L(u"　▲错误：凭证中的外币属性与辅助科目表中的外币属性不符的记录："), QString(),
          L(u"　凭证号　　　会计代码　辅助科目　辅助表中属性　凭证中的属性"),
          L(u"　2024.1#1__1002001_中行美元账户__外币________人民币"), QString(),
          L(u"　如果你想以辅助科目表中的设置为准，那么："),
          L(u"　应逐笔修改以上各笔凭证，即对辅助科目重新输入再保存。"),
          L(u"　如果你想以凭证表中的属性为准，那么："),
          L(u"　应在[辅助科目设置]中将核算属性调整为与凭证中的一致。"), QString()}},
        {"vouchers 2, 3, 5",
         {QStringLiteral("UPDATE pzGL SET pzh = 2 WHERE year = 2024 AND month = 1"),
          CopyVoucher(1, 2, 3), CopyVoucher(1, 2, 5)},
         {L(u"　△提示：中间断号的凭证号: 2024.1 凭证号: 0 跳到 2"),
          L(u"　△提示：中间断号的凭证号: 2024.1 凭证号: 3 跳到 5")}},
        {"an empty summary, once per line",
         {QStringLiteral("UPDATE pzGL SET zy = ' ' WHERE year = 2024 AND month = 2 AND "
                         "kjdm = '1403001'"),
          QStringLiteral("UPDATE pzGL SET zy = NULL WHERE year = 2024 AND month = 1")},
         {L(u"　△提示：摘要为空的凭证号: 2024.1 #1"), L(u"　△提示：摘要为空的凭证号: 2024.1 #1"),
          L(u"　△提示：摘要为空的凭证号: 2024.2 #1"), QString(),
          L(u"　　↑【上述最多显示前10条】")}},
        {"an unbalanced voucher",
         {QStringLiteral("UPDATE pzGL SET jfJE = 2000.01 WHERE year = 2024 AND month = 1 AND "
                         "kjdm = '1001'")},
         {L(u"　▲错误：借贷不平的凭证号: 2024.1 #1")}},
        {"a difference below half a cent is no imbalance",
         {QStringLiteral("UPDATE pzGL SET jfJE = 2000.004 WHERE year = 2024 AND month = 1 AND "
                         "kjdm = '1001'")},
         {}},
        {"two debit accounts and one credit account are no several on both sides",
         {SeveralAccounts(2, 2, 1)},
         {}},
        {"unknown code, item and counter-party",
         {QStringLiteral("UPDATE pzGL SET kjdm = '1999' WHERE year = 2024 AND kjdm = '1001'"),
          QStringLiteral("UPDATE pzGL SET fzdm1 = 99 WHERE year = 2024 AND kjdm = '5001001'"),
          QStringLiteral("UPDATE pzGL SET fzdm2 = 98 WHERE year = 2024 AND kjdm = '1002001'")},
         {L(u"　▲错误：代码非法的凭证号: 2024.1 #1  代码: 1999"),
          L(u"　▲错误：辅助科目非法的凭证号: 2024.2 #1"),
          L(u"　▲错误：日记账对方单位非法的凭证号: 2024.1 #1")}},
        {"a quantity line without quantity",
         {QStringLiteral("UPDATE pzGL SET dfSL = 0 WHERE year = 2024 AND kjdm = '1403001'")},
         {L(u"　▲错误：你设置了数量核算, 但却没有数量数据！  凭证号: 2024.2 #1")}},
        {"a foreign line without foreign amount",
         {QStringLiteral("UPDATE pzGL SET fzdm1 = 4, fzsx = 1, kjdm = '1002002001', kjsx = 1 "
                         "WHERE year = 2024 AND kjdm = '1002001'")},
         {L(u"　▲错误：你设置了外币核算, 但却没有外币数据!  凭证号: 2024.1 #1")}},
        {"4 × 2.5 against 10.01 passes",
         {QStringLiteral("UPDATE pzGL SET dfSL = 4, dfDJ = 2.5, dfJE = 10.01 WHERE year = 2024 "
                         "AND kjdm = '1403001'"),
          QStringLiteral("UPDATE pzGL SET jfJE = 10.01 WHERE year = 2024 AND kjdm = '5001001'")},
         {}},
        {"4 × 2.5 against 10.04 passes: a difference of exactly 0.01",
         {QStringLiteral("UPDATE pzGL SET dfSL = 4, dfDJ = 2.5, dfJE = 10.04 WHERE year = 2024 "
                         "AND kjdm = '1403001'"),
          QStringLiteral("UPDATE pzGL SET jfJE = 10.04 WHERE year = 2024 AND kjdm = '5001001'")},
         {}},
        {"4 × 2.5 against 10.06 is reported",
         {QStringLiteral("UPDATE pzGL SET dfSL = 4, dfDJ = 2.5, dfJE = 10.06 WHERE year = 2024 "
                         "AND kjdm = '1403001'"),
          QStringLiteral("UPDATE pzGL SET jfJE = 10.06 WHERE year = 2024 AND kjdm = '5001001'")},
         {L(u"　▲错误：( 金额 ÷数量 ≠单价 ) 或 ( 金额 ÷外币 ≠ 汇率 )!"), L(u"　　贷方 4 2.5 10.06"),
          L(u"　　凭证号: 2024.2 #1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        for (const QString& sql : c.sql) {
            Exec(sql);
        }
        // The lists are compared whole and in order, so a case with no findings also proves that
        // nothing beyond the latest voucher is written, and a line reported twice fails as surely
        // as one left out.
        EXPECT_EQ(Lines(CheckPzGL), QStringList{kLatest} + c.findings);
        EXPECT_EQ(steps, 19);
    }
}

// A quantity or foreign line whose quantity, price or amount holds a text or a blob is reported
// as damaged, naming its voucher and its line, and the check goes on; nothing of the books
// changes (the clean set needs no repair).
TEST_F(VoucherChecksTest, DamagedValuesOfAQuantityLineAreReportedAndLeftAlone) {
    // The same shape as in the test above, but a finding may hold %1 in place of a record number
    // that is known only once the set has been made.
    struct Case {
        const char* name;
        QStringList sql;
        QStringList findings;  // after the latest voucher
    };
    // Picks the second line of voucher 2024.2 #1, whose credit side carries the quantity. It
    // begins with a blank because it is joined directly to the end of an UPDATE or SELECT.
    const QString where = QStringLiteral(" WHERE year = 2024 AND kjdm = '1403001'");
    // Damage adds to the other findings or stands in for them, depending on the value. A blob as
    // the amount leaves the sums without a result, so the voucher is also reported as unbalanced.
    // A text as the quantity is told as damage only, not as a missing quantity. A quantity of 0
    // beside a price held as text gives both lines, because the price is looked at even where
    // there is no quantity to multiply.
    const std::vector<Case> cases{
        {"a price held as a text",
         {QStringLiteral("UPDATE pzGL SET dfDJ = 'abc'") + where},
         {L(u"　▲错误：凭证行已损坏：贷方单价不是数值！  凭证号: 2024.2 #1  第2行")}},
        {"a price held as a blob",
         {QStringLiteral("UPDATE pzGL SET dfDJ = x'00ff'") + where},
         {L(u"　▲错误：凭证行已损坏：贷方单价不是数值！  凭证号: 2024.2 #1  第2行")}},
        {"a quantity held as a text, the amount as a blob (the voucher's sums cannot be made)",
         {QStringLiteral("UPDATE pzGL SET dfSL = '3.5吨', dfJE = x'31'") + where},
         {L(u"　▲错误：借贷不平的凭证号: 2024.2 #1"),
          L(u"　▲错误：凭证行已损坏：贷方数量、贷方金额不是数值！  凭证号: 2024.2 #1  第2行")}},
        {"a price held as a text on a side without quantity is damaged all the same",
         {QStringLiteral("UPDATE pzGL SET dfSL = 0, dfDJ = 'abc'") + where},
         {L(u"　▲错误：你设置了数量核算, 但却没有数量数据！  凭证号: 2024.2 #1"),
          L(u"　▲错误：凭证行已损坏：贷方单价不是数值！  凭证号: 2024.2 #1  第2行")}},
        {"a foreign line's rate held as a text",
         {QStringLiteral("UPDATE pzGL SET fzdm1 = 4, fzsx = 1, kjdm = '1002002001', kjsx = 1, "
                         "dfSL = 300, dfDJ = '6.6x' WHERE year = 2024 AND kjdm = '1002001'")},
         {L(u"　▲错误：凭证行已损坏：贷方汇率不是数值！  凭证号: 2024.1 #1  第2行")}},
        {"a damaged line whose number in the voucher is lost is named by its record",
         {QStringLiteral("UPDATE pzGL SET dfDJ = 'abc', XhinPzh = -2") + where},
         {L(u"　▲错误：凭证行已损坏：贷方单价不是数值！  凭证号: 2024.2 #1  记录号 %1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        for (const QString& sql : c.sql) {
            Exec(sql);
        }
        // Read after the fault is planted, so the comparison at the end shows that the check left
        // the damaged value itself alone and neither cleared nor converted it.
        const QStringList before = Books();
        QStringList findings = c.findings;
        // Fills in the record number of the damaged line. Only the line that holds %1 is touched,
        // since QString::arg on a text without a placeholder gives a warning. If the select found
        // no row, value(0) would give an empty string and the comparison below would fail.
        for (QString& line : findings) {
            if (line.contains(QStringLiteral("%1"))) {
                line = line.arg(Column(QStringLiteral("SELECT ID FROM pzGL") + where +
                                       QStringLiteral(" AND month = 2"))
                                    .value(0));
            }
        }
        EXPECT_EQ(Lines(CheckPzGL), QStringList{kLatest} + findings);
        EXPECT_EQ(steps, 19);
        EXPECT_EQ(Books(), before);
    }
}

// A text or a blob in any quantity, price or amount of any line is reported as damaged, once,
// naming the voucher, the line and the value, whether or not its side carries a quantity (an
// amount of the side without quantity of a quantity line taken as 0 made the voucher look
// balanced and the report that of clean books); the books stay as they were (the quantity of a
// line that keeps none is not cleared when it is a text).
TEST_F(VoucherChecksTest, ATextOrBlobInAnyFigureOfAnyLineIsReportedAsDamaged) {
    // A kind is one line of the books together with the way the report must name it. The loops
    // below plant two values in six columns of three kinds, 36 runs, each on a set made afresh.
    struct Kind {
        const char* name;
        QString where;  // the line
        // Statements that turn a line of the clean set into this kind, run before the damaged
        // value is planted. Empty where the clean set already has such a line.
        QStringList make;
        QString tag;
        int line;
        // Chooses the words for the figures: a foreign line has a foreign amount and a rate where
        // other lines have a quantity and a price.
        bool foreign;
    };
    // The condition of the foreign line names 1002002001, a code the line of month 1 has only
    // after the kind's own statement has moved it there from 1002001. That statement keeps the
    // line in order apart from the value planted later: 250 × 8 is 2000, the amount of the
    // voucher, so the price check has nothing to say.
    const std::vector<Kind> kinds{
        {"a line that keeps no quantity",
         QStringLiteral("year = 2024 AND month = 1 AND kjdm = '1001'"),
         {},
         QStringLiteral("2024.1 #1"),
         1,
         false},
        {"a quantity line (its credit side carries the quantity)",
         QStringLiteral("year = 2024 AND month = 2 AND kjdm = '1403001'"),
         {},
         QStringLiteral("2024.2 #1"),
         2,
         false},
        {"a foreign line (its credit side carries the foreign amount)",
         QStringLiteral("year = 2024 AND month = 1 AND kjdm = '1002002001'"),
         {QStringLiteral("UPDATE pzGL SET fzdm1 = 4, fzsx = 1, kjdm = '1002002001', kjsx = 1, "
                         "dfSL = 250, dfDJ = 8 WHERE year = 2024 AND month = 1 AND "
                         "kjdm = '1002001'")},
         QStringLiteral("2024.1 #1"),
         2,
         true},
    };
    const char* const columns[] = {"jfSL", "jfDJ", "jfJE", "dfSL", "dfDJ", "dfJE"};
    // Neither value can pass for a number: SQLite keeps abc as a text even in a numeric column,
    // and it stores a blob as it is whatever the column's type.
    const char* const values[] = {"'abc'", "x'00ff'"};
    // quote shows the kind of a value as well as its content: a text comes in quotes, a blob as
    // X'..', and Null as the word NULL. A text turned into 0 would therefore show. Without quote,
    // a Null in one column would make the whole joined row Null.
    const QString figures = QStringLiteral(
        "SELECT ID || ' ' || quote(jfSL) || ' ' || quote(jfDJ) || ' ' || quote(jfJE) || ' ' || "
        "quote(dfSL) || ' ' || quote(dfDJ) || ' ' || quote(dfJE) FROM pzGL ORDER BY ID");
    const QString head = L(u"　▲错误：凭证行已损坏：");
    for (const Kind& kind : kinds) {
        for (const char* column : columns) {
            for (const char* value : values) {
                SCOPED_TRACE(
                    QStringLiteral("%1, %2 = %3")
                        .arg(QLatin1String(kind.name), QLatin1String(column), QLatin1String(value))
                        .toStdString());
                RemakeSet();
                // The report of the run before must not be counted in this one, since the test
                // below asks for exactly one damage line.
                written.clear();
                for (const QString& sql : kind.make) {
                    Exec(sql);
                }
                // The column name and the value are put into the statement as text because SQL
                // cannot bind a column name, and the value is a literal already written with its
                // quotes or its x prefix.
                Exec(QStringLiteral("UPDATE pzGL SET %1 = %2 WHERE ")
                         .arg(QLatin1String(column), QLatin1String(value)) +
                     kind.where);
                const QStringList before = Column(figures);
                const QString c = QLatin1String(column);
                // The first letter of the column tells the side: jf is the debit side, df the
                // credit side.
                const QString side = c.startsWith(u'j') ? L(u"借方") : L(u"贷方");
                // The last two letters tell the figure. jfDJ, for example, gives 借方 with 汇率 on the
                // foreign line and 借方 with 单价 on the other two; JE is 金额 on all three.
                const QString figure = c.endsWith(QStringLiteral("JE")) ? L(u"金额")
                                       : c.endsWith(QStringLiteral("DJ"))
                                           ? kind.foreign ? L(u"汇率") : L(u"单价")
                                       : kind.foreign ? L(u"外币")
                                                      : L(u"数量");
                // Only the damage lines are compared. A damaged amount can bring other findings as
                // well, such as the voucher being unbalanced, and those are not the subject here.
                // Comparing the gathered list with a list of one proves that the value is
                // reported, and reported once.
                QStringList damaged;
                for (const QString& line : Lines(CheckPzGL)) {
                    if (line.startsWith(head)) {
                        damaged << line;
                    }
                }
                EXPECT_EQ(damaged,
                          QStringList{head + side + figure + L(u"不是数值！  凭证号: ") + kind.tag +
                                      QStringLiteral("  第%1行").arg(kind.line)});
                EXPECT_EQ(steps, 19);
                // Covers the lines of the whole table, not just the damaged one, so a repair that
                // touched a neighbour would show as well.
                EXPECT_EQ(Column(figures), before);
            }
        }
    }
}

// The heading speaks of the first 20 only when exactly 20 rows are listed. The listing does not
// stop at 20 when further rows are tied with the last one: with 21 tied rows it lists 21, and the
// heading drops the words about the first 20.
TEST_F(VoucherChecksTest, MismatchListingsSayFirstTwentyOnlyForExactlyTwenty) {
    // n balances of 1001 with the wrong attribute, all tied in the listing's order.
    for (const int n : {20, 21}) {
        SCOPED_TRACE(n);
        RemakeSet();
        for (int i = 0; i < n; ++i) {
            // The attribute 2 disagrees with the chart, where 1001 has none. The item numbers, 100
            // to 119 or 100 to 120, keep the balances apart from one another, while the report
            // lines they give are the same, so they can be counted.
            Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) "
                                "VALUES (2024, 1, '1001', ?, 2, 0, 0, 0)"),
                 {100 + i});
        }
        // The heading is the third line, after the latest voucher and an empty line. Reading it
        // with value(2) gives an empty string if the report is shorter, so a missing listing fails
        // the comparison instead of stopping the program.
        const QStringList lines = Lines(CheckPzGL);
        const QString head =
            n == 20 ? L(u"　▲错误：余额中的会计科目属性与会计科目表中的属性不符的前20个记录：")
                    : L(u"　▲错误：余额中的会计科目属性与会计科目表中的属性不符的记录：");
        EXPECT_EQ(lines.value(2), head);
        EXPECT_EQ(lines.count(L(u"　1001_库存现金__(无)________日记账(2024年初)")), n);
    }
}

// Vouchers 2 to 12 follow voucher 1 of the month without a gap, so the listing of the several
// accounts is the only finding. It must stop after ten: 2 to 11 are named, 12 is not.
TEST_F(VoucherChecksTest, ElevenVouchersWithSeveralAccountsOnBothSidesListTen) {
    for (int pzh = 2; pzh <= 12; ++pzh) {
        Exec(SeveralAccounts(pzh, 2, 2));
    }
    QStringList expected{kLatest, QString(), L(u"　△提示：多借多贷的凭证号（只显示前10个！）："),
                         QString()};
    for (int pzh = 2; pzh <= 11; ++pzh) {
        expected << QStringLiteral("　　2024.2 #%1").arg(pzh);
    }
    expected << QString() << L(u"　　注：如果需要由软件自动产生现金流量表,")
             << L(u"　　　　应尽量少用多借多贷，以使得报表更加准确。") << QString();
    EXPECT_EQ(Lines(CheckPzGL), expected);
    // Switched off, with the summaries' listing: nothing, and the bar takes its 19 steps.
    SetSwitch(QStringLiteral("CheckMultiJD"), QStringLiteral("1"));
    // Setting a switch to 1 turns its listing off. The empty summaries planted next would give
    // lines for 2024.1 #1 if this switch did not work, just as the eleven vouchers still in the
    // books would if the other one did not.
    SetSwitch(QStringLiteral("CheckQmjz_zy"), QStringLiteral("1"));
    Exec(QStringLiteral("UPDATE pzGL SET zy = '' WHERE year = 2024 AND month = 1"));
    // The set is not made again, because the second run needs the same vouchers, so the lines and
    // steps of the first run are cleared by hand.
    written.clear();
    steps = 0;
    EXPECT_EQ(Lines(CheckPzGL), QStringList{kLatest});
    EXPECT_EQ(steps, 19);
}

// A case checks two things: what the books hold after the check and what the report says. Of these
// repairs only the move of a voucher from an illegal month or year is told; numbering lines,
// levelling attachment counts and stripping quantities are done without a line in the report.
TEST_F(VoucherChecksTest, Repairs) {
    struct Case {
        const char* name;
        QStringList sql;
        QString readBack;  // one-column select
        QStringList expected;
        QStringList findings;  // after the latest voucher
    };
    // Ordered by ID and not by the line number, which is the very value under test, so the numbers
    // appear in the order in which the lines were entered.
    const QString order = QStringLiteral(
        "SELECT XhinPzh FROM pzGL WHERE year = 2024 AND month = 3 AND pzh = 1 ORDER BY ID");
    // A line number of 0 is not enough for a repair: 0, 1, 2 stays, while 0, 0, 0 is numbered
    // again. Attachment counts become one value for the voucher, 3 for 3, 0, 2, and are not added
    // up to 5. A moved voucher keeps its lines together under the next free number: the three
    // lines of 2023.13 #1 become 2024.3 #2, as #1 is taken.
    const std::vector<Case> cases{
        {"lines numbered 0, 0, 0 become 1, 2, 3",
         {QStringLiteral("UPDATE pzGL SET XhinPzh = 0 WHERE year = 2024 AND month = 3")},
         order,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
         {}},
        {"lines numbered 0, 1, 2 stay",
         {QStringLiteral("UPDATE pzGL SET XhinPzh = XhinPzh - 1 WHERE year = 2024 AND "
                         "month = 3")},
         order,
         {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
         {}},
        {"attachments 3, 0, 2 become 3",
         {QStringLiteral("UPDATE pzGL SET fjs = CASE XhinPzh WHEN 1 THEN 3 WHEN 2 THEN 0 ELSE 2 "
                         "END WHERE year = 2024 AND month = 3")},
         QStringLiteral("SELECT fjs FROM pzGL WHERE year = 2024 AND month = 3 ORDER BY ID"),
         {QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("3")},
         {}},
        {"a stray quantity 3 × 5 is stripped, the amount kept",
         {QStringLiteral("UPDATE pzGL SET jfSL = 3, jfDJ = 5 WHERE year = 2024 AND month = 1 "
                         "AND kjdm = '1001'")},
         QStringLiteral("SELECT jfSL || ' ' || jfDJ || ' ' || jfJE FROM pzGL WHERE year = 2024 "
                        "AND month = 1 AND kjdm = '1001'"),
         {QStringLiteral("0.0 0.0 2000.0")},
         {}},
        {"month 13 under a number taken in the bookkeeping month moves whole to a free one",
         {QStringLiteral("UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND "
                         "pzh = 1")},
         QStringLiteral("SELECT year || '.' || month || ' #' || pzh || ' ' || count(*) FROM pzGL "
                        "WHERE year = 2024 AND month = 3 GROUP BY pzh ORDER BY pzh"),
         {QStringLiteral("2024.3 #1 3"), QStringLiteral("2024.3 #2 3")},
         {L(u"　☆凭证 2023.13 #1 的年月非法，已移到 2024.3 #2。")}},
        {"year 0 moves too",
         {QStringLiteral("UPDATE pzGL SET year = 0 WHERE year = 2023 AND month = 9")},
         QStringLiteral("SELECT count(*) FROM pzGL WHERE year = 2024 AND month = 3 AND pzh = 2"),
         {QStringLiteral("2")},
         {L(u"　☆凭证 0.9 #1 的年月非法，已移到 2024.3 #2。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        for (const QString& sql : c.sql) {
            Exec(sql);
        }
        EXPECT_EQ(Lines(CheckPzGL), QStringList{kLatest} + c.findings);
        // Read after the check has returned, so what is compared is what the repair left in the
        // table, not what the report claims.
        EXPECT_EQ(Column(c.readBack), c.expected);
    }
}

// The repairs are written in blocks, each a write transaction of its own: a failure undoes the
// block it comes in and keeps the blocks written before it, whose report lines stand.
TEST_F(VoucherChecksTest, AFailureUndoesItsBlockAndKeepsTheBlocksBeforeIt) {
    // The fault is built so that the check returns false part of the way through; reason is a
    // piece of the error text that proves it failed at the intended place.
    struct Case {
        const char* name;
        QString fault;
        const char* reason;  // in the error
        QString numbers;     // of the two vouchers to number again, line by line
    };
    // The expected numbers are the two lines of 2024.2 #1 followed by the three of 2024.3 #1. With
    // the trigger the refusal comes at month 3, yet month 2 reads 0,0 again, because both vouchers
    // share the block. The trigger watches XhinPzh only, so the move of the month 13 voucher into
    // month 3, which keeps its line numbers, gets through.
    const std::vector<Case> cases{
        // Two vouchers to number again in one block, the second refused: the block undone whole.
        {"a repair refused",
         QStringLiteral("CREATE TRIGGER keep_march BEFORE UPDATE OF XhinPzh ON pzGL WHEN "
                        "new.month = 3 BEGIN SELECT RAISE(ABORT, 'kept'); END"),
         "kept", QStringLiteral("0,0,0,0,0")},
        // A later step fails: the numbering written before it stays.
        {"a saved query missing", QStringLiteral("DROP VIEW JD_YM_Pzh_Not"), "JD_YM_Pzh_Not",
         QStringLiteral("1,2,1,2,3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        // Gives the check a repair that is finished before the numbering starts, so that there is
        // an earlier block whose result must outlast the failure.
        Exec(QStringLiteral(
            "UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND pzh = 1"));
        Exec(
            QStringLiteral("UPDATE pzGL SET XhinPzh = 0 WHERE year = 2024 AND month IN (2, 3) "
                           "AND pzh = 1"));
        Exec(c.fault);
        // The check is called directly and not through Lines, because here it is expected to fail
        // and the error text is needed.
        PzJcCheckEnv env = Env();
        QString error;
        EXPECT_FALSE(CheckPzGL(env, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
        // The voucher of month 13 moved in a block of its own, told in the report.
        EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE month = 13")),
                  QStringList{QStringLiteral("0")});
        // No Flush is called, so the check itself must have handed over the lines of the finished
        // blocks by the time it returns false. The extra parentheses are needed because the comma
        // inside the braces would otherwise split the macro's arguments.
        EXPECT_EQ(written, (QStringList{kLatest, L(u"　☆凭证 2023.13 #1 的年月非法，已移到 "
                                                   u"2024.3 #2。")}));
        // The inner select puts the lines in ID order before group_concat joins them. Asking for
        // voucher 1 leaves out the moved voucher, which is now number 2 of the same month.
        EXPECT_EQ(Column(QStringLiteral("SELECT group_concat(XhinPzh) FROM (SELECT XhinPzh FROM "
                                        "pzGL WHERE year = 2024 AND month IN (2, 3) AND pzh = 1 "
                                        "ORDER BY ID)")),
                  QStringList{c.numbers});
    }
}

// Another program copy's change between the check's read and its write lock is neither written
// over nor merged with: what the check read only names the rows to look at, and under the write
// lock each repair is decided from the rows as they are then.
TEST_F(VoucherChecksTest, AChangeAnotherCopyMakesBeforeTheWriteLockIsKept) {
    // The fault gives the check a reason to write; the statements of the other copy then remove or
    // change that reason just before the write. readBack must show the other copy's work intact.
    struct Case {
        const char* name;
        QStringList fault;
        QStringList other;  // what another copy writes when the check is about to write
        // The name under which beforeWrite announces the check. It also decides which check is
        // run.
        const char* check;
        QString readBack;
        QStringList expected;
    };
    const QString march = QStringLiteral(" WHERE year = 2024 AND month = 3 AND pzh = 1");
    // In the first case 2 was the free number when the check read the books, but it is taken by
    // the time of the write, so the voucher must go to 3. The summaries in the read-back tell the
    // vouchers apart. In the second, a line's number is twice the count of lines before it plus 1:
    // the counts 0, 1, 2 give 1, 3, 5, numbers with gaps that the check must not close up.
    const std::vector<Case> cases{
        {"a voucher of month 13 goes after the number another copy has just taken",
         {QStringLiteral("UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND "
                         "pzh = 1")},
         {QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                         "fzdm1, jfJE, dfJE) VALUES (2024, 3, 31, 2, 1, 0, '另一副本', '1001', 0, "
                         "0, 5, 0), (2024, 3, 31, 2, 2, 0, '另一副本', '4001', 0, 0, 0, 5)")},
         "CheckPzGL",
         QStringLiteral("SELECT pzh || ' ' || count(*) || ' ' || min(zy) FROM pzGL WHERE year = "
                        "2024 AND month = 3 GROUP BY pzh ORDER BY pzh"),
         {QStringLiteral("1 3 计提折旧"), QStringLiteral("2 2 另一副本"),
          QStringLiteral("3 3 计提折旧")}},
        {"lines another copy has numbered 1, 3, 5 keep their numbers",
         {QStringLiteral("UPDATE pzGL SET XhinPzh = 0") + march},
         {QStringLiteral("UPDATE pzGL SET XhinPzh = 2 * (SELECT count(*) FROM pzGL AS o WHERE "
                         "o.year = 2024 AND o.month = 3 AND o.pzh = 1 AND o.ID < pzGL.ID) + 1") +
          march},
         "CheckPzGL",
         QStringLiteral("SELECT XhinPzh FROM pzGL") + march + QStringLiteral(" ORDER BY ID"),
         {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}},
        {"attachment counts another copy has made alike stay",
         {QStringLiteral("UPDATE pzGL SET fjs = CASE XhinPzh WHEN 1 THEN 3 WHEN 2 THEN 0 ELSE 2 "
                         "END") +
          march},
         {QStringLiteral("UPDATE pzGL SET fjs = 7") + march},
         "CheckPzGL",
         QStringLiteral("SELECT fjs FROM pzGL") + march + QStringLiteral(" ORDER BY ID"),
         {QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")}},
        {"the quantity of a line another copy has moved to a quantity account stays",
         {QStringLiteral("UPDATE pzGL SET jfSL = 3, jfDJ = 5 WHERE year = 2024 AND month = 1 AND "
                         "kjdm = '1001'")},
         {QStringLiteral("UPDATE pzGL SET kjdm = '1403001', kjsx = 4 WHERE year = 2024 AND "
                         "month = 1 AND kjdm = '1001'")},
         "CheckPzGL",
         QStringLiteral("SELECT jfSL || ' ' || jfDJ FROM pzGL WHERE year = 2024 AND month = 1 AND "
                        "kjdm = '1403001'"),
         {QStringLiteral("3.0 5.0")}},
        {"month sums another copy has made right are neither built again nor reported",
         {QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE keyYear = 2024 AND "
                         "keyMonth = 1 AND keyKjdm = '1001'")},
         {QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 - 10000 WHERE keyYear = 2024 AND "
                         "keyMonth = 1 AND keyKjdm = '1001'")},
         "CheckMonthSums",
         QStringLiteral("SELECT count(*) FROM pzYjGL WHERE keyYear = 2024 AND keyMonth = 1"),
         {QStringLiteral("2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        for (const QString& sql : c.fault) {
            Exec(sql);
        }
        // This flag hides the fixture's list of the same name inside the loop; the report is taken
        // from the return value of Lines instead. It lets the other copy write once only, even if
        // the check opens several write blocks.
        bool written = false;
        beforeWrite = [&](const QString& check) {
            if (!written && check == QLatin1String(c.check)) {
                written = true;
                for (const QString& sql : c.other) {
                    Exec(sql);
                }
            }
        };
        // Both branches call the check while the hook is set, so the change falls between its
        // reading and its first write.
        const QStringList lines = QLatin1String(c.check) == QLatin1String("CheckMonthSums")
                                      ? Lines(CheckMonthSums)
                                      : Lines(CheckPzGL);
        // The hook holds references to the flag and to the case, which end with this turn of the
        // loop, so it must be taken off before then.
        beforeWrite = nullptr;
        // Without this a check that did not try to write at all would pass, as the other copy's
        // change would not have been made.
        EXPECT_TRUE(written);
        EXPECT_EQ(Column(c.readBack), c.expected);
        // No case may report a rebuild of the month sums: in the last one the sums were right
        // again by the time of the write, and in the others they are not the subject.
        EXPECT_FALSE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.startsWith(L(u"　☆凭证按月汇总"));
        })) << qPrintable(lines.join(u'\n'));
        // Whatever was repaired or left to the other copy, the month sums must still agree with
        // the voucher lines.
        EXPECT_EQ(TestSupport::MonthSumsDifferences(Db()), QStringList());
    }
}

// The second run is the proof of the repair: on the same set, with the gathered lines cleared, it
// finds nothing left to build.
TEST_F(VoucherChecksTest, MonthSumsThatDisagreeAreBuiltAfresh) {
    Exec(
        QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE keyYear = 2024 AND "
                       "keyMonth = 1 AND keyKjdm = '1001'"));
    // One sum off is one place.
    EXPECT_EQ(Lines(CheckMonthSums),
              QStringList{L(u"　☆凭证按月汇总的数据与凭证不符（共 1 处），已根据凭证重新汇总。")});
    EXPECT_EQ(TestSupport::MonthSumsDifferences(Db()), QStringList());
    written.clear();
    EXPECT_EQ(Lines(CheckMonthSums), QStringList());
}

// A month a block: the months built afresh in the blocks committed before one that fails (a
// repair refused, or the block's commit) are told in the report, counted as they were in the
// sums (they stay built); the failed block's month stays as it was and is not counted.
TEST_F(VoucherChecksTest, MonthSumsBuiltBeforeAFailedBlockAreTold) {
    struct Case {
        const char* name;
        bool commitRefused;  // else February's rebuild is refused
    };
    // The two ways a block can fail: a statement inside it is refused, or its statements succeed
    // and the commit does not. January must survive both.
    for (const Case& c : {Case{"a repair refused", false}, Case{"a commit refused", true}}) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        for (const int month : {1, 2}) {
            Exec(QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE keyYear = 2024 "
                                "AND keyMonth = %1")
                     .arg(month));
        }
        // Proves that both months are wrong before the check runs; otherwise a fault that did not
        // take would look like a repair. The bar after the month number keeps month 1 from
        // matching 10, 11 or 12.
        const QStringList planted = TestSupport::MonthSumsDifferences(Db());
        for (const char* month : {"2024|1|", "2024|2|"}) {
            ASSERT_TRUE(
                std::any_of(planted.cbegin(), planted.cend(),
                            [month](const QString& d) { return d.contains(QLatin1String(month)); }))
                << month << ' ' << qPrintable(planted.join(u'\n'));
        }
        // One sum is off in every January row of pzYjGL, and one sum off counts as one place, so
        // the number of rows is the number the report must give. It is read before the check,
        // while the planted rows are still there.
        const QString january =
            Column(
                QStringLiteral("SELECT count(*) FROM pzYjGL WHERE keyYear = 2024 AND keyMonth = 1"))
                .value(0);
        // A rebuild inserts the rows of its month again, so refusing inserts for month 2 stops
        // February and lets January through.
        if (!c.commitRefused) {
            Exec(
                QStringLiteral("CREATE TRIGGER keep_february BEFORE INSERT ON pzYjGL WHEN "
                               "new.keyMonth = 2 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        }
        const CommitRefusal refusal;
        int blocks = 0;
        // The name is tested first, so only the commits of this check are counted. January is the
        // first block and February the second, so the refusal is asked for as the second is about
        // to commit.
        beforeCommit = [&](const QString& check) {
            if (check == QLatin1String("CheckMonthSums") && ++blocks == 2 && c.commitRefused) {
                refusal.RefuseTheNextCommit();
            }
        };
        // With no time allowed for a piece, a block closes after one month. With a longer time
        // January and February could share a block, and the failure would undo both.
        pieceTime = std::chrono::milliseconds(0);
        PzJcCheckEnv env = Env();
        QString error;
        EXPECT_FALSE(CheckMonthSums(env, &error));
        // The hook refers to the counter and the refusal object of this turn, so it is removed as
        // soon as the check has returned. The piece time goes back to the 200 ms that the other
        // runs use.
        beforeCommit = nullptr;
        pieceTime = std::chrono::milliseconds(200);
        EXPECT_FALSE(error.isEmpty());
        // Only the trigger's text is known here. For the refused commit it is enough that there is
        // an error text at all, which the line above checks.
        EXPECT_TRUE(c.commitRefused || error.contains(QLatin1String("kept"))) << qPrintable(error);
        // Only January's places are counted. Adding February's would tell the user of a repair
        // that was undone.
        EXPECT_EQ(written, QStringList{L(u"　☆凭证按月汇总的数据与凭证不符（共 %1 处），已根据凭证"
                                         u"重新汇总。")
                                           .arg(january)});
        const QStringList left = TestSupport::MonthSumsDifferences(Db());
        // Without a remaining difference the loop below would check nothing and pass, though
        // February must still be wrong.
        ASSERT_FALSE(left.isEmpty());
        for (const QString& difference : left) {
            EXPECT_TRUE(difference.startsWith(QLatin1String("2024|2|"))) << qPrintable(difference);
        }
    }
}

// The same odd data is checked twice and the two reports are compared whole. The added chart row
// must therefore change only the way the lines are read and give no finding of its own.
TEST_F(VoucherChecksTest, TheLineScanFindsTheSameWhetherItNarrowsTheLinesFirstOrNot) {
    // Lines and master data of odd shape: a code found in other letter case, a code the chart
    // holds twice with two attributes, a chart attribute and an item currency flag that are Null,
    // an attribute held as a text, unknown items and counter-parties, quantities missing, given as
    // a text, or excused by the remark.  The scan narrows the lines to those that may give a
    // finding first; a chart code held as a blob (which equals no line's code) makes it read them
    // all through its statement.  Both give the same report.
    const QStringList odd{
        QStringLiteral(
            "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES "
            "('ab01', '字母科目', 1, 1, 1, 0, 0), ('1001', '库存现金二', 1, 1, 1, 0, 4), "
            "('zz01', '无属性', 1, 1, 1, 0, NULL)"),
        QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (901, 0, '无币别', NULL)"),
        QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
            "fzsx, jfSL, jfJE, dfSL, dfJE, bz) VALUES "
            "(2024, 3, 1, 50, 1, 0, '字母', 'AB01', 0, 0, 0, 0, 0, 1, 0, 0, NULL), "
            "(2024, 3, 1, 50, 2, 0, '文字属性', '1002001', 'x', 0, 0, 0, 0, 0, 0, 1, NULL), "
            "(2024, 3, 1, 51, 1, 0, '无币别', '1122', 3, 901, 0, 1, 0, 1, 0, 0, NULL), "
            "(2024, 3, 1, 51, 2, 0, '未知项', '1122', 3, 999, 0, 0, 0, 0, 0, 1, NULL), "
            "(2024, 3, 1, 52, 1, 0, '未知单位', 'ab01', 0, 0, 999, 0, 0, 1, 0, 0, NULL), "
            "(2024, 3, 1, 52, 2, 0, '有备注', 'zz01', 14, 0, 0, 0, 0, 0, NULL, 1, '1'), "
            "(2024, 3, 1, 53, 1, 0, '无数量', 'zz01', 14, 0, 0, 0, 0, 1, NULL, 0, NULL), "
            "(2024, 3, 1, 53, 2, 0, '文字数量', 'ZZ01', 4, 0, 0, 0, 'abc', 0, 0, 1, NULL)")};
    for (const QString& sql : odd) {
        Exec(sql);
    }
    const QStringList narrowed = Lines(CheckPzGL);
    RemakeSet();
    for (const QString& sql : odd) {
        Exec(sql);
    }
    Exec(
        QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES "
                       "(x'31303031', '二进制', 1, 1, 1, 0, 0)"));
    const QStringList whole = Lines(CheckPzGL);
    EXPECT_EQ(narrowed, whole);
    // Two reports that both missed the odd lines would also be equal, so one finding for each of
    // the four vouchers is asked for by name.
    for (const char16_t* finding :
         {u"　2024.3#50__1002001_", u"　▲错误：辅助科目非法的凭证号: 2024.3 #51",
          u"　▲错误：日记账对方单位非法的凭证号: 2024.3 #52",
          u"　▲错误：你设置了数量核算, 但却没有数量数据！  凭证号: 2024.3 #53"}) {
        EXPECT_TRUE(std::any_of(narrowed.cbegin(), narrowed.cend(), [&](const QString& line) {
            return line.startsWith(L(finding));
        })) << qPrintable(L(finding));
    }
}

// Within one step of the bar, the check's long statements call the busy hook again and again
// (here at every look at the clock), so that the window repaints and moves its bar; the findings
// stay those of a run without the hook.
TEST_F(VoucherChecksTest, TheBusyHookIsCalledWithinOneStep) {
    // Two thousand copies of voucher 2024.3 #1: statements of many thousand steps.
    const QString copies = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 2001) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto) SELECT year, month, day, n.i, "
        "XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, "
        "IsAuto FROM pzGL, n WHERE year = 2024 AND month = 3 AND pzh = 1");
    // The numbers 2 to 2001 give 2000 vouchers of three lines, 6000 lines added to month 3.
    Exec(copies);
    const QStringList without = Lines(CheckPzGL);
    RemakeSet();
    Exec(copies);
    // Starts with one entry, for the calls made before the first step. Each step opens a new entry
    // and the busy calls are counted in the last one, so 19 steps leave 20 entries.
    std::vector<int> busyPerStep{0};
    PzJcHooks hooks;
    hooks.write = [this](const QStringList& lines) { written += lines; };
    hooks.step = [&busyPerStep] { busyPerStep.push_back(0); };
    hooks.busy = [&busyPerStep] { ++busyPerStep.back(); };
    hooks.busyEvery = std::chrono::milliseconds(0);
    // Built by hand because the run needs hooks of its own; the set, the year and the months 1 to
    // 3 are given as for the other runs.
    PzJcCheckEnv env(LoadPzJcContext(FixtureSetRow(), {2024, 1, 3}), hooks, GetCwIniName(),
                     SysDataDir);
    QString error;
    ASSERT_TRUE(CheckPzGL(env, &error)) << qPrintable(error);
    // Hands over the lines the environment still holds; without it the comparison with the first
    // report could miss the end of the report.
    env.Flush();
    EXPECT_EQ(busyPerStep.size(), 20U);  // the nineteen steps
    // Two calls in the same entry prove that the hook runs during a step. One call per step could
    // also come from the change of steps alone.
    EXPECT_GE(*std::max_element(busyPerStep.begin(), busyPerStep.end()), 2);
    EXPECT_EQ(written, without);
}

// One read of the period's lines narrows what each later step reads.  On values of every kind
// the narrowed check writes the same report and leaves the same lines as the check whose steps
// read every line through their own statements, and as the narrowed check in its smallest pieces
// (and each case does give findings).
TEST_F(VoucherChecksTest, NarrowedStepsFindAndRepairWhatStepsReadingEveryLineDo) {
    struct Case {
        const char* name;
        // An entry may hold two statements joined by a semicolon and a blank, as copies returns
        // them; the loop below splits them there. No single statement in an entry may therefore
        // contain that pair of characters.
        QStringList sql;
        const char16_t* finding;  // the beginning of a line the report holds
    };
    // Copies of voucher 2024.3 #1 numbered from 2 up to `last`, their lines where `where` holds
    // changed by `set`.
    const auto copies = [](int last, const QString& set, const QString& where) {
        // The UPDATE leaves voucher 1 as it is and changes only the copies. The last is put in
        // first; set and where then go in together, so a percent sign in one is not taken for the
        // placeholder of the other. A last of 5 gives four copies, numbered 2 to 5.
        return QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                   "fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto) SELECT year, month, "
                   "day, n.i, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, "
                   "dfSL, dfDJ, dfJE, IsAuto FROM pzGL, n WHERE year = 2024 AND month = 3 AND "
                   "pzh = 1 ORDER BY n.i, ID; UPDATE pzGL SET %2 WHERE year = 2024 AND month = 3 "
                   "AND pzh > 1 AND (%3)")
            .arg(last)
            .arg(set, where);
    };
    // The finding named proves that the fault took effect. Where it is only the beginning of the
    // latest voucher's line, the repairs make no line of their own, and the case rests on the
    // comparison of the table. In the case of sums about a cent apart, voucher 2 is 0.01 off and
    // reported, while 0.004999 in voucher 3 and 0.0051 in voucher 4 lie just either side of half a
    // cent. The copies up to 1200 make 1199 vouchers with 3597 lines.
    const std::vector<Case> cases{
        {"numbers 0 and below",
         {QStringLiteral("UPDATE pzGL SET pzh = 0 WHERE year = 2024 AND month = 1"),
          QStringLiteral("UPDATE pzGL SET pzh = -1 WHERE year = 2024 AND month = 2")},
         u"　▲错误：非法凭证号: 2024.2 #-1"},
        {"a number held as a text and a month between two",
         {QStringLiteral("UPDATE pzGL SET pzh = 'x' WHERE year = 2024 AND month = 2"),
          QStringLiteral("UPDATE pzGL SET month = 2.5 WHERE year = 2024 AND month = 3"),
          QStringLiteral("UPDATE pzGL SET jfJE = 7 WHERE year = 2024 AND month = 1 AND "
                         "kjdm = '1001'")},
         u"　▲错误：借贷不平的凭证号: 2024.1 #1"},
        {"line numbers Null, 0, below 0 and a text",
         {QStringLiteral("UPDATE pzGL SET XhinPzh = NULL WHERE year = 2024 AND month = 1"),
          QStringLiteral("UPDATE pzGL SET XhinPzh = XhinPzh - 2 WHERE year = 2024 AND month = 2"),
          QStringLiteral("UPDATE pzGL SET XhinPzh = 'a' WHERE year = 2024 AND month = 3 AND "
                         "XhinPzh = 1")},
         u"　本账套中"},
        {"attachment counts that differ, Null and a text",
         {QStringLiteral("UPDATE pzGL SET fjs = NULL WHERE year = 2024 AND month = 1 AND "
                         "XhinPzh = 1"),
          QStringLiteral("UPDATE pzGL SET fjs = 'x' WHERE year = 2024 AND month = 2 AND "
                         "XhinPzh = 2"),
          QStringLiteral("UPDATE pzGL SET fjs = XhinPzh WHERE year = 2024 AND month = 3")},
         u"　本账套中"},
        {"summaries empty, blank, Null, a blob and a full-width blank",
         {QStringLiteral("UPDATE pzGL SET zy = CASE XhinPzh WHEN 1 THEN '' WHEN 2 THEN '   ' "
                         "ELSE NULL END WHERE year = 2024 AND month = 1"),
          QStringLiteral("UPDATE pzGL SET zy = x'20' WHERE year = 2024 AND month = 2 AND "
                         "XhinPzh = 1"),
          QStringLiteral("UPDATE pzGL SET zy = '　' WHERE year = 2024 AND month = 3")},
         u"　△提示：摘要为空的凭证号: 2024.1 #1"},
        {"sums a cent apart, half a cent apart, less, and amounts as text",
         {QStringLiteral("UPDATE pzGL SET jfJE = jfJE + 0.005 WHERE year = 2024 AND month = 1 "
                         "AND kjdm = '1001'"),
          QStringLiteral("UPDATE pzGL SET dfJE = 'abc' WHERE year = 2024 AND month = 2 AND "
                         "dfJE <> 0"),
          copies(4,
                 QStringLiteral("jfJE = jfJE + CASE pzh WHEN 2 THEN 0.01 WHEN 3 THEN 0.004999 "
                                "ELSE 0.0051 END"),
                 QStringLiteral("jfJE <> 0 AND XhinPzh = 1"))},
         u"　▲错误：借贷不平的凭证号: 2024.3 #2"},
        {"codes beyond the sums' range, in capitals, Null and a blob",
         {QStringLiteral("UPDATE pzGL SET kjdm = 'zz1001' WHERE year = 2024 AND month = 1 AND "
                         "kjdm = '1001'"),
          QStringLiteral("UPDATE pzGL SET kjdm = NULL WHERE year = 2024 AND month = 2 AND "
                         "XhinPzh = 1"),
          QStringLiteral("UPDATE pzGL SET kjdm = x'31303031' WHERE year = 2024 AND month = 3 AND "
                         "XhinPzh = 1"),
          QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                         "dfJE) VALUES (2024, 3, 1, 7, 1, '大写', 'Z', 5, 0), (2024, 3, 1, 7, 2, "
                         "'大写', '{', 0, 5)")},
         u"　▲错误：借贷不平的凭证号: 2024.1 #1"},
        {"several accounts on both sides, and codes apart only in letter case",
         {SeveralAccounts(2, 2, 2), SeveralAccounts(3, 2, 1),
          QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                         "dfJE) VALUES (2024, 2, 1, 4, 1, '大小写', 'ab01', 1, 0), (2024, 2, 1, "
                         "4, 2, '大小写', 'AB01', 1, 0), (2024, 2, 1, 4, 3, '大小写', '1001', 0, "
                         "1), (2024, 2, 1, 4, 4, '大小写', '1002', 0, 'x')")},
         u"　△提示：多借多贷的凭证号"},
        {"quantities where none are kept, attributes Null or a text",
         {QStringLiteral("UPDATE pzGL SET kjsx = NULL, jfSL = 3, jfDJ = 5 WHERE year = 2024 AND "
                         "month = 1 AND kjdm = '1001'"),
          QStringLiteral("UPDATE pzGL SET kjsx = 'q', fzsx = NULL, dfSL = 'abc' WHERE year = "
                         "2024 AND month = 1 AND kjdm = '1002001'"),
          QStringLiteral("UPDATE pzGL SET fzsx = 'w', jfSL = 2 WHERE year = 2024 AND month = 3 "
                         "AND XhinPzh = 1")},
         u"　2024.1#1__1002001_"},
        {"prices about the limit, Null and a huge amount",
         {QStringLiteral("UPDATE pzGL SET dfSL = 4, dfDJ = 2.5, dfJE = 10.0399 WHERE year = "
                         "2024 AND kjdm = '1403001'"),
          copies(5,
                 QStringLiteral("kjsx = 4, jfSL = 4, jfDJ = CASE pzh WHEN 2 THEN NULL WHEN 3 "
                                "THEN 2.5 WHEN 4 THEN 2.5 ELSE 1e15 END, jfJE = CASE pzh WHEN 4 "
                                "THEN 10.0601 ELSE jfJE END"),
                 QStringLiteral("jfJE <> 0"))},
         u"　▲错误：( 金额 ÷数量 ≠单价 )"},
        {"prices, quantities and amounts of quantity lines held as texts and blobs",
         {copies(5,
                 QStringLiteral("kjsx = 4, jfSL = CASE pzh WHEN 2 THEN 'x' ELSE 4 END, jfDJ = "
                                "CASE pzh WHEN 3 THEN 'abc' WHEN 4 THEN x'00' ELSE 2.5 END, "
                                "jfJE = CASE pzh WHEN 5 THEN 'y' ELSE jfJE END"),
                 QStringLiteral("jfJE <> 0"))},
         u"　▲错误：凭证行已损坏：借方单价不是数值！  凭证号: 2024.3 #4"},
        {"more lines and vouchers to look at than are named at most",
         {copies(1200, QStringLiteral("zy = '', jfJE = jfJE + 1, kjsx = 0, jfSL = 1, XhinPzh = 0"),
                 QStringLiteral("1"))},
         u"　▲错误：借贷不平的凭证号: 2024.3 #1200"},
        {"a voucher of month 13 moved into the checked months",
         {QStringLiteral("UPDATE pzGL SET month = 13, zy = '' WHERE year = 2023 AND month = 12 "
                         "AND pzh = 1")},
         u"　☆凭证 2023.13 #1 的年月非法"},
    };
    // The columns the repairs can write, and with quote their kind too, so that a text replaced by
    // a number of the same look would show. The amounts are not among them.
    const QString lines = QStringLiteral(
        "SELECT ID || ' ' || quote(year) || ' ' || quote(month) || ' ' || quote(pzh) || ' ' || "
        "quote(XhinPzh) || ' ' || quote(fjs) || ' ' || quote(jfSL) || ' ' || quote(jfDJ) || ' ' "
        "|| quote(dfSL) || ' ' || quote(dfDJ) FROM pzGL ORDER BY ID");
    // The narrowed check, the check reading every line (a month at a time), and the narrowed
    // check whose one read of the lines goes a voucher a piece (through the index of year, month
    // and number on most cases here, in the order the lines are kept where the copies are most
    // of the lines) and whose repairs go a repair a block.
    struct Way {
        bool narrowed;
        std::chrono::milliseconds piece;
    };
    // The first way is the measure for the other two. The arrays of reports and tables below are
    // sized for three ways, so a further way needs them enlarged too.
    const Way ways[] = {{true, std::chrono::milliseconds(200)},
                        {false, std::chrono::milliseconds(200)},
                        {true, std::chrono::milliseconds(0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList reports[3];
        QStringList kept[3];
        for (int w = 0; w < 3; ++w) {
            // The check repairs the books, so each way must start from a new set with the fault
            // planted again; otherwise the second way would find the work already done.
            RemakeSet();
            for (const QString& sql : c.sql) {
                for (const QString& one : sql.split(QStringLiteral("; "))) {
                    Exec(one);
                }
            }
            // Set before the run, as the check divides its work by this time; it stays changed
            // until it is put back after the loop.
            pieceTime = ways[w].piece;
            reports[w] = Lines(ways[w].narrowed ? CheckPzGL : CheckPzGLReadingEveryLine);
            EXPECT_EQ(steps, 19);
            kept[w] = Column(lines);
        }
        // Put back to the 200 ms used elsewhere before anything is compared, so the next case does
        // not inherit the 0 of the last way.
        pieceTime = std::chrono::milliseconds(200);
        for (int w = 1; w < 3; ++w) {
            SCOPED_TRACE(w);
            EXPECT_EQ(reports[w], reports[0]);
            EXPECT_EQ(kept[w], kept[0]);
        }
        // Looking at the first report is enough, since the other two have just been compared with
        // it.
        EXPECT_TRUE(std::any_of(reports[0].cbegin(), reports[0].cend(), [&](const QString& line) {
            return line.startsWith(L(c.finding));
        })) << qPrintable(reports[0].join(u'\n'));
    }
}
