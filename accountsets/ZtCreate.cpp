#include "accountsets/ZtCreate.h"

#include <QFile>
#include <QFileInfo>

#include "accountsets/NameCodes.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/base/MyPubStatus.h"

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");
const QString kFrmDb = QStringLiteral("cwFrm.mdb");
const QString kWrkDb = QStringLiteral("cwWrk.mdb");
const QString kCreateFailed = QStringLiteral("创建失败！请检查。");

// The data level a new account-set database has: that of cwWrk.mdb as shipped.
constexpr int kNewSetDataLevel = 82;

// Appends one row to `table` on `dest` per row of `source`: every field of the source, except
// "id" and "zdbh", whose value is not empty goes into the column of the same name; the others
// keep the table's default.  Each column name is checked against the schema before it is put
// into the statement.
bool CopyTemplateRows(DbQuery& source, DbConnection& dest, const QString& table, QString* error) {
    for (source.First(); !source.Eof(); source.Next()) {
        QStringList columns;
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < source.FieldCount(); ++i) {
            const QString name = source.FieldName(i);
            const QString lower = name.toLower();
            if (lower == u"id" || lower == u"zdbh") {
                continue;
            }
            const QVariant value = source.ValueAt(source.RecNo(), i);
            if (value.isNull() || value.toString().isEmpty()) {
                continue;
            }
            if (!DbSchema::IsKnownColumn(table, name)) {
                *error = QStringLiteral("%1 没有列 %2").arg(table, name);
                return false;
            }
            columns << DbSchema::QuoteIdentifier(name);
            marks << QStringLiteral("?");
            values << value;
        }
        const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                                                    .arg(DbSchema::QuoteIdentifier(table))
                                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                    .arg(DbSchema::QuoteIdentifier(table),
                                                         columns.join(QStringLiteral(", ")),
                                                         marks.join(QStringLiteral(", ")));
        if (!dest.Exec(sql, values, error)) {
            return false;
        }
    }
    return true;
}

// One template table of system `zdbh` copied into the new database.
struct TemplateCopy {
    const char* select;  // from cwFrm.mdb, with the system number as its one value
    const char* table;   // of the account-set database
};

const TemplateCopy kTemplateCopies[] = {
    {"select dm, mc, py, wb, jc, mj, lb, fx, sx, hb, bz from kjkmGL0 where zdbh = ? order by dm",
     "kjkmGL"},
    {"select bh, mc, py, wb, sx, dwmc, bz from fzkmGL0 where zdbh = ? order by bh, mc", "fzkmGL"},
    {"select * from pzautoMcGL2_0 where zdbh = ? order by xh", "pzautoMcGL2"},
    {"select * from pzautoDyGL2_0 where zdbh = ? order by bh, fromKjdm", "pzautoDyGL2"},
};

// Copies the chart, items and period-end definitions of system `zdbh` into the database file
// `dbPath`, in one transaction of that database.
bool CopyTemplates(int zdbh, const QString& dbPath, const std::function<void(int)>& progress,
                   QString* error) {
    DbConnection dest;
    if (!dest.Open(dbPath)) {
        *error = dest.ErrorText();
        return false;
    }
    DbTransaction tx(dest);
    if (!tx.IsActive()) {
        *error = tx.ErrorText();
        return false;
    }
    int position = 40;
    for (const TemplateCopy& copy : kTemplateCopies) {
        std::unique_ptr<DbQuery> source;
        if (!OpenQuery(source, kFrmDb, QString::fromLatin1(copy.select), {zdbh})) {
            *error = source->ErrorText();
            return false;
        }
        if (!CopyTemplateRows(*source, dest, QString::fromLatin1(copy.table), error)) {
            return false;
        }
        position += 10;
        if (progress) {
            progress(position);
        }
    }
    if (!tx.Commit()) {
        *error = tx.ErrorText();
        return false;
    }
    return true;
}

}  // namespace

bool ReadZdTemplates(std::vector<ZdTemplate>* systems) {
    systems->clear();
    std::unique_ptr<DbQuery> query;
    if (!OpenQuery(query, kFrmDb, QStringLiteral("select * from zdGL0 order by xh,zdbh"))) {
        return false;
    }
    for (query->First(); !query->Eof(); query->Next()) {
        ZdTemplate zd;
        zd.zdbh = query->AsInt(QStringLiteral("zdbh"));
        zd.mc = query->AsString(QStringLiteral("mc"));
        zd.xh = query->AsString(QStringLiteral("xh"));
        zd.kjgs = query->AsString(QStringLiteral("kjgs"));
        zd.bbXls = query->AsString(QStringLiteral("bbXls"));
        zd.memo = query->AsString(QStringLiteral("memo"));
        systems->push_back(zd);
    }
    return true;
}

