#include "core/app/LoginCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/app/PasswordHash.h"

namespace {

OperatorRow Row(const char* bh, const char16_t* mc, QString mm, bool admin) {
    OperatorRow row;
    row.bh = QString::fromLatin1(bh);
    row.mc = QString::fromUtf16(mc);
    row.mm = std::move(mm);
    row.isAdmin = admin;
    return row;
}

TEST(LoginCoreTest, LoginChecksInOrder) {
    const std::vector<OperatorRow> rows = {
        Row("1", u"管理员", QString(), true),
        Row("ab", u"张三", QStringLiteral("pw"), false),
        Row("c", u"李四", HashPassword(QStringLiteral("hash1")), false),
    };
    const struct {
        const char* label;
        bool empty;
        QString code;
        QString password;
        bool ok;
        int index;
        QString message;
    } cases[] = {
        {"no operators", true, QStringLiteral("1"), QString(), false, -1,
         QStringLiteral("系统中没有操作员，请点击[操作员管理]增加。")},
        {"empty code even with a password", false, QStringLiteral("   "), QStringLiteral("pw"),
         false, -1, QStringLiteral("请输入操作员代号。")},
        {"unknown code", false, QStringLiteral("9"), QString(), false, -1,
         QStringLiteral("没有该操作员！")},
        {"shipped operator, empty password", false, QStringLiteral("1"), QString(), true, 0,
         QString()},
        {"code in capitals with blanks", false, QStringLiteral(" AB "), QStringLiteral("PW"), true,
         1, QString()},
        {"wrong plain password", false, QStringLiteral("ab"), QStringLiteral("px"), false, 1,
         QStringLiteral("密码错误！")},
        {"hashed password", false, QStringLiteral("C"), QStringLiteral(" Hash1 "), true, 2,
         QString()},
        {"wrong hashed password", false, QStringLiteral("c"), QString(), false, 2,
         QStringLiteral("密码错误！")},
    };
    for (const auto& c : cases) {
        const LoginCheck check =
            CheckLoginRows(c.empty ? std::vector<OperatorRow>{} : rows, c.code, c.password);
        EXPECT_EQ(check.ok, c.ok) << c.label;
        EXPECT_EQ(check.index, c.index) << c.label;
        EXPECT_EQ(check.message, c.message) << c.label;
    }
}

TEST(LoginCoreTest, ManagementAccessByOperatorCount) {
    const OperatorRow admin = Row("1", u"管理员", QString(), true);
    const OperatorRow clerk = Row("2", u"张三", QString(), false);
    EXPECT_EQ(ManagementRefusal(1, clerk), QString());  // one operator: the login check suffices
    EXPECT_EQ(ManagementRefusal(2, admin), QString());
    EXPECT_EQ(
        ManagementRefusal(2, clerk),
        QStringLiteral(
            "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
            "　　进入登录界面的【操作员管理】处查看。"));
    EXPECT_EQ(LoginPanelText(0), QStringLiteral("系统中没有用户，请点击[用户管理]增加。"));
    EXPECT_EQ(
        LoginPanelText(1),
        QStringLiteral("系统中默认操作员代号为 1，密码为空；您也可点击[操作员管理]增加新操作员。"));
    EXPECT_EQ(LoginPanelText(2), QString());
}

TEST(LoginCoreTest, WhoMayOpenTheOperatorManagement) {
    const QString notAdmin = QStringLiteral(
        "对不起，您不是管理员身份，无法进入。\n\n注：是否管理员身份，可由具有管理员身份的操作员\n\n"
        "　　进入登录界面的【操作员管理】处查看。");
    const std::vector<OperatorRow> one = {Row("1", u"管理员", QString(), false)};
    const std::vector<OperatorRow> two = {Row("a", u"管理员", QStringLiteral("pw"), true),
                                          Row("b", u"张三", QString(), false)};
    const struct {
        const char* label;
        const std::vector<OperatorRow>* rows;  // nullptr: no operator
        QString code;
        QString password;
        bool ok;
        int index;
        QString message;
    } cases[] = {
        {"no operator: open without a login", nullptr, QString(), QStringLiteral("x"), true, -1,
         QString()},
        {"one operator, not an administrator, login passes", &one, QStringLiteral("1"), QString(),
         true, 0, QString()},
        {"one operator, no code typed", &one, QString(), QString(), false, -1,
         QStringLiteral("请输入操作员代号。")},
        {"two operators, administrator", &two, QStringLiteral("A"), QStringLiteral("PW"), true, 0,
         QString()},
        {"two operators, administrator with a wrong password", &two, QStringLiteral("a"), QString(),
         false, 0, QStringLiteral("密码错误！")},
        {"two operators, unknown code", &two, QStringLiteral("z"), QString(), false, -1,
         QStringLiteral("没有该操作员！")},
        {"two operators, not an administrator", &two, QStringLiteral("b"), QString(), false, 1,
         notAdmin},
    };
    for (const auto& c : cases) {
        const LoginCheck access = CheckManagementAccess(
            c.rows ? *c.rows : std::vector<OperatorRow>{}, c.code, c.password);
        EXPECT_EQ(access.ok, c.ok) << c.label;
        EXPECT_EQ(access.index, c.index) << c.label;
        EXPECT_EQ(access.message, c.message) << c.label;
    }
}

TEST(LoginCoreTest, NewPasswordsCompareNormalised) {
    EXPECT_EQ(CheckNewPasswords(QStringLiteral(" Abc"), QStringLiteral("aBC ")), QString());
    EXPECT_EQ(CheckNewPasswords(QString(), QString()), QString());
    EXPECT_EQ(CheckNewPasswords(QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("两次密码不符！"));
    EXPECT_EQ(PasswordQuestion(QStringLiteral("张三")), QStringLiteral("将张三的密码修改为："));
    EXPECT_EQ(PasswordChangedText(QStringLiteral("张三")), QStringLiteral("张三的密码已修改！"));
}

}  // namespace
