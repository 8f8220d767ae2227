/*
 * Checks the rules behind the input for a new account set: how accounting systems are listed and
 * found again from the chosen line, which names and memo texts result, and which input is refused.
 * The tests set up no data folder, since the systems, the stored set names and the current year
 * are passed in. A chosen line of text carries the system's number at its start, and that number
 * leads back to the system's row. The input checks report through messages, which a
 * MessageRecorder collects, and return the field at fault, from which the page to show is derived.
 */
#include "accountsets/sets/ZtAddCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"

namespace {

// Rows stand in the order of their third value (0001 to 9991), not of their numbers, so the tests
// can tell a kept order from a sorted one. System 51 comes before system 1 on purpose: a lookup
// that matched part of a number would find 51 when asked for 1.
std::vector<ZdTemplate> Systems() {
    return {
        {51, QStringLiteral("小企业会计准则(小规模纳税人)"), QStringLiteral("0001"), "433333", "",
         ""},
        {1, QStringLiteral("企业会计准则(小规模纳税人)"), QStringLiteral("0003"), "433333", "", ""},
        {24, QStringLiteral("行政单位（2014年起启用）"), QStringLiteral("0005"), "42222222", "",
         ""},
        {3, QStringLiteral("小企业会计制度(小规模纳税人)"), QStringLiteral("9991"), "433333", "",
         ""},
    };
}

TEST(ZdList, ListsSystemsAfterTheNoChoiceEntryAndHidesDiscontinuedOnes) {
    // With false the list leaves out system 3; with true it has all four systems plus the
    // no-choice entry, five lines, and system 3 comes last as in the input.
    const QStringList shown = BuildZdList(Systems(), false);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("     ( 不选择 )"),
                                  QStringLiteral("51    小企业会计准则(小规模纳税人)"),
                                  QStringLiteral("1    企业会计准则(小规模纳税人)"),
                                  QStringLiteral("24    行政单位（2014年起启用）")}));
    const QStringList all = BuildZdList(Systems(), true);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.last(), QStringLiteral("3    小企业会计制度(小规模纳税人)"));
}

TEST(ZdList, SystemNumberIsTheTrimmedFirstFiveCharacters) {
    // The no-choice entry starts with blanks, so its first five characters trim to nothing. For "1
    // 企业会计准则" they are the digit and four spaces, which leaves "1".
    EXPECT_EQ(ZdNumberOfEntry(ZdNoneEntry), QString());
    EXPECT_EQ(ZdNumberOfEntry(QStringLiteral("51    小企业会计准则")), QStringLiteral("51"));
    EXPECT_EQ(ZdNumberOfEntry(QStringLiteral("1    企业会计准则")), QStringLiteral("1"));
    EXPECT_EQ(ZdNumberOfEntry(QStringLiteral("24    行政单位")), QStringLiteral("24"));
}

TEST(ZdList, ChosenEntryFindsItsSystemRow) {
    const std::vector<ZdTemplate> systems = Systems();
    // Expected results are given as system numbers, with 0 for a null result, so found and
    // not-found cases share one comparison. The last case has a valid name behind five blanks and
    // must still find nothing.
    const struct {
        const char* label;
        QString entry;
        int zdbh;  // 0: no system
    } cases[] = {
        {"no-choice entry", ZdNoneEntry, 0},
        {"nothing chosen", QString(), 0},
        {"first system", QStringLiteral("51    小企业会计准则(小规模纳税人)"), 51},
        {"number 1 is not the 1 of 51", QStringLiteral("1    企业会计准则(小规模纳税人)"), 1},
        {"discontinued system", QStringLiteral("3    小企业会计制度(小规模纳税人)"), 3},
        {"number that no row has", QStringLiteral("99    其他"), 0},
        {"name alone decides nothing", QStringLiteral("     小企业会计准则(小规模纳税人)"), 0},
    };
    for (const auto& c : cases) {
        const ZdTemplate* found = FindZdTemplate(systems, c.entry);
        EXPECT_EQ(found ? found->zdbh : 0, c.zdbh) << c.label;
        if (found != nullptr) {
            // The caller gets a pointer into the vector it passed in, so the result is valid only
            // as long as that vector lives and is not reallocated.
            EXPECT_GE(found, systems.data()) << c.label;  // a row of the list, not a copy
            EXPECT_LT(found, systems.data() + systems.size()) << c.label;
        }
    }
}

