// Editing an account set's details and the order of the sets without the window: the order keys,
// the order of the list and the two reorderings written in one transaction, and "保存" with its
// checks, the name unique among all sets (hidden ones too), and after a drag the order with the
// changed details.

#include "accountsets/upkeep/ZtModiCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/sets/NameCodes.h"
#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"

namespace {

using UpkeepTest::DataFolder;

// The fixture gives each test two shown sets and a hidden one. rows_ and Input() name only the
// shown ones, so a clash with 丙公司 can be found only in the stored ztGL table.
class ZtModiCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        // The marks are reached by reference and outlive a test, so they are reset here and in
        // TearDown. A leftover orderChanged would make the next test's save write an order too.
        ZtRunOrderMarks() = ZtOrderMarks();
        for (const UpkeepTest::SetOptions& set :
             {UpkeepTest::SetOptions{.id = 1, .mc = QStringLiteral("甲公司")},
              UpkeepTest::SetOptions{.id = 2, .mc = QStringLiteral("乙公司")},
              UpkeepTest::SetOptions{.id = 3,
              .mc = QStringLiteral("丙公司"),
              .hidden = true,
              .makeDatabase = false}}) {
            QString why;
            ASSERT_TRUE(folder_.AddSet(set, &why)) << why.toStdString();
        }
        // Ties each listed name to its ID. The order functions are given names or this list, and a
        // set absent from it keeps its key, as set 3 keeps 003 throughout.
        rows_ = {{1, QStringLiteral("甲公司")}, {2, QStringLiteral("乙公司")}};
    }
    void TearDown() override { ZtRunOrderMarks() = ZtOrderMarks(); }

    // Gives one text per set, its columns joined by a bar, hidden sets included. Sorting by ID
    // keeps the positions fixed whatever the order keys become.
    static QStringList Keys() {
        return DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select ID, xh from ztGL order by ID"));
    }
    // The columns py and wb hold codes made from the name. A set just added has x in both, so a
    // test can see whether the details were really rewritten.
    static QStringList Details(int id) {
        return DataFolder::Rows(
            QStringLiteral("cwSys.mdb"),
            QStringLiteral("select mc, py, wb, dwmc, dwzg, address, bz from ztGL "
                           "where ID = ?"),
            {id});
    }
    // The thirteen edits of set 1 as stored, with `changes` (field index, text) made.
    static QStringList Edits(std::initializer_list<std::pair<int, QString>> changes = {}) {
        // Field 0 is stored as mc, 1 as dwmc, 2 as dwzg, 6 as address and 12 as bz. The other
        // fields don't show in Details().
        QStringList edits{QStringLiteral("甲公司"), QStringLiteral("甲公司有限责任公司"),
                          QStringLiteral("赵六")};
        // Filled up to thirteen first, so that a change may name any index from 0 to 12.
        while (edits.size() < 13) {
            edits << QString();
        }
        for (const auto& [index, text] : changes) {
            edits[index] = text;
        }
        return edits;
    }
    // The items stand in the reverse order of rows_, as after a drag. They are written only while
    // orderChanged is set; otherwise a save leaves the stored keys alone.
    ZtModiSaveInput Input(const QStringList& edits) const {
        return {.selected = true,
                .id = 1,
                .dbname = QStringLiteral("cw1.mdb"),
                .items = {QStringLiteral("乙公司"), QStringLiteral("甲公司")},
                .rows = rows_,
                .edits = edits};
    }

    DataFolder folder_;
    MessageRecorder messages_;
    std::vector<ZtListRow> rows_;
};

// Every key has eight characters, so that keys compared as text sort by number. The descending
// creation key is 999999 less the ID: 7 gives 999992, padded to 00999992. A pinyin key takes the
// initials, filled with zeros on the right or cut: the nine initials of the last name lose their
// m.
TEST_F(ZtModiCoreTest, OrderKeys) {
    EXPECT_EQ(ZtOrderKey(0), QStringLiteral("00000000"));
    EXPECT_EQ(ZtOrderKey(12), QStringLiteral("00000012"));
    EXPECT_EQ(ZtCreationOrderKey(7, true), QStringLiteral("00000007"));
    EXPECT_EQ(ZtCreationOrderKey(7, false), QStringLiteral("00999992"));
    EXPECT_EQ(ZtPinyinOrderKey(QStringLiteral("甲公司")), QStringLiteral("jgs00000"));
    EXPECT_EQ(ZtPinyinOrderKey(QStringLiteral("ABC公司经营部门")), QStringLiteral("abcgsjyb"));
}

