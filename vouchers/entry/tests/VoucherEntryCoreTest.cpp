// The entry window's rules without the window: matching a typed account, the first-use tips,
// the 其他快捷 menu's enabling and the range delete.

#include "vouchers/entry/VoucherEntryCore.h"

#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace VoucherTest {
namespace {

// Checks the entry rules by calling the free functions directly, with the fixture supplying the
// document, the database and the recorded messages. The matching and picking tests work on the
// document's lookups and lines, while the tip and menu tests pass plain values through tables of
// expected results. The delete tests store vouchers, run a range delete and compare the table
// before and after, so a partial delete shows up as well as a wrong return value. A refusal for
// lack of rights is reported through a separate flag, apart from a database failure.
class VoucherEntryCoreTest : public VoucherFixture {};

TEST_F(VoucherEntryCoreTest, TypedTextMatchesCodePinyinOrWubiFromTheFirstAccount) {
    struct Case {
        QString typed;
        QString dm;  // empty: no match
    };
    // In the last row the four digits and 16 blanks fill the 20 bytes, so xyz is cut off and
    // trimming leaves 1001.
    const Case cases[] = {
        {QStringLiteral("1001"), QStringLiteral("1001")},
        {QStringLiteral(" KCXJ "), QStringLiteral("1001")},  // trimmed, lower case
        {QStringLiteral("ydgq"), QStringLiteral("1001")},    // wubi
        {QStringLiteral("1002001"), QStringLiteral("1002001")},
        {QStringLiteral("1002"), QString()},  // not a leaf
        {QStringLiteral("9999"), QString()},
        // only the first 20 bytes count
        {QStringLiteral("1001                xyz"), QStringLiteral("1001")},
    };
    for (const Case& c : cases) {
        // No match is turned into an empty string, which lets one comparison cover both the found
        // and the not-found rows.
        const auto found = MatchTypedAccount(doc_.Lookups(), c.typed);
        EXPECT_EQ(found ? found->dm : QString(), c.dm) << c.typed.toStdString();
    }
    // The check looks at the form of the text: Latin letters pass, Chinese characters and an empty
    // text do not.
    EXPECT_TRUE(IsTypedAccountCode(QStringLiteral("kcxj")));
    EXPECT_FALSE(IsTypedAccountCode(QStringLiteral("库存")));
    EXPECT_FALSE(IsTypedAccountCode(QString()));
}

TEST_F(VoucherEntryCoreTest, AnAccountPickEmptiesTheLineButKeepsItsIdentity) {
    // The line is filled first, since the checks for emptied cells below would prove nothing on a
    // blank line.
    SetLine(1, QStringLiteral("1122"), QStringLiteral("10"), QString(), 1);
    doc_.SetCell(kColRowId, 1, QStringLiteral("77"));
    doc_.SetCell(kColJfSL, 1, QStringLiteral("3"));
    const auto account = MatchTypedAccount(doc_.Lookups(), QStringLiteral("1403001"));
    ASSERT_TRUE(account);
    // Picking replaces the account cells and clears item, amount and quantity, but the row id 77
    // set above must survive.
    PickAccount(doc_, 1, *account);
    const VoucherLine& line = doc_.Line(1);
    EXPECT_EQ(line[kColKjdm], QStringLiteral("1403001"));
    // The expected name joins the parent's name and the leaf's own with two blanks.
    EXPECT_EQ(line[kColKmName], QStringLiteral("原材料  钢材"));
    EXPECT_EQ(line[kColKjSx], QStringLiteral("4"));
    EXPECT_EQ(line[kColStoredKjSx], QStringLiteral("4"));
    EXPECT_EQ(line[kColFzName], QString());
    EXPECT_EQ(line[kColFzdm1], QString());
    EXPECT_EQ(line[kColJfJE], QString());
    EXPECT_EQ(line[kColJfSL], QString());
    EXPECT_EQ(line[kColRowId], QStringLiteral("77"));
    EXPECT_TRUE(line.IsMarked());
    // Attributes 2 and 14 map to kinds 1 and 13, while 5 stands for itself; the blank before 14
    // must not disturb the match.
    EXPECT_EQ(ItemKindForAttribute(QStringLiteral("2")), QStringLiteral("1"));
    EXPECT_EQ(ItemKindForAttribute(QStringLiteral(" 14")), QStringLiteral("13"));
    EXPECT_EQ(ItemKindForAttribute(QStringLiteral("5")), QStringLiteral("5"));
}

TEST_F(VoucherEntryCoreTest, FirstUseTipByStateColumnAndLine) {
    struct Case {
        VoucherMode mode;
        int col;
        QString kjsx, fzsx;
        std::optional<FirstUseTip> tip;
    };
    // The same column can give different answers by attribute. In column 4 while adding, 4 with 0
    // and 1 with 1 both bring AddJe, but 0 with 0 brings nothing; in column 5, 0 brings UseCalc
    // and 14 nothing.
    const Case cases[] = {
        {VoucherMode::Add, 1, {}, {}, FirstUseTip::AddZy},
        {VoucherMode::Add, 2, {}, {}, FirstUseTip::AddKj},
        {VoucherMode::Add, 3, QStringLiteral("0"), {}, std::nullopt},
        {VoucherMode::Add, 3, QStringLiteral("1"), {}, FirstUseTip::AddFz},
        {VoucherMode::Add, 4, QStringLiteral("4"), QStringLiteral("0"), FirstUseTip::AddJe},
        {VoucherMode::Add, 4, QStringLiteral("1"), QStringLiteral("1"), FirstUseTip::AddJe},
        {VoucherMode::Add, 4, QStringLiteral("0"), QStringLiteral("0"), std::nullopt},
        {VoucherMode::Add, 5, QStringLiteral("0"), QStringLiteral("0"), FirstUseTip::UseCalc},
        {VoucherMode::Add, 5, QStringLiteral("14"), QStringLiteral("0"), std::nullopt},
        {VoucherMode::Modify, 1, {}, {}, FirstUseTip::ModiZy},
        {VoucherMode::Modify, 2, {}, {}, FirstUseTip::ModiKj},
        {VoucherMode::Modify, 3, QStringLiteral("6"), {}, FirstUseTip::ModiFz},
        {VoucherMode::Modify, 5, QStringLiteral("4"), {}, FirstUseTip::ModiJe},
        {VoucherMode::Modify, 5, QStringLiteral("0"), {}, std::nullopt},
        {VoucherMode::Browse, 1, {}, {}, std::nullopt},
    };
    FirstUseTipFlags none;
    for (const Case& c : cases) {
        EXPECT_EQ(DueFirstUseTip(none, c.mode, c.col, c.kjsx, c.fzsx), c.tip)
            << static_cast<int>(c.mode) << " col " << c.col << " " << c.kjsx.toStdString();
    }
    FirstUseTipFlags seen;
    // The flags are indexed by the enum's value. These arguments gave AddKj in the table above, so
    // the flag alone silences the tip.
    seen.shown[static_cast<size_t>(FirstUseTip::AddKj)] = true;
    EXPECT_EQ(DueFirstUseTip(seen, VoucherMode::Add, 2, {}, {}), std::nullopt);
    EXPECT_EQ(FirstUseTipText(FirstUseTip::UseCalc),
              QStringLiteral("在借贷方处，按 = 键可以调出计算器\n\n-------- 本提示只出现这一次 "
                             "--------"));
    // Section, key and value are compared literally, so renaming one of them fails here.
    EXPECT_EQ(FirstUseTipSection(FirstUseTip::AddZy), QStringLiteral("RunParams"));
    EXPECT_EQ(FirstUseTipValue(FirstUseTip::AddZy), QStringLiteral("0"));
    EXPECT_EQ(FirstUseTipKey(FirstUseTip::ModiJe), QStringLiteral("First_pz_Modi_je"));
}

TEST_F(VoucherEntryCoreTest, MenuEnablingTable) {
    // Positions 1, 4, 7, 11 are separators (never enabled).
    const std::string browseOneLine = "1000011011101111";
    const std::string browseTwoLines = "1010011011101111";
    const std::string adding = "1001000000000011";
    // Writes one digit per menu position, counted from 0, so a failure shows which entry differs.
    auto pattern = [](const std::array<bool, kOtherMenuCount>& on) {
        std::string s;
        for (bool b : on) {
            s += b ? '1' : '0';
        }
        return s;
    };
    // The count passed is one more than the voucher's lines: 2 means one line and 3 means two.
    // Going from 2 to 3 enables position 2 and changes nothing else.
    EXPECT_EQ(pattern(OtherMenuEnabled(VoucherMode::Browse, 2)), browseOneLine);
    EXPECT_EQ(pattern(OtherMenuEnabled(VoucherMode::Browse, 3)), browseTwoLines);
    // Adding and modifying share one pattern, here with different counts.
    EXPECT_EQ(pattern(OtherMenuEnabled(VoucherMode::Add, 3)), adding);
    EXPECT_EQ(pattern(OtherMenuEnabled(VoucherMode::Modify, 2)), adding);
    // Captions and enabling flags must stay equally long, as both describe the same menu
    // positions.
    EXPECT_EQ(OtherMenuCaptions().size(), kOtherMenuCount);
}

TEST_F(VoucherEntryCoreTest, RangeDeleteIsOneTransaction) {
    for (int pzh = 1; pzh <= 8; ++pzh) {
        InsertVoucherRows(db_, 2024, 5, pzh, 2);
    }
    const QStringList before = DumpPzGL(db_);
    // A reversed range deletes nothing and is no failure.
    bool refused = true;
    // The flag starts as true, so finding it false afterwards proves that the call resets it.
    EXPECT_TRUE(DeleteVoucherRangeWithRights(db_, 2024, 5, 5, 3, &refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(DumpPzGL(db_), before);

    // A row that cannot be deleted midway: nothing of the range is deleted.
    QString error;
    // The trigger stops the delete at voucher 5 of the range 3 to 6. ABORT undoes just the failing
    // statement, so if 3 and 4 went in earlier statements, the surrounding transaction has to
    // bring them back.
    ASSERT_TRUE(ExecSql(db_,
                        QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON pzGL "
                                       "WHEN old.pzh = 5 BEGIN SELECT RAISE(ABORT, 'locked row'); "
                                       "END"),
                        {}, &error))
        << error.toStdString();
    // Cleared so that the count of one below covers this delete's message alone.
    messages_.Clear();
    EXPECT_FALSE(DeleteVoucherRangeWithRights(db_, 2024, 5, 3, 6, &refused));
    EXPECT_EQ(DumpPzGL(db_), before);
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("删除失败！")));
    // The next range includes voucher 5 and would fail again with the trigger in place.
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("DROP TRIGGER refuse_delete"), {}, &error));

    EXPECT_TRUE(DeleteVoucherRangeWithRights(db_, 2024, 5, 3, 5, &refused));
    QStringList numbers;
    // A voucher has two stored lines, so repeated entries are folded into one, keeping their
    // order.
    for (const QString& row : MonthNumbers(db_, 2024, 5)) {
        if (!numbers.contains(row)) {
            numbers << row;
        }
    }
    // Both ends of the range are deleted, and the vouchers after it keep their numbers: 6 stays 6.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1:凭证1"), QStringLiteral("2:凭证2"),
                                    QStringLiteral("6:凭证6"), QStringLiteral("7:凭证7"),
                                    QStringLiteral("8:凭证8")}));
}

