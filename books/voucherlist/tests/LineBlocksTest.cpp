// The block cache of the voucher list without a list or a window: the lines' fields read a block
// at a time for the order of the lines shown they were made in, the blocks kept, the lines of the
// last block, a block that fails.

#include "books/voucherlist/LineBlocks.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"

namespace {

using ScPz1::LineBlocks;

class LineBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        // 1,200 lines of 2040, summaries "行1" to "行1200" in the order of their numbers.
        set_.Exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
            "SELECT 2040, 1, 1, i, 1, '行' || i, '1001', i, 0 FROM n"));
        for (const QString& id : set_.Rows(QStringLiteral("SELECT id FROM pzGL WHERE year = 2040 "
                                                          "ORDER BY id"))) {
            shown_.Append(id.toLongLong());
        }
        ASSERT_EQ(shown_.Size(), 1200u);
    }

    // The block of the line `index` read and taken; what Take said.
    LineBlocks::Taken ReadAndTake(LineBlocks& blocks, int index, QString* error = nullptr) {
        std::optional<LineBlocks::Read> work = blocks.Work(set_.Db(), shown_, index);
        EXPECT_TRUE(work.has_value()) << index;
        if (!work) {
            return LineBlocks::Taken::Stale;
        }
        work->Do();
        return blocks.Take(std::move(*work), shown_.Size(), error);
    }

    QString Summary(const LineBlocks& blocks, int index) const {
        return blocks.ValueAt(index, zy_).toString();
    }

    BookTest::AccountSetFolder set_;
    ScPz1::LineNumbers shown_;
    const int zy_ = LineBlocks::FieldIndex(QStringLiteral("ZY"));
};

// Each line of a block reads its own fields, the block's lines from a multiple of 128 on; the last
// block holds the lines left, and an index past them is no line.
TEST_F(LineBlocksTest, ABlockHoldsItsLinesAndTheLastOneTheLinesLeft) {
    LineBlocks blocks;
    ASSERT_EQ(ReadAndTake(blocks, 300), LineBlocks::Taken::Kept);
    EXPECT_FALSE(blocks.Held(255));
    EXPECT_FALSE(blocks.Held(384));
    for (int index = 256; index < 384; ++index) {
        ASSERT_TRUE(blocks.Held(index)) << index;
        ASSERT_EQ(Summary(blocks, index), QStringLiteral("行%1").arg(index + 1)) << index;
    }
    ASSERT_EQ(ReadAndTake(blocks, 1199), LineBlocks::Taken::Kept);
    EXPECT_TRUE(blocks.Held(1152));
    EXPECT_EQ(Summary(blocks, 1199), QStringLiteral("行1200"));
    EXPECT_EQ(blocks.RecordAt(1199).AsString(QStringLiteral("zy")), QStringLiteral("行1200"));
    for (const int past : {1200, 1279, -1}) {
        EXPECT_FALSE(blocks.Held(past)) << past;
        EXPECT_FALSE(blocks.ValueAt(past, zy_).isValid()) << past;
        EXPECT_FALSE(blocks.RecordAt(past).IsValid()) << past;
        EXPECT_FALSE(blocks.Work(set_.Db(), shown_, past).has_value()) << past;
    }
    // A block held is not read again.
    EXPECT_FALSE(blocks.Work(set_.Db(), shown_, 300).has_value());
}

// A few blocks are kept: reading one more lets go of the one used longest ago, a block used
// again (its line asked for) being kept the longer.
TEST_F(LineBlocksTest, TheBlockUsedLongestAgoGoesFirst) {
    LineBlocks blocks;
    const int kept = static_cast<int>(LineBlocks::kKept);
    ASSERT_LT(kept, 1200 / LineBlocks::kLines);
    for (int b = 0; b < kept; ++b) {
        ASSERT_EQ(ReadAndTake(blocks, b * LineBlocks::kLines), LineBlocks::Taken::Kept);
    }
    EXPECT_EQ(Summary(blocks, 0), QStringLiteral("行1"));  // the first used again
    ASSERT_EQ(ReadAndTake(blocks, kept * LineBlocks::kLines), LineBlocks::Taken::Kept);
    EXPECT_TRUE(blocks.Held(0));
    EXPECT_FALSE(blocks.Held(LineBlocks::kLines));  // the second, used longest ago
    for (int b = 2; b <= kept; ++b) {
        EXPECT_TRUE(blocks.Held(b * LineBlocks::kLines)) << b;
    }
}

