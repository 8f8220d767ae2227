#pragma once
// The fields of the lines a voucher list shows, read a block of neighbouring lines at a time and a
// few blocks kept: the block cache of the list (LineList, ScPz1Core.h), which holds its lines as
// their numbers (pzGL ids) only.  Each line reads as the saved query A4 gives it: the voucher line
// (pzGL) with its account's full name (kjkmEndALL), its item's name and its counter-party's name
// (fzkmGL).  Nothing is written.
//
// A block is read as work of its own (Read): made from the lines shown on the list's thread, done
// on any thread (a window's reading thread, WindowReadUi.h, while it goes on painting), given back
// on the list's thread (Take).  The work holds what it reads and touches nothing of the cache.  A
// block belongs to the order of the lines shown it was made in: once the lines shown are others
// (the list read or sorted again, Renew), a block read before is never kept.  A line that another
// program copy deleted reads as gone, never as a line of empty fields.  A block that could not be
// read is remembered as failed, its lines reading so, and is read again (WorkAgain) only when the
// set can be read at once: a lock that made it fail is gone then.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "books/voucherlist/LineNumbers.h"
#include "core/db/DbQuery.h"

namespace ScPz1 {

class LineBlocks {
public:
    // The lines of a block: the lines shown from a multiple of it on.
    static constexpr int kLines = 128;
    // The blocks kept; reading one more lets go of the one used longest ago.
    static constexpr size_t kKept = 8;

    // The fields of A4, in its order; FieldIndex is -1 for a name that is none (letter case
    // aside).  FieldSource reads the field from the line (p), its account's full name (b), its
    // item (f1) and its counter-party (f2); FieldExpr is the same named as the field.
    static const QStringList& FieldNames();
    static int FieldIndex(const QString& name);
    static QString FieldSource(int field);
    static QString FieldExpr(int field);

    // The read of one block.
    struct Read {
        // Reads the fields of the block's lines as they are now.  Fails, with the reason, when the
        // database cannot be read or the system gives too little memory (NoMemoryText).  A read
        // again of a block that failed reads nothing, `locked`, when the set cannot be read at
        // once (another connection's lock keeps it): it never waits for a lock still held.
        void Do();
        // The numbers of its lines that are no more, in the order shown, once read.
        std::vector<qint64> Gone() const;

        // What the read works with, taken when made.
        QString db;
        quint64 order = 0;            // the order of the lines shown it was made in
        int first = 0;                // the index among the lines shown of its first line
        std::vector<qint64> numbers;  // of its lines, in the order shown
        std::shared_ptr<const QHash<QString, QString>> names;  // the accounts' full names by
                                                               // code, letters A to Z as a to z
        bool again = false;  // a read again of a block that failed (WorkAgain)
        // What it found.
        bool read = false;
        bool locked = false;  // a read again: the set could not be read at once
        QString error;        // why not read
        std::unique_ptr<DbQuery> lines;
        std::vector<int> recNo;  // of each line in `lines`, 0 for a line that is no more
    };
    // The read of the block of the line `index` of `shown` (0-based, within it) for no order yet
    // (a sort's work reads the first block of its new order so), the accounts' names read with it.
    static Read ReadOf(const QString& db, const LineNumbers& shown, int index);

    LineBlocks();
    ~LineBlocks();
    LineBlocks(const LineBlocks&) = delete;
    LineBlocks& operator=(const LineBlocks&) = delete;

    // The lines shown are others from now on: the blocks and failures are let go, a read made
    // before is stale; with `names` the accounts' full names are read again with the next block
    // (the lines may name accounts the names read do not hold).
    void Renew(bool names);
    // The order of the lines shown, new at each Renew.
    quint64 Order() const { return order_; }

    // The read of the block of the line `index` of `shown` (0-based); nothing when that block is
    // held or failed, or `index` is no line of `shown`.
    std::optional<Read> Work(const QString& db, const LineNumbers& shown, int index) const;
    // The read again of the failed block of the line `index` of `shown`; nothing when that block
    // did not fail.
    std::optional<Read> WorkAgain(const QString& db, const LineNumbers& shown, int index) const;
    // Keeps the block the work read, of the `shown` lines shown now (a few are kept, those used
    // longest ago going first; a block read again is failed no more).  Stale when the lines shown
    // are others since the work was made; Failed, with the reason, when the work did not read the
    // block: its lines then read as failed.
    enum class Taken { Kept, Stale, Failed };
    Taken Take(Read read, size_t shown, QString* error);

    // Whether the block of the line `index` (0-based) is held, or failed to be read.
    bool Held(int index) const;
    bool Failed(int index) const;
    // Whether the line `index` is held as a line that is no more (another copy deleted it before
    // its block was read).
    bool Gone(int index) const;
    // Lets go of every block held that shows one of `gone` (numbers in ascending order) as a line
    // still there, so that it is read again as it is now.
    void Forget(const std::vector<qint64>& gone);
    // The value of a field of the line `index`, or an invalid value when its block is not held.
    QVariant ValueAt(int index, int field) const;
    // The line `index`, invalid while its block is not held; valid until the next line is asked
    // for.
    DbRecord RecordAt(int index) const;

private:
    struct Block;
    // The block holding `index` with the line's row in it (0 for a line that is no more), or
    // null; the block found becomes the one used last.
    const Block* BlockOf(int index, int* row) const;

    mutable std::vector<std::unique_ptr<Block>> blocks_;  // the most recently used last
    std::vector<int> failed_;  // the first index of each block that failed to be read
    quint64 order_ = 0;
    // The accounts' full names by code (letters A to Z as a to z), read with the first block.
    std::shared_ptr<const QHash<QString, QString>> names_;
};

}  // namespace ScPz1
