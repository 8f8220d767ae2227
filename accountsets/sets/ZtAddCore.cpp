/*
 * Builds the list entries, file names and explanatory texts for adding an account set and checks
 * the entered values. An entry made by BuildZdList carries its system's number in front, and
 * FindZdTemplate gets back from the chosen entry to the system through ZdNumberOfEntry.
 * CheckZtAddInput stops at the first field that fails, and ZtAddPageOf turns that field into the
 * page that holds it.
 */
#include "accountsets/sets/ZtAddCore.h"

#include "accountsets/sets/KjgsRule.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"

// Systems whose xh begins with 999 appear only if showPaused is set. The fixed first entry is
// there even when `systems` is empty.
QStringList BuildZdList(const std::vector<ZdTemplate>& systems, bool showPaused) {
    QStringList entries{ZdNoneEntry};
    for (const ZdTemplate& zd : systems) {
        if (!showPaused && zd.xh.startsWith(QStringLiteral("999"))) {
            continue;
        }
        entries << QString::number(zd.zdbh) + QStringLiteral("    ") + zd.mc;
    }
    return entries;
}

// Relies on the four spaces BuildZdList puts after the number: for 12 the first five characters
// are "12" and three spaces, trimmed to "12". This holds for numbers of up to five digits.
QString ZdNumberOfEntry(const QString& entry) {
    return entry.left(5).trimmed();
}

// The pointer leads into `systems`; an entry that does not begin with a listed number gives
// nullptr.
const ZdTemplate* FindZdTemplate(const std::vector<ZdTemplate>& systems, const QString& entry) {
    const QString number = ZdNumberOfEntry(entry);
    if (number.isEmpty()) {
        return nullptr;
    }
    for (const ZdTemplate& zd : systems) {
        if (QString::number(zd.zdbh) == number) {
            return &zd;
        }
    }
    return nullptr;
}

QString ZtDbFileName(qint64 id) {
    return QStringLiteral("cw") + QString::number(id) + QStringLiteral(".mdb");
}

QString ZtReportBookName(qint64 id) {
    return QStringLiteral("报表定义_帐套") + QString::number(id) + QStringLiteral(".xlsx");
}

QString ZtOriginText(const QString& entry) {
    return QStringLiteral("ZD=") + entry.trimmed();
}

QStringList ZtAddStartMemo() {
    return {QString(),
            QStringLiteral("●若不选择系统提供的会计科目，则："),
            QString(),
            QStringLiteral("  在随后的[ 基础设置 ]中需要手工输入会计科目、"),
            QStringLiteral("          设置期末结转凭证、定义会计报表等。"),
            QString(),
            QStringLiteral("●若选择了系统提供的会计科目，则："),
            QString(),
            QStringLiteral("  系统将自动提供上述内容，不需手工输入，"),
            QStringLiteral("          但仍可根据需要自由更改。"),
            QString(),
            QStringLiteral("  所以强烈推荐选择一个会计科目体系！"),
            QStringLiteral("          这样可减少很多初始化的工作量。"),
            QString(),
            QString()};
}

QStringList ZtAddNoneMemo() {
    return {QString(),
            QString(),
            QStringLiteral("●不选择系统提供的会计科目，则："),
            QString(),
            QStringLiteral("  在随后的【基础设置】中，均需手工输入"),
            QString(),
            QStringLiteral("●强烈建议你选择一个会计科目体系！"),
            QString(),
            QStringLiteral("  这样可减少很多初始化的工作量。")};
}

QStringList ZtAddSystemMemo(const QString& memo) {
    QString text = memo;
    // The marker `[\]` stands for a line break in the stored memo, so `a[\]b` becomes two lines.
    // An empty memo still adds one blank line.
    text.replace(QStringLiteral("[\\]"), QStringLiteral("\n"), Qt::CaseInsensitive);
    QStringList lines{QString(), QString()};
    lines << text.split(u'\n');
    lines << QString() << QString() << QString() << QString()
          << QStringLiteral("●本处显示的会计科目仅供查看！") << QString()
          << QStringLiteral("  若需增加、删除、修改科目，")
          << QStringLiteral("  可在[基础设置]-[会计科目设置]中进行");
    return lines;
}

QStringList ZtAddRuleMemo() {
    return {QString(),
            QStringLiteral("●关于编码规则的说明"),
            QString(),
            QStringLiteral("  示例：422表示最多分三级，"),
            QStringLiteral("        总长度为 4 + 2 + 2 = 8 位；"),
            QStringLiteral("        第一级占 4位，第二级和第三级均占 2位。"),
            QString()};
}

// Four spaces for each level below the first: level 1 gets none, level 3 gets eight. A level of 0
// or less is treated like level 1.
QString ZtPreviewName(const QString& mc, int jc) {
    return QString(4 * std::max(0, jc - 1), u' ') + mc;
}

namespace {

// A string bound that is not tested.
const QString kNoBound = QStringLiteral("-1");

}  // namespace

// Pages count from 0; None and the remaining fields fall to page 0.
int ZtAddPageOf(ZtAddField field) {
    switch (field) {
        case ZtAddField::Company:
            return 1;
        case ZtAddField::System:
        case ZtAddField::Rule:
            return 2;
        default:
            return 0;
    }
}

// In 2024, for example, the bounds passed on are 1924 and 2124.
bool CheckZtBeginYear(const QString& text, int currentYear) {
    return CheckNumRange(QStringLiteral("启用年"), text, currentYear - 100, currentYear + 100);
}

// The checks run in a fixed order, so only the first failing field is returned; None means that
// all passed.
ZtAddField CheckZtAddInput(const ZtAddInput& input, const QStringList& existingNames,
                           bool namesReadable) {
    if (!CheckStrInput(QStringLiteral("账套名称"), input.name, kCharAny, 2, 20, kNoBound,
                       kNoBound)) {
        return ZtAddField::Name;
    }
    // Without the existing names a duplicate cannot be ruled out, so creation stops here.
    if (!namesReadable) {
        ShowInformation(ZtCannotCreateText);
        return ZtAddField::Name;
    }
    for (const QString& stored : existingNames) {
        // Only the stored name is trimmed; the entered one is compared as it was passed in.
        if (stored.trimmed() == input.name) {
            ShowInformation(QStringLiteral("系统中已存在同名账套！\n\n请另起一个账套名称。"));
            return ZtAddField::Name;
        }
    }
    if (!CheckZtBeginYear(input.beginYear, input.currentYear)) {
        return ZtAddField::BeginYear;
    }
    if (!CheckNumRange(QStringLiteral("启用月"), input.beginMonth, 1, 12)) {
        return ZtAddField::BeginMonth;
    }
    if (!CheckStrInput(QStringLiteral("单位名称"), input.dwmc, kCharAny, 8, 50, kNoBound,
                       kNoBound)) {
        return ZtAddField::Company;
    }
    if (!input.zdChosen) {
        ShowInformation(QStringLiteral("请选择一个会计科目体系！"));
        return ZtAddField::System;
    }
    // Every fault of the rule is shown, one message after another, before the field is returned.
    // The trimmed text is used for this check only and `input` stays as it is.
    if (const QStringList faults = KjgsRuleFaults(input.kjgs.trimmed()); !faults.isEmpty()) {
        for (const QString& fault : faults) {
            ShowInformation(fault);
        }
        return ZtAddField::Rule;
    }
    return ZtAddField::None;
}
