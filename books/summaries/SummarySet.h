#pragma once
// What the account summary 科目汇总表 (TfrmScJd2) and the voucher statistics 凭证相关信息
// (TfrmScPz4) say alike about the account set chosen in their list: its line above the grid with
// its start and bookkeeping months (and, in the summary, the period's voucher and attachment
// counts); the text a grid cell takes from a query value; and their rows, made from the records
// of their query as the grid asks for them.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

namespace SummarySet {

// "测试账套(启用年月：2023.4；记账年月：2024.3)", numbers without leading zeros.
QString SetLine(const QString& name, const BookSetInfo& set);
// The same with the period's counts: "…；记账年月：2024.3；凭证数：12；附件数：9)".
QString SetLineWithCounts(const QString& name, const BookSetInfo& set, const QString& pzCount,
                          const QString& fjsCount);

// A query value as a cell holds it: empty for Null, a whole number as its digits, any other
// number in the general form (at most 15 significant digits, no trailing zeros), a text as it is.
QString ValueText(const QVariant& value);

// Makes sure the rows of `qry` stand in ascending order of the numeric `fields` (year, month,
// voucher number): SQLite keeps no order through a query that reads a saved query, so the order
// is checked in one pass and the rows are sorted in memory only when they did not come in it.
void KeepNumericOrder(DbQuery& qry, const QStringList& fields);

// Fills the texts of the grid row of record `recNo` (1-based) into `out`, one per column.
using RowTexts = std::function<void(int recNo, QString* out)>;

// The `rows` rows of `cols` texts each made by `texts`, row-major.
std::vector<QString> AllRows(int rows, int cols, const RowTexts& texts);

// The same rows read on demand, for the grid: the texts of the row last asked for are kept.
// Whatever `texts` reads must stay as it is while the grid shows the rows.
std::shared_ptr<const BookRowSource> RowsOnDemand(int rows, int cols, RowTexts texts);

}  // namespace SummarySet
