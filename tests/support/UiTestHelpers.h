#pragma once
// Helpers for the window tests of the login, the operator windows and the choosers: a scratch
// data folder with a cwSys.mdb made from the schema and a small SQL script, and a way to act on
// the next modal window once it is shown.

#include <functional>

#include <QApplication>
#include <QByteArray>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"

namespace UiTest {

class SysDb {
public:
    // A data folder whose sysdata/cwSys.mdb holds the system tables and the rows of `script`.
    explicit SysDb(const QString& script) {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        DbConnection conn;
        ok_ = conn.OpenOrCreate(SysDataDir + QStringLiteral("cwSys.mdb")) &&
              DbSchema::CreateTables(conn, DbSchema::DbKind::System, &error_) &&
              (script.isEmpty() || conn.ExecScript(script, &error_));
        if (!ok_ && error_.isEmpty()) {
            error_ = conn.ErrorText();
        }
    }
    ~SysDb() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    SysDb(const SysDb&) = delete;
    SysDb& operator=(const SysDb&) = delete;

    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
    QString error_;
};

// Clicks entry `row` of `list` with the mouse: a press and a release on its viewport, or, as the
// second click of a double click, a double click and a release (Qt gives that click no
// clicked()).
inline void ClickEntry(QListWidget* list, int row, bool secondOfDouble = false) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    if (secondOfDouble) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    }
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

// The test function (of which class, with which data row) that runs now.
inline QByteArray CurrentTest() {
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    return QByteArray::number(TestSupport::QtTestRound()) + ':' + (function ? function : "") + ':' +
           (tag ? tag : "");
}

// Runs `action` on the next modal window of class T as soon as it is the active modal widget,
// within the test function that asked for it: an answer for a window that never came is dropped
// when another test function runs, never given to that test's window.
template <typename T>
void WhenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    const QByteArray asker = CurrentTest();
    QObject::connect(timer, &QTimer::timeout, [timer, action, asker] {
        if (CurrentTest() != asker) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* window = qobject_cast<T*>(TestSupport::ModalInFront())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

}  // namespace UiTest
