// The backup window driven by its component names: what it shows of the last backup, the checks
// of 开始备份 with their messages (another program copy: real processes working in this data root
// or another), a whole backup remembered in cw.ini, a failed one not, and
// the keyboard.

#include "accountsets/sets/MyBackUp.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "accountsets/sets/BackUpCore.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/platform/ProcessList.h"
#include "tests/support/DataRootCopy.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

// Qt Test calls init before and cleanup after each test slot, so every test gets a data root of
// its own in a scratch folder. The window finds that root through process-wide variables such as
// DataRootDir, which is why these tests cannot share a process with others running at the same
// time.
class MyBackUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        // The returned path ends in a slash, which is why file names are appended to DataRootDir
        // directly. The directories are set after the reset so that they stand for the whole test.
        DataRootDir = dir_->MakeDir(QStringLiteral("data"));
        SysDataDir = dir_->MakeDir(QStringLiteral("data/sysdata"));
        for (const char* sub : {"data/报表", "data/快捷报表", "data/其他", "target"}) {
            dir_->MakeDir(QString::fromUtf8(sub));
        }
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        SetProgramFilePath(DataRootDir + QStringLiteral("Tavrix"));
        dir_->WriteFile(QStringLiteral("data/Tavrix"), "program");
        dir_->WriteFile(QStringLiteral("data/其他/kelvadrin.html"), "manual");
        // The folder "gone" is never created, so the window starts with a remembered target that
        // does not exist.
        dir_->WriteFile(QStringLiteral("data/cw.ini"),
                        QStringLiteral("[Dir]\nBackUpDir=%1\nBackUpTime=2024/1/2 3:04\n")
                            .arg(dir_->Path(QStringLiteral("gone")))
                            .toUtf8());
        // The single entry stands for the running program itself, so by default no other copy is
        // seen.
        processes_ = std::make_unique<FakeProcessList>(QStringList{QStringLiteral("Tavrix")});
        RegisterBackUpWindow();
    }
    // The order matters at the end: idle pooled connections are dropped before the scratch folder
    // goes, since they may still hold its databases open.
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmBackUp"));
        processes_.reset();
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }

    // One window goes through the refusals in turn: missing folder, the data root itself, another
    // copy at work. Then the backup succeeds, so each step starts from the state the last one
    // left.
    void checksTheTargetThenBacksUpAndRemembersIt() {
        MessageRecorder recorder;
        // The window is created through the command registry, as a command would do it, which also
        // tests its registration.
        std::unique_ptr<QDialog> created =
            FindCommandWindow(QStringLiteral("TfrmBackUp"))->create();
        auto* window = qobject_cast<TfrmBackUp*>(created.get());
        QVERIFY(window != nullptr);
        window->show();
        QCOMPARE(window->windowTitle(), QStringLiteral("数据备份与恢复"));
        QCOMPARE(window->lblFrom->text(), DataRootDir);
        // The remembered folder no longer exists: shown, but not the target.
        const QString gone = dir_->Path(QStringLiteral("gone/"));
        QCOMPARE(window->lblTo->text(), gone);
        // The label and the target differ here: the missing folder is displayed, but cannot be
        // backed up to.
        QVERIFY(window->Target().isEmpty());
        QVERIFY(window->lblOldMemo->isVisible());
        QCOMPARE(window->lblOldMemo->text(), QStringLiteral("上次备份的位置与时间："));
        QCOMPARE(window->lblToTime->text(), QStringLiteral("2024/1/2 3:04"));
        QVERIFY(!window->lblCurFile->isVisible());
        QVERIFY(!window->prgBar1->isVisible());
        QCOMPARE(window->btnToDir->text(), QStringLiteral("···"));
        QCOMPARE(window->btnStart->text(), QStringLiteral("开始备份"));
        QCOMPARE(window->btnExit->text(), QStringLiteral("退出"));
        QVERIFY(window->Memo1->isReadOnly());
        QVERIFY(window->Memo1->toPlainText().contains(
            QStringLiteral("　进入备份的文件夹，双击运行 Tavrix 即可。")));
        QCOMPARE(window->Memo1->toPlainText(),
                 BackUpMemoLines(QStringLiteral("Tavrix")).join(u'\n'));

        window->btnStart->click();
        QCOMPARE(recorder.Texts(),
                 QStringList{gone +
                             QStringLiteral("\n\n该文件夹不存在，请重新选择一个要备份的文件夹！")});

        // The folder picker: cancelled, then the data root, then a folder of its own.
        QString answer;
        QString askedTitle;
        // The replacement keeps a real folder dialog from blocking the test. It captures answer by
        // reference, so each later assignment decides the next pick, and the empty string means
        // cancelled.
        window->pickFolder = [&](QWidget*, const QString& title, const QString&) {
            askedTitle = title;
            return answer;
        };
        window->btnToDir->click();
        QCOMPARE(askedTitle, QStringLiteral("请选择一个文件夹"));
        QCOMPARE(window->lblTo->text(), gone);
        // The picked path has no closing slash, yet the label shows DataRootDir with one. The
        // window must bring both to the same form to recognise the data root.
        answer = dir_->Path(QStringLiteral("data"));
        window->btnToDir->click();
        QCOMPARE(window->lblTo->text(), DataRootDir);
        QCOMPARE(window->lblOldMemo->text(), QStringLiteral("本次备份的位置与时间："));
        QVERIFY(!window->lblToTime->text().isEmpty());
        recorder.Clear();
        window->btnStart->click();
        QCOMPARE(
            recorder.Texts(),
            QStringList{QStringLiteral(
                "请不要将数据备份到Vantrel财务系统目前所在的位置！\n\n请重新选择一个文件夹！")});

        answer = dir_->Path(QStringLiteral("target"));
        window->btnToDir->click();
        const QString target = dir_->Path(QStringLiteral("target/"));
        QCOMPARE(window->Target(), target);
        // Two copies of the program run on the machine: one in another data root (another
        // user's, say), one in this data root.  Only the latter refuses the backup.
        processes_->names << QStringLiteral("tavrix");
        const QString helper = QStringLiteral(TAVRIX_DB_PROCESS_HELPER);
        TestSupport::DataRootCopy elsewhere(helper, dir_->MakeDir(QStringLiteral("另一处")));
        // The helper has to be at work before the click, or the check could miss it and the result
        // would depend on timing.
        QVERIFY2(elsewhere.WaitUntilWorking(), elsewhere.Said().constData());
        TestSupport::DataRootCopy here(helper, DataRootDir);
        QVERIFY2(here.WaitUntilWorking(), here.Said().constData());
        recorder.Clear();
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QCOMPARE(recorder.Texts(),
                 QStringList{QStringLiteral("备份时，不能同时运行多个【Vantrel财务软件】，\n\n"
                                            "请退出其余的[Vantrel财务软件]，再备份。")});
        // The refusal must come before the first file is copied.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("cw.ini")));

        // Only the copy in this data root ends; the one elsewhere keeps running during the backup
        // that now succeeds.
        QVERIFY(here.Finish());
        recorder.Clear();
        QTest::mouseClick(window->btnStart, Qt::LeftButton);
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("备份结束！")});
        QVERIFY(QFileInfo::exists(target + QStringLiteral("Tavrix")));
        QVERIFY(QFileInfo::exists(target + QStringLiteral("sysdata/cwSys.mdb")));
        QVERIFY(QFileInfo::exists(target + QStringLiteral("其他/kelvadrin.html")));
        const QString ini = DataRootDir + QStringLiteral("cw.ini");
        QCOMPARE(IniReadString(ini, QStringLiteral("Dir"), QStringLiteral("BackUpDir"), QString()),
                 target);
        // The time depends on the clock, so it is only required to be there and to match the
        // label.
        const QString time =
            IniReadString(ini, QStringLiteral("Dir"), QStringLiteral("BackUpTime"), QString());
        QVERIFY(!time.isEmpty());
        QCOMPARE(window->lblTo->text(), target);
        QCOMPARE(window->lblToTime->text(), time);
        QVERIFY(!window->prgBar1->isVisible());
        QVERIFY(!window->lblCurFile->isVisible());
        TestSupport::SaveScreenshot(window, QStringLiteral("TfrmBackUp"));
    }

    // A plain file takes the name of a folder the backup needs, so copying fails at that point,
    // and the message names the folder.
    void aFailedBackupLeavesTheRememberedOneAlone() {
        MessageRecorder recorder;
        dir_->WriteFile(QStringLiteral("target/报表"), "a file where a folder belongs");
        const QByteArray ini = TestSupport::ReadFile(DataRootDir + QStringLiteral("cw.ini"));
        TfrmBackUp window;
        window.pickFolder = [&](QWidget*, const QString&, const QString&) {
            return dir_->Path(QStringLiteral("target"));
        };
        window.btnToDir->click();
        window.btnStartClick();
        QCOMPARE(recorder.Count(), 1);
        QVERIFY2(recorder.LastText().startsWith(QStringLiteral("备份失败！\n\n报表：")),
                 qPrintable(recorder.LastText()));
        QCOMPARE(recorder.Messages().front().kind, MsgKind::Warning);
        // Byte equality shows that neither the folder nor the time was written; the last good
        // backup stays the remembered one.
        QVERIFY(TestSupport::ReadFile(DataRootDir + QStringLiteral("cw.ini")) == ini);
        // The button must come back after a failure so that the user can try again.
        QVERIFY(window.btnStart->isEnabled());
    }

    void worksFromTheKeyboard() {
        TfrmBackUp window;
        window.show();
        // Keyboard focus is given only in an active window, so the focus checks have to wait for
        // it.
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QCOMPARE(QApplication::focusWidget(), window.btnToDir);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.btnStart);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.btnExit);
        // Return presses the focused exit button, and the dialog closes as rejected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

private:
    // Both members are made anew by init; cleanup releases the process list first and the folder
    // last.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<FakeProcessList> processes_;
};

TAVRIX_QTEST(MyBackUpTest)
#include "MyBackUpTest.moc"
