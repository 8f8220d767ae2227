// The opening-balance import from workbooks: the row count and column names for a set starting
// in January and in another month, repeated pairs named as the double loop over rows names
// them, what is written (January figures, quantities kept only where they mean something, all-zero
// rows and present balances passed over, new items with their search codes), numbers and texts
// refused with their cell, and the failures that must leave yeGL and fzkmGL as they were: a row
// refused on the last row, another copy's lock, SIGKILL during the write, damaged files.

#include <gtest/gtest.h>

#include <csignal>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"
#include "exchange/tableimport/YeXlsImport.h"
#include "exchange/tableimport/tests/TableImportTestHelpers.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/KillPoint.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

using TableImportTest::Dump;
using TableImportTest::DumpFzkmGL;
using TableImportTest::DumpYeGL;
using TableImportTest::WriteBook;
using TestSupport::ScratchDir;

QStringList Header(bool monthColumns) {
    QStringList header = YeXlsColumnNames();
    if (monthColumns) {
        header << YeXlsMonthColumnNames();
    }
    return header;
}

class YeXlsImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        db_ = dir_.Path(QStringLiteral("cw1.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db_, &error)) << error.toStdString();
        context_.kjdmLen = KjdmLenOfRule(QStringLiteral("4333"));
        StartIn(2025, 1);
    }
    void StartIn(int year, int month) {
        context_.beginYear = year;
        context_.beginMonth = month;
    }
    TableXlsOutcome Import(const std::vector<QStringList>& rows,
                           const QStringList& header = Header(false)) {
        const QString path = WriteBook(dir_.Path(QStringLiteral("ye.xlsx")), header, rows);
        return RunYeXlsImport(path, db_, context_);
    }
    // The rows of the start month: kjdm, fzdm1, kjsx, fzsx and the eight figures.
    QStringList Written() const {
        return Dump(db_, QStringLiteral("SELECT kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, "
                                        "JE, ncSL, jfslLJ, dfslLJ, SL FROM yeGL WHERE year = %1 "
                                        "AND month = %2 ORDER BY ID")
                             .arg(context_.beginYear)
                             .arg(context_.beginMonth));
    }

    ScratchDir dir_;
    QString db_;
    XlsImportContext context_;
};

TEST_F(YeXlsImportTest, RowCountAndColumnNamesOfAJanuaryAndAMarchSet) {
    const QStringList ye = DumpYeGL(db_);
    EXPECT_EQ(Import({}).message, kTooFewRowsText);
    EXPECT_EQ(DumpYeGL(db_), ye);

    // January: the four columns are enough; month-start columns present are ignored.
    TableXlsOutcome out =
        Import({{"1001", "", "5000", "", "300", "100", "9999", "", "", ""}}, Header(true));
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(out.records, 1);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("导入完毕！共导入【1】条记录。\r\r")));
    EXPECT_EQ(Written(), QStringList{QStringLiteral(
                             "QString:1001|qlonglong:0|qlonglong:0|qlonglong:0|double:5000|"
                             "double:0|double:0|double:5000|double:0|double:0|double:0|double:0")});
    EXPECT_TRUE(context_.imported);

    // March: without "月初余额" the second message, although the four base columns are there.
    StartIn(2025, 3);
    QStringList header = Header(true);
    header.removeAll(QStringLiteral("月初余额"));
    out = Import({{"1001", "", "5000", "", "300", "100", "", "", ""}}, header);
    EXPECT_FALSE(out.imported);
    EXPECT_FALSE(context_.imported);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("账套的启用月份不是 1 月份时，\r")))
        << out.message.toStdString();
    out = Import({{"1001", "", "5000", ""}},
                 QStringList{QStringLiteral("会计科目代码"), QStringLiteral("辅助科目名称"),
                             QStringLiteral("年初余额")});
    EXPECT_TRUE(out.message.startsWith(
        QStringLiteral("要导入的 Excel 文件的第一行必须存在以下列名：\r\r会计科目代码、")));
    // ... and with it the month-start figures are stored as read.
    out = Import({{"1001", "", "5000", "", "300", "100", "5200", "", "", ""}}, Header(true));
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(Written(), QStringList{QStringLiteral(
                             "QString:1001|qlonglong:0|qlonglong:0|qlonglong:0|double:5000|"
                             "double:300|double:100|double:5200|double:0|double:0|double:0|"
                             "double:0")});
}

