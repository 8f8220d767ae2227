#pragma once
// The replacement of an account set's report definitions (导入报表设计[定义]表) without
// widgets: the workbook names, the label naming the set's accounting system, the messages, and
// the run of 确定 (JcBbCopy): the checks in their order, the two questions, the code-rule test
// and the copy of the source workbook over the set's, which leaves the set's workbook as it was
// when anything fails.

#include <functional>
#include <optional>

#include <QString>

// "报表定义_帐套" + the trimmed set id + ".xlsx".
QString JcBbWorkbookName(const QString& setId);

// The label of the set's former accounting system: "【原来所用制度：" + at most 50 characters
// after a leading "ZD=" of `eMail` + "】", or "【原来所用制度：未知】" without "ZD=".
QString JcBbKjzdText(const QString& eMail);

// An entry of the accounting-system chooser: zdbh + " " + mc.
QString JcBbSystemEntry(const QString& zdbh, const QString& mc);

// The messages of the replacement.
QString JcBbMissingSystemBookText(const QString& entry);
QString JcBbMissingSetBookText(const QString& entry);
QString JcBbCodeRuleText(const QString& targetName);
inline const QString kJcBbConfirm = QStringLiteral("确实要导入，并覆盖吗？");
inline const QString kJcBbPasswordWrong = QStringLiteral("密码不符，不能修改！");
inline const QString kJcBbDone = QStringLiteral("导入成功！");
inline const QString kJcBbFailed = QStringLiteral("导入失败！");
inline const QString kJcBbChooseSystem = QStringLiteral("请先选择一个会计制度！");
inline const QString kJcBbChooseSet = QStringLiteral("请先选择一个账套！");
inline const QString kJcBbNotItself = QStringLiteral("不能选择自身账套！");

// Copies the workbook `source` over `target` as the workbook layer saves one (XlsxFile::SaveAs,
// written as read): through a temporary file beside the target, synced to the disk and renamed
// into place only when the whole copy is written.  Refused, with the target untouched, when the
// source is no readable .xlsx workbook or one of its parts is damaged, or the target is held
// open in a spreadsheet program (its LibreOffice lock file ".~lock.<name>#" lies beside it).
// False with the reason, in the operator's words, in `*error`.
bool CopyDefinitionWorkbook(const QString& source, const QString& target, QString* error);

// What 确定 works on.
struct JcBbCopyRequest {
    bool fromSystem = true;      // rdoFrmZD checked; otherwise rdoFrmZT
    QString entry;               // the chosen entry of the active chooser; empty when none
    bool sourceMatched = false;  // the entry matched a row (its file and code rule below)
    QString sourceFile;          // file name of the source workbook in SysDataDir
    QString sourceKjgs;
    QString targetName;  // the target set's name
    QString targetFile;  // its workbook name in SysDataDir
    QString targetKjgs;
};

// The operator's password, asked in a masked box; nothing when cancelled.
using JcBbAskPassword = std::function<std::optional<QString>()>;
// Checks the typed password against the logged-in operator's.
using JcBbCheckPassword = std::function<bool(const QString&)>;

// Runs 确定: every refusal and the outcome are shown through the message service (a failed copy
// as "导入失败！" with its reason below it).  True when the workbook was replaced.
bool JcBbCopy(const JcBbCopyRequest& request, const JcBbAskPassword& askPassword,
              const JcBbCheckPassword& checkPassword);
