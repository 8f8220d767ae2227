// The cell walk of the report workbooks over workbooks written for each case, with formulas
// answered by a stand-in that records what it was asked; and the month report made from a
// definition: replaced on a second run, left alone when locked or when the definition is no
// workbook.

#include "reports/periodend/ReportCellWalk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

// Single formulas: "v:<text>" gives <text>, "bad" fails, anything else gives "=<formula>".
// Series: "...(<n>)..." gives n values "<prefix><k>"; a formula with "坏" fails; a value listed in
// `special` replaces the value of its position.
class StandIn final : public ReportCellFormulas {
public:
    FormulaResult Single(const QString& formula) override {
        singles << formula;
        FormulaResult r;
        if (formula == QLatin1String("bad")) {
            r.ok = false;
            r.errText = QStringLiteral("函数计算出现错误");
        } else if (formula.startsWith(QLatin1String("v:"))) {
            r.value = formula.mid(2);
        } else {
            r.value = QLatin1Char('=') + formula;
        }
        return r;
    }
    SeriesResult SeriesOf(Series kind, const QString& formula) override {
        series << QStringLiteral("%1:%2").arg(static_cast<int>(kind)).arg(formula);
        SeriesResult r;
        if (formula.contains(QStringLiteral("坏"))) {
            r.ok = false;
            r.errText = QStringLiteral("函数计算出错！");
            return r;
        }
        static const QRegularExpression count(QStringLiteral("\\((\\d+)\\)"));
        const int n = count.match(formula).captured(1).toInt();
        for (int k = 0; k < n; ++k) {
            r.values << (special.contains(k) ? special.value(k) : QStringLiteral("s%1").arg(k));
        }
        return r;
    }
    QStringList singles;
    QStringList series;
    QMap<int, QString> special;
};

// Writes at `path` a workbook whose sheet "S" holds a formula and, after it, a row beyond the
// last a sheet may have: the sheet cannot be read.
QString UnreadableWorkbook(const QString& path) {
    auto parts = TestSupport::OneSheetPackageParts();
    parts.emplace_back(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>?v:1</t></is></c></row>"
        "<row r=\"2000000\"/></sheetData></worksheet>");
    QFile::remove(path);
    EXPECT_TRUE(TestSupport::WritePackage(path, parts));
    return path;
}

const QString kUnreadable =
    QStringLiteral("工作表“S”已损坏：行号 2000000 超出工作表的最大行数 1048576");

class ReportCellWalkTest : public ::testing::Test {
protected:
    // Writes a one-sheet workbook of (row, col, text) cells and opens it.
    void Make(std::initializer_list<std::tuple<int, int, QString>> cells) {
        Xlsx::NewWorkbook nb;
        Xlsx::NewSheet& sheet = nb.AddSheet(QStringLiteral("表1"));
        for (const auto& [row, col, text] : cells) {
            sheet.SetText(row, col, text);
        }
        path_ = dir_.Path(QStringLiteral("def.xlsx"));
        QFile::remove(path_);
        QString error;
        ASSERT_TRUE(nb.Save(path_, &error)) << error.toStdString();
        ASSERT_TRUE(book_.Open(path_, &error)) << error.toStdString();
    }
    void Walk() {
        QString error;
        ASSERT_TRUE(WalkReportSheet(book_, 0, f_, nullptr, &stats_, &error)) << error.toStdString();
    }
    QString At(int row, int col) const { return book_.CellText(0, row, col); }

    TestSupport::ScratchDir dir_;
    QString path_;
    Xlsx::XlsxFile book_;
    StandIn f_;
    CellWalkStats stats_;
};

