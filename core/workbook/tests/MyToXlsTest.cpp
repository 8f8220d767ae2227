// Workbook sessions and the grid export: file names, the system folder, the placement of
// title, header and data, replacing an existing export, and the messages.

#include "core/workbook/MyToXls.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

// Letters count in base 26 without a zero: 703 is 1*676 + 1*26 + 1, so AAA, and 16384 is 24*676 +
// 6*26 + 4, so XFD, the last column. Zero, negative numbers and 16385 give an empty name.
TEST(XlsColNameTest, EveryColumnHasItsLetters) {
    const struct {
        int col;
        const char* name;
    } cases[] = {{1, "A"},       {26, "Z"},   {27, "AA"},  {52, "AZ"},  {53, "BA"},  {104, "CZ"},
                 {105, "DA"},    {129, "DY"}, {130, "DZ"}, {131, "EA"}, {156, "EZ"}, {157, "FA"},
                 {182, "FZ"},    {183, "GA"}, {199, "GQ"}, {200, "GR"}, {702, "ZZ"}, {703, "AAA"},
                 {16384, "XFD"}, {0, ""},     {-3, ""},    {16385, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(XlsColName(c.col), QString::fromLatin1(c.name)) << c.col;
        // The variable starts with other text, so a column out of range must overwrite it with an
        // empty name; one left untouched would still read "old".
        QString name = QStringLiteral("old");
        XlsColName(c.col, name);
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.col;
    }
}

// The ending .xls is matched in small letters: "表.XLS" keeps its own and gets .xlsx added. Leading
// dots are dropped, then each slash, backslash, tab or line feed becomes an underscore:
// "../../etc/账套_总账.xls" loses its first "..", keeps the second between underscores and gives
// "_.._etc_账套_总账.xlsx". An empty name becomes 导出.
TEST(ExportFileNameTest, NamesStayInTheFolderAndEndInXlsx) {
    const struct {
        const char* given;
        const char* name;
    } cases[] = {
        {"账套_凭证一览表.xls", "账套_凭证一览表.xlsx"},
        {"账套_凭证一览表.xlsx", "账套_凭证一览表.xlsx"},
        {"表.XLS", "表.XLS.xlsx"},
        {"科目12个月数据表", "科目12个月数据表.xlsx"},
        {"../../etc/账套_总账.xls", "_.._etc_账套_总账.xlsx"},
        {".hidden", "hidden.xlsx"},
        {"a\\b\tc\nd.xls", "a_b_c_d.xlsx"},
        {"/", "_.xlsx"},
        {"", "导出.xlsx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.name)) << c.given;
    }
}

// One session goes through its whole life: created, filled, saved, shown in three desktop
// settings, replaced, freed. The steps build on each other, as the later ones need a.xlsx on disk
// and the shell as the earlier ones left it.
TEST(ExcelSessionTest, CreateQuitAndShow) {
    ScratchDir dir;
    SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
    FakeDesktopShell shell;
    MessageRecorder messages;
    EXPECT_TRUE(ExcelAvailable(true, false));
    ExcelApp app;
    EXPECT_TRUE(app.IsEmpty());
    ASSERT_TRUE(CreateExcelApp(app, true, true));
    EXPECT_FALSE(app.IsEmpty());
    Xlsx::NewWorkbook& book = app.AddWorkbook();
    book.AddSheet(QStringLiteral("表")).SetText(1, 1, QStringLiteral("x"));
    QString error;
    const QString path = dir.Path(QStringLiteral("a.xlsx"));
    ASSERT_TRUE(app.SaveAs(path, &error)) << error.toStdString();

    // XLS_WPS missing: the desktop's default program
    EXPECT_TRUE(app.ShowToOperator(true));
    EXPECT_EQ(shell.opened, QStringList{path});
    // WPS chosen and installed: et
    ASSERT_TRUE(IniWriteString(GetCwIniName(), QStringLiteral("RunParams"),
                               QStringLiteral("XLS_WPS"), QStringLiteral("1")));
    // The setting alone does not choose WPS: its program must be found too. Here it is, so the
    // workbook goes to `started` with the program's full path; further down the same setting with
    // no program installed falls back to the default opener.
    shell.installed << QStringLiteral("et");
    EXPECT_TRUE(app.ShowToOperator(true));
    EXPECT_EQ(shell.started, QStringList{QStringLiteral("/usr/bin/et ") + path});
    // WPS chosen, not installed, no default program: where the file is, and the advice
    shell.installed.clear();
    shell.canOpen = false;
    EXPECT_FALSE(app.ShowToOperator(true));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith(
        QStringLiteral("无法打开“a.xlsx”，请用电子表格程序打开该文件：") + path +
        QStringLiteral("\n\n你的机器里未安装 MicroSoft Excel、或 WPS。\n\r\u3000（或虽有")));
    EXPECT_TRUE(messages.LastText().endsWith(
        QStringLiteral("\n\u3000以上三步要严格按顺序进行、并且不可省略任何一步！")));
    // Fifteen pieces mean fourteen line feeds. The carriage returns inside the advice do not
    // count, as the split looks at '\n' alone.
    EXPECT_EQ(messages.LastText().split(u'\n').size(), 15);

    // a second session on the same variable ends the first
    ASSERT_TRUE(CreateExcelApp(app, true, true));
    // The new session holds no new workbook, so the one added above went with the old session. Its
    // saved file did not, and is opened next.
    EXPECT_EQ(app.NewBook(), nullptr);
    ASSERT_NE(app.OpenWorkbook(path, &error), nullptr);
    EXPECT_EQ(app.OpenedBook()->CellText(0, 1, 1), QStringLiteral("x"));
    FreeExcelObjects(app);
    EXPECT_TRUE(app.IsEmpty());
    QuitExcelApp(app);  // an empty session: nothing happens
    // The program path is process-wide, so it is cleared here; otherwise the next test would start
    // with a path inside this test's scratch folder.
    SetProgramFilePath(QString());
}

// The desktop's opener finds no program for the workbook (xdg-open's "no method available",
// status 3): the operator is told where the file is when it ends; without `showMsg` nothing is
// said.  No opener at all: said at once, with the advice.
TEST(ExcelSessionTest, AWorkbookTheDesktopCannotShowIsNamedWithItsPath) {
    ScratchDir dir;
    SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
    MessageRecorder messages;
    ExcelApp app;
    ASSERT_TRUE(CreateExcelApp(app, true, true));
    app.AddWorkbook().AddSheet(QStringLiteral("表")).SetText(1, 1, QStringLiteral("x"));
    QString error;
    // MakeDir's path ends with a separator, so the file name is added directly. The blank in the
    // folder's name checks that the path reaches the opener as a single argument.
    const QString path =
        dir.MakeDir(QStringLiteral("报表 输出")) + QStringLiteral("资产负债表.xlsx");
    ASSERT_TRUE(app.SaveAs(path, &error)) << error.toStdString();
    const QString told =
        QStringLiteral("无法打开“资产负债表.xlsx”，请用电子表格程序打开该文件：") + path;
    EXPECT_EQ(ShowFailedMsg(path), told);
    {
        // The opener starts and fails afterwards, so ShowToOperator returns true both times; the
        // failure arrives later, through the event loop. The first call asks for no message, the
        // second for one.
        TestSupport::FakeOpener opener(3);
        EXPECT_TRUE(app.ShowToOperator(false));
        EXPECT_TRUE(app.ShowToOperator(true));
        // Both conditions are waited for, as the two openers end in no fixed order: a message
        // alone would not prove that both paths have been logged.
        ASSERT_TRUE(TestSupport::EventsUntil(
            [&] { return messages.Count() > 0 && opener.Opened().count(u'\n') == 2; }));
        EXPECT_EQ(opener.Opened(), QString(path + u'\n' + path + u'\n'));
    }
    // Two failed openings but one message: the call with `showMsg` false stayed silent, even
    // though its failure came in while the other was being waited for.
    EXPECT_EQ(messages.Texts(), QStringList{told});
    {
        // With no opener to start, the failure is known inside the call: it returns false and the
        // message is there without waiting for events. The text is the same as before, followed by
        // the advice.
        TestSupport::FakeOpener none(0, false);
        EXPECT_FALSE(app.ShowToOperator(true));
    }
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.LastText(), told + QStringLiteral("\n\n") + NoExcelMsg());
    {
        TestSupport::FakeOpener opener(0);  // a program shows it: nothing said
        EXPECT_TRUE(app.ShowToOperator(true));
        ASSERT_TRUE(TestSupport::EventsUntil([&] { return !opener.Opened().isEmpty(); }));
        TestSupport::FakeOpener failing(3);  // a later failure is told; the first never
        EXPECT_TRUE(app.ShowToOperator(true));
        // Two messages are already recorded, so the late one is the third. The full list is
        // compared below, which also shows that the successful opening added none.
        ASSERT_TRUE(TestSupport::EventsUntil([&] { return messages.Count() > 2; }));
    }
    EXPECT_EQ(messages.Texts(),
              (QStringList{told, told + QStringLiteral("\n\n") + NoExcelMsg(), told}));
    QuitExcelApp(app);
    SetProgramFilePath(QString());
}

