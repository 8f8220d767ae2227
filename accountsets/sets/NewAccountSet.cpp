#include "accountsets/sets/NewAccountSet.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <deque>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "accountsets/sets/ZtAddCore.h"
#include "core/base/FileWrites.h"
#include "core/base/MyPubStatus.h"
#include "core/base/WorkThread.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFileCopy.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");
const QString kReportPrefix = QStringLiteral("报表_帐套");

bool Fail(QString* why, const QString& text) {
    if (why) {
        *why = text;
    }
    return false;
}

// The part of a file the record's digest covers: the whole of a small file, else its first and
// its last MiB (a set's database may be hundreds of MiB; its identity, modification time and
// size are recorded as well).
constexpr qint64 kDigestPart = 1 << 20;

// A file a making moved into place, as its record holds it (see NewAccountSet.h).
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

// True when `name` is a month-report workbook name of set `id`: "报表_帐套<id>_…", one name
// without a folder.
bool IsReportBookOf(const QString& name, qint64 id) {
    const QString prefix = kReportPrefix + QString::number(id) + u'_';
    return name.startsWith(prefix) && name.size() > prefix.size() && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// The identity, size and digest of the file at `path`; false when it cannot be read.
bool Fingerprint(const QString& path, PlacedFile* file) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 size = static_cast<qint64>(st.st_size);
    if (size <= 2 * kDigestPart) {
        if (!hash.addData(&in)) {
            return false;
        }
    } else {
        const QByteArray head = in.read(kDigestPart);
        if (head.size() != kDigestPart || !in.seek(size - kDigestPart)) {
            return false;
        }
        const QByteArray tail = in.read(kDigestPart);
        if (tail.size() != kDigestPart) {
            return false;
        }
        hash.addData(head);
        hash.addData(tail);
    }
    file->device = static_cast<quint64>(st.st_dev);
    file->inode = static_cast<quint64>(st.st_ino);
    file->modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    file->size = size;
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
    const QString temp = NewSetCreatingName(path);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return false;
    }
    // Straight to the file: a write held in QFile's buffer would fail unseen at its close, and
    // an empty record would be moved into place.
    const int failed = WriteAll(out.handle(), text);
    out.close();
    if (failed != 0 || !SyncFileToDisk(temp)) {
        *error =
            QStringLiteral("无法写入文件 %1：%2").arg(path, WriteFailure(failed ? failed : errno));
        QFile::remove(temp);
        return false;
    }
    if (!MoveNewFileIntoPlace(temp, path, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Copies the file `from` to the new file `to` as it stands, made as a plain new file is (not with
// the source's permissions), without flushing it (Place flushes every file of the making at
// once).  False, with why, when it cannot; a partial `to` is removed.
bool CopyPlainFile(const QString& from, const QString& to, QString* why) {
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = out.errorString();
        return false;
    }
    const bool copied = CopyFileInto(from, out.handle(), why);
    out.close();
    if (!copied) {
        QFile::remove(to);
    }
    return copied;
}

// Flushes the files to the disk, several at once (the file system then writes them in one go
// instead of one after another); the index of the first that could not be flushed, or -1.  The
// helper threads are a help only: this thread flushes whatever they leave, all of it when no
// helper can start (the system's limit of threads reached); a file whose helper failed midway (no
// memory) counts as not flushed.
int SyncFilesToDisk(const QStringList& paths) {
    constexpr int kAtOnce = 8;
    std::vector<char> failed(static_cast<size_t>(paths.size()), 1);
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < paths.size(); i = next++) {
            failed[static_cast<size_t>(i)] = SyncFileToDisk(paths[i]) ? 0 : 1;
        }
    };
    std::deque<WorkThread> helpers;  // each waited for before the rest goes
    for (int i = 1; i < std::min<int>(kAtOnce, static_cast<int>(paths.size())); ++i) {
        if (!helpers.emplace_back(work).Started()) {
            break;
        }
    }
    work();
    for (WorkThread& helper : helpers) {
        (void)helper.Wait();
    }
    const auto first = std::find(failed.begin(), failed.end(), 1);
    return first == failed.end() ? -1 : static_cast<int>(first - failed.begin());
}

