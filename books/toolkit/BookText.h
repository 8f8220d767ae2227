#pragma once
// Numbers and list entries as every book window shows them.
//
// A book grid holds each figure as plain text: the shortest decimal form of the value rounded to
// the book's decimals, without thousands separators ("1234567.89", "0", "-12.5").  The cell
// drawing turns that text into the shown form, "%12.2n" for amounts and "%14.4n" for quantities,
// unit prices, foreign amounts and rates ("1,234,567.89").  Messages and report lines write
// numbers in the general form (up to 15 significant digits, no separators, no trailing zeros).
//
// The ledger windows' lists hold entries from which code, name and item id are read back by
// position: an account entry is the code padded with blanks to a fixed width, then the name; an
// item entry is the name, 50 blanks and the id.

#include <QString>

namespace BookText {

// `value` rounded to `decimals` places in its shortest plain form ("0.004" at 2 gives "0").
QString PlainNumber(double value, int decimals);

// The general form of `value`: at most 15 significant digits, no separators, no trailing zeros.
QString GeneralNumber(double value);

// "%<width>.<decimals>n": rounded, thousands separators, padded with blanks on the left to
// `width` characters.
QString FormatN(double value, int width, int decimals);

// The shown form of a grid cell's plain text: empty for a blank text; FormatN of the number for
// a text that is a number; the trimmed text itself otherwise.
QString CellFigure(const QString& text, int width, int decimals);

// True when the two values are equal to the cent.
bool EqualCents(double a, double b);

// ---- list entries ----

// An account entry: `code` padded with blanks (or cut) to `padLen` characters, then `name`.
QString KmEntry(const QString& code, const QString& name, int padLen);
// The code of an account entry (its first `padLen` characters, trimmed).
QString KmEntryCode(const QString& entry, int padLen);
// The name of an account entry (up to 100 characters from position padLen + 1, trimmed).
QString KmEntryName(const QString& entry, int padLen);

// An item entry: `name`, 50 blanks, `id`.
QString FzEntry(const QString& name, const QString& id);
// The name of an item entry (its first 50 characters, trimmed).
QString FzEntryName(const QString& entry);
// The id of an item entry (its last 15 characters, trimmed).
QString FzEntryId(const QString& entry);

// True when `filter` is empty or occurs, ignoring letter case, in one of `fields`.
bool FilterMatches(const QString& filter, std::initializer_list<QString> fields);

}  // namespace BookText
