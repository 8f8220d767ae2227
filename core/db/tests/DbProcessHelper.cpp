// A second program copy for the database tests (DbProcessTest.cpp): it reads, writes or compacts
// one database through the database layer, as the program does, for a given time, and reports
// what it did on its standard output, one line per event, flushed at once (so that a copy killed
// midway has told everything up to that moment).
//
//   write   <db> <writer> <ms>  one voucher of two lines per transaction (ExecSqlsInTrans):
//                               "B k" before, then "D k" when reported done or "F k <why>"
//   read    <db> <ms>           reads the lines again and again: "R <rows>" per read, "E <why>"
//                               for a read refused (busy), "V <what>" for anything a bookkeeper
//                               must never see (a half voucher, a killed writer's lines, lines
//                               that were there and are gone, a damaged file)
//   compact <db> <ms>           CompactDb again and again: "C 1", or "C 0 <why>"
//   victim  <db>                begins a large transaction, writes into it until its pages
//                               spill into the file, says "M" and waits to be killed
//   lines   <db> <seed> <ms>    writes voucher lines of an account set (pzGL) in transactions
//                               of random kinds (vouchers added, lines changed, respelt and made
//                               Null, vouchers and ranges deleted), for the month sums' tests:
//                               "T k" after each committed one
//   pairs   <db> <seed> <ms>    writes vouchers of a debit and a credit line of one amount, on
//                               codes from the chart's first to its last, one per transaction:
//                               "T k" after each committed one
//   hold    <db> <how> <ms>     has the database open as a window does and says "H" (or "X
//                               <why>"), then waits until a line arrives on its standard input,
//                               it closes, or the time is up: <how> "idle" reads it once and
//                               leaves the layer's idle connection; "tx" keeps a transaction open;
//                               "read" keeps a read open (a commit of another copy waits for it)
//   root    <folder> <ms>       works in the data root <folder> as a running program does (its
//                               DataRootMark) and says "H" (or "X" when no mark can be kept), then
//                               waits as "hold" does
//   checks  <folder> <n> <ms>   works in the data root <folder> as "root" does and says "H" (or
//                               "X"), then on a line on its standard input asks n times in a row
//                               whether other copies work there (OtherCopiesInDataRoot) and says
//                               "C <none> <some> <unknown> <held>", the answers counted and 1
//                               when it still holds its mark; then waits as "hold" does
//   try     <db>                writes the database once (its user_version) without waiting for
//                               anyone, straight through SQLite: "W" when it wrote, "L" when
//                               another connection's lock refused it, "X <why>" otherwise
//
// Every mode ends by itself after its time (the victim after 30 s at the latest).

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include "core/db/DataRootMark.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/MonthSums.h"
#include "core/db/MyDBUtils.h"

