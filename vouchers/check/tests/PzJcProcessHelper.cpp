// A second program copy for the tests of the data check against other processes
// (PzJcProcessTest.cpp).  It reports on its standard output, one line per event, flushed at once.
//
//   pzjc_process_helper run <sysdata/> <dbname> <year> <m1> <m2> [--kill <check>[:<n>]] [--gaps]
//       runs the data check over the set with the master-data checks: "OK" when the run finished,
//       "FAIL <message>" when a check failed.  --kill: says "S" and kills itself (SIGKILL, as a
//       crash or the operator's kill would end it) inside the n-th write transaction (the first
//       when not given) of the check named, just before it commits.  --gaps: also closes the gaps
//       in the voucher numbers.  --one-repair-a-block: the checks work in the smallest pieces,
//       each block of repairs one repair.
//       --kill-sql: every connection of this copy knows the SQL function pzjc_kill(), which says
//       "S" and kills the copy, so that a trigger of the set can end it inside any statement.
//       --say-writes: says "W <check>" just before each write transaction of a check begins, so
//       that the test can kill the copy from outside at some moment of the run.
//   pzjc_process_helper write <db> <ms>
//       saves vouchers of two balanced lines into March 2024 of the set, one transaction each, for
//       <ms>: "D k" when voucher k (numbered from 1001) is saved, "F k <why>" when it was not
//       (it is tried again).
//   pzjc_process_helper append <db> <ms>
//       saves vouchers of two balanced lines into March 2024 of the set for <ms>, as voucher entry
//       numbers a new voucher: one more than the month's highest number, read inside the save's
//       own write transaction.  Voucher k (from 1) has the summary "追加k" on both lines: "D k"
//       when it is saved, "F k <why>" when it was not (it is tried again).
//   pzjc_process_helper serve <db>
//       saves one such voucher for each line read from its standard input, as another copy would
//       save one whenever the test asks: "D k" when voucher k is saved, "F k <why>" when it was
//       not (after the busy timeout of a save); ends when its input closes.
//   pzjc_process_helper plain <db> <statement>
//       a program that is no copy of this one (a backup script, the sqlite3 tool): runs
//       <statement> in a write transaction of its own on a plain SQLite connection, which raises
//       no flag on the open mark, waiting for another's lock SQLite's own way
//       (sqlite3_busy_timeout).  Says "B" when its first look finds the write lock held (it then
//       waits), "D" when it has committed, "F <why>" when it has not.

#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/SqliteCallback.h"
#include "tests/support/Waits.h"
#include "vouchers/check/PzJcRun.h"

