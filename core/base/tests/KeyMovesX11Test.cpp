// Keys a fast hand types as windows open and close one after another, as the X server sends them:
// run by tests/support/run-under-x.sh --window-manager NAME (an X server of the test's own, Xvfb,
// whose windows openbox or fluxbox manages, or none does), xdotool typing as a hand does, each
// key at once after the one before.  The windows a key opens (a picker, the program's message
// boxes) are key windows (core/base/KeyWindowUi.h): whatever the window manager does, every key
// reaches the window it was typed for.

#include "core/base/KeyMovesUi.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::Typing;

// Keys that a lost key leaves waiting for ever are judged within this.
constexpr int kKeysMs = 30 * 1000;

// A window as voucher entry's: the day and the amount; F5 (or Enter in an empty field) opens a
// picker whose Enter puts its search into the field and moves on (day → amount → day), F6 in the
// picker asks a box first, Esc in it asks whether to drop what was typed (N drops it and closes
// the picker); 新增一笔 (Alt+A) starts anew at the day, 放弃 (Alt+Q) asks first, 删除 (Alt+D)
// asks, then says it is done and shows the next voucher's day; F8 opens a modal window of the
// desktop's own, which Enter closes.  The picker is kept between uses and
// hidden, or made for each use and destroyed after it, as the program's windows are.
struct EntryWindow : QObject {
    // `atRelease`: a field holding text moves on at Enter's release (KeyMoves::OnRelease), as the
    // voucher grid's cells do, not at its press.
    EntryWindow(bool keptPicker, bool atRelease) : keptPicker_(keptPicker), atRelease_(atRelease) {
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
        auto* erase = new QPushButton(QStringLiteral("删除(&D)"), window.get());
        erase->setGeometry(270, 80, 120, 30);
        connect(add, &QPushButton::clicked, this, [this] {
            amount->clear();
            day->setText(QStringLiteral("1"));
            day->setFocus();
            day->selectAll();
        });
        connect(drop, &QPushButton::clicked, this,
                [] { AskYesNo(QStringLiteral("确实要放弃吗？")); });
        // Once its box has closed, the deletion shows what is left (the next voucher's day).
        connect(erase, &QPushButton::clicked, this, [this] {
            if (AskYesNo(QStringLiteral("确实要删除吗？"))) {
                ShowInformation(QStringLiteral("删除完毕！"));
                amount->clear();
                day->setText(QStringLiteral("9"));
                day->setFocus();
                day->selectAll();
            }
        });
        for (QLineEdit* field : {day, amount}) {
            field->installEventFilter(this);
            if (atRelease) {
                KeyMoves::OnRelease(field, KeyMoves::Keys::Enter, [this, field](int) {
                    (field == day ? amount : day)->setFocus();
                });
            }
        }
        window->show();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field == nullptr || event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_F5 || (enter && field->text().isEmpty())) {
            Pick(field);
            return true;
        }
        if (key == Qt::Key_F8) {
            AskInAWindowOfItsOwn();
            return true;
        }
        if (enter && !atRelease_) {
            (field == day ? amount : day)->setFocus();
            return true;
        }
        return false;
    }

    // The picker for `field`, opened at the key's press.
    void Pick(QLineEdit* field) {
        QPointer<QDialog> picker = picker_;
        if (!picker) {
            picker = new QDialog(window.get());
            picker->setWindowTitle(QStringLiteral("科目选择"));
            picker->resize(240, 60);
            auto* search = new QLineEdit(picker);
            search->setObjectName(QStringLiteral("search"));
            search->setGeometry(10, 10, 200, 24);
            // It reads what was chosen before it closes, as the program's pickers do; the keys
            // typed meanwhile are the X server's for the picker.
            connect(search, &QLineEdit::returnPressed, picker, [this, picker] {
                if (whileConfirming) {
                    whileConfirming();
                }
                picker->accept();
            });
            new PickerKeys(picker, search);
        }
        auto* search = picker->findChild<QLineEdit*>(QStringLiteral("search"));
        search->clear();
        search->setFocus();
        const int result = KeyWindow::Run(*picker);
        const QString chosen = picker ? search->text() : QString();
        if (keptPicker_) {
            picker_ = picker;
        } else {
            delete picker.data();
        }
        if (result == QDialog::Accepted) {
            field->setText(chosen);
            QLineEdit* next = field == day ? amount : day;
            next->setFocus();
            next->selectAll();
        } else {
            field->setFocus();
            field->selectAll();
        }
    }

    // A modal window of the desktop's own (as the program's windows opened from a menu or by F8
    // are), whose Enter closes it.
    void AskInAWindowOfItsOwn() {
        QDialog asking(parentless ? nullptr : window.get());
        asking.setWindowTitle(QStringLiteral("删除账套"));
        asking.resize(240, 60);
        auto* answer = new QLineEdit(&asking);
        answer->setGeometry(10, 10, 200, 24);
        connect(answer, &QLineEdit::returnPressed, &asking, [this, &asking] {
            if (whileConfirming) {
                whileConfirming();
            }
            asking.accept();
        });
        asking.exec();
    }

    // The picker's own keys: F6 asks a box first, Esc asks whether to drop what was typed.
    struct PickerKeys : QObject {
        PickerKeys(QDialog* picker, QLineEdit* search) : QObject(picker), picker_(picker) {
            search->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress) {
                return false;
            }
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F6) {
                ShowInformation(QStringLiteral("没有这个代码！"));
                return true;
            }
            if (key == Qt::Key_Escape) {
                if (!AskYesNo(QStringLiteral("你可能修改了数据,要保存吗？"))) {
                    picker_->reject();
                }
                return true;
            }
            return false;
        }
        QDialog* picker_;
    };

    // The window has the keyboard, the day ready for a new voucher.
    bool Ready() const {
        return window->isActiveWindow() && TestSupport::HasServerKeyboard(*window) &&
               TestSupport::ModalInFront() == window.get() && day->hasFocus() &&
               day->text() == QStringLiteral("1") && amount->text().isEmpty();
    }

    std::function<void()> whileConfirming;  // the picker or window reading what was typed
    bool parentless = false;  // F8's window made with no parent, as the main window's are
    std::unique_ptr<QWidget> window;
    QLineEdit* day = nullptr;
    QLineEdit* amount = nullptr;

