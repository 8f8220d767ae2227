// The checks of a whole voucher before it is written, in their order, with the operator's texts.

#include <gtest/gtest.h>

#include "vouchers/document/VoucherTexts.h"
#include "vouchers/document/VoucherValidation.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::VoucherFixture;

// Builds on the shared fixture, so each test starts from a fresh copy of the account set, with an
// operator who has every right and a recorder that answers for the user.
class VoucherValidationTest : public VoucherFixture {
protected:
    // Line `row` on the quantity account 1403001 (item 5) with a debit amount, quantity, price.
    void QuantityDebit(int row, const QString& amount, const QString& sl, const QString& dj) {
        // SetLine has to come first, because it appends the line that the two EditCell calls then
        // write to. It fills the item cells as well, so the item check does not stop the line
        // before its quantity is looked at.
        SetLine(row, QStringLiteral("1403001"), amount, QString(), 5);
        doc_.EditCell(kColJfSL, row, sl);
        doc_.EditCell(kColJfDJ, row, dj);
    }
};

TEST_F(VoucherValidationTest, AmountAgainstQuantityTimesPrice) {
    const struct {
        const char* price;
        bool ok;
    } cases[] = {{"33.33", true},
                 {"33.3233", true},
                 {"33.3433", true},
                 {"33.30", false},
                 {"33.3232", false}};
    for (const auto& c : cases) {
        messages_.Clear();
        doc_.ClearVoucher();
        QuantityDebit(1, QStringLiteral("100"), QStringLiteral("3"), QString::fromLatin1(c.price));
        // The credit of 100 balances the voucher, so a refusal can only come from the quantity
        // line.
        SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("100"));
        EXPECT_EQ(doc_.ValidateVoucher(), c.ok) << c.price;
        if (!c.ok) {
            ASSERT_EQ(messages_.Count(), 1) << c.price;
            // Only the start of the text is compared, up to the price, because the price differs
            // from case to case. The full text is checked once after the loop.
            EXPECT_TRUE(messages_.LastText().startsWith(
                QStringLiteral("借方金额 ≠借方数量(或外币) ×借方单价(或汇率)\n100≠3×")))
                << messages_.LastText().toStdString();
            EXPECT_EQ(doc_.CurrentCol(), kColJfJE);
            EXPECT_EQ(doc_.CurrentRow(), 1);
        } else {
            EXPECT_EQ(messages_.Count(), 0) << messages_.LastText().toStdString();
        }
    }
    messages_.Clear();
    doc_.ClearVoucher();
    QuantityDebit(1, QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("33.30"));
    SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("100"));
    EXPECT_FALSE(doc_.ValidateVoucher());
    // The price was typed as 33.30 but is shown as 33.3: the message prints the number that was
    // read, not the text of the cell.
    EXPECT_EQ(messages_.LastText(),
              QStringLiteral("借方金额 ≠借方数量(或外币) ×借方单价(或汇率)\n100≠3×33.3\n"
                             "请按 F5 重新输入辅助账数据！"));
}

// 2 × 40 is 80, not 90. The faulty line is the second one, so this also shows that the cursor goes
// to the row and side at fault rather than to the first line.
TEST_F(VoucherValidationTest, CreditSideIsCheckedWithItsOwnText) {
    SetLine(1, QStringLiteral("1001"), QStringLiteral("90"), QString());
    SetLine(2, QStringLiteral("1403001"), QString(), QStringLiteral("90"), 5);
    doc_.EditCell(kColDfSL, 2, QStringLiteral("2"));
    doc_.EditCell(kColDfDJ, 2, QStringLiteral("40"));
    EXPECT_FALSE(doc_.ValidateVoucher());
    EXPECT_EQ(messages_.LastText(),
              QStringLiteral("贷方金额 ≠贷方数量(或外币) ×贷方单价(或汇率)\n90≠2×40\n"
                             "请按 F5 重新输入辅助账数据！"));
    EXPECT_EQ(doc_.CurrentCol(), kColDfJE);
    EXPECT_EQ(doc_.CurrentRow(), 2);
}

