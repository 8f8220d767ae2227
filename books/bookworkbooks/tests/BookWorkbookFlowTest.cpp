// The preview and export of the three book workbooks: the checks and messages in order, the
// folder and its system-folder refusal, replacing a file only with a complete one, the preview
// handed to the desktop's program, and the loading notice hidden on every way out.

#include "books/bookworkbooks/BookWorkbookFlow.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "books/bookworkbooks/JdWorkbook.h"
#include "books/bookworkbooks/JdyWorkbook.h"
#include "books/bookworkbooks/Mx3Workbook.h"
#include "books/bookworkbooks/tests/BookWorkbookFixtures.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/DesktopShell.h"
#include "core/print/PrinterLayer.h"
#include "core/workbook/MyToXls.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

using namespace BookWorkbookTest;
using BookWorkbook::Mode;
using TestSupport::ScratchDir;

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class BookWorkbookFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_.MakeDir(QStringLiteral("data/sysdata"));
        out_ = dir_.MakeDir(QStringLiteral("导出"));
        site_.chooseFolder = [this](const QString& caption, const QString& start) {
            asked_ << caption + u'|' + start;
            return answer_;
        };
        site_.showLoading = [this](bool on) { loading_ << on; };
        site_.previews = &previews_;
        site_.lastFolder = &lastFolder_;
        answer_ = out_;
    }
    void TearDown() override {
        SetProgramFilePath(QString());
        ResetProcessState();
    }

    static JdyWorkbookRequest Balance(int rows) {
        QList<QStringList> list;
        for (int i = 1; i <= rows; ++i) {
            list << JdyRow(i, QStringLiteral("100%1").arg(i), "现金", "", "借",
                           {"1", "2", "3", "4", "5", "6"});
        }
        return JdyRequest(3, list);
    }
    // The notice was shown at most once and is hidden at the end.
    void ExpectNoticeHidden(const char* label) {
        EXPECT_FALSE(loading_.isEmpty()) << label;
        if (!loading_.isEmpty()) {
            EXPECT_FALSE(loading_.last()) << label;
        }
        EXPECT_LE(loading_.count(true), 1) << label;
        loading_.clear();
    }

    ScratchDir dir_;
    QString out_;
    QString answer_;
    QStringList asked_;
    QList<bool> loading_;
    QString lastFolder_;
    BookWorkbook::PreviewFolder previews_;
    BookWorkbook::Site site_;
    FakePrinterLayer printers_;
    FakeDesktopShell shell_;
};

TEST_F(BookWorkbookFlowTest, OneDataRowIsRefusedTwoAreExported) {
    MessageRecorder messages;
    for (const Mode mode : {Mode::Preview, Mode::Export}) {
        EXPECT_TRUE(JdyWorkbook::ExportJdy(Balance(1), mode, site_).isEmpty());
    }
    JdWorkbookRequest summary = JdRequest(JdSummary::Level::Leaf, false, {QStringList{"1"}});
    EXPECT_TRUE(JdWorkbook::ExportJd(summary, site_).isEmpty());
    summary = JdRequest(JdSummary::Level::Leaf, false, {QStringList{"1"}, QStringList{"2"}});
    summary.setChosen = false;
    EXPECT_TRUE(JdWorkbook::ExportJd(summary, site_).isEmpty());
    EXPECT_EQ(messages.Texts(), QStringList(4, BookWorkbook::kTooLittleMsg));
    EXPECT_TRUE(asked_.isEmpty());
    EXPECT_TRUE(shell_.opened.isEmpty());
    EXPECT_TRUE(FilesIn(out_).isEmpty());

    messages.Clear();
    const QString path = JdyWorkbook::ExportJdy(Balance(2), Mode::Export, site_);
    EXPECT_EQ(path, out_ + QStringLiteral("华东公司_借贷余一览表.xlsx"));
    EXPECT_EQ(asked_, QStringList{QStringLiteral("请选择数据要导出的文件夹|")});
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("导出完毕！")});
    EXPECT_EQ(FilesIn(out_), QStringList{QStringLiteral("华东公司_借贷余一览表.xlsx")});
    ExpectNoticeHidden("exported");
}

