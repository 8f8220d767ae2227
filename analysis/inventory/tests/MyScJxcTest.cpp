// The stock table window on the shared test set (its quantity account 1403001 with the goods item
// 螺纹钢) and a revenue account of attribute 实物加数量 added here, by its components.

#include "analysis/inventory/MyScJxc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <unistd.h>

#include "analysis/AnalysisCommands.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/platform/DesktopShell.h"
#include "core/print/PrinterLayer.h"
#include "core/print/QtPrinterLayer.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// The revenue account 6051 (attribute 4) and a sale of 2 tons of 螺纹钢 in December 2023.
void AddRevenue(const BookUiTest::Folder& folder) {
    // Has to run before a set is chosen, because choosing the set fills the list of revenue
    // accounts: the list has one entry with this row and none without it.
    folder.Exec(QStringLiteral(
        "INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, flMc, hb, dj, bz) VALUES "
        "('6051', '其他业务收入', 'qtywsr', 'awot', 1, 1, 3, 1, 4, NULL, 0, 0, NULL)"));
    // The amount agrees with quantity times price, 2 x 4500 = 9000. The tests look for the 2 and
    // the 9000 in the item's row of the table.
    folder.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, qtxx1, qtxx2, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, IsCheck, IsJZ, zdRen, "
        "shRen, jzRen, zgRen) VALUES (2023, 12, 5, 90, 1, 1, '销售钢材', '6051', 4, 5, 0, 0, "
        "NULL, NULL, 0, 0, 0, 2, 4500, 9000, 0, 1, 1, '张三', '李四', '王五', '赵六')"));
}

// Setting the index from code does not emit the combo box's activated signal, as a user's choice
// would, so the select handler is called directly.
void ChooseSet(TfrmScJxc& w) {
    QCOMPARE(w.cmbZT->count(), 1);
    w.cmbZT->setCurrentIndex(0);
    w.cmbZTSelect();
}

// Takes the first entry that begins with the code, since the entry's text may go on after it. Only
// the index is set: the caller runs the select handler of the box afterwards. A code that is not
// listed fails the test.
void ChooseAccount(QComboBox* box, const QString& code) {
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(code)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    QFAIL(qPrintable(code));
}

}  // namespace

