#pragma once
// A Qt Test function run again in a child process of its own test program, for what a process
// should not do to itself (lower the limit of its address space) or may not survive (a fault
// that ends the program): the function asks InChildTest() and, outside the child, runs itself
// there.
//
//     void aReadWithoutMemoryFails() {
//         if (!TestSupport::InChildTest()) {
//             QByteArray said;
//             QVERIFY2(TestSupport::RunInChild(this, &said), said.constData());
//             return;
//         }
//         ... the test itself, in the child ...
//     }

#include <QByteArray>
#include <QObject>
#include <QTest>

#include "tests/support/ChildProcess.h"

namespace TestSupport {

// Runs the current test function of `test` (the test class's object) again in a child process of
// this program and waits for its end within `ms`, killing it past that.  Whether it passed: it
// ended by itself with exit code 0.  `said` gets what it wrote.
inline bool RunInChild(const QObject* test, QByteArray* said, int ms = kHangMs) {
    return RunThisProgramInChild({QString::fromLatin1(test->metaObject()->className()),
                                  QString::fromLatin1(QTest::currentTestFunction())},
                                 said, ms);
}

}  // namespace TestSupport
