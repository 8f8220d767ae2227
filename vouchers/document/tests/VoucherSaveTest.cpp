// Loading, numbering, saving, deleting and modifying vouchers on an account-set file.

#include <gtest/gtest.h>

#include "core/text/GbkText.h"
#include "vouchers/document/VoucherTexts.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::VoucherFixture;

// Takes vouchers through their whole life on an account-set file: entry, save, reload,
// modification, renumbering and deletion. Nearly every test enters or loads a voucher, calls the
// document and then compares three things: the messages, the document's mode and cells, and the
// rows read from the database. BeginModify needs a voucher that is already shown, which a
// successful save provides. Answers to questions are queued before the call that asks them. Row
// ids and the preparer's name serve as tracers that tell rewritten, untouched and newly inserted
// rows apart.
class VoucherSaveTest : public VoucherFixture {
protected:
    // A new two-line voucher in March 2024 (the bookkeeping month, whose voucher 1 exists).
    void EnterMarchVoucher(const QString& zy = QStringLiteral("购买办公用品"),
                           const QString& pzh = QStringLiteral("2")) {
        StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("15"), pzh);
        // The 0 before the summary means no auxiliary item. A debit of 100 here and a credit of
        // 100 on the next line keep the voucher balanced.
        SetLine(1, QStringLiteral("6602001"), QStringLiteral("100"), QString(), 0, zy);
        SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("100"), 0, zy);
    }

    // The stored rows of a voucher, keyed by column, in line order.
    std::vector<StoredVoucherRow> Rows(int year, int month, int pzh) {
        std::vector<StoredVoucherRow> rows;
        QString error;
        EXPECT_TRUE(ReadVoucherRows(db_, year, month, pzh, QStringLiteral("0"), &rows, &error))
            << error.toStdString();
        return rows;
    }
};

TEST_F(VoucherSaveTest, AddWritesEveryLineWithTheHeaderAndSigners) {
    // The summary mixes both kinds of quotes with SQL text. It must come back letter for letter,
    // which shows that it is stored as a value and never run as part of a statement.
    EnterMarchVoucher(QStringLiteral("他说\"好\"，'单引号'; DROP TABLE pzGL"));
    // A new voucher starts with "0" here, so the "2" found in the rows must come from the next
    // statement.
    EXPECT_EQ(doc_.Header().fjs, QStringLiteral("0"));
    doc_.Header().fjs = QStringLiteral("2");
    ASSERT_TRUE(doc_.Save()) << messages_.Texts().join(u'|').toStdString();
    EXPECT_EQ(messages_.LastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    const auto rows = Rows(2024, 3, 2);
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const StoredVoucherRow& r = rows[i];
        EXPECT_EQ(r.Text(QStringLiteral("day")), QStringLiteral("15"));
        EXPECT_EQ(r.Text(QStringLiteral("fjs")), QStringLiteral("2"));
        // Line numbers are stored counting from 1, while the vector counts from 0.
        EXPECT_EQ(r.Text(QStringLiteral("XhinPzh")), QString::number(i + 1));
        EXPECT_EQ(r.Text(QStringLiteral("zy")),
                  QStringLiteral("他说\"好\"，'单引号'; DROP TABLE pzGL"));
        EXPECT_EQ(r.Text(QStringLiteral("zdRen")), QStringLiteral("张三"));
        EXPECT_EQ(r.Text(QStringLiteral("shRen")), QStringLiteral("李四"));
        EXPECT_EQ(r.Text(QStringLiteral("jzRen")), QStringLiteral("王五"));
        EXPECT_EQ(r.Text(QStringLiteral("zgRen")), QStringLiteral("赵六"));
        // A voucher typed in by hand must not carry the automatic mark, because automatic vouchers
        // refuse modification.
        EXPECT_FALSE(r.IsAuto());
    }
    EXPECT_EQ(rows[0].Text(QStringLiteral("kjdm")), QStringLiteral("6602001"));
    EXPECT_EQ(rows[0].Value(QStringLiteral("jfJE")).toDouble(), 100.0);
    EXPECT_EQ(rows[1].Value(QStringLiteral("dfJE")).toDouble(), 100.0);
    // The saved voucher is shown again, with the stored rows' ids.
    EXPECT_EQ(doc_.LineCount(), 2);
    // The shown lines must carry their row ids, because a later modification updates those same
    // rows.
    EXPECT_EQ(doc_.Cell(kColRowId, 1), rows[0].Text(QStringLiteral("ID")));
    // An empty mark means that the line has no change waiting to be saved.
    EXPECT_EQ(doc_.Cell(kColMark, 1), QString());
    EXPECT_EQ(doc_.Cell(kColKmName, 1), QStringLiteral("管理费用  折旧费"));
}

