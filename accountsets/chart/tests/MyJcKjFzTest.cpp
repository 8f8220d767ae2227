// The chart-of-accounts window driven by its component names, on the shared test account set
// registered in a system database, and on a set created from template 51 (with screenshots of
// the window and of the item editor when TAVRIX_SCREENSHOTS names a folder).

#include "accountsets/chart/MyJcKjFz.h"

#include <vector>

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "accountsets/chart/MyJcFz2FrmQtZT.h"
#include "accountsets/chart/MyJcFz2S.h"
#include "accountsets/chart/MyJcKjFzFilt.h"
#include "accountsets/chart/MyJcKm2S.h"
#include "accountsets/sets/ZtCreate.h"
#include "accountsets/widgets/RadioGroupWidget.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/ChartWindowLink.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GridChecks.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Finds a child by object name and type. findChild searches the whole widget tree, and a name that
// exists on a widget of another type counts as missing too. A miss ends the process through
// qFatal, so callers use the result without a null check.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

// Selects the row whose column 1 holds the code and then calls the grid's click handler directly,
// because moving the current cell from code is no mouse click. Row 0 is the heading, so the search
// starts at 1. An unknown code aborts the run instead of leaving the previous account selected and
// letting later checks read the wrong one.
void ClickAccount(TfrmJcKjFz& window, const QString& code) {
    StringGrid* grid = window.StrGrd_kj;
    for (int r = 1; r < grid->RowCount(); ++r) {
        if (grid->Cells(1, r) == code) {
            grid->setCurrentCell(r, 1);
            window.StrGrd_kjClick();
            return;
        }
    }
    qFatal("no account %s", qPrintable(code));
}

// Texts of one column from row 1 down, without the heading. List index i is therefore grid row i +
// 1, which callers looking up a row must add back. A grid with nothing to list keeps one blank
// row, so the tests compare an empty list with a single empty string and not with an empty
// QStringList.
QStringList Column(StringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) {
        texts << grid->Cells(col, r);
    }
    return texts;
}

// Sets the combo's index and then runs the selection handler by hand, in that order, since the
// handler has to find the new set already current. findText gives -1 for a name that is not
// listed, which leaves the combo without a choice.
void Choose(TfrmJcKjFz& window, const QString& name) {
    window.cmbZT->setCurrentIndex(window.cmbZT->findText(name));
    window.cmbZTSelect();
}

// The window as the launcher opens it, shown: its set chooser is free.
bool OpensFree() {
    // Goes through the command registry as the launcher does, so a preselection left over from an
    // earlier picker opening would show up here as a disabled chooser. An unregistered window
    // gives false, which fails the caller's QVERIFY. The cast is unchecked and relies on this
    // entry creating a TfrmJcKjFz.
    const CommandWindowEntry* entry = FindCommandWindow(ChartWindows::kJcKjFz);
    if (entry == nullptr) {
        return false;
    }
    std::unique_ptr<QDialog> window = entry->create();
    window->show();
    return static_cast<TfrmJcKjFz&>(*window).cmbZT->isEnabled();
}

}  // namespace

