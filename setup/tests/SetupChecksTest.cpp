#include "setup/SetupChecks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "core/platform/FileVersion.h"
#include "core/platform/ProcessList.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

const QString kInstallHint = QStringLiteral("请重新输入，或选择一个文件夹。");
const QString kUpgradeHint = QStringLiteral("请重新选择一个文件夹。");

// A scratch computer: a home folder with a desktop and the folders the cases name.
struct Computer {
    Computer() {
        home = dir.MakeDir(QStringLiteral("home/kj"));
        home.chop(1);
        desktop = dir.MakeDir(QStringLiteral("home/kj/Schreibtisch"));
        desktop.chop(1);
        dir.MakeDir(QStringLiteral("home/kj/only-sys/sysdata"));
        dir.WriteFile(QStringLiteral("home/kj/only-sys/sysdata/cwSys.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/books/sysdata/cwSys.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/books/sysdata/cw1.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/flat/cwSys.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/flat/cw12.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/no-sets/cwSys.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/no-sets/cwFrm.mdb"), "db");
        dir.WriteFile(QStringLiteral("home/kj/no-sets/cw0.mdb"), "db");
        for (const auto& [name, version] : {std::pair{"v386", FileVersion{3, 86, 1, 2}},
                                            std::pair{"v385", FileVersion{3, 85, 9, 9}},
                                            std::pair{"v37", FileVersion{3, 7, 0, 0}},
                                            std::pair{"v400", FileVersion{4, 0, 0, 0}}}) {
            const QString folder = QStringLiteral("home/kj/") + QString::fromLatin1(name);
            dir.WriteFile(folder + QStringLiteral("/sysdata/cwSys.mdb"), "db");
            dir.WriteFile(folder + QStringLiteral("/sysdata/cw1.mdb"), "db");
            dir.WriteFile(folder + QStringLiteral("/Tavrix"), "ELF" + FileVersionMarker(version));
        }
        QFile::link(home + QStringLiteral("/books"), home + QStringLiteral("/link-to-books"));
    }
    ScratchDir dir;
    QString home;
    QString desktop;
};

struct Case {
    const char* label;
    SetupMode mode;
    QString typed;
    QStringList running;
    std::vector<MsgAnswer> answers;
    QString message;  // the last message; empty: none
    bool install;
    QString folderText;  // what the box shows afterwards
};

