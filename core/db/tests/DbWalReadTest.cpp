// Reading a database in WAL mode (one another program made: a set copied in from elsewhere) never
// changes it: not its bytes, not its modification time, not the rows another program left in its
// -wal file, and no -wal or -shm file stays behind where there was none.  The rows in the -wal
// are read, and the program's first write keeps them.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/TestFolders.h"

namespace {

// A file as it is on disk: missing, or its bytes and modification time.
struct FileState {
    bool exists = false;
    QByteArray bytes;
    qint64 mtimeNs = 0;

    bool operator==(const FileState&) const = default;
};

FileState StateOf(const QString& path) {
    FileState state;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return state;
    }
    state.exists = true;
    state.bytes = TestSupport::ReadFile(path);
    state.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

// Sets a file's modification time well in the past, so that any write shows.
void MakeOld(const QString& path) {
    const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void RunSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << message;
}

enum class Wal { ClosedCleanly, RowsInWal, RowsInWalWithoutShm };

// A database in WAL mode with the rows x and y in the database file; with RowsInWal the row z is
// committed in the -wal file only (its writer ended without folding it in).  Returns how many
// rows a reader sees.
int MakeWalDatabase(const QString& path, Wal wal) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    RunSql(db,
           "PRAGMA journal_mode=WAL; CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'), ('y');");
    if (wal != Wal::ClosedCleanly) {
        RunSql(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;");
        RunSql(db, "INSERT INTO t VALUES ('z')");
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    sqlite3_close(db);
    if (wal == Wal::RowsInWalWithoutShm) {
        QFile::remove(path + QStringLiteral("-shm"));
    }
    EXPECT_EQ(TestSupport::ReadFile(path).at(18), 2) << "in WAL mode";
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size() > 0, wal != Wal::ClosedCleanly);
    return wal == Wal::ClosedCleanly ? 2 : 3;
}

TEST(DbWalRead, ReadingNeverChangesTheDatabaseOrItsLog) {
    DbTest::DataFolder folder;
    const QString name = QStringLiteral("other.mdb");
    const QString path = folder.Path(name);
    const QString sql = QStringLiteral("select * from t");
    // Each reader reads t and tells whether it saw its `rows` rows.
    const struct {
        const char* label;
        std::function<bool(int rows)> read;
    } readers[] = {
        {"OpenQuery",
         [&](int rows) {
             std::unique_ptr<DbQuery> q;
             const bool saw = OpenQuery(q, name, sql) && q->RecordCount() == rows;
             CloseQuery(q);
             return saw;
         }},
        {"GetSqlRecordCount", [&](int rows) { return GetSqlRecordCount(name, sql) == rows; }},
        {"a read-only transaction",
         [&](int rows) {
             DbConnection conn;
             DbQuery q;
             const bool saw = conn.Open(path) && conn.Exec(QStringLiteral("BEGIN")) &&
                              q.Open(conn, sql) && q.RecordCount() == rows;
             q.Close();
             return conn.Exec(QStringLiteral("COMMIT")) && saw;
         }},
        {"a read-only connection",
         [&](int rows) {
             DbConnection conn;
             DbQuery q;
             return conn.OpenReadOnly(path) && q.Open(conn, sql) && q.RecordCount() == rows;
         }},
        {"TableExists", [&](int) { return TableExists(name, QStringLiteral("T")); }},
    };
    const struct {
        const char* label;
        Wal wal;
    } databases[] = {
        {"closed cleanly", Wal::ClosedCleanly},
        {"committed rows in its -wal", Wal::RowsInWal},
        {"committed rows in its -wal, no -shm", Wal::RowsInWalWithoutShm},
    };
    for (const auto& database : databases) {
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(database.label) + ", " + reader.label);
            for (const char* suffix : {"", "-wal", "-shm"}) {
                QFile::remove(path + QString::fromLatin1(suffix));
            }
            const int rows = MakeWalDatabase(path, database.wal);
            MakeOld(path);
            const FileState db = StateOf(path);
            const FileState wal = StateOf(path + QStringLiteral("-wal"));
            const FileState shm = StateOf(path + QStringLiteral("-shm"));

            EXPECT_TRUE(reader.read(rows)) << "the rows in the -wal are read";
            DbDetail::DropIdle();  // the connections the layer kept close

            EXPECT_EQ(StateOf(path), db) << "the database's bytes and time";
            EXPECT_EQ(StateOf(path + QStringLiteral("-wal")), wal) << "the -wal";
            if (database.wal == Wal::ClosedCleanly) {
                EXPECT_EQ(StateOf(path + QStringLiteral("-shm")), shm) << "no -shm left";
            }
        }
    }
}

TEST(DbWalRead, AnotherConnectionStillReadingKeepsTheLogFiles) {
    DbTest::DataFolder folder;
    const QString path = folder.Path(QStringLiteral("other.mdb"));
    MakeWalDatabase(path, Wal::ClosedCleanly);
    MakeOld(path);
    const FileState db = StateOf(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    RunSql(other, "BEGIN; SELECT count(*) FROM t;");
    {
        DbConnection conn;
        DbQuery q;
        ASSERT_TRUE(conn.OpenReadOnly(path));
        ASSERT_TRUE(q.Open(conn, QStringLiteral("select * from t")));
        EXPECT_EQ(q.RecordCount(), 2);
    }
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-shm")));
    RunSql(other, "SELECT count(*) FROM t; COMMIT;");
    sqlite3_close(other);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    EXPECT_EQ(StateOf(path), db);
}

TEST(DbWalRead, TheFirstWriteKeepsTheRowsOfTheLog) {
    DbTest::DataFolder folder;
    const QString name = QStringLiteral("other.mdb");
    const QString path = folder.Path(name);
    ASSERT_EQ(MakeWalDatabase(path, Wal::RowsInWal), 3);
    EXPECT_EQ(GetSqlRecordCount(name, QStringLiteral("select * from t")), 3);
    ASSERT_TRUE(ExecSql(name, QStringLiteral("insert into t values ('w')")));
    DbDetail::DropIdle();
    EXPECT_EQ(TestSupport::ReadFile(path).at(18), 1) << "rollback journal";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(GetSqlRecordCount(name, QStringLiteral("select * from t where a in ('z', 'w')")), 2);
}

}  // namespace
