#include "accountsets/sets/ZtCreate.h"

#include <sys/stat.h>

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "accountsets/sets/NameCodes.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFileCopy.h"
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

// The name a new file of the creation has until it is moved to `finalPath`, just before the set
// is registered.  Only creation makes such names.
QString CreatingName(const QString& finalPath) {
    return finalPath + QStringLiteral(".creating");
}

// The record of the files a creation moves into place ("cw<ID>.mdb.placed" in the data folder),
// written before the first of them is moved and removed once the set is registered (or the
// creation has removed its files again).  It holds, one line per file, the file's name, its
// identity on the disk (device and inode, which the move keeps), its modification time (kept too),
// its size and the SHA-256 digest of its content.  A creation stopped between moving its files and
// registering the set leaves the record behind: the next creation removes a file it names only when
// no set is registered under that name and the file is still the one recorded (the same identity,
// modification time, size and content), so that a file someone put there, or changed since, is
// never touched.
struct PlacedFile {
    QString name;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;  // nanoseconds since the epoch
    qint64 size = 0;
    QByteArray digest;  // SHA-256, in hexadecimal
};

QString PlacedRecordName(qint64 id) {
    return ZtDbFileName(id) + QStringLiteral(".placed");
}

// The identity, size and digest of the file at `path`; false when it cannot be read.
bool Fingerprint(const QString& path, PlacedFile* file) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    QFile in(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in)) {
        return false;
    }
    file->device = static_cast<quint64>(st.st_dev);
    file->inode = static_cast<quint64>(st.st_ino);
    file->modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    file->size = static_cast<qint64>(st.st_size);
    file->digest = hash.result().toHex();
    return true;
}

bool SameFile(const PlacedFile& a, const PlacedFile& b) {
    return a.device == b.device && a.inode == b.inode && a.modified == b.modified &&
           a.size == b.size && a.digest == b.digest;
}

// Writes the record under a temporary name, flushes it and moves it to `path`.
bool WritePlacedRecord(const QString& path, const std::vector<PlacedFile>& files, QString* error) {
    QByteArray text;
    for (const PlacedFile& f : files) {
        text += f.name.toUtf8() + '\t' + QByteArray::number(f.device) + '\t' +
                QByteArray::number(f.inode) + '\t' + QByteArray::number(f.modified) + '\t' +
                QByteArray::number(f.size) + '\t' + f.digest + '\n';
    }
    const QString temp = path + QStringLiteral(".creating");
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(text) != text.size()) {
        *error = out.errorString();
        out.remove();
        return false;
    }
    out.close();
    if (!SyncFileToDisk(temp) || !MoveNewFileIntoPlace(temp, path, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// The files a record names; only the database and workbook names of the record's own ID count.
std::vector<PlacedFile> ReadPlacedRecord(const QString& path, qint64 id) {
    std::vector<PlacedFile> files;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() > 4096) {
        return files;
    }
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 6) {
            continue;
        }
        PlacedFile f;
        f.name = QString::fromUtf8(fields[0]);
        bool ok[4] = {false, false, false, false};
        f.device = fields[1].toULongLong(&ok[0]);
        f.inode = fields[2].toULongLong(&ok[1]);
        f.modified = fields[3].toLongLong(&ok[2]);
        f.size = fields[4].toLongLong(&ok[3]);
        f.digest = fields[5];
        if (ok[0] && ok[1] && ok[2] && ok[3] && f.digest.size() == 64 &&
            (f.name == ZtDbFileName(id) || f.name == ZtReportBookName(id))) {
            files.push_back(f);
        }
    }
    return files;
}

