#pragma once
// What one check of the data check works with while it checks one account set: the check
// context, the report lines it writes, the steps of the window's bar for the set (prgBar2), the
// switches of cw.ini [RunParams], and its writes to the set's database.
//
// Report lines follow one format: a finding begins with a full-width space and its mark ("▲" an
// error to correct, "△" a hint, "☆" a repair the check made), explanation lines with two
// full-width spaces, and a text holding CR LF stands as two lines.
//
// A check never keeps other program copies waiting for long: in the set's database, which keeps
// a rollback journal, a copy saving a voucher waits for every lock another holds, a read's as
// well as a write's.  So a check that reads many lines reads them in pieces, each a statement of
// its own of about `pieceTime` (the window takes a turn between them, no lock held), and writes
// its repairs in write transactions of about that length (PzJcTransaction, PzJcWriteInBlocks),
// each deciding its repairs from the rows as they are under the write lock: what was read before
// only names the rows to look at, so that a change another copy made in between is never written
// over or merged with.  Nor does it shut out a program that is no copy of this one (a backup
// script, another tool on the set): such a writer waits SQLite's own way, unseen, looking at the
// lock at most every 100 ms, so the check leaves the lock free long enough for such a look at
// least once a second of holding it (PzJcWriteInBlocks).
//
// Nor does it keep the window still: the window takes its turns within a check's statements,
// also while one waits for another copy's lock (BusyTicks.h), and while a commit syncs the journal
// and the file on a thread of its own.
//
// A check's report lines are held until the work they tell of is done: when a check fails, its
// transaction is rolled back and its lines since the last Flush are dropped, so the report never
// tells of a repair that was undone.  A check that commits several transactions flushes after
// each.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "core/base/WorkThread.h"
#include "core/db/DbConnection.h"
#include "vouchers/check/PzJcContext.h"

class BusyTicks;
class DbQuery;
class DbTransaction;

// The window's side of a run, all optional.
struct PzJcHooks {
    std::function<void(const QStringList& lines)> write;  // lines for the report, in order
    std::function<void()> step;                           // one step of the set's bar
    // Lets the window repaint; nothing during a demonstration.  The check holds no lock of the
    // set's database meanwhile.
    std::function<void()> yield;
    // Called inside each write transaction of a check just before it commits, with the check's
    // name.
    std::function<void(const QString& check)> beforeCommit;
    // Called just before each write transaction of a check begins, with the check's name: the
    // check has read what it is about to repair and holds no lock of the set's database, so that
    // another program copy may write meanwhile.
    std::function<void(const QString& check)> beforeWrite;
    // Called when each write transaction of a check has ended (committed or rolled back), with
    // the check's name and how long it held the set's write lock.
    std::function<void(const QString& check, std::chrono::milliseconds held)> writeHeld;
    // Called while a statement of a check's transaction runs (or waits for another copy's lock),
    // at most once each `busyEvery` (BusyTicks.h), and while a check's commit runs on a thread of
    // its own: the window repaints and moves the set's bar within a long check.  It must not touch
    // the set's database.
    std::function<void()> busy;
    std::chrono::milliseconds busyEvery{150};
    // How long a check works on the set's database at a stretch (a piece of a long read, a block
    // of repairs) before it lets go of it for other program copies (a block of the gap closing
    // goes on while none waits, PzJcCheckEnv::BlockGoesOn); 0 for the smallest pieces (a voucher,
    // a repair).
    std::chrono::milliseconds pieceTime{200};
};

class PzJcCheckEnv {
public:
    // `iniName` is cw.ini (the switches), `sysDataDir` the system-data folder ending in "/".
    PzJcCheckEnv(PzJcContext ctx, PzJcHooks hooks, QString iniName, QString sysDataDir);

    const PzJcContext& Ctx() const { return ctx_; }
    // The full file name of the set's database.
    QString DbFile() const;
    const QString& SystemDataDir() const { return sysDataDir_; }

