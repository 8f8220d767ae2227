// The rules every window keeps: a window larger than the screen's available area is fitted to
// it with its contents in a scroll area (placed as designed, or laid out by the window's own
// layout), a window that fits is only moved onto the area, and no window is shown with an empty
// title.

#include "core/base/WindowRules.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

const QMargins kFrame(4, 30, 4, 4);

// A window placed by its own pixel positions, 1180 x 790 as the definition editor: a field at
// its top, 保存 at its lower right, and a resize handler that would move 保存 by the size.
class DesignedWindow : public QDialog {
public:
    DesignedWindow() {
        resize(1180, 790);
        edtTop = new QLineEdit(this);
        edtTop->setObjectName(QStringLiteral("edtTop"));
        edtTop->setGeometry(10, 10, 200, 26);
        btnSave = new QPushButton(QStringLiteral("保存"), this);
        btnSave->setObjectName(QStringLiteral("btnSave"));
        btnSave->setGeometry(1060, 740, 100, 30);
        hiddenLabel = new QLabel(QStringLiteral("隐藏"), this);
        hiddenLabel->hide();
    }
    QLineEdit* edtTop = nullptr;
    QPushButton* btnSave = nullptr;
    QLabel* hiddenLabel = nullptr;
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        ++resizes;
        btnSave->move(width() - 120, height() - 50);
    }
};

// A dialog of a field and two auto-default buttons, 确定 and 取消, that counts their clicks and
// the Enter presses that reach its own key handling.
class EnterDialog : public QDialog {
public:
    EnterDialog() {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("确定"), this);
        cancel = new QPushButton(QStringLiteral("取消"), this);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, ok, cancel}) {
            layout->addWidget(w);
        }
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(cancel, &QPushButton::clicked, this, [this] { ++cancelClicks; });
        setWindowTitle(QStringLiteral("回车"));
    }
    QLineEdit* edit = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    int okClicks = 0, cancelClicks = 0, enters = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            ++enters;
        }
        QDialog::keyPressEvent(event);
    }
};

// The client rectangle of `window` on the screen, with `frame` around it.
QRect Framed(const QWidget& window, const QMargins& frame) {
    return QRect(window.pos(), window.size().grownBy(frame));
}

}  // namespace

class WindowRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 1180 x 790 on a 1366 x 768 screen: the window fits the area, is as wide as designed
    // plus a scroll bar, scrolls up and down only, keeps every part where it was designed and
    // brings 保存 into view when it takes the focus.
    void aWindowTallerThanTheAreaScrollsInsideIt() {
        DesignedWindow window;
        const QRect area(0, 0, 1366, 768);
        QVERIFY(FitWindowToArea(&window, area, kFrame));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        QVERIFY(area.contains(Framed(window, kFrame)));
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
        QVERIFY(scroll != nullptr);
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("btnSave")), window.btnSave);
        QCOMPARE(window.btnSave->geometry(), QRect(1060, 740, 100, 30));
        QCOMPARE(window.btnSave->parentWidget(), scroll->widget());
        QVERIFY(scroll->widget()->width() >= 1180 && scroll->widget()->height() >= 790);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(window.hiddenLabel->isHidden());
        QVERIFY(window.btnSave->isVisible());

        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        window.btnSave->setFocus();
        const QRect save(window.btnSave->mapTo(scroll->viewport(), QPoint(0, 0)),
                         window.btnSave->size());
        QVERIFY(scroll->viewport()->rect().contains(save));
        window.edtTop->setFocus();
        QCOMPARE(window.edtTop->mapTo(scroll->viewport(), QPoint(0, 0)).y(), 10);
        // The window's own resize handling no longer moves its parts.
        const int resizes = window.resizes;
        window.resize(window.width() - 20, window.height() - 20);
        QCoreApplication::processEvents();
        QCOMPARE(window.resizes, resizes);
        QCOMPARE(window.btnSave->geometry(), QRect(1060, 740, 100, 30));
    }

    // In a window fitted to a low screen, a click on a list's entry that takes the focus from a
    // field lands where it was pressed: the contents stay under the pointer from the press to the
    // release, and the list hears the click.  The keyboard's moves still bring what takes the
    // focus into view.
    void aClickTakingTheFocusLeavesTheContentsUnderThePointer() {
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit;
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("测试账套"), QStringLiteral("第二账套")});
        list->setMinimumHeight(500);
        auto* below = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(list, 1);
        layout->addWidget(below);
        window.setMinimumSize(980, 700);
        window.resize(980, 700);
        QVERIFY(FitWindowToArea(&window, QRect(0, 0, 1024, 400), kFrame));
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
        QVERIFY(scroll != nullptr);
        edit->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(edit),
                                  TestSupport::kHangMs);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        int clicks = 0;
        connect(list, &QListWidget::itemClicked, &window, [&clicks] { ++clicks; });
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QVERIFY(
            scroll->viewport()->rect().contains(list->viewport()->mapTo(scroll->viewport(), at)));
        const QPoint pointer = list->viewport()->mapToGlobal(at);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            list->viewport()->mapFromGlobal(pointer));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QCOMPARE(clicks, 1);
        QCOMPARE(list->currentRow(), 0);
        // Tab from the list brings the field below it into view.
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(below));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }

    // A window laid out by a box layout keeps that layout inside the scroll area, with the
    // window's least size as the contents' least size.
    void aLaidOutWindowKeepsItsLayoutInsideTheArea() {
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        auto* title = new QLabel(QStringLiteral("日记账"));
        title->setObjectName(QStringLiteral("lblTitle"));
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("body"));
        body->setMinimumSize(960, 600);
        layout->addWidget(title);
        layout->addWidget(body, 1);
        window.setMinimumSize(980, 700);
        window.resize(980, 700);
        const QRect area(0, 0, 1024, 600);
        QVERIFY(FitWindowToArea(&window, area, kFrame));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        QVERIFY(area.contains(Framed(window, kFrame)));
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
        QVERIFY(scroll != nullptr);
        QWidget* content = scroll->widget();
        QVERIFY(content->layout() != nullptr);
        QCOMPARE(content->layout()->indexOf(title), 0);
        QCOMPARE(content->layout()->indexOf(body), 1);
        QVERIFY(content->height() >= 700);
        QVERIFY(body->height() >= 600);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
    }

    // A window that fits keeps its contents and size and is only moved onto the area.
    void aWindowThatFitsIsOnlyMovedOntoTheArea() {
        QDialog window;
        window.resize(400, 300);
        window.move(-200, 900);
        const QRect area(0, 0, 1366, 768);
        QVERIFY(!FitWindowToArea(&window, area, kFrame));
        QCOMPARE(window.size(), QSize(400, 300));
        QVERIFY(area.contains(Framed(window, kFrame)));
        QVERIFY(window.findChild<QScrollArea*>() == nullptr);
    }

    // Installed, the rules act on every window as it is shown: an empty title becomes a blank
    // one (also when a window empties its title later), and a window larger than the screen is
    // fitted to it.
    void installedTheRulesActOnEveryWindowShown() {
        InstallWindowRules(*qApp);
        InstallWindowRules(*qApp);  // once only
        QCOMPARE(
            qApp->findChildren<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly)
                .size(),
            1);
        {
            QDialog untitled;
            untitled.show();
            QCOMPARE(untitled.windowTitle(), QStringLiteral(" "));
            untitled.setWindowTitle(QStringLiteral("科目选择"));
            untitled.setWindowTitle(QString());
            QCOMPARE(untitled.windowTitle(), QStringLiteral(" "));

            DesignedWindow large;
            const QSize screen = large.screen()->availableGeometry().size();
            large.resize(screen + QSize(200, 200));
            large.show();
            QVERIFY(large.findChild<QScrollArea*>(QStringLiteral("screenFitArea")) != nullptr);
            QVERIFY(large.width() <= screen.width() && large.height() <= screen.height());
        }
        delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly);
        QDialog after;
        after.show();
        QCOMPARE(after.windowTitle(), QString());  // the rules are gone with their object
    }

    // Enter in a field presses no button that Qt alone made the dialog's default, while the
    // dialog's own handling of the key, a focused button and a default the window named keep
    // theirs; the Enter of the number pad as the main one.
    void enterInAFieldPressesOnlyANamedDefault() {
        InstallWindowRules(*qApp);
        struct Case {
            const char* label;
            bool keypad;         // the number pad's Enter (Qt::KeypadModifier)
            bool namedDefault;   // 确定 made the default before the showing
            bool focusOnButton;  // Enter on 取消 itself
            int okClicks, cancelClicks;
        } cases[] = {
            {"field, no default named", false, false, false, 0, 0},
            {"field, 确定 named", false, true, false, 1, 0},
            {"focused button", false, false, true, 0, 1},
            {"number pad, field, no default named", true, false, false, 0, 0},
            {"number pad, field, 确定 named", true, true, false, 1, 0},
            {"number pad, focused button", true, false, true, 0, 1},
        };
        for (const Case& c : cases) {
            EnterDialog dialog;
            if (c.namedDefault) {
                dialog.ok->setDefault(true);
            }
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog, TestSupport::kHangMs));
            QWidget* target = c.focusOnButton ? static_cast<QWidget*>(dialog.cancel) : dialog.edit;
            target->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, TestSupport::kHangMs);
            // Twice: the first Enter leaves no default behind for the second.
            for (int i = 0; i < 2; ++i) {
                if (c.keypad) {
                    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
                } else {
                    QTest::keyClick(target, Qt::Key_Return);
                }
            }
            QVERIFY2(dialog.isVisible(), c.label);
            QVERIFY2(dialog.okClicks == 2 * c.okClicks, c.label);
            QVERIFY2(dialog.cancelClicks == 2 * c.cancelClicks, c.label);
            QVERIFY2(dialog.enters == (c.focusOnButton ? 0 : 2), c.label);
        }
        delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly);
        // Without the rules Qt's own default takes the Enter of the field, either Enter.
        for (const bool keypad : {false, true}) {
            EnterDialog plain;
            plain.show();
            QVERIFY(QTest::qWaitForWindowActive(&plain, TestSupport::kHangMs));
            plain.edit->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                      static_cast<QWidget*>(plain.edit), TestSupport::kHangMs);
            if (keypad) {
                QTest::keyClick(plain.edit, Qt::Key_Enter, Qt::KeypadModifier);
            } else {
                QTest::keyClick(plain.edit, Qt::Key_Return);
            }
            QCOMPARE(plain.okClicks + plain.cancelClicks, 1);
        }
    }

    // A field entered from the keyboard or by the program holds its whole text selected, so that
    // a key typed replaces it; a click places the caret, and a field getting the keyboard back
    // with its window keeps the caret where it was.
    void aFieldEnteredFromTheKeyboardOrByTheProgramHoldsItsTextSelected() {
        InstallWindowRules(*qApp);
        const auto rules = qScopeGuard([] {
            delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"),
                                             Qt::FindDirectChildrenOnly);
        });
        enum class Way { Tab, Backtab, Program, Shown, ShownAgain, Click, Reactivated, AfterMenu };
        const struct {
            const char* label;
            Way way;
            const char* after;  // the month after a 1 typed
        } cases[] = {
            {"Tab", Way::Tab, "1"},
            {"Shift+Tab", Way::Backtab, "1"},
            {"by the program", Way::Program, "1"},
            {"its window shown with it focused", Way::Shown, "1"},
            {"its window shown again (a dialog opened again)", Way::ShownAgain, "1"},
            {"a click behind the text", Way::Click, "121"},
            {"its window activated again", Way::Reactivated, "121"},
            {"a menu closed", Way::AfterMenu, "121"},
        };
        for (const auto& c : cases) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* year = new QLineEdit(QStringLiteral("2026"), &window);
            auto* month = new QLineEdit(QStringLiteral("12"), &window);
            auto* after = new QLineEdit(&window);
            layout->addWidget(year);
            layout->addWidget(month);
            layout->addWidget(after);
            if (c.way == Way::Shown) {
                month->setFocus();
            }
            window.show();
            window.activateWindow();
            QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
            QWidget* before = c.way == Way::Backtab ? after : c.way == Way::Shown ? month : year;
            before->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), before, TestSupport::kHangMs);
            switch (c.way) {
                case Way::Shown:
                    break;
                case Way::ShownAgain: {
                    QTest::mouseClick(month, Qt::LeftButton, {},
                                      QPoint(month->width() - 4, month->height() / 2));
                    window.hide();
                    QWidget other;
                    other.show();
                    other.activateWindow();
                    QVERIFY(TestSupport::WaitActive(&other, TestSupport::kHangMs));
                    window.show();
                    window.activateWindow();
                    QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
                    break;
                }
                case Way::Tab:
                    QTest::keyClick(year, Qt::Key_Tab);
                    break;
                case Way::Backtab:
                    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
                    break;
                case Way::Program:
                    month->setFocus();
                    break;
                case Way::Click:
                    QTest::mouseClick(month, Qt::LeftButton, {},
                                      QPoint(month->width() - 4, month->height() / 2));
                    break;
                case Way::AfterMenu: {
                    QTest::mouseClick(month, Qt::LeftButton, {},
                                      QPoint(month->width() - 4, month->height() / 2));
                    QMenu menu(&window);
                    menu.addAction(QStringLiteral("复制"));
                    menu.popup(month->mapToGlobal(QPoint(0, month->height())));
                    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == &menu,
                                             TestSupport::kHangMs);
                    menu.close();
                    break;
                }
                case Way::Reactivated: {
                    QTest::mouseClick(month, Qt::LeftButton, {},
                                      QPoint(month->width() - 4, month->height() / 2));
                    QWidget other;
                    other.show();
                    other.activateWindow();
                    QVERIFY(TestSupport::WaitActive(&other, TestSupport::kHangMs));
                    other.hide();
                    window.activateWindow();
                    QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
                    break;
                }
            }
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(month),
                                      TestSupport::kHangMs);
            QTest::keyClick(month, '1');
            QVERIFY2(
                month->text() == QLatin1String(c.after),
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.label), month->text())));
        }
    }
};

TAVRIX_QTEST(WindowRulesTest)
#include "WindowRulesTest.moc"
