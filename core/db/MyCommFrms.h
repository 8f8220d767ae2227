#pragma once
// Small shared rules of the books: the names and auxiliary-item kinds that belong to an account
// attribute, the search over the chart of accounts, the level arithmetic of the account-code
// rule, year-and-month arithmetic, and the two that read an account set's database: renumbering
// one month's vouchers (pzGL) and the longest account code (kjkmGL).  None keeps state between
// calls; only the database routines can fail.
//
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <chrono>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/db/VoucherRenumber.h"

class DbConnection;

// The name of an attribute: "户头", "日记账", ...; 0 gives "(无)", or empty with `blankIfNone`;
// an undefined value gives "(非法)".
QString GetKjsxName(int sx, bool blankIfNone);

// The name of the auxiliary-item class that serves an attribute ("户头" for 1 and 2, "实物" for 3
// and 4, "固定资产" for 13 and 14, ...); 0 and undefined values as GetKjsxName.
QString GetFzLbName(int sx, bool blankIfNone);

// The auxiliary-item kind of an attribute: 2 gives 1, 4 gives 3, 14 gives 13; any other value
// itself.
int KjsxToFzBh(int sx);

// The condition on `bh` that selects the auxiliary items serving an attribute, as a fragment of
// an SQL where clause (" ((bh = 1) or (bh = 2)) "); built from constants only.
QString GetFzBhFilter(int sx);

// The same condition as a predicate over a loaded item's kind.
bool FzBhMatches(int sx, int bh);

// Mode 0: the same attribute.  Mode 1: the same auxiliary-item kind (2 counts as 1, 4 as 3, 14 as
// 13).  Any other mode: `sx1` is 0, or equal, or the pair is (3, 4), (1, 2) or (2, 1).
bool KjsxMatches(int sx1, int sx2, int mode);

// The search of the chart-of-accounts window: a record matches when one of the named fields
// begins with or contains the trimmed search text, compared without regard to case.  The text
// is taken literally: a quote, "%", "_" or "*" is just a character.  An empty text matches every
// record.  Replaces a filter expression built from the operator's text.
class SearchFilter {
public:
    SearchFilter() = default;
    SearchFilter(QStringList fields, QString text);

    bool IsEmpty() const { return text_.isEmpty(); }
    const QString& Text() const { return text_; }
    const QStringList& Fields() const { return fields_; }

    // `valueOf` gives a field's value of the record under test (a null value never matches).
    bool Matches(const std::function<QVariant(const QString& field)>& valueOf) const;
    // The same over values already read, one per field in the order of Fields().
    bool MatchesValues(const QStringList& values) const;

private:
    QStringList fields_;
    QString text_;
};

// The search over the given fields (an empty or blank field name is left out).  The window
// passes "dm", "py", "wb", "mc" for accounts and "", "py", "wb", "mc" for auxiliary items.
SearchFilter BuildSearchFilter(const QString& field1, const QString& field2, const QString& field3,
                               const QString& field4, const QString& text);

// The level of an account code under a code rule: the first level whose cumulative length
// equals the code's length; 0 when none, or when either text is empty (both are trimmed).
int GetKjdmLevel(const QString& kjgs, const QString& kjdm);

// The code length of the level below `level`; 0 when the rule is empty, `level` is below 1 or
// `level` is the last level (or beyond).
int GetSubKjdmLen(const QString& kjgs, int level);