// The records are small: one line per file of a set.  A larger file is not a record of ours.
constexpr qint64 kMaxRecordSize = 1 << 20;

// The files a record names; only the names of the record's own ID count.
std::vector<PlacedFile> ReadPlacedRecord(const QString& path, qint64 id) {
    std::vector<PlacedFile> files;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxRecordSize) {
        return files;
    }
    for (const QByteArray& line : in.read(kMaxRecordSize).split('\n')) {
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
            (f.name == ZtDbFileName(id) || f.name == ZtReportBookName(id) ||
             IsReportBookOf(f.name, id))) {
            files.push_back(f);
        }
    }
    return files;
}

// The folder a recorded name lives in.
QString FolderOfRecordedName(const QString& name) {
    return name.startsWith(kReportPrefix) ? ReportDir : SysDataDir;
}

// Removes what makings that were interrupted (the program killed, the machine stopped) left:
// files under their temporary names, and the files a making stopped before registering its set
// had already moved into place (see PlacedFile).  Called only under the write lock of cwSys.mdb,
// which every making holds from before it makes its first file until it has registered the set
// or removed its files again: no other making, of this or another program copy, can be under way.
void RemoveInterruptedMakings(DbConnection& sys) {
    const auto removeMatching = [](const QString& folderPath, const QStringList& patterns) {
        if (folderPath.isEmpty()) {
            return;
        }
        QDir folder(folderPath);
        for (const QString& name :
             folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::CaseSensitive)) {
            QFile::remove(folder.filePath(name));
        }
    };
    removeMatching(SysDataDir,
                   {QStringLiteral("cw*.mdb.creating"), QStringLiteral("cw*.mdb.creating-journal"),
                    QStringLiteral("cw*.mdb.placed.creating"),
                    QStringLiteral("报表定义_帐套*.xlsx.creating")});
    removeMatching(ReportDir, {kReportPrefix + QStringLiteral("*.creating")});

    QDir folder(SysDataDir);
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
        // The making got as far as registering its set: every file it recorded is the set's.
        const bool setRegistered = registered.contains(ZtDbFileName(id).toLower());
        for (const PlacedFile& recorded : ReadPlacedRecord(folder.filePath(record), id)) {
            if (setRegistered || registered.contains(recorded.name.toLower())) {
                continue;
            }
            const QString folderPath = FolderOfRecordedName(recorded.name);
            if (folderPath.isEmpty()) {
                continue;
            }
            const QString path = folderPath + recorded.name;
            PlacedFile now;
            if (Fingerprint(path, &now) && SameFile(now, recorded)) {
                DbDetail::DropIdle(path);
                QFile::remove(path);
            }
        }
        QFile::remove(folder.filePath(record));
    }
    SyncFolderToDisk(SysDataDir);
    if (!ReportDir.isEmpty()) {
        SyncFolderToDisk(ReportDir);
    }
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

// The IDs that month-report workbooks in the report folder are named after.
QSet<qint64> IdsOfReportBooks() {
    QSet<qint64> ids;
    if (ReportDir.isEmpty()) {
        return ids;
    }
    static const QRegularExpression reportName(QStringLiteral("^报表_帐套([0-9]{1,18})_"));
    const QStringList names =
        QDir(ReportDir).entryList({kReportPrefix + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = reportName.match(name);
        if (m.hasMatch()) {
            ids.insert(m.captured(1).toLongLong());
        }
    }
    return ids;
}

// The ID of the new set: above every ID handed out so far, and one whose database, workbook and
// month-report names are free, both in the folders and among the names the registered sets use.
// A file with such a name that is still there after RemoveInterruptedMakings (put there by
// anyone, or changed since a making left it) is never taken over or touched: its number is
// passed over.  Zero when no ID can be found or cwSys.mdb cannot be read.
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
    const QSet<qint64> reportIds = IdsOfReportBooks();
    constexpr int kMaxPassedOver = 10000;
    for (qint64 id = last + 1; id <= last + kMaxPassedOver; ++id) {
        const QString dbName = ZtDbFileName(id);
        const QString bookName = ZtReportBookName(id);
        if (!used.contains(dbName.toLower()) && !used.contains(bookName.toLower()) &&
            !AnyFileOf(dbName) && !AnyFileOf(bookName) && !reportIds.contains(id)) {
            return id;
        }
    }
    *error = QStringLiteral("找不到可用的账套编号");
    return 0;
}

}  // namespace

