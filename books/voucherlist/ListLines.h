#pragma once
// The lines of a voucher list's statement (ListQuery, ScPz1Core.h) read from the voucher lines
// (pzGL p, with the account's full name b from kjkmEndALL and the item f1 from fzkmGL where the
// condition reads them) for the list itself (LineList), its totals and its title clicks: the
// lines' numbers in the list's order, read once in the table's own order where the lines of the
// year and months make up a good part of it, else through the months' index.  Nothing is written.

#include <optional>
#include <vector>

#include <QString>
#include <QVariantList>

#include "books/voucherlist/LineNumbers.h"
#include "books/voucherlist/ScPz1Core.h"

namespace ScPz1 {

// The page cache of a pass over the year's pages: SQLite keeps few of them meanwhile.
inline constexpr int kListCacheKb = 1024;

// " from pzGL p" with the account's full name (b) and the item (f1) joined where the condition of
// `query` reads them.
QString LineFrom(const ListQuery& query);

// Whether the lines of the year and months of `query` make up a good part of the table's rows
// (judged by the lines at 64 points spread along its row ids, never by every line of the months):
// the lines to make room for when they do, 0 when they make up less; nothing, with the reason,
// when the table cannot be read.
std::optional<qint64> LinesToScan(const QString& db, const ListQuery& query, QString* error);

// The statement selecting `columns` of the lines of `query` that reads the table in its own order,
// and its values (the year, typed as a whole number, bound as one).
QString ScanSql(const QString& columns, const ListQuery& query);
QVariantList ScanParams(const ListQuery& query);

// Appends the numbers of the lines of `query` to `numbers` in the list's order (with `totals`
// their count and totals, summed in the same pass), read in the table's order where the lines
// make up a good part of it (`*scanned` then true), else through the months' index.  False, with
// the reason, when the database cannot be read; throws std::bad_alloc when the system gives no
// memory of the list's own.
bool ReadNumbers(const QString& db, const ListQuery& query, LineNumbers* numbers, Totals* totals,
                 QString* error, bool* scanned = nullptr);

// The count and totals of the lines `listed` as they are now, whatever the list's conditions say
// of them now, and in `*gone` the numbers of those that are no more (another copy deleted them),
// in ascending order: the table read in the order of its row ids over the span of the numbers, in
// one statement.  False, with the reason, when the database cannot be read; throws
// std::bad_alloc when the system gives no memory of the list's own.
bool CountListed(const QString& db, const LineNumbers& listed, Totals* totals,
                 std::vector<qint64>* gone, QString* error);

}  // namespace ScPz1