TEST_F(ZtModiCoreTest, OrdersAreWrittenTogetherOrNotAtAll) {
    const QStringList before = Keys();
    {
        // The second connection lives only in this block. Its transaction must end before the
        // saves below, which would otherwise meet the same lock.
        DbConnection other;
        ASSERT_TRUE(other.Open(SysDataDir + QStringLiteral("cwSys.mdb")));
        DbTransaction lock(other);
        ASSERT_TRUE(lock.IsActive());
        QString why;
        // The wait is cut to 100 ms so that the locked attempts fail quickly.
        EXPECT_FALSE(
            SaveZtOrder({QStringLiteral("乙公司"), QStringLiteral("甲公司")}, rows_, &why, 100));
        EXPECT_FALSE(ReorderZt(1, true, rows_, &why, 100));
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(Keys(), before);
    // A set's key is its position in the names given: 乙公司 comes first and gets 0, 甲公司 gets 1.
    ASSERT_TRUE(SaveZtOrder({QStringLiteral("乙公司"), QStringLiteral("甲公司")}, rows_, nullptr));
    EXPECT_EQ(Keys(), (QStringList{QStringLiteral("1|00000001"), QStringLiteral("2|00000000"),
                                   QStringLiteral("3|003")}));
    // With false the creation order is descending: 999999 - 1 = 999998 for set 1 and 999997 for
    // set 2, so the newer set sorts first.
    ASSERT_TRUE(ReorderZt(1, false, rows_, nullptr));
    EXPECT_EQ(Keys(), (QStringList{QStringLiteral("1|00999998"), QStringLiteral("2|00999997"),
                                   QStringLiteral("3|003")}));
    ASSERT_TRUE(ReorderZt(2, true, rows_, nullptr));
    EXPECT_EQ(Keys(), (QStringList{QStringLiteral("1|jgs00000"), QStringLiteral("2|ygs00000"),
                                   QStringLiteral("3|003")}));
}

TEST_F(ZtModiCoreTest, SavingChecksTheNameAndCompany) {
    using Kind = ZtModiSaveResult::Kind;
    // Lengths are judged after trimming: one Chinese character is too short for the name and two
    // pass; three are too short for the company and four pass. The focus is the index of the field
    // at fault, or -1 when the save went through.
    const struct {
        const char* label;
        QStringList edits;
        Kind kind;
        QStringList messages;
        int focus;
    } cases[] = {
        {"one Chinese character",
         Edits({{0, QStringLiteral("甲")}}),
         Kind::Refused,
         {QStringLiteral("账套名称太短,请检查!")},
         0},
        {"company of 3 characters",
         Edits({{1, QStringLiteral(" 甲公司 ")}}),
         Kind::Refused,
         {QStringLiteral("单位名称太短,请检查!")},
         1},
        {"another set's name",
         Edits({{0, QStringLiteral(" 乙公司 ")}}),
         Kind::Refused,
         {ZtModiText::kSameName},
         0},
        {"a hidden set's name",
         Edits({{0, QStringLiteral("丙公司")}}),
         Kind::Refused,
         {ZtModiText::kSameName},
         0},
        {"two characters and four",
         Edits({{0, QStringLiteral(" 甲乙 ")},
                {1, QStringLiteral("甲乙丙丁")},
                {6, QStringLiteral("100088")}}),
         Kind::Saved,
         {ZtModiText::kSaved},
         -1},
    };
    // The cases share one stored row. The only one that saves comes last, so the details read
    // after the loop are its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        const ZtModiSaveResult result = SaveZtModi(Input(c.edits));
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(result.focusField, c.focus);
        // The trimmed texts come back even from a refused save.
        EXPECT_EQ(result.edits.at(0), c.edits.at(0).trimmed());
        EXPECT_EQ(result.edits.at(1), c.edits.at(1).trimmed());
    }
    EXPECT_EQ(Details(1),
              QStringList{QStringLiteral("甲乙|jy|") + ZtWbCode(QStringLiteral("甲乙")) +
                          QStringLiteral("|甲乙丙丁|赵六|100088|")});
    EXPECT_EQ(Keys().at(0), QStringLiteral("1|001"));  // no drag: the order is left
    // With no set chosen, the save stops at that before it looks at the edits, which are empty
    // here.
    messages_.Clear();
    EXPECT_EQ(SaveZtModi(ZtModiSaveInput{.selected = false}).kind,
              ZtModiSaveResult::Kind::NotChosen);
    EXPECT_EQ(messages_.Texts(), QStringList{ZtModiText::kChooseSet});
}

