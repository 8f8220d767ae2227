/*
 * Keeps the rows of a result in memory as compact cells, numbered row after row, each a one-byte
 * kind and an eight-byte payload in fixed-size blocks. Integers and reals sit in the payload
 * itself; a text's payload points into one shared buffer, and a value of another sort lives in a
 * side list found by its index. Reset fixes the column count and must come before rows are
 * appended. Value turns a cell back into a QVariant, while Compare mostly works on the raw cells,
 * so that sorting need not build one for each comparison.
 */
#include "core/db/DbRowStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/db/DbFunctions.h"

namespace DbDetail {

bool IsNumberValue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

namespace {

// A text payload holds the byte offset in the upper 40 bits and the length in the lower 24, so a
// text of up to 16777215 bytes fits. Five bytes at offset 3 give (3 << 24) | 5 = 50331653.
constexpr int kLengthBits = 24;
constexpr uint64_t kMaxLength = (uint64_t{1} << kLengthBits) - 1;
// Distinct texts remembered for sharing; a query of more distinct texts keeps the later ones
// as they come (each once per cell, as raw as they are).
constexpr size_t kMaxKnownTexts = 65536;

// Copies the bit pattern, not the number, so a real comes back from its payload exactly as it went
// in.
uint64_t Bits(double d) {
    uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double Double(uint64_t u) {
    double d = 0;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// An integer and a real compared exactly by value, as SQLite compares them: neither is turned
// into the other's kind where that would round (an integer beyond 2^53, a real beyond 2^63).
int CompareIntegerWithReal(int64_t integer, double real) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(real)) {
        return 1;  // never stored: SQLite keeps a NaN as Null
    }
    // These two tests keep the cast below defined: 2^63 itself does not fit an int64_t, while
    // -2^63 does, hence >= here and a strict < there.
    if (real >= kTwoTo63) {
        return -1;
    }
    if (real < -kTwoTo63) {
        return 1;
    }
    // The real's whole part is exact as an integer, and the whole part exact as a real.
    const auto whole = static_cast<int64_t>(real);
    // With 9007199254740993 against 9007199254740992.0 the whole parts differ and the result is 1;
    // turning the integer into a double would have made them equal.
    if (integer != whole) {
        return integer < whole ? -1 : 1;
    }
    // The whole parts are equal, so the fraction decides: 3 against 3.5 gives -1, and -3 against
    // -3.5 gives 1, since the cast cuts toward zero.
    const double exact = static_cast<double>(whole);
    return real > exact ? -1 : (real < exact ? 1 : 0);
}

// The class of a value in SQLite's order: Null, a number, a text, a blob.
enum class ValueClass { Null, Number, Text, Blob };

// Whatever is not null, a number or a byte array counts as text and is compared by its toString
// form.
ValueClass ClassOf(const QVariant& v) {
    if (IsNullValue(v)) {
        return ValueClass::Null;
    }
    if (IsNumberValue(v)) {
        return ValueClass::Number;
    }
    return v.typeId() == QMetaType::QByteArray ? ValueClass::Blob : ValueClass::Text;
}

}  // namespace

int CompareValues(const QVariant& a, const QVariant& b) {
    const ValueClass classA = ClassOf(a);
    const ValueClass classB = ClassOf(b);
    // Relies on the enumerators standing in sort order: any number comes before any text, whatever
    // their contents.
    if (classA != classB) {
        return classA < classB ? -1 : 1;
    }
    switch (classA) {
        case ValueClass::Null:
            return 0;
        case ValueClass::Number: {
            const bool realA = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float;
            const bool realB = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Float;
            if (realA && realB) {
                const double x = a.toDouble(), y = b.toDouble();
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            if (!realA && !realB) {
                const qlonglong x = a.toLongLong(), y = b.toLongLong();
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            // CompareIntegerWithReal wants the integer first, so when `a` is the real the
            // arguments are swapped and the sign turned.
            return realB ? CompareIntegerWithReal(a.toLongLong(), b.toDouble())
                         : -CompareIntegerWithReal(b.toLongLong(), a.toDouble());
        }
        case ValueClass::Text:
            return DbFunctions::CompareGbk(a.toString(), b.toString());
        case ValueClass::Blob: {
            const QByteArray x = a.toByteArray(), y = b.toByteArray();
            const int c = std::memcmp(x.constData(), y.constData(),
                                      static_cast<size_t>(std::min(x.size(), y.size())));
            if (c != 0) {
                return c < 0 ? -1 : 1;
            }
            // The common part is equal, so the shorter blob comes first: 01 02 before 01 02 00.
            return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
        }
    }
    return 0;
}

// Clearing a vector or string keeps its capacity, hence the shrink calls, which ask for the memory
// back. `known_` has to go together with `texts_`, because its payloads are offsets into that
// buffer.
void RowStore::Reset(int columns) {
    columns_ = columns;
    cells_ = 0;
    kindBlocks_.clear();
    kindBlocks_.shrink_to_fit();
    payloadBlocks_.clear();
    payloadBlocks_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    others_.clear();
    known_.clear();
}

// Adds whole blocks until `n` more cells fit; cells already stored do not move. The new memory is
// not initialised, so the caller must write both kind and payload of each cell it asked for.
void RowStore::Grow(size_t n) {
    const size_t wanted = cells_ + n;
    while (kindBlocks_.size() * kBlockCells < wanted) {
        kindBlocks_.push_back(std::unique_ptr<uint8_t[]>(new uint8_t[kBlockCells]));
        payloadBlocks_.push_back(std::unique_ptr<uint64_t[]>(new uint64_t[kBlockCells]));
    }
    cells_ = wanted;
}

// The pointer leads into `texts_` and may dangle after the next text is appended.
const char* RowStore::TextData(uint64_t payload) const {
    return texts_.data() + (payload >> kLengthBits);
}

size_t RowStore::TextLength(uint64_t payload) {
    return static_cast<size_t>(payload & kMaxLength);
}

void RowStore::SetText(size_t cell, const char* utf8, size_t bytes) {
    // Too long for the 24 length bits, so the text goes to the side list as a QVariant. Compare
    // then takes its slower path for this cell, with the same text rules.
    if (bytes > kMaxLength) {
        KindAt(cell) = Other;
        PayloadAt(cell) = others_.size();
        others_.push_back(QVariant(QString::fromUtf8(utf8, static_cast<qsizetype>(bytes))));
        return;
    }
    const std::string_view key(utf8, bytes);
    // An equal text seen before lends its payload, so a name repeated in thousands of rows is
    // stored once. Bytes in `texts_` must therefore never be changed in place: other cells may
    // point at them.
    const auto found = known_.find(key);
    if (found != known_.end()) {
        KindAt(cell) = Text;
        PayloadAt(cell) = found->second;
        return;
    }
    const uint64_t payload = (static_cast<uint64_t>(texts_.size()) << kLengthBits) | bytes;
    texts_.append(utf8, bytes);
    if (known_.size() < kMaxKnownTexts) {
        known_.emplace(std::string(key), payload);
    }
    KindAt(cell) = Text;
    PayloadAt(cell) = payload;
}

void RowStore::Set(size_t cell, const QVariant& value) {
    if (IsNullValue(value)) {
        KindAt(cell) = Null;
        PayloadAt(cell) = 0;
        return;
    }
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
            // A negative integer survives the trip through the unsigned payload, as Value casts it
            // back to the signed type.
            KindAt(cell) = Integer;
            PayloadAt(cell) = static_cast<uint64_t>(value.toLongLong());
            return;
        case QMetaType::Double:
            KindAt(cell) = Real;
            PayloadAt(cell) = Bits(value.toDouble());
            return;
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            SetText(cell, utf8.constData(), static_cast<size_t>(utf8.size()));
            return;
        }
        // Bool, float, unsigned 64-bit and blob values end here too. Entries of `others_` are only
        // ever appended until Reset, so the index kept in a cell stays good even when other cells
        // are replaced or erased.
        default:
            KindAt(cell) = Other;
            PayloadAt(cell) = others_.size();
            others_.push_back(value);
            return;
    }
}

// The statement must stand on a row and have at least `columns_` columns.
void RowStore::AppendFromStatement(sqlite3_stmt* stmt) {
    const size_t first = cells_;
    Grow(static_cast<size_t>(columns_));
    // Each cell read once, as the value the statement holds: with the connection's mutex held,
    // the value's type and content are read without taking the mutex again for each.
    sqlite3_mutex* mutex = sqlite3_db_mutex(sqlite3_db_handle(stmt));
    // Also makes the value calls below legitimate: sqlite3_column_value returns an unprotected
    // value, whose type and content may be read only under this mutex. The mutex is recursive, so
    // that call may enter it again.
    sqlite3_mutex_enter(mutex);
    for (int c = 0; c < columns_; ++c) {
        const size_t cell = first + static_cast<size_t>(c);
        sqlite3_value* value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                KindAt(cell) = Integer;
                PayloadAt(cell) = static_cast<uint64_t>(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                KindAt(cell) = Real;
                PayloadAt(cell) = Bits(sqlite3_value_double(value));
                break;
            case SQLITE_TEXT: {
                // As in DbRow::Utf8, the content is asked for before the byte count, which then
                // belongs to the UTF-8 form.
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                SetText(cell, text, static_cast<size_t>(sqlite3_value_bytes(value)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
                KindAt(cell) = Other;
                PayloadAt(cell) = others_.size();
                others_.push_back(QVariant(QByteArray(data, sqlite3_value_bytes(value))));
                break;
            }
            default:
                KindAt(cell) = Null;
                PayloadAt(cell) = 0;
                break;
        }
    }
    sqlite3_mutex_leave(mutex);
}

// Missing values are stored as null and surplus ones ignored, so a row always fills exactly
// `columns_` cells and the numbering of later rows holds.
void RowStore::Append(const std::vector<QVariant>& values) {
    const size_t first = cells_;
    Grow(static_cast<size_t>(columns_));
    for (int c = 0; c < columns_; ++c) {
        Set(first + static_cast<size_t>(c),
            c < static_cast<int>(values.size()) ? values[static_cast<size_t>(c)] : QVariant());
    }
}

// A row out of range is ignored without a report. The old text bytes stay in the buffer, since
// another cell may share them.
void RowStore::Replace(int row, const std::vector<QVariant>& values) {
    if (row < 0 || row >= Count()) {
        return;
    }
    for (int c = 0; c < columns_; ++c) {
        Set(Cell(row, c),
            c < static_cast<int>(values.size()) ? values[static_cast<size_t>(c)] : QVariant());
    }
}

void RowStore::Erase(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    const size_t width = static_cast<size_t>(columns_);
    // Moves the cells after the row down by one row's width. With 2 columns and 3 rows, erasing
    // row 1 copies cells 4 and 5 to 2 and 3 and leaves 4 cells. Later rows thus get an index one
    // lower, and row indexes held elsewhere must follow.
    for (size_t cell = Cell(row, 0); cell + width < cells_; ++cell) {
        KindAt(cell) = KindAt(cell + width);
        PayloadAt(cell) = PayloadAt(cell + width);
    }
    cells_ -= width;
    // Drops a last block that the remaining cells no longer reach, but keeps one for later rows.
    // Kinds and payloads go in pairs, because Grow counts only the kind blocks.
    while (!kindBlocks_.empty() && (kindBlocks_.size() - 1) * kBlockCells >= cells_ &&
           kindBlocks_.size() > 1) {
        kindBlocks_.pop_back();
        payloadBlocks_.pop_back();
    }
}

QVariant RowStore::Value(int row, int column) const {
    // An index out of range reads as null, so a caller cannot tell it from a stored null.
    if (row < 0 || row >= Count() || column < 0 || column >= columns_) {
        return QVariant();
    }
    const size_t cell = Cell(row, column);
    const uint64_t payload = PayloadAt(cell);
    switch (KindAt(cell)) {
        case Integer:
            return QVariant(static_cast<qlonglong>(payload));
        case Real:
            return QVariant(Double(payload));
        case Text:
            return QVariant(
                QString::fromUtf8(TextData(payload), static_cast<qsizetype>(TextLength(payload))));
        case Other:
            return others_[static_cast<size_t>(payload)];
        default:
            return QVariant();
    }
}

// Gives the values in column order, the form Replace and Append take.
std::vector<QVariant> RowStore::Row(int row) const {
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(columns_));
    for (int c = 0; c < columns_; ++c) {
        values.push_back(Value(row, c));
    }
    return values;
}

// Unlike Value, this does not check its indexes: both rows and the column must exist.
int RowStore::Compare(int rowA, int rowB, int column) const {
    const size_t a = Cell(rowA, column);
    const size_t b = Cell(rowB, column);
    const Kind kindA = static_cast<Kind>(KindAt(a));
    const Kind kindB = static_cast<Kind>(KindAt(b));
    // A side-list value may be a number, a text or a blob, so the class has to be worked out by
    // CompareValues.
    if (kindA == Other || kindB == Other) {
        return CompareValues(Value(rowA, column), Value(rowB, column));
    }
    if (kindA == Null || kindB == Null) {
        return kindA == kindB ? 0 : (kindA == Null ? -1 : 1);
    }
    // Only Integer, Real and Text are left at this point, so "not Text" means a number.
    const bool numA = kindA != Text;
    const bool numB = kindB != Text;
    if (numA && numB) {
        if (kindA == Integer && kindB == Integer) {
            const auto x = static_cast<int64_t>(PayloadAt(a));
            const auto y = static_cast<int64_t>(PayloadAt(b));
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (kindA == Real && kindB == Real) {
            const double x = Double(PayloadAt(a));
            const double y = Double(PayloadAt(b));
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return kindA == Integer ? CompareIntegerWithReal(static_cast<int64_t>(PayloadAt(a)),
                                                         Double(PayloadAt(b)))
                                : -CompareIntegerWithReal(static_cast<int64_t>(PayloadAt(b)),
                                                          Double(PayloadAt(a)));
    }
    if (numA != numB) {
        return numA ? -1 : 1;
    }
    // Compares the stored UTF-8 in place, without building a QString. The lengths fit an int, as
    // SetText keeps them within 24 bits.
    return DbFunctions::CompareGbkUtf8(
        TextData(PayloadAt(a)), static_cast<int>(TextLength(PayloadAt(a))), TextData(PayloadAt(b)),
        static_cast<int>(TextLength(PayloadAt(b))));
}

size_t RowStore::HeldBytes() const {
    // Nine bytes for each cell of the allocated blocks, used or not, plus the reserved capacity of
    // the other two. The `known_` table and memory that side-list values hold outside their
    // QVariant are not counted, so the true use is higher.
    return kindBlocks_.size() * kBlockCells * (sizeof(uint8_t) + sizeof(uint64_t)) +
           texts_.capacity() + others_.capacity() * sizeof(QVariant);
}

}  // namespace DbDetail
