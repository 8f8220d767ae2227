// The operator's workbooks window driven by its component names over a scratch OtherDir holding
// workbooks of the system's families (hidden), the shipped small forms and one more.  The
// desktop's opener is a FakeDesktopShell.

#include "reports/output/MyQtXls.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/platform/DesktopShell.h"
#include "core/workbook/NewWorkbook.h"
#include "reports/ReportCommands.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/QtXlsCore.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

// Keeps row order, so comparing the result with a QStringList checks the sorting as well as the
// contents.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// Listed after a.xlsx, which makes it row 1 in the lists of this fixture; the tests pick it by
// that index.
const QString kForms = QStringLiteral("财务实用小表格.xlsx");

}  // namespace

// Qt Test runs init() before and cleanup() after each test slot, so a test may delete or add
// workbooks without affecting the next one.
class MyQtXlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: OtherDir has to point at the filled scratch folder, and the commands have
    // to be registered, before the window is created. The window lists the folder as it is built,
    // and FindCommandWindow's result is used without a check.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        OtherDir = dir_->MakeDir(QStringLiteral("其他"));
        // Four files go in but only two are listed: the 报表_ and BBDY_ names are the hidden ones.
        // The name is appended straight to OtherDir, so that path must end with a separator.
        for (const QString& name :
             {QStringLiteral("报表_帐套1_201203.xlsx"), QStringLiteral("BBDY_ZD1.XLSX"), kForms,
              QStringLiteral("a.xlsx")}) {
            // Every workbook gets the same three sheets, in the order in which the memo is later
            // expected to name them.
            Xlsx::NewWorkbook nb;
            nb.AddSheet(QStringLiteral("账簿封面"));
            nb.AddSheet(QStringLiteral("借款单"));
            nb.AddSheet(QStringLiteral("差旅费报销单"));
            QString error;
            QVERIFY2(nb.Save(OtherDir + name, &error), qPrintable(error));
        }
        shell_ = std::make_unique<FakeDesktopShell>();
        RegisterReportCommands();
        recorder_ = std::make_unique<MessageRecorder>();
        // Built through the command registry rather than by its constructor, so the registration
        // is exercised too. created_ owns the dialog.
        created_ = FindCommandWindow(QStringLiteral("TfrmQtXls"))->create({});
        // Borrowed from created_; the cast gives null if the registry built some other dialog
        // class, and the check below then stops the test.
        w_ = qobject_cast<TfrmQtXls*>(created_.get());
        QVERIFY(w_ != nullptr);
        w_->show();
    }
    // Undoes init() in reverse: the window goes first, while the recorder and the shell still
    // exist, and the scratch folder goes last.
    void cleanup() {
        created_.reset();
        recorder_.reset();
        shell_.reset();
        UnregisterCommandWindow(QStringLiteral("TfrmQtXls"));
        ResetProcessState();
        dir_.reset();
    }

    void showsItsComponents() {
        TfrmQtXls& w = *w_;
        QCOMPARE(w.windowTitle(), QStringLiteral("实用财务小助手"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("实用财务小助手"));
        QCOMPARE(Texts(w.lstXls), (QStringList{QStringLiteral("a.xlsx"), kForms}));
        // This caption wording belongs to a freshly opened window. After a workbook is deleted or
        // added, the tests expect the other wording, 表格列表(共有 n 张).
        QCOMPARE(w.Panel1->text(), QStringLiteral("现有表( 共 2 张 )"));
        QCOMPARE(w.Memo1->toPlainText().split(u'\n'), QtXlsMemoLines());
        QVERIFY(w.Memo1->isReadOnly());
        QVERIFY(!w.chkDspSht->isChecked());
        QCOMPARE(w.chkDspSht->text(), kQtXlsShowSheets);
        QCOMPARE(w.btnAdd->text(), QStringLiteral("从外部加入表"));
        QCOMPARE(w.btnDel->text(), QStringLiteral("删除所选表"));
        QCOMPARE(w.btnOpen->text(), QStringLiteral("打开所选表"));
        QCOMPARE(w.btnClose->text(), QStringLiteral("退出"));
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmQtXls"));
    }

    void clickWithoutSheetsOpensNoWorkbook() {
        TfrmQtXls& w = *w_;
        // With chkDspSht unticked, choosing a row only puts its name in Panel2: the memo keeps its
        // opening text and no workbook is loaded.
        w.lstXls->setCurrentRow(1);
        QCOMPARE(w.Panel2->text(), kForms);
        QCOMPARE(w.Memo1->toPlainText().split(u'\n'), QtXlsMemoLines());
        QVERIFY(w.QtXlsExcelApp.IsEmpty());
        QVERIFY(shell_->opened.isEmpty());
    }

    void sheetsListedThenDeleted() {
        TfrmQtXls& w = *w_;
        // Ticked before the row is chosen, so the choice itself loads the workbook and lists its
        // sheets.
        w.chkDspSht->setChecked(true);
        w.lstXls->setCurrentRow(1);
        // The text starts with an empty line, and another empty line precedes each sheet name, so
        // three sheets make eight lines.
        QCOMPARE(w.Memo1->toPlainText().split(u'\n'),
                 (QStringList{QString(), QStringLiteral("该表格中共有如下几个工作表："), QString(),
                              QStringLiteral("●账簿封面"), QString(), QStringLiteral("●借款单"),
                              QString(), QStringLiteral("●差旅费报销单")}));
        QCOMPARE(w.QtXlsExcelApp.FileName(), OtherDir + kForms);
        QVERIFY(shell_->opened.isEmpty());
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmQtXls-sheets"));
        // Queued before the click, because the question is asked while click() is still running.
        recorder_->QueueAnswer(MsgAnswer::Yes);
        w.btnDel->click();
        QCOMPARE(recorder_->Texts(), (QStringList{kQtXlsDelAskMsg, kDelDoneMsg}));
        QVERIFY(!QFileInfo::exists(OtherDir + kForms));
        // The workbook was loaded when its file was deleted; the window must let go of it as well
        // as drop the row.
        QVERIFY(w.QtXlsExcelApp.IsEmpty());
        QCOMPARE(Texts(w.lstXls), QStringList{QStringLiteral("a.xlsx")});
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        QCOMPARE(w.Panel1->text(), QStringLiteral("表格列表(共有 1 张)"));
    }

    // A mouse click on a workbook lists its sheets; so do the arrow keys.  The list taking the
    // focus chooses nothing.
    void aClickOrAnArrowChoosesTheWorkbook() {
        TfrmQtXls& w = *w_;
        // The focus checks below need an active window: QApplication::focusWidget() is null while
        // no window of the application has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kHangMs));
        w.chkDspSht->setChecked(true);
        const QStringList sheets{QString(), QStringLiteral("该表格中共有如下几个工作表："),
                                 QString(), QStringLiteral("●账簿封面"),
                                 QString(), QStringLiteral("●借款单"),
                                 QString(), QStringLiteral("●差旅费报销单")};
        // Tab leaves the list and Backtab returns to it, so the list takes the focus from the
        // keyboard, with no click involved.
        QTest::keyClick(&w, Qt::Key_Tab);
        QTest::keyClick(&w, Qt::Key_Backtab);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.lstXls, TestSupport::kHangMs);
        // 说明 is the caption while nothing is chosen, so the focus alone has neither named nor
        // loaded a workbook.
        QCOMPARE(w.Panel2->text(), QStringLiteral("说明"));
        QCOMPARE(w.Memo1->toPlainText().split(u'\n'), QtXlsMemoLines());

        QListWidgetItem* forms = w.lstXls->item(1);
        // An item view receives its mouse events on the viewport, and visualItemRect() is in
        // viewport coordinates, so both must be used together.
        QTest::mouseClick(w.lstXls->viewport(), Qt::LeftButton, {},
                          w.lstXls->visualItemRect(forms).center());
        QCOMPARE(w.Panel2->text(), kForms);
        QCOMPARE(w.Memo1->toPlainText().split(u'\n'), sheets);
        QCOMPARE(w.QtXlsExcelApp.FileName(), OtherDir + kForms);

        // Moves from row 1 to row 0; the loaded workbook has to follow the new choice.
        QTest::keyClick(w.lstXls, Qt::Key_Up);
        QCOMPARE(w.Panel2->text(), QStringLiteral("a.xlsx"));
        QCOMPARE(w.QtXlsExcelApp.FileName(), OtherDir + QStringLiteral("a.xlsx"));
        QVERIFY(shell_->opened.isEmpty());
        QVERIFY(recorder_->Texts().isEmpty());
    }

    void addingFromElsewhere() {
        TfrmQtXls& w = *w_;
        const QString from = dir_->MakeDir(QStringLiteral("Downloads"));
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        // Adding is therefore tested on names and copying, not on workbook contents.
        QFile(from + QStringLiteral("Book1.XLSX")).open(QIODevice::WriteOnly);
        QFile(from + QStringLiteral("快捷表_x.xlsx")).open(QIODevice::WriteOnly);
        // Stands in for the file dialog, which would otherwise wait for a user. The lambda
        // captures from by reference, so it may be called only while this test is running.
        w.OpenDialog1 = [&]() -> QString { return from + QStringLiteral("Book1.XLSX"); };
        w.btnAdd->click();
        QCOMPARE(recorder_->Texts(), QStringList{kAddDoneMsg});
        // The file is taken in under a lower-case name, Book1.XLSX becoming book1.xlsx, and is
        // sorted between the two already there.
        QCOMPARE(Texts(w.lstXls),
                 (QStringList{QStringLiteral("a.xlsx"), QStringLiteral("book1.xlsx"), kForms}));
        QCOMPARE(w.Panel1->text(), QStringLiteral("表格列表(共有 3 张)"));
        QVERIFY(QFileInfo::exists(OtherDir + QStringLiteral("book1.xlsx")));
        recorder_->Clear();
        // A 快捷表_ name is refused with the conflict message, and the list stays at three rows.
        w.OpenDialog1 = [&]() -> QString { return from + QStringLiteral("快捷表_x.xlsx"); };
        w.btnAdd->click();
        QCOMPARE(recorder_->Texts(), QStringList{kQtXlsConflictMsg});
        QCOMPARE(w.lstXls->count(), 3);
    }

    void openingHandsTheFileToTheDesktop() {
        TfrmQtXls& w = *w_;
        // Nothing is chosen yet, so opening and deleting each answer with their own message and go
        // no further.
        w.btnOpen->click();
        QCOMPARE(recorder_->Texts(), QStringList{kQtXlsNoneMsg});
        w.btnDel->click();
        QCOMPARE(recorder_->LastText(), kQtXlsDelNoneMsg);
        recorder_->Clear();
        w.lstXls->setCurrentRow(0);
        w.btnOpen->click();
        QCOMPARE(shell_->opened, QStringList{OtherDir + QStringLiteral("a.xlsx")});
        // Emits the signal directly instead of simulating a double click. The count of two is one
        // file from the button and one from here.
        emit w.lstXls->itemDoubleClicked(w.lstXls->item(1));
        QCOMPARE(shell_->opened.size(), 2);
        QVERIFY(recorder_->Texts().isEmpty());
    }

    // The list frames an entry without choosing it when it takes the focus from the keyboard;
    // Enter on that entry opens it, as a double click does.
    void enterOnTheFramedEntryOpensIt() {
        TfrmQtXls& w = *w_;
        // NoUpdate moves the current index but leaves the selection empty, which is the state of a
        // list that has only been given the focus.
        w.lstXls->selectionModel()->setCurrentIndex(w.lstXls->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
        QTest::keyClick(w.lstXls, Qt::Key_Return);
        QVERIFY(recorder_->Texts().isEmpty());
        QCOMPARE(shell_->opened, QStringList{OtherDir + QStringLiteral("a.xlsx")});
    }

    void missingFolderListsNothing() {
        // The folder is read when the window is built, so a new window is needed after OtherDir
        // changes. w_ points at the destroyed one from here on, hence the local w.
        created_.reset();
        // Path() only names the folder, while MakeDir() is what the other tests use to create one.
        // The missing folder must give an empty list and a count of 0.
        OtherDir = dir_->Path(QStringLiteral("gone/"));
        created_ = FindCommandWindow(QStringLiteral("TfrmQtXls"))->create({});
        auto* w = qobject_cast<TfrmQtXls*>(created_.get());
        QCOMPARE(w->lstXls->count(), 0);
        QCOMPARE(w->Panel1->text(), QStringLiteral("现有表( 共 0 张 )"));
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<FakeDesktopShell> shell_;
    std::unique_ptr<MessageRecorder> recorder_;
    std::unique_ptr<QDialog> created_;
    // Not owned: valid only as long as the dialog in created_ that init() made.
    TfrmQtXls* w_ = nullptr;
};

TAVRIX_QTEST(MyQtXlsTest)
#include "MyQtXlsTest.moc"