TEST_F(BookWorkbookFlowTest, MultiColumnLedgerChecksInOrder) {
    MessageRecorder messages;
    const std::vector<QStringList> two = {QStringList{"1"}, QStringList{"2"}};
    Mx3WorkbookRequest request = Mx3Request(1, two);
    request.ztName.clear();
    request.kmEntry.clear();
    EXPECT_TRUE(Mx3Workbook::ExportMx3(request, Mode::Export, site_).isEmpty());
    request.ztName = QStringLiteral("华东公司");
    EXPECT_TRUE(Mx3Workbook::ExportMx3(request, Mode::Export, site_).isEmpty());
    request = Mx3Request(1, {QStringList{"1"}});
    EXPECT_TRUE(Mx3Workbook::ExportMx3(request, Mode::Preview, site_).isEmpty());
    request.rows.reset();
    EXPECT_TRUE(Mx3Workbook::ExportMx3(request, Mode::Export, site_).isEmpty());
    const QString order = QStringLiteral(
        "没有内容！注意操作顺序：\n\n1)输入年、起止月份后；\n2)还须再点击选择[不是勾选]一个科目");
    EXPECT_EQ(messages.Texts(),
              (QStringList{QStringLiteral("请先选择一个账套！"),
                           QStringLiteral("请点击选择[不是勾选]一个科目！"), order, order}));
    EXPECT_TRUE(asked_.isEmpty());
    messages.Clear();
    const QString path = Mx3Workbook::ExportMx3(Mx3Request(1, two), Mode::Export, site_);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("华东公司_多栏明细账_1002银行存款.xlsx"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("导出完毕！")});
}

TEST_F(BookWorkbookFlowTest, TheSystemFolderIsRefusedInAnySpelling) {
    MessageRecorder messages;
    const QString system = SysDataDir;
    dir_.MakeDir(QStringLiteral("data/other"));
    const QStringList spellings = {system, system.chopped(1),
                                   dir_.Path(QStringLiteral("data/./other/../sysdata")),
                                   dir_.Path(QStringLiteral("data//sysdata/"))};
    for (const QString& spelling : spellings) {
        answer_ = spelling;
        EXPECT_TRUE(JdyWorkbook::ExportJdy(Balance(2), Mode::Export, site_).isEmpty());
        ExpectNoticeHidden("system folder");
    }
    EXPECT_EQ(messages.Texts(),
              QStringList(spellings.size(), QStringLiteral("请不要将数据导到系统所在文件夹！")));
    EXPECT_TRUE(FilesIn(system).isEmpty());
    // a folder beside it is fine, and keeps its case
    const QString beside = dir_.MakeDir(QStringLiteral("data/Exports"));
    answer_ = beside;
    EXPECT_EQ(JdyWorkbook::ExportJdy(Balance(2), Mode::Export, site_),
              beside + QStringLiteral("华东公司_借贷余一览表.xlsx"));
    // a cancelled dialog ends it silently
    messages.Clear();
    answer_.clear();
    EXPECT_TRUE(JdyWorkbook::ExportJdy(Balance(2), Mode::Export, site_).isEmpty());
    EXPECT_EQ(messages.Count(), 0);
    ExpectNoticeHidden("cancelled");
}

TEST_F(BookWorkbookFlowTest, AnExistingFileIsReplacedWithoutAsking) {
    MessageRecorder messages;  // a question would fail the test
    const QString target = out_ + QStringLiteral("华东公司_借贷余一览表.xlsx");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();
    EXPECT_EQ(JdyWorkbook::ExportJdy(Balance(3), Mode::Export, site_), target);
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(target, &error)) << error.toStdString();
    EXPECT_EQ(book.CellText(0, 8, 4), QStringLiteral("1003"));
    EXPECT_EQ(FilesIn(out_), QStringList{QFileInfo(target).fileName()});
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("导出完毕！")});
}

TEST_F(BookWorkbookFlowTest, AFailedWriteKeepsThePreviousFile) {
    MessageRecorder messages;
    const QString target = out_ + QStringLiteral("华东公司_科目汇总表.xlsx");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous export");
    old.close();
    JdWorkbookRequest request =
        JdRequest(JdSummary::Level::Leaf, false, {QStringList{"1"}, QStringList{"2"}});
    request.showLoading = [this](bool on) { loading_ << on; };
    {
        TestSupport::ReadOnlyFolder readOnly(out_);
        EXPECT_TRUE(JdWorkbook::ExportJd(request, site_).isEmpty());
    }
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith(QStringLiteral("导出失败！\n\n")));
    EXPECT_GT(messages.LastText().size(), 8);  // with the reason
    EXPECT_EQ(TestSupport::ReadFile(target), QByteArray("the previous export"));
    EXPECT_EQ(FilesIn(out_), QStringList{QFileInfo(target).fileName()});  // no temporary file
    ExpectNoticeHidden("failed");
}