// Drives the chart window through its public components and handlers and checks what the grids
// show, what was said to the user and what reached the databases. Each test starts from a new
// scratch folder holding the system databases and the fixture set 测试账套, so tests may delete or
// rename rows freely. Windows that run modally are handled by a WhenModal lambda set up before the
// call that opens them, because that call does not return until they close; values the lambda
// collects are mostly checked afterwards.
class MyJcKjFzTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. SysDataDir has to name the scratch folder before the system databases
    // are copied into it and the fixture set is registered. A failed QVERIFY here keeps the test
    // function from running.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeRegisteredFixtureAccountSet(&error), qPrintable(error));
        // The windows registered here are the ones the tests open for real. A menu command whose
        // window is not registered brings up a placeholder notice instead, which the test of menu
        // item 9 relies on.
        RegisterChartWindow();
        RegisterJcKm2SWindow();
        RegisterJcFz2SWindow();
        RegisterJcFz2FrmQtZTWindow();
        RegisterJcKjFzFiltWindow();
    }
    // Undoes init in an order that matters at the end: idle database connections are dropped
    // before dir_ is reset, since a database file still held open cannot be deleted with its
    // folder on Windows.
    void cleanup() {
        SetChartWindowOpener({});
        // Same five names as registered in init. A window added there needs its name here too, or
        // its registration outlives the test. Windows that a single test registers are taken out
        // by that test.
        for (const QString& window :
             {ChartWindows::kJcKjFz, ChartWindows::kJcKm2S, ChartWindows::kJcFz2S,
              ChartWindows::kJcFz2FrmQtZT, ChartWindows::kJcKjFzFilt}) {
            UnregisterCommandWindow(window);
        }
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    // The windows the chart window's clicks and keys open are panels of it, one in front of
    // another, and Esc closes each.
    void theWindowsItOpensArePanelsOfIt() {
        // Opens the windows from one chart window, one case after another, so a case also shows
        // that the chart window is usable again after the previous panel was closed.
        struct Case {
            const char* label;
            const char* clicked;
            std::vector<TestSupport::PanelStep> steps;
            QStringList shown;
        };
        // A step names the window expected in front and, optionally, a key to press in it. In the
        // last case F6 in frmJcFz2S brings up frmJcFz2DspKj, and closing that leaves frmJcFz2S in
        // front again, so the editor appears twice, in the steps and in the expected list.
        const Case cases[] = {
            {"增加明细科目的方法",
             "sTxtMemo",
             {{QStringLiteral("frmJcKjFzHow")}},
             {QStringLiteral("frmJcKjFzHow 面板")}},
            {"属性设置举例 (help)",
             "sTxtMemo2",
             {{QStringLiteral("frmHelp")}},
             {QStringLiteral("frmHelp 面板")}},
            {"增加会计科目",
             "btnAdd_kj",
             {{QStringLiteral("frmJcKm2S")}},
             {QStringLiteral("frmJcKm2S 面板")}},
            {"增加辅助科目, then F6's table",
             "btnAdd_fz",
             {{QStringLiteral("frmJcFz2S"), Qt::Key_F6},
              {QStringLiteral("frmJcFz2DspKj")},
              {QStringLiteral("frmJcFz2S")}},
             {QStringLiteral("frmJcFz2S 面板"), QStringLiteral("frmJcFz2DspKj 面板"),
              QStringLiteral("frmJcFz2S 面板")}},
        };
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        for (const Case& c : cases) {
            // The chart window is made active again before the next click, so that the case starts
            // from it and not from whatever had the focus when the last panel closed.
            window.activateWindow();
            QVERIFY(TestSupport::WaitActive(&window));
            // Looked up as a plain QWidget because the clicked components are of different types,
            // texts as well as buttons.
            auto* clicked = Child<QWidget>(window, c.clicked);
            const QStringList shown = TestSupport::OpenInTurn(
                window, [clicked] { QTest::mouseClick(clicked, Qt::LeftButton); }, c.steps);
            // Compared with QVERIFY2 so that a failure prints the case's label and the windows
            // that really came up.
            QVERIFY2(shown == c.shown, qPrintable(QString::fromUtf8(c.label) +
                                                  QStringLiteral("：") + shown.join(u',')));
        }
        QVERIFY2(recorder.Texts().isEmpty(), qPrintable(recorder.Texts().join(u'|')));
    }

    // Clicks three accounts in turn on one window: one with the kind 户头, one with fixed assets and
    // one with no attribute. The last click also proves that the item list and the hint of the
    // earlier ones are cleared away.
    void aClickedAccountShowsTheItemsItMayUse() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        // The rule 4333 gives the digits per level: 1002 is level one, and 1002001 (4 + 3 digits)
        // level two. Row 3 holds 1002001, and its name is indented by four blanks for its level.
        QCOMPARE(Child<QLabel>(window, "lblKjgs")->text(), QStringLiteral("( 编码规则：4333 )"));
        QCOMPARE(window.StrGrd_kj->Cells(1, 1), QStringLiteral("1001"));
        QCOMPARE(window.StrGrd_kj->Cells(2, 3), QStringLiteral("    工商银行"));
        // Before an account is clicked the item grid has just its blank row.
        QCOMPARE(Column(window.StrGrd_fz, 1), QStringList{QString()});

        ClickAccount(window, QStringLiteral("1002001"));
        // The account's attribute decides the kind, so the kind chooser is disabled and set to
        // index 0, 户头.
        QVERIFY(!window.rdoGrpFzLb->isEnabled());
        QCOMPARE(window.rdoGrpFzLb->ItemIndex(), 0);
        QCOMPARE(Column(window.StrGrd_fz, 1),
                 (QStringList{QStringLiteral("北方钢铁厂"), QStringLiteral("华东公司"),
                              QStringLiteral("华南公司"), QStringLiteral("零星客户"),
                              QStringLiteral("中行美元账户")}));
        QCOMPARE(Child<QLabel>(window, "lblFz2")->text(),
                 QStringLiteral("　　　　故可以使用以下【户头】中的所有名称"));
        QVERIFY(!Child<QLabel>(window, "lblCanUse")->isHidden());
        QCOMPARE(Child<QLabel>(window, "pnl_fz3")->text(), QStringLiteral(" 共 5 条记录"));

        ClickAccount(window, QStringLiteral("1602"));
        QCOMPARE(Column(window.StrGrd_fz, 1),
                 (QStringList{QStringLiteral("办公楼"), QStringLiteral("货车")}));
        // Column 3 joins first and last depreciation month. 2023.5 to 2043.4, both included, is
        // 240 months or 20 years. Column 13 carries the item's ID: row 2, 货车, is ID 9.
        QCOMPARE(window.StrGrd_fz->Cells(3, 1), QStringLiteral("2023.5～2043.4"));
        QCOMPARE(window.StrGrd_fz->Cells(13, 2), QStringLiteral("9"));

        // 1001 comes last on purpose of the sequence: lblCanUse was shown by the earlier clicks,
        // so finding it hidden now means this click hid it.
        ClickAccount(window, QStringLiteral("1001"));
        QVERIFY(
            Child<QLabel>(window, "lblFz1")->text().endsWith(QStringLiteral("]未设置任何属性，")));
        QCOMPARE(Column(window.StrGrd_fz, 1), QStringList{QString()});
        QVERIFY(Child<QLabel>(window, "lblCanUse")->isHidden());
        QVERIFY(recorder.Texts().isEmpty());
    }

    // Filters accounts and then items. Without a chosen set the filter button gives a message and
    // nothing more is needed to go on with the same window.
    void filtersNumberTheMatchesFromOne() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        window.btnFilter_kjClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个有效账套！"));
        Choose(window, QStringLiteral("测试账套"));
        // The count includes the heading row. After the filter is cleared the last row is
        // therefore all - 1, and its number in column 0 is the same figure.
        const int all = window.StrGrd_kj->RowCount();
        window.edtFilter_kj->setText(QStringLiteral("yh"));
        window.btnFilter_kjClick();
        // 银行存款 begins with yh; 工商银行 (gsyh) and 中国银行美元户 (zgyhmyh) contain it.
        QCOMPARE(Column(window.StrGrd_kj, 1),
                 (QStringList{QStringLiteral("1002"), QStringLiteral("1002001"),
                              QStringLiteral("1002002001")}));
        QCOMPARE(Column(window.StrGrd_kj, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // Characters with a meaning in SQL must be taken as plain text. As a wildcard % or _ would
        // list accounts, and a bare quote would break the statement; here all three simply match
        // nothing and leave the blank row.
        for (const QString& literal :
             {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("'")}) {
            window.edtFilter_kj->setText(literal);
            window.btnFilter_kjClick();
            QCOMPARE(Column(window.StrGrd_kj, 1), QStringList{QString()});
        }
        window.edtFilter_kj->clear();
        window.btnFilter_kjClick();
        QCOMPARE(window.StrGrd_kj->RowCount(), all);
        QCOMPARE(window.StrGrd_kj->Cells(0, all - 1), QString::number(all - 1));

        // Kind 0, 户头, is chosen directly, so the item filter has a list to work on without an
        // account being clicked.
        window.SetFzLb(0);
        window.edtFilter_fz->setText(QStringLiteral("华"));
        window.btnFilter_fzClick();
        QCOMPARE(Column(window.StrGrd_fz, 1),
                 (QStringList{QStringLiteral("华东公司"), QStringLiteral("华南公司")}));
    }

    // Enter in the account filter filters by the text typed before it, whether Enter was
    // released before the next letter was pressed or after (a fast hand): "yh", Enter, "x" lists
    // the three 银行 accounts and leaves "yhx" to filter by next.
    void enterInTheFilterFiltersByTheTextTypedBeforeIt() {
        TestSupport::ProgramWindowRules rules;
        // A new window per pass, so that the filter text and list of the first pass cannot make
        // the second one succeed.
        for (const bool rolled : {false, true}) {
            MessageRecorder recorder;
            TfrmJcKjFz window;
            window.show();
            window.activateWindow();
            QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
            Choose(window, QStringLiteral("测试账套"));
            window.edtFilter_kj->setFocus();
            // The keys go to whichever widget has the focus, so typing must wait until the filter
            // box really has it.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                      static_cast<QWidget*>(window.edtFilter_kj),
                                      TestSupport::kHangMs);
            // With rolled set, the x is pressed while Enter is still down; otherwise Enter is
            // released first. Both must end alike: the list answers to yh, while the box already
            // holds yhx.
            QVERIFY(TestSupport::TypeAndEnter(QStringLiteral("yh"), QStringLiteral("x"), rolled));
            QCOMPARE(Column(window.StrGrd_kj, 1),
                     (QStringList{QStringLiteral("1002"), QStringLiteral("1002001"),
                                  QStringLiteral("1002002001")}));
            QCOMPARE(window.edtFilter_kj->text(), QStringLiteral("yhx"));
            QVERIFY(recorder.Texts().isEmpty());
        }
    }

    // Reduces the chart to one account and checks that the first menu item is disabled while the
    // second stays available.
    void theExportItemNeedsTwoAccounts() {
        MessageRecorder recorder;
        // The rows are deleted before the window reads the set, so its account list starts with
        // 1001 alone.
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("DELETE FROM kjkmGL WHERE dm <> '1001'")));
        TfrmJcKjFz window;
        window.show();
        window.btnOtherClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套！"));
        Choose(window, QStringLiteral("测试账套"));
        QMenu* menu = window.BuildOtherMenu();
        // The twelve actions include the separators, and JcKjFzMenuClick is called with these same
        // positions: the item at 11 is the one later tests open with JcKjFzMenuClick(11).
        // Inserting an item or a line shifts the numbers used throughout these tests.
        QCOMPARE(menu->actions().size(), 12);
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QVERIFY(menu->actions().at(1)->isEnabled());
        QVERIFY(menu->actions().at(2)->isSeparator());
        QCOMPARE(menu->actions().at(11)->text(),
                 QStringLiteral("设置、或解除某些辅助科目只能被一个会计科目专用"));
    }

    // The design's captions "-" of 其他快捷 are separator lines, shown without a text.
    void theOtherMenuSeparatesItsGroupsWithLines() {
        // Collects the text of every action, separators included, so a separator that still
        // carried its "-" would be caught by the checks at the end.
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        QMenu* menu = window.BuildOtherMenu();
        QList<int> separators;
        QStringList texts;
        for (int i = 0; i < menu->actions().size(); ++i) {
            QAction* action = menu->actions().at(i);
            if (action->isSeparator()) {
                separators << i;
            }
            texts << action->text();
        }
        TestSupport::SaveScreenshot(menu, QStringLiteral("JcKjFz_other_menu"));
        // Lines at 2, 8 and 10 divide the menu into items 0 to 1, 3 to 7, 9 and 11.
        QCOMPARE(separators, (QList<int>{2, 8, 10}));
        for (int i : separators) {
            QCOMPARE(texts.at(i), QString());
        }
        QVERIFY(!texts.contains(QStringLiteral("-")));
    }

    // Starts from an account that has disabled the kind list at index 0, so the change to index 5
    // and enabled can come only from the menu command.
    void aMenuItemWithoutItsWindowSaysSoAndResetsTheKindList() {
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        ClickAccount(window, QStringLiteral("1002001"));
        QString shown;
        // The notice is modal, so the lambda that rejects it must be waiting before the menu
        // command runs. The class name is kept to tell the placeholder from any other dialog.
        UiTest::WhenModal<QDialog>([&](QDialog* notice) {
            shown = notice->metaObject()->className();
            notice->reject();
        });
        window.JcKjFzMenuClick(9);
        QCOMPARE(shown, QStringLiteral("CommandPlaceholder"));
        QCOMPARE(window.rdoGrpFzLb->ItemIndex(), 5);
        QVERIFY(window.rdoGrpFzLb->isEnabled());
        QCOMPARE(Column(window.StrGrd_fz, 1),
                 (QStringList{QStringLiteral("办公楼"), QStringLiteral("货车")}));
    }

    // 从外部 Excel 文件导入…: the workbook chosen here goes to the import with the set's file,
    // lblLoading shows while it runs, and the items are read again afterwards; no file chosen,
    // no import.
    void theImportsTakeTheChosenWorkbookAndShowWhileTheyRun() {
        // Replaces the file dialog with chooseImportFile and the import windows with lambdas, so
        // the request passed between them can be inspected without a real workbook.
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        int asked = 0;
        bool ran = false;
        // An empty path stands for a cancelled file dialog. Counting the calls separates "asked
        // and cancelled" from "not asked at all", since in both cases the import would not run.
        window.chooseImportFile = [&asked](QWidget*) {
            ++asked;
            return QString();
        };
        // Returning nullptr gives the caller no dialog to show, so a create function may do its
        // whole work by itself. Here it merely records that it was reached, which must not happen.
        RegisterCommandWindow(ChartWindows::kImportFzkmXls,
                              {.create = [&ran](const std::any&) -> std::unique_ptr<QDialog> {
                                  ran = true;
                                  return nullptr;
                              }});
        window.JcKjFzMenuClick(4);
        QCOMPARE(asked, 1);
        QVERIFY(!ran);

        // Only the path travels through the request and is compared; no workbook is read here. It
        // has a Chinese folder name and an upper-case extension, and must arrive unchanged.
        const QString chosen = dir_->Path(QStringLiteral("导入/Assets.XLSX"));
        window.chooseImportFile = [&chosen](QWidget*) { return chosen; };
        FzkmXlsImportRequest got;
        bool loading = false;
        // Plays the import: it keeps the request, samples lblLoading while the chart window is
        // still waiting for it, and inserts an item into the file named in the request. That row
        // is what shows later that the grid was read again.
        RegisterCommandWindow(
            ChartWindows::kImportGdzcXls,
            {.create = [&](const std::any& request) -> std::unique_ptr<QDialog> {
                got = std::any_cast<FzkmXlsImportRequest>(request);
                loading = window.lblLoading->isVisible();
                QString error;
                if (!ExecSql(
                        got.dbFile,
                        QStringLiteral("INSERT INTO fzkmGL (bh, mc, sx) VALUES (13, '新机床', 0)"),
                        {}, &error)) {
                    qWarning("%s", qPrintable(error));
                }
                return nullptr;
            }});
        // Item 6 is the fixed-asset import, so the window ends on kind 5 and the list contains
        // 新机床. The label seen as visible inside the lambda must be hidden again by now.
        window.JcKjFzMenuClick(6);
        QCOMPARE(got.xlsFile, chosen);
        QCOMPARE(got.ztName, QStringLiteral("测试账套"));
        QVERIFY(!got.dbFile.isEmpty());
        QVERIFY(loading);
        QVERIFY(!window.lblLoading->isVisible());
        QCOMPARE(window.rdoGrpFzLb->ItemIndex(), 5);
        QVERIFY(Column(window.StrGrd_fz, 1).contains(QStringLiteral("新机床")));
        // cleanup does not know these two names, and their lambdas hold references to locals of
        // this function, so they must be gone from the registry before it returns.
        UnregisterCommandWindow(ChartWindows::kImportFzkmXls);
        UnregisterCommandWindow(ChartWindows::kImportGdzcXls);
    }

    // Opens the chart window as a picker's setup button does and reads its state from inside the
    // modal lambda, since the window is closed when OpenChartWindowFromPicker returns.
    void thePickersSetupButtonOpensTheWindowPreselected() {
        QString chosen;
        bool locked = true;
        QString grid;
        UiTest::WhenModal<TfrmJcKjFz>([&](TfrmJcKjFz* window) {
            chosen = window->cmbZT->currentText();
            locked = !window->cmbZT->isEnabled();
            grid = window->StrGrd_kj->Cells(1, 1);
            window->btnClose->click();
        });
        QCOMPARE(OpenChartWindowFromPicker(QStringLiteral("测试账套")), ChartWindowResult::Shown);
        QCOMPARE(chosen, QStringLiteral("测试账套"));
        QVERIFY(locked);
        QCOMPARE(grid, QStringLiteral("1001"));
        // The preselection belonged to that opening: the launcher's window chooses freely.
        QVERIFY(OpensFree());

        // A name that is not listed: nothing preselected, the chooser stays free.
        UiTest::WhenModal<TfrmJcKjFz>([&](TfrmJcKjFz* window) {
            // locked is still true from the first opening, so it can become false only if this
            // second lambda ran and found the chooser enabled.
            chosen = window->cmbZT->currentText();
            locked = !window->cmbZT->isEnabled();
            window->btnClose->click();
        });
        OpenChartWindowFromPicker(QStringLiteral("别的账套"));
        QVERIFY(!locked);
        QVERIFY(OpensFree());
    }

    // Deletes an account and then an item, with the confirmation answered through the recorder.
    void deletesThroughTheGridButtons() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        ClickAccount(window, QStringLiteral("5001001"));
        // The answer has to be queued before the click, because the question is asked and answered
        // inside btnDel_kjClick.
        recorder.QueueAnswer(MsgAnswer::Yes);  // 确实要删除该科目吗？
        window.btnDel_kjClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("删除成功！"));
        QVERIFY(!Column(window.StrGrd_kj, 1).contains(QStringLiteral("5001001")));
        // The list index plus one is the grid row, as Column leaves out the heading. If 5001 were
        // missing, indexOf would give -1 and the row would be 0, the heading, so the check on
        // column 7 would fail instead of reading another account.
        const int row =
            static_cast<int>(Column(window.StrGrd_kj, 1).indexOf(QStringLiteral("5001"))) + 1;
        // With 5001001 deleted, its parent 5001 reads 是 in column 7, which shows that the removal
        // also updated the parent's row.
        QCOMPARE(window.StrGrd_kj->Cells(7, row), QStringLiteral("是"));

        window.SetFzLb(0);
        const int item =
            static_cast<int>(Column(window.StrGrd_fz, 1).indexOf(QStringLiteral("零星客户"))) + 1;
        // Makes the item current before the deletion is asked for, so the button works on 零星客户 and
        // not on the row that was current after the kind was chosen.
        window.StrGrd_fz->setCurrentCell(item, 1);
        recorder.QueueAnswer(MsgAnswer::Yes);
        window.btnDel_fzClick();
        QCOMPARE(recorder.LastText(), QStringLiteral("删除成功！"));
        QVERIFY(!Column(window.StrGrd_fz, 1).contains(QStringLiteral("零星客户")));
    }

    // 行号 of the account grid (30 pixels) and of the item grid is drawn whole, not cut to "…".
    void theRowNumberHeadersShowWhole() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        // The width is fixed first, so the check that follows cannot succeed merely because the
        // column was made wider.
        QCOMPARE(window.StrGrd_kj->ColWidths(0), 30);
        for (StringGrid* grid : {window.StrGrd_kj, window.StrGrd_fz}) {
            // Receives what the heading displays, to be printed if it is cut.
            QString shown;
            QVERIFY2(TestSupport::HeaderShowsWhole(*grid, 0, 0, &shown), qPrintable(shown));
        }
        TestSupport::SaveScreenshot(&window, QStringLiteral("JcKjFz"));
    }

    // The item editor opens with the table of attributes and item kinds: every line of the
    // table on one line of the box, every tick under the heading of the kind its attribute
    // uses (日记账: 户头 and 单位).
    void theItemEditorsAttributeTableLinesUp() {
        // Measures the table as laid out on the screen, not its characters: with a proportional or
        // substituted font a tick can drift out of its column although the text is unchanged. The
        // measuring is done while the editor is open, and the comparison after it has closed.
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        QStringList wrapped;
        QMap<QString, QStringList> ticks;
        UiTest::WhenModal<TfrmJcFz2S>([&](TfrmJcFz2S* editor) {
            QPlainTextEdit* memo = editor->Memo1;
            QCoreApplication::processEvents();
            // The table may be drawn with the plain bar or the box-drawing one; both count as
            // column borders.
            const QRegularExpression bar(QStringLiteral("[|│]"));
            QTextDocument* doc = memo->document();
            // Horizontal pixel position of a character in its block. It needs a finished layout,
            // which is why the loop below asks for the rectangle of a block before using it.
            const auto x = [](const QTextBlock& block, int pos) {
                return block.layout()->lineForTextPosition(pos).cursorToX(pos);
            };
            QTextBlock heading;
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                doc->documentLayout()->blockBoundingRect(b);  // lays the block out
                if (!b.text().contains(bar)) {
                    continue;
                }
                // More than one layout line means that the table row was wrapped by the box. The
                // row's text is kept, so the failed comparison names it.
                if (b.layout()->lineCount() != 1) {
                    wrapped << b.text();
                }
                // The heading is the barred line that names both 户头 and 实物. A line with just one
                // of them is an attribute's row.
                if (b.text().contains(QStringLiteral("户头")) &&
                    b.text().contains(QStringLiteral("实物"))) {
                    heading = b;
                }
            }
            QVERIFY(heading.isValid());
            // The kinds' columns: from one bar of the heading to the next (the last to the end).
            const QStringList kinds{QStringLiteral("户头"), QStringLiteral("实物"),
                                    QStringLiteral("项目"), QStringLiteral("部门"),
                                    QStringLiteral("单位"), QStringLiteral("固定资产")};
            // Left borders of the columns, taken just behind each bar of the heading, so that
            // column k reaches from edges[k] to edges[k + 1].
            std::vector<qreal> edges;
            for (int p = 0; p < heading.text().size(); ++p) {
                if (bar.match(heading.text().mid(p, 1)).hasMatch()) {
                    edges.push_back(x(heading, p + 1));
                }
            }
            // The last column has no bar at its right, so its border is put 100 pixels past the
            // heading's text. Six bars and this one make the 7 edges for six kinds.
            edges.push_back(heading.layout()->lineAt(0).naturalTextWidth() + 100);
            QCOMPARE(edges.size(), size_t(7));
            for (QTextBlock b = heading.next(); b.isValid(); b = b.next()) {
                const QString text = b.text();
                // The text before the first bar is the attribute's name. Lines without a bar or a
                // tick hold nothing to measure and are passed over.
                const int first = static_cast<int>(text.indexOf(bar));
                if (first < 0 || !text.contains(QStringLiteral("√"))) {
                    continue;
                }
                // Removes the full-width blanks everywhere, not just at the ends, so a name spaced
                // out to fill its column still matches the plain keys of the expected map.
                const QString attribute = text.left(first).remove(QChar(0x3000)).trimmed();
                for (int p = first; p < text.size(); ++p) {
                    // U+221A is the tick √.
                    if (text.at(p) != QChar(0x221A)) {
                        continue;
                    }
                    const qreal left = x(b, p);
                    const qreal right = x(b, p + 1);
                    // Stays in place when the tick fits in no column, so a misplaced one appears
                    // by this text in the comparison instead of being dropped.
                    QString under = QStringLiteral("between columns");
                    for (size_t k = 0; k + 1 < edges.size(); ++k) {
                        // Both sides of the tick must lie within the column; one that straddles a
                        // border belongs to neither neighbour.
                        if (left >= edges[k] && right <= edges[k + 1]) {
                            under = kinds.at(static_cast<int>(k));
                        }
                    }
                    ticks[attribute] << under;
                }
            }
            TestSupport::SaveScreenshot(editor, QStringLiteral("JcFz2S_table"));
            // The entry is cancelled first and the editor left second. Until it closes,
            // btnAdd_fzClick below does not return.
            editor->btnCancel->click();
            editor->btnAddExit->click();
        });
        window.btnAdd_fzClick();
        QCOMPARE(wrapped, QStringList());
        // Ticks are gathered from left to right, so 日记账 has to list 户头 before 单位. The map's keys
        // make the order of the table's rows irrelevant.
        const QMap<QString, QStringList> expected{
            {QStringLiteral("户头"), {QStringLiteral("户头")}},
            {QStringLiteral("日记账"), {QStringLiteral("户头"), QStringLiteral("单位")}},
            {QStringLiteral("实物"), {QStringLiteral("实物")}},
            {QStringLiteral("实物加数量"), {QStringLiteral("实物")}},
            {QStringLiteral("项目"), {QStringLiteral("项目")}},
            {QStringLiteral("部门"), {QStringLiteral("部门")}},
            {QStringLiteral("单位"), {QStringLiteral("单位")}},
            {QStringLiteral("固定资产"), {QStringLiteral("固定资产")}}};
        QCOMPARE(ticks, expected);
    }

    // The green note shown for the kind 固定资产 shows all its lines, "中录入。" the last.
    void theFixedAssetNoteShowsWhole() {
        // Takes the geometry of the note while the editor is open and judges it afterwards. The
        // first and last line must lie in the viewport and there must be nothing to scroll, so
        // neither a cut line nor a hidden one can pass.
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        QRect firstLine;
        QRect lastLine;
        QRect shown;
        QString text;
        // A scroll range is never negative, so -1 left here means that the lambda did not get as
        // far as measuring.
        int scrollRange = -1;
        UiTest::WhenModal<TfrmJcFz2S>([&](TfrmJcFz2S* editor) {
            // A radio button reacts only on its indicator and label, not on its whole rectangle.
            // Six pixels from the left at half height hits the indicator however wide the button
            // is laid out. Button 5 is 固定资产.
            QTest::mouseClick(editor->rdoGrpLB->Button(5), Qt::LeftButton, {},
                              QPoint(6, editor->rdoGrpLB->Button(5)->height() / 2));
            QPlainTextEdit* note = editor->mem_gdzc;
            QVERIFY(note->isVisible());
            QCoreApplication::processEvents();
            text = note->toPlainText();
            // The rectangles of a cursor at the end and at the start of the text give the places
            // of the last and the first line.
            QTextCursor end(note->document());
            end.movePosition(QTextCursor::End);
            lastLine = note->cursorRect(end);
            firstLine = note->cursorRect(QTextCursor(note->document()));
            scrollRange = note->verticalScrollBar()->maximum();
            shown = note->viewport()->rect();
            TestSupport::SaveScreenshot(editor, QStringLiteral("JcFz2S_fixed_asset"));
            editor->btnCancel->click();
            editor->btnAddExit->click();
        });
        window.btnAdd_fzClick();
        QVERIFY(text.endsWith(QStringLiteral("\n中录入。")));
        QCOMPARE(scrollRange, 0);
        QVERIFY(shown.contains(firstLine));
        QVERIFY2(shown.contains(lastLine), qPrintable(QStringLiteral("last line at %1, box %2")
                                                          .arg(lastLine.bottom())
                                                          .arg(shown.bottom())));
    }

    // Saves an item, tries the same one again and leaves the editor, then checks that the chart
    // window has moved to the kind that was used.
    void addsAnItemThroughTheEditorAndShowsItsKind() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        UiTest::WhenModal<TfrmJcFz2S>([&](TfrmJcFz2S* editor) {
            QTest::mouseClick(editor->rdoGrpLB->Button(4), Qt::LeftButton, {},
                              QPoint(6, editor->rdoGrpLB->Button(4)->height() / 2));
            // Kind 4, 单位, brings its own fields: the address is shown, while edtDwmc stays hidden.
            QVERIFY(editor->edtAddress->isVisible());
            QVERIFY(!editor->edtDwmc->isVisible());
            editor->edtMC->setText(QStringLiteral("其它"));
            editor->btnSave->click();
            // After a save the name is locked and btnAddMore becomes available; clicking that
            // empties the name for the next item.
            QVERIFY(editor->btnAddMore->isEnabled());
            QVERIFY(!editor->edtMC->isEnabled());
            editor->btnAddMore->click();
            QVERIFY(editor->edtMC->text().isEmpty());
            editor->edtMC->setText(QStringLiteral("其它"));
            editor->btnSave->click();  // the same name in the same kind: refused
            editor->btnCancel->click();
            editor->btnAddExit->click();
        });
        window.btnAdd_fzClick();
        QVERIFY(
            recorder.Texts().contains(QStringLiteral("其它\n\n该辅助科目已经有了，不能再增加！")));
        // The list follows the kind chosen in the editor, index 4, and not the one shown before.
        // One row proves that the second save stored nothing, and the new item is the current row.
        QCOMPARE(window.rdoGrpFzLb->ItemIndex(), 4);
        QCOMPARE(Column(window.StrGrd_fz, 1), QStringList{QStringLiteral("其它")});
        QCOMPARE(window.StrGrd_fz->Row(), 1);
    }

    // 修改科目或设置属性 hands the account's row to the editor; after a save the grid shows the
    // change on the same row.
    void modifiesAnAccountThroughTheEditor() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        ClickAccount(window, QStringLiteral("1002001"));
        // Remembered before the edit, because the grid is filled again after a save and the same
        // row must be current then.
        const int row = window.StrGrd_kj->Row();
        QStringList shown;
        UiTest::WhenModal<TfrmJcKm2S>([&](TfrmJcKm2S* editor) {
            // Read before anything is changed, so these are the values the chart window handed
            // over.
            shown << editor->lblTitle->text() << editor->lblZtMc->text() << editor->lblKjgs->text()
                  << editor->edtKjdm->text() << editor->edtKmmc->text();
            editor->edtKmmc->setText(QStringLiteral("工商银行基本户"));
            editor->btnSave->click();
        });
        window.btnModi_kj->click();
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("修改会计科目"), QStringLiteral("账套名称： 测试账套"),
                              QStringLiteral("编码规则： 4333"), QStringLiteral("1002001"),
                              QStringLiteral("工商银行")}));
        QCOMPARE(recorder.LastText(), QStringLiteral("修改成功！"));
        QCOMPARE(window.StrGrd_kj->Row(), row);
        QCOMPARE(window.StrGrd_kj->Cells(2, row), QStringLiteral("    工商银行基本户"));
    }

    // 修改 of the items hands the item's fields as the grid shows them to the editor, its
    // currency included; after a save the grid shows the new name.
    void modifiesAnItemThroughTheEditor() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        window.SetFzLb(0);
        // Parentheses close before the + 1, which turns the list index into a grid row.
        const int item =
            static_cast<int>(Column(window.StrGrd_fz, 1).indexOf(QStringLiteral("中行美元账户"))) +
            1;
        window.StrGrd_fz->setCurrentCell(item, 1);
        QStringList shown;
        int currency = -1;
        bool kindHidden = false;
        UiTest::WhenModal<TfrmJcFz2S>([&](TfrmJcFz2S* editor) {
            shown << editor->lblTitle->text() << editor->lblZtmc->text() << editor->edtMC->text()
                  << editor->edtWB2->text();
            // Index 0 goes with the currency code USD in edtWB2. The -1 it starts from would show
            // that the editor was never reached.
            currency = editor->rdoGrpWB->ItemIndex();
            // The kind cannot be changed for an existing item, so its chooser is not shown.
            kindHidden = !editor->rdoGrpLB->isVisible();
            editor->edtMC->setText(QStringLiteral("中行美元户"));
            recorder.QueueAnswer(MsgAnswer::Yes);  // the old name is used: rename everywhere
            editor->btnSave->click();
        });
        window.btnModi_fz->click();
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("修改辅助科目"), QStringLiteral("账套名称： 测试账套"),
                              QStringLiteral("中行美元账户"), QStringLiteral("USD")}));
        QCOMPARE(currency, 0);
        QVERIFY(kindHidden);
        QVERIFY(recorder.Texts().contains(QStringLiteral("保存成功！")));
        QVERIFY(Column(window.StrGrd_fz, 1).contains(QStringLiteral("中行美元户")));
        // Looks the row up by its old ID with the kind and currency as well as the new name. A
        // match means that the item was changed in place and that its other fields survived.
        QCOMPARE(GetSqlRecordCount(QStringLiteral("cw1.mdb"),
                                   QStringLiteral("select 1 from fzkmGL where ID = 4 and mc = "
                                                  "'中行美元户' and sx = 1 and wbMC = 'USD'")),
                 1);
    }

    // Moves an item's reservation from one account to another through menu item 11 and reads the
    // result from the database.
    void reservesAnItemToTheChosenAccount() {
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        QStringList accounts;
        QStringList listed;
        bool saved = false;
        UiTest::WhenModal<TfrmJcKjFzFilt>([&](TfrmJcKjFzFilt* filt) {
            for (int i = 0; i < filt->cmbKjkm->count(); ++i) {
                // The first 20 characters of a line hold just the code and padding; the name and
                // the attribute follow further on.
                accounts << filt->cmbKjkm->itemText(i).left(20).trimmed();
            }
            // The index is looked up in the codes just collected, which run parallel to the
            // combo's lines. The selection handler is then called by hand to fill the list for
            // 2202.
            filt->cmbKjkm->setCurrentIndex(
                static_cast<int>(accounts.indexOf(QStringLiteral("2202"))));
            filt->cmbKjkmSelect();
            QCOMPARE(filt->lblFzLB->text(), QStringLiteral("户头"));
            for (int i = 0; i < filt->chkLstFzkm->count(); ++i) {
                QListWidgetItem* item = filt->chkLstFzkm->item(i);
                // A plus marks an item already ticked. The state is written down before the tick
                // is set below, so 华南公司 appears in the list without one.
                listed << item->text() + (item->checkState() == Qt::Checked ? "+" : "");
                if (item->text() == QStringLiteral("华南公司")) {
                    item->setCheckState(Qt::Checked);  // reserved to 1122 so far
                }
            }
            filt->btnYES->click();
            // Read inside the lambda, while the dialog still exists.
            saved = filt->TakeResult().saved;
        });
        window.JcKjFzMenuClick(11);
        // Neither 1001, which has no attribute, nor the parent account 1002 is offered, but its
        // detail accounts are.
        QCOMPARE(accounts, (QStringList{QStringLiteral("1002001"), QStringLiteral("1002002001"),
                                        QStringLiteral("1122"), QStringLiteral("1403001"),
                                        QStringLiteral("1601"), QStringLiteral("1602"),
                                        QStringLiteral("2202"), QStringLiteral("5001001"),
                                        QStringLiteral("6602002")}));
        QCOMPARE(listed, (QStringList{QStringLiteral("北方钢铁厂+"), QStringLiteral("华东公司"),
                                      QStringLiteral("华南公司"), QStringLiteral("零星客户"),
                                      QStringLiteral("中行美元账户")}));
        QCOMPARE(saved, true);
        // The account's code is stored in flMC of the item's row, so the item with ID 2 now
        // belongs to 2202.
        QCOMPARE(GetSqlRecordCount(
                     QStringLiteral("cw1.mdb"),
                     QStringLiteral("select 1 from fzkmGL where ID = 2 and flMC = '2202'")),
                 1);
        // The window ends on kind 4 after this command, even though the item changed is a 户头, kind
        // 0.
        QCOMPARE(window.rdoGrpFzLb->ItemIndex(), 4);
    }

    // The account list drops down as wide as its field, so the attribute numbers that 100
    // blanks keep at the ends of its lines stay out of sight: the right end of every line shows
    // nothing but its background.
    void theReservedItemsAccountListKeepsItsWidth() {
        // Compares the popup's width with the field's and then looks at the pixels, because hidden
        // text could still be drawn at the right end of a line.
        MessageRecorder recorder;
        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        // These starting values all fail the checks below, so a lambda that never ran cannot pass
        // for a narrow list.
        int listWidth = -1;
        int fieldWidth = 0;
        bool sideways = true;
        QStringList shownEnds;
        UiTest::WhenModal<TfrmJcKjFzFilt>([&](TfrmJcKjFzFilt* filt) {
            QComboBox* combo = filt->cmbKjkm;
            QVERIFY(combo->itemText(0).size() > 120);  // code, name, 100 blanks, attribute
            combo->showPopup();
            QWidget* popup = combo->view()->window();
            // The popup is its own window and may appear with a delay; its width is read once it
            // is visible.
            QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), TestSupport::kHangMs);
            listWidth = popup->width();
            fieldWidth = combo->width();
            sideways = combo->view()->horizontalScrollBar()->isVisible();
            QAbstractItemView* list = combo->view();
            // visualRect counts in viewport coordinates, so the viewport is what gets grabbed; its
            // pixels then match the rectangles.
            const QImage shown = list->viewport()->grab().toImage();
            for (int i = 0; i < combo->count(); ++i) {
                const QRect line = list->visualRect(list->model()->index(i, 0));
                // Scans the last 40 pixels of the line and takes its top right pixel as the
                // background. The first pixel that differs records the account's code once.
                for (int x = line.right() - 40; x <= line.right(); ++x) {
                    for (int y = line.top(); y <= line.bottom(); ++y) {
                        if (shown.pixel(x, y) != shown.pixel(line.right(), line.top())) {
                            shownEnds << combo->itemText(i).left(20).trimmed();
                            // Ends the outer loop as well; the break alone would leave only the
                            // current pixel column, and the same line would be listed again.
                            x = line.right();
                            break;
                        }
                    }
                }
            }
            TestSupport::SaveScreenshot(popup, QStringLiteral("JcKjFzFilt_list"));
            combo->hidePopup();
            filt->btnNO->click();
        });
        window.JcKjFzMenuClick(11);
        QCOMPARE(listWidth, fieldWidth);
        QVERIFY(!sideways);
        QCOMPARE(shownEnds, QStringList());
    }

    // Builds a second set, imports the first one's items into it and repeats this in a new window.
    // The refusals are checked on the way, in the order in which the window gives them.
    void copiesItemsFromAnotherSetOncePerOpening() {
        QString error;
        // The file name is appended directly, so SysDataDir must end with its own separator.
        QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw2.mdb"), &error),
                 qPrintable(error));
        // The second set's row is copied from that of set 1, so both have the same code rule and
        // months; just the ID, name, number and file differ.
        QVERIFY2(
            ExecSql(QStringLiteral("cwSys.mdb"),
                    QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                   "beginMonth, jzYear, jzMonth, dwmc, bbMode) SELECT 2, '乙账套', "
                                   "'002', 'cw2.mdb', kjgs, beginYear, beginMonth, jzYear, "
                                   "jzMonth, dwmc, bbMode FROM ztGL WHERE ID = 1"),
                    {}, &error),
            qPrintable(error));
        // Two items stay in the receiving set, so the first pass has something to add: 9 items.
        // The second pass finds those already there and adds 0.
        QVERIFY(
            ExecSql(QStringLiteral("cw2.mdb"), QStringLiteral("DELETE FROM fzkmGL WHERE ID > 2")));
        MessageRecorder recorder;
        for (const QString& expected : {QStringLiteral("导入完毕！ 共导入 [ 9 ] 个辅助科目"),
                                        QStringLiteral("导入完毕！ 共导入 [ 0 ] 个辅助科目")}) {
            // The request names the set that receives the items. It is offered in the source list
            // too, which is why choosing it has to be refused.
            TfrmJcFz2FrmQtZT window(
                JcFz2FrmQtZTRequest{QStringLiteral("cw2.mdb"), QStringLiteral("乙账套")});
            window.show();
            window.btnYESClick();
            QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个有效的账套！"));
            window.cmbZT_frm->setCurrentIndex(window.cmbZT_frm->findText(QStringLiteral("乙账套")));
            window.cmbZT_frmSelect();
            window.btnYESClick();
            QCOMPARE(recorder.LastText(), QStringLiteral("不能选择自身账套！"));
            window.cmbZT_frm->setCurrentIndex(
                window.cmbZT_frm->findText(QStringLiteral("测试账套")));
            window.cmbZT_frmSelect();
            // While this box is ticked the import asks for a year and a month. With the fields
            // empty it stops at that message and imports nothing; unticked, the same button goes
            // through.
            QVERIFY(window.chkHaveYE_frm->isChecked());
            window.btnYESClick();
            QCOMPARE(recorder.LastText(), QStringLiteral("请输入年、月"));
            QCOMPARE(window.TakeResult().imported, false);
            window.chkHaveYE_frm->setChecked(false);
            window.btnYESClick();
            QCOMPARE(recorder.LastText(), expected);
            QCOMPARE(window.TakeResult().imported, true);
            // An import disables the button for the rest of this opening, so the repeat needs the
            // new window the loop makes.
            QVERIFY(!window.btnYES->isEnabled());
        }
    }

    // Uses a set made from a shipped template instead of the fixture, so its chart is checked by
    // size and form: more than 20 rows, heading included, and a first code of 4 digits.
    void showsAChartMadeFromTemplate51() {
        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(51, QStringLiteral("模板公司"),
                                                    QStringLiteral("模板有限公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));

        TfrmJcKjFz window;
        window.show();
        Choose(window, QStringLiteral("模板公司"));
        QVERIFY(window.StrGrd_kj->RowCount() > 20);
        QCOMPARE(window.StrGrd_kj->Cells(1, 1).size(), 4);
        // Without the environment variable the test ends here; the part below writes pictures and
        // checks nothing about them.
        const QString shots = qEnvironmentVariable("TAVRIX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            ClickAccount(window, window.StrGrd_kj->Cells(1, 2));
            window.grab().save(shots + QStringLiteral("/TfrmJcKjFz.png"));
            // Opened directly with an empty request and not from the chart window, so the set's
            // name has to be written into the label by hand.
            TfrmJcFz2S editor(JcFz2SRequest{});
            editor.lblZtmc->setText(QStringLiteral("账套名称： 模板公司"));
            editor.show();
            QTest::mouseClick(editor.rdoGrpLB->Button(4), Qt::LeftButton, {},
                              QPoint(6, editor.rdoGrpLB->Button(4)->height() / 2));
            editor.grab().save(shots + QStringLiteral("/TfrmJcFz2S.png"));
            TfrmJcKjFzHow how;
            how.show();
            how.grab().save(shots + QStringLiteral("/TfrmJcKjFzHow.png"));
        }
    }

private:
    // The current test's folder with all its databases. init makes a new one and cleanup releases
    // it after the connections have been dropped.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

// The moc output is included right after this line because a Q_OBJECT class declared in a source
// file has no header through which its meta-object code could be built.
TAVRIX_QTEST(MyJcKjFzTest)
#include "MyJcKjFzTest.moc"
