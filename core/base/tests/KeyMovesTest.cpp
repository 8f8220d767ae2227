// Fields that move on at a key's release and the keys a fast hand types before that release, in a
// window of three fields: 甲 moves to 乙 on Enter, 乙 to 丙 on Enter or Down and back to 甲 on
// Up; 丙 moves nowhere.  Every key goes to the widget that has the keyboard at its moment.

#include "core/base/KeyMovesUi.h"

#include <functional>
#include <memory>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageService.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

struct Fields {
    // `modal`: the window blocks the others, as a command's window does.
    explicit Fields(bool modal = false) {
        window = std::make_unique<QWidget>();
        window->resize(300, 160);
        if (modal) {
            window->setWindowModality(Qt::ApplicationModal);
        }
        const char* names[] = {"甲", "乙", "丙"};
        for (int i = 0; i < 3; ++i) {
            edits[i] = new QLineEdit(window.get());
            edits[i]->setObjectName(QString::fromUtf8(names[i]));
            edits[i]->setGeometry(10, 10 + 30 * i, 120, 24);
        }
        button = new QPushButton(QStringLiteral("确定"), window.get());
        button->setGeometry(10, 110, 90, 30);
        QLineEdit* b = edits[1];
        QLineEdit* c = edits[2];
        QLineEdit* a = edits[0];
        KeyMoves::OnRelease(a, KeyMoves::Keys::Enter, [b](int) { b->setFocus(); });
        KeyMoves::OnRelease(b, KeyMoves::Keys::EnterUpDown,
                            [a, c](int key) { (key == Qt::Key_Up ? a : c)->setFocus(); });
        KeyMoves::OnRelease(c, KeyMoves::Keys::EnterUpDown, [](int) {});
        window->show();
        window->activateWindow();
        active = TestSupport::WaitActive(window.get(), TestSupport::kHangMs);
    }
    QLineEdit* Named(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    // Gives `edit` the keyboard; false when it never takes it.
    [[nodiscard]] static bool Focus(QWidget* edit) {
        edit->setFocus();
        return QTest::qWaitFor([edit] { return QApplication::focusWidget() == edit; },
                               TestSupport::kHangMs);
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* edits[3] = {};
    QPushButton* button = nullptr;
    bool active = false;
};

// The dialog a key opens in the tests of windows opening and closing: a search field that closes
// it at Enter's press (as a picker's does) and a button 查(&J) that marks the field.  Run opens
// it and waits in its loop; the window's field 乙 then takes what the field held and the
// keyboard, as an opener moves on.
struct SearchDialog {
    // `owner` null: a window of its own, as the pickers are.
    static void Run(QWidget* owner, QLineEdit* to, QString* searched) {
        QDialog dialog(owner);
        dialog.setObjectName(QStringLiteral("查找"));
        dialog.resize(200, 80);
        auto* search = new QLineEdit(&dialog);
        search->setObjectName(QStringLiteral("search"));
        auto* mark = new QPushButton(QStringLiteral("查(&J)"), &dialog);
        mark->setAutoDefault(false);
        mark->move(0, 40);
        QObject::connect(mark, &QPushButton::clicked, search,
                         [search] { search->setText(search->text() + u'*'); });
        QObject::connect(search, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
        search->setFocus();
        dialog.exec();
        *searched = search->text();
        to->setText(search->text());
        to->setFocus();
    }
};

// Opens the dialog at the press of F5 in a field (as the voucher grid opens its pickers).
class OpensAtF5 : public QObject {
public:
    OpensAtF5(QWidget* field, std::function<void()> open) : open_(std::move(open)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            open_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> open_;
};

QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

}  // namespace

class KeyMovesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "100", the moving key pressed, "5" pressed (and, where `releasedFirst`, released), the
    // moving key released, "5" released: the field left keeps its text, the keys are in the
    // field moved to, as a slow hand has it.
    void keysBeforeTheReleaseGoWhereTheFieldMoves_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("releasedFirst");
        QTest::addColumn<QString>("left");  // the text of the field left
        QTest::addColumn<QString>("to");    // the field with the keyboard afterwards
        QTest::addColumn<QString>("toText");
        const int enter = Qt::Key_Return;
        const QString a = QStringLiteral("甲");
        const QString b = QStringLiteral("乙");
        const QString c = QStringLiteral("丙");
        QTest::newRow("Enter") << a << enter << "5" << false << "100" << b << "5";
        QTest::newRow("keypad Enter")
            << a << int(Qt::Key_Enter) << "5" << false << "100" << b << "5";
        QTest::newRow("two keys") << a << enter << "56" << false << "100" << b << "56";
        QTest::newRow("a key pressed and released before the release")
            << a << enter << "5" << true << "100" << b << "5";
        QTest::newRow("Down") << b << int(Qt::Key_Down) << "5" << false << "100" << c << "5";
        QTest::newRow("Up") << b << int(Qt::Key_Up) << "5" << false << "100" << a << "5";
        QTest::newRow("Up where only Enter moves: no move, no key held")
            << a << int(Qt::Key_Up) << "5" << false << "1005" << a << "1005";
        QTest::newRow("Enter where nothing follows")
            << c << enter << "5" << false << "1005" << c << "1005";
    }
    void keysBeforeTheReleaseGoWhereTheFieldMoves() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, keys);
        QFETCH(bool, releasedFirst);
        QFETCH(QString, left);
        QFETCH(QString, to);
        QFETCH(QString, toText);
        Fields w;
        QVERIFY(w.active);
        QLineEdit* field = w.Named(from);
        QVERIFY(Fields::Focus(field));
        QTest::keyClicks(field, QStringLiteral("100"));
        const auto moveKey = [key](QTest::KeyAction action) {
            const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? "\r" : QString();
            return TestSupport::KeyToFocus(
                action, static_cast<Qt::Key>(key), text,
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        };
        QVERIFY(moveKey(QTest::Press));
        for (const QChar ch : keys) {
            QVERIFY(TestSupport::CharToFocus(QTest::Press, ch));
            if (releasedFirst) {
                QVERIFY(TestSupport::CharToFocus(QTest::Release, ch));
            }
        }
        QVERIFY(moveKey(QTest::Release));
        if (!releasedFirst) {
            for (const QChar ch : keys) {
                QVERIFY(TestSupport::CharToFocus(QTest::Release, ch));
            }
        }
        QCOMPARE(field->text(), left);
        QCOMPARE(FocusName(), to);
        QCOMPARE(w.Named(to)->text(), toText);
    }

