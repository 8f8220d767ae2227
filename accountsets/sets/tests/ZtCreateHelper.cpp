// A program copy that creates one account set and is stopped midway, for the test of
// interrupted creations (ZtCreateKillTest.cpp).
//
//   zt_create_helper <data folder/> <zdbh> <set name> <step>
//
// Creates the set "<set name>" with accounting system <zdbh> in the data folder.  When <step> is
// the number of a ZtCreateStep, the copy says "S" and kills itself (SIGKILL, as a crash or the
// operator's kill would end it) when the creation reaches that step; with -1 it runs to the end
// and says "OK <id>" or "FAIL <message>".

#include <signal.h>

#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "accountsets/sets/ZtCreate.h"
#include "core/base/MyPubStatus.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        return 2;
    }
    SysDataDir = QString::fromLocal8Bit(argv[1]);
    const int zdbh = QByteArray(argv[2]).toInt();
    const int stopAt = QByteArray(argv[4]).toInt();

    std::vector<ZdTemplate> systems;
    if (!ReadZdTemplates(&systems)) {
        std::puts("FAIL cwFrm.mdb");
        return 1;
    }
    const ZdTemplate* system = nullptr;
    for (const ZdTemplate& zd : systems) {
        if (zd.zdbh == zdbh) {
            system = &zd;
        }
    }
    if (system == nullptr) {
        std::puts("FAIL no such system");
        return 1;
    }
    ZtAddInput input;
    input.name = QString::fromLocal8Bit(argv[3]);
    input.beginYear = QStringLiteral("2024");
    input.beginMonth = QStringLiteral("1");
    input.dwmc = QStringLiteral("甲贸易有限公司");
    input.kjgs = system->kjgs;
    input.zdEntry = QString::number(system->zdbh) + QStringLiteral("    ") + system->mc;
    input.zdChosen = true;
    input.currentYear = 2024;

    ZtCreateOptions options;
    options.stepDone = [stopAt](ZtCreateStep step) {
        if (static_cast<int>(step) == stopAt) {
            std::puts("S");
            std::fflush(stdout);
            ::raise(SIGKILL);
        }
        return true;
    };
    ZtCreateResult result;
    if (!CreateZt(input, system, options, &result)) {
        std::printf("FAIL %s\n", result.message.toUtf8().constData());
        return 1;
    }
    std::printf("OK %lld\n", static_cast<long long>(result.id));
    return 0;
}
