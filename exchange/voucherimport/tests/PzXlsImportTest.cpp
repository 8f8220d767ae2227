// The voucher import from workbooks: the reading convention (column names, whole and decimal
// numbers, the code rule), every check with the row it names, what is written (lines, items,
// the voucher count), and the failures that must leave the set exactly as it was: a refused
// row, another program copy's lock, a number taken in between, SIGKILL during the write, damaged
// and foreign files.  The workbooks are written here as .xlsx; LibreOffice saves one as .xlsx
// and .xls for the round trip (skipped where soffice is not installed).

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "books/voucherlist/ScPz1Core.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/WorkbookReader.h"
#include "exchange/voucherimport/PzXlsImport.h"
#include "exchange/voucherimport/XlsImportContext.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/KillPoint.h"
#include "tests/support/MonthSumsCheck.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlsFixtures.h"

namespace {

using TestSupport::ScratchDir;

// One sheet row in the order of PzXlsColumnNames(): 年 月 日 凭证号 附件数 摘要 会计科目代码
// 辅助科目名称 借方数量 借方单价 借方金额 贷方数量 贷方单价 贷方金额 制单人.
QStringList Line(const QString& year, const QString& month, const QString& pzh, const QString& kjdm,
                 const QString& jf, const QString& df, const QString& item = QString(),
                 const QString& zy = QStringLiteral("摘要"),
                 const QString& day = QStringLiteral("5")) {
    return {year, month,     day,       pzh,       QStringLiteral("1"),
            zy,   kjdm,      item,      QString(), QString(),
            jf,   QString(), QString(), df,        QStringLiteral("张三")};
}
QStringList Line(int year, int month, int pzh, const QString& kjdm, const QString& jf,
                 const QString& df, const QString& item = QString()) {
    return Line(QString::number(year), QString::number(month), QString::number(pzh), kjdm, jf, df,
                item);
}

// Writes the header and rows as a workbook; cells that read as numbers become numbers, unless
// they begin with "'" (written as the text behind it).
QString WriteBook(const QString& path, const QStringList& header,
                  const std::vector<QStringList>& rows) {
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("凭证"));
    for (qsizetype c = 0; c < header.size(); ++c) {
        sheet.SetText(1, static_cast<int>(c) + 1, header[c]);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString& value = rows[r][c];
            if (value.startsWith(u'\'')) {
                sheet.SetText(static_cast<int>(r) + 2, static_cast<int>(c) + 1, value.mid(1));
            } else {
                sheet.SetValue(static_cast<int>(r) + 2, static_cast<int>(c) + 1, value);
            }
        }
    }
    QString error;
    EXPECT_TRUE(book.Save(path, &error)) << error.toStdString();
    return path;
}

