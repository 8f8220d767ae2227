// The auxiliary-item and fixed-asset imports from workbooks: column names, the row checks with
// the rows they name, the kinds and the columns written per kind, updating by kind and exact name
// (so a second import adds nothing), the card fields, numbers and texts refused with their cell,
// and a refusal on the last row that leaves fzkmGL as it was.

#include <gtest/gtest.h>

#include <csignal>

#include <QProcess>

#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"
#include "exchange/tableimport/FzkmXlsImport.h"
#include "exchange/tableimport/tests/TableImportTestHelpers.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/KillPoint.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

using TableImportTest::Dump;
using TableImportTest::DumpFzkmGL;
using TableImportTest::WriteBook;
using TestSupport::ScratchDir;

class FzkmXlsImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        db_ = dir_.Path(QStringLiteral("cw1.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db_, &error)) << error.toStdString();
    }
    TableXlsOutcome Items(const QStringList& header, const std::vector<QStringList>& rows) {
        return RunFzkmXlsImport(WriteBook(dir_.Path(QStringLiteral("fz.xlsx")), header, rows), db_,
                                FzkmXlsKind::Items);
    }
    TableXlsOutcome Assets(const QStringList& header, const std::vector<QStringList>& rows) {
        return RunFzkmXlsImport(WriteBook(dir_.Path(QStringLiteral("gd.xlsx")), header, rows), db_,
                                FzkmXlsKind::FixedAssets);
    }
    // One item by kind and name: the columns asked, "|"-joined, each as text.
    QStringList Item(int bh, const QString& mc, const QString& columns) const {
        DbQuery q;
        EXPECT_TRUE(
            q.Open(GetDbFullName(db_),
                   QStringLiteral("SELECT %1 FROM fzkmGL WHERE bh = ? AND mc = ? ORDER BY ID")
                       .arg(columns),
                   {bh, mc}));
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList fields;
            for (int f = 0; f < q.FieldCount(); ++f) {
                fields << q.ValueAt(q.RecNo(), f).toString();
            }
            rows << fields.join(u'|');
        }
        return rows;
    }
    int Count() const { return DumpFzkmGL(db_).size(); }

    ScratchDir dir_;
    QString db_;
};

const QString kLb = QStringLiteral("类别");
const QString kMc = QStringLiteral("名称");

TEST_F(FzkmXlsImportTest, RowCountColumnNamesAndFileNames) {
    EXPECT_EQ(Items({kLb, kMc}, {}).message, kTooFewRowsText);
    // "类　别" (an ideographic space) is found, "类 别" is not
    TableXlsOutcome out = Items({QStringLiteral(" 类　别 "), kMc}, {{"单位", "甲公司"}});
    EXPECT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("导入完毕！可以点击界面上的各个类别查看数据。"));
    out = Items({QStringLiteral("类 别"), kMc}, {{"单位", "乙公司"}});
    EXPECT_EQ(out.message,
              QStringLiteral("要导入的 Excel 文件的第一行必须存在以下２列：类别、名称"));
    // a name ending in .XLS followed by blanks, with its case kept
    const QString upper =
        WriteBook(dir_.Path(QStringLiteral("Items.XLS")), {kLb, kMc}, {{"单位", "丙公司"}});
    out = RunFzkmXlsImport(upper + QStringLiteral("  "), db_, FzkmXlsKind::Items);
    EXPECT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(Item(7, QStringLiteral("丙公司"), QStringLiteral("mc")).size(), 1);
}

TEST_F(FzkmXlsImportTest, RowChecksNameTheirRows) {
    const int before = Count();
    TableXlsOutcome out = Items({kMc, kLb}, {{"甲", "单位"}, {"乙", "单位"}, {"", "单位"}});
    EXPECT_EQ(
        out.message,
        QStringLiteral("以下２列的内容不能为空：类别、名称\r\r问题出现在：第 4 行\r\r注：系统检测出"
                       "总行数＝4"));
    out = Items({kLb, kMc}, {{"单位", "甲"}, {"客户", "乙"}});
    EXPECT_EQ(out.message,
              QStringLiteral("【类别】的内容只能是以下之一：户头、实物、项目、部门、单位"
                             "\r\r问题出现在：第 3 行"));
    out = Items({kLb, kMc}, {{"固定资产", "机床"}});
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("【类别】的内容只能是以下之一：")));
    out = Items({kLb, kMc}, {{"单位", "甲"}, {"单位", "乙"}, {"单位", "乙"}});
    EXPECT_EQ(out.message,
              QStringLiteral("类别、名称　不能有重复的多行！\r\r问题出现在：第 3 行 和 "
                             "第 4 行"));
    out = Assets({kLb, kMc}, {{"固定资产", "机床"}, {"固定资产", "机床"}});
    EXPECT_EQ(out.message,
              QStringLiteral("名称　不能有重复的多行！\r\r问题出现在：第 2 行 和 第 3 行"));
    out = Assets({kLb, kMc}, {{"固定资产", "机床"}, {"单位", "甲"}});
    EXPECT_EQ(out.message, QStringLiteral("【类别】的内容只能是：固定资产\r\r问题出现在：第 3 行"));
    EXPECT_EQ(Count(), before);
}