TEST(ReportCellFormula, CellTextsAndTheirFormulas) {
    const struct {
        const char* label;
        QString text;
        bool isFormula;
        QString formula;
    } cases[] = {
        {"plain", QStringLiteral("?cw(1002,6)"), true, QStringLiteral("cw(1002,6)")},
        {"blanks and a full-width mark", QStringLiteral("  ？cw(1002,6)"), true,
         QStringLiteral("cw(1002,6)")},
        {"tab, line feed and control around", QStringLiteral("\t\x01?年月()\r\n"), true,
         QStringLiteral("年月()")},
        {"full-width blank stays in front", QStringLiteral("　?cw(1001,6)"), false, QString()},
        {"text", QStringLiteral("资产负债表"), false, QString()},
        {"mark inside", QStringLiteral("a?b"), false, QString()},
        {"every full-width mark", QStringLiteral("？a？b"), true, QStringLiteral("a?b")},
    };
    for (const auto& c : cases) {
        bool isFormula = !c.isFormula;
        EXPECT_EQ(CellFormulaOf(c.text, &isFormula), c.formula) << c.label;
        EXPECT_EQ(isFormula, c.isFormula) << c.label;
    }
    // Cut to 1000 GBK bytes: 600 Chinese characters keep 500.
    bool isFormula = false;
    EXPECT_EQ(CellFormulaOf(QStringLiteral("?") + QString(600, QChar(0x6570)), &isFormula).size(),
              500);
}

TEST(ReportCellFormula, SingleResults) {
    EXPECT_EQ(SingleFormulaCellText({true, QStringLiteral("0"), {}}), QString());
    EXPECT_EQ(SingleFormulaCellText({true, QStringLiteral("0.00"), {}}), QStringLiteral("0.00"));
    EXPECT_EQ(SingleFormulaCellText({true, QStringLiteral("12.5"), {}}), QStringLiteral("12.5"));
    EXPECT_EQ(SingleFormulaCellText({false, QStringLiteral("x"), QStringLiteral("错")}),
              kWalkFormulaError);
}

TEST_F(ReportCellWalkTest, SingleFormulasWriteValuesNumbersAndErrors) {
    Make({{1, 1, QStringLiteral("资产负债表")},
          {2, 2, QStringLiteral("  ？v:1234.5")},
          {3, 2, QStringLiteral("?v:0")},
          {4, 2, QStringLiteral("?v:0.00")},
          {5, 2, QStringLiteral("?bad")},
          {6, 2, QStringLiteral("?v:1.5E-05")},
          {7, 2, QStringLiteral("?v:华夏机械")}});
    Walk();
    EXPECT_EQ(At(1, 1), QStringLiteral("资产负债表"));
    EXPECT_EQ(At(2, 2), QStringLiteral("1234.5"));
    EXPECT_TRUE(book_.CellIsNumber(0, 2, 2));
    EXPECT_EQ(At(3, 2), QString());
    EXPECT_TRUE(book_.CellIsNumber(0, 4, 2));  // "0.00" is written: the number 0
    EXPECT_EQ(At(4, 2), QStringLiteral("0"));
    EXPECT_EQ(At(5, 2), kWalkFormulaError);
    EXPECT_TRUE(book_.CellIsNumber(0, 6, 2));
    EXPECT_EQ(At(7, 2), QStringLiteral("华夏机械"));
    EXPECT_EQ(stats_.formulas, 6);
    EXPECT_EQ(stats_.failed, 1);
}

TEST_F(ReportCellWalkTest, SeriesDownAndAcross) {
    Make({{10, 2, QStringLiteral("?辅助科目名称序列(5)")},
          {10, 8, QStringLiteral("?辅助科目名称横向序列(5)")},
          {12, 8, QStringLiteral("?会计科目名称序列(3)")}});
    Walk();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(At(10 + k, 2), QStringLiteral("s%1").arg(k));  // B10:B14
        EXPECT_EQ(At(10, 8 + k), QStringLiteral("s%1").arg(k));  // H10:L10
    }
    EXPECT_EQ(At(11, 8), QString());
    EXPECT_EQ(At(12, 8), QStringLiteral("s0"));  // an account series always goes down
    EXPECT_EQ(At(14, 8), QStringLiteral("s2"));
    EXPECT_EQ(At(12, 9), QString());
}

TEST_F(ReportCellWalkTest, AcrossStopsAfterColumn200) {
    Make({{3, 198, QStringLiteral("?辅助科目金额序列(5)横向")}});
    Walk();
    EXPECT_EQ(At(3, 198), QStringLiteral("s0"));
    EXPECT_EQ(At(3, 200), QStringLiteral("s2"));
    EXPECT_TRUE(book_.CellText(0, 3, 201).isEmpty());
    EXPECT_LE(book_.UsedRange(0).lastCol, 200);
}

