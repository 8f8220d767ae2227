// The dialog 从 Excel 文件导入初始余额 driven by its components and the keyboard: its texts and
// the request it shows (no year or month to choose), 确定 without a file, a stopped import
// (确定 enabled again, nothing handed back) and one that ran to its end (the closing message,
// the bars full, the result the opening-balance window reads), the sample of 查看导入格式 by the
// set's start month, and the windows registered for the imports and samples.

#include "exchange/tableimport/MyJcYE_FrmXLS.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "accountsets/chart/ChartRequests.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/tableimport/XlsImportSample.h"
#include "exchange/tableimport/YeXlsImport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/VoucherEntryRequests.h"

namespace {

QString WriteBook(const QString& path, const QStringList& header,
                  const std::vector<QStringList>& rows) {
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    for (qsizetype c = 0; c < header.size(); ++c) {
        sheet.SetText(1, static_cast<int>(c) + 1, header[c]);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            sheet.SetValue(static_cast<int>(r) + 2, static_cast<int>(c) + 1, rows[r][c]);
        }
    }
    QString error;
    if (!book.Save(path, &error)) {
        qFatal("%s", qPrintable(error));
    }
    return path;
}

const QStringList kExchangeClasses{
    QStringLiteral("TfrmExpFormat2"),    QStringLiteral("TfrmPzSr_FrmXLS"),
    QStringLiteral("TfrmJcYE_FrmXLS"),   QStringLiteral("TfrmPzXlsSample"),
    QStringLiteral("TfrmYeXlsSample"),   QStringLiteral("TfrmFzkmXlsSample"),
    QStringLiteral("TfrmGdzcXlsSample"), QStringLiteral("TfrmImportFzkmXls"),
    QStringLiteral("TfrmImportGdzcXls"), QStringLiteral("TfrmQtExp2")};

}  // namespace

