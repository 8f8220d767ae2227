// The common descriptions: filling missing search codes (one transaction, filled codes kept) and
// the table model of the descriptions window (one pending row written on save, dropped on
// cancel; deletes at once), on a copy of the shipped system database with its 24 rows.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/descriptions/QtZyCore.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// Every query of this fixture runs on the scratch copy of this file, because SetUp points
// SysDataDir at a temporary folder first.
const QString kSys = QStringLiteral("cwSys.mdb");

class QtZyCoreTest : public ::testing::Test {
protected:
    // The state is reset before SysDataDir is set, so a value left by an earlier test cannot
    // survive. A fatal failure in SetUp keeps the test body from running, so no test works on a
    // half-copied folder.
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
    }
    void TearDown() override {
        // The query goes first: it still relies on a connection, and DropIdle can only deal with
        // connections that nobody uses any more.
        query_.reset();
        DbDetail::DropIdle();
        ResetProcessState();
    }
    // A failed ASSERT leaves only this helper, not the calling test, so the test goes on after a
    // refused statement, with the failure recorded.
    void Exec(const QString& sql) {
        QString error;
        ASSERT_TRUE(ExecSql(kSys, sql, {}, &error)) << error.toStdString();
    }
    QStringList Rows(const QString& sql) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kSys, sql)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }
    // The fixture owns the query and the model gets a plain pointer to it. That holds because each
    // model is a local of its test body and is gone before TearDown resets query_.
    void OpenModel(ZyTableModel& model) {
        ASSERT_TRUE(OpenQuery(query_, kSys, kZySql));
        model.SetQuery(query_.get());
    }

    TestSupport::ScratchDir dir_;
    std::unique_ptr<DbQuery> query_;
};

TEST_F(QtZyCoreTest, FillsOnlyTheEmptyCodes) {
    // The rows cover an empty and a null code, one code missing, and none missing. Three codes get
    // filled, but in two rows, hence the expected count of 2.
    Exec(
        "insert into zyGL (mc, py, wb) values ('生产耗用五金配件', '', null), "
        "('报销差旅费', 'bxclf', ''), ('手写码', 'abc', 'xyz')");
    const QStringList shipped = Rows("select * from zyGL where id <= 24 order by id");
    ASSERT_EQ(shipped.size(), 24);
    int changed = 0;
    QString error;
    ASSERT_TRUE(FillMissingZyCodes(kSys, &changed, &error)) << error.toStdString();
    EXPECT_EQ(changed, 2);
    // The first description has eight characters, yet its code schywj has six letters, so only the
    // first six characters count. The other expected code is therefore computed from the
    // description cut to six.
    EXPECT_EQ(Rows("select mc, py, wb from zyGL where id > 24 order by id"),
              (QStringList{"生产耗用五金配件|schywj|" + ZyWbCode(QStringLiteral("生产耗用五金")),
                           "报销差旅费|bxclf|" + ZyWbCode(QStringLiteral("报销差旅费")),
                           "手写码|abc|xyz"}));
    EXPECT_EQ(ZyWbCode(QStringLiteral("生产耗用五金配件")).size(), 6);
    EXPECT_EQ(Rows("select * from zyGL where id <= 24 order by id"), shipped);
}

