// A program copy that copies or receives account sets and is stopped midway, for the tests of
// interrupted copies and receives (ZtTransferKillTest.cpp).  It reports on its standard output,
// one line per event, flushed at once.
//
//   zt_transfer_helper copy <data root/> <source ID> <name> <complete 0|1> <step> [--fsize n]
//       copies set <source ID> as <name> (a partial copy keeps balances from 2008.06, items,
//       definitions and workbooks).
//   zt_transfer_helper receive <data root/> <other root/> <set> <step> [--stage <db> <n>]
//                      [--fsize n] <name>...
//       receives the named sets of the other root.
//
// <step> is the number of a ZtCopyStep or ZtReceiveStep (for the receive, of the set numbered
// <set>, -1 for the steps of no set); the copy says "S" and kills itself (SIGKILL, as a crash or
// the operator's kill would end it) when it reaches it; -1 runs to the end.  --stage kills the
// upgrade after the receive when the set database <db> reaches UpgradeStage <n>.  --fsize: no
// file may grow beyond n bytes (a full disk).  At the end: "OK <n>" or "FAIL <message>".

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "accountsets/transfer/ZtCopy.h"
#include "accountsets/transfer/ZtReceive.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"

namespace {

void Say(const QString& line) {
    const QByteArray bytes = line.simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Stop() {
    Say(QStringLiteral("S"));
    ::raise(SIGKILL);
    std::abort();
}

class SayMessages final : public MessageHandler {
public:
    MsgAnswer Show(const Message& message) override {
        Say(QStringLiteral("M ") + message.text);
        return message.defaultAnswer;
    }
};

void UseRoot(const QString& root) {
    DataRootDir = root;
    SysDataDir = root + QStringLiteral("sysdata/");
    ReportDir = root + QStringLiteral("报表/");
}

bool LimitFileSize(const QString& bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t n = bytes.toULongLong();
    const rlimit limit{n, n};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

int Copy(const QStringList& args) {
    UseRoot(args[0]);
    ZtCopyRequest request;
    request.sourceId = args[1].toLongLong();
    request.name = args[2];
    request.complete = args[3] == u"1";
    request.beginYear = 2008;
    request.beginMonth = 6;
    request.fzkm = true;
    request.csye = true;
    const int stop = args[4].toInt();
    if (args.size() > 6 && args[5] == u"--fsize" && !LimitFileSize(args[6])) {
        Say(QStringLiteral("E setrlimit"));
        return 2;
    }
    ZtCopyOptions options;
    options.stepDone = [stop](ZtCopyStep step) {
        if (static_cast<int>(step) == stop) {
            Stop();
        }
        return true;
    };
    ZtCopyResult result;
    if (!CopyZt(request, options, &result)) {
        Say(QStringLiteral("FAIL ") + result.message);
        return 1;
    }
    Say(QStringLiteral("OK %1").arg(result.id));
    return 0;
}

int Receive(const QStringList& args) {
    UseRoot(args[0]);
    ZtReceiveRequest request;
    request.folder = args[1];
    const int stopSet = args[2].toInt();
    const int stopStep = args[3].toInt();
    ZtReceiveOptions options;
    options.stepDone = [stopSet, stopStep](int set, ZtReceiveStep step) {
        if (set == stopSet && static_cast<int>(step) == stopStep) {
            Stop();
        }
        return true;
    };
    for (int i = 4; i < args.size(); ++i) {
        if (args[i] == u"--stage" && i + 2 < args.size()) {
            const QString db = args[i + 1];
            const int stage = args[i + 2].toInt();
            options.upgrade.stageReached = [db, stage](const QString& dbName,
                                                       UpgradeStage reached) {
                if (dbName == db && static_cast<int>(reached) == stage) {
                    Stop();
                }
            };
            i += 2;
        } else if (args[i] == u"--fsize" && i + 1 < args.size()) {
            if (!LimitFileSize(args[++i])) {
                Say(QStringLiteral("E setrlimit"));
                return 2;
            }
        } else {
            request.names << args[i];
        }
    }
    SayMessages messages;
    SetMessageHandler(&messages);
    ZtReceiveResult result;
    const bool received = ReceiveZts(request, options, &result);
    SetMessageHandler(nullptr);
    if (!received) {
        Say(QStringLiteral("FAIL ") + result.message);
        return 1;
    }
    Say(QStringLiteral("OK %1").arg(result.received));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString mode = args.value(0);
    args.removeFirst();
    if (mode == u"copy" && args.size() >= 5) {
        return Copy(args);
    }
    if (mode == u"receive" && args.size() >= 5) {
        return Receive(args);
    }
    std::fputs("usage: see the header of ZtTransferHelper.cpp\n", stderr);
    return 2;
}
