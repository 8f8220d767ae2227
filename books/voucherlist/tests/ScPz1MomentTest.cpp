// The voucher list's count and totals, read on a thread of their own beside its lines, are those
// of the lines listed while another program copy saves a voucher again and again, in a rollback
// journal and in a write-ahead log: the list as it ships, its two threads running at once.

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "books/voucherlist/ScPz1Core.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Waits.h"

namespace {

// The number of the line a save writes is kFirstSaved + its number (0 before the first save).
constexpr qint64 kFirstSaved = 1000000;

// Another copy saving one voucher of 2023 again and again: save n replaces the voucher's line
// (kFirstSaved + n - 1) by one of the number kFirstSaved + n and a debit of n yuan, so that both
// the line listed and the totals name the save they saw.  Its commit waits for the readers' locks
// (up to a hang's deadline).
class CopySavingAgainAndAgain {
public:
    // Its first save is save `after` + 1.
    CopySavingAgainAndAgain(const std::string& path, const char* journalMode, int after)
        : saved_(after), copy_(path, TestSupport::kHangMs, [this, journalMode](sqlite3* db) {
              if (sqlite3_exec(db,
                               (std::string("PRAGMA journal_mode=") + journalMode +
                                "; PRAGMA synchronous=OFF")
                                   .c_str(),
                               nullptr, nullptr, nullptr) != SQLITE_OK) {
                  failed_ = sqlite3_errmsg(db);
              }
              while (failed_.empty() && !stop_) {
                  const int n = saved_ + 1;
                  const std::string save =
                      "BEGIN IMMEDIATE; DELETE FROM pzGL WHERE id = " +
                      std::to_string(kFirstSaved + n - 1) +
                      "; INSERT INTO pzGL (id, year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                      "dfJE) VALUES (" +
                      std::to_string(kFirstSaved + n) + ", 2023, 8, 1, 20, 1, '存', '1001', " +
                      std::to_string(n) + ", 0); COMMIT;";
                  if (sqlite3_exec(db, save.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                      failed_ = sqlite3_errmsg(db);
                      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                      break;
                  }
                  saved_ = n;
              }
          }) {}
    ~CopySavingAgainAndAgain() { Stop(); }
    CopySavingAgainAndAgain(const CopySavingAgainAndAgain&) = delete;
    CopySavingAgainAndAgain& operator=(const CopySavingAgainAndAgain&) = delete;

    int Saved() const { return saved_; }
    // Stops it; what failed, if anything.
    std::string Stop() {
        stop_ = true;
        copy_.Join();
        return copy_.NotOpened().empty() ? failed_ : copy_.NotOpened();
    }

private:
    // Before the copy, whose work uses them.
    std::atomic<int> saved_;
    std::atomic<bool> stop_{false};
    std::string failed_;
    TestSupport::AnotherCopy copy_;
};

class ScPz1MomentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        set_.Exec(QStringLiteral("INSERT INTO pzGL (id, year, month, day, pzh, XhinPzh, zy, kjdm, "
                                 "jfJE, dfJE) VALUES (?, 2023, 8, 1, 20, 1, '存', '1001', 0, 0)"),
                  {kFirstSaved});
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(Year2023(), "0");
        ASSERT_TRUE(q.has_value());
        query_ = *q;
        ScPz1::LineList list;
        QString error;
        ASSERT_TRUE(list.Open(set_.Db(), query_, &error)) << error.toStdString();
        baseDebitCents_ = list.ListTotals().debitCents;
    }

    static ScPz1::Conditions Year2023() {
        ScPz1::Conditions c;
        c.year = QStringLiteral("2023");
        c.month1 = QStringLiteral("0");
        c.month2 = QStringLiteral("12");
        return c;
    }

    // Turns the set to `mode` (while nothing has it open).
    void JournalMode(const char* mode) {
        DbDetail::DropIdle();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(set_.Db()).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    // Reads the list; "" when the line listed and the totals are of one save, else what differs.
    // `*save` receives the save the line listed is of, `*beside` whether the totals were read on
    // their own thread beside the lines.
    QString ReadOnce(int* save, bool* beside) {
        ScPz1::LineList list;
        QString error;
        if (!list.Open(set_.Db(), query_, &error)) {
            return QStringLiteral("not read: ") + error;
        }
        QStringList saved;
        for (int r = 1; r <= list.RecordCount(); ++r) {
            if (list.NumberAt(r) >= kFirstSaved) {
                saved << QString::number(list.NumberAt(r) - kFirstSaved);
            }
        }
        *beside = list.LastSpans().totalsBeside;
        const ScPz1::Totals& t = list.ListTotals();
        const qint64 totalsSave = (t.debitCents - baseDebitCents_) / 100;
        *save = saved.value(0).toInt();
        if (saved.size() != 1 || saved[0].toLongLong() != totalsSave ||
            t.count != list.RecordCount()) {
            return QStringLiteral("lines of save %1 (%2 lines), totals of save %3 (count %4)")
                .arg(saved.join(u','))
                .arg(list.RecordCount())
                .arg(totalsSave)
                .arg(t.count);
        }
        return QString();
    }

    BookTest::AccountSetFolder set_;
    ScPz1::ListQuery query_;
    qint64 baseDebitCents_ = 0;
};

}  // namespace

