#include "core/app/LoginCore.h"

#include "core/app/PasswordHash.h"
#include "core/db/DbFailure.h"

int FindOperatorIndex(const std::vector<OperatorRow>& rows, const QString& typedCode) {
    const QString code = NormalizeLoginText(typedCode);
    if (code.isEmpty()) {
        return -1;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (NormalizeLoginText(rows[i].bh) == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LoginCheck CheckLoginRows(const std::vector<OperatorRow>& rows, const QString& typedCode,
                          const QString& typedPassword) {
    LoginCheck check;
    if (rows.empty()) {
        check.message = QStringLiteral("系统中没有操作员，请点击[操作员管理]增加。");
        return check;
    }
    if (NormalizeLoginText(typedCode).isEmpty()) {
        check.message = QStringLiteral("请输入操作员代号。");
        return check;
    }
    check.index = FindOperatorIndex(rows, typedCode);
    if (check.index < 0) {
        check.message = QStringLiteral("没有该操作员！");
        return check;
    }
    if (!PasswordMatches(rows[static_cast<size_t>(check.index)].mm, typedPassword)) {
        check.message = QStringLiteral("密码错误！");
        return check;
    }
    check.ok = true;
    return check;
}

QString LoginPanelText(int operatorCount) {
    if (operatorCount <= 0) {
        return QStringLiteral("系统中没有用户，请点击[用户管理]增加。");
    }
    if (operatorCount == 1) {
        return QStringLiteral(
            "系统中默认操作员代号为 1，密码为空；您也可点击[操作员管理]增加新操作员。");
    }
    return {};
}

QString ManagementRefusal(int operatorCount, const OperatorRow& found) {
    if (operatorCount >= 2 && !found.isAdmin) {
        return QStringLiteral(
            "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
            "　　进入登录界面的【操作员管理】处查看。");
    }
    return {};
}

LoginCheck CheckManagementAccess(const std::vector<OperatorRow>& rows, const QString& typedCode,
                                 const QString& typedPassword) {
    if (rows.empty()) {
        LoginCheck open;
        open.ok = true;
        return open;
    }
    LoginCheck check = CheckLoginRows(rows, typedCode, typedPassword);
    if (check.ok) {
        check.message = ManagementRefusal(static_cast<int>(rows.size()),
                                          rows[static_cast<size_t>(check.index)]);
        check.ok = check.message.isEmpty();
    }
    return check;
}

QString PasswordQuestion(const QString& typedName) {
    return QStringLiteral("将") + typedName + QStringLiteral("的密码修改为：");
}

QString PasswordChangedText(const QString& typedName) {
    return typedName + QStringLiteral("的密码已修改！");
}

QString CheckNewPasswords(const QString& first, const QString& second) {
    if (NormalizeLoginText(first) != NormalizeLoginText(second)) {
        return QStringLiteral("两次密码不符！");
    }
    return {};
}

QString OperatorTableUnreadableText(const QString& detail) {
    return DbFailureText(QStringLiteral("无法读取系统数据库 cwSys.mdb 中的操作员表，无法登录！"),
                         detail);
}
