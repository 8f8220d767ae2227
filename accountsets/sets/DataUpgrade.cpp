/*
 * Brings the account sets and then cwSys.mdb up to the current data level. RunDataUpgrade decides
 * from cw.ini whether there is work, reads the template once and gives each set that needs it to
 * UpgradeAccountSet. That function does everything in one transaction: rebuild from the template,
 * month sums, ConvertAutoPzTables, AlterDbColumns. Only after its commit is the set's bbMode
 * raised in cwSys.mdb, so an interrupted set is taken up again at the next start. The ver key in
 * cw.ini is written at the very end, and only if nothing failed.
 */
#include "accountsets/sets/DataUpgrade.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include "accountsets/sets/TemplateRebuild.h"
#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MonthSums.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteCallback.h"
#include "core/dialogs/ProgressDisplay.h"

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");
const QString kWrkDb = QStringLiteral("cwWrk.mdb");
const QString kGeneral = QStringLiteral("general");

// Positions of the lower bar for the conversion and for the column change.
constexpr int kStepStages = 5;

// Always returns false, so a caller can report and leave in one statement. A null `error` is
// allowed and drops the text.
bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

bool HasObject(const std::vector<SchemaObject>& objects, const QString& type, const QString& name) {
    for (const SchemaObject& o : objects) {
        // Names are compared without case, as SQLite does for tables and views. The type must
        // match exactly.
        if (o.type == type && o.name.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool HasTable(const std::vector<SchemaObject>& objects, const QString& name) {
    return HasObject(objects, QStringLiteral("table"), name);
}

// The columns of a table on the connection: name to declared type.
bool ReadColumnTypes(DbConnection& conn, const QString& table, QHash<QString, QString>* types,
                     QString* error) {
    DbQuery q;
    if (!q.Open(conn, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table})) {
        return Fail(error, q.ErrorText());
    }
    types->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        // Keys are lower case, so every lookup in this map has to lower its name first.
        types->insert(q.AsString(QStringLiteral("name")).toLower(),
                      q.AsString(QStringLiteral("type")));
    }
    return true;
}

// SQLite's rule for a declared type that keeps text.
bool HasTextAffinity(const QString& type) {
    const QString t = type.toUpper();
    // INT is tested first because it wins in SQLite: "VARCHAR(20)" keeps text, but a type such as
    // "CHARINT" counts as an integer. An empty type is not text either.
    return !t.contains(QLatin1String("INT")) &&
           (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
            t.contains(QLatin1String("TEXT")));
}

// Keeps the progress window painted while one long statement runs (a rebuild of a large table).
class RepaintWhileBusy {
public:
    // Works on the raw SQLite handle, so the connection must stay open for as long as this object
    // lives. A connection has a single progress handler, and this one replaces any set before.
    explicit RepaintWhileBusy(DbConnection& conn) : db_(conn.State()->db) {
        timer_.start();
        // A repaint that throws interrupts the statement, which then fails.
        sqlite3_progress_handler(db_, 50000, DbDetail::CaughtOr<&RepaintWhileBusy::Tick, 1>, this);
    }
    // The handler holds a pointer to this object, so it must be unregistered before the object is
    // gone.
    ~RepaintWhileBusy() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    // A copy would share the one registration, and the first of the two to be destroyed would end
    // it for both.
    RepaintWhileBusy(const RepaintWhileBusy&) = delete;
    RepaintWhileBusy& operator=(const RepaintWhileBusy&) = delete;

private:
    static int Tick(void* self) {
        auto* me = static_cast<RepaintWhileBusy*>(self);
        // SQLite calls this about every 50000 steps of its virtual machine, which can be very
        // often. The timer limits repainting to once in 100 ms.
        if (me->timer_.elapsed() >= 100) {
            me->timer_.restart();
            ProgressDisplay& display = CurrentProgressDisplay();
            if (display.IsOpen()) {
                display.Show();
            }
        }
        // Zero lets the statement go on; any other value would make SQLite interrupt it.
        return 0;
    }

    sqlite3* db_;
    QElapsedTimer timer_;
};

bool IsBusy(DbConnection& conn) {
    // The low byte of an extended code is the primary one: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF is 5, SQLITE_BUSY. Ask right after the failed call, since a later call on the same
    // handle can replace the code.
    const int code = sqlite3_extended_errcode(conn.State()->db) & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// One row of ztGL as the pass reads it.
struct SetRow {
    qint64 id = 0;
    QString mc;
    QString dbname;
};

// The list is read completely and the query closed on return, so no read of cwSys.mdb stays open
// while the sets are upgraded and their levels written.
bool ReadSets(std::vector<SetRow>* sets) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, kSysDb, QStringLiteral("select ID, mc, dbname from ztGL order by ID"))) {
        return false;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        sets->push_back(SetRow{q->AsInt64(QStringLiteral("ID")), q->AsString(QStringLiteral("mc")),
                               q->AsString(QStringLiteral("dbname")).trimmed()});
    }
    return true;
}