class MyJcYE_FrmXLSTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        ReportDir = dir_->MakeDir(QStringLiteral("报表"));
        db_ = dir_->Path(QStringLiteral("cw1.mdb"));
        QString error;
        QVERIFY2(TestSupport::MakeFixtureAccountSet(db_, &error), qPrintable(error));
        messages_ = std::make_unique<MessageRecorder>();
        request_.dbFile = db_;
        request_.kjgs = QStringLiteral("4333 ");
        request_.ztName = QStringLiteral("测试账套 ");
        request_.beginYear = 2025;
        request_.beginMonth = 1;
        request_.jzYear = 2025;
        request_.jzMonth = 6;
    }
    void cleanup() {
        messages_.reset();
        DbDetail::DropIdle();
        dir_.reset();
        ResetProcessState();
    }

    void componentsTextsAndTheRequestShown() {
        TfrmJcYE_FrmXLS w(request_);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        QCOMPARE(w.windowTitle(), QStringLiteral("从 Excel 文件导入初始余额"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("从 Excel 文件导入初始余额"));
        QVERIFY(w.lblTitle->font().bold());
        QCOMPARE(w.Label1->text(), QStringLiteral("●导入到："));
        QCOMPARE(w.lblToZtMC->text(), QStringLiteral("测试账套"));
        QCOMPARE(w.lblYM->text(), QStringLiteral("[启用年月:2025.1 记账年月:2025.6]"));
        QCOMPARE(w.Label7->text(), QStringLiteral("●请选择一个要导入的 Excel 文件："));
        QCOMPARE(w.btnExcel->text(), QStringLiteral("..."));
        QVERIFY(w.lblXlsFile->text().isEmpty());
        QCOMPARE(w.Label3->text(), QStringLiteral("说明："));
        QVERIFY(w.findChildren<QLineEdit*>().isEmpty());  // no year or month to choose
        const QStringList memo = w.Memo1->toPlainText().split(u'\n');
        QCOMPARE(memo.size(), 30);
        QCOMPARE(memo.first(), QStringLiteral("●对于要导入的 Excel文件的格式要求："));
        QCOMPARE(memo.at(3), QString());
        QCOMPARE(memo.last(), QStringLiteral("　而不会导入相同的数据，避免误操作。"));
        for (const QString& line : memo) {
            QVERIFY2(w.Memo1->fontMetrics().horizontalAdvance(line) < w.Memo1->viewport()->width(),
                     qPrintable(line));
        }
        QCOMPARE(w.btnYES->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnNO->text(), QStringLiteral("退出"));
        QCOMPARE(w.btnFrmGS->text(), QStringLiteral("查看导入格式"));
        QCOMPARE(w.prgBar1->maximum(), 20);
        QCOMPARE(w.Context().kjdmLen, (std::array<int, 8>{4, 7, 10, 13, 0, 0, 0, 0}));
        QCOMPARE(w.Context().beginYear, 2025);
        QCOMPARE(w.Context().beginMonth, 1);
        for (QLabel* label : w.findChildren<QLabel*>()) {
            if (!label->wordWrap()) {
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->objectName()));
            }
        }
        TestSupport::SaveScreenshot(&w, QStringLiteral("jcye_frmxls"));
    }

    void theKeyboard() {
        TfrmJcYE_FrmXLS w(request_);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.btnExcel),
                                  TestSupport::kHangMs);
        QTest::keyClick(w.btnExcel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Memo1));
        QTest::keyClick(w.Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnYES));
        QTest::keyClick(w.btnYES, Qt::Key_Return);  // Enter presses it: no file yet
        QCOMPARE(messages_->LastText(), QStringLiteral("请选择一个 Excel 文件，以便导入。"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnNO));
        QTest::keyClick(w.btnNO, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnFrmGS));
        QTest::keyClick(w.btnFrmGS, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnNO));
        QTest::keyClick(w.btnNO, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.TakeResult().imported);
    }

    void aStoppedImportThenOneThatRanToItsEnd() {
        TfrmJcYE_FrmXLS w(request_);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.lblXlsFile->setText(WriteBook(dir_->Path(QStringLiteral("bad.xlsx")), YeXlsColumnNames(),
                                        {{"1002", "", "100", ""}}));
        w.btnYESClick();
        QVERIFY2(messages_->LastText().startsWith(QStringLiteral("会计科目代码[1002]不存在！")),
                 qPrintable(messages_->LastText()));
        QVERIFY(w.btnYES->isEnabled());
        QVERIFY(!w.TakeResult().imported);

        w.lblXlsFile->setText(WriteBook(dir_->Path(QStringLiteral("good.xlsx")), YeXlsColumnNames(),
                                        {{"1001", "", "100", ""}, {"1122", "新客户", "50", ""}}));
        w.btnYESClick();
        QVERIFY2(messages_->LastText().startsWith(QStringLiteral("导入完毕！共导入【2】条记录。")),
                 qPrintable(messages_->LastText()));
        QVERIFY(!w.btnYES->isEnabled());
        QCOMPARE(w.prgBar1->value(), 20);
        QCOMPARE(w.prgBar2->value(), w.prgBar2->maximum());
        TestSupport::SaveScreenshot(&w, QStringLiteral("jcye_frmxls_done"));
        QVERIFY(w.TakeResult().imported);
        QCOMPARE(GetSqlRecordCount(db_, QStringLiteral("SELECT ID FROM yeGL WHERE year = 2025")),
                 2);
    }

    // 查看导入格式: the sample of a January set, of a set starting later, shown to the operator.
    void theSampleFollowsTheStartMonth() {
        FakeDesktopShell shell;
        for (int month : {1, 4}) {
            JcYeFrmXlsRequest request = request_;
            request.beginMonth = month;
            TfrmJcYE_FrmXLS w(request);
            w.show();
            QTest::keyClick(w.btnFrmGS, Qt::Key_Space);
            const QString file = ReportDir + XlsImportSampleFileName(month == 1 ? 21 : 22);
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QCOMPARE(shell.opened.last(), file);
        }
        QCOMPARE(messages_->Count(), 0);
        // a sample that cannot be written says so
        QFile::setPermissions(ReportDir + XlsImportSampleFileName(21), QFile::ReadOwner);
        TfrmJcYE_FrmXLS w(request_);
        w.show();
        w.btnFrmGSClick();
        QVERIFY2(messages_->LastText().startsWith(kSampleFailedText + QStringLiteral("\r\r")),
                 qPrintable(messages_->LastText()));
        QCOMPARE(shell.opened.size(), 2);
    }

    // The registry: the dialog for the opening-balance window, the samples and item imports
    // without windows of their own.
    void theRegisteredWindows() {
        RegisterExchangeCommands();
        FakeDesktopShell shell;
        QString shownSet;
        UiTest::WhenModal<TfrmJcYE_FrmXLS>([&shownSet](TfrmJcYE_FrmXLS* modal) {
            shownSet = modal->lblToZtMC->text();
            modal->btnNO->click();
        });
        const std::optional<JcYeFrmXlsResult> none = RunCommandWindowFor<JcYeFrmXlsResult>(
            BalanceWindows::kImportYeXls, request_, QStringLiteral("从 Excel 导入初始余额"));
        QCOMPARE(shownSet, QStringLiteral("测试账套"));
        QVERIFY(none.has_value());
        QVERIFY(!none->imported);
        const struct {
            QString windowClass;
            std::any request;
            int kind;
        } samples[] = {
            {kPzXlsSampleClass, PzXlsSampleRequest{31}, 31},
            {BalanceWindows::kYeXlsSample, YeXlsSampleRequest{22}, 22},
            {ChartWindows::kFzkmXlsSample, std::any{}, 11},
            {ChartWindows::kGdzcXlsSample, std::any{}, 12},
        };
        for (const auto& s : samples) {
            bool opened = true;
            RunCommandWindow(s.windowClass, s.request, QStringLiteral("格式"), &opened);
            QVERIFY(!opened);  // nothing shown but the workbook
            QCOMPARE(shell.opened.last(), ReportDir + XlsImportSampleFileName(s.kind));
        }
        const QString items =
            WriteBook(dir_->Path(QStringLiteral("items.xlsx")),
                      {QStringLiteral("类别"), QStringLiteral("名称")}, {{"部门", "采购部"}});
        RunCommandWindow(ChartWindows::kImportFzkmXls,
                         FzkmXlsImportRequest{db_, QStringLiteral("测试账套"), items},
                         QStringLiteral("导入"));
        QCOMPARE(messages_->LastText(),
                 QStringLiteral("导入完毕！可以点击界面上的各个类别查看数据。"));
        QCOMPARE(
            GetSqlRecordCount(db_, QStringLiteral("SELECT ID FROM fzkmGL WHERE bh = 6 AND mc = "
                                                  "'采购部'")),
            1);
        RunCommandWindow(ChartWindows::kImportGdzcXls,
                         FzkmXlsImportRequest{db_, QStringLiteral("测试账套"), items},
                         QStringLiteral("导入"));
        QCOMPARE(messages_->LastText(),
                 QStringLiteral("【类别】的内容只能是：固定资产\r\r问题出现在：第 2 行"));
        for (const QString& name : kExchangeClasses) {
            UnregisterCommandWindow(name);
        }
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<MessageRecorder> messages_;
    QString db_;
    JcYeFrmXlsRequest request_;
};

TAVRIX_QTEST(MyJcYE_FrmXLSTest)
#include "MyJcYE_FrmXLSTest.moc"