// Updated by kind and exact name, else added with search codes: a second import keeps the count
// and rewrites what the sheet holds; a pair repeated further down ends with the lower values.
TEST_F(FzkmXlsImportTest, ImportingAgainUpdatesByKindAndName) {
    const QStringList header{kLb, kMc, QStringLiteral("电话"), QStringLiteral("备注")};
    const int before = Count();
    TableXlsOutcome out = Items(header, {{"单位", "甲公司", "'111", "初次"},
                                         {"项目", "三号项目", "'222", ""},
                                         {"单位", "乙公司", "", ""},
                                         {"单位", "甲公司", "'333", "再次"}});
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(Count(), before + 3);
    EXPECT_EQ(Item(7, QStringLiteral("甲公司"), QStringLiteral("tel, bz, py, wb, sx")),
              QStringList{QStringLiteral("333|再次|") + GetPyCode(QStringLiteral("甲公司"), 1, 8) +
                          u'|' + GetWbCode(QStringLiteral("甲公司"), 1, 8) + QStringLiteral("|0")});
    out = Items(header, {{"单位", "甲公司", "'444", ""}, {"项目", "三号项目", "'555", "改"}});
    ASSERT_TRUE(out.imported);
    EXPECT_EQ(Count(), before + 3);
    // a found column with an empty cell clears the stored text
    EXPECT_EQ(Item(7, QStringLiteral("甲公司"), QStringLiteral("tel, bz")),
              QStringList{QStringLiteral("444|")});
    EXPECT_EQ(Item(5, QStringLiteral("三号项目"), QStringLiteral("tel, bz")),
              QStringList{QStringLiteral("555|改")});
    // an existing item of the fixture: only the columns the sheet holds change
    out = Items({kLb, kMc, QStringLiteral("备注")}, {{"户头", "华东公司", "老客户"}});
    ASSERT_TRUE(out.imported);
    EXPECT_EQ(Item(1, QStringLiteral("华东公司"), QStringLiteral("bz, py, xh")),
              QStringList{QStringLiteral("老客户|hdgs|001")});
}

// The kinds and the columns written per kind, with the two names of the account number and the
// e-mail; 核算属性 sets sx for every kind but goods, an empty cell resets it, no column leaves it.
TEST_F(FzkmXlsImportTest, KindsAndTheColumnsWrittenForThem) {
    const QStringList header{kLb,
                             kMc,
                             QStringLiteral("核算属性"),
                             QStringLiteral("计量单位"),
                             QStringLiteral("地址"),
                             QStringLiteral("开户行"),
                             QStringLiteral("帐号"),
                             QStringLiteral("联系人"),
                             QStringLiteral("电话"),
                             QStringLiteral("传真"),
                             QStringLiteral("电子邮件"),
                             QStringLiteral("备注")};
    const auto row = [](const char* lb, const char* mc, const char* sx) {
        return QStringList{QString::fromUtf8(lb),
                           QString::fromUtf8(mc),
                           QString::fromUtf8(sx),
                           "台",
                           "上海路1号",
                           "工行",
                           "'6222",
                           "王五",
                           "'021",
                           "'022",
                           "a@b.cn",
                           "注"};
    };
    const TableXlsOutcome out =
        Items(header, {row("日记帐", "农行户", "外币"), row("日记账", "建行户", ""),
                       row("实物加数量", "电视机", "外币"), row("实物", "冰箱", ""),
                       row("项目", "四号项目", ""), row("部门", "销售部", ""),
                       row("单位", "丁公司", "外币"), row("户头", "中行美元账户", "")});
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    const QString cols =
        QStringLiteral("sx, dwmc, address, bankDetail, bankNO, Ren, tel, fax, eMail, bz");
    const struct {
        int bh;
        const char* mc;
        const char* values;
    } cases[] = {
        {1, "农行户", "1|||工行|6222|||||注"},
        {1, "建行户", "0|||工行|6222|||||注"},
        {3, "电视机", "0|台||||||||注"},  // no foreign-currency flag for goods
        {3, "冰箱", "0|台||||||||注"},
        {5, "四号项目", "0|||||王五|021|022|a@b.cn|注"},
        {6, "销售部", "0|||||||||注"},
        {7, "丁公司", "1||上海路1号|工行|6222|王五|021|022|a@b.cn|注"},
        {1, "中行美元账户", "0|||工行|6222|||||注"},  // the fixture's sx 1 reset by the empty cell
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Item(c.bh, QString::fromUtf8(c.mc), cols),
                  QStringList{QString::fromUtf8(c.values)})
            << c.mc;
    }
    EXPECT_EQ(Item(1, QStringLiteral("中行美元账户"), QStringLiteral("wbMC, py")),
              QStringList{QStringLiteral("USD|zhmyzh")});

    // without the column the flag stays
    ASSERT_TRUE(Items({kLb, kMc, QStringLiteral("备注")}, {{"日记帐", "农行户", "x"}}).imported);
    EXPECT_EQ(Item(1, QStringLiteral("农行户"), QStringLiteral("sx, bz")),
              QStringList{QStringLiteral("1|x")});
}

