// 删除或暂停账套 under a fast hand on a real X server: run by tests/support/run-under-x.sh
// --window-manager NAME (an X server of the test's own, Xvfb, whose windows a window manager
// manages, or none does), xdotool typing each key at once after the one before.  The window is
// modal, as the launcher runs it; F8's 密码确认 and the 隐藏账套 after it open as panels of it, and
// take the keys typed at once for them.

#include <memory>
#include <utility>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "accountsets/upkeep/MyZtDel.h"
#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "core/base/WindowRules.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

using TestSupport::Typing;

// Keys that a lost key leaves waiting for ever are judged within this.
constexpr int kKeysMs = 30 * 1000;

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << list.item(i)->text();
    }
    return items;
}

// The names of the hidden sets, as stored.
QStringList HiddenSets() {
    return UpkeepTest::DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                        QStringLiteral("SELECT mc FROM ztGL WHERE IsSelect <> 0 "
                                                       "ORDER BY ID"));
}

// The windows shown over `host` while it lives, as "title 面板" for a panel of it (KeyWindow.h)
// and "title 窗口" for any other, in the order shown.
class ShownOver final : public QObject {
public:
    explicit ShownOver(QWidget& host) : host_(host) { qApp->installEventFilter(this); }
    ~ShownOver() override { qApp->removeEventFilter(this); }
    ShownOver(const ShownOver&) = delete;
    ShownOver& operator=(const ShownOver&) = delete;

    QStringList Take() { return std::exchange(shown_, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && !event->spontaneous() && dialog != nullptr &&
            dialog != &host_) {
            const bool panel = KeyWindow::Is(dialog) && dialog->window() == &host_;
            shown_ << dialog->windowTitle() +
                          (panel ? QStringLiteral(" 面板") : QStringLiteral(" 窗口"));
        }
        return false;
    }

private:
    QWidget& host_;
    QStringList shown_;
};

}  // namespace

class ZtDelX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<UpkeepTest::DataFolder> folder_;

private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        folder_ = std::make_unique<UpkeepTest::DataFolder>();
        QVERIFY(folder_->Ok());
        QVERIFY(folder_->SetPassword(QStringLiteral("pw")));
        for (const UpkeepTest::SetOptions& set :
             {UpkeepTest::SetOptions{.id = 7, .mc = QStringLiteral("甲公司")},
              UpkeepTest::SetOptions{.id = 8, .mc = QStringLiteral("乙公司"), .hidden = true},
              UpkeepTest::SetOptions{.id = 9, .mc = QStringLiteral("丙公司")}}) {
            QString why;
            QVERIFY2(folder_->AddSet(set, &why), qPrintable(why));
        }
        KeyMoves::Install();
        InstallWindowRules(*qApp);
    }
    void cleanup() { folder_.reset(); }

    // Four times, in one run of keys each: F8, the password and Enter in 密码确认, then in 隐藏账套
    // Space (the first set's tick), Tab to 保存 and Enter, and Enter for 保存成功: the first set
    // is hidden and shown again in turn, and the window's list follows.
    void keysTypedAtOnceThroughThePasswordIntoTheHideWindow() {
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        TfrmZtDel window;
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window));
        ShownOver shown(window);
        for (int round = 1; round <= 4; ++round) {
            const bool hiding = round % 2 == 1;
            // Asked for once, as the window has just been shown; after a round, the keyboard is
            // where the round left it.
            QVERIFY2(round == 1 ? TestSupport::WaitServerKeyboard(window, kKeysMs)
                                : TestSupport::WaitServerKeyboardGiven(window, kKeysMs),
                     qPrintable(TestSupport::ServerFocusText()));
            window.ListBox1->setFocus();
            // A window the keys left open is closed once they have long been typed, so that the
            // round ends (the windows run event loops of their own, in which the timer goes on).
            QString leftOpen;
            QDeadlineTimer typed(QDeadlineTimer::Forever);
            QTimer watch;
            watch.setInterval(5);
            Typing typing(QStringLiteral("F8 p w Return space Tab Tab Tab Tab Return Return"));
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!typing.Done()) {
                    return;
                }
                if (typed.isForever()) {
                    typed.setRemainingTime(kKeysMs);
                }
                QWidget* front = TestSupport::ModalInFront();
                if (front != nullptr && front != &window && typed.hasExpired()) {
                    leftOpen += front->windowTitle() + u' ';
                    front->close();
                }
            });
            watch.start();
            const QStringList listed =
                hiding ? QStringList{QStringLiteral("丙公司")}
                       : QStringList{QStringLiteral("甲公司"), QStringLiteral("丙公司")};
            const QStringList hidden =
                hiding ? QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}
                       : QStringList{QStringLiteral("乙公司")};
            const bool done = QTest::qWaitFor(
                [&] {
                    QWidget* front = TestSupport::ModalInFront();
                    return typing.Done() && front == &window && Items(*window.ListBox1) == listed &&
                           HiddenSets() == hidden;
                },
                kKeysMs);
            QWidget* front = TestSupport::ModalInFront();
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(
                done && leftOpen.isEmpty(),
                qPrintable(QStringLiteral("第 %1 次：前面是 %2，键盘在 %3，列出「%4」，"
                                          "隐藏「%5」，X 键盘在 %6，留下「%7」")
                               .arg(round)
                               .arg(front != nullptr ? front->windowTitle() : QStringLiteral("无"),
                                    focus != nullptr ? focus->objectName() : QStringLiteral("无"),
                                    Items(*window.ListBox1).join(u','), HiddenSets().join(u','),
                                    TestSupport::ServerFocusText(), leftOpen)));
            // Each a panel of the window: the password's, the hide window and its box.
            const QStringList opened = shown.Take();
            QCOMPARE(opened.size(), 3);
            QCOMPARE(opened.at(0), QStringLiteral("密码确认 面板"));
            QCOMPARE(opened.at(1), QStringLiteral("隐藏账套 面板"));
            QVERIFY2(opened.at(2).endsWith(QStringLiteral(" 面板")), qPrintable(opened.at(2)));
        }
    }
};

TAVRIX_QTEST(ZtDelX11Test)
#include "ZtDelX11Test.moc"
