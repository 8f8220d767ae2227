// Keys a fast hand types as a window closes, as the X server sends them under a window manager:
// the window runs in a child of this test on an X server of the test's own (Xvfb) whose windows
// openbox manages, and xdotool types as a hand does, each key at once after the one before.  Until
// the window manager has moved the keyboard, the X server sends the keys to the window that had
// it, which may be gone by the time they are read; a window hidden with the keyboard leaves the
// X server to send them to the window manager's frame.

#include "core/base/KeyMovesUi.h"

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"

namespace {

// Keys that a lost key leaves waiting for ever are judged within this.
constexpr int kKeysMs = 30 * 1000;

// An X server of the test's own with openbox managing its windows, ended with the object.
class XDesktop {
public:
    ~XDesktop() {
        for (QProcess* process : {&windowManager_, &server_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(TestSupport::kHangMs)) {
                    process->kill();
                    process->waitForFinished(TestSupport::kHangMs);
                }
            }
        }
    }

    // False, with the reason, when a program is missing or the server does not start.
    bool Start(QString* why) {
        for (const char* program : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                           .arg(QString::fromLatin1(program));
                return false;
            }
        }
        // The server chooses a free display and tells its number on its output; what it and the
        // window manager say besides goes nowhere (a pipe left unread would fill and stop them).
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1024x768x24")});
        QByteArray said;
        if (!TestSupport::WaitForOutput(server_, "\n", &said)) {
            *why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(said);
            return false;
        }
        display_ = u':' + QString::fromLatin1(said.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        windowManager_.setProcessEnvironment(env);
        windowManager_.setStandardOutputFile(QProcess::nullDevice());
        windowManager_.setStandardErrorFile(QProcess::nullDevice());
        windowManager_.start(QStringLiteral("openbox"), {});
        if (!windowManager_.waitForStarted(TestSupport::kHangMs)) {
            *why = QStringLiteral("openbox did not start");
            return false;
        }
        // Managing once it tells the desktop's current workspace.
        const bool managing = TestSupport::WaitUntil([&env] {
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")});
            return ask.waitForFinished(TestSupport::kHangMs) &&
                   ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
        });
        if (!managing) {
            *why = QStringLiteral("openbox never managed the display");
            return false;
        }
        // The pointer away from the windows, as a typist's is: the X server gives the keyboard
        // to the window under the pointer where no window has it.
        QProcess pointer;
        pointer.setProcessEnvironment(env);
        pointer.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")});
        if (!pointer.waitForFinished(TestSupport::kHangMs) || pointer.exitCode() != 0) {
            *why = QStringLiteral("xdotool could not move the pointer");
            return false;
        }
        return true;
    }

    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QProcess windowManager_;
    QString display_;
};

// The keys `keys` (xdotool's names) typed on the display, each at once after the one before, as
// a fast hand does.  The typing runs while the caller's event loop does.
class Typing {
public:
    explicit Typing(const QString& keys) {
        QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"),
                              QStringLiteral("0")};
        arguments += keys.split(u' ');
        process_.start(QStringLiteral("xdotool"), arguments);
    }
    ~Typing() {
        if (!process_.waitForFinished(TestSupport::kHangMs)) {
            process_.kill();
            process_.waitForFinished(TestSupport::kHangMs);
        }
    }
    bool Done() const { return process_.state() == QProcess::NotRunning; }
    // Every key sent, this thread reading nothing meanwhile.
    void Wait() { process_.waitForFinished(TestSupport::kHangMs); }

private:
    QProcess process_;
};

// A window as voucher entry's: the day, F5 in it opening a picker whose Enter sets the day and
// moves to the amount; 新增一笔 (Alt+A) starting anew at the day, 放弃 (Alt+Q) asking first.
// The picker and the box are made for each use and destroyed after it, as the program's are.
struct EntryWindow : QObject {
    EntryWindow() {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("记账凭证"));
        window->setWindowModality(Qt::ApplicationModal);
        window->resize(420, 160);
        day = new QLineEdit(window.get());
        day->setObjectName(QStringLiteral("日"));
        day->setGeometry(10, 10, 120, 24);
        amount = new QLineEdit(window.get());
        amount->setObjectName(QStringLiteral("金额"));
        amount->setGeometry(10, 40, 120, 24);
        auto* add = new QPushButton(QStringLiteral("新增一笔(&A)"), window.get());
        add->setObjectName(QStringLiteral("新增一笔"));
        add->setGeometry(10, 80, 120, 30);
        auto* drop = new QPushButton(QStringLiteral("放弃(&Q)"), window.get());
        drop->setGeometry(140, 80, 120, 30);
        connect(add, &QPushButton::clicked, this, [this] {
            amount->clear();
            day->setText(QStringLiteral("1"));
            day->setFocus();
            day->selectAll();
        });
        connect(drop, &QPushButton::clicked, this,
                [] { AskYesNo(QStringLiteral("确实要放弃吗？")); });
        day->installEventFilter(this);
        window->show();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == day && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            Pick();
            return true;
        }
        return false;
    }

    // The picker, opened at the key's press.
    void Pick() {
        QDialog picker(window.get());
        picker.setWindowTitle(QStringLiteral("科目选择"));
        picker.resize(240, 60);
        auto* search = new QLineEdit(&picker);
        search->setGeometry(10, 10, 200, 24);
        // It reads what was chosen before it closes, as the program's pickers do; the keys
        // typed meanwhile are the X server's for the picker.
        connect(search, &QLineEdit::returnPressed, &picker, [&picker] {
            QThread::msleep(20);
            picker.accept();
        });
        if (picker.exec() == QDialog::Accepted) {
            day->setText(search->text());
            amount->setFocus();
            amount->selectAll();
        }
    }

    // The window has the keyboard, the day ready for a new voucher.
    bool Ready() const {
        return QApplication::activeModalWidget() == window.get() && window->isActiveWindow() &&
               day->hasFocus() && day->text() == QStringLiteral("1") && amount->text().isEmpty();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* day = nullptr;
    QLineEdit* amount = nullptr;
};