// Removes what creations that were interrupted (the program killed, the machine stopped) left:
// new databases, their journals and workbook copies under their temporary names, and the files
// a creation stopped before registering its set had already moved into place (see PlacedFile).
// Called only while this creation holds the write lock of cwSys.mdb, which every creation holds
// from before it makes its first file until it has registered the set or removed its files
// again: no other creation, of this or another program copy, can be under way.
void RemoveInterruptedCreations(DbConnection& sys) {
    QDir folder(SysDataDir);
    const QStringList patterns{
        QStringLiteral("cw*.mdb.creating"), QStringLiteral("cw*.mdb.creating-journal"),
        QStringLiteral("cw*.mdb.placed.creating"), QStringLiteral("报表定义_帐套*.xlsx.creating")};
    for (const QString& name :
         folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::CaseSensitive)) {
        QFile::remove(folder.filePath(name));
    }

    const QStringList records = folder.entryList({QStringLiteral("cw*.mdb.placed")},
                                                 QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    if (records.isEmpty()) {
        return;
    }
    std::unique_ptr<DbQuery> q;
    if (!OpenQueryInConn(q, sys, QStringLiteral("select dbname, bbXls from ztGL"))) {
        return;  // nothing is removed while the registered names are unknown
    }
    QSet<QString> registered;
    for (q->First(); !q->Eof(); q->Next()) {
        registered.insert(q->AsString(QStringLiteral("dbname")).trimmed().toLower());
        registered.insert(q->AsString(QStringLiteral("bbXls")).trimmed().toLower());
    }
    static const QRegularExpression recordName(
        QStringLiteral("^cw([1-9][0-9]{0,17})\\.mdb\\.placed$"));
    for (const QString& record : records) {
        const QRegularExpressionMatch m = recordName.match(record);
        if (!m.hasMatch()) {
            continue;
        }
        const qint64 id = m.captured(1).toLongLong();
        for (const PlacedFile& recorded : ReadPlacedRecord(folder.filePath(record), id)) {
            if (registered.contains(recorded.name.toLower())) {
                continue;  // the creation got as far as registering its set
            }
            const QString path = folder.filePath(recorded.name);
            PlacedFile now;
            if (Fingerprint(path, &now) && SameFile(now, recorded)) {
                DbDetail::DropIdle(path);
                QFile::remove(path);
            }
        }
        QFile::remove(folder.filePath(record));
    }
    SyncFolderToDisk(SysDataDir);
}

// True when `name` or a database journal of it exists in the data folder.
bool AnyFileOf(const QString& name) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (QFileInfo::exists(SysDataDir + name + QLatin1String(suffix))) {
            return true;
        }
    }
    return false;
}

// The ID of the new set: above every ID handed out so far, and one whose database and workbook
// names are free, both in the data folder and among the names the registered sets use.  A file
// with such a name that is still there after RemoveInterruptedCreations (put there by anyone, or
// changed since a creation left it) is never taken over or touched: its number is passed over.
// Zero when no ID can be found or cwSys.mdb cannot be read.
qint64 ChooseZtId(DbConnection& sys, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQueryInConn(q, sys, QStringLiteral("select dbname, bbXls, ID from ztGL"))) {
        *error = q->ErrorText();
        return 0;
    }
    qint64 last = 0;
    QSet<QString> used;
    for (q->First(); !q->Eof(); q->Next()) {
        last = std::max(last, q->AsInt64(QStringLiteral("ID")));
        used.insert(q->AsString(QStringLiteral("dbname")).trimmed().toLower());
        used.insert(q->AsString(QStringLiteral("bbXls")).trimmed().toLower());
    }
    // IDs are never handed out twice, not even those of deleted sets.
    if (OpenQueryInConn(q, sys,
                        QStringLiteral("select seq from sqlite_sequence where name = 'ztGL'")) &&
        q->RecordCount() > 0) {
        last = std::max(last, q->AsInt64(QStringLiteral("seq")));
    }
    constexpr int kMaxPassedOver = 10000;
    for (qint64 id = last + 1; id <= last + kMaxPassedOver; ++id) {
        const QString dbName = ZtDbFileName(id);
        const QString bookName = ZtReportBookName(id);
        if (!used.contains(dbName.toLower()) && !used.contains(bookName.toLower()) &&
            !AnyFileOf(dbName) && !AnyFileOf(bookName)) {
            return id;
        }
    }
    *error = QStringLiteral("找不到可用的账套编号");
    return 0;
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

// The files of one creation.  They are made under temporary names and moved to their own names
// only at the end, just before the registration commits.  What this creation made is removed
// again when a later step fails; nothing else in the folder is ever touched.
class CreationFiles {
public:
    CreationFiles(qint64 id, const QString& dbName, const QString& bookName)
        : dbName_(dbName),
          bookName_(bookName),
          dbPath_(GetDbFullName(dbName)),
          dbTemp_(CreatingName(dbPath_)),
          bookPath_(SysDataDir + bookName),
          bookTemp_(CreatingName(bookPath_)),
          recordPath_(SysDataDir + PlacedRecordName(id)) {}

    // The blank database, and with a system its report workbook and its templates, under the
    // temporary names.
    bool Make(const ZdTemplate* system, const CreationSteps& steps, QString* why) {
        if (!CopyDbToNewFile(GetDbFullName(kWrkDb), dbTemp_, why) ||
            steps.Fails(ZtCreateStep::DatabaseCopied)) {
            return false;
        }
        steps.Progress(20);
        if (system == nullptr) {
            return true;
        }
        const QString templateBook = system->bbXls.trimmed();
        if (!templateBook.isEmpty() && QFileInfo::exists(SysDataDir + templateBook)) {
            if (!QFile::copy(SysDataDir + templateBook, bookTemp_) || !SyncFileToDisk(bookTemp_)) {
                return false;
            }
            bookMade_ = true;
        }
        if (steps.Fails(ZtCreateStep::WorkbookCopied)) {
            return false;
        }
        steps.Progress(30);
        return CopyTemplates(
                   system->zdbh, dbTemp_, [&](int position) { steps.Progress(position); },
                   [&] { return !steps.Fails(ZtCreateStep::ChartCopied); }, why) &&
               !steps.Fails(ZtCreateStep::TemplatesCopied);
    }

