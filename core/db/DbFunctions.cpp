#include "core/db/DbFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "core/db/DbConnectionPool.h"
#include "core/db/LedgerTables.h"
#include "core/db/SqliteCallback.h"
#include "core/text/GbkText.h"
#include "core/text/Rounding.h"

namespace DbFunctions {
namespace {

// ---- UTF-8 walking -------------------------------------------------------------------------

// The code point starting at `*pos` of `s`; advances `*pos`.  A malformed byte counts as one
// character U+FFFD.
char32_t NextCodePoint(const unsigned char* s, int length, int* pos) {
    const int i = *pos;
    const unsigned char c = s[i];
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        *pos = i + 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        *pos = i + 1;
        return 0xFFFD;
    }
    if (i + extra >= length) {
        *pos = i + 1;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) {
            *pos = i + 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    *pos = i + 1 + extra;
    return cp;
}

// Number of characters of a UTF-8 text.
int CharCount(const unsigned char* s, int length) {
    int count = 0;
    for (int pos = 0; pos < length;) {
        NextCodePoint(s, length, &pos);
        ++count;
    }
    return count;
}

// Byte offset of character `index` (0-based); the length when the text is shorter.
int ByteOffsetOfChar(const unsigned char* s, int length, int index) {
    int pos = 0;
    for (int n = 0; n < index && pos < length; ++n) {
        NextCodePoint(s, length, &pos);
    }
    return pos;
}

// ---- argument helpers ----------------------------------------------------------------------

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            return true;
        }
    }
    return false;
}

struct Text {
    const unsigned char* data;
    int length;
};

Text TextOf(sqlite3_value* v) {
    const unsigned char* data = sqlite3_value_text(v);
    return Text{data ? data : reinterpret_cast<const unsigned char*>(""), sqlite3_value_bytes(v)};
}

void ResultText(sqlite3_context* ctx, const unsigned char* data, int length) {
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(data), length, SQLITE_TRANSIENT);
}

void Error(sqlite3_context* ctx, const char* function, const char* what) {
    const std::string text = std::string(function) + ": " + what;
    sqlite3_result_error(ctx, text.c_str(), -1);
}

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// ---- the functions -------------------------------------------------------------------------

// len(s): number of characters of the text (of a number: of its text form); Null gives Null.
void LenFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Text t = TextOf(argv[0]);
    sqlite3_result_int(ctx, CharCount(t.data, t.length));
}

// left(s, n): the first n characters of s; Null in either argument gives Null; a negative n is
// an error.
void LeftFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        Error(ctx, "left", "negative length");
        return;
    }
    const Text t = TextOf(argv[0]);
    const int end =
        ByteOffsetOfChar(t.data, t.length, static_cast<int>(std::min<sqlite3_int64>(n, t.length)));
    ResultText(ctx, t.data, end);
}

// right(s, n): the last n characters of s; Null in either argument gives Null; a negative n is
// an error.
void RightFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        Error(ctx, "right", "negative length");
        return;
    }
    const Text t = TextOf(argv[0]);
    const int count = CharCount(t.data, t.length);
    const int skip = n >= count ? 0 : count - static_cast<int>(n);
    const int begin = ByteOffsetOfChar(t.data, t.length, skip);
    ResultText(ctx, t.data + begin, t.length - begin);
}

// mid(s, start[, n]): the characters of s from position start (1-based), all of them or at most
// n; Null in any argument gives Null; start below 1 or a negative n is an error.
void MidFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    if (start < 1) {
        Error(ctx, "mid", "start below 1");
        return;
    }
    const Text t = TextOf(argv[0]);
    const int begin = ByteOffsetOfChar(
        t.data, t.length, static_cast<int>(std::min<sqlite3_int64>(start - 1, t.length)));
    int end = t.length;
    if (argc == 3) {
        const sqlite3_int64 n = sqlite3_value_int64(argv[2]);
        if (n < 0) {
            Error(ctx, "mid", "negative length");
            return;
        }
        const int take = static_cast<int>(std::min<sqlite3_int64>(n, t.length));
        end = begin + ByteOffsetOfChar(t.data + begin, t.length - begin, take);
    }
    ResultText(ctx, t.data + begin, end - begin);
}

