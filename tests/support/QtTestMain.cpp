#include <cstdio>

#include <QApplication>
#include <QFont>
#include <QTest>

#include "core/base/ButtonFocusUi.h"
#include "core/base/WorkThread.h"
#include "tests/support/ModalGuard.h"
#include "tests/support/QtTestRegistry.h"

namespace TestSupport {
std::map<QString, QtTestFactory>& QtTestClasses() {
    static std::map<QString, QtTestFactory> classes;
    return classes;
}
}  // namespace TestSupport

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt Test ends a test function that runs five minutes; on a busy machine a long one may, so
    // the test's own timeout (ctest --timeout) is the only backstop.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) {
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    }
    // A crash fails the test at once: Qt Test's dump of the stack runs the debugger on the
    // program, which can hang until the hang deadline (a box deleted twice waited out ctest's
    // timeout).  A core dump or a debugger of one's own tells where it crashed.
    if (qEnvironmentVariableIsEmpty("QTEST_DISABLE_STACK_DUMP")) {
        qputenv("QTEST_DISABLE_STACK_DUMP", "1");
    }
    QApplication app(argc, argv);
    // Qt's pool of threads as the program keeps it.
    KeepQtPoolThreads();
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The windows' buttons take Enter as in the program.
    ButtonFocus::Install(app);
    // A dialog left open by a fault fails its test within the hang deadline.
    TestSupport::ModalGuard modalGuard;
    QStringList args = QApplication::arguments();
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    auto& classes = TestSupport::QtTestClasses();
    QStringList wanted;
    if (!args.isEmpty() && !args.first().startsWith(u'-')) {
        wanted << args.takeFirst();
        if (classes.find(wanted.first()) == classes.end()) {
            std::fprintf(stderr, "no test class %s\n", qPrintable(wanted.first()));
            return 2;
        }
    } else {
        for (const auto& entry : classes) {
            wanted << entry.first;
        }
    }
    int failures = 0;
    for (const QString& name : wanted) {
        std::unique_ptr<QObject> test = classes.at(name)();
        ++TestSupport::QtTestRound();
        failures += QTest::qExec(test.get(), QStringList{program} + args);
    }
    return failures == 0 ? 0 : 1;
}