// Both sides are compared after rounding to cents. 100.004 becomes 100.00 and balances, whereas
// 100.01 is a whole cent off. 99.995 is a tie between 99.99 and 100.00 and goes to the even cent,
// 100.00. Equal negative amounts balance too.
TEST_F(VoucherValidationTest, BalanceInWholeCents) {
    const struct {
        const char* debit;
        const char* credit;
        bool ok;
    } cases[] = {{"100.01", "100", false},
                 {"100.004", "100", true},
                 {"0.1", "0.10", true},
                 {"-50", "-50", true},
                 {"100", "99.995", true}};
    for (const auto& c : cases) {
        messages_.Clear();
        doc_.ClearVoucher();
        SetLine(1, QStringLiteral("1001"), QString::fromLatin1(c.debit), QString());
        SetLine(2, QStringLiteral("4001"), QString(), QString::fromLatin1(c.credit));
        EXPECT_EQ(doc_.ValidateVoucher(), c.ok) << c.debit << " / " << c.credit;
        if (!c.ok) {
            EXPECT_EQ(messages_.LastText(), QStringLiteral("借贷方不平衡 ！"));
        }
    }
}

TEST_F(VoucherValidationTest, AmountsAreRoundedAndEmptySidesZeroed) {
    SetLine(1, QStringLiteral("1001"), QStringLiteral("100.004"), QString());
    doc_.EditCell(kColDfSL, 1, QStringLiteral("5"));
    doc_.EditCell(kColDfDJ, 1, QStringLiteral("2"));
    SetLine(2, QStringLiteral("4001"), QString(), QStringLiteral("100.005"));
    EXPECT_TRUE(doc_.ValidateVoucher()) << messages_.LastText().toStdString();
    EXPECT_EQ(doc_.Cell(kColJfJE, 1), QStringLiteral("100"));
    EXPECT_EQ(doc_.Cell(kColDfJE, 1), QStringLiteral("0"));
    EXPECT_EQ(doc_.Cell(kColDfSL, 1), QStringLiteral("0"));
    EXPECT_EQ(doc_.Cell(kColDfDJ, 1), QStringLiteral("0"));
    EXPECT_EQ(doc_.Cell(kColDfJE, 2), QStringLiteral("100"));  // a tie goes to the even cent
}

TEST_F(VoucherValidationTest, BothAmountsZeroIsRefused) {
    SetLine(1, QStringLiteral("1001"), QStringLiteral("100"), QString());
    SetLine(2, QStringLiteral("4001"), QStringLiteral("0.001"), QString());
    SetLine(3, QStringLiteral("4001"), QString(), QStringLiteral("100"));
    EXPECT_FALSE(doc_.ValidateVoucher());
    EXPECT_EQ(messages_.LastText(), QStringLiteral("对[第 2 行]的提醒：\n\n不允许借贷方都为 0 ！"));
    EXPECT_EQ(doc_.CurrentRow(), 2);
}

// The hint depends on different accounts, not on the number of lines: two debits on 1001 count as
// one account, while 1001 with 6602001 counts as several. It does not block the voucher, so
// validation succeeds in every case. A showMultiJD of "1" suppresses the hint.
TEST_F(VoucherValidationTest, SeveralDebitsAgainstSeveralCredits) {
    const struct {
        const char* name;
        QStringList debits;
        QString showMultiJD;
        bool hint;
    } cases[] = {
        {"A, B, A against C, D", {"1001", "6602001", "1001"}, "0", true},
        {"A, A against C, D", {"1001", "1001"}, "0", false},
        {"A, B, A against C, D, hint switched off", {"1001", "6602001", "1001"}, "1", false},
    };
    for (const auto& c : cases) {
        messages_.Clear();
        doc_.ClearVoucher();
        VoucherSettings settings;
        settings.showMultiJD = c.showMultiJD;
        doc_.SetSettings(settings);
        int row = 1;
        for (const QString& code : c.debits) {
            SetLine(row++, code, QStringLiteral("10"), QString());
        }
        // Splits the debit total over the two credit lines so that the voucher balances: three
        // debits of 10 give 15 and 15, two give 10 and 10. The division is exact, since the total
        // is a multiple of 10.
        const QString half = QString::number(c.debits.size() * 10 / 2);
        SetLine(row++, QStringLiteral("4001"), QString(), half);
        SetLine(row++, QStringLiteral("2221001002"), QString(), half);
        EXPECT_TRUE(doc_.ValidateVoucher()) << c.name;
        EXPECT_EQ(messages_.Texts().contains(VoucherText::kTextMultiJD), c.hint) << c.name;
    }
}

