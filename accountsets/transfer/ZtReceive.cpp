#include "accountsets/transfer/ZtReceive.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVariant>

#include "accountsets/sets/NewAccountSet.h"
#include "accountsets/transfer/SetDatabaseCheck.h"
#include "accountsets/transfer/ZTCopyCore.h"
#include "accountsets/transfer/ZtCopy.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");
const QString kGeneral = QStringLiteral("general");

// The data level of a received set until the upgrade has given it this installation's tables.
constexpr int kReceivedDataLevel = 82;

// What the other installation's ztGL may hold: more rows, or a longer value, is not a list of
// sets the system made, and is refused before it is read into memory.
constexpr int kMaxOtherSets = 10000;
constexpr int kMaxOtherValue = 1000;  // characters (bytes of a blob) of one value

QString OtherSystemDb(const QString& folder) {
    return folder + QStringLiteral("sysdata/") + kSysDb;
}

QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// This installation's ztGL columns but the ID, as the schema names them.
QStringList OwnColumns() {
    QStringList columns;
    for (const DbSchema::Column& c : DbSchema::FindTable(QStringLiteral("ztGL"))->columns) {
        if (c.name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0) {
            columns << c.name;
        }
    }
    return columns;
}

// The other installation's ztGL, read-only: its columns (lower case) and whether its size stays
// within the bounds above.
bool OpenOtherSystem(const QString& folder, DbConnection* conn, QStringList* columns,
                     QString* why) {
    if (!conn->OpenReadOnly(OtherSystemDb(folder))) {
        *why = QStringLiteral("系统数据库 cwSys.mdb 无法打开");
        return false;
    }
    DbQuery info;
    if (!info.Open(*conn, QStringLiteral("SELECT name FROM pragma_table_info('ztGL')")) ||
        info.IsEmpty()) {
        *why = QStringLiteral("系统数据库 cwSys.mdb 中没有账套表");
        return false;
    }
    columns->clear();
    for (info.First(); !info.Eof(); info.Next()) {
        columns->append(info.AsString(QStringLiteral("name")).toLower());
    }
    for (const char* needed : {"id", "mc", "dbname"}) {
        if (!columns->contains(QString::fromLatin1(needed))) {
            *why = QStringLiteral("账套表缺少列 %1").arg(QString::fromLatin1(needed));
            return false;
        }
    }
    // The longest value of any column this installation reads, and the number of rows.
    QStringList lengths;
    QStringList read = OwnColumns();
    read << QStringLiteral("ID");
    for (const QString& column : read) {
        if (columns->contains(column.toLower())) {
            lengths
                << QStringLiteral("coalesce(length(%1), 0)").arg(DbSchema::QuoteIdentifier(column));
        }
    }
    DbQuery size;
    if (!size.Open(*conn, QStringLiteral("SELECT count(*) AS n, max(max(%1, 0)) AS longest "
                                         "FROM ztGL")
                              .arg(lengths.join(QStringLiteral(", "))))) {
        *why = QStringLiteral("系统数据库 cwSys.mdb 无法读取");
        return false;
    }
    if (size.AsInt64(QStringLiteral("n")) > kMaxOtherSets ||
        size.AsInt64(QStringLiteral("longest")) > kMaxOtherValue) {
        *why = QStringLiteral("账套表的内容不正确");
        return false;
    }
    return true;
}

// One ticked set as the checks found it.
struct TickedSet {
    QString name;  // as ticked
    qint64 otherId = 0;
    QString dbname;
    QHash<QString, QVariant> row;  // this installation's column name → the other's value
};

// Finds and checks one ticked set in the other installation; false with why.
bool CheckTicked(DbConnection& other, const QString& folder, const QStringList& otherColumns,
                 const QString& name, TickedSet* set, QString* why) {
    set->name = name;
    for (const QString& column : OwnColumns()) {
        if (!otherColumns.contains(column.toLower())) {
            *why = QStringLiteral("账套表缺少列 %1").arg(column);
            return false;
        }
    }
    DbQuery ids;
    if (!ids.Open(other, QStringLiteral("SELECT ID, mc FROM ztGL ORDER BY mc, ID"))) {
        *why = QStringLiteral("系统数据库 cwSys.mdb 无法读取");
        return false;
    }
    const QString wanted = name.toLower();
    for (ids.First(); !ids.Eof(); ids.Next()) {
        if (ids.AsString(QStringLiteral("mc")).toLower() == wanted) {
            set->otherId = ids.AsInt64(QStringLiteral("ID"));
            break;
        }
    }
    if (set->otherId <= 0) {
        *why = QStringLiteral("该账套已不存在");
        return false;
    }
    QStringList quoted;
    for (const QString& column : OwnColumns()) {
        quoted << DbSchema::QuoteIdentifier(column);
    }
    DbQuery row;
    if (!row.Open(other,
                  QStringLiteral("SELECT %1 FROM ztGL WHERE ID = ?")
                      .arg(quoted.join(QStringLiteral(", "))),
                  {set->otherId}) ||
        row.IsEmpty()) {
        *why = QStringLiteral("系统数据库 cwSys.mdb 无法读取");
        return false;
    }
    for (const QString& column : OwnColumns()) {
        set->row.insert(column, row.Value(column));
    }
    set->dbname = row.AsString(QStringLiteral("dbname")).trimmed();
    if (!IsPlainFileName(set->dbname)) {
        *why = QStringLiteral("数据库文件名“%1”不正确").arg(set->dbname);
        return false;
    }
    return CheckSetDatabaseFile(folder + QStringLiteral("sysdata/") + set->dbname, set->dbname,
                                why);
}