// Two limits apply together, 48 bytes in GBK and 40 characters, and the tighter one wins.
TEST_F(VoucherSaveTest, SummaryIsCutToFortyEightBytesOnACharacterBoundary) {
    const QString chinese = QString(30, QChar(0x8D26));  // 账 x 30: 60 bytes
    // A Chinese character takes two bytes, so 24 of them fill the 48 exactly. With a leading "a",
    // 23 characters make 47 bytes and a 24th would make 49, so the cut stops at 47 and does not
    // split a character. The 45 letters are only 45 bytes, so there the 40 characters decide.
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {chinese, QString(24, QChar(0x8D26))},
        {QStringLiteral("a") + chinese, QStringLiteral("a") + QString(23, QChar(0x8D26))},
        {QStringLiteral("  现金  "), QStringLiteral("现金")},
        {QString(45, u'x'), QString(40, u'x')},  // the column holds 40 characters
    };
    // Numbering begins at 2 because voucher 1 of March already exists. The number moves on when
    // the rows are read back, giving each case its own voucher.
    int pzh = 2;
    for (const auto& c : cases) {
        EnterMarchVoucher(c.typed, QString::number(pzh));
        ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
        const auto rows = Rows(2024, 3, pzh++);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].Text(QStringLiteral("zy")), c.stored);
        EXPECT_LE(Gbk::ByteLength(rows[0].Text(QStringLiteral("zy"))), 48);
    }
}

// Only the edited line may be written. The header is left alone, because a change there would
// rewrite all the lines.
TEST_F(VoucherSaveTest, ModifyRewritesOnlyTheMarkedLines) {
    EnterMarchVoucher();
    ASSERT_TRUE(doc_.Save());
    const auto before = Rows(2024, 3, 2);
    doc_.BeginModify();
    ASSERT_EQ(doc_.Mode(), VoucherMode::Modify);
    CurUserMc = QStringLiteral("孙八");
    doc_.EditCell(kColZy, 2, QStringLiteral("付现金"));
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto after = Rows(2024, 3, 2);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].values, before[0].values);  // untouched, preparer included
    EXPECT_EQ(after[1].Id(), before[1].Id());
    EXPECT_EQ(after[1].Text(QStringLiteral("zy")), QStringLiteral("付现金"));
    EXPECT_EQ(after[1].Text(QStringLiteral("zdRen")), QStringLiteral("孙八"));
}

// The header value is repeated on each stored row. Changing it must therefore reach both rows,
// even though no line was edited, and each row then takes the new preparer.
TEST_F(VoucherSaveTest, HeaderChangeRewritesEveryLine) {
    EnterMarchVoucher();
    ASSERT_TRUE(doc_.Save());
    const auto before = Rows(2024, 3, 2);
    doc_.BeginModify();
    CurUserMc = QStringLiteral("孙八");
    doc_.Header().fjs = QStringLiteral("3");
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto after = Rows(2024, 3, 2);
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Id(), before[i].Id());
        EXPECT_EQ(after[i].Text(QStringLiteral("fjs")), QStringLiteral("3"));
        EXPECT_EQ(after[i].Text(QStringLiteral("zdRen")), QStringLiteral("孙八"));
    }
}

