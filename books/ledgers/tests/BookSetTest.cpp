// The chosen account set's row, found in the chooser's query by its name.

#include "books/ledgers/BookSet.h"

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"

namespace {

class BookSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        ASSERT_TRUE(TestSupport::RegisterFixtureAccountSet(QStringLiteral("cwSys.mdb"), 1, &error))
            << error.toStdString();
        // A second set whose stored name and database carry blanks.
        ASSERT_TRUE(
            ExecSql(QStringLiteral("cwSys.mdb"),
                    QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                   "beginMonth, jzYear, jzMonth, dwmc) VALUES (2, ' 乙 账套 ', "
                                   "'002', ' cw2.mdb ', ' 42 ', 2021, 7, 2022, 11, '乙公司')"),
                    {}, &error))
            << error.toStdString();
        ASSERT_TRUE(OpenQuery(sets_, QStringLiteral("cwSys.mdb"),
                              QStringLiteral("select * from ztGL order by ID")));
    }
    void TearDown() override {
        sets_.reset();
        DbDetail::DropIdle();
        ResetProcessState();
    }

    TestSupport::ScratchDir dir_;
    std::unique_ptr<DbQuery> sets_;
};

TEST_F(BookSetTest, FindsTheRowOfTheChosenName) {
    const TestSupport::FixtureAccountSetInfo fixture;
    const std::optional<BookSetInfo> first = FindBookSet(*sets_, fixture.name);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dbFile, QStringLiteral("cw1.mdb"));
    EXPECT_EQ(first->ztName, fixture.name);
    EXPECT_EQ(first->dwmc, fixture.company);
    EXPECT_EQ(BookSetMonthsText(*first), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));

    // Names compare trimmed; the database and the code format are trimmed, the name and the
    // company kept as stored; the query stays on the row found.
    const std::optional<BookSetInfo> second = FindBookSet(*sets_, QStringLiteral("乙 账套"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dbFile, QStringLiteral("cw2.mdb"));
    EXPECT_EQ(second->ztName, QStringLiteral(" 乙 账套 "));
    EXPECT_EQ(second->kjgs, QStringLiteral("42"));
    EXPECT_EQ(BookSetMonthsText(*second), QStringLiteral("[启用年月:2021.7;记账年月:2022.11]"));
    EXPECT_EQ(sets_->AsInt(QStringLiteral("ID")), 2);

    EXPECT_FALSE(FindBookSet(*sets_, QStringLiteral("乙账套")));
    EXPECT_FALSE(FindBookSet(*sets_, QString()));
}

}  // namespace