// The question comes for an income account on the debit side or an expense account on the credit
// side. Unlike a refusal it leaves the decision to the operator, so each case runs once with No
// and once with Yes.
TEST_F(VoucherValidationTest, DirectionQuestionForIncomeAndExpenseAccounts) {
    const QString question = QStringLiteral(
        "对[第 1 行]的提醒：\n\n对于收支类科目，要求： \n\n除了期末结转凭证外，   \n"
        "其他的凭证所记入的方向必须与正常余额方向一致，\n"
        "方能保证损益表/利润表的正确性！\n"
        "(不一致时可以以负数记入另一方向以使一致)\n\n仍然要保存吗？");
    const struct {
        const char* name;
        const char* code;
        qint64 item;
        bool debit;
        bool asked;
    } cases[] = {
        {"income account on the debit side", "6001", 0, true, true},
        {"income account on the credit side", "6001", 0, false, false},
        {"expense account on the credit side", "6602001", 0, false, true},
        {"production cost (category 4) on the credit side", "5001001", 6, false, false},
        {"a liability is not subject to the rule", "4001", 0, true, false},
    };
    for (const auto& c : cases) {
        for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
            messages_.Clear();
            doc_.ClearVoucher();
            const QString code = QString::fromLatin1(c.code);
            if (c.debit) {
                SetLine(1, code, QStringLiteral("10"), QString(), c.item);
                SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("10"));
            } else {
                SetLine(1, code, QString(), QStringLiteral("10"), c.item);
                SetLine(2, QStringLiteral("1001"), QStringLiteral("10"), QString());
            }
            messages_.QueueAnswer(answer);
            const bool ok = doc_.ValidateVoucher();
            EXPECT_EQ(messages_.Texts().contains(question), c.asked) << c.name;
            // Only a question that was really asked and answered with No may fail the voucher.
            // Where nothing is asked, the result must be true for both queued answers.
            EXPECT_EQ(ok, !c.asked || answer == MsgAnswer::Yes) << c.name;
        }
    }
}