// Each round begins with the list read once while nobody writes (its connections then sit idle,
// having seen a rollback journal); then the other copy, having turned the file to the round's
// journal mode, saves continuously while the list is read a few times.  In a write-ahead log the
// totals cannot share the lines' moment beside them, also on the round's first read, whose
// connection still tells the journal it saw when it last read: they are read after the lines on
// the lines' connection.  No read may show totals of another save than its line.
TEST_F(ScPz1MomentTest, TheTotalsAreOfTheLinesListedWhileAnotherCopySavesContinuously) {
    constexpr int kRounds = 20;
    constexpr int kReadsPerRound = 3;
    const std::string path = QFile::encodeName(set_.Db()).toStdString();
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        QStringList mismatches;
        int readsDuringSaves = 0;  // reads that saw another save than the read before
        for (int round = 0; round < kRounds; ++round) {
            JournalMode("DELETE");
            int save = 0;
            bool beside = false;
            const QString idle = ReadOnce(&save, &beside);
            ASSERT_EQ(idle, QString()) << "with nobody writing";
            // with nobody writing a rollback journal, the totals are read beside the lines
            EXPECT_TRUE(beside) << "round " << round;
            CopySavingAgainAndAgain copy(path, mode, save);
            const int before = save;
            ASSERT_TRUE(TestSupport::WaitUntil([&] { return copy.Saved() > before; }));
            int last = save;
            for (int i = 0; i < kReadsPerRound; ++i) {
                const QString differs = ReadOnce(&save, &beside);
                // a write-ahead log never lets them share the lines' moment beside them
                if (std::string(mode) == "WAL") {
                    EXPECT_FALSE(beside) << "round " << round << " read " << i;
                }
                if (!differs.isEmpty()) {
                    mismatches
                        << QStringLiteral("round %1 read %2: %3").arg(round).arg(i).arg(differs);
                }
                readsDuringSaves += save != last ? 1 : 0;
                last = save;
            }
            EXPECT_EQ(copy.Stop(), std::string());
        }
        EXPECT_EQ(mismatches, QStringList());
        // The copy saved while the list was read (else the rounds proved nothing).
        EXPECT_GE(readsDuringSaves, kRounds);
        DbDetail::DropIdle();
    }
}

// A title click reads the amounts of the lines only where its moment tells that something was
// written since the list was read (the change counter of a rollback journal): after another copy
// changed an amount on a line listed, the totals are those the lines hold now; after a write
// elsewhere the amounts are read and the totals stay; once read, the next click reads them no
// more.  In a write-ahead log, whose commits need not move the counter, every click reads them.
TEST_F(ScPz1MomentTest, ATitleClickReadsTheAmountsOnlyWhenSomethingWasWrittenSinceTheList) {
    const std::string path = QFile::encodeName(set_.Db()).toStdString();
    const struct {
        const char* mode;
        bool tells;  // whether the moment tells what was written since
    } modes[] = {{"DELETE", true}, {"WAL", false}};
    const struct {
        const char* change;              // of another copy before the click; "" for none
        qint64 debitCents, creditCents;  // what it adds to the totals
    } clicks[] = {
        {"", 0, 0},
        {"UPDATE pzGL SET jfJE = jfJE + 1.25 WHERE id = (SELECT min(id) FROM pzGL WHERE year = "
         "2023 AND jfJE > 0)",
         125, 0},
        {"", 0, 0},
        {"INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) VALUES (2099, "
         "1, 1, 1, 1, '别年', '1001', 7, 0)",
         0, 0},
        {"", 0, 0},
        {"UPDATE pzGL SET jfJE = jfJE - 0.5, dfJE = dfJE + 0.5 WHERE id = (SELECT max(id) FROM "
         "pzGL WHERE year = 2023)",
         -50, 50},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        JournalMode(m.mode);
        ScPz1::LineList list;
        QString error;
        ASSERT_TRUE(list.Open(set_.Db(), query_, &error)) << error.toStdString();
        ScPz1::Totals want = list.ListTotals();
        int click = 0;
        for (const auto& c : clicks) {
            SCOPED_TRACE(click++);
            const bool written = *c.change != '\0';
            if (written) {
                std::string failed;
                TestSupport::AnotherCopy copy(path, TestSupport::kHangMs, [&](sqlite3* db) {
                    if (sqlite3_exec(db, c.change, nullptr, nullptr, nullptr) != SQLITE_OK) {
                        failed = sqlite3_errmsg(db);
                    }
                });
                copy.Join();
                ASSERT_EQ(failed, std::string());
                ASSERT_EQ(copy.NotOpened(), std::string());
            }
            want.debitCents += c.debitCents;
            want.creditCents += c.creditCents;
            ASSERT_TRUE(list.SortBy(QStringLiteral("zy"), click % 2 == 0, &error))
                << error.toStdString();
            EXPECT_EQ(list.LastSpans().amountsRead, written || !m.tells);
            EXPECT_EQ(ScPz1::TotalsText(list.ListTotals()), ScPz1::TotalsText(want));
        }
        DbDetail::DropIdle();
    }
    JournalMode("DELETE");
}

