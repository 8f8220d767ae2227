// A focused button takes Enter and shows its focus, whichever window it is in: the test main
// installs the filter as the program's start does.

#include "core/base/ButtonFocusUi.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// A window with a field and two buttons made as the windows make theirs (no auto default).
struct Window {
    explicit Window(bool dialog) {
        widget.reset(dialog ? new QDialog : new QWidget);
        widget->resize(300, 120);
        field = new QLineEdit(widget.get());
        field->setGeometry(10, 10, 120, 24);
        save = new QPushButton(QStringLiteral("保存"), widget.get());
        save->setGeometry(10, 50, 90, 30);
        save->setAutoDefault(false);
        cancel = new QPushButton(QStringLiteral("放弃"), widget.get());
        cancel->setGeometry(110, 50, 90, 30);
        cancel->setAutoDefault(false);
        widget->show();
        widget->activateWindow();
        active = TestSupport::WaitActive(widget.get(), TestSupport::kHangMs);
    }
    std::unique_ptr<QWidget> widget;
    bool active = false;  // whether it became the active window
    QLineEdit* field;
    QPushButton* save;
    QPushButton* cancel;
};

}  // namespace

class ButtonFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("clicks");
        const int none = Qt::NoModifier;
        QTest::newRow("Enter in a dialog") << true << int(Qt::Key_Return) << none << false << 1;
        QTest::newRow("keypad Enter")
            << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
        QTest::newRow("Enter outside a dialog")
            << false << int(Qt::Key_Return) << none << false << 1;
        QTest::newRow("Ctrl+Enter")
            << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0;
        QTest::newRow("Shift+Enter")
            << true << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 0;
        QTest::newRow("a held Enter repeating") << true << int(Qt::Key_Return) << none << true << 0;
        QTest::newRow("another key") << true << int(Qt::Key_A) << none << false << 0;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(bool, dialog);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(int, clicks);
        Window w(dialog);
        QVERIFY(w.active);
        QSignalSpy saved(w.save, &QPushButton::clicked);
        QSignalSpy cancelled(w.cancel, &QPushButton::clicked);
        w.save->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
        QApplication::sendEvent(w.save, &press);
        QCOMPARE(saved.count(), clicks);
        QCOMPARE(cancelled.count(), 0);
    }

    void enterGoesNowhereElse() {
        Window w(true);
        QVERIFY(w.active);
        QSignalSpy saved(w.save, &QPushButton::clicked);
        QSignalSpy cancelled(w.cancel, &QPushButton::clicked);
        // Enter in the field presses no button (the windows make none the default).
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_Return);
        // A button without the focus is not pressed by a key sent to it.
        QTest::keyClick(w.save, Qt::Key_Return);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(cancelled.count(), 0);
        // An auto-default button is pressed once, by Qt itself.
        w.cancel->setAutoDefault(true);
        w.cancel->setFocus();
        QTest::keyClick(w.cancel, Qt::Key_Return);
        QCOMPARE(cancelled.count(), 1);
    }

    void aButtonFocusedByTheWindowShowsItsFocus() {
        Window w(true);
        QVERIFY(w.active);
        w.field->setFocus();
        const QImage unfocused = w.save->grab().toImage();
        QVERIFY(!w.widget->testAttribute(Qt::WA_KeyboardFocusChange));
        // The window moves the focus, as after Enter in its last field.
        w.save->setFocus();
        QVERIFY(w.save->hasFocus());
        QVERIFY(w.widget->testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(w.save->grab().toImage() != unfocused);
        TestSupport::SaveScreenshot(w.widget.get(), QStringLiteral("button-focus"));
    }

    void aButtonClickedWithTheMouseDrawsNoFrame() {
        Window w(true);
        QVERIFY(w.active);
        w.field->setFocus();
        QTest::mouseClick(w.save, Qt::LeftButton);
        QVERIFY(w.save->hasFocus());
        QVERIFY(!w.widget->testAttribute(Qt::WA_KeyboardFocusChange));
    }

    void installingTwiceFiltersOnce() {
        ButtonFocus::Install(*qApp);
        ButtonFocus::Install(*qApp);
        QCOMPARE(qApp->findChildren<ButtonFocus*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        Window w(true);
        QVERIFY(w.active);
        QSignalSpy saved(w.save, &QPushButton::clicked);
        w.save->setFocus();
        QTest::keyClick(w.save, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
    }
};

TAVRIX_QTEST(ButtonFocusTest)
#include "ButtonFocusTest.moc"