TEST_F(VoucherSaveTest, LineDeletedInTheGridIsDeletedAndNewLinesAppended) {
    EnterMarchVoucher();
    // Splits the credit of 100 into 60 and 40, giving a balanced voucher of three lines.
    SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("60"));
    SetLine(3, QStringLiteral("1001"), QString(), QStringLiteral("40"));
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto before = Rows(2024, 3, 2);
    ASSERT_EQ(before.size(), 3u);
    doc_.BeginModify();
    // Three kinds of change meet in one save: a deletion, an update and an insertion. The credits
    // go from 60 + 40 to 30 + 70, so they still match the debit of 100.
    doc_.DeleteLine(3);
    doc_.EditCell(kColDfJE, 2, QStringLiteral("30"));
    // The row comes from AppendLine and is not assumed, since the deletion above has already
    // shortened the grid.
    const int row = doc_.AppendLine();
    SetLine(row, QStringLiteral("2221001002"), QString(), QStringLiteral("70"));
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto after = Rows(2024, 3, 2);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].values, before[0].values);
    EXPECT_EQ(after[1].Id(), before[1].Id());
    EXPECT_EQ(after[1].Value(QStringLiteral("dfJE")).toDouble(), 30.0);
    // A higher id proves an insertion. Had the deleted line's row been used again, the id would be
    // equal.
    EXPECT_GT(after[2].Id(), before[2].Id());  // the third line is new, the old one gone
    EXPECT_EQ(after[2].Text(QStringLiteral("kjdm")), QStringLiteral("2221001002"));
    // Looks the old row up by id alone, so it would also be found under another voucher number.
    EXPECT_EQ(RowCount(QStringLiteral("ID = ?"), {before[2].Id()}), 0);
}

// Swapping two lines changes the position of both, so both rows need writing although neither had
// a cell edited.
TEST_F(VoucherSaveTest, DraggedLineRewritesEveryLinesPosition) {
    EnterMarchVoucher();
    ASSERT_TRUE(doc_.Save());
    const auto before = Rows(2024, 3, 2);
    doc_.BeginModify();
    doc_.MoveLine(2, 1);
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto after = Rows(2024, 3, 2);
    ASSERT_EQ(after.size(), 2u);
    // The ids change places: each row keeps its identity and contents and only receives a new
    // XhinPzh.
    EXPECT_EQ(after[0].Id(), before[1].Id());
    EXPECT_EQ(after[0].Text(QStringLiteral("XhinPzh")), QStringLiteral("1"));
    EXPECT_EQ(after[1].Id(), before[0].Id());
    EXPECT_EQ(doc_.Cell(kColKjdm, 1), QStringLiteral("1001"));
}

TEST_F(VoucherSaveTest, ChangingTheNumberMovesEveryLineOrIsRefused) {
    EnterMarchVoucher();
    ASSERT_TRUE(doc_.Save());
    doc_.BeginModify();
    doc_.Header().pzh = QStringLiteral("1");  // taken by the depreciation voucher
    // The refusal keeps Modify open, so the second number below is tried within the same
    // modification.
    EXPECT_FALSE(doc_.Save());
    EXPECT_EQ(messages_.LastText(), QStringLiteral("该凭证号已经存在，请更换！"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Modify);
    doc_.Header().pzh = QStringLiteral("7");
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    // No rows may stay under number 2. Otherwise the voucher would have been copied and not moved.
    EXPECT_EQ(Rows(2024, 3, 2).size(), 0u);
    EXPECT_EQ(Rows(2024, 3, 7).size(), 2u);
    EXPECT_EQ(doc_.Header().pzh, QStringLiteral("7"));
}

TEST_F(VoucherSaveTest, ReadingTheStoredRowsAgainKeepsTheVoucherBeingModified) {
    // The chart window opened from the account picker asks for the stored rows to be read again
    // while the operator has already typed a new number: the save still moves the whole voucher
    // instead of writing its new lines alone under the new number.
    EnterMarchVoucher();
    ASSERT_TRUE(doc_.Save());
    doc_.BeginModify();
    // From here the header says 7 while the stored rows are still under 2, so the header's number
    // cannot be used to find them.
    doc_.Header().pzh = QStringLiteral("7");
    // Reading again must neither end the modification nor lose the typed number, for the save
    // below still has to move both rows to 7.
    ASSERT_TRUE(doc_.ReopenLoadedVoucher());
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    EXPECT_EQ(Rows(2024, 3, 2).size(), 0u);
    EXPECT_EQ(Rows(2024, 3, 7).size(), 2u);
}

TEST_F(VoucherSaveTest, HeaderChecksRefuseWithTheirTexts) {
    const QString dayText = QStringLiteral("日 大于该月份的最大日期，非法！请修改！");
    // Each case breaks one rule. For February 2024, day 30 is refused while day 29 passes and the
    // save stops at number 0 instead, which also shows that the day is checked before the number.
    const struct {
        const char* name;
        QString year, month, day, pzh;
        QString text;
    } cases[] = {
        {"used number", "2024", "1", "5", "1", QStringLiteral("该凭证号已经存在，请更换！")},
        {"day past the month's end", "2024", "2", "30", "9", dayText},
        {"29 February of a leap year is fine up to the number", "2024", "2", "29", "0",
         QStringLiteral("非法凭证号，请更换！")},
        {"31 April", "2024", "4", "31", "9", dayText},
        {"before the start month", "2023", "3", "5", "9",
         QStringLiteral("年月小于账套的启用年月，非法！请修改！")},
        {"day 0", "2024", "3", "0", "9", QStringLiteral("日 非法！请修改！")},
    };
    // A picture of the whole table, compared at the end, so that a refused save may not leave a
    // trace under any month or number.
    const QStringList before = VoucherTest::DumpPzGL(db_);
    for (const auto& c : cases) {
        messages_.Clear();
        // The voucher starts with a plain header and sound lines, and the header under test is put
        // in afterwards. Only the header can then be the cause of the refusal.
        StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("1"),
                     QStringLiteral("1"));
        SetLine(1, QStringLiteral("6602001"), QStringLiteral("100"), QString());
        SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("100"));
        // Replaces the header as a whole, in the order year, month, day, number and fjs.
        doc_.Header() = {c.year, c.month, c.day, c.pzh, QStringLiteral("0")};
        messages_.QueueAnswer(MsgAnswer::Yes);  // a month after the bookkeeping month
        EXPECT_FALSE(doc_.Save()) << c.name;
        // The last message is compared, since a question about the month may come before the
        // refusal.
        EXPECT_EQ(messages_.LastText(), c.text) << c.name;
        // Unlike the discarded one-line voucher, a wrong header keeps the entry and both its lines
        // for correction.
        EXPECT_EQ(doc_.Mode(), VoucherMode::Add) << c.name;
        EXPECT_EQ(doc_.LineCount(), 2) << c.name;
    }
    EXPECT_EQ(VoucherTest::DumpPzGL(db_), before);
}

