// The save's rules at their edges: the months a voucher may be saved in and the questions they
// ask, a modification of the day alone, whose rights decide a modification or deletion, the
// checks of stored attributes and foreign flags that only a modification makes, a credit line's
// quantity, and the names read again after a picker changed the chart or the items.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "vouchers/document/VoucherTexts.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::VoucherFixture;

// Drives a document through entry, modification and deletion, then checks the messages it raised
// and the rows it stored. The fixture supplies the document, the database and a message recorder
// whose answers are queued before the call that will ask for them. The helpers below enter a
// balanced voucher, change tables by plain SQL and read stored rows back. Most tests loop over a
// table of cases on one database, so what one case stores or leaves open is still there for the
// next, and the order of cases and answers matters.
class VoucherSaveRulesTest : public VoucherFixture {
protected:
    // The two resets are free functions acting on state outside the fixture object, which could
    // otherwise carry over into the next test of the same process. They run before the base class
    // takes its own part down.
    void TearDown() override {
        ResetSelectKm2();
        ResetSelect2();
        VoucherFixture::TearDown();
    }

    // A new balanced two-line voucher (expense against cash) in (year, month) under `pzh`.
    void EnterVoucher(const QString& year, const QString& month, const QString& pzh) {
        // Day 10 exists in every month, so the day can never be the reason a save fails here.
        StartVoucher(year, month, QStringLiteral("10"), pzh);
        SetLine(1, QStringLiteral("6602001"), QStringLiteral("100"), QString());
        SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("100"));
    }

    // ASSERT_TRUE leaves only this helper when the statement fails. The calling test is marked as
    // failed but runs on.
    void Exec(const QString& sql, const QVariantList& params = {}) {
        QString error;
        ASSERT_TRUE(ExecSql(db_, sql, params, &error)) << error.toStdString();
    }

    // EXPECT_TRUE is used because a fatal assertion cannot stand in a function that returns a
    // value. After a failed read the result may be short, so callers check its size before
    // indexing.
    std::vector<StoredVoucherRow> Rows(int year, int month, int pzh) {
        std::vector<StoredVoucherRow> rows;
        QString error;
        EXPECT_TRUE(ReadVoucherRows(db_, year, month, pzh, QStringLiteral("0"), &rows, &error))
            << error.toStdString();
        return rows;
    }
};

TEST_F(VoucherSaveRulesTest, TheMonthDecidesTheQuestionAsked) {
    // The set starts in April 2023; the bookkeeping month is March 2024.
    const struct {
        const char* label;
        const char* year;
        const char* month;
        QString question;  // empty: none
    } cases[] = {
        {"the start month itself", "2023", "4", VoucherText::kTextClosedMonth},
        {"the month before the bookkeeping month", "2024", "2", VoucherText::kTextClosedMonth},
        {"the bookkeeping month", "2024", "3", QString()},
        {"the month after it", "2024", "4", VoucherText::kTextNotJzMonth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // No comes before Yes on purpose. A refused save stores nothing, so number 9 is still free
        // for the second round, while the reverse order would meet a number already in use.
        for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
            // Without a question there is nothing to answer, so such a month runs once, as Yes,
            // which below also stands for a save that succeeds.
            if (c.question.isEmpty() && answer == MsgAnswer::No) {
                continue;
            }
            messages_.Clear();
            EnterVoucher(QString::fromLatin1(c.year), QString::fromLatin1(c.month),
                         QStringLiteral("9"));
            if (!c.question.isEmpty()) {
                messages_.QueueAnswer(answer);
            }
            const bool saved = doc_.Save();
            EXPECT_EQ(saved, answer == MsgAnswer::Yes) << messages_.LastText().toStdString();
            const QStringList questions =
                c.question.isEmpty() ? QStringList() : QStringList{c.question};
            QStringList asked;
            // Only questions are collected, because a successful save also leaves a plain notice
            // among the messages.
            for (const Message& m : messages_.Messages()) {
                if (m.kind == MsgKind::Question) {
                    asked << m.text;
                }
            }
            EXPECT_EQ(asked, questions);
            // The rows are the real proof: both lines after Yes, none after No.
            EXPECT_EQ(RowCount(QStringLiteral("year = ? AND month = ? AND pzh = 9"),
                               {QString::fromLatin1(c.year), QString::fromLatin1(c.month)}),
                      saved ? 2 : 0);
            // A refusal must leave the entry open, so that the operator can correct the month and
            // save again.
            if (!saved) {
                EXPECT_EQ(doc_.Mode(), VoucherMode::Add);
            }
        }
    }
}

