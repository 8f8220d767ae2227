#pragma once
// One moment of a database for several reads.  While a DbReadSnapshot lives, every read of its
// thread on that database through the layer (ReadRows, ReadRowsSparingCache, OpenQuery, a pooled
// DbConnection) runs on one connection inside one read transaction, so that they all see the
// database as it was when the snapshot began: what another connection commits meanwhile is seen
// by none of them (in a rollback journal the writer waits for the snapshot to end, as for any
// read; in a write-ahead log it commits and is seen afterwards).  Other threads are not affected.
//
//     const DbReadSnapshot moment(dbFile);
//     if (!moment.IsHeld()) { ... moment.ErrorText() ... }
//     ReadRows(dbFile, totals ...);  ReadRows(dbFile, lines ...);  // one moment
//
// A second thread may read beside it at the same moment through a snapshot made from the first.
//
// Keep it short: a writer of another program copy waits while it lives.

#include <memory>
#include <optional>

#include <QString>
#include <QtGlobal>

namespace DbDetail {
struct ConnectionState;
}

class DbReadSnapshot {
public:
    explicit DbReadSnapshot(const QString& dbFile);
    // A snapshot of the same moment as `first`, which another thread holds (and goes on holding
    // while this one lives), for this thread's reads beside it; taken without waiting at any
    // step (a new connection's opening, its open mark and the first read).  Not held when `first`
    // is not, when the database keeps a write-ahead log (whose readers each see the moment they
    // begin; the mode as `first` found it by its own read, SharedReadMoment.h), or when another
    // connection is about to commit (the read lock is not given at once): the thread holding
    // `first` then reads at its moment itself.  In a rollback journal no copy commits while
    // `first` holds its read lock, so a lock taken beside it reads what it reads.
    DbReadSnapshot(const QString& dbFile, const DbReadSnapshot& first);
    ~DbReadSnapshot();
    DbReadSnapshot(const DbReadSnapshot&) = delete;
    DbReadSnapshot& operator=(const DbReadSnapshot&) = delete;

    // False, with ErrorText(), when the database could not be opened or read (another
    // connection's lock held for longer than the busy timeout), or when this thread holds a
    // snapshot already.
    bool IsHeld() const { return state_ != nullptr; }
    const QString& ErrorText() const { return error_; }

    // The database's change counter at this moment (the file header's, which every commit of any
    // connection or program copy moves on), so that a reader can tell whether anything was
    // written since an earlier moment whose counter it kept: equal counters, nothing written.
    // Nothing when it does not tell: not held, or a write-ahead log (whose commits need not move
    // it).
    std::optional<quint32> ChangeCounter() const;

private:
    // Begins the read transaction on `state` and pins it on this thread.
    void Take(std::shared_ptr<DbDetail::ConnectionState> state, bool wait);

    std::shared_ptr<DbDetail::ConnectionState> state_;
    QString error_;
    bool shared_ = false;  // a snapshot beside this one reads its moment
    bool wal_ = false;     // the file keeps a write-ahead log
};