    // Appends a report line (a text with CR LF as two lines).
    void Add(const QString& text);
    void Blank() { Add(QString()); }
    // One step of the set's bar.  A step is no turn of the window: when `busyEvery` has passed
    // since its last turn, the busy hook is called here too, so that a check stepping through
    // many rows between its statements never keeps the window still for long.
    void Step() const;
    // The window's turn, where the check holds no lock of the set's database.
    void Yield() const;
    // Runs `work` on a thread of its own while the window takes its turns (the busy hook, at
    // once and about ten times a second), or here without the hook or a thread to be had; how it
    // ended.  `work` must touch nothing the window's turns touch.
    WorkFailure WhileTheWindowTurns(const std::function<void()>& work) const;
    std::chrono::milliseconds PieceTime() const { return hooks_.pieceTime; }
    // Whether a block of repairs on `conn` that began `held` ago goes on past the piece's time:
    // while no other connection waits for the lock (DbConnection::AnotherWaits), at most five
    // pieces' time in all, so that a copy saving meanwhile still waits about that long at most and
    // one that begins to wait gets in at the block's next stop; never where waits cannot be seen,
    // nor with the smallest pieces.  For repairs whose block keeps its pages in memory (the gap
    // closing): a longer block of the others would spill into the file under the exclusive lock.
    bool BlockGoesOn(DbConnection& conn, const QElapsedTimer& held) const;
    // A switch of cw.ini [RunParams], read now: on when it reads "0" or is missing.
    bool SwitchOn(const QString& key) const;

    // Hands the lines written since the last flush to the report.
    void Flush();
    // Drops them (the work they tell of was undone).
    void DropPending() { pending_.clear(); }
    const QStringList& Pending() const { return pending_; }

    void BeforeCommit(const QString& check) const;
    void BeforeWrite(const QString& check) const;
    // Tells the hook, and keeps the record of the write lock that PlainWriterDue reads: a write
    // transaction of the check has ended, having held the lock for `held`.
    void WriteHeld(const QString& check, std::chrono::milliseconds held) const;
    // Whether the write lock, let go by the check's last write transaction, must stay free long
    // enough for a writer that waits SQLite's own way to look at it once (kPlainWriterLooksMs,
    // and the time the machine takes to wake it): the check has held the lock for
    // kHeldBetweenLooksMs or more, in one transaction or several, since it last left it free that
    // long.  False while the check has not held it that long since.
    bool PlainWriterDue() const;
    // How long since the check's last write transaction ended (its lock let go), in milliseconds.
    qint64 LockFreeMs() const;

    // SQLite's own wait (sqlite3_busy_timeout: a backup script, the sqlite3 tool, python's
    // sqlite3 module) looks at the lock again after 1, 2, 5, 10, ... ms, and every 100 ms once it
    // has waited a quarter of a second; it raises no flag on the open mark.
    static constexpr qint64 kPlainWriterLooksMs = 100;
    // How long the lock stays free for one such look: a writer woken up to 20 ms late still finds
    // it free (and longer on a machine that wakes the check itself late, LetAWaitingCopyIn).
    static constexpr qint64 kFreeForALookMs = kPlainWriterLooksMs + 20;
    // The most the check holds the write lock before it leaves it free for such a look: a plain
    // writer then waits about a second or two at most (the block that ends past it too).
    static constexpr qint64 kHeldBetweenLooksMs = 1000;
    // The watch that calls the busy hook while statements of `conn` run (none without the hook);
    // its first call is due `busyEvery` after the window's last turn (a call of the busy or the
    // yield hook), however many watches came and went since.
    std::unique_ptr<BusyTicks> WatchBusy(DbConnection& conn) const;
    // Reads `sql` into `q` as OpenQuery (MyDBUtils.h) does on the set's database; with the busy
    // hook, on a connection of its own that the hook watches while the statement runs.
    [[nodiscard]] bool OpenQuery(std::unique_ptr<DbQuery>& q, const QString& sql,
                                 const QVariantList& params = {}) const;

    // A piece of the checked period that a statement reads at once: its condition on the lines
    // (as PzJcWhereYM), on the lines as "b", and on the month alone.
    struct Piece {
        QString period;
        QString linePeriod;
        QString months;
    };
    // Runs `read` on each piece of the period, stopping at its first false: a month at a time
    // when the statement reads many lines (`byMonth`), so that other program copies may write
    // between the months (the window takes its turn there, no lock held); else the whole period
    // at once.  A month is [m, m + 1), the last one [m, m], so that the pieces hold what the
    // period holds, in its order.
    bool ForEachPiece(bool byMonth, const std::function<bool(const Piece&)>& read) const;

private:
    PzJcContext ctx_;
    PzJcHooks hooks_;
    QString iniName_;
    QString sysDataDir_;
    QStringList pending_;
    mutable QElapsedTimer lastTurn_;  // since the window's last turn
    mutable QElapsedTimer letGo_;     // since the check's last write transaction ended
    // How long the check has held the write lock since it last left it free for a plain look.
    mutable qint64 heldSinceLookMs_ = 0;
};

