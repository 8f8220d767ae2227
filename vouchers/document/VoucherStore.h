#pragma once
// The stored side of a voucher: the rows of pzGL (one per voucher line, each repeating the header
// year, month, day, number pzh and attachment count fjs), the month's highest number, the
// lookups of accounts (kjkmEndALL) and auxiliary items (fzkmGL) that loading fills the grid
// from, and the three writes that change vouchers: saving one voucher, deleting one, and moving
// the numbers of a month.  Each write is one transaction on a connection of its own: it is
// applied whole or not at all, and on failure pzGL is exactly as it was and the reason is given.
//
// Every value is bound; the column names come from the list below and are checked against the
// table's schema (DbSchema) before they are spliced into a statement.

#include <functional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;

// One stored line as read: the values by column name (kPzGLColumns order).
struct StoredVoucherRow {
    std::vector<QVariant> values;

    QVariant Value(const QString& column) const;
    // The value in text form as the grid holds it: "" for null, numbers in plain decimal text.
    QString Text(const QString& column) const;
    qint64 Id() const { return Value(QStringLiteral("ID")).toLongLong(); }
    bool IsAuto() const { return Value(QStringLiteral("IsAuto")).toLongLong() != 0; }
};

// The pzGL columns read for a voucher, in this order.
const QStringList& PzGLColumns();

// The values one line writes into its row: the one row insert of every writer (voucher entry, the
// imports, the period end) and the rewrite of a stored row.  Signer fields are written
// only when their flag is set; a rewritten row keeps IsAuto, IsCheck and IsJZ as stored.  A new
// automatic line (`isAuto`, the period end's) is appended with IsAuto set and leaves fzdm2,
// qtxx1, qtxx2 and, when empty, bz to the table's defaults.
struct VoucherRowValues {
    int year = 0, month = 0, day = 0, pzh = 0, fjs = 0, xhInPzh = 0;
    QString zy, kjdm, qtxx1, qtxx2, bz;
    int kjsx = 0, fzsx = 0;
    qint64 fzdm1 = 0, fzdm2 = 0;
    double jfSL = 0, jfDJ = 0, jfJE = 0, dfSL = 0, dfDJ = 0, dfJE = 0;
    bool writePreparer = false;  // zdRen := preparer
    bool writeSigners = false;   // shRen, jzRen, zgRen := auditor, book-keeper, supervisor
    QString preparer, auditor, bookKeeper, supervisor;
    bool isAuto = false;  // appended as an automatic line (IsAuto)
    // Appended leaving fzdm2, qtxx1, qtxx2 and, when empty, bz to the table's defaults (the
    // imported lines; an automatic line always does).
    bool leaveExtrasDefault = false;
};

// A voucher as it was loaded: its key and its stored rows.  A modification or deletion acts on
// the voucher only while it is still exactly this: inside the write transaction, before anything
// is written, the rows under the key are read again and compared with these (the same IDs, each
// with the same value in every column); when another program copy has changed, moved (its
// number shifted) or deleted the voucher since, nothing is written.
struct LoadedVoucher {
    int year = 0, month = 0, pzh = 0;
    std::vector<StoredVoucherRow> rows;
};

// One saving of a voucher.  Applied in this order inside one write transaction: the check of the
// loaded voucher, the key check, the deletions, then `lines` in grid order (an id of 0 appends
// the line, another id rewrites that stored row).
struct VoucherWrite {
    int year = 0, month = 0, pzh = 0;
    bool requireFreeNumber = false;  // refuse when (year, month, pzh) already holds a row
    // A modification: the voucher as loaded, which must still be stored as it was.
    bool checkLoaded = false;
    LoadedVoucher loaded;
    std::vector<qint64> deleteIds{};
    struct Line {
        qint64 id = 0;
        VoucherRowValues values;
    };
    std::vector<Line> lines{};
};

enum class VoucherWriteResult {
    Written,
    NumberUsed,  // requireFreeNumber and the number is taken: nothing written
    Changed,     // checkLoaded and the voucher is no longer as loaded: nothing written
    Failed,      // the database could not be written (locked, full, a constraint): nothing written
};

