#include "core/app/LauncherCore.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MyPubStatus.h"

namespace {

std::vector<QPoint> Points(std::initializer_list<std::pair<int, int>> xy) {
    std::vector<QPoint> points;
    for (const auto& [x, y] : xy) {
        points.emplace_back(x, y);
    }
    return points;
}

TEST(LauncherCoreTest, IconPositionsOfTheCategories) {
    const struct {
        int category;
        std::vector<QPoint> expected;
    } cases[] = {
        {4, Points({{260, 133},
                    {425, 133},
                    {590, 133},
                    {755, 133},
                    {260, 253},
                    {425, 253},
                    {590, 253},
                    {755, 253},
                    {260, 373},
                    {425, 373},
                    {590, 373},
                    {755, 373}})},
        {3, Points({{270, 228}, {500, 228}, {730, 228}})},
        {2, Points({{270, 153}, {592, 153}, {270, 308}, {592, 308}})},
        {6, Points({{270, 133},
                    {485, 133},
                    {700, 133},
                    {270, 253},
                    {485, 253},
                    {700, 253},
                    {270, 373},
                    {485, 373}})},
    };
    for (const auto& c : cases) {
        const LauncherCategory* category = FindLauncherCategory(c.category);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(LayoutCategory(*category), c.expected) << c.category;
    }
}

TEST(LauncherCoreTest, ArrowsOfCategoriesTwoAndThree) {
    const auto cat3 = PlaceArrows(3, LayoutCategory(*FindLauncherCategory(3)));
    ASSERT_EQ(cat3.size(), 3u);
    EXPECT_EQ(cat3[0].topLeft, QPoint(375, 248));
    EXPECT_EQ(cat3[1].topLeft, QPoint(605, 228));
    EXPECT_EQ(cat3[2].topLeft, QPoint(605, 263));
    EXPECT_EQ(cat3[0].picture, 0);
    EXPECT_EQ(cat3[1].picture, 0);
    EXPECT_EQ(cat3[2].picture, 1);  // the left-pointing arrow back from 期末处理 to 凭证检查

    const auto cat2 = PlaceArrows(2, LayoutCategory(*FindLauncherCategory(2)));
    ASSERT_EQ(cat2.size(), 3u);
    EXPECT_EQ(cat2[0].topLeft, QPoint(430, 173));
    EXPECT_EQ(cat2[1].topLeft, QPoint(712, 173));
    EXPECT_EQ(cat2[2].topLeft, QPoint(430, 328));
    for (const auto& arrow : cat2) {
        EXPECT_EQ(arrow.picture, 0);
    }
    for (int other : {1, 4, 5, 6}) {
        EXPECT_TRUE(PlaceArrows(other, LayoutCategory(*FindLauncherCategory(other))).empty())
            << other;
    }
}

TEST(LauncherCoreTest, CommandTableAgreesWithCategoriesAndRights) {
    const auto& commands = LauncherCommands();
    EXPECT_EQ(commands.size(), 38u);
    std::map<int, int> perCategory;
    std::set<QString> classes;
    int chooserTests = 0;
    for (const LauncherCommand& c : commands) {
        const LauncherCategory* category = FindLauncherCategory(c.category);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(c.catCode, category->rightCode) << c.caption.toStdString();
        ++perCategory[c.category];
        EXPECT_EQ(perCategory[c.category], c.icon)
            << c.caption.toStdString();  // icons numbered in order
        classes.insert(c.windowClass);
        chooserTests += c.chooserTest ? 1 : 0;
        if (c.cmdCode != 0) {
            EXPECT_GT(QxPosition(c.cmdCode), 0) << c.caption.toStdString();
            EXPECT_GT(QxPosition(c.cmdCode), QxPosition(c.catCode)) << c.caption.toStdString();
        }
        EXPECT_FALSE(c.description.isEmpty()) << c.caption.toStdString();
    }
    for (const LauncherCategory& category : LauncherCategories()) {
        EXPECT_EQ(perCategory[category.number], category.count) << category.number;
    }
    EXPECT_EQ(classes.size(), 38u);
    EXPECT_EQ(chooserTests, 25);
    // 动态丁字账 has no entry of its own in the rights table: only its category's right applies.
    EXPECT_EQ(FindLauncherCommand(5, 4)->cmdCode, 0);
    EXPECT_EQ(FindLauncherCommand(5, 5)->cmdCode, 94);
    EXPECT_EQ(FindLauncherCommand(4, 5)->windowClass, QStringLiteral("TfrmScZz2"));
    // Only the general ledger writes a title into its window.
    for (const LauncherCommand& c : commands) {
        EXPECT_EQ(c.title, c.category == 4 && c.icon == 5 ? QStringLiteral("总分类账") : QString())
            << c.caption.toStdString();
    }
    EXPECT_EQ(FindLauncherCommand(4, 13), nullptr);
    EXPECT_EQ(FindLauncherCommand(0, 1), nullptr);
}

TEST(LauncherCoreTest, DescriptionLengthsDecideTheScrollBar) {
    // Lines in the description box, blank separators included.
    const std::map<std::pair<int, int>, int> expected = {
        {{1, 1}, 9}, {{1, 2}, 3}, {{1, 3}, 3}, {{1, 4}, 3},  {{1, 5}, 3},  {{2, 1}, 21},
        {{2, 2}, 9}, {{2, 3}, 3}, {{2, 4}, 9}, {{3, 1}, 11}, {{3, 2}, 7},  {{3, 3}, 7},
        {{4, 1}, 3}, {{4, 2}, 3}, {{4, 3}, 5}, {{4, 4}, 5},  {{4, 5}, 5},  {{4, 6}, 5},
        {{4, 7}, 5}, {{4, 8}, 5}, {{4, 9}, 5}, {{4, 10}, 5}, {{4, 11}, 5}, {{4, 12}, 5},
        {{5, 1}, 7}, {{5, 2}, 7}, {{5, 3}, 7}, {{5, 4}, 7},  {{5, 5}, 5},  {{5, 6}, 6},
        {{6, 1}, 3}, {{6, 2}, 5}, {{6, 3}, 5}, {{6, 4}, 3},  {{6, 5}, 6},  {{6, 6}, 3},
        {{6, 7}, 3}, {{6, 8}, 5},
    };
    for (const auto& [key, lines] : expected) {
        const LauncherCommand* c = FindLauncherCommand(key.first, key.second);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->description.size(), lines) << c->caption.toStdString();
        EXPECT_TRUE(c->description.first().startsWith(u'●')) << c->caption.toStdString();
    }
    EXPECT_EQ(FindLauncherCategory(1)->description.size(), 4);  // ends with one more empty line
    EXPECT_EQ(
        FindLauncherCommand(4, 5)->description.at(2),
        QStringLiteral(
            "●按照格式将各账套内的所有凭证、账簿、报表导出到 Excel，请参见[其他功能]-[导出全套凭证账簿报表]。"));
}

TEST(LauncherCoreTest, BlankLinesStandBetweenPoints) {
    EXPECT_EQ(WithBlankLines({}), QStringList());
    EXPECT_EQ(WithBlankLines({QStringLiteral("a")}), QStringList{QStringLiteral("a")});
    EXPECT_EQ(WithBlankLines({QStringLiteral("a"), QStringLiteral("b")}),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

}  // namespace
