// The linked query's account rows, item widths and the item list's conditions, run on the shared
// test account set.

#include <gtest/gtest.h>

#include "books/linkedquery/Sc2KmsCore.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "tests/support/QtPrinters.h"

namespace {

using Sc2Kms::FzKind;
using Sc2Kms::FzUse;

// Runs the built statements on a real account set, so a wrong column, a lost "and" or a
// placeholder without a value shows up as a wrong list.
class Sc2KmsCoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a set that could not be prepared.
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // The ids of the items the condition lists, in list order.
    QStringList Items(FzKind kind, FzUse use, bool selected, const QString& attribute,
                      const QString& code) {
        // Statement and params come from one filter, as they must: with an account and 已用 or 未用
        // the text holds two placeholders, otherwise none.
        const Sc2Kms::FzFilter f = Sc2Kms::BuildFzFilter(kind, use, selected, attribute, code);
        return set_.Rows(Sc2Kms::FzSql(f), f.params, {QStringLiteral("id")});
    }

    // Column 4 (科目名称) of the account list's row of `code`.
    QString Name(Sc2Kms::KmMode mode, const QString& code) {
        std::unique_ptr<DbQuery> q;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // stand in a function that returns a QString.
        EXPECT_TRUE(OpenQuery(q, set_.Db(), Sc2Kms::KmSql(mode, Sc2Kms::KmUse::All)));
        // Moves the query to the account, so that Record below is that account's.
        EXPECT_TRUE(q->Locate(QStringLiteral("dm"), code));
        // KmRow leaves out 行号, so grid column 4 is index 3 here.
        return Sc2Kms::KmRow(q->Record(), mode).value(3);
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(Sc2KmsCoreTest, TheItemsEachConditionLists) {
    // Item 6 (a project) once used with 1122, an account whose code holds a quote, and a project
    // used nowhere.
    set_.Exec(QStringLiteral(
        "INSERT INTO fzkmGL (ID, bh, mc, sx, py, wb) VALUES (12, 5, '三号项目', 0, 'shxm', 'x')"));
    // The first line ties project 6 to 1122, whose attribute calls for 户头 items; the second ties
    // item 11 to the code 11'9.
    set_.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfJE, dfJE) "
        "VALUES (2024, 3, 1, 9, 1, 'x', '1122', 1, 6, 1, 0), "
        "(2024, 3, 1, 9, 2, 'x', '11''9', 1, 11, 0, 1)"));
    const struct {
        const char* label;
        FzKind kind;
        FzUse use;
        bool selected;
        const char* attribute;
        const char* code;
        // Compared in order, so a case checks the sorting too: 3, 1, 2, 11, 4 is the order of the
        // names, from 北方钢铁厂 to 中行美元账户.
        QStringList ids;
    } cases[] = {
        {"户头 items by name",
         FzKind::Account,
         FzUse::All,
         false,
         "",
         "",
         {"3", "1", "2", "11", "4"}},
        {"used ones", FzKind::Account, FzUse::Used, false, "", "", {"3", "1", "2", "11", "4"}},
        {"unused projects", FzKind::Project, FzUse::Unused, false, "", "", {"12"}},
        {"日记账 lists kinds 1 and 2",
         FzKind::Unit,
         FzUse::All,
         true,
         "日记账",
         "1002001",
         {"3", "1", "2", "11", "4"}},
        {"固定资产原值 lists kinds 13 and 14",
         FzKind::Account,
         FzUse::All,
         true,
         "固定资产原值",
         "1601",
         {"8", "9"}},
        {"an attribute without items keeps the chosen kind",
         FzKind::Department,
         FzUse::All,
         true,
         "(非法)",
         "1001",
         {"10"}},
        {"已用 with an account: its items of any kind",
         FzKind::Unit,
         FzUse::Used,
         true,
         "户头",
         " 1122 ",
         {"1", "2", "6"}},
        {"未用 with an account: the kind's others",
         FzKind::Unit,
         FzUse::Unused,
         true,
         "户头",
         "1122",
         {"3", "11", "4"}},
        {"a code with a quote links", FzKind::Account, FzUse::Used, true, "户头", "11'9", {"11"}},
    };
    // The two 1122 cases complete each other. 已用 drops the kind and gives 1, 2 and project 6; 未用
    // keeps kinds 1 and 2 and gives 3, 11 and 4, the five 户头 items less 1 and 2. Both pass Unit as
    // the radio's kind, which must have no effect while the attribute names one.
    for (const auto& c : cases) {
        // Adds the label to a failure, as the check below is the same line for each case.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Items(c.kind, c.use, c.selected, QString::fromUtf8(c.attribute),
                        QString::fromUtf8(c.code)),
                  c.ids);
    }
}