// Each test exports into `out_` and reads the workbook back with XlsxFile, so layout is checked in
// the saved file. The folder question is answered by Choose, and messages go to a MessageRecorder
// each test makes before it exports.
class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        // Set after the reset, so that nothing the reset does can undo it. The exports compare the
        // chosen folder with this global path.
        SysDataDir = dir_.MakeDir(QStringLiteral("data/sysdata"));
        out_ = dir_.MakeDir(QStringLiteral("导出"));
    }
    void TearDown() override { ResetProcessState(); }

    // The chooser notes each caption before it answers, so a test can tell whether a folder was
    // asked for at all. An empty `folder` stands for a cancelled browser. It captures `this` and
    // must not outlive the fixture.
    FolderChooser Choose(const QString& folder) {
        return [this, folder](const QString& caption) {
            captions_ << caption;
            return folder;
        };
    }

    // A grid of `cols` columns with the given widths: a header and `dataRows` rows.
    static GridData Grid(const std::vector<int>& widths, int dataRows) {
        GridData grid;
        grid.colWidths = widths;
        // Row 0 is the header, so the grid has dataRows + 1 rows. Columns count from 0 and data
        // rows from 1: Grid({64, 64}, 2) holds 列0, 列1, then r1c0, r1c1, then r2c0, r2c1.
        for (int r = 0; r <= dataRows; ++r) {
            QStringList row;
            for (size_t c = 0; c < widths.size(); ++c) {
                row << (r == 0 ? QStringLiteral("列%1").arg(c)
                               : QStringLiteral("r%1c%2").arg(r).arg(c));
            }
            grid.rows.push_back(row);
        }
        return grid;
    }

    ScratchDir dir_;
    // Ends with a separator, as MakeDir gives it; the tests add file names to it directly.
    QString out_;
    QStringList captions_;
};