QStringList Dump(const QString& db, const QString& sql) {
    DbQuery q;
    EXPECT_TRUE(q.Open(GetDbFullName(db), sql)) << q.ErrorText().toStdString();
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
QStringList DumpPzGL(const QString& db) {
    return Dump(db, QStringLiteral("SELECT * FROM pzGL ORDER BY ID"));
}
QStringList DumpFzkmGL(const QString& db) {
    return Dump(db, QStringLiteral("SELECT * FROM fzkmGL ORDER BY ID"));
}
QStringList DumpMonthSums(const QString& db) {
    return Dump(db, QStringLiteral("SELECT * FROM pzYjGL ORDER BY 1, 2, 3, 4, 5"));
}

class PzXlsImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        db_ = dir_.Path(QStringLiteral("cw1.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db_, &error)) << error.toStdString();
        context_.kjdmLen = KjdmLenOfRule(QStringLiteral("4333"));
        context_.beginYear = 2023;
        context_.beginMonth = 4;
        context_.year = 2024;
        context_.month1 = 4;
        context_.month2 = 6;
    }
    PzXlsOutcome Import(const std::vector<QStringList>& rows,
                        const QStringList& header = PzXlsColumnNames()) {
        const QString path = WriteBook(dir_.Path(QStringLiteral("in.xlsx")), header, rows);
        return RunPzXlsImport(path, db_, context_);
    }
    // The lines of 2024 April to June as written: month, pzh, XhinPzh, kjdm, fzdm1, jfJE, dfJE.
    QStringList Written() const {
        return Dump(db_, QStringLiteral("SELECT month, pzh, XhinPzh, kjdm, fzdm1, jfJE, dfJE FROM "
                                        "pzGL WHERE year = 2024 AND month >= 4 ORDER BY ID"));
    }

    ScratchDir dir_;
    QString db_;
    XlsImportContext context_;
};

QString Row(int row) {
    return QStringLiteral("请检查：第 ") + QString::number(row) + QStringLiteral(" 行");
}

TEST(XlsImportContextTest, CodeRuleLengths) {
    XlsImportContext context;
    context.kjdmLen = KjdmLenOfRule(QStringLiteral("4333"));
    EXPECT_EQ(context.kjdmLen, (std::array<int, 8>{4, 7, 10, 13, 0, 0, 0, 0}));
    const struct {
        const char* code;
        bool fits;
    } cases[] = {{"1001", true},   {"1002001", true}, {"1002001001", true}, {"1002001001001", true},
                 {"10011", false}, {"", false},       {"100", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(KjdmLenFitsRule(context, QString::fromUtf8(c.code)), c.fits) << c.code;
    }
    EXPECT_EQ(KjdmLenOfRule(QStringLiteral("42222222"))[7], 18);
}

TEST(XlsImportContextTest, WholeNumbersFromTheLeadingSignAndDigits) {
    const struct {
        const char* text;
        int fallback;
        int value;
    } cases[] = {{"2014年", 0, 2014},
                 {" 12 ", 0, 12},
                 {"-5", 0, -5},
                 {"+7x", 0, 7},
                 {"二〇一四年", 0, 0},
                 {"", 1, 1},
                 {"abc", 1, 1},
                 {"３", 0, 0},
                 {"2024-01-05", 0, 2024},
                 {"3.9", 0, 3},
                 {"99999999999999", 0, std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReadWholeNumber(QString::fromUtf8(c.text), c.fallback), c.value) << c.text;
    }
}

TEST(XlsImportContextTest, DecimalsRoundHalfEvenAndRefuseOtherTexts) {
    const struct {
        const char* text;
        int decimals;
        std::optional<double> value;
    } cases[] = {{"0.125", 2, 0.12},
                 {"0.375", 2, 0.38},
                 {"2.675", 2, 2.68},
                 {"1.23455", 4, 1.2346},
                 {"-3", 2, -3.0},
                 {"", 2, 0.0},
                 {"1E+3", 2, 1000.0},
                 {".5", 2, 0.5},
                 {"1,000.00", 2, std::nullopt},
                 {"１００", 2, std::nullopt},
                 {"12元", 2, std::nullopt},
                 {"1.2.3", 2, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReadDecimalNumber(QString::fromUtf8(c.text), c.decimals), c.value) << c.text;
    }
}

TEST_F(PzXlsImportTest, RowCountColumnNamesAndRequiredCells) {
    const QString fewRows =
        QStringLiteral("要导入的 Excel 文件的第一张 sheet 的行数[少于3行]太少，不予导入！");
    EXPECT_EQ(Import({Line(2024, 4, 1, "1001", "100", "")}).message, fewRows);

    // "凭" U+3000 "证号" is found; with an ordinary blank it is not.
    QStringList header = PzXlsColumnNames();
    header[3] = QStringLiteral("　凭　证号 ");
    const std::vector<QStringList> two{Line(2024, 4, 1, "1001", "100", ""),
                                       Line(2024, 4, 1, "4001", "", "100")};
    PzXlsOutcome outcome = Import(two, header);
    EXPECT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_EQ(outcome.vouchers, 1);
    header[3] = QStringLiteral("凭 证号");
    outcome = Import(two, header);
    EXPECT_FALSE(outcome.imported);
    EXPECT_TRUE(outcome.message.startsWith(
        QStringLiteral("要导入的 Excel 文件的第一行必须存在以下列名：\r\r年、月、日、凭证号")));

    // An empty row between lines: its number and the row count.
    context_.month1 = context_.month2 = 5;
    outcome = Import({Line(2024, 5, 1, "1001", "100", ""), QStringList(15),
                      Line(2024, 5, 1, "4001", "", "100")});
    EXPECT_EQ(outcome.row, 3);
    EXPECT_TRUE(outcome.message.startsWith(
        QStringLiteral("以下几列的内容不能为空：年、月、凭证号、会计科目代码\r\r") + Row(3)));
    EXPECT_TRUE(outcome.message.endsWith(QStringLiteral("注：系统检测出总行数＝4")));
}

TEST_F(PzXlsImportTest, TheRightmostOfTwoSummaryColumnsCounts) {
    QStringList header = PzXlsColumnNames();
    header << QStringLiteral("摘要");
    QStringList a = Line(2024, 4, 1, "1001", "100", "");
    QStringList b = Line(2024, 4, 1, "4001", "", "100");
    a << QStringLiteral("右侧摘要");
    b << QStringLiteral("右侧摘要");
    ASSERT_TRUE(Import({a, b}, header).imported);
    EXPECT_EQ(Dump(db_, QStringLiteral("SELECT DISTINCT zy FROM pzGL WHERE month = 4 AND "
                                       "year = 2024")),
              QStringList{QStringLiteral("右侧摘要")});
}

// The checks of the rows, each naming its row; nothing is written and no item is added.
TEST_F(PzXlsImportTest, RefusedRowsNameTheRowAndWriteNothing) {
    const QStringList good = Line(2024, 4, 1, "1001", "100", "");
    QStringList longSummary = Line(2024, 4, 1, "4001", "", "100");
    longSummary[5] = QString(41, u'摘');
    QStringList comma = Line(2024, 4, 1, "4001", "", "'1,000.00");
    QStringList wide = Line(2024, 4, 1, "4001", "", "１００");
    QStringList price = Line(2024, 4, 1, "4001", "", "100");
    price[9] = QStringLiteral("abc");
    QStringList bigNumber = Line(2024, 4, 40000, "4001", "", "100");
    QStringList longPreparer = Line(2024, 4, 1, "4001", "", "100");
    longPreparer[14] = QStringLiteral("一二三四五六七八九");
    const struct {
        const char* label;
        QStringList row;
        QString message;  // the start of the message, before the row
    } cases[] = {
        {"year 0", Line(QStringLiteral("二〇二四年"), "4", "1", "4001", "", "100"),
         QStringLiteral("以下几列的内容不能为 0：年、月、凭证号！\r\r")},
        {"month 13", Line(2024, 13, 1, "4001", "", "100"),
         QStringLiteral("月份非法[不在 1--12 之间]！\r\r")},
        {"before the start month", Line(2023, 3, 1, "4001", "", "100"),
         QStringLiteral("要导入的年月不能早于账套的启用年月！\r\r")},
        {"both amounts 0", Line(2024, 4, 1, "4001", "0", ""),
         QStringLiteral("借贷方金额不能都是0或空！\r\r")},
        {"code rule", Line(2024, 4, 1, "10011", "", "100"),
         QStringLiteral("会计科目代码[10011]不符合编码规则(长度不对)！\r\r")},
        {"parent account", Line(2024, 4, 1, "1002", "", "100"),
         QStringLiteral("会计科目代码[1002]不存在！\r\r")},
        {"item on an account without attribute", Line(2024, 4, 1, "4001", "", "100", "华东公司"),
         QStringLiteral("代码为：4001的会计科目并没有设置属性，\r那么 Excel文件中的【辅助科目名称】"
                        "就应该为空！\r\r")},
        {"no item on an account with attribute", Line(2024, 4, 1, "1122", "", "100"),
         QStringLiteral("代码为：1122的会计科目设置了属性，\r那么 Excel文件中的【辅助科目名称】就"
                        "不能为空！\r\r")},
        {"summary of 41 characters", longSummary,
         QStringLiteral("【摘要】（F 列）的内容超过 40 个字符！\r\r")},
        {"preparer of 9 characters", longPreparer,
         QStringLiteral("【制单人】（O 列）的内容超过 8 个字符！\r\r")},
        {"thousands separator", comma,
         QStringLiteral("【贷方金额】（N 列）的内容[1,000.00]不是数值！\r\r")},
        {"full-width digits", wide,
         QStringLiteral("【贷方金额】（N 列）的内容[１００]不是数值！\r\r")},
        {"price not a number", price,
         QStringLiteral("【借方单价】（J 列）的内容[abc]不是数值！\r\r")},
        {"number beyond 16 bits", bigNumber,
         QStringLiteral("【凭证号】（D 列）的数值超出范围[-32768--32767]！\r\r")},
    };
    const QStringList pz = DumpPzGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    for (const auto& c : cases) {
        // An item to add on the first line: a stop leaves it out as well.
        const PzXlsOutcome outcome =
            Import({Line(2024, 4, 1, "1122", "100", "", "新客户"), good, c.row});
        EXPECT_FALSE(outcome.imported) << c.label;
        EXPECT_EQ(outcome.row, 4) << c.label;
        EXPECT_TRUE(outcome.message.startsWith(c.message + Row(4)))
            << c.label << ": " << outcome.message.toStdString();
        EXPECT_FALSE(context_.imported);
        EXPECT_EQ(DumpPzGL(db_), pz) << c.label;
        EXPECT_EQ(DumpFzkmGL(db_), fz) << c.label;
    }
}

// Voucher 1 of April and voucher 1 of May are two vouchers: the month is part of the key.
TEST_F(PzXlsImportTest, TheSameNumberInTwoMonthsCountsAsTwoVouchers) {
    const PzXlsOutcome outcome =
        Import({Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100"),
                Line(2024, 5, 1, "1001", "200", ""), Line(2024, 5, 1, "4001", "", "200")});
    ASSERT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_EQ(outcome.vouchers, 2);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("导入完毕！共导入【2】份凭证\r")))
        << outcome.message.toStdString();
}