// Compares the texts alone, so it needs no account set.
TEST(Sc2KmsFilter, TheConditionsAsTheyAreBuilt) {
    const Sc2Kms::FzFilter plain =
        Sc2Kms::BuildFzFilter(FzKind::Goods, FzUse::All, false, QString(), QString());
    EXPECT_EQ(plain.kind, QStringLiteral(" ((bh = 3) or (bh = 4)) "));
    EXPECT_EQ(plain.use, QStringLiteral(" and True "));
    EXPECT_TRUE(plain.params.isEmpty());
    // Goods and 项目 are both given, yet neither survives: with 已用 the kind becomes "true". The
    // blanks around the code are gone from both bound values.
    const Sc2Kms::FzFilter used = Sc2Kms::BuildFzFilter(
        FzKind::Goods, FzUse::Used, true, QStringLiteral("项目"), QStringLiteral(" 5001001 "));
    EXPECT_EQ(used.kind, QStringLiteral(" true "));
    EXPECT_EQ(used.params, (QVariantList{QStringLiteral("5001001"), QStringLiteral("5001001")}));
    // The same account with 未用 gets kind 5 from its attribute, not the Goods condition of the
    // radio.
    EXPECT_EQ(Sc2Kms::BuildFzFilter(FzKind::Goods, FzUse::Unused, true, QStringLiteral("项目"),
                                    QStringLiteral("5001001"))
                  .kind,
              QStringLiteral(" (bh = 5) "));
    // Each part brings its own blanks, hence the doubled ones; the comparison is exact to the
    // blank.
    EXPECT_EQ(Sc2Kms::FzSql(plain),
              QStringLiteral("select * from fzkmGL where  ((bh = 3) or (bh = 4))  and True  "
                             "order by mc COLLATE GBK"));
}

TEST_F(Sc2KmsCoreTest, AccountRows) {
    // 分级显示 indents four blanks per level below the first; 全级显示 gives the full name.
    EXPECT_EQ(Name(Sc2Kms::KmMode::Levels, QStringLiteral("1002002001")),
              QStringLiteral("        中国银行美元户"));
    EXPECT_EQ(Name(Sc2Kms::KmMode::Levels, QStringLiteral("1002001")),
              QStringLiteral("    工商银行"));
    EXPECT_EQ(Name(Sc2Kms::KmMode::Levels, QStringLiteral("1002")), QStringLiteral("银行存款"));
    EXPECT_EQ(Name(Sc2Kms::KmMode::FullNames, QStringLiteral("1002002001")),
              QStringLiteral("银行存款  外币存款  中国银行美元户"));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, set_.Db(), Sc2Kms::KmSql(Sc2Kms::KmMode::Levels, Sc2Kms::KmUse::All)));
    ASSERT_TRUE(q->Locate(QStringLiteral("dm"), QStringLiteral("2202")));
    // Seven texts, code to attribute, with no indent because 2202 is a top-level account.
    EXPECT_EQ(Sc2Kms::KmRow(q->Record(), Sc2Kms::KmMode::Levels),
              (QStringList{"2202", "yfzk", "ywmf", "应付账款", "负债", "贷方", "户头"}));
    ASSERT_TRUE(q->Locate(QStringLiteral("dm"), QStringLiteral("6602001")));
    // From index 4 on: class, direction and attribute. The last is empty for an account without
    // items, which is what ItemsFollowAccount tests for.
    EXPECT_EQ(Sc2Kms::KmRow(q->Record(), Sc2Kms::KmMode::Levels).mid(4),
              (QStringList{"费用", "借方", ""}));
    // The full-name table must offer sx and dm as well, since the same condition and sorting are
    // applied to it.
    EXPECT_EQ(set_.Rows(Sc2Kms::KmSql(Sc2Kms::KmMode::FullNames, Sc2Kms::KmUse::WithItems), {},
                        {QStringLiteral("dm")}),
              (QStringList{"1002001", "1002002001", "1122", "1403001", "1601", "1602", "2202",
                           "5001001", "6602002"}));
    EXPECT_EQ(set_.Rows(Sc2Kms::KmSql(Sc2Kms::KmMode::Levels, Sc2Kms::KmUse::WithoutItems), {},
                        {QStringLiteral("dm")})
                  .size(),
              13);
}

