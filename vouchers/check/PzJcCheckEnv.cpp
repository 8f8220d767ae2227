#include "vouchers/check/PzJcCheckEnv.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>

#include "core/base/MyIniFile.h"
#include "core/db/BusyTicks.h"
#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

PzJcCheckEnv::PzJcCheckEnv(PzJcContext ctx, PzJcHooks hooks, QString iniName, QString sysDataDir)
    : ctx_(std::move(ctx)),
      hooks_(std::move(hooks)),
      iniName_(std::move(iniName)),
      sysDataDir_(std::move(sysDataDir)) {
    lastTurn_.start();
}

QString PzJcCheckEnv::DbFile() const {
    return GetDbFullName(ctx_.PzJcDbName);
}

void PzJcCheckEnv::Add(const QString& text) {
    pending_ += text.split(QStringLiteral("\r\n"));
}

void PzJcCheckEnv::Step() const {
    if (hooks_.step) {
        hooks_.step();
    }
    if (hooks_.busy && lastTurn_.elapsed() >= hooks_.busyEvery.count()) {
        lastTurn_.restart();
        hooks_.busy();
    }
}

WorkFailure PzJcCheckEnv::WhileTheWindowTurns(const std::function<void()>& work) const {
    if (!hooks_.busy) {
        return RunCaught(work);
    }
    const auto turn = [this] {
        lastTurn_.restart();
        hooks_.busy();
    };
    turn();
    WorkThread thread(work);
    if (!thread.Started()) {
        return RunCaught(work);  // no thread to be had: the work here, without the turns
    }
    return thread.Wait(turn);
}

void PzJcCheckEnv::Yield() const {
    if (hooks_.yield) {
        lastTurn_.restart();
        hooks_.yield();
    }
}

bool PzJcCheckEnv::BlockGoesOn(DbConnection& conn, const QElapsedTimer& held) const {
    constexpr int kLongestInPieces = 5;
    return held.elapsed() < kLongestInPieces * PieceTime().count() && conn.AnotherWaits() == false;
}

bool PzJcCheckEnv::SwitchOn(const QString& key) const {
    return IniReadString(iniName_, QStringLiteral("RunParams"), key, QStringLiteral("0")) ==
           QStringLiteral("0");
}

void PzJcCheckEnv::Flush() {
    if (!pending_.isEmpty() && hooks_.write) {
        hooks_.write(pending_);
    }
    pending_.clear();
}

void PzJcCheckEnv::BeforeCommit(const QString& check) const {
    if (hooks_.beforeCommit) {
        hooks_.beforeCommit(check);
    }
}

void PzJcCheckEnv::BeforeWrite(const QString& check) const {
    if (hooks_.beforeWrite) {
        hooks_.beforeWrite(check);
    }
}

void PzJcCheckEnv::WriteHeld(const QString& check, std::chrono::milliseconds held) const {
    // The lock was free from the end of the check's last write transaction until this one took it.
    const qint64 freeBefore = letGo_.isValid() ? letGo_.elapsed() - held.count() : kFreeForALookMs;
    if (freeBefore >= kFreeForALookMs) {
        heldSinceLookMs_ = 0;
    }
    heldSinceLookMs_ += held.count();
    letGo_.restart();
    if (hooks_.writeHeld) {
        hooks_.writeHeld(check, held);
    }
}

bool PzJcCheckEnv::PlainWriterDue() const {
    return heldSinceLookMs_ >= kHeldBetweenLooksMs;
}

qint64 PzJcCheckEnv::LockFreeMs() const {
    return letGo_.isValid() ? letGo_.elapsed() : std::numeric_limits<qint64>::max();
}

std::unique_ptr<BusyTicks> PzJcCheckEnv::WatchBusy(DbConnection& conn) const {
    if (!hooks_.busy) {
        return nullptr;
    }
    const qint64 since = lastTurn_.elapsed();
    const auto first =
        std::chrono::milliseconds(std::max<qint64>(0, hooks_.busyEvery.count() - since));
    return std::make_unique<BusyTicks>(
        conn,
        [this] {
            lastTurn_.restart();
            hooks_.busy();
        },
        hooks_.busyEvery, first);
}

bool PzJcCheckEnv::OpenQuery(std::unique_ptr<DbQuery>& q, const QString& sql,
                             const QVariantList& params) const {
    DbConnection conn;
    if (!hooks_.busy || !conn.Open(DbFile())) {
        return ::OpenQuery(q, DbFile(), sql, params);  // tells why it cannot open, too
    }
    const std::unique_ptr<BusyTicks> busy = WatchBusy(conn);  // goes before the connection
    return OpenQueryInConn(q, conn, sql, params);
}

