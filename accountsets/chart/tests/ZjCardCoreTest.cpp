// The fixed-asset card grid's rules: the check before saving (its messages), the Delete key and
// the picks on a row, the save of the changed rows only, and the F6 lines, on the shared test
// account set with its fixed-asset additions.

#include <gtest/gtest.h>

#include "accountsets/chart/ZjCardCore.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

namespace {

// Builds a grid row with a cell for each column, so that a test can set cells by index. The
// attribute and item cells hold "0", meaning none; the others, including the change mark, are
// empty.
QStringList EmptyRow(const QString& id, const QString& mc) {
    QStringList row;
    for (int c = 0; c < kZjColCount; ++c) {
        row << QString();
    }
    row[kZjId] = id;
    row[kZjMc] = mc;
    row[kZjKjsx] = QStringLiteral("0");
    row[kZjFzdm1] = QStringLiteral("0");
    return row;
}

// GoogleTest makes a new fixture object for each test, so the folder, the database and the
// recorded messages are never shared between tests. The rows pass through the grid's functions as
// plain string lists: read, changed by picks or the Delete key, checked and saved.
class ZjCardCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        db_ = scratch_.Path(QStringLiteral("cw1.mdb"));
        QString error;
        // The extra script adds the fixed-asset cards that the tests refer to by ID. A failed
        // assertion here keeps the test body from running.
        ASSERT_TRUE(
            TestSupport::MakeFixtureAccountSet(db_, &error, {TestSupport::BalancesFixtureScript()}))
            << error.toStdString();
    }
    void TearDown() override {
        // Idle connections are dropped while scratch_ still exists. The folder goes later, when
        // the fixture is destroyed, and by then the database file should not be held open.
        DbDetail::DropIdle();
        ResetProcessState();
    }
    // Returns the chosen fields of one card as text joined by "|", so a single comparison covers
    // them all. The ID is bound as a number, but the field list goes straight into the SQL and
    // must be a fixed text.
    QString Card(const QString& id, const QString& fields) {
        DbQuery q;
        EXPECT_TRUE(q.Open(
            db_, QStringLiteral("select ") + fields + QStringLiteral(" from fzkmGL where ID = ?"),
            {id.toLongLong()}));
        QStringList cells;
        for (int f = 0; f < q.FieldCount(); ++f) {
            const QVariant v = q.Value(q.FieldName(f));
            // A null is written out as NULL to keep it apart from an empty string, which would
            // otherwise look the same in the joined text.
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        return cells.join(u'|');
    }

    TestSupport::ScratchDir scratch_;
    QString db_;
    MessageRecorder messages_;
};

TEST_F(ZjCardCoreTest, TheRowsOfTheCards) {
    std::vector<QStringList> rows;
    ZjLists lists;
    QString error;
    ASSERT_TRUE(ReadZjRows(db_, &rows, &lists, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 8u);  // cards 8, 9 and 20 .. 25, by kind and pinyin code
    EXPECT_EQ(rows[0][kZjMc], QStringLiteral("刨床"));   // bc
    EXPECT_EQ(rows[0][kZjKmText], QStringLiteral("0"));  // an account missing from the chart
    EXPECT_EQ(rows[0][kZjKjsx], QStringLiteral("0"));
    // Looked up by ID, since a card's place in the list depends on the sort order.
    const auto office = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) {
        return r[kZjId] == QStringLiteral("8");
    });
    ASSERT_NE(office, rows.end());
    EXPECT_EQ((*office)[kZjKmText], QStringLiteral("6602001  管理费用  折旧费"));
    EXPECT_EQ((*office)[kZjY1], QStringLiteral("2023"));
    EXPECT_EQ((*office)[kZjPerPer], QStringLiteral("4000"));
    EXPECT_EQ((*office)[kZjFzdm1], QStringLiteral("0"));
    // A row just read has no mark, so saving it unchanged writes nothing.
    EXPECT_EQ((*office)[kZjMark], QString());
    // The titles and widths are lists of their own and must grow together with the column
    // constants.
    EXPECT_EQ(ZjTitles().size(), kZjColCount);
    EXPECT_EQ(ZjWidths().size(), static_cast<size_t>(kZjColCount));
}