TEST_F(PzXlsImportTest, ALineBeforeTheStartMonthStopsEvenOutsideTheRange) {
    const PzXlsOutcome outcome =
        Import({Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100"),
                Line(2023, 1, 9, "4001", "", "100")});
    EXPECT_EQ(outcome.row, 4);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("要导入的年月不能早于账套的启用年月！")));
}

TEST_F(PzXlsImportTest, WritesTheRangeWithItemsAndCountsVouchersByChangeOfKey) {
    const PzXlsOutcome outcome = Import({
        Line(2024, 4, 1, "1122", "0.125", "", "新客户"),  // a new item, written
        Line(2024, 4, 1, "4001", "", "0.125"), Line(2024, 4, 2, "1001", "0.375", ""),
        Line(2024, 4, 2, "4001", "", "0.375"),
        Line(2024, 4, 1, "1122", "1", "", "华东公司"),  // voucher 1 again: counted again
        Line(2024, 4, 1, "4001", "", "1"),
        Line(2024, 7, 1, "1122", "", "5", "七月客户"),  // outside: its item is added, not written
    });
    ASSERT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_TRUE(context_.imported);
    EXPECT_EQ(outcome.vouchers, 3);
    EXPECT_EQ(outcome.lines, 6);
    EXPECT_EQ(outcome.message,
              QStringLiteral("导入完毕！共导入【3】份凭证\r　　注：如果一张凭证分散在"
                             "多个地方，则该统计数不准确。\r\r请马上去运行【日常业务"
                             "－－凭证检查】，以保证数据的正确性。"));
    const QStringList items =
        Dump(db_, QStringLiteral("SELECT ID, bh, sx, py, wb FROM fzkmGL WHERE "
                                 "mc IN ('新客户', '七月客户') ORDER BY ID"));
    ASSERT_EQ(items.size(), 2);
    const QString newId = items[0].section(u'|', 0, 0);
    EXPECT_EQ(items[0].section(u'|', 1), QStringLiteral("1|0||"));
    EXPECT_EQ(Written(), (QStringList{
                             QStringLiteral("4|1|0|1122|") + newId + QStringLiteral("|0.12|0"),
                             QStringLiteral("4|1|0|4001|0|0|0.12"),
                             QStringLiteral("4|2|0|1001|0|0.38|0"),
                             QStringLiteral("4|2|0|4001|0|0|0.38"),
                             QStringLiteral("4|1|0|1122|1|1|0"),
                             QStringLiteral("4|1|0|4001|0|0|1"),
                         }));
    EXPECT_TRUE(
        Dump(db_, QStringLiteral("SELECT * FROM pzGL WHERE year = 2024 AND month = 7")).isEmpty());
    // The header columns as read; the columns the import does not set keep their defaults.
    EXPECT_EQ(Dump(db_, QStringLiteral("SELECT DISTINCT day, fjs, zy, zdRen, kjsx, qtxx1 IS NULL, "
                                       "IsAuto FROM pzGL WHERE year = 2024 AND month = 4 AND "
                                       "kjdm = '4001'")),
              QStringList{QStringLiteral("5|1|摘要|张三|0|1|0")});
    // The month sums follow the lines through the triggers.
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
}

TEST_F(PzXlsImportTest, EmptyDayAndAttachmentsAndAYearWithItsCharacter) {
    QStringList a = Line(QStringLiteral("2024年"), "4", "1", "1001", "", "100", QString(),
                         QStringLiteral("摘要"), QString());
    a[4] = QString();
    QStringList b = Line(2024, 4, 1, "4001", "100", "");
    ASSERT_TRUE(Import({a, b}).imported);
    EXPECT_EQ(Dump(db_, QStringLiteral("SELECT year, day, fjs FROM pzGL WHERE year = 2024 AND "
                                       "month = 4 AND kjdm = '1001'")),
              QStringList{QStringLiteral("2024|1|0")});
}

TEST_F(PzXlsImportTest, FirstMonthAboveTheLastImportsNothing) {
    context_.month1 = 6;
    context_.month2 = 4;
    const QStringList pz = DumpPzGL(db_);
    const PzXlsOutcome outcome =
        Import({Line(2024, 5, 1, "1001", "100", ""), Line(2024, 5, 1, "4001", "", "100")});
    EXPECT_TRUE(outcome.imported);
    EXPECT_TRUE(context_.imported);
    EXPECT_EQ(outcome.vouchers, 0);
    EXPECT_EQ(DumpPzGL(db_), pz);
}

TEST_F(PzXlsImportTest, TheSameWorkbookTwiceStopsAtItsFirstNumber) {
    const std::vector<QStringList> rows{
        Line(2023, 12, 7, "1001", "1", ""),  // outside the range: not checked for its number
        Line(2024, 5, 3, "1001", "100", ""), Line(2024, 5, 3, "4001", "", "100")};
    ASSERT_TRUE(Import(rows).imported);
    const QStringList pz = DumpPzGL(db_);
    const QStringList sums = DumpMonthSums(db_);
    const PzXlsOutcome again = Import(rows);
    EXPECT_FALSE(again.imported);
    EXPECT_EQ(again.message, QStringLiteral("要导入的凭证号已经存在：2024.5#3\r\r") + Row(3) +
                                 QStringLiteral("\r\r请改号后再导入！"));
    EXPECT_EQ(DumpPzGL(db_), pz);
    EXPECT_EQ(DumpMonthSums(db_), sums);
}

TEST_F(PzXlsImportTest, FilesThatAreNoWorkbookOrMissing) {
    const QStringList pz = DumpPzGL(db_);
    const QString missing = dir_.Path(QStringLiteral("无此文件.XLSX"));
    EXPECT_EQ(RunPzXlsImport(missing, db_, context_).message,
              QStringLiteral("该 Excel 文件：") + missing + QStringLiteral("不存在，无法接收！"));
    // a folder named like a workbook is there, but is no file
    dir_.MakeDir(QStringLiteral("凭证.xlsx"));
    const QString folder = dir_.Path(QStringLiteral("凭证.xlsx"));
    EXPECT_EQ(RunPzXlsImport(folder, db_, context_).message,
              QStringLiteral("无法读取该 Excel 文件：") + folder +
                  QStringLiteral("\r\r是文件夹，不是文件\r\r未导入任何凭证。"));
    const QString text = dir_.WriteFile(QStringLiteral("凭证.txt"), "x");
    EXPECT_EQ(RunPzXlsImport(text, db_, context_).message,
              text + QStringLiteral("不是 Excel 文件，无法接收！"));
    // The name keeps its case: an upper-case extension and folder open as they are.
    const QString upper = dir_.MakeDir(QStringLiteral("Books")) + QStringLiteral("IN.XLSX");
    WriteBook(upper, PzXlsColumnNames(),
              {Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100")});
    EXPECT_TRUE(RunPzXlsImport(upper, db_, context_).imported);
    const QStringList after = DumpPzGL(db_);

    // A renamed document, a damaged package, random bytes: the reader's reason, nothing written.
    const QByteArray docx = TestSupport::ReadFile(upper).replace("xl/", "wd/");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"文档.xls", docx},
                 {"损坏.xlsx", TestSupport::ReadFile(upper).left(300)},
                 {"随机.xls", QByteArray(4096, '\x5a')},
                 {"空.xlsx", QByteArray()}};
    for (const auto& c : cases) {
        const QString path = dir_.WriteFile(QString::fromUtf8(c.name), c.bytes);
        const PzXlsOutcome outcome = RunPzXlsImport(path, db_, context_);
        EXPECT_FALSE(outcome.imported) << c.name;
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("无法读取该 Excel 文件：") + path +
                                               QStringLiteral("\r\r")))
            << c.name << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.endsWith(QStringLiteral("\r\r未导入任何凭证。"))) << c.name;
        EXPECT_GT(outcome.message.size(), (QStringLiteral("无法读取该 Excel 文件：") + path +
                                           QStringLiteral("\r\r\r\r未导入任何凭证。"))
                                              .size())
            << c.name;  // with the reader's reason
        EXPECT_EQ(DumpPzGL(db_), after) << c.name;
    }
    EXPECT_NE(pz, after);
}

