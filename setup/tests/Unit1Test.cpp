#include "setup/Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include "core/base/ButtonFocusUi.h"
#include "core/base/MessageRecorder.h"
#include "core/platform/ProcessList.h"
#include "setup/SetupPayload.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

template <typename T>
T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class Unit1Test : public QObject {
    Q_OBJECT

    SetupWindowRequest Request(const TestSupport::ScratchDir& dir) {
        SetupWindowRequest request;
        request.homeDir = dir.MakeDir(QStringLiteral("home"));
        request.homeDir.chop(1);
        request.desktopDir = dir.MakeDir(QStringLiteral("home/Desktop"));
        request.applicationsDir = dir.Path(QStringLiteral("home/.local/share/applications"));
        request.programFile = dir.Path(QStringLiteral("setup"));
        request.webAddress = QStringLiteral("www.vantrel.example");
        return request;
    }

private Q_SLOTS:
    void initTestCase() { ButtonFocus::Install(*qApp); }

    void theThreeStates() {
        TestSupport::ScratchDir dir;
        for (const int mode : {-1, 0, 1}) {
            TForm1 form(Request(dir));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form, TestSupport::kHangMs));
            QCOMPARE(form.windowTitle(), QStringLiteral("Vantrel财务安装、升级 v3.85"));
            QCOMPARE(form.size(), QSize(537, 462));
            QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
            auto* edit = Child<QLineEdit>(form, "Edit1");
            auto* group = Child<QGroupBox>(form, "rdoGrp1");
            auto* mode_label = Child<QLabel>(form, "lblSetUpOrUpgrade");
            auto* select = Child<QPushButton>(form, "sTxtSelectDir");
            auto* memo = Child<QTextEdit>(form, "Memo1");
            QCOMPARE(edit->text(), dir.Path(QStringLiteral("home/Vantrel财务/")));
            QVERIFY(memo->toPlainText().startsWith(QStringLiteral("说明：\n1、这是一款")));
            if (mode < 0) {
                QVERIFY(group->isVisible());
                QCOMPARE(Child<QRadioButton>(form, "rdoInstall")->text(),
                         QStringLiteral("我要安装"));
                QCOMPARE(Child<QRadioButton>(form, "rdoUpgrade")->text(),
                         QStringLiteral("我要升级【不会影响原有的财务数据】"));
                QVERIFY(!Child<QRadioButton>(form, "rdoInstall")->isChecked());
                for (const char* hidden :
                     {"lblSetUpOrUpgrade", "sTxtSelectDir", "sTxtMemo", "Edit1", "sTxtStart"}) {
                    QVERIFY2(!Child<QWidget>(form, hidden)->isVisible(), hidden);
                }
                QVERIFY(Child<QPushButton>(form, "sTxtExit")->isVisible());
                TestSupport::SaveScreenshot(&form, QStringLiteral("setup_none"));
                continue;
            }
            // The arrows move between the choices; Enter on the focused one chooses it.
            QApplication::setActiveWindow(&form);
            QVERIFY(TestSupport::WaitActive(&form, TestSupport::kHangMs));
            auto* install = Child<QRadioButton>(form, "rdoInstall");
            auto* upgrade = Child<QRadioButton>(form, "rdoUpgrade");
            // The memo has the focus first; Tab moves on to the choice.
            QCOMPARE(QApplication::focusWidget(), Child<QWidget>(form, "Memo1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), install);
            if (mode == 1) {
                QTest::keyClick(install, Qt::Key_Right);
                QCOMPARE(QApplication::focusWidget(), upgrade);
            }
            QRadioButton* choice = mode == 0 ? install : upgrade;
            QTest::keyClick(choice, Qt::Key_Return);
            QCOMPARE(form.ItemIndex(), mode);
            QVERIFY(!group->isVisible());
            for (const char* shown : {"lblSetUpOrUpgrade", "sTxtSelectDir", "sTxtMemo", "Edit1",
                                      "sTxtStart", "sTxtExit"}) {
                QVERIFY2(Child<QWidget>(form, shown)->isVisible(), shown);
            }
            QCOMPARE(Child<QPushButton>(form, "sTxtMemo")->text(),
                     QStringLiteral("不明白？点击这里"));
            // The memo keeps the general text until 不明白？点击这里 asks for the mode's.
            QVERIFY(memo->toPlainText().startsWith(QStringLiteral("说明：")));
            Child<QPushButton>(form, "sTxtMemo")->click();
            if (mode == 0) {
                QCOMPARE(mode_label->text(), QStringLiteral("『 安装 』"));
                QCOMPARE(select->text(),
                         QStringLiteral("点击这里选择一个文件夹、或者在下方输入文件夹名称"));
                QVERIFY(edit->isEnabled());
                QVERIFY(memo->toPlainText().startsWith(QStringLiteral("安装的说明：\n\n一、")));
                TestSupport::SaveScreenshot(&form, QStringLiteral("setup_install"));
            } else {
                QCOMPARE(mode_label->text(), QStringLiteral("『 升级 』"));
                QCOMPARE(select->text(),
                         QStringLiteral("点击这里选择原有的Vantrel财务软件所在的文件夹"));
                QVERIFY(!edit->isEnabled());
                QVERIFY(memo->toPlainText().startsWith(QStringLiteral("升级方法的说明：\n\n１、")));
                QVERIFY(memo->toPlainText().endsWith(QStringLiteral("选对那个文件夹就可以了。")));
                TestSupport::SaveScreenshot(&form, QStringLiteral("setup_upgrade"));
            }
            // The choice is made once: the other item changes nothing.
            form.rdoGrp1Click(mode == 0 ? 1 : 0);
            QCOMPARE(form.ItemIndex(), mode);
        }
    }

    void aRefusalLeavesTheWindowAsItWas() {
        TestSupport::ScratchDir dir;
        TForm1 form(Request(dir));
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(TestSupport::WaitActive(&form, TestSupport::kHangMs));
        form.rdoGrp1Click(0);
        auto* edit = Child<QLineEdit>(form, "Edit1");
        edit->setText(QStringLiteral("  relative/place "));
        // Enter in the folder box moves on to 开始; Enter there presses it.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>(form, "sTxtStart"));
        FakeProcessList processes;
        MessageRecorder recorder;
        QTest::keyClick(Child<QPushButton>(form, "sTxtStart"), Qt::Key_Return);
        QCOMPARE(recorder.LastText(),
                 QStringLiteral("文件夹要从 / 或 ~/ 开始"
                                "\n\n否则无法安装或升级！\n\n请重新输入，或选择一个文件夹。"));
        QCOMPARE(edit->text(), QStringLiteral("relative/place"));
        QVERIFY(form.isVisible());
        QVERIFY(!form.Ended());
        QCOMPARE(form.ItemIndex(), 0);
        // Escape does not close it either; 退出 does.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        Child<QPushButton>(form, "sTxtExit")->click();
        QVERIFY(!form.isVisible());
    }

    void installsFromTheBuiltSetupProgram() {
        TestSupport::ScratchDir dir;
        SetupPayload payload;
        QString error;
        QVERIFY2(payload.Open(TestSupport::BinaryDir() + QStringLiteral("/setup/setup"), &error),
                 qPrintable(error));
        SetupWindowRequest request = Request(dir);
        request.payload = &payload;
        TForm1 form(request);
        form.show();
        form.rdoGrp1Click(0);
        FakeProcessList processes;
        MessageRecorder recorder;
        Child<QLineEdit>(form, "Edit1")->setText(QStringLiteral("~/Vantrel财务"));
        Child<QPushButton>(form, "sTxtStart")->click();
        QVERIFY(form.Ended());
        QVERIFY(!form.isVisible());
        const QString folder = dir.Path(QStringLiteral("home/Vantrel财务/"));
        QCOMPARE(recorder.Count(), 1);
        QVERIFY2(recorder.LastText().startsWith(QStringLiteral("恭喜您！安装成功！")),
                 qPrintable(recorder.LastText()));
        // the build's program without its debug information
        QCOMPARE(TestSupport::ReadFile(folder + QStringLiteral("Tavrix")),
                 TestSupport::ReadFile(TestSupport::BinaryDir() +
                                       QStringLiteral("/setup/payload/Tavrix")));
        for (const char* file :
             {"cw.ini", "sysdata/cwSys.mdb", "sysdata/cwFrm.mdb", "sysdata/cwWrk.mdb",
              "其他/kelvadrin.html", "快捷报表/快捷表_各账套通用测试表.xlsx",
              "快捷报表/快捷表_各级会计科目数据表.xlsx",
              "快捷报表/快捷表_Vantrel财务自演示报表.xlsx",
              "如何将软件拷贝到Ｕ盘等地方使用？.txt"}) {
            QVERIFY2(QFileInfo::exists(folder + QString::fromUtf8(file)), file);
        }
        QVERIFY(QFileInfo::exists(dir.Path(QStringLiteral("home/Desktop/Vantrel财务.desktop"))));
    }
};

TAVRIX_QTEST(Unit1Test)
#include "Unit1Test.moc"
