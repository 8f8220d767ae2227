#include "core/db/DbRowReader.h"

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include "core/db/DbReadSnapshot.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Waits.h"

namespace {

const char kRows[] = R"SQL(
CREATE TABLE t (id INTEGER PRIMARY KEY, mc TEXT, je REAL, n INTEGER);
INSERT INTO t (id, mc, je, n) VALUES (1, '提取现金', 12.5, 3), (2, NULL, NULL, NULL),
  (3, 'abc', -0.25, 7);
)SQL";

class DbRowReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.MakeDb(QStringLiteral("t.mdb"), std::nullopt, QString::fromUtf8(kRows));
    }

    // The rows of `sql` as "id|mc|je|n|null?" lines, what `start` saw, and the result.
    struct Read {
        bool ok = false;
        QString error;
        int starts = 0;
        int columns = 0;
        QStringList rows;
    };
    Read Rows(const QString& sql, const QVariantList& params = {},
              const QString& db = QStringLiteral("t.mdb")) {
        Read r;
        int mc = -1;
        r.ok = ReadRows(
            db, sql, params,
            [&](const DbRow& row) {
                ++r.starts;
                r.rows.clear();
                r.columns = row.ColumnCount();
                mc = row.ColumnIndex(QStringLiteral("MC"));
            },
            [&](const DbRow& row) {
                r.rows << QStringLiteral("%1|%2|%3|%4")
                              .arg(row.Int(0))
                              .arg(mc < 0           ? QStringLiteral("-")
                                   : row.IsNull(mc) ? QStringLiteral("null")
                                                    : QString::fromUtf8(row.Utf8(mc).data(),
                                                                        static_cast<qsizetype>(
                                                                            row.Utf8(mc).size())))
                              .arg(row.Double(2))
                              .arg(row.Int(3));
            },
            &r.error);
        return r;
    }

    DbTest::DataFolder folder_;
};

TEST_F(DbRowReaderTest, HandsOverEveryRowInTheStatementsOrder) {
    const Read r =
        Rows(QStringLiteral("select id, mc, je, n from t where id >= ? order by id desc"), {1});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.columns, 4);
    // Null reads as 0 and as empty text; a real as it is.
    EXPECT_EQ(r.rows, (QStringList{"3|abc|-0.25|7", "2|null|0|0", "1|提取现金|12.5|3"}));
    // No row: `start` still knows the columns.
    const Read none = Rows(QStringLiteral("select id, mc, je, n from t where id > 9"));
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.starts, 1);
    EXPECT_EQ(none.columns, 4);
    EXPECT_TRUE(none.rows.isEmpty());
}

TEST_F(DbRowReaderTest, FailuresGiveTheirReason) {
    struct Case {
        const char* label;
        const char* sql;
        QVariantList params;
        const char* db;
    };
    const Case cases[] = {
        {"no such table", "select * from nowhere", {}, "t.mdb"},
        {"a value missing", "select * from t where id = ?", {}, "t.mdb"},
        {"no such database", "select * from t", {}, "missing.mdb"},
    };
    for (const Case& c : cases) {
        const Read r = Rows(QString::fromLatin1(c.sql), c.params, QString::fromLatin1(c.db));
        EXPECT_FALSE(r.ok) << c.label;
        EXPECT_FALSE(r.error.isEmpty()) << c.label;
        EXPECT_TRUE(r.rows.isEmpty()) << c.label;
    }
    EXPECT_FALSE(QFile::exists(folder_.Path(QStringLiteral("missing.mdb"))));
}