// Every kind of workbook the readers refuse, as the import shows it: the file named once, on
// the first line, then the reader's reason (a file that is no workbook told so for the kind of
// workbook its name gives), and nothing written.
TEST_F(PzXlsImportTest, ARefusedWorkbookIsNamedOnceWithTheReadersReason) {
    const QString good =
        WriteBook(dir_.Path(QStringLiteral("good.xlsx")), PzXlsColumnNames(),
                  {Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100")});
    std::vector<std::pair<QString, QByteArray>> parts;
    for (const QString& name : TestSupport::PackagePartNames(good)) {
        parts.emplace_back(name, TestSupport::PackagePart(good, name));
    }
    // the package with its parts stored, and the first year of its sheet made another in the
    // file (its sum left as it was)
    const QString storedPath = dir_.Path(QStringLiteral("stored.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(storedPath, parts, true));
    QByteArray changedYear = TestSupport::ReadFile(storedPath);
    const qsizetype year = changedYear.indexOf("<v>2024</v>");
    ASSERT_GT(year, 0);
    changedYear.replace(year, 11, "<v>2025</v>");
    // the package without its workbook part
    auto withoutWorkbook = parts;
    std::erase_if(withoutWorkbook,
                  [](const auto& part) { return part.first == QStringLiteral("xl/workbook.xml"); });
    const QString noWorkbookPath = dir_.Path(QStringLiteral("noworkbook.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(noWorkbookPath, withoutWorkbook));
    const QByteArray docx = TestSupport::ReadFile(good).replace("xl/", "wd/");
    // a legacy workbook cut short, and with its stream's sector chain sent back to its start
    const QByteArray xls = TestSupport::SmallXlsWorkbook(300);
    const auto fatSector =
        static_cast<unsigned char>(xls.at(0x4C)) | (static_cast<unsigned char>(xls.at(0x4D)) << 8);
    QByteArray loop = xls;
    for (int i = 0; i < 4; ++i) {
        loop[(fatSector + 1) * 512 + 4 * 3 + i] = 0;
    }
    const QByteArray text("年,月,日\n2024,4,5\n");
    const QByteArray sheet = TestSupport::BiffNumber(0, 0, 15, 1);
    const QByteArray password = TestSupport::CompoundFileWith(TestSupport::Biff8Workbook(
        TestSupport::Biff8Globals() + TestSupport::BiffRecord(0x002F, QByteArray(6, '\0')),
        {{QStringLiteral("凭证"), sheet}}));
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;  // between the line naming the file and the line of what was not done
    } cases[] = {
        {"junk.xls", text, QStringLiteral("不是 Excel 工作簿（.xls）")},
        {"junk.xlsx", text, QStringLiteral("不是 Excel 工作簿（.xlsx）")},
        {"空.xlsx", QByteArray(), QStringLiteral("不是 Excel 工作簿（.xlsx）")},
        {"文档.xls", docx, QStringLiteral("不是 Excel 工作簿（.xls）")},
        {"文档.xlsx", docx, QStringLiteral("不是 Excel 工作簿（.xlsx）")},
        {"无工作簿部件.xlsx", TestSupport::ReadFile(noWorkbookPath),
         QStringLiteral("不是 Excel 工作簿（.xlsx）")},
        {"年份改动.xlsx", changedYear,
         QStringLiteral("工作表“凭证”无法读取：工作簿已损坏：部件“xl/worksheets/sheet1.xml”的"
                        "数据与其校验值（CRC-32）不符")},
        {"截断.xls", xls.left(xls.size() - 700),
         QStringLiteral("工作簿已损坏：复合文件的分配表扇区超出文件")},
        {"分配表.xls", loop, QStringLiteral("工作簿已损坏：复合文件的扇区链无效")},
        {"密码.xls", password, QStringLiteral("工作簿设有密码，无法读取")},
    };
    const QStringList before = DumpPzGL(db_);
    for (const auto& c : cases) {
        const QString path = dir_.WriteFile(QString::fromUtf8(c.name), c.bytes);
        const PzXlsOutcome outcome = RunPzXlsImport(path, db_, context_);
        EXPECT_FALSE(outcome.imported) << c.name;
        EXPECT_EQ(outcome.message, QStringLiteral("无法读取该 Excel 文件：") + path +
                                       QStringLiteral("\r\r") + c.reason +
                                       QStringLiteral("\r\r未导入任何凭证。"))
            << c.name << ": " << outcome.message.toStdString();
        EXPECT_EQ(outcome.message.count(QFileInfo(path).fileName()), 1) << c.name;
        EXPECT_EQ(DumpPzGL(db_), before) << c.name;
    }
    // the workbooks as they were written import
    const QString xlsPath = dir_.WriteFile(QStringLiteral("good.xls"), xls);
    EXPECT_NE(Xlsx::OpenWorkbookReader(xlsPath, static_cast<QString*>(nullptr)), nullptr);
    const PzXlsOutcome stored = RunPzXlsImport(storedPath, db_, context_);
    EXPECT_TRUE(stored.imported) << stored.message.toStdString();
    EXPECT_NE(DumpPzGL(db_), before);
}

// A sheet whose dimension claims 900,000 rows holds three: the rows present count.  A row
// beyond the sheet's last is damage, told with the reader's reason.  A workbook that
// LibreOffice holds open (its lock file beside it) reads as any other.
TEST_F(PzXlsImportTest, ClaimedRowsAndAWorkbookOpenInLibreOffice) {
    const QString path =
        WriteBook(dir_.Path(QStringLiteral("in.xlsx")), PzXlsColumnNames(),
                  {Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100")});
    dir_.WriteFile(QStringLiteral(".~lock.in.xlsx#"), "张三,zs,host,14.12.2026 22:00,file:///;\n");
    std::vector<std::pair<QString, QByteArray>> parts;
    for (const QString& name : TestSupport::PackagePartNames(path)) {
        parts.emplace_back(name, TestSupport::PackagePart(path, name));
    }
    const auto patched = [&](const QString& file, const QRegularExpression& from,
                             const QString& to) {
        auto copy = parts;
        for (auto& [name, bytes] : copy) {
            if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
                bytes = QString::fromUtf8(bytes).replace(from, to).toUtf8();
            }
        }
        EXPECT_TRUE(TestSupport::WritePackage(dir_.Path(file), copy));
        return dir_.Path(file);
    };
    const QString claims = patched(QStringLiteral("claims.xlsx"),
                                   QRegularExpression(QStringLiteral("<dimension ref=\"[^\"]*\"")),
                                   QStringLiteral("<dimension ref=\"A1:O900000\""));
    EXPECT_TRUE(TestSupport::PackagePart(claims, QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains("A1:O900000"));
    const QString beyond =
        patched(QStringLiteral("beyond.xlsx"), QRegularExpression(QStringLiteral("r=\"3\"")),
                QStringLiteral("r=\"2000000\""));
    const PzXlsOutcome damaged = RunPzXlsImport(beyond, db_, context_);
    EXPECT_FALSE(damaged.imported);
    EXPECT_TRUE(damaged.message.startsWith(QStringLiteral("无法读取该 Excel 文件：")))
        << damaged.message.toStdString();
    PzXlsOutcome outcome = RunPzXlsImport(claims, db_, context_);
    EXPECT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_EQ(outcome.lines, 2);
    context_.month1 = context_.month2 = 4;
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND month = 4")));
    outcome = RunPzXlsImport(path, db_, context_);
    EXPECT_TRUE(outcome.imported) << outcome.message.toStdString();
    EXPECT_EQ(outcome.vouchers, 1);
}

// A summary cell pointing to a shared string the workbook does not hold: the workbook is
// damaged, refused with the sheet and the cell, and nothing is written (read as an empty
// summary it would import).
TEST_F(PzXlsImportTest, ACellPointingToAMissingSharedStringImportsNothing) {
    const QString path =
        WriteBook(dir_.Path(QStringLiteral("in.xlsx")), PzXlsColumnNames(),
                  {Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100")});
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QRegularExpression f2(QStringLiteral("(<c r=\"F2\"[^>]*t=\"s\"[^>]*><v>)\\d+(</v>)"));
    ASSERT_TRUE(QString::fromUtf8(TestSupport::PackagePart(path, sheetPart)).contains(f2));
    const QStringList pz = DumpPzGL(db_);
    for (const QString& index : {QStringLiteral("999999"), QStringLiteral("abc")}) {
        std::vector<std::pair<QString, QByteArray>> parts;
        for (const QString& name : TestSupport::PackagePartNames(path)) {
            QByteArray bytes = TestSupport::PackagePart(path, name);
            if (name == sheetPart) {
                bytes = QString::fromUtf8(bytes)
                            .replace(f2, QStringLiteral("\\1%1\\2").arg(index))
                            .toUtf8();
            }
            parts.emplace_back(name, bytes);
        }
        const QString damaged = dir_.Path(QStringLiteral("damaged.xlsx"));
        QFile::remove(damaged);
        ASSERT_TRUE(TestSupport::WritePackage(damaged, parts));
        const PzXlsOutcome outcome = RunPzXlsImport(damaged, db_, context_);
        EXPECT_FALSE(outcome.imported) << index.toStdString();
        // the file named once, at the head
        EXPECT_EQ(outcome.message,
                  QStringLiteral("无法读取该 Excel 文件：") + damaged +
                      QStringLiteral("\r\r工作表“凭证”已损坏：单元格“F2”引用的共享字符串“%1”"
                                     "不存在\r\r未导入任何凭证。")
                          .arg(index))
            << outcome.message.toStdString();
        EXPECT_EQ(DumpPzGL(db_), pz) << index.toStdString();
    }
    // a legacy .xls workbook likewise
    QByteArray sheet;
    const QStringList names = PzXlsColumnNames();
    for (int col = 0; col < names.size(); ++col) {
        sheet += TestSupport::BiffLabel(0, col, 15, names.at(col));
    }
    sheet += TestSupport::BiffNumber(1, 0, 15, 2024) + TestSupport::BiffLabelSst(1, 5, 15, 999999);
    const QString xls = dir_.WriteFile(
        QStringLiteral("damaged.xls"),
        TestSupport::CompoundFileWith(TestSupport::Biff8Workbook(
            TestSupport::Biff8Globals() + TestSupport::Biff8SharedStrings({QStringLiteral("摘要")}),
            {{QStringLiteral("凭证"), sheet}})));
    const PzXlsOutcome outcome = RunPzXlsImport(xls, db_, context_);
    EXPECT_FALSE(outcome.imported);
    EXPECT_EQ(outcome.message, QStringLiteral("无法读取该 Excel 文件：") + xls +
                                   QStringLiteral("\r\r工作表“凭证”已损坏：单元格“F2”引用的共享"
                                                  "字符串“999999”不存在\r\r未导入任何凭证。"))
        << outcome.message.toStdString();
    EXPECT_EQ(DumpPzGL(db_), pz);
    // the workbook as written imports
    EXPECT_TRUE(RunPzXlsImport(path, db_, context_).imported);
    EXPECT_NE(DumpPzGL(db_), pz);
}

// Workbooks as other programs write them import as LibreOffice reads them, or are refused
// with the reader's reason and leave the set as it was: an .xls holding a workbook embedded
// before its own imports its own; a sheet whose cells give their type by a character reference
// (of any length: "&#0000000000115;" was kept as written, a type not known, and the cells read
// as the numbers of their strings) and carry attributes of another namespace imports its texts;
// two workbooks in one package, shared strings declared UTF-8 holding GBK bytes (named by the
// byte where they stop being UTF-8), a reference to a character XML does not allow (which
// imported as "������") and a summary holding a "<" as it is (办公<费 imported as 办公, the
// import said it was done) are refused, naming the part and the byte.
TEST_F(PzXlsImportTest, WorkbooksOfOtherProgramsImportAsLibreOfficeReadsThem) {
    const QStringList names = PzXlsColumnNames();
    const auto lines = [](const QString& zy) {
        return std::vector<QStringList>{
            Line(QStringLiteral("2024"), QStringLiteral("4"), QStringLiteral("1"),
                 QStringLiteral("1001"), QStringLiteral("100"), QString(), QString(), zy),
            Line(QStringLiteral("2024"), QStringLiteral("4"), QStringLiteral("1"),
                 QStringLiteral("4001"), QString(), QStringLiteral("100"), QString(), zy)};
    };
    // a legacy sheet of these lines, every cell a text
    const auto legacySheet = [&names](const std::vector<QStringList>& rows) {
        QByteArray sheet;
        for (int col = 0; col < names.size(); ++col) {
            sheet += TestSupport::BiffLabel(0, col, 15, names.at(col));
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int col = 0; col < rows[r].size(); ++col) {
                if (!rows[r].at(col).isEmpty()) {
                    sheet +=
                        TestSupport::BiffLabel(static_cast<int>(r) + 1, col, 15, rows[r].at(col));
                }
            }
        }
        return TestSupport::Biff8Workbook(TestSupport::Biff8Globals(),
                                          {{QStringLiteral("凭证"), sheet}});
    };
    const QByteArray embedded = TestSupport::CompoundFileOf(
        {{QStringLiteral("MBD0001"), {}, true},
         {QStringLiteral("Workbook"), legacySheet(lines(QStringLiteral("嵌入的"))), false, 0},
         {QStringLiteral("Workbook"), legacySheet(lines(QStringLiteral("本表的")))}});
    // the parts of a workbook of these lines as written, changed by `change`
    const QString written = WriteBook(dir_.Path(QStringLiteral("written.xlsx")), names,
                                      lines(QStringLiteral("本表的")));
    const auto changed = [&](const std::function<void(const QString&, QByteArray*)>& change) {
        std::vector<std::pair<QString, QByteArray>> parts;
        for (const QString& name : TestSupport::PackagePartNames(written)) {
            QByteArray bytes = TestSupport::PackagePart(written, name);
            change(name, &bytes);
            parts.emplace_back(name, bytes);
        }
        return parts;
    };
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const auto attributes = changed([](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            bytes->replace(" t=\"s\"", " t=\"&#115;\"");
            bytes->replace("<c r=\"", "<c q:r=\"Z9\" xmlns:q=\"urn:other\" r=\"");
        }
    });
    const auto twoWorkbooks = changed([&rel](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("_rels/.rels")) {
            bytes->replace(QByteArray("</Relationships>"),
                           QByteArray("<Relationship Id=\"rId9\" Type=\"" + rel +
                                      "/officeDocument\" Target=\"xl/other.xml\"/>"
                                      "</Relationships>"));
        }
    });
    const auto gbkStrings = changed([](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("xl/sharedStrings.xml")) {
            bytes->replace(QStringLiteral("本表的").toUtf8(), Gbk::Encode(QStringLiteral("科目")));
        }
    });
    const auto padded = changed([](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            bytes->replace(" t=\"s\"", " t=\"&#0000000000115;\"");
        }
    });
    const auto beyondUnicode = changed([](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("xl/sharedStrings.xml")) {
            bytes->replace(QStringLiteral("本表的").toUtf8(),
                           QStringLiteral("本表&#1114112;的").toUtf8());
        }
    });
    const auto pairInSheet = changed([](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            bytes->replace(" t=\"s\"", " t=\"&#55357;&#56832;\"");
        }
    });
    // why a part is refused where `written` stands in it, `after` bytes on
    const auto notXml = [](const std::vector<std::pair<QString, QByteArray>>& parts,
                           const QString& part, const QByteArray& written, qsizetype after = 0) {
        for (const auto& [name, bytes] : parts) {
            if (name == part) {
                return QStringLiteral("工作簿已损坏：部件“%1”在第 %2 字节处不是完好的 XML")
                    .arg(part)
                    .arg(bytes.indexOf(written) + after);
            }
        }
        return QString();
    };
    // a summary holding a "<" as it is (LibreOffice ends the sheet there; the import took
    // "办公" and said it was done)
    const auto rawLt = changed([](const QString& name, QByteArray* bytes) {
        if (name == QStringLiteral("xl/sharedStrings.xml")) {
            bytes->replace(QStringLiteral("本表的").toUtf8(), QStringLiteral("办公<费").toUtf8());
        }
    });
    const QString rawLtPath = dir_.Path(QStringLiteral("raw-lt.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(rawLtPath, rawLt));
    const QString paddedPath = dir_.Path(QStringLiteral("padded.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(paddedPath, padded));
    const QString beyondPath = dir_.Path(QStringLiteral("beyond.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(beyondPath, beyondUnicode));
    const QString pairPath = dir_.Path(QStringLiteral("pair.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(pairPath, pairInSheet));
    const QString attributesPath = dir_.Path(QStringLiteral("attributes.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(attributesPath, attributes));
    const QString twoPath = dir_.Path(QStringLiteral("two.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(twoPath, twoWorkbooks));
    const QString gbkPath = dir_.Path(QStringLiteral("gbk.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(gbkPath, gbkStrings));
    const struct {
        const char* label;
        QString path;
        QString reason;  // between the line naming the file and the line of what was not done
    } cases[] = {
        {"embedded", dir_.WriteFile(QStringLiteral("embedded.xls"), embedded), {}},
        {"attributes", attributesPath, {}},
        {"two workbooks", twoPath,
         QStringLiteral("工作簿已损坏：部件“_rels/.rels”指向不止一个工作簿部件")},
        {"GBK strings", gbkPath,
         QStringLiteral("工作簿已损坏：部件“xl/sharedStrings.xml”的内容在第 %1 字节处不是它声明的"
                        "编码“UTF-8”")
             .arg([&gbkStrings] {
                 for (const auto& [name, bytes] : gbkStrings) {
                     if (name == QStringLiteral("xl/sharedStrings.xml")) {
                         return bytes.indexOf(Gbk::Encode(QStringLiteral("科")));
                     }
                 }
                 return qsizetype{-1};
             }())},
        {"references with leading zeros", paddedPath, {}},
        {"a reference beyond U+10FFFF", beyondPath,
         notXml(beyondUnicode, QStringLiteral("xl/sharedStrings.xml"), "&#1114112;")},
        // the "<" of "</t>" after 费 is where it stops being XML: "<费" reads as the start of a tag
        {"a < in a summary", rawLtPath,
         notXml(rawLt, QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("办公<费").toUtf8(),
                QStringLiteral("办公<费").toUtf8().size())},
        {"a UTF-16 pair as two references", pairPath,
         QStringLiteral("工作表“凭证”无法读取：") +
             notXml(pairInSheet, QStringLiteral("xl/worksheets/sheet1.xml"), "&#55357;")},
    };
    for (const auto& c : cases) {
        const QString target = dir_.Path(QStringLiteral("%1.mdb").arg(&c - cases));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(target, &error)) << error.toStdString();
        const QStringList before = DumpPzGL(target);
        const PzXlsOutcome outcome = RunPzXlsImport(c.path, target, context_);
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(outcome.imported) << c.label;
            EXPECT_EQ(outcome.message, QStringLiteral("无法读取该 Excel 文件：") + c.path +
                                           QStringLiteral("\r\r") + c.reason +
                                           QStringLiteral("\r\r未导入任何凭证。"))
                << c.label << ": " << outcome.message.toStdString();
            EXPECT_EQ(DumpPzGL(target), before) << c.label;
            continue;
        }
        ASSERT_TRUE(outcome.imported) << c.label << ": " << outcome.message.toStdString();
        EXPECT_EQ(
            Dump(target, QStringLiteral("SELECT zy, kjdm, jfJE, dfJE FROM pzGL WHERE year = "
                                        "2024 AND month = 4 ORDER BY ID")),
            (QStringList{QStringLiteral("本表的|1001|100|0"), QStringLiteral("本表的|4001|0|100")}))
            << c.label;
    }
}

// A summary written as a date imports as the day LibreOffice shows, the workbook counting its
// dates from 1904 as LibreOffice reads its "date1904": "TRUE" taken for 1904 imported 2028-01-10
// for 2024-01-09, and "on" taken for 1900 the reverse.
TEST_F(PzXlsImportTest, ADateImportsInTheCalendarLibreOfficeReadsTheWorkbookIn) {
    const struct {
        const char* date1904;
        double serial;  // of 2024-01-09 in the calendar LibreOffice takes
    } cases[] = {{"TRUE", 45300}, {"yes", 45300}, {"0", 45300},
                 {"on", 43838},   {" 1", 43838},  {"true", 43838}};
    for (const auto& c : cases) {
        Xlsx::NewWorkbook book;
        Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("凭证"));
        Xlsx::CellStyle dayStyle;
        dayStyle.numberFormat = QStringLiteral("yyyy-mm-dd");
        const int day = book.AddStyle(dayStyle);
        const QStringList names = PzXlsColumnNames();
        for (int col = 1; col <= names.size(); ++col) {
            sheet.SetText(1, col, names.at(col - 1));
        }
        const std::vector<QStringList> rows{Line(2024, 4, 1, "1001", "100", ""),
                                            Line(2024, 4, 1, "4001", "", "100")};
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int col = 1; col <= rows[r].size(); ++col) {
                sheet.SetValue(r + 2, col, rows[r].at(col - 1));
            }
            sheet.SetNumber(r + 2, static_cast<int>(names.indexOf(QStringLiteral("摘要"))) + 1,
                            c.serial, day);
        }
        const QString written = dir_.Path(QStringLiteral("written.xlsx"));
        QFile::remove(written);
        QString error;
        ASSERT_TRUE(book.Save(written, &error)) << error.toStdString();
        std::vector<std::pair<QString, QByteArray>> parts;
        for (const QString& name : TestSupport::PackagePartNames(written)) {
            QByteArray bytes = TestSupport::PackagePart(written, name);
            if (name == QStringLiteral("xl/workbook.xml")) {
                ASSERT_TRUE(bytes.contains("<workbookPr")) << bytes.toStdString();
                bytes.replace("<workbookPr", QByteArray("<workbookPr date1904=\"" +
                                                        QByteArray(c.date1904) + "\""));
            }
            parts.emplace_back(name, bytes);
        }
        const QString path = dir_.Path(QStringLiteral("dated.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(TestSupport::WritePackage(path, parts));
        const QString target = dir_.Path(QStringLiteral("%1.mdb").arg(&c - cases));
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(target, &error)) << error.toStdString();
        const PzXlsOutcome outcome = RunPzXlsImport(path, target, context_);
        ASSERT_TRUE(outcome.imported) << c.date1904 << ": " << outcome.message.toStdString();
        EXPECT_EQ(Dump(target, QStringLiteral("SELECT zy FROM pzGL WHERE year = 2024 AND month = 4 "
                                              "ORDER BY ID")),
                  (QStringList{QStringLiteral("2024-01-09"), QStringLiteral("2024-01-09")}))
            << c.date1904;
    }
}

TEST_F(PzXlsImportTest, AFileWithoutReadPermissionGivesItsReason) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const QString path =
        WriteBook(dir_.Path(QStringLiteral("locked.xlsx")), PzXlsColumnNames(),
                  {Line(2024, 4, 1, "1001", "100", ""), Line(2024, 4, 1, "4001", "", "100")});
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    const PzXlsOutcome outcome = RunPzXlsImport(path, db_, context_);
    EXPECT_FALSE(outcome.imported);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("无法读取该 Excel 文件：")));
}

// A row the database refuses (here a trigger raising on the 500th line): the whole import is
// undone, items included, and the row is named.
TEST_F(PzXlsImportTest, ARefusedRowUndoesEverything) {
    std::vector<QStringList> rows;
    for (int pzh = 1; pzh <= 300; ++pzh) {
        rows.push_back(Line(2024, 4, pzh, "1122", "10", "", QStringLiteral("客户%1").arg(pzh)));
        rows.push_back(Line(2024, 4, pzh, "4001", "", "10"));
    }
    QString error;
    ASSERT_TRUE(ExecSql(db_,
                        QStringLiteral("CREATE TRIGGER refuse500 BEFORE INSERT ON pzGL WHEN "
                                       "(SELECT count(*) FROM pzGL WHERE year = 2024 AND month = "
                                       "4) = 499 BEGIN SELECT RAISE(ABORT, '拒绝'); END"),
                        {}, &error))
        << error.toStdString();
    const QStringList pz = DumpPzGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    const QStringList sums = DumpMonthSums(db_);
    const PzXlsOutcome outcome = Import(rows);
    EXPECT_FALSE(outcome.imported);
    EXPECT_EQ(outcome.row, 501);
    EXPECT_TRUE(
        outcome.message.startsWith(QStringLiteral("账套数据库拒绝写入第 501 行，未导入任何凭证！")))
        << outcome.message.toStdString();
    EXPECT_EQ(DumpPzGL(db_), pz);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
    EXPECT_EQ(DumpMonthSums(db_), sums);
}

// Another program copy holding the write lock past the wait: nothing written, the lock named.
TEST_F(PzXlsImportTest, AnotherCopysWriteLockLeavesTheSetAsItWas) {
    const QString path = WriteBook(
        dir_.Path(QStringLiteral("in.xlsx")), PzXlsColumnNames(),
        {Line(2024, 4, 1, "1122", "100", "", "新客户"), Line(2024, 4, 1, "4001", "", "100")});
    const QStringList pz = DumpPzGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    QProcess holder;
    holder.start(QStringLiteral(VOUCHERS_LOCK_HOLDER), {GetDbFullName(db_)});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs))
        << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("locked"));
    const PzXlsOutcome outcome = RunPzXlsImport(path, db_, context_, {}, VoucherStoreOptions{300});
    holder.closeWriteChannel();
    if (!holder.waitForFinished(TestSupport::kHangMs)) {
        holder.kill();
        holder.waitForFinished(TestSupport::kHangMs);
    }
    EXPECT_FALSE(outcome.imported);
    EXPECT_TRUE(outcome.databaseFailure);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("无法写入账套数据库，未导入任何凭证！")))
        << outcome.message.toStdString();
    EXPECT_EQ(DumpPzGL(db_), pz);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// A number another copy takes after the check of step 10 is found again inside the write.
TEST_F(PzXlsImportTest, ANumberTakenInBetweenIsCheckedAgainInsideTheWrite) {
    VoucherBatchWrite other;
    VoucherBatchLine line;
    line.values.year = 2024;
    line.values.month = 4;
    line.values.pzh = 2;
    line.values.kjdm = QStringLiteral("1001");
    line.values.jfJE = 1;
    other.lines.push_back(line);
    line.values.pzh = 3;
    other.lines.push_back(line);
    VoucherBatchWrite mine = other;
    mine.lines[0].values.pzh = 1;
    mine.items.push_back({1, QStringLiteral("新客户")});
    mine.lines[0].item = 0;
    QString error;
    int failed = -1;
    ASSERT_EQ(WriteVoucherBatch(db_, other, &failed, &error), VoucherBatchResult::Written);
    const QStringList pz = DumpPzGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    EXPECT_EQ(WriteVoucherBatch(db_, mine, &failed, &error), VoucherBatchResult::NumberUsed);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(DumpPzGL(db_), pz);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// SIGKILL while the import writes: the set is as it was when opened again.
TEST_F(PzXlsImportTest, KilledDuringTheWriteLeavesTheSetAsItWas) {
    std::vector<QStringList> rows;
    for (int pzh = 1; pzh <= 15000; ++pzh) {
        rows.push_back(
            Line(2024, 4, pzh, "1122", "10", "", QStringLiteral("客户%1").arg(pzh % 50)));
        rows.push_back(Line(2024, 4, pzh, "4001", "", "10"));
    }
    const QString path = WriteBook(dir_.Path(QStringLiteral("big.xlsx")), PzXlsColumnNames(), rows);
    const QStringList pz = DumpPzGL(db_);
    const QStringList fz = DumpFzkmGL(db_);
    QProcess child;
    // The helper says "writing" when the write begins, then a line per thousand written, and
    // waits to be killed once 2000 are written.
    TestSupport::SetKillPoint(child, 2000);
    child.start(
        QStringLiteral(PZXLS_IMPORT_HELPER),
        {path, GetDbFullName(db_), QStringLiteral("4333"), QStringLiteral("2023"),
         QStringLiteral("4"), QStringLiteral("2024"), QStringLiteral("4"), QStringLiteral("6")});
    ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
    QByteArray said;
    const bool killed = TestSupport::KillAtKillPoint(child, &said);
    ASSERT_TRUE(killed) << said.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(DumpPzGL(db_), pz);
    EXPECT_EQ(DumpFzkmGL(db_), fz);
}

// The vouchers of a year exported from 凭证一览表 (with its quantity and price columns) import
// into a set with the same chart and items and no vouchers, line for line.
TEST_F(PzXlsImportTest, VouchersExportedFromTheVoucherListImportLineForLine) {
    // The import asks an item of every line of an account with an attribute: the bank lines of
    // the shared set, kept without one, get the account holder 华东公司.
    QString error;
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("UPDATE pzGL SET fzdm1 = 1 WHERE kjdm = '1002001'"), {},
                        &error));
    ScPz1::Conditions conditions;
    conditions.year = QStringLiteral("2023");
    conditions.month1 = QStringLiteral("0");
    conditions.month2 = QStringLiteral("12");
    const std::optional<ScPz1::ListQuery> query = ScPz1::BuildListQuery(conditions, "0");
    ASSERT_TRUE(query.has_value());
    std::unique_ptr<DbQuery> list;
    ASSERT_TRUE(OpenQuery(list, db_, query->sql, query->params));
    MessageRecorder messages;
    const QString folder = dir_.MakeDir(QStringLiteral("export"));
    ASSERT_TRUE(DbGridToXls(ScPz1::ExportData(*list, true, ScPz1::FigureTitles(false)),
                            ScPz1::ExportName(QStringLiteral("测试账套")),
                            [&folder](const QString&) { return folder; }));
    const QString exported = folder + ExportFileName(ScPz1::ExportName(QStringLiteral("测试账套")));
    ASSERT_TRUE(QFileInfo::exists(exported)) << exported.toStdString();

    const QString empty = dir_.Path(QStringLiteral("empty.mdb"));
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(empty, &error)) << error.toStdString();
    ASSERT_TRUE(ExecSql(empty, QStringLiteral("DELETE FROM pzGL"), {}, &error));
    context_.year = 2023;
    context_.month1 = 1;
    context_.month2 = 12;
    const PzXlsOutcome outcome = RunPzXlsImport(exported, empty, context_);
    ASSERT_TRUE(outcome.imported) << outcome.message.toStdString();
    const QString columns = QStringLiteral(
        "SELECT year, month, day, pzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, jfSL, jfDJ, jfJE, dfSL, "
        "dfDJ, dfJE, zdRen FROM pzGL WHERE year = 2023 ORDER BY year, month, pzh, ");
    const QStringList source = Dump(db_, columns + QStringLiteral("XhinPzh, ID"));
    EXPECT_EQ(source.size(), 37);
    EXPECT_EQ(outcome.lines, 37);
    EXPECT_EQ(Dump(empty, columns + QStringLiteral("ID")), source);
    EXPECT_EQ(TestSupport::MonthSumsDifferences(empty), QStringList());
}

// A sheet saved by LibreOffice as .xlsx and as .xls imports alike.
TEST_F(PzXlsImportTest, SavedByLibreOfficeAsXlsxAndXlsImportsAlike) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    }
    const QString source = WriteBook(
        dir_.Path(QStringLiteral("source.xlsx")), PzXlsColumnNames(),
        {Line(2024, 4, 1, "1122", "1234.56", "", "新客户"), Line(2024, 4, 1, "4001", "", "1234.56"),
         Line(2024, 5, 2, "1001", "0.125", ""), Line(2024, 5, 2, "4001", "", "0.125")});
    const QString profile = dir_.MakeDir(QStringLiteral("profile"));
    const QString outXls = dir_.MakeDir(QStringLiteral("xls"));
    const QString outXlsx = dir_.MakeDir(QStringLiteral("xlsx"));
    ASSERT_TRUE(
        TestSupport::ConvertWithSoffice(soffice, profile, QStringLiteral("xls"), {source}, outXls));
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(soffice, profile, QStringLiteral("xlsx"), {source},
                                                outXlsx));
    QStringList written;
    int n = 0;
    for (const QString& file : QStringList{source, outXls + QStringLiteral("source.xls"),
                                           outXlsx + QStringLiteral("source.xlsx")}) {
        const QString target = dir_.Path(QStringLiteral("lo%1.mdb").arg(++n));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(target, &error)) << error.toStdString();
        const PzXlsOutcome outcome = RunPzXlsImport(file, target, context_);
        ASSERT_TRUE(outcome.imported) << file.toStdString() << outcome.message.toStdString();
        EXPECT_EQ(outcome.vouchers, 2);
        const QStringList lines = Dump(
            target, QStringLiteral("SELECT year, month, day, pzh, fjs, zy, kjdm, jfJE, dfJE, "
                                   "zdRen FROM pzGL WHERE year = 2024 AND month >= 4 ORDER BY ID"));
        if (written.isEmpty()) {
            written = lines;
        } else {
            EXPECT_EQ(lines, written) << file.toStdString();
        }
    }
    EXPECT_EQ(written.size(), 4);
}

}  // namespace
