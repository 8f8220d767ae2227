// Voucher entry under a fast hand, whose keys come queued one behind the other as the window
// system delivers them: the keys typed right after 新增一笔's Alt+A or 保存's Alt+S go where the
// button's click leaves the keyboard, and a key pressed before the release of the Enter that
// confirms a picker's row goes to the cell the entry moves to, each as a slow hand's does; the
// stored voucher is the one typed.  A held access key acts once.

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/StringGrid.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/MyCalc.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/dialogs/PickerWindow.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/PzSrLinks.h"
#include "vouchers/entry/VoucherCommands.h"
#include "vouchers/entry/tests/EntryWindowTesting.h"

namespace {

using EntryWindowTesting::Child;

// Types `text` into the widget that has the keyboard.
void Type(const QString& text) {
    EntryWindowTesting::Type(QApplication::focusWidget(), text);
}

// Enter pressed and released in the widget that has the keyboard.
void Enter() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The stored lines of voucher `pzh` of March 2024: "day|zy|kjdm|jfJE|dfJE" in line order.
QStringList StoredLines(int pzh) {
    DbQuery q;
    QStringList rows;
    if (!q.Open(GetDbFullName(QStringLiteral("cw1.mdb")),
                QStringLiteral("SELECT day, zy, kjdm, jfJE, dfJE FROM pzGL WHERE year = 2024 AND "
                               "month = 3 AND pzh = ? ORDER BY XhinPzh"),
                {pzh})) {
        return {q.ErrorText()};
    }
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (const char* field : {"day", "zy", "kjdm", "jfJE", "dfJE"}) {
            cells << q.AsString(QString::fromLatin1(field));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

}  // namespace

class VoucherEntryFastHandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<EntryWindowTesting::DataRoot>();
        QVERIFY2(root_->Ok(), qPrintable(root_->Error()));
        rules_ = std::make_unique<TestSupport::ProgramWindowRules>();
    }
    void cleanup() {
        window_.reset();
        rules_.reset();
        root_.reset();
    }

    // After a save, Alt+A and the day's digits at once: 新增一笔 proposes a day in 日 with the
    // keyboard there, and the digits typed after it replace it, as after a pause.
    void theDayTypedRightAfterTheAddKeyIsStored_data() {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("at once") << true;
        QTest::newRow("after the click") << false;
    }
    void theDayTypedRightAfterTheAddKeyIsStored() {
        QFETCH(bool, atOnce);
        MessageRecorder messages;
        Open();
        QVERIFY(AddVoucher(QStringLiteral("15")));
        const int first = Number();
        QVERIFY(TypeVoucher(QStringLiteral("12"), QStringLiteral("12")));
        QVERIFY(TypeKeys("btnSave", 'S', QString(), true));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(StoredLines(first).size(), 2);

        QVERIFY(TypeKeys("btnAdd1", 'A', QStringLiteral("16"), atOnce));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        QCOMPARE(FocusName(), QStringLiteral("edtD"));
        QCOMPARE(Child<QLineEdit>(*window_, "edtD")->text(), QStringLiteral("16"));
        QCOMPARE(Number(), first + 1);
        QVERIFY(FromDayToGrid());
        QVERIFY(TypeVoucher(QStringLiteral("30"), QStringLiteral("30")));
        QTest::mouseClick(Child<QPushButton>(*window_, "btnSave"), Qt::LeftButton);
        QCOMPARE(messages.Texts(),
                 (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));
        QCOMPARE(StoredLines(first + 1), (QStringList{QStringLiteral("16|收到投资|1001|30|0"),
                                                      QStringLiteral("16|收到投资|4001|0|30")}));
    }