    // Shift, Alt or Ctrl pressed and released between an Enter's press and its release leave the
    // Enter's move alone; a key typed with Shift meanwhile is held as any other.
    void modifierKeysBetweenAnEnterAndItsReleaseLeaveTheMove_data() {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("Ctrl") << int(Qt::Key_Control);
    }
    void modifierKeysBetweenAnEnterAndItsReleaseLeaveTheMove() {
        QFETCH(int, modifier);
        Fields w;
        QVERIFY(w.active);
        QVERIFY(Fields::Focus(w.edits[0]));
        QTest::keyClicks(w.edits[0], QStringLiteral("100"));
        QVERIFY(TestSupport::KeyToFocus(QTest::Press, Qt::Key_Return, QStringLiteral("\r")));
        QVERIFY(TestSupport::KeyToFocus(QTest::Press, static_cast<Qt::Key>(modifier)));
        QVERIFY(TestSupport::KeyToFocus(QTest::Release, static_cast<Qt::Key>(modifier)));
        QVERIFY(TestSupport::KeyToFocus(QTest::Press, Qt::Key_Shift));
        QVERIFY(TestSupport::KeyToFocus(QTest::Press, Qt::Key_X, QStringLiteral("X"),
                                        Qt::ShiftModifier));
        QVERIFY(TestSupport::KeyToFocus(QTest::Release, Qt::Key_Return, QStringLiteral("\r"),
                                        Qt::ShiftModifier));
        QVERIFY(TestSupport::KeyToFocus(QTest::Release, Qt::Key_X, QStringLiteral("X"),
                                        Qt::ShiftModifier));
        QVERIFY(TestSupport::KeyToFocus(QTest::Release, Qt::Key_Shift));
        QCOMPARE(w.edits[0]->text(), QStringLiteral("100"));
        QCOMPARE(QApplication::focusWidget(), w.edits[1]);
        QCOMPARE(w.edits[1]->text(), QStringLiteral("X"));
    }

    // Only the release of a press the field saw moves it: not the release of an Enter pressed
    // elsewhere (the Enter that closed a box, pressed on a button), nor of one forgotten since
    // (a picker or a box the window opened took the keyboard), whose held keys are dropped.
    void onlyTheReleaseOfAPressSeenThereMoves() {
        Fields w;
        QVERIFY(w.active);
        QVERIFY(Fields::Focus(w.button));
        QTest::keyPress(w.button, Qt::Key_Return);
        QVERIFY(Fields::Focus(w.edits[0]));
        QTest::keyRelease(w.edits[0], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edits[0]);
        QTest::keyClick(w.edits[0], '1');
        QCOMPARE(w.edits[0]->text(), QStringLiteral("1"));

        QTest::keyPress(w.edits[0], Qt::Key_Return);
        QTest::keyPress(w.edits[0], '5');
        KeyMoves::Forget();
        QTest::keyRelease(w.edits[0], Qt::Key_Return);
        QTest::keyRelease(w.edits[0], '5');
        QCOMPARE(QApplication::focusWidget(), w.edits[0]);
        QCOMPARE(w.edits[0]->text(), QStringLiteral("1"));
        QTest::keyClick(w.edits[0], '2');
        QCOMPARE(w.edits[0]->text(), QStringLiteral("12"));
        QVERIFY(w.edits[1]->text().isEmpty());
    }

