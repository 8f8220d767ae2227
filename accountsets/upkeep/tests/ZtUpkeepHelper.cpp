// A second program copy for the upkeep tests with several processes (ZtUpkeepProcessTest.cpp).
// It reports on its standard output, one line per event, flushed at once.
//
//   hold   <db> <how> <ms>          has the database open through the database layer and says
//                                   "H" (or "X <why>"), then waits until a line arrives on its
//                                   standard input, it closes, or the time is up: <how> "idle"
//                                   reads it once and leaves the layer's idle connection, "tx"
//                                   keeps a transaction open
//   delete <sysdata> <reports> <id> <dbname> <step>
//                                   deletes the set; at step number <step> of ZtDeleteStep
//                                   (-1: none) it says "S <step>" and kills itself (SIGKILL);
//                                   at the end "K <kind>" (ZtDeleteKind as a number)
//   start  <sysdata> <id> <dbname> <oy> <om> <ny> <nm> <step>
//                                   moves the set's start month from oy.om to ny.nm, killing
//                                   itself at step number <step> of StartMonthStep (-1: none);
//                                   at the end "K <kind>" (StartMonthChangeKind as a number)
//   flip   <sysdata> <id> <dbname> <ms>
//                                   moves the start month between 2012.2 and 2012.3 again and
//                                   again for <ms>: "C <k> <month>" after each committed change

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "accountsets/upkeep/ZtDelCore.h"
#include "accountsets/upkeep/ZtModiYMCore.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

namespace {

void Say(const QString& line) {
    const QByteArray bytes = line.simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void WaitForInput(int ms) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    (void)poll(&in, 1, ms);
}

[[noreturn]] void Die(int step) {
    Say(QStringLiteral("S %1").arg(step));
    ::raise(SIGKILL);
    _exit(9);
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

int Delete(qint64 id, const QString& dbname, int killAt) {
    ZtDelOptions options;
    options.stepDone = [killAt](ZtDeleteStep step) {
        if (static_cast<int>(step) == killAt) {
            Die(killAt);
        }
    };
    const ZtDeleteOutcome outcome = DeleteAccountSet(id, dbname, options);
    Say(QStringLiteral("K %1 %2").arg(static_cast<int>(outcome.kind)).arg(outcome.reason));
    return 0;
}

int Start(const ZtStartSet& set, int newYear, int newMonth, int killAt) {
    StartMonthOptions options;
    options.stepDone = [killAt](StartMonthStep step) {
        if (static_cast<int>(step) == killAt) {
            Die(killAt);
        }
    };
    const StartMonthChangeOutcome outcome = ChangeStartMonth(set, newYear, newMonth, options);
    Say(QStringLiteral("K %1 %2").arg(static_cast<int>(outcome.kind)).arg(outcome.reason));
    return 0;
}

int Flip(qint64 id, const QString& dbname, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int k = 1; std::chrono::steady_clock::now() < until; ++k) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                       QStringLiteral("select beginYear, beginMonth from ztGL where ID = ?"),
                       {id}) ||
            q->RecordCount() != 1) {
            Say(QStringLiteral("X cannot read the set"));
            return 1;
        }
        ZtStartSet set;
        set.id = id;
        set.dbname = dbname;
        set.beginYear = q->AsInt(QStringLiteral("beginYear"));
        set.beginMonth = q->AsInt(QStringLiteral("beginMonth"));
        const int month = set.beginMonth == 3 ? 2 : 3;
        const StartMonthChangeOutcome outcome = ChangeStartMonth(set, 2012, month);
        if (outcome.kind != StartMonthChangeKind::Changed) {
            Say(QStringLiteral("F %1 %2").arg(k).arg(outcome.reason));
            continue;
        }
        Say(QStringLiteral("C %1 %2").arg(k).arg(month));
    }
    return 0;
}

int Arg(char** argv, int i) {
    return QByteArray(argv[i]).toInt();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QByteArray mode(argv[1]);
    if (mode == "hold" && argc == 5) {
        return Hold(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]), Arg(argv, 4));
    }
    if (argc < 3) {
        return 2;
    }
    SysDataDir = WithTrailingSlash(QString::fromLocal8Bit(argv[2]));
    if (mode == "delete" && argc == 7) {
        ReportDir = WithTrailingSlash(QString::fromLocal8Bit(argv[3]));
        return Delete(Arg(argv, 4), QString::fromLocal8Bit(argv[5]), Arg(argv, 6));
    }
    if (mode == "start" && argc == 10) {
        ZtStartSet set;
        set.id = Arg(argv, 3);
        set.dbname = QString::fromLocal8Bit(argv[4]);
        set.beginYear = Arg(argv, 5);
        set.beginMonth = Arg(argv, 6);
        return Start(set, Arg(argv, 7), Arg(argv, 8), Arg(argv, 9));
    }
    if (mode == "flip" && argc == 6) {
        return Flip(Arg(argv, 3), QString::fromLocal8Bit(argv[4]), Arg(argv, 5));
    }
    std::fprintf(stderr, "usage: see the head of ZtUpkeepHelper.cpp\n");
    return 2;
}
