#pragma once
// Helpers for the window tests of the login, the operator windows and the choosers: a scratch
// data folder with a cwSys.mdb made from the schema and a small SQL script, and a way to act on
// the next modal window once it is shown.

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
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

// Runs `action` on the next modal window of class T as soon as it is the active modal widget.
template <typename T>
void WhenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

}  // namespace UiTest
