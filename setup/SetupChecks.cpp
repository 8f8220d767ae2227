#include "setup/SetupChecks.h"

#include <QDir>
#include <QFileInfo>

#include "core/platform/FileVersion.h"
#include "core/platform/ProcessList.h"
#include "setup/MySetupUtils.h"

namespace {

QString WithSlash(QString path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

QString Hint(SetupMode mode) {
    return mode == SetupMode::Upgrade ? QStringLiteral("请重新选择一个文件夹。")
                                      : QStringLiteral("请重新输入，或选择一个文件夹。");
}

QString ExpandHome(const QString& text, const QString& homeDir) {
    if (text == u'~') {
        return homeDir;
    }
    if (text.startsWith(QLatin1String("~/"))) {
        return WithSlash(homeDir) + text.mid(2);
    }
    return text;
}

// The path with its links resolved as far as it exists; the missing rest appended as written.
QString CanonicalAsFarAsItExists(const QString& cleanPath) {
    QString existing = cleanPath;
    QStringList rest;
    while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        rest.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString base = QFileInfo(existing).canonicalFilePath();
    if (base.isEmpty()) {
        base = existing;
    }
    for (const QString& part : rest) {
        base = WithSlash(base) + part;
    }
    return base;
}

bool IsDesktop(const QString& folder, const QString& desktopDir) {
    QString name = folder;
    name.chop(1);  // the closing "/"
    if (name.endsWith(QStringLiteral("桌面")) ||
        name.endsWith(QLatin1String("desktop"), Qt::CaseInsensitive)) {
        return true;
    }
    if (desktopDir.isEmpty()) {
        return false;
    }
    const QString desktop = CanonicalAsFarAsItExists(QDir::cleanPath(desktopDir));
    return WithSlash(desktop) == folder;
}

bool IsAccountSetDb(const QString& name) {
    return name.size() > 6 && name.startsWith(QLatin1String("cw")) && name.at(2) >= u'1' &&
           name.at(2) <= u'9' && name.endsWith(QLatin1String(".mdb"));
}

bool FolderHoldsSetDb(const QString& folder) {
    const QStringList names = QDir(folder).entryList({QStringLiteral("cw*.mdb")}, QDir::Files);
    for (const QString& name : names) {
        if (IsAccountSetDb(name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void SetupMessage(const QString& text) {
    Message message;
    message.kind = MsgKind::Information;
    message.text = text;
    message.caption = kSetupTitle;
    ShowMessage(message);
}

QString DefaultSetupFolder(const QString& homeDir) {
    return WithSlash(homeDir) + QStringLiteral("Vantrel财务/");
}

QString NormaliseSetupFolder(const QString& text, const QString& homeDir) {
    const QString expanded = ExpandHome(text, homeDir);
    if (!expanded.startsWith(u'/')) {
        return QString();
    }
    return WithSlash(CanonicalAsFarAsItExists(QDir::cleanPath(expanded)));
}

bool HasZtDb(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    return FolderHoldsSetDb(folder) || FolderHoldsSetDb(folder + QStringLiteral("sysdata/"));
}

SetupCheckResult RunSetupChecks(const SetupCheckRequest& request) {
    SetupCheckResult result;
    result.folderText = request.folderText;
    const QString hint = Hint(request.mode);
    // 1. The main program running.
    if (CountRunningInstances(kProgramName) > 0) {
        SetupMessage(
            QStringLiteral("请先退出正在运行的【Vantrel财务软件】，\n\n否则无法成功安装或升级"));
        return result;
    }
    // 2. and 3. Trimmed, not empty.
    result.folderText = request.folderText.trimmed();
    if (result.folderText.isEmpty()) {
        SetupMessage(QStringLiteral("文件夹为空，无法安装或升级！\n\n") + hint);
        return result;
    }
    // 4. A full path ("~" stands for the home folder).
    const QString folder = NormaliseSetupFolder(result.folderText, request.homeDir);
    if (folder.isEmpty()) {
        SetupMessage(QStringLiteral("文件夹要从 / 或 ~/ 开始") + QStringLiteral("\n\n") +
                     QStringLiteral("否则无法安装或升级！") + QStringLiteral("\n\n") + hint);
        return result;
    }
    // 5. The folder as it will be used, written back.
    result.folderText = folder;
    const bool install = request.mode != SetupMode::Upgrade;
    const QString home = NormaliseSetupFolder(request.homeDir, request.homeDir);
    // 6. Not the root of the file system nor the home folder itself.
    if (install && (folder == QLatin1String("/") || folder == home)) {
        SetupMessage(
            QStringLiteral(
                "请不要直接安装在某个盘符下【如：/ 或 ~/】\n\n而应该在一个具体的文件夹下【如：~/Vantrel财务/】\n\n") +
            hint);
        return result;
    }
    // 7. Not the desktop.
    if (install && IsDesktop(folder, request.desktopDir)) {
        SetupMessage(
            QStringLiteral(
                "请不要安装在电脑的桌面！\n\n否则软件中的所有文件都将直接散布在电脑桌面，\n"
                "从而导致整个电脑桌面非常混乱！\n\n") +
            hint);
        return result;
    }
    // 8. An installation there already?
    const bool found = QFileInfo::exists(folder + QStringLiteral("cwSys.mdb")) ||
                       QFileInfo::exists(folder + QStringLiteral("sysdata/cwSys.mdb"));
    const bool sets = HasZtDb(folder);
    const QString chosen =
        QStringLiteral("你所选的文件夹：【") + folder + QStringLiteral("】") + u'\n';
    if (install) {
        // 9.
        if (sets) {
            SetupMessage(chosen + QStringLiteral("里面已经有一个Vantrel财务软件了，无法再安装！") +
                         QStringLiteral("\n\n") + QStringLiteral("请重新选择！") + u'\n' +
                         QStringLiteral("如果是要升级，请退出再重新选择“我要升级”。"));
            return result;
        }
        if (folder != NormaliseSetupFolder(DefaultSetupFolder(request.homeDir), request.homeDir)) {
            Message question;
            question.kind = MsgKind::Question;
            question.text = QStringLiteral("要在你所选的文件夹里安装一个全新的Vantrel财务软件吗？");
            question.caption = QStringLiteral("询问");
            question.buttons = MsgButtons::YesNo;
            question.defaultAnswer = MsgAnswer::Yes;
            if (ShowMessage(question) != MsgAnswer::Yes) {
                SetupMessage(QStringLiteral("没有安装！"));
                return result;
            }
        }
        result.install = true;
        result.folder = folder;
        return result;
    }
    // 10. Upgrade.
    if (!found) {
        SetupMessage(chosen + QStringLiteral("里面并没有一个Vantrel财务软件，无法升级！") +
                     QStringLiteral("\n\n") + QStringLiteral("请重新选择！") + u'\n' +
                     QStringLiteral("必须找到原有的Vantrel财务软件所在的那个文件夹！") +
                     QStringLiteral("\n\n") +
                     QStringLiteral("如何找？请点击〖不明白？点击这里〗按钮查看"));
        return result;
    }
    if (!sets) {
        SetupMessage(
            chosen +
            QStringLiteral("里面虽然有一个Vantrel财务软件，但却没有任何财务账套，无法升级！") +
            QStringLiteral("\n\n") + QStringLiteral("处理方法：") + u'\n' +
            QStringLiteral("1、如果仍然想在该文件夹里面安装，可退出，选择“我要安装”；") + u'\n' +
            QStringLiteral("2、如果是升级，则必须找到有财务账套的那个文件夹！") + u'\n' +
            QStringLiteral("   如何找？请点击〖不明白？点击这里〗按钮查看"));
        return result;
    }
    const QString program = folder + kProgramName;
    if (QFileInfo::exists(program)) {
        const FileVersion v = GetFileVersion(program);
        if (v.major > kSetupMajor || (v.major == kSetupMajor && v.minor > kSetupMinor)) {
            SetupMessage(QStringLiteral("你所选择的文件夹里的财务软件版本号是：") +
                         QString::number(v.major) + u'.' + QString::number(v.minor) +
                         QStringLiteral("（") + QString::number(v.release) + u'.' +
                         QString::number(v.build) + QStringLiteral("）") + QStringLiteral("\n\n") +
                         QStringLiteral("本次用来升级的版本号是：") + QString::number(kSetupMajor) +
                         u'.' + QString::number(kSetupMinor) + QStringLiteral("\n\n") +
                         QStringLiteral("原有的版本号更高！故不允许降级！否则可能破坏财务数据。"));
            return result;
        }
    }
    result.install = true;
    result.folder = folder;
    return result;
}
