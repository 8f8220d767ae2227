// The block cache of the voucher list without a list or a window: the lines' fields read a block
// at a time for the order of the lines shown they were made in, the blocks kept, the lines of the
// last block, a block that fails.

#include "books/voucherlist/LineBlocks.h"

#include <functional>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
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