    // Alt+S and a digit at once: 保存 saves the voucher as typed before its access key, and the
    // digit goes where the save leaves the keyboard (the grid, browsing the saved voucher), as
    // after a pause: never into the cell being saved (an amount of 129 refused as unbalanced, a
    // summary saved with the digit).
    void aKeyTypedRightAfterTheSaveKeyStaysOutOfTheVoucher_data() {
        QTest::addColumn<bool>("inSummary");  // the last key before Alt+S went to 摘要
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QStringList>("stored");
        const QStringList amount{QStringLiteral("15|收到投资|1001|12|0"),
                                 QStringLiteral("15|收到投资|4001|0|12")};
        const QStringList summary{QStringLiteral("15|收到投资|1001|12|0"),
                                  QStringLiteral("15|付款|4001|0|12")};
        QTest::newRow("an amount, at once") << false << true << amount;
        QTest::newRow("an amount, after the save") << false << false << amount;
        QTest::newRow("摘要, at once") << true << true << summary;
        QTest::newRow("摘要, after the save") << true << false << summary;
    }
    void aKeyTypedRightAfterTheSaveKeyStaysOutOfTheVoucher() {
        QFETCH(bool, inSummary);
        QFETCH(bool, atOnce);
        QFETCH(QStringList, stored);
        MessageRecorder messages;
        Open();
        QVERIFY(AddVoucher(QStringLiteral("15")));
        const int pzh = Number();
        if (inSummary) {
            QVERIFY(TypeVoucher(QStringLiteral("12"), QStringLiteral("12"), true));
            // The mouse on line 2's 摘要, its copied text replaced.
            QVERIFY(ClickCell(kColZy, 2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("付款"));
            QCOMPARE(window_->Document().Cell(kColZy, 2), QStringLiteral("付款"));
        } else {
            // The credit of line 2 typed, still in its cell.
            QVERIFY(TypeVoucher(QStringLiteral("12"), QStringLiteral("12"), false));
            QCOMPARE(window_->Document().Cell(kColDfJE, 2), QStringLiteral("12"));
        }
        QVERIFY(TypeKeys("btnSave", 'S', QStringLiteral("9"), atOnce));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(window_->PzSrMode(), VoucherMode::Browse);
        QCOMPARE(StoredLines(pzh), stored);
        QCOMPARE(FocusName(), QStringLiteral("StringGrid1"));
        QVERIFY(!window_->Document().Modified());
    }

    // The item picker that Enter opens in 辅助科目 of a line of 1122, its list's Enter rolled over
    // into the first digit of the amount: the item is that of the row Enter was pressed on, and
    // the digit goes to 借方金额, where the entry moves once the picker has closed.
    void aDigitBeforeThePickersEnterIsReleasedGoesToTheAmount_data() {
        QTest::addColumn<bool>("rolled");
        QTest::newRow("rolled over") << true;
        QTest::newRow("a slow hand") << false;
    }
    void aDigitBeforeThePickersEnterIsReleasedGoesToTheAmount() {
        QFETCH(bool, rolled);
        MessageRecorder messages;
        Open();
        QVERIFY(AddVoucher(QStringLiteral("15")));
        Type(QStringLiteral("收款"));
        Enter();  // -> account
        Type(QStringLiteral("1122"));
        Enter();  // picks, -> item
        auto* grid = Child<StringGrid>(*window_, "StringGrid1");
        QCOMPARE(grid->Col(), kColFzName);
        bool driven = false;
        UiTest::WhenModal<PickerWindow>([&driven, rolled](PickerWindow* picker) {
            if (!TestSupport::WaitActive(picker, TestSupport::kHangMs)) {
                picker->reject();
                return;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // to the list
            QWidget* list = QApplication::focusWidget();
            if (list != picker->StringGrid1) {
                picker->reject();
                return;
            }
            driven = true;
            TestSupport::EnterInto(list, rolled ? QStringLiteral("5") : QString());
        });
        Enter();  // opens the item picker; returns once it has closed
        QVERIFY(driven);
        QCOMPARE(window_->Document().Cell(kColFzName, 1), QStringLiteral("华东公司"));
        // The window gets the keyboard back, as a window manager gives it.
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QVERIFY(WaitEditorFocus());
        QCOMPARE(grid->Col(), kColJfJE);
        QCoreApplication::sendPostedEvents();  // whatever waited for the keyboard has come
        if (!rolled) {
            Type(QStringLiteral("5"));
        }
        QCOMPARE(window_->Document().Cell(kColJfJE, 1), QStringLiteral("5"));
        QCOMPARE(window_->CurrentEditor()->text(), QStringLiteral("5"));
        QCOMPARE(messages.Texts(), QStringList());
        window_->Document().SetModified(false);
    }

    // The key that opens a picker (F5, or Enter in a cell still to be filled), the code and Enter,
    // typed at once as the window system delivers them: to the entry window until the picker has
    // the keyboard, then to the picker.  The line takes what the code picks, and the voucher is
    // stored with it: no key after the opening one is lost, and the picker's Enter confirms the
    // row the code typed before it selects (4001 itself, not 1504001 which holds it).
    void aCodeTypedRightAfterTheKeyThatOpensAPickerIsPicked_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("account");  // the line's account, typed before the picker
        QTest::addColumn<int>("opener");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // the line as stored: zy|kjdm|fzdm1
        const int f5 = Qt::Key_F5;
        const int enter = Qt::Key_Return;
        QTest::newRow("account, F5") << int(kColKmName) << "" << f5 << "6602001"
                                     << "收到投资|6602001|0";
        QTest::newRow("account, F5, a code held in a longer one")
            << int(kColKmName) << "" << f5 << "4001"
            << "收到投资|4001|0";
        QTest::newRow("account, Enter") << int(kColKmName) << "" << enter << "4001"
                                        << "收到投资|4001|0";
        QTest::newRow("account, F5, its pinyin") << int(kColKmName) << "" << f5 << "kcxj"
                                                 << "收到投资|1001|0";
        QTest::newRow("摘要, F5") << int(kColZy) << "" << f5 << "jtzj"
                                  << "计提折旧|1001|0";
        QTest::newRow("item, F5") << int(kColFzName) << "1122" << f5 << "hngs"
                                  << "收到投资|1122|2";
        QTest::newRow("item, Enter") << int(kColFzName) << "1122" << enter << "lxkh"
                                     << "收到投资|1122|11";
    }
    void aCodeTypedRightAfterTheKeyThatOpensAPickerIsPicked() {
        QFETCH(int, col);
        QFETCH(QString, account);
        QFETCH(int, opener);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // An account whose code holds 4001, listed before 4001 itself.
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, "
                                       "hb, dj) VALUES ('1504', '其他权益工具投资', 'qtqygjtz', "
                                       "'awfsagrm', 1, 0, 0, 0, 0, 0, 0), ('1504001', '成本', "
                                       "'cb', 'dd', 2, 1, 0, 0, 0, 0, 0)")));
        MessageRecorder messages;
        Open();
        QVERIFY(AddVoucher(QStringLiteral("15")));
        const int pzh = Number();
        if (col != kColZy) {
            Type(QStringLiteral("收到投资"));
            Enter();  // -> account
        }
        if (!account.isEmpty()) {
            Type(account);
            Enter();  // picks, -> item
        }
        auto* grid = Child<StringGrid>(*window_, "StringGrid1");
        QCOMPARE(grid->Col(), col);
        QVERIFY(TestSupport::TypeToWindows(TestSupport::Tap(static_cast<Qt::Key>(opener)) +
                                           TestSupport::Chars(typed) +
                                           TestSupport::Tap(Qt::Key_Return)));
        QVERIFY(!TestSupport::ModalInFront());
        // The entry window gets the keyboard back, as a window manager gives it.
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QVERIFY(WaitEditorFocus());
        QCoreApplication::sendPostedEvents();  // whatever waited for the keyboard has come
        const QStringList line = stored.split(u'|');
        if (col == kColZy) {
            QCOMPARE(window_->Document().Cell(kColZy, 1), line[0]);
            Enter();  // -> account
            Type(QStringLiteral("1001"));
            Enter();  // picks
        }
        QCOMPARE(window_->Document().Cell(kColKjdm, 1), line[1]);
        QVERIFY(ClickCell(kColJfJE, 1));
        Type(QStringLiteral("12"));
        Enter();  // -> credit
        Enter();  // unbalanced: line 2
        Enter();  // -> account
        Type(QStringLiteral("1001"));
        Enter();  // picks, -> item
        Enter();  // -> debit
        Enter();  // -> credit
        Type(QStringLiteral("12"));
        Enter();  // balanced
        QTest::mouseClick(Child<QPushButton>(*window_, "btnSave"), Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("保存成功！")});
        DbQuery q;
        QVERIFY(q.Open(GetDbFullName(QStringLiteral("cw1.mdb")),
                       QStringLiteral("SELECT zy, kjdm, fzdm1 FROM pzGL WHERE year = 2024 AND "
                                      "month = 3 AND pzh = ? ORDER BY XhinPzh"),
                       {pzh}));
        QVERIFY(!q.Eof());
        QCOMPARE(QStringList({q.AsString(QStringLiteral("zy")), q.AsString(QStringLiteral("kjdm")),
                              q.AsString(QStringLiteral("fzdm1"))})
                     .join(u'|'),
                 stored);
    }

    // A window a key closes, and the keys typed right after it, queued at once as the window
    // system delivers them (to the window in front until the entry window has the keyboard):
    // the picker's Enter at its press in the search field, then Enter and the debit; the
    // calculator's Alt+S, then Enter and the credit.  The keys go where the entry moves once the
    // window has closed, as a slow hand's do.
    void keysTypedRightAfterAPickerOrTheCalculatorClosesGoWhereTheEntryMoves_data() {
        QTest::addColumn<QString>("window");  // 科目选择 or 计算器
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<int>("col");  // the cell the keyboard is in at the end
        QTest::newRow("the picker's Enter") << "科目选择"
                                            << "12"
                                            << "" << int(kColJfJE);
        QTest::newRow("the calculator's Alt+S") << "计算器"
                                                << "7"
                                                << "5" << int(kColDfJE);
        QTest::newRow("the item picker, then the line dialog's Enter") << "数量"
                                                                       << "8200"
                                                                       << "5" << int(kColDfJE);
    }
    void keysTypedRightAfterAPickerOrTheCalculatorClosesGoWhereTheEntryMoves() {
        QFETCH(QString, window);
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QFETCH(int, col);
        MessageRecorder messages;
        // The calculator and the line dialog, as the program's commands link them.
        RegisterPzSrLinks();
        RegisterLineDialogLinks();
        const auto unlink = qScopeGuard([] {
            FreeCalc();
            SetPzSrCalcLink({});
            SetPzSrHelpLink({});
            SetPzSrLineDialogLink({});
            SetPzSrBalanceLink({});
        });
        Open();
        QVERIFY(AddVoucher(QStringLiteral("15")));
        Type(QStringLiteral("收到投资"));
        Enter();  // -> account
        QList<TestSupport::Stroke> strokes;
        QString account = QStringLiteral("6602001");
        if (window == QStringLiteral("数量")) {
            // 钢材, counted in its goods: the item picker, then the line dialog for the
            // quantity (2), its Enter through 单价 and 金额 to 保存 and on it.
            account = QStringLiteral("1403001");
            Type(account);
            Enter();  // picks, -> item
            strokes << TestSupport::Tap(Qt::Key_Return) << TestSupport::Chars(QStringLiteral("lwg"))
                    << TestSupport::Tap(Qt::Key_Return) << TestSupport::Chars(debit)
                    << TestSupport::Tap(Qt::Key_Return) << TestSupport::Chars(QStringLiteral("2"))
                    << TestSupport::Tap(Qt::Key_Return) << TestSupport::Tap(Qt::Key_Return)
                    << TestSupport::Tap(Qt::Key_Return) << TestSupport::Tap(Qt::Key_Return)
                    << TestSupport::Chars(credit);
        } else if (window == QStringLiteral("科目选择")) {
            strokes << TestSupport::Tap(Qt::Key_Return)
                    << TestSupport::Chars(QStringLiteral("6602001"))
                    << TestSupport::Tap(Qt::Key_Return) << TestSupport::Tap(Qt::Key_Return)
                    << TestSupport::Chars(QStringLiteral("12"));
        } else {
            Type(QStringLiteral("6602001"));
            Enter();  // picks, -> item
            Enter();  // -> debit
            strokes << TestSupport::Chars(QStringLiteral("=3+4")) << TestSupport::AccessKey('S')
                    << TestSupport::Tap(Qt::Key_Return) << TestSupport::Chars(QStringLiteral("5"));
        }
        QVERIFY(TestSupport::TypeToWindows(strokes));
        QVERIFY(!TestSupport::ModalInFront());
        // The entry window gets the keyboard back, as a window manager gives it.
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        QVERIFY(WaitEditorFocus());
        // The keys that waited for the keyboard go on, through the windows they open and close.
        auto* grid = Child<StringGrid>(*window_, "StringGrid1");
        const auto cell = [this, grid] {
            QLineEdit* editor = window_->CurrentEditor();
            return QStringLiteral("%1 %2")
                .arg(grid->Col())
                .arg(editor ? editor->text() : QString());
        };
        const QString wanted =
            QStringLiteral("%1 %2").arg(col).arg(col == kColJfJE ? debit : credit);
        QVERIFY2(UntilDone([&] { return cell() == wanted; }), qPrintable(cell()));
        QCOMPARE(window_->Document().Cell(kColKjdm, 1), account);
        if (window == QStringLiteral("数量")) {
            QCOMPARE(window_->Document().Cell(kColFzName, 1), QStringLiteral("螺纹钢"));
            QCOMPARE(window_->Document().Cell(kColJfSL, 1), QStringLiteral("2"));
        }
        QCOMPARE(grid->Row(), 1);
        if (col != kColJfJE) {
            QCOMPARE(window_->Document().Cell(kColJfJE, 1), debit);
        }
        QCOMPARE(messages.Texts(), QStringList());
        window_->Document().SetModified(false);
    }

    // A message box answered by a key typed right after the key that opened it (保存成功！ by
    // Enter, 确实要放弃吗？ by its letter Y), then Alt+A and the day, all queued at once as the
    // window system delivers them: 新增一笔 starts the next voucher and the day typed is its day.
    void theDayTypedAfterABoxAndTheAddKeyIsStored_data() {
        QTest::addColumn<char>("key");  // the access key that opens the box
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("saved");  // vouchers the box leaves stored
        QTest::newRow("保存成功！ answered by Enter") << 'S' << "\r" << 1;
        QTest::newRow("确实要放弃吗？ answered by its letter") << 'Q' << "y" << 0;
    }
    void theDayTypedAfterABoxAndTheAddKeyIsStored() {
        QFETCH(char, key);
        QFETCH(QString, answer);
        QFETCH(int, saved);
        MessageBoxHandler boxes;
        MessageHandler* previous = SetMessageHandler(&boxes);
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        Open();
        QVERIFY(AddVoucher(QStringLiteral("15")));
        const int pzh = Number();
        QVERIFY(TypeVoucher(QStringLiteral("12"), QStringLiteral("12")));
        QList<TestSupport::Stroke> strokes = TestSupport::AccessKey(key);
        strokes << (answer == QStringLiteral("\r") ? TestSupport::Tap(Qt::Key_Return)
                                                   : TestSupport::Chars(answer))
                << TestSupport::AccessKey('A') << TestSupport::Chars(QStringLiteral("16"));
        QVERIFY(TestSupport::TypeToWindows(strokes));
        QVERIFY(!TestSupport::ModalInFront());
        window_->activateWindow();
        QVERIFY(TestSupport::WaitActive(window_.get(), TestSupport::kHangMs));
        // The keys that waited for the keyboard go on: 新增一笔, then the day.
        auto* day = Child<QLineEdit>(*window_, "edtD");
        QVERIFY2(UntilDone([day] {
                     return FocusName() == QStringLiteral("edtD") &&
                            day->text() == QStringLiteral("16");
                 }),
                 qPrintable(FocusName() + u' ' + day->text()));
        QCOMPARE(window_->PzSrMode(), VoucherMode::Add);
        QCOMPARE(StoredLines(pzh).size(), 2 * saved);
        window_->Document().SetModified(false);
    }

    // Alt+X (删当前行) held over a voucher of four lines deletes one line, however the window
    // system marks the key's repeats (held 1.2 s, X repeats it 20 times, as release and press
    // pairs that Qt marks now and then); a quick hand pressing it twice deletes two.
    void aHeldDeleteLineKeyDeletesOneLine_data() {
        QTest::addColumn<int>("pattern");  // a TestSupport::Repeat, or -n: pressed twice n ms apart
        QTest::addColumn<int>("left");
        QTest::newRow("held, no repeat marked") << int(TestSupport::Repeat::Unmarked) << 3;
        QTest::newRow("held, a millisecond apart")
            << int(TestSupport::Repeat::MillisecondApart) << 3;
        QTest::newRow("held, some repeats marked") << int(TestSupport::Repeat::Mixed) << 3;
        QTest::newRow("pressed twice by a quick hand, 30 ms apart") << -30 << 2;
    }
    void aHeldDeleteLineKeyDeletesOneLine() {
        QFETCH(int, pattern);
        QFETCH(int, left);
        Open();
        auto unmodified = qScopeGuard([this] { window_->Document().SetModified(false); });
        QVERIFY(AddVoucher(QStringLiteral("15")));
        QVERIFY(TypeFourLines());
        const QList<TestSupport::TimedKey> keys =
            pattern < 0 ? TestSupport::PressedTwice(static_cast<ulong>(-pattern))
                        : TestSupport::HeldDown(static_cast<TestSupport::Repeat>(pattern));
        QVERIFY(TestSupport::SendTimed(window_->windowHandle(), Qt::Key_X, QStringLiteral("x"),
                                       Qt::AltModifier, keys));
        QCOMPARE(window_->Document().LineCount(), left);
    }

    // A key that opens or confirms the account picker, held down 1.2 s (X repeats it 20 times, as
    // release and press pairs that Qt marks now and then), acts once: Enter in an empty 会计科目
    // and F5 there open the picker and choose nothing (the repeats would confirm its first row,
    // 1001, an account nobody chose); Enter in the picker's search confirms the account typed,
    // and its repeats neither reach the grid nor open the picker again.  The account typed
    // afterwards is the one the line takes, where a slow hand's single key leaves the entry.
    void aKeyThatOpensOrConfirmsThePickerHeldActsOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inPicker");  // held in the picker's search, 4001 typed there
        QTest::addColumn<int>("pattern");    // a TestSupport::Repeat
        const int enter = Qt::Key_Return;
        const int f5 = Qt::Key_F5;
        QTest::newRow("Enter opening, no repeat marked")
            << enter << false << int(TestSupport::Repeat::Unmarked);
        QTest::newRow("Enter opening, a millisecond apart")
            << enter << false << int(TestSupport::Repeat::MillisecondApart);
        QTest::newRow("Enter opening, some repeats marked")
            << enter << false << int(TestSupport::Repeat::Mixed);
        QTest::newRow("F5 opening, no repeat marked")
            << f5 << false << int(TestSupport::Repeat::Unmarked);
        QTest::newRow("Enter confirming, no repeat marked")
            << enter << true << int(TestSupport::Repeat::Unmarked);
        QTest::newRow("Enter confirming, some repeats marked")
            << enter << true << int(TestSupport::Repeat::Mixed);
    }
    void aKeyThatOpensOrConfirmsThePickerHeldActsOnce() {
        QFETCH(int, key);
        QFETCH(bool, inPicker);
        QFETCH(int, pattern);
        MessageRecorder messages;
        Open();
        auto unmodified = qScopeGuard([this] { window_->Document().SetModified(false); });
        QVERIFY(AddVoucher(QStringLiteral("15")));
        Type(QStringLiteral("收到投资"));
        Enter();  // -> account
        auto* grid = Child<StringGrid>(*window_, "StringGrid1");
        QCOMPARE(grid->Col(), int(kColKmName));
        const auto held = static_cast<Qt::Key>(key);
        const QString text = held == Qt::Key_Return ? QStringLiteral("\r") : QString();
        const auto pickerOpen = [] {
            return KeptSelectKm2() != nullptr && KeptSelectKm2()->isVisible();
        };
        const QList<TestSupport::TimedKey> hold =
            TestSupport::HeldDown(static_cast<TestSupport::Repeat>(pattern));
        // What the picker holds once the hold is over (run in its event loop), and whether the
        // keys after it had their turn.
        QString afterHold = QStringLiteral("never seen");
        bool typedOn = false;
        if (inPicker) {
            // F5 and the code, then Enter held in the picker's search.
            QVERIFY(TestSupport::TypeToWindows(
                TestSupport::Tap(Qt::Key_F5) + TestSupport::Chars(QStringLiteral("4001")), [&] {
                    afterHold = KeptSelectKm2()->txtInput->text();
                    typedOn = TestSupport::SendTimed(window_->windowHandle(), held, text,
                                                     Qt::NoModifier, hold);
                }));
            QCOMPARE(afterHold, QStringLiteral("4001"));
        } else {
            // The key held where it opens the picker, then the code and Enter typed in it.
            QVERIFY(TestSupport::SendTimed(
                window_->windowHandle(), held, text, Qt::NoModifier, hold, [&] {
                    afterHold =
                        pickerOpen()
                            ? QStringLiteral("open, ") + window_->Document().Cell(kColKjdm, 1)
                            : QStringLiteral("closed, ") + window_->Document().Cell(kColKjdm, 1);
                    typedOn =
                        TestSupport::TypeToWindows(TestSupport::Chars(QStringLiteral("4001")) +
                                                   TestSupport::Tap(Qt::Key_Return));
                }));
            QCOMPARE(afterHold, QStringLiteral("open, "));
        }
        QVERIFY(typedOn);
        QVERIFY(!pickerOpen());
        QCOMPARE(window_->Document().Cell(kColKjdm, 1), QStringLiteral("4001"));
        QCOMPARE(window_->Document().LineCount(), 1);
        // Where the one key leaves the entry: Enter that opened the picker moves on once it
        // closes; the picker F5 opened leaves the keyboard in 会计科目.
        const bool enterOpened = held == Qt::Key_Return && !inPicker;
        QCOMPARE(grid->Col(), enterOpened ? int(kColFzName) : int(kColKmName));
        QCOMPARE(messages.Texts(), QStringList());
    }

