#pragma once
// Field checks and keystroke filters for the edit boxes of every window.
//
// The checks run when a field is left or an action is confirmed: each tests a text against a
// character class, a length range, a string range or a numeric range, shows the fixed message
// of the first failing test through the message service and returns false; the caller then
// refocuses the field or stops the action.  The caption "-1" makes a check silent (it still
// returns false).  A limit of -1 (a string bound "-1") leaves that side untested; bounds are
// inclusive.  Lengths are counted in GBK bytes (a Chinese character counts 2); texts are not
// trimmed.
//
// The key filters decide whether a typed character may go into a field, given the field's
// current text, selection start (caret, from 0) and selection length; a refused character is
// set to the null character.  They never change the text.  KeyFilter (window library) applies
// them to a QLineEdit.

#include <QChar>
#include <QString>

// Character classes of CheckStrInput and FilterKeyByKind.
constexpr int kCharAny = 0;
constexpr int kCharDigitsOrLetters = 1;
constexpr int kCharLetters = 2;
constexpr int kCharDigits = 3;

// Number kinds of CheckNumInput and FilterNumKey.
constexpr int kNumPositiveInteger = 1;  // digits only
constexpr int kNumInteger = 2;          // digits and a sign
constexpr int kNumDecimal = 3;          // digits, a sign and a point

// Text of the caption that silences a check.
inline const QString kSilentCaption = QStringLiteral("-1");

// Every character of `text` belongs to `charKind` (1, 2 or 3; other kinds test none), then
// CheckStrLenRange.
bool CheckStrInput(const QString& caption, const QString& text, int charKind, int minLen,
                   int maxLen, const QString& lo, const QString& hi);

// The GBK length of `text` lies in [minLen, maxLen] and `text` lies in [lo, hi], compared byte
// by byte on the GBK bytes as unsigned values.
bool CheckStrLenRange(const QString& caption, const QString& text, int minLen, int maxLen,
                      const QString& lo, const QString& hi);

// `text` is a number of kind `numKind` with at most `decimals` places (0 or less: no limit),
// then CheckNumRange.
bool CheckNumInput(const QString& caption, const QString& text, int numKind, int decimals,
                   double lo, double hi);

// The message of a check whose text is no number: caption + "为非法数值,请检查!".
QString NotANumberMessage(const QString& caption);

// `text` is a number in [lo, hi].
bool CheckNumRange(const QString& caption, const QString& text, double lo, double hi);

// Escape and Backspace always pass; kind 1 passes digits and letters, 2 letters, 3 digits, any
// other kind everything.  `text`, `selStart` and `selLength` are not consulted.
void FilterKeyByKind(const QString& text, int selStart, int selLength, QChar& key, int kind);

// Escape and Backspace always pass.  Kind 1 passes digits, 2 digits and a sign, 3 digits, a sign
// and a point.  A sign only at the start and only once (unless text is selected); a point (kind
// 3) only once (unless text is selected) and never at the start; with kind 3 and no selection,
// no more than `maxDecimals` (above 0) digits after the point.
void FilterNumKey(const QString& text, int selStart, int selLength, QChar& key, int kind,
                  int maxDecimals);

// The characters of `typed` that a filter lets in when they are typed one after another at the
// caret of `text` (the first replacing the selection), as a paste or an input method delivers
// them.  `filter` is called with the text, caret, selection and character at each step.
template <typename Filter>
QString FilterTypedText(QString text, int selStart, int selLength, const QString& typed,
                        Filter&& filter) {
    QString accepted;
    for (const QChar typedChar : typed) {
        QChar key = typedChar;
        filter(text, selStart, selLength, key);
        if (key.isNull()) {
            continue;
        }
        text.replace(selStart, selLength, key);
        selStart += 1;
        selLength = 0;
        accepted += key;
    }
    return accepted;
}
