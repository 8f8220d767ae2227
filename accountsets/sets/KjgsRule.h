#pragma once
// The account-code rule of an account set (kjgs of its ztGL row, "会计格式"): one digit per level,
// digit i being the number of code digits that level i adds, so that under "4333" 1002 is a
// first-level account, 1002001 its child and a 10-digit code beginning with 1002001 a grandchild.
// This unit parses a rule, tells the level and the parent of a full account code (dm of kjkmGL),
// checks a code against the rule and checks a rule typed by the operator.  Pure functions: no
// database, no messages shown.

#include <array>

#include <QString>
#include <QStringList>

// Levels a rule can have, and the longest sum of its digits.
inline constexpr int KjgsMaxLevels = 8;
inline constexpr int KjgsMaxTotalLen = 20;

// A parsed rule.  Entries 1..8 are used; entry 0 and the entries beyond the rule stay 0.
struct KjgsRule {
    QString text;                                   // the rule as given
    std::array<int, KjgsMaxLevels + 1> levelLen{};  // KjgsLevelLen: digits added by level i
    std::array<int, KjgsMaxLevels + 1> cumLen{};    // KjgsCumLen: code length of level i
    int totalLen = 0;                               // KjgsTotalLen: the longest allowed code
    int levels = 0;                                 // number of levels the rule defines
};

// Parses the first 8 characters of `kjgs`, one level per character; a character that is not a
// digit adds nothing (a checked rule never holds one).
KjgsRule ParseKjgs(const QString& kjgs);

// Level of `code`: the level L from 2 up whose cumulative length equals the code's length, and 1
// for every other length (so a code the rule cannot hold also answers 1).
int GetKjdmLevelByRule(const KjgsRule& rule, const QString& code);

// Mode 2: the first-level ancestor, the code cut to the first-level length.  Any other mode: the
// parent, the code cut to the length of the level above; a first-level code is its own parent.
QString GetUpperKjdm(const KjgsRule& rule, const QString& code, int mode);

// True when the code's length is one of the rule's cumulative lengths; otherwise false with the
// message the account editor shows: "代码 [<code>] 太长！" for a code longer than the longest
// allowed, else "代码 [<code>] 不符合编码规则！".
bool CheckKjdmByRule(const KjgsRule& rule, const QString& code, QString* message);

// The faults of a rule typed by the operator, in the order they are reported (empty when the rule
// is sound): "编码规则中不能包含 0" (a digit 0), "编码长度应为 2 至 8 位！" (fewer than 2 or more
// than 8 characters), "编码中各位总和不能超过 20 ！" (digit sum above 20).  Every check runs, so a
// rule can have several faults.  The caller trims the text first.
QStringList KjgsRuleFaults(const QString& kjgs);
