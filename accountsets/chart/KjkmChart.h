#pragma once
// The chart of accounts of an account set (kjkmGL of cw<id>.mdb) as the account editor and the
// chart-of-accounts window keep it: leaf flags refreshed after a code was added, changed or
// deleted, code look-ups in the open chart, and whether a code already carries vouchers (pzGL)
// or opening balances (yeGL).  Only leaf accounts (mj) carry data.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <QString>
#include <QVariantList>

#include "accountsets/sets/KjgsRule.h"

class DbQuery;

// Sets the leaf flag of the chart row whose trimmed dm equals `code`: true when no longer code
// of `chart` begins with it, false otherwise.  The row is written only when the flag changes.
// A code that is not in the chart is left alone.  `chart` is the open query over kjkmGL (with
// its dm and mj columns) that the chart window lists; its current row is kept.  False when the
// write failed (the reason in chart.ErrorText()); nothing else changed then.
[[nodiscard]] bool RefreshKjkmMj(DbQuery& chart, const QString& code);

// RefreshKjkmMj for every code of the first-level account of `code` (the old or the new code
// after a code change).  False when a write failed; the rows before it keep their new flags.
[[nodiscard]] bool RefreshKjkmMjTree(DbQuery& chart, const KjgsRule& rule, const QString& code);

// Mode 0: the chart holds `code`; mode 1: it holds the parent of `code`.  The current row of
// `chart` is kept.
bool KjdmExistsInChart(DbQuery& chart, const KjgsRule& rule, const QString& code, int mode);

// True when the account-set database holds a voucher line (pzGL) or an opening-balance row (yeGL)
// of the account: mode 0 `code` itself, mode 1 the parent of `code`, mode -2 `code` or any code
// below it (any code beginning with `code`).  Codes compare as the kjdm columns do, capitals as
// small letters.  A database that cannot be read counts as "used" (the callers then refuse the
// change instead of moving or deleting data they cannot see), with the reason in `*error`.
bool KjdmUsed(const QString& dbFile, const KjgsRule& rule, const QString& code, int mode,
              QString* error = nullptr);

// The condition "`column` begins with `code`" (the code itself and every code below it) as a
// range over the column's index: "column >= ? and column < ?", the values appended to `params`.
// The code columns (kjkmGL.dm, pzGL.kjdm, yeGL.kjdm) compare capitals as small letters, and so
// does the range.  `column` is a column name of our own, never the operator's text.
QString KjdmBeginsWithSql(const QString& column, const QString& code, QVariantList* params);