// A read sparing the cache hands over the rows a plain read does, keeps the connection to the
// limit asked for while it runs and gives the connection's own limit back, also after a failure.
TEST_F(DbRowReaderTest, ASparingReadLimitsTheCacheOnlyWhileItRuns) {
    ASSERT_TRUE(ExecSql(QStringLiteral("t.mdb"), QStringLiteral("PRAGMA cache_size = -777")));
    auto sparing = [](const QString& sql, QStringList* rows) {
        rows->clear();
        return ReadRowsSparingCache(
            QStringLiteral("t.mdb"), 64, sql, {}, [](const DbRow&) {},
            [rows](const DbRow& r) { *rows << r.Text(0) + u'|' + r.Text(1); });
    };
    const QString limit = QStringLiteral("select cache_size, 0 from pragma_cache_size()");
    const struct {
        const char* label;
        const char* sql;
        bool ok;
    } cases[] = {
        {"rows", "select id, mc from t order by id", true},
        {"the limit while it runs", "select cache_size, 0 from pragma_cache_size()", true},
        {"a failure", "select * from nowhere", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList rows;
        EXPECT_EQ(sparing(QString::fromLatin1(c.sql), &rows), c.ok);
        if (QLatin1String(c.label) == QLatin1String("rows")) {
            const Read plain = Rows(QString::fromLatin1(c.sql));
            ASSERT_EQ(rows.size(), plain.rows.size());
            EXPECT_EQ(rows, (QStringList{"1|提取现金", "2|", "3|abc"}));
        } else if (c.ok) {
            EXPECT_EQ(rows, QStringList{QStringLiteral("-64|0")});
        }
        // The connection's own limit afterwards.
        QStringList after;
        ASSERT_TRUE(ReadRows(
            QStringLiteral("t.mdb"), limit, {}, [](const DbRow&) {},
            [&after](const DbRow& r) { after << r.Text(0); }));
        EXPECT_EQ(after, QStringList{QStringLiteral("-777")});
    }
}

TEST_F(DbRowReaderTest, ASchemaChangedSinceTheLastReadGivesTheNewColumns) {
    const QString sql = QStringLiteral("select * from t order by id");
    ASSERT_TRUE(Rows(sql).ok);
    ASSERT_TRUE(ExecSql(QStringLiteral("t.mdb"), QStringLiteral("ALTER TABLE t ADD COLUMN x")));
    const Read r = Rows(sql);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.columns, 5);
    EXPECT_EQ(r.rows.size(), 3);
}

// Preparing a statement expires every statement SQLite keeps on the connection (the layer
// watches what a statement reads while it is prepared), so a kept statement is compiled again
// on its next run; with the schema unchanged its rows are the same and it runs once.
TEST_F(DbRowReaderTest, AKeptStatementRunsOnceAfterAnotherWasPrepared) {
    const QString sql = QStringLiteral("select id, mc, je, n from t order by id");
    ASSERT_EQ(Rows(sql).starts, 1);
    for (int i = 0; i < 3; ++i) {
        // A statement the connection has not seen yet, then the kept one again.
        ASSERT_TRUE(Rows(QStringLiteral("select id, mc, je, n from t where id = %1").arg(i)).ok);
        const Read again = Rows(sql);
        ASSERT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_EQ(again.starts, 1) << i;
        EXPECT_EQ(again.rows.size(), 3) << i;
    }
}

}  // namespace

