/*
 * Validates the input of an account set copy, works out the opening figures a partial copy starts
 * with, and builds the file names and message texts used when copying or receiving sets. Apart
 * from CheckCopyInput, which reports a refusal to the operator itself, the functions only compute
 * a result from their arguments, and none keeps state between calls. For opening balances the
 * order matters: PlanCopiedBalances first picks the source month, then its laterYear flag goes
 * into CopiedOpeningRow with each row read for that month.
 */
#include "accountsets/transfer/ZTCopyCore.h"

#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbFailure.h"

namespace {

// A string bound that is not tested.
const QString kNoBound = QStringLiteral("-1");

// Written with 帐, while most messages here use 账. RenamedReportBook compares it character for
// character, so changing either character would stop existing workbooks from being recognized.
const QString kReportPrefix = QStringLiteral("报表_帐套");

}  // namespace

// Trims and lowercases both sides, so a stored " Abc " blocks a new "abc".
bool ZtNameTaken(const QString& name, const QStringList& existingNames) {
    const QString wanted = name.trimmed().toLower();
    for (const QString& stored : existingNames) {
        if (stored.trimmed().toLower() == wanted) {
            return true;
        }
    }
    return false;
}

ZtCopyField CheckCopyInput(const ZtCopyInput& input, const QStringList& existingNames,
                           const QString& namesError) {
    if (!CheckStrInput(QStringLiteral("新账套的名称"), input.name, kCharAny, 2, 20, kNoBound,
                       kNoBound)) {
        return ZtCopyField::Name;
    }
    // Must come before the duplicate test: after a failed read the list may lack names, and a
    // taken name would pass as free.
    if (!namesError.isEmpty()) {
        ShowInformation(DbFailureText(ZtCopyMsgFailed(), namesError));
        return ZtCopyField::Name;
    }
    if (ZtNameTaken(input.name, existingNames)) {
        ShowInformation(ZtCopyMsgSameName());
        return ZtCopyField::Name;
    }
    if (!input.complete) {
        if (input.beginYear.trimmed().isEmpty() || input.beginMonth.trimmed().isEmpty()) {
            ShowInformation(QStringLiteral("请输入新账套的启用年月！"));
            // With both fields blank the focus goes to the year, the first one to fill in.
            return input.beginYear.trimmed().isEmpty() ? ZtCopyField::BeginYear
                                                       : ZtCopyField::BeginMonth;
        }
        // For a current year of 2024 this accepts 1924 to 2124.
        if (!CheckNumRange(QStringLiteral("新账套的启用年"), input.beginYear.trimmed(),
                           input.currentYear - 100, input.currentYear + 100)) {
            return ZtCopyField::BeginYear;
        }
        if (!CheckNumRange(QStringLiteral("新账套的启用月"), input.beginMonth.trimmed(), 1, 12)) {
            return ZtCopyField::BeginMonth;
        }
    }
    if (!input.sourceChosen) {
        ShowInformation(ZtCopyMsgNoSource());
        return ZtCopyField::Source;
    }
    if (!input.sourceDbExists) {
        ShowInformation(ZtCopyMsgNoSourceDb());
        return ZtCopyField::Source;
    }
    return ZtCopyField::None;
}

QString ZtCopyMsgSameName() {
    return QStringLiteral("已存在同名账套!\r\r请另起一个账套名称。");
}

QString ZtCopyMsgDone() {
    return QStringLiteral("复制完毕！");
}

QString ZtCopyMsgFailed() {
    return QStringLiteral("复制失败！");
}

QString ZtCopyMsgNoSource() {
    return QStringLiteral("请选择一个源账套！");
}

QString ZtCopyMsgNoSourceDb() {
    return QStringLiteral("源账套所对应的数据库不存在，无法复制！");
}

QString ZtCopyMsgFileExists(const QString& fileName) {
    return QStringLiteral("系统要产生的文件：") + fileName +
           QStringLiteral("已存在同名文件，无法创建！");
}

CopiedBalancePlan PlanCopiedBalances(YearMonth newStart, YearMonth sourceStart,
                                     YearMonth sourceJz) {
    CopiedBalancePlan plan;
    if (newStart <= sourceStart) {
        plan.fromOpeningRows = true;
        plan.month = sourceStart;
        return plan;
    }
    // A January start stays in its own month instead of stepping back to December, because the row
    // for January already carries the new year's opening. A start in 2024-04 uses 2024-03; one in
    // 2024-01 uses 2024-01.
    plan.month = newStart.month == 1 ? newStart : YearMonth{newStart.year, newStart.month - 1};
    // Overrides the month chosen above. With bookkeeping at 2024-05, a start in 2025-02 takes
    // 2024-05 and sets laterYear, while a start in 2024-06 gives 2024-05 either way.
    if (newStart > sourceJz) {
        plan.month = sourceJz;
    }
    plan.laterYear = plan.month.year < newStart.year;
    return plan;
}