// The limit counts the header: one data row makes two rows and is refused, two make three and
// pass. The count is checked before the folder is asked for.
TEST_F(GridExportTest, TwoRowsAreRefused) {
    MessageRecorder messages;
    EXPECT_FALSE(StringGridToXls(Grid({64, 64}, 1), QStringLiteral("a"), QString(), Choose(out_)));
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("没有数据或数据太少，不予导出（请先查询出数据再导出！")});
    EXPECT_TRUE(captions_.isEmpty());  // no folder asked for
    EXPECT_TRUE(QDir(out_).isEmpty());
    // three rows are exported
    EXPECT_TRUE(StringGridToXls(Grid({64, 64}, 2), QStringLiteral("a"), QString(), Choose(out_)));
    // A single caption after two calls: it belongs to the second, as the refused one never asked.
    EXPECT_EQ(captions_, QStringList{QStringLiteral("请选择数据要导出的文件夹")});
    EXPECT_EQ(
        messages.LastText(),
        QStringLiteral(
            "导出完毕！\n\n按格式导出“凭证帐簿报表”请见【输出：基本】-【导出全套证账表到 Excel】"));
}

// Columns 10 and 5 wide are left out and the others close up, so grid columns 1, 2 and 4 stand
// side by side. A title of blanks counts as none, which puts the header in row 1 instead of row 3.
TEST_F(GridExportTest, LayoutWithoutTitleSkipsNarrowColumns) {
    MessageRecorder messages;
    GridData grid = Grid({10, 64, 80, 5, 64}, 3);
    // Data row 2 goes to sheet row 3 and grid column 1 to column B, so this cell is read back at
    // (3, 2). The leading blanks and the separator must not keep it from being a number.
    grid.rows[2][1] = QStringLiteral("   1,234.50");
    grid.rows[3][2] = QStringLiteral("1001");
    ASSERT_TRUE(
        StringGridToXls(grid, QStringLiteral("总账.xls"), QStringLiteral("  "), Choose(out_)));
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(out_ + QStringLiteral("总账.xlsx"), &error)) << error.toStdString();
    // column A stays empty, grid columns 1, 2, 4 go to B, C, D; header in row 1
    EXPECT_EQ(book.UsedRange(0), (Xlsx::CellRange{1, 2, 4, 4}));
    EXPECT_EQ(book.CellText(0, 1, 2), QStringLiteral("列1"));
    EXPECT_EQ(book.CellText(0, 1, 3), QStringLiteral("列2"));
    EXPECT_EQ(book.CellText(0, 1, 4), QStringLiteral("列4"));
    EXPECT_EQ(book.CellText(0, 2, 2), QStringLiteral("r1c1"));
    EXPECT_EQ(book.CellText(0, 4, 4), QStringLiteral("r3c4"));
    // an amount becomes a number shown as in the grid
    EXPECT_TRUE(book.CellIsNumber(0, 3, 2));
    // CellText gives the bare value, without separator or trailing zero; the two decimals and the
    // separator live in the cell's number format, checked next.
    EXPECT_EQ(book.CellText(0, 3, 2), QStringLiteral("1234.5"));
    EXPECT_EQ(book.CellStyleAt(0, 3, 2).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(book.CellText(0, 4, 3), QStringLiteral("1001"));
}

