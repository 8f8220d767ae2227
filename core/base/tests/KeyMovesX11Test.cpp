// Keys a fast hand types as a window closes, as the X server sends them under a window manager:
// run by tests/support/run-under-x.sh --window-manager (an X server of the test's own, Xvfb, whose
// windows openbox manages), xdotool typing as a hand does, each key at once after the one before.
// Until the window manager has moved the keyboard, the X server sends the keys to the window that
// had it, which may be gone by the time they are read; a window hidden with the keyboard leaves
// the X server to send them to the window manager's frame.

#include "core/base/KeyMovesUi.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"

namespace {

// Keys that a lost key leaves waiting for ever are judged within this.
constexpr int kKeysMs = 30 * 1000;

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
        connect(search, &QLineEdit::returnPressed, &picker, [this, &picker] {
            if (whileConfirming) {
                whileConfirming();
            }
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

    std::function<void()> whileConfirming;  // the picker's reading of what was chosen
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
        // Typed, at once, while the picker reads what was chosen (before it closes).
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("a box answered by its letter, then 新增一笔 and the day")
            << QStringLiteral("alt+q") << QStringLiteral("y alt+a 1 6") << QStringLiteral("16")
            << QString() << false << QString();
        QTest::newRow("the same, typed while the window is busy")
            << QStringLiteral("alt+q") << QStringLiteral("y alt+a 1 6") << QStringLiteral("16")
            << QString() << true << QString();
        QTest::newRow("a picker opened, confirmed, then the amount")
            << QString() << QStringLiteral("F5 7 Return 1 6") << QStringLiteral("7")
            << QStringLiteral("16") << false << QString();
        // 新增一笔 and the day typed while the picker reads what was chosen: the X server sends
        // them to the picker, which is gone before the program reads them.
        QTest::newRow("新增一笔 and the day typed while the picker confirms")
            << QString() << QStringLiteral("F5 7 Return") << QStringLiteral("16") << QString()
            << false << QStringLiteral("alt+a 1 6");
    }
    void keysTypedAsAWindowClosesReachTheFieldUnderAWindowManager() {
        QFETCH(QString, opening);
        QFETCH(QString, keys);
        QFETCH(QString, day);
        QFETCH(QString, amount);
        QFETCH(bool, busy);
        QFETCH(QString, meanwhile);
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager");
        }
        KeyMoves::Install();
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        EntryWindow entry;
        if (!meanwhile.isEmpty()) {
            entry.whileConfirming = [meanwhile] { Typing(meanwhile).Wait(); };
        }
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