private:
    bool keptPicker_ = false;
    bool atRelease_ = false;
    QPointer<QDialog> picker_;
};

QString Said(const EntryWindow& entry) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* front = TestSupport::ModalInFront();
    return QStringLiteral("日「%1」金额「%2」键盘在 %3，前面是 %4，X 的键盘在 %5")
        .arg(entry.day->text(), entry.amount->text(),
             focus != nullptr ? focus->objectName() + u'/' + focus->metaObject()->className()
                              : QStringLiteral("无"),
             front != nullptr ? front->windowTitle() : QStringLiteral("无"),
             TestSupport::ServerFocusText());
}

// Once the window has the keyboard, 新增一笔 clicked: whether the day is then ready for a new
// voucher.
bool NewVoucher(EntryWindow& entry) {
    if (!TestSupport::WaitServerKeyboard(*entry.window, kKeysMs)) {
        return false;
    }
    entry.window->findChild<QPushButton*>(QStringLiteral("新增一笔"))->click();
    return QTest::qWaitFor([&entry] { return entry.Ready(); }, kKeysMs);
}

}  // namespace

class KeyMovesX11Test : public QObject {
    Q_OBJECT

private slots:
    // Ten times each: the keys typed at once after a key that opens or closes a window reach the
    // field or window they were typed for, none lost and none elsewhere.
    void keysTypedAsWindowsOpenAndCloseReachTheirFields_data() {
        QTest::addColumn<QString>("opening");  // typed first, at a slow hand's pace
        QTest::addColumn<QString>("keys");     // then, at once one after another
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("amount");
        // The window busy (not reading the X server's events) until every key has been sent.
        QTest::addColumn<bool>("busy");
        // Typed, at once, while the picker reads what was chosen (before it closes).
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("kept");       // the picker kept between uses
        QTest::addColumn<bool>("inAmount");   // the keyboard ends in the amount, not the day
        QTest::addColumn<bool>("atRelease");  // the fields move on at Enter's release
        QTest::newRow("a box answered by its letter, then 新增一笔 and the day")
            << QStringLiteral("alt+q") << QStringLiteral("y alt+a 1 6") << QStringLiteral("16")
            << QString() << false << QString() << false << false << false;
        QTest::newRow("the same, typed while the window is busy")
            << QStringLiteral("alt+q") << QStringLiteral("y alt+a 1 6") << QStringLiteral("16")
            << QString() << true << QString() << false << false << false;
        QTest::newRow("a box right after a box, then 新增一笔 and the day")
            << QString() << QStringLiteral("alt+d y Return alt+a 1 6") << QStringLiteral("16")
            << QString() << false << QString() << false << false << false;
        QTest::newRow("a picker opened, confirmed, then the amount")
            << QString() << QStringLiteral("F5 7 Return 1 6") << QStringLiteral("7")
            << QStringLiteral("16") << false << QString() << false << true << false;
        QTest::newRow("two pickers in a row, kept between uses")
            << QString() << QStringLiteral("F5 7 Return F5 8 Return 1 6") << QStringLiteral("16")
            << QStringLiteral("8") << false << QString() << true << false << false;
        QTest::newRow("two pickers in a row, made for each use")
            << QString() << QStringLiteral("F5 7 Return F5 8 Return 1 6") << QStringLiteral("16")
            << QStringLiteral("8") << false << QString() << false << false << false;
        QTest::newRow("a box from inside the picker")
            << QString() << QStringLiteral("F5 F6 Return 7 Return 1 6") << QStringLiteral("7")
            << QStringLiteral("16") << false << QString() << true << true << false;
        QTest::newRow("a box whose answer closes the picker")
            << QString() << QStringLiteral("F5 9 Escape n 2 6") << QStringLiteral("26") << QString()
            << false << QString() << true << false << false;
        // 新增一笔 and the day typed while the picker reads what was chosen: the X server sends
        // them to the picker, which is gone before the program reads them.
        QTest::newRow("新增一笔 and the day typed while the picker confirms")
            << QString() << QStringLiteral("F5 7 Return") << QStringLiteral("16") << QString()
            << false << QStringLiteral("alt+a 1 6") << false << false << false;
        // Enter that confirms the picker, pressed again at once in the empty amount: a new press,
        // which opens the amount's picker (its box then drops what was typed in it), and the
        // amount typed after.
        QTest::newRow("Enter pressed again at once as the picker closes")
            << QStringLiteral("BackSpace")
            << QStringLiteral("Return 7 Return Return 1 6 Escape n 5") << QStringLiteral("7")
            << QStringLiteral("5") << false << QString() << true << true << false;
        // The keys go back to the window with it, its access keys acting at once.
        QTest::newRow("a modal window of the desktop's own closed, then 新增一笔 and the day")
            << QString() << QStringLiteral("F8 x Return alt+a 1 6") << QStringLiteral("16")
            << QString() << false << QString() << false << false << false;
        // Typed as that window closes: the X server sends them to it, hidden before the program
        // reads them and before the keyboard is back.
        QTest::newRow("新增一笔 and the day typed as a modal window of the desktop's own closes")
            << QString() << QStringLiteral("F8 x Return") << QStringLiteral("16") << QString()
            << false << QStringLiteral("alt+a 1 6") << false << false << false;
        // Enter held 1.2 s in the empty day: the picker opens at its press, and its repeats
        // neither confirm the picker nor reach the day.
        QTest::newRow("Enter held where it opens the picker")
            << QStringLiteral("BackSpace")
            << QStringLiteral("keydown Return sleep 1.2 keyup Return 5 Return 1 6")
            << QStringLiteral("5") << QStringLiteral("16") << false << QString() << true << true
            << false;
        // The same with fields that move on at Enter's release: the Enter typed as the window
        // closes, its release sent to the window the X server has already destroyed, moves the day
        // on, and the amount typed after it is not held for ever.
        QTest::newRow(
            "the day and Enter typed as a modal window of the desktop's own closes, "
            "moving at Enter's release")
            << QString() << QStringLiteral("F8 x Return") << QStringLiteral("16")
            << QStringLiteral("2") << false << QStringLiteral("alt+a 1 6 Return 2") << false << true
            << true;
    }