// Each test function gets its own data folder and builds its own window as a local, so the window
// is gone before cleanup() drops the folder. The tests mostly call the window's click and select
// handlers directly and read the result from its public widgets, its table and the recorded
// messages.
class MyScJxcTest : public QObject {
    Q_OBJECT

private:
    // Made in init() and dropped in cleanup(), so that an account added or a database deleted by
    // one test does not reach the next.
    std::unique_ptr<BookUiTest::Folder> folder_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        // A failure here makes Qt Test skip the test function, which would otherwise run without
        // its data.
        QVERIFY(folder_->Ok());
    }
    void cleanup() { folder_.reset(); }

    void componentsAndDefaults() {
        TfrmScJxc w;
        QCOMPARE(w.windowTitle(), QStringLiteral("库存表、进销存表"));
        QVERIFY(w.width() >= 972 && w.height() >= 666);
        QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("输入条件"));
        QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("输出结果"));
        // No set is chosen at the start, even if there is only one. The first check of the confirm
        // button depends on this.
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        QCOMPARE(w.edtY->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM->text(), QString::number(QDate::currentDate().month()));
        QCOMPARE(w.memKm_sr->toPlainText().split(u'\n').size(), 5);
        QCOMPARE(w.lblKm_sp_sm->text(),
                 QStringLiteral("←△如果该科目的属性不是[实物加数量]，则无法选择！"));
        QCOMPARE(w.rdoGrpY_M->ItemIndex(), 0);
        QVERIFY(!w.chkLockSP->isChecked());
        QVERIFY(w.chkSale->isChecked());
        QCOMPARE(w.chkLockSP->text(), QStringLiteral("锁定左侧列不滚动"));
        QCOMPARE(w.chkSale->text(), QStringLiteral("显示销售及毛利列"));
        QCOMPARE(w.StringGrid1->ColCount(), 23);
        QCOMPARE(w.btnYes->text(), QStringLiteral("确定"));
        QCOMPARE(w.btnNO->text(), QStringLiteral("退出"));
        QCOMPARE(w.btnPrint->text(), QStringLiteral("预览及打印"));
        QCOMPARE(w.btnToXls->text(), QStringLiteral("导出到 Excel"));
        QVERIFY(w.findChild<QProgressBar*>(QStringLiteral("prgBar1")) != nullptr);
    }

    // The explanation beside the revenue account shows every line, in the designed font and in
    // a taller one a desktop may give.
    void theRevenueExplanationShowsEveryLine() {
        TfrmScJxc w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        for (int pixels : {12, 22}) {
            QFont font = w.memKm_sr->font();
            font.setPixelSize(pixels);
            w.memKm_sr->setFont(font);
            // A maximum of 0 means there is nothing left to scroll to. The layout may follow the
            // font change only after some events, so the condition is awaited, not tested once.
            QTRY_VERIFY_WITH_TIMEOUT(w.memKm_sr->verticalScrollBar()->maximum() == 0, 120000);
            QTextCursor end(w.memKm_sr->document());
            end.movePosition(QTextCursor::End);
            QVERIFY(end.block().text().endsWith(QStringLiteral("进销存表。")));
            // A second look at the same rule from the text's side: the cursor at the very end must
            // lie inside the visible area, so that the last line is not cut off at the lower edge.
            QVERIFY(w.memKm_sr->cursorRect(end).bottom() < w.memKm_sr->viewport()->height());
        }
    }

    void checksInOrder() {
        MessageRecorder messages;
        TfrmScJxc w;
        // Pressed with no set chosen, which gives the first of the three messages compared below.
        w.btnYesClick();
        ChooseSet(w);
        // Choosing the set moves the period from today's date to the set's bookkeeping month, the
        // second of the two months in the label.
        QCOMPARE(w.edtY->text(), QStringLiteral("2024"));
        QCOMPARE(w.edtM->text(), QStringLiteral("3"));
        QCOMPARE(w.lblBegin_JzYM->text(), QStringLiteral("[启用年月:2023.4;记账年月:2024.3]"));
        QCOMPARE(w.cmbKm_sp->count(), 1);
        QCOMPARE(w.cmbKm_sr->count(), 0);
        // March 2023 is one month before the set's start in 2023.4 and is refused. April is the
        // start month itself and passes, so the next press gets as far as the missing stock
        // account.
        w.edtY->setText(QStringLiteral("2023"));
        w.edtM->setText(QStringLiteral("3"));
        w.btnYesClick();
        w.edtM->setText(QStringLiteral("4"));
        w.btnYesClick();
        QCOMPARE(messages.Texts(), (QStringList{"请先选择一个账套！", "时间不要早于启用年月！",
                                                "记录商品库存的科目 必须选择！"}));
        // None of the refused presses has left the page of conditions.
        QCOMPARE(w.PageControl1->currentIndex(), 0);
    }

    void stockAndSalesTable() {
        AddRevenue(*folder_);
        MessageRecorder messages;
        TfrmScJxc w;
        ChooseSet(w);
        QCOMPARE(w.cmbKm_sr->count(), 1);
        ChooseAccount(w.cmbKm_sp, QStringLiteral("1403001"));
        w.cmbKm_spSelect();
        QCOMPARE(w.lblKm_sp_sx->text(), QStringLiteral("科目属性：实物加数量"));
        ChooseAccount(w.cmbKm_sr, QStringLiteral("6051"));
        w.cmbKm_srSelect();
        w.edtY->setText(QStringLiteral("2023"));
        w.edtM->setText(QStringLiteral("12"));
        w.btnYesClick();
        // No message means that every check passed, the one on the revenue account's attribute
        // included.
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        const GridData& t = w.JxcTable;
        // Three heading rows, one item and the total. The item is therefore in row 3 and the total
        // in row 4.
        QCOMPARE(t.RowCount(), 5);
        QCOMPARE(t.Cell(1, 3), QStringLiteral("螺纹钢"));
        QCOMPARE(t.Cell(2, 3), QStringLiteral("吨"));
        QCOMPARE(t.Cell(12, 3), QStringLiteral("2"));
        QCOMPARE(t.Cell(14, 3), QStringLiteral("9000"));
        QCOMPARE(t.Cell(21, 3), QStringLiteral("√"));
        QCOMPARE(w.StringGrid1->Cells(1, 4), QStringLiteral("合计"));
        // The table keeps the plain figure, 9000, and only the grid widget formats it for display.
        // The two have to be compared separately.
        QCOMPARE(w.StringGrid1->cellText(14, 3, t.Cell(14, 3)), QStringLiteral("9,000.00"));
        // sales off: hidden on screen only
        w.chkSale->click();
        // Columns 12 to 17 are the sales and gross profit block, and 18 is the first column after
        // it that must stay visible. The table behind the grid keeps its sales figures.
        for (int c = 12; c <= 17; ++c) {
            QVERIFY(w.StringGrid1->isColumnHidden(c));
        }
        QVERIFY(!w.StringGrid1->isColumnHidden(18));
        QCOMPARE(w.JxcTable.Cell(14, 3), QStringLiteral("9000"));
        w.chkLockSP->click();
        // Columns 0 to 2 stay in place, which keeps the item's name and unit in view while the
        // figures scroll.
        QCOMPARE(w.StringGrid1->FixedCols(), 3);
        TestSupport::SaveScreenshot(&w, QStringLiteral("jxc-result"));

        // the month version of December: the opening is November's closing
        w.rdoGrpY_M->ClickItem(1);
        // The choice between year and month takes effect only when the table is built again, so
        // the button is pressed once more.
        w.btnYesClick();
        QCOMPARE(w.JxcTable.Cell(4, 1), QStringLiteral("月初库存"));
        QCOMPARE(w.JxcTable.Cell(21, 3), QStringLiteral("√"));
    }

    void revenueOfAnotherAttributeWarnsAndBuilds() {
        MessageRecorder messages;
        TfrmScJxc w;
        ChooseSet(w);
        ChooseAccount(w.cmbKm_sp, QStringLiteral("1403001"));
        w.cmbKm_spSelect();
        // The fields are set directly because the revenue list is empty in this set and could not
        // offer the account. This is the way to reach the check with an attribute that does not
        // fit.
        w.JxcKmSr = QStringLiteral("6001");  // 主营业务收入, no quantities
        w.JxcKmSrSx = 0;
        w.edtY->setText(QStringLiteral("2023"));
        w.edtM->setText(QStringLiteral("12"));
        w.btnYesClick();
        // The warning does not stop the build: the table below is complete, with its five rows.
        QCOMPARE(messages.Texts(), QStringList{Jxc::kRevenueSxMsg});
        QCOMPARE(w.JxcTable.RowCount(), 5);
        // An item without sales has an empty cell, while the total row prints the sum as 0.
        QCOMPARE(w.JxcTable.Cell(12, 3), QString());
        QCOMPARE(w.JxcTable.Cell(12, 4), QStringLiteral("0"));
    }

    void missingDatabaseKeepsTheWindowUsable() {
        // Only the set's own database goes. The list of sets still has its entry, so ChooseSet()
        // can pick it and the failure comes from opening the set.
        QVERIFY(QFile::remove(folder_->Db()));
        MessageRecorder messages;
        TfrmScJxc w;
        ChooseSet(w);
        QCOMPARE(messages.Count(), 1);  // the set's file is missing
        QCOMPARE(w.cmbKm_sp->count(), 0);
        QCOMPARE(w.cmbKm_sr->count(), 0);
        w.btnYesClick();
        // After the failed opening the window acts as if no set were chosen, so the button gives
        // the ordinary first message and goes no further.
        QCOMPARE(messages.LastText(), QStringLiteral("请先选择一个账套！"));
    }

    void exportAndPreview() {
        BookUiTest::WorkbookDesk desk;
        MessageRecorder messages;
        TfrmScJxc w;
        // Nothing has been built yet, so the export stops before it asks for a folder.
        w.btnToXlsClick();
        QCOMPARE(messages.LastText(), QStringLiteral("没有内容！"));
        ChooseSet(w);
        ChooseAccount(w.cmbKm_sp, QStringLiteral("1403001"));
        w.cmbKm_spSelect();
        w.edtY->setText(QStringLiteral("2023"));
        w.edtM->setText(QStringLiteral("12"));
        w.btnYesClick();
        QCOMPARE(w.JxcTable.RowCount(), 5);

        TestSupport::ScratchDir out;
        // The file name is appended to this path without a separator, so the path has to end with
        // one.
        const QString folder = out.MakeDir(QStringLiteral("导出"));
        BookUiTest::WorkbookDesk::AnswerFolder(folder);
        w.btnToXlsClick();
        QCOMPARE(messages.LastText(), QStringLiteral("导出完毕！"));
        const QString file = folder + QStringLiteral("测试账套_2023年12月_库存、进销存表.xlsx");
        QVERIFY(QFileInfo::exists(file));
        Xlsx::XlsxFile book;
        QString error;
        QVERIFY2(book.Open(file, &error), qPrintable(error));
        // The item is in grid row 3 and the sheet has it in row 6, with the total directly below
        // in row 7.
        QCOMPARE(book.CellText(0, 6, 2), QStringLiteral("螺纹钢"));
        QCOMPARE(book.CellText(0, 7, 2), QStringLiteral("合计"));

        // the system folder, spelled another way
        BookUiTest::WorkbookDesk::AnswerFolder(SysDataDir + QStringLiteral("../sysdata/"));
        // The path differs as text but leads to the same folder, so the refusal must rest on the
        // resolved folder and not on comparing strings.
        w.btnToXlsClick();
        QCOMPARE(messages.LastText(), QStringLiteral("请不要将数据导到系统所在文件夹！"));

        // preview: no printer, then a printer and the desktop's program
        desk.printers.printers.clear();
        // With no printer the preview is refused, although the workbook itself could be written.
        w.btnPrintClick();
        QCOMPARE(messages.LastText(), QStringLiteral("需要安装打印机才能预览及打印！"));
        desk.printers.printers = QStringList{QStringLiteral("PDF")};
        // The recorder keeps the earlier messages, so a silent preview shows as an unchanged
        // count.
        const int before2 = messages.Count();
        w.btnPrintClick();
        QCOMPARE(messages.Count(), before2);
        QCOMPARE(desk.shell.opened.size(), 1);
        QVERIFY(desk.shell.opened.first().endsWith(
            QStringLiteral("测试账套_2023年12月_库存、进销存表.xlsx")));

        // a target that cannot be replaced (a folder of that name): the failure with its
        // reason, the folder as it was
        const QString blocked = out.MakeDir(QStringLiteral("blocked"));
        // The folder has the workbook's name and is not empty, so a file cannot simply take its
        // place. The inner folder shows afterwards whether anything was removed.
        QVERIFY(QDir(blocked).mkpath(QFileInfo(file).fileName() + QStringLiteral("/inner")));
        BookUiTest::WorkbookDesk::AnswerFolder(blocked);
        w.btnToXlsClick();
        // Only the start is compared, because the reason after the blank line depends on the
        // system.
        QVERIFY(messages.LastText().startsWith(QStringLiteral("导出失败！\n\n")));
        QVERIFY(QFileInfo(blocked + QFileInfo(file).fileName() + QStringLiteral("/inner")).isDir());

        // a folder that cannot be written (not for root, who writes everywhere): the old file
        // stays whole
        if (::geteuid() != 0) {
            // The bytes are read before the attempt, so even a partly written export would show as
            // a difference.
            const QByteArray before = TestSupport::ReadFile(file);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            BookUiTest::WorkbookDesk::AnswerFolder(folder);
            w.btnToXlsClick();
            // Write permission comes back before the checks, since a failing check returns at once
            // and would leave the scratch folder unwritable.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY(messages.LastText().startsWith(QStringLiteral("导出失败！\n\n")));
            QCOMPARE(TestSupport::ReadFile(file), before);
        }
    }

    // The preview with a real print system: a cupsd of the test's own with its cups-pdf queue,
    // listed through the program's printer layer.
    void previewWithTheCupsQueue() {
        TestSupport::PrivateCups cups;
        QString why;
        if (!cups.Start(&why)) {
            // A machine without cupsd is not a failure of the window, so the test is skipped with
            // the reason that Start() gave.
            QSKIP(qPrintable(QStringLiteral("no private print system (cupsd) here: ") + why));
        }
        BookUiTest::WorkbookDesk desk;
        QtPrinterLayer layer;
        // Set after the desk is made, so that the preview asks the real print system and not the
        // desk's own printer list. The former layer is kept to be put back.
        PrinterLayer* previous = SetPrinterLayer(&layer);
        QVERIFY(CurrentPrinterLayer().PrinterNames().contains(cups.QueueName()));
        MessageRecorder messages;
        TfrmScJxc w;
        ChooseSet(w);
        ChooseAccount(w.cmbKm_sp, QStringLiteral("1403001"));
        w.cmbKm_spSelect();
        w.edtY->setText(QStringLiteral("2023"));
        w.edtM->setText(QStringLiteral("12"));
        w.btnYesClick();
        w.btnPrintClick();
        // Put back before the comparisons, because the layer is a local object and a failing
        // comparison leaves the function at once.
        SetPrinterLayer(previous);
        QCOMPARE(messages.Count(), 0);
        QCOMPARE(desk.shell.opened.size(), 1);
        QVERIFY(QFileInfo::exists(desk.shell.opened.first()));
    }

    void registeredWithTheSetTest() {
        RegisterAnalysisCommands();
        QVERIFY(FindCommandWindow(QStringLiteral("TfrmScJxc")) != nullptr);
        // The stock table's entry has a chooserRows test and the cross table's has none; both
        // cases are pinned here.
        QVERIFY(FindCommandWindow(QStringLiteral("TfrmScJxc"))->chooserRows != nullptr);
        QVERIFY(FindCommandWindow(QStringLiteral("TfrmScCrossTab")) != nullptr);
        QVERIFY(FindCommandWindow(QStringLiteral("TfrmScCrossTab"))->chooserRows == nullptr);
        for (const char* name : {"TfrmScTotal", "TfrmScJxc", "TfrmScCrossTab"}) {
            // The names are taken out again so that the registrations do not carry over to tests
            // that run later.
            UnregisterCommandWindow(QLatin1String(name));
        }
    }

    void keyboard() {
        MessageRecorder messages;
        TfrmScJxc w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        // Qt reports a focus widget only for the active window, so the focus checks below have to
        // wait for activation.
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        ChooseSet(w);
        w.cmbZT->setFocus();
        QTest::keyClick(w.cmbZT, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY));
        QTest::keyClick(w.edtY, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM));
        QTest::keyClick(w.edtM, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.cmbKm_sp));
        // A press of the confirm button on the way would have left a message, since no stock
        // account is chosen yet. An empty recorder shows that Enter only moved the focus.
        QCOMPARE(messages.Count(), 0);  // no button pressed on the way
        // Enter on a focused button presses it
        w.btnYes->setFocus();
        QTest::keyClick(w.btnYes, Qt::Key_Return);
        // The set and its bookkeeping month are accepted, so this message about the stock account
        // proves that the press reached the handler.
        QCOMPARE(messages.LastText(), QStringLiteral("记录商品库存的科目 必须选择！"));
        TestSupport::SaveScreenshot(&w, QStringLiteral("jxc-conditions"));
    }
};

TAVRIX_QTEST(MyScJxcTest)
#include "MyScJxcTest.moc"