TEST(ZtNames, FilesAndOriginOfANewSet) {
    EXPECT_EQ(ZtDbFileName(7), QStringLiteral("cw7.mdb"));
    EXPECT_EQ(ZtReportBookName(12), QStringLiteral("报表定义_帐套12.xlsx"));
    // The blanks before the no-choice text are gone in the result, while the next case keeps the
    // double space inside the name: only the outer spaces are trimmed.
    EXPECT_EQ(ZtOriginText(ZdNoneEntry), QStringLiteral("ZD=( 不选择 )"));
    EXPECT_EQ(ZtOriginText(QStringLiteral("52    小企业会计准则(一  般纳税人)")),
              QStringLiteral("ZD=52    小企业会计准则(一  般纳税人)"));
}

TEST(ZtAddMemo, SystemMemoBreaksLinesAndEndsWithTheViewOnlyNote) {
    // The marker [\] in a stored memo stands for a line break, so this text gives two lines.
    const QStringList lines = ZtAddSystemMemo(QStringLiteral("第一行[\\]第二行"));
    // Two lines before the memo, its two lines, four after it and the four-line note: 12 in all.
    // The memo thus starts at index 2 and the note at 2 + 2 + 4 = 8, positions that shift with the
    // number of memo lines.
    ASSERT_EQ(lines.size(), 2 + 2 + 4 + 4);
    EXPECT_EQ(lines.at(0), QString());
    EXPECT_EQ(lines.at(2), QStringLiteral("第一行"));
    EXPECT_EQ(lines.at(3), QStringLiteral("第二行"));
    EXPECT_EQ(lines.at(8), QStringLiteral("●本处显示的会计科目仅供查看！"));
    EXPECT_EQ(lines.last(), QStringLiteral("  可在[基础设置]-[会计科目设置]中进行"));
    EXPECT_EQ(ZtAddStartMemo().size(), 15);
    // Level 3 is indented by eight spaces and level 1 by none, which shows the depth of an account
    // in a flat list.
    EXPECT_EQ(ZtPreviewName(QStringLiteral("进项税额"), 3), QStringLiteral("        进项税额"));
    EXPECT_EQ(ZtPreviewName(QStringLiteral("应交税费"), 1), QStringLiteral("应交税费"));
}

// Input that passes all the checks, so a case that changes one part of it fails for that part
// alone. The fixed current year keeps the expected range 1924 to 2124 independent of the clock.
ZtAddInput GoodInput() {
    ZtAddInput input;
    input.name = QStringLiteral("甲公司");
    input.beginYear = QStringLiteral("2024");
    input.beginMonth = QStringLiteral("1");
    input.dwmc = QStringLiteral("甲贸易有限公司");
    input.kjgs = QStringLiteral("433333");
    input.zdEntry = QStringLiteral("51    小企业会计准则(小规模纳税人)");
    input.zdChosen = true;
    input.currentYear = 2024;
    return input;
}

// One variation of the good input with the expected field, page and messages. An empty message
// list means that nothing may be reported.
struct CheckCase {
    const char* label;
    std::function<void(ZtAddInput&)> change;
    ZtAddField field;
    int page;
    QStringList messages;
};