// Checks which columns each kind shows rather than the exact widths, so a width may change freely
// as long as it stays above 0.
TEST(Sc2KmsLayout, ItemWidthsByKind) {
    const struct {
        FzKind kind;
        std::vector<int> shown;  // the columns with a width
    } cases[] = {
        {FzKind::Account, {0, 1, 2, 3, 4, 7, 8, 13}},
        {FzKind::Goods, {0, 1, 3, 4, 13}},
        {FzKind::Project, {0, 1, 3, 4, 9, 10, 11, 12, 13}},
        {FzKind::Department, {0, 1, 3, 4, 13}},
        {FzKind::Unit, {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const auto& c : cases) {
        const std::vector<int> widths = Sc2Kms::FzWidths(c.kind);
        // Fatal, because the loop below indexes 14 entries without checking.
        ASSERT_EQ(widths.size(), 14u);
        std::vector<int> shown;
        for (int col = 0; col < 14; ++col) {
            // Hidden columns hold -1 and are passed over.
            if (widths[static_cast<size_t>(col)] > 0) {
                shown.push_back(col);
            }
        }
        // The kind's number is printed because the loop gives no other sign of which case failed.
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.kind);
    }
    EXPECT_EQ(Sc2Kms::FzWidths(FzKind::Unit)[6], 150);
    // 14 heads for the 14 widths above; the two lists are matched by position only.
    EXPECT_EQ(Sc2Kms::FzHeads().size(), 14);
    EXPECT_EQ(Sc2Kms::KmHeads().size(), 8);
}

TEST(Sc2KmsLayout, TheItemPartFollowsAnAccountWithItemsOnly) {
    EXPECT_TRUE(Sc2Kms::ItemsFollowAccount(Sc2Kms::KmUse::All, QStringLiteral("户头")));
    EXPECT_TRUE(Sc2Kms::ItemsFollowAccount(Sc2Kms::KmUse::WithItems, QStringLiteral("项目")));
    // A blank attribute counts as none, since it is trimmed before the test.
    EXPECT_FALSE(Sc2Kms::ItemsFollowAccount(Sc2Kms::KmUse::All, QStringLiteral(" ")));
    // The use filter overrules the attribute: even 户头 brings up no items while the list is limited
    // to accounts without them.
    EXPECT_FALSE(Sc2Kms::ItemsFollowAccount(Sc2Kms::KmUse::WithoutItems, QStringLiteral("户头")));
    EXPECT_EQ(Sc2Kms::SetCaption(QStringLiteral("测试账套"), 2023, 4),
              QStringLiteral("测试账套( 启用年月：2023年4月)"));
    EXPECT_EQ(Sc2Kms::ChooserCaption(3), QStringLiteral("选择账套( 共 3 个)"));
}

}  // namespace