// How long a write waits for another program's lock before it gives up; -1 keeps the database
// layer's own timeout.  Tests shorten it.
struct VoucherStoreOptions {
    int busyTimeoutMs = -1;
};

// The rows of voucher (year, month, pzh) of the account-set database `dbFile`, in the order the
// setting PZOrder gives: "0" entry order (XhInPzh, ID), anything else debit lines first, each
// side by ascending amount.  False, with the reason, when the database cannot be read; `*rows`
// is then empty.
[[nodiscard]] bool ReadVoucherRows(const QString& dbFile, int year, int month, int pzh,
                                   const QString& pzOrder, std::vector<StoredVoucherRow>* rows,
                                   QString* error);

// The month's highest voucher number, 0 when the month has no voucher.  False, with the reason,
// when the database cannot be read.
[[nodiscard]] bool ReadMonthMaxPzh(const QString& dbFile, int year, int month, int* pzhMax,
                                   QString* error);

// True when (year, month, pzh) holds at least one row; false also on a read failure (the reason
// in `*error`, empty when the number is simply free).
bool VoucherNumberUsed(const QString& dbFile, int year, int month, int pzh, QString* error);

// On Written, `*savedRowId` (when given) is the ID of one row of the voucher as the write left it:
// the voucher is found by it afterwards wherever another program copy may since have moved it.
[[nodiscard]] VoucherWriteResult WriteVoucher(const QString& dbFile, const VoucherWrite& write,
                                              QString* error,
                                              const VoucherStoreOptions& options = {},
                                              qint64* savedRowId = nullptr);

// The rows of the voucher that holds row `rowId` now, under the key it has now (another program
// copy may have moved its number since it was written), in the order of ReadVoucherRows.  Read
// in one statement; `*rows` is empty when the row is no longer stored.  False, with the reason,
// when the database cannot be read.
[[nodiscard]] bool ReadVoucherRowsOfRow(const QString& dbFile, qint64 rowId, const QString& pzOrder,
                                        std::vector<StoredVoucherRow>* rows, QString* error);

// The same saving on a connection whose transaction the caller holds (the period end writes its
// automatic vouchers inside its own): the checks and writes of WriteVoucher without the begin
// and the commit.  On Failed the statements written before the failure stay in the caller's
// transaction, which the caller then rolls back; a connection without an open transaction is
// refused (Failed) before anything is written.  WriteVoucher saves through it.
[[nodiscard]] VoucherWriteResult WriteVoucherInConn(DbConnection& conn, const VoucherWrite& write,
                                                    QString* error);

// Many vouchers at once, as an import brings them: the auxiliary items they name that the set
// lacks, then their lines, in one transaction.  Inside it, before anything is written, the
// numbers of the lines are checked against the vouchers stored by then (another program copy may
// have taken one since the caller looked); an item is added only when no row of fzkmGL has its
// kind and exactly its name by then.  Every line is written or none, and the items with them.
struct VoucherBatchItem {
    int bh = 0;  // the item kind
    QString mc;  // the exact name; added with sx 0 and no other column set
};
struct VoucherBatchLine {
    // The columns year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, the six
    // quantities, prices and amounts, zdRen (the preparer, `values.preparer`) and a non-empty
    // bz; every other column keeps the table's default.
    VoucherRowValues values;
    int item = -1;  // an index into VoucherBatchWrite::items: fzdm1 becomes that item's ID
};
struct VoucherBatchWrite {
    std::vector<VoucherBatchItem> items;
    std::vector<VoucherBatchLine> lines;
};
enum class VoucherBatchResult {
    Written,
    NumberUsed,  // a line's (year, month, pzh) already holds a stored row: nothing written
    Failed,      // the database refused a row, or could not be written: nothing written
};
// `*failedLine` is the index of the line whose number is used or whose row the database refused
// (-1 when no one line is to blame: the lock, an item, the commit).  `progress`, when given, is
// called with the count of lines written so far now and then.
[[nodiscard]] VoucherBatchResult WriteVoucherBatch(const QString& dbFile,
                                                   const VoucherBatchWrite& write, int* failedLine,
                                                   QString* error,
                                                   const VoucherStoreOptions& options = {},
                                                   const std::function<void(int)>& progress = {});

