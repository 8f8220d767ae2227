/*
 * Checks how a digit string such as 4333 is read as the lengths of account-code levels, and how
 * codes are measured against it. ParseKjgs turns the string into level and cumulative lengths, and
 * the level, parent and code checks all work from that parsed rule. KjgsRuleFaults takes the raw
 * string instead and lists what is wrong with it. The messages are compared in full, so a change
 * of wording fails here.
 */
#include "accountsets/sets/KjgsRule.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

const QString kZeroFault = QStringLiteral("编码规则中不能包含 0");
const QString kLengthFault = QStringLiteral("编码长度应为 2 至 8 位！");
const QString kSumFault = QStringLiteral("编码中各位总和不能超过 20 ！");

TEST(ParseKjgs, FillsLevelAndCumulativeLengths) {
    // The digits add up to 4, 7, 10 and 13. The arrays are indexed from 1, and entries past the
    // last level are 0.
    const KjgsRule rule = ParseKjgs(QStringLiteral("4333"));
    EXPECT_EQ(rule.levels, 4);
    EXPECT_EQ(rule.totalLen, 13);
    EXPECT_EQ(rule.levelLen[1], 4);
    EXPECT_EQ(rule.levelLen[4], 3);
    EXPECT_EQ(rule.levelLen[5], 0);
    EXPECT_EQ(rule.cumLen[1], 4);
    EXPECT_EQ(rule.cumLen[2], 7);
    EXPECT_EQ(rule.cumLen[4], 13);
    EXPECT_EQ(rule.cumLen[5], 0);

    const KjgsRule eight = ParseKjgs(QStringLiteral("42222222"));
    EXPECT_EQ(eight.levels, 8);
    EXPECT_EQ(eight.cumLen[8], 18);
    EXPECT_EQ(eight.totalLen, 18);
}

// A code has a level only if its length equals a cumulative length, for 4333 that is 4, 7, 10 or
// 13. Any other length counts as level 1 and its own parent, yet mode 2 still cuts it to the first
// level: 100200 gives 1002.
struct LevelCase {
    const char* label;
    const char* rule;
    const char* code;
    int level;
    const char* parent;      // GetUpperKjdm mode 1
    const char* firstLevel;  // GetUpperKjdm mode 2
    bool fits;
    const char* message;  // CheckKjdmByRule
};

TEST(KjdmByRule, LevelParentAndCodeCheck) {
    const LevelCase cases[] = {
        {"first level", "4333", "1002", 1, "1002", "1002", true, ""},
        {"7 digits is level 2", "4333", "1002001", 2, "1002", "1002", true, ""},
        {"10 digits is level 3", "4333", "1002001002", 3, "1002001", "1002", true, ""},
        {"13 digits is level 4", "4333", "1002001002003", 4, "1002001002", "1002", true, ""},
        {"6 digits has no level", "4333", "100200", 1, "100200", "1002", false,
         "代码 [100200] 不符合编码规则！"},
        {"9 digits has no level", "4333", "100200100", 1, "100200100", "1002", false,
         "代码 [100200100] 不符合编码规则！"},
        {"longer than the rule", "4333", "10020010020030", 1, "10020010020030", "1002", false,
         "代码 [10020010020030] 太长！"},
        {"8 levels, longest code", "42222222", "100201020304050607", 8, "1002010203040506", "1002",
         true, ""},
        {"template rule, level 6", "433333", "1002001002003004005", 6, "1002001002003004", "1002",
         true, ""},
        {"3-digit first level", "32222222", "101", 1, "101", "101", true, ""},
        {"3-digit rule, level 2", "32222222", "10101", 2, "101", "101", true, ""},
    };
    for (const LevelCase& c : cases) {
        const KjgsRule rule = ParseKjgs(QString::fromUtf8(c.rule));
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(GetKjdmLevelByRule(rule, code), c.level) << c.label;
        EXPECT_EQ(GetUpperKjdm(rule, code, 1), QString::fromUtf8(c.parent)) << c.label;
        EXPECT_EQ(GetUpperKjdm(rule, code, 2), QString::fromUtf8(c.firstLevel)) << c.label;
        // The old text must be replaced even when the code fits, so an empty message is a reliable
        // sign of success.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(CheckKjdmByRule(rule, code, &message), c.fits) << c.label;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.label;
    }
}

TEST(KjdmByRule, EverySubtreeCodeHasTheSameFirstLevel) {
    const KjgsRule rule = ParseKjgs(QStringLiteral("4333"));
    for (const char* code : {"2221", "2221001", "2221001007", "2221001007001"}) {
        EXPECT_EQ(GetUpperKjdm(rule, QString::fromLatin1(code), 2), QStringLiteral("2221"));
        // Mode 0 behaves like mode 1 and gives the direct parent.
        EXPECT_EQ(GetUpperKjdm(rule, QString::fromLatin1(code), 0),
                  GetUpperKjdm(rule, QString::fromLatin1(code), 1));
    }
}

struct RuleCase {
    const char* label;
    const char* rule;
    QStringList faults;
};

// The three checks are independent and always report in the order zero, length, sum. For example,
// 99200 adds up to exactly 20 and is faulted only for its zeros, while 123456789 has nine digits
// with a sum of 45 and gets two faults.
TEST(KjgsRuleFaults, ReportsEveryFaultInOrder) {
    const RuleCase cases[] = {
        {"sound rule", "4333", {}},
        {"eight levels", "32222222", {}},
        {"eight levels summing to 18", "42222222", {}},
        {"two levels", "99", {}},
        {"sum exactly 20", "99200", {kZeroFault}},
        {"zero only", "4033", {kZeroFault}},
        {"too long and too large", "123456789", {kLengthFault, kSumFault}},
        {"too large", "99999", {kSumFault}},
        {"one digit", "4", {kLengthFault}},
        {"empty", "", {kLengthFault}},
        {"zero, too long, too large", "999999990", {kZeroFault, kLengthFault, kSumFault}},
        {"sum 20 accepted", "992", {}},
        {"sum 21 refused", "993", {kSumFault}},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(KjgsRuleFaults(QString::fromUtf8(c.rule)), c.faults) << c.label;
    }
}

}  // namespace
