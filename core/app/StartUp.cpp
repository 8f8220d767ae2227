#include "core/app/StartUp.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DataRootMark.h"
#include "core/text/TextTrim.h"

namespace {

// True when a file can be created in `folder`.
bool FolderWritable(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
}

}  // namespace

const QString& RefusedPathChars() {
    // Only what breaks the program here.  Databases (SQLite opened by plain file name), workbooks,
    // the desktop shell (the file's address is escaped) and cw.ini take any character of a Linux
    // folder name: blanks, "-", brackets, "#", "%", "'" and the like all work.  What does not is a
    // name that is not valid in the file-name encoding (UTF-8): its undecodable bytes reach the
    // program as U+FFFD, and the files beneath the folder cannot be found again by that name.
    static const QString chars = QString(QChar(QChar::ReplacementCharacter));
    return chars;
}

const QStringList& SystemDatabaseNames() {
    static const QStringList names = {QStringLiteral("cwFrm.mdb"), QStringLiteral("cwSys.mdb"),
                                      QStringLiteral("cwWrk.mdb")};
    return names;
}

QString StartUpMsgCwIniMissing() {
    return QStringLiteral("系统运行所必须的文件丢失，请确保：\n\n与  ") + ProgramFileName +
           QStringLiteral(
               "  同在一个文件夹中有个  cw.ini 文件！\n\n注：用新版的安装升级程序进行升级即可自动恢复该文件。");
}

QString StartUpMsgDataRootMissing(const QString& programFolder) {
    return QStringLiteral("配置文件:") + programFolder +
           QStringLiteral(
               "cw.ini  内容有误！其中的：\n[DATA] \nDataRootDir=   \n\n"
               "规定了Vantrel财务软件的主文件夹的位置，\n"
               "而这里的 DataRootDir= 右边所代表的文件夹却不存在！\n系统将用 ") +
           programFolder + QStringLiteral(" 作为主文件夹\n\n注：如果主文件夹和程序 ") +
           ProgramFileName + QStringLiteral(" 是在同一个位置，则上述两行可以没有");
}

QString StartUpMsgBadPathChar(const QString& path, QChar refused) {
    return QStringLiteral("你把软件安装在以下的文件夹里：\n\n") + path +
           QStringLiteral(
               "\n\n\n文件夹名称只允许包含：汉字、英文字母、数字，\n而不能包含以下奇怪的字符：\n\n") +
           RefusedPathChars() + QStringLiteral("\n\n\n但你的文件夹名称中有一个奇怪字符是  ") +
           refused +
           QStringLiteral(
               "\n\n\n请先将你的文件夹名称中奇怪的字符删除后，再运行软件。\n　　不删除的话，以后将产生错误！");
}

QString StartUpMsgSysDbMissing(const QString& sysDataDir) {
    return QStringLiteral("系统运行所必须的文件丢失，请确保\n\n文件夹 ") + sysDataDir +
           QStringLiteral(
               " 下存在以下全部文件：\n\ncwFrm.mdb、cwSys.mdb、cwWrk.mdb\n\n"
               "注：该问题很可能是由于不正确的移动软件位置所引起，\n\n"
               "　　移动软件位置时应文件夹整体移动！不能随意删减里面的文件！");
}

QString StartUpMsgUpgradeFailed() {
    return QStringLiteral(
        "系统有误(可能是由不正确的升级导致的)，请完整升级到最新版本！\n\n"
        "以下仍将进入系统，但某些地方可能无法正确运行！");
}

QString StartUpMsgNoAccountSet() {
    return QStringLiteral(
        "系统中没有账套，现在可去：\r\r１、【账套管理－－创建新账套】处创建一个账套；或\r\r"
        "２、点击左下【看演示、学操作】，先学习如何操作本软件。");
}

QString StartUpMsgDataRootReadOnly(const QString& folder) {
    return QStringLiteral("主文件夹 ") + folder +
           QStringLiteral(
               " 无法写入！\n\n以下仍将进入系统，但所做的修改将无法保存。\n\n"
               "请检查该文件夹的权限后，再运行软件。");
}

void InitAppDir() {
    AppDir = ProgramDir();
}

void ReadDataRootDir() {
    const QString programFolder = ProgramDir();
    DataRootDir = programFolder;
    const QString iniName = GetCwIniName();  // the program's cw.ini names the data root
    if (!QFileInfo::exists(iniName)) {
        return;
    }
    const QString value = TrimBlanksAndControls(IniReadString(
        iniName, QStringLiteral("DATA"), QStringLiteral("DataRootDir"), programFolder));
    if (value.isEmpty()) {
        return;
    }
    const QString folder = QDir::cleanPath(QDir(programFolder).absoluteFilePath(value));
    if (QFileInfo(folder).isDir()) {
        DataRootDir = WithTrailingSlash(folder);
        return;
    }
    ShowInformation(StartUpMsgDataRootMissing(programFolder));
}

bool CheckPathChars(const QString& path) {
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == u'/') {
        ++start;  // the root is not examined
    }
    const QString examined = path.mid(start);
    for (const QChar refused : RefusedPathChars()) {
        if (examined.contains(refused)) {
            ShowInformation(StartUpMsgBadPathChar(path, refused));
            return false;
        }
    }
    return true;
}

void InitSubDirs() {
    auto sub = [](const QString& name) {
        const QString folder = DataRootDir + name;
        return QFileInfo(folder).isDir() ? folder + u'/' : DataRootDir;
    };
    SysDataDir = sub(QStringLiteral("sysdata"));
    ReportDir = sub(QStringLiteral("报表"));
    QuickReportDir = sub(QStringLiteral("快捷报表"));
    OtherDir = sub(QStringLiteral("其他"));
}

int CountAccountSetDatabases(const QString& folder) {
    static const QRegularExpression pattern(QStringLiteral("^cw.*\\.mdb$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList files =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int count = 0;
    for (const QString& name : files) {
        if (pattern.match(name).hasMatch() && !SystemDatabaseNames().contains(name)) {
            ++count;
        }
    }
    return count;
}

int RunStartUp(StartUpHost& host) {
    InitAppDir();
    if (!CwIniExists(false)) {
        ShowInformation(StartUpMsgCwIniMissing());
        return kStartUpFailed;
    }
    ReadDataRootDir();
    if (!CheckPathChars(DataRootDir)) {
        return kStartUpFailed;
    }
    // This copy works in the data root until it ends: the backup asks who else does.
    const DataRootMark dataRootMark(DataRootDir);
    host.MoveOldFilesToSubDirs();
    InitSubDirs();
    for (const QString& name : SystemDatabaseNames()) {
        if (!QFileInfo(SysDataDir + name).isFile()) {
            ShowInformation(StartUpMsgSysDbMissing(SysDataDir));
            return kStartUpFailed;
        }
    }
    if (!FolderWritable(SysDataDir)) {
        ShowWarning(StartUpMsgDataRootReadOnly(SysDataDir));
    }
    if (!host.UpgradeData()) {
        ShowWarning(StartUpMsgUpgradeFailed());
    }
    host.CreateWindows();
    host.ShowLogin();
    if (CurUserMc.isEmpty()) {
        host.FreeWindows();
        return 0;
    }
    host.ShowMainWindow();
    if (CountAccountSetDatabases(SysDataDir) == 0) {
        ShowInformation(StartUpMsgNoAccountSet());
    }
    return host.RunMessageLoop();
}