private:
    void Open() {
        window_ = EntryWindowTesting::OpenEntryWindow();
        QVERIFY(window_);
    }

    // The access key of `button`, Alt+`letter`, then the keys of `typed`: all at once, or the
    // latter only once the button's click has come (a slow hand).  False when the click never
    // comes.
    [[nodiscard]] bool TypeKeys(const char* button, char letter, const QString& typed,
                                bool atOnce) {
        QSignalSpy clicks(Child<QPushButton>(*window_, button), &QAbstractButton::clicked);
        const QList<TestSupport::Stroke> access = TestSupport::AccessKey(letter);
        if (atOnce && !TestSupport::TypeAtOnce(access + TestSupport::Chars(typed))) {
            return false;
        }
        if (!atOnce && !TestSupport::TypeAtOnce(access)) {
            return false;
        }
        if (!QTest::qWaitFor([&clicks] { return clicks.count() == 1; }, TestSupport::kHangMs)) {
            return false;
        }
        return atOnce || TestSupport::TypeAtOnce(TestSupport::Chars(typed));
    }

    // Waits until `done` holds, the entry window getting the keyboard back whenever no window has
    // it (a window in front of it has gone), as a window manager gives it; whether it held within
    // the hang deadline.
    [[nodiscard]] bool UntilDone(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                if (QApplication::activeWindow() == nullptr && window_->isVisible()) {
                    window_->activateWindow();
                }
                return done();
            },
            TestSupport::kHangMs);
    }

    // Whether the grid's cell editor gets the keyboard.
    [[nodiscard]] bool WaitEditorFocus() {
        return QTest::qWaitFor(
            [this] {
                QWidget* focus = QApplication::focusWidget();
                return focus != nullptr && focus == window_->CurrentEditor();
            },
            TestSupport::kHangMs);
    }

    // The number of the voucher shown.
    int Number() { return Child<QLineEdit>(*window_, "edtPzh")->text().toInt(); }

    [[nodiscard]] static bool WaitFocus(const QString& name) {
        return QTest::qWaitFor([name] { return FocusName() == name; }, TestSupport::kHangMs);
    }

    // 新增一笔 from the keyboard (Alt+A with the grid holding the keyboard), `day` typed over the
    // proposed day, then Enter through 凭证号 and 附件 into line 1.
    [[nodiscard]] bool AddVoucher(const QString& day) {
        Child<StringGrid>(*window_, "StringGrid1")->setFocus();
        if (!WaitFocus(QStringLiteral("StringGrid1"))) {
            return false;
        }
        if (!TypeKeys("btnAdd1", 'A', QString(), false) ||
            window_->PzSrMode() != VoucherMode::Add || !WaitFocus(QStringLiteral("edtD"))) {
            return false;
        }
        Type(day);
        return FromDayToGrid();
    }

    // Enter from 日 through 凭证号 and 附件 into line 1's 摘要.
    [[nodiscard]] bool FromDayToGrid() {
        Enter();
        Enter();
        Enter();
        return WaitEditorFocus();
    }

    // Two lines typed from line 1's 摘要: 收到投资, 1001 with `debit`; 4001 with `credit`, left in
    // its cell unless `enterLast`.
    [[nodiscard]] bool TypeVoucher(const QString& debit, const QString& credit,
                                   bool enterLast = true) {
        const VoucherDocument& doc = window_->Document();
        Type(QStringLiteral("收到投资"));
        Enter();  // -> account
        Type(QStringLiteral("1001"));
        Enter();  // picks, -> item
        Enter();  // -> debit
        Type(debit);
        Enter();  // -> credit
        Enter();  // unbalanced: line 2
        if (doc.LineCount() != 2 ||
            window_->Document().Cell(kColKjdm, 1) != QStringLiteral("1001")) {
            return false;
        }
        Enter();  // -> account
        Type(QStringLiteral("4001"));
        Enter();  // picks, -> item
        Enter();  // -> debit
        Enter();  // -> credit
        Type(credit);
        if (enterLast) {
            Enter();  // balanced: no third line
        }
        return doc.LineCount() == 2 && doc.Cell(kColKjdm, 2) == QStringLiteral("4001");
    }

    // Four lines of 收到投资 typed from line 1's 摘要, Enter after each: 1001 with 12 in 借方,
    // then 4001 with 5, 4 and 3 in 贷方 (each short of the balance, the next line follows).
    [[nodiscard]] bool TypeFourLines() {
        Type(QStringLiteral("收到投资"));
        Enter();  // -> account
        Type(QStringLiteral("1001"));
        Enter();  // picks, -> item
        Enter();  // -> debit
        Type(QStringLiteral("12"));
        Enter();  // -> credit
        Enter();  // unbalanced: line 2
        for (const char* credit : {"5", "4", "3"}) {
            Enter();  // -> account
            Type(QStringLiteral("4001"));
            Enter();  // picks, -> item
            Enter();  // -> debit
            Enter();  // -> credit
            Type(QString::fromLatin1(credit));
            Enter();  // unbalanced: the next line; balanced after the last
        }
        return window_->Document().LineCount() == 4 &&
               window_->Document().Cell(kColKjdm, 4) == QStringLiteral("4001");
    }

    // A click of the mouse on the cell at `col` of line `row`, which then has the keyboard.
    [[nodiscard]] bool ClickCell(int col, int row) {
        auto* grid = Child<StringGrid>(*window_, "StringGrid1");
        const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        return grid->Row() == row && grid->Col() == col && WaitEditorFocus();
    }

    std::unique_ptr<EntryWindowTesting::DataRoot> root_;
    std::unique_ptr<TestSupport::ProgramWindowRules> rules_;
    std::unique_ptr<TfrmPzSr> window_;
};

TAVRIX_QTEST(VoucherEntryFastHandTest)
#include "VoucherEntryFastHandTest.moc"