// instr([start,] s, sought): 1-based character position of the first `sought` in s at or after
// character `start` (default 1), 0 when there is none; the case of A to Z is ignored, as in
// Jet's text comparison; Null in any argument gives Null; start below 1 is an error.
void InstrFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 start = 1;
    int first = 0;
    if (argc == 3) {
        start = sqlite3_value_int64(argv[0]);
        first = 1;
        if (start < 1) {
            Error(ctx, "instr", "start below 1");
            return;
        }
    }
    const Text s = TextOf(argv[first]);
    const Text sought = TextOf(argv[first + 1]);
    const int count = CharCount(s.data, s.length);
    if (start > count + 1) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    int pos = ByteOffsetOfChar(s.data, s.length, static_cast<int>(start - 1));
    for (sqlite3_int64 charIndex = start; pos <= s.length; ++charIndex) {
        if (s.length - pos >= sought.length) {
            bool same = true;
            for (int k = 0; k < sought.length; ++k) {
                if (FoldAscii(s.data[pos + k]) != FoldAscii(sought.data[k])) {
                    same = false;
                    break;
                }
            }
            if (same) {
                sqlite3_result_int64(ctx, charIndex);
                return;
            }
        } else {
            break;
        }
        if (pos == s.length) {
            break;
        }
        NextCodePoint(s.data, s.length, &pos);
    }
    sqlite3_result_int(ctx, 0);
}

// val(s): Jet's Val, the number at the start of the text as a double (see JetVal); a number
// stays itself; Null gives Null.
void ValFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sqlite3_result_value(ctx, v);
            return;
        default: {
            const Text t = TextOf(v);
            sqlite3_result_double(
                ctx, JetVal(QByteArray(reinterpret_cast<const char*>(t.data), t.length)));
        }
    }
}

// nz(v[, d]): v when it is not Null, else d, else the empty text.
void NzFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        sqlite3_result_value(ctx, argv[0]);
    } else if (argc == 2) {
        sqlite3_result_value(ctx, argv[1]);
    } else {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    }
}

// concat(a, b, ...): Jet's "&": the texts joined, a Null adding nothing (so the result is never
// Null); numbers join in their text form.
void ConcatFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string joined;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            continue;
        }
        const Text t = TextOf(argv[i]);
        joined.append(reinterpret_cast<const char*>(t.data), static_cast<size_t>(t.length));
    }
    sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
}

// round(x[, n]): x rounded to n decimals (default 0, at most 10) by the project's rule: decided
// on the value shown to 15 significant digits, ties to even (RoundTo).  An integer stays itself;
// Null gives Null; a text that is not a number, or n outside 0..10, is an error.
void RoundFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 decimals = 0;
    if (argc == 2) {
        if (sqlite3_value_numeric_type(argv[1]) != SQLITE_INTEGER) {
            Error(ctx, "round", "decimals are not a whole number");
            return;
        }
        decimals = sqlite3_value_int64(argv[1]);
        if (decimals < 0 || decimals > 10) {
            Error(ctx, "round", "decimals outside 0..10");
            return;
        }
    }
    switch (sqlite3_value_numeric_type(argv[0])) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
            return;
        case SQLITE_FLOAT:
            sqlite3_result_double(
                ctx, RoundTo(sqlite3_value_double(argv[0]), static_cast<int>(decimals)));
            return;
        default:
            Error(ctx, "round", "not a number");
    }
}

// qp(name): the value bound to the saved-query parameter `name` for the running statement,
// typed as declared (integer for short and long, double, text); an error when none is bound.
void QpFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* params = static_cast<ParamValues*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        Error(ctx, "qp", "the parameter name must be a text");
        return;
    }
    const Text name = TextOf(argv[0]);
    const ParamValues::Value* found =
        params->Find(reinterpret_cast<const char*>(name.data), name.length);
    if (found == nullptr) {
        const std::string text =
            "qp: no value for the parameter " +
            std::string(reinterpret_cast<const char*>(name.data), static_cast<size_t>(name.length));
        sqlite3_result_error(ctx, text.c_str(), -1);
        return;
    }
    const QVariant& v = found->value;
    if (v.isNull()) {
        sqlite3_result_null(ctx);
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_result_double(ctx, v.toDouble());
    } else if (v.typeId() == QMetaType::QString) {
        sqlite3_result_text(ctx, found->text.constData(), static_cast<int>(found->text.size()),
                            SQLITE_TRANSIENT);
    } else {
        sqlite3_result_int64(ctx, v.toLongLong());
    }
}