TEST_F(VoucherSaveTest, MonthQuestionsAfterAndBeforeTheBookkeepingMonth) {
    const struct {
        const char* month;
        QString question;
    } cases[] = {{"5", VoucherText::kTextNotJzMonth}, {"1", VoucherText::kTextClosedMonth}};
    for (const auto& c : cases) {
        // No is tried first. It stores nothing, so number 8 is still free when the same voucher is
        // saved with Yes.
        for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
            messages_.Clear();
            StartVoucher(QStringLiteral("2024"), QString::fromLatin1(c.month), QStringLiteral("3"),
                         QStringLiteral("8"));
            SetLine(1, QStringLiteral("6602001"), QStringLiteral("100"), QString());
            SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("100"));
            messages_.QueueAnswer(answer);
            EXPECT_EQ(doc_.Save(), answer == MsgAnswer::Yes) << c.month;
            // Stops the test if there was no message at all, because the next line takes the first
            // one.
            ASSERT_GE(messages_.Count(), 1);
            // The question must come before any other message, whatever the answer is.
            EXPECT_EQ(messages_.Texts().at(0), c.question);
        }
    }
}

// Filling in the header alone does not count as typing. Save returns false with a notice and has
// nothing to write.
TEST_F(VoucherSaveTest, NothingTypedIsNotSaved) {
    StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("1"),
                 QStringLiteral("2"));
    EXPECT_FALSE(doc_.Save());
    EXPECT_EQ(messages_.LastText(), QStringLiteral("没有修改，不必保存！"));
}

TEST_F(VoucherSaveTest, OneLineWithoutAccountIsDiscardedAndInModifyDeleted) {
    StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("1"),
                 QStringLiteral("2"));
    // The line has a summary but no account, so it does not make a voucher.
    doc_.EditCell(kColZy, 1, QStringLiteral("只有摘要"));
    EXPECT_FALSE(doc_.Save());
    EXPECT_EQ(messages_.LastText(), QStringLiteral("凭证不完整：只有一行，没有保存！"));
    // This false differs from other refusals: the entry is given up and the document returns to
    // Browse.
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 3 AND pzh = 2")), 0);

    EnterMarchVoucher();
    ASSERT_TRUE(doc_.Save());
    doc_.BeginModify();
    // Brings a stored voucher into the same state: one line is left, and the next statement takes
    // its account away.
    doc_.DeleteLine(2);
    doc_.EditCell(kColKjdm, 1, QString());
    // False does not mean that the database is unchanged. Here the save also removes the voucher's
    // stored rows, as the count below shows.
    EXPECT_FALSE(doc_.Save());
    EXPECT_EQ(messages_.LastText(), QStringLiteral("凭证不完整：只有一行，没有保存！"));
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 3 AND pzh = 2")), 0);
}

