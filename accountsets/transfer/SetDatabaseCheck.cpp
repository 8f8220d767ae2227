#include "accountsets/transfer/SetDatabaseCheck.h"

#include <sqlite3.h>

#include <chrono>
#include <future>

#include <QFile>
#include <QFileInfo>

namespace {

// A read-only connection that closes itself.
class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_busy_timeout(db_, 10000);
    }
    ~ReadOnlyDb() { sqlite3_close(db_); }
    ReadOnlyDb(const ReadOnlyDb&) = delete;
    ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;

    bool IsOpen() const { return db_ != nullptr; }

    // The first column of the first row of `sql` (with `text` bound to its one parameter, when
    // given) as text; false when the statement fails.
    bool FirstValue(const char* sql, const QByteArray& text, QByteArray* value) const {
        sqlite3_stmt* stmt = nullptr;
        bool ok = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK;
        if (ok && !text.isNull()) {
            ok = sqlite3_bind_text(stmt, 1, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
        }
        if (ok) {
            const int rc = sqlite3_step(stmt);
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            value->clear();
            if (rc == SQLITE_ROW) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                *value = p ? QByteArray(p) : QByteArray("");
            }
        }
        sqlite3_finalize(stmt);
        return ok;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

bool CheckSetDatabaseFile(const QString& path, const QString& shownName, QString* why) {
    if (!QFileInfo(path).isFile()) {
        *why = QStringLiteral("数据库文件 %1 不存在").arg(shownName);
        return false;
    }
    const ReadOnlyDb db(path);
    QByteArray value;
    if (!db.IsOpen() ||
        !db.FirstValue("SELECT count(*) FROM sqlite_master", QByteArray(), &value)) {
        *why = QStringLiteral("数据库文件 %1 不是本系统的数据库，或无法读取").arg(shownName);
        return false;
    }
    if (!db.FirstValue("PRAGMA quick_check(1)", QByteArray(), &value) || value != "ok") {
        *why = QStringLiteral("数据库文件 %1 已损坏").arg(shownName);
        return false;
    }
    for (const char* table : {"kjkmGL", "fzkmGL", "yeGL", "pzGL"}) {
        if (!db.FirstValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                           "AND name = ?1 COLLATE NOCASE",
                           QByteArray(table), &value) ||
            value != "1") {
            *why = QStringLiteral("数据库文件 %1 不是账套数据库（没有表 %2）")
                       .arg(shownName, QString::fromLatin1(table));
            return false;
        }
    }
    return true;
}

struct SetDatabaseCheckRun::State {
    QString path;
    QString shownName;
    bool passed = false;
    QString why;
    std::future<void> worker;
};

SetDatabaseCheckRun::SetDatabaseCheckRun(const QString& path, const QString& shownName)
    : state_(std::make_unique<State>()) {
    state_->path = path;
    state_->shownName = shownName;
    State* s = state_.get();
    s->worker = std::async(std::launch::async, [s] {
        s->passed = CheckSetDatabaseFile(s->path, s->shownName, &s->why);
    });
}

SetDatabaseCheckRun::~SetDatabaseCheckRun() {
    if (state_->worker.valid()) {
        state_->worker.wait();
    }
}

bool SetDatabaseCheckRun::Wait(QString* why, const std::function<void()>& busy) {
    if (state_->worker.valid()) {
        while (busy && state_->worker.wait_for(std::chrono::milliseconds(100)) !=
                           std::future_status::ready) {
            busy();
        }
        state_->worker.get();
    }
    if (!state_->passed) {
        *why = state_->why;
    }
    return state_->passed;
}