TEST_F(VoucherValidationTest, IncompleteLinesNameTheCell) {
    const QString head = QStringLiteral("第1行非法！\n\n");
    // The number in each case has two uses: it is the column where the cursor must end up, and it
    // selects the set-up in the switch below.
    const struct {
        const char* name;
        int col;
        QString text;
    } cases[] = {
        {"typed account text without code", 2,
         head + QStringLiteral(
                    "输入会计科目代码(或拼音码/五笔码)后请回车，\n这样会计科目名称才能出现！")},
        {"no account", 2,
         head + QStringLiteral("[会计科目]栏不能为空，\n请在该行的[会计科目]栏处按 F5 或回车，\n"
                               "以便选择一个会计科目！")},
        {"item account without item", 3,
         head + QStringLiteral("该行的会计科目已设置了辅助核算，\n"
                               "所以，请在该行的[辅助科目]栏处按 F5 或回车，\n"
                               "以便选择一个具体的辅助科目！")},
        {"quantity account without quantity", 4,
         head + QStringLiteral("该行的会计科目需要额外的辅助账数据，\n"
                               "所以，请在该行的借方或贷方金额栏处按 F5 回车，\n"
                               "以便输入相应的辅助账数据！")},
    };
    for (const auto& c : cases) {
        messages_.Clear();
        doc_.ClearVoucher();
        switch (c.col) {
            case 2:
                doc_.EditCell(kColJfJE, 1, QStringLiteral("10"));
                // Two cases share column 2 and are told apart by the start of their name, so
                // renaming the "typed" case would change its set-up. It leaves text in the account
                // name cell with no code behind it; the other leaves both empty.
                if (QString::fromLatin1(c.name).startsWith(QStringLiteral("typed"))) {
                    doc_.EditCell(kColKmName, 1, QStringLiteral("kcxj"));
                }
                break;
            case 3:
                SetLine(1, QStringLiteral("1122"), QStringLiteral("10"), QString());
                break;
            default:
                // The item is given here, so the check gets past the item cell and stops at the
                // quantity data that was never entered.
                SetLine(1, QStringLiteral("1403001"), QStringLiteral("10"), QString(), 5);
                break;
        }
        SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("10"));
        // Sets the cursor beforehand, so the position checks below do not rest on wherever the
        // edits left it.
        doc_.SetCurrentCell(1, 2);
        EXPECT_FALSE(doc_.ValidateVoucher()) << c.name;
        EXPECT_EQ(messages_.LastText(), c.text) << c.name;
        EXPECT_EQ(doc_.CurrentCol(), c.col) << c.name;
        EXPECT_EQ(doc_.CurrentRow(), 1) << c.name;
    }
}

// A pick fills the current and the stored attribute alike. Here only the current one is edited,
// which imitates a setting that was changed after the voucher had been saved.
TEST_F(VoucherValidationTest, ModifyRefusesChangedAttributesAndForeignFlags) {
    QString error;
    // 2023-06 no. 2: a foreign-currency line (item 4) and an income line.
    ASSERT_TRUE(
        doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("6"), QStringLiteral("2"), &error))
        << error.toStdString();
    ASSERT_EQ(doc_.LineCount(), 2);
    doc_.BeginModify();
    // Stops the test if the voucher could not be opened for modification, since the checks below
    // would then run in another mode.
    ASSERT_EQ(doc_.Mode(), VoucherMode::Modify) << messages_.LastText().toStdString();
    messages_.Clear();
    doc_.EditCell(kColFzSx, 1, QStringLiteral("0"));  // the item is no longer foreign
    doc_.EditCell(kColJfSL, 1, QStringLiteral("0"));
    doc_.EditCell(kColJfDJ, 1, QStringLiteral("0"));
    // The queued Yes cannot get past the refusal: validation still returns false.
    messages_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(doc_.ValidateVoucher());
    EXPECT_EQ(messages_.LastText(),
              QStringLiteral(
                  "[第(1)行]\n原来对该辅助科目设置了币种属性，并且已经使用，后来又改变了设置，\n"
                  "导致非法！\n请在辅助科目栏按F5重新选择，以让系统纠正！"));

    // Restores the item's attribute, so that the account's attribute is the only mismatch left for
    // the second check.
    doc_.EditCell(kColFzSx, 1, QStringLiteral("1"));
    doc_.EditCell(kColKjSx, 1, QStringLiteral("0"));  // the account lost its attribute
    messages_.Clear();
    EXPECT_FALSE(doc_.ValidateVoucher());
    EXPECT_EQ(messages_.LastText(),
              QStringLiteral(
                  "[第(1)行]\n原来对该会计科目设置了核算属性，并且已经使用，后来又改变了设置，\n"
                  "导致非法！\n请在会计科目栏按F5重新选择，以让系统纠正！"));
}

