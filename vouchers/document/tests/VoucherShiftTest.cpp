// Numbering within a month: the number a new voucher gets, inserting before later numbers,
// closing a gap, and moving numbers.

#include <gtest/gtest.h>

#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::InsertVoucherRows;
using VoucherTest::MonthNumbers;
using VoucherTest::VoucherFixture;

// Gives the expected numbers as text, because MonthNumbers returns text entries: Numbers({1, 2})
// is "1", "2".
QStringList Numbers(std::initializer_list<int> pzhs) {
    QStringList out;
    for (int n : pzhs) {
        out << QString::number(n);
    }
    return out;
}

// Just the numbers of MonthNumbers, and the summaries' numbers, each in ID order.
QStringList PzhOnly(const QStringList& rows) {
    QStringList out;
    for (const QString& r : rows) {
        // An entry reads number, colon, summary, so section 0 up to the first colon turns "5:凭证5"
        // into "5". A voucher of several lines would give its number once per line.
        out << r.section(u':', 0, 0);
    }
    return out;
}

// Each test writes rows straight into the database, drives doc_ and then reads the table back
// through MonthNumbers. Answers to questions are queued in messages_ before the call that asks
// them, and the texts shown are collected there for comparison.
class VoucherShiftTest : public VoucherFixture {
protected:
    // April 2024: vouchers 1 to 8 of one line each (written straight into pzGL).
    void MakeEightVouchers() {
        // The summary is made from the original number (凭证5 for voucher 5), so after a shift it
        // still tells which voucher a row belonged to.
        for (int n = 1; n <= 8; ++n) {
            InsertVoucherRows(db_, 2024, 4, n, 1);
        }
    }
    void Show(const QString& pzh) {
        // A failed ASSERT leaves only this helper; the calling test records the failure and runs
        // on.
        ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("4"), pzh));
    }
    // The 5 is part of the text, so this matches only when voucher 5 is the one shown. Line breaks
    // and full-width spaces are compared as well.
    const QString insertAsk_ = QStringLiteral(
        "选择 Yes，则：在当前号：5号前插入新凭证，\n\n"
        "　　　　　　　并将所有后续凭证号后移一位；\n\n"
        "选择 No ，则：自己输入所要增加的凭证号。");
};

