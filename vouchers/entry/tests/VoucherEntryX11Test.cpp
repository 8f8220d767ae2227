// Voucher entry under a fast hand on a real X server, as the operator types: run by
// tests/support/run-under-x.sh --window-manager NAME (an X server of the test's own, Xvfb, whose
// windows openbox or fluxbox manages, or none does), xdotool typing each key at once after the one
// before.  The entry window is modal, as the program runs it.  The pickers and the boxes that the
// keys open and close one after another take every key typed for them, and the keys typed after
// them reach the entry; the line and the voucher hold what was typed, never an account or an
// amount nobody typed, whatever the desktop does meanwhile (the window minimised and restored, a
// click beside a picker, the desktop closing the window twice).

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/StringGrid.h"
#include "core/base/WindowRules.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MySelectKm2.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/OtherXProgram.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/ServerKeyboard.h"
#include "tests/support/Waits.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/VoucherCommands.h"
#include "vouchers/entry/VoucherEntryCore.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"

namespace {

using TestSupport::Typing;

using EntryWindowTesting::Child;

// Keys that a lost key leaves waiting for ever are judged within this.
constexpr int kKeysMs = 30 * 1000;

// The stored lines of voucher `pzh` of March 2024: "kjdm|jfJE|dfJE" in line order.
QStringList StoredLines(int pzh) {
    DbQuery q;
    QStringList rows;
    if (!q.Open(GetDbFullName(QStringLiteral("cw1.mdb")),
                QStringLiteral("SELECT kjdm, jfJE, dfJE FROM pzGL WHERE year = 2024 AND month = 3 "
                               "AND pzh = ? ORDER BY XhinPzh"),
                {pzh})) {
        return {q.ErrorText()};
    }
    for (q.First(); !q.Eof(); q.Next()) {
        rows << q.AsString(QStringLiteral("kjdm")) + u'|' + q.AsString(QStringLiteral("jfJE")) +
                    u'|' + q.AsString(QStringLiteral("dfJE"));
    }
    return rows;
}

// Steps run one after another from a timer, in whatever event loop runs (a picker or a box shown
// runs its own, inside which a test function's wait never looks).  An action runs once; a check is
// tried again until it holds.  An action may run an event loop (xdotool, a line from the other
// program), and the steps after it go on inside that loop.  Run() waits for the last step, or for
// the deadline only a hang reaches, after which `giveUp` closes what is left open so that every
// loop ends.
class Steps {
public:
    struct Step {
        std::function<void()> action;  // run once
        std::function<bool()> check;   // or: tried until it holds
    };
    static Step Do(std::function<void()> action) { return {std::move(action), {}}; }
    static Step Until(std::function<bool()> check) { return {{}, std::move(check)}; }

    Steps(std::vector<Step> steps, std::function<void()> giveUp)
        : steps_(std::move(steps)), giveUp_(std::move(giveUp)) {}

    // Whether every step was done; `at` is the step that was not, for a failure's message.
    bool Run(int ms, size_t* at) {
        QElapsedTimer since;
        since.start();
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (next_ >= steps_.size() || givenUp_) {
                return;
            }
            if (since.elapsed() > ms) {
                givenUp_ = true;
                giveUp_();
                return;
            }
            Step& step = steps_[next_];
            if (step.action) {
                // Run from a timer of its own: a timer's handler is not entered again inside a
                // loop that it runs, and the steps after it go on inside the action's loop.
                ++next_;
                QTimer::singleShot(0, step.action);
            } else if (!checking_) {
                checking_ = true;
                if (step.check()) {
                    ++next_;
                }
                checking_ = false;
            }
        });
        tick.start();
        (void)QTest::qWaitFor([&] { return next_ >= steps_.size() || givenUp_; }, 2 * ms);
        tick.stop();
        *at = next_;
        return next_ >= steps_.size() && !givenUp_;
    }

private:
    std::vector<Step> steps_;
    std::function<void()> giveUp_;
    size_t next_ = 0;
    bool checking_ = false;
    bool givenUp_ = false;
};

}  // namespace

class VoucherEntryX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<EntryWindowTesting::DataRoot> root_;
    std::unique_ptr<TfrmPzSr> window_;