// The value of a column of the new row: yes/no columns as 0 or 1 whatever the other stored.
QVariant RowValue(const DbSchema::Column& column, const QVariant& value) {
    if (column.type == DbSchema::ColumnType::YesNo) {
        return value.isNull() ? 0 : (value.toLongLong() != 0 ? 1 : 0);
    }
    return value;
}

bool InsertReceivedRow(NewAccountSet& set, const TickedSet& ticked, QString* why) {
    QStringList columns{QStringLiteral("ID")};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{set.Id()};
    for (const DbSchema::Column& c : DbSchema::FindTable(QStringLiteral("ztGL"))->columns) {
        const QString lower = c.name.toLower();
        if (lower == u"id") {
            continue;
        }
        QVariant value = RowValue(c, ticked.row.value(c.name));
        if (lower == u"dbname") {
            value = set.DbName();
        } else if (lower == u"bbxls") {
            value = set.BookName();
        } else if (lower == u"bbmode") {
            // Through the upgrade, which gives the set this installation's tables and saved
            // queries whatever build the other installation is.
            value = kReceivedDataLevel;
        }
        columns << DbSchema::QuoteIdentifier(c.name);
        marks << QStringLiteral("?");
        values << value;
    }
    return set.Sys().Exec(
        QStringLiteral("INSERT INTO ztGL (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values, why);
}

bool ReadOwnNames(DbConnection& conn, QStringList* names, QString* why) {
    DbQuery q;
    if (!q.Open(conn, QStringLiteral("SELECT mc FROM ztGL"))) {
        *why = q.ErrorText();
        return false;
    }
    names->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        names->append(q.AsString(QStringLiteral("mc")));
    }
    return true;
}

// Copies the other installation's workbooks of the set into the making.
bool CopyReceivedWorkbooks(NewAccountSet& set, const QString& folder, qint64 otherId,
                           QString* why) {
    const QString book = folder + QStringLiteral("sysdata/报表定义_帐套%1.xlsx").arg(otherId);
    if (QFileInfo(book).isFile() && !QFileInfo(book).isSymLink() &&
        !set.CopyFileIn(book, NewSetFolder::SysData, set.BookName(), why)) {
        return false;
    }
    if (ReportDir.isEmpty()) {
        return true;
    }
    // The 报表/ folder, or the root itself in the old flat layout.
    const QString reportsFolder = QFileInfo(folder + QStringLiteral("报表")).isDir()
                                      ? folder + QStringLiteral("报表/")
                                      : folder;
    const QDir reports(reportsFolder);
    const QStringList names =
        reports.entryList({QStringLiteral("报表_帐套%1_*.xlsx").arg(otherId)},
                          QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QString renamed = RenamedReportBook(name, otherId, set.Id());
        if (!renamed.isEmpty() &&
            !set.CopyFileIn(reports.filePath(name), NewSetFolder::Reports, renamed, why)) {
            return false;
        }
    }
    return true;
}

// What stopped one set's receive: a message of its own, or a reason for "接收失败！".
struct SetOutcome {
    bool ok = false;
    QString message;
};

SetOutcome ReceiveOne(const QString& folder, const TickedSet& ticked, int index,
                      const ZtReceiveOptions& options) {
    const auto fails = [&](ZtReceiveStep step) {
        return options.stepDone && !options.stepDone(index, step);
    };
    QString why;
    const auto failed = [&]() {
        return SetOutcome{false, DbFailureText(ZtReceiveMsgSetFailed(ticked.name), why)};
    };
    NewAccountSet set;
    if (!set.Begin(&why)) {
        return failed();
    }
    // The names again, now that no other program copy can register a set before this one.
    QStringList names;
    if (!ReadOwnNames(set.Sys(), &names, &why)) {
        return failed();
    }
    if (ZtNameTaken(ticked.name, names)) {
        return {false, ZtReceiveMsgSameName(ticked.name)};
    }
    if (!set.ChooseId(&why) || !InsertReceivedRow(set, ticked, &why)) {
        return failed();
    }
    if (fails(ZtReceiveStep::RowWritten)) {
        return failed();
    }
    const QString source = folder + QStringLiteral("sysdata/") + ticked.dbname;
    if (!set.MakeDatabase(source, NewSetSource::Foreign, &why)) {
        return failed();
    }
    // The copy is what becomes the set: it passes the test itself (the other installation may
    // have changed the file since it was checked).
    if (!CheckSetDatabaseFile(set.DatabaseTempPath(), ticked.dbname, &why)) {
        return failed();
    }
    if (fails(ZtReceiveStep::DatabaseCopied)) {
        return failed();
    }
    if (!CopyReceivedWorkbooks(set, folder, ticked.otherId, &why)) {
        return failed();
    }
    if (fails(ZtReceiveStep::WorkbooksCopied)) {
        return failed();
    }
    QString existing;
    if (!set.Place(&existing, &why, [&] { return !fails(ZtReceiveStep::DatabaseInPlace); })) {
        if (!existing.isEmpty()) {
            return {false, ZtReceiveMsgSetFailed(ticked.name) + QStringLiteral("\n\n") +
                               ZtCopyMsgFileExists(existing)};
        }
        return failed();
    }
    if (fails(ZtReceiveStep::Registered) || !set.Commit(&why)) {
        return failed();
    }
    if (options.stepDone) {
        (void)options.stepDone(index, ZtReceiveStep::Committed);
    }
    set.Finish();
    return {true, QString()};
}

}  // namespace

