// The dialog 从 Excel 文件导入凭证 driven by its components and the keyboard: its texts, the
// request it shows, the field checks with their messages and focus, the messages of 确定
// without a file or range, a stopped import (确定 enabled again) and one that ran to its end
// (the closing message, the bars full, the result voucher entry reads), its registration and the
// voucher sample of 查看导入格式.

#include "exchange/voucherimport/MyPzSr_FrmXLS.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/NewWorkbook.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/voucherimport/PzXlsImport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FrontWindow.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QString WriteBook(const QString& path, const std::vector<QStringList>& rows) {
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    const QStringList& names = PzXlsColumnNames();
    for (qsizetype c = 0; c < names.size(); ++c) {
        sheet.SetText(1, static_cast<int>(c) + 1, names[c]);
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

QStringList Line(int month, int pzh, const char* kjdm, const char* jf, const char* df) {
    return {QStringLiteral("2024"),
            QString::number(month),
            QStringLiteral("3"),
            QString::number(pzh),
            QStringLiteral("0"),
            QStringLiteral("导入"),
            QString::fromUtf8(kjdm),
            QString(),
            QString(),
            QString(),
            QString::fromUtf8(jf),
            QString(),
            QString(),
            QString::fromUtf8(df),
            QStringLiteral("张三")};
}

}  // namespace