// The day is stored on each row of a voucher, so a new day has to reach both rows although no grid
// cell was edited.
TEST_F(VoucherSaveRulesTest, ChangingOnlyTheDayRewritesEveryRow) {
    EnterVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("2"));
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    // The ids are kept for comparison: equal ids afterwards show that the rows were updated in
    // place and not deleted and inserted anew.
    const auto before = Rows(2024, 3, 2);
    ASSERT_EQ(before.size(), 2u);
    doc_.BeginModify();
    ASSERT_EQ(doc_.Mode(), VoucherMode::Modify);
    // The second operator name acts as a tracer. It is set after the first save, so a row carrying
    // it in zdRen must have been written by the second one.
    CurUserMc = QStringLiteral("孙八");
    doc_.Header().day = QStringLiteral("21");
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    const auto after = Rows(2024, 3, 2);
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Id(), before[i].Id());
        EXPECT_EQ(after[i].Text(QStringLiteral("day")), QStringLiteral("21"));
        EXPECT_EQ(after[i].Text(QStringLiteral("zdRen")), QStringLiteral("孙八"));
    }
}

// The two cases mirror each other, with the first and last preparer swapped. A check that looked
// at the first line, or asked for one's own name on any line, would fail one of them.
TEST_F(VoucherSaveRulesTest, TheLastLinesPreparerDecidesTheRights) {
    // Voucher 2023-06 no. 3 has three lines; the operator is 张三.
    const struct {
        const char* label;
        const char* firstPreparer;
        const char* lastPreparer;
        bool allowed;  // with the rights for one's own vouchers only (54 and 56 withheld)
    } cases[] = {
        {"another's first line, one's own last line", "孙八", "张三", true},
        {"one's own first line, another's last line", "张三", "孙八", false},
    };
    Withhold(54);
    Withhold(56);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Exec(QStringLiteral("UPDATE pzGL SET zdRen = ? WHERE year = 2023 AND month = 6 AND "
                            "pzh = 3 AND XhinPzh = 1"),
             {QString::fromUtf8(c.firstPreparer)});
        Exec(QStringLiteral("UPDATE pzGL SET zdRen = ? WHERE year = 2023 AND month = 6 AND "
                            "pzh = 3 AND XhinPzh = 3"),
             {QString::fromUtf8(c.lastPreparer)});
        ASSERT_TRUE(
            doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("6"), QStringLiteral("3")));
        // Makes sure that the row with XhinPzh 3 really is the last line the document holds.
        ASSERT_EQ(doc_.LineCount(), 3);

        messages_.Clear();
        doc_.BeginModify();
        EXPECT_EQ(doc_.Mode(), c.allowed ? VoucherMode::Modify : VoucherMode::Browse);
        EXPECT_EQ(messages_.Count(), c.allowed ? 0 : 1);  // the refusal
        // An allowed modification has to be abandoned before the deletion is tried. After a
        // refusal the document is still in Browse and there is nothing to cancel.
        if (c.allowed) {
            messages_.QueueAnswer(MsgAnswer::Yes);  // 确实要放弃吗？
            doc_.Cancel();
        }

        messages_.Clear();
        // Deletion is answered with No so that the voucher survives for the next case. That the
        // question appeared at all shows the right was granted.
        if (c.allowed) {
            messages_.QueueAnswer(MsgAnswer::No);
        }
        doc_.DeleteVoucher();
        EXPECT_EQ(messages_.Texts().contains(QStringLiteral("确实要删除本笔凭证吗？")), c.allowed);
        // Three rows remain either way: the deletion was declined in one case and refused in the
        // other.
        EXPECT_EQ(RowCount(QStringLiteral("year = 2023 AND month = 6 AND pzh = 3")), 3);
    }
}

// The refusal needs three things together: a modification, a stored flag of "1" and a present flag
// of "0". Each of the other cases takes away one of them.
TEST_F(VoucherSaveRulesTest, TheForeignFlagIsCheckedOnlyOnAStoredForeignLineWhileModifying) {
    const QString refusal = QStringLiteral(
        "[第(1)行]\n原来对该辅助科目设置了币种属性，并且已经使用，后来又改变了设置，\n"
        "导致非法！\n请在辅助科目栏按F5重新选择，以让系统纠正！");
    // Line 1 carries item 1 of 1122 (not foreign now): its flag cell is "0".
    const struct {
        const char* label;
        bool modify;
        const char* storedFlag;  // the flag the line was stored with
        bool refused;
    } cases[] = {
        {"a stored foreign line, modifying", true, "1", true},
        {"a line added while modifying", true, "", false},
        {"a stored line that never was foreign", true, "0", false},
        {"the same line in a new voucher", false, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        if (c.modify) {
            // 2023-04 no. 2: 1122 (item 1) debited, the sale credited.
            ASSERT_TRUE(
                doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("4"), QStringLiteral("2")));
            doc_.BeginModify();
            ASSERT_EQ(doc_.Mode(), VoucherMode::Modify);
            ASSERT_EQ(doc_.Cell(kColKjdm, 1), QStringLiteral("1122"));
        } else {
            EnterVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("9"));
            // Replaces the expense line by 1122 with item 1 at the same debit of 100, so the
            // voucher still balances.
            SetLine(1, QStringLiteral("1122"), QStringLiteral("100"), QString(), 1);
        }
        ASSERT_EQ(doc_.Cell(kColFzSx, 1), QStringLiteral("0"));
        // The stored flag is planted straight into the hidden cell once the line is in place. One
        // stored voucher can thus serve all the modifying cases.
        doc_.SetCell(kColStoredFzSx, 1, QString::fromLatin1(c.storedFlag));
        EXPECT_EQ(doc_.ValidateVoucher(), !c.refused) << messages_.LastText().toStdString();
        EXPECT_EQ(messages_.Texts().contains(refusal), c.refused);
        // Leaves Modify so that the next case can load the voucher afresh, without the planted
        // flag.
        if (c.modify) {
            messages_.QueueAnswer(MsgAnswer::Yes);  // 确实要放弃吗？
            doc_.Cancel();
        }
    }
}

