// A focused button takes Enter and shows its focus, whichever window it is in, and a button's
// access key clicks it at once: the test main installs the filter as the program's start does.

#include "core/base/ButtonFocusUi.h"
#include "core/base/HeldKeysUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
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

// A window of two fields and buttons with access keys, as voucher entry has them: 甲 holds the
// keyboard; 新增&A proposes 15 in 乙 and gives it the keyboard with the text selected; 保存&S
// keeps 甲's text; 打开&O opens a dialog with a field of its own; 锁定&K is a check box; 删除&D is
// disabled; 上&U and 下&U share their access key.
struct AccessKeys {
    AccessKeys() {
        window = std::make_unique<QWidget>();
        window->resize(420, 160);
        first = Field("甲", 10);
        second = Field("乙", 40);
        const char* texts[] = {"新增&A", "保存&S", "打开&O", "删除&D", "上&U", "下&U"};
        for (int i = 0; i < 6; ++i) {
            buttons[i] = new QPushButton(QString::fromUtf8(texts[i]), window.get());
            buttons[i]->setAutoDefault(false);
            buttons[i]->setGeometry(140 + 90 * (i % 3), 10 + 40 * (i / 3), 80, 30);
        }
        buttons[3]->setEnabled(false);
        check = new QCheckBox(QStringLiteral("锁定&K"), window.get());
        check->setGeometry(10, 100, 100, 30);
        QObject::connect(buttons[0], &QPushButton::clicked, [this] {
            second->setText(QStringLiteral("15"));
            second->setFocus();
            second->selectAll();
        });
        QObject::connect(buttons[1], &QPushButton::clicked, [this] { saved << first->text(); });
        QObject::connect(buttons[2], &QPushButton::clicked, [this] {
            QDialog dialog(window.get());
            dialog.resize(200, 80);
            auto* field = new QLineEdit(&dialog);
            field->setObjectName(QStringLiteral("丙"));
            opened =
                dialog.exec() == QDialog::Accepted ? field->text() : QStringLiteral("rejected");
        });
        window->show();
        window->activateWindow();
        active = TestSupport::WaitActive(window.get(), TestSupport::kHangMs);
        first->setFocus();
        active =
            active && QTest::qWaitFor([this] { return first->hasFocus(); }, TestSupport::kHangMs);
    }
    QLineEdit* Field(const char* name, int y) {
        auto* field = new QLineEdit(window.get());
        field->setObjectName(QString::fromUtf8(name));
        field->setGeometry(10, y, 120, 24);
        return field;
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QPushButton* buttons[6] = {};
    QCheckBox* check = nullptr;
    QStringList saved;  // 甲's text at each click of 保存
    QString opened;     // 丙's text when the dialog was accepted
    bool active = false;
};

// The keys a held-key test holds down.
enum class HeldKind {
    AccessKey,  // Alt+S, 保存&S's access key
    Enter,      // Enter on a focused button
    Space,      // Space on a focused button
    BoxLetter,  // N, 否(&N)'s letter in a message box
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

