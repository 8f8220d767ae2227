// The guard every window test runs under (tests/support/ModalGuard.h): a dialog, message box or
// menu that nothing closes is closed after the deadline and the running test fails; a modal
// window the test shows beside itself, with no loop waiting for it, is left alone.

#include "tests/support/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "tests/support/QtTestRegistry.h"

namespace {

// Short deadlines: the dialogs below are left open on purpose.
constexpr int kDeadlineMs = 200;
constexpr int kAfterFailureMs = 50;

}  // namespace

class ModalGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With its own report the guard fails the running test function.
    void aDialogLeftOpenFailsTheTest() {
        TestSupport::ModalGuard guard(kDeadlineMs, kAfterFailureMs);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("科目过滤"));
        QEXPECT_FAIL("", "the dialog below is never answered", Continue);
        const int result = dialog.exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(guard.Closed(), 1);
    }

    void everyWindowLeftOpenIsClosedAndNamed() {
        QStringList reports;
        TestSupport::ModalGuard guard(kDeadlineMs, kAfterFailureMs,
                                      [&reports](const QString& why) { reports << why; });
        const struct {
            const char* label;
            std::function<void()> open;
            const char* named;
        } cases[] = {
            {"a dialog's exec()",
             [] {
                 QDialog dialog;
                 dialog.setWindowTitle(QStringLiteral("科目过滤"));
                 dialog.exec();
             },
             "QDialog \"科目过滤\""},
            {"a message box",
             [] {
                 QMessageBox::information(nullptr, QStringLiteral("提示"),
                                          QStringLiteral("没有数据或数据太少！"));
             },
             "QMessageBox \"提示\""},
            {"a menu's exec()",
             [] {
                 QMenu menu;
                 menu.addAction(QStringLiteral("复制"));
                 menu.exec(QPoint(10, 10));
             },
             "QMenu"},
            {"a dialog that refuses to close",
             [] {
                 struct Stubborn : QDialog {
                     void done(int) override {}
                 } dialog;
                 dialog.exec();
             },
             "QDialog"},
        };
        for (const auto& c : cases) {
            reports.clear();
            c.open();  // returns only when the guard has closed it
            QVERIFY2(reports.size() == 1, c.label);
            QVERIFY2(reports[0].contains(QString::fromUtf8(c.named)), qPrintable(reports[0]));
            QVERIFY2(TestSupport::ModalGuard::TopWindow() == nullptr, c.label);
        }
        QCOMPARE(guard.Closed(), 4);
    }

    // A modal window that the test shows without waiting in it holds nothing: the test goes on
    // beside it for as long as it likes.
    void aWindowShownBesideTheTestIsLeftAlone() {
        QStringList reports;
        TestSupport::ModalGuard guard(0, 0, [&reports](const QString& why) { reports << why; });
        QDialog dialog;
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(TestSupport::ModalGuard::TopWindow(), &dialog);
        int polls = 0;
        // Each poll lets the guard's timer run; a guard that acted would close it at once.
        QVERIFY(QTest::qWaitFor([&] { return ++polls > 50 || !dialog.isVisible(); },
                                TestSupport::kHangMs));
        QVERIFY(dialog.isVisible());
        QVERIFY(reports.isEmpty());
    }
};

TAVRIX_QTEST(ModalGuardTest)
#include "ModalGuardTest.moc"