// The second case is consistent in itself: 2 at a price of 5 gives the credited 10. The third has
// the same zeros as the first and differs only in its kColBz cell, which alone lifts the demand
// for a quantity.
TEST_F(VoucherSaveRulesTest, ACreditOnAQuantityAccountNeedsItsQuantity) {
    const QString incomplete = QStringLiteral(
        "第2行非法！\n\n该行的会计科目需要额外的辅助账数据，\n"
        "所以，请在该行的借方或贷方金额栏处按 F5 回车，\n"
        "以便输入相应的辅助账数据！");
    // Line 2 credits 10 to the quantity account 1403001 (item 5).
    const struct {
        const char* label;
        const char* dfSL;
        const char* dfDJ;
        const char* bz;
        bool complete;
    } cases[] = {
        {"no quantity", "0", "0", "", false},
        {"a quantity and price", "2", "5", "", true},
        {"an adjustment line allowed no quantity", "0", "0", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        doc_.ClearVoucher();
        SetLine(1, QStringLiteral("1001"), QStringLiteral("10"), QString());
        SetLine(2, QStringLiteral("1403001"), QString(), QStringLiteral("10"), 5);
        doc_.EditCell(kColDfSL, 2, QString::fromLatin1(c.dfSL));
        doc_.EditCell(kColDfDJ, 2, QString::fromLatin1(c.dfDJ));
        doc_.EditCell(kColBz, 2, QString::fromLatin1(c.bz));
        doc_.SetCurrentCell(1, 1);
        EXPECT_EQ(doc_.ValidateVoucher(), c.complete) << messages_.LastText().toStdString();
        if (!c.complete) {
            EXPECT_EQ(messages_.LastText(), incomplete);
            EXPECT_EQ(doc_.CurrentCol(), kColDfJE);
            EXPECT_EQ(doc_.CurrentRow(), 2);
        } else {
            EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.LastText().toStdString();
        }
    }
}

TEST_F(VoucherSaveRulesTest, NamesAreReadAgainAfterAPickerChangedTheChartOrTheItems) {
    // Renamed behind the document's back, as the chart or the item window opened from a picker
    // does; the picker's chart-changed notice then reaches the document (through the entry
    // window).  The saved voucher shows the new name.
    const struct {
        const char* label;
        bool accounts;  // the account picker changed the chart; else the item picker the items
    } cases[] = {{"the chart", true}, {"the items", false}};
    int pzh = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case saves its voucher and so uses up a number. The first takes 2 and the second 3.
        EnterVoucher(QStringLiteral("2024"), QStringLiteral("3"), QString::number(pzh++));
        // The line is entered before the rename below, while the tables still hold the old name.
        SetLine(2, QStringLiteral("1122"), QString(), QStringLiteral("100"), 1);
        if (c.accounts) {
            // Plain SQL bypasses the document, so ChartChanged is its only hint that names must be
            // read again.
            Exec(QStringLiteral("UPDATE kjkmGL SET mc = '应收货款' WHERE dm = '1122'"));
            doc_.ChartChanged(ChartChange::Accounts);
        } else {
            Exec(QStringLiteral("UPDATE fzkmGL SET mc = '华东分公司' WHERE ID = 1"));
            doc_.ChartChanged(ChartChange::Items);
        }
        ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
        if (c.accounts) {
            EXPECT_EQ(doc_.Cell(kColKmName, 2), QStringLiteral("应收货款"));
        } else {
            EXPECT_EQ(doc_.Cell(kColFzName, 2), QStringLiteral("华东分公司"));
        }
        // The save must also settle the notice, or the lookups would still count as out of date
        // afterwards.
        EXPECT_FALSE(doc_.LookupsStale());
    }
}

}  // namespace