// The title goes to half the number of shown columns, rounded down and at least 2, moved one
// further for each hidden column before that place. Widths 0 and -1 both hide a column.
TEST_F(GridExportTest, TitleColumnAndHeaderRowWithTitle) {
    MessageRecorder messages;
    const struct {
        std::vector<int> widths;
        int titleCol;
    } cases[] = {
        {{64, 64, 64, 64, 64, 64, 64}, 3},  // 7 shown: 7 halved is 3
        {{64, 64, 64}, 2},                  // 3 shown: 1 raised to 2
        {{64, 0, 64, 64, 64, 64, 64}, 4},   // 6 shown, K = 3, grid column 1 hidden: one further
        {{64, 0, -1, 64, 64, 64, 64, 64, 64}, 5},  // 7 shown, K = 3, grid columns 1 and 2 hidden
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file name of its own; a name used twice would bring up the question
        // about replacing, for which no answer is queued.
        const QString name = QStringLiteral("t%1").arg(++n);
        ASSERT_TRUE(StringGridToXls(Grid(c.widths, 2), name, QStringLiteral("总账"), Choose(out_)));
        Xlsx::XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(out_ + name + QStringLiteral(".xlsx"), &error));
        EXPECT_EQ(book.CellText(0, 1, c.titleCol), QStringLiteral("总账")) << n;
        EXPECT_EQ(book.CellStyleAt(0, 1, c.titleCol).fontSize, 16) << n;
        EXPECT_TRUE(book.CellStyleAt(0, 1, c.titleCol).bold) << n;
        // header in row 3, row 2 empty, data from row 4
        EXPECT_EQ(book.CellText(0, 3, 2), QStringLiteral("列0")) << n;
        EXPECT_EQ(book.CellText(0, 4, 2), QStringLiteral("r1c0")) << n;
        // Ten columns reach past the widest layout here: seven shown columns from B end at H, the
        // eighth.
        for (int col = 1; col <= 10; ++col) {
            EXPECT_EQ(book.CellText(0, 2, col), QString()) << n;
        }
    }
}