bool ReadTemplateChart(const QString& zdbh, std::vector<ZtPreviewRow>* rows) {
    rows->clear();
    bool isNumber = false;
    const int number = zdbh.toInt(&isNumber);
    std::unique_ptr<DbQuery> query;
    if (!isNumber ||
        !OpenQuery(query, kFrmDb,
                   QStringLiteral("select dm, mc, jc from kjkmGL0 where zdbh = ? order by dm"),
                   {number})) {
        return false;
    }
    for (query->First(); !query->Eof(); query->Next()) {
        rows->push_back(ZtPreviewRow{query->AsString(QStringLiteral("dm")),
                                     query->AsString(QStringLiteral("mc")),
                                     query->AsInt(QStringLiteral("jc"))});
    }
    return true;
}

bool ReadZtNames(QStringList* names) {
    names->clear();
    std::unique_ptr<DbQuery> query;
    if (!OpenQuery(query, kSysDb, QStringLiteral("select mc from ztGL"))) {
        return false;
    }
    for (query->First(); !query->Eof(); query->Next()) {
        names->append(query->AsString(QStringLiteral("mc")));
    }
    return true;
}

bool CreateZt(const ZtAddInput& input, const ZdTemplate* system, const ZtCreateOptions& options,
              ZtCreateResult* result) {
    *result = ZtCreateResult();
    const auto progress = [&](int position) {
        if (options.progress) {
            options.progress(position);
        }
    };
    const auto stepFails = [&](ZtCreateStep step) {
        return options.stepDone && !options.stepDone(step);
    };

    DbConnection sys;
    if (!sys.Open(GetDbFullName(kSysDb))) {
        result->message = ZtCannotCreateText;
        return false;
    }
    DbTransaction registration(sys);
    if (!registration.IsActive()) {
        result->message = ZtCannotCreateText;
        return false;
    }
    progress(0);

    // The row is written first to obtain the set's ID; it stays uncommitted (and the set
    // invisible to everyone else) until its database is complete.
    const QString name = input.name.trimmed();
    const bool added = sys.Exec(
        QStringLiteral("INSERT INTO ztGL (mc, py, wb, beginYear, beginMonth, jzYear, jzMonth, "
                       "dwmc, dwzg, dwkj, dwsh, dwjz, kjgs, eMail, bbMode, dbname) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {name, ZtPyCode(name), ZtWbCode(name), input.beginYear.trimmed().toInt(),
         input.beginMonth.trimmed().toInt(), input.beginYear.trimmed().toInt(),
         input.beginMonth.trimmed().toInt(), input.dwmc.trimmed(), input.dwzg, input.dwkj,
         input.dwsh, input.dwjz, input.kjgs.trimmed(), ZtOriginText(input.zdEntry),
         kNewSetDataLevel, QStringLiteral("tmp.mdb")});
    if (!added) {
        result->message = kCreateFailed;
        return false;
    }
    const qint64 id = sys.LastInsertId();
    const QString dbName = ZtDbFileName(id);
    const QString bookName = ZtReportBookName(id);
    if (!sys.Exec(QStringLiteral("UPDATE ztGL SET dbname = ?, bbXls = ? WHERE ID = ?"),
                  {dbName, bookName, id}) ||
        stepFails(ZtCreateStep::RowWritten)) {
        result->message = kCreateFailed;
        return false;
    }
    progress(10);

    const QString dbPath = GetDbFullName(dbName);
    if (QFileInfo::exists(dbPath)) {
        result->message =
            QStringLiteral("系统要产生的文件 ") + dbName +
            QStringLiteral(" 已经同名文件存在，无法创建！请先将该文件删除或移出当前文件夹。");
        return false;
    }

    // From here on, what this creation made is removed again when a later step fails.
    bool dbMade = false;
    QString bookMade;
    const auto failCreated = [&] {
        if (dbMade) {
            QFile::remove(dbPath);
            // Connections the copying left idle must not outlive the file (the next creation
            // gets the same name back).
            DbDetail::DropIdle(dbPath);
        }
        if (!bookMade.isEmpty()) {
            QFile::remove(bookMade);
        }
        result->message = kCreateFailed;
        return false;
    };

    if (!QFile::copy(GetDbFullName(kWrkDb), dbPath)) {
        return failCreated();
    }
    dbMade = true;
    if (stepFails(ZtCreateStep::DatabaseCopied)) {
        return failCreated();
    }
    progress(20);

    if (system != nullptr) {
        const QString templateBook = system->bbXls.trimmed();
        const QString bookPath = SysDataDir + bookName;
        if (!templateBook.isEmpty() && QFileInfo::exists(SysDataDir + templateBook) &&
            !QFileInfo::exists(bookPath)) {
            if (!QFile::copy(SysDataDir + templateBook, bookPath)) {
                return failCreated();
            }
            bookMade = bookPath;
        }
        if (stepFails(ZtCreateStep::WorkbookCopied)) {
            return failCreated();
        }
        progress(30);

        QString why;
        if (!CopyTemplates(system->zdbh, dbPath, progress, &why) ||
            stepFails(ZtCreateStep::TemplatesCopied)) {
            return failCreated();
        }
    }
    progress(90);

    if (stepFails(ZtCreateStep::Registered) || !registration.Commit()) {
        return failCreated();
    }
    result->id = id;
    progress(100);
    return true;
}
