#include "core/app/LoginAdmCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MyPubStatus.h"

namespace {

OperatorRow Row(const char* bh, const char16_t* mc, bool admin) {
    OperatorRow row;
    row.bh = QString::fromLatin1(bh);
    row.mc = QString::fromUtf16(mc);
    row.isAdmin = admin;
    return row;
}

OperatorInput Input(const char* code, const char16_t* name, const char* pw1 = "",
                    const char* pw2 = "") {
    OperatorInput input;
    input.code = QString::fromLatin1(code);
    input.name = QString::fromUtf16(name);
    input.password1 = QString::fromLatin1(pw1);
    input.password2 = QString::fromLatin1(pw2);
    return input;
}

TEST(LoginAdmCoreTest, RightsStringsPadAndCut) {
    const QString thirty = QString(29, u'1') + u'0';
    EXPECT_EQ(QxToRights62(thirty), thirty + QString(32, u'1'));
    EXPECT_EQ(QxToRights62(QString()), QString(62, u'1'));
    EXPECT_EQ(QxToRights62(QString(200, u'0')), QString(62, u'0'));
    const QString saved = RightsToQx120(QxToRights62(thirty));
    EXPECT_EQ(saved.size(), 120);
    EXPECT_EQ(saved, thirty + QString(90, u'1'));
    EXPECT_EQ(RightsToQx120(QStringLiteral("0")), u'0' + QString(119, u'1'));
    EXPECT_EQ(RightsToQx120(QString(70, u'0')), QString(62, u'0') + QString(58, u'1'));
}

TEST(LoginAdmCoreTest, EditorTicksWhatTheRightTestGrants) {
    // A string of 30 characters: positions 31 to 62 are ticked; any character but "0" grants.
    const QString qx = QStringLiteral("0x 1") + QString(25, u'1') + u'0';
    const std::vector<bool> ticks = RightsTicks(qx);
    ASSERT_EQ(ticks.size(), 62u);
    for (int pos = 1; pos <= 62; ++pos) {
        EXPECT_EQ(ticks[static_cast<size_t>(pos - 1)], QxGrants(qx, pos)) << pos;
    }
    EXPECT_FALSE(ticks[0]);
    EXPECT_TRUE(ticks[1]);  // "x"
    EXPECT_TRUE(ticks[2]);  // blank
    EXPECT_FALSE(ticks[29]);
    EXPECT_TRUE(ticks[30]);
    EXPECT_EQ(RightsToQx120(TicksToRights(ticks)),
              QStringLiteral("0111") + QString(25, u'1') + u'0' + QString(90, u'1'));
}

TEST(LoginAdmCoreTest, ValidationOfOperatorInput) {
    const std::vector<OperatorRow> rows = {Row("1", u"管理员", true), Row("ab", u"zhang", false)};
    const struct {
        const char* label;
        AdmMode mode;
        int current;
        OperatorInput input;
        QString message;
    } cases[] = {
        {"empty code", AdmMode::Add, -1, Input(" ", u"王五"), QStringLiteral("代号与名称必须输入")},
        {"empty name", AdmMode::Add, -1, Input("3", u"  "), QStringLiteral("代号与名称必须输入")},
        {"passwords differ", AdmMode::Add, -1, Input("3", u"王五", "a", "b"),
         QStringLiteral("两次密码不符")},
        {"passwords differ only in case", AdmMode::Add, -1, Input("3", u"王五", "Ab ", "aB"),
         QString()},
        {"code in other case", AdmMode::Add, -1, Input("AB", u"王五"),
         QStringLiteral("代号和名称不能与现有用户重复！")},
        {"name in other case", AdmMode::Add, -1, Input("3", u"ZHANG"),
         QStringLiteral("代号和名称不能与现有用户重复！")},
        {"modify to another's name", AdmMode::Modify, 0, Input("1", u"Zhang"),
         QStringLiteral("代号和名称不能与现有用户重复！")},
        {"modify to another's name, later row", AdmMode::Modify, 1, Input("ab", u"管理员"),
         QStringLiteral("代号和名称不能与现有用户重复！")},
        {"modify without change", AdmMode::Modify, 1, Input("ab", u"zhang"), QString()},
        {"modify ignores the passwords", AdmMode::Modify, 1, Input("ab", u"zhang", "x", "y"),
         QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidateOperatorInput(c.mode, rows, c.current, c.input), c.message) << c.label;
    }
}

TEST(LoginAdmCoreTest, AdministratorsAreKept) {
    const std::vector<OperatorRow> none;
    EXPECT_TRUE(AdminFlagToSave(AdmMode::Add, none, -1, false));  // the first operator
    const std::vector<OperatorRow> oneAdmin = {Row("a", u"A", true), Row("b", u"B", false)};
    EXPECT_FALSE(AdminFlagToSave(AdmMode::Add, oneAdmin, -1, false));
    EXPECT_TRUE(AdminFlagToSave(AdmMode::Modify, oneAdmin, 0, false));  // the only administrator
    EXPECT_TRUE(AdminFlagToSave(AdmMode::Modify, oneAdmin, 1, true));   // B becomes one
    const std::vector<OperatorRow> twoAdmins = {Row("a", u"A", true), Row("b", u"B", true)};
    EXPECT_FALSE(AdminFlagToSave(AdmMode::Modify, twoAdmins, 0, false));  // then A can lose it

    EXPECT_EQ(
        DeleteRefusal(oneAdmin, 0),
        QStringLiteral("“A”是系统中唯一的管理员，不能删除！\n\n注：必须始终保持至少一个管理员。"));
    EXPECT_EQ(DeleteRefusal(oneAdmin, 1), QString());
    EXPECT_EQ(DeleteRefusal(twoAdmins, 0), QString());
    EXPECT_EQ(DeleteQuestion(QStringLiteral("B")), QStringLiteral("确定要删除操作员“B”吗？"));
}

TEST(LoginAdmCoreTest, RightsListItems) {
    EXPECT_EQ(RightsListItem(QStringLiteral("1"), QStringLiteral("管理员")),
              QStringLiteral("1     管理员"));
    EXPECT_EQ(RightsListItem(QStringLiteral("abcd"), QStringLiteral("x")),
              QStringLiteral("abcd  x"));
    EXPECT_EQ(CodeOfRightsListItem(QStringLiteral("1     管理员")), QStringLiteral("1"));
    EXPECT_EQ(CodeOfRightsListItem(QStringLiteral("abcd  x")), QStringLiteral("abcd"));
    EXPECT_EQ(AdmModeCaption(AdmMode::Browse), QStringLiteral("用户信息"));
    EXPECT_EQ(AdmModeCaption(AdmMode::Add), QStringLiteral("增加用户"));
    EXPECT_EQ(AdmModeCaption(AdmMode::Modify), QStringLiteral("修改用户信息"));
}

}  // namespace
