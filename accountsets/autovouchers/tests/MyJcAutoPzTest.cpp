// The list of period-end voucher definitions and its editor, driven by their component names on
// the shared test account set and on a set created from template 52 (with screenshots of the
// list and of the editor on a carry-over when TAVRIX_SCREENSHOT_DIR names a folder).

#include "accountsets/autovouchers/MyJcAutoPz.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "accountsets/autovouchers/JcAutoPzCore.h"
#include "accountsets/autovouchers/MyJcAutoPz_set.h"
#include "accountsets/sets/ZtCreate.h"
#include "accountsets/widgets/GridRowDragUi.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "core/app/CommandRegistry.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/base/WindowRules.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FieldMenu.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/QueryRows.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Setting the index from code does not emit Qt's activated signal, which belongs to a choice by
// the user, so the handler is called by hand. An unknown name gives index -1 and leaves nothing
// chosen.
void Choose(TfrmJcAutoPz& window, const QString& name) {
    window.cmbZT->setCurrentIndex(window.cmbZT->findText(name));
    window.cmbZTSelect();
}

// Starts at 1 to skip the header row. An empty list still has one blank data row, which would come
// back as one empty text.
QStringList Column(StringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) {
        texts << grid->Cells(col, r);
    }
    return texts;
}

// Finds the row by its summary in column 2, because row numbers shift as definitions are added and
// ordered. A summary that is not there ends the run through qFatal: a QVERIFY in a helper would
// only return from the helper.
void SelectRowOf(TfrmJcAutoPz& window, const QString& summary) {
    for (int r = 1; r < window.StrGrd_mc->RowCount(); ++r) {
        if (window.StrGrd_mc->Cells(2, r) == summary) {
            window.StrGrd_mc->setCurrentCell(r, 2);
            return;
        }
    }
    qFatal("no definition %s", qPrintable(summary));
}

// Acts on the definition editor that the next 增加 or 查看、修改 opens, in place of the operator;
// an editor still open afterwards is closed as by its frame.
void WhenEditorShown(std::function<void(TfrmJcAutoPz_set&)> drive) {
    // Has to be called before the click that opens the editor, since that click returns only once
    // the editor has closed. The tests therefore check the outcome right after it.
    UiTest::WhenModal<TfrmJcAutoPz_set>([drive](TfrmJcAutoPz_set* editor) {
        drive(*editor);
        // A failed QCOMPARE inside drive returns from drive alone and leaves the editor open.
        // Rejecting it ends the modal loop, so the test can go on and report.
        if (editor->isVisible()) {
            editor->reject();
        }
    });
}

// The radio index is also the stored class: 0 for custom lines, 1 for cost of sales, 2 for
// carry-over and 3 for depreciation. The handler is called by hand and shows the fields of the
// class, filling in a default summary for 1 and 3.
void ChooseClass(TfrmJcAutoPz_set& editor, int lb) {
    editor.rdoGrpLB->SetItemIndex(lb);
    editor.rdoGrpLBClick();
}

// Compares by the code cut from the entry, so a test need not know the account's full name. The
// source and target lists use a code column of 20, unlike the line grid with its 11.
void Tick(TfrmJcAutoPz_set& editor, const QString& code, bool on) {
    for (int i = 0; i < editor.chkLstOUT->count(); ++i) {
        QListWidgetItem* item = editor.chkLstOUT->item(i);
        if (AutoPzEntryCode(item->text(), 20) == code) {
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
    qFatal("no source %s", qPrintable(code));
}

// Chooses by code in the same way as Tick, then calls the handler that a choice by the operator
// would run.
void ChooseTarget(TfrmJcAutoPz_set& editor, const QString& code) {
    for (int i = 0; i < editor.cmbIN->count(); ++i) {
        if (AutoPzEntryCode(editor.cmbIN->itemText(i), 20) == code) {
            editor.cmbIN->setCurrentIndex(i);
            editor.cmbINSelect();
            return;
        }
    }
    qFatal("no target %s", qPrintable(code));
}

// Takes the database name because the template test also reads cwFrm.mdb. The error text is read
// from q after a failed open, so OpenQuery must have set q by then.
QStringList Rows(const QString& db, const QString& sql) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql)) {
        qFatal("%s", qPrintable(q->ErrorText()));
    }
    return TestSupport::JoinedRows(*q);
}

