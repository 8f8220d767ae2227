// GoogleTest entry for the logic tests: a Qt core application exists for the whole run, so code
// that asks for the program's path or uses Qt's event types works as in the program.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // as for the window tests: never a real display, whether run by CTest or by hand
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