TEST_F(ReportCellWalkTest, LongSeriesDownLeavesTheColumn) {
    // 20 used rows: the bound is row 35; 30 values from row 10 reach row 39.  The value at
    // position 5 begins with "?": the walk left the column, so it is never evaluated.
    f_.special[5] = QStringLiteral("?v:不应计算");
    Make({{1, 1, QStringLiteral("标题")},
          {20, 1, QStringLiteral("底")},
          {10, 2, QStringLiteral("?辅助科目名称序列(30)")},
          {5, 3, QStringLiteral("?v:next")}});
    Walk();
    EXPECT_EQ(At(10, 2), QStringLiteral("s0"));
    EXPECT_EQ(At(39, 2), QStringLiteral("s29"));
    EXPECT_EQ(At(15, 2), QStringLiteral("?v:不应计算"));
    EXPECT_EQ(At(5, 3), QStringLiteral("next"));
    EXPECT_FALSE(f_.singles.contains(QStringLiteral("v:不应计算")));
}

TEST_F(ReportCellWalkTest, ShortSeriesDownIsWalkedOver) {
    // A value that begins with "?" below the cell is met next and evaluated.
    f_.special[1] = QStringLiteral("?v:再算");
    Make({{2, 1, QStringLiteral("?辅助科目名称序列(3)")}});
    Walk();
    EXPECT_EQ(At(3, 1), QStringLiteral("再算"));
}

TEST_F(ReportCellWalkTest, SeriesTestsInOrderAndTheRest) {
    Make({{1, 1, QStringLiteral("?辅助科目名称序列2(2)")},
          {1, 2, QStringLiteral("?序列(3)")},
          {1, 3, QStringLiteral("?辅助会计序列(1)")},
          {1, 4, QStringLiteral("?会计科目坏序列(2)")}});
    Walk();
    EXPECT_EQ(At(1, 2), QStringLiteral("?序列(3)"));  // neither 辅助 nor 会计
    EXPECT_EQ(
        f_.series,
        (QStringList{QStringLiteral("1:辅助科目名称序列2(2)"), QStringLiteral("0:辅助会计序列(1)"),
                     QStringLiteral("2:辅助会计序列(1)"), QStringLiteral("2:会计科目坏序列(2)")}));
    EXPECT_EQ(At(1, 4), kWalkFormulaError);
}

TEST_F(ReportCellWalkTest, SheetStartingFarDownIsWalkedToItsEnd) {
    // Used range rows 20 to 24: counted from row 1 the walk would stop at row 20.
    Make({{20, 1, QStringLiteral("?v:1")},
          {22, 1, QStringLiteral("?v:2")},
          {24, 3, QStringLiteral("?v:3")}});
    Walk();
    EXPECT_EQ(At(20, 1), QStringLiteral("1"));
    EXPECT_EQ(At(22, 1), QStringLiteral("2"));
    EXPECT_EQ(At(24, 3), QStringLiteral("3"));
}

TEST_F(ReportCellWalkTest, ColumnByColumnTopToBottom) {
    Make({{1, 2, QStringLiteral("?v:b1")},
          {2, 1, QStringLiteral("?v:a2")},
          {1, 1, QStringLiteral("?v:a1")},
          {3, 2, QStringLiteral("?v:b3")}});
    Walk();
    EXPECT_EQ(f_.singles, (QStringList{QStringLiteral("v:a1"), QStringLiteral("v:a2"),
                                       QStringLiteral("v:b1"), QStringLiteral("v:b3")}));
}

TEST_F(ReportCellWalkTest, ASheetThatCannotBeReadFailsWithTheReason) {
    // not a sheet without cells: the report from it would be empty
    path_ = UnreadableWorkbook(dir_.Path(QStringLiteral("def.xlsx")));
    QString error;
    ASSERT_TRUE(book_.Open(path_, &error)) << error.toStdString();
    EXPECT_FALSE(WalkReportSheet(book_, 0, f_, nullptr, &stats_, &error));
    EXPECT_EQ(error, kUnreadable);
    EXPECT_TRUE(f_.singles.isEmpty());
    EXPECT_EQ(stats_.cellsVisited, 0);
}

