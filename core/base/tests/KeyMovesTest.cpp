// Fields that move on at a key's release and the keys a fast hand types before that release, in a
// window of three fields: 甲 moves to 乙 on Enter, 乙 to 丙 on Enter or Down and back to 甲 on
// Up; 丙 moves nowhere.  Every key goes to the widget that has the keyboard at its moment.

#include "core/base/KeyMovesUi.h"

#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/support/BoxAnswerer.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

struct Fields {
    Fields() {
        window = std::make_unique<QWidget>();
        window->resize(300, 160);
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
};

TAVRIX_QTEST(KeyMovesTest)
#include "KeyMovesTest.moc"
