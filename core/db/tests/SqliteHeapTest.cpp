#include "core/db/SqliteHeap.h"

#include <sqlite3.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

// SQLite's heap as the layer counts it: every block SQLite takes, grows, shrinks and gives back,
// from several threads at once, and the peak since it was last reset.
TEST(SqliteHeapTest, EveryBlockIsCountedWhileHeldAndThePeakKeptUntilReset) {
    // A connection of the layer first: SQLite starts with the layer's allocator.
    DbTest::DataFolder folder;
    folder.MakeDb(QStringLiteral("t.mdb"), std::nullopt, QStringLiteral("CREATE TABLE t (x);"));
    EXPECT_TRUE(ExecSql(QStringLiteral("t.mdb"), QStringLiteral("INSERT INTO t VALUES (1)")));
    ASSERT_TRUE(DbDetail::SqliteHeapCounted());

    std::int64_t start = 0, peak = 0;
    DbDetail::SqliteHeapStatus(&start, &peak, true);
    EXPECT_GT(start, 0);  // the layer's idle connection and its schema
    std::int64_t now = 0;
    DbDetail::SqliteHeapStatus(&now, &peak, false);
    EXPECT_EQ(peak, start);  // the peak was reset

    void* block = sqlite3_malloc(1 << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(sqlite3_msize(block), 1u << 20);
    DbDetail::SqliteHeapStatus(&now, &peak, false);
    EXPECT_EQ(now, start + (1 << 20));
    block = sqlite3_realloc(block, 3 << 20);
    ASSERT_NE(block, nullptr);
    DbDetail::SqliteHeapStatus(&now, &peak, false);
    EXPECT_EQ(now, start + (3 << 20));
    block = sqlite3_realloc(block, 1 << 10);
    DbDetail::SqliteHeapStatus(&now, &peak, false);
    EXPECT_EQ(now, start + (1 << 10));
    EXPECT_EQ(peak, start + (3 << 20));
    sqlite3_free(block);

    // Four threads taking and giving back blocks at once leave the count where it was.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                void* p = sqlite3_malloc(16 + i % 200);
                p = sqlite3_realloc(p, 32 + i % 300);
                sqlite3_free(p);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    DbDetail::SqliteHeapStatus(&now, &peak, true);  // the peak before the reset
    EXPECT_EQ(now, start);
    EXPECT_GE(peak, start + (3 << 20));
    DbDetail::SqliteHeapStatus(&now, &peak, false);
    EXPECT_EQ(peak, now);  // reset
}

}  // namespace