    // An access key clicks its button within the key's own handling: nothing else runs between
    // the key and the click.
    void anAccessKeyClicksAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");  // the one clicked, -1 none, 6 the check box
        QTest::addColumn<QString>("focus");
        QTest::newRow("Alt+A") << int(Qt::Key_A) << 0 << QStringLiteral("乙");
        QTest::newRow("Alt+S") << int(Qt::Key_S) << 1 << QStringLiteral("甲");
        QTest::newRow("a check box, which takes the focus as Qt gives it")
            << int(Qt::Key_K) << 6 << QString();
        QTest::newRow("a disabled button") << int(Qt::Key_D) << -1 << QStringLiteral("甲");
        QTest::newRow("a shortcut of the button that is not its access key")
            << int(Qt::Key_J) << -1 << QStringLiteral("甲");
        QTest::newRow("two buttons of one key: Qt moves the focus, clicks none")
            << int(Qt::Key_U) << -1 << QStringLiteral("上");
    }
    void anAccessKeyClicksAtOnce() {
        QFETCH(int, key);
        QFETCH(int, button);
        QFETCH(QString, focus);
        AccessKeys w;
        QVERIFY(w.active);
        w.buttons[4]->setObjectName(QStringLiteral("上"));
        w.check->setObjectName(QStringLiteral("锁定"));
        w.buttons[1]->grabShortcut(QKeySequence(Qt::AltModifier | Qt::Key_J));
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        for (QAbstractButton* b : w.buttons) {
            clicks.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        }
        clicks.push_back(std::make_unique<QSignalSpy>(w.check, &QAbstractButton::clicked));
        QTest::keyPress(w.first, static_cast<Qt::Key>(key), Qt::AltModifier);
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(clicks[static_cast<size_t>(i)]->count() == (i == button ? 1 : 0),
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 focus.isEmpty() ? QStringLiteral("锁定") : focus);
        QCOMPARE(w.check->isChecked(), button == 6);
        QTest::keyRelease(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::AltModifier);
        // Nothing more comes once the events run (Qt's own animated click would come now).
        QTest::qWait(0);
        for (int i = 0; i < 7; ++i) {
            QVERIFY(clicks[static_cast<size_t>(i)]->count() == (i == button ? 1 : 0));
        }
    }

