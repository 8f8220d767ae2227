#include "core/app/LoginAdmCore.h"

#include "core/app/PasswordHash.h"
#include "core/base/MyPubStatus.h"

namespace {

constexpr int kStoredQxLength = 120;

int AdminCount(const std::vector<OperatorRow>& rows) {
    int count = 0;
    for (const OperatorRow& row : rows) {
        count += row.isAdmin ? 1 : 0;
    }
    return count;
}

}  // namespace

QString AdmModeCaption(AdmMode mode) {
    switch (mode) {
        case AdmMode::Add:
            return QStringLiteral("增加用户");
        case AdmMode::Modify:
            return QStringLiteral("修改用户信息");
        case AdmMode::Browse:
            break;
    }
    return QStringLiteral("用户信息");
}

QString QxToRights62(const QString& qx) {
    return qx.leftJustified(kStoredQxLength, u'1', true).left(QxCount);
}

QString RightsToQx120(const QString& rights) {
    return rights.leftJustified(QxCount, u'1', true) + QString(kStoredQxLength - QxCount, u'1');
}

std::vector<bool> RightsTicks(const QString& qx) {
    std::vector<bool> ticks;
    for (int pos = 1; pos <= QxCount; ++pos) {
        ticks.push_back(QxGrants(qx, pos));
    }
    return ticks;
}

QString TicksToRights(const std::vector<bool>& ticks) {
    QString rights;
    for (bool ticked : ticks) {
        rights += ticked ? u'1' : u'0';
    }
    return rights;
}

QString ValidateOperatorInput(AdmMode mode, const std::vector<OperatorRow>& rows, int current,
                              const OperatorInput& input) {
    const QString code = NormalizeLoginText(input.code);
    const QString name = NormalizeLoginText(input.name);
    if (code.isEmpty() || name.isEmpty()) {
        return QStringLiteral("代号与名称必须输入");
    }
    if (mode == AdmMode::Add &&
        NormalizeLoginText(input.password1) != NormalizeLoginText(input.password2)) {
        return QStringLiteral("两次密码不符");
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (mode == AdmMode::Modify && static_cast<int>(i) == current) {
            continue;
        }
        if (NormalizeLoginText(rows[i].bh) == code || NormalizeLoginText(rows[i].mc) == name) {
            return QStringLiteral("代号和名称不能与现有用户重复！");
        }
    }
    return {};
}

bool AdminFlagToSave(AdmMode mode, const std::vector<OperatorRow>& rows, int current, bool ticked) {
    if (mode == AdmMode::Add && rows.empty()) {
        return true;
    }
    if (mode == AdmMode::Modify && current >= 0 && current < static_cast<int>(rows.size()) &&
        rows[static_cast<size_t>(current)].isAdmin && AdminCount(rows) <= 1) {
        return true;
    }
    return ticked;
}

QString DeleteRefusal(const std::vector<OperatorRow>& rows, int index) {
    if (index < 0 || index >= static_cast<int>(rows.size())) {
        return {};
    }
    if (rows[static_cast<size_t>(index)].isAdmin && AdminCount(rows) <= 1) {
        return QStringLiteral("“") + rows[static_cast<size_t>(index)].mc +
               QStringLiteral(
                   "”是系统中唯一的管理员，不能删除！\n\n注：必须始终保持至少一个管理员。");
    }
    return {};
}

QString DeleteQuestion(const QString& name) {
    return QStringLiteral("确定要删除操作员“") + name + QStringLiteral("”吗？");
}

QString RightsListItem(const QString& code, const QString& name) {
    return code.leftJustified(6, u' ', true) + name;
}

QString CodeOfRightsListItem(const QString& item) {
    return item.left(4).trimmed();
}