bool PzJcCheckEnv::ForEachPiece(bool byMonth, const std::function<bool(const Piece&)>& read) const {
    const int year = ctx_.PzJcYear;
    const int m1 = ctx_.PzJcMonth1;
    const int m2 = ctx_.PzJcMonth2;
    if (!byMonth || m1 >= m2) {
        return read({ctx_.PzJcWhereYM,
                     QStringLiteral("((b.year = %1) AND (b.month >= %2) AND (b.month <= %3))")
                         .arg(year)
                         .arg(m1)
                         .arg(m2),
                     QStringLiteral("(( month >= %1) and ( month <= %2))").arg(m1).arg(m2)});
    }
    for (int m = m1; m <= m2; ++m) {
        if (m > m1) {
            Yield();
        }
        const QString upper =
            m < m2 ? QStringLiteral("< %1").arg(m + 1) : QStringLiteral("<= %1").arg(m2);
        const QString months = QStringLiteral("(month >= %1) AND (month %2)").arg(m).arg(upper);
        if (!read({QStringLiteral("((year = %1) AND %2)").arg(year).arg(months),
                   QStringLiteral("((b.year = %1) AND (b.month >= %2) AND (b.month %3))")
                       .arg(year)
                       .arg(m)
                       .arg(upper),
                   QStringLiteral("(") + months + u')'})) {
            return false;
        }
    }
    return true;
}

PzJcTransaction::PzJcTransaction(const PzJcCheckEnv& env, QString check)
    : env_(env), check_(std::move(check)), conn_(ownConn_) {}

PzJcTransaction::PzJcTransaction(const PzJcCheckEnv& env, DbConnection& conn, QString check)
    : env_(env), check_(std::move(check)), conn_(conn) {}

PzJcTransaction::~PzJcTransaction() {
    // The watch goes before the transaction ends and the connection closes.
    busy_.reset();
    tx_.reset();  // rolls back unless committed
    Ended();
}

void PzJcTransaction::Ended() {
    if (held_.isValid()) {
        env_.WriteHeld(check_, std::chrono::milliseconds(held_.elapsed()));
        held_.invalidate();
    }
}

bool PzJcTransaction::Begin(QString* error) {
    if (&conn_ == &ownConn_) {
        if (!conn_.Open(env_.DbFile())) {
            return PzJcFail(error, conn_.ErrorText());
        }
    }
    env_.BeforeWrite(check_);
    if (&conn_ == &ownConn_) {
        busy_ = env_.WatchBusy(conn_);
    }
    tx_ = std::make_unique<DbTransaction>(conn_);
    if (!tx_->IsActive()) {
        return PzJcFail(error, tx_->ErrorText());
    }
    held_.start();
    return true;
}

bool PzJcTransaction::Commit(QString* error) {
    env_.BeforeCommit(check_);
    bool committed = false;
    // The commit syncs the journal and the file (and first waits for other copies' reads to end),
    // which no turn of the window can interrupt: with the busy hook it runs on a thread of its own
    // while the window takes its turns, touching nothing else meanwhile.
    const WorkFailure failure =
        env_.WhileTheWindowTurns([this, &committed] { committed = tx_ && tx_->Commit(); });
    const QString why = failure.Failed() ? failure.Text(QStringLiteral("保存检查所做的修改"))
                        : tx_            ? tx_->ErrorText()
                                         : QStringLiteral("transaction not begun");
    Ended();
    return committed || PzJcFail(error, why);
}