namespace {

// The writer number of the killed copy's lines.
constexpr int kVictimWriter = 99;

void Say(const QString& line) {
    const QByteArray bytes = line.simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

using Clock = std::chrono::steady_clock;

Clock::time_point Until(const char* ms) {
    return Clock::now() + std::chrono::milliseconds(QByteArray(ms).toInt());
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Write(const QString& db, int writer, Clock::time_point until) {
    const QString pad(200, QLatin1Char('w'));
    for (int k = 1; Clock::now() < until; ++k) {
        const double amount = k * 1.25;
        const std::vector<SqlCommand> lines{
            {QStringLiteral(
                 "insert into lines (w, k, line_no, amount, pad) values (?, ?, 1, ?, ?)"),
             {writer, k, amount, pad}},
            {QStringLiteral(
                 "insert into lines (w, k, line_no, amount, pad) values (?, ?, 2, ?, ?)"),
             {writer, k, -amount, pad}},
        };
        Say(QStringLiteral("B %1").arg(k));
        QString why;
        if (ExecSqlsInTrans(db, lines, QString(), QString(), &why)) {
            Say(QStringLiteral("D %1").arg(k));
        } else {
            Say(QStringLiteral("F %1 %2").arg(k).arg(why));
        }
        Pause(2);
    }
    return 0;
}

bool LooksDamaged(const QString& why) {
    for (const char* word : {"malformed", "corrupt", "not a database", "disk I/O"}) {
        if (why.contains(QLatin1String(word), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

int Read(const QString& db, Clock::time_point until) {
    std::map<qint64, qint64> seen;  // rows per writer seen so far: never fewer later
    while (Clock::now() < until) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, db,
                       QStringLiteral("select w, count(*) as n, "
                                      "sum(case when line_no = 1 then 1 else 0 end) as firsts, "
                                      "round(sum(amount), 2) as balance "
                                      "from lines group by w order by w"))) {
            const QString why = q->ErrorText();
            Say((LooksDamaged(why) ? QStringLiteral("V ") : QStringLiteral("E ")) + why);
            Pause(3);
            continue;
        }
        qint64 rows = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            const qint64 w = q->AsInt64(QStringLiteral("w"));
            const qint64 n = q->AsInt64(QStringLiteral("n"));
            rows += n;
            if (w == kVictimWriter) {
                Say(QStringLiteral("V lines of the killed writer are visible: %1").arg(n));
            }
            if (n != 2 * q->AsInt64(QStringLiteral("firsts")) ||
                q->AsDouble(QStringLiteral("balance")) != 0.0) {
                Say(QStringLiteral("V writer %1 has a half voucher").arg(w));
            }
            if (n < seen[w]) {
                Say(QStringLiteral("V writer %1 lost lines: %2 after %3")
                        .arg(w)
                        .arg(n)
                        .arg(seen[w]));
            }
            seen[w] = n;
        }
        Say(QStringLiteral("R %1").arg(rows));
        Pause(3);
    }
    return 0;
}

int Compact(const QString& db, Clock::time_point until) {
    while (Clock::now() < until) {
        QString why;
        Say(CompactDb(db, false, &why) ? QStringLiteral("C 1") : QStringLiteral("C 0 ") + why);
        Pause(15);
    }
    return 0;
}

int Victim(const QString& db) {
    DbConnection conn;
    if (!conn.Open(db) || !conn.Exec(QStringLiteral("PRAGMA cache_size=8"))) {
        Say(QStringLiteral("X ") + conn.ErrorText());
        return 1;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        Say(QStringLiteral("X ") + tx.ErrorText());
        return 1;
    }
    const QString pad(1000, QLatin1Char('v'));
    for (int k = 1; k <= 300; ++k) {
        if (!conn.Exec(QStringLiteral(
                           "insert into lines (w, k, line_no, amount, pad) values (?, ?, 1, 1, ?)"),
                       {kVictimWriter, k, pad})) {
            Say(QStringLiteral("X ") + conn.ErrorText());
            return 1;
        }
    }
    Say(QStringLiteral("M"));
    Pause(30000);
    return 0;
}

// Waits until a line arrives on the standard input, it closes, or the time is up.
void WaitForInput(int ms) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    (void)poll(&in, 1, ms);
}

int Hold(const QString& db, const QByteArray& how, int ms) {
    if (how == "idle") {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, db, QStringLiteral("select count(*) from sqlite_master"))) {
            Say(QStringLiteral("X ") + q->ErrorText());
            return 1;
        }
        CloseQuery(q);
        Say(QStringLiteral("H"));
        WaitForInput(ms);
        return 0;
    }
    if (how == "read") {
        // A read transaction holds the database's shared lock until it ends.
        sqlite3* reader = nullptr;
        const bool reading = sqlite3_open_v2(QFile::encodeName(db).constData(), &reader,
                                             SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                             sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master",
                                          nullptr, nullptr, nullptr) == SQLITE_OK;
        Say(reading ? QStringLiteral("H")
                    : QStringLiteral("X ") + QString::fromUtf8(sqlite3_errmsg(reader)));
        if (reading) {
            WaitForInput(ms);
        }
        sqlite3_close(reader);
        return reading ? 0 : 1;
    }
    DbConnection conn;
    if (!conn.Open(db)) {
        Say(QStringLiteral("X ") + conn.ErrorText());
        return 1;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        Say(QStringLiteral("X ") + tx.ErrorText());
        return 1;
    }
    Say(QStringLiteral("H"));
    WaitForInput(ms);
    return 0;
}

int Root(const QString& folder, int ms) {
    const DataRootMark mark(folder);
    Say(mark.IsHeld() ? QStringLiteral("H") : QStringLiteral("X"));
    WaitForInput(ms);
    return 0;
}

int Checks(const QString& folder, int count, int ms) {
    const DataRootMark mark(folder);
    Say(mark.IsHeld() ? QStringLiteral("H") : QStringLiteral("X"));
    pollfd in{STDIN_FILENO, POLLIN, 0};
    char c = 0;
    if (poll(&in, 1, ms) != 1 || read(STDIN_FILENO, &c, 1) != 1) {
        return 1;
    }
    int answers[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        ++answers[static_cast<int>(OtherCopiesInDataRoot(folder))];
    }
    Say(QStringLiteral("C %1 %2 %3 %4")
            .arg(answers[static_cast<int>(OtherCopies::None)])
            .arg(answers[static_cast<int>(OtherCopies::Some)])
            .arg(answers[static_cast<int>(OtherCopies::Unknown)])
            .arg(mark.IsHeld() ? 1 : 0));
    WaitForInput(ms);
    return 0;
}

// One write without any wait: SQLite's own answer to whether another connection holds a lock.
int TryWrite(const QString& db) {
    sqlite3* conn = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(db).constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(conn, "BEGIN IMMEDIATE; PRAGMA user_version = 4711; COMMIT", nullptr,
                          nullptr, nullptr);
    }
    if ((rc & 0xFF) == SQLITE_BUSY) {
        Say(QStringLiteral("L"));
    } else if (rc == SQLITE_OK) {
        Say(QStringLiteral("W"));
    } else {
        Say(QStringLiteral("X ") + QString::fromUtf8(sqlite3_errmsg(conn)));
    }
    sqlite3_close(conn);  // a transaction left open by a refused COMMIT is rolled back
    return 0;
}

