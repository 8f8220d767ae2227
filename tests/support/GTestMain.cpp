// GoogleTest entry for the logic tests: a Qt core application exists for the whole run, so code
// that asks for the program's path or uses Qt's event types works as in the program.  A question
// that a test's MessageRecorder has no queued answer for fails the running test.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "core/base/WorkThread.h"

namespace {

void FailUnansweredQuestion(const Message& question) {
    ADD_FAILURE() << "A question the test queued no answer for: "
                  << DisplayText(question.text).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // as for the window tests: never a real display, whether run by CTest or by hand
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication app(argc, argv);
    // Qt's pool of threads as the program keeps it.
    KeepQtPoolThreads();
    ::testing::InitGoogleTest(&argc, argv);
    MessageRecorder::SetUnansweredQuestionHandler(&FailUnansweredQuestion);
    return RUN_ALL_TESTS();
}