// The folder is refused for what it is, not for how its path is written: with and without the last
// separator, through "..", and through a symbolic link. Comparing the paths as text would let the
// last two through.
TEST_F(GridExportTest, SystemFolderIsRefusedInAnySpelling) {
    MessageRecorder messages;
    const QString sys = SysDataDir;
    QFile::link(sys.chopped(1), dir_.Path(QStringLiteral("link")));
    const QString spellings[] = {sys, sys.chopped(1),
                                 dir_.Path(QStringLiteral("data/../data/sysdata")),
                                 dir_.Path(QStringLiteral("link"))};
    for (const QString& folder : spellings) {
        // Cleared for each spelling, so that the list compared below holds this folder's message
        // alone.
        messages.Clear();
        EXPECT_FALSE(
            StringGridToXls(Grid({64, 64}, 2), QStringLiteral("a"), QString(), Choose(folder)));
        EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("请不要将数据导到系统所在文件夹！")})
            << folder.toStdString();
    }
    EXPECT_TRUE(QDir(sys).isEmpty());
    // cancelling the folder browser ends without a word
    messages.Clear();
    EXPECT_FALSE(
        StringGridToXls(Grid({64, 64}, 2), QStringLiteral("a"), QString(), Choose(QString())));
    EXPECT_EQ(messages.Count(), 0);
}

// The first export has six data rows and the later ones two, so any row left over from the old
// workbook would show as a larger used range.
TEST_F(GridExportTest, ReplacingAnExportAsksAndLeavesNoOldRows) {
    MessageRecorder messages;
    const QString path = out_ + QStringLiteral("账套_余额表.xlsx");
    ASSERT_TRUE(StringGridToXls(Grid({64, 64}, 6), QStringLiteral("账套_余额表.xls"), QString(),
                                Choose(out_)));
    // refused: the old workbook stays as it was
    const QByteArray first = TestSupport::ReadFile(path);
    messages.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(StringGridToXls(Grid({64, 64}, 2), QStringLiteral("账套_余额表.xls"), QString(),
                                 Choose(out_)));
    EXPECT_EQ(messages.LastText(), QStringLiteral("文件“%1”已存在，要替换它吗？").arg(path));
    EXPECT_EQ(TestSupport::ReadFile(path), first);
    // accepted: a fresh workbook, nothing of the longer first export remains
    messages.QueueAnswer(MsgAnswer::Yes);
    ASSERT_TRUE(StringGridToXls(Grid({64, 64}, 2), QStringLiteral("账套_余额表.xls"), QString(),
                                Choose(out_)));
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error));
    // Header and two data rows in columns B and C; the first export reached row 7.
    EXPECT_EQ(book.UsedRange(0), (Xlsx::CellRange{1, 2, 3, 3}));
    // Hidden files are counted too, so a temporary file left beside the workbook would fail here.
    EXPECT_EQ(QDir(out_).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The leading dots go and both slashes become underscores, so the name cannot lead out of the
// chosen folder or into a subfolder 甲.
TEST_F(GridExportTest, FileNameFromASetNameStaysInTheFolder) {
    MessageRecorder messages;
    ASSERT_TRUE(StringGridToXls(Grid({64, 64}, 2), QStringLiteral("../甲/公司_总账.xls"), QString(),
                                Choose(out_)));
    EXPECT_EQ(QDir(out_).entryList(QDir::Files), QStringList{QStringLiteral("_甲_公司_总账.xlsx")});
}

// The chosen folder does not exist, so the writing fails. One message in all: the failure takes
// the place of the completion message, and its reason follows the blank line.
TEST_F(GridExportTest, FailureIsReportedNotCompleted) {
    MessageRecorder messages;
    EXPECT_FALSE(StringGridToXls(Grid({64, 64}, 2), QStringLiteral("a"), QString(),
                                 Choose(dir_.Path(QStringLiteral("missing")))));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith(QStringLiteral("导出失败！\n\n")));
}