    void keysTypedAsWindowsOpenAndCloseReachTheirFields() {
        QFETCH(QString, opening);
        QFETCH(QString, keys);
        QFETCH(QString, day);
        QFETCH(QString, amount);
        QFETCH(bool, busy);
        QFETCH(QString, meanwhile);
        QFETCH(bool, kept);
        QFETCH(bool, inAmount);
        QFETCH(bool, atRelease);
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        KeyMoves::Install();
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        EntryWindow entry(kept, atRelease);
        if (!meanwhile.isEmpty()) {
            entry.whileConfirming = [meanwhile] { Typing(meanwhile).Wait(); };
        }
        // The window has the keyboard (a window manager framed it and gave it the keyboard, or,
        // with none, the program took it).
        QVERIFY2(TestSupport::WaitServerKeyboard(*entry.window, kKeysMs),
                 qPrintable(TestSupport::ServerFocusText()));
        for (int round = 1; round <= 10; ++round) {
            QVERIFY2(TestSupport::WaitServerKeyboard(*entry.window, kKeysMs),
                     qPrintable(TestSupport::ServerFocusText()));
            auto* add = entry.window->findChild<QPushButton*>(QStringLiteral("新增一笔"));
            add->click();
            QVERIFY2(QTest::qWaitFor([&entry] { return entry.Ready(); }, kKeysMs),
                     qPrintable(Said(entry)));
            // The keys go at once, or, after a slow hand's opening keys, once those have reached
            // the program and been handled (watched from within whatever event loop runs).
            std::unique_ptr<Typing> first;
            std::unique_ptr<Typing> typing;
            QTimer watch;
            if (opening.isEmpty()) {
                typing = std::make_unique<Typing>(keys);
            } else {
                first = std::make_unique<Typing>(opening);
                watch.setInterval(5);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    QWidget* front = TestSupport::ModalInFront();
                    const bool opened = qobject_cast<QMessageBox*>(front) != nullptr;
                    const bool cleared = entry.day->text().isEmpty();
                    if (first->Done() && (opened || cleared)) {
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
                QWidget* front = TestSupport::ModalInFront();
                if (front != nullptr && front != entry.window.get()) {
                    front->close();
                }
            });
            closer.start(kKeysMs);
            const bool arrived = QTest::qWaitFor(
                [&] {
                    return typing && typing->Done() &&
                           TestSupport::ModalInFront() == entry.window.get() &&
                           entry.day->text() == day && entry.amount->text() == amount &&
                           (inAmount ? entry.amount : entry.day)->hasFocus();
                },
                2 * kKeysMs);
            QVERIFY2(arrived, qPrintable(QStringLiteral("第 %1 次：").arg(round) + Said(entry)));
        }
    }

