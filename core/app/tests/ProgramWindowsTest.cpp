#include "core/app/ProgramWindows.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "core/app/MyLogin.h"
#include "core/app/MyMain.h"
#include "core/base/MyPubStatus.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"

namespace {

const QString kShipped = QStringLiteral(
    "INSERT INTO urGL (bh, mc, mm, IsAdmin, qx) VALUES ('1', '管理员', '', 1, NULL);");

}  // namespace

// The start-up's windows: the login window comes on the screen before the main window is built.
class ProgramWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ResetProcessState(); }

    void mainWindowIsBuiltOnceTheLoginIsOnTheScreen() {
        UiTest::SysDb db(kShipped);
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        ProgramWindows windows(*qApp, {}, {});
        windows.CreateWindows();
        QVERIFY(windows.Login() != nullptr);
        QVERIFY(windows.Main() == nullptr);  // the login does not wait for the main window
        bool mainWhileLoginShown = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmLogin* login = windows.Login();
            if (!login->isVisible()) {
                return;
            }
            if (!windows.Main()) {
                return;
            }
            mainWhileLoginShown = true;
            poll.stop();
            login->btnCloseClick();
        });
        poll.start();
        QTimer::singleShot(5000, windows.Login(), [&] { windows.Login()->btnCloseClick(); });
        windows.ShowLogin();
        QVERIFY(mainWhileLoginShown);
        QVERIFY(windows.Main() != nullptr);
        QVERIFY(!windows.Main()->isVisible());
        windows.FreeWindows();
        QVERIFY(windows.Main() == nullptr);
        QVERIFY(windows.Login() == nullptr);
    }

    // Leaving the login at once still leaves a main window whose creation has run.
    void mainWindowExistsWhenTheLoginEndsEarly() {
        UiTest::SysDb db(kShipped);
        ProgramWindows windows(*qApp, {}, {});
        windows.CreateWindows();
        QTimer::singleShot(0, windows.Login(), [&] { windows.Login()->btnCloseClick(); });
        windows.ShowLogin();
        QVERIFY(windows.Main() != nullptr);
        QVERIFY(CurUserMc.isEmpty());
    }

    // The program ends when its last window closes, whichever window that is: a working window
    // closing after the main window has gone (a compositor closed it) ends it too, where Qt alone
    // would leave the program running with no window.
    void theProgramEndsWithItsLastWindow() {
        UiTest::SysDb db(kShipped);
        ProgramWindows windows(*qApp, {}, {});
        windows.CreateWindows();
        windows.ShowMainWindow();
        auto* work = new QDialog(windows.Main());  // a working window, as the launcher opens one
        work->setWindowTitle(QStringLiteral("记账凭证"));
        work->setWindowModality(Qt::ApplicationModal);
        work->show();
        QTimer::singleShot(0, [&windows, work] {
            windows.Main()->hide();
            work->close();
        });
        bool hung = false;
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [&hung] {
            hung = true;
            QCoreApplication::exit(1);
        });
        hang.start(TestSupport::kHangMs);
        const int status = windows.RunMessageLoop();
        QVERIFY(!hung);
        QCOMPARE(status, 0);
    }
};

TAVRIX_QTEST(ProgramWindowsTest)
#include "ProgramWindowsTest.moc"
