/*
 * Turns a rule string into per-level and cumulative code lengths, then answers questions about
 * account codes by comparing lengths alone; the characters of a code are never examined. ParseKjgs
 * has to come first, as the level, parent and check functions read its cumLen table, while
 * KjgsRuleFaults works on the raw text.
 */
#include "accountsets/sets/KjgsRule.h"

namespace {

int DigitValue(QChar ch) {
    return (ch >= u'0' && ch <= u'9') ? ch.unicode() - u'0' : 0;
}

}  // namespace

KjgsRule ParseKjgs(const QString& kjgs) {
    KjgsRule rule;
    rule.text = kjgs;
    const int n = std::min<int>(static_cast<int>(kjgs.size()), KjgsMaxLevels);
    for (int i = 1; i <= n; ++i) {
        const int len = DigitValue(kjgs.at(i - 1));
        rule.levelLen[i] = len;
        rule.totalLen += len;
        // "4333" gives cumLen 4, 7, 10, 13 from index 1, so totalLen and the last level's entry
        // are both 13.
        rule.cumLen[i] = rule.totalLen;
    }
    rule.levels = n;
    return rule;
}

int GetKjdmLevelByRule(const KjgsRule& rule, const QString& code) {
    const int length = static_cast<int>(code.size());
    // Level 1 is also the answer for misfits: under "4333" an 8-character code gives 1, and
    // GetUpperKjdm outside mode 2 then returns it whole.
    for (int level = 2; level <= rule.levels; ++level) {
        if (rule.cumLen[level] == length) {
            return level;
        }
    }
    return 1;
}

QString GetUpperKjdm(const KjgsRule& rule, const QString& code, int mode) {
    if (mode == 2) {
        return code.left(rule.cumLen[1]);
    }
    const int level = GetKjdmLevelByRule(rule, code);
    if (level <= 1) {
        return code;
    }
    return code.left(rule.cumLen[level - 1]);
}

bool CheckKjdmByRule(const KjgsRule& rule, const QString& code, QString* message) {
    const int length = static_cast<int>(code.size());
    QString fault;
    if (length > rule.totalLen) {
        fault = QStringLiteral("代码 [") + code + QStringLiteral("] 太长！");
    } else {
        bool fits = false;
        for (int level = 1; level <= rule.levels && !fits; ++level) {
            // The length test keeps an empty code from matching a level whose cumulative length is
            // 0, as with a leading 0 digit.
            fits = rule.cumLen[level] == length && length > 0;
        }
        if (!fits) {
            fault = QStringLiteral("代码 [") + code + QStringLiteral("] 不符合编码规则！");
        }
    }
    if (message) {
        *message = fault;
    }
    return fault.isEmpty();
}

QStringList KjgsRuleFaults(const QString& kjgs) {
    QStringList faults;
    if (kjgs.contains(u'0')) {
        faults << QStringLiteral("编码规则中不能包含 0");
    }
    if (kjgs.size() < 2 || kjgs.size() > KjgsMaxLevels) {
        faults << QStringLiteral("编码长度应为 2 至 8 位！");
    }
    int sum = 0;
    for (QChar ch : kjgs) {
        sum += DigitValue(ch);
    }
    if (sum > KjgsMaxTotalLen) {
        faults << QStringLiteral("编码中各位总和不能超过 20 ！");
    }
    return faults;
}