    // A box the move opens takes the keyboard: the keys typed before the release went to no
    // field, as a slow hand's would have gone to the box, also where the window comes back to
    // the front and puts the keyboard in the next field before the move ends.
    void aBoxTheMoveOpensDropsTheKeysTypedBeforeIt() {
        Fields w;
        QVERIFY(w.active);
        QWidget* window = w.window.get();
        QLineEdit* b = w.edits[1];
        QLineEdit* a = w.edits[0];
        KeyMoves::OnRelease(a, KeyMoves::Keys::Enter, [window, b](int) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("年太短,请检查!"), QMessageBox::Ok, window);
            box.exec();
            window->activateWindow();
            if (TestSupport::WaitActive(window, TestSupport::kHangMs)) {
                b->setFocus();
            }
        });
        TestSupport::BoxAnswerer answerer;
        QVERIFY(Fields::Focus(a));
        QVERIFY(TestSupport::TypeAndEnter(QStringLiteral("202"), QStringLiteral("5")));
        QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("年太短,请检查!")});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b));
        QCOMPARE(a->text(), QStringLiteral("202"));
        QCOMPARE(b->text(), QString());
    }

    // A picker that 甲's Enter opens, whose list confirms at the release of its own Enter and
    // closes, and the opener then moving on to 乙: the keys pressed in the list before that
    // release, and those typed after it while the picker's end and the opener's move are under
    // way, go to 乙 once the window has the keyboard back, as a slow hand's keys typed after
    // the picker would.  A box or a window the opener shows afterwards takes the keyboard: they
    // go nowhere.
    void keysBeforeTheReleaseThatClosesAPickerGoWhereTheOpenerMoves_data() {
        QTest::addColumn<bool>("rolled");         // 5 pressed before the list's Enter is released
        QTest::addColumn<QString>("after");       // keys typed after that release, before the end
        QTest::addColumn<bool>("afterToOpener");  // those go to 甲 rather than to the list
        QTest::addColumn<QString>("then");        // what the opener shows after the picker
        QTest::addColumn<QString>("second");      // 乙's text once the window has the keyboard
        QTest::newRow("rolled over") << true << "" << false << ""
                                     << "5";
        QTest::newRow("and a key after the release") << true << "6" << false << ""
                                                     << "56";
        QTest::newRow("and a key to the opener before it has moved on") << true << "6" << true << ""
                                                                        << "56";
        QTest::newRow("a box after the picker") << true << "6" << false << "box"
                                                << "";
        QTest::newRow("a window after the picker") << true << "6" << false << "window"
                                                   << "";
        QTest::newRow("a slow hand") << false << "" << false << ""
                                     << "5";
    }
    void keysBeforeTheReleaseThatClosesAPickerGoWhereTheOpenerMoves() {
        QFETCH(bool, rolled);
        QFETCH(QString, after);
        QFETCH(bool, afterToOpener);
        QFETCH(QString, then);
        QFETCH(QString, second);
        Fields w;
        QVERIFY(w.active);
        QWidget* window = w.window.get();
        QLineEdit* a = w.edits[0];
        QLineEdit* b = w.edits[1];
        QString listText = QStringLiteral("unseen");
        bool driven = false;
        TestSupport::BoxAnswerer answerer;
        QWidget other;
        other.resize(100, 60);
        KeyMoves::OnRelease(a, KeyMoves::Keys::Enter, [&](int) {
            KeyMoves::Forget();  // as the openers of pickers do
            QDialog picker(window);
            picker.resize(200, 80);
            auto* list = new QLineEdit(&picker);
            KeyMoves::OnRelease(list, KeyMoves::Keys::Enter, [&picker](int) { picker.accept(); });
            QMetaObject::invokeMethod(
                &picker,
                [&] {
                    if (!TestSupport::WaitActive(&picker, TestSupport::kHangMs)) {
                        picker.reject();
                        return;
                    }
                    driven = true;
                    TestSupport::EnterInto(list, rolled ? QStringLiteral("5") : QString());
                    for (const QChar ch : after) {
                        QTest::keyClick(afterToOpener ? static_cast<QWidget*>(a) : list,
                                        ch.toLatin1());
                    }
                    listText = list->text();
                    if (picker.isVisible()) {
                        picker.reject();
                    }
                },
                Qt::QueuedConnection);
            picker.exec();
            if (then == QStringLiteral("box")) {
                QMessageBox message(QMessageBox::Warning, QStringLiteral("提示"),
                                    QStringLiteral("请检查!"), QMessageBox::Ok, window);
                message.exec();
            } else if (then == QStringLiteral("window")) {
                other.show();
            }
            b->setFocus();
        });
        QVERIFY(Fields::Focus(a));
        QTest::keyClicks(a, QStringLiteral("100"));
        QVERIFY(TestSupport::TypeAndEnter(QString(), QString()));
        QVERIFY(driven);
        QCOMPARE(listText, QString());
        // The window gets the keyboard back, as a window manager gives it.
        window->activateWindow();
        QVERIFY(TestSupport::WaitActive(window, TestSupport::kHangMs));
        if (!rolled) {
            QVERIFY(TestSupport::TypeAndEnter(QStringLiteral("5"), QString()));
            QCOMPARE(b->text(), QStringLiteral("5"));  // the Enter moves 乙 to 丙
            QCOMPARE(a->text(), QStringLiteral("100"));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(b),
                                  TestSupport::kHangMs);
        QCoreApplication::sendPostedEvents();  // whatever waited for the keyboard has come
        QCOMPARE(b->text(), second);
        QCOMPARE(a->text(), QStringLiteral("100"));
        QCOMPARE(answerer.Texts().size(), then == QStringLiteral("box") ? 1 : 0);
        // Whatever waited has gone: a key typed now goes straight to 乙.
        QTest::keyClick(b, '7');
        QCOMPARE(b->text(), second + u'7');
    }

    // The press of a moving key goes to the widget that has the keyboard in the field and no
    // further: not to the dialog's default button, nor to a scroll area around the field (Down
    // would scroll it), nor from a cell's editor to its grid; a field that does not move on
    // leaves the keys to the dialog and the scroll area.  Any other key goes on to the parents,
    // also from a field that moves on: Escape to the dialog, which closes; Page Down to the
    // scroll area, which scrolls; F5 from a cell's editor to its grid.
    void aMovingKeysPressGoesNoFurtherThanTheWidgetWithTheKeyboard_data() {
        QTest::addColumn<QString>("field");  // 字段, 普通, 单元格
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("defaultClicks");
        QTest::addColumn<int>("gridPresses");  // presses reaching the grid around the editor
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<bool>("closes");  // the dialog closes at the key's press
        QTest::addColumn<int>("moved");    // moves of the fields
        const int enter = Qt::Key_Return;
        QTest::newRow("Enter in a field") << "字段" << enter << 0 << 0 << false << false << 1;
        QTest::newRow("Down in a field")
            << "字段" << int(Qt::Key_Down) << 0 << 0 << false << false << 1;
        QTest::newRow("Enter in a cell's editor")
            << "单元格" << enter << 0 << 0 << false << false << 1;
        QTest::newRow("Enter in a field that does not move on")
            << "普通" << enter << 1 << 0 << false << false << 0;
        QTest::newRow("Down in a field that does not move on")
            << "普通" << int(Qt::Key_Down) << 0 << 0 << true << false << 0;
        QTest::newRow("Escape in a field")
            << "字段" << int(Qt::Key_Escape) << 0 << 0 << false << true << 0;
        QTest::newRow("Page Down in a field")
            << "字段" << int(Qt::Key_PageDown) << 0 << 0 << true << false << 0;
        QTest::newRow("F5 in a cell's editor")
            << "单元格" << int(Qt::Key_F5) << 0 << 1 << false << false << 0;
    }
    void aMovingKeysPressGoesNoFurtherThanTheWidgetWithTheKeyboard() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, defaultClicks);
        QFETCH(int, gridPresses);
        QFETCH(bool, scrolled);
        QFETCH(bool, closes);
        QFETCH(int, moved);
        QDialog dialog;
        dialog.resize(300, 200);
        auto* area = new QScrollArea(&dialog);
        area->setGeometry(0, 0, 300, 150);
        auto* content = new QWidget;
        content->resize(280, 600);
        area->setWidget(content);
        auto* moving = new QLineEdit(content);
        moving->setObjectName(QStringLiteral("字段"));
        moving->setGeometry(10, 10, 120, 24);
        auto* plain = new QLineEdit(content);
        plain->setObjectName(QStringLiteral("普通"));
        plain->setGeometry(10, 40, 120, 24);
        auto* grid = new QTableWidget(3, 2, content);
        grid->setGeometry(10, 70, 200, 70);
        auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
        ok->setGeometry(10, 160, 90, 30);
        ok->setDefault(true);
        int moves = 0;
        KeyMoves::OnRelease(moving, KeyMoves::Keys::EnterUpDown, [&moves](int) { ++moves; });
        KeyMoves::OnRelease(grid, KeyMoves::Keys::Enter, [&moves](int) { ++moves; });
        // Counts the presses of `key` that reach the grid itself.
        struct Counter : QObject {
            int key = 0;
            int presses = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == key) {
                    ++presses;
                }
                return false;
            }
        } counter;
        counter.key = key;
        grid->installEventFilter(&counter);
        QSignalSpy clicks(ok, &QPushButton::clicked);
        int result = -1;
        bool driven = false;
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                if (!TestSupport::WaitActive(&dialog, TestSupport::kHangMs)) {
                    dialog.reject();
                    return;
                }
                // The field clicked, or the cell clicked and its editor opened with F2.
                QWidget* target = dialog.findChild<QLineEdit*>(field);
                if (target != nullptr) {
                    QTest::mouseClick(target, Qt::LeftButton);
                } else {
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(1, 1)).center());
                    QTest::keyClick(grid, Qt::Key_F2);
                    target = QApplication::focusWidget();
                }
                if (target == nullptr || target == grid ||
                    !QTest::qWaitFor([target] { return target->hasFocus(); },
                                     TestSupport::kHangMs)) {
                    dialog.reject();
                    return;
                }
                driven = true;
                QTest::keyPress(target, static_cast<Qt::Key>(key));
                if (dialog.isVisible()) {
                    QTest::keyRelease(target, static_cast<Qt::Key>(key));
                    result = area->verticalScrollBar()->value();
                    dialog.reject();
                }
            },
            Qt::QueuedConnection);
        dialog.exec();
        QVERIFY(driven);
        QCOMPARE(clicks.count(), defaultClicks);
        QCOMPARE(result < 0, closes);
        if (!closes && defaultClicks == 0) {
            QCOMPARE(result != 0, scrolled);
            QCOMPARE(moves, moved);
        }
        QCOMPARE(counter.presses, gridPresses);
    }

    // The field's window losing the keyboard between an Enter's press and its release forgets the
    // Enter, also when the window has the keyboard back for the release: the release moves
    // nothing, and the key held meanwhile goes nowhere.
    void aWindowLosingTheKeyboardForgetsTheAwaitedKey() {
        Fields w;
        QVERIFY(w.active);
        QWidget other;
        other.resize(100, 60);
        other.show();
        QVERIFY(Fields::Focus(w.edits[0]));
        QTest::keyClicks(w.edits[0], QStringLiteral("100"));
        QVERIFY(TestSupport::KeyToFocus(QTest::Press, Qt::Key_Return, QStringLiteral("\r")));
        QVERIFY(TestSupport::CharToFocus(QTest::Press, u'5'));
        other.activateWindow();
        QVERIFY(TestSupport::WaitActive(&other, TestSupport::kHangMs));
        w.window->activateWindow();
        QVERIFY(TestSupport::WaitActive(w.window.get(), TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edits[0]),
                                  TestSupport::kHangMs);
        QVERIFY(TestSupport::KeyToFocus(QTest::Release, Qt::Key_Return, QStringLiteral("\r")));
        QVERIFY(TestSupport::CharToFocus(QTest::Release, u'5'));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edits[0]));
        QCOMPARE(w.edits[0]->text(), QStringLiteral("100"));
        QVERIFY(w.edits[1]->text().isEmpty());
        QTest::keyClick(w.edits[0], '7');
        QCOMPARE(w.edits[0]->text(), QStringLiteral("1007"));
    }

    // A window closed while an Enter pressed in it awaits its release leaves nothing awaited: the
    // next window's keys go straight to their field.
    void aWindowClosedBeforeTheReleaseHoldsNothingAfterwards() {
        {
            Fields gone;
            QVERIFY(gone.active);
            QVERIFY(Fields::Focus(gone.edits[0]));
            QTest::keyPress(gone.edits[0], Qt::Key_Return);
        }
        Fields w;
        QVERIFY(w.active);
        QVERIFY(Fields::Focus(w.edits[2]));
        QTest::keyClick(w.edits[2], '7');
        QCOMPARE(w.edits[2]->text(), QStringLiteral("7"));
        QVERIFY(TestSupport::TypeAndEnter(QString(), QStringLiteral("8")));
        QCOMPARE(w.edits[2]->text(), QStringLiteral("78"));
    }
    // A key that opens a dialog, and the keys typed right after it, all queued at once as the
    // window system delivers them: to the window that had the keyboard until the dialog has it.
    // The keys go to the dialog's field in their order (an access key to the dialog's button,
    // not to the window's), the keys after the Enter that closes it to the field the window
    // moves to; the window's own button is never clicked.  The dialog opens at a key's press, or
    // at the release of a moving key pressed before a digit (which goes to the dialog first).
    void keysTypedAfterAKeyThatOpensADialogGoThereInOrder_data() {
        QTest::addColumn<bool>("modal");        // the window is modal itself
        QTest::addColumn<bool>("owned");        // the dialog is the window's own
        QTest::addColumn<bool>("atRelease");    // opened by 甲's Enter moving on
        QTest::addColumn<bool>("accessKey");    // Alt+J typed first in the dialog
        QTest::addColumn<QString>("searched");  // the dialog's field when it closed
        QTest::addColumn<QString>("second");    // 乙 afterwards
        QTest::newRow("a dialog of its own") << false << false << false << false << "42"
                                             << "427";
        QTest::newRow("a dialog the window owns") << false << true << false << false << "42"
                                                  << "427";
        QTest::newRow("a dialog of its own, the window modal")
            << true << false << false << false << "42"
            << "427";
        QTest::newRow("a dialog the window owns, the window modal")
            << true << true << false << false << "42"
            << "427";
        QTest::newRow("an access key typed ahead") << false << false << false << true << "*42"
                                                   << "*427";
        QTest::newRow("at the release of a moving key, a key rolled over")
            << false << false << true << false << "42"
            << "427";
        QTest::newRow("owned, at the release of a moving key")
            << true << true << true << false << "42"
            << "427";
    }
    void keysTypedAfterAKeyThatOpensADialogGoThereInOrder() {
        QFETCH(bool, modal);
        QFETCH(bool, owned);
        QFETCH(bool, atRelease);
        QFETCH(bool, accessKey);
        QFETCH(QString, searched);
        QFETCH(QString, second);
        Fields w(modal);
        QVERIFY(w.active);
        QWidget* window = w.window.get();
        QLineEdit* a = w.edits[0];
        QLineEdit* b = w.edits[1];
        auto* own = new QPushButton(QStringLiteral("记(&J)"), window);
        own->move(150, 10);
        own->show();
        QSignalSpy ownClicks(own, &QPushButton::clicked);
        QString inDialog = QStringLiteral("never opened");
        const auto open = [owned, window, b, &inDialog] {
            SearchDialog::Run(owned ? window : nullptr, b, &inDialog);
        };
        OpensAtF5 opener(a, open);
        if (atRelease) {
            KeyMoves::OnRelease(a, KeyMoves::Keys::Enter, [open](int) { open(); });
        }
        QVERIFY(Fields::Focus(a));
        QTest::keyClicks(a, QStringLiteral("100"));
        QList<TestSupport::Stroke> strokes;
        if (atRelease) {
            strokes << TestSupport::Stroke{QTest::Press, Qt::Key_Return, QStringLiteral("\r")}
                    << TestSupport::Stroke{QTest::Press, Qt::Key_4, QStringLiteral("4")}
                    << TestSupport::Stroke{QTest::Release, Qt::Key_Return, QStringLiteral("\r")}
                    << TestSupport::Stroke{QTest::Release, Qt::Key_4, QStringLiteral("4")};
        } else {
            strokes << TestSupport::Tap(Qt::Key_F5);
            if (accessKey) {
                strokes << TestSupport::AccessKey('J');
            }
            strokes << TestSupport::Chars(QStringLiteral("4"));
        }
        strokes << TestSupport::Chars(QStringLiteral("2")) << TestSupport::Tap(Qt::Key_Return)
                << TestSupport::Chars(QStringLiteral("7"));
        QVERIFY(TestSupport::TypeToWindows(strokes));
        QCOMPARE(inDialog, searched);
        // The window gets the keyboard back, as a window manager gives it.
        window->activateWindow();
        QVERIFY(TestSupport::WaitActive(window, TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(b),
                                  TestSupport::kHangMs);
        QCoreApplication::sendPostedEvents();  // whatever waited for the keyboard has come
        QCOMPARE(b->text(), second);
        QCOMPARE(a->text(), QStringLiteral("100"));
        QCOMPARE(ownClicks.count(), 0);
    }

    // A dialog that has the keyboard and closes at the press of Enter in its field, the keys
    // typed right after queued at once as the window system delivers them: to the dialog until
    // another window has the keyboard (Qt would drop them there, the window behind being modal or
    // the dialog gone).  They go to the field the window moves to once it has the keyboard.
    void keysTypedRightAfterADialogClosesGoWhereTheWindowMoves_data() {
        QTest::addColumn<bool>("modal");  // the window is modal itself
        QTest::addColumn<bool>("owned");  // the dialog is the window's own
        QTest::newRow("a dialog of its own") << false << false;
        QTest::newRow("a dialog the window owns") << false << true;
        QTest::newRow("a dialog of its own, the window modal") << true << false;
        QTest::newRow("a dialog the window owns, the window modal") << true << true;
    }
    void keysTypedRightAfterADialogClosesGoWhereTheWindowMoves() {
        QFETCH(bool, modal);
        QFETCH(bool, owned);
        Fields w(modal);
        QVERIFY(w.active);
        QWidget* window = w.window.get();
        QLineEdit* a = w.edits[0];
        QLineEdit* b = w.edits[1];
        QString inDialog;
        bool typed = false;
        OpensAtF5 opener(a, [&] {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    auto* dialog = qobject_cast<QDialog*>(TestSupport::ModalInFront());
                    if (dialog == nullptr || !TestSupport::WaitActive(dialog)) {
                        return;
                    }
                    typed = TestSupport::TypeToWindows(TestSupport::Chars(QStringLiteral("42")) +
                                                       TestSupport::Tap(Qt::Key_Return) +
                                                       TestSupport::Chars(QStringLiteral("78")));
                },
                Qt::QueuedConnection);
            SearchDialog::Run(owned ? window : nullptr, b, &inDialog);
        });
        QVERIFY(Fields::Focus(a));
        QTest::keyClick(a, Qt::Key_F5);
        QVERIFY(typed);
        QCOMPARE(inDialog, QStringLiteral("42"));
        window->activateWindow();
        QVERIFY(TestSupport::WaitActive(window, TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(b),
                                  TestSupport::kHangMs);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(b->text(), QStringLiteral("4278"));
        QVERIFY(a->text().isEmpty());
    }

    // Until the dialog a key opened has the keyboard, the window that had it takes no click and
    // no key of the window system (the keys wait for the dialog); once the dialog has it, Qt
    // blocks that window again: a key sent to it goes nowhere.
    void theWindowThatHadTheKeyboardTakesNothingMeanwhile() {
        Fields w;
        QVERIFY(w.active);
        QWidget* window = w.window.get();
        QLineEdit* a = w.edits[0];
        QSignalSpy clicks(w.button, &QPushButton::clicked);
        QString inDialog;
        bool driven = false;
        OpensAtF5 opener(a, [&] {
            // First in the dialog's loop, before the desktop has given it the keyboard.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QWindow* had = window->windowHandle();
                    TestSupport::KeyToWindow(had, {QTest::Press, Qt::Key_5, QStringLiteral("5")});
                    TestSupport::KeyToWindow(had, {QTest::Release, Qt::Key_5, QStringLiteral("5")});
                    // A click on the window's button, as the window system sends it.
                    const QPointF at = w.button->mapTo(window, w.button->rect().center());
                    const QPointF global = window->mapToGlobal(at.toPoint());
                    qt_handleMouseEvent(had, at, global, Qt::LeftButton, Qt::LeftButton,
                                        QEvent::MouseButtonPress, Qt::NoModifier, 0);
                    qt_handleMouseEvent(had, at, global, Qt::NoButton, Qt::LeftButton,
                                        QEvent::MouseButtonRelease, Qt::NoModifier, 0);
                    auto* dialog = qobject_cast<QDialog*>(TestSupport::ModalInFront());
                    if (dialog == nullptr || !TestSupport::WaitActive(dialog)) {
                        return;
                    }
                    driven = true;
                    TestSupport::KeyToWindow(had, {QTest::Press, Qt::Key_6, QStringLiteral("6")});
                    TestSupport::KeyToWindow(had, {QTest::Release, Qt::Key_6, QStringLiteral("6")});
                    TestSupport::KeyToWindow(dialog->windowHandle(),
                                             {QTest::Press, Qt::Key_7, QStringLiteral("7")});
                    TestSupport::KeyToWindow(dialog->windowHandle(),
                                             {QTest::Release, Qt::Key_7, QStringLiteral("7")});
                    dialog->accept();
                },
                Qt::QueuedConnection);
            SearchDialog::Run(nullptr, w.edits[1], &inDialog);
        });
        QVERIFY(Fields::Focus(a));
        QTest::keyClick(a, Qt::Key_F5);
        QVERIFY(driven);
        QCOMPARE(inDialog, QStringLiteral("57"));
        QCOMPARE(clicks.count(), 0);
        QVERIFY(a->text().isEmpty());
    }

    // A message box a key opens, answered by its letter typed ahead (是(&Y)): the keys after the
    // letter go to the field that had the keyboard, in their order, once the window has it again.
    void keysTypedAfterTheLetterThatAnswersABoxGoToTheField() {
        Fields w;
        QVERIFY(w.active);
        QWidget* window = w.window.get();
        QLineEdit* a = w.edits[0];
        int answer = -1;
        OpensAtF5 opener(a, [&] {
            QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                            QStringLiteral("要保存吗?"), QMessageBox::NoButton, window);
            QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            box.exec();
            answer = box.clickedButton() == yes ? 1 : 0;
        });
        QVERIFY(Fields::Focus(a));
        QVERIFY(TestSupport::TypeToWindows(TestSupport::Tap(Qt::Key_F5) +
                                           TestSupport::Chars(QStringLiteral("y78"))));
        QCOMPARE(answer, 1);
        window->activateWindow();
        QVERIFY(TestSupport::WaitActive(window, TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(a),
                                  TestSupport::kHangMs);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(a->text(), QStringLiteral("78"));
    }

    // Keys typed after a box closed, where the window that takes them back has no widget with the
    // keyboard (the code after the box took it away, as a save that closes the grid's editor
    // does), reach the window itself, as the window system's keys do: its access key acts and
    // nothing typed after it is dropped.
    void keysAfterABoxReachTheWindowWhereNoWidgetHasTheKeyboard() {
        Fields w;
        QVERIFY(w.active);
        QLineEdit* a = w.edits[0];
        QLineEdit* b = w.edits[1];
        auto* add = new QPushButton(QStringLiteral("新增(&A)"), w.window.get());
        add->setFocusPolicy(Qt::NoFocus);
        add->setGeometry(110, 110, 90, 30);
        add->show();
        QObject::connect(add, &QPushButton::clicked, [b] {
            b->setText(QStringLiteral("1"));
            b->setFocus();
            b->selectAll();
        });
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        OpensAtF5 opener(a, [] {
            ShowInformation(QStringLiteral("保存成功！"));
            if (QWidget* focus = QApplication::focusWidget()) {
                focus->clearFocus();
            }
        });
        QVERIFY(Fields::Focus(a));
        QVERIFY(TestSupport::TypeToWindows(
            TestSupport::Tap(Qt::Key_F5) + TestSupport::Tap(Qt::Key_Return) +
            TestSupport::AccessKey('A') + TestSupport::Chars(QStringLiteral("16"))));
        QTRY_COMPARE_WITH_TIMEOUT(b->text(), QStringLiteral("16"), TestSupport::kHangMs);
        QVERIFY(a->text().isEmpty());
    }

    // A menu's entry opens a window while the window system still sends the keys typed right
    // after the Enter to the menu (under X its grab of the keyboard has not yet ended on the
    // server): they go where the operator's next key goes, to the window the entry opened, and
    // once it has closed, to the window under it.  Qt would hand them to the hidden menu.
    void keysAClosedMenuStillGetsGoWhereTheNextKeyGoes() {
        Fields w(true);
        QVERIFY(w.active);
        QLineEdit* a = w.edits[0];
        QVERIFY(Fields::Focus(a));
        QMenu menu(w.window.get());
        QString searched;
        bool opened = false;
        QObject::connect(menu.addAction(QStringLiteral("按凭证日期重排凭证号")),
                         &QAction::triggered, [&] {
                             QDialog dialog;
                             dialog.setWindowTitle(QStringLiteral("按凭证日期重排凭证号"));
                             auto* search = new QLineEdit(&dialog);
                             search->setFocus();
                             QTimer::singleShot(0, &dialog, [&] {
                                 opened = KeyWindow::Is(&dialog);
                                 QTest::keyClick(menu.windowHandle(), Qt::Key_7);
                                 QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
                                 if (KeyWindow::Running(&dialog) && dialog.isVisible()) {
                                     dialog.reject();  // so that the test fails rather than hangs
                                 }
                             });
                             KeyWindow::Run(dialog);
                             searched = search->text();
                         });
        menu.popup(w.window->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitFor([&menu] { return QApplication::activePopupWidget() == &menu; },
                                TestSupport::kHangMs));
        QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
        QTest::keyClick(menu.windowHandle(), Qt::Key_Return);
        QVERIFY(opened);
        QCOMPARE(searched, QStringLiteral("7"));
        QVERIFY(!menu.isVisible());
        QTest::keyClick(menu.windowHandle(), Qt::Key_5);
        QTRY_COMPARE_WITH_TIMEOUT(a->text(), QStringLiteral("5"), TestSupport::kHangMs);
    }
};

TAVRIX_QTEST(KeyMovesTest)
#include "KeyMovesTest.moc"