namespace {

// Between two blocks of repairs: a connection that waits for a lock of the set's database (a
// copy of this program saving, whose wait looks again every millisecond) raises its flag on the
// database's open mark while it waits (DbConnection::AnotherWaits), lowered only while SQLite
// looks at the lock again.  After the window's turn, the check looks for flags every millisecond,
// the window taking its turns meanwhile, until none has been raised for two milliseconds (a copy
// looking at the lock at one look is back in its wait at the next, or has the lock): each copy
// that waited has then taken the lock in turn.  When none waits, the next block begins after those
// two milliseconds.  While some do, the check waits until 200 ms pass with none of them getting
// through (a flag that stays raised: a copy waiting for a third one's lock), a second in all
// (copies that keep coming).  Where no flag can be seen, a short pause lets a copy that looks every
// millisecond take the lock.
//
// A writer that is no copy of this program waits SQLite's own way and raises no flag: it looks at
// the lock only every 100 ms once it has waited a while, so the two milliseconds would let it in
// by chance alone.  So when the check has held the lock a second since it last left it free that
// long (PzJcCheckEnv::PlainWriterDue), the next block waits, as above, until the lock has been free
// since the last commit for such a look and the most a sleep of the check's overran meanwhile (a
// machine that wakes the check late wakes such a writer late too); the writer looking then takes
// the lock, and the next block waits for its commit.
void LetAWaitingCopyIn(const PzJcCheckEnv& env, DbConnection& conn) {
    using Ms = std::chrono::milliseconds;
    constexpr auto kLook = Ms(1);
    constexpr qint64 kNoneForMs = 2;
    constexpr qint64 kStuckMs = 200;
    constexpr qint64 kMostMs = 1000;
    constexpr qint64 kTurnMs = 10;
    constexpr qint64 kUnseenMs = 5;
    env.Yield();
    const bool plainDue = env.PlainWriterDue();
    qint64 overran = 0;  // the most a sleep of the check overran its millisecond, capped
    const auto freeLongEnough = [&] {
        return !plainDue || env.LockFreeMs() >= PzJcCheckEnv::kFreeForALookMs + overran;
    };
    const bool seen = conn.AnotherWaits().has_value();
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer sinceThrough;  // since a copy last got through (another connection committed)
    sinceThrough.start();
    std::optional<qint64> version;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    QElapsedTimer none;  // since the first of the looks in a row that saw no flag
    for (;;) {
        bool over = false;  // as far as the copies go
        if (!seen) {
            over = waited.elapsed() >= kUnseenMs;
        } else if (sinceThrough.elapsed() >= kStuckMs || waited.elapsed() >= kMostMs) {
            over = true;
        } else if (conn.AnotherWaits().value_or(false)) {
            none.invalidate();
        } else if (!none.isValid()) {
            none.start();
        } else {
            over = none.elapsed() >= kNoneForMs;
        }
        if (over && freeLongEnough()) {
            return;
        }
        const auto before = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kLook);
        const auto slept =
            std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - before);
        overran = std::min<qint64>(std::max<qint64>(overran, (slept - kLook).count()),
                                   PzJcCheckEnv::kPlainWriterLooksMs);
        if (sinceTurn.elapsed() >= kTurnMs) {
            env.Yield();
            sinceTurn.restart();
            qint64 now = 0;
            if (seen && ReadDataVersion(conn, &now)) {
                if (version && *version != now) {
                    sinceThrough.restart();
                }
                version = now;
            }
        }
    }
}

}  // namespace

bool PzJcWriteInBlocks(PzJcCheckEnv& env, DbConnection& conn, const QString& check, size_t count,
                       const std::function<bool(size_t i, QString* error)>& repair, QString* error,
                       const std::function<void()>& committed, size_t mostPerBlock) {
    return PzJcWriteInBlocks(
        env, conn, check, count,
        [&repair](size_t i, QString* why) {
            return repair(i, why) ? PzJcPart::Made : PzJcPart::Failed;
        },
        error, committed, mostPerBlock);
}

bool PzJcWriteInBlocks(PzJcCheckEnv& env, DbConnection& conn, const QString& check, size_t count,
                       const std::function<PzJcPart(size_t i, QString* error)>& repair,
                       QString* error, const std::function<void()>& committed,
                       size_t mostPerBlock) {
    for (size_t i = 0, blocks = 0; i < count; ++blocks) {
        if (blocks > 0 || env.PlainWriterDue()) {
            LetAWaitingCopyIn(env, conn);
        }
        PzJcTransaction tx(env, conn, check);
        if (!tx.Begin(error)) {
            return false;
        }
        QElapsedTimer block;
        block.start();
        const size_t first = i;
        for (bool more = true; more;) {
            switch (repair(i, error)) {
                case PzJcPart::Failed:
                    return false;
                case PzJcPart::More:
                    more = false;  // the same repair goes on in the next block
                    break;
                case PzJcPart::Made:
                    ++i;
                    more = i < count && i - first < mostPerBlock &&
                           block.elapsed() < env.PieceTime().count();
                    break;
            }
        }
        if (!tx.Commit(error)) {
            return false;
        }
        if (committed) {
            committed();
        }
        env.Flush();
    }
    return true;
}