TEST_F(VoucherSaveTest, ConfirmedSignerDialogRewritesTheChosenNames) {
    QString error;
    // 2023-06 no. 3: prepared by 张三, no auditor or book-keeper yet.
    ASSERT_TRUE(
        doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("6"), QStringLiteral("3"), &error));
    doc_.BeginModify();
    // The operator is no longer the preparer, so the check that zdRen is still 张三 proves that a
    // signer change leaves the preparer alone.
    CurUserMc = QStringLiteral("孙八");
    // The choice made here lets the save write the auditor and the book-keeper on all three rows,
    // although no line and no header value was changed.
    doc_.SetSignerChoice(true, true, false);
    messages_.QueueAnswer(MsgAnswer::Yes);  // a closed month
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto rows = Rows(2023, 6, 3);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.Text(QStringLiteral("zdRen")), QStringLiteral("张三"));
        EXPECT_EQ(r.Text(QStringLiteral("shRen")), QStringLiteral("李四"));
        EXPECT_EQ(r.Text(QStringLiteral("jzRen")), QStringLiteral("王五"));
    }
    // The choice holds for one save only. If it stayed set, the next save would sign again without
    // the dialog.
    EXPECT_EQ(doc_.SignerChoice(), 0);
}

// Looks at the cells that are looked up or derived when a voucher is loaded, besides those copied
// from its rows.
TEST_F(VoucherSaveTest, LoadingFillsTheHiddenCells) {
    QString error;
    ASSERT_TRUE(
        doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("6"), QStringLiteral("2"), &error));
    EXPECT_EQ(doc_.Header().day, QStringLiteral("8"));
    EXPECT_EQ(doc_.Header().fjs, QStringLiteral("1"));
    ASSERT_EQ(doc_.LineCount(), 2);
    // The name is the full path of the account, from the top level down, joined by two spaces.
    EXPECT_EQ(doc_.Cell(kColKmName, 1), QStringLiteral("银行存款  外币存款  中国银行美元户"));
    EXPECT_EQ(doc_.Cell(kColFzName, 1), QStringLiteral("中行美元账户"));
    EXPECT_EQ(doc_.Cell(kColFzSx, 1), QStringLiteral("1"));
    // The three cells belong together: 1000 at a rate of 7.1 makes the amount of 7100.
    EXPECT_EQ(doc_.Cell(kColJfSL, 1), QStringLiteral("1000"));
    EXPECT_EQ(doc_.Cell(kColJfDJ, 1), QStringLiteral("7.1"));
    EXPECT_EQ(doc_.Cell(kColJfJE, 1), QStringLiteral("7100"));
    EXPECT_EQ(doc_.Cell(kColKmLb, 2), QStringLiteral("3"));
    EXPECT_EQ(doc_.Cell(kColKmFx, 2), QStringLiteral("1"));
    EXPECT_EQ(doc_.Cell(kColFzSx, 2), QStringLiteral("0"));  // no item
    EXPECT_EQ(doc_.Cell(kColLineNo, 2), QStringLiteral("2"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    // The signers shown are those of the loaded voucher.
    EXPECT_EQ(doc_.ShownSigners().zd, QStringLiteral("张三"));
    EXPECT_EQ(doc_.ShownSigners().sh, QStringLiteral("李四"));
    EXPECT_FALSE(doc_.ShownIsAuto());
}

// With "0" the lines keep their stored order. With "1" the debit comes first and the credits
// follow by ascending amount, so 1300 goes before 10000 and the last two codes change places.
TEST_F(VoucherSaveTest, LineOrderFollowsPzOrder) {
    // 2023-04 no. 2: debit 1122, then credits 6001 (10000) and 2221001002 (1300).
    for (const char* order : {"0", "1"}) {
        VoucherSettings settings;
        settings.pzOrder = QString::fromLatin1(order);
        // The settings are given before loading, so that the load already follows the order under
        // test.
        doc_.SetSettings(settings);
        ASSERT_TRUE(
            doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("4"), QStringLiteral("2")));
        QStringList codes;
        for (int r = 1; r <= doc_.LineCount(); ++r) {
            codes << doc_.Cell(kColKjdm, r);
        }
        EXPECT_EQ(codes.join(u','), QString::fromLatin1(order) == QStringLiteral("0")
                                        ? QStringLiteral("1122,6001,2221001002")
                                        : QStringLiteral("1122,2221001002,6001"));
    }
}

