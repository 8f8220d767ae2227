// Test helper, run as a second program: imports the workbook named on the command line into the
// account-set database, printing "writing" when the write begins and "written N" as lines are
// written, so that a test can kill it in the middle of the write: with TAVRIX_KILL_AT set, it waits
// to be killed once that many are written.
//   pzxls_import_helper XLS DB KJGS BEGINYEAR BEGINMONTH YEAR MONTH1 MONTH2

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "exchange/voucherimport/PzXlsImport.h"
#include "tests/support/KillPoint.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 9) {
        std::fprintf(stderr, "usage: pzxls_import_helper XLS DB KJGS BY BM YEAR M1 M2\n");
        return 2;
    }
    XlsImportContext context;
    context.kjdmLen = KjdmLenOfRule(QString::fromLocal8Bit(argv[3]));
    context.beginYear = std::atoi(argv[4]);
    context.beginMonth = std::atoi(argv[5]);
    context.year = std::atoi(argv[6]);
    context.month1 = std::atoi(argv[7]);
    context.month2 = std::atoi(argv[8]);
    bool writing = false;
    bool held = false;
    const int killAt = TestSupport::KillPoint();
    PzXlsProgress progress;
    progress.phase = [&](int phase) {
        if (phase == 11) {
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
    const PzXlsOutcome outcome = RunPzXlsImport(QString::fromLocal8Bit(argv[1]),
                                                QString::fromLocal8Bit(argv[2]), context, progress);
    std::printf("%s\n", outcome.message.toUtf8().constData());
    return outcome.imported ? 0 : 1;
}
