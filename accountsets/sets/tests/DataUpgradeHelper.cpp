// A second program copy for the tests of the data upgrade, the folder migration, the backup and
// the compaction with several processes (DataUpgradeProcessTest.cpp and the others).  It reports on
// its standard output, one line per event, flushed at once (so that a copy killed midway has told
// everything up to that moment).
//
//   upgrade <data root/> [--stop <dbname> <stage>] [--wait <ms>] [--fsize <bytes>] [--nobody]
//       runs the start-up's data upgrade on the data root: "M <message>" for each message it
//       shows, then "OK" or "FAIL".  --stop: says "S" and kills itself (SIGKILL, as a crash or
//       the operator's kill would end it) when the set <dbname> reaches the stage (the number of
//       an UpgradeStage); --wait: how long a set held by another copy is waited for;
//       --fsize: no file may grow beyond <bytes> (a full disk); --nobody: when run as root, runs
//       as the user nobody (for whom a folder of mode 0555 is read-only).
//   write <db> <writer> <ms>
//       saves vouchers of two balanced lines into pzGL, one transaction each, for <ms>: "D k"
//       when voucher k is saved, "F k <why>" when it was not (it is tried again).
//   hold <db> <ms>
//       takes the write lock of the database (BEGIN IMMEDIATE), says "H", keeps it for <ms>.
//   victim <db>
//       begins a transaction on the database and writes into its table t (one column) until
//       its pages spill into the file, says "V" and waits (at most 30 s) to be killed, leaving
//       a hot journal beside the file.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QString>

#include "accountsets/sets/DataUpgrade.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"

namespace {

void Say(const QString& line) {
    const QByteArray bytes = line.simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

class SayMessages final : public MessageHandler {
public:
    MsgAnswer Show(const Message& message) override {
        Say(QStringLiteral("M ") + message.text);
        return message.defaultAnswer;
    }
};

using Clock = std::chrono::steady_clock;

int Upgrade(const QStringList& args) {
    DataRootDir = args.value(0);
    SysDataDir = DataRootDir + QStringLiteral("sysdata/");
    UpgradeOptions options;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--stop" && i + 2 < args.size()) {
            const QString db = args[i + 1];
            const int stage = args[i + 2].toInt();
            options.stageReached = [db, stage](const QString& dbName, UpgradeStage reached) {
                if (dbName == db && static_cast<int>(reached) == stage) {
                    Say(QStringLiteral("S"));
                    ::raise(SIGKILL);
                }
            };
            i += 2;
        } else if (args[i] == u"--wait" && i + 1 < args.size()) {
            options.lockWaitMs = args[++i].toInt();
        } else if (args[i] == u"--fsize" && i + 1 < args.size()) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlim_t bytes = args[++i].toULongLong();
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                Say(QStringLiteral("E setrlimit"));
                return 2;
            }
        } else if (args[i] == u"--nobody") {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0)) {
                Say(QStringLiteral("E setuid"));
                return 2;
            }
        }
    }
    SayMessages messages;
    SetMessageHandler(&messages);
    const bool ok = RunDataUpgrade(options);
    Say(ok ? QStringLiteral("OK") : QStringLiteral("FAIL"));
    SetMessageHandler(nullptr);
    return ok ? 0 : 1;
}

int Write(const QString& db, int writer, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (int k = 1; Clock::now() < until;) {
        const double amount = k * 1.25;
        const QString zy = QStringLiteral("W%1-%2").arg(writer).arg(k);
        QString why;
        DbConnection conn;
        bool done = conn.Open(db);
        if (done) {
            DbTransaction tx(conn);
            done = tx.IsActive();
            for (int line = 1; done && line <= 2; ++line) {
                done = conn.Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, "
                                                "XhinPzh, zy, kjdm, jfJE, dfJE) "
                                                "VALUES (2024, 12, 31, ?, ?, ?, ?, ?, ?)"),
                                 {10000 * writer + k, line, zy,
                                  line == 1 ? QStringLiteral("1001") : QStringLiteral("6001"),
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
        if (done) {
            Say(QStringLiteral("D %1").arg(k));
            ++k;
        } else {
            Say(QStringLiteral("F %1 %2").arg(k).arg(why));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return 0;
}

int Hold(const QString& db, int ms) {
    DbConnection conn;
    if (!conn.Open(db)) {
        Say(QStringLiteral("E ") + conn.ErrorText());
        return 1;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        Say(QStringLiteral("E ") + tx.ErrorText());
        return 1;
    }
    Say(QStringLiteral("H"));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}

int Victim(const QString& db) {
    DbConnection conn;
    QString why;
    if (!conn.Open(db) || !conn.Exec(QStringLiteral("PRAGMA cache_size = 5"), {}, &why)) {
        Say(QStringLiteral("E ") + conn.ErrorText() + why);
        return 1;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive() ||
        !conn.Exec(QStringLiteral("INSERT INTO t (x) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                  "SELECT i + 1 FROM n WHERE i < 2000) "
                                  "SELECT randomblob(900) FROM n"),
                   {}, &why)) {
        Say(QStringLiteral("E ") + tx.ErrorText() + why);
        return 1;
    }
    Say(QStringLiteral("V"));
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString mode = args.value(0);
    args.removeFirst();
    if (mode == u"upgrade" && !args.isEmpty()) {
        return Upgrade(args);
    }
    if (mode == u"write" && args.size() == 3) {
        return Write(args[0], args[1].toInt(), args[2].toInt());
    }
    if (mode == u"victim" && args.size() == 1) {
        return Victim(args[0]);
    }
    if (mode == u"hold" && args.size() == 2) {
        return Hold(args[0], args[1].toInt());
    }
    std::fputs("usage: see the header of DataUpgradeHelper.cpp\n", stderr);
    return 2;
}