TEST_F(QtZyCoreTest, AFailedFillChangesNothing) {
    // The trigger added below refuses only the second row, so the first may already be updated
    // when the error comes. Equal rows before and after show that this update was taken back too.
    Exec("insert into zyGL (mc, py, wb) values ('甲', '', ''), ('乙', '', '')");
    const QStringList before = Rows("select * from zyGL order by id");
    Exec(
        "CREATE TRIGGER injected BEFORE UPDATE ON zyGL WHEN OLD.mc = '乙' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    QString error;
    // Passing nullptr shows that the count of changed rows is optional.
    EXPECT_FALSE(FillMissingZyCodes(kSys, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("injected")));
    EXPECT_EQ(Rows("select * from zyGL order by id"), before);
}

TEST_F(QtZyCoreTest, AddSaveCancelDeleteAndEditInPlace) {
    ZyTableModel model;
    OpenModel(model);
    ASSERT_EQ(model.rowCount(), 24);
    // Ordered by the description in Chinese order.
    EXPECT_EQ(model.data(model.index(0, ZyTableModel::kMc)).toString(),
              QStringLiteral("产成品入库"));
    const QStringList before = Rows("select * from zyGL order by id");

    // Cancel after add leaves the table unchanged.
    ASSERT_TRUE(model.InsertPending(3));
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_EQ(model.PendingRow(), 3);
    EXPECT_TRUE(model.setData(model.index(3, ZyTableModel::kMc), QStringLiteral("临时")));
    model.CancelPending();
    EXPECT_EQ(model.rowCount(), 24);
    EXPECT_EQ(Rows("select * from zyGL order by id"), before);

    // A description equal to an existing one can be added; no codes typed, none stored.
    ASSERT_TRUE(model.InsertPending(0));
    ASSERT_TRUE(model.setData(model.index(0, ZyTableModel::kMc), QStringLiteral("提取现金")));
    EXPECT_EQ(model.data(model.index(0, ZyTableModel::kMc)).toString(), QStringLiteral("提取现金"));
    ASSERT_TRUE(model.PostPending()) << model.ErrorText().toStdString();
    EXPECT_FALSE(model.HasPending());
    EXPECT_EQ(Rows("select mc, py, wb from zyGL where id > 24"), QStringList{"提取现金||"});
    EXPECT_EQ(model.rowCount(), 25);

    // Typing over a cell, then another row: the first row is written when the cursor leaves it.
    ASSERT_EQ(model.data(model.index(0, ZyTableModel::kMc)).toString(),
              QStringLiteral("产成品入库"));
    ASSERT_TRUE(model.setData(model.index(0, ZyTableModel::kPy), QStringLiteral("cc")));
    // The stored code is still ccprk, since the edit so far lives only in the model.
    EXPECT_EQ(Rows("select py from zyGL where mc = '产成品入库'"), QStringList{"ccprk"});
    // Editing row 2 is what writes row 0. The next check finds cc stored and the other code,
    // udkty, untouched.
    ASSERT_TRUE(model.setData(model.index(2, ZyTableModel::kWb), QStringLiteral("w")));
    EXPECT_EQ(Rows("select mc, py, wb from zyGL where py = 'cc' or mc = '产成品入库'"),
              QStringList{"产成品入库|cc|udkty"});
    // Drops the edit typed into row 2, so that the deletion below starts with nothing pending.
    model.CancelPending();

    // Delete at once.
    const QString doomed = model.data(model.index(5, ZyTableModel::kMc)).toString();
    ASSERT_TRUE(model.DeleteRow(5));
    EXPECT_EQ(model.rowCount(), 24);
    EXPECT_TRUE(Rows(QStringLiteral("select * from zyGL where mc = '%1'").arg(doomed)).isEmpty());
}

TEST_F(QtZyCoreTest, ARefusedPostKeepsTheRowPending) {
    ZyTableModel model;
    OpenModel(model);
    // The trigger refuses every insert into the table, so the post fails in the database itself
    // and not in a check of the model.
    Exec(
        "CREATE TRIGGER injected BEFORE INSERT ON zyGL BEGIN SELECT RAISE(ABORT, 'injected'); END");
    ASSERT_TRUE(model.InsertPending(0));
    ASSERT_TRUE(model.setData(model.index(0, ZyTableModel::kMc), QStringLiteral("新摘要")));
    EXPECT_FALSE(model.PostPending());
    EXPECT_TRUE(model.ErrorText().contains(QStringLiteral("injected")));
    // What was typed must survive the refusal, so that the user can save again or cancel. The
    // count of 24 shows that nothing was stored.
    EXPECT_TRUE(model.HasPending());
    EXPECT_EQ(model.data(model.index(0, ZyTableModel::kMc)).toString(), QStringLiteral("新摘要"));
    EXPECT_EQ(Rows("select count(*) from zyGL"), QStringList{"24"});
}

}  // namespace