TEST_F(YeXlsImportTest, EmptyCodesAndRepeatedPairsAreNamed) {
    TableXlsOutcome out = Import({{"1001", "", "1", ""}, {"", "", "2", ""}, {"1122", "华东公司"}});
    EXPECT_EQ(out.row, 3);
    EXPECT_TRUE(out.message.startsWith(
        QStringLiteral("以下列的内容不能为空：会计科目代码\r\r请检查：第 3 行")));
    EXPECT_TRUE(out.message.endsWith(QStringLiteral("注：系统检测出总行数＝4")));

    // rows 3 and 7 repeat a pair, rows 4 and 5 another: the pair of the smaller first row
    const std::vector<QStringList> rows{
        {"1001", "", "1", ""},           {"1122", "华东公司", "2", ""},
        {"1122", "华南公司", "3", ""},   {"1122", "华南公司", "4", ""},
        {"2202", "北方钢铁厂", "5", ""}, {"1122", "华东公司", "6", ""},
        {"1122", "华南公司", "7", ""}};
    out = Import(rows);
    EXPECT_EQ(out.message,
              QStringLiteral("会计科目代码[1122]、\r辅助科目名称[华东公司]　不能有重复的多行！\r\r"
                             "请检查：第 3 行 和 第 7 行"));
    EXPECT_EQ(out.row, 3);
    // the same code with other names is no repeat
    out = Import({{"1122", "华东公司", "2", ""}, {"1122", "华南公司", "3", ""}});
    EXPECT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(out.records, 2);
}

TEST_F(YeXlsImportTest, TheCodeAccountAndItemChecksOfTheVoucherImport) {
    const struct {
        QStringList row;
        const char* begins;
    } cases[] = {
        {{"10011", "", "1", ""},
         "会计科目代码[10011]不符合编码规则(长度不对)！\r\r请检查：第 3 行"},
        {{"1002", "", "1", ""}, "会计科目代码[1002]不存在！\r\r请检查：第 3 行"},
        {{"1001", "某人", "1", ""}, "代码为：1001的会计科目并没有设置属性，\r"},
        {{"1122", "", "1", ""}, "代码为：1122的会计科目设置了属性，\r"},
    };
    const QStringList fz = DumpFzkmGL(db_);
    for (const auto& c : cases) {
        const TableXlsOutcome out = Import({{"1001", "", "7", ""}, c.row});
        EXPECT_FALSE(out.imported);
        EXPECT_TRUE(out.message.startsWith(QString::fromUtf8(c.begins)))
            << out.message.toStdString();
        EXPECT_EQ(out.row, 3);
        EXPECT_TRUE(out.message.contains(QStringLiteral("请检查：第 3 行")));
    }
    EXPECT_EQ(DumpFzkmGL(db_), fz);
    EXPECT_TRUE(Written().isEmpty());
}