// The set's level as ztGL holds it now (another copy may have raised it meanwhile).
enum class LevelRead { Read, Gone, Failed };
// Gone and Failed are kept apart because the caller treats them differently: a set deleted
// meanwhile is passed over in silence, a failed read is reported as a failed set.
LevelRead ReadLevel(qint64 id, int* level, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, kSysDb, QStringLiteral("select bbMode from ztGL where ID = ?"), {id})) {
        *error = q->ErrorText();
        return LevelRead::Failed;
    }
    if (q->IsEmpty()) {
        return LevelRead::Gone;
    }
    *level = q->AsInt(QStringLiteral("bbMode"));
    return LevelRead::Read;
}

// After the sets: wbGL goes, wbGL2 is made, the account-code rules get their added levels; one
// transaction of cwSys.mdb.
bool UpgradeSystemDatabase(QString* error) {
    // The objects are read inside the transaction, so the decisions to drop and to create rest on
    // the state that the statements then change.
    DbConnection conn;
    if (!conn.Open(GetDbFullName(kSysDb))) {
        return Fail(error, conn.ErrorText());
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return Fail(error, tx.ErrorText());
    }
    std::vector<SchemaObject> objects;
    if (!ReadSchemaObjects(conn, &objects, error)) {
        return false;
    }
    if (HasTable(objects, QStringLiteral("wbGL")) &&
        !conn.Exec(QStringLiteral("DROP TABLE wbGL"), {}, error)) {
        return false;
    }
    if (!HasTable(objects, QStringLiteral("wbGL2"))) {
        // The pointer is used unchecked, so wbGL2 must stay defined in DbSchema.
        const DbSchema::Table* wbGL2 = DbSchema::FindTable(QStringLiteral("wbGL2"));
        QStringList statements{DbSchema::CreateTableSql(*wbGL2)};
        statements << DbSchema::CreateIndexSql(*wbGL2);
        for (const QString& sql : statements) {
            if (!conn.Exec(sql, {}, error)) {
                return false;
            }
        }
    }
    // These must be exactly the values that UpgradedKjgs changes; one added there alone would
    // never be applied. No result is itself in the list, so a second run finds nothing to change.
    for (const char* stored : {"4222", "42222", "4333", "32222", "33333"}) {
        const QString from = QString::fromLatin1(stored);
        if (!conn.Exec(QStringLiteral("UPDATE ztGL SET kjgs = ? WHERE trim(kjgs) = ?"),
                       {UpgradedKjgs(from), from}, error)) {
            return false;
        }
    }
    // Each return above this leaves the transaction uncommitted, so the drop, the new table and
    // the changed rules take effect together or not at all.
    return tx.Commit() || Fail(error, tx.ErrorText());
}

}  // namespace

QString UpgradeMsgBadTemplate() {
    return QStringLiteral(
        "您的系统数据[cwWrk.mdb]不正确（可能是由不正确的升级导致的），\n\n处理方法：\n\n"
        "先用新版本再次升级（将自动解决该问题）。\n然后再运行财务软件。");
}

QString UpgradeMsgSetFailed(const QString& setName) {
    return QStringLiteral("账套【") + setName + QStringLiteral("】升级失败！");
}

// Levels are only added at the end and the old ones kept: "4222" becomes "42222222", "4333"
// becomes "433333". Codes built by the old rule therefore still fit. The comparison is exact, so
// the caller trims first.
QString UpgradedKjgs(const QString& stored) {
    if (stored == u"4222" || stored == u"42222") {
        return QStringLiteral("42222222");
    }
    if (stored == u"4333") {
        return QStringLiteral("433333");
    }
    if (stored == u"32222") {
        return QStringLiteral("32222222");
    }
    if (stored == u"33333") {
        return QStringLiteral("333333");
    }
    return stored;
}

