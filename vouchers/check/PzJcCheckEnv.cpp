#include "vouchers/check/PzJcCheckEnv.h"

#include <algorithm>

#include "core/base/MyIniFile.h"
#include "core/db/BusyTicks.h"
#include "core/db/DbQuery.h"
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
    lastTurn_.restart();
    if (hooks_.step) {
        hooks_.step();
    }
}

void PzJcCheckEnv::Yield() const {
    if (hooks_.yield) {
        hooks_.yield();
    }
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
    if (hooks_.writeHeld) {
        hooks_.writeHeld(check, held);
    }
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
    const bool committed = tx_ && tx_->Commit();
    const QString why = tx_ ? tx_->ErrorText() : QStringLiteral("transaction not begun");
    Ended();
    return committed || PzJcFail(error, why);
}