// The operator must not face a message under a busy cursor. With a replacement the log reads on@1,
// off@1: the question (message 1) comes before busy starts, and the completion message (2) after
// it ends. Where nothing is written, busy is never switched on.
TEST_F(GridExportTest, BusySpansOnlyTheWritingNeverAMessage) {
    // each busy change is logged with the number of messages shown before it
    const QString sys = SysDataDir;
    const QString missing = dir_.Path(QStringLiteral("missing"));
    // An empty file is enough to bring up the question about replacing. The accepted case writes
    // over it, so it is still there when the other kind of grid runs.
    QFile existing(out_ + QStringLiteral("旧.xlsx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct {
        const char* label;
        QString folder;
        QString fileName;
        std::vector<MsgAnswer> answers;
        QStringList log;  // busy changes as "on@N" / "off@N"
        int messages;
    } cases[] = {
        {"system folder", sys, QStringLiteral("a"), {}, {}, 1},
        {"cancelled", QString(), QStringLiteral("a"), {}, {}, 0},
        {"replace refused", out_, QStringLiteral("旧"), {MsgAnswer::No}, {}, 1},
        {"replace accepted",
         out_,
         QStringLiteral("旧"),
         {MsgAnswer::Yes},
         {QStringLiteral("on@1"), QStringLiteral("off@1")},
         2},
        {"written",
         out_,
         QStringLiteral("新"),
         {},
         {QStringLiteral("on@0"), QStringLiteral("off@0")},
         1},
        {"failed",
         missing,
         QStringLiteral("a"),
         {},
         {QStringLiteral("on@0"), QStringLiteral("off@0")},
         1},
    };
    for (const auto& c : cases) {
        for (const bool dataGrid : {false, true}) {
            QFile::remove(out_ + QStringLiteral("新.xlsx"));  // written by the other grid
            // A new recorder for every run, so that the counts in the log start from 0; it hides
            // the one outside the loop.
            MessageRecorder messages;
            for (const MsgAnswer a : c.answers) {
                messages.QueueAnswer(a);
            }
            QStringList log;
            const ExportBusy busy = [&](bool on) {
                log << QStringLiteral("%1@%2").arg(on ? "on" : "off").arg(messages.Count());
            };
            if (dataGrid) {
                DbGridData grid;
                grid.columns = {{QStringLiteral("日期")}};
                // One record is enough for a data grid, as its header is not among the records;
                // the string grid below needs two data rows to get past its limit.
                grid.records = {{QStringLiteral("2024-01-05")}};
                DbGridToXls(grid, c.fileName, Choose(c.folder), busy);
            } else {
                StringGridToXls(Grid({64, 64}, 2), c.fileName, QString(), Choose(c.folder), busy);
            }
            EXPECT_EQ(log, c.log) << c.label << dataGrid;
            EXPECT_EQ(messages.Count(), c.messages) << c.label << dataGrid;
        }
    }
}

// A column's width is its widest text, in GBK bytes, times 1.1 plus 2, at most 60: "1,000.00" has
// 8, so 10.8; 收到投资款 has 10, so 13; a hundred characters would give 222 and are cut to 60. The
// header counts too: 数量 (4) is wider than "2.5". The decimals and the separator in any cell set
// the format of all the column's numbers.
TEST_F(GridExportTest, EachColumnHasOneNumberFormatAndAWidthFittingItsWidestText) {
    MessageRecorder messages;
    const QString longText(100, u'摘');
    const struct {
        const char* label;
        QStringList cells;   // header, then the data rows
        const char* format;  // of every number of the column
        double width;        // -1: the default; the file keeps it to the pixel, a little wider
    } columns[] = {
        {"amounts with and without separators",
         {"金额", "0.50", "1,000.00", "1500.25"},
         "#,##0.00",
         8 * 1.1 + 2},
        {"negative amount", {"余额", "-9,876,543.21", "5"}, "#,##0.00", 13 * 1.1 + 2},
        {"decimals of the longest", {"数量", "3", "2.5", "12"}, "0.0", 4 * 1.1 + 2},
        {"whole numbers", {"号", "1", "320000000000000", "7"}, "0", 15 * 1.1 + 2},
        {"text by its GBK width", {"摘要", "收到投资款", "x"}, "", 10 * 1.1 + 2},
        {"text beyond the cap", {"说明", longText.left(1), longText}, "", 60},
        {"nothing shown", {"", "", "", ""}, "", -1},
    };
    GridData grid;
    grid.colWidths.assign(std::size(columns), 64);
    for (int r = 0; r < 4; ++r) {
        QStringList row;
        for (const auto& c : columns) {
            row << c.cells.value(r);
        }
        grid.rows.push_back(row);
    }
    DbGridData data;
    for (const auto& c : columns) {
        data.columns.push_back({c.cells.value(0)});
    }
    // The same cells go through both exports: the string grid keeps its header as row 0, while a
    // data grid has it in its columns, so the records start from row 1.
    data.records.assign(grid.rows.begin() + 1, grid.rows.end());
    ASSERT_TRUE(StringGridToXls(grid, QStringLiteral("串.xls"), QString(), Choose(out_)));
    ASSERT_TRUE(DbGridToXls(data, QStringLiteral("数据.xls"), Choose(out_)));
    for (const bool dataGrid : {false, true}) {
        Xlsx::XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(
            out_ + (dataGrid ? QStringLiteral("数据.xlsx") : QStringLiteral("串.xlsx")), &error));
        const int firstCol = dataGrid ? 1 : 2;  // a string grid's export leaves column A empty
        for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
            const auto& c = columns[i];
            const int col = firstCol + i;
            EXPECT_GE(book.ColumnWidth(0, col), c.width) << c.label << dataGrid;
            // One unit of room above the computed width, for the rounding to whole pixels in the
            // file.
            EXPECT_LE(book.ColumnWidth(0, col), c.width + 1) << c.label << dataGrid;
            for (int r = 1; r <= 3; ++r) {
                // Data row r is in sheet row r + 1, below the header. Cells kept as text carry no
                // number format to check and are passed over.
                if (book.CellIsNumber(0, r + 1, col)) {
                    EXPECT_EQ(book.CellStyleAt(0, r + 1, col).numberFormat,
                              QString::fromLatin1(c.format))
                        << c.label << dataGrid << ' ' << r;
                }
            }
        }
        // Data row 2 of the amounts, "1,000.00", is in sheet row 3; its value reads back as 1000,
        // without separator or decimals.
        EXPECT_EQ(book.CellText(0, 3, firstCol), QStringLiteral("1000"));
    }
}