// Reads digits up to the first other character: "12x" gives 12, while "", "x" and "-3" give 0 and
// still count as valid. Only a number above 32767 is refused, and then `value` is left untouched.
bool LeadingWholeNumber(const QString& text, int* value) {
    const QString t = text.trimmed();
    qint64 number = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9') {
            break;
        }
        number = number * 10 + (c.unicode() - u'0');
        // Tested after each digit, so a long row of digits stops early and cannot overflow the
        // 64-bit number.
        if (number > 32767) {
            return false;
        }
    }
    *value = static_cast<int>(number);
    return true;
}

bool DbObjectExists(const QString& dbFile, const QString& name, int kind) {
    DbConnection conn;
    // Opened read-only, so that asking changes nothing. A file that cannot be opened or read gives
    // false, just like a missing object.
    if (!conn.OpenReadOnly(GetDbFullName(dbFile))) {
        return false;
    }
    std::vector<SchemaObject> objects;
    QString why;
    if (!ReadSchemaObjects(conn, &objects, &why)) {
        return false;
    }
    // Kind 1 asks for a view, any other value for a table.
    return HasObject(objects, kind == 1 ? QStringLiteral("view") : QStringLiteral("table"), name);
}

bool CopyPzjzToPzAuto(DbConnection& conn, QString* error) {
    // Copies the definitions row by row, first the heads, then their lines. It writes without a
    // transaction of its own and can stop halfway, so the caller's transaction has to cover it.
    // Reading by rowid keeps the order of the old tables.
    DbQuery heads;
    if (!heads.Open(conn, QStringLiteral("SELECT xh, bh, zy, bz, toDM, toFX FROM pzjzMcGL "
                                         "ORDER BY rowid"))) {
        return Fail(error, heads.ErrorText());
    }
    for (heads.First(); !heads.Eof(); heads.Next()) {
        int when = 0;
        int side = 0;
        // bz and toFX are read as text but go into iWhen and toKjfx as numbers. A text without
        // leading digits becomes 0; only a number above 32767 ends the conversion, with the
        // definition named in the message.
        if (!LeadingWholeNumber(heads.AsString(QStringLiteral("bz")), &when) ||
            !LeadingWholeNumber(heads.AsString(QStringLiteral("toFX")), &side)) {
            return Fail(error, QStringLiteral("结转定义 %1 的时间或方向“%2”“%3”不是有效的数字")
                                   .arg(heads.AsString(QStringLiteral("bh")),
                                        heads.AsString(QStringLiteral("bz")),
                                        heads.AsString(QStringLiteral("toFX"))));
        }
        // The six bound values fill xh, bh, zy0, iWhen, toKjdm and toKjfx in this order. Every
        // other column gets a fixed value, as the old table supplies nothing for it.
        if (!conn.Exec(QStringLiteral("INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, fjs, iWhere, "
                                      "iWhen, beginY, beginM, endY, endM, toKjdm, toKjfx, "
                                      "toFzdm1, toUseYe) "
                                      "VALUES (?, ?, '2', ?, 0, 0, ?, 0, 0, 0, 0, ?, ?, 0, 0)"),
                       {heads.Value(QStringLiteral("xh")), heads.Value(QStringLiteral("bh")),
                        heads.Value(QStringLiteral("zy")), when,
                        heads.Value(QStringLiteral("toDM")), side},
                       error)) {
            return false;
        }
    }
    // bh is copied unchanged here and above, so a line still finds its head in the new tables.
    DbQuery lines;
    if (!lines.Open(conn,
                    QStringLiteral("SELECT bh, fromDM, fromFX FROM pzjzDyGL ORDER BY rowid"))) {
        return Fail(error, lines.ErrorText());
    }
    for (lines.First(); !lines.Eof(); lines.Next()) {
        int side = 0;
        if (!LeadingWholeNumber(lines.AsString(QStringLiteral("fromFX")), &side)) {
            return Fail(error, QStringLiteral("结转定义 %1 的来源方向“%2”不是有效的数字")
                                   .arg(lines.AsString(QStringLiteral("bh")),
                                        lines.AsString(QStringLiteral("fromFX"))));
        }
        if (!conn.Exec(
                QStringLiteral("INSERT INTO pzautoDyGL2 (bh, fromKjdm, fromKjfx, fromFzdm1) "
                               "VALUES (?, ?, ?, 0)"),
                {lines.Value(QStringLiteral("bh")), lines.Value(QStringLiteral("fromDM")), side},
                error)) {
            return false;
        }
    }
    return true;
}