TEST_F(FzkmXlsImportTest, FixedAssetCards) {
    const QStringList header{kLb,
                             kMc,
                             QStringLiteral("计量单位"),
                             QStringLiteral("开始折旧年"),
                             QStringLiteral("开始折旧月"),
                             QStringLiteral("最后折旧年"),
                             QStringLiteral("最后折旧月"),
                             QStringLiteral("月折旧额"),
                             QStringLiteral("资产编号"),
                             QStringLiteral("预计残值")};
    TableXlsOutcome out = Assets(
        header, {{"固定资产", "机床一型", "台", "'2014年", "3", "2024", "3", "", "GD-9", ""},
                 {"固定资产", "货车", "辆", "2023", "6", "2027", "4", "1234.5678", "", "'100"}});
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    const QString cols = QStringLiteral(
        "sx, dwmc, f_y1, f_m1, f_y2, f_m2, f_per_per, f_no, "
        "f_resi_v, f_kjdm, py");
    EXPECT_EQ(Item(13, QStringLiteral("机床一型"), cols),
              QStringList{QStringLiteral("0|台|2014|3|2024|3|0|GD-9|0||") +
                          GetPyCode(QStringLiteral("机床一型"), 1, 8)});
    // the fixture's card: its depreciation account and its search codes stay
    EXPECT_EQ(Item(13, QStringLiteral("货车"), cols),
              QStringList{QStringLiteral("0|辆|2023|6|2027|4|1234.5678||100|6602001|hc")});
}

TEST_F(FzkmXlsImportTest, NumbersAndWidthsAreRefusedWithTheirCell) {
    const int before = Count();
    const struct {
        QStringList header;
        QStringList row;
        bool assets;
        const char* message;
    } cases[] = {
        {{kLb, kMc, "开始折旧年"},
         {"固定资产", "甲", "'二〇一四"},
         true,
         "【开始折旧年】（C 列）的内容[二〇一四]不是数值！\r\r请检查：第 3 行"},
        {{kLb, kMc, "开始折旧年"},
         {"固定资产", "甲", "'２０１４"},
         true,
         "【开始折旧年】（C 列）的内容[２０１４]不是数值！\r\r请检查：第 3 行"},
        {{kLb, kMc, "购买年"},
         {"固定资产", "甲", "99999"},
         true,
         "【购买年】（C 列）的数值超出范围[-32768--32767]！\r\r请检查：第 3 行"},
        {{kLb, kMc, "月折旧额"},
         {"固定资产", "甲", "'1,000.00"},
         true,
         "【月折旧额】（C 列）的内容[1,000.00]不是数值！\r\r请检查：第 3 行"},
        {{kLb, kMc, "联系人"},
         {"单位", "甲", "王五赵六钱七孙八李"},
         false,
         "【联系人】（C 列）的内容超过 8 个字符！\r\r请检查：第 3 行"},
        {{kLb, kMc, "EMail"},
         {"单位", "甲", "abcdefghij@klmnopqrs.cn"},
         false,
         "【EMail】（C 列）的内容超过 20 个字符！\r\r请检查：第 3 行"},
        {{kLb, kMc},
         {"单位", QString(51, QChar(u'甲'))},
         false,
         "【名称】（B 列）的内容超过 50 个字符！\r\r请检查：第 3 行"},
    };
    for (const auto& c : cases) {
        QStringList first{c.assets ? "固定资产" : "单位", "第一行"};
        while (first.size() < c.header.size()) {
            first << QString();
        }
        const TableXlsOutcome out =
            c.assets ? Assets(c.header, {first, c.row}) : Items(c.header, {first, c.row});
        EXPECT_FALSE(out.imported);
        EXPECT_EQ(out.row, 3);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    }
    // a contact's text for a kind that does not keep it is not looked at
    EXPECT_TRUE(Items({kLb, kMc, QStringLiteral("联系人")}, {{"部门", "甲", "王五赵六钱七孙八李"}})
                    .imported);
    EXPECT_EQ(Count(), before + 1);
}