// A write transaction of a check on the set's database: what it writes goes through Conn(), and
// nothing of it stays unless Commit succeeds.  A check whose tables are small (the chart, the
// items, the balances, the definitions) makes all its reads and writes in one; the checks of the
// voucher lines and the month sums write each block of repairs in one (PzJcWriteInBlocks).  The
// hooks hear of it before it begins and when it ends, with how long it held the write lock.
class PzJcTransaction {
public:
    // On a connection of its own, watched by the busy hook.
    PzJcTransaction(const PzJcCheckEnv& env, QString check);
    // On the check's open connection `conn` (outside a transaction; the check watches it).
    PzJcTransaction(const PzJcCheckEnv& env, DbConnection& conn, QString check);
    ~PzJcTransaction();
    PzJcTransaction(const PzJcTransaction&) = delete;
    PzJcTransaction& operator=(const PzJcTransaction&) = delete;

    // Opens the database and begins (taking the write lock: another program copy saving a
    // voucher waits for the check).  False, with the reason, when either fails.
    [[nodiscard]] bool Begin(QString* error);
    DbConnection& Conn() { return conn_; }
    // Tells the hook, then commits.  False, with the reason, when the commit fails: nothing of
    // the transaction stays.
    [[nodiscard]] bool Commit(QString* error);

private:
    // Tells the hook how long the write lock was held (once).
    void Ended();

    const PzJcCheckEnv& env_;
    QString check_;
    DbConnection ownConn_;
    DbConnection& conn_;
    std::unique_ptr<DbTransaction> tx_;
    std::unique_ptr<BusyTicks> busy_;  // goes before the connection closes
    QElapsedTimer held_;               // since the write lock was taken
};

// Repairs written a block at a time on the check's connection `conn` (open, outside a
// transaction): each block one write transaction (PzJcTransaction) that takes repairs until
// `PieceTime()` has passed, or `mostPerBlock` repairs, so that another program copy's save waits
// about that long at most.  `repair(i, error)` makes the i-th of `count` repairs inside the open
// transaction, deciding it from the rows as they are under the write lock.  After each block has
// committed, the report lines written so far are handed on (Flush); between two blocks the window
// takes its turns while the copies that wait for the lock take it, each in turn (seen by their
// flags, DbConnection::AnotherWaits), and the next block begins at once when none waits, unless
// the lock is due to stay free for a plain writer's look (PzJcCheckEnv::PlainWriterDue; then also
// before the first block).  False, with the reason, when a block cannot begin, write or commit:
// that block is undone, the blocks before it stay.  `committed`, when given, is called after each
// block has committed, before its lines are handed on.
[[nodiscard]] bool PzJcWriteInBlocks(PzJcCheckEnv& env, DbConnection& conn, const QString& check,
                                     size_t count,
                                     const std::function<bool(size_t i, QString* error)>& repair,
                                     QString* error, const std::function<void()>& committed = {},
                                     size_t mostPerBlock = SIZE_MAX);

// What one call of a repair that may take several blocks did: it is made (the block may take the
// next), a part of it is written and the block ends there (the repair goes on in the next block,
// deciding again from the rows as they are then), or it failed.
enum class PzJcPart { Made, More, Failed };
// The same for repairs that each leave the data sound after any of their parts, as the gap
// closing of a busy month written a few thousand vouchers at a time: `repair(i, error)` writes a
// part of at most about `PieceTime()`.
[[nodiscard]] bool PzJcWriteInBlocks(
    PzJcCheckEnv& env, DbConnection& conn, const QString& check, size_t count,
    const std::function<PzJcPart(size_t i, QString* error)>& repair, QString* error,
    const std::function<void()>& committed = {}, size_t mostPerBlock = SIZE_MAX);

// Sets `*error` to `why` and returns false.
inline bool PzJcFail(QString* error, const QString& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}