// Must run inside the caller's transaction: the old tables are dropped at the end, and only a
// rollback could bring their rows back after a later failure. `convert` comes from the caller
// because the state it describes is gone by now.
bool ConvertAutoPzTables(DbConnection& conn, bool convert, QString* error) {
    BeginStagesProgress(kStepStages);
    std::vector<SchemaObject> objects;
    // Read once and not refreshed. That suffices, since no step here changes a table that a later
    // step looks up.
    if (!ReadSchemaObjects(conn, &objects, error)) {
        return false;
    }
    for (const char* old : {"pzautoMcGL", "pzautoDyGL"}) {
        const QString name = QString::fromLatin1(old);
        if (HasTable(objects, name) &&
            !conn.Exec(QStringLiteral("DROP TABLE ") + DbSchema::QuoteIdentifier(name), {},
                       error)) {
            return false;
        }
    }
    StepProgress(ProgressBarId::Lower);
    for (const char* current : {"pzautoMcGL2", "pzautoDyGL2"}) {
        const QString name = QString::fromLatin1(current);
        // The rebuild before this may have made the tables already; only a missing one is created.
        if (!HasTable(objects, name) &&
            !conn.Exec(DbSchema::CreateTableSql(*DbSchema::FindTable(name)), {}, error)) {
            return false;
        }
    }
    StepProgress(ProgressBarId::Lower);
    // Both old tables are needed, since heads and lines belong together. With `convert` false
    // their rows are not copied, so definitions already in the new tables are not doubled.
    if (convert && HasTable(objects, QStringLiteral("pzjzMcGL")) &&
        HasTable(objects, QStringLiteral("pzjzDyGL")) && !CopyPzjzToPzAuto(conn, error)) {
        return false;
    }
    StepProgress(ProgressBarId::Lower);
    // This has to follow the copying. The old tables go even when nothing was copied from them.
    for (const char* old : {"pzjzMcGL", "pzjzDyGL"}) {
        const QString name = QString::fromLatin1(old);
        if (HasTable(objects, name) &&
            !conn.Exec(QStringLiteral("DROP TABLE ") + DbSchema::QuoteIdentifier(name), {},
                       error)) {
            return false;
        }
    }
    StepProgress(ProgressBarId::Lower);
    FillProgress(ProgressBarId::Lower);
    return true;
}

bool AlterDbColumns(DbConnection& conn, QString* error) {
    BeginStagesProgress(kStepStages);
    // Codes are text.  The rebuild has given the tables the template's definitions; a code
    // column that is not text would compare codes as numbers.
    const struct {
        const char* table;
        const char* column;
    } codes[] = {{"kjkmGL", "dm"}, {"pzmodelDyGL", "kjdm"}, {"yeGL", "kjdm"}, {"pzGL", "kjdm"}};
    // As text, "100101" sorts before "1002", under its parent "1001"; as numbers it would come
    // after. A missing column fails the same test as one of a wrong type. Four columns make four
    // steps, and the one at the end is the fifth of kStepStages.
    for (const auto& code : codes) {
        QHash<QString, QString> types;
        if (!ReadColumnTypes(conn, QString::fromLatin1(code.table), &types, error)) {
            return false;
        }
        const QString column = QString::fromLatin1(code.column).toLower();
        if (!types.contains(column) || !HasTextAffinity(types.value(column))) {
            return Fail(
                error, QStringLiteral("表 %1 的列 %2 不是文本列")
                           .arg(QString::fromLatin1(code.table), QString::fromLatin1(code.column)));
        }
        StepProgress(ProgressBarId::Lower);
    }
    // The currency of an item, and the fixed-asset card with f_y1 last: its presence tells that
    // the card is complete.  A column that cannot be added is passed over.
    const DbSchema::Table* fzkm = DbSchema::FindTable(QStringLiteral("fzkmGL"));
    QHash<QString, QString> types;
    if (!ReadColumnTypes(conn, fzkm->name, &types, error)) {
        return false;
    }
    // Adds a column only if the table lacks it, and records it in `types` only on success. The
    // name must exist in the schema's fzkmGL, because the found column is used unchecked.
    auto add = [&](const char* name) {
        const DbSchema::Column* column = fzkm->FindColumn(QString::fromLatin1(name));
        if (!types.contains(column->name.toLower())) {
            QString ignored;
            if (conn.Exec(DbSchema::AddColumnSql(*fzkm, *column), {}, &ignored)) {
                types.insert(column->name.toLower(), DbSchema::ColumnDeclaration(*column));
            }
        }
    };
    // Stands outside the f_y1 test, so a table with a complete card still gets this column if it
    // lacks it.
    add("wbMC");
    if (!types.contains(QStringLiteral("f_y1"))) {
        for (const char* name :
             {"f_m1", "f_y2", "f_m2", "f_per_per", "f_kjdm", "f_fzdm1", "f_no", "f_lb", "f_firm",
              "f_buy_y", "f_buy_m", "f_use_y", "f_resi_v", "f_fzdm0", "f_depart", "f_deprmode",
              "f_addmode", "f_status", "f_y1"}) {
            add(name);
        }
    }
    StepProgress(ProgressBarId::Lower);
    FillProgress(ProgressBarId::Lower);
    return true;
}

