#include "reports/design/JcBBCopyCore.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/workbook/XlsxFile.h"

QString JcBbWorkbookName(const QString& setId) {
    return QStringLiteral("报表定义_帐套") + setId.trimmed() + QStringLiteral(".xlsx");
}

QString JcBbKjzdText(const QString& eMail) {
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
    Xlsx::XlsxFile check;
    if (!check.Open(source, error)) {
        return false;
    }
    const QFileInfo targetInfo(target);
    const QString lockFile =
        targetInfo.absoluteDir().filePath(QStringLiteral(".~lock.") + targetInfo.fileName() + u'#');
    if (QFileInfo::exists(lockFile)) {
        *error = QStringLiteral("the workbook is open in a spreadsheet program");
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QTemporaryFile out(targetInfo.absoluteDir().filePath(QStringLiteral(".bbdy-XXXXXX.tmp")));
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFile::NoError || out.write(bytes) != bytes.size() || !out.flush()) {
        *error = QStringLiteral("the copy could not be written");
        return false;
    }
    out.close();
    // rename() replaces the target in one step: a reader sees the old workbook or the new one.
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        *error = QStringLiteral("the copy could not replace the workbook");
        return false;
    }
    out.setAutoRemove(false);
    QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool JcBbCopy(const JcBbCopyRequest& request, const JcBbAskPassword& askPassword,
              const JcBbCheckPassword& checkPassword) {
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
    if (request.sourceFile.trimmed().isEmpty() || !QFileInfo(source).isFile()) {
        ShowWarning(request.fromSystem ? JcBbMissingSystemBookText(request.entry)
                                       : JcBbMissingSetBookText(request.entry));
        return false;
    }
    if (!AskYesNo(kJcBbConfirm, MsgAnswer::No)) {
        return false;
    }
    const std::optional<QString> typed = askPassword();
    if (!typed) {
        return false;
    }
    if (!checkPassword(*typed)) {
        ShowWarning(kJcBbPasswordWrong);
        return false;
    }
    if (request.sourceKjgs.trimmed() != request.targetKjgs.trimmed()) {
        ShowWarning(JcBbCodeRuleText(request.targetName));
        return false;
    }
    QString error;
    if (!CopyDefinitionWorkbook(source, SysDataDir + request.targetFile.trimmed(), &error)) {
        ShowError(kJcBbFailed);
        return false;
    }
    ShowInformation(kJcBbDone);
    return true;
}