QString NewSetCreatingName(const QString& finalPath) {
    return finalPath + QStringLiteral(".creating");
}

NewAccountSet::NewAccountSet() = default;

NewAccountSet::~NewAccountSet() {
    Abandon();
}

bool NewAccountSet::Begin(QString* why) {
    sys_ = std::make_unique<DbConnection>();
    if (!sys_->Open(GetDbFullName(kSysDb))) {
        return Fail(why, sys_->ErrorText());
    }
    registration_ = std::make_unique<DbTransaction>(*sys_);
    if (!registration_->IsActive()) {
        const QString reason = registration_->ErrorText();
        registration_.reset();
        return Fail(why, reason);
    }
    RemoveInterruptedMakings(*sys_);
    return true;
}

bool NewAccountSet::ChooseId(QString* why) {
    QString reason;
    id_ = ChooseZtId(*sys_, &reason);
    return id_ != 0 || Fail(why, reason);
}

DbConnection& NewAccountSet::Sys() {
    return *sys_;
}

QString NewAccountSet::DbName() const {
    return ZtDbFileName(id_);
}

QString NewAccountSet::BookName() const {
    return ZtReportBookName(id_);
}

QString NewAccountSet::DatabaseTempPath() const {
    return NewSetCreatingName(GetDbFullName(DbName()));
}

QString NewAccountSet::ScratchPath() const {
    return SysDataDir + QStringLiteral("cw%1.work.mdb.creating").arg(id_);
}

QString NewAccountSet::FolderPath(NewSetFolder folder) const {
    return folder == NewSetFolder::Reports ? ReportDir : SysDataDir;
}

bool NewAccountSet::MakeDatabase(const QString& source, NewSetSource kind, QString* why) {
    if (!CopyDbToNewFile(
            source, DatabaseTempPath(), why,
            kind == NewSetSource::Foreign ? DbCopySource::ReadOnly : DbCopySource::Usual)) {
        return false;
    }
    DatabaseWritten();
    return true;
}

bool NewAccountSet::MakeScratch(const QString& source, NewSetSource kind, QString* why) {
    return CopyDbToNewFile(
        source, ScratchPath(), why,
        kind == NewSetSource::Foreign ? DbCopySource::ReadOnly : DbCopySource::Usual);
}

void NewAccountSet::DatabaseWritten() {
    if (!databaseMade_) {
        databaseMade_ = true;
        files_.insert(files_.begin(), File{NewSetFolder::SysData, DbName(), false});
    }
}

bool NewAccountSet::HasFile(NewSetFolder folder, const QString& name) const {
    return std::any_of(files_.begin(), files_.end(),
                       [&](const File& f) { return f.folder == folder && f.name == name; });
}

bool NewAccountSet::CopyFileIn(const QString& source, NewSetFolder folder, const QString& name,
                               QString* why) {
    if (HasFile(folder, name)) {
        return Fail(why, QStringLiteral("文件 %1 重复").arg(name));
    }
    const QString temp = NewSetCreatingName(FolderPath(folder) + name);
    QFile::remove(temp);
    QString reason;
    if (!CopyPlainFile(source, temp, &reason)) {
        return Fail(why, QStringLiteral("无法复制文件 %1：%2").arg(source, reason));
    }
    files_.push_back(File{folder, name, false});
    return true;
}