bool UpgradeAccountSet(const QString& fullName, const AccountSetTemplate& tpl,
                       const UpgradeOptions& options, QString* error, const QString& dbName) {
    // The callback is optional. It is told of a stage after that stage's work has succeeded.
    auto reached = [&](UpgradeStage stage) {
        if (options.stageReached) {
            options.stageReached(dbName, stage);
        }
    };
    // The order of the declarations matters: on return the transaction ends first, then the
    // progress handler is removed, and the connection closes last, while nothing uses its handle
    // any more.
    DbConnection conn;
    if (!conn.OpenWaiting(fullName, options.lockWaitMs)) {
        return Fail(error, conn.ErrorText());
    }
    RepaintWhileBusy repaint(conn);
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return Fail(
            error,
            conn.IsOpen() && IsBusy(conn)
                ? QStringLiteral("数据库 %1 正被另一个程序使用，本次无法升级，下次启动时将再次升级")
                      .arg(fullName)
                : tx.ErrorText());
    }
    reached(UpgradeStage::Locked);
    {
        // Runs under the transaction and before any change, so a damaged file is refused
        // untouched. The block ends the query before the rebuild, as SQLite will not drop a table
        // while a statement on the same connection is still reading.
        DbQuery check;
        if (!check.Open(conn, QStringLiteral("PRAGMA quick_check"))) {
            return Fail(error, check.ErrorText());
        }
        const QString result = check.ValueAt(1, 0).toString();
        // A sound database answers with a single row "ok"; otherwise the rows describe the damage,
        // and the first goes into the message.
        if (check.RecordCount() != 1 || result != QLatin1String("ok")) {
            return Fail(error, QStringLiteral("数据库 %1 已损坏：%2").arg(fullName, result));
        }
    }
    std::vector<SchemaObject> objects;
    if (!ReadSchemaObjects(conn, &objects, error)) {
        return false;
    }
    // Keeps a wrong file named in dbname from being rebuilt into the shape of an account set.
    for (const char* table : {"kjkmGL", "yeGL", "pzGL"}) {
        if (!HasTable(objects, QString::fromLatin1(table))) {
            return Fail(error, QStringLiteral("%1 不是账套数据库（没有表 %2）")
                                   .arg(fullName, QString::fromLatin1(table)));
        }
    }
    // Has to be decided before the rebuild, which may create these tables from the template;
    // afterwards an unconverted set would look converted. One of the two is enough to count as
    // converted.
    const bool convert = !HasTable(objects, QStringLiteral("pzautoMcGL2")) &&
                         !HasTable(objects, QStringLiteral("pzautoDyGL2"));
    if (!RebuildDbFromTemplate(conn, tpl, error)) {
        return false;
    }
    // A set made before the month sums gets them from its lines here, and sums that no longer
    // agree with the lines are made again; sums that agree are left as they are.
    int differing = 0;
    // Comes after the rebuild, which gives the tables the shape that the counting needs. With 0
    // differing, the second half is skipped.
    if (!CountMonthSumsDifferingFromLines(conn, &differing, error) ||
        (differing > 0 && !RebuildMonthSums(conn, error))) {
        return false;
    }
    reached(UpgradeStage::Rebuilt);
    if (!ConvertAutoPzTables(conn, convert, error)) {
        return false;
    }
    reached(UpgradeStage::Converted);
    if (!AlterDbColumns(conn, error)) {
        return false;
    }
    reached(UpgradeStage::Altered);
    // The commit can still meet a lock of another program. Nothing is kept then and bbMode stays
    // as it was, which is why the message can promise another try at the next start.
    if (!tx.Commit()) {
        return Fail(
            error,
            IsBusy(conn)
                ? QStringLiteral("数据库 %1 正被另一个程序使用，本次无法升级，下次启动时将再次升级")
                      .arg(fullName)
                : tx.ErrorText());
    }
    reached(UpgradeStage::Committed);
    return true;
}

