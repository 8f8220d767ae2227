#include "accountsets/sets/ZtStatusCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

ZtStatusRow NewSet() {
    ZtStatusRow row;
    row.id = "3";
    row.mc = QStringLiteral("甲公司");
    row.kjgs = "433333";
    row.beginYear = row.jzYear = "2024";
    row.beginMonth = row.jzMonth = "1";
    row.dbname = "cw3.mdb";
    row.bbMode = "82";
    row.eMail = QStringLiteral("ZD=51    小企业会计准则(小规模纳税人)");
    row.dwmc = QStringLiteral("甲贸易有限公司");
    row.dwsh = QStringLiteral("王五");
    return row;
}

TEST(ZtStatusLines, ShowsEveryColumnOfTheSetInOrder) {
    const QStringList lines = ZtStatusLines(NewSet(), "/data/sysdata/", true, false);
    const QStringList expected = {
        QStringLiteral("账套名称：甲公司"),
        QStringLiteral("编码规则：433333"),
        QStringLiteral("启用年月：2024年1月"),
        QStringLiteral("记账年月：2024年1月"),
        QStringLiteral("所用制度：【51    小企业会计准则(小规模纳税人)】"),
        QStringLiteral("数据库名：/data/sysdata/cw3.mdb"),
        QStringLiteral("         ( 该文件存在 )"),
        QStringLiteral("         ( ver：bbMode=82 )"),
        QStringLiteral("账套状态：有效"),
        QString(),
        QStringLiteral("单位主管："),
        QStringLiteral("会计主管："),
        QStringLiteral("审核  人：王五"),
        QStringLiteral("记账  人："),
        QString(),
        QStringLiteral("单位名称：甲贸易有限公司"),
        QStringLiteral("地    址："),
        QStringLiteral("邮    编："),
        QStringLiteral("电    话："),
        QStringLiteral("传    真："),
        QStringLiteral("开户  行："),
        QStringLiteral("账    号："),
        QStringLiteral("备    注："),
        QString(),
        QStringLiteral("报表定义：/data/sysdata/报表定义_帐套3.xlsx"),
        QStringLiteral("          ( 该文件不存在 )"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(ZtStatusLines, OriginPauseAndFiles) {
    struct Case {
        const char* label;
        QString eMail;
        bool pause;
        QString systemLine;
        QString stateLine;
    } cases[] = {
        {"no system chosen", QStringLiteral("ZD=( 不选择 )"), false,
         QStringLiteral("所用制度：【( 不选择 )】"), QStringLiteral("账套状态：有效")},
        {"empty origin", QString(), true, QStringLiteral("所用制度：【未知】"),
         QStringLiteral("账套状态：暂停")},
        {"origin without ZD=", QStringLiteral("a@b.cn"), false,
         QStringLiteral("所用制度：【未知】"), QStringLiteral("账套状态：有效")},
        {"surrounding blanks", QStringLiteral("  ZD=1    企业会计准则  "), false,
         QStringLiteral("所用制度：【1    企业会计准则】"), QStringLiteral("账套状态：有效")},
    };
    for (const Case& c : cases) {
        ZtStatusRow row = NewSet();
        row.eMail = c.eMail;
        row.pause = c.pause;
        const QStringList lines = ZtStatusLines(row, "/d/", false, true);
        EXPECT_EQ(lines.at(4), c.systemLine) << c.label;
        EXPECT_EQ(lines.at(8), c.stateLine) << c.label;
        EXPECT_EQ(lines.at(6), QStringLiteral("         ( 该文件不存在 )")) << c.label;
        EXPECT_EQ(lines.last(), QStringLiteral("          ( 该文件存在 )")) << c.label;
    }
}

}  // namespace