TEST_F(ZtModiCoreTest, AfterADragTheOrderIsSavedWithTheChangedDetails) {
    using Kind = ZtModiSaveResult::Kind;
    // Unchanged details are not written again: the codes stay x and only the order is reported.
    // Refused details hold back the order as well. When both are saved, the order's message comes
    // before that of the details.
    const struct {
        const char* label;
        QStringList edits;
        Kind kind;
        QStringList messages;
        bool orderSaved;
        QString details;  // of set 1 afterwards
    } cases[] = {
        {"details as stored",
         Edits(),
         Kind::Saved,
         {ZtModiText::kOrderSaved},
         true,
         QStringLiteral("甲公司|x|x|甲公司有限责任公司|赵六||")},
        {"details refused",
         Edits({{0, QStringLiteral("甲")}}),
         Kind::Refused,
         {QStringLiteral("账套名称太短,请检查!")},
         false,
         QStringLiteral("甲公司|x|x|甲公司有限责任公司|赵六||")},
        {"details changed",
         Edits({{4, QStringLiteral("钱七")}, {12, QStringLiteral("备注")}}),
         Kind::Saved,
         {ZtModiText::kOrderSaved, ZtModiText::kSaved},
         true,
         QStringLiteral("甲公司|jgs|") + ZtWbCode(QStringLiteral("甲公司")) +
             QStringLiteral("|甲公司有限责任公司|赵六||备注")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        // Puts set 2 at position 1 first. Input() lists it at position 0, so its key tells whether
        // the save wrote the order.
        ASSERT_TRUE(
            SaveZtOrder({QStringLiteral("甲公司"), QStringLiteral("乙公司")}, rows_, nullptr));
        ZtRunOrderMarks().orderChanged = true;
        const ZtModiSaveResult result = SaveZtModi(Input(c.edits));
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(result.orderSaved, c.orderSaved);
        // The mark is cleared only once the order is stored; after a refusal it stays, and the
        // next save can still write the order.
        EXPECT_EQ(ZtRunOrderMarks().orderChanged, !c.orderSaved);
        EXPECT_EQ(Keys().at(1),
                  c.orderSaved ? QStringLiteral("2|00000000") : QStringLiteral("2|00000001"));
        EXPECT_EQ(Details(1), QStringList{c.details});
    }
}

TEST_F(ZtModiCoreTest, ALockedSystemDatabaseSavesNothing) {
    // With the mark set and a field changed, the save has both an order and details to write, and
    // the lock must stop both.
    ZtRunOrderMarks().orderChanged = true;
    const QStringList keys = Keys();
    DbConnection other;
    ASSERT_TRUE(other.Open(SysDataDir + QStringLiteral("cwSys.mdb")));
    DbTransaction lock(other);
    ASSERT_TRUE(lock.IsActive());
    const ZtModiSaveResult result =
        SaveZtModi(Input(Edits({{2, QStringLiteral("孙八")}})), /*busyTimeoutMs=*/100);
    EXPECT_EQ(result.kind, ZtModiSaveResult::Kind::Failed);
    // One message covers the whole failure; it opens with the fixed text and may go on with the
    // reason.
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(ZtModiText::kSaveFailed));
    // The transaction ends before its connection closes, and both before the tables are read
    // again.
    lock.Rollback();
    other.Close();
    EXPECT_EQ(Keys(), keys);
    EXPECT_EQ(Details(1), QStringList{QStringLiteral("甲公司|x|x|甲公司有限责任公司|赵六||")});
    EXPECT_TRUE(ZtRunOrderMarks().orderChanged);
}

}  // namespace