// The voucher shown after a save is the one saved, line for line, also where another month of
// the year or the same month of another year holds a voucher of the same number.
TEST_F(VoucherSaveTest, TheVoucherShownAfterASaveHoldsOnlyItsOwnLines) {
    const struct {
        const char* label;
        int year, month, pzh;
    } others[] = {
        {"another month of the year", 2024, 2, 5},
        {"a later month of the year", 2024, 4, 6},
        {"the same month of another year", 2023, 3, 7},
    };
    // The numbers 5, 6 and 7 differ because each case also saves a voucher under its number in
    // March 2024, where a repeated number would be refused.
    for (const auto& other : others) {
        SCOPED_TRACE(other.label);
        // The other voucher gets three lines against the two of the saved one, so mixing them
        // would already show in the line count.
        VoucherTest::InsertVoucherRows(db_, other.year, other.month, other.pzh, 3);
        EnterMarchVoucher(QStringLiteral("本月的凭证"), QString::number(other.pzh));
        ASSERT_TRUE(doc_.Save()) << messages_.Texts().join(u'|').toStdString();
        EXPECT_EQ(doc_.Header().year, QStringLiteral("2024"));
        EXPECT_EQ(doc_.Header().month, QStringLiteral("3"));
        EXPECT_EQ(doc_.Header().pzh, QString::number(other.pzh));
        ASSERT_EQ(doc_.LineCount(), 2);
        const auto rows = Rows(2024, 3, other.pzh);
        ASSERT_EQ(rows.size(), 2u);
        for (int r = 1; r <= 2; ++r) {
            // Equal ids tie each shown line to its own stored row, which matching texts alone
            // would not prove.
            EXPECT_EQ(doc_.Cell(kColRowId, r),
                      rows[static_cast<size_t>(r - 1)].Text(QStringLiteral("ID")));
            EXPECT_EQ(doc_.Cell(kColZy, r), QStringLiteral("本月的凭证"));
        }
        // Browsed again, the other voucher keeps its own three lines.
        ASSERT_TRUE(doc_.LoadVoucher(QString::number(other.year), QString::number(other.month),
                                     QString::number(other.pzh)));
        EXPECT_EQ(doc_.LineCount(), 3);
    }
}

// The voucher shown right after a save lists its lines in the order it is browsed later: with
// PZOrder "0" as entered, with "1" the debit lines first, each side by ascending amount.
TEST_F(VoucherSaveTest, TheVoucherShownAfterASaveListsItsLinesAsBrowsedLater) {
    const struct {
        const char* order;
        const char* pzh;
        QStringList lines;  // "code amount" in the order shown
    } cases[] = {
        {"0", "5", {"1001 100", "6602001 60", "6602001 40"}},
        {"1", "6", {"6602001 40", "6602001 60", "1001 100"}},
    };
    // Gives each line as its code and one amount. An empty or zero debit cell converts to 0, and
    // then the credit is taken.
    const auto shown = [this] {
        QStringList lines;
        for (int r = 1; r <= doc_.LineCount(); ++r) {
            const QString debit = doc_.Cell(kColJfJE, r);
            lines << doc_.Cell(kColKjdm, r) + u' ' +
                         (debit.toDouble() != 0 ? debit : doc_.Cell(kColDfJE, r));
        }
        return lines;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        VoucherSettings settings;
        settings.pzOrder = QString::fromLatin1(c.order);
        // Set before the voucher is entered, so that both the display after the save and the later
        // load follow the same order.
        doc_.SetSettings(settings);
        // Entered credit first, then the larger debit before the smaller.
        StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("15"),
                     QString::fromLatin1(c.pzh));
        // The entry order goes against the sorted one twice, by side and by amount, so order "1"
        // cannot pass by luck.
        SetLine(1, QStringLiteral("1001"), QString(), QStringLiteral("100"));
        SetLine(2, QStringLiteral("6602001"), QStringLiteral("60"), QString());
        SetLine(3, QStringLiteral("6602001"), QStringLiteral("40"), QString());
        ASSERT_TRUE(doc_.Save()) << messages_.Texts().join(u'|').toStdString();
        // Kept before the reload replaces the shown lines, so that the two listings can be
        // compared.
        const QStringList afterSave = shown();
        EXPECT_EQ(afterSave, c.lines);
        ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("3"),
                                     QString::fromLatin1(c.pzh)));
        EXPECT_EQ(shown(), afterSave);
    }
}

