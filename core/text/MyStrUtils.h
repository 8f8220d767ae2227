#pragma once
// Search codes of names: the pinyin code (column `py`, the initial of each character's Mandarin
// reading) and the wubi code (column `wb`, the first Wubi 86 key of each character) that account
// sets (ztGL), ledger accounts (kjkmGL), auxiliary items (fzkmGL) and summary phrases (zyGL)
// carry beside their names, so that an operator finds a record by typing a few Latin letters.
// Also the two character routines the codes rest on, which count a Chinese character as one
// character and never cut one in half.
//
// Text is taken as Unicode and measured in GBK bytes: a Chinese character is 2 bytes, ASCII 1,
// and a character that GBK cannot encode counts 2 bytes and gets the code "z".  Every routine
// sees only the characters that begin within the first 500 bytes of its text.  A code has one
// letter per character: a lower-case letter for each double-byte character, and each
// single-byte character itself with A to Z lowered (digits, blanks, punctuation pass).
//
// All routines are pure functions; none fails.  Characters are numbered from 1.

#include <QString>

// The most bytes of a text that the routines below look at.
constexpr int kMbcsByteLimit = 500;

// The `index`-th character of `s`; empty when `s` has no character or `index` is below 1 or
// beyond the last character.
QString MbcsCharAt(const QString& s, int index);

// Characters `index` to `index` + `count` - 1 of `s`, whole.  An index below 1 counts as 1; a
// count below 1 or beyond the remainder takes the rest; empty when `index` is past the end.
QString MbcsCopy(const QString& s, int index, int count);

// The pinyin letter of the character `ch` (its first character when it holds more), or the
// single-byte character itself with A to Z lowered; "z" for a Chinese character no table knows.
QString GetCharPy(const QString& ch);
// The pinyin code of every character of `s`.
QString GetStrPy(const QString& s);
// The pinyin code of MbcsCopy(s, index, count); empty when `s` is empty.
QString GetPyCode(const QString& s, int index, int count);

// The same with the first Wubi 86 key.
QString GetCharWb(const QString& ch);
QString GetStrWb(const QString& s);
QString GetWbCode(const QString& s, int index, int count);

// The pinyin letter of a double-byte GBK code (first byte x 256 + second byte): the level-1
// range table for 45217 to 55289, otherwise the first pinyin table holding the character, else
// 'z'.  For tests and tools.
char PinyinLetterOfGbkCode(unsigned code);