TEST_F(YeXlsImportTest, WhatIsWrittenAndWhatIsPassedOver) {
    // quantity 12: kept for the quantity account (attribute 4) and the foreign-currency item,
    // 0 for attributes 0 and 1; a new item with its search codes; an all-zero row not written
    const QString newItem = QStringLiteral("新兴贸易有限责任公司");
    const TableXlsOutcome out = Import({{"1001", "", "100", "12"},
                                        {"1122", "华东公司", "200", "12"},
                                        {"1403001", "螺纹钢", "300", "12"},
                                        {"1002002001", "中行美元账户", "400", "12"},
                                        {"1122", newItem, "500.125", "0"},
                                        {"2202", "北方钢铁厂", "0", "12"},
                                        {"6001", "", "", ""}});
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(out.records, 5);
    const QStringList items = Dump(
        db_, QStringLiteral("SELECT ID, bh, sx, py, wb FROM fzkmGL WHERE mc = '%1'").arg(newItem));
    ASSERT_EQ(items.size(), 1);
    const QStringList item = items.first().split(u'|');
    EXPECT_EQ(item[1], QStringLiteral("qlonglong:1"));
    EXPECT_EQ(item[2], QStringLiteral("qlonglong:0"));
    EXPECT_EQ(item[3], QStringLiteral("QString:") + GetPyCode(newItem, 1, 8));
    EXPECT_EQ(item[4], QStringLiteral("QString:") + GetWbCode(newItem, 1, 8));
    EXPECT_EQ(GetPyCode(newItem, 1, 8).size(), 8);
    const QString newId = item[0].section(u':', 1);
    EXPECT_EQ(Written(),
              (QStringList{
                  "QString:1001|qlonglong:0|qlonglong:0|qlonglong:0|double:100|double:0|double:0|"
                  "double:100|double:0|double:0|double:0|double:0",
                  "QString:1122|qlonglong:1|qlonglong:1|qlonglong:0|double:200|double:0|double:0|"
                  "double:200|double:0|double:0|double:0|double:0",
                  "QString:1403001|qlonglong:5|qlonglong:4|qlonglong:0|double:300|double:0|"
                  "double:0|double:300|double:12|double:0|double:0|double:12",
                  "QString:1002002001|qlonglong:4|qlonglong:1|qlonglong:1|double:400|double:0|"
                  "double:0|double:400|double:12|double:0|double:0|double:12",
                  "QString:1122|qlonglong:" + newId +
                      "|qlonglong:1|qlonglong:0|double:500.12|double:0|double:0|double:500.12|"
                      "double:0|double:0|double:0|double:0"}));

    // the same workbook again: nothing appended, 0 records
    const QStringList ye = DumpYeGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    const TableXlsOutcome again = Import({{"1001", "", "100", "12"},
                                          {"1122", "华东公司", "200", "12"},
                                          {"1403001", "螺纹钢", "300", "12"},
                                          {"1002002001", "中行美元账户", "400", "12"},
                                          {"1122", newItem, "500.125", "0"},
                                          {"2202", "北方钢铁厂", "0", "12"},
                                          {"6001", "", "", ""}});
    ASSERT_TRUE(again.imported);
    EXPECT_EQ(again.records, 0);
    EXPECT_TRUE(again.message.startsWith(QStringLiteral("导入完毕！共导入【0】条记录。")));
    EXPECT_EQ(DumpYeGL(db_), ye);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// A balance present at the start month is never changed, whatever the sheet says.
TEST_F(YeXlsImportTest, APresentBalanceIsPassedOverUnchanged) {
    StartIn(2023, 4);
    const QStringList ye = DumpYeGL(db_);
    const TableXlsOutcome out =
        Import({{"1001", "", "9999", "", "1", "2", "3", "", "", ""},
                {"1122", "华东公司", "8888", "", "0", "0", "8888", "", "", ""}},
               Header(true));
    ASSERT_TRUE(out.imported) << out.message.toStdString();
    EXPECT_EQ(out.records, 0);
    EXPECT_EQ(DumpYeGL(db_), ye);
}

// Number cells that do not read as numbers, and texts longer than their columns, are refused
// with their row and column; nothing is written.
TEST_F(YeXlsImportTest, NumbersAndWidthsAreRefusedWithTheirCell) {
    const struct {
        QStringList row;
        const char* message;
    } cases[] = {
        {{"1001", "", "'1,000.00", ""},
         "【年初余额】（C 列）的内容[1,000.00]不是数值！\r\r请检查：第 3 行"},
        {{"1001", "", "1", "'５０００"},
         "【年初数量余额】（D 列）的内容[５０００]不是数值！\r\r请检查：第 3 行"},
        {{"1001", "", "'12元", ""},
         "【年初余额】（C 列）的内容[12元]不是数值！\r\r请检查：第 3 行"},
        {{"1122", QString(51, QChar(u'客')), "1", ""},
         "【辅助科目名称】（B 列）的内容超过 50 个字符！\r\r请检查：第 3 行"},
        {{"100100100100100100100", "", "1", ""},
         "【会计科目代码】（A 列）的内容超过 20 个字符！\r\r请检查：第 3 行"},
    };
    const QStringList ye = DumpYeGL(db_);
    for (const auto& c : cases) {
        const TableXlsOutcome out = Import({{"6001", "", "1", ""}, c.row});
        EXPECT_FALSE(out.imported);
        EXPECT_EQ(out.row, 3);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(DumpYeGL(db_), ye);
}

// The path as given (its case kept, blanks around it trimmed), .xls or .xlsx in any case, the
// content deciding; other names, missing, damaged and foreign files refused with the reason.
TEST_F(YeXlsImportTest, FileNamesAndBadFiles) {
    const QString good = WriteBook(dir_.Path(QStringLiteral("期初 Balances.XLSX")), Header(false),
                                   {{"1001", "", "1", ""}});
    TableXlsOutcome out =
        RunYeXlsImport(QStringLiteral("  ") + good + QStringLiteral("  "), db_, context_);
    EXPECT_TRUE(out.imported) << out.message.toStdString();
    // an .xlsx workbook named .xls: the content decides
    const QString named = dir_.Path(QStringLiteral("Named.Xls"));
    ASSERT_TRUE(QFile::copy(good, named));
    StartIn(2026, 1);
    out = RunYeXlsImport(named, db_, context_);
    EXPECT_TRUE(out.imported) << out.message.toStdString();

    out = RunYeXlsImport(dir_.Path(QStringLiteral("ye.csv")), db_, context_);
    EXPECT_EQ(out.message,
              dir_.Path(QStringLiteral("ye.csv")) + QStringLiteral("不是 Excel 文件，无法接收！"));
    out = RunYeXlsImport(dir_.Path(QStringLiteral("Missing.xlsx")), db_, context_);
    EXPECT_EQ(out.message, QStringLiteral("该 Excel 文件：") +
                               dir_.Path(QStringLiteral("Missing.xlsx")) +
                               QStringLiteral("不存在，无法接收！"));
    const QStringList ye = DumpYeGL(db_);
    const QString damaged =
        dir_.WriteFile(QStringLiteral("damaged.xlsx"), QByteArray("PK\x03\x04garbage", 13));
    const QString foreign = dir_.WriteFile(QStringLiteral("text.xls"), QByteArray("年初余额,1\n"));
    QByteArray truncated;
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        truncated = f.readAll();
        truncated.truncate(truncated.size() / 2);
    }
    const QString cut = dir_.WriteFile(QStringLiteral("cut.xlsx"), truncated);
    for (const QString& bad : {damaged, foreign, cut}) {
        out = RunYeXlsImport(bad, db_, context_);
        EXPECT_FALSE(out.imported);
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("无法读取该 Excel 文件：") + bad +
                                           QStringLiteral("\r\r")))
            << out.message.toStdString();
        EXPECT_TRUE(out.message.endsWith(QStringLiteral("未导入任何余额。")));
    }
    // a heading pointing to a shared string the workbook lacks: the file named once, at the
    // head, then the sheet and the cell
    std::vector<std::pair<QString, QByteArray>> parts;
    const QRegularExpression a1(QStringLiteral("(<c r=\"A1\"[^>]*t=\"s\"[^>]*><v>)\\d+(</v>)"));
    for (const QString& name : TestSupport::PackagePartNames(good)) {
        QByteArray bytes = TestSupport::PackagePart(good, name);
        if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            ASSERT_TRUE(QString::fromUtf8(bytes).contains(a1));
            bytes = QString::fromUtf8(bytes).replace(a1, QStringLiteral("\\1999999\\2")).toUtf8();
        }
        parts.emplace_back(name, bytes);
    }
    const QString missing = dir_.Path(QStringLiteral("missing string.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(missing, parts));
    out = RunYeXlsImport(missing, db_, context_);
    EXPECT_FALSE(out.imported);
    EXPECT_EQ(out.message, QStringLiteral("无法读取该 Excel 文件：") + missing +
                               QStringLiteral("\r\r工作表“导入”已损坏：单元格“A1”引用的共享字符串"
                                              "“999999”不存在\r\r未导入任何余额。"));
    EXPECT_EQ(DumpYeGL(db_), ye);
}

// A row the database refuses on the last row (a trigger): the items added before it and every
// balance row go with the transaction; the row is named.
TEST_F(YeXlsImportTest, ARefusalOnTheLastRowLeavesBothTablesAsTheyWere) {
    QString error;
    ASSERT_TRUE(ExecSql(db_,
                        QStringLiteral("CREATE TRIGGER refuseLast BEFORE INSERT ON yeGL WHEN "
                                       "NEW.kjdm = '6001' BEGIN SELECT RAISE(ABORT, '拒绝'); END"),
                        {}, &error))
        << error.toStdString();
    const QStringList ye = DumpYeGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    const TableXlsOutcome out = Import({{"1001", "", "1", ""},
                                        {"1122", "新客户一", "2", ""},
                                        {"1122", "新客户二", "3", ""},
                                        {"6001", "", "4", ""}});
    EXPECT_FALSE(out.imported);
    EXPECT_TRUE(out.databaseFailure);
    EXPECT_EQ(out.row, 5);
    EXPECT_TRUE(
        out.message.startsWith(QStringLiteral("账套数据库拒绝写入第 5 行，未导入任何余额！")))
        << out.message.toStdString();
    EXPECT_EQ(DumpYeGL(db_), ye);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// A second program copy holding the write lock past the wait: nothing written, the lock named.
TEST_F(YeXlsImportTest, AnotherCopysWriteLockLeavesTheSetAsItWas) {
    const QString path = WriteBook(dir_.Path(QStringLiteral("ye.xlsx")), Header(false),
                                   {{"1122", "新客户", "100", ""}});
    const QStringList ye = DumpYeGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    QProcess holder;
    holder.start(QStringLiteral(VOUCHERS_LOCK_HOLDER), {GetDbFullName(db_)});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs))
        << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("locked"));
    const TableXlsOutcome out = RunYeXlsImport(path, db_, context_, {}, TableXlsOptions{300});
    holder.closeWriteChannel();
    if (!holder.waitForFinished(TestSupport::kHangMs)) {
        holder.kill();
        holder.waitForFinished(TestSupport::kHangMs);
    }
    EXPECT_FALSE(out.imported);
    EXPECT_TRUE(out.databaseFailure);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("无法写入账套数据库，未导入任何余额！")))
        << out.message.toStdString();
    EXPECT_EQ(DumpYeGL(db_), ye);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// SIGKILL while the import writes (its items written, half its balance rows): the set is as it
// was when opened again.
TEST_F(YeXlsImportTest, KilledDuringTheWriteLeavesTheSetAsItWas) {
    std::vector<QStringList> rows;
    for (int i = 1; i <= 20000; ++i) {
        rows.push_back({QStringLiteral("1122"), QStringLiteral("客户%1").arg(i),
                        QStringLiteral("10"), QString()});
    }
    const QString path = WriteBook(dir_.Path(QStringLiteral("big.xlsx")), Header(false), rows);
    const QStringList ye = DumpYeGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    QProcess child;
    // The helper says "writing" when the write begins, then a line per thousand written, and
    // waits to be killed once 2000 are written.
    TestSupport::SetKillPoint(child, 2000);
    child.start(QStringLiteral(TABLE_IMPORT_HELPER),
                {QStringLiteral("ye"), path, GetDbFullName(db_), QStringLiteral("4333"),
                 QStringLiteral("2025"), QStringLiteral("1")});
    ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
    QByteArray said;
    const bool killed = TestSupport::KillAtKillPoint(child, &said);
    ASSERT_TRUE(killed) << said.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(DumpYeGL(db_), ye);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

}  // namespace
