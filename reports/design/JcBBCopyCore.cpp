/*
 * Replaces one set's definition workbook with another after a fixed chain of checks. JcBbCopy
 * works through the request that the window filled in and stops at the first refusal with a
 * message. It gets the password and its verdict through callbacks, so it needs no window of its
 * own. Only after every check has passed does CopyDefinitionWorkbook write to the target. The
 * small text functions build the names and messages used along the way.
 */
#include "reports/design/JcBBCopyCore.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/workbook/XlsxFile.h"

QString JcBbWorkbookName(const QString& setId) {
    return QStringLiteral("报表定义_帐套") + setId.trimmed() + QStringLiteral(".xlsx");
}

QString JcBbKjzdText(const QString& eMail) {
    // The match is exact and at the start: "ZD=01" gives "【原来所用制度：01】", while "zd=01" or a leading
    // space falls through to 未知.
    if (eMail.startsWith(QStringLiteral("ZD="))) {
        return QStringLiteral("【原来所用制度：") + eMail.mid(3, 50) + QStringLiteral("】");
    }
    return QStringLiteral("【原来所用制度：未知】");
}

QString JcBbSystemEntry(const QString& zdbh, const QString& mc) {
    return zdbh + u' ' + mc;
}

QString JcBbMissingSystemBookText(const QString& entry) {
    return QStringLiteral("会计制度【") + entry +
           QStringLiteral(
               "】所对应的报表定义表不存在！\n无法导入！\n\n处理方法：\n"
               "重新用最新版本的Vantrel财务安装及升级软件，升级一下，\n"
               "即可恢复该文件，而后，再运行此处！");
}

QString JcBbMissingSetBookText(const QString& entry) {
    return QStringLiteral("账套【") + entry +
           QStringLiteral("】所对应的报表定义表不存在！\n无法导入！");
}

QString JcBbCodeRuleText(const QString& targetName) {
    return QStringLiteral("要导入的报表定义表　与　\n账套【") + targetName +
           QStringLiteral(
               "】\n\n的科目规则完全不同，以后据之生成的报表将无法准确。\n\n所以没有导入！");
}

bool CopyDefinitionWorkbook(const QString& source, const QString& target, QString* error) {
    // read through the workbook layer, every part checked against its entry, and written as it
    // was read through a temporary file beside the target, synced and renamed over it
    Xlsx::XlsxFile book;
    if (!book.Open(source, error)) {
        return false;
    }
    const QFileInfo targetInfo(target);
    // For a target "报表定义_帐套5.xlsx" the name looked for is ".~lock.报表定义_帐套5.xlsx#" in the same
    // directory.
    const QString lockFile =
        targetInfo.absoluteDir().filePath(QStringLiteral(".~lock.") + targetInfo.fileName() + u'#');
    if (QFileInfo::exists(lockFile)) {
        *error = QStringLiteral("工作簿“%1”正在电子表格程序中打开，请先关闭它。").arg(target);
        return false;
    }
    return book.SaveAs(target, error);
}

bool JcBbCopy(const JcBbCopyRequest& request, const JcBbAskPassword& askPassword,
              const JcBbCheckPassword& checkPassword) {
    // The file name and code rule come from the matched row, so an entry without a match counts as
    // not chosen.
    const bool chosen = !request.entry.trimmed().isEmpty() && request.sourceMatched;
    if (request.fromSystem && !chosen) {
        ShowWarning(kJcBbChooseSystem);
        return false;
    }
    if (!request.fromSystem && !chosen) {
        ShowWarning(kJcBbChooseSet);
        return false;
    }
    if (!request.fromSystem && request.entry.trimmed() == request.targetName.trimmed()) {
        ShowWarning(kJcBbNotItself);
        return false;
    }
    const QString source = SysDataDir + request.sourceFile.trimmed();
    // isFile() also refuses a directory, which is what SysDataDir with nothing appended would
    // name.
    if (request.sourceFile.trimmed().isEmpty() || !QFileInfo(source).isFile()) {
        ShowWarning(request.fromSystem ? JcBbMissingSystemBookText(request.entry)
                                       : JcBbMissingSetBookText(request.entry));
        return false;
    }
    if (!AskYesNo(kJcBbConfirm, MsgAnswer::No)) {
        return false;
    }
    // No value means the box was cancelled and ends the run silently; an empty typed text is still
    // a value and goes on to the password check.
    const std::optional<QString> typed = askPassword();
    if (!typed) {
        return false;
    }
    if (!checkPassword(*typed)) {
        ShowWarning(kJcBbPasswordWrong);
        return false;
    }
    // The rules are compared as trimmed text, so "42 " equals "42", and two empty rules count as
    // equal.
    if (request.sourceKjgs.trimmed() != request.targetKjgs.trimmed()) {
        ShowWarning(JcBbCodeRuleText(request.targetName));
        return false;
    }
    QString error;
    if (!CopyDefinitionWorkbook(source, SysDataDir + request.targetFile.trimmed(), &error)) {
        ShowError(kJcBbFailed + QStringLiteral("\n\n") + error);
        return false;
    }
    ShowInformation(kJcBbDone);
    return true;
}