class MyPzSr_FrmXLSTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        db_ = dir_->Path(QStringLiteral("cw1.mdb"));
        QString error;
        QVERIFY2(TestSupport::MakeFixtureAccountSet(db_, &error), qPrintable(error));
        messages_ = std::make_unique<MessageRecorder>();
        request_ = {QStringLiteral("测试账套"),
                    QStringLiteral("[启用年月:2023.4 记账年月:2024.3]"),
                    db_,
                    QStringLiteral("4333"),
                    2023,
                    4};
    }
    void cleanup() {
        messages_.reset();
        DbDetail::DropIdle();
        dir_.reset();
        ResetProcessState();
    }

    void componentsTextsAndTheRequestShown() {
        TfrmPzSr_FrmXLS w(request_);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        QCOMPARE(w.windowTitle(), QStringLiteral("从 Excel 文件导入凭证"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("从 Excel 文件导入凭证"));
        QVERIFY(w.lblTitle->font().bold());
        QCOMPARE(w.Label1->text(), QStringLiteral("●导入到："));
        QCOMPARE(w.lblToZtMC->text(), QStringLiteral("测试账套"));
        QCOMPARE(w.lblYM->text(), QStringLiteral("[启用年月:2023.4 记账年月:2024.3]"));
        QCOMPARE(w.Label7->text(), QStringLiteral("●请选择一个要导入的 Excel 文件："));
        QCOMPARE(w.btnExcel->text(), QStringLiteral("..."));
        QVERIFY(w.lblXlsFile->text().isEmpty());
        QCOMPARE(w.Label2->text(), QStringLiteral("●从 Excel 表中导入以下时间范围的凭证："));
        QCOMPARE(w.Label4->text() + w.Label5->text() + w.Label6->text(),
                 QStringLiteral("年月 至月"));
        QCOMPARE(w.Label3->text(), QStringLiteral("说明："));
        for (QLineEdit* edit : {w.edtY, w.edtM1, w.edtM2}) {
            QVERIFY(edit->text().isEmpty());
        }
        const QStringList memo = w.Memo1->toPlainText().split(u'\n');
        QCOMPARE(memo.size(), 25);
        QCOMPARE(memo.first(), QStringLiteral("●对于要导入的 Excel文件的格式要求："));
        QCOMPARE(memo.at(9), QString());
        QCOMPARE(memo.last(), QStringLiteral("　而不会导入同号的凭证，避免误操作。"));
        // Every line of the explanation fits the memo's width.
        for (const QString& line : memo) {
            QVERIFY2(w.Memo1->fontMetrics().horizontalAdvance(line) < w.Memo1->viewport()->width(),
                     qPrintable(line));
        }
        QCOMPARE(w.btnYES->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnNO->text(), QStringLiteral("退出"));
        QCOMPARE(w.btnFrmGS->text(), QStringLiteral("查看导入格式"));
        QCOMPARE(w.prgBar1->maximum(), 20);
        QCOMPARE(w.prgBar1->value(), 0);
        QCOMPARE(w.Context().kjdmLen, (std::array<int, 8>{4, 7, 10, 13, 0, 0, 0, 0}));
        QCOMPARE(w.Context().beginYear, 2023);
        QCOMPARE(w.Context().beginMonth, 4);
        // No text is cut.
        for (QLabel* label : w.findChildren<QLabel*>()) {
            if (!label->wordWrap()) {
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->objectName()));
            }
        }
        TestSupport::SaveScreenshot(&w, QStringLiteral("pzsr_frmxls"));
        // A fresh request before the next showing is shown then.
        w.hide();
        PzXlsRequest next = request_;
        next.ztName = QStringLiteral("另一账套");
        next.kjgs = QStringLiteral("42");
        w.TakeRequest(next);
        w.show();
        QCOMPARE(w.lblToZtMC->text(), QStringLiteral("另一账套"));
        QCOMPARE(w.Context().kjdmLen[1], 6);
    }

    void theKeyboardAndTheFieldChecks() {
        TfrmPzSr_FrmXLS w(request_);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.btnExcel),
                                  TestSupport::kHangMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY));
        QTest::keyClicks(w.edtY, QStringLiteral("2a02"));  // digits only
        QCOMPARE(w.edtY->text(), QStringLiteral("202"));
        QTest::keyClick(w.edtY, Qt::Key_Return);
        QCOMPARE(messages_->LastText(), QStringLiteral("[ 年 ]太短,请检查!"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY),
                                  TestSupport::kHangMs);
        QTest::keyClicks(w.edtY, QStringLiteral("4"));
        QTest::keyClick(w.edtY, Qt::Key_Return);  // Enter moves on
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM1));
        QTest::keyClicks(w.edtM1, QStringLiteral("13"));
        QTest::keyClick(w.edtM1, Qt::Key_Tab);
        QCOMPARE(messages_->LastText(), QStringLiteral("[[ 起始月 ]]越界，应在：[1]与[12]之间！"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM1),
                                  TestSupport::kHangMs);
        w.edtM1->clear();
        QTest::keyClick(w.edtM1, Qt::Key_Tab);
        QCOMPARE(messages_->LastText(), QStringLiteral("[ 起始月 ]为非法数值,请检查!"));
        QTest::keyClicks(w.edtM1, QStringLiteral("4"));
        QTest::keyClick(w.edtM1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM2));
        QTest::keyClicks(w.edtM2, QStringLiteral("0"));
        QTest::keyClick(w.edtM2, Qt::Key_Return);
        QCOMPARE(messages_->LastText(), QStringLiteral("[[ 终止月 ]]越界，应在：[1]与[12]之间！"));
        w.edtM2->setText(QStringLiteral("6"));
        QTest::keyClick(w.edtM2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Memo1));
        QTest::keyClick(w.Memo1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnYES));
        // Enter presses the focused 确定: no file chosen yet.
        const int before = messages_->Count();
        QTest::keyClick(w.btnYES, Qt::Key_Return);
        QCOMPARE(messages_->Count(), before + 1);
        QCOMPARE(messages_->LastText(), QStringLiteral("请选择一个 Excel 文件，以便导入。"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnNO));
        QTest::keyClick(w.btnNO, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnFrmGS));
        // Leaving a wrong field for 退出 is no leaving: 退出 closes.
        w.edtY->setFocus();
        w.edtY->setText(QStringLiteral("20"));
        const int count = messages_->Count();
        w.btnNO->setFocus();
        QCOMPARE(messages_->Count(), count);
        QTest::keyClick(w.btnNO, Qt::Key_Return);
        QVERIFY(!w.isVisible());
    }

    void aStoppedImportThenOneThatRanToItsEnd() {
        TfrmPzSr_FrmXLS w(request_);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.lblXlsFile->setText(
            WriteBook(dir_->Path(QStringLiteral("bad.xlsx")),
                      {Line(5, 1, "1001", "100", ""), Line(5, 1, "1002", "", "100")}));
        w.btnYESClick();
        QCOMPARE(messages_->LastText(), QStringLiteral("请输入合适的年、起止月份。"));
        w.edtY->setText(QStringLiteral("2024"));
        w.edtM1->setText(QStringLiteral("4"));
        w.edtM2->setText(QStringLiteral("6"));
        w.btnYESClick();
        QVERIFY(messages_->LastText().startsWith(QStringLiteral("会计科目代码[1002]不存在！")));
        QVERIFY(w.btnYES->isEnabled());  // enabled again for a mended sheet
        QVERIFY(!w.TakeResult().imported);

        w.lblXlsFile->setText(
            WriteBook(dir_->Path(QStringLiteral("good.xlsx")),
                      {Line(5, 1, "1001", "100", ""), Line(5, 1, "4001", "", "100")}));
        w.btnYESClick();
        QVERIFY2(messages_->LastText().startsWith(QStringLiteral("导入完毕！共导入【1】份凭证")),
                 qPrintable(messages_->LastText()));
        QVERIFY(!w.btnYES->isEnabled());
        QCOMPARE(w.prgBar1->value(), 20);
        TestSupport::SaveScreenshot(&w, QStringLiteral("pzsr_frmxls_done"));
        QCOMPARE(w.prgBar2->value(), w.prgBar2->maximum());
        const PzXlsResult result = w.TakeResult();
        QVERIFY(result.imported);
        QCOMPARE(result.year, QStringLiteral("2024"));
        QCOMPARE(result.month2, QStringLiteral("6"));
        QCOMPARE(GetSqlRecordCount(db_, QStringLiteral("SELECT ID FROM pzGL WHERE year = 2024 AND "
                                                       "month = 5")),
                 2);
    }

    void registeredAndItsSampleButton() {
        RegisterExchangeCommands();
        const CommandWindowEntry* entry = FindCommandWindow(kPzSrFrmXlsClass);
        QVERIFY(entry && entry->create && entry->result);
        std::unique_ptr<QDialog> window = entry->create(request_);
        auto* dialog = qobject_cast<TfrmPzSr_FrmXLS*>(window.get());
        QVERIFY(dialog != nullptr);
        QVERIFY(dynamic_cast<PzXlsDialog*>(window.get()) != nullptr);
        dialog->show();
        QCOMPARE(dialog->lblToZtMC->text(), QStringLiteral("测试账套"));
        // 查看导入格式 writes the voucher sample into the reports folder and shows it.
        ReportDir = dir_->MakeDir(QStringLiteral("报表"));
        FakeDesktopShell shell;
        dialog->btnFrmGS->click();
        const QString sample = ReportDir + QStringLiteral("导入格式（凭证）.xlsx");
        QVERIFY(QFileInfo::exists(sample));
        QCOMPARE(shell.opened, QStringList{sample});
        QCOMPARE(TestSupport::ModalInFront(), nullptr);
        for (const QString& name :
             {QStringLiteral("TfrmExpFormat2"), QStringLiteral("TfrmPzSr_FrmXLS"),
              QStringLiteral("TfrmJcYE_FrmXLS"), QStringLiteral("TfrmPzXlsSample"),
              QStringLiteral("TfrmYeXlsSample"), QStringLiteral("TfrmFzkmXlsSample"),
              QStringLiteral("TfrmGdzcXlsSample"), QStringLiteral("TfrmImportFzkmXls"),
              QStringLiteral("TfrmImportGdzcXls"), QStringLiteral("TfrmQtExp2")}) {
            UnregisterCommandWindow(name);
        }
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<MessageRecorder> messages_;
    QString db_;
    PzXlsRequest request_;
};

TAVRIX_QTEST(MyPzSr_FrmXLSTest)
#include "MyPzSr_FrmXLSTest.moc"