QString Said(const EntryWindow& entry) {
    QWidget* focus = QApplication::focusWidget();
    return QStringLiteral("日「%1」金额「%2」键盘在 %3")
        .arg(entry.day->text(), entry.amount->text(),
             focus != nullptr ? focus->objectName() + u'/' + focus->metaObject()->className()
                              : QStringLiteral("无"));
}

}  // namespace

class KeyMovesX11Test : public QObject {
    Q_OBJECT

private slots:
    // Ten times each: the keys typed at once after the key that closes a window reach the field
    // the window leaves the keyboard to, none lost and none elsewhere.
    void keysTypedAsAWindowClosesReachTheFieldUnderAWindowManager_data() {
        QTest::addColumn<QString>("opening");  // typed first, at a slow hand's pace
        QTest::addColumn<QString>("keys");     // then, at once one after another
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("amount");
        // The window busy (not reading the X server's events) until every key has been sent.
        QTest::addColumn<bool>("busy");
        QTest::newRow("a box answered by its letter, then 新增一笔 and the day")
            << QStringLiteral("alt+q") << QStringLiteral("y alt+a 1 6") << QStringLiteral("16")
            << QString() << false;
        QTest::newRow("the same, typed while the window is busy")
            << QStringLiteral("alt+q") << QStringLiteral("y alt+a 1 6") << QStringLiteral("16")
            << QString() << true;
        QTest::newRow("a picker opened, confirmed, then the amount")
            << QString() << QStringLiteral("F5 7 Return 1 6") << QStringLiteral("7")
            << QStringLiteral("16") << false;
    }
    void keysTypedAsAWindowClosesReachTheFieldUnderAWindowManager() {
        if (!TestSupport::InChildTest()) {
            XDesktop desktop;
            QString why;
            QVERIFY2(desktop.Start(&why), qPrintable(why));
            const QByteArray display = qgetenv("DISPLAY");
            const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
            qputenv("DISPLAY", desktop.Display().toLatin1());
            qputenv("QT_QPA_PLATFORM", "xcb");
            QByteArray said;
            const bool passed = TestSupport::RunThisProgramInChild(
                {QString::fromLatin1(metaObject()->className()),
                 QString::fromLatin1(QTest::currentTestFunction()) + u':' +
                     QString::fromUtf8(QTest::currentDataTag())},
                &said);
            qputenv("DISPLAY", display);
            qputenv("QT_QPA_PLATFORM", platform);
            QVERIFY2(passed, said.constData());
            return;
        }
        QFETCH(QString, opening);
        QFETCH(QString, keys);
        QFETCH(QString, day);
        QFETCH(QString, amount);
        QFETCH(bool, busy);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        KeyMoves::Install();
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        EntryWindow entry;
        // The window manager has framed the window and given it the keyboard (asked again while
        // it has not: a window manager that started after the window was shown frames it
        // without).
        QVERIFY2(QTest::qWaitFor(
                     [&entry] {
                         if (entry.window->windowHandle()->frameMargins().top() <= 0) {
                             return false;
                         }
                         if (!entry.window->isActiveWindow()) {
                             entry.window->activateWindow();
                             QTest::qWait(50);
                         }
                         return entry.window->isActiveWindow();
                     },
                     kKeysMs),
                 "the window manager never gave the window the keyboard");
        for (int round = 1; round <= 10; ++round) {
            auto* add = entry.window->findChild<QPushButton*>(QStringLiteral("新增一笔"));
            add->click();
            QVERIFY2(QTest::qWaitFor([&entry] { return entry.Ready(); }, kKeysMs),
                     qPrintable(Said(entry)));
            // The keys go at once, or, after a slow hand's opening keys, once the window those
            // opened has the keyboard (watched from within its event loop).
            std::unique_ptr<Typing> first;
            std::unique_ptr<Typing> typing;
            QTimer watch;
            if (opening.isEmpty()) {
                typing = std::make_unique<Typing>(keys);
            } else {
                first = std::make_unique<Typing>(opening);
                watch.setInterval(5);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    QWidget* box = QApplication::activeModalWidget();
                    if (first->Done() && qobject_cast<QMessageBox*>(box) != nullptr &&
                        box->isActiveWindow()) {
                        watch.stop();
                        typing = std::make_unique<Typing>(keys);
                        if (busy) {
                            typing->Wait();
                        }
                    }
                });
                watch.start();
            }
            // A window left open by keys that never came is closed, so that the round ends.
            QTimer closer;
            closer.setSingleShot(true);
            QObject::connect(&closer, &QTimer::timeout, [&entry] {
                QWidget* front = QApplication::activeModalWidget();
                if (front != nullptr && front != entry.window.get()) {
                    front->close();
                }
            });
            closer.start(kKeysMs);
            const bool arrived = QTest::qWaitFor(
                [&] {
                    return typing && typing->Done() &&
                           QApplication::activeModalWidget() == entry.window.get() &&
                           entry.day->text() == day && entry.amount->text() == amount &&
                           (amount.isEmpty() ? entry.day : entry.amount)->hasFocus();
                },
                2 * kKeysMs);
            QVERIFY2(arrived, qPrintable(QStringLiteral("第 %1 次：").arg(round) + Said(entry)));
        }
    }
};

TAVRIX_QTEST(KeyMovesX11Test)
#include "KeyMovesX11Test.moc"