private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("runs under an X server: tests/support/run-under-x.sh --window-manager NAME");
        }
        root_ = std::make_unique<EntryWindowTesting::DataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        KeyMoves::Install();
        InstallWindowRules(*qApp);  // as the program does: a field entered holds its text selected
        RegisterLineDialogLinks();
        RegisterPzSrLinks();  // the calculator
    }
    void cleanup() {
        if (window_) {
            window_->Document().SetModified(false);
        }
        window_.reset();
        root_.reset();
    }

    // Three times each, a new voucher each time: the keys typed at once from 会计科目 of line 1
    // (the window's own keys, the pickers they open and the boxes that follow) leave the line or
    // the voucher as typed.
    void keysTypedAsPickersAndBoxesOpenAndCloseAreTheVouchers_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("account");  // the line's account afterwards
        QTest::addColumn<QString>("item");     // its item
        QTest::addColumn<QString>("debit");    // what the debit's editor holds
        QTest::newRow("two account pickers in a row")
            << QStringLiteral("F5 1 0 0 1 Return F5 4 0 0 1 Return") << QStringLiteral("4001")
            << QStringLiteral("0") << QString();
        QTest::newRow("the account picker, the item picker, then the debit")
            << QStringLiteral("Return 1 1 2 2 Return Return h n g s Return 5")
            << QStringLiteral("1122") << QStringLiteral("2") << QStringLiteral("5");
        // Its repeats would confirm the picker's first row, 1001.
        QTest::newRow("Enter held where it opens the account picker")
            << QStringLiteral("keydown Return sleep 1.2 keyup Return 4 0 0 1 Return")
            << QStringLiteral("4001") << QStringLiteral("0") << QString();
    }
    void keysTypedAsPickersAndBoxesOpenAndCloseAreTheVouchers() {
        QFETCH(QString, keys);
        QFETCH(QString, account);
        QFETCH(QString, item);
        QFETCH(QString, debit);
        QVERIFY(OpenWindow());
        for (int round = 1; round <= 3; ++round) {
            QVERIFY2(RoundHasKeyboard(round), qPrintable(TestSupport::ServerFocusText()));
            QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(round)));
            Typing typing(keys);
            const bool typed = QTest::qWaitFor(
                [&] {
                    QWidget* editor = window_->CurrentEditor();
                    const QString inDebit = editor != nullptr && Grid()->Col() == kColJfJE
                                                ? qobject_cast<QLineEdit*>(editor)->text()
                                                : QString();
                    return typing.Done() && NothingInFront() &&
                           window_->Document().Cell(kColKjdm, 1) == account &&
                           window_->Document().Cell(kColFzdm1, 1) == item && inDebit == debit &&
                           (debit.isEmpty() || Grid()->Col() == kColJfJE);
                },
                kKeysMs);
            const QString said = Said(round);
            CloseWhatIsLeftOpen();
            QVERIFY2(typed, qPrintable(said));
            QCOMPARE(window_->Document().LineCount(), 1);
        }
    }

    // Three times each: a box answered by the key typed right after the one that opened it, and
    // 新增一笔 and the day typed right after that: the voucher is saved or deleted as answered,
    // and the next voucher takes the day typed.  The boxes follow one another where a deletion
    // asks first and then says it is done.
    void keysTypedAfterTheBoxesOfASaveOrADeletionStartTheNextVoucher_data() {
        QTest::addColumn<bool>("deleting");  // 删除本笔 clicked once saved, then its two boxes
        QTest::newRow("保存成功！ answered by Enter") << false;
        QTest::newRow("确实要删除本笔凭证吗？ by y, then 删除完毕！ by Enter") << true;
    }
    void keysTypedAfterTheBoxesOfASaveOrADeletionStartTheNextVoucher() {
        QFETCH(bool, deleting);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        QVERIFY(OpenWindow());
        for (int round = 1; round <= 3; ++round) {
            QVERIFY2(RoundHasKeyboard(round), qPrintable(TestSupport::ServerFocusText()));
            QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(round)));
            QVERIFY2(TypeBalancedVoucher(), qPrintable(Said(round)));
            const int pzh = Child<QLineEdit>(*window_, "edtPzh")->text().toInt();
            // Saved (and, deleting, 删除本笔 answered) as each box is shown, from within the
            // event loop the box runs.
            std::unique_ptr<Typing> typing;
            std::unique_ptr<Typing> slow;
            QTimer watch;
            watch.setInterval(5);
            int step = 0;
            const auto boxInFront = [] {
                return qobject_cast<QMessageBox*>(TestSupport::ModalInFront()) != nullptr;
            };
            QObject::connect(&watch, &QTimer::timeout, [&] {
                switch (step) {
                    case 0:
                        if (!deleting) {
                            typing =
                                std::make_unique<Typing>(QStringLiteral("alt+s Return alt+a 1 6"));
                            step = 5;
                        } else {
                            slow = std::make_unique<Typing>(QStringLiteral("alt+s"));
                            step = 1;
                        }
                        break;
                    case 1:  // 保存成功！ answered at a slow hand's pace
                        if (boxInFront()) {
                            slow = std::make_unique<Typing>(QStringLiteral("Return"));
                            step = 2;
                        }
                        break;
                    case 2:  // 删除本笔, the keys typed at once as its question is shown
                        if (slow->Done() && NothingInFront() &&
                            window_->PzSrMode() == VoucherMode::Browse) {
                            step = 3;
                            // Clicked outside this timer's call: the box runs a loop of its own,
                            // in which the timer goes on.
                            QTimer::singleShot(0, window_.get(), [this] {
                                Child<QPushButton>(*window_, "btnDel1")->click();
                            });
                        }
                        break;
                    case 3:
                        if (boxInFront()) {
                            typing = std::make_unique<Typing>(QStringLiteral("y Return alt+a 1 6"));
                            step = 5;
                        }
                        break;
                    default:
                        watch.stop();
                        break;
                }
            });
            watch.start();
            auto* day = Child<QLineEdit>(*window_, "edtD");
            const bool typed = QTest::qWaitFor(
                [&] {
                    return typing && typing->Done() && NothingInFront() &&
                           window_->PzSrMode() == VoucherMode::Add && day->hasFocus() &&
                           day->text() == QStringLiteral("16");
                },
                kKeysMs);
            const QString said = Said(round);
            CloseWhatIsLeftOpen();
            QVERIFY2(typed, qPrintable(said));
            QCOMPARE(StoredLines(pzh).size(), deleting ? 0 : 2);
        }
    }

    // Three times: a whole voucher typed at once from 会计科目 of line 1, saved, 保存成功！
    // answered, 新增一笔 and the day, and a second voucher typed on and saved, all in one run of
    // keys: the keys typed while the first is saved wait for the box and then the window, and
    // both vouchers are stored as typed.
    void aVoucherTypedOnRightAfterASaveIsStoredToo_data() {
        QTest::addColumn<bool>("tips");  // the first-use tips of a new installation still due
        QTest::newRow("tips seen") << false;
        QTest::newRow("tips due") << true;
    }
    void aVoucherTypedOnRightAfterASaveIsStoredToo() {
        QFETCH(bool, tips);
        if (tips) {
            for (int i = 0; i < kFirstUseTipCount; ++i) {
                const auto tip = static_cast<FirstUseTip>(i);
                QVERIFY(IniDeleteKey(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip)));
            }
        }
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        QVERIFY(OpenWindow());
        const QString lines = QStringLiteral(
            "1 0 0 1 Return Return %1 Return Return Return 4 0 0 1 Return Return Return %1");
        const QStringList stored12{QStringLiteral("1001|12|0"), QStringLiteral("4001|0|12")};
        const QStringList stored5{QStringLiteral("1001|5|0"), QStringLiteral("4001|0|5")};
        for (int round = 1; round <= 3; ++round) {
            QVERIFY2(RoundHasKeyboard(round), qPrintable(TestSupport::ServerFocusText()));
            QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(round)));
            const int pzh = Child<QLineEdit>(*window_, "edtPzh")->text().toInt();
            Typing typing(
                lines.arg(QStringLiteral("1 2")) +
                QStringLiteral(" alt+s Return alt+a 1 6 Return Return Return a b c Return ") +
                lines.arg(QStringLiteral("5")) + QStringLiteral(" alt+s Return"));
            const bool typed = QTest::qWaitFor(
                [&] {
                    return typing.Done() && NothingInFront() && StoredLines(pzh) == stored12 &&
                           StoredLines(pzh + 1) == stored5;
                },
                kKeysMs);
            const QString said = Said(round) + QStringLiteral("，第一笔「%1」，第二笔「%2」")
                                                   .arg(StoredLines(pzh).join(u' '),
                                                        StoredLines(pzh + 1).join(u' '));
            CloseWhatIsLeftOpen();
            QVERIFY2(typed, qPrintable(said));
        }
    }

    // Each kind of window a key opens in voucher entry, shown as a panel of the entry window:
    // another program on the display grabs the keyboard and the pointer as a screen locker does,
    // and both succeed; Esc typed then ends the panel (the balance pop-up of labels alone too).
    void anotherProgramGrabsTheKeyboardBesideEachKindOfPanel_data() {
        QTest::addColumn<QString>("keys");  // from 会计科目 of line 1
        QTest::addColumn<QString>("kind");  // the panel's class
        QTest::newRow("the account picker")
            << QStringLiteral("F5") << QStringLiteral("TfrmSelectKm2");
        QTest::newRow("the item picker")
            << QStringLiteral("1 1 2 2 Return F5") << QStringLiteral("TfrmSelect2");
        QTest::newRow("the balance pop-up")
            << QStringLiteral("1 0 0 1 Return F6") << QStringLiteral("TfrmDspYE");
        QTest::newRow("the calculator")
            << QStringLiteral("1 0 0 1 Return Return equal") << QStringLiteral("TfrmCalc");
        QTest::newRow("the line dialog") << QStringLiteral("1 4 0 3 0 0 1 Return Return Return F5")
                                         << QStringLiteral("TfrmPzSr2");
        QTest::newRow("a box") << QStringLiteral("alt+q") << QStringLiteral("QMessageBox");
    }
    void anotherProgramGrabsTheKeyboardBesideEachKindOfPanel() {
        QFETCH(QString, keys);
        QFETCH(QString, kind);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        TestSupport::OtherXProgram other;
        QVERIFY(other.Ready());
        QVERIFY(OpenWindow());
        QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(1)));
        // The panel in front, grabbed beside, then Esc typed: the panel ends.
        std::unique_ptr<Typing> typing;
        std::unique_ptr<Typing> escape;
        bool panel = false;
        QString grabbed;
        Steps steps({Steps::Do([&] { typing = std::make_unique<Typing>(keys); }), Steps::Until([&] {
                         QWidget* front = TestSupport::ModalInFront();
                         return typing->Done() && front != nullptr &&
                                front->metaObject()->className() == kind;
                     }),
                     Steps::Do([&] {
                         QWidget* front = TestSupport::ModalInFront();
                         panel = KeyWindow::Is(front) && front->window() == window_.get();
                         grabbed = other.Ask(QStringLiteral("grab"));
                     }),
                     Steps::Until([&] { return !grabbed.isEmpty(); }),
                     Steps::Until([&] { return HasKeyboard(); }), Steps::Do([&] {
                         escape = std::make_unique<Typing>(QStringLiteral("Escape"));
                     }),
                     Steps::Until([&] { return escape->Done() && NothingInFront(); })},
                    [this] { CloseWhatIsLeftOpen(); });
        size_t at = 0;
        const bool ended = steps.Run(kKeysMs, &at);
        const QString said = Said(1) + QStringLiteral("，步骤 %1").arg(at);
        CloseWhatIsLeftOpen();
        QVERIFY2(ended, qPrintable(said));
        QVERIFY(panel);
        QCOMPARE(grabbed, QStringLiteral("grab 0 0"));
        QVERIFY(window_->isVisible());
    }

    // The window minimised and restored while a picker or a box is shown: the keys typed after the
    // restore act at once and in order where they are typed, the answer first, then the line (a
    // restore opens nothing; no key is held for it).
    void keysAfterTheWindowIsRestoredActAtOnce_data() {
        QTest::addColumn<QString>("opening");  // from 会计科目 of line 1
        QTest::addColumn<QString>("kind");     // the panel in front as the window is minimised
        QTest::addColumn<QString>("keys");     // typed once the window is back
        QTest::addColumn<QString>("account");  // the line's account afterwards
        QTest::addColumn<QString>("item");
        QTest::newRow("the item picker")
            << QStringLiteral("Return 1 1 2 2 Return Return") << QStringLiteral("TfrmSelect2")
            << QStringLiteral("h n g s Return 1 2 5 0") << QStringLiteral("1122")
            << QStringLiteral("2");
        QTest::newRow("the account picker")
            << QStringLiteral("Return") << QStringLiteral("TfrmSelectKm2")
            << QStringLiteral("1 0 0 1 Return Return 1 2 5 0") << QStringLiteral("1001")
            << QStringLiteral("0");
        QTest::newRow("确实要放弃吗？ answered 否")
            << QStringLiteral("alt+q") << QStringLiteral("QMessageBox")
            << QStringLiteral("n Return 1 0 0 1 Return Return 1 2 5 0") << QStringLiteral("1001")
            << QStringLiteral("0");
    }
    void keysAfterTheWindowIsRestoredActAtOnce() {
        QFETCH(QString, opening);
        QFETCH(QString, kind);
        QFETCH(QString, keys);
        QFETCH(QString, account);
        QFETCH(QString, item);
        if (!TestSupport::WindowManaged()) {
            QSKIP("no window manager minimises a window");
        }
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        QVERIFY(OpenWindow());
        QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(1)));
        const QString id = QString::number(window_->winId());
        std::unique_ptr<Typing> typing;
        std::unique_ptr<Typing> after;
        Steps steps(
            {Steps::Do([&] { typing = std::make_unique<Typing>(opening); }), Steps::Until([&] {
                 QWidget* front = TestSupport::ModalInFront();
                 return typing->Done() && front != nullptr &&
                        front->metaObject()->className() == kind;
             }),
             Steps::Do([&] {
                 TestSupport::Xdo({QStringLiteral("windowminimize"), id});
             }),
             Steps::Until([&] { return window_->isMinimized(); }), Steps::Do([&] {
                 TestSupport::Xdo({QStringLiteral("windowactivate"), id});
             }),
             // The desktop gives the keyboard back; the test asks for nothing itself.
             Steps::Until([&] {
                 return !window_->isMinimized() && window_->isActiveWindow() &&
                        TestSupport::HasServerKeyboard(*window_);
             }),
             Steps::Do([&] { after = std::make_unique<Typing>(keys); }), Steps::Until([&] {
                 QWidget* editor = window_->CurrentEditor();
                 const QString inDebit = editor != nullptr && Grid()->Col() == kColJfJE
                                             ? qobject_cast<QLineEdit*>(editor)->text()
                                             : QString();
                 return after->Done() && NothingInFront() &&
                        window_->Document().Cell(kColKjdm, 1) == account &&
                        window_->Document().Cell(kColFzdm1, 1) == item &&
                        inDebit == QStringLiteral("1250");
             })},
            [this] { CloseWhatIsLeftOpen(); });
        size_t at = 0;
        const bool typed = steps.Run(kKeysMs, &at);
        const QString said =
            Said(1) +
            QStringLiteral("，步骤 %1，键盘在 %2").arg(at).arg(TestSupport::ServerFocusText());
        CloseWhatIsLeftOpen();
        QVERIFY2(typed, qPrintable(said));
    }

    // The desktop asks the window to close over a voucher not saved: 你可能修改了数据,要保存吗? is
    // shown; asked again meanwhile (a second click on the close button), the window stays with its
    // question, and 是 typed after it keeps the window open with the voucher as typed.
    void aSecondCloseWhileTheSaveQuestionIsShownClosesNothing() {
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        TestSupport::OtherXProgram other;
        QVERIFY(other.Ready());
        QVERIFY(OpenWindow());
        QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(1)));
        QVERIFY2(TypeBalancedVoucher(), qPrintable(Said(1)));
        const QString id = QString::number(window_->winId());
        std::unique_ptr<Typing> yes;
        bool asked = false;
        Steps steps(
            {Steps::Do([&] { other.Ask(QStringLiteral("close ") + id); }), Steps::Until([&] {
                 asked = qobject_cast<QMessageBox*>(TestSupport::ModalInFront()) != nullptr;
                 return asked;
             }),
             Steps::Do([&] { other.Ask(QStringLiteral("close ") + id); }),
             Steps::Until([&] { return HasKeyboard(); }),
             // Typed once the second close has reached the window: its answer comes after it.
             Steps::Do([&] { yes = std::make_unique<Typing>(QStringLiteral("y")); }),
             Steps::Until(
                 [&] { return !window_->isVisible() || (yes->Done() && NothingInFront()); })},
            [this] { CloseWhatIsLeftOpen(); });
        size_t at = 0;
        const bool answered = steps.Run(kKeysMs, &at);
        const QString said = Said(1) + QStringLiteral("，步骤 %1").arg(at);
        CloseWhatIsLeftOpen();
        QVERIFY2(answered, qPrintable(said));
        QVERIFY(asked);
        QVERIFY2(window_->isVisible(), qPrintable(said));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        QVERIFY(window_->Document().Modified());
        QCOMPARE(window_->Document().LineCount(), 2);
    }

    // A click on a field of the entry beside the account picker, whose search holds its last text
    // selected, changes nothing in it: the code typed next replaces that text, and the account
    // taken is the one typed (after "6" kept, "61001" would match nothing).
    void aClickBesideThePickerLeavesItsSearchAsItWas() {
        QVERIFY(OpenWindow());
        QVERIFY2(NewVoucherAtTheAccount(), qPrintable(Said(1)));
        std::unique_ptr<Typing> typing;
        std::unique_ptr<Typing> code;
        QLineEdit* search = nullptr;
        QPoint at;  // where the click lands
        QString seen;
        Steps steps(
            {// The picker's last search: "6", left by Esc.
             Steps::Do([&] { typing = std::make_unique<Typing>(QStringLiteral("F5 6 Escape")); }),
             Steps::Until([&] { return typing->Done() && NothingInFront(); }),
             Steps::Do([&] { typing = std::make_unique<Typing>(QStringLiteral("F5")); }),
             Steps::Until([&] {
                 QWidget* picker = TestSupport::ModalInFront();
                 if (!typing->Done() || picker == nullptr ||
                     picker->metaObject()->className() != QStringLiteral("TfrmSelectKm2")) {
                     return false;
                 }
                 search = picker->findChild<QLineEdit*>(QStringLiteral("txtInput"));
                 seen = search != nullptr ? search->text() + u'/' + search->selectedText()
                                          : QStringLiteral("无");
                 // The click lands beside the picker on a field that a click gives the keyboard
                 // to: the cell being typed in, or a field of the header.
                 std::vector<QWidget*> fields{window_->CurrentEditor()};
                 for (const char* name : {"edtD", "edtPzh", "edtFjs", "edtM", "edtY"}) {
                     fields.push_back(Child<QLineEdit>(*window_, name));
                 }
                 for (QWidget* field : fields) {
                     if (field == nullptr || !field->isEnabled()) {
                         continue;
                     }
                     at = field->mapTo(window_.get(), field->rect().center());
                     if (window_->childAt(at) == field) {
                         return search != nullptr && search->selectedText() == QStringLiteral("6");
                     }
                 }
                 seen += QStringLiteral(" 字段全被挡住");
                 return false;
             }),
             Steps::Do([&] {
                 TestSupport::Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"),
                                   QString::number(window_->winId()), QString::number(at.x()),
                                   QString::number(at.y()), QStringLiteral("click"),
                                   QStringLiteral("1")});
                 TestSupport::Xdo(
                     {QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
             }),
             Steps::Until([&] { return HasKeyboard(); }),
             Steps::Do([&] { code = std::make_unique<Typing>(QStringLiteral("1 0 0 1 Return")); }),
             Steps::Until([&] { return code->Done() && NothingInFront(); })},
            [&] {
                seen += QStringLiteral(" 后来「%1」，键盘在 %2")
                            .arg(search != nullptr ? search->text() : QString(),
                                 QApplication::focusWidget() != nullptr
                                     ? QApplication::focusWidget()->objectName()
                                     : QStringLiteral("无"));
                CloseWhatIsLeftOpen();
            });
        size_t step = 0;
        const bool typed = steps.Run(kKeysMs, &step);
        const QString said = Said(1) + QStringLiteral("，步骤 %1，搜索「%2」").arg(step).arg(seen);
        CloseWhatIsLeftOpen();
        QVERIFY2(typed, qPrintable(said));
        QCOMPARE(window_->Document().Cell(kColKjdm, 1), QStringLiteral("1001"));
    }