// Runs `write` (given the connection and the transaction's number, true when it succeeded) in a
// transaction of its own again and again until `until`, saying "T k" after each one committed;
// a transaction that cannot begin (another copy writes) is tried again after a pause.
template <typename Write>
int InTransactions(const QString& db, Clock::time_point until, Write write) {
    for (int k = 1; Clock::now() < until; ++k) {
        DbConnection conn;
        if (!conn.Open(db)) {
            Say(QStringLiteral("X ") + conn.ErrorText());
            return 1;
        }
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            Pause(2);
            continue;  // busy: another copy reads or writes
        }
        if (write(conn, k) && tx.Commit()) {
            Say(QStringLiteral("T %1").arg(k));
        }
    }
    return 0;
}

int Lines(const QString& db, unsigned seed, Clock::time_point until) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto maybe = [&](double v) { return pick(4) == 0 ? QVariant() : QVariant(v); };
    const char* const codes[] = {"1001", "1122", "1122a", "1122A", "2202"};
    return InTransactions(db, until, [&](DbConnection& conn, int) {
        const int month = 1 + pick(3);
        const int pzh = 1 + pick(20);
        bool ok = true;
        switch (pick(5)) {
            case 0:
            case 1:
                for (int n = 1, lines = 2 + pick(3); ok && n <= lines; ++n) {
                    ok = conn.Exec(
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, kjdm, "
                                       "fzdm1, jfSL, jfJE, dfSL, dfJE) "
                                       "VALUES (2024, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {month, pzh, n, QString::fromLatin1(codes[pick(5)]),
                         pick(4) == 0 ? QVariant() : QVariant(pick(5)), maybe(pick(9999) / 1e4),
                         maybe(pick(99999) / 100.0), maybe(pick(9999) / 1e4),
                         maybe(pick(99999) / 100.0)});
                }
                break;
            case 2:
                ok = conn.Exec(QStringLiteral("UPDATE pzGL SET jfJE = ?, month = ?, kjdm = "
                                              "iif(kjdm = '1122a', '1122A', kjdm), fzdm1 = ? "
                                              "WHERE year = 2024 AND pzh = ?"),
                               {maybe(pick(99999) / 100.0), month,
                                pick(3) == 0 ? QVariant() : QVariant(pick(5)), pzh});
                break;
            case 3:
                ok = conn.Exec(QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = ? "
                                              "AND pzh = ?"),
                               {month, pzh});
                break;
            default: {
                int deleted = 0;
                ok = DeleteLinesKeepingMonthSums(
                    conn,
                    QStringLiteral("(year = ?) AND (month = ?) AND (pzh >= ?) AND (pzh <= ?)"),
                    {2024, month, pzh, pzh + pick(4)}, &deleted);
                break;
            }
        }
        // Now and then the work of a transaction is spread out in time, so that a kill finds
        // it half done.
        if (pick(4) == 0) {
            Pause(1 + pick(5));
        }
        return ok;
    });
}

int Pairs(const QString& db, unsigned seed, Clock::time_point until) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* const codes[] = {"1001", "1002", "1122", "1122A", "2202", "4001", "6001", "6602"};
    return InTransactions(db, until, [&](DbConnection& conn, int k) {
        const double amount = (1 + pick(99999)) / 100.0;
        bool ok = true;
        for (int n = 1; ok && n <= 2; ++n) {
            ok = conn.Exec(
                QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, kjdm, "
                               "fzdm1, jfJE, dfJE) VALUES (2024, ?, 1, ?, ?, ?, ?, ?, ?)"),
                {1 + pick(12), 1000 + k, n, QString::fromLatin1(codes[pick(8)]), pick(3),
                 n == 1 ? amount : 0.0, n == 2 ? amount : 0.0});
        }
        return ok;
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    const QByteArray mode(argv[1]);
    const QString db = QString::fromLocal8Bit(argv[2]);
    if (mode == "write" && argc == 5) {
        return Write(db, QByteArray(argv[3]).toInt(), Until(argv[4]));
    }
    if (mode == "read" && argc == 4) {
        return Read(db, Until(argv[3]));
    }
    if (mode == "compact" && argc == 4) {
        return Compact(db, Until(argv[3]));
    }
    if (mode == "lines" && argc == 5) {
        return Lines(db, QByteArray(argv[3]).toUInt(), Until(argv[4]));
    }
    if (mode == "pairs" && argc == 5) {
        return Pairs(db, QByteArray(argv[3]).toUInt(), Until(argv[4]));
    }
    if (mode == "hold" && argc == 5) {
        return Hold(db, QByteArray(argv[3]), QByteArray(argv[4]).toInt());
    }
    if (mode == "root" && argc == 4) {
        return Root(db, QByteArray(argv[3]).toInt());
    }
    if (mode == "checks" && argc == 5) {
        return Checks(db, QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    }
    if (mode == "try" && argc == 3) {
        return TryWrite(db);
    }
    if (mode == "victim" && argc == 3) {
        return Victim(db);
    }
    return 2;
}