// ---- GBK order -----------------------------------------------------------------------------

// The sort key bytes of one character, at most 4.
int KeyBytes(char32_t cp, unsigned char* out) {
    if (cp < 0x80) {
        out[0] = FoldAscii(static_cast<unsigned char>(cp));
        return 1;
    }
    const int code = Gbk::Code(cp);
    if (code >= 0x100) {
        out[0] = static_cast<unsigned char>(code >> 8);
        out[1] = static_cast<unsigned char>(code & 0xFF);
        return 2;
    }
    if (code >= 0) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    out[0] = 0xFF;  // no GBK lead byte is 0xFF: after every GBK character
    out[1] = static_cast<unsigned char>((cp >> 16) & 0xFF);
    out[2] = static_cast<unsigned char>((cp >> 8) & 0xFF);
    out[3] = static_cast<unsigned char>(cp & 0xFF);
    return 4;
}

// Made noexcept: a collation has no way to fail (SqliteCallback.h); the GBK table it reads is made
// before it is registered.
int GbkCollation(void*, int aLength, const void* a, int bLength, const void* b) noexcept {
    return CompareGbkUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b),
                          bLength);
}

// cents_sum(amount): the amounts each rounded to whole cents (ToCents) and summed exactly, the
// way the lists total their amounts; 0 over no rows.  A value counts as SQLite reads it as a
// number: Null as 0, a text as its leading number.
void CentsSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* sum = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_int64)));
    if (sum == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    *sum += ToCents(sqlite3_value_double(argv[0]));
}

void CentsSumFinal(sqlite3_context* ctx) {
    const auto* sum = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, sum != nullptr ? *sum : 0);
}

struct FunctionDef {
    const char* name;
    int args;                                                // -1: any number
    void (*caught)(sqlite3_context*, int, sqlite3_value**);  // through the wrapper, Caught
    bool usesParams;
};

using DbDetail::Caught;

const FunctionDef kFunctions[] = {
    {"len", 1, Caught<LenFunc>, false},        {"left", 2, Caught<LeftFunc>, false},
    {"right", 2, Caught<RightFunc>, false},    {"mid", 2, Caught<MidFunc>, false},
    {"mid", 3, Caught<MidFunc>, false},        {"instr", 2, Caught<InstrFunc>, false},
    {"instr", 3, Caught<InstrFunc>, false},    {"val", 1, Caught<ValFunc>, false},
    {"nz", 1, Caught<NzFunc>, false},          {"nz", 2, Caught<NzFunc>, false},
    {"concat", -1, Caught<ConcatFunc>, false}, {"round", 1, Caught<RoundFunc>, false},
    {"round", 2, Caught<RoundFunc>, false},    {"qp", 1, Caught<QpFunc>, true},
};

}  // namespace

void ParamValues::Set(const QString& name, const QVariant& value) {
    Value v{name.toUtf8(), value, QByteArray()};
    if (value.typeId() == QMetaType::QString) {
        v.text = value.toString().toUtf8();
    }
    for (Value& existing : values_) {
        if (existing.name.compare(v.name, Qt::CaseInsensitive) == 0) {
            existing = std::move(v);
            return;
        }
    }
    values_.push_back(std::move(v));
}

const ParamValues::Value* ParamValues::Find(const char* name, int length) const {
    for (const Value& v : values_) {
        if (v.name.size() != length) {
            continue;
        }
        bool same = true;
        for (int i = 0; i < length; ++i) {
            if (FoldAscii(static_cast<unsigned char>(v.name[i])) !=
                FoldAscii(static_cast<unsigned char>(name[i]))) {
                same = false;
                break;
            }
        }
        if (same) {
            return &v;
        }
    }
    return nullptr;
}

