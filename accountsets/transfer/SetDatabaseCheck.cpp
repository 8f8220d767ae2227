#include "accountsets/transfer/SetDatabaseCheck.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "core/base/WorkThread.h"
#include "core/db/DbConnectionPool.h"

namespace {

bool IsBusy(int code) {
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

// A read-only connection that closes itself.
class ReadOnlyDb {
public:
    ReadOnlyDb(const QString& path, int waitMs) {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        DbDetail::SetBusyWait(db_, waitMs);
    }
    ~ReadOnlyDb() {
        if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db_);
    }
    ReadOnlyDb(const ReadOnlyDb&) = delete;
    ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    // True when the last statement failed because another connection held the file longer than
    // the wait.
    bool WasBusy() const { return busy_; }

    // Runs `sql`, a statement without rows (BEGIN, COMMIT); false when it fails.
    bool Run(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        busy_ = IsBusy(rc);
        return rc == SQLITE_OK;
    }

    // The first column of the first row of `sql` (with `text` bound to its one parameter, when
    // given) as text; false when the statement fails.
    bool FirstValue(const char* sql, const QByteArray& text, QByteArray* value) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK && !text.isNull()) {
            rc = sqlite3_bind_text(stmt, 1, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            value->clear();
            if (rc == SQLITE_ROW) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                *value = p ? QByteArray(p) : QByteArray("");
            }
        }
        sqlite3_finalize(stmt);
        busy_ = IsBusy(rc);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

private:
    sqlite3* db_ = nullptr;
    bool busy_ = false;
};

}  // namespace

bool CheckSetDatabaseFile(const QString& path, const QString& shownName, QString* why, int waitMs) {
    if (!QFileInfo(path).isFile()) {
        *why = QStringLiteral("数据库文件 %1 不存在").arg(shownName);
        return false;
    }
    ReadOnlyDb db(path, waitMs);
    const auto busy = [&] {
        *why = QStringLiteral("数据库文件 %1 正在被使用，请稍后再试").arg(shownName);
        return false;
    };
    // The whole test reads one state of the file, in one read transaction: another program copy
    // writing meanwhile is waited for once, not before each statement.
    QByteArray value;
    if (!db.IsOpen() || !db.Run("BEGIN") ||
        !db.FirstValue("SELECT count(*) FROM sqlite_master", QByteArray(), &value)) {
        if (db.WasBusy()) {
            return busy();
        }
        *why = QStringLiteral("数据库文件 %1 不是本系统的数据库，或无法读取").arg(shownName);
        return false;
    }
    if (!db.FirstValue("PRAGMA quick_check(1)", QByteArray(), &value) || value != "ok") {
        if (db.WasBusy()) {
            return busy();
        }
        *why = QStringLiteral("数据库文件 %1 已损坏").arg(shownName);
        return false;
    }
    for (const char* table : {"kjkmGL", "fzkmGL", "yeGL", "pzGL"}) {
        if (!db.FirstValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                           "AND name = ?1 COLLATE NOCASE",
                           QByteArray(table), &value) ||
            value != "1") {
            if (db.WasBusy()) {
                return busy();
            }
            *why = QStringLiteral("数据库文件 %1 不是账套数据库（没有表 %2）")
                       .arg(shownName, QString::fromLatin1(table));
            return false;
        }
    }
    return true;
}

struct SetDatabaseCheckRun::State {
    State(const QString& path, const QString& shownName)
        : path(path),
          shownName(shownName),
          worker([this] { passed = CheckSetDatabaseFile(this->path, this->shownName, &why); }) {}

    const QString path;
    const QString shownName;
    bool passed = false;
    QString why;
    WorkThread worker;  // last: started once the rest is made
};

SetDatabaseCheckRun::SetDatabaseCheckRun(const QString& path, const QString& shownName)
    : state_(std::make_unique<State>(path, shownName)) {}

SetDatabaseCheckRun::~SetDatabaseCheckRun() = default;

bool SetDatabaseCheckRun::Wait(QString* why, const std::function<void()>& busy) {
    const WorkFailure& failure = state_->worker.Wait(busy);
    if (failure.Failed()) {
        *why = failure.Text(QStringLiteral("检查数据库"));
        return false;
    }
    if (!state_->passed) {
        *why = state_->why;
    }
    return state_->passed;
}
