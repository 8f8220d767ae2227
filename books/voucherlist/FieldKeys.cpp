/*
 * Turns the values of one sort field into 64-bit keys, so lines can be ordered by comparing
 * numbers. The field comes from the line itself, from an account name or from an item, and for the
 * last two ReadNames must load the lookup table before KeyOf is called. Text keys are provisional
 * until RankTexts runs, after the last KeyOf. A value without a usable key gives nullopt.
 */
#include "books/voucherlist/FieldKeys.h"

#include <sqlite3.h>

#include "core/db/DbRowReader.h"

namespace ScPz1 {

// For "f1.mc" the column to read is p.fzdm1 and the item field is "mc", what remains after the
// three-character prefix.
FieldKeys::FieldKeys(const QString& expr) : column_(expr) {
    if (expr.startsWith(QLatin1String("b."))) {
        source_ = Source::AccountName;
        column_ = QStringLiteral("p.kjdm");
    } else if (expr.startsWith(QLatin1String("f1.")) || expr.startsWith(QLatin1String("f2."))) {
        source_ = Source::Item;
        column_ = expr.startsWith(QLatin1String("f1.")) ? QStringLiteral("p.fzdm1")
                                                        : QStringLiteral("p.fzdm2");
        itemField_ = expr.mid(3);
    }
}

bool FieldKeys::ReadNames(const QString& db, QString* error) {
    if (source_ == Source::AccountName) {
        return ReadRows(
            db, QStringLiteral("select dm, mc from kjkmEndALL"), {}, nullptr,
            [this](const DbRow& row) {
                if (row.Type(0) == SQLITE_TEXT) {
                    // If a code occurs twice, the later row wins.
                    const std::optional<quint64> key = ValueKey(row, 1);
                    accountNames_.insert_or_assign(Lowered(row.Utf8(0)), key);
                }
            },
            error);
    }
    if (source_ == Source::Item) {
        return ReadRows(
            db, QStringLiteral("select id, ") + itemField_ + QStringLiteral(" from fzkmGL"), {},
            nullptr,
            [this](const DbRow& row) {
                if (row.Type(0) == SQLITE_INTEGER) {
                    itemNames_.insert_or_assign(row.Int(0), ValueKey(row, 1));
                }
            },
            error);
    }
    return true;
}

std::optional<quint64> FieldKeys::KeyOf(const DbRow& row, int col) {
    switch (source_) {
        case Source::Line:
            return ValueKey(row, col);
        case Source::AccountName: {
            const auto name = row.Type(col) == SQLITE_TEXT
                                  ? accountNames_.find(Lowered(row.Utf8(col)))
                                  : accountNames_.end();
            // A code with no match sorts as null, like the empty side of a left join.
            return name != accountNames_.end() ? name->second : kNullKey;
        }
        case Source::Item: {
            const auto name =
                row.Type(col) == SQLITE_INTEGER ? itemNames_.find(row.Int(col)) : itemNames_.end();
            return name != itemNames_.end() ? name->second : kNullKey;
        }
    }
    return std::nullopt;
}

std::optional<quint64> FieldKeys::ValueKey(const DbRow& row, int col) {
    switch (row.Type(col)) {
        case SQLITE_NULL:
            return kNullKey;
        case SQLITE_INTEGER: {
            // A whole number orders exactly as a double below 2^53 in size.
            const qint64 value = row.Int(col);
            return value < (qint64{1} << 53) && value > -(qint64{1} << 53)
                       ? std::optional<quint64>(NumberKey(static_cast<double>(value)))
                       : std::nullopt;
        }
        case SQLITE_FLOAT:
            return NumberKey(row.Double(col));
        case SQLITE_TEXT:
            return TextKey(row.Utf8(col));
        default:
            return std::nullopt;  // a blob: after every text, as the statement orders it
    }
}

// Until now a text key is kFirstTextKey plus an index into ranks. With ranks {1, 2, 0}, index 2
// becomes kFirstTextKey + 0. Run it once only: a second pass would take ranks for indexes.
void FieldKeys::RankTexts(MappedArray<SortLine>& lines) const {
    if (texts_.Size() == 0) {
        return;
    }
    const MappedVector<quint32> ranks = texts_.Ranks();
    for (SortLine& line : lines) {
        if (line.key >= kFirstTextKey) {
            line.key = kFirstTextKey + ranks[static_cast<size_t>(line.key - kFirstTextKey)];
        }
    }
}

// Folds ASCII letters only. The result is a shared buffer that the next call overwrites.
const std::string& FieldKeys::Lowered(std::string_view text) {
    code_.assign(text);
    for (char& c : code_) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return code_;
}

}  // namespace ScPz1