TEST_F(VoucherShiftTest, InsertBeforeFiveThenAbandonThenCloseTheGap) {
    MakeEightVouchers();
    Show(QStringLiteral("5"));
    messages_.Clear();
    // The answer has to be waiting before BeginAdd, which asks its question during the call.
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.BeginAdd();
    EXPECT_EQ(messages_.Texts(), QStringList({insertAsk_, QStringLiteral("凭证号移动成功！")}));
    // Vouchers 5 to 8 are already stored as 6 to 9, while 5 has no row yet: the new voucher exists
    // only in the document until it is saved.
    EXPECT_EQ(PzhOnly(MonthNumbers(db_, 2024, 4)), Numbers({1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(doc_.Header().pzh, QStringLiteral("5"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Add);

    // Abandoning the new voucher leaves 5 empty.
    messages_.QueueAnswer(MsgAnswer::Yes);
    // Cancel drops the entry but does not undo the shift, which was written to the table by
    // BeginAdd. The queued Yes answers its question.
    doc_.Cancel();
    EXPECT_EQ(PzhOnly(MonthNumbers(db_, 2024, 4)), Numbers({1, 2, 3, 4, 6, 7, 8, 9}));

    // 删除本笔 on the empty 5 with Yes moves 6..9 back.
    Show(QStringLiteral("5"));
    // Only the texts of the deletion should be compared below, so those of the insertion are
    // dropped first.
    messages_.Clear();
    messages_.QueueAnswer(MsgAnswer::Yes);  // 确实要删除本笔凭证吗？
    messages_.QueueAnswer(MsgAnswer::Yes);  // close the gap
    doc_.DeleteVoucher();
    EXPECT_EQ(messages_.Texts(),
              QStringList({QStringLiteral("确实要删除本笔凭证吗？"),
                           QStringLiteral(
                               "当前凭证号 #5 为空 \n\n是否要将本号之后的所有凭证号都前移一位？"),
                           QStringLiteral("凭证号移动成功！")}));
    // Whole entries are compared here, not just numbers, to show that every voucher is back under
    // its own number and not merely that 1 to 8 are in use.
    EXPECT_EQ(MonthNumbers(db_, 2024, 4),
              QStringList({"1:凭证1", "2:凭证2", "3:凭证3", "4:凭证4", "5:凭证5", "6:凭证6",
                           "7:凭证7", "8:凭证8"}));
    // The window shows the voucher that now holds 5 (the former 6, once the former 5).
    EXPECT_EQ(doc_.Header().pzh, QStringLiteral("5"));
    // The summary proves that the window was reloaded after the shift; the header alone would read
    // 5 either way.
    EXPECT_EQ(doc_.Cell(kColZy, 1), QStringLiteral("凭证5"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
}

TEST_F(VoucherShiftTest, InsertedVoucherTakesTheFreedNumber) {
    MakeEightVouchers();
    Show(QStringLiteral("5"));
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.BeginAdd();
    doc_.Header().day = QStringLiteral("2");
    // One line has 5 as its first amount and the other has 5 as its second, so the two sides of
    // the voucher are equal when it is saved.
    SetLine(1, QStringLiteral("6602001"), QStringLiteral("5"), QString(), 0,
            QStringLiteral("插入的凭证"));
    SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("5"), 0,
            QStringLiteral("插入的凭证"));
    messages_.QueueAnswer(MsgAnswer::Yes);  // April lies after the bookkeeping month
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    // The two rows under 5 are the new voucher's lines. The former 5 is looked for under 6, so the
    // save neither overwrote it nor joined it.
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 4 AND pzh = 5 AND zy = ?"),
                       {QStringLiteral("插入的凭证")}),
              2);
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 4 AND pzh = 6 AND zy = ?"),
                       {QStringLiteral("凭证5")}),
              1);
}

TEST_F(VoucherShiftTest, NoAnswerLeavesTheNumbersAndTheNumberToTheOperator) {
    MakeEightVouchers();
    Show(QStringLiteral("5"));
    messages_.QueueAnswer(MsgAnswer::No);
    doc_.BeginAdd();
    // With No nothing is shifted, and the header keeps the shown 5 as a starting value that the
    // operator can replace.
    EXPECT_EQ(PzhOnly(MonthNumbers(db_, 2024, 4)), Numbers({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(doc_.Header().pzh, QStringLiteral("5"));
}

TEST_F(VoucherShiftTest, NumberANewVoucherGets) {
    MakeEightVouchers();
    const struct {
        const char* month;
        // The number in the header before BeginAdd; the next field is the number expected there
        // afterwards.
        const char* shown;
        const char* given;
    } cases[] = {
        {"4", "8", "9"},    // the month's highest: the next one
        {"4", "12", "13"},  // beyond the highest: the shown number plus one
        {"6", "3", "3"},    // a month without vouchers: as typed
    };
    for (const auto& c : cases) {
        // The header is set directly instead of through Show, so the shown number need not belong
        // to a stored voucher, as with 12.
        doc_.Header().year = QStringLiteral("2024");
        doc_.Header().month = QString::fromLatin1(c.month);
        doc_.Header().pzh = QString::fromLatin1(c.shown);
        messages_.Clear();
        doc_.BeginAdd();
        EXPECT_EQ(doc_.Header().pzh, QString::fromLatin1(c.given)) << c.shown;
        // No answer is queued, because the insert question must not appear when no voucher follows
        // the shown number.
        EXPECT_EQ(messages_.Count(), 0) << messages_.LastText().toStdString();
    }
}

TEST_F(VoucherShiftTest, DeletingAVoucherLeavesItsNumberEmpty) {
    MakeEightVouchers();
    Show(QStringLiteral("5"));
    messages_.Clear();
    // One Yes is enough for a voucher that has lines. The second question, about closing the gap,
    // belongs to deleting a number that is already empty.
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.DeleteVoucher();
    EXPECT_EQ(messages_.LastText(), QStringLiteral("删除完毕！"));
    // 6 to 8 stay where they are: deleting the lines and closing the gap are separate steps.
    EXPECT_EQ(PzhOnly(MonthNumbers(db_, 2024, 4)), Numbers({1, 2, 3, 4, 6, 7, 8}));
}

TEST_F(VoucherShiftTest, ShiftKeepsEachVouchersLinesTogether) {
    InsertVoucherRows(db_, 2024, 5, 1, 2);
    InsertVoucherRows(db_, 2024, 5, 2, 1);
    InsertVoucherRows(db_, 2024, 5, 3, 3);
    doc_.Header().year = QStringLiteral("2024");
    doc_.Header().month = QStringLiteral("5");
    // A second argument of 0 moves the numbers from 2 upwards up by one. The line counts 2, 1 and
    // 3 differ so that a merge would show: if 2 became 3 and was then moved again with the old 3,
    // four lines would end up under 4.
    doc_.ShiftVoucherNumbers(2, 0);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("凭证号移动成功！"));
    EXPECT_EQ(MonthNumbers(db_, 2024, 5),
              QStringList({"1:凭证1", "1:凭证1", "3:凭证2", "4:凭证3", "4:凭证3", "4:凭证3"}));
}

TEST_F(VoucherShiftTest, OutcomesOfAShift) {
    MakeEightVouchers();
    // The whole table is kept, so that a refused shift can be shown to have changed no row, not
    // just no number.
    const QStringList before = VoucherTest::DumpPzGL(db_);
    doc_.Header().year = QStringLiteral("2024");
    doc_.Header().month = QStringLiteral("4");
    doc_.ShiftVoucherNumbers(9, 0);  // beyond the last number
    EXPECT_EQ(messages_.Texts(), QStringList({QStringLiteral("凭证号没有被移动！")}));
    messages_.Clear();
    doc_.ShiftVoucherNumbers(4, 1);  // 4 is taken: moving down would merge 5 into it
    EXPECT_EQ(messages_.Texts(), QStringList({QStringLiteral("凭证号没有被移动！")}));
    EXPECT_EQ(VoucherTest::DumpPzGL(db_), before);
    messages_.Clear();
    doc_.Header().month = QStringLiteral("6");  // 2024-06 has no voucher: silent
    doc_.ShiftVoucherNumbers(1, 0);
    EXPECT_EQ(messages_.Count(), 0);
    EXPECT_EQ(VoucherTest::DumpPzGL(db_), before);
}

}  // namespace