TEST_F(VoucherEntryCoreTest, RangeDeleteNeedsTheRightForEachPreparer) {
    InsertVoucherRows(db_, 2024, 5, 1, 2);  // prepared by 张三, the operator
    // Changes the second line alone, leaving one voucher with two preparers.
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("UPDATE pzGL SET zdRen = '李四' WHERE year = 2024 AND "
                                            "month = 5 AND XhinPzh = 2")));
    Withhold(54);
    bool refused = false;
    // The range 0 to 9 reaches beyond the stored numbers. The operator's own line must stay too,
    // hence the two rows expected below.
    EXPECT_FALSE(DeleteVoucherRangeWithRights(db_, 2024, 5, 0, 9, &refused));
    EXPECT_TRUE(refused);
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 5")), 2);
}

TEST_F(VoucherEntryCoreTest, RangeDeleteDecidesOnThePreparersUnderTheWriteLock) {
    // The preparers seen when the rights were asked no longer hold: another program copy saved
    // a voucher of 李四 into the range since.  The delete is refused and nothing goes.
    InsertVoucherRows(db_, 2024, 5, 1, 2);  // prepared by 张三, the operator
    InsertVoucherRows(db_, 2024, 5, 2, 2);
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("UPDATE pzGL SET zdRen = '李四' WHERE year = 2024 AND "
                                            "month = 5 AND pzh = 2")));
    const QStringList before = DumpPzGL(db_);
    bool seenOwn = false, seenOther = false, refused = false;
    QString error;
    EXPECT_FALSE(DeleteVoucherRangeIfAllowed(
        db_, 2024, 5, 1, 2, CurUserMc,
        [&](bool hasOwn, bool hasOther) {
            // Records what the delete found in the table itself: voucher 1 makes the first flag
            // true, voucher 2 the second.
            seenOwn = hasOwn;
            seenOther = hasOther;
            return !hasOther;  // the rights covered 张三's vouchers only
        },
        &refused, &error));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(seenOwn);
    EXPECT_TRUE(seenOther);
    EXPECT_EQ(DumpPzGL(db_), before);
    // With the preparers as they were asked for, the range goes.
    EXPECT_TRUE(DeleteVoucherRangeIfAllowed(
        db_, 2024, 5, 1, 2, CurUserMc, [](bool, bool) { return true; }, &refused, &error));
    // The flag was still true from the refused call, so the successful one must overwrite it.
    EXPECT_FALSE(refused);
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 5")), 0);
}

}  // namespace
}  // namespace VoucherTest
