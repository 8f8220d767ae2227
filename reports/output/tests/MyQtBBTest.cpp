// The quick reports window driven by its component names over a scratch data folder: 甲公司 (the
// shared test account set, bookkeeping month 2024.3), 乙公司 whose database is missing, and a
// paused set that is not offered.  The desktop's opener is a FakeDesktopShell.

#include "reports/output/MyQtBB.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/DemoSwitch.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "reports/ReportCommands.h"
#include "reports/output/OutputUi.h"
#include "reports/periodend/MonthReport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

QString Cell(const QString& path, int sheet, int row, int col) {
    Xlsx::XlsxFile book;
    QString error;
    return book.Open(path, &error) ? book.CellText(sheet, row, col) : QStringLiteral("<none>");
}

}  // namespace

// Qt Test runs init before and cleanup after each test slot, so a slot starts with a fresh data
// folder, one quick report 快捷表_a.xlsx, no recorded messages and a newly opened window. The slots
// act through w_ and then check three places: the texts in recorder_, the paths in shell_ and the
// files on disk.
class MyQtBBTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the folders, the sets and the quick report must exist before the window
    // opens and lists them, the commands must be registered before Open looks the window up, and
    // the recorder must be there to catch a message shown while opening.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        // File names are appended to these folders without a separator, so the paths must end in a
        // slash.
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_->MakeDir(QStringLiteral("报表"));
        QuickReportDir = dir_->MakeDir(QStringLiteral("快捷报表"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString why;
        // Just cw1.mdb is made. The rows below also name cw2.mdb and cw3.mdb, which do not exist;
        // set 2 thereby becomes the one with the missing database.
        QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw1.mdb"), &why),
                 qPrintable(why));
        const struct {
            int id;
            const char* mc;
            int pause;
        } sets[] = {{1, "甲公司", 0}, {2, "乙公司", 0}, {3, "丙公司", 1}};
        for (const auto& s : sets) {
            QVERIFY(
                ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into ztGL (ID, mc, xh, dbname, dwmc, beginYear, "
                                       "beginMonth, jzYear, jzMonth, pause, IsSelect) values "
                                       "(?, ?, ?, ?, '华夏机械有限公司', 2023, 4, 2024, 3, ?, 0)"),
                        {s.id, QString::fromUtf8(s.mc), QStringLiteral("00%1").arg(s.id),
                         QStringLiteral("cw%1.mdb").arg(s.id), s.pause}));
        }
        // For 2024.6 and set 1 this formula gives 179100, the figure the runs below expect.
        MakeQuickReport(QStringLiteral("快捷表_a.xlsx"), QStringLiteral("?CW(1002,6)"));
        shell_ = std::make_unique<FakeDesktopShell>();
        RegisterReportCommands();
        recorder_ = std::make_unique<MessageRecorder>();
        Open();
    }
    // The window goes first, while the recorder and the shell it reports to are still there. The
    // scratch folder goes last, after the database connections into it have been dropped.
    void cleanup() {
        // A failed check leaves its slot at once, perhaps with the switch still on, so it is
        // turned off here as well.
        SetDemoSwitch(false);
        created_.reset();
        recorder_.reset();
        shell_.reset();
        UnregisterCommandWindow(QStringLiteral("TfrmQtBB"));
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void showsItsComponents() {
        TfrmQtBB& w = *w_;
        QCOMPARE(w.windowTitle(), QStringLiteral("快捷会计报表"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("快捷会计报表"));
        QCOMPARE(w.pnlBB->text(), QStringLiteral("现有表( 共 1 张 )"));
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("快捷表_a.xlsx")});
        // Three sets are in the table, but the paused one is left out; no set is chosen
        // beforehand, which the run has to refuse.
        QCOMPARE(w.cmbZT->count(), 2);
        QCOMPARE(w.cmbZT->currentIndex(), -1);
        QCOMPARE(w.btnCreate->text(), QStringLiteral("新建表"));
        QCOMPARE(w.btnDel->text(), QStringLiteral("删除表"));
        QCOMPARE(w.btnRename->text(), QStringLiteral("更改表名"));
        QCOMPARE(w.btnAdd->text(), QStringLiteral("从外部加入表"));
        QCOMPARE(w.btnDesign->text(), QStringLiteral("设计"));
        QCOMPARE(w.btnRun->text(), QStringLiteral("生成并查看"));
        QCOMPARE(w.btnClose->text(), QStringLiteral("退出"));
        QVERIFY(w.prgBar2->isHidden());
        QCOMPARE(w.memDesign->toPlainText().split(u'\n'), QtBBDesignLines());
        QCOMPARE(w.Memo1->toPlainText().split(u'\n'), QtBBMemoLines());
        // Just the length is compared, so the test does not depend on which year the window
        // offers.
        QCOMPARE(w.edtY->text().size(), 4);
        QVERIFY(w.QtBBExcelApp.IsEmpty());
        QVERIFY(recorder_->Texts().isEmpty());
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmQtBB"));
    }

    // Entry 0 is 甲公司 with its database, entry 1 is 乙公司 without. For the second, choosing leaves
    // dbFile empty, and the run that follows gives the same message again and neither writes nor
    // opens a copy.
    void choosingASet() {
        TfrmQtBB& w = *w_;
        Choose(0);
        QCOMPARE(w.lblBeginYM->text(), QStringLiteral("启用年月：2023.4；"));
        QCOMPARE(w.lblJzYM->text(), QStringLiteral("记账年月：2024.3"));
        QCOMPARE(w.QtBBSetValues.dbFile, QStringLiteral("cw1.mdb"));
        QVERIFY(recorder_->Texts().isEmpty());
        // The set whose database is missing: told at once, and refused at the run.
        Choose(1);
        QCOMPARE(recorder_->Texts(), QStringList{kNoDatabaseMsg});
        QVERIFY(w.QtBBSetValues.dbFile.isEmpty());
        // Cleared so that the next comparison sees the message of the run alone and not the one
        // from choosing.
        recorder_->Clear();
        w.ListBox1->setCurrentRow(0);
        w.btnRun->click();
        QCOMPARE(recorder_->Texts(), QStringList{kNoDatabaseMsg});
        QVERIFY(!QFileInfo::exists(ReportDir + QStringLiteral("快捷表_a.xlsx")));
        QVERIFY(shell_->opened.isEmpty());
    }

    // Goes through a refused name, an accepted one and two more refusals, and checks after them
    // that list and folder hold just the two expected reports.
    void creatingAQuickReport() {
        TfrmQtBB& w = *w_;
        // This name lacks the prefix 快捷表_, so it is refused although it would be a valid file
        // name.
        Answer(QStringLiteral("月报"));
        w.btnCreate->click();
        QCOMPARE(lastCaption_, kKjbCreateCaption);
        QCOMPARE(lastDefault_, QStringLiteral("快捷表_"));
        QCOMPARE(recorder_->Texts(), QStringList{kKjbNameMsg});
        QCOMPARE(w.ListBox1->count(), 1);
        recorder_->Clear();
        // The blanks and the capital letter are there on purpose: the name is stored as
        // 快捷表_test.xlsx.
        Answer(QStringLiteral(" 快捷表_Test "));
        w.btnCreate->click();
        QVERIFY(recorder_->Texts().isEmpty());
        QCOMPARE(Texts(w.ListBox1), (QStringList{QStringLiteral("快捷表_a.xlsx"),
                                                 QStringLiteral("快捷表_test.xlsx")}));
        // After a change the caption has no blank before the closing bracket, unlike the one shown
        // on opening; the texts are compared exactly.
        QCOMPARE(w.pnlBB->text(), QStringLiteral("现有表( 共 2 张)"));
        QVERIFY(QFileInfo::exists(QuickReportDir + QStringLiteral("快捷表_test.xlsx")));
        // The new workbook stays open in the window's session after it is created.
        QCOMPARE(w.QtBBExcelApp.FileName(), QuickReportDir + QStringLiteral("快捷表_test.xlsx"));
        // The same name again, and a name that would leave the folder.
        for (const QString& typed :
             {QStringLiteral("快捷表_TEST"), QStringLiteral("快捷表_x/../../y")}) {
            recorder_->Clear();
            Answer(typed);
            w.btnCreate->click();
            // 快捷表_TEST becomes 快捷表_test.xlsx, which is taken, and the other name holds a slash.
            // Each attempt must show exactly one message.
            QCOMPARE(recorder_->Count(), 1);
        }
        QCOMPARE(w.ListBox1->count(), 2);
        // Hidden files are counted too, so a temporary file left behind by a refused attempt would
        // show up here.
        QCOMPARE(QDir(QuickReportDir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Covers three cases in turn: nothing selected, a new name that comes out equal to the old
    // one, and a real change.
    void renamingToTheSameNameChangesNothing() {
        TfrmQtBB& w = *w_;
        // An empty file is enough for the copy, since renaming looks at names and not at contents.
        QFile(ReportDir + QStringLiteral("快捷表_a.xlsx")).open(QIODevice::WriteOnly);
        w.btnRename->click();
        QCOMPARE(recorder_->Texts(), QStringList{kKjbRenameNoneMsg});
        recorder_->Clear();
        w.ListBox1->setCurrentRow(0);
        // Without its ending the typed name is stored as 快捷表_a.xlsx, which is the old name. That
        // must end silently, not with the message that the name already exists.
        Answer(QStringLiteral("快捷表_a"));
        w.btnRename->click();
        QCOMPARE(lastCaption_, kKjbRenameCaption);
        QCOMPARE(lastPrompt_, kKjbRenamePrompt);
        QCOMPARE(lastDefault_, QStringLiteral("快捷表_a.xlsx"));
        QVERIFY(recorder_->Texts().isEmpty());
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("快捷表_a.xlsx")});
        // A real rename takes the copy along.
        Answer(QStringLiteral("快捷表_B"));
        // The capital B is stored in lower case, and the list, the quick report and its copy must
        // all carry the new name afterwards.
        w.btnRename->click();
        QCOMPARE(recorder_->Texts(), QStringList{kRenameDoneMsg});
        QCOMPARE(Texts(w.ListBox1), QStringList{QStringLiteral("快捷表_b.xlsx")});
        QVERIFY(QFileInfo::exists(QuickReportDir + QStringLiteral("快捷表_b.xlsx")));
        QVERIFY(QFileInfo::exists(ReportDir + QStringLiteral("快捷表_b.xlsx")));
        QVERIFY(!QFileInfo::exists(ReportDir + QStringLiteral("快捷表_a.xlsx")));
    }

    // Adding copies a file without asking whether it is a workbook; that comes out at the run. The
    // same empty file serves to show both.
    void addingFromElsewhere() {
        TfrmQtBB& w = *w_;
        const QString from = dir_->MakeDir(QStringLiteral("Downloads"));
        // The capitals in name and ending check that the source is found by its exact path while
        // the stored name becomes 快捷表_z.xlsx.
        QFile(from + QStringLiteral("快捷表_Z.XLSX")).open(QIODevice::WriteOnly);
        w.OpenDialog1 = [&]() -> QString { return from + QStringLiteral("快捷表_Z.XLSX"); };
        w.btnAdd->click();
        QCOMPARE(recorder_->Texts(), QStringList{kAddDoneMsg});
        QCOMPARE(Texts(w.ListBox1),
                 (QStringList{QStringLiteral("快捷表_a.xlsx"), QStringLiteral("快捷表_z.xlsx")}));
        QCOMPARE(w.pnlBB->text(), QStringLiteral("现有表( 共 2 张)"));
        // The file is no workbook: refused at the run with the error box, nothing written.
        recorder_->Clear();
        Choose(0);
        // Row 1 is the added file, because the list is sorted and a comes before z.
        w.ListBox1->setCurrentRow(1);
        w.btnRun->click();
        QCOMPARE(recorder_->Count(), 1);
        const QString shown = recorder_->Texts().value(0);
        // The box starts with the general failure text, then a blank line, then the reason, which
        // must name the quick report that could not be read.
        QVERIFY2(shown.startsWith(kKjbRunFailedMsg + QStringLiteral("\r\r")) &&
                     shown.contains(QuickReportDir + QStringLiteral("快捷表_z.xlsx")),
                 qPrintable(shown));
        QVERIFY(!QFileInfo::exists(ReportDir + QStringLiteral("快捷表_z.xlsx")));
        QVERIFY(shell_->opened.isEmpty());
        recorder_->Clear();
        // An empty path is what the test uses for a dialog closed without a choice: nothing is
        // added and nothing is said.
        w.OpenDialog1 = [] { return QString(); };
        w.btnAdd->click();
        QVERIFY(recorder_->Texts().isEmpty());
    }

    // Follows a formula from the design session to the finished copy: it is set in the opened
    // book, saved, read back from disk and then evaluated by a run.
    void designingWritesThroughTheSession() {
        TfrmQtBB& w = *w_;
        w.btnDesign->click();
        QCOMPARE(recorder_->Texts(), QStringList{kKjbDesignNoneMsg});
        recorder_->Clear();
        w.ListBox1->setCurrentRow(0);
        w.btnDesign->click();
        const QString file = QuickReportDir + QStringLiteral("快捷表_a.xlsx");
        // Outside the demonstration, designing hands the quick report itself to the desktop, not a
        // copy of it.
        QCOMPARE(shell_->opened, QStringList{file});
        // As the demonstration does it: cells, a width, a height, then Save.
        Xlsx::XlsxFile* book = w.QtBBExcelApp.OpenedBook();
        QVERIFY(book != nullptr);
        // The cell at row 6, column 1 was empty before, so what the copy holds there later can
        // come from this formula alone.
        QVERIFY(book->SetCellText(0, 6, 1, QStringLiteral("?KM(1002,3)")));
        QVERIFY(book->SetColumnWidth(0, 1, 20));
        QVERIFY(book->SetRowHeight(0, 6, 24));
        QString why;
        QVERIFY2(w.QtBBExcelApp.Save(&why), qPrintable(why));
        // Reading the file back proves that Save wrote to disk; at this point the formula must
        // still stand there as text.
        QCOMPARE(Cell(file, 0, 6, 1), QStringLiteral("?KM(1002,3)"));
        // Then generated: the designed cell filled.
        Choose(0);
        w.edtY->setText(QStringLiteral("2024"));
        w.edtM->setText(QStringLiteral("6"));
        w.btnRun->click();
        // The run turned ?KM(1002,3) into the name of account 1002 in the copy.
        QCOMPARE(Cell(ReportDir + QStringLiteral("快捷表_a.xlsx"), 0, 6, 1),
                 QStringLiteral("银行存款"));
    }

    // One long path in which each step needs the state of the one before: a run without a set, a
    // first copy, its replacement, and a copy held open that can be neither replaced nor deleted.
    void generatingAndShowing() {
        TfrmQtBB& w = *w_;
        w.ListBox1->setCurrentRow(0);
        w.btnRun->click();
        QCOMPARE(recorder_->Texts(), QStringList{kKjbRunNoSetMsg});
        recorder_->Clear();
        // A month later than the set's bookkeeping month (2024.3) works.
        Choose(0);
        w.edtY->setText(QStringLiteral("2024"));
        w.edtM->setText(QStringLiteral("6"));
        w.btnRun->click();
        QVERIFY2(recorder_->Texts().isEmpty(), qPrintable(recorder_->Texts().join(u'|')));
        const QString copy = ReportDir + QStringLiteral("快捷表_a.xlsx");
        QCOMPARE(shell_->opened, QStringList{copy});
        // The figure is read from the copy on disk, where the formula has been replaced by its
        // value.
        QCOMPARE(Cell(copy, 0, 2, 2), QStringLiteral("179100"));
        // Only the first sheet is evaluated, so the same formula on the second one must arrive in
        // the copy unchanged.
        QCOMPARE(Cell(copy, 1, 1, 1), QStringLiteral("?CW(1002,6)"));  // the second sheet
        QVERIFY(w.prgBar2->isHidden());
        // A finished run leaves the cell bar full, whereas the bar for series formulas is hidden
        // again.
        QCOMPARE(w.prgBar1->value(), w.prgBar1->maximum());
        TestSupport::SaveScreenshot(w_, QStringLiteral("TfrmQtBB-run"));
        // A second run replaces the copy.
        MakeQuickReport(QStringLiteral("快捷表_a.xlsx"), QStringLiteral("?CW(1002,6)+1"));
        w.btnRun->click();
        // 179100 plus 1: the changed quick report was read again and the earlier copy overwritten.
        QCOMPARE(Cell(copy, 0, 2, 2), QStringLiteral("179101"));
        // The copy held open: the locked message, nothing changed.
        const QByteArray before = TestSupport::ReadFile(copy);
        QFile(SpreadsheetLockFile(copy)).open(QIODevice::WriteOnly);
        // The formula now differs, so a run that wrote in spite of the lock would give 179102 and
        // the comparison of bytes would fail.
        MakeQuickReport(QStringLiteral("快捷表_a.xlsx"), QStringLiteral("?CW(1002,6)+2"));
        shell_->opened.clear();
        w.btnRun->click();
        QCOMPARE(recorder_->Texts(), QStringList{kKjbLockedMsg});
        QCOMPARE(TestSupport::ReadFile(copy), before);
        QVERIFY(shell_->opened.isEmpty());
        // Neither deleted nor renamed while held open.
        recorder_->Clear();
        // The question is asked inside the click, so its answer has to be queued beforehand.
        recorder_->QueueAnswer(MsgAnswer::Yes);
        w.btnDel->click();
        // The confirmation comes first and the refusal after it. The lock stands beside the copy,
        // not the quick report, yet it keeps both from being deleted.
        QCOMPARE(recorder_->Texts(), (QStringList{kKjbDelAskMsg, kDelFailedMsg}));
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(w.ListBox1->count(), 1);
    }

    void aRunThatFailsSaysWhyInItsBox() {
        // The program's real boxes, their loops running, answered as they show; the run by a
        // click.
        recorder_.reset();
        MessageBoxHandler realBoxes;
        MessageHandler* const previous = SetMessageHandler(&realBoxes);
        // The guard puts the earlier handler back even when a check below fails and leaves the
        // slot early; without it the pointer to the local realBoxes would outlive its object.
        const auto restore = qScopeGuard([previous] { SetMessageHandler(previous); });
        TestSupport::BoxAnswerer boxes;
        TfrmQtBB& w = *w_;
        const QString copy = ReportDir + QStringLiteral("快捷表_a.xlsx");
        QVERIFY(QDir().mkpath(copy));  // a folder where the copy goes: it cannot be written
        UiTest::ClickEntry(w.ListBox1, 0);
        w.cmbZT->setFocus();
        // With no set chosen, one key down reaches the first entry. The check of dbFile below
        // confirms that the keyboard alone ran the selection.
        QTest::keyClick(w.cmbZT, Qt::Key_Down);
        QCOMPARE(w.QtBBSetValues.dbFile, QStringLiteral("cw1.mdb"));
        QTest::mouseClick(w.btnRun, Qt::LeftButton);
        QCOMPARE(boxes.Texts().size(), 1);
        // The expected text passes through DisplayText because it is compared with what a real box
        // shows. Just the beginning is compared, as the system's own reason follows.
        const QString failed = DisplayText(kKjbRunFailedMsg + QStringLiteral("\r\r无法保存文件“") +
                                           copy + QStringLiteral("”："));
        QVERIFY2(boxes.Texts().value(0).startsWith(failed), qPrintable(boxes.Texts().value(0)));
        QVERIFY(shell_->opened.isEmpty());
        // The failed run must not have removed or replaced the folder that stood in its way.
        QVERIFY(QFileInfo(copy).isDir());
        // The copy held open is told as such.
        QVERIFY(QDir(copy).removeRecursively());
        // The lock file now stands there without any copy beside it; it alone must be enough to
        // refuse the run.
        QVERIFY(QFile(SpreadsheetLockFile(copy)).open(QIODevice::WriteOnly));
        QTest::mouseClick(w.btnRun, Qt::LeftButton);
        // The answered boxes add up, so the list now holds two texts. The first is compared with
        // itself, which leaves the second and the count as the real check.
        QCOMPARE(boxes.Texts(), (QStringList{boxes.Texts().value(0), DisplayText(kKjbLockedMsg)}));
        QVERIFY(shell_->opened.isEmpty());
        QVERIFY(!QFileInfo::exists(copy));
    }

    // With the switch on, the workbooks are opened in the window's session but not handed to the
    // desktop; with it off again, the same click does show the copy.
    void duringTheDemonstrationNothingIsShown() {
        // The demonstration writes and generates through the session and shows the result
        // itself: 设计 and 生成并查看 open the workbooks unshown.
        TfrmQtBB& w = *w_;
        SetDemoSwitch(true);
        w.ListBox1->setCurrentRow(0);
        w.btnDesign->click();
        QCOMPARE(w.QtBBExcelApp.FileName(), QuickReportDir + QStringLiteral("快捷表_a.xlsx"));
        QVERIFY(w.QtBBExcelApp.OpenedBook() != nullptr);
        // The session is published under its name for the demonstration.
        QCOMPARE(w.property("QtBBExcelApp").value<ExcelApp*>(), &w.QtBBExcelApp);
        Choose(0);
        w.edtY->setText(QStringLiteral("2024"));
        w.edtM->setText(QStringLiteral("6"));
        w.btnRun->click();
        SetDemoSwitch(false);
        const QString copy = ReportDir + QStringLiteral("快捷表_a.xlsx");
        // The session has moved on from the quick report to the copy the run made.
        QCOMPARE(w.QtBBExcelApp.FileName(), copy);
        QCOMPARE(Cell(copy, 0, 2, 2), QStringLiteral("179100"));
        // Covers the design click as well as the run, since the shell has not been cleared in
        // between.
        QVERIFY(shell_->opened.isEmpty());
        // Without the switch the run shows its copy again.
        w.btnRun->click();
        QCOMPARE(shell_->opened, QStringList{copy});
    }

    // The name box puts the cursor after the offered "快捷表_": what the operator types goes
    // behind it instead of replacing it.
    // It is a panel of the window the operator works in.
    void theNameBoxKeepsItsPrefix() {
        w_->activateWindow();
        QVERIFY(TestSupport::WaitActive(w_));
        bool panel = false;
        // Set up before AskLine, which does not return until the box is closed. The finding goes
        // into a flag because a failed QVERIFY in here would leave just the lambda and not the
        // test.
        UiTest::WhenModal<QDialog>([this, &panel](QDialog* box) {
            panel = KeyWindow::Is(box) && box->window() == w_;
            auto* edit = box->findChild<QLineEdit*>(QStringLiteral("edtInput"));
            QTest::keyClicks(edit, QStringLiteral("walk"));
            box->accept();
        });
        const std::optional<QString> typed =
            OutputUi::AskLine(w_, kKjbCreateCaption, QString(), kKjbPrefix);
        QVERIFY(typed.has_value());
        // Had the offered text been selected, the typing would have replaced it and the answer
        // would be "walk" alone.
        QCOMPARE(*typed, kKjbPrefix + QStringLiteral("walk"));
        QVERIFY(panel);
    }

    // Enter moves on from the set and the month; after a run the keyboard is back on the run
    // button instead of nowhere.
    void enterMovesOnAndTheRunKeepsTheKeyboard() {
        TfrmQtBB& w = *w_;
        // As the keyboard delivers it: the release goes to whatever has the focus by then.
        const auto enter = [&w](QWidget* field) {
            field->setFocus();
            QTest::keyPress(field, Qt::Key_Return);
            // The release goes to the widget that has the focus now, not to `field`. If the run
            // button reacted to it, entering the month would start a run.
            QTest::keyRelease(w.focusWidget(), Qt::Key_Return);
        };
        enter(w.cmbZT);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edtY));
        enter(w.edtY);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edtM));
        enter(w.edtM);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.btnRun));
        QVERIFY(shell_->opened.isEmpty());  // the release did not press the button
        w.ListBox1->setCurrentRow(0);
        Choose(0);
        w.edtY->setText(QStringLiteral("2024"));
        w.edtM->setText(QStringLiteral("3"));
        // Here press and release both go to the button, which does start the run.
        QTest::keyClick(w.btnRun, Qt::Key_Return);
        QVERIFY2(recorder_->Texts().isEmpty(), qPrintable(recorder_->Texts().join(u'|')));
        QCOMPARE(shell_->opened.size(), 1);
        // Checked after the run and its showing are over, when the focus must be back where the
        // operator left it.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.btnRun));
    }

    // The year typed and Enter into the month, which holds 12: the figure typed there takes the
    // place of the 12, whether Enter was released first (a slow hand) or after the month's first
    // digit was pressed (a fast hand), and Enter on to 生成并查看 passes the month's check; the
    // year keeps its own figure.
    void theMonthEnterMovesIntoTakesTheFigureTyped_data() {
        // `rolled` says whether the next key goes down before Enter is released; `month` is both
        // what is typed and what the field must hold at the end.
        QTest::addColumn<bool>("rolled");
        QTest::addColumn<QString>("month");
        QTest::newRow("a slow hand, 1") << false << "1";
        QTest::newRow("a fast hand, 1") << true << "1";
        QTest::newRow("a fast hand, 11") << true << "11";
    }
    void theMonthEnterMovesIntoTakesTheFigureTyped() {
        QFETCH(bool, rolled);
        QFETCH(QString, month);
        TestSupport::ProgramWindowRules rules;
        TfrmQtBB& w = *w_;
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.edtY->setText(QStringLiteral("2025"));
        // A value of two digits makes a wrong result visible: a typed 1 added to the 12 instead of
        // replacing it would give 121 or 112.
        w.edtM->setText(QStringLiteral("12"));
        w.edtY->setFocus();
        // The focus may arrive with a delay, and keys sent earlier could go to another field, so
        // the test waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY),
                                  TestSupport::kHangMs);
        // Types the year and Enter, then the month's first digit, which must land in the field
        // that Enter has moved to.
        QVERIFY(TestSupport::TypeAndEnter(QStringLiteral("2026"), month.left(1), rolled));
        // Types the rest of the month and Enter. For 11 that is the second 1; for 1 nothing is
        // left and Enter comes alone.
        QVERIFY(TestSupport::TypeAndEnter(month.mid(1), QString(), false));
        QCOMPARE(w.edtY->text(), QStringLiteral("2026"));
        QCOMPARE(w.edtM->text(), month);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnRun));
        QVERIFY2(recorder_->Texts().isEmpty(), qPrintable(recorder_->Texts().join(u'|')));
        // Enter in the month only moves to the button, so no copy may have been opened yet.
        QVERIFY(shell_->opened.isEmpty());
    }

    // Checks which refusal comes first: with one report listed but none selected the run asks for
    // a choice, and with an empty list the message about the list takes its place.
    void refusalsBeforeARun() {
        TfrmQtBB& w = *w_;
        w.btnRun->click();
        QCOMPARE(recorder_->Texts(), QStringList{kKjbRunNoneMsg});
        QVERIFY(QFile::remove(QuickReportDir + QStringLiteral("快捷表_a.xlsx")));
        // The file was removed behind the window's back; FormShow reads the folder again.
        w.FormShow();
        QCOMPARE(w.pnlBB->text(), QStringLiteral("现有表( 共 0 张 )"));
        recorder_->Clear();
        w.btnRun->click();
        w.btnDesign->click();
        // Both buttons give the same text, one message for each click, although no set is chosen
        // either.
        QCOMPARE(recorder_->Texts(), (QStringList{kKjbEmptyListMsg, kKjbEmptyListMsg}));
        // A missing folder lists nothing.
        QuickReportDir = dir_->Path(QStringLiteral("gone/"));
        w.FormShow();
        QCOMPARE(w.ListBox1->count(), 0);
    }

    // Goes through no selection, a question answered No and one answered Yes. Only the last may
    // touch the files, and it takes the copy along.
    void deleting() {
        TfrmQtBB& w = *w_;
        w.btnDel->click();
        QCOMPARE(recorder_->Texts(), QStringList{kKjbDelNoneMsg});
        recorder_->Clear();
        w.ListBox1->setCurrentRow(0);
        recorder_->QueueAnswer(MsgAnswer::No);
        w.btnDel->click();
        QCOMPARE(w.ListBox1->count(), 1);
        recorder_->Clear();
        // The copy is made by hand here, as no run has taken place.
        QFile(ReportDir + QStringLiteral("快捷表_a.xlsx")).open(QIODevice::WriteOnly);
        recorder_->QueueAnswer(MsgAnswer::Yes);
        w.btnDel->click();
        QCOMPARE(recorder_->Texts(), (QStringList{kKjbDelAskMsg, kDelDoneMsg}));
        QCOMPARE(w.ListBox1->count(), 0);
        QCOMPARE(w.pnlBB->text(), QStringLiteral("现有表( 共 0 张)"));
        QVERIFY(!QFileInfo::exists(QuickReportDir + QStringLiteral("快捷表_a.xlsx")));
        QVERIFY(!QFileInfo::exists(ReportDir + QStringLiteral("快捷表_a.xlsx")));
    }