// The reads of a thread inside a snapshot see one moment of the database: a row another
// connection commits meanwhile (in a rollback journal it waits for the snapshot to end, in a
// write-ahead log it goes in at once) is seen only by the reads after it.
TEST_F(DbRowReaderTest, ReadsInsideASnapshotSeeOneMoment) {
    auto count = [this] {
        const Read r = Rows(QStringLiteral("SELECT count(*), NULL, NULL, NULL FROM t"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows.value(0).section(u'|', 0, 0).toInt();
    };
    const std::string path = folder_.Path(QStringLiteral("t.mdb")).toStdString();
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        DbDetail::DropIdle();
        sqlite3* setup = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &setup), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(setup, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(setup);
        const int before = count();
        bool committed = false;
        std::unique_ptr<TestSupport::AnotherCopy> writer;
        {
            const DbReadSnapshot moment(QStringLiteral("t.mdb"));
            ASSERT_TRUE(moment.IsHeld()) << moment.ErrorText().toStdString();
            EXPECT_FALSE(DbReadSnapshot(QStringLiteral("t.mdb")).IsHeld());  // one at a time
            EXPECT_EQ(count(), before);
            writer = std::make_unique<TestSupport::AnotherCopy>(
                path, TestSupport::kHangMs, [&committed](sqlite3* db) {
                    committed = sqlite3_exec(db, "INSERT INTO t (mc) VALUES ('x')", nullptr,
                                             nullptr, nullptr) == SQLITE_OK;
                });
            EXPECT_TRUE(
                TestSupport::WaitUntil([&] { return writer->Ended() || writer->Waited(); }));
            EXPECT_EQ(count(), before);
        }
        writer->Join();
        EXPECT_TRUE(committed);
        EXPECT_EQ(count(), before + 1);
    }
}

namespace {

// Another program copy saving a row, whose commit waits for the readers' locks at most `waitMs`
// (here shorter than the layer's busy wait) and then fails.
class ACopySaving {
public:
    ACopySaving(const std::string& path, int waitMs)
        : copy_(path, waitMs, [this](sqlite3* db) {
              committed_ = sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO t (mc) VALUES ('x')",
                                        nullptr, nullptr, nullptr) == SQLITE_OK &&
                           sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
              sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
          }) {}

    // Whether its commit waits for a reader's lock, holding the lock that lets no new reader in
    // (SQLite's pending lock) meanwhile.
    bool Waiting() const { return copy_.Waited() && !copy_.Ended(); }
    bool Ended() const { return copy_.Ended(); }
    // Whether it committed, once it has ended.
    bool Committed() {
        copy_.Join();
        return committed_;
    }

private:
    bool committed_ = false;  // before the copy, whose work sets it
    TestSupport::AnotherCopy copy_;
};

// Switches the journal mode of `path` on a connection of its own, left open (in WAL mode it
// keeps the file in that mode for as long as it is open).
sqlite3* SwitchJournalMode(const std::string& path, const char* mode) {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    return other;
}

}  // namespace