// An amount that cannot be read is not taken as 0 or cut to 12. Validation fails, the cursor goes
// to the cell and the typed text stays there for correction.
TEST_F(VoucherValidationTest, AmountThatIsNoNumberStops) {
    SetLine(1, QStringLiteral("1001"), QStringLiteral("12a"), QString());
    SetLine(2, QStringLiteral("4001"), QString(), QStringLiteral("12"));
    EXPECT_FALSE(doc_.ValidateVoucher());
    EXPECT_EQ(doc_.CurrentCol(), kColJfJE);
    EXPECT_EQ(doc_.CurrentRow(), 1);
    EXPECT_EQ(doc_.Cell(kColJfJE, 1), QStringLiteral("12a"));
}

// CheckVoucherLines returns its findings as data and asks nothing, so an unanswered question does
// not end the list; the finding that stops the voucher comes last. Debits of 10 and 90.00 equal
// credits of 50 and 50, so balance plays no part.
TEST_F(VoucherValidationTest, ThePureChecksListTheirFindingsInOrderAndChangeNoLine) {
    // An income account on its debit side (a question), several debits against several credits
    // (a hint), then a quantity line whose amount is not quantity x price (the stop).
    SetLine(1, QStringLiteral("6001"), QStringLiteral("10"), QString());
    SetLine(2, QStringLiteral("1001"), QStringLiteral("90.004"), QString());
    SetLine(3, QStringLiteral("4001"), QString(), QStringLiteral("50"));
    SetLine(4, QStringLiteral("1403001"), QString(), QStringLiteral("50"), 5);
    doc_.EditCell(kColDfSL, 4, QStringLiteral("2"));
    doc_.EditCell(kColDfDJ, 4, QStringLiteral("40"));
    std::vector<VoucherLine> lines;
    for (int row = 1; row <= doc_.LineCount(); ++row) {
        lines.push_back(doc_.Line(row));
    }
    const std::vector<VoucherFinding> found = CheckVoucherLines(lines, {});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].fault, VoucherFault::AgainstUsualSide);
    EXPECT_EQ(found[0].row, 1);
    EXPECT_EQ(KindOf(found[0].fault), FindingKind::Question);
    EXPECT_EQ(found[1].fault, VoucherFault::SeveralDebitsAndCredits);
    EXPECT_EQ(KindOf(found[1].fault), FindingKind::Hint);
    EXPECT_EQ(found[2].fault, VoucherFault::AmountNotQuantityTimesPrice);
    EXPECT_EQ(found[2].row, 4);
    EXPECT_EQ(found[2].col, kColDfJE);
    EXPECT_EQ(VoucherFindingText(found[2]),
              QStringLiteral("贷方金额 ≠贷方数量(或外币) ×贷方单价(或汇率)\n50≠2×40\n"
                             "请按 F5 重新输入辅助账数据！"));
    // ValidateVoucher would have rounded this cell to 90.
    EXPECT_EQ(doc_.Cell(kColJfJE, 2), QStringLiteral("90.004"));  // the checks changed nothing
}

TEST_F(VoucherValidationTest, AStopOnALineLeavesTheLinesAfterItAsTyped) {
    // The lines before the stop and its own are read as the save writes them; the later ones
    // were not read yet.
    SetLine(1, QStringLiteral("1001"), QStringLiteral("100.004"), QString());
    SetLine(2, QStringLiteral("4001"), QStringLiteral("0.001"), QString());
    SetLine(3, QStringLiteral("4001"), QString(), QStringLiteral("100.006"));
    doc_.EditCell(kColJfSL, 3, QStringLiteral("5"));
    EXPECT_FALSE(doc_.ValidateVoucher());
    EXPECT_EQ(messages_.LastText(), QStringLiteral("对[第 2 行]的提醒：\n\n不允许借贷方都为 0 ！"));
    EXPECT_EQ(doc_.Cell(kColJfJE, 1), QStringLiteral("100"));
    EXPECT_EQ(doc_.Cell(kColJfJE, 2), QStringLiteral("0"));
    EXPECT_EQ(doc_.Cell(kColDfJE, 3), QStringLiteral("100.006"));
    EXPECT_EQ(doc_.Cell(kColJfSL, 3), QStringLiteral("5"));
}

}  // namespace
