#pragma once
// The constant character tables behind the search codes (generated into SearchCodeTables.cpp by
// tools/gen_search_code_tables.py).  Each table is UTF-8 text of characters without separators.
// Only MyStrUtils reads them; tests check their structure.

namespace SearchCodeTables {

// One pinyin table per initial, in search order a b c d e f g h j k l m n o p q r s t w x y z
// (none for i, u, v): the characters outside the GB2312 level-1 code span whose reading begins
// with the letter.
constexpr int kPinyinTableCount = 23;
extern const char kPinyinLetters[];
extern const char* const kPinyinTables[kPinyinTableCount];

// One wubi table per key, in search order a to y (no character has z as its first key): the
// GB2312 characters whose Wubi 86 code begins with the key.
constexpr int kWubiTableCount = 25;
extern const char kWubiKeys[];
extern const char* const kWubiTables[kWubiTableCount];

}  // namespace SearchCodeTables
