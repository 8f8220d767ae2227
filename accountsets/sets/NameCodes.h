#pragma once
// The search codes stored beside the names of ledger accounts (kjkmGL.py / wb), auxiliary items
// (fzkmGL.py / wb) and account sets (ztGL.py / wb): the pinyin initials and the first wubi keys
// of the first characters of the name, so that the pickers find a record by a few typed letters.

#include <QString>

// Codes of an account name: the first 6 characters; a name whose first two characters are
// "银行" gets "yh" followed by the pinyin code of its characters 3 to 6, so that every bank
// account below 银行存款 is found by "yh".
QString KjkmPyCode(const QString& mc);
QString KjkmWbCode(const QString& mc);

// Codes of an auxiliary item's name: the first 8 characters of the trimmed name.
QString FzkmPyCode(const QString& mc);
QString FzkmWbCode(const QString& mc);

// Codes of an account-set name: its first 8 characters.
QString ZtPyCode(const QString& name);
QString ZtWbCode(const QString& name);