bool NewAccountSet::Place(QString* existing, QString* why,
                          const std::function<bool()>& databasePlaced) {
    existing->clear();
    // Connections the making left idle must not outlive the temporary names.
    DbDetail::DropIdle(DatabaseTempPath());
    DbDetail::DropIdle(ScratchPath());
    // The files about to be moved are recorded first, so that a making stopped before the
    // registration commits can be told from files someone else put there.
    // The copied files are flushed first, all of them before the record is written: the set is
    // registered only once each file is whole on the disk.
    QStringList temps;
    for (const File& f : files_) {
        temps << NewSetCreatingName(FolderPath(f.folder) + f.name);
    }
    const int unsynced = SyncFilesToDisk(temps);
    if (unsynced >= 0) {
        return Fail(why, QStringLiteral("无法将文件 %1 写入磁盘").arg(temps[unsynced]));
    }
    std::vector<PlacedFile> placing;
    for (const File& f : files_) {
        placing.emplace_back();
        placing.back().name = f.name;
        if (!Fingerprint(NewSetCreatingName(FolderPath(f.folder) + f.name), &placing.back())) {
            return Fail(why, QStringLiteral("无法读取文件 %1").arg(f.name));
        }
    }
    if (!WritePlacedRecord(SysDataDir + PlacedRecordName(id_), placing, why)) {
        return false;
    }
    recordMade_ = true;
    // Each folder is flushed once, after its last move and before the registration commits.
    bool reportsMoved = false;
    for (File& f : files_) {
        const QString target = FolderPath(f.folder) + f.name;
        bool exists = false;
        if (!MoveNewFileIntoPlace(NewSetCreatingName(target), target, why, &exists, false)) {
            if (exists) {
                *existing = f.name;
            }
            return false;
        }
        f.placed = true;
        reportsMoved = reportsMoved || f.folder == NewSetFolder::Reports;
        if (&f == &files_.front() && databaseMade_ && databasePlaced && !databasePlaced()) {
            return Fail(why, QString());  // the caller's own stop
        }
    }
    if (!SyncFolderToDisk(SysDataDir) ||
        (reportsMoved && ReportDir != SysDataDir && !SyncFolderToDisk(ReportDir))) {
        return Fail(why, QStringLiteral("无法将文件夹写入磁盘"));
    }
    return true;
}

bool NewAccountSet::Commit(QString* why) {
    if (!registration_ || !registration_->Commit()) {
        const QString reason = registration_ ? registration_->ErrorText() : QString();
        Abandon();
        return Fail(why, reason);
    }
    committed_ = true;
    return true;
}

void NewAccountSet::Finish() {
    if (committed_ && recordMade_) {
        // The set is registered: the record is no longer needed.
        QFile::remove(SysDataDir + PlacedRecordName(id_));
        recordMade_ = false;
    }
}

void NewAccountSet::Abandon() {
    if (committed_) {
        Finish();
    } else {
        RemoveMade();
    }
    registration_.reset();
    sys_.reset();
}

void NewAccountSet::RemoveMade() {
    if (id_ == 0) {
        return;
    }
    for (const QString& db : {DatabaseTempPath(), ScratchPath()}) {
        DbDetail::DropIdle(db);
        QFile::remove(db);
        QFile::remove(db + QStringLiteral("-journal"));
    }
    for (const File& f : files_) {
        const QString target = FolderPath(f.folder) + f.name;
        QFile::remove(NewSetCreatingName(target));
        if (f.placed) {
            DbDetail::DropIdle(target);
            QFile::remove(target);
        }
    }
    files_.clear();
    databaseMade_ = false;
    if (recordMade_) {
        QFile::remove(SysDataDir + PlacedRecordName(id_));
        recordMade_ = false;
    }
}