bool Register(sqlite3* db, ParamValues* params, QString* error) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const FunctionDef& f : kFunctions) {
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.args, flags, f.usesParams ? params : nullptr,
                                       f.caught, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                *error = QStringLiteral("无法登记函数 %1：%2")
                             .arg(QString::fromLatin1(f.name), DbDetail::LastError(db));
            }
            return false;
        }
    }
    if (sqlite3_create_function_v2(db, "cents_sum", 1, flags, nullptr, nullptr,
                                   Caught<CentsSumStep>, Caught<CentsSumFinal>,
                                   nullptr) != SQLITE_OK) {
        if (error) {
            *error = QStringLiteral("无法登记函数 cents_sum：") + DbDetail::LastError(db);
        }
        return false;
    }
    // The collation cannot tell SQLite of a failure, so it must not fail: the table of GBK codes
    // it reads is made here, before SQLite can call it, where no memory for it fails the open.
    QString notMade;
    try {
        (void)Gbk::Code(0x4E00);
    } catch (const std::bad_alloc&) {
        notMade = QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM));
    }
    const int rc = notMade.isEmpty() ? sqlite3_create_collation_v2(db, "GBK", SQLITE_UTF8, nullptr,
                                                                   Caught<GbkCollation>, nullptr)
                                     : SQLITE_NOMEM;
    if (rc != SQLITE_OK) {
        if (error) {
            *error = QStringLiteral("无法登记排序规则 GBK：") +
                     (notMade.isEmpty() ? DbDetail::LastError(db) : notMade);
        }
        return false;
    }
    return LedgerTables::Register(db, error);
}

int Utf8CharCount(const char* s, int length) {
    return CharCount(reinterpret_cast<const unsigned char*>(s), length);
}

int Utf8PrefixBytes(const char* s, int length, int chars) {
    return ByteOffsetOfChar(reinterpret_cast<const unsigned char*>(s), length,
                            std::min(chars, length));
}

int CompareGbkUtf8(const char* a, int aLength, const char* b, int bLength) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    int pa = 0;
    int pb = 0;
    unsigned char ka[4];
    unsigned char kb[4];
    int na = 0;
    int nb = 0;
    int ia = 0;
    int ib = 0;
    while (true) {
        if (ia == na && pa < aLength) {
            na = KeyBytes(NextCodePoint(ua, aLength, &pa), ka);
            ia = 0;
        }
        if (ib == nb && pb < bLength) {
            nb = KeyBytes(NextCodePoint(ub, bLength, &pb), kb);
            ib = 0;
        }
        const bool aDone = ia == na && pa >= aLength;
        const bool bDone = ib == nb && pb >= bLength;
        if (aDone || bDone) {
            return aDone && bDone ? 0 : (aDone ? -1 : 1);
        }
        if (ka[ia] != kb[ib]) {
            return ka[ia] < kb[ib] ? -1 : 1;
        }
        ++ia;
        ++ib;
    }
}

std::string GbkSortKey(const char* s, int length) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    std::string key;
    key.reserve(static_cast<size_t>(length) + 4);
    unsigned char bytes[4];
    for (int pos = 0; pos < length;) {
        const int n = KeyBytes(NextCodePoint(u, length, &pos), bytes);
        key.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    }
    return key;
}

int CompareGbk(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return CompareGbkUtf8(ua.constData(), static_cast<int>(ua.size()), ub.constData(),
                          static_cast<int>(ub.size()));
}

double JetVal(const QByteArray& utf8) {
    std::string s;
    s.reserve(static_cast<size_t>(utf8.size()));
    for (const char c : utf8) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            s.push_back(c);
        }
    }
    if (s.size() >= 2 && s[0] == '&' &&
        (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        long long value = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (base == 16 && c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (base == 16 && c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0 || digit >= base) {
                break;
            }
            value = value * base + digit;
        }
        return static_cast<double>(value);
    }
    // sign, digits, point, digits, exponent (E or D, as Jet reads it)
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        number.push_back(s[i++]);
    }
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    if (!digits) {
        return 0.0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            exponent.push_back(s[j++]);
        }
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exponent.push_back(s[j++]);
            expDigits = true;
        }
        if (expDigits) {
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace DbFunctions