OtherFolderState ReadOtherInstallation(const QString& folder, std::vector<OtherZt>* sets,
                                       QString* why) {
    sets->clear();
    const QString chosen = Canonical(folder);
    const QString ownRoot = Canonical(DataRootDir);
    const QString ownSys = Canonical(SysDataDir);
    if (!chosen.isEmpty() &&
        (chosen == ownRoot ||
         (!ownSys.isEmpty() && Canonical(folder + QStringLiteral("sysdata")) == ownSys))) {
        return OtherFolderState::OwnFolder;
    }
    if (!QFileInfo(OtherSystemDb(folder)).isFile()) {
        return OtherFolderState::NoSystem;
    }
    DbConnection other;
    QStringList columns;
    QString reason;
    if (!OpenOtherSystem(folder, &other, &columns, &reason)) {
        if (why) {
            *why = reason;
        }
        return OtherFolderState::Unreadable;
    }
    DbQuery list;
    if (!list.Open(other, QStringLiteral("SELECT ID, mc FROM ztGL ORDER BY mc, ID"))) {
        if (why) {
            *why = QStringLiteral("系统数据库 cwSys.mdb 无法读取");
        }
        return OtherFolderState::Unreadable;
    }
    for (list.First(); !list.Eof(); list.Next()) {
        sets->push_back({list.AsInt64(QStringLiteral("ID")), list.AsString(QStringLiteral("mc"))});
    }
    return OtherFolderState::Ok;
}

bool ReceiveZts(const ZtReceiveRequest& request, const ZtReceiveOptions& options,
                ZtReceiveResult* result) {
    *result = ZtReceiveResult();
    const auto refused = [&](const QString& message) {
        result->message = message;
        return false;
    };

    // The names, before anything is written: none of this installation's, hidden sets too, and
    // none twice among the ticked.
    QStringList names;
    QString why;
    if (!ReadAllZtNames(&names, &why)) {
        return refused(DbFailureText(ZtReceiveMsgSetFailed(request.names.value(0)), why));
    }
    for (const QString& name : request.names) {
        if (ZtNameTaken(name, names)) {
            return refused(ZtReceiveMsgSameName(name));
        }
        names << name;
    }

    // Every ticked set of the other installation, before anything is written.
    std::vector<TickedSet> ticked;
    {
        DbConnection other;
        QStringList columns;
        if (!OpenOtherSystem(request.folder, &other, &columns, &why)) {
            return refused(ZtReceiveMsgRefused(request.names.value(0), why));
        }
        for (const QString& name : request.names) {
            TickedSet set;
            if (!CheckTicked(other, request.folder, columns, name, &set, &why)) {
                return refused(ZtReceiveMsgRefused(name, why));
            }
            ticked.push_back(std::move(set));
        }
    }

    // The upgrade is asked for before the first set is registered: a program copy stopped after
    // that still upgrades the received sets at its next start.
    const QString ini = DataRootDir + QStringLiteral("cw.ini");
    if (!IniDeleteKey(ini, kGeneral, QStringLiteral("upgrade"), &why) ||
        !IniWriteString(ini, kGeneral, QStringLiteral("ver"), QStringLiteral("0"), &why)) {
        return refused(DbFailureText(ZtReceiveMsgSetFailed(request.names.value(0)), why));
    }
    if (options.stepDone && !options.stepDone(-1, ZtReceiveStep::Checked)) {
        return refused(ZtReceiveMsgSetFailed(request.names.value(0)));
    }

    QString failure;
    for (size_t i = 0; i < ticked.size(); ++i) {
        const SetOutcome outcome =
            ReceiveOne(request.folder, ticked[i], static_cast<int>(i), options);
        if (!outcome.ok) {
            failure = outcome.message;
            break;
        }
        ++result->received;
    }
    if (result->received > 0) {
        if (failure.isEmpty() && options.stepDone &&
            !options.stepDone(-1, ZtReceiveStep::Received)) {
            failure = ZtReceiveMsgSetFailed(request.names.value(0));
        }
        result->upgraded = RunDataUpgrade(options.upgrade);
    }
    if (!failure.isEmpty()) {
        return refused(failure);
    }
    return true;
}
