// The windows a key opens and the rest of the desktop, on a real X server with another program on
// it (tests/support/other_x_client): run by tests/support/run-under-x.sh --window-manager NAME
// under openbox, fluxbox and none, xdotool clicking and typing as an operator does.  A panel
// (core/base/KeyWindowUi.h) holds nothing of the desktop: the operator switches to the other
// program and types there, and its keys never reach the panel; the other program grabs the
// keyboard and the pointer as a screen locker does; the window minimised and restored, or asked
// to close by the desktop, keeps its panel unanswered.  Only the operator answers a panel.

#include "core/base/KeyWindowUi.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "core/base/KeyMovesUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/OtherXProgram.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::Typing;
using TestSupport::WindowManaged;
using TestSupport::Xdo;

constexpr int kKeysMs = 30 * 1000;

// The window the operator types in, modal as the program's working windows are: a field.
struct Host {
    Host() {
        window = std::make_unique<QWidget>();
        window->setWindowModality(Qt::ApplicationModal);
        window->setWindowTitle(QStringLiteral("记账凭证"));
        window->resize(480, 320);
        field = new QLineEdit(window.get());
        field->setGeometry(10, 10, 120, 24);
        window->show();
    }
    // The operator comes back: a click on the window beside its panel (refused as a click, it
    // gives the window the keyboard), or with no window manager the window takes it.
    bool ComeBack() {
        if (WindowManaged()) {
            Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"),
                 QString::number(window->winId()), QStringLiteral("460"), QStringLiteral("300"),
                 QStringLiteral("click"), QStringLiteral("1")});
            Xdo({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
        }
        return TestSupport::WaitServerKeyboard(*window, kKeysMs);
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
};

// A picker: a search field, Enter accepting, Esc cancelling.
struct Picker {
    Picker() {
        dialog.setWindowTitle(QStringLiteral("科目选择"));
        dialog.resize(240, 60);
        search = new QLineEdit(&dialog);
        search->setGeometry(10, 10, 200, 24);
        QObject::connect(search, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
        search->setFocus();
    }
    QDialog dialog;
    QLineEdit* search = nullptr;
};

// Runs `inside` once the panel's event loop runs, then the panel (a picker, or the box the
// question `question` shows); whether the panel was accepted (for a box: answered 是).
// A check that failed inside ends the panel at once, so that the row fails by itself and the next
// runs.
bool RunPanel(bool box, Picker& picker, const std::function<void()>& inside) {
    QTimer::singleShot(0, [inside] {
        QWidget* front = TestSupport::ModalInFront();
        if (!QTest::qWaitFor(
                [&front] {
                    return (front = TestSupport::ModalInFront()) != nullptr && KeyWindow::Is(front);
                },
                kKeysMs)) {
            QTest::qFail("no panel came in front", __FILE__, __LINE__);
            return;
        }
        inside();
        if (QTest::currentTestFailed()) {
            if (auto* panel = qobject_cast<QDialog*>(TestSupport::ModalInFront())) {
                panel->reject();
            }
        }
    });
    if (box) {
        return AskYesNo(QStringLiteral("确实要删除本笔凭证吗？"));
    }
    return KeyWindow::Run(picker.dialog) == QDialog::Accepted;
}

}  // namespace

class KeyWindowX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::OtherXProgram> other_;
    std::unique_ptr<Host> host_;
    MessageBoxHandler boxes_;
    MessageHandler* previous_ = nullptr;

private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        KeyMoves::Install();
        previous_ = SetMessageHandler(&boxes_);
        other_ = std::make_unique<TestSupport::OtherXProgram>();
        QVERIFY(other_->Ready());
        host_ = std::make_unique<Host>();
        QVERIFY2(TestSupport::WaitServerKeyboard(*host_->window, kKeysMs),
                 qPrintable(TestSupport::ServerFocusText()));
    }
    void cleanup() {
        host_.reset();
        other_.reset();
        SetMessageHandler(previous_);
    }

    // The operator leaves a box or a picker for the other program and types there: the keys are
    // the other program's ("y" never answers 是, nothing goes into the search); back, the
    // operator answers.
    void keysTypedInAnotherProgramNeverReachThePanel_data() {
        QTest::addColumn<bool>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("确实要删除本笔凭证吗？ shown") << true << QStringLiteral("yesterday");
        QTest::newRow("the account picker shown") << false << QStringLiteral("qz");
    }
    void keysTypedInAnotherProgramNeverReachThePanel() {
        QFETCH(bool, box);
        QFETCH(QString, typed);
        Picker picker;
        QString there;
        bool unanswered = false;
        const bool accepted = RunPanel(box, picker, [&] {
            QVERIFY(other_->TakeKeyboard(kKeysMs));
            QStringList keys;
            for (const QChar ch : typed) {
                keys << QString(ch);
            }
            Typing(keys.join(u' ')).Wait();
            QTRY_COMPARE_WITH_TIMEOUT(other_->Ask(QStringLiteral("text")),
                                      QStringLiteral("text ") + typed, kKeysMs);
            QVERIFY(TestSupport::ServerEventsHandled());  // a key gone astray has done its worst
            unanswered =
                KeyWindow::Is(TestSupport::ModalInFront()) && picker.search->text().isEmpty();
            QVERIFY2(host_->ComeBack(), qPrintable(TestSupport::ServerFocusText()));
            Typing(box ? QStringLiteral("n") : QStringLiteral("Escape")).Wait();
        });
        QVERIFY(unanswered);
        QVERIFY(!accepted);
    }

    // The other program grabs the keyboard and the pointer, as a screen locker does, while a box
    // or a picker is shown: both succeed.
    void anotherProgramGrabsTheKeyboardWhileAPanelIsShown_data() {
        QTest::addColumn<bool>("box");
        QTest::newRow("a box") << true;
        QTest::newRow("a picker") << false;
    }
    void anotherProgramGrabsTheKeyboardWhileAPanelIsShown() {
        QFETCH(bool, box);
        Picker picker;
        QString grabbed;
        RunPanel(box, picker, [&] {
            grabbed = other_->Ask(QStringLiteral("grab"));
            Typing(QStringLiteral("Escape")).Wait();
        });
        QCOMPARE(grabbed, QStringLiteral("grab 0 0"));
    }

    // A box that comes while a menu or a list is up (a field's check as its menu opens, a timer)
    // closes it first: the grab of the keyboard and the pointer that Qt's popup holds on the X
    // server ends, so that the operator answers the box by keys and another program (a screen
    // locker) grabs them.  Left up, nothing would end it: every key and click would go to the
    // popup, refused beside the box, and no other program could take a key.
    void aBoxOverAMenuEndsItsGrab_data() {
        QTest::addColumn<QString>("popup");
        QTest::newRow("the field's own menu, opened by a right-click") << QStringLiteral("menu");
        QTest::newRow("a list, opened by its key") << QStringLiteral("list");
    }
    void aBoxOverAMenuEndsItsGrab() {
        QFETCH(QString, popup);
        auto* list = new QComboBox(host_->window.get());
        list->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付")});
        list->setGeometry(140, 10, 100, 24);
        list->show();
        if (popup == QStringLiteral("menu")) {
            QVERIFY(Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"),
                         QString::number(host_->window->winId()), QStringLiteral("40"),
                         QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("3")}));
        } else {
            list->setFocus();
            Typing(QStringLiteral("alt+Down")).Wait();
        }
        QVERIFY(
            QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kKeysMs));
        QVERIFY(TestSupport::ServerEventsHandled());  // the popup's grab is in place
        bool closed = false;
        QString grabbed;
        bool answered = false;
        QString said;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(TestSupport::ModalInFront());
            if (box == nullptr || !KeyWindow::Is(box)) {
                QTest::qFail("no box", __FILE__, __LINE__);
                return;
            }
            closed = QApplication::activePopupWidget() == nullptr;
            grabbed = other_->Ask(QStringLiteral("grab"));
            Typing(QStringLiteral("n")).Wait();
            // Answered: hidden (its event loop ends once this has returned).
            answered = QTest::qWaitFor([box] { return !box->isVisible(); }, kKeysMs);
            if (!answered) {
                QWidget* focus = QApplication::focusWidget();
                said = QStringLiteral("键盘在 %1，X 键盘在 %2，活动窗口 %3")
                           .arg(focus != nullptr
                                    ? QString::fromLatin1(focus->metaObject()->className())
                                    : QStringLiteral("无"),
                                TestSupport::ServerFocusText(),
                                QApplication::activeWindow() != nullptr
                                    ? QApplication::activeWindow()->windowTitle()
                                    : QStringLiteral("无"));
                // Ended here, so that the test fails rather than holds the display for ever.
                while (QWidget* left = QApplication::activePopupWidget()) {
                    left->close();
                }
                box->reject();
            }
        });
        const bool yes = AskYesNo(QStringLiteral("确实要删除这些凭证吗？"));
        Xdo({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
        QCOMPARE(grabbed, QStringLiteral("grab 0 0"));
        QVERIFY(closed);
        QVERIFY2(answered, qPrintable(said));
        QVERIFY(!yes);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(list->currentIndex(), 0);
    }

    // The window minimised and restored by the desktop, or asked by it to close, keeps its panel,
    // unanswered; the operator's Enter then answers it, and the keys typed after it reach the
    // window at once.
    void theDesktopsDoingsLeaveThePanelUnanswered_data() {
        QTest::addColumn<QString>("doing");
        QTest::newRow("minimised and restored") << QStringLiteral("minimise");
        QTest::newRow("asked to close") << QStringLiteral("close");
    }
    void theDesktopsDoingsLeaveThePanelUnanswered() {
        QFETCH(QString, doing);
        if (doing == QStringLiteral("minimise") && !WindowManaged()) {
            QSKIP("no window manager minimises a window");
        }
        Picker picker;
        bool kept = false;
        const bool accepted = RunPanel(false, picker, [&] {
            const QString id = QString::number(host_->window->winId());
            if (doing == QStringLiteral("minimise")) {
                QVERIFY(Xdo({QStringLiteral("windowminimize"), id}));
                QVERIFY(QTest::qWaitFor([&] { return host_->window->isMinimized(); }, kKeysMs));
                QVERIFY(TestSupport::ServerEventsHandled());
                QVERIFY(Xdo({QStringLiteral("windowactivate"), id}));
                QVERIFY(QTest::qWaitFor([&] { return !host_->window->isMinimized(); }, kKeysMs));
                // The desktop gives the keyboard back: the test asks for nothing itself.
                QVERIFY2(TestSupport::WaitServerKeyboardGiven(*host_->window, kKeysMs),
                         qPrintable(TestSupport::ServerFocusText()));
            } else {
                QCOMPARE(other_->Ask(QStringLiteral("close ") + id), QStringLiteral("close"));
                QVERIFY(TestSupport::ServerEventsHandled());
                // A close refused moves no keyboard: the test asks for nothing.
                QVERIFY2(TestSupport::WaitServerKeyboardGiven(*host_->window, kKeysMs),
                         qPrintable(TestSupport::ServerFocusText()));
            }
            kept = host_->window->isVisible() && picker.dialog.isVisible() &&
                   TestSupport::ModalInFront() == &picker.dialog;
            Typing(QStringLiteral("4 Return 1 2")).Wait();
            QVERIFY(QTest::qWaitFor([&] { return !picker.dialog.isVisible(); }, kKeysMs));
        });
        QVERIFY(kept);
        QVERIFY(accepted);
        QCOMPARE(picker.search->text(), QStringLiteral("4"));
        QVERIFY(
            QTest::qWaitFor([&] { return host_->field->text() == QStringLiteral("12"); }, kKeysMs));
    }

    // A box shown while the operator is in the other program waits in the window that had the
    // keyboard: the other program keeps the keyboard, and what is typed there answers nothing;
    // back in the window, the operator answers it.
    void aBoxWhileAnotherProgramHasTheKeyboardWaitsInTheWindow() {
        QVERIFY(other_->TakeKeyboard(kKeysMs));
        QVERIFY(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, kKeysMs));
        bool waited = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(TestSupport::ModalInFront());
            if (box == nullptr) {
                QTest::qFail("no box", __FILE__, __LINE__);
                return;
            }
            Typing(QStringLiteral("y y")).Wait();
            QTRY_COMPARE_WITH_TIMEOUT(other_->Ask(QStringLiteral("text")),
                                      QStringLiteral("text yy"), kKeysMs);
            QVERIFY(TestSupport::ServerEventsHandled());  // a key gone astray has done its worst
            waited = KeyWindow::Is(box) && box->window() == host_->window.get() &&
                     box->isVisible() && TestSupport::ServerFocusWindow() == other_->Window();
            QVERIFY2(host_->ComeBack(), qPrintable(TestSupport::ServerFocusText()));
            Typing(QStringLiteral("n")).Wait();
        });
        QVERIFY(!AskYesNo(QStringLiteral("确实要放弃吗？")));
        QVERIFY(waited);
    }
};

TAVRIX_QTEST(KeyWindowX11Test)
#include "KeyWindowX11Test.moc"
