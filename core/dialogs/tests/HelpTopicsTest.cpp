#include "core/dialogs/HelpTopics.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Columns a character takes in the help window's monospace font: a Chinese character or a
// full-width form two, ASCII one; -1 for a character whose width depends on the font.
int DisplayWidth(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) {
        return 1;
    }
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) ||
        (u >= 0xFF01 && u <= 0xFF60)) {
        return 2;
    }
    return -1;
}

// The tables drawn with characters: runs of lines whose first non-blank character is "+" or "|".
std::vector<QStringList> Tables(const QStringList& lines) {
    std::vector<QStringList> tables;
    bool inTable = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        const bool tableLine = trimmed.startsWith(u'+') || trimmed.startsWith(u'|');
        if (tableLine && !inTable) {
            tables.emplace_back();
        }
        if (tableLine) {
            tables.back() << line;
        }
        inTable = tableLine;
    }
    return tables;
}

TEST(HelpTopics, TitlesFirstLinesAndLengths) {
    const struct {
        int topic;
        const char* title;
        QStringList first;  // the first lines of the text
        int lines;          // the number of lines, without the common leading empty line
    } cases[] = {
        {0, "", {U("以下是关于【部分复制】账套的说明")}, 37},
        {2, "", {U("启用固定资产功能的步骤，分三种情况：")}, 118},
        {3,
         "关于【账套初始余额设置】的说明",
         {U("●全部输入完毕，需运行[全面检测]，如果没有提示错误才算通过。")},
         55},
        {5, "关于【凭证输入】的说明", {U("●如何查询、输入(新增)、插入、删除、修改一张凭证")}, 116},
        {8, "关于借贷余一览表预览及导出方法的说明", {U("●按照以下顺序操作：")}, 19},
        {9, "关于明细账操作、打印等方法的说明", {U("●【查询】的基本操作：")}, 36},
        {47, "关于２类科目交叉查询表的说明", {QString(), U("●操作顺序：")}, 60},
        {52, "关于导出的四种模式的区别的说明", {QString(), U("一、说明")}, 86},
        {201, "", {U("●会计科目的属性的设置例子：")}, 62},
        {203, "关于用公式定义凭证的说明", {QString(), U("●假设：5001　表示：主营业务收入")}, 44},
        {411, "", {QString(), U("●报表不平、不对的修正方法：")}, 29},
        {505,
         "关于汇总统计的说明",
         {QString(), U("●可以勾选一个或多个项目进行汇总统计，比如：")},
         48},
    };
    QList<int> topics;
    for (const auto& c : cases) {
        topics << c.topic;
        const HelpText text = HelpTopicText(c.topic);
        EXPECT_EQ(text.title, U(c.title)) << c.topic;
        EXPECT_EQ(text.lines.mid(0, c.first.size()), c.first) << c.topic;
        // About the length the windows were laid out for; topic 0 exactly.
        if (c.topic == 0) {
            EXPECT_EQ(text.lines.size(), c.lines);
        } else {
            EXPECT_LE(std::abs(static_cast<int>(text.lines.size()) - c.lines), c.lines / 10 + 1)
                << c.topic << ": " << text.lines.size() << " lines";
        }
        const QStringList shown = HelpShownLines(c.topic);
        EXPECT_EQ(shown.front(), QString()) << c.topic;
        EXPECT_EQ(shown.size(), text.lines.size() + 1) << c.topic;
    }
    EXPECT_EQ(HelpTopicNumbers(), topics);
}

TEST(HelpTopics, UnknownTopicIsOneEmptyLine) {
    for (const int topic : {1, 4, 999, -1}) {
        const HelpText text = HelpTopicText(topic);
        EXPECT_TRUE(text.title.isEmpty()) << topic;
        EXPECT_TRUE(text.lines.isEmpty()) << topic;
        EXPECT_EQ(HelpShownLines(topic), QStringList{QString()}) << topic;
    }
}

// Every line of a table drawn with characters has the same display width (a Chinese character
// counting two), and holds no character whose width depends on the font.
TEST(HelpTopics, CharacterTablesLineUp) {
    int tableCount = 0;
    for (const int topic : HelpTopicNumbers()) {
        for (const QStringList& table : Tables(HelpTopicText(topic).lines)) {
            ++tableCount;
            int expected = -1;
            for (const QString& line : table) {
                int width = 0;
                for (const QChar c : line) {
                    const int w = DisplayWidth(c);
                    ASSERT_GT(w, 0) << "topic " << topic << ": " << line.toStdString();
                    width += w;
                }
                if (expected < 0) {
                    expected = width;
                }
                EXPECT_EQ(width, expected) << "topic " << topic << ": " << line.toStdString();
            }
        }
    }
    EXPECT_GE(tableCount, 5);
}

}  // namespace
