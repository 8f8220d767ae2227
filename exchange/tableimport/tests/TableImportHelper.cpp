// Test helper, run as a second program: imports the workbook named on the command line into the
// account-set database, printing "writing" when the write begins and "written N" as rows are
// written, so that a test can kill it in the middle of the write: with TAVRIX_KILL_AT set, it waits
// to be killed once that many are written.
//   tableimport_helper ye XLS DB KJGS BEGINYEAR BEGINMONTH
//   tableimport_helper fzkm XLS DB

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>

#include "exchange/tableimport/FzkmXlsImport.h"
#include "exchange/tableimport/YeXlsImport.h"
#include "tests/support/KillPoint.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool ye = argc >= 7 && std::strcmp(argv[1], "ye") == 0;
    const bool fzkm = argc >= 4 && std::strcmp(argv[1], "fzkm") == 0;
    if (!ye && !fzkm) {
        std::fprintf(stderr, "usage: tableimport_helper ye XLS DB KJGS BY BM | fzkm XLS DB\n");
        return 2;
    }
    bool writing = false;
    bool held = false;
    const int killAt = TestSupport::KillPoint();
    const int writePhase = ye ? 10 : 8;
    TableXlsProgress progress;
    progress.phase = [&](int phase) {
        if (phase == writePhase) {
            writing = true;
            std::printf("writing\n");
            std::fflush(stdout);
        }
    };
    progress.step = [&](int position, int) {
        if (writing) {
            std::printf("written %d\n", position);
            std::fflush(stdout);
            if (killAt > 0 && position >= killAt && !held) {
                held = true;
                TestSupport::HoldAtKillPoint();
            }
        }
    };
    TableXlsOutcome outcome;
    if (ye) {
        XlsImportContext context;
        context.kjdmLen = KjdmLenOfRule(QString::fromLocal8Bit(argv[4]));
        context.beginYear = std::atoi(argv[5]);
        context.beginMonth = std::atoi(argv[6]);
        outcome = RunYeXlsImport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                 context, progress);
    } else {
        outcome = RunFzkmXlsImport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                   FzkmXlsKind::Items, progress);
    }
    std::printf("%s\n", outcome.message.toUtf8().constData());
    return outcome.imported ? 0 : 1;
}