TEST(SetupChecksTest, EachRefusalInItsOrder) {
    Computer pc;
    const QString h = pc.home;
    const QString chosen = QStringLiteral("你所选的文件夹：【");
    const std::vector<Case> cases = {
        {"the main program running, before the folder is even trimmed",
         SetupMode::Upgrade,
         QStringLiteral("  "),
         {QStringLiteral("bash"), QStringLiteral("Tavrix")},
         {},
         QStringLiteral("请先退出正在运行的【Vantrel财务软件】，\n\n否则无法成功安装或升级"),
         false,
         QStringLiteral("  ")},
        {"empty, install",
         SetupMode::Install,
         QStringLiteral("   "),
         {},
         {},
         QStringLiteral("文件夹为空，无法安装或升级！\n\n") + kInstallHint,
         false,
         QString()},
        {"empty, upgrade",
         SetupMode::Upgrade,
         QString(),
         {},
         {},
         QStringLiteral("文件夹为空，无法安装或升级！\n\n") + kUpgradeHint,
         false,
         QString()},
        {"not a full path",
         SetupMode::Install,
         QStringLiteral(" books/x "),
         {},
         {},
         QStringLiteral("文件夹要从 / 或 ~/ 开始\n\n否则无法安装或升级！\n\n") + kInstallHint,
         false,
         QStringLiteral("books/x")},
        {"the root",
         SetupMode::Install,
         QStringLiteral("/"),
         {},
         {},
         QStringLiteral("请不要直接安装在某个盘符下【如：/ 或 "
                        "~/】\n\n而应该在一个具体的文件夹下【如：~/Vantrel财务/】\n\n") +
             kInstallHint,
         false,
         QStringLiteral("/")},
        {"the home folder",
         SetupMode::Install,
         QStringLiteral("~"),
         {},
         {},
         QStringLiteral("请不要直接安装在某个盘符下【如：/ 或 "
                        "~/】\n\n而应该在一个具体的文件夹下【如：~/Vantrel财务/】\n\n") +
             kInstallHint,
         false,
         h + u'/'},
        {"the root, upgrade: looks for an installation there",
         SetupMode::Upgrade,
         QStringLiteral("/"),
         {},
         {},
         chosen + QStringLiteral("/】\n里面并没有一个Vantrel财务软件，无法升级！\n\n请重新选择！\n"
                                 "必须找到原有的Vantrel财务软件所在的那个文件夹！\n\n如何找？请点击"
                                 "〖不明白？点击这里〗按钮查看"),
         false,
         QStringLiteral("/")},
        {"the desktop folder by its own name",
         SetupMode::Install,
         h + QStringLiteral("/Schreibtisch"),
         {},
         {},
         QStringLiteral("请不要安装在电脑的桌面！\n\n否则软件中的所有文件都将直接散布在电脑桌面，\n"
                        "从而导致整个电脑桌面非常混乱！\n\n") +
             kInstallHint,
         false,
         h + QStringLiteral("/Schreibtisch/")},
        {"a name ending in desktop",
         SetupMode::Install,
         h + QStringLiteral("/myDeskTop"),
         {},
         {},
         QStringLiteral("请不要安装在电脑的桌面！\n\n否则软件中的所有文件都将直接散布在电脑桌面，\n"
                        "从而导致整个电脑桌面非常混乱！\n\n") +
             kInstallHint,
         false,
         h + QStringLiteral("/myDeskTop/")},
        {"a name ending in 桌面",
         SetupMode::Install,
         h + QStringLiteral("/桌面/"),
         {},
         {},
         QStringLiteral("请不要安装在电脑的桌面！\n\n否则软件中的所有文件都将直接散布在电脑桌面，\n"
                        "从而导致整个电脑桌面非常混乱！\n\n") +
             kInstallHint,
         false,
         h + QStringLiteral("/桌面/")},
        {"account sets there already",
         SetupMode::Install,
         QStringLiteral("~/books/"),
         {},
         {},
         chosen + h +
             QStringLiteral(
                 "/books/】\n里面已经有一个Vantrel财务软件了，无法再安装！\n\n请重新选择！\n"
                 "如果是要升级，请退出再重新选择“我要升级”。"),
         false,
         h + QStringLiteral("/books/")},
        {"account sets of a flat layout",
         SetupMode::Install,
         h + QStringLiteral("/flat"),
         {},
         {},
         chosen + h +
             QStringLiteral(
                 "/flat/】\n里面已经有一个Vantrel财务软件了，无法再安装！\n\n请重新选择！\n"
                 "如果是要升级，请退出再重新选择“我要升级”。"),
         false,
         h + QStringLiteral("/flat/")},
        {"a link and .. stand for the folder they reach",
         SetupMode::Install,
         h + QStringLiteral("/v37/../link-to-books"),
         {},
         {},
         chosen + h +
             QStringLiteral(
                 "/books/】\n里面已经有一个Vantrel财务软件了，无法再安装！\n\n请重新选择！\n"
                 "如果是要升级，请退出再重新选择“我要升级”。"),
         false,
         h + QStringLiteral("/books/")},
        {"the default folder without the question",
         SetupMode::Install,
         QStringLiteral(" ~/Vantrel财务 "),
         {},
         {},
         QString(),
         true,
         h + QStringLiteral("/Vantrel财务/")},
        {"a system database alone is no installation, Yes",
         SetupMode::Install,
         h + QStringLiteral("/only-sys"),
         {},
         {MsgAnswer::Yes},
         QStringLiteral("要在你所选的文件夹里安装一个全新的Vantrel财务软件吗？"),
         true,
         h + QStringLiteral("/only-sys/")},
        {"No to the question",
         SetupMode::Install,
         h + QStringLiteral("/New Books"),
         {},
         {MsgAnswer::No},
         QStringLiteral("没有安装！"),
         false,
         h + QStringLiteral("/New Books/")},
        {"upgrade of a folder without an installation",
         SetupMode::Upgrade,
         h + QStringLiteral("/Schreibtisch"),
         {},
         {},
         chosen + h +
             QStringLiteral(
                 "/Schreibtisch/】\n里面并没有一个Vantrel财务软件，无法升级！\n\n请重新选择！\n"
                 "必须找到原有的Vantrel财务软件所在的那个文件夹！\n\n如何找？请点击〖不明白？点击这"
                 "里〗按钮查看"),
         false,
         h + QStringLiteral("/Schreibtisch/")},
        {"upgrade of an installation without account sets",
         SetupMode::Upgrade,
         h + QStringLiteral("/no-sets"),
         {},
         {},
         chosen + h +
             QStringLiteral("/no-sets/"
                            "】\n里面虽然有一个Vantrel财务软件，但却没有任何财务账套，无法升级！\n"
                            "\n处理方法：\n"
                            "1、如果仍然想在该文件夹里面安装，可退出，选择“我要安装”；\n"
                            "2、如果是升级，则必须找到有财务账套的那个文件夹！\n"
                            "   如何找？请点击〖不明白？点击这里〗按钮查看"),
         false,
         h + QStringLiteral("/no-sets/")},
        {"upgrade of a higher version",
         SetupMode::Upgrade,
         h + QStringLiteral("/v386"),
         {},
         {},
         QStringLiteral(
             "你所选择的文件夹里的财务软件版本号是：3.86（1.2）\n\n本次用来升级的版本号是：3.85\n\n"
             "原有的版本号更高！故不允许降级！否则可能破坏财务数据。"),
         false,
         h + QStringLiteral("/v386/")},
        {"upgrade of version 4.0",
         SetupMode::Upgrade,
         h + QStringLiteral("/v400"),
         {},
         {},
         QStringLiteral(
             "你所选择的文件夹里的财务软件版本号是：4.0（0.0）\n\n本次用来升级的版本号是：3.85\n\n"
             "原有的版本号更高！故不允许降级！否则可能破坏财务数据。"),
         false,
         h + QStringLiteral("/v400/")},
        {"upgrade of 3.85 with other further numbers",
         SetupMode::Upgrade,
         h + QStringLiteral("/v385"),
         {},
         {},
         QString(),
         true,
         h + QStringLiteral("/v385/")},
        {"upgrade of 3.7",
         SetupMode::Upgrade,
         h + QStringLiteral("/v37"),
         {},
         {},
         QString(),
         true,
         h + QStringLiteral("/v37/")},
        {"upgrade of a folder without the program: no version test",
         SetupMode::Upgrade,
         h + QStringLiteral("/books"),
         {},
         {},
         QString(),
         true,
         h + QStringLiteral("/books/")},
        {"upgrade of a flat layout",
         SetupMode::Upgrade,
         h + QStringLiteral("/flat"),
         {},
         {},
         QString(),
         true,
         h + QStringLiteral("/flat/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeProcessList processes(c.running);
        MessageRecorder recorder;
        for (const MsgAnswer answer : c.answers) {
            recorder.QueueAnswer(answer);
        }
        SetupCheckRequest request;
        request.mode = c.mode;
        request.folderText = c.typed;
        request.homeDir = pc.home;
        request.desktopDir = pc.desktop;
        const SetupCheckResult result = RunSetupChecks(request);
        EXPECT_EQ(result.install, c.install);
        EXPECT_EQ(result.folderText.toStdString(), c.folderText.toStdString());
        if (c.install) {
            EXPECT_EQ(result.folder, c.folderText);
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
            continue;
        }
        ASSERT_GE(recorder.Count(), 1);
        EXPECT_EQ(recorder.LastText().toStdString(), c.message.toStdString());
        const Message& last = recorder.Messages().back();
        EXPECT_EQ(last.caption,
                  last.kind == MsgKind::Question ? QStringLiteral("询问") : kSetupTitle);
        if (c.answers == std::vector<MsgAnswer>{MsgAnswer::No}) {
            ASSERT_EQ(recorder.Count(), 2);
            EXPECT_EQ(recorder.Messages().front().text,
                      QStringLiteral("要在你所选的文件夹里安装一个全新的Vantrel财务软件吗？"));
            EXPECT_EQ(recorder.Messages().front().caption, QStringLiteral("询问"));
            EXPECT_EQ(recorder.Messages().front().buttons, MsgButtons::YesNo);
        }
    }
}

TEST(SetupChecksTest, TheChecksWriteNothing) {
    Computer pc;
    const QStringList before =
        QDir(pc.home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    FakeProcessList processes;
    MessageRecorder recorder;
    recorder.QueueAnswer(MsgAnswer::No);
    SetupCheckRequest request;
    request.folderText = pc.home + QStringLiteral("/brand new/deeper");
    request.homeDir = pc.home;
    EXPECT_FALSE(RunSetupChecks(request).install);
    EXPECT_EQ(QDir(pc.home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              before);
}

}  // namespace