struct YearMonth {
    int year = 0;
    int month = 0;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// The month before (y, m); with `clampAtStart`, a month before the start month (startY, startM)
// gives the start month.
YearMonth GetPrevYM(int startY, int startM, int y, int m, bool clampAtStart);

// Without `countMonths`: 1 when (y2, m2) is later than (y1, m1), -1 when earlier, 0 when equal.
// With `countMonths`: the signed number of months from the first to the second.
int CompareYM(int y1, int m1, int y2, int m2, bool countMonths);

// The last month of the quarter of `month` (1 to 12); -1 for any other value.
int QuarterEndMonth(int month);

// The longest account code of the chart of accounts (kjkmGL) of `dbFile`; `defaultLen` for an
// empty chart, and also when the database cannot be read (the reason then in `*error`).
int GetMaxKjdmLen(const QString& dbFile, int defaultLen, QString* error = nullptr);

enum class RenumberResult {
    Renumbered,  // the numbering pass ran (always so with `byDay`, unless it failed)
    Unchanged,   // without `byDay`: the month has no voucher, or its numbers run 1, 2, 3, ...
    Failed,      // the database could not be read or written; nothing was changed
};

// Numbers the vouchers of one month of the account set `dbFile` 1, 2, 3, ...: without `byDay`
// in the order of their old numbers (closing gaps), with `byDay` in date order and within a
// day in the order of their old numbers (VoucherRenumber.h).  Every line of the month takes
// part, generated ones included.  All or nothing: the new numbers are written in one
// transaction, and on any failure the month keeps its old numbers (the reason in `*error`).
[[nodiscard]] RenumberResult RenumberPzh(const QString& dbFile, int year, int month, bool byDay,
                                         QString* error = nullptr);

// The same on a connection the caller holds, inside the caller's open transaction (false, with
// the reason, without one): the new numbers stand or fall with the caller's other writes, and
// the caller's earlier writes of the month's lines are seen.
[[nodiscard]] RenumberResult RenumberPzhInConn(DbConnection& conn, int year, int month, bool byDay,
                                               QString* error = nullptr);

// The closing of a month's gaps (as RenumberPzh without `byDay`) for a caller that holds the
// write lock only in short transactions, so that another program copy's save never waits for a
// whole busy month: the month's lines read and the new numbers planned with no transaction open
// (PlanPzhRenumbering), then written a piece at a time, each piece inside one of the caller's
// transactions on the same connection (WritePzhRenumbering), in the order of the old numbers and
// stopping only where every voucher keeps a number of its own (PlanPzhGapClosing): between two
// transactions, and after a kill inside one, the month's first vouchers carry 1 ... k and the
// others their old numbers, the gap only moved later, and the next closing goes on from there.
// Each piece is decided under the write lock: as planned when no other connection has written to
// the database since the plan's lines were read (PRAGMA data_version) and the pieces before it
// were committed, else planned again from the month's lines as they are then.  So a voucher
// another copy saved, moved or deleted between two pieces is renumbered with the others, never
// lost, doubled, merged into another or left sharing a number.  The connection itself writes
// nothing else to the month meanwhile.
struct PzhRenumbering {
    int year = 0;
    int month = 0;
    qint64 readAt = 0;  // the connection's data version (PRAGMA data_version) before the read
    PzhGapClosing plan;
    size_t committed = 0;  // the plan's changes written by transactions that committed
    size_t written = 0;    // ... and by the caller's open transaction
    bool wrote = false;    // some of the month's new numbers were committed
    // Every voucher of the month carries its number (as last read and written).
    bool Finished() const { return written == plan.changes.size(); }
    // New numbers of the month were written: committed, or in the caller's open transaction.
    bool Renumbered() const { return wrote || written > committed; }
    // The caller's transaction that wrote the last piece has committed.
    void Committed() {
        wrote = Renumbered();
        committed = written;
    }
};
// False, with the reason, when the lines cannot be read (or a transaction is open).
[[nodiscard]] bool PlanPzhRenumbering(DbConnection& conn, int year, int month, PzhRenumbering* plan,
                                      QString* error = nullptr);
// Writes the next piece inside the caller's open transaction: vouchers in order until `budget`
// has passed since the writing began, at the next place where it may stop, at least one voucher,
// or to the month's end (Finished).  Past the budget, the piece goes on at each such place while
// `goOn` (when given) says so.  The caller calls Committed() once its transaction has committed; a
// piece left uncommitted is planned again.  False, with the reason, without an open transaction or
// when the lines cannot be read or written: the caller's transaction rolls back what was written.
[[nodiscard]] bool WritePzhRenumbering(DbConnection& conn, PzhRenumbering& plan,
                                       std::chrono::milliseconds budget, QString* error = nullptr,
                                       const std::function<bool()>& goOn = {});

// The message that CopyCellToClipboard shows after copying `trimmedText`.
QString CopyCellMessage(const QString& trimmedText);