TEST_F(BookWorkbookFlowTest, TheSummaryOffersTheLastFolderOfTheRun) {
    MessageRecorder messages;
    const JdWorkbookRequest request =
        JdRequest(JdSummary::Level::Leaf, false, {QStringList{"1"}, QStringList{"2"}});
    ASSERT_FALSE(JdWorkbook::ExportJd(request, site_).isEmpty());
    ASSERT_FALSE(JdWorkbook::ExportJd(request, site_).isEmpty());
    EXPECT_EQ(asked_, (QStringList{QStringLiteral("请选择数据要导出的文件夹|"),
                                   QStringLiteral("请选择数据要导出的文件夹|") + out_}));
    // the balance table keeps its folder but preselects none
    asked_.clear();
    ASSERT_FALSE(JdyWorkbook::ExportJdy(Balance(2), Mode::Export, site_).isEmpty());
    EXPECT_EQ(asked_, QStringList{QStringLiteral("请选择数据要导出的文件夹|")});
}

TEST_F(BookWorkbookFlowTest, AFileNameIsMadeSafe) {
    MessageRecorder messages;
    JdyWorkbookRequest request = Balance(2);
    request.ztName = QStringLiteral("../华东/公司\x01");
    const QString path = JdyWorkbook::ExportJdy(request, Mode::Export, site_);
    EXPECT_EQ(path, out_ + QStringLiteral("_华东_公司__借贷余一览表.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(BookWorkbookFlowTest, PreviewOpensTheWorkbookWithTheDesktopsProgram) {
    MessageRecorder messages;
    Mx3WorkbookRequest request = Mx3Request(1, {QStringList{"1"}, QStringList{"2"}});
    request.showLoading = [this](bool on) { loading_ << on; };
    const QString path = Mx3Workbook::ExportMx3(request, Mode::Preview, site_);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(asked_.isEmpty());  // no folder for a preview
    EXPECT_EQ(shell_.opened, QStringList{path});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("华东公司_多栏明细账_1002银行存款.xlsx"));
    EXPECT_TRUE(path.startsWith(previews_.Path() + u'/'));
    EXPECT_EQ(messages.Count(), 0);
    ExpectNoticeHidden("preview");
    // a second preview of the same ledger never writes over the first one shown
    const QString again = Mx3Workbook::ExportMx3(request, Mode::Preview, site_);
    EXPECT_NE(again, path);
    EXPECT_EQ(QFileInfo(again).fileName(), QFileInfo(path).fileName());
    EXPECT_TRUE(QFileInfo::exists(path));
    ExpectNoticeHidden("preview");

    // WPS chosen and installed: et shows it
    ASSERT_TRUE(IniWriteString(GetCwIniName(), QStringLiteral("RunParams"),
                               QStringLiteral("XLS_WPS"), QStringLiteral("1")));
    shell_.installed << QStringLiteral("et");
    const QString wps = JdyWorkbook::ExportJdy(Balance(2), Mode::Preview, site_);
    EXPECT_EQ(shell_.started, QStringList{QStringLiteral("/usr/bin/et ") + wps});

    // no program can show it: where the workbook is, and the advice
    shell_.installed.clear();
    shell_.canOpen = false;
    const QString unshown = JdyWorkbook::ExportJdy(Balance(2), Mode::Preview, site_);
    EXPECT_FALSE(unshown.isEmpty());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), ShowFailedMsg(unshown) + QStringLiteral("\n\n") + NoExcelMsg());

    // the opener starts and then reports that it found no program: said when it ends
    shell_.canOpen = true;
    shell_.failsLater = true;
    const QString later = JdyWorkbook::ExportJdy(Balance(2), Mode::Preview, site_);
    EXPECT_FALSE(later.isEmpty());
    ASSERT_TRUE(TestSupport::EventsUntil([&] { return messages.Count() == 2; }));
    EXPECT_EQ(messages.LastText(), ShowFailedMsg(later));
}

TEST_F(BookWorkbookFlowTest, PreviewNeedsAPrinter) {
    MessageRecorder messages;
    printers_.printers.clear();
    JdWorkbookRequest request =
        JdRequest(JdSummary::Level::Leaf, false, {QStringList{"1"}, QStringList{"2"}});
    request.mode = JdWorkbookMode::Preview;
    request.showLoading = [this](bool on) { loading_ << on; };
    EXPECT_TRUE(JdWorkbook::ExportJd(request, site_).isEmpty());
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("需要安装打印机才能预览及打印！")});
    EXPECT_TRUE(shell_.opened.isEmpty());
    EXPECT_TRUE(previews_.Path().isEmpty());  // nothing written
    ExpectNoticeHidden("no printer");
}

TEST_F(BookWorkbookFlowTest, PreviewFilesGoWithTheirFolder) {
    QString folder;
    QString file;
    {
        BookWorkbook::PreviewFolder previews;
        QString error;
        file = previews.NewPath(QStringLiteral("a.xlsx"), &error);
        ASSERT_FALSE(file.isEmpty()) << error.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        folder = previews.Path();
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
