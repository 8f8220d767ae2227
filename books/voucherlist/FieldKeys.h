#pragma once
// The field of a voucher list's lines a title click sorts on, as the keys of the lines
// (KeySort.h): read from the line itself (pzGL, p), or a name looked up by the line's account
// code (the account's full name of kjkmEndALL, the codes compared with letters A to Z as a to z,
// as the lines' codes compare) or by its item or counter-party (a field of fzkmGL).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QString>

#include "books/voucherlist/KeySort.h"
#include "books/voucherlist/TextSet.h"

class DbRow;

namespace ScPz1 {

class FieldKeys {
public:
    // `expr` is the field as the list reads it: "p.<column>" of the line, "b.mc" the account's
    // full name, "f1.<column>" or "f2.<column>" of the item or counter-party; any other
    // expression of the line (p) is read as it is.
    explicit FieldKeys(const QString& expr);

    // What a line's statement reads for the field (from the line, p).
    const QString& Column() const { return column_; }

    // Reads the names the field looks up.  False, with the reason, when they cannot be read.
    bool ReadNames(const QString& db, QString* error);

    // The key of the field read in column `col`; nothing for a value the keys do not order (a
    // blob, a whole number beyond 2^53 in size, the line's or the name looked up): the list's own
    // statement sorts those.  A text
    // met is kept (TextSet), which throws std::bad_alloc when the system gives no memory.
    std::optional<quint64> KeyOf(const DbRow& row, int col);

    // The keys of texts made their ranks in GBK order.
    void RankTexts(MappedArray<SortLine>& lines) const;

private:
    // Where the field comes from.
    enum class Source { Line, AccountName, Item };

    quint64 TextKey(std::string_view text) { return kFirstTextKey + texts_.Add(text); }
    // The key of the value in column `col` as it is (a name looked up as much as a line's own
    // value); nothing where the keys do not order it.
    std::optional<quint64> ValueKey(const DbRow& row, int col);
    const std::string& Lowered(std::string_view text);

    Source source_ = Source::Line;
    QString column_, itemField_;
    TextSet texts_;  // the texts met; a key of a text is its index until ranked
    std::unordered_map<std::string, std::optional<quint64>> accountNames_;
    std::unordered_map<qint64, std::optional<quint64>> itemNames_;
    std::string code_;  // a code as it is looked up
};

}  // namespace ScPz1
