// Start-up time: from launching the program to the login window mapped on the screen.
//
//   bench_startup DATA_FOLDER [RUNS]      launches itself RUNS times (default 10, after one
//                                         warm-up run) and prints min, median and max in seconds
//   bench_startup --child DATA_FOLDER     one start-up: exits as soon as the login window is mapped
//
// DATA_FOLDER is a prepared program folder (cw.ini, sysdata/ with the system databases, as
// scripts/prepare-data.sh lays out build/).  The child runs the program's own start-up (the same
// services as main.cpp) with the program's folder set to DATA_FOLDER; it runs on the platform
// QT_QPA_PLATFORM names (offscreen, or xcb under Xvfb).  A child that takes longer than 20 s is
// killed and counted as a failure.
//
// The child itself can be timed as a whole process from outside as well (for example with
// `/usr/bin/time -v bench_startup --child build`).

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QExposeEvent>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include "accountsets/AccountSetCommands.h"
#include "accountsets/sets/MyDBUpgrade.h"
#include "core/app/ProgramStartUi.h"
#include "core/base/MyPubStatus.h"

namespace {

// Ends the process the moment the login window's native window is exposed.
class LoginMappedWatch final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            if (window->isExposed()) {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (widget->windowHandle() == window &&
                        widget->objectName() == QStringLiteral("frmLogin")) {
                        std::fputs("mapped\n", stdout);
                        std::fflush(stdout);
                        _exit(0);
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

int RunChild(int argc, char* argv[], const QString& folder) {
    QApplication app(argc, argv);
    SetProgramFilePath(folder + QStringLiteral("/Tavrix"));
    LoginMappedWatch watch;
    app.installEventFilter(&watch);
    RegisterAccountSetCommands();
    ProgramServices services;
    services.moveOldFilesToSubDirs = MoveOldFilesToSubDirs;
    services.upgradeData = UpgradeData;
    RunProgram(app, services);
    return 1;  // the login window never showed
}

double RunOnce(const QString& self, const QString& folder, bool* ok) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(self, {QStringLiteral("--child"), folder});
    bool mapped = false;
    while (!mapped && child.waitForReadyRead(20000)) {
        mapped = child.readAll().contains("mapped");
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    *ok = mapped;
    return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        return RunChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup DATA_FOLDER [RUNS]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 10;
    bool ok = false;
    RunOnce(self, folder, &ok);  // warm-up: files and fonts into the page cache
    if (!ok) {
        std::fprintf(stderr, "the login window was not mapped\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double seconds = RunOnce(self, folder, &ok);
        if (!ok) {
            std::fprintf(stderr, "run %d: the login window was not mapped\n", i + 1);
            return 1;
        }
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "launch to login window mapped, %d warm runs: min %.3f s, median %.3f s, max %.3f s\n",
        runs, times.front(), times[times.size() / 2], times.back());
    return 0;
}