TEST(CheckZtAddInput, StopsAtTheFirstFailureWithItsMessageAndPage) {
    // The blanks around the first name and the capitals of the second matter: the comparison
    // ignores outer spaces but not letter case, so "乙公司" is a duplicate and "abc" is not.
    const QStringList stored = {QStringLiteral(" 乙公司 "), QStringLiteral("ABC")};
    // Lengths count a Chinese character as two bytes: ten of them and one Latin letter make 21,
    // too long for a name, while a single one already passes. For the company, three characters (6
    // bytes) are too short and four (8 bytes) are enough.
    const CheckCase cases[] = {
        {"sound input", [](ZtAddInput&) {}, ZtAddField::None, 0, {}},
        {"one Latin letter is too short",
         [](ZtAddInput& in) { in.name = "A"; },
         ZtAddField::Name,
         0,
         {QStringLiteral("账套名称太短,请检查!")}},
        {"one Chinese character passes",
         [](ZtAddInput& in) { in.name = QStringLiteral("甲"); },
         ZtAddField::None,
         0,
         {}},
        {"21 bytes is too long",
         [](ZtAddInput& in) { in.name = QStringLiteral("一二三四五六七八九十a"); },
         ZtAddField::Name,
         0,
         {QStringLiteral("账套名称太长,请检查!")}},
        {"stored name apart from spaces",
         [](ZtAddInput& in) { in.name = QStringLiteral("乙公司"); },
         ZtAddField::Name,
         0,
         {QStringLiteral("系统中已存在同名账套！\n\n请另起一个账套名称。")}},
        {"other letter case passes the check",
         [](ZtAddInput& in) { in.name = "abc"; },
         ZtAddField::None,
         0,
         {}},
        {"start year not a number",
         [](ZtAddInput& in) { in.beginYear = ""; },
         ZtAddField::BeginYear,
         0,
         {QStringLiteral("启用年为非法数值,请检查!")}},
        {"start year out of range",
         [](ZtAddInput& in) { in.beginYear = "1900"; },
         ZtAddField::BeginYear,
         0,
         {QStringLiteral("[启用年]越界，应在：[1924]与[2124]之间！")}},
        {"start month 13",
         [](ZtAddInput& in) { in.beginMonth = "13"; },
         ZtAddField::BeginMonth,
         0,
         {QStringLiteral("[启用月]越界，应在：[1]与[12]之间！")}},
        {"company of 3 Chinese characters",
         [](ZtAddInput& in) { in.dwmc = QStringLiteral("甲公司"); },
         ZtAddField::Company,
         1,
         {QStringLiteral("单位名称太短,请检查!")}},
        {"company of 4 Chinese characters passes",
         [](ZtAddInput& in) { in.dwmc = QStringLiteral("甲乙公司"); },
         ZtAddField::None,
         0,
         {}},
        {"no system chosen",
         [](ZtAddInput& in) { in.zdChosen = false; },
         ZtAddField::System,
         2,
         {QStringLiteral("请选择一个会计科目体系！")}},
        {"no-choice entry counts as a choice",
         [](ZtAddInput& in) {
             // zdChosen stays true here, and it decides whether a choice was made, not the entry's
             // text. Without a system the rule comes from the input, hence one of its own.
             in.zdEntry = ZdNoneEntry;
             in.kjgs = "4333";
         },
         ZtAddField::None,
         0,
         {}},
        {"typed rule checked again at the end",
         [](ZtAddInput& in) {
             // Nine digits exceed the length limit of 8 and their sum, 45, exceeds 20. Both
             // messages are expected, so within the rule check the first failure does not hide the
             // second.
             in.zdEntry = ZdNoneEntry;
             in.kjgs = "123456789";
         },
         ZtAddField::Rule,
         2,
         {QStringLiteral("编码长度应为 2 至 8 位！"),
          QStringLiteral("编码中各位总和不能超过 20 ！")}},
    };
    for (const CheckCase& c : cases) {
        ZtAddInput input = GoodInput();
        c.change(input);
        // Created anew for each case, so messages of an earlier case can't leak into this one.
        // Comparing the whole list also catches a surplus message.
        MessageRecorder recorder;
        const ZtAddField field = CheckZtAddInput(input, stored, true);
        EXPECT_EQ(field, c.field) << c.label;
        // ZtAddField::None maps to page 0 as well, so the page alone does not tell success from an
        // error on the first page.
        EXPECT_EQ(ZtAddPageOf(field), c.page) << c.label;
        EXPECT_EQ(recorder.Texts(), c.messages) << c.label;
    }
}

// Tests both edges of the range and the first year beyond each: for 2024 the years 1924 and 2124
// pass, 1923 and 2125 do not.
TEST(CheckZtBeginYear, CurrentYearPlusOrMinusAHundred) {
    const struct {
        const char* text;
        QString message;  // empty: passes
    } cases[] = {
        {"1924", QString()},
        {"2124", QString()},
        {"1923", QStringLiteral("[启用年]越界，应在：[1924]与[2124]之间！")},
        {"2125", QStringLiteral("[启用年]越界，应在：[1924]与[2124]之间！")},
        {"", QStringLiteral("启用年为非法数值,请检查!")},
    };
    for (const auto& c : cases) {
        MessageRecorder recorder;
        // An empty expected message doubles as the expected return value true, so the result and
        // the report can't disagree.
        EXPECT_EQ(CheckZtBeginYear(QString::fromLatin1(c.text), 2024), c.message.isEmpty())
            << c.text;
        EXPECT_EQ(recorder.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.text;
    }
}

TEST(CheckZtAddInput, UnreadableSetListFailsWithTheCannotCreateMessage) {
    MessageRecorder recorder;
    // The false says that the stored names could not be read. The empty list must then not count
    // as "no duplicates", so even a good name is refused, at the name field.
    EXPECT_EQ(CheckZtAddInput(GoodInput(), {}, false), ZtAddField::Name);
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("无法创建！请检查。")});
    // A name of the wrong length is reported as such: that check needs no database.
    recorder.Clear();
    // Shows the order of the checks: the length is tested before the unreadable list matters, so
    // only the length message appears.
    ZtAddInput shortName = GoodInput();
    shortName.name = QStringLiteral("A");
    EXPECT_EQ(CheckZtAddInput(shortName, {}, false), ZtAddField::Name);
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("账套名称太短,请检查!")});
}

}  // namespace
