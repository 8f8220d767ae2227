// A panel's size and place (core/base/PanelPlaceUi.h) on a real X server, read from the server
// rather than from Qt, which believes a size it asked for until the window manager says otherwise:
// run by tests/support/run-under-x.sh under openbox and xfwm4, which grant a window the size it
// asks, and under the tests' own tiling window manager (tiling), which keeps each window in its
// tile and refuses it any other, as tiling desktops do.  xdotool clicks and types as the operator.

#include "core/base/KeyWindowUi.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "core/base/KeyMovesUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/OtherXProgram.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerGeometry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

using TestSupport::kHangMs;
using TestSupport::ServerGeometry;
using TestSupport::Typing;
using TestSupport::Xdo;

QString RectText(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

bool Tiling() {
    return qEnvironmentVariable("TAVRIX_WINDOW_MANAGER") == QStringLiteral("tiling");
}

// The window the operator works in, the keyboard in it.
struct Host {
    Host(const QSize& size, bool fixed) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("记账凭证"));
        if (fixed) {
            window->setFixedSize(size);
        } else {
            window->resize(size);
        }
        window->move(200, 150);
        field = new QLineEdit(window.get());
        field->setGeometry(10, 10, 120, 24);
        window->show();
    }
    // Whether the server has the window where the program has it (the window manager has done
    // what it does with what the program asked).
    bool Settled() const { return ServerGeometry(*window) == window->geometry(); }
    bool WaitSettled() const {
        return QTest::qWaitFor([this] { return Settled(); }, kHangMs);
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
};

