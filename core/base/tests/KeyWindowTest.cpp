// The windows a key opens (pickers, the line dialog, the calculator, boxes) as panels inside the
// window that has the keyboard: the keys, Qt's focus and the input method stay in that window, the
// rest of it takes nothing while a panel is in front, and only the operator answers a panel.

#include "core/base/KeyWindowUi.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// A window as voucher entry is one: a field, 新增(&A) and 保存(&S), each counting its clicks.
struct Host {
    explicit Host(const QString& title = QStringLiteral("记账凭证")) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        window->resize(480, 320);
        field = new QLineEdit(window.get());
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(10, 10, 120, 24);
        add = new QPushButton(QStringLiteral("新增(&A)"), window.get());
        add->setGeometry(10, 280, 100, 30);
        save = new QPushButton(QStringLiteral("保存(&S)"), window.get());
        save->setGeometry(120, 280, 100, 30);
        year = new QSpinBox(window.get());
        year->setRange(1972, 3000);
        year->setValue(2024);
        year->setGeometry(360, 10, 100, 24);
        for (QPushButton* button : {add, save}) {
            button->setAutoDefault(false);
            QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        }
        window->show();
        window->activateWindow();
        active = TestSupport::WaitActive(window.get());
        field->setFocus();
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QPushButton* add = nullptr;
    QPushButton* save = nullptr;
    QSpinBox* year = nullptr;
    int clicks = 0;
    bool active = false;
};

// A picker as the program's are: a search field, 送数(&S) (the host's 保存 shares its access key),
// 确定 whose click accepts, Enter accepting and Esc cancelling as a dialog's do.
struct Panel {
    explicit Panel(QWidget* parent = nullptr) {
        dialog = std::make_unique<QDialog>(parent);
        dialog->setWindowTitle(QStringLiteral("科目选择"));
        dialog->resize(260, 110);
        search = new QLineEdit(dialog.get());
        search->setObjectName(QStringLiteral("search"));
        search->setGeometry(10, 10, 200, 24);
        send = new QPushButton(QStringLiteral("送数(&S)"), dialog.get());
        send->setGeometry(10, 60, 100, 30);
        send->setAutoDefault(false);
        QObject::connect(send, &QPushButton::clicked, [this] { ++sent; });
        ok = new QPushButton(QStringLiteral("确定"), dialog.get());
        ok->setGeometry(120, 60, 100, 30);
        ok->setAutoDefault(false);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        search->setFocus();
    }
    std::unique_ptr<QDialog> dialog;
    QLineEdit* search = nullptr;
    QPushButton* send = nullptr;
    QPushButton* ok = nullptr;
    int sent = 0;
};

// A window that wants every key with Alt for itself rather than for the shortcuts, as long as it
// lives.
class AltKeysKept : public QObject {
public:
    explicit AltKeysKept(QWidget* window) : window_(window) { window->installEventFilter(this); }
    ~AltKeysKept() override { window_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)) {
            event->accept();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
};

using TestSupport::RunPanelWith;

// Keys as the window system delivers them: to the window that has the keyboard, and there to
// Qt's focus object.
void TypeIn(QWidget* window, const QString& text) {
    for (const QChar ch : text) {
        QTest::keyClick(window->windowHandle(), ch.toLatin1());
    }
}
void PressIn(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
}

// The wheel turned over `widget` as the window system sends it: to its window, at its place (the
// right end, a spin box's arrows).
void WheelOver(QWidget* widget) {
    QWidget* window = widget->window();
    const QPointF at = widget->mapTo(window, QPointF(widget->width() - 4, widget->height() / 2));
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::sendEvent(window->windowHandle(), &wheel);
}

// The desktop asks `window` to close, as its title bar's button does: the window system's close
// event to its window; whether the window agreed.
bool DesktopClose(QWidget& window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(window.windowHandle(), &close);
    return close.isAccepted();
}

// A window that asks before it closes, as voucher entry does over a voucher not saved: 是 keeps it
// open for 保存.  Told to close again while it asks, it takes the close as done, as Qt does with a
// window closing.
class AsksBeforeClosing : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        if (asking_) {
            return;
        }
        asking_ = true;
        const bool keep = AskYesNo(QStringLiteral("你可能修改了数据,要保存吗?"));
        asking_ = false;
        if (keep) {
            event->ignore();
        }
    }

private:
    bool asking_ = false;
};

// Counts the events of `types` that reach `widget`.
class EventCount : public QObject {
public:
    EventCount(QWidget* widget, std::initializer_list<QEvent::Type> types)
        : widget_(widget), types_(types) {
        widget->setAttribute(Qt::WA_Hover);
        widget->installEventFilter(this);
    }
    ~EventCount() override {
        if (widget_) {
            widget_->removeEventFilter(this);
        }
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += types_.contains(event->type()) ? 1 : 0;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QList<QEvent::Type> types_;
};

// The panel's frame, drawn around it inside its host.
QWidget* FrameOf(const QDialog& dialog) {
    return dialog.parentWidget();
}

}  // namespace

class KeyWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The panel is a child of the window with the keyboard, whoever owns the dialog, and the
    // keyboard goes into it and back; afterwards the dialog is its owner's hidden window again.
    void aPanelIsShownInsideTheWindowThatHasTheKeyboard_data() {
        QTest::addColumn<QString>("owner");
        QTest::newRow("owned by none") << QStringLiteral("none");
        QTest::newRow("owned by the window with the keyboard") << QStringLiteral("host");
        QTest::newRow("owned by another window in view") << QStringLiteral("other");
        QTest::newRow("owned by a hidden window") << QStringLiteral("hidden");
    }
    void aPanelIsShownInsideTheWindowThatHasTheKeyboard() {
        QFETCH(QString, owner);
        QWidget other;
        other.setWindowTitle(QStringLiteral("主窗口"));
        other.resize(200, 100);
        if (owner == QStringLiteral("other")) {
            other.show();
        }
        Host host;
        QVERIFY(host.active);
        host.field->setText(QStringLiteral("100"));
        QWidget* parent = owner == QStringLiteral("host")   ? host.window.get()
                          : owner == QStringLiteral("none") ? nullptr
                                                            : &other;
        Panel panel(parent);
        const int result = RunPanelWith(*panel.dialog, [&] {
            QVERIFY(!panel.dialog->isWindow());
            QCOMPARE(panel.dialog->window(), host.window.get());
            QCOMPARE(QApplication::activeWindow(), host.window.get());
            QCOMPARE(KeyWindow::Front(), static_cast<QWidget*>(panel.dialog.get()));
            QVERIFY(KeyWindow::Is(panel.dialog.get()));
            QCOMPARE(KeyWindow::WindowOf(panel.search), static_cast<QWidget*>(panel.dialog.get()));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1002"));
            TestSupport::SaveScreenshot(host.window.get(), QStringLiteral("keywindow-panel"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(panel.search->text(), QStringLiteral("1002"));
        QCOMPARE(host.field->text(), QStringLiteral("100"));
        QVERIFY(panel.dialog->isWindow());
        QVERIFY(panel.dialog->isHidden());
        QCOMPARE(panel.dialog->parentWidget(), parent);
        QVERIFY(!KeyWindow::Is(panel.dialog.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host.field));
        QVERIFY(host.window->findChildren<QDialog*>().isEmpty() || parent == host.window.get());
    }

    // Text an input method commits goes to Qt's focus object: the panel's field, never the field
    // behind it.
    void anInputMethodsTextLandsInThePanel() {
        Host host;
        QVERIFY(host.active);
        Panel panel;
        RunPanelWith(*panel.dialog, [&] {
            QObject* focus = QGuiApplication::focusObject();
            QCOMPARE(focus, static_cast<QObject*>(panel.search));
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("差旅费"));
            QCoreApplication::sendEvent(focus, &commit);
            panel.dialog->accept();
        });
        QCOMPARE(panel.search->text(), QStringLiteral("差旅费"));
        QVERIFY(host.field->text().isEmpty());
    }

    // The host losing the keyboard (another window made active) or minimised and restored by the
    // desktop takes the panel with it, unanswered; back, the keys go to it again.
    void aPanelIsNeverAnsweredByTheHostLosingTheKeyboard_data() {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("another window made active") << false;
        QTest::newRow("the host minimised and restored") << true;
    }
    void aPanelIsNeverAnsweredByTheHostLosingTheKeyboard() {
        QFETCH(bool, minimise);
        Host host;
        QVERIFY(host.active);
        QWidget other;
        other.setWindowTitle(QStringLiteral("别的程序"));
        other.resize(200, 100);
        Panel panel;
        QSignalSpy finished(panel.dialog.get(), &QDialog::finished);
        bool stayed = false;
        const int result = RunPanelWith(*panel.dialog, [&] {
            if (minimise) {
                host.window->showMinimized();
                QVERIFY(QTest::qWaitFor([&] { return host.window->isMinimized(); },
                                        TestSupport::kHangMs));
            } else {
                other.show();
                other.activateWindow();
                QVERIFY(TestSupport::WaitActive(&other));
            }
            QVERIFY(TestSupport::EventsOfTheMomentRun());  // whatever the desktop's events bring
            QVERIFY(panel.dialog->isVisible());
            QCOMPARE(finished.count(), 0);
            if (minimise) {
                host.window->showNormal();
            }
            host.window->activateWindow();
            QVERIFY(TestSupport::WaitActive(host.window.get()));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
            TypeIn(host.window.get(), QStringLiteral("7"));
            stayed = panel.dialog->isVisible() && KeyWindow::Front() == panel.dialog.get();
            // The answer, and the keys typed after it, each where it is typed at once.
            PressIn(host.window.get(), Qt::Key_Return);
            TypeIn(host.window.get(), QStringLiteral("12"));
        });
        QVERIFY(stayed);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(panel.search->text(), QStringLiteral("7"));
        QVERIFY(TestSupport::EventsOfTheMomentRun());
        QCOMPARE(host.field->text(), QStringLiteral("12"));
    }

    // While the panel is in front the rest of its host takes no click, key or access key, and the
    // desktop does not close it; an access key both have is the panel's.
    void theRestOfTheHostTakesNothingWhileAPanelIsInFront_data() {
        QTest::addColumn<QString>("act");
        QTest::addColumn<int>("sent");          // 送数's clicks afterwards
        QTest::addColumn<QString>("searched");  // the panel's search afterwards
        QTest::newRow("a click on the host's button") << QStringLiteral("click") << 0 << QString();
        QTest::newRow("the host's own access key") << QStringLiteral("alt+a") << 0 << QString();
        QTest::newRow("an access key both have") << QStringLiteral("alt+s") << 1 << QString();
        QTest::newRow("the desktop's close of the host")
            << QStringLiteral("close") << 0 << QString();
        QTest::newRow("the host's code moving the keyboard to its field")
            << QStringLiteral("focus") << 0 << QStringLiteral("5");
        QTest::newRow("Tab round the panel's widgets, then a key")
            << QStringLiteral("tab") << 0 << QStringLiteral("5");
        // The host's window wants every key with Alt for itself before its shortcuts: the keys
        // typed in the panel never reach it.
        QTest::newRow("an access key the host would keep from the shortcuts")
            << QStringLiteral("override") << 1 << QString();
        QTest::newRow("a widget the host makes meanwhile")
            << QStringLiteral("child") << 0 << QString();
        // An input method that still holds the host's field commits its text there.
        QTest::newRow("an input method's text sent to the host's field")
            << QStringLiteral("ime") << 0 << QString();
        // The pointer hovering over the host's button: no hover of the host's draws over the
        // panel.
        QTest::newRow("the pointer over the host's button")
            << QStringLiteral("hover") << 0 << QString();
        QTest::newRow("a widget the host raises meanwhile")
            << QStringLiteral("raise") << 0 << QString();
    }
    void theRestOfTheHostTakesNothingWhileAPanelIsInFront() {
        QFETCH(QString, act);
        QFETCH(int, sent);
        QFETCH(QString, searched);
        Host host;
        QVERIFY(host.active);
        Panel panel;
        bool open = false;
        RunPanelWith(*panel.dialog, [&] {
            if (act == QStringLiteral("click")) {
                QTest::mouseClick(host.save, Qt::LeftButton);
            } else if (act == QStringLiteral("alt+a")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            } else if (act == QStringLiteral("alt+s")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            } else if (act == QStringLiteral("close")) {
                // The desktop asks, and closes the window only where the close is accepted.
                QCloseEvent close;
                QSpontaneKeyEvent::setSpontaneous(&close);
                qApp->notify(host.window.get(), &close);  // as sent, it would not be the desktop's
                if (close.isAccepted()) {
                    host.window->hide();
                }
            } else if (act == QStringLiteral("focus")) {
                // The host's field is told nothing of a keyboard it never has: no focus in or out
                // (its editing is not finished, its text not selected).
                EventCount told(host.field, {QEvent::FocusIn, QEvent::FocusOut});
                QSignalSpy finished(host.field, &QLineEdit::editingFinished);
                host.field->setFocus();
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                          static_cast<QWidget*>(panel.search),
                                          TestSupport::kHangMs);
                QCOMPARE(told.count, 0);
                QCOMPARE(finished.count(), 0);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
            } else if (act == QStringLiteral("override")) {
                AltKeysKept kept(host.window.get());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            } else if (act == QStringLiteral("child")) {
                // Made where the panel is: the panel stays in front of it.
                auto* late = new QLineEdit(host.window.get());
                late->setGeometry(0, 0, host.window->width(), host.window->height());
                late->show();
                QWidget* frame = FrameOf(*panel.dialog);
                QTRY_VERIFY_WITH_TIMEOUT(
                    host.window->children().indexOf(frame) > host.window->children().indexOf(late),
                    TestSupport::kHangMs);
                const QPoint inPanel = panel.search->mapTo(host.window.get(), QPoint(5, 5));
                QCOMPARE(host.window->childAt(inPanel), static_cast<QWidget*>(panel.search));
            } else if (act == QStringLiteral("ime")) {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("差旅费"));
                QCoreApplication::sendEvent(host.field, &commit);
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                          static_cast<QWidget*>(panel.search),
                                          TestSupport::kHangMs);
            } else if (act == QStringLiteral("hover")) {
                EventCount entered(host.save, {QEvent::Enter, QEvent::HoverEnter, QEvent::HoverMove,
                                               QEvent::MouseMove});
                QTest::mouseMove(host.window->windowHandle(),
                                 host.save->geometry().center() + QPoint(1, 0));
                QTest::mouseMove(host.window->windowHandle(), host.save->geometry().center());
                QVERIFY(TestSupport::EventsOfTheMomentRun());
                QCOMPARE(entered.count, 0);
            } else if (act == QStringLiteral("raise")) {
                // Under the panel, raised by the host's code: the panel stays in front of it.
                auto* picture = new QLabel(host.window.get());
                picture->setGeometry(0, 0, host.window->width(), host.window->height());
                picture->show();
                QVERIFY(TestSupport::EventsOfTheMomentRun());
                picture->raise();
                const QPoint inPanel = panel.search->mapTo(host.window.get(), QPoint(5, 5));
                QCOMPARE(host.window->childAt(inPanel), static_cast<QWidget*>(panel.search));
            } else if (act == QStringLiteral("tab")) {
                // search → 送数 → 确定 → search again, never the host's widgets.
                for (int i = 0; i < 3; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QVERIFY(panel.dialog->isAncestorOf(QApplication::focusWidget()));
                }
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.ok));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
            }
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            open = panel.dialog->isVisible() && host.window->isVisible();
            panel.dialog->reject();
        });
        QVERIFY(open);
        QCOMPARE(host.clicks, 0);
        QCOMPARE(panel.sent, sent);
        QCOMPARE(panel.search->text(), searched);
        QVERIFY(host.field->text().isEmpty());
        QVERIFY(host.window->isVisible());
        // Once the panel is gone, the host is its own again.
        QTest::keyClick(host.field, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(host.clicks, 1);
    }

    // A box from inside a panel comes in front of it in the same host, and, answered, gives the
    // keyboard back to the panel, whose own click waited meanwhile.
    void aBoxFromAPanelComesInFrontOfIt() {
        Host host;
        QVERIFY(host.active);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        Panel panel;
        bool inFront = false;
        RunPanelWith(*panel.dialog, [&] {
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(KeyWindow::Front());
                if (box == nullptr || !TestSupport::WaitActive(box)) {
                    return;
                }
                inFront = box->window() == host.window.get() && !box->isWindow() &&
                          KeyWindow::Is(box) && panel.dialog->isVisible();
                QTest::mouseClick(panel.send, Qt::LeftButton);  // the panel behind: refused
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            ShowInformation(QStringLiteral("没有这个代码！"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
            QCOMPARE(KeyWindow::Front(), static_cast<QWidget*>(panel.dialog.get()));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(inFront);
        QCOMPARE(panel.sent, 0);
        QCOMPARE(panel.search->text(), QStringLiteral("9"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host.field));
    }

    // A host too small for its panel grows to hold it while it is shown, and gets its size back.
    void aHostTooSmallGrowsToHoldItsPanel() {
        Host host;
        QVERIFY(host.active);
        host.window->setFixedSize(240, 120);
        Panel panel;
        panel.dialog->resize(420, 300);
        QSize during;
        QRect frame;
        RunPanelWith(*panel.dialog, [&] {
            during = host.window->size();
            frame = FrameOf(*panel.dialog)->geometry();
            panel.dialog->reject();
        });
        QVERIFY2(during.width() >= frame.width() && during.height() >= frame.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(during.width()).arg(during.height())));
        QVERIFY(QRect(QPoint(), during).contains(frame));
        QVERIFY(TestSupport::EventsOfTheMomentRun());
        QCOMPARE(host.window->size(), QSize(240, 120));
        QCOMPARE(host.window->maximumSize(), QSize(240, 120));
        QCOMPARE(host.window->minimumSize(), QSize(240, 120));
    }

    // The panel's title bar drags it within its host, never out of it.
    void aPanelIsDraggedByItsTitleWithinItsHost() {
        Host host;
        QVERIFY(host.active);
        Panel panel;
        QPoint before;
        QPoint moved;
        QPoint far;
        RunPanelWith(*panel.dialog, [&] {
            QWidget* frame = FrameOf(*panel.dialog);
            before = frame->pos();
            const QPoint title(20, 6);
            QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, title);
            QMouseEvent move(QEvent::MouseMove, QPointF(title + QPoint(-15, 25)),
                             frame->mapToGlobal(QPointF(title + QPoint(-15, 25))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &move);
            moved = frame->pos();
            QMouseEvent away(QEvent::MouseMove, QPointF(title + QPoint(2000, 2000)),
                             frame->mapToGlobal(QPointF(title + QPoint(2000, 2000))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &away);
            far = frame->pos() + QPoint(frame->width(), frame->height());
            QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier,
                                frame->mapFromGlobal(QCursor::pos()));
            panel.dialog->reject();
        });
        QCOMPARE(moved, before + QPoint(-15, 25));
        QCOMPARE(far, QPoint(host.window->width(), host.window->height()));
    }

    // A window of the desktop's own opened from a panel (the chart from a picker's set-up button)
    // leaves the panel as it is: closed, the keyboard comes back to the panel, still open.
    void aWindowOfItsOwnOpenedFromAPanelReturnsToIt() {
        Host host;
        QVERIFY(host.active);
        Panel panel;
        bool stayed = false;
        RunPanelWith(*panel.dialog, [&] {
            QDialog chart(host.window.get());
            chart.setWindowTitle(QStringLiteral("会计科目"));
            chart.resize(300, 200);
            QTimer::singleShot(0, [&] {
                if (TestSupport::WaitActive(&chart)) {
                    stayed = panel.dialog->isVisible();
                }
                chart.reject();
            });
            chart.exec();
            host.window->activateWindow();  // as the desktop gives it back
            QVERIFY(TestSupport::WaitActive(host.window.get()));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(stayed);
        QCOMPARE(panel.search->text(), QStringLiteral("4"));
    }

    // A dialog already running asked for again is refused at once and runs on as it was.
    void aDialogRunningIsRefusedWhenAskedForAgain() {
        Host host;
        QVERIFY(host.active);
        Panel panel;
        int again = -1;
        const int result = RunPanelWith(*panel.dialog, [&] {
            again = KeyWindow::Run(*panel.dialog);
            QVERIFY(KeyWindow::Running(panel.dialog.get()));
            QVERIFY(panel.dialog->isVisible());
            panel.dialog->accept();
        });
        QCOMPARE(again, int(QDialog::Rejected));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!KeyWindow::Running(panel.dialog.get()));
    }

    // A panel lies where its window asked to be on the screen (the calculator in the middle of
    // the screen), within its host; one that asked for no place lies over the middle of the host.
    void aPanelLiesWhereItAskedWithinItsHost_data() {
        QTest::addColumn<bool>("asked");
        QTest::newRow("a place asked for") << true;
        QTest::newRow("no place asked for") << false;
    }
    void aPanelLiesWhereItAskedWithinItsHost() {
        QFETCH(bool, asked);
        Host host;
        QVERIFY(host.active);
        Panel panel;
        const QPoint place = host.window->mapToGlobal(QPoint(30, 40));
        if (asked) {
            panel.dialog->move(place);  // as a window is placed on the screen
        }
        QRect frame;
        QPoint client;
        RunPanelWith(*panel.dialog, [&] {
            frame = FrameOf(*panel.dialog)->geometry();
            client = panel.dialog->mapToGlobal(QPoint(0, 0));
            panel.dialog->reject();
        });
        QVERIFY(QRect(QPoint(), host.window->size()).contains(frame));
        if (asked) {
            QCOMPARE(client, place);
        } else {
            QVERIFY(std::abs(frame.center().x() - host.window->width() / 2) <= 1);
            QVERIFY(std::abs(frame.center().y() - host.window->height() / 2) <= 1);
        }
        // Shown again, it asks for the same place.
        RunPanelWith(*panel.dialog, [&] {
            QCOMPARE(FrameOf(*panel.dialog)->geometry(), frame);
            panel.dialog->reject();
        });
    }

    // The host destroyed while its panel is shown: the panel's loop ends, Rejected, and the
    // dialog, which another owns, lives on as a window of its own again.
    void aPanelWhoseHostGoesEndsAndTheDialogLivesOn() {
        auto host = std::make_unique<Host>();
        QVERIFY(host->active);
        Panel panel;
        const int result = RunPanelWith(*panel.dialog, [&] { host.reset(); });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(panel.dialog->isWindow());
        QVERIFY(panel.dialog->isHidden());
        QCOMPARE(panel.search->text(), QString());
    }

    // With the keyboard in no window of the program (in a window of another kind here, as in
    // another program), the panel waits unanswered in the window that had it last; back there, the
    // keys reach the panel.
    void whileNoWindowHasTheKeyboardThePanelWaitsInTheLastOne() {
        Host host;
        QVERIFY(host.active);
        QWindow elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        elsewhere.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere, TestSupport::kHangMs));
        QVERIFY(QApplication::activeWindow() == nullptr);
        Panel panel;
        bool waiting = false;
        const int result = RunPanelWith(*panel.dialog, [&] {
            waiting = !panel.dialog->isWindow() && panel.dialog->window() == host.window.get() &&
                      QGuiApplication::focusWindow() == &elsewhere;
            host.window->activateWindow();
            QVERIFY(TestSupport::WaitActive(host.window.get()));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                      static_cast<QWidget*>(panel.search), TestSupport::kHangMs);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(waiting);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(panel.search->text(), QStringLiteral("8"));
    }

    // Where a box goes while no window of the program has the keyboard (the operator is in
    // another program): into the modal window in front, which the operator answers it in, even
    // when the keyboard was last in the window under it; never into a window no longer shown.
    // Where one has the keyboard, there, even beside a modal window in front.
    void aPanelGoesWhereTheOperatorCanAnswerIt_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("host");  // the title of the window it goes to; empty: its own
        QTest::newRow("a modal window shown while the keyboard was elsewhere")
            << QStringLiteral("modal") << QStringLiteral("凭证打印设置");
        QTest::newRow("the active window beside a modal window in front")
            << QStringLiteral("beside") << QStringLiteral("凭证打印预览");
        QTest::newRow("the window that had the keyboard last, hidden since")
            << QStringLiteral("hidden") << QString();
        // As the program starts: the login window gone, the main window shown and a box at once,
        // before the desktop gives the main window the keyboard.
        QTest::newRow("a window just shown, the one that had the keyboard hidden")
            << QStringLiteral("next") << QStringLiteral("Vantrel财务系统");
    }
    void aPanelGoesWhereTheOperatorCanAnswerIt() {
        QFETCH(QString, situation);
        QFETCH(QString, host);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        Host main(QStringLiteral("记账凭证"));
        QVERIFY(main.active);
        QWindow elsewhere;
        elsewhere.resize(100, 100);
        QWidget modal;
        modal.setWindowTitle(QStringLiteral("凭证打印设置"));
        modal.resize(300, 200);
        modal.setWindowModality(Qt::ApplicationModal);
        std::unique_ptr<Host> preview;
        if (situation == QStringLiteral("beside")) {
            // A modal window, and a window of its own opened from it that has the keyboard.
            modal.show();
            preview = std::make_unique<Host>(QStringLiteral("凭证打印预览"));
            QVERIFY(preview->active);
        } else {
            elsewhere.show();
            elsewhere.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere, TestSupport::kHangMs));
            if (situation == QStringLiteral("modal")) {
                // Shown while the operator is elsewhere: it never had the keyboard.
                modal.setAttribute(Qt::WA_ShowWithoutActivating);
                modal.show();
            } else {
                main.window->hide();
            }
        }
        QWidget next;
        if (situation == QStringLiteral("next")) {
            next.setWindowTitle(QStringLiteral("Vantrel财务系统"));
            next.resize(400, 300);
            next.setAttribute(Qt::WA_ShowWithoutActivating);
            next.show();
        }
        QString went = QStringLiteral("?");
        QTimer::singleShot(0, [&] {
            for (QWidget* window : KeyWindow::Windows()) {
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                    went = box->isWindow() ? QString() : box->window()->windowTitle();
                    box->reject();
                    return;
                }
            }
        });
        ShowInformation(QStringLiteral("没有这个代码！"));
        QCOMPARE(went, host);
    }

    // A panel of labels alone (the balance pop-up, "ESC 退出") takes the keys typed in its window
    // itself: Esc closes it, and the keyboard is back in the window's field.
    void aPanelOfLabelsAloneTakesItsKeys_data() {
        QTest::addColumn<bool>("disabled");  // a field it has, disabled
        QTest::newRow("labels alone") << false;
        QTest::newRow("its one field disabled") << true;
    }
    void aPanelOfLabelsAloneTakesItsKeys() {
        QFETCH(bool, disabled);
        Host host;
        QVERIFY(host.active);
        QDialog figures;
        figures.setWindowTitle(QStringLiteral("余额"));
        figures.resize(260, 120);
        new QLabel(QStringLiteral("本月余额：    1,250.00"), &figures);
        (new QLabel(QStringLiteral("ESC 退出"), &figures))->move(10, 80);
        if (disabled) {
            auto* field = new QLineEdit(&figures);
            field->move(10, 40);
            field->setEnabled(false);
        }
        const int result = RunPanelWith(figures, [&] {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&figures));
            PressIn(host.window.get(), Qt::Key_Escape);
            QVERIFY(!figures.isVisible());
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!KeyWindow::Running(&figures));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host.field));
        TypeIn(host.window.get(), QStringLiteral("12"));
        QCOMPARE(host.field->text(), QStringLiteral("12"));
    }

    // Whatever is done beside a picker whose search holds its last text selected (a click on the
    // window's field, the wheel over its year, its own code taking the keyboard, a click in
    // another window of the program), the search keeps its text and selection, and the keys
    // typed next replace it: "401" is searched, never "6401".
    void nothingBesideAPanelChangesWhatItHolds_data() {
        QTest::addColumn<QString>("act");
        QTest::newRow("a click on the window's field") << QStringLiteral("click");
        QTest::newRow("the wheel over the window's year") << QStringLiteral("wheel");
        QTest::newRow("the window's code taking the keyboard") << QStringLiteral("focus");
        QTest::newRow("a click in another window of the program") << QStringLiteral("other");
    }
    void nothingBesideAPanelChangesWhatItHolds() {
        QFETCH(QString, act);
        Host other(QStringLiteral("主窗口"));
        QVERIFY(other.active);
        Host host;
        QVERIFY(host.active);
        Panel panel;
        panel.search->setText(QStringLiteral("6"));
        panel.search->selectAll();
        QString searched;
        RunPanelWith(*panel.dialog, [&] {
            QCOMPARE(panel.search->selectedText(), QStringLiteral("6"));
            if (act == QStringLiteral("click")) {
                QTest::mouseClick(host.field, Qt::LeftButton);
            } else if (act == QStringLiteral("wheel")) {
                WheelOver(host.year);
            } else if (act == QStringLiteral("focus")) {
                host.field->setFocus();
            } else if (act == QStringLiteral("other")) {
                QTest::mouseClick(other.add, Qt::LeftButton);
                QTest::mouseClick(other.field, Qt::LeftButton);
            }
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
            QCOMPARE(panel.search->selectedText(), QStringLiteral("6"));
            TypeIn(host.window.get(), QStringLiteral("401"));
            searched = panel.search->text();
            PressIn(host.window.get(), Qt::Key_Return);
        });
        QCOMPARE(searched, QStringLiteral("401"));
        QCOMPARE(host.year->value(), 2024);
        QVERIFY(host.field->text().isEmpty());
        QCOMPARE(host.clicks + other.clicks, 0);
        QVERIFY(other.field->text().isEmpty());
    }

    // A window under a panel is closed by no one while the panel waits for its answer: not by a
    // second close of the desktop's while the window, closing, asks its question (which Qt would
    // take for done), nor by a compositor's, nor by the program's own code; the panel stays, and
    // the operator's answer decides.
    void aWindowUnderAPanelIsClosedByNoOne_data() {
        QTest::addColumn<QString>("close");
        QTest::newRow("the desktop's close again") << QStringLiteral("desktop");
        QTest::newRow("the program's own close") << QStringLiteral("widget");
        // A Wayland compositor's close comes to the program as its own QWindow::close().
        QTest::newRow("a compositor's close") << QStringLiteral("compositor");
    }
    void aWindowUnderAPanelIsClosedByNoOne() {
        QFETCH(QString, close);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        AsksBeforeClosing window;
        window.setWindowTitle(QStringLiteral("记账凭证"));
        window.resize(480, 320);
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window));
        // The question asked as the desktop closes the window; a second close while it waits.
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(KeyWindow::Front());
            if (box == nullptr || !TestSupport::WaitActive(box)) {
                QTest::qFail("no question", __FILE__, __LINE__);
                return;
            }
            if (close == QStringLiteral("desktop")) {
                DesktopClose(window);
            } else if (close == QStringLiteral("widget")) {
                window.close();
            } else {
                window.windowHandle()->close();
            }
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            stayed = window.isVisible() && window.windowHandle()->handle() != nullptr &&
                     box->isVisible() && KeyWindow::Front() == box;
            PressIn(&window, Qt::Key_Y);  // 是: the window stays open for 保存
        });
        QVERIFY(!DesktopClose(window));
        QVERIFY(stayed);
        QVERIFY(window.isVisible());
        QVERIFY(KeyWindow::Front() == &window);
    }

    // A box whose window the program's own code takes away meanwhile answers Cancel, which no
    // question takes for consent: nothing is given up, deleted or replaced for the operator.
    void aBoxTakenAwayUnansweredAnswersCancel_data() {
        QTest::addColumn<QString>("away");
        QTest::newRow("its window hidden") << QStringLiteral("hide");
        QTest::newRow("its window destroyed") << QStringLiteral("destroy");
    }
    void aBoxTakenAwayUnansweredAnswersCancel() {
        QFETCH(QString, away);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        auto host = std::make_unique<Host>();
        QVERIFY(host->active);
        QTimer::singleShot(0, [&] {
            if (KeyWindow::Front() == nullptr || !KeyWindow::Is(KeyWindow::Front())) {
                QTest::qFail("no question", __FILE__, __LINE__);
                return;
            }
            if (away == QStringLiteral("hide")) {
                host->window->hide();
            } else {
                host.reset();
            }
        });
        QCOMPARE(AskQuestion(QStringLiteral("你可能修改了数据,要保存吗?")), MsgAnswer::Cancel);
    }

    // Another window of the program takes no input while a panel waits for its answer, as a modal
    // window's would: neither a click nor a key nor the desktop's close.  A window opened from the
    // panel (the chart from a picker's set-up button) takes its own.
    void theProgramsOtherWindowsTakeNothingWhileAPanelIsShown() {
        Host other(QStringLiteral("凭证打印设置"));
        QVERIFY(other.active);
        Host host;
        QVERIFY(host.active);
        Panel panel;
        bool closed = true;
        int later = 0;
        RunPanelWith(*panel.dialog, [&] {
            QTest::mouseClick(other.save, Qt::LeftButton);
            QTest::keyClick(other.window->windowHandle(), Qt::Key_A, Qt::AltModifier);
            QTest::keyClick(other.field, Qt::Key_5);
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(other.window.get(), &close);
            closed = close.isAccepted();
            // Nor by a compositor's close, which comes as the program's own, nor by the
            // program's code.
            closed = other.window->windowHandle()->close() || closed;
            closed = other.window->close() || closed;
            closed = !other.window->isVisible() || closed;
            Host opened(QStringLiteral("会计科目"));  // opened from the panel
            QTest::mouseClick(opened.save, Qt::LeftButton);
            later = opened.clicks;
            host.window->activateWindow();
            QVERIFY(TestSupport::WaitActive(panel.dialog.get()));
            PressIn(host.window.get(), Qt::Key_Escape);
        });
        QVERIFY(!closed);
        QCOMPARE(other.clicks, 0);
        QVERIFY(other.field->text().isEmpty());
        QVERIFY(other.window->isVisible());
        QCOMPARE(later, 1);
    }

    // A box that comes while a list or a menu is up (a field's check, a timer) closes it first:
    // left up, it would keep the keyboard and the pointer (of the whole desktop, under X), and
    // every key would go to it, refused beside the box, so that nothing could answer the box.  The
    // box is answered by the keys typed in the window, and nothing is left popping up.
    void aBoxOverAnOpenListOrMenuClosesItFirst_data() {
        QTest::addColumn<QString>("popup");
        QTest::newRow("the window's list") << QStringLiteral("list");
        QTest::newRow("the field's own menu") << QStringLiteral("menu");
        QTest::newRow("a picker's own list") << QStringLiteral("panel");
    }
    void aBoxOverAnOpenListOrMenuClosesItFirst() {
        QFETCH(QString, popup);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        Host host;
        QVERIFY(host.active);
        auto* list = new QComboBox(host.window.get());
        list->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付")});
        list->setGeometry(140, 10, 100, 24);
        list->show();
        Panel panel;
        auto* panelList = new QComboBox(panel.dialog.get());
        panelList->addItems({QStringLiteral("人民币"), QStringLiteral("美元")});
        panelList->setGeometry(10, 36, 120, 24);
        // The list or menu popping up, then the box over it: answered by the window's Enter.
        bool yes = false;
        bool popupClosed = false;
        bool inFront = false;
        const auto boxOverPopup = [&](QWidget* window) {
            if (popup == QStringLiteral("menu")) {
                QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                  host.field->geometry().center());
            } else {
                (popup == QStringLiteral("list") ? list : panelList)->showPopup();
            }
            QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; },
                                    TestSupport::kHangMs));
            QTimer::singleShot(0, [&, window] {
                auto* box = qobject_cast<QMessageBox*>(KeyWindow::Front());
                popupClosed = QApplication::activePopupWidget() == nullptr;
                inFront = box != nullptr && KeyWindow::Is(box) && box->window() == window;
                PressIn(window, Qt::Key_Return);
                if (box != nullptr && KeyWindow::Running(box)) {
                    // Unanswered: ended here, so that the test fails rather than hangs.
                    while (QWidget* left = QApplication::activePopupWidget()) {
                        left->close();
                    }
                    box->reject();
                }
            });
            yes = AskYesNo(QStringLiteral("确实要删除这些凭证吗？"), MsgAnswer::Yes);
        };
        if (popup == QStringLiteral("panel")) {
            RunPanelWith(*panel.dialog, [&] {
                boxOverPopup(host.window.get());
                // The picker is in front again, and takes its keys.
                QCOMPARE(KeyWindow::Front(), static_cast<QWidget*>(panel.dialog.get()));
                PressIn(host.window.get(), Qt::Key_Escape);
            });
            QVERIFY(!panel.dialog->isVisible());
        } else {
            boxOverPopup(host.window.get());
        }
        QVERIFY(popupClosed);
        QVERIFY(inFront);
        QVERIFY(yes);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        // The window takes its keys again (offscreen, a list that popped up was made the active
        // window, and its window is made so again).
        host.window->activateWindow();
        QVERIFY(TestSupport::WaitActive(host.window.get()));
        QTest::keyClick(host.field, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(host.clicks, 1);
    }

    // A list or menu that the window's code pops up beside a panel shown (a timer, a late reply)
    // is closed at once, and the keys it takes meanwhile go to the panel.
    void aListPoppingUpBesideAPanelIsClosed() {
        Host host;
        QVERIFY(host.active);
        auto* list = new QComboBox(host.window.get());
        list->addItems({QStringLiteral("记"), QStringLiteral("收")});
        list->setGeometry(140, 10, 100, 24);
        list->show();
        Panel panel;
        bool closed = false;
        RunPanelWith(*panel.dialog, [&] {
            list->showPopup();
            QWidget* up = QApplication::activePopupWidget();
            if (up != nullptr) {
                // The window system's keys while it is up go to the list's window, and so to it.
                TypeIn(host.window.get(), QStringLiteral("7"));
            }
            closed = QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; },
                                     TestSupport::kHangMs);
            TypeIn(host.window.get(), QStringLiteral("8"));
            PressIn(host.window.get(), Qt::Key_Return);
        });
        QVERIFY(closed);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(panel.search->text(), QStringLiteral("78"));
    }

    // A panel none of whose widgets holds the keyboard (the field that had it deleted or hidden by
    // the panel's code) still takes the keys typed in its window: Tab goes round its own widgets,
    // Esc closes it.
    void aPanelWhoseFieldWentStillTakesItsKeys_data() {
        QTest::addColumn<QString>("gone");
        QTest::newRow("its field deleted") << QStringLiteral("deleted");
        QTest::newRow("its field hidden") << QStringLiteral("hidden");
    }
    void aPanelWhoseFieldWentStillTakesItsKeys() {
        QFETCH(QString, gone);
        Host host;
        QVERIFY(host.active);
        Panel panel;
        QWidget* tabbed = nullptr;
        const int result = RunPanelWith(*panel.dialog, [&] {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.search));
            if (gone == QStringLiteral("deleted")) {
                delete panel.search;
                panel.search = nullptr;
            } else {
                panel.search->hide();
            }
            // Nothing of the panel holds the keyboard now (Qt may have given it to the next
            // button: taken from it too).
            if (QWidget* focus = QApplication::focusWidget()) {
                focus->clearFocus();
            }
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            PressIn(host.window.get(), Qt::Key_Tab);
            tabbed = QApplication::focusWidget();
            PressIn(host.window.get(), Qt::Key_Escape);
        });
        QVERIFY(tabbed != nullptr && panel.dialog->isAncestorOf(tabbed));
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!KeyWindow::Running(panel.dialog.get()));
        QVERIFY(host.field->text().isEmpty());
        QCOMPARE(host.clicks, 0);
    }

    // A panel lies whole inside its window whatever the desktop does to the window's size: moved
    // back in when the window is made smaller, shrunk to fit where the window cannot hold it (a
    // tiling desktop); the window, meanwhile, is never made smaller than the panel by the desktop.
    void aPanelStaysWholeInsideItsWindow_data() {
        QTest::addColumn<QSize>("made");  // the size the desktop gives the window
        QTest::newRow("made smaller, with room for the panel") << QSize(300, 180);
        QTest::newRow("made smaller than the panel") << QSize(200, 100);
    }
    void aPanelStaysWholeInsideItsWindow() {
        QFETCH(QSize, made);
        Host host;
        QVERIFY(host.active);
        Panel panel;
        panel.dialog->setMinimumSize(120, 60);
        QRect frame;
        QSize least;
        QSize whole;
        RunPanelWith(*panel.dialog, [&] {
            QWidget* frameWidget = FrameOf(*panel.dialog);
            least = host.window->minimumSize();
            whole = frameWidget->size();
            // Dragged to the window's bottom-right corner.
            const QPoint title(20, 6);
            QTest::mousePress(frameWidget, Qt::LeftButton, Qt::NoModifier, title);
            QMouseEvent away(QEvent::MouseMove, QPointF(title + QPoint(2000, 2000)),
                             frameWidget->mapToGlobal(QPointF(title + QPoint(2000, 2000))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frameWidget, &away);
            QTest::mouseRelease(frameWidget, Qt::LeftButton, Qt::NoModifier, title);
            // The desktop's size, past the window's own limits.
            host.window->windowHandle()->resize(made);
            QVERIFY(
                QTest::qWaitFor([&] { return host.window->size() == made; }, TestSupport::kHangMs));
            frame = frameWidget->geometry();
            TypeIn(host.window.get(), QStringLiteral("9"));
            PressIn(host.window.get(), Qt::Key_Return);
        });
        QVERIFY2(least.width() >= whole.width() && least.height() >= whole.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        QVERIFY2(QRect(QPoint(), made).contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(frame.x())
                                                                       .arg(frame.y())
                                                                       .arg(frame.width())
                                                                       .arg(frame.height())));
        QCOMPARE(panel.search->text(), QStringLiteral("9"));
        QCOMPARE(host.window->minimumSize(), QSize(0, 0));
    }

    // A window grown to hold its panel lies whole on the screen: one at the screen's right edge
    // moves in as it grows, and none grows past the screen for a panel larger than it.
    void aWindowGrownForAPanelLiesWholeOnTheScreen_data() {
        QTest::addColumn<QSize>("panelSize");
        QTest::newRow("a panel the screen holds") << QSize(420, 300);
        QTest::newRow("a panel larger than the screen") << QSize(3000, 2500);
    }
    void aWindowGrownForAPanelLiesWholeOnTheScreen() {
        QFETCH(QSize, panelSize);
        Host host;
        QVERIFY(host.active);
        host.window->setFixedSize(240, 120);
        const QRect screen = host.window->screen()->availableGeometry();
        host.window->move(screen.right() + 1 - 240, screen.top() + 20);
        QVERIFY(QTest::qWaitFor([&] { return host.window->x() == screen.right() + 1 - 240; },
                                TestSupport::kHangMs));
        Panel panel;
        panel.dialog->resize(panelSize);
        QRect during;
        RunPanelWith(*panel.dialog, [&] {
            // Grown, and moved in: the window system's events of the moment.
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            during = host.window->frameGeometry();
            panel.dialog->reject();
        });
        QVERIFY2(during.width() > 240 && screen.contains(during),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(during.x())
                                .arg(during.y())
                                .arg(during.width())
                                .arg(during.height())));
    }

    // A panel's size grip would size its window: a panel has none, and the dialog has it back
    // afterwards.
    void aPanelHasNoSizeGrip() {
        Host host;
        QVERIFY(host.active);
        Panel panel;
        panel.dialog->setSizeGripEnabled(true);
        bool grip = true;
        RunPanelWith(*panel.dialog, [&] {
            grip = panel.dialog->isSizeGripEnabled();
            panel.dialog->reject();
        });
        QVERIFY(!grip);
        QVERIFY(panel.dialog->isSizeGripEnabled());
    }

    // With no window of the program in view (as it starts) the window is a dialog of the desktop's
    // own.
    void withNoWindowInViewItIsAWindowOfItsOwn() {
        Panel panel;
        bool own = false;
        QTimer::singleShot(0, [&] {
            own = panel.dialog->isWindow() && panel.dialog->isVisible() &&
                  !KeyWindow::Is(panel.dialog.get());
            panel.dialog->reject();
        });
        KeyWindow::Run(*panel.dialog);
        QVERIFY(own);
    }
};

TAVRIX_QTEST(KeyWindowTest)
#include "KeyWindowTest.moc"
