#pragma once
// Registry of the Qt Test classes linked into one window-test executable.  A test file ends with
// TAVRIX_QTEST(ClassName); the executable runs the class named by its first argument (all of them
// without one), passing the remaining arguments to QTest.

#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QString>

namespace TestSupport {

using QtTestFactory = std::function<std::unique_ptr<QObject>()>;
std::map<QString, QtTestFactory>& QtTestClasses();

// Which test class of the executable runs now (counted from 1 by the executable's main): test
// functions of two classes may have the same name.
inline int& QtTestRound() {
    static int round = 0;
    return round;
}

struct QtTestRegistration {
    QtTestRegistration(const char* name, QtTestFactory factory) {
        QtTestClasses().emplace(QString::fromLatin1(name), std::move(factory));
    }
};

}  // namespace TestSupport

#define TAVRIX_QTEST(Class)                                            \
    static const TestSupport::QtTestRegistration tavrixQtTest_##Class( \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
