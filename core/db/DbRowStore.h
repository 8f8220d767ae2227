#pragma once
// The rows a query holds in memory (internal to the database layer; DbQuery keeps its rows here).
//
// A ledger of a whole chart is about a million rows of a dozen values, so the rows are kept
// compact: each value is one byte of kind and eight bytes of payload (the integer, the double,
// or where its text lies), and texts are kept once as UTF-8 in one buffer; a text met again
// (account codes, summaries, the totals' texts) points at its first copy.  That keeps a row near
// the raw size of its values (8 bytes a number, the bytes of a text) rather than a QVariant and
// a string object per value.  A value of another kind (a blob) is kept as it came.
//
// Values read back as the statement gave them: an integer as qlonglong, a double, a text as
// QString, null as an invalid QVariant, a blob as QByteArray.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QVariant>

struct sqlite3_stmt;

namespace DbDetail {

// Two values in the order SQLite gives them in an ORDER BY with the GBK collation: Null, then
// numbers by value (integers and reals compared exactly, neither rounded to the other's kind),
// then texts in GBK order (DbFunctions::CompareGbk), then blobs byte by byte (a blob that begins
// the other first); negative, 0 or positive.
int CompareValues(const QVariant& a, const QVariant& b);
// Whether a value is of a kind of number: an integer, a real or a boolean.
bool IsNumberValue(const QVariant& v);

class RowStore {
public:
    // Drops every row and sets the number of values a row has.
    void Reset(int columns);
    void Clear() { Reset(0); }

    int Columns() const { return columns_; }
    int Count() const { return columns_ == 0 ? 0 : static_cast<int>(cells_ / columns_); }
    bool Empty() const { return cells_ == 0; }

    // Appends the current row of a stepped statement (its first Columns() values).
    void AppendFromStatement(sqlite3_stmt* stmt);
    // Appends a row of values (Columns() of them; missing ones are null).
    void Append(const std::vector<QVariant>& values);
    // Replaces the values of a row.
    void Replace(int row, const std::vector<QVariant>& values);
    // Removes a row; the rows after it move up by one.
    void Erase(int row);

    // The value of a cell (null for a cell outside the rows).
    QVariant Value(int row, int column) const;
    // Every value of a row.
    std::vector<QVariant> Row(int row) const;

    // The sort order of the values of two rows in one column, as SQLite orders them with the GBK
    // collation: nulls first, then numbers by value (integers and reals compared exactly), then
    // texts in GBK order (DbFunctions::CompareGbk), then blobs byte by byte; negative, 0 or
    // positive.
    int Compare(int rowA, int rowB, int column) const;

    // Bytes held (for tests and benchmarks): payloads, kinds and text buffer.
    size_t HeldBytes() const;

private:
    enum Kind : uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3, Other = 4 };

    size_t Cell(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(columns_) +
               static_cast<size_t>(column);
    }
    // The cells are kept in blocks of a fixed size, so that growing never copies the rows read
    // so far (nor holds them twice while it copies).
    static constexpr int kBlockBits = 12;
    static constexpr size_t kBlockCells = size_t{1} << kBlockBits;
    uint8_t& KindAt(size_t cell) const {
        return kindBlocks_[cell >> kBlockBits][cell & (kBlockCells - 1)];
    }
    uint64_t& PayloadAt(size_t cell) const {
        return payloadBlocks_[cell >> kBlockBits][cell & (kBlockCells - 1)];
    }
    // Adds `n` cells at the end; the caller sets each of them.
    void Grow(size_t n);
    void Set(size_t cell, const QVariant& value);
    void SetText(size_t cell, const char* utf8, size_t bytes);
    const char* TextData(uint64_t payload) const;
    static size_t TextLength(uint64_t payload);

    int columns_ = 0;
    size_t cells_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> kindBlocks_;
    std::vector<std::unique_ptr<uint64_t[]>> payloadBlocks_;
    std::string texts_;             // every distinct text, UTF-8, one after another
    std::vector<QVariant> others_;  // values of kind Other, by payload
    // Texts already kept (text -> payload), up to a bound; beyond it texts are kept as they come.
    // Found by the bytes read, without a copy of them.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, uint64_t, TextHash, std::equal_to<>> known_;
};

}  // namespace DbDetail