TEST_F(VoucherSaveTest, RightsGuardAddDeleteAndModify) {
    // Without right 52, BeginAdd gives one message and never leaves Browse.
    Withhold(52);
    doc_.BeginAdd();
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    EXPECT_EQ(messages_.Count(), 1);  // the refusal

    ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("9"), QStringLiteral("1")));
    Withhold(53);  // deleting one's own
    messages_.Clear();
    doc_.DeleteVoucher();
    // The single message is the refusal. No answer was queued, and both rows must still be there.
    EXPECT_EQ(messages_.Count(), 1);
    EXPECT_EQ(RowCount(QStringLiteral("year = 2023 AND month = 9 AND pzh = 1")), 2);
    // Right 55 has not been withheld, so 张三 may still modify this voucher. Taking 56 away must not
    // affect one's own vouchers.
    Withhold(56);  // modifying another's: 张三 is the preparer, so 55 decides
    messages_.Clear();
    doc_.BeginModify();
    EXPECT_EQ(doc_.Mode(), VoucherMode::Modify);
    // The document has to be back in Browse before the second attempt, or its mode would prove
    // nothing.
    messages_.QueueAnswer(MsgAnswer::Yes);  // 确实要放弃吗？
    doc_.Cancel();
    // Only the operator changes, and the voucher is not loaded again. BeginModify must therefore
    // compare the preparer with the current name at the time of the call, and now 56 decides.
    CurUserMc = QStringLiteral("孙八");
    messages_.Clear();
    doc_.BeginModify();
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    EXPECT_EQ(messages_.Count(), 1);
}

// The automatic mark blocks modification only. Deletion stays possible, with an extra reminder
// after the confirmation.
TEST_F(VoucherSaveTest, AutomaticVoucherCannotBeModifiedButCanBeDeleted) {
    ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("1")));
    doc_.BeginModify();
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    EXPECT_EQ(messages_.LastText(), VoucherText::kTextAutoModifyRefused);
    messages_.Clear();
    // One answer is enough for the three messages, because the deletion is confirmed once and the
    // reminder asks nothing.
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.DeleteVoucher();
    // Compares the complete list, so a missing, additional or misplaced message fails the test.
    EXPECT_EQ(messages_.Texts(),
              QStringList({QStringLiteral("确实要删除本笔凭证吗？"),
                           VoucherText::kTextAutoDeleteReminder, QStringLiteral("删除完毕！")}));
    // The count covers the whole month, since this voucher was the only one in March 2024.
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 3")), 0);
}

// Changes both a line and the number before giving up, so that the document must restore the grid
// as well as the header.
TEST_F(VoucherSaveTest, AbandoningAModificationShowsTheStoredVoucher) {
    ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("9"), QStringLiteral("1")));
    doc_.BeginModify();
    doc_.EditCell(kColJfJE, 1, QStringLiteral("1"));
    // Number 4 was only typed. Cancel has to go back to the voucher that was loaded, number 1, and
    // not look for the number now in the header.
    doc_.Header().pzh = QStringLiteral("4");
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.Cancel();
    // The question is also the last message, so giving up ends without a further notice.
    EXPECT_EQ(messages_.LastText(), QStringLiteral("确实要放弃吗？"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Browse);
    EXPECT_EQ(doc_.Header().pzh, QStringLiteral("1"));
    // The amount is again the stored 40000, so the typed 1 has left nothing behind.
    EXPECT_EQ(doc_.Cell(kColJfJE, 1), QStringLiteral("40000"));
}

}  // namespace