// Unlike the string grid's export, a hidden column keeps its place: 凭证号 becomes column B with
// width 0 and no text, and 摘要 stays in C. A shown column without a field, 备注, has its header but
// empty cells.
TEST_F(GridExportTest, DataGridKeepsColumnPlacesAndHidesHiddenOnes) {
    MessageRecorder messages;
    DbGridData grid;
    grid.columns = {{QStringLiteral("日期")},
                    {QStringLiteral("凭证号"), false},
                    {QStringLiteral("摘要")},
                    {QStringLiteral("备注"), true, false}};
    grid.records = {{QStringLiteral("2024-01-05"), QStringLiteral("1"), QStringLiteral("提现"),
                     QStringLiteral("x")},
                    {QStringLiteral("2024-01-06"), QStringLiteral("2"), QStringLiteral("付款"),
                     QStringLiteral("y")}};
    ASSERT_TRUE(DbGridToXls(grid, QStringLiteral("账套_凭证一览表.xls"), Choose(out_)));
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(out_ + QStringLiteral("账套_凭证一览表.xlsx"), &error));
    EXPECT_EQ(book.CellText(0, 1, 1), QStringLiteral("日期"));
    EXPECT_EQ(book.CellText(0, 1, 2), QString());
    EXPECT_EQ(book.ColumnWidth(0, 2), 0);
    EXPECT_EQ(book.CellText(0, 1, 3), QStringLiteral("摘要"));
    EXPECT_EQ(book.CellText(0, 1, 4), QStringLiteral("备注"));
    EXPECT_EQ(book.CellText(0, 2, 1), QStringLiteral("2024-01-05"));
    EXPECT_EQ(book.CellText(0, 3, 3), QStringLiteral("付款"));
    EXPECT_EQ(book.CellText(0, 2, 2), QString());
    EXPECT_EQ(book.CellText(0, 2, 4), QString());  // no field
    EXPECT_EQ(messages.LastText(), kExportDoneMsg);

    // a closed or empty dataset: nothing at all
    messages.Clear();
    // The export above recorded its folder question, so the list is emptied to show that the next
    // two calls ask nothing.
    captions_.clear();
    DbGridData empty;
    empty.columns = grid.columns;
    EXPECT_FALSE(DbGridToXls(empty, QStringLiteral("b"), Choose(out_)));
    // The records are still there: a closed dataset is refused for being closed, not for lack of
    // rows.
    grid.open = false;
    EXPECT_FALSE(DbGridToXls(grid, QStringLiteral("b"), Choose(out_)));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(captions_.isEmpty());
}

}  // namespace
