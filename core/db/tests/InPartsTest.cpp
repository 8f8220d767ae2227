// The helpers that make a table function's parts beside the reading connection
// (core/db/InParts.h): a helper that cannot start, or whose part throws (no memory), leaves its
// parts to the reading connection, and every part is handed over whole and in order; the program
// goes on.  In a child process of its own: a fault would end it.

#include "core/db/InParts.h"

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/ChildGTest.h"
#include "tests/support/TestFolders.h"

namespace {

using LedgerTables::InPartsCount;
using LedgerTables::Pieces::PartsMaker;
using LedgerTables::Pieces::StatementCache;

// A part: the number it was made for.
struct Part {
    size_t number = 0;
};

}  // namespace

TEST(InPartsTest, PartsTheHelpersCannotMakeAreMadeByTheReader) {
    if (!TestSupport::InChildTest()) {
        QByteArray said;
        EXPECT_TRUE(TestSupport::RunInChild(&said)) << said.constData();
        return;
    }
    const TestSupport::ScratchDir dir;
    const std::string file = QFile::encodeName(dir.Path(QStringLiteral("parts.db"))).toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    constexpr size_t kParts = 8;
    const struct {
        const char* label;
        bool threads;          // helper threads can start
        bool helpersThrowing;  // a part made by a helper throws std::bad_alloc
    } cases[] = {
        {"helpers whose parts throw", true, true},
        {"no thread to help", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::atomic<int> thrown{0};
        const auto make = [&](sqlite3*, size_t part, StatementCache* cache, std::string*) {
            if (cache != nullptr && c.helpersThrowing) {
                ++thrown;
                throw std::bad_alloc();
            }
            return std::make_unique<Part>(Part{part});
        };
        const int byHelpers = InPartsCount().byHelpers;
        const int byReader = InPartsCount().byReader;
        {
            PartsMaker<Part> maker(db, kParts, make);
            {
                std::unique_ptr<TestSupport::NoRoomForAThread> noThread;
                if (!c.threads) {
                    noThread = std::make_unique<TestSupport::NoRoomForAThread>();
                    ASSERT_TRUE(noThread->Ok());
                }
                maker.Start(file, 3, kParts);
            }
            for (size_t i = 0; i < kParts; ++i) {
                std::string error;
                const std::unique_ptr<Part> part = maker.Take(i, &error);
                ASSERT_TRUE(part) << error;
                EXPECT_EQ(part->number, i);
            }
        }
        EXPECT_EQ(InPartsCount().byHelpers, byHelpers);
        EXPECT_EQ(InPartsCount().byReader, byReader + static_cast<int>(kParts));
        if (c.helpersThrowing) {
            EXPECT_GT(thrown, 0);
        }
    }
    sqlite3_close(db);
}