enum class VoucherDeleteResult {
    Deleted,
    Changed,  // the voucher is no longer as loaded: nothing deleted
    Failed,   // the database could not be written: nothing deleted, the reason given
};

// Deletes the loaded voucher's rows in one transaction, provided they are still stored exactly as
// loaded (see LoadedVoucher).
[[nodiscard]] VoucherDeleteResult DeleteLoadedVoucher(const QString& dbFile,
                                                      const LoadedVoucher& loaded, QString* error,
                                                      const VoucherStoreOptions& options = {});

// True when the rows `now` are the rows `loaded`: the same IDs, each with the same value in every
// column (in any order).
bool SameStoredRows(const std::vector<StoredVoucherRow>& loaded,
                    const std::vector<StoredVoucherRow>& now);

enum class ShiftResult {
    EmptyMonth,    // the month has no voucher: nothing to do
    Moved,         // at least one row got its new number
    NothingMoved,  // no voucher at or above the number (or, moving down, the number is taken)
    Failed,        // the database could not be written: nothing moved
};

// Moves the numbers of the month's vouchers from `fromPzh` on up by one (`direction` 0, to free
// `fromPzh` for an inserted voucher) or down by one (`direction` 1, to close the gap at an empty
// `fromPzh`).  One statement in one transaction.  Moving down is refused (NothingMoved) when
// `fromPzh` holds rows by the time the lock is taken: it would merge two vouchers.
[[nodiscard]] ShiftResult ShiftPzhInMonth(const QString& dbFile, int year, int month, int fromPzh,
                                          int direction, int* movedRows, QString* error,
                                          const VoucherStoreOptions& options = {});

// The lookups that loading fills the grid's hidden cells from.
struct VoucherAccount {
    QString mc, lb, fx, sx;  // full name, category, balance side, attribute (as text)
};
struct VoucherItem {
    QString mc, sx;  // name, foreign-currency flag (as text)
};
// One leaf account in the order kjkmEndALL gives them, with its search codes: voucher entry
// matches a typed code, pinyin code or wubi code against them from the first on.
struct VoucherAccountRow {
    QString dm, py, wb, mc, lb, fx, sx;
    int jc = 0;  // level
};
struct VoucherLookups {
    QHash<QString, VoucherAccount> accounts;     // by dm: the leaf accounts (kjkmEndALL)
    QHash<qint64, VoucherItem> items;            // by id (fzkmGL)
    std::vector<VoucherAccountRow> accountRows;  // the same accounts in the view's order
};
// Deletes every row of vouchers fromPzh..toPzh (both included) of (year, month) in one statement
// and one transaction; a range whose first number is above the last deletes nothing.  The later
// numbers are not closed up.  False, with the reason, and nothing deleted on failure.
[[nodiscard]] bool DeleteVoucherRange(const QString& dbFile, int year, int month, int fromPzh,
                                      int toPzh, int* deletedRows, QString* error,
                                      const VoucherStoreOptions& options = {});
// The same, but first, inside the delete's transaction, the preparers of the range are read
// again (as ReadRangePreparers does for `user`) and `allowed(hasOwn, hasOther)` decides: when it
// says no, nothing is deleted, `*refused` is set and the result is false with no reason.
[[nodiscard]] bool DeleteVoucherRangeIfAllowed(
    const QString& dbFile, int year, int month, int fromPzh, int toPzh, const QString& user,
    const std::function<bool(bool hasOwn, bool hasOther)>& allowed, bool* refused, QString* error,
    const VoucherStoreOptions& options = {});

// The preparers (zdRen) of the rows of that range: whether one is `user` and whether one is
// another (an empty preparer counts as another's).  False, with the reason, when unreadable.
[[nodiscard]] bool ReadRangePreparers(const QString& dbFile, int year, int month, int fromPzh,
                                      int toPzh, const QString& user, bool* hasOwn, bool* hasOther,
                                      QString* error);

[[nodiscard]] bool ReadVoucherLookups(const QString& dbFile, VoucherLookups* lookups,
                                      QString* error);