// A snapshot beside another thread's reads at its moment, taken without waiting: in a rollback
// journal it is held and reads what the first reads.  While another copy waits to commit, it is
// refused at once, whether its connection is new (opened without waiting) or an idle one: the
// first thread then reads alone and lets go, and the copy's save, whose commit waits at most
// half the layer's busy wait, goes in.  Were the snapshot to wait for the copy, which waits for
// the first's lock, the copy would give up first.  In a write-ahead log it is refused too, also
// when the file was switched to one while the first's connection sat idle on it (a connection
// tells the mode it saw at its last read until it reads again).
TEST_F(DbRowReaderTest, ASnapshotBesideAnotherReadsItsMomentOrIsRefusedAtOnce) {
    const std::string path = folder_.Path(QStringLiteral("t.mdb")).toStdString();
    const QString full = GetDbFullName(QStringLiteral("t.mdb"));
    constexpr int kCopyWaitMs = DbDetail::kBusyTimeoutMs / 2;
    enum class Other { None, CopySaving, WalBefore, WalSwitchedWhileIdle };
    const struct {
        const char* label;
        Other other;
        bool idleConnections;  // this copy keeps idle connections on the file beforehand
        bool held;
    } cases[] = {
        {"rollback journal", Other::None, false, true},
        {"a copy saving, a new connection", Other::CopySaving, false, false},
        {"a copy saving, an idle connection", Other::CopySaving, true, false},
        {"write-ahead log", Other::WalBefore, true, false},
        {"switched to a write-ahead log while idle", Other::WalSwitchedWhileIdle, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DbDetail::DropIdle();
        sqlite3* other = SwitchJournalMode(path, c.other == Other::WalBefore ? "WAL" : "DELETE");
        const int before = Rows(QStringLiteral("SELECT count(*), NULL, NULL, NULL FROM t"))
                               .rows.value(0)
                               .section(u'|', 0, 0)
                               .toInt();
        if (!c.idleConnections) {
            DbDetail::DropIdle();
        } else {
            // Two, for the first snapshot and the one beside it; both read the file once.
            QString error;
            DbDetail::StatePtr a = DbDetail::Acquire(full, &error);
            DbDetail::StatePtr b = DbDetail::Acquire(full, &error);
            ASSERT_TRUE(a && b) << error.toStdString();
            DbDetail::Release(std::move(a));
            DbDetail::Release(std::move(b));
        }
        if (c.other == Other::WalSwitchedWhileIdle) {
            sqlite3_close(other);
            other = SwitchJournalMode(path, "WAL");
        }
        std::unique_ptr<ACopySaving> copy;
        int besideCount = -1;
        bool held = false;
        bool copyWaitedThroughout = false;
        {
            const DbReadSnapshot first(QStringLiteral("t.mdb"));
            ASSERT_TRUE(first.IsHeld()) << first.ErrorText().toStdString();
            if (c.other == Other::CopySaving) {
                copy = std::make_unique<ACopySaving>(path, kCopyWaitMs);
                ASSERT_TRUE(
                    TestSupport::WaitUntil([&] { return copy->Waiting() || copy->Ended(); }));
            }
            std::thread([&] {
                const DbReadSnapshot beside(QStringLiteral("t.mdb"), first);
                held = beside.IsHeld();
                copyWaitedThroughout = copy && copy->Waiting();
                if (held) {
                    besideCount = Rows(QStringLiteral("SELECT count(*), NULL, NULL, NULL FROM t"))
                                      .rows.value(0)
                                      .section(u'|', 0, 0)
                                      .toInt();
                }
            }).join();
            EXPECT_EQ(held, c.held);
            if (held) {
                EXPECT_EQ(besideCount, before);
            }
        }
        if (copy) {
            EXPECT_TRUE(copyWaitedThroughout) << "refused while the copy waited to commit";
            EXPECT_TRUE(copy->Committed()) << "the copy's save went in once the first let go";
        }
        sqlite3_close(other);
    }
}

// A new connection opened without waiting is refused at once while a holder of the database's
// mark for sole use keeps it; here the holder lets go after half the layer's busy wait, so an
// opener that waited would get the connection.
TEST_F(DbRowReaderTest, AConnectionOpenedWithoutWaitingIsRefusedAtOnceByTheHolderOfTheMark) {
    const QString full = GetDbFullName(QStringLiteral("t.mdb"));
    DbDetail::DropIdle();
    std::atomic<bool> marked{false}, opened{false};
    std::thread holder([&] {
        DbDetail::OpenMark mark;
        marked = mark.Take(full, DbDetail::OpenMark::Kind::Exclusive, 0) ==
                 DbDetail::OpenMark::Result::Held;
        const QDeadlineTimer letGo(DbDetail::kBusyTimeoutMs / 2);
        TestSupport::WaitUntil([&] { return opened || letGo.hasExpired(); });
    });
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return marked.load(); }));
    QString error;
    DbDetail::StatePtr state = DbDetail::Acquire(full, &error, 0);
    opened = true;
    holder.join();
    EXPECT_FALSE(state);
    EXPECT_TRUE(error.contains(QStringLiteral("正在被使用"))) << error.toStdString();
    // Opened afterwards, it waits for another connection's lock as every connection does: its
    // read ends once the other lets go (a second after the read began, far within the wait).
    state = DbDetail::Acquire(full, &error, 0);
    ASSERT_TRUE(state) << error.toStdString();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder_.Path(QStringLiteral("t.mdb")).toUtf8().constData(), &other),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> read{false};
    int rc = SQLITE_ERROR;
    std::thread reader([&] {
        rc = sqlite3_exec(state->db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        read = true;
    });
    // a read that did not wait would have ended meanwhile (a slow machine only lets it start later)
    EXPECT_FALSE(TestSupport::WaitUntil([&] { return read.load(); }, 1000));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    reader.join();
    EXPECT_EQ(rc, SQLITE_OK);
    sqlite3_close(other);
    DbDetail::Release(std::move(state));
}