// A sheet holding a cell that cannot be read is no sheet of blanks there: the walk fails with
// the reason before it evaluates anything, whether the cell's value is none (a boolean "true")
// or the shared strings or styles its cells need cannot be read.
TEST_F(ReportCellWalkTest, ASheetWithACellThatCannotBeReadFailsWithTheReason) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray sheet =
        "<worksheet xmlns=\"" + main +
        "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>45300"
        "</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>?v:c1</t></is></c></row></sheetData>"
        "</worksheet>";
    const QByteArray strings = "<sst xmlns=\"" + main + "\"><si><t>?v:a1</t></si></sst>";
    const QByteArray styles = TestSupport::DateStylesPart();
    const QByteArray doctype = "<!DOCTYPE x [<!ENTITY date \"yyyy-mm-dd\">]>";
    const struct {
        const char* label;
        QByteArray sheet;
        QByteArray strings;
        QByteArray styles;
        QString reason;  // empty: the walk evaluates both formulas
    } cases[] = {
        {"a boolean that is no number",
         QByteArray(sheet).replace("<v>45300</v>", "<v>true</v>").replace("s=\"1\"", "t=\"b\""),
         strings, styles, QStringLiteral("工作表“S”已损坏：单元格“B1”的逻辑值“true”不是数字")},
        {"a number beyond what a number holds",
         QByteArray(sheet).replace("<v>45300</v>", "<v>1e999</v>"), strings, styles,
         QStringLiteral("工作表“S”已损坏：单元格“B1”的数值“1e999”超出数的范围")},
        {"shared strings in an encoding not read", sheet,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + strings, styles,
         QStringLiteral("共享字符串无法读取：") +
             QStringLiteral("部件“xl/sharedStrings.xml”的编码“ISO-8859-1”无法读取：") +
             QStringLiteral("只读 UTF-8、UTF-16、GB2312、GBK 与 GB18030")},
        {"styles with a document type declaration", sheet, strings, doctype + styles,
         QStringLiteral("样式无法读取：") +
             QStringLiteral("部件“xl/styles.xml”含有文档类型声明（DOCTYPE），工作簿不应含有")},
        {"every cell read", sheet, strings, styles, {}},
    };
    for (const auto& c : cases) {
        path_ = dir_.Path(QStringLiteral("def.xlsx"));
        QFile::remove(path_);
        ASSERT_TRUE(TestSupport::WritePackage(
            path_, TestSupport::OneSheetBookParts(c.sheet, c.strings, c.styles)))
            << c.label;
        Xlsx::XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path_, &error)) << c.label << ": " << error.toStdString();
        f_.singles.clear();
        const bool walked = WalkReportSheet(book, 0, f_, nullptr, &stats_, &error);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(walked) << c.label << ": " << error.toStdString();
            EXPECT_EQ(f_.singles, (QStringList{QStringLiteral("v:a1"), QStringLiteral("v:c1")}))
                << c.label;
            continue;
        }
        EXPECT_FALSE(walked) << c.label;
        EXPECT_EQ(error, c.reason) << c.label;
        EXPECT_TRUE(f_.singles.isEmpty()) << c.label;
        EXPECT_EQ(stats_.cellsVisited, 0) << c.label;
    }
}

class MonthReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_ = dir_.MakeDir(QStringLiteral("sysdata"));
        reports_ = dir_.MakeDir(QStringLiteral("reports"));
        bbdy_ = sys_ + BbdyFileName(3);
        report_ = reports_ + MonthReportFileName(3, 2012, 3);
    }
    void WriteDefinition(const QString& formula) {
        Xlsx::NewWorkbook nb;
        Xlsx::NewSheet& sheet = nb.AddSheet(QStringLiteral("表1"));
        sheet.SetText(1, 1, QStringLiteral("标题"));
        sheet.SetText(2, 1, formula);
        QFile::remove(bbdy_);
        QString error;
        ASSERT_TRUE(nb.Save(bbdy_, &error)) << error.toStdString();
    }
    MonthReportOutcome Make() {
        memo_.lines.clear();
        error_.clear();
        return MakeMonthReport(bbdy_, report_, sys_, BbdyFileName(3), f_, memo_, nullptr, &error_);
    }
    QString ReportCell(int row, int col) {
        Xlsx::XlsxFile book;
        QString error;
        return book.Open(report_, &error) ? book.CellText(0, row, col) : error;
    }

    TestSupport::ScratchDir dir_;
    QString sys_, reports_, bbdy_, report_;
    StandIn f_;
    MemoLines memo_;
    QString error_;  // of the last Make
};