const QString kDb = QStringLiteral("cw1.mdb");

}  // namespace

// The class has Q_OBJECT and is declared in a .cpp, so the .moc include at the end has to stay for
// it to link.
class MyJcAutoPzTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function. The folder comes first, then SysDataDir, then
    // the databases that go into it. The editor is registered as a command window, through which
    // the list can open it.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeRegisteredFixtureAccountSet(&error), qPrintable(error));
        RegisterJcAutoPzSetWindow();
    }
    // Undoes init after each test. Idle connections are dropped before the folder is removed, so
    // that none still holds a file in it.
    void cleanup() {
        UnregisterCommandWindow(AutoPzWindows::kJcAutoPzSet);
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    // Creates the window through its launcher entry without showing it and asks that same window
    // for its row count, which is 1 with what init set up. The entry is taken out again so that
    // later tests start without it.
    void registeredWithTheLauncher() {
        RegisterAutoPzWindow();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmJcAutoPz"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create();
        QCOMPARE(entry->chooserRows(*window), 1);
        UnregisterCommandWindow(QStringLiteral("TfrmJcAutoPz"));
    }

    // One run through the life of the list, where every step builds on the one before: the
    // carry-over becomes definition 1 and the depreciation definition 2, and the orderings and the
    // deletion below count on these two numbers.
    void addsChangesOrdersAndDeletes() {
        // Catches the message boxes so that none waits for an operator, and keeps their texts in
        // order; answers to questions are queued beforehand.
        MessageRecorder recorder;
        TfrmJcAutoPz window;
        window.show();
        window.btnAddClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套！"));
        Choose(window, QStringLiteral("测试账套"));
        // No definitions: one empty data row, on which delete and modify do nothing.
        QCOMPARE(window.StrGrd_mc->RowCount(), 2);
        window.StrGrd_mc->setCurrentCell(1, 1);
        recorder.Clear();
        window.btnDelClick();
        window.btnModiClick();
        QVERIFY(recorder.Texts().isEmpty());

        // A carry-over of the income into 实收资本 on the credit side.
        WhenEditorShown([](TfrmJcAutoPz_set& editor) {
            QCOMPARE(editor.lblTitle->text(), QStringLiteral("期末自动生成凭证的设置【增加】"));
            // With no class chosen the save only gives a message and the editor stays open, so the
            // same editor can go on to be filled.
            editor.btnSaveClick();  // no class
            ChooseClass(editor, 2);
            // isVisibleTo asks whether the panel would show inside the editor, which tells the
            // class panels apart whatever the state of the windows around them.
            QVERIFY(editor.pnl_2->isVisibleTo(&editor) && !editor.pnl_0->isVisibleTo(&editor));
            editor.edtZY0->setText(QStringLiteral("结转收入"));
            Tick(editor, QStringLiteral("6001"), true);
            // 6602001 is an expense and 6001 is income, so the first save is refused; unticking it
            // leaves a valid choice and the second save closes the editor.
            Tick(editor, QStringLiteral("6602001"), true);
            ChooseTarget(editor, QStringLiteral("4001"));
            editor.rdoGrpFX2->SetItemIndex(1);
            editor.ShowCarryOverEntry();
            editor.btnSaveClick();  // income with expense: stays open
            QVERIFY(editor.isVisible());
            Tick(editor, QStringLiteral("6602001"), false);
            editor.btnSaveClick();
        });
        recorder.Clear();
        window.btnAddClick();
        QCOMPARE(recorder.Texts(),
                 (QStringList{QStringLiteral("请选择一个类别！"),
                              QStringLiteral("不能同时勾选：收入科目和费用（或成本）科目！\r\n\r\n"
                                             "否则结转凭证会不正确！"),
                              QStringLiteral("保存成功！")}));
        // The editor was given only summary, source, target and side, so 每月末 and 余额 are its
        // defaults. The order 0 marks a definition not yet put in order.
        QCOMPARE(window.StrGrd_mc->Rows(1),
                 (QStringList{QStringLiteral("0"), QStringLiteral("通用结转类"),
                              QStringLiteral("结转收入"), QStringLiteral("每月末"),
                              QStringLiteral("余额"), QStringLiteral("4001 的贷方"),
                              QStringLiteral("1")}));
        QCOMPARE(window.StrGrd_mc->Row(), 1);

        // Two depreciation definitions: the second is refused without "保存成功！".
        WhenEditorShown([](TfrmJcAutoPz_set& editor) {
            ChooseClass(editor, 3);
            QCOMPARE(editor.edtZY0->text(), QStringLiteral("期末自动计提固定资产折旧"));
            editor.btnSaveClick();
        });
        recorder.Clear();
        window.btnAddClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("保存成功！")});
        // The summary is changed on purpose: with the default one the repeated text could be
        // refused first, and the rule of a single depreciation would not be reached.
        WhenEditorShown([](TfrmJcAutoPz_set& editor) {
            ChooseClass(editor, 3);
            editor.edtZY0->setText(QStringLiteral("再次计提折旧"));
            editor.btnSaveClick();
        });
        recorder.Clear();
        window.btnAddClick();
        QCOMPARE(recorder.Texts(), QStringList{kSecondDepreciation});
        // Column 6 holds the definition number. The refused one has left no row, and of the other
        // two, both still with order 0, number 1 comes first.
        QCOMPARE(Column(window.StrGrd_mc, 6),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        // Changing the carry-over: it shows as stored; unticking a source removes that row only,
        // and the unchanged summary passes the uniqueness check.
        WhenEditorShown([](TfrmJcAutoPz_set& editor) {
            QCOMPARE(editor.lblTitle->text(), QStringLiteral("期末自动生成凭证的设置【修改】"));
            QVERIFY(!editor.rdoGrpLB->isEnabled());
            QCOMPARE(editor.edtZY0->text(), QStringLiteral("结转收入"));
            QCOMPARE(editor.TickedSources(), (QStringList{QStringLiteral("6001")}));
            QCOMPARE(AutoPzEntryCode(editor.cmbIN->currentText(), 20), QStringLiteral("4001"));
            QCOMPARE(editor.rdoGrpFX2->ItemIndex(), 1);
            // The preview follows the side: with index 1 the target stands on the credit line and
            // the ticked sources on the debit line. With 借 and 贷 exchanged it would describe the
            // opposite voucher.
            QVERIFY(editor.mem_2_DspPZ->toPlainText().endsWith(
                QStringLiteral("　借：(左侧打勾的转出方科目)\n\n　　贷：") +
                editor.cmbIN->currentText().left(50)));
            // 6001 goes and 5001001 comes in the same save, so exactly one source row must be left
            // in the table. Index 2 of the time group is 年末, which the list shows afterwards on
            // the row still selected.
            Tick(editor, QStringLiteral("6001"), false);
            Tick(editor, QStringLiteral("5001001"), true);
            editor.rdoGrpWhen->SetItemIndex(2);
            editor.btnSaveClick();
        });
        SelectRowOf(window, QStringLiteral("结转收入"));
        recorder.Clear();
        window.btnModiClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(Rows(kDb, QStringLiteral("select bh, fromKjdm from pzAutoDyGL2 order by id")),
                 QStringList{QStringLiteral("1|5001001")});
        QCOMPARE(window.StrGrd_mc->Cells(3, window.StrGrd_mc->Row()), QStringLiteral("年末"));

        // Ordering: a dragged row switches to sort mode; cancelling brings the stored order
        // back, saving numbers the rows 1..n as shown.
        window.rowDrag->MoveRow(2, 1);
        QVERIFY(window.InSortMode());
        QVERIFY(window.btnAdd->isHidden() && !window.btnSort_save->isHidden());
        QCOMPARE(Column(window.StrGrd_mc, 6),
                 (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
        window.btnSort_cancelClick();
        QVERIFY(!window.InSortMode());
        QCOMPARE(Column(window.StrGrd_mc, 6),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        // The other way into the sort mode, by its button, which tells the operator how to drag.
        // The cancelled move is then repeated and this time saved.
        window.btnSortClick();
        QCOMPARE(recorder.LastText(),
                 QStringLiteral("鼠标按住[生成顺序]列的某行，\r\n并将其拖到适当位置即可排序。"));
        window.rowDrag->MoveRow(2, 1);
        window.btnSort_saveClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("新的排序已生效。"));
        QCOMPARE(Rows(kDb, QStringLiteral("select bh, xh from pzAutoMcGL2 order by xh")),
                 (QStringList{QStringLiteral("2|1"), QStringLiteral("1|2")}));
        // The first column shows the new order numbers, 1 and 2 in place of two zeros, so the list
        // has been brought up to date after the save.
        QCOMPARE(Column(window.StrGrd_mc, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        // Deleting asks first; No keeps it, Yes removes the definition and its source rows.
        SelectRowOf(window, QStringLiteral("结转收入"));
        // The answer is queued before the click because the question is put and answered inside
        // it. After No the grid still has 3 rows: the header and two definitions.
        recorder.QueueAnswer(MsgAnswer::No);
        window.btnDelClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("确实要删除该项吗？\r\n\r\n【结转收入】"));
        QCOMPARE(window.StrGrd_mc->RowCount(), 3);
        recorder.QueueAnswer(MsgAnswer::Yes);
        window.btnDelClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("删除成功！"));
        QCOMPARE(Column(window.StrGrd_mc, 6), QStringList{QStringLiteral("2")});
        // The depreciation that remains has no source rows, so the table must be empty once the
        // carry-over is gone.
        QCOMPARE(Rows(kDb, QStringLiteral("select * from pzAutoDyGL2")), QStringList());
    }

    void customDefinitionLines() {
        MessageRecorder recorder;
        TfrmJcAutoPz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        // Kept outside the first editor so that the second one, opened on the stored definition,
        // can be compared with the very text the first one showed.
        QString first;
        WhenEditorShown([&first](TfrmJcAutoPz_set& editor) {
            ChooseClass(editor, 0);
            QVERIFY(!editor.btnStudyGS->isHidden());
            // The code column of this grid is 11 wide: "1122" is followed by seven blanks and
            // "6602001" by four. Entries built by the test must use 11 as well.
            QCOMPARE(editor.KjdmWidth(), 11);
            // The account list: an empty entry, then every leaf account; choosing one with an
            // attribute offers the items of its kind.
            QCOMPARE(editor.cmbKjkm->itemText(0), QString());
            // Making an account cell current brings up the combo box for it. Leaving the box, here
            // by calling cmbKjkmExit, writes the entry into the cell and sets the items offered in
            // column 3.
            editor.StrGrd_dy->setCurrentCell(1, 2);
            QVERIFY(!editor.cmbKjkm->isHidden());
            editor.cmbKjkm->setCurrentIndex(editor.cmbKjkm->findText(
                AutoPzAccountEntry(QStringLiteral("1122"), QStringLiteral("应收账款"), 11)));
            editor.cmbKjkmExit();
            first = editor.StrGrd_dy->Cells(2, 1);
            QCOMPARE(first, QStringLiteral("1122       应收账款"));
            QCOMPARE(editor.cmbFzkm->count(), 5);
            editor.StrGrd_dy->setCurrentCell(1, 3);
            editor.cmbFzkm->setCurrentIndex(editor.cmbFzkm->findText(QStringLiteral("华东公司")));
            editor.cmbFzkmExit();
            editor.StrGrd_dy->SetCells(4, 1, QStringLiteral("QM(1122)"));
            editor.edtZY0->setText(QStringLiteral("计提坏账"));
            editor.btnSaveClick();  // one line
            QVERIFY(editor.isVisible());
            // The name is left out because the code is what gets stored; when the definition is
            // opened again below, the cell shows the full 管理费用  折旧费.
            editor.StrGrd_dy->SetCells(
                2, 3, AutoPzAccountEntry(QStringLiteral("6602001"), QString(), 11));
            // The blanks around 平衡数 do not hide it: the save after next still counts it as the
            // second one.
            editor.StrGrd_dy->SetCells(5, 3, QStringLiteral(" 平衡数 "));
            editor.btnSaveClick();  // row 2 empty
            // Row 2 now has account and formula, which closes the gap, but rows 2 and 3 both hold
            // 平衡数, so the next refusal is for that.
            editor.StrGrd_dy->SetCells(2, 2, editor.StrGrd_dy->Cells(2, 3));
            editor.StrGrd_dy->SetCells(5, 2, QStringLiteral("平衡数"));
            editor.btnSaveClick();  // two 平衡数
            editor.StrGrd_dy->SetCells(5, 3, QString());
            editor.btnSaveClick();  // row 3 has no formula: dropped
            QCOMPARE(editor.result(), int(QDialog::Accepted));
        });
        window.btnAddClick();
        QCOMPARE(recorder.Texts(),
                 (QStringList{QStringLiteral("符合要求的行数只有：1行！至少应该有两行有合法数据！"),
                              QStringLiteral("中间不能有空行！\r\n第 2 行是空行！"),
                              QStringLiteral("一份凭证里面最多只能有一个[平衡数]！"),
                              QStringLiteral("保存成功！")}));
        // Both summary cells were empty, so the definition's 计提坏账 is stored on both lines. The
        // item 华东公司 is stored as 1, and a line without item gets 0.
        QCOMPARE(
            Rows(kDb, QStringLiteral("select bh, zdy_XhInBH, zdy_zy1, zdy_Kjdm, zdy_Fzdm1, "
                                     "zdy_jfje, zdy_dfje from pzAutoDyGL2 order by zdy_XhInBH")),
            (QStringList{QStringLiteral("1|1|计提坏账|1122|1|QM(1122)|"),
                         QStringLiteral("1|2|计提坏账|6602001|0||平衡数")}));

        // Opening it again shows the lines as stored.
        WhenEditorShown([&first](TfrmJcAutoPz_set& editor) {
            QCOMPARE(
                editor.StrGrd_dy->Rows(1),
                (QStringList{QStringLiteral("1"), QStringLiteral("计提坏账"), first,
                             QStringLiteral("华东公司"), QStringLiteral("QM(1122)"), QString()}));
            QCOMPARE(editor.StrGrd_dy->Cells(2, 2), QStringLiteral("6602001    管理费用  折旧费"));
            TestSupport::SaveScreenshot(&editor, QStringLiteral("TfrmJcAutoPz_set_custom"));
            editor.btnCancelClick();
        });
        SelectRowOf(window, QStringLiteral("计提坏账"));
        recorder.Clear();
        window.btnModiClick();
        QVERIFY(recorder.Texts().isEmpty());
    }

    // The line grid is always editable: Ctrl+V in a formula or summary cell pastes as typing
    // does, replacing the cell's text.
    void pastesIntoTheLineGrid() {
        MessageRecorder recorder;
        TfrmJcAutoPz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        QStringList cells;
        // The cells are collected in a list outside the editor and compared after it has closed,
        // so a wrong one shows beside the others.
        WhenEditorShown([&cells](TfrmJcAutoPz_set& editor) {
            ChooseClass(editor, 0);
            StringGrid* grid = editor.StrGrd_dy;
            // Gives the summary cell a text to lose; without it, replacing and inserting would
            // give the same result there.
            grid->SetCells(1, 1, QStringLiteral("旧摘要"));
            const struct {
                int col;
                QString text;
            } pastes[] = {{4, QStringLiteral("?cw(5001,3)*0.03")},
                          {5, QStringLiteral("平衡数")},
                          {1, QStringLiteral("计提税金")}};
            for (const auto& paste : pastes) {
                QGuiApplication::clipboard()->setText(paste.text);
                grid->setFocus();
                grid->setCurrentCell(1, paste.col);
                // The key goes to the grid, not to a cell editor: the grid itself has to open the
                // editor on the current cell and put the clipboard text into it.
                QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
                QLineEdit* cellEditor = nullptr;
                // An editor from the previous round may still be a child of the viewport, so only
                // a visible one is taken.
                for (auto* edit : grid->viewport()->findChildren<QLineEdit*>()) {
                    if (edit->isVisible()) {
                        cellEditor = edit;  // a closed editor may wait to be deleted
                    }
                }
                QVERIFY(cellEditor != nullptr);
                QCOMPARE(cellEditor->text(), paste.text);
                QTest::keyClick(cellEditor, Qt::Key_Return);
                QCoreApplication::processEvents();  // the cell is written, the editor goes
                cells << grid->Cells(paste.col, 1);
            }
            // Nothing is to be stored: the pasted cells were read already, and cancelling gives no
            // message, which the empty recorder confirms.
            editor.btnCancelClick();
        });
        window.btnAddClick();
        QCOMPARE(cells, (QStringList{QStringLiteral("?cw(5001,3)*0.03"), QStringLiteral("平衡数"),
                                     QStringLiteral("计提税金")}));
        QVERIFY(recorder.Texts().isEmpty());
    }

    // The editor's 1180 x 790 does not fit a smaller screen (1366 x 768 with its frame, and the
    // 800 x 800 of the test platform): it opens as a panel of the window, fitted so that the window
    // holding it lies whole on the screen's available area and it lies whole in that window, its
    // parts in their designed places inside a scroll area, and it works from its parts as before
    // (保存, reached by the keyboard, comes into view).
    void aLargeEditorOpensFittedToTheScreen() {
        MessageRecorder recorder;
        InstallWindowRules(*qApp);
        // The rules object sits on the application and would outlive this test, so the guard
        // deletes it on every way out, a failed check included.
        auto removeRules = qScopeGuard([] {
            delete qApp->findChild<QObject*>(QStringLiteral("WindowRules"),
                                             Qt::FindDirectChildrenOnly);
        });
        TfrmJcAutoPz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        // These are filled while the editor is open and checked after it has closed; a failed
        // check there ends the test function itself and not just the lambda.
        QRect framed;
        QRect available;
        bool panel = false;
        bool inside = false;
        bool saveShown = false;
        WhenEditorShown([&](TfrmJcAutoPz_set& editor) {
            QWidget* host = editor.window();
            panel = KeyWindow::Is(&editor) && host == &window;
            available = host->screen()->availableGeometry();
            // For a top-level window pos() includes the frame but size() does not, so the frame
            // margins are added to get the whole outer rectangle.
            framed = QRect(host->pos(), host->size().grownBy(WindowFrameOf(host)));
            inside = host->rect().contains(QRect(editor.mapTo(host, QPoint()), editor.size()));
            auto* area = editor.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
            QVERIFY(area != nullptr);
            QCOMPARE(editor.btnSave->parentWidget(), area->widget());
            // The position is relative to the scrolled widget and so equals the design. The
            // button's right edge is at 860 + 130 = 990, beyond a screen 800 wide, so there it can
            // only be reached by scrolling.
            QCOMPARE(editor.btnSave->geometry(), QRect(860, 740, 130, 36));  // as designed
            ChooseClass(editor, 3);
            editor.activateWindow();
            QVERIFY(TestSupport::WaitActive(&editor, TestSupport::kHangMs));
            // Laid out as the operator finds it before a key can come.
            QVERIFY(TestSupport::EventsOfTheMomentRun());
            editor.btnSave->setFocus();
            // Taken in the coordinates of the viewport: if the button is even partly scrolled out,
            // its rectangle is not contained and saveShown stays false.
            const QRect save(editor.btnSave->mapTo(area->viewport(), QPoint(0, 0)),
                             editor.btnSave->size());
            saveShown = area->viewport()->rect().contains(save);
            TestSupport::SaveScreenshot(&editor, QStringLiteral("TfrmJcAutoPz_set_fitted"));
            // Depreciation already has its default summary, so this save needs no further input
            // and shows that the fitted editor works as usual.
            editor.btnSaveClick();
        });
        window.btnAddClick();
        QVERIFY(panel);
        QVERIFY(inside);
        QVERIFY2(available.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                            .arg(framed.x())
                                                            .arg(framed.y())
                                                            .arg(framed.width())
                                                            .arg(framed.height())
                                                            .arg(available.width())
                                                            .arg(available.height())));
        QVERIFY(saveShown);
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("保存成功！")});
    }

    void costOfSalesDefinition() {
        QString error;
        // The income account of this class must have 实物加数量, attribute 4. It is set before the
        // window opens the account set, so that 6001 is offered at all.
        QVERIFY(
            ExecSql(kDb, QStringLiteral("UPDATE kjkmGL SET sx = 4 WHERE dm = '6001'"), {}, &error));
        MessageRecorder recorder;
        TfrmJcAutoPz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        WhenEditorShown([](TfrmJcAutoPz_set& editor) {
            ChooseClass(editor, 1);
            QCOMPARE(editor.edtZY0->text(), QStringLiteral("期末自动结转销售成本"));
            // Only accounts of the right category and attribute are offered.
            QCOMPARE(editor.cmbKm_sp->count(), 1);
            QCOMPARE(editor.cmbKm_sr->count(), 1);
            QCOMPARE(AutoPzEntryCode(editor.cmbKm_cb->itemText(0), 20), QStringLiteral("6602001"));
            // With no account chosen the first save gives the message about the three accounts and
            // leaves the editor open.
            editor.btnSaveClick();  // nothing chosen
            editor.cmbKm_sp->setCurrentIndex(0);
            editor.cmbKm_sr->setCurrentIndex(0);
            editor.cmbKm_cb->setCurrentIndex(0);
            // The label follows the handler and not the index set from code, so the handler is
            // called for the one label checked here.
            editor.ShowCostAccountAttr(editor.cmbKm_sp, editor.lblKm_sp_sx);
            QCOMPARE(editor.lblKm_sp_sx->text(), QStringLiteral("科目属性：实物加数量"));
            editor.rdoGrpKm_dj->SetItemIndex(1);
            editor.btnSaveClick();
        });
        window.btnAddClick();
        QCOMPARE(recorder.Texts(), (QStringList{QStringLiteral("三类科目都必须选择！"),
                                                QStringLiteral("保存成功！")}));
        // The row holds bare codes, without the names shown in the combo boxes, and the index of
        // the price group as km_dj.
        QCOMPARE(
            Rows(kDb, QStringLiteral("select LB, km_sp, km_sr, km_cb, km_dj from pzAutoMcGL2")),
            QStringList{QStringLiteral("1|1403001|6001|6602001|1")});
        QCOMPARE(window.StrGrd_mc->Cells(1, 1), QStringLiteral("商品销售成本结转类"));

        WhenEditorShown([](TfrmJcAutoPz_set& editor) {
            QCOMPARE(AutoPzEntryCode(editor.cmbKm_sr->currentText(), 20), QStringLiteral("6001"));
            QCOMPARE(editor.rdoGrpKm_dj->ItemIndex(), 1);
            QCOMPARE(editor.lblKm_cb_sx->text(), QStringLiteral("科目属性：(无)"));
            editor.rdoGrpKm_dj->SetItemIndex(0);
            editor.btnSaveClick();
        });
        window.StrGrd_mc->setCurrentCell(1, 2);
        window.btnModiClick();
        // One row with number 1, still order 0, and only km_dj turned from 1 to 0: the change was
        // written over the definition and did not add a second one.
        QCOMPARE(Rows(kDb, QStringLiteral("select bh, xh, LB, km_dj from pzAutoMcGL2")),
                 QStringList{QStringLiteral("1|0|1|0")});
    }

    // 附件数 is checked at every leaving, a refused value left once more too, and never as its own
    // menu or another window takes the keyboard.
    void theAttachmentCountIsCheckedAtEveryLeaving() {
        MessageRecorder recorder;
        TfrmJcAutoPz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        const QString box = QStringLiteral("附件数太短,请检查!");
        // Proves that the checks in the lambda ran; if no editor had opened, the test would
        // otherwise pass without having tested anything.
        bool driven = false;
        WhenEditorShown([&](TfrmJcAutoPz_set& editor) {
            driven = true;
            ChooseClass(editor, 2);
            QLineEdit* count = editor.edtFjs;
            QVERIFY(count->isVisible());
            // Keys sent to the native window are passed on to whatever widget has the focus, as
            // from a real keyboard, so Tab moves the focus by the usual way.
            QWindow* keys = count->window()->windowHandle();
            count->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(count->hasFocus(), TestSupport::kHangMs);
            // Emptied from the keyboard, as the operator does.
            QCOMPARE(count->text(), QStringLiteral("0"));
            QTest::keyClick(keys, Qt::Key_End);
            QTest::keyClick(keys, Qt::Key_Backspace);
            QVERIFY(count->text().isEmpty());
            recorder.Clear();
            // After a refusal the focus is back in the field, so the second Tab leaves it once
            // more with the same empty value. The recorder must hold one box after the first round
            // and two after the second: neither skipped nor doubled.
            for (int leaving = 1; leaving <= 2; ++leaving) {
                QTest::keyClick(keys, Qt::Key_Tab);
                QVERIFY(TestSupport::EventsOfTheMomentRun());
                QCOMPARE(recorder.Texts(), QStringList(leaving, box));
                QVERIFY(count->hasFocus());
            }
            TestSupport::MenuIsNoLeaving(
                {count, QString(), box, QStringLiteral("2"), QStringLiteral("2")}, recorder);
        });
        window.btnAddClick();
        QVERIFY(driven);
    }

    void showsTheDefinitionsOfTemplate52() {
        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(52, QStringLiteral("模板公司"),
                                                    QStringLiteral("模板有限公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));

        // The expected summaries are read from the template's own table in its order and not
        // written out here, so the test follows the shipped data. The check for emptiness keeps it
        // from comparing nothing with nothing.
        const QStringList shipped =
            Rows(QStringLiteral("cwFrm.mdb"),
                 QStringLiteral("select zy0 from pzautoMcGL2_0 where zdbh = 52 order by xh"));
        QVERIFY(!shipped.isEmpty());
        TfrmJcAutoPz window;
        window.resize(1080, 700);
        window.show();
        Choose(window, QStringLiteral("模板公司"));
        QCOMPARE(Column(window.StrGrd_mc, 2), shipped);
        QCOMPARE(window.StrGrd_mc->Cells(1, 1), QStringLiteral("通用结转类"));
        QVERIFY(window.StrGrd_mc->Cells(5, 1).contains(QStringLiteral(" 的")));
        TestSupport::SaveScreenshot(&window, QStringLiteral("TfrmJcAutoPz"));

        MessageRecorder recorder;
        int ticked = 0;
        WhenEditorShown([&ticked](TfrmJcAutoPz_set& editor) {
            ticked = static_cast<int>(editor.TickedSources().size());
            TestSupport::SaveScreenshot(&editor, QStringLiteral("TfrmJcAutoPz_set"));
            editor.btnCancelClick();
        });
        // Row 1 is the definition with the smallest order number, which is why the query below
        // picks min(xh) of the template.
        window.StrGrd_mc->setCurrentCell(1, 2);
        window.btnModiClick();
        // Counts the template's source rows of that first definition. Equal numbers mean that none
        // of its sources was lost on the way through the new set into the tick list.
        QCOMPARE(ticked,
                 Rows(QStringLiteral("cwFrm.mdb"),
                      QStringLiteral("select d.fromKjdm from pzautoDyGL2_0 d, pzautoMcGL2_0 m "
                                     "where d.zdbh = 52 and m.zdbh = 52 and d.bh = m.bh "
                                     "and m.xh = (select min(xh) from pzautoMcGL2_0 "
                                     "where zdbh = 52)"))
                     .size());
        // Two counts of 0 would also be equal, so at least one ticked source is required.
        QVERIFY(ticked > 0);
    }

private:
    // Held by pointer because one test object serves all the test functions, while init needs a
    // new folder for each and cleanup removes it.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

TAVRIX_QTEST(MyJcAutoPzTest)
#include "MyJcAutoPzTest.moc"
