#include "core/base/MyPubStatus.h"

#include <set>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"

namespace {

class RightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        InitQxTable();
    }
    void TearDown() override { ResetProcessState(); }
};

// A rights string of `length` "1"s with "0" at the given positions.
QString Qx(int length, std::initializer_list<int> withheld) {
    QString qx(length, u'1');
    for (int pos : withheld) {
        qx[pos - 1] = u'0';
    }
    return qx;
}

TEST_F(RightsTest, TableHoldsSixtyTwoUniqueCodesInItsOrder) {
    std::set<int> codes;
    for (int pos = 1; pos <= QxCount; ++pos) {
        codes.insert(QxCodes[pos]);
    }
    EXPECT_EQ(codes.size(), 62u);
    // A few anchors of the order: stored rights strings are read by position.
    const struct {
        int pos;
        int code;
        const char16_t* caption;
    } anchors[] = {
        {1, 10, u"账套管理"},        {2, 11, u"　创建新账套"},
        {9, 18, u"　　隐藏账套"},    {12, 30, u"基础设置"},
        {20, 38, u"　初始余额录入"}, {24, 42, u"　　删除"},
        {26, 50, u"日常业务"},       {30, 54, u"　　删除别人输入的凭证"},
        {35, 70, u"输出：基本"},     {41, 76, u"　明细账(三栏)"},
        {48, 90, u"输出：增强"},     {52, 94, u"　库存表、进销存表"},
        {54, 100, u"其他功能"},      {55, 101, u"　账套信息"},
        {62, 108, u"　摘要维护"},
    };
    for (const auto& a : anchors) {
        EXPECT_EQ(QxCodes[a.pos], a.code) << a.pos;
        EXPECT_EQ(QxCaptions[a.pos], QString::fromUtf16(a.caption)) << a.pos;
        EXPECT_EQ(QxPosition(a.code), a.pos);
    }
    InitQxTable();  // again: the same values
    EXPECT_EQ(QxCodes[62], 108);
}

TEST_F(RightsTest, RefusalNamesTheRefusedRight) {
    const QString cmd54 = QStringLiteral("对不起！你没有【日常业务--删除别人输入的凭证】的权限！");
    const QString cat50 = QStringLiteral("对不起！你没有【日常业务】的权限！");
    const struct {
        const char* label;
        QString qx;
        int cat;
        int cmd;
        QString expected;  // empty: granted
    } cases[] = {
        {"empty string grants", QString(), 50, 54, {}},
        {"position 30 withheld", Qx(62, {30}), 50, 54, cmd54},
        {"only position 26 withheld", Qx(62, {26}), 50, 51, cat50},
        {"both withheld: the command wins", Qx(62, {26, 30}), 50, 54, cmd54},
        {"26 chars ending in 0 refuses the category", Qx(26, {26}), 50, 51, cat50},
        {"beyond the end is granted", Qx(26, {}), 90, 94, {}},
        {"only the last position withheld", Qx(62, {62}), 100, 108,
         QStringLiteral("对不起！你没有【其他功能--摘要维护】的权限！")},
        {"its neighbour stays granted", Qx(62, {62}), 100, 107, {}},
        {"action under command 40", Qx(62, {24}), 40, 42,
         QStringLiteral("对不起！你没有【期末自动生成凭证的设置--删除】的权限！")},
        {"blank grants", QStringLiteral("                              "), 50, 54, {}},
        {"x and 2 grant", QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxx2x2x2"), 50, 54, {}},
        {"code not in the table is granted", Qx(62, {}), 30, 44, {}},
        {"code not in the table: the enclosing entry is still tested", Qx(62, {12}), 30, 44,
         QStringLiteral("对不起！你没有【基础设置】的权限！")},
    };
    for (const auto& c : cases) {
        CurUserQx = c.qx;
        MessageRecorder recorder;
        const bool granted = HasRight(c.cat, c.cmd);
        EXPECT_EQ(granted, c.expected.isEmpty()) << c.label;
        if (c.expected.isEmpty()) {
            EXPECT_EQ(recorder.Count(), 0) << c.label;
        } else {
            EXPECT_EQ(recorder.Texts(), QStringList{c.expected}) << c.label;
        }
    }
}

TEST_F(RightsTest, AdministratorFlagPlaysNoPart) {
    CurUserIsAdmin = true;
    CurUserQx = Qx(62, {27});
    MessageRecorder recorder;
    EXPECT_FALSE(HasRight(50, 51));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("对不起！你没有【日常业务--凭证输入】的权限！"));
}

}  // namespace
