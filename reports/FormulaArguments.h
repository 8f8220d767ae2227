#pragma once
// How the function families read the texts of a formula call: whole numbers (fetch codes, month
// shifts, months) and account codes, and how they compare codes that the books keep without
// regard to letter case.

#include <QString>
#include <QStringView>

// The whole number an argument holds: its trimmed text as an optional sign and decimal digits.
// An empty text, any other text ("abc", "1.5", "1E9") and a number beyond the range of an int
// count 0.
int WholeNumberArgument(const QString& text);

// The first characters an account code of a formula selects: the trimmed code with one trailing
// "*" dropped ("1002*" selects what "1002" does).  Empty for an empty code and for "*", which
// select nothing.
QString AccountCodePrefix(const QString& code);

// Texts compared as SQLite's NOCASE collation compares them: the letters A to Z equal to a to z,
// every other character by its UTF-8 bytes.  Negative, 0 or positive.
int CompareNoCase(QStringView a, QStringView b);
inline bool EqualNoCase(QStringView a, QStringView b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// The Latin letters a-z in upper case; every other character as written (how formula names are
// compared).
QString LatinUpper(const QString& text);

// The first month of the quarter of `month` (1, 4, 7 or 10); 0 for a month outside 1..12.
int QuarterStartMonth(int month);
