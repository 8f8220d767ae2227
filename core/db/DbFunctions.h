#pragma once
// The SQL functions and the collation that every connection of the database layer registers, so
// that the saved queries and the program's own statements can use the Jet functions the books
// were written with: len, left, mid, right, instr, val, nz, the Null-tolerant string join
// concat (Jet's "&"), round with the project's rounding rule (Rounding.h), and qp, through which
// a saved query (view) reads its parameters; and the aggregate cents_sum(amount), the amounts
// each rounded to whole cents (ToCents) and summed exactly as a whole number (0 over no rows;
// Null counts as 0, a text as its leading number), the totals a list of lines shows.  The
// collation GBK orders Chinese names by their GBK bytes, which follow pinyin for the common
// characters.
//
// Jet's IIf is SQLite's built-in iif(c, a, b), which already gives its else branch when the
// condition is Null; trim, ltrim, rtrim, sum, count, min, max, abs and the like are SQLite's own.
// "left" and "right" are SQL keywords in SQLite; the layer's statement preparation lets them be
// written as functions ("left(dm, 4)") by quoting them (see DbStatement.h).

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace DbFunctions {

// The typed values of the saved-query parameters bound for the statement that runs on one
// connection; qp('name') answers from here.  Names compare without regard to the case of A to Z.
class ParamValues {
public:
    void Clear() { values_.clear(); }
    // Sets `name` to `value` (an integer, a double, a text or null), replacing an earlier value.
    void Set(const QString& name, const QVariant& value);
    bool IsEmpty() const { return values_.empty(); }

    struct Value {
        QByteArray name;  // UTF-8
        QVariant value;
        QByteArray text;  // UTF-8 of a text value
    };
    // The value of `name` (UTF-8 bytes), or nullptr when none is bound.
    const Value* Find(const char* name, int length) const;

private:
    std::vector<Value> values_;
};

// Registers every function, the GBK collation and the ledger functions (LedgerTables.h) on `db`.
// `params` must live as long as the connection.  False, with the reason in `*error`, when SQLite
// refuses a registration.
[[nodiscard]] bool Register(sqlite3* db, ParamValues* params, QString* error);

// The GBK order of two texts: negative, 0 or positive.  Each character is compared by its GBK
// bytes, the letters A to Z as a to z; a character without a GBK code sorts after every GBK
// character, by its code point.  The same order as "COLLATE GBK" in SQL.
int CompareGbk(const QString& a, const QString& b);
int CompareGbkUtf8(const char* a, int aLength, const char* b, int bLength);
// The bytes CompareGbkUtf8 compares, for a caller that orders many texts: two texts compare as
// their keys do, byte after byte as unsigned values, a key that begins the other coming first
// (std::string's own comparison).
std::string GbkSortKey(const char* s, int length);

// The characters of a UTF-8 text as len() counts them (a malformed byte is one character), and
// the byte length of its first `chars` characters as left() cuts them.
int Utf8CharCount(const char* s, int length);
int Utf8PrefixBytes(const char* s, int length, int chars);

// Jet's Val on a text: the number at its start, blanks, tabs and line feeds skipped anywhere in
// it ("1 2 3" is 123), "&H" and "&O" prefixes read as hexadecimal and octal; 0 when the text does
// not start with a number.
double JetVal(const QByteArray& utf8);

}  // namespace DbFunctions