// A row the database refuses on the last row: the rows before it, added and updated, go with
// the transaction; the row is named.
TEST_F(FzkmXlsImportTest, ARefusalOnTheLastRowLeavesFzkmGLAsItWas) {
    QString error;
    ASSERT_TRUE(
        ExecSql(db_,
                QStringLiteral("CREATE TRIGGER refuseLast BEFORE INSERT ON fzkmGL WHEN "
                               "NEW.mc = '最后一行' BEGIN SELECT RAISE(ABORT, '拒绝'); END"),
                {}, &error))
        << error.toStdString();
    const QStringList fz = DumpFzkmGL(db_);
    const TableXlsOutcome out =
        Items({kLb, kMc, QStringLiteral("备注")},
              {{"户头", "华东公司", "改了"}, {"单位", "新单位", ""}, {"单位", "最后一行", ""}});
    EXPECT_FALSE(out.imported);
    EXPECT_TRUE(out.databaseFailure);
    EXPECT_EQ(out.row, 4);
    EXPECT_TRUE(
        out.message.startsWith(QStringLiteral("账套数据库拒绝写入第 4 行，未导入任何数据！")))
        << out.message.toStdString();
    EXPECT_EQ(DumpFzkmGL(db_), fz);
    // an empty name in the last row is refused before anything is written
    const TableXlsOutcome empty = Items({kLb, kMc}, {{"单位", "新单位"}, {"单位", QString()}});
    EXPECT_EQ(empty.row, 3);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// A second program copy holding the write lock past the wait, and SIGKILL in the middle of the
// write: fzkmGL as it was.
TEST_F(FzkmXlsImportTest, AnotherCopysLockAndAKillLeaveFzkmGLAsItWas) {
    const QStringList fz = DumpFzkmGL(db_);
    const QString small = WriteBook(dir_.Path(QStringLiteral("small.xlsx")), {kLb, kMc},
                                    {{"单位", "新单位"}, {"户头", "华东公司"}});
    QProcess holder;
    holder.start(QStringLiteral(VOUCHERS_LOCK_HOLDER), {GetDbFullName(db_)});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs))
        << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("locked"));
    const TableXlsOutcome out =
        RunFzkmXlsImport(small, db_, FzkmXlsKind::Items, {}, TableXlsOptions{300});
    holder.closeWriteChannel();
    if (!holder.waitForFinished(TestSupport::kHangMs)) {
        holder.kill();
        holder.waitForFinished(TestSupport::kHangMs);
    }
    EXPECT_FALSE(out.imported);
    EXPECT_TRUE(out.databaseFailure);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("无法写入账套数据库，未导入任何数据！")))
        << out.message.toStdString();
    EXPECT_EQ(DumpFzkmGL(db_), fz);

    std::vector<QStringList> rows;
    for (int i = 1; i <= 20000; ++i) {
        rows.push_back({QStringLiteral("单位"), QStringLiteral("单位%1").arg(i)});
    }
    const QString big = WriteBook(dir_.Path(QStringLiteral("big.xlsx")), {kLb, kMc}, rows);
    QProcess child;
    // The helper says "writing" when the write begins, then a line per thousand written, and
    // waits to be killed once 2000 are written.
    TestSupport::SetKillPoint(child, 2000);
    child.start(QStringLiteral(TABLE_IMPORT_HELPER),
                {QStringLiteral("fzkm"), big, GetDbFullName(db_)});
    ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
    QByteArray said;
    const bool killed = TestSupport::KillAtKillPoint(child, &said);
    ASSERT_TRUE(killed) << said.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

}  // namespace