// A click on `widget` (in a panel of `host`) where the server shows it: at its place in the
// host's client area as the server has that.  False where that place lies outside what the server
// shows of the host.
bool ClickOnScreen(const Host& host, QWidget* widget) {
    const QRect server = ServerGeometry(*host.window);
    const QPoint inHost = widget->mapTo(host.window.get(), widget->rect().center());
    if (!QRect(QPoint(), server.size()).contains(inHost)) {
        return false;
    }
    const QPoint at = server.topLeft() + inHost;
    Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    Xdo({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
    return true;
}

using TestSupport::RunPanelWith;

// A picker laid out by its code at a fixed size: a search field, its buttons along the bottom.
struct Picker {
    explicit Picker(const QSize& size) {
        dialog.setWindowTitle(QStringLiteral("科目选择"));
        dialog.setFixedSize(size);
        auto* search = new QLineEdit(&dialog);
        search->setGeometry(8, 8, 120, 22);
        const QStringList names = {QStringLiteral("增加"), QStringLiteral("设置"),
                                   QStringLiteral("确定")};
        for (int i = 0; i < names.size(); ++i) {
            auto* button = new QPushButton(names.at(i), &dialog);
            button->setAutoDefault(false);
            button->setGeometry(size.width() - 80, size.height() - 40 - 34 * (names.size() - 1 - i),
                                72, 28);
            QObject::connect(button, &QPushButton::clicked, [this, i] { ++clicks[i]; });
            buttons << button;
        }
        search->setFocus();
    }
    QDialog dialog;
    QList<QPushButton*> buttons;
    int clicks[3] = {0, 0, 0};
};

}  // namespace

class PanelPlaceX11Test : public QObject {
    Q_OBJECT

    MessageBoxHandler boxes_;
    MessageHandler* previous_ = nullptr;

private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        KeyMoves::Install();
        previous_ = SetMessageHandler(&boxes_);
        if (Tiling()) {
            TestSupport::SetTile(QRect(0, 0, 640, 556));
        }
    }
    void cleanup() { SetMessageHandler(previous_); }

    // A box over a fixed-size window (密码错误！ over the login window) and over a resizable one
    // (确实要放弃吗？ over 记账凭证): the window keeps its size and place on the screen, the box
    // lies whole in what the screen shows of it, and a click on its button there answers it.
    void aBoxFitsTheWindowAsTheScreenShowsIt_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("密码错误！ over a fixed-size window") << QSize(360, 300) << true;
        QTest::newRow("确实要放弃吗？ over a resizable window") << QSize(600, 400) << false;
    }
    void aBoxFitsTheWindowAsTheScreenShowsIt() {
        QFETCH(QSize, size);
        QFETCH(bool, fixed);
        Host host(size, fixed);
        QVERIFY2(TestSupport::WaitServerKeyboard(*host.window, kHangMs),
                 qPrintable(TestSupport::ServerFocusText()));
        QVERIFY(host.WaitSettled());
        const QRect before = ServerGeometry(*host.window);
        QRect during;
        QRect frame;
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        box = qobject_cast<QMessageBox*>(TestSupport::ModalInFront());
                        return box != nullptr;
                    },
                    kHangMs)) {
                QTest::qFail("no box came", __FILE__, __LINE__);
                return;
            }
            if (!host.WaitSettled()) {
                QTest::qFail(
                    qPrintable(QStringLiteral("the screen shows %1, the program lays out %2")
                                   .arg(RectText(ServerGeometry(*host.window)),
                                        RectText(host.window->geometry()))),
                    __FILE__, __LINE__);
                box->reject();
                return;
            }
            during = ServerGeometry(*host.window);
            frame = box->parentWidget()->geometry();
            clicked = ClickOnScreen(host, box->buttons().last());
            if (!clicked) {
                box->reject();
            }
        });
        if (fixed) {
            ShowError(QStringLiteral("密码错误！"));
        } else {
            AskYesNo(QStringLiteral("确实要放弃吗？"));
        }
        QVERIFY2(during == before,
                 qPrintable(RectText(during) + QStringLiteral(" from ") + RectText(before)));
        QVERIFY2(QRect(QPoint(), during.size()).contains(frame), qPrintable(RectText(frame)));
        QVERIFY(clicked);
        QVERIFY(host.WaitSettled());
        QCOMPARE(ServerGeometry(*host.window), before);
    }

    // A window lent room for its panel (the help over 记账凭证) gets back only what the operator
    // left as lent: maximised meanwhile, it stays maximised; sized meanwhile, it keeps that size;
    // left alone, it gets its own size and place back.
    void whatTheOperatorDidMeanwhileStays_data() {
        QTest::addColumn<QString>("doing");
        QTest::newRow("maximised") << QStringLiteral("maximise");
        QTest::newRow("sized 1000×800") << QStringLiteral("size");
        QTest::newRow("left as lent") << QString();
    }
    void whatTheOperatorDidMeanwhileStays() {
        QFETCH(QString, doing);
        if (Tiling()) {
            QSKIP("a tiling window manager lends no room and sizes no window for the operator");
        }
        Host host(QSize(600, 400), false);
        QVERIFY2(TestSupport::WaitServerKeyboard(*host.window, kHangMs),
                 qPrintable(TestSupport::ServerFocusText()));
        QVERIFY(host.WaitSettled());
        const QRect before = ServerGeometry(*host.window);
        QDialog help;
        help.setWindowTitle(QStringLiteral("帮助"));
        help.resize(560, 480);
        QRect lent;
        QRect changed;
        RunPanelWith(help, [&] {
            QVERIFY(host.WaitSettled());
            lent = ServerGeometry(*host.window);
            const QString id = QString::number(host.window->winId());
            if (doing == QStringLiteral("maximise")) {
                TestSupport::AskMaximised(*host.window);
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        return TestSupport::ServerMaximised(*host.window) &&
                               host.window->isMaximized() && host.Settled() &&
                               ServerGeometry(*host.window).width() > lent.width();
                    },
                    kHangMs));
            } else if (doing == QStringLiteral("size")) {
                QVERIFY(Xdo({QStringLiteral("windowsize"), id, QStringLiteral("1000"),
                             QStringLiteral("800")}));
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        return ServerGeometry(*host.window).size() == QSize(1000, 800) &&
                               host.Settled();
                    },
                    kHangMs));
            }
            changed = ServerGeometry(*host.window);
            help.reject();
        });
        QVERIFY2(lent.height() > before.height(), qPrintable(RectText(lent)));
        QVERIFY(host.WaitSettled());
        if (doing.isEmpty()) {
            QCOMPARE(ServerGeometry(*host.window), before);
        } else {
            QCOMPARE(ServerGeometry(*host.window), changed);
            QCOMPARE(TestSupport::ServerMaximised(*host.window),
                     doing == QStringLiteral("maximise"));
        }
    }

    // A panel larger than the room its window has on the screen: a window kept in its tile by the
    // window manager, or maximised, filling the screen; a fixed-size window (the login window
    // under 操作员管理), which a window manager may refuse to grow.  The panel lies whole in what
    // the screen shows of the window, and each of its buttons, given the keyboard by Tab, comes
    // into view and answers a click where the screen shows it.
    void aPanelLiesWholeInWhatTheScreenShowsOfItsWindow_data() {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("a window in its tile, or maximised") << false;
        QTest::newRow("a fixed-size window") << true;
    }
    void aPanelLiesWholeInWhatTheScreenShowsOfItsWindow() {
        QFETCH(bool, fixed);
        Host host(fixed ? QSize(360, 300) : QSize(500, 300), fixed);
        QVERIFY2(TestSupport::WaitServerKeyboard(*host.window, kHangMs),
                 qPrintable(TestSupport::ServerFocusText()));
        if (!fixed && !Tiling()) {
            TestSupport::AskMaximised(*host.window);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return host.window->isMaximized() && TestSupport::ServerMaximised(*host.window);
                },
                kHangMs));
        }
        QVERIFY(host.WaitSettled());
        const QRect room = ServerGeometry(*host.window);
        Picker picker(fixed ? QSize(520, 400) : QSize(300, room.height() + 137));
        QRect frame;
        QRect during;
        QStringList unreached;
        RunPanelWith(picker.dialog, [&] {
            // The window manager has answered what the program asked, and the program knows it.
            QVERIFY(TestSupport::ServerEventsHandled());
            QVERIFY2(host.WaitSettled(),
                     qPrintable(QStringLiteral("the screen shows %1, the program lays out %2")
                                    .arg(RectText(ServerGeometry(*host.window)),
                                         RectText(host.window->geometry()))));
            during = ServerGeometry(*host.window);
            frame = picker.dialog.parentWidget()->geometry();
            for (int i = 0; i < picker.buttons.size(); ++i) {
                QPushButton* button = picker.buttons.at(i);
                for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != button; ++tabs) {
                    Typing(QStringLiteral("Tab")).Wait();
                    QVERIFY(TestSupport::ServerEventsHandled());
                }
                if (!ClickOnScreen(host, button) ||
                    !QTest::qWaitFor([&] { return picker.clicks[i] == 1; }, kHangMs)) {
                    unreached << button->text();
                }
            }
            picker.dialog.reject();
        });
        if (!fixed) {
            QCOMPARE(during, room);
        }
        QVERIFY2(QRect(QPoint(), during.size()).contains(frame),
                 qPrintable(RectText(frame) + QStringLiteral(" in ") + RectText(during)));
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u' ')));
    }
};

TAVRIX_QTEST(PanelPlaceX11Test)
#include "PanelPlaceX11Test.moc"
