#include "accountsets/sets/ZtCreate.h"

#include <QFileInfo>

#include "accountsets/sets/NameCodes.h"
#include "accountsets/sets/NewAccountSet.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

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
// `dbPath`, in one transaction of that database.  `chartCopied` is asked after the chart, inside
// the transaction; false from it fails the copy.
bool CopyTemplates(int zdbh, const QString& dbPath, const std::function<void(int)>& progress,
                   const std::function<bool()>& chartCopied, QString* error) {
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
        if (&copy == &kTemplateCopies[0] && !chartCopied()) {
            *error = QStringLiteral("stopped after the chart");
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

QString SameNameText(const QString& fileName) {
    return QStringLiteral("系统要产生的文件 ") + fileName +
           QStringLiteral(" 已经同名文件存在，无法创建！请先将该文件删除或移出当前文件夹。");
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

namespace {

// The hooks of one creation: the progress bar and the tests' failure points.
struct CreationSteps {
    const ZtCreateOptions& options;
    void Progress(int position) const {
        if (options.progress) {
            options.progress(position);
        }
    }
    // True when the tests make the creation fail at `step`.
    bool Fails(ZtCreateStep step) const { return options.stepDone && !options.stepDone(step); }
};

// The new set's row of ztGL, written inside the registration's transaction on cwSys.mdb.
bool InsertZtRow(DbConnection& sys, qint64 id, const ZtAddInput& input, const QString& dbName,
                 const QString& bookName) {
    const QString name = input.name.trimmed();
    return sys.Exec(
        QStringLiteral("INSERT INTO ztGL (ID, mc, py, wb, beginYear, beginMonth, jzYear, jzMonth, "
                       "dwmc, dwzg, dwkj, dwsh, dwjz, kjgs, eMail, bbMode, dbname, bbXls) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, name, ZtPyCode(name), ZtWbCode(name), input.beginYear.trimmed().toInt(),
         input.beginMonth.trimmed().toInt(), input.beginYear.trimmed().toInt(),
         input.beginMonth.trimmed().toInt(), input.dwmc.trimmed(), input.dwzg, input.dwkj,
         input.dwsh, input.dwjz, input.kjgs.trimmed(), ZtOriginText(input.zdEntry),
         kNewSetDataLevel, dbName, bookName});
}

}  // namespace

bool CreateZt(const ZtAddInput& input, const ZdTemplate* system, const ZtCreateOptions& options,
              ZtCreateResult* result) {
    *result = ZtCreateResult();
    const CreationSteps steps{options};

    // The registration holds the write lock of cwSys.mdb from here to its commit: no other
    // creation can run meanwhile, and nothing of this one is visible to anyone before the end.
    NewAccountSet set;
    QString why;
    if (!set.Begin(&why)) {
        result->message = ZtCannotCreateText;
        return false;
    }
    steps.Progress(0);
    if (!set.ChooseId(&why)) {
        result->message = kCreateFailed;
        return false;
    }
    const qint64 id = set.Id();
    if (!InsertZtRow(set.Sys(), id, input, set.DbName(), set.BookName()) ||
        steps.Fails(ZtCreateStep::RowWritten)) {
        result->message = kCreateFailed;
        return false;
    }
    steps.Progress(10);

    // The blank database, and with a system its report workbook and its templates, under the
    // temporary names.
    if (!set.MakeDatabase(GetDbFullName(kWrkDb), NewSetSource::OwnData, &why) ||
        steps.Fails(ZtCreateStep::DatabaseCopied)) {
        result->message = kCreateFailed;
        return false;
    }
    steps.Progress(20);
    if (system != nullptr) {
        const QString templateBook = system->bbXls.trimmed();
        if (!templateBook.isEmpty() && QFileInfo::exists(SysDataDir + templateBook) &&
            !set.CopyFileIn(SysDataDir + templateBook, NewSetFolder::SysData, set.BookName(),
                            &why)) {
            result->message = kCreateFailed;
            return false;
        }
        if (steps.Fails(ZtCreateStep::WorkbookCopied)) {
            result->message = kCreateFailed;
            return false;
        }
        steps.Progress(30);
        if (!CopyTemplates(
                system->zdbh, set.DatabaseTempPath(),
                [&](int position) { steps.Progress(position); },
                [&] { return !steps.Fails(ZtCreateStep::ChartCopied); }, &why) ||
            steps.Fails(ZtCreateStep::TemplatesCopied)) {
            result->message = kCreateFailed;
            return false;
        }
    }
    steps.Progress(90);

    // Into place, never over a file of the same name (one may have appeared meanwhile).
    QString existing;
    if (!set.Place(&existing, &why, [&] { return !steps.Fails(ZtCreateStep::DatabaseInPlace); })) {
        result->message = existing.isEmpty() ? kCreateFailed : SameNameText(existing);
        return false;
    }
    if (steps.Fails(ZtCreateStep::Registered) || !set.Commit(&why)) {
        result->message = kCreateFailed;
        return false;
    }
    if (options.stepDone) {
        (void)options.stepDone(ZtCreateStep::Committed);
    }
    set.Finish();
    result->id = id;
    steps.Progress(100);
    return true;
}
