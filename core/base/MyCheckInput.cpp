/*
 * Validates edit-box input at two moments, using the same character tests for both. The Check
 * functions judge a whole text: CheckStrInput and CheckNumInput test its form, then hand over to
 * CheckStrLenRange and CheckNumRange, and the first failure returns through Fail, so at most one
 * message appears per call. The Filter functions judge a single keystroke before it enters the
 * field and blank `key` to refuse it. Nothing is remembered between calls.
 */
#include "core/base/MyCheckInput.h"

#include <algorithm>
#include <optional>

#include "core/base/MessageService.h"
#include "core/text/GbkText.h"
#include "core/text/NumberText.h"

namespace {

constexpr char16_t kEscape = 27;
constexpr char16_t kBackspace = 8;

// Shows `message` unless the caption silences the check; always false.
bool Fail(const QString& caption, const QString& message) {
    if (caption != kSilentCaption) {
        ShowInformation(message);
    }
    return false;
}

// Compares with the ASCII range on purpose: QChar::isDigit would also accept digits of other
// scripts, such as full-width ones.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool InClass(QChar c, int kind) {
    switch (kind) {
        case kCharDigitsOrLetters:
            return IsDigit(c) || IsLetter(c);
        case kCharLetters:
            return IsLetter(c);
        case kCharDigits:
            return IsDigit(c);
        default:
            return true;
    }
}

// Unsigned byte order of the GBK bytes; a proper prefix sorts first.
int CompareGbk(const QString& a, const QString& b) {
    const QByteArray x = Gbk::Encode(a);
    const QByteArray y = Gbk::Encode(b);
    // Plain char may be signed, and then GBK lead bytes, which are 0x81 and above, would sort
    // before ASCII letters instead of after them.
    const auto ux = [&](qsizetype i) { return static_cast<unsigned char>(x.at(i)); };
    const auto uy = [&](qsizetype i) { return static_cast<unsigned char>(y.at(i)); };
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (ux(i) != uy(i)) {
            return ux(i) < uy(i) ? -1 : 1;
        }
    }
    // Reached when the common length matches: "AB" against "ABC" compares two equal bytes, and the
    // shorter text gives -1.
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

QString Bracketed(const QString& caption) {
    return QStringLiteral("[") + caption + QStringLiteral("]");
}

QString BetweenMessage(const QString& caption, const QString& lo, const QString& hi) {
    return Bracketed(caption) + QStringLiteral("越界，应在：[") + lo + QStringLiteral("]与[") + hi +
           QStringLiteral("]之间！");
}

QString AboveMessage(const QString& caption, const QString& lo) {
    return Bracketed(caption) + QStringLiteral("越界，应大于：[") + lo + QStringLiteral("]！");
}

QString BelowMessage(const QString& caption, const QString& hi) {
    return Bracketed(caption) + QStringLiteral("越界，应小于：[") + hi + QStringLiteral("]！");
}

}  // namespace

QString NotANumberMessage(const QString& caption) {
    return caption + QStringLiteral("为非法数值,请检查!");
}

bool CheckStrInput(const QString& caption, const QString& text, int charKind, int minLen,
                   int maxLen, const QString& lo, const QString& hi) {
    // Limiting charKind to 1, 2 or 3 also keeps the index into kWords valid. An empty text skips
    // the class test, so minLen alone decides whether an empty field is too short.
    if ((charKind == kCharDigitsOrLetters || charKind == kCharLetters || charKind == kCharDigits) &&
        !text.isEmpty()) {
        const bool all = std::all_of(text.begin(), text.end(),
                                     [charKind](QChar c) { return InClass(c, charKind); });
        if (!all) {
            static const char* const kWords[] = {"", "只能输入字母或数字!", "只能输入字母!",
                                                 "只能输入数字!"};
            return Fail(caption, caption + QString::fromUtf8(kWords[charKind]));
        }
    }
    return CheckStrLenRange(caption, text, minLen, maxLen, lo, hi);
}

bool CheckStrLenRange(const QString& caption, const QString& text, int minLen, int maxLen,
                      const QString& lo, const QString& hi) {
    const int length = Gbk::ByteLength(text);
    if (minLen != -1 && length < minLen) {
        return Fail(caption, caption + QStringLiteral("太短,请检查!"));
    }
    if (maxLen != -1 && length > maxLen) {
        return Fail(caption, caption + QStringLiteral("太长,请检查!"));
    }
    // The bound "-1" means no bound, so that string cannot serve as a real limit.
    const bool hasLo = lo != kSilentCaption;
    const bool hasHi = hi != kSilentCaption;
    // With both bounds set, either violation gives the message naming both. The two tests below
    // can therefore fail only when a single bound is set.
    if (hasLo && hasHi && (CompareGbk(text, lo) < 0 || CompareGbk(text, hi) > 0)) {
        return Fail(caption, BetweenMessage(caption, lo, hi));
    }
    if (hasLo && CompareGbk(text, lo) < 0) {
        return Fail(caption, AboveMessage(caption, lo));
    }
    if (hasHi && CompareGbk(text, hi) > 0) {
        return Fail(caption, BelowMessage(caption, hi));
    }
    return true;
}

