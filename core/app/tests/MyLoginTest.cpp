/*
 * Drives the login window against a scratch system database and checks what the operator sees,
 * whom the process takes as the current operator and what the password column holds afterwards.
 * The database comes first in a test and the window after it, because the window reads the
 * operator table while it is being constructed. Most tests fill fields by object name and call the
 * click handlers directly; real keys and clicks are sent where focus, menus or stacked panels
 * matter. A modal window is answered by a callback registered before the click that opens it.
 * Login results live in globals that outlast a test, so they are reset after it.
 */
#include "core/app/MyLogin.h"

#include <vector>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "core/app/MyLoginAdm.h"
#include "core/app/MyLoginPwd.h"
#include "core/app/PasswordHash.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/FieldMenu.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/WindowWaits.h"

namespace {

// One administrator with code 1, an empty password and NULL rights. Tests that only need some
// operator to exist share this row; those that depend on a non-empty stored password insert their
// own.
const QString kShipped = QStringLiteral(
    "INSERT INTO urGL (bh, mc, mm, IsAdmin, qx) VALUES ('1', '管理员', '', 1, NULL);");

// Reads the column straight from the database instead of through a window, so a test sees what was
// really written.
QString StoredPassword(const QString& bh) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                   QStringLiteral("select mm from urGL where bh = ?"), {bh})) {
        // A marker that is not empty: a failed query cannot pass for an operator whose stored
        // password is empty.
        return QStringLiteral("<unreadable>");
    }
    return q->AsString(QStringLiteral("mm"));
}

// The name must belong to a line edit inside the window. findChild gives null otherwise, and the
// callers use the result at once.
QLineEdit* Edit(QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

}  // namespace

class MyLoginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function, also after one that stopped at a failed check.
    // Tests that expect CurUserMc to be empty without clearing it themselves depend on it, since
    // other tests log in.
    void cleanup() { ResetProcessState(); }

    // Follows one row through a login: the table holds an empty password, the handler accepts an
    // empty field, and afterwards the column holds a hash that still matches the empty password.
    void shippedOperatorLogsInWithAnEmptyPasswordThatBecomesAHash() {
        UiTest::SysDb db(kShipped);
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLogin login;
        QCOMPARE(login.windowTitle(), AppTitle);
        QCOMPARE(Edit(login, "edtBH")->text(), QStringLiteral("1"));
        QCOMPARE(Edit(login, "edtMC")->text(), QStringLiteral("管理员"));
        QVERIFY(!Edit(login, "edtMC")->isEnabled());
        QCOMPARE(login.findChild<QLabel*>(QStringLiteral("Panel4"))->text(),
                 QStringLiteral(
                     "系统中默认操作员代号为 1，密码为空；您也可点击[操作员管理]增加新操作员。"));
        QCOMPARE(QxCodes[62], 108);  // the login window fills the rights table
        login.btnOKClick();
        QCOMPARE(recorder.Count(), 0);
        // The dialog was never run modally, so its result code is what shows that the handler
        // accepted it.
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CurUserMc, QStringLiteral("管理员"));
        QVERIFY(CurUserIsAdmin);
        QVERIFY(CurUserQx.isEmpty());
        const QString stored = StoredPassword(QStringLiteral("1"));
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(PasswordMatches(stored, QString()));
        QVERIFY(Edit(login, "edtMM")->text().isEmpty());
    }

    // Each row gets a new window and recorder on the same two operators. An empty message stands
    // for a successful login as the second operator, so such a row must use that operator's code.
    void loginChecksShowTheirMessages() {
        UiTest::SysDb db(QStringLiteral(
            "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', '管理员', '', 1), ('ab', '张三', 'pw', 0);"));
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        // In the last row " AB " has to find 'ab' and "PW" has to match 'pw', so blanks around the
        // code and the case of both entries must not count. The first row's code is two blanks and
        // is treated as no code at all.
        const struct {
            const char* label;
            QString code;
            QString password;
            QString message;  // empty: logged in
        } cases[] = {
            {"empty code with a password", QStringLiteral("  "), QStringLiteral("pw"),
             QStringLiteral("请输入操作员代号。")},
            {"unknown code", QStringLiteral("zz"), QString(), QStringLiteral("没有该操作员！")},
            {"wrong password", QStringLiteral("ab"), QStringLiteral("px"),
             QStringLiteral("密码错误！")},
            {"capitals and blanks", QStringLiteral(" AB "), QStringLiteral("PW"), QString()},
        };
        for (const auto& c : cases) {
            // cleanup() does not run between rows, so a name left by one login would spoil the
            // check that a refused row leaves nobody logged in.
            CurUserMc.clear();
            MessageRecorder recorder;
            TfrmLogin login;
            Edit(login, "edtBH")->setText(c.code);
            // setText moves no focus, so the handler for leaving the field is called by hand; it
            // is what looks up the name.
            login.edtBHExit();
            Edit(login, "edtMM")->setText(c.password);
            login.btnOKClick();
            if (c.message.isEmpty()) {
                QVERIFY2(recorder.Count() == 0, c.label);
                QCOMPARE(CurUserMc, QStringLiteral("张三"));
                QCOMPARE(Edit(login, "edtMC")->text(), QStringLiteral("张三"));
            } else {
                QCOMPARE(recorder.Texts(), QStringList{c.message});
                QVERIFY2(CurUserMc.isEmpty(), c.label);
            }
        }
    }

    // The login window is a tool window without border icons; the password change has no border
    // icons either; every password field shows "*" for each character.
    void windowsHaveNoBorderIconsAndPasswordsShowStars() {
        UiTest::SysDb db(kShipped);
        TfrmLogin login;
        const Qt::WindowFlags flags = login.windowFlags();
        // Window types share bits: Qt::Tool includes the bits of Qt::Dialog. Masking and comparing
        // the whole type tells them apart, where testing single bits would not.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        TfrmLoginPwd change;
        for (const Qt::WindowFlags f : {flags, change.windowFlags()}) {
            // With CustomizeWindowHint Qt adds no default title bar buttons, so the missing hints
            // checked next really mean missing buttons.
            QVERIFY(f & Qt::CustomizeWindowHint);
            QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        }
        TfrmLoginAdm management;
        const std::pair<QWidget*, const char*> fields[] = {{&login, "edtMM"},
                                                           {&change, "edtMM1"},
                                                           {&change, "edtMM2"},
                                                           {&management, "edtMM1"},
                                                           {&management, "edtMM2"}};
        for (const auto& [window, name] : fields) {
            QLineEdit* edit = Edit(*window, name);
            edit->setText(QStringLiteral("ab1"));
            // displayText() is what is painted and text() what the handlers read: "ab1" must show
            // as three stars yet stay "ab1" underneath.
            QCOMPARE(edit->displayText(), QStringLiteral("***"));
            QCOMPARE(edit->text(), QStringLiteral("ab1"));
        }
    }

    // 编号 looks its operator up as it is left for another field (the name beside it), never as
    // its own menu opens over it.
    void theCodeIsLookedUpAsItIsLeftNotForItsMenu() {
        // Two operators are needed so that a lookup is visible: the window starts on one name, and
        // a change to the other proves that the code was looked up.
        UiTest::SysDb db(QStringLiteral(
            "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', '管理员', '', 1), ('ab', '张三', 'pw', 0);"));
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLogin login;
        QLineEdit* code = Edit(login, "edtBH");
        QLineEdit* name = Edit(login, "edtMC");
        // The check macros return from this lambda only. A failure inside skips the remaining
        // steps, and the recorder check after the call still runs.
        TestSupport::RunInsideLoop(login, [&] {
            QWindow* window = login.windowHandle();
            code->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(code->hasFocus(), TestSupport::kHangMs);
            code->setText(QStringLiteral("ab"));
            // The key goes to the native window, which passes it to the focused field, so the
            // focus moves as it does for the operator.
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            QCOMPARE(name->text(), QStringLiteral("张三"));

            // Back in 编号, a code of nobody: neither another window taking the keyboard nor its
            // menu looks it up, and the menu pastes.
            code->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(code->hasFocus(), TestSupport::kHangMs);
            code->setText(QStringLiteral("z"));
            QVERIFY(TestSupport::KeyboardToAnotherWindowAndBack(code));
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            // The name of 'ab' still standing beside "z" is the proof that no lookup ran, because
            // a lookup of an unknown code empties the name, as the last step shows.
            QCOMPARE(name->text(), QStringLiteral("张三"));
            // End drops any selection and puts the cursor last, so the paste appends: "z" and "z"
            // give "zz". Over a selection it would replace and leave "z".
            QTest::keyClick(window, Qt::Key_End);
            QGuiApplication::clipboard()->setText(QStringLiteral("z"));
            QMenu* menu = TestSupport::RightClickForMenu(code);
            QVERIFY2(menu != nullptr, "no menu opened on 编号");
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            QCOMPARE(name->text(), QStringLiteral("张三"));
            QCOMPARE(QApplication::activePopupWidget(), menu);
            // While the menu holds the keyboard the window still remembers the code field as its
            // focus widget, so the operator has not left it for another field.
            QCOMPARE(login.focusWidget(), code);
            QAction* paste = TestSupport::PasteEntry(menu);
            QVERIFY(paste != nullptr && paste->isEnabled());
            TestSupport::ClickEntry(menu, paste);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr,
                                     TestSupport::kHangMs);
            QCOMPARE(code->text(), QStringLiteral("zz"));
            QTRY_VERIFY_WITH_TIMEOUT(code->hasFocus(), TestSupport::kHangMs);
            QCOMPARE(name->text(), QStringLiteral("张三"));

            // Left for the password, the code names nobody.
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            QCOMPARE(name->text(), QString());
            QCOMPARE(login.focusWidget(), Edit(login, "edtMM"));
        });
        // An unknown code is silent while the operator moves between fields; the message about it
        // belongs to the OK button.
        QCOMPARE(recorder.Count(), 0);
    }

    void passwordFieldTakesTenCharacters() {
        UiTest::SysDb db(kShipped);
        TfrmLogin login;
        // Eleven digits are typed; the eleventh is dropped and the first ten stay.
        QTest::keyClicks(Edit(login, "edtMM"), QStringLiteral("12345678901"));
        QCOMPARE(Edit(login, "edtMM")->text(), QStringLiteral("1234567890"));
    }

    // The order matters: the old password typed in the login window opens the change dialog, the
    // first save is refused, the second one stores, and the login window is then tried with the
    // old and the new password.
    void passwordChangeStoresTheNewHash() {
        UiTest::SysDb db(QStringLiteral(
            "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', '管理员', 'old', 1);"));
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLogin login;
        Edit(login, "edtMM")->setText(QStringLiteral("old"));
        QString question;
        // Registered before btnPwdClick, which does not return until the dialog is closed.
        UiTest::WhenModal<TfrmLoginPwd>([&](TfrmLoginPwd* dialog) {
            question = dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            Edit(*dialog, "edtMM1")->setText(QStringLiteral("New1"));
            Edit(*dialog, "edtMM2")->setText(QStringLiteral("x"));
            dialog->btnSaveClick();  // differ: the dialog says so and stays open
            // "New1" and " new1 " count as the same password: blanks around it and capitals are
            // ignored. The earlier "x" was refused.
            Edit(*dialog, "edtMM2")->setText(QStringLiteral(" new1 "));
            dialog->btnSaveClick();
        });
        login.btnPwdClick();
        QCOMPARE(question, QStringLiteral("将管理员的密码修改为："));
        // Exactly these two messages in this order: one from the refused save, one from the
        // successful one.
        QCOMPARE(recorder.Texts(), (QStringList{QStringLiteral("两次密码不符！"),
                                                QStringLiteral("管理员的密码已修改！")}));
        QVERIFY(PasswordMatches(StoredPassword(QStringLiteral("1")), QStringLiteral("new1")));
        QCOMPARE(Edit(login, "edtMM")->text(),
                 QStringLiteral("old"));  // the field keeps what was typed
        recorder.Clear();
        // The field still holds "old", which no longer matches the stored hash, so the login is
        // refused.
        login.btnOKClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("密码错误！")});
        // Matches the password saved as "New1", again whatever the case.
        Edit(login, "edtMM")->setText(QStringLiteral("NEW1"));
        login.btnOKClick();
        QCOMPARE(CurUserMc, QStringLiteral("管理员"));
    }

    void passwordChangeNeedsTheCurrentPassword() {
        UiTest::SysDb db(QStringLiteral(
            "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', '管理员', 'old', 1);"));
        MessageRecorder recorder;
        TfrmLogin login;
        // The password field was left empty while the stored password is 'old'. The refusal comes
        // before any dialog, so no callback is registered to answer one.
        login.btnPwdClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("密码错误！")});
        QVERIFY(PasswordMatches(StoredPassword(QStringLiteral("1")), QStringLiteral("old")));
    }

    void managementAccessDependsOnTheNumberOfOperators() {
        // The rule behind the rows: with no operator the management opens at once; with one, the
        // password decides and IsAdmin does not, as the row with IsAdmin 0 still opens it; with
        // two, a right password is not enough and IsAdmin must be set.
        const struct {
            const char* label;
            QString script;
            QString code;
            QString password;
            bool opens;
            QString message;
        } cases[] = {
            {"no operator: at once", QString(), QString(), QString(), true, QString()},
            {"one operator, wrong password",
             QStringLiteral("INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', 'a', 'pw', 1);"),
             QStringLiteral("1"), QStringLiteral("x"), false, QStringLiteral("密码错误！")},
            {"one operator, right password",
             QStringLiteral("INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', 'a', 'pw', 0);"),
             QStringLiteral("1"), QStringLiteral("pw"), true, QString()},
            {"two operators, not an administrator",
             QStringLiteral(
                 "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', 'a', '', 1), ('2', 'b', '', 0);"),
             QStringLiteral("2"), QString(), false,
             QStringLiteral(
                 "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
                 "　　进入登录界面的【操作员管理】处查看。")},
            {"two operators, an administrator",
             QStringLiteral(
                 "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', 'a', '', 1), ('2', 'b', '', 0);"),
             QStringLiteral("1"), QString(), true, QString()},
        };
        for (const auto& c : cases) {
            // Built anew for each row, so the number of operators is exactly what the row's script
            // inserts. The window is declared later and is therefore destroyed before the
            // database.
            UiTest::SysDb db(c.script);
            QVERIFY2(db.Ok(), qPrintable(db.Error()));
            MessageRecorder recorder;
            TfrmLogin login;
            // An empty script means an empty operator table, for which the window shows a
            // different hint.
            if (c.script.isEmpty()) {
                QCOMPARE(login.findChild<QLabel*>(QStringLiteral("Panel4"))->text(),
                         QStringLiteral("系统中没有用户，请点击[用户管理]增加。"));
            }
            Edit(login, "edtBH")->setText(c.code);
            Edit(login, "edtMM")->setText(c.password);
            bool opened = false;
            UiTest::WhenModal<TfrmLoginAdm>([&opened](TfrmLoginAdm* management) {
                opened = true;
                management->btnCloseClick();
            });
            // The management window is modal: had it opened, it was answered within the click.
            login.btnUsersClick();
            // Compared with the expectation in both directions: a window that opens when it must
            // not fails as surely as one that stays away.
            QVERIFY2(opened == c.opens, c.label);
            QCOMPARE(recorder.Texts(),
                     c.message.isEmpty() ? QStringList() : QStringList{c.message});
            QVERIFY2(CurUserMc.isEmpty(), c.label);  // managing operators is not a login
        }
    }

    // The login window is one the operator works in: 修改密码, 操作员管理 and its rights editor
    // are panels of it, one in front of another, and Esc closes each.
    void itsWindowsArePanelsOfIt() {
        UiTest::SysDb db(QStringLiteral(
            "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', '管理员', 'old', 1);"));
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLogin login;
        // Real clicks and Esc need a shown, active window, unlike the handlers called directly in
        // other tests.
        login.show();
        login.activateWindow();
        QVERIFY(TestSupport::WaitActive(&login));
        // With a single operator both buttons ask for the password, so it is typed once before the
        // rows start.
        QTest::keyClicks(Edit(login, "edtMM"), QStringLiteral("old"));
        // A step names the window expected in front and, optionally, a button to click there.
        // btnUsers needs three steps for two windows: the management opens, its btnQX opens the
        // rights editor, and when that closes the management is in front again and is closed in
        // turn. The suffix 面板 marks a panel, as against a window of its own.
        const struct {
            const char* clicked;
            std::vector<TestSupport::PanelStep> steps;
            QStringList shown;
        } cases[] = {
            {"btnPwd", {{QStringLiteral("frmLoginPwd")}}, {QStringLiteral("frmLoginPwd 面板")}},
            {"btnUsers",
             {{.window = QStringLiteral("frmLoginAdm"), .click = QStringLiteral("btnQX")},
              {QStringLiteral("frmUserQX")},
              {QStringLiteral("frmLoginAdm")}},
             {QStringLiteral("frmLoginAdm 面板"), QStringLiteral("frmUserQX 面板"),
              QStringLiteral("frmLoginAdm 面板")}},
        };
        for (const auto& c : cases) {
            // The previous row closed its panels, so the login window must be active again before
            // the next click.
            login.activateWindow();
            QVERIFY(TestSupport::WaitActive(&login));
            auto* button = login.findChild<QPushButton*>(QString::fromLatin1(c.clicked));
            const QStringList shown = TestSupport::OpenInTurn(
                login, [button] { QTest::mouseClick(button, Qt::LeftButton); }, c.steps);
            QCOMPARE(shown, c.shown);
        }
        QVERIFY2(recorder.Texts().isEmpty(), qPrintable(recorder.Texts().join(u'|')));
    }

    void unreadableOperatorTableIsAnError() {
        UiTest::SysDb db(QStringLiteral("DROP TABLE urGL;"));
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLogin login;
        // Recorded already by the constructor: nothing has been shown or clicked yet.
        QCOMPARE(recorder.Count(), 1);
        QCOMPARE(recorder.Messages().front().kind, MsgKind::Error);
        QVERIFY(recorder.LastText().startsWith(
            QStringLiteral("无法读取系统数据库 cwSys.mdb 中的操作员表")));
        // Whatever needs the operator table is disabled, while closing the window remains
        // possible.
        QVERIFY(!login.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
        QVERIFY(!login.findChild<QPushButton*>(QStringLiteral("btnUsers"))->isEnabled());
        QVERIFY(login.findChild<QPushButton*>(QStringLiteral("btnClose"))->isEnabled());
        bool opened = false;
        UiTest::WhenModal<TfrmLoginAdm>([&opened](TfrmLoginAdm* management) {
            opened = true;
            management->btnCloseClick();
        });
        // The direct call goes past the disabled button, so the handler itself has to refuse.
        login.btnUsersClick();  // never the management of "no operators" (modal: within the click)
        QVERIFY(!opened);
        login.btnCloseClick();
        QVERIFY(CurUserMc.isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp; without
// it the class's meta-object code would not be built in.
TAVRIX_QTEST(MyLoginTest)
#include "MyLoginTest.moc"