    // The files about to be moved are recorded first, so that a creation stopped before the
    // registration commits can be told from files someone else put there.
    bool Record(QString* why) {
        DbDetail::DropIdle(dbTemp_);
        std::vector<PlacedFile> placing(1);
        placing[0].name = dbName_;
        if (!Fingerprint(dbTemp_, &placing[0])) {
            return false;
        }
        if (bookMade_) {
            placing.emplace_back();
            placing.back().name = bookName_;
            if (!Fingerprint(bookTemp_, &placing.back())) {
                return false;
            }
        }
        if (!WritePlacedRecord(recordPath_, placing, why)) {
            return false;
        }
        recordMade_ = true;
        return true;
    }

    // Into place, never over a file of the same name (one may have appeared meanwhile); the
    // message to show when it failed.
    bool Place(const CreationSteps& steps, QString* message, QString* why) {
        bool exists = false;
        if (!MoveNewFileIntoPlace(dbTemp_, dbPath_, why, &exists)) {
            *message = exists ? SameNameText(dbName_) : kCreateFailed;
            return false;
        }
        dbPlaced_ = true;
        if (steps.Fails(ZtCreateStep::DatabaseInPlace)) {
            *message = kCreateFailed;
            return false;
        }
        if (bookMade_) {
            if (!MoveNewFileIntoPlace(bookTemp_, bookPath_, why, &exists)) {
                *message = exists ? SameNameText(bookName_) : kCreateFailed;
                return false;
            }
            bookPlaced_ = true;
        }
        return true;
    }

    // Removes what this creation made, after a failure.
    void RemoveMade() const {
        // Connections the copying left idle must not outlive the files.
        DbDetail::DropIdle(dbTemp_);
        DbDetail::DropIdle(dbPath_);
        QFile::remove(dbTemp_);
        QFile::remove(dbTemp_ + QStringLiteral("-journal"));
        QFile::remove(bookTemp_);
        if (dbPlaced_) {
            QFile::remove(dbPath_);
        }
        if (bookPlaced_) {
            QFile::remove(bookPath_);
        }
        if (recordMade_) {
            QFile::remove(recordPath_);
        }
    }

    // After the commit the record is no longer needed.
    void Done() const { QFile::remove(recordPath_); }

private:
    QString dbName_;
    QString bookName_;
    QString dbPath_;
    QString dbTemp_;
    QString bookPath_;
    QString bookTemp_;
    QString recordPath_;
    bool bookMade_ = false;
    bool recordMade_ = false;
    bool dbPlaced_ = false;
    bool bookPlaced_ = false;
};

}  // namespace

bool CreateZt(const ZtAddInput& input, const ZdTemplate* system, const ZtCreateOptions& options,
              ZtCreateResult* result) {
    *result = ZtCreateResult();
    const CreationSteps steps{options};

    // The registration holds the write lock of cwSys.mdb from here to its commit: no other
    // creation can run meanwhile, and nothing of this one is visible to anyone before the end.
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
    steps.Progress(0);
    RemoveInterruptedCreations(sys);

    QString why;
    const qint64 id = ChooseZtId(sys, &why);
    if (id == 0) {
        result->message = kCreateFailed;
        return false;
    }
    const QString dbName = ZtDbFileName(id);
    const QString bookName = ZtReportBookName(id);
    if (!InsertZtRow(sys, id, input, dbName, bookName) || steps.Fails(ZtCreateStep::RowWritten)) {
        result->message = kCreateFailed;
        return false;
    }
    steps.Progress(10);

    CreationFiles files(id, dbName, bookName);
    const auto fail = [&](const QString& message) {
        files.RemoveMade();
        result->message = message;
        return false;
    };
    if (!files.Make(system, steps, &why)) {
        return fail(kCreateFailed);
    }
    steps.Progress(90);
    if (!files.Record(&why)) {
        return fail(kCreateFailed);
    }
    QString message;
    if (!files.Place(steps, &message, &why)) {
        return fail(message);
    }
    if (steps.Fails(ZtCreateStep::Registered) || !registration.Commit()) {
        return fail(kCreateFailed);
    }
    if (options.stepDone) {
        (void)options.stepDone(ZtCreateStep::Committed);
    }
    files.Done();
    result->id = id;
    steps.Progress(100);
    return true;
}