private:
    StringGrid* Grid() const { return Child<StringGrid>(*window_, "StringGrid1"); }

    // No picker or box is in front of the entry window.
    bool NothingInFront() const {
        QWidget* front = TestSupport::ModalInFront();
        return front == nullptr || front == window_.get();
    }

    // The entry window, modal as the program shows it, with the keyboard (a window manager framed
    // it and gave it the keyboard, or, with none, the program took it).
    [[nodiscard]] bool OpenWindow() {
        window_ = EntryWindowTesting::OpenEntryWindow(Qt::ApplicationModal);
        return window_ != nullptr && TestSupport::WaitServerKeyboard(*window_, kKeysMs);
    }

    // 新增一笔 (at a slow hand's pace, through the window's own keys), then 摘要 and Enter: the
    // keyboard in 会计科目 of line 1.
    [[nodiscard]] bool NewVoucherAtTheAccount() {
        if (window_->PzSrMode() == VoucherMode::Add) {
            // 放弃 the voucher the round before left.
            MessageRecorder answers;
            answers.QueueAnswer(MsgAnswer::Yes);
            Child<QPushButton>(*window_, "btnCancel")->click();
        }
        window_->Document().SetModified(false);
        Grid()->setFocus();
        Child<QPushButton>(*window_, "btnAdd1")->click();
        auto* day = Child<QLineEdit>(*window_, "edtD");
        if (!QTest::qWaitFor([day] { return day->hasFocus(); }, kKeysMs)) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        if (!QTest::qWaitFor([this] { return window_->CurrentEditor() != nullptr; }, kKeysMs)) {
            return false;
        }
        EntryWindowTesting::Type(QApplication::focusWidget(), QStringLiteral("收到投资"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return Grid()->Col() == kColKmName && Grid()->Row() == 1;
    }

    // Two lines, 1001 debited 12 and 4001 credited 12, typed from 会计科目 of line 1 at a slow
    // hand's pace; the keyboard left in the last amount.
    [[nodiscard]] bool TypeBalancedVoucher() {
        const auto type = [](const QString& text) {
            EntryWindowTesting::Type(QApplication::focusWidget(), text);
        };
        const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
        type(QStringLiteral("1001"));
        enter();  // picks, -> item
        enter();  // -> debit
        type(QStringLiteral("12"));
        enter();  // -> credit
        enter();  // unbalanced: line 2
        enter();  // -> account
        type(QStringLiteral("4001"));
        enter();  // picks, -> item
        enter();  // -> debit
        enter();  // -> credit
        type(QStringLiteral("12"));
        return window_->Document().LineCount() == 2 &&
               window_->Document().Cell(kColKjdm, 2) == QStringLiteral("4001");
    }

    // Whether the window has the X server's keyboard and knows it, given back by the desktop or
    // the program: the test asks for nothing, so that a keyboard not given back is no excuse.
    bool HasKeyboard() const {
        return window_->isActiveWindow() && TestSupport::HasServerKeyboard(*window_);
    }

    // The window has the keyboard at the start of a round: asked for only the first time (it has
    // just been shown); after a round, the keyboard is where the round left it.
    bool RoundHasKeyboard(int round) {
        return round == 1 ? TestSupport::WaitServerKeyboard(*window_, kKeysMs)
                          : TestSupport::WaitServerKeyboardGiven(*window_, kKeysMs);
    }

    // A picker or box that keys gone astray left open goes, so that the round ends.
    void CloseWhatIsLeftOpen() {
        for (int i = 0; i < 5; ++i) {
            QWidget* front = TestSupport::ModalInFront();
            if (front == nullptr || front == window_.get()) {
                return;
            }
            front->close();
            if (!QTest::qWaitFor([front] { return !front->isVisible(); }, kKeysMs)) {
                return;
            }
        }
    }

    QString Said(int round) const {
        QWidget* focus = QApplication::focusWidget();
        QWidget* front = TestSupport::ModalInFront();
        const VoucherDocument& doc = window_->Document();
        QWidget* popup = QApplication::activePopupWidget();
        return QStringLiteral(
                   "第 %1 次：第 %2 列，科目「%3」辅助「%4」，行数 %5，键盘在 %6，前面是 %7，"
                   "弹出 %8，日「%9」，状态 %10")
            .arg(round)
            .arg(Grid()->Col())
            .arg(doc.Cell(kColKjdm, 1), doc.Cell(kColFzdm1, 1))
            .arg(doc.LineCount())
            .arg(focus != nullptr ? focus->objectName() + u'/' + focus->metaObject()->className()
                                  : QStringLiteral("无"),
                 front != nullptr ? front->windowTitle() : QStringLiteral("无"),
                 popup != nullptr
                     ? QString::fromLatin1(popup->metaObject()->className()) +
                           (popup->isVisible() ? QStringLiteral(" 可见") : QStringLiteral(" 隐藏"))
                     : QStringLiteral("无"),
                 Child<QLineEdit>(*window_, "edtD")->text())
            .arg(static_cast<int>(window_->PzSrMode()));
    }
};

TAVRIX_QTEST(VoucherEntryX11Test)
#include "VoucherEntryX11Test.moc"
