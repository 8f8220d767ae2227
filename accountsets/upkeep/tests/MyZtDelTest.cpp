// The windows 删除或暂停账套 and 隐藏账套 driven by their component names: the launcher finds the
// three upkeep commands; the list with the paused sets and without the hidden ones, the chosen
// set's details, pause, resume and delete from "确认" with the ticks cleared or kept, and F8 with
// its password opening the hide window, whose saved ticks the list follows.

#include "accountsets/upkeep/MyZtDel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accountsets/AccountSetCommands.h"
#include "accountsets/upkeep/MyZtDel2.h"
#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/app/CommandRegistry.h"
#include "core/app/PasswordPrompt.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << list.item(i)->text();
    }
    return items;
}

QStringList Ticked(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->checkState() == Qt::Checked) {
            items << list.item(i)->text();
        }
    }
    return items;
}

bool AnyTicked(const TfrmZtDel& window) {
    return window.rdoPause->isChecked() || window.rdoReuse->isChecked() ||
           window.rdoDel->isChecked();
}

}  // namespace

class MyZtDelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<UpkeepTest::DataFolder>();
        QVERIFY(folder_->Ok());
        QVERIFY(folder_->SetPassword(QStringLiteral("pw")));
        for (const UpkeepTest::SetOptions& set :
             {UpkeepTest::SetOptions{.id = 7, .mc = QStringLiteral("甲公司")},
              UpkeepTest::SetOptions{.id = 8, .mc = QStringLiteral("乙公司"), .paused = true},
              UpkeepTest::SetOptions{.id = 9, .mc = QStringLiteral("丙公司"), .hidden = true},
              UpkeepTest::SetOptions{.id = 10, .mc = QStringLiteral("丁公司")}}) {
            QString why;
            QVERIFY2(folder_->AddSet(set, &why), qPrintable(why));
        }
        QVERIFY(UpkeepTest::DataFolder::Touch(SysDataDir + QStringLiteral("报表定义_帐套7.xlsx")));
        QVERIFY(
            UpkeepTest::DataFolder::Touch(ReportDir + QStringLiteral("报表_帐套7_201203.xlsx")));
        SetPasswordAnswerer([this](const QString& title, const QString& prompt) {
            asked_ << title + u'|' + prompt;
            return password_;
        });
        password_ = QStringLiteral("pw");
        asked_.clear();
        RegisterAccountSetCommands();
    }
    void cleanup() {
        SetPasswordAnswerer({});
        for (const char* name : {"TfrmZtDel", "TfrmZTModiYM", "TfrmZtModi"}) {
            UnregisterCommandWindow(QString::fromLatin1(name));
        }
        folder_.reset();
    }

    void theLauncherFindsTheThreeUpkeepWindows() {
        for (const char* name : {"TfrmZtDel", "TfrmZTModiYM", "TfrmZtModi"}) {
            const CommandWindowEntry* entry = FindCommandWindow(QString::fromLatin1(name));
            QVERIFY2(entry != nullptr, name);
            std::unique_ptr<QDialog> window = entry->create();
            QVERIFY(window != nullptr);
            // The delete window is shown without a set too; the other two only with sets.
            QCOMPARE(static_cast<bool>(entry->chooserRows), QByteArray(name) != "TfrmZtDel");
            if (entry->chooserRows) {
                QCOMPARE(entry->chooserRows(*window), 3);
            }
        }
    }

    void listAndDetailsOfTheChosenSet() {
        MessageRecorder messages;
        std::unique_ptr<QDialog> created = FindCommandWindow(QStringLiteral("TfrmZtDel"))->create();
        auto* window = qobject_cast<TfrmZtDel*>(created.get());
        QVERIFY(window != nullptr);
        window->show();
        QCOMPARE(window->windowTitle(), QStringLiteral("删除或暂停账套"));
        QCOMPARE(window->Label1->text(), QStringLiteral("账套暂停(恢复)、删除"));
        QCOMPARE(window->Label2->text(), QStringLiteral("选择账套( 共 3 个)"));
        QCOMPARE(window->Label3->text(), QStringLiteral("所选账套的相关信息："));
        QCOMPARE(Items(*window->ListBox1),
                 (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                              QStringLiteral("丁公司")}));
        QCOMPARE(window->rdoPause->text(), QStringLiteral("暂停(仍可查询；可恢复)"));
        QCOMPARE(window->rdoReuse->text(), QStringLiteral("恢复"));
        QCOMPARE(window->rdoDel->text(), QStringLiteral("完全删除(不可恢复)"));
        QCOMPARE(window->Button1->text(), QStringLiteral("确认"));
        QCOMPARE(window->Button2->text(), QStringLiteral("退出"));
        QVERIFY(window->rdoPause->toolTip().startsWith(QStringLiteral("暂停后若要恢复，则：\n")));
        QCOMPARE(window->rdoReuse->toolTip(), QStringLiteral("(请参见[暂停]的说明)"));
        QVERIFY(window->Memo1->toPlainText().isEmpty());
        QVERIFY(!AnyTicked(*window));

        window->ListBox1->setCurrentRow(1);
        QCOMPARE(window->Memo1->toPlainText(),
                 QStringLiteral("\n账套名称：乙公司\n单位名称：乙公司有限责任公司\n编码规则：4333\n"
                                "启用年月：2012年3月\n记账年月：2013年2月\n"
                                "数据库名：cw8.mdb( 该文件存在 )\n账套状态：暂停"));
        TestSupport::SaveScreenshot(window, QStringLiteral("TfrmZtDel"));
        QVERIFY(messages.Texts().isEmpty());
    }

    void pauseResumeAndDeleteFromConfirm() {
        MessageRecorder messages;
        TfrmZtDel window;
        window.show();
        // Nothing ticked, then nothing chosen: the ticks stay as they are.
        window.Button1->click();
        window.rdoPause->setChecked(true);
        window.Button1->click();
        QCOMPARE(messages.Texts(), (QStringList{ZtDelText::kChoose, ZtDelText::kSelectSet}));
        QVERIFY(window.rdoPause->isChecked());

        window.ListBox1->setCurrentRow(0);
        window.Button1->click();
        QCOMPARE(messages.LastText(), ZtDelText::kPaused);
        QVERIFY(!AnyTicked(window));
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        QCOMPARE(window.ListBox1->currentRow(), -1);
        QCOMPARE(
            UpkeepTest::DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                         QStringLiteral("select pause from ztGL where ID = 7")),
            QStringList{QStringLiteral("1")});

        window.ListBox1->setCurrentRow(0);
        window.rdoReuse->setChecked(true);
        window.Button1->click();
        QCOMPARE(messages.LastText(), ZtDelText::kResumed);

        // A wrong password keeps the tick; the right one deletes.
        messages.Clear();
        window.ListBox1->setCurrentRow(0);
        window.rdoDel->setChecked(true);
        password_ = QStringLiteral("pwx");
        messages.QueueAnswer(MsgAnswer::Yes);
        window.Button1->click();
        QCOMPARE(messages.Texts(),
                 (QStringList{ZtDelText::kConfirmDelete, ZtDelText::kWrongPassword}));
        QVERIFY(window.rdoDel->isChecked());
        QCOMPARE(asked_, QStringList{QStringLiteral("密码确认|") + ZtPasswordPrompt()});

        messages.Clear();
        password_ = QStringLiteral("PW");
        messages.QueueAnswer(MsgAnswer::Yes);
        window.Button1->click();
        QCOMPARE(messages.Texts(), (QStringList{ZtDelText::kConfirmDelete, ZtDelText::kDeleted}));
        QVERIFY(!AnyTicked(window));
        QCOMPARE(Items(*window.ListBox1),
                 (QStringList{QStringLiteral("乙公司"), QStringLiteral("丁公司")}));
        QCOMPARE(window.Label2->text(), QStringLiteral("选择账套( 共 3 个)"));  // of the opening
        QVERIFY(!QFileInfo::exists(SysDataDir + QStringLiteral("cw7.mdb")));
        QVERIFY(!QFileInfo::exists(ReportDir + QStringLiteral("报表_帐套7_201203.xlsx")));
    }

    void pauseFromTheKeyboardAlone() {
        MessageRecorder messages;
        TfrmZtDel window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QCOMPARE(QApplication::focusWidget(), window.ListBox1);
        QTest::keyClick(window.ListBox1, Qt::Key_Space);
        QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("账套名称：甲公司")));
        // Enter moves on to the choices and from a choice to 确认, which Enter presses.
        QTest::keyClick(window.ListBox1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.rdoPause);
        QTest::keyClick(window.rdoPause, Qt::Key_Space);
        QVERIFY(window.rdoPause->isChecked());
        QTest::keyClick(window.rdoPause, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.Button1);
        QVERIFY(messages.Texts().isEmpty());
        QTest::keyClick(window.Button1, Qt::Key_Return);
        QCOMPARE(messages.Texts(), QStringList{ZtDelText::kPaused});
        QCOMPARE(
            UpkeepTest::DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                         QStringLiteral("select pause from ztGL where ID = 7")),
            QStringList{QStringLiteral("1")});
        // F8 reaches the window from the list too.
        password_ = std::nullopt;
        QTest::keyClick(window.ListBox1, Qt::Key_F8);
        QCOMPARE(asked_, QStringList{QStringLiteral("密码确认|请输入你的登陆密码mm：")});
    }

    void f8OpensTheHideWindowAndTheListFollowsItsTicks() {
        MessageRecorder messages;
        TfrmZtDel window;
        window.show();
        QString memo;
        QStringList listed;
        QStringList tickedAtStart;
        QStringList afterButtons;
        UiTest::WhenModal<TfrmZtDel2>([&](TfrmZtDel2* hide) {
            memo = hide->lblMemo->text();
            listed = Items(*hide->CheckListBox1);
            tickedAtStart = Ticked(*hide->CheckListBox1);
            hide->btnAllYes->click();
            afterButtons << QString::number(Ticked(*hide->CheckListBox1).size());
            hide->btnAllNot->click();
            afterButtons << QString::number(Ticked(*hide->CheckListBox1).size());
            hide->CheckListBox1->item(2)->setCheckState(Qt::Checked);  // 丙公司
            hide->btnAllReverse->click();
            afterButtons << Ticked(*hide->CheckListBox1).join(u',');
            hide->CheckListBox1->item(1)->setCheckState(Qt::Unchecked);  // 乙公司
            hide->CheckListBox1->item(3)->setCheckState(Qt::Unchecked);  // 丁公司
            TestSupport::SaveScreenshot(hide, QStringLiteral("TfrmZtDel2"));
            hide->btnSave->click();
        });
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(asked_, QStringList{QStringLiteral("密码确认|请输入你的登陆密码mm：")});
        QCOMPARE(memo, QStringLiteral("将要隐藏的账套打勾并保存，\n反之，去掉打勾并保存即可。\n\n"
                                      "注：被隐藏的账套所有地方均不显示！"));
        QCOMPARE(listed, (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                                      QStringLiteral("丙公司"), QStringLiteral("丁公司")}));
        QCOMPARE(tickedAtStart, QStringList{QStringLiteral("丙公司")});
        QCOMPARE(afterButtons, (QStringList{QStringLiteral("4"), QStringLiteral("0"),
                                            QStringLiteral("甲公司,乙公司,丁公司")}));
        QCOMPARE(messages.Texts(), QStringList{ZtDelText::kSaved});
        // 甲公司 is hidden now, 丙公司 shown again.
        QCOMPARE(Items(*window.ListBox1),
                 (QStringList{QStringLiteral("乙公司"), QStringLiteral("丙公司"),
                              QStringLiteral("丁公司")}));

        // A password with more characters does not open it.
        messages.Clear();
        asked_.clear();
        password_ = QStringLiteral("pw1");
        window.FormKeyDown(Qt::Key_F8);
        QCOMPARE(messages.Texts(), QStringList{ZtDelText::kHideWrongPassword});
        QCOMPARE(asked_.size(), 1);
    }

    // F8 from the keyboard: 密码确认 and then 隐藏账套 are panels of the window, each taking the
    // keys typed into it; Esc closes the hide window.
    void f8sWindowsArePanelsOfTheWindow() {
        SetPasswordAnswerer({});  // the box itself
        MessageRecorder messages;
        TfrmZtDel window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window));
        const QStringList shown = TestSupport::OpenInTurn(
            window, [&window] { QTest::keyClick(window.ListBox1, Qt::Key_F8); },
            {{QStringLiteral("PasswordPrompt"), Qt::Key_Return, Qt::NoModifier,
              QStringLiteral("pw")},
             {QStringLiteral("frmZtDel2")}});
        QCOMPARE(shown, (QStringList{QStringLiteral("PasswordPrompt 面板"),
                                     QStringLiteral("frmZtDel2 面板")}));
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
        QCOMPARE(QApplication::focusWidget(), window.ListBox1);
    }

    void hideWindowWithoutSetsSaysSo() {
        QVERIFY(UpkeepTest::DataFolder::Exec(SysDataDir + QStringLiteral("cwSys.mdb"),
                                             "DELETE FROM ztGL", {}));
        MessageRecorder messages;
        TfrmZtDel2 hide;
        hide.show();
        QCOMPARE(messages.Texts(), QStringList{ZtDelText::kNoSet});
        QCOMPARE(hide.CheckListBox1->count(), 0);
        hide.btnCancel->click();
        QCOMPARE(hide.result(), int(QDialog::Rejected));
    }

private:
    std::unique_ptr<UpkeepTest::DataFolder> folder_;
    std::optional<QString> password_;
    QStringList asked_;
};

TAVRIX_QTEST(MyZtDelTest)
#include "MyZtDelTest.moc"