TEST_F(ZjCardCoreTest, TheCheckBeforeSaving) {
    ZjLists lists;
    // Each item has an ID, a kind, a name and one further code. The rows below carry just the
    // name, so the check has to find the kind through this list: 甲公司 is kind 1, 财务部 kind 6 and 办公楼
    // kind 13.
    lists.items = {{3, QStringLiteral("1"), QStringLiteral("甲公司"), QStringLiteral("0")},
                   {6, QStringLiteral("6"), QStringLiteral("财务部"), QStringLiteral("0")},
                   {8, QStringLiteral("13"), QStringLiteral("办公楼"), QStringLiteral("0")}};
    struct Case {
        const char* attribute;
        const char* item;         // the item's name in column 16
        const char16_t* message;  // the end of the message; nullptr: passes
    };
    // Attributes 4 and 14 are refused whatever the item is: 办公楼 is of the fixed-asset kind and
    // still fails under 14, yet passes under 13. Attribute 2 accepts 甲公司, although that item's
    // kind is 1.
    const Case cases[] = {
        {"0", "", nullptr},
        {"0", "甲公司", u"没有属性，但辅助科目列却有内容！不对！请更改。"},
        {"6", "", u"有属性，但辅助科目列却没有内容！不对！请选择。"},
        {"4", "甲公司", u"其属性不能是：[实物加数量]或[固定资产(原值)]！请更改。"},
        {"14", "办公楼", u"其属性不能是：[实物加数量]或[固定资产(原值)]！请更改。"},
        {"2", "甲公司", nullptr},  // 日记账 with a 户头 item
        {"1", "财务部", u"属性为户头或日记账，但辅助科目列的内容却不是户头！请更改。"},
        {"6", "财务部", nullptr},
        {"5", "财务部", u"属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。"},
        {"13", "办公楼", nullptr},
        {"13", "甲公司", u"属性为固定资产，但辅助科目列的内容却不是固定资产！请更改。"},
        {"3", "甲公司", u"属性为实物，但辅助科目列的内容却不是实物！请更改。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.item);
        messages_.Clear();
        // The first row has neither attribute nor item and passes, so a failure has to come from
        // the second. The reported row number counts from 1, hence 2 both in failed and in the
        // message.
        std::vector<QStringList> rows{EmptyRow(QStringLiteral("8"), QStringLiteral("办公楼")),
                                      EmptyRow(QStringLiteral("9"), QStringLiteral("货车"))};
        rows[1][kZjKjsx] = QString::fromLatin1(c.attribute);
        rows[1][kZjKmText] = QStringLiteral("6602001  管理费用  折旧费");
        rows[1][kZjFzText] = QString::fromUtf8(c.item);
        int failed = 0;
        const bool ok = ValidateZjRows(rows, lists, &failed);
        if (!c.message) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(messages_.Texts().isEmpty());
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(failed, 2);
        // The check stops with a single message, which names the row and its account before giving
        // the reason.
        ASSERT_EQ(messages_.Texts().size(), 1);
        const QString text = messages_.Texts().first();
        EXPECT_TRUE(
            text.contains(QStringLiteral("第 2 行的会计科目：6602001  管理费用  折旧费\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.message))) << text.toStdString();
    }
    // Nothing to save: no rows, or a first row without a name; no message.
    messages_.Clear();
    std::vector<QStringList> none;
    // False without a message means that there is nothing to save, unlike a refusal, which always
    // records its reason in the cases above.
    EXPECT_FALSE(ValidateZjRows(none, lists));
    std::vector<QStringList> unnamed{EmptyRow(QStringLiteral("8"), QString())};
    EXPECT_FALSE(ValidateZjRows(unnamed, lists));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(ZjCardCoreTest, DeleteAndPicks) {
    QStringList row = EmptyRow(QStringLiteral("8"), QStringLiteral("办公楼"));
    // The last argument decides: 3 is refused with a message and leaves the row as it was, while 5
    // is accepted below.
    EXPECT_FALSE(ZjTakeAccount(row, QStringLiteral("6001"), QStringLiteral("主营业务收入"),
                               QStringLiteral("0"), 3));
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("只能选择成本、费用类科目！")});
    EXPECT_EQ(row[kZjKjdm], QString());
    ASSERT_TRUE(ZjTakeAccount(row, QStringLiteral("6602002"), QStringLiteral("管理费用  办公费"),
                              QStringLiteral("6"), 5));
    // The shown text is the code, two spaces and the name. The pick also sets the mark "*", which
    // makes the row count as changed when saving.
    EXPECT_EQ(row[kZjKmText], QStringLiteral("6602002  管理费用  办公费"));
    EXPECT_EQ(row[kZjMark], QStringLiteral("*"));
    ZjTakeItem(row, QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("财务部"));
    // Some attributes share the items of another: 2 looks among kind 1, 4 among kind 3 and 14
    // among kind 13. Others, such as 6, are their own kind.
    EXPECT_EQ(ZjItemKind(QStringLiteral("2")), QStringLiteral("1"));
    EXPECT_EQ(ZjItemKind(QStringLiteral("4")), QStringLiteral("3"));
    EXPECT_EQ(ZjItemKind(QStringLiteral("14")), QStringLiteral("13"));
    EXPECT_EQ(ZjItemKind(QStringLiteral("6")), QStringLiteral("6"));
    // Delete in column 16 drops the item only; in column 15 the account and its item.
    QStringList second = row;
    // Works on a copy, so that both uses of the Delete key start from the same filled row.
    ZjDeleteKey(second, kZjFzText);
    EXPECT_EQ(second[kZjKjdm], QStringLiteral("6602002"));
    EXPECT_EQ(second[kZjFzdm1], QStringLiteral("0"));
    EXPECT_EQ(second[kZjFzText], QString());
    // The item goes with the account because its kind depends on the account's attribute. The
    // codes go back to "0", not to an empty text, as in a row without an account.
    ZjDeleteKey(row, kZjKmText);
    EXPECT_EQ(row[kZjKjdm], QString());
    EXPECT_EQ(row[kZjKjsx], QStringLiteral("0"));
    EXPECT_EQ(row[kZjFzdm1], QStringLiteral("0"));
    EXPECT_EQ(row[kZjFzsx], QStringLiteral("0"));
    EXPECT_EQ(row[kZjFzText], QString());
}

TEST_F(ZjCardCoreTest, OnlyMarkedRowsAreWritten) {
    std::vector<QStringList> rows;
    ZjLists lists;
    QString error;
    ASSERT_TRUE(ReadZjRows(db_, &rows, &lists, &error));
    // Card 21 is changed further down but left unmarked; its stored values are kept here to show
    // that the save did not touch it.
    const QString before21 = Card(QStringLiteral("21"), QStringLiteral("f_y1, f_per_per, bz"));
    for (QStringList& row : rows) {
        if (row[kZjId] == QStringLiteral("8")) {
            // The Delete key also marks the row. The test sets no mark itself, and yet card 8 is
            // the one row written.
            ZjDeleteKey(row, kZjKmText);  // the account dropped: saved as "" and item 0
            row[kZjY1] = QString();       // an empty year is saved as 0
            row[kZjPerPer] = QString();   // an empty amount as 0
            // The quote, the semicolon and the dashes would break a statement put together from
            // text; they must come back unchanged.
            row[kZjBz] = QStringLiteral("O'Neil; --");
            row[kZjM2] = QStringLiteral("7x");  // the leading digits
        }
        if (row[kZjId] == QStringLiteral("21")) {
            row[kZjY1] = QStringLiteral("1999");  // changed but not marked
            row[kZjBz] = QStringLiteral("未标记");
        }
    }
    int written = 0;
    ASSERT_TRUE(SaveZjRows(db_, rows, &written, &error)) << error.toStdString();
    EXPECT_EQ(written, 1);
    // Read in field order: the dropped account is an empty string and not NULL, the item is 0, the
    // empty year is 0, "7x" became 7, the empty amount is 0, and the remark is unchanged.
    EXPECT_EQ(
        Card(QStringLiteral("8"), QStringLiteral("f_kjdm, f_fzdm1, f_y1, f_m2, f_per_per, bz")),
        QStringLiteral("|0|0|7|0|O'Neil; --"));
    EXPECT_EQ(Card(QStringLiteral("21"), QStringLiteral("f_y1, f_per_per, bz")), before21);
    // A card deleted meanwhile is skipped.
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("delete from fzkmGL where ID = 8"), {}, &error));
    // A missing card is no error: the call still succeeds. The counter is set anew by each call,
    // so it shows 0 and not the 1 from before.
    ASSERT_TRUE(SaveZjRows(db_, rows, &written, &error));
    EXPECT_EQ(written, 0);
}

TEST_F(ZjCardCoreTest, TheF6Lines) {
    QStringList lines;
    QString error;
    ASSERT_TRUE(DspGdzcLines(db_, QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("9"),
                             &lines, &error))
        << error.toStdString();
    // The figures are right-aligned in 12 places with two decimals, and empty lines separate them.
    // The net value is the original value less the depreciation: 200,000.00 - 35,000.00 =
    // 165,000.00.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("● 数　　量 ＝        1.00"), QString(),
                                  QStringLiteral("● 单　　价 ＝  200,000.00"), QString(),
                                  QStringLiteral("● 总　原值 ＝  200,000.00"), QString(),
                                  QStringLiteral("● 累计折旧 ＝   35,000.00"), QString(),
                                  QStringLiteral("● 净　　值 ＝  165,000.00")}));
    // A card without entries also succeeds and gives an explanation instead of figures. The list
    // still holds the lines of card 9, so finding the note first shows that the call replaces
    // them.
    ASSERT_TRUE(DspGdzcLines(db_, QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("21"),
                             &lines, &error));
    EXPECT_EQ(lines.first(), QStringLiteral(" 该固定资产尚未发生业务、或尚未录入初始余额，"));
    EXPECT_EQ(DspGdzcHeading(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("货车")),
              QStringLiteral("截至2024年3月，[ 货车 ]的信息如下："));
}

}  // namespace