bool CheckNumInput(const QString& caption, const QString& text, int numKind, int decimals,
                   double lo, double hi) {
    // Parsing comes first because the character tests below look at no order or count: "5-"
    // consists of allowed integer characters. They also hold for an empty text, so TextToFloat
    // alone decides that case.
    if (!TextToFloat(text)) {
        return Fail(caption, NotANumberMessage(caption));
    }
    if (numKind == kNumPositiveInteger &&
        !std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigit(c); })) {
        return Fail(caption, caption + QStringLiteral("只能是正整数!"));
    }
    if (numKind == kNumInteger &&
        !std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigit(c) || IsSign(c); })) {
        return Fail(caption, caption + QStringLiteral("只能是整数!"));
    }
    // For "3.145" the point is at 1 and the size is 5, so 5 - 1 - 1 = 3 places, which fails a
    // limit of 2. A text without a point skips the test.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (decimals > 0 && point >= 0 && text.size() - point - 1 > decimals) {
        return Fail(caption, caption + QStringLiteral("小数个数不能超过[") +
                                 QString::number(decimals) + QStringLiteral("]位！"));
    }
    return CheckNumRange(caption, text, lo, hi);
}

bool CheckNumRange(const QString& caption, const QString& text, double lo, double hi) {
    // Parsed here again because this check can also be called directly, without CheckNumInput
    // before it.
    const std::optional<double> value = TextToFloat(text);
    if (!value) {
        return Fail(caption, NotANumberMessage(caption));
    }
    // -1.0 marks an absent bound, so a range cannot start or end at exactly -1; a limit of -2 or
    // -0.5 works as usual.
    const bool hasLo = lo != -1.0;
    const bool hasHi = hi != -1.0;
    if (hasLo && hasHi && (*value < lo || *value > hi)) {
        return Fail(caption, BetweenMessage(caption, FloatToText(lo), FloatToText(hi)));
    }
    if (hasLo && *value < lo) {
        return Fail(caption, AboveMessage(caption, FloatToText(lo)));
    }
    if (hasHi && *value > hi) {
        return Fail(caption, BelowMessage(caption, FloatToText(hi)));
    }
    return true;
}

void FilterKeyByKind(const QString& /*text*/, int /*selStart*/, int /*selLength*/, QChar& key,
                     int kind) {
    // Both are control characters that belong to no class, so without this early return the class
    // test would refuse them.
    if (key == QChar(kEscape) || key == QChar(kBackspace)) {
        return;
    }
    if (kind != kCharDigitsOrLetters && kind != kCharLetters && kind != kCharDigits) {
        return;
    }
    if (!InClass(key, kind)) {
        key = QChar();
    }
}

// The rules run in sequence on the same `key`: kind first, then sign, point and number of places.
// A key blanked by one rule matches none of the later ones.
void FilterNumKey(const QString& text, int selStart, int selLength, QChar& key, int kind,
                  int maxDecimals) {
    if (key == QChar(kEscape) || key == QChar(kBackspace)) {
        return;
    }
    const QChar point = QLatin1Char('.');
    switch (kind) {
        case kNumPositiveInteger:
            if (!IsDigit(key)) {
                key = QChar();
            }
            break;
        case kNumInteger:
            if (!IsDigit(key) && !IsSign(key)) {
                key = QChar();
            }
            break;
        case kNumDecimal:
            if (!IsDigit(key) && !IsSign(key) && key != point) {
                key = QChar();
            }
            break;
        // Other kinds let any character through here, yet the sign rule below still applies to
        // them.
        default:
            break;
    }
    if (IsSign(key)) {
        const bool hasSign = text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-'));
        // A caret past 0 refuses the sign even when text is selected. At 0, typing "-" into "-5"
        // is refused without a selection and accepted with one, since the typed character replaces
        // the selected text.
        if ((hasSign && selLength == 0) || selStart > 0) {
            key = QChar();
        }
    }
    if (key == point && kind == kNumDecimal) {
        if ((text.contains(point) && selLength == 0) || selStart == 0) {
            key = QChar();
        }
    }
    if (!key.isNull() && maxDecimals > 0 && selLength == 0 && kind == kNumDecimal) {
        const qsizetype at = text.indexOf(point);  // 0-based; its 1-based place is at + 1
        // Only digits landing after the point are limited. With "12.34" and maxDecimals 2, `at` is
        // 2 and 5 - 2 - 1 = 2 places are taken: a caret at 3 or later refuses the digit, while a
        // caret at 2, just before the point, lets it extend the whole part.
        if (at >= 0 && at + 1 <= selStart && text.size() - at - 1 >= maxDecimals) {
            key = QChar();
        }
    }
}