namespace {

void Say(const QString& line) {
    const QByteArray bytes = line.simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void KillFunction(sqlite3_context*, int, sqlite3_value**) {
    Say(QStringLiteral("S"));
    ::raise(SIGKILL);
}

int RegisterKill(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
    return sqlite3_create_function(db, "pzjc_kill", 0, SQLITE_UTF8, nullptr,
                                   DbDetail::Caught<KillFunction>, nullptr, nullptr);
}

int Run(const QStringList& args) {
    if (args.size() < 5) {
        return 2;
    }
    SysDataDir = args[0];
    PzJcSetRow set;
    set.id = 1;
    set.mc = QStringLiteral("测试账套");
    set.dbName = args[1];
    set.kjgs = QStringLiteral("4333");
    set.dwmc = set.dwzg = set.dwkj = set.dwjz = set.dwsh = QStringLiteral("x");
    set.beginYear = 2023;
    set.beginMonth = 4;
    set.jzYear = 2024;
    set.jzMonth = 3;
    PzJcRunRequest request;
    request.sets = {set};
    request.yearText = args[2];
    request.month1Text = args[3];
    request.month2Text = args[4];
    PzJcRunHooks hooks;
    for (int i = 5; i < args.size(); ++i) {
        if (args[i] == u"--kill" && i + 1 < args.size()) {
            const QStringList at = args[++i].split(u':');
            const QString check = at.value(0);
            const int nth = at.size() > 1 ? at[1].toInt() : 1;
            hooks.checks.beforeCommit = [check, nth, commits = 0](const QString& name) mutable {
                if (name == check && ++commits == nth) {
                    Say(QStringLiteral("S"));
                    ::raise(SIGKILL);
                }
            };
        } else if (args[i] == u"--one-repair-a-block") {
            hooks.checks.pieceTime = std::chrono::milliseconds(0);
        } else if (args[i] == u"--gaps") {
            request.closeGaps = true;
        } else if (args[i] == u"--say-writes") {
            hooks.checks.beforeWrite = [](const QString& check) {
                Say(QStringLiteral("W ") + check);
            };
        } else if (args[i] == u"--kill-sql") {
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(DbDetail::Caught<RegisterKill>));
        }
    }
    hooks.sysDataDir = SysDataDir;
    hooks.iniName = SysDataDir + QStringLiteral("cw.ini");
    const PzJcRunResult result = RunPzJc(request, hooks);
    if (result.outcome == PzJcRunOutcome::Finished) {
        Say(QStringLiteral("OK"));
        return 0;
    }
    Say(QStringLiteral("FAIL ") + result.message);
    return 1;
}

// Saves voucher k: two balanced lines in March 2024, one transaction, numbered k, or (`append`)
// one more than the month's highest number with the summary "追加k".  False, with the reason,
// when it was not saved.
bool SaveVoucher(const QString& db, int k, QString* failure, bool append = false) {
    const double amount = k * 1.25;
    QString why;
    DbConnection conn;
    bool done = conn.Open(db);
    if (done) {
        DbTransaction tx(conn);
        done = tx.IsActive();
        const QString number = append ? QStringLiteral(
                                            "(SELECT coalesce(max(pzh), 0) + 1 FROM "
                                            "pzGL WHERE year = 2024 AND month = 3)")
                                      : QString::number(k);
        const QString zy = append ? QStringLiteral("追加%1").arg(k) : QStringLiteral("写入");
        for (int line = 1; done && line <= 2; ++line) {
            // The second line takes the number the first was given.
            done = conn.Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, "
                                            "fjs, zy, kjdm, kjsx, fzdm1, jfJE, dfJE, IsAuto) "
                                            "VALUES (2024, 3, 31, %1, ?, 0, ?, ?, 0, 0, ?, ?, 0)")
                                 .arg(line == 1 ? number
                                                : QStringLiteral("(SELECT pzh FROM pzGL WHERE "
                                                                 "ID = last_insert_rowid())")),
                             {line, zy, line == 1 ? QStringLiteral("1001") : QStringLiteral("4001"),
                              line == 1 ? amount : 0.0, line == 1 ? 0.0 : amount},
                             &why);
        }
        done = done && tx.Commit();
        if (!done && why.isEmpty()) {
            why = tx.ErrorText();
        }
    } else {
        why = conn.ErrorText();
    }
    *failure = why;
    return done;
}

int Write(const QString& db, int ms, bool append) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (int k = append ? 1 : 1001; Clock::now() < until;) {
        QString why;
        if (SaveVoucher(db, k, &why, append)) {
            Say(QStringLiteral("D %1").arg(k));
            ++k;
        } else {
            Say(QStringLiteral("F %1 %2").arg(k).arg(why));
        }
    }
    return 0;
}

int Serve(const QString& db) {
    char line[256];
    for (int k = 1001; std::fgets(line, sizeof line, stdin) != nullptr;) {
        QString why;
        if (SaveVoucher(db, k, &why)) {
            Say(QStringLiteral("D %1").arg(k));
            ++k;
        } else {
            Say(QStringLiteral("F %1 %2").arg(k).arg(why));
        }
    }
    return 0;
}

int Plain(const QString& db, const QString& statement) {
    sqlite3* conn = nullptr;
    const auto exec = [&conn](const QByteArray& sql) {
        return sqlite3_exec(conn, sql.constData(), nullptr, nullptr, nullptr);
    };
    int rc = sqlite3_open_v2(db.toUtf8().constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // The first look without waiting, so that it can say it met the lock.
        rc = exec("BEGIN IMMEDIATE");
        if ((rc & 0xFF) == SQLITE_BUSY) {
            Say(QStringLiteral("B"));
            sqlite3_busy_timeout(conn, TestSupport::kHangMs);
            rc = exec("BEGIN IMMEDIATE");
        }
    }
    if (rc == SQLITE_OK) {
        rc = exec(statement.toUtf8());
    }
    if (rc == SQLITE_OK) {
        rc = exec("COMMIT");
    }
    Say(rc == SQLITE_OK ? QStringLiteral("D")
                        : QStringLiteral("F ") + QString::fromUtf8(sqlite3_errmsg(conn)));
    sqlite3_close(conn);
    return rc == SQLITE_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == u"run") {
        return Run(args);
    }
    if ((command == u"write" || command == u"append") && args.size() == 2) {
        return Write(args[0], args[1].toInt(), command == u"append");
    }
    if (command == u"serve" && args.size() == 1) {
        return Serve(args[0]);
    }
    if (command == u"plain" && args.size() == 2) {
        return Plain(args[0], args[1]);
    }
    return 2;
}