CopiedOpening CopiedOpeningRow(const SourceBalance& source, int newMonth, bool laterYear) {
    CopiedOpening row;
    // Tested before January: for a start in 2025-01 fed from 2024-12, ncJE is still the opening of
    // 2024, so the closing balance has to be used. The accumulations keep their zero defaults.
    if (laterYear) {
        row.ncJE = row.JE = source.jeYE;
        row.ncSL = row.SL = source.slYE;
        return row;
    }
    row.ncJE = source.ncJE;
    row.ncSL = source.ncSL;
    if (newMonth == 1) {
        row.JE = source.ncJE;
        row.SL = source.ncSL;
        return row;
    }
    row.JE = source.jeYE;
    row.SL = source.slYE;
    row.jfjeLJ = source.jfjeLJ;
    row.jfslLJ = source.jfslLJ;
    row.dfjeLJ = source.dfjeLJ;
    row.dfslLJ = source.dfslLJ;
    return row;
}

QString RenamedReportBook(const QString& name, qint64 fromId, qint64 toId) {
    // The closing underscore keeps set 1 from matching the workbooks of set 12. From set 1 to set
    // 7, "报表_帐套1_a.xlsx" becomes "报表_帐套7_a.xlsx".
    const QString from = kReportPrefix + QString::number(fromId) + u'_';
    if (!name.startsWith(from) || !name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ||
        name.contains(u'/')) {
        return {};
    }
    return kReportPrefix + QString::number(toId) + u'_' + name.mid(from.size());
}

QString OtherFolderText(const QString& chosen) {
    // An empty choice stays empty; adding the slash would turn it into the root folder.
    if (chosen.isEmpty() || chosen.endsWith(u'/')) {
        return chosen;
    }
    return chosen + u'/';
}

// Refuses both separators, since a backslash also divides folders on Windows, and the null
// character, which would cut the name short in C-string file calls.
bool IsPlainFileName(const QString& dbname) {
    return !dbname.isEmpty() && dbname != u"." && dbname != u".." && !dbname.contains(u'/') &&
           !dbname.contains(u'\\') && !dbname.contains(QChar(0));
}

QString ZtReceiveMsgOwnFolder() {
    return QStringLiteral("不能从当前的Vantrel系统中接收！");
}

QString ZtReceiveMsgNoSystem(const QString& folder) {
    // The pieces are joined without a separator, so a line breaks only where a "\r" piece stands.
    const QStringList pieces{
        QStringLiteral("你所选择的另一Vantrel系统的文件夹："),
        folder,
        QStringLiteral("\r"),
        QStringLiteral("\r"),
        QStringLiteral("　不正确，无法接收！原因可能有："),
        QStringLiteral("\r"),
        QStringLiteral("\r"),
        QStringLiteral("●该文件夹里根本没有Vantrel财务软件；"),
        QStringLiteral("\r"),
        QStringLiteral("\r"),
        QStringLiteral("●该文件夹只是Vantrel财务软件的子文件夹，"),
        QStringLiteral("\r"),
        QStringLiteral("\r"),
        QStringLiteral("　注：必须选择最上层的那个文件夹，如：D:\\Vantrel财务　"),
        QStringLiteral("\r"),
        QStringLiteral("　　　类似　D:\\Vantrel财务\\sysdata"),
        QStringLiteral("\r"),
        QStringLiteral("　　　　　　D:\\Vantrel财务\\报表"),
        QStringLiteral("\r"),
        QStringLiteral("　　　　　　D:\\Vantrel财务\\其他"),
        QStringLiteral("\r"),
        QStringLiteral("　　　　　　等等，都是无效的！"),
        QStringLiteral("\r"),
        QStringLiteral("\r"),
        QStringLiteral("●该文件夹里的Vantrel财务软件版本太旧"),
        QStringLiteral("\r"),
        QStringLiteral("　（必须先升级它，这样数据才能统一，才能被接收）"),
    };
    return pieces.join(QString());
}

QString ZtReceiveMsgBadData() {
    return QStringLiteral("另一Vantrel系统的数据不正确，无法接收！");
}

QString ZtReceiveMsgNoSets() {
    return QStringLiteral("另一Vantrel系统里没有账套，请重新选择！");
}

QString ZtReceiveMsgNoneTicked() {
    return QStringLiteral("请勾选要接收的账套！");
}

QString ZtReceiveMsgSameName(const QString& name) {
    return QStringLiteral("所要接收的账套：【") + name + QStringLiteral("】与目前系统中重名。") +
           QStringLiteral("\n\n") + QStringLiteral("请先更改其中一方的该账套名称。");
}

QString ZtReceiveMsgRefused(const QString& name, const QString& reason) {
    return ZtReceiveMsgBadData() + QStringLiteral("\n\n") + QStringLiteral("【") + name +
           QStringLiteral("】") + reason;
}

QString ZtReceiveMsgDone() {
    return QStringLiteral("接收完毕！");
}

QString ZtReceiveMsgSetFailed(const QString& name) {
    return QStringLiteral("账套【") + name + QStringLiteral("】接收失败！");
}