TEST_F(MonthReportTest, NamesOfTheFiles) {
    EXPECT_EQ(BbdyFileName(3), QStringLiteral("报表定义_帐套3.xlsx"));
    EXPECT_EQ(MonthReportFileName(3, 2012, 3), QStringLiteral("报表_帐套3_201203.xlsx"));
    EXPECT_EQ(MonthReportFileName(12, 2013, 11), QStringLiteral("报表_帐套12_201311.xlsx"));
    EXPECT_EQ(SpreadsheetLockFile(QStringLiteral("/a/b/报表_帐套3_201203.xlsx")),
              QStringLiteral("/a/b/.~lock.报表_帐套3_201203.xlsx#"));
}

TEST_F(MonthReportTest, SecondRunReplacesTheReport) {
    WriteDefinition(QStringLiteral("?v:100"));
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    EXPECT_EQ(ReportCell(2, 1), QStringLiteral("100"));
    EXPECT_TRUE(memo_.lines.isEmpty());
    WriteDefinition(QStringLiteral("?v:200"));
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    EXPECT_EQ(ReportCell(2, 1), QStringLiteral("200"));
    // The definition itself keeps its formula.
    Xlsx::XlsxFile def;
    QString error;
    ASSERT_TRUE(def.Open(bbdy_, &error));
    EXPECT_EQ(def.CellText(0, 2, 1), QStringLiteral("?v:200"));
    EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(MonthReportTest, LockedReportIsLeftAlone) {
    WriteDefinition(QStringLiteral("?v:100"));
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    QFile lock(SpreadsheetLockFile(report_));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    WriteDefinition(QStringLiteral("?v:200"));
    EXPECT_EQ(Make(), MonthReportOutcome::Locked);
    EXPECT_EQ(memo_.lines, ReportLockedLines(report_));
    EXPECT_EQ(memo_.lines.value(0), QStringLiteral("　▲错误：报表文件[") + report_ + "]");
    EXPECT_EQ(ReportCell(2, 1), QStringLiteral("100"));
}

TEST_F(MonthReportTest, DefinitionThatIsNoWorkbookLeavesTheEarlierReport) {
    WriteDefinition(QStringLiteral("?v:100"));
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    QFile::remove(bbdy_);
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwWrk.mdb")), bbdy_));
    EXPECT_EQ(Make(), MonthReportOutcome::Failed);
    EXPECT_FALSE(error_.isEmpty());
    EXPECT_EQ(memo_.lines, ReportFailedLines(error_));
    EXPECT_EQ(memo_.lines.value(1), QStringLiteral("　　") + error_);
    EXPECT_EQ(ReportCell(2, 1), QStringLiteral("100"));
    QFile::remove(report_);
    EXPECT_EQ(Make(), MonthReportOutcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(report_));  // no copy of the definition
    EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(MonthReportTest, EmptyDefinitionIsExplained) {
    Xlsx::NewWorkbook nb;
    nb.AddSheet(QStringLiteral("表1"));
    QString error;
    ASSERT_TRUE(nb.Save(bbdy_, &error));
    EXPECT_EQ(Make(), MonthReportOutcome::Written);
    EXPECT_EQ(memo_.lines, BbdyFileLines(1, sys_, BbdyFileName(3)));
    EXPECT_EQ(memo_.lines.value(2),
              QStringLiteral("　　内容空白！所以本月生成的报表也将是空白的。"));
}

TEST_F(MonthReportTest, ADefinitionSheetThatCannotBeReadFailsWithTheReason) {
    WriteDefinition(QStringLiteral("?v:100"));
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    UnreadableWorkbook(bbdy_);
    f_.singles.clear();
    EXPECT_EQ(Make(), MonthReportOutcome::Failed);
    EXPECT_EQ(error_, kUnreadable);
    // neither taken for an empty definition nor failing without saying why
    EXPECT_EQ(memo_.lines, ReportFailedLines(kUnreadable));
    EXPECT_TRUE(f_.singles.isEmpty());
    EXPECT_EQ(ReportCell(2, 1), QStringLiteral("100"));
}

// A definition that is no well-formed XML fails the month's report with the reason, naming the
// part and the byte, and leaves the earlier report: a "<!" in an attribute's value made the check
// of its characters pass over the rest of the sheet, whose "&#55357;&#56832;办公费" was read into
// bytes that are no UTF-8, and the report was said to be written where no program opened it.
// Styles that no cell of the walk needs are read through before the report is saved: a report
// holding styles the readers refuse is never written.
TEST_F(MonthReportTest, ADefinitionThatIsNoXmlFailsSayingWhereAndLeavesTheEarlierReport) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray sheet = "<worksheet xmlns=\"" + main +
                             "\"><sheetPr codeName=\"x\"/><sheetData><row r=\"1\"><c r=\"A1\" "
                             "t=\"inlineStr\"><is><t>办公费</t></is></c></row><row r=\"2\"><c "
                             "r=\"A2\" t=\"inlineStr\"><is><t>?v:100</t></is></c></row>"
                             "</sheetData></worksheet>";
    const QByteArray hidden = QByteArray(sheet)
                                  .replace("codeName=\"x\"", "codeName=\"<!\"")
                                  .replace("<t>办公费</t>", "<t>&#55357;&#56832;办公费</t>");
    const QByteArray styles = TestSupport::DateStylesPart();
    const QByteArray closedByAnother = QByteArray(styles).replace("</cellXfs>", "</cellXf>");
    const struct {
        const char* label;
        QByteArray sheet;
        QByteArray styles;
        QString why;   // the reason, as the memo's lines give it
        bool written;  // the walk went through, the report could not be written
    } cases[] = {
        {"a <! in a value, a UTF-16 pair by references after it", hidden, styles,
         QStringLiteral("工作表“S”无法读取：工作簿已损坏：部件“xl/worksheets/sheet1.xml”在第 %1 "
                        "字节处不是完好的 XML")
             .arg(hidden.indexOf("\"<!") + 1),
         false},
        {"styles no cell needs, closed by another element's tag", sheet, closedByAnother,
         QStringLiteral("无法写入工作簿“%1”：工作簿已损坏：部件“xl/styles.xml”在第 %2 字节处不是"
                        "完好的 XML")
             .arg(report_)
             .arg(closedByAnother.indexOf("</cellXf>")),
         true},
    };
    for (const auto& c : cases) {
        WriteDefinition(QStringLiteral("?v:1"));
        ASSERT_EQ(Make(), MonthReportOutcome::Written) << c.label;
        QFile::remove(bbdy_);
        ASSERT_TRUE(
            TestSupport::WritePackage(bbdy_, TestSupport::OneSheetBookParts(c.sheet, {}, c.styles)))
            << c.label;
        EXPECT_EQ(Make(), MonthReportOutcome::Failed) << c.label;
        EXPECT_EQ(error_, c.why) << c.label;
        EXPECT_EQ(memo_.lines,
                  c.written ? ReportWriteFailedLines(report_, c.why) : ReportFailedLines(c.why))
            << c.label;
        EXPECT_EQ(ReportCell(2, 1), QStringLiteral("1")) << c.label;
        EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.label;
    }
}

TEST_F(MonthReportTest, AReportThatCannotBeWrittenSaysWhyAndIsNotTakenForLocked) {
    WriteDefinition(QStringLiteral("?v:100"));
    ASSERT_TRUE(QDir().mkpath(report_));  // a folder where the report goes
    EXPECT_EQ(Make(), MonthReportOutcome::Failed);
    EXPECT_TRUE(error_.startsWith(QStringLiteral("无法保存文件“%1”：").arg(report_)))
        << error_.toStdString();
    EXPECT_EQ(memo_.lines, ReportWriteFailedLines(report_, error_));
    EXPECT_EQ(memo_.lines.value(0),
              QStringLiteral("　▲错误：报表文件[") + report_ + QStringLiteral("]无法写入："));
    EXPECT_TRUE(QFileInfo(report_).isDir());
    EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

}  // namespace