    // Five times: a window of the desktop's own that the window manager gave the keyboard after
    // the last key the program read (it is opened and closed by the program) gives the keyboard
    // back to the window under it as it leaves the screen, at once: not to no window until the
    // window manager acts, where the keys typed on would be lost.
    void aWindowClosedGivesTheKeyboardBackThoughGivenItAfterTheLastKey() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        KeyMoves::Install();
        EntryWindow entry(false, false);
        xcb_connection_t* connection =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        for (int round = 1; round <= 5; ++round) {
            QVERIFY2(NewVoucher(entry), qPrintable(Said(entry)));
            // Watched from within the window's own event loop: once it has the keyboard, it is
            // closed and where the X server has the keyboard read at once.
            xcb_window_t after = XCB_NONE;
            bool closed = false;
            QTimer watch;
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* asking = qobject_cast<QDialog*>(TestSupport::ModalInFront());
                if (asking == nullptr || !asking->isActiveWindow() ||
                    !TestSupport::HasServerKeyboard(*asking)) {
                    return;
                }
                watch.stop();
                // The window manager, which would give the keyboard to the window under it a
                // moment later, is held off (the test's X server grabbed) until where the keyboard
                // went as the window left the screen has been read.
                xcb_grab_server(connection);
                asking->accept();
                after = TestSupport::ServerFocusWindow();
                xcb_ungrab_server(connection);
                xcb_flush(connection);
                closed = true;
            });
            watch.start();
            // The operator's last key, then the window opened by the program, which the window
            // manager gives the keyboard after it.
            Typing(QStringLiteral("shift")).Wait();
            QTimer::singleShot(0, entry.window.get(), [&entry] { entry.AskInAWindowOfItsOwn(); });
            QVERIFY2(QTest::qWaitFor([&closed] { return closed; }, kKeysMs),
                     qPrintable(TestSupport::ServerFocusText()));
            QVERIFY2(after == static_cast<xcb_window_t>(entry.window->winId()),
                     qPrintable(
                         QStringLiteral("第 %1 次：X 的键盘在 0x%2").arg(round).arg(after, 0, 16)));
            Typing(QStringLiteral("alt+a 1 6")).Wait();
            QVERIFY2(QTest::qWaitFor(
                         [&entry] {
                             return entry.day->text() == QStringLiteral("16") &&
                                    entry.day->hasFocus();
                         },
                         kKeysMs),
                     qPrintable(QStringLiteral("第 %1 次：").arg(round) + Said(entry)));
        }
    }

    // Six times, made with a parent and with none: a window of the desktop's own opened by a key
    // tells the window system, as it is mapped, that it is its opener's (WM_TRANSIENT_FOR naming
    // the opener's window, not the program's leader window, which is never mapped: metacity calls
    // that invalid and may map the window behind its opener), and a window manager keeps it in
    // front of its opener; the keys typed at once after it still reach it and then the opener.
    void aWindowOfItsOwnIsItsOpenersOnTheScreen() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        KeyMoves::Install();
        EntryWindow entry(false, false);
        xcb_connection_t* connection =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const bool managed =
            !qEnvironmentVariable("TAVRIX_WINDOW_MANAGER").isEmpty() &&
            qEnvironmentVariable("TAVRIX_WINDOW_MANAGER") != QStringLiteral("none");
        for (int round = 1; round <= 6; ++round) {
            entry.parentless = round % 2 == 0;
            QVERIFY2(NewVoucher(entry), qPrintable(Said(entry)));
            // Read from within the window's own event loop once it has the keyboard.
            xcb_window_t owner = XCB_NONE;
            QString stacking;
            bool read = false;
            std::unique_ptr<Typing> after;
            QTimer watch;
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* asking = qobject_cast<QDialog*>(TestSupport::ModalInFront());
                if (asking == nullptr || asking == entry.window.get() ||
                    !asking->isActiveWindow() || !TestSupport::HasServerKeyboard(*asking)) {
                    return;
                }
                const auto id = static_cast<xcb_window_t>(asking->winId());
                if (managed) {
                    // Once the window manager lists it (fluxbox may a moment after it gave the
                    // keyboard).
                    stacking = TestSupport::StackingOf(
                        {static_cast<xcb_window_t>(entry.window->winId()), id});
                    if (stacking.size() < 2) {
                        return;
                    }
                }
                watch.stop();
                xcb_get_property_reply_t* hint = xcb_get_property_reply(
                    connection,
                    xcb_get_property(connection, 0, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                     0, 1),
                    nullptr);
                if (hint != nullptr && xcb_get_property_value_length(hint) == 4) {
                    owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(hint));
                }
                std::free(hint);
                read = true;
                after = std::make_unique<Typing>(QStringLiteral("x Return alt+a 1 6"));
            });
            watch.start();
            Typing(QStringLiteral("F8")).Wait();
            QVERIFY2(QTest::qWaitFor([&read] { return read; }, kKeysMs),
                     qPrintable(TestSupport::ServerFocusText()));
            QVERIFY2(owner == static_cast<xcb_window_t>(entry.window->winId()),
                     qPrintable(QStringLiteral("第 %1 次：WM_TRANSIENT_FOR 0x%2，记账凭证 0x%3")
                                    .arg(round)
                                    .arg(owner, 0, 16)
                                    .arg(entry.window->winId(), 0, 16)));
            if (managed) {
                QVERIFY2(
                    stacking == QStringLiteral("01"),
                    qPrintable(QStringLiteral("第 %1 次：自下而上 %2").arg(round).arg(stacking)));
            }
            QVERIFY2(QTest::qWaitFor(
                         [&entry] {
                             return TestSupport::ModalInFront() == entry.window.get() &&
                                    entry.day->text() == QStringLiteral("16") &&
                                    entry.day->hasFocus();
                         },
                         kKeysMs),
                     qPrintable(QStringLiteral("第 %1 次：").arg(round) + Said(entry)));
        }
    }

    // A key held acts once, and a key typed twice at once acts twice, however close together the
    // X server's clock puts a release and the next press (xdotool typing with no delay).
    void aKeyActsOncePerPressHeldOrTypedTwiceAtOnce_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("onButton");  // the button has the keyboard (Space clicks it)
        QTest::addColumn<int>("clicks");
        // The letter let go before Alt (its repeats after Alt's release would type it).
        QTest::newRow("an access key held")
            << QStringLiteral("keydown alt keydown a sleep 1.2 keyup a keyup alt") << false << 1;
        QTest::newRow("an access key typed twice at once")
            << QStringLiteral("alt+a alt+a") << false << 2;
        QTest::newRow("Space held on the button")
            << QStringLiteral("keydown space sleep 1.2 keyup space") << true << 1;
        QTest::newRow("Space typed three times at once")
            << QStringLiteral("space space space") << true << 3;
    }
    void aKeyActsOncePerPressHeldOrTypedTwiceAtOnce() {
        QFETCH(QString, keys);
        QFETCH(bool, onButton);
        QFETCH(int, clicks);
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        QWidget window;
        window.setWindowTitle(QStringLiteral("记账凭证"));
        window.resize(300, 120);
        auto* field = new QLineEdit(&window);
        field->setGeometry(10, 10, 120, 24);
        auto* add = new QPushButton(QStringLiteral("新增一笔(&A)"), &window);
        add->setGeometry(10, 50, 120, 30);
        int clicked = 0;
        QObject::connect(add, &QPushButton::clicked, [&clicked] { ++clicked; });
        window.show();
        QVERIFY2(TestSupport::WaitServerKeyboard(window, kKeysMs),
                 qPrintable(TestSupport::ServerFocusText()));
        // Its access key leaves the keyboard in the field.
        add->setFocusPolicy(onButton ? Qt::StrongFocus : Qt::NoFocus);
        (onButton ? static_cast<QWidget*>(add) : field)->setFocus();
        // The keys, then (from the button, Shift+Tab back into the field) a letter in the field:
        // once the letter has come, so has every key before it.
        Typing(keys + (onButton ? QStringLiteral(" shift+Tab x") : QStringLiteral(" x"))).Wait();
        QVERIFY2(QTest::qWaitFor([field] { return field->text() == QStringLiteral("x"); }, kKeysMs),
                 qPrintable(field->text()));
        QCOMPARE(clicked, clicks);
    }
};

TAVRIX_QTEST(KeyMovesX11Test)
#include "KeyMovesX11Test.moc"