    // A held access key clicks once, as Qt's animated click did (it began again at each repeat):
    // holding Alt+S saves one voucher, holding Alt+A proposes one new voucher.
    void aHeldAccessKeyClicksOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");
        QTest::newRow("Alt+A") << int(Qt::Key_A) << 0;
        QTest::newRow("Alt+S") << int(Qt::Key_S) << 1;
    }
    void aHeldAccessKeyClicksOnce() {
        QFETCH(int, key);
        QFETCH(int, button);
        AccessKeys w;
        QVERIFY(w.active);
        QSignalSpy clicks(w.buttons[button], &QAbstractButton::clicked);
        const QString text = QString(QChar(key)).toLower();
        // The key's first press, then the window system's repeats while it is held.
        for (const bool repeat : {false, true, true, true}) {
            QTest::simulateEvent(QApplication::focusWidget(), true, key, Qt::AltModifier, text,
                                 repeat);
        }
        QTest::simulateEvent(QApplication::focusWidget(), false, key, Qt::AltModifier, text, false);
        QTest::qWait(0);
        QCOMPARE(clicks.count(), 1);
        // The next press of the key clicks again.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::AltModifier);
        QCOMPARE(clicks.count(), 2);
    }

    // A held key clicks once however the window system marks its repeats (X's release and press
    // pairs, which Qt marks only now and then), and a quick hand's two presses click twice: a
    // button's access key, Enter and Space on a focused button, a message box's letter.  The
    // keys come with their times to the window, all queued at once, as X's reach the program.
    void aHeldKeyClicksOnceHoweverItsRepeatsAreMarked_data() {
        QTest::addColumn<int>("kind");     // HeldKind
        QTest::addColumn<int>("pattern");  // a TestSupport::Repeat, or -n: pressed twice n ms apart
        QTest::addColumn<int>("clicks");
        const std::pair<HeldKind, const char*> kinds[] = {{HeldKind::AccessKey, "Alt+S"},
                                                          {HeldKind::Enter, "Enter on a button"},
                                                          {HeldKind::Space, "Space on a button"},
                                                          {HeldKind::BoxLetter, "a box's N"}};
        const std::pair<TestSupport::Repeat, const char*> patterns[] = {
            {TestSupport::Repeat::Marked, "held, every repeat marked"},
            {TestSupport::Repeat::Unmarked, "held, no repeat marked"},
            {TestSupport::Repeat::MillisecondApart, "held, a millisecond apart, unmarked"},
            {TestSupport::Repeat::Mixed, "held, some repeats marked"}};
        for (const auto& [kind, name] : kinds) {
            for (const auto& [pattern, how] : patterns) {
                QTest::addRow("%s, %s", name, how) << int(kind) << int(pattern) << 1;
            }
            // Once answered, a box takes no second press.
            if (kind != HeldKind::BoxLetter) {
                QTest::addRow("%s, pressed twice by a quick hand, 30 ms apart", name)
                    << int(kind) << -30 << 2;
                QTest::addRow("%s, typed twice by xdotool, 6 ms apart", name)
                    << int(kind) << -6 << 2;
                // A repeat's press comes at most 2 ms after its release: 3 ms after it is a new
                // press, 1 ms after it a repeat.
                QTest::addRow("%s, pressed again 3 ms after its release", name)
                    << int(kind) << -3 << 2;
                QTest::addRow("%s, pressed again 1 ms after its release", name)
                    << int(kind) << -1 << 1;
            }
        }
    }
    void aHeldKeyClicksOnceHoweverItsRepeatsAreMarked() {
        QFETCH(int, kind);
        QFETCH(int, pattern);
        QFETCH(int, clicks);
        const QList<TestSupport::TimedKey> keys =
            pattern < 0 ? TestSupport::PressedTwice(static_cast<ulong>(-pattern))
                        : TestSupport::HeldDown(static_cast<TestSupport::Repeat>(pattern));
        switch (static_cast<HeldKind>(kind)) {
            case HeldKind::AccessKey: {
                AccessKeys w;
                QVERIFY(w.active);
                QSignalSpy clicked(w.buttons[1], &QAbstractButton::clicked);
                QVERIFY(TestSupport::SendTimed(w.window->windowHandle(), Qt::Key_S,
                                               QStringLiteral("s"), Qt::AltModifier, keys));
                QCOMPARE(clicked.count(), clicks);
                QCOMPARE(w.saved.size(), clicks);
                break;
            }
            case HeldKind::Enter:
            case HeldKind::Space: {
                Window w(true);
                QVERIFY(w.active);
                QSignalSpy saved(w.save, &QPushButton::clicked);
                w.save->setFocus();
                const bool enter = static_cast<HeldKind>(kind) == HeldKind::Enter;
                QVERIFY(TestSupport::SendTimed(
                    w.widget->windowHandle(), enter ? Qt::Key_Return : Qt::Key_Space,
                    enter ? QStringLiteral("\r") : QStringLiteral(" "), Qt::NoModifier, keys));
                QCOMPARE(saved.count(), clicks);
                break;
            }
            case HeldKind::BoxLetter: {
                QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                                QStringLiteral("要保存吗?"), QMessageBox::NoButton);
                box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
                QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
                box.setEscapeButton(no);
                QSignalSpy answered(no, &QPushButton::clicked);
                bool sent = false;
                QMetaObject::invokeMethod(
                    &box,
                    [&] {
                        sent = TestSupport::WaitActive(&box, TestSupport::kHangMs) &&
                               TestSupport::SendTimed(box.windowHandle(), Qt::Key_N,
                                                      QStringLiteral("n"), Qt::NoModifier, keys);
                        if (box.isVisible()) {
                            box.reject();
                        }
                    },
                    Qt::QueuedConnection);
                // The keys queued behind the one that answers the box reach it still, as X's
                // sent before the box closed do.
                box.exec();
                QVERIFY(sent);
                QCOMPARE(answered.count(), clicks);
                break;
            }
        }
    }

    // The keys typed right after an access key, already queued behind it, go where its click
    // leaves the keyboard, as a slow hand's do: the digits replace the text proposed in 乙, the
    // digit after 保存 never joins the text saved.
    void keysTypedRightAfterAnAccessKeyGoWhereItsClickLeavesTheKeyboard_data() {
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("first");  // 甲's text afterwards
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("新增, at once") << 'A' << "16" << true << "12"
                                       << "16" << QStringList();
        QTest::newRow("新增, after the click") << 'A' << "16" << false << "12"
                                               << "16" << QStringList();
        QTest::newRow("保存, at once") << 'S' << "9" << true << "129"
                                       << "" << QStringList{QStringLiteral("12")};
        QTest::newRow("保存, after the click") << 'S' << "9" << false << "129"
                                               << "" << QStringList{QStringLiteral("12")};
    }
    void keysTypedRightAfterAnAccessKeyGoWhereItsClickLeavesTheKeyboard() {
        QFETCH(char, letter);
        QFETCH(QString, typed);
        QFETCH(bool, atOnce);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, saved);
        AccessKeys w;
        QVERIFY(w.active);
        QTest::keyClicks(w.first, QStringLiteral("12"));
        QSignalSpy clicks(w.buttons[letter == 'A' ? 0 : 1], &QAbstractButton::clicked);
        if (atOnce) {
            QVERIFY(TestSupport::TypeAtOnce(TestSupport::AccessKey(letter) +
                                            TestSupport::Chars(typed)));
        } else {
            QVERIFY(TestSupport::TypeAtOnce(TestSupport::AccessKey(letter)));
            QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, TestSupport::kHangMs);
            QVERIFY(TestSupport::TypeAtOnce(TestSupport::Chars(typed)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, TestSupport::kHangMs);
        QCOMPARE(w.first->text(), first);
        QCOMPARE(w.second->text(), second);
        QCOMPARE(w.saved, saved);
    }

    // An access key whose click opens a dialog opens it: the dialog runs and takes the keys typed
    // in it, and the window has the keyboard back once it closes.
    void anAccessKeyOpensADialog() {
        AccessKeys w;
        QVERIFY(w.active);
        UiTest::WhenModal<QDialog>([](QDialog* dialog) {
            if (TestSupport::WaitActive(dialog, TestSupport::kHangMs)) {
                QTest::keyClicks(dialog->focusWidget(), QStringLiteral("7"));
                dialog->accept();
            }
        });
        QSignalSpy clicks(w.buttons[2], &QAbstractButton::clicked);
        QVERIFY(TestSupport::TypeAtOnce(TestSupport::AccessKey('O')));
        QTRY_COMPARE_WITH_TIMEOUT(w.opened, QStringLiteral("7"), TestSupport::kHangMs);
        QCOMPARE(clicks.count(), 1);
        w.window->activateWindow();
        QVERIFY(TestSupport::WaitActive(w.window.get(), TestSupport::kHangMs));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.first));
        QVERIFY(w.first->text().isEmpty());
    }

    // A message box's letters (是(&Y), 否(&N)) answer it at once, typed alone or with Alt; another
    // letter answers nothing.
    void aMessageBoxLetterAnswersAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("answer");  // "none": the box stays
        QTest::newRow("Y") << int(Qt::Key_Y) << int(Qt::NoModifier) << QStringLiteral("是(&Y)");
        QTest::newRow("N") << int(Qt::Key_N) << int(Qt::NoModifier) << QStringLiteral("否(&N)");
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier)
                               << QStringLiteral("否(&N)");
        QTest::newRow("another letter")
            << int(Qt::Key_X) << int(Qt::NoModifier) << QStringLiteral("none");
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier)
                                << QStringLiteral("none");
    }
    void aMessageBoxLetterAnswersAtOnce() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, answer);
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("要保存吗?"),
                        QMessageBox::NoButton);
        box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        QString answered = QStringLiteral("none");
        bool atOnce = false;
        QMetaObject::invokeMethod(
            &box,
            [&] {
                if (!TestSupport::WaitActive(&box, TestSupport::kHangMs)) {
                    box.reject();
                    return;
                }
                QTest::keyPress(box.focusWidget(), static_cast<Qt::Key>(key),
                                Qt::KeyboardModifiers(modifiers));
                // Answered within the key's handling, or not at all (Qt's own animated click
                // would come later).
                atOnce = !box.isVisible();
                if (box.isVisible()) {
                    box.reject();
                }
            },
            Qt::QueuedConnection);
        box.exec();
        if (QAbstractButton* clicked = box.clickedButton()) {
            answered = atOnce ? clicked->text() : QStringLiteral("late");
        }
        QCOMPARE(answered, answer);
        QCOMPARE(atOnce, answer != QStringLiteral("none"));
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