private:
    // Creates the window through its registered command instead of its constructor, so the
    // registration is tested too. created_ owns the window; w_ is the same object under its own
    // type and is not valid after created_ is reset.
    void Open() {
        created_ = FindCommandWindow(QStringLiteral("TfrmQtBB"))->create({});
        w_ = qobject_cast<TfrmQtBB*>(created_.get());
        QVERIFY(w_ != nullptr);
        w_->show();
    }
    // The handler is called here because setting the index by code is no choice by the operator.
    // choosingASet expects its message exactly once, so setCurrentIndex must not run the handler
    // as well.
    void Choose(int index) {
        w_->cmbZT->setCurrentIndex(index);
        w_->cmbZTSelect();
    }
    // Replaces the window's input box by one that returns `typed` without showing anything and
    // keeps what it was asked with for later checks. It stays in place until the next call.
    void Answer(const QString& typed) {
        w_->InputBox = [this, typed](const QString& caption, const QString& prompt,
                                     const QString& value) -> std::optional<QString> {
            lastCaption_ = caption;
            lastPrompt_ = prompt;
            lastDefault_ = value;
            return typed;
        };
    }
    // Writes a workbook of two sheets: 表一 with the company name and `bankFormula` at row 2, column
    // 2, and 表二 with a formula that must stay unevaluated. Called again with the same name, it
    // replaces the file, which generatingAndShowing relies on to change the formula between runs.
    void MakeQuickReport(const QString& name, const QString& bankFormula) {
        Xlsx::NewWorkbook nb;
        Xlsx::NewSheet& first = nb.AddSheet(QStringLiteral("表一"));
        first.SetText(1, 1, QStringLiteral("?DWMC()"));
        first.SetText(2, 2, bankFormula);
        nb.AddSheet(QStringLiteral("表二")).SetText(1, 1, QStringLiteral("?CW(1002,6)"));
        QString error;
        QVERIFY2(nb.Save(QuickReportDir + name, &error), qPrintable(error));
    }

    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<FakeDesktopShell> shell_;
    std::unique_ptr<MessageRecorder> recorder_;
    std::unique_ptr<QDialog> created_;
    TfrmQtBB* w_ = nullptr;
    QString lastCaption_, lastPrompt_, lastDefault_;
};

TAVRIX_QTEST(MyQtBBTest)
#include "MyQtBBTest.moc"