bool RunDataUpgrade(const UpgradeOptions& options) {
    const QString ini = DataRootDir + QStringLiteral("cw.ini");
    const QString upgrade =
        IniReadString(ini, kGeneral, QStringLiteral("upgrade"), QStringLiteral("0")).trimmed();
    const QString ver =
        IniReadString(ini, kGeneral, QStringLiteral("ver"), QStringLiteral("0")).trimmed();
    // Missing keys read as "0", so a data root without ver always goes through the pass. Both
    // conditions are needed: a set upgrade key forces the pass even when the version is current.
    if (upgrade == u"0" && ver == kDataVersion) {
        return true;
    }
    AccountSetTemplate tpl;
    QString why;
    // The template is checked before the first set is touched. On failure both keys stay in
    // cw.ini, so the next start tries again.
    if (!DbObjectExists(kWrkDb, QStringLiteral("kmj8"), 1) ||
        !tpl.Read(GetDbFullName(kWrkDb), &why)) {
        ShowWarning(UpgradeMsgBadTemplate());
        return false;
    }
    std::vector<SetRow> sets;
    if (!ReadSets(&sets)) {
        return false;
    }
    if (sets.empty()) {
        return IniDeleteKey(ini, kGeneral, QStringLiteral("upgrade"));
    }
    // "9" takes every set whatever its level; any other value takes only those below kDataLevel.
    const bool everySet = upgrade == u"9";
    bool ok = true;
    BeginSetsProgress(static_cast<int>(sets.size()));
    for (const SetRow& set : sets) {
        int level = 0;
        QString reason;
        // Asked afresh for each set, as the list may be long out of date by the time a set's turn
        // comes.
        const LevelRead read = ReadLevel(set.id, &level, &reason);
        // A failed read enters the branch too, only to be reported: `done` becomes false there
        // without the database being opened. A set that is gone skips the branch.
        if (read == LevelRead::Failed ||
            (read == LevelRead::Read && (everySet || level < kDataLevel))) {
            const QString fullName = GetDbFullName(set.dbname);
            // A set whose database is missing has nothing to upgrade.
            bool done = read == LevelRead::Read &&
                        (!QFileInfo(fullName).isFile() ||
                         UpgradeAccountSet(fullName, tpl, options, &reason, set.dbname));
            if (done) {
                // The condition only ever raises the level. If "9" sends a set with a higher level
                // through the pass, that level is kept.
                done = ExecSql(kSysDb,
                               QStringLiteral("update ztGL set bbMode = ? where ID = ? and "
                                              "(bbMode is null or bbMode < ?)"),
                               {kDataLevel, set.id, kDataLevel}, &reason);
                if (done && options.stageReached) {
                    options.stageReached(set.dbname, UpgradeStage::LevelRaised);
                }
            }
            if (!done) {
                // One failed set does not stop the others; it only keeps ver from being written.
                ok = false;
                ShowWarning(UpgradeMsgSetFailed(set.mc) + QStringLiteral("\n\n") + reason);
            }
        }
        // Steps for skipped sets too, since the bar was set up for the number of all sets.
        StepProgress(ProgressBarId::Upper);
    }
    // Runs even when a set failed, after all sets have had their turn. Its failure shows no
    // message here and only turns the result to false.
    if (!UpgradeSystemDatabase(&why)) {
        ok = false;
    }
    FillProgress(ProgressBarId::Upper);
    CloseProgress();
    // The key goes even after a failure. A set still below the level is found again all the same,
    // because ver stays unwritten and bbMode was not raised.
    if (!IniDeleteKey(ini, kGeneral, QStringLiteral("upgrade"))) {
        ok = false;
    }
    // Written last: once ver is current and the upgrade key is gone, the next start leaves at the
    // first check and looks at no set.
    if (ok && !IniWriteString(ini, kGeneral, QStringLiteral("ver"), kDataVersion)) {
        ok = false;
    }
    return ok;
}