// A read belongs to the order of the lines shown it was made in: once they are others (Renew), it
// is stale and nothing is kept, whether it read or failed; the lines are then read for the new
// order.
TEST_F(LineBlocksTest, AReadForTheLinesShownBeforeIsNotKept) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a read that failed" : "a read");
        LineBlocks blocks;
        std::optional<LineBlocks::Read> before = blocks.Work(set_.Db(), shown_, 200);
        ASSERT_TRUE(before.has_value());
        if (fails) {
            before->db = QStringLiteral("no such set.mdb");
        }
        before->Do();
        ASSERT_EQ(before->read, !fails) << before->error.toStdString();
        blocks.Renew(false);
        EXPECT_EQ(blocks.Take(std::move(*before), shown_.Size(), nullptr),
                  LineBlocks::Taken::Stale);
        EXPECT_FALSE(blocks.Held(200));
        EXPECT_FALSE(blocks.Failed(200));
        EXPECT_FALSE(blocks.ValueAt(200, zy_).isValid());
        EXPECT_EQ(ReadAndTake(blocks, 200), LineBlocks::Taken::Kept);
        EXPECT_EQ(Summary(blocks, 200), QStringLiteral("行201"));
    }
}

// A block that cannot be read is said as failed with the reason, its lines (and only its) reading
// as failed and not offered for reading; Renew forgets it, and so do the blocks held.
TEST_F(LineBlocksTest, ABlockThatFailsIsNotOfferedUntilTheLinesAreOthers) {
    LineBlocks blocks;
    ASSERT_EQ(ReadAndTake(blocks, 0), LineBlocks::Taken::Kept);
    std::optional<LineBlocks::Read> failing = blocks.Work(set_.Db(), shown_, 300);
    ASSERT_TRUE(failing.has_value());
    failing->db = QStringLiteral("no such set.mdb");
    failing->Do();
    EXPECT_FALSE(failing->read);
    QString error;
    EXPECT_EQ(blocks.Take(std::move(*failing), shown_.Size(), &error), LineBlocks::Taken::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(blocks.Failed(256) && blocks.Failed(300) && blocks.Failed(383));
    EXPECT_FALSE(blocks.Failed(255) || blocks.Failed(384) || blocks.Held(300));
    EXPECT_FALSE(blocks.Work(set_.Db(), shown_, 300).has_value());
    blocks.Renew(true);
    EXPECT_FALSE(blocks.Failed(300));
    EXPECT_FALSE(blocks.Held(0));
    EXPECT_EQ(ReadAndTake(blocks, 300), LineBlocks::Taken::Kept);
}

// A line another copy deleted before its block was read is held as gone: no fields, not a line of
// empty ones; its neighbours read as they are.  Forget lets go of a block held that shows one of
// the numbers given as a line still there (read before it was deleted), and of no other.
TEST_F(LineBlocksTest, ALineDeletedReadsAsGoneAndABlockShowingItAsThereIsLetGo) {
    LineBlocks blocks;
    ASSERT_EQ(ReadAndTake(blocks, 0), LineBlocks::Taken::Kept);
    ASSERT_EQ(ReadAndTake(blocks, 512), LineBlocks::Taken::Kept);
    const qint64 early = shown_.At(5), late = shown_.At(300);
    set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE id IN (?, ?)"), {early, late});
    std::optional<LineBlocks::Read> work = blocks.Work(set_.Db(), shown_, 300);
    ASSERT_TRUE(work.has_value());
    work->Do();
    ASSERT_TRUE(work->read) << work->error.toStdString();
    EXPECT_EQ(work->Gone(), std::vector<qint64>{late});
    ASSERT_EQ(blocks.Take(std::move(*work), shown_.Size(), nullptr), LineBlocks::Taken::Kept);
    EXPECT_TRUE(blocks.Held(300) && blocks.Gone(300));
    EXPECT_FALSE(blocks.ValueAt(300, zy_).isValid());
    EXPECT_FALSE(blocks.RecordAt(300).IsValid());
    EXPECT_FALSE(blocks.Gone(299) || blocks.Gone(301));
    EXPECT_EQ(Summary(blocks, 301), QStringLiteral("行302"));
    // The first block shows the line 5 as there still; the block of 300 shows its line gone.
    EXPECT_FALSE(blocks.Gone(5));
    blocks.Forget({early, late});
    EXPECT_FALSE(blocks.Held(5));
    EXPECT_TRUE(blocks.Held(300) && blocks.Held(512));
    ASSERT_EQ(ReadAndTake(blocks, 5), LineBlocks::Taken::Kept);
    EXPECT_TRUE(blocks.Gone(5));
    EXPECT_EQ(Summary(blocks, 6), QStringLiteral("行7"));
}

// A block that failed is offered again only as a read again, which reads nothing while another
// connection's lock keeps the set from being read at once (it never waits for it): the block
// stays failed.  Once the lock is gone the read again reads the block, failed no more.  A block
// that did not fail is no read again.
TEST_F(LineBlocksTest, AFailedBlockIsReadAgainOnlyWhenTheSetCanBeReadAtOnce) {
    LineBlocks blocks;
    std::optional<LineBlocks::Read> failing = blocks.Work(set_.Db(), shown_, 300);
    ASSERT_TRUE(failing.has_value());
    failing->db = QStringLiteral("no such set.mdb");
    failing->Do();
    ASSERT_EQ(blocks.Take(std::move(*failing), shown_.Size(), nullptr), LineBlocks::Taken::Failed);
    EXPECT_FALSE(blocks.WorkAgain(set_.Db(), shown_, 0).has_value());
    EXPECT_FALSE(blocks.Work(set_.Db(), shown_, 300).has_value());
    DbConnection copy;
    ASSERT_TRUE(copy.OpenWaiting(GetDbFullName(set_.Db()), 0));
    ASSERT_TRUE(copy.Exec(QStringLiteral("BEGIN EXCLUSIVE")));
    std::optional<LineBlocks::Read> again = blocks.WorkAgain(set_.Db(), shown_, 300);
    ASSERT_TRUE(again.has_value());
    again->Do();
    EXPECT_TRUE(again->locked);
    EXPECT_FALSE(again->read);
    EXPECT_EQ(blocks.Take(std::move(*again), shown_.Size(), nullptr), LineBlocks::Taken::Failed);
    EXPECT_TRUE(blocks.Failed(300));
    ASSERT_TRUE(copy.Exec(QStringLiteral("ROLLBACK")));
    again = blocks.WorkAgain(set_.Db(), shown_, 257);
    ASSERT_TRUE(again.has_value());
    again->Do();
    ASSERT_TRUE(again->read) << again->error.toStdString();
    EXPECT_FALSE(again->locked);
    EXPECT_EQ(blocks.Take(std::move(*again), shown_.Size(), nullptr), LineBlocks::Taken::Kept);
    EXPECT_FALSE(blocks.Failed(300));
    EXPECT_EQ(Summary(blocks, 300), QStringLiteral("行301"));
    EXPECT_FALSE(blocks.WorkAgain(set_.Db(), shown_, 300).has_value());
}

// The fields are A4's, found by their names in any letter case.
TEST(LineBlocksFields, TheFieldsAreA4s) {
    const QStringList& names = LineBlocks::FieldNames();
    ASSERT_EQ(names.size(), 33);
    EXPECT_EQ(LineBlocks::FieldIndex(QStringLiteral("KJKMMC")),
              names.indexOf(QStringLiteral("kjkmMc")));
    EXPECT_EQ(LineBlocks::FieldIndex(QStringLiteral("none")), -1);
    EXPECT_EQ(LineBlocks::FieldExpr(LineBlocks::FieldIndex(QStringLiteral("isauto1"))),
              QStringLiteral("iif(p.IsAuto, '是', '否') as IsAuto1"));
}

}  // namespace