// Lines another copy deletes after the list was read, and an amount it changes with them: the block
// that reads a line deleted shows it as no more, and the list's count and totals become those of
// the lines listed as they are now, so that no line shown as gone is counted; a block held before
// that shows one of them as there still is read again, and, its lines gone counted already, reads
// no count again; a title click then lists the lines as they are now.
TEST_F(ScPz1MomentTest, LinesDeletedSinceTheListWasReadAreCountedNoMore) {
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
        "SELECT 2032, 1 + i % 12, 1, i, 1, 'z' || i, '1001', i, 0 FROM n"));
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2032");
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, "0");
    ASSERT_TRUE(q.has_value());
    ScPz1::LineList list;
    QString error;
    ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
    ASSERT_EQ(list.RecordCount(), 400);
    ASSERT_TRUE(list.ReadBlock(1, &error)) << error.toStdString();
    const int jf = list.FieldIndex(QStringLiteral("jfje"));
    const double amount = list.ValueAt(7, jf).toDouble();
    const std::string ids =
        std::to_string(list.NumberAt(5)) + "," + std::to_string(list.NumberAt(300));
    const std::string changed = std::to_string(list.NumberAt(7));
    {
        TestSupport::AnotherCopy copy(
            set_.Db().toStdString(), TestSupport::kHangMs, [&](sqlite3* db) {
                const std::string sql =
                    "DELETE FROM pzGL WHERE id IN (" + ids +
                    "); UPDATE pzGL SET jfJE = jfJE + 1000 WHERE id = " + changed + ";";
                EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            });
    }
    ScPz1::Totals now;
    ASSERT_TRUE(ScPz1::ReadTotals(set_.Db(), *q, &now, &error)) << error.toStdString();
    ASSERT_EQ(now.count, 398);
    std::optional<ScPz1::LineList::BlockRead> read = list.BlockWork(300);
    ASSERT_TRUE(read.has_value());
    read->Do();
    ASSERT_TRUE(read->block.read) << read->block.error.toStdString();
    EXPECT_TRUE(read->totals.has_value());
    EXPECT_EQ(list.TakeBlock(std::move(*read), &error), ScPz1::LineList::Taken::Kept);
    EXPECT_TRUE(list.ListTotals() == now)
        << list.ListTotals().count << " " << list.ListTotals().debitCents;
    EXPECT_EQ(list.RecordCount(), 400);  // the lines shown stay
    EXPECT_TRUE(list.Gone(300));
    EXPECT_FALSE(list.Gone(299) || list.Gone(301));
    const auto rows = ScPz1::RowSource(list);
    EXPECT_EQ(rows->Cell(299, 0), ScPz1::kLineGone);
    EXPECT_EQ(rows->Cell(299, 5), ScPz1::kLineGone);
    // The first block showed the line 5 as there still: it is read again, as it is now.
    EXPECT_FALSE(list.Held(5));
    read = list.BlockWork(5);
    ASSERT_TRUE(read.has_value());
    read->Do();
    ASSERT_TRUE(read->block.read) << read->block.error.toStdString();
    EXPECT_FALSE(read->totals.has_value());
    EXPECT_EQ(list.TakeBlock(std::move(*read), &error), ScPz1::LineList::Taken::Kept);
    EXPECT_TRUE(list.Gone(5));
    EXPECT_FALSE(list.Gone(7));
    EXPECT_EQ(list.ValueAt(7, jf).toDouble(), amount + 1000);
    EXPECT_TRUE(list.ListTotals() == now);
    // A title click lists the lines as they are now.
    ASSERT_TRUE(list.SortBy(QStringLiteral("zy"), false, &error)) << error.toStdString();
    EXPECT_EQ(list.RecordCount(), 398);
    EXPECT_TRUE(list.ListTotals() == now);
    for (int r = 1; r <= list.RecordCount(); ++r) {
        ASSERT_TRUE(list.ReadBlock(r, &error)) << error.toStdString();
        ASSERT_FALSE(list.Gone(r)) << r;
    }
}
