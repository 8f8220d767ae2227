#include "accountsets/upkeep/ZtDelCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "accountsets/sets/ZtAddCore.h"
#include "core/app/OperatorTable.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbFileCopy.h"
#include "core/db/DbOpenMark.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

namespace {

// Category 账套管理 and its rights 删除账套, 暂停账套.
constexpr int kCatZt = 10;
constexpr int kRightDelete = 16;
constexpr int kRightPause = 17;
constexpr int kRightHide = 18;

const QString kSysDb = QStringLiteral("cwSys.mdb");
const QString kDeletingSuffix = QStringLiteral(".deleting");

// Opens cwSys.mdb for a write: the layer's connection, or one waiting `busyTimeoutMs` for
// another copy's lock.
bool OpenSys(DbConnection& conn, int busyTimeoutMs, QString* error) {
    const QString full = GetDbFullName(kSysDb);
    const bool open = busyTimeoutMs >= 0 ? conn.OpenWaiting(full, busyTimeoutMs) : conn.Open(full);
    if (!open && error) {
        *error = conn.ErrorText();
    }
    return open;
}

bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// True when `dbname` is a plain file name in the data folder that may be deleted with its set:
// no folder in it, not hidden, not one of the system databases.
bool IsSetDatabaseName(const QString& dbname) {
    if (dbname.isEmpty() || dbname.startsWith(u'.') || dbname.contains(u'/') ||
        dbname.contains(u'\\')) {
        return false;
    }
    for (const QChar c : dbname) {
        if (c.unicode() < 0x20) {
            return false;
        }
    }
    for (const char* system : {"cwsys.mdb", "cwfrm.mdb", "cwwrk.mdb", "cwtmp.mdb"}) {
        if (dbname.compare(QLatin1String(system), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return true;
}

// Removes `path` when it exists; false when it is still there afterwards.
bool RemoveFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    QFile::remove(path);
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

// The old lock file of a database: its name with ".mdb" replaced by ".ldb" (any letter case).
QString LockFileName(const QString& dbname) {
    QString name = dbname;
    static const QRegularExpression mdb(QStringLiteral("\\.mdb"),
                                        QRegularExpression::CaseInsensitiveOption);
    name.replace(mdb, QStringLiteral(".ldb"));
    return name;
}

// Removes the files of the deleted set `id`: its report-definition workbook, its month reports
// (报表_帐套<ID>_*: set 7 never takes those of set 17), the side files of its database, the old
// lock file, and last the database under its temporary name `renamed` (empty when it had none).
// Returns the files that are still there.
QStringList RemoveSetFiles(qint64 id, const QString& dbname, const QString& renamed,
                           const ZtDelOptions& options) {
    QStringList left;
    auto remove = [&left](const QString& path) {
        if (!RemoveFile(path)) {
            left << path;
        }
    };
    remove(SysDataDir + ZtReportBookName(id));
    const QString prefix = QStringLiteral("报表_帐套%1_").arg(id);
    const QDir reports(ReportDir);
    for (const QString& name :
         reports.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
            remove(reports.filePath(name));
        }
    }
    SyncFolderToDisk(ReportDir);
    if (options.stepDone) {
        options.stepDone(ZtDeleteStep::WorkbooksRemoved);
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        remove(SysDataDir + dbname + QLatin1String(suffix));
    }
    const QString lock = LockFileName(dbname);
    if (lock != dbname) {
        remove(SysDataDir + lock);
    }
    if (!renamed.isEmpty()) {
        remove(renamed);
    }
    SyncFolderToDisk(SysDataDir);
    if (options.stepDone) {
        options.stepDone(ZtDeleteStep::FilesRemoved);
    }
    return left;
}

// The dbname of row `id` of ztGL as the connection sees it; false when there is no such row.
bool RowDbName(DbConnection& sys, qint64 id, QString* dbname, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQueryInConn(q, sys, QStringLiteral("select dbname from ztGL where ID = ?"), {id})) {
        return Fail(error, q->ErrorText());
    }
    if (q->RecordCount() == 0) {
        return Fail(error, QStringLiteral("该账套已不存在"));
    }
    *dbname = q->AsString(QStringLiteral("dbname")).trimmed();
    return true;
}

// Finishes the deletes that were stopped midway (see ZtDelCore.h), with the write lock of
// cwSys.mdb held on `sys`, so that no delete of another copy is between its renaming and its
// commit meanwhile.
void FinishInterruptedDeletesLocked(DbConnection& sys) {
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\.([1-9][0-9]{0,17})\\.deleting$"));
    const QDir folder(SysDataDir);
    for (const QString& name :
         folder.entryList({QStringLiteral("*") + kDeletingSuffix},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch() || !IsSetDatabaseName(m.captured(1))) {
            continue;
        }
        const QString dbname = m.captured(1);
        const qint64 id = m.captured(2).toLongLong();
        const QString renamed = folder.filePath(name);
        QString rowDb;
        QString why;
        if (RowDbName(sys, id, &rowDb, &why)) {
            // Stopped before the row went: the set is made whole again.  A database under its
            // own name that someone put there meanwhile is left as it is, and so is the renamed
            // one.
            if (rowDb == dbname) {
                (void)MoveNewFileIntoPlace(renamed, SysDataDir + dbname, nullptr);
            }
            continue;
        }
        if (why != u"该账套已不存在") {
            return;  // cwSys.mdb could not be read: nothing is removed on a guess
        }
        RemoveSetFiles(id, dbname, renamed, {});
    }
}

}  // namespace

QStringList ZtDetailLines(const DbRecord& set) {
    const QString dbname = set.AsString(QStringLiteral("dbname")).trimmed();
    const bool exists = QFileInfo(SysDataDir + dbname).isFile();
    return {QString(),
            QStringLiteral("账套名称：") + set.AsString(QStringLiteral("mc")),
            QStringLiteral("单位名称：") + set.AsString(QStringLiteral("dwmc")),
            QStringLiteral("编码规则：") + set.AsString(QStringLiteral("kjgs")),
            QStringLiteral("启用年月：") + set.AsString(QStringLiteral("beginYear")) +
                QStringLiteral("年") + set.AsString(QStringLiteral("beginMonth")) +
                QStringLiteral("月"),
            QStringLiteral("记账年月：") + set.AsString(QStringLiteral("jzYear")) +
                QStringLiteral("年") + set.AsString(QStringLiteral("jzMonth")) +
                QStringLiteral("月"),
            QStringLiteral("数据库名：") + dbname +
                (exists ? QStringLiteral("( 该文件存在 )") : QStringLiteral("( 该文件不存在 )")),
            set.AsBool(QStringLiteral("pause")) ? QStringLiteral("账套状态：暂停")
                                                : QStringLiteral("账套状态：有效")};
}

QString ZtPasswordPrompt() {
    return QStringLiteral("请输入你的密码(即进入本软件时【操作员登录】界面的密码)  ");
}

QString ZtDelText::NotAdmin() {
    return QStringLiteral(
        "对不起，您不是管理员身份，无法删除账套！\n\n"
        "注：是否具有管理员身份，可由具有管理员身份的操作员\n\n"
        "　　进入登录界面的【操作员管理】处查看。\n\n"
        "　　系统会确保至少有一个操作员具有管理员身份，\n\n"
        "　　当前操作员不是管理员身份，\n\n"
        "　　但系统中肯定还有至少一个操作员，其具有管理员身份。");
}

QString ZtDelText::FilesLeft(const QStringList& left) {
    return QStringLiteral("该账套已删除，但以下文件未能删除，请手工删除：\n\n") + left.join(u'\n');
}

QString ZtDeletingName(const QString& dbname, qint64 id) {
    return dbname + u'.' + QString::number(id) + kDeletingSuffix;
}

ZtDelResult RunZtDelChoice(ZtDelChoice choice, const ZtDelTarget& target,
                           const ZtPasswordAsker& askPassword, const std::function<void()>& refill,
                           const ZtDelOptions& options) {
    const ZtDelResult kept;
    const ZtDelResult unticked{.untick = true};
    if (choice == ZtDelChoice::None) {
        ShowInformation(ZtDelText::kChoose);
        return kept;
    }
    if ((choice == ZtDelChoice::Delete && !HasRight(kCatZt, kRightDelete)) ||
        (choice == ZtDelChoice::Pause && !HasRight(kCatZt, kRightPause))) {
        return kept;
    }
    if (target.listEmpty) {
        return kept;
    }
    if (!target.selected) {
        ShowInformation(ZtDelText::kSelectSet);
        return kept;
    }
    if (choice == ZtDelChoice::Delete && !CurUserIsAdmin) {
        ShowInformation(ZtDelText::NotAdmin());
        return kept;
    }
    if (choice == ZtDelChoice::Pause || choice == ZtDelChoice::Resume) {
        const bool pause = choice == ZtDelChoice::Pause;
        if (target.paused == pause) {
            return unticked;
        }
        QString why;
        if (!SetZtPaused(target.id, pause, &why, options.busyTimeoutMs)) {
            ShowError(DbFailureText(
                pause ? QStringLiteral("暂停失败！") : QStringLiteral("恢复失败！"), why));
            return unticked;
        }
        if (refill) {
            refill();
        }
        ShowInformation(pause ? ZtDelText::kPaused : ZtDelText::kResumed);
        return unticked;
    }

    // An irreversible delete: "No" has the focus.
    if (AskQuestion(ZtDelText::kConfirmDelete, MsgButtons::YesNo, MsgAnswer::No) !=
        MsgAnswer::Yes) {
        return unticked;
    }
    const std::optional<QString> typed =
        askPassword ? askPassword(ZtPasswordPrompt()) : std::nullopt;
    if (!typed) {
        return kept;
    }
    if (!RecheckLoginPassword(*typed)) {
        ShowInformation(ZtDelText::kWrongPassword);
        return kept;
    }
    const ZtDeleteOutcome outcome = DeleteAccountSet(target.id, target.dbname, options);
    switch (outcome.kind) {
        case ZtDeleteKind::InUse:
            ShowWarning(ZtDelText::kInUse);
            break;
        case ZtDeleteKind::Failed:
            ShowError(DbFailureText(QStringLiteral("删除失败！"), outcome.reason));
            break;
        case ZtDeleteKind::DatabaseMissing:
        case ZtDeleteKind::Deleted:
            if (refill) {
                refill();
            }
            if (outcome.kind == ZtDeleteKind::DatabaseMissing) {
                ShowInformation(ZtDelText::kDeletedNoDatabase);
            } else if (outcome.left.isEmpty()) {
                ShowInformation(ZtDelText::kDeleted);
            } else {
                ShowWarning(ZtDelText::FilesLeft(outcome.left));
            }
            break;
    }
    return unticked;
}

bool ConfirmZtHideWindow(const ZtPasswordAsker& askPassword) {
    if (!HasRight(kCatZt, kRightHide)) {
        return false;
    }
    const std::optional<QString> typed =
        askPassword ? askPassword(ZtDelText::kHidePrompt) : std::nullopt;
    if (!typed) {
        return false;
    }
    if (!RecheckWholeLoginPassword(*typed)) {
        ShowInformation(ZtDelText::kHideWrongPassword);
        return false;
    }
    return true;
}

ZtDeleteOutcome DeleteAccountSet(qint64 id, const QString& dbnameGiven,
                                 const ZtDelOptions& options) {
    ZtDeleteOutcome outcome;
    const QString dbname = dbnameGiven.trimmed();
    if (!IsSetDatabaseName(dbname)) {
        outcome.reason =
            QStringLiteral("账套的数据库名“%1”不是数据文件夹中的账套文件名").arg(dbname);
        return outcome;
    }
    const QString database = SysDataDir + dbname;

    // 1. Sole use: nobody has the set open, and nobody opens it until the delete is over.
    std::unique_ptr<DbSoleUse> hold;
    QString why;
    if (IsDbOpenElsewhere(database, &hold, &why)) {
        outcome.kind = ZtDeleteKind::InUse;
        return outcome;
    }
    if (!hold) {
        outcome.reason = why;
        return outcome;
    }
    if (options.stepDone) {
        options.stepDone(ZtDeleteStep::SoleUse);
    }

    // 2. The write lock of cwSys.mdb, held until the row is gone: no other delete, creation or
    // finishing of an interrupted delete runs meanwhile.
    DbConnection sys;
    if (!OpenSys(sys, options.busyTimeoutMs, &outcome.reason)) {
        return outcome;
    }
    DbTransaction tx(sys);
    if (!tx.IsActive()) {
        outcome.reason = tx.ErrorText();
        return outcome;
    }
    FinishInterruptedDeletesLocked(sys);
    QString rowDb;
    if (!RowDbName(sys, id, &rowDb, &outcome.reason)) {
        return outcome;
    }
    if (rowDb != dbname) {
        outcome.reason = QStringLiteral("账套的数据库名已被改为“%1”").arg(rowDb);
        return outcome;
    }
    std::unique_ptr<DbQuery> sharing;
    if (!OpenQueryInConn(sharing, sys,
                         QStringLiteral("select ID from ztGL where ID <> ? and "
                                        "lower(trim(dbname)) = lower(?)"),
                         {id, dbname})) {
        outcome.reason = sharing->ErrorText();
        return outcome;
    }
    if (sharing->RecordCount() > 0) {
        outcome.reason = QStringLiteral("另一个账套也使用数据库“%1”，不能删除该文件").arg(dbname);
        return outcome;
    }

    const bool exists = QFileInfo(database).isFile();
    const QString renamed = SysDataDir + ZtDeletingName(dbname, id);
    if (exists) {
        if (!MoveNewFileIntoPlace(database, renamed, &outcome.reason)) {
            return outcome;
        }
        if (options.stepDone) {
            options.stepDone(ZtDeleteStep::Renamed);
        }
    }

    // 3. The row, committed: from here on the set is gone.
    const bool deleted = sys.Exec(QStringLiteral("DELETE FROM ztGL WHERE ID = ?"), {id}, &why) &&
                         sys.ChangedRows() == 1;
    const bool committed = deleted && tx.Commit();
    if (!committed) {
        outcome.reason = !deleted ? why : tx.ErrorText();
        // The name goes back (while the lock is still held when the statement failed).  Should
        // that fail, FinishInterruptedZtDeletes gives it back at the next chance.
        if (exists && !MoveNewFileIntoPlace(renamed, database, &why)) {
            outcome.reason += QStringLiteral("；") + why;
        }
        return outcome;
    }
    sys.Close();
    if (options.stepDone) {
        options.stepDone(ZtDeleteStep::RowDeleted);
    }
    if (!exists) {
        outcome.kind = ZtDeleteKind::DatabaseMissing;
        return outcome;
    }

    // 4. The files, the database last.
    outcome.left = RemoveSetFiles(id, dbname, renamed, options);
    outcome.kind = ZtDeleteKind::Deleted;
    return outcome;
}

void FinishInterruptedZtDeletes() {
    if (SysDataDir.isEmpty()) {
        return;
    }
    // The marks a killed copy left (of a delete or of any connection) go first.
    RemoveStaleOpenMarks(SysDataDir);
    if (QDir(SysDataDir)
            .entryList({QStringLiteral("*") + kDeletingSuffix},
                       QDir::Files | QDir::Hidden | QDir::System)
            .isEmpty()) {
        return;
    }
    DbConnection sys;
    if (!OpenSys(sys, -1, nullptr)) {
        return;
    }
    DbTransaction tx(sys);
    if (!tx.IsActive()) {
        return;
    }
    FinishInterruptedDeletesLocked(sys);
}

bool SetZtPaused(qint64 id, bool paused, QString* error, int busyTimeoutMs) {
    DbConnection sys;
    if (!OpenSys(sys, busyTimeoutMs, error)) {
        return false;
    }
    if (!sys.Exec(QStringLiteral("UPDATE ztGL SET pause = ? WHERE ID = ?"), {paused ? 1 : 0, id},
                  error)) {
        return false;
    }
    if (sys.ChangedRows() != 1) {
        return Fail(error, QStringLiteral("该账套已不存在"));
    }
    return true;
}

bool ReadZtHideRows(std::vector<ZtHideRow>* rows, QString* error) {
    rows->clear();
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, kSysDb, QStringLiteral("select ID, mc, IsSelect from ztGL order by ID"))) {
        return Fail(error, q->ErrorText());
    }
    for (q->First(); !q->Eof(); q->Next()) {
        rows->push_back({q->AsInt64(QStringLiteral("ID")), q->AsString(QStringLiteral("mc")),
                         q->AsBool(QStringLiteral("IsSelect"))});
    }
    return true;
}

bool SaveZtHidden(const std::vector<ZtHideRow>& rows, const std::vector<ZtHideTick>& ticks,
                  QString* error, int busyTimeoutMs) {
    // The value each row gets: the tick of the last item naming it.
    std::vector<std::optional<bool>> hidden(rows.size());
    for (const ZtHideTick& tick : ticks) {
        const QString name = tick.name.trimmed();
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].mc.trimmed() == name) {
                hidden[r] = tick.ticked;
            }
        }
    }
    DbConnection sys;
    if (!OpenSys(sys, busyTimeoutMs, error)) {
        return false;
    }
    DbTransaction tx(sys);
    if (!tx.IsActive()) {
        return Fail(error, tx.ErrorText());
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        if (hidden[r] && !sys.Exec(QStringLiteral("UPDATE ztGL SET IsSelect = ? WHERE ID = ?"),
                                   {*hidden[r] ? 1 : 0, rows[r].id}, error)) {
            return false;
        }
    }
    if (!tx.Commit()) {
        return Fail(error, tx.ErrorText());
    }
    return true;
}
