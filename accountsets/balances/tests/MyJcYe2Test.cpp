// The opening-balance entry window driven by its component names: on the shared test account
// set (started April 2023) for the validity codes and the saves, on a set created from template
// 51 for a whole entry followed by the full check, and the opening-balance table opened from it
// (its tests skip themselves while the account-set database lacks the YE_NC_ saved queries).
// With TAVRIX_SCREENSHOTS naming a folder the two windows are grabbed into it.

#include "accountsets/balances/MyJcYe2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include "accountsets/balances/MyScNcYe2.h"
#include "accountsets/sets/ZtCreate.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/WorkbookReader.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FieldMenu.h"
#include "tests/support/GridChecks.h"
#include "tests/support/KeyRollover.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/QueryRows.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Finds a component at any depth by its object name. A missing name ends the whole run through
// qFatal, so callers can use the pointer without a test; the QVERIFY macros cannot be used in a
// function that returns a value.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

// setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
// signal is sent by hand. An unknown name gives index -1 and clears the choice.
void Choose(QWidget& window, const QString& name) {
    auto* combo = Child<QComboBox>(window, "cmbZT");
    combo->setCurrentIndex(combo->findText(name));
    emit combo->activated(combo->currentIndex());
}

// Looks at the top level of the tree and compares the whole text, including a mark such as "(非法)".
// Returns null when no node matches.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == text) {
            return tree->topLevelItem(i);
        }
    }
    return nullptr;
}

// Makes the node current, as a click would, so that the window loads its figures. Returns false
// for a missing node, which lets the caller fail at its own line through QVERIFY.
bool Select(QWidget& window, const char* treeName, const QString& text) {
    auto* tree = Child<QTreeWidget>(window, treeName);
    QTreeWidgetItem* node = Node(tree, text);
    if (!node) {
        return false;
    }
    tree->setCurrentItem(node);
    return true;
}

// Types the eight figures (empty texts leave an edit empty) through the key filters.
void Type(QWidget& window, const QStringList& texts) {
    // The same order as the figures elsewhere: the four amounts, then the four quantities.
    const char* names[] = {"edtNC1", "edtJF1", "edtDF1", "edtYC1",
                           "edtNC2", "edtJF2", "edtDF2", "edtYC2"};
    for (int i = 0; i < 8; ++i) {
        auto* edit = Child<QLineEdit>(window, names[i]);
        // Each edit is emptied, hidden ones and those without a text included, so nothing of an
        // earlier entry remains. Keys are then sent to visible edits alone.
        edit->clear();
        if (i < texts.size() && edit->isVisible()) {
            QTest::keyClicks(edit, texts[i]);
        }
    }
}

QString Memo(QWidget& window) {
    return Child<QPlainTextEdit>(window, "Memo1")->toPlainText();
}

// A query that fails returns its error text as the one row, so the comparison in the test shows
// the reason.
QStringList Rows(const QString& db, const QString& sql) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql)) {
        return {q->ErrorText()};
    }
    return TestSupport::JoinedRows(*q);
}

// The message after figures were stored. Deleting a row by saving zeros gives just its first line,
// which is how the tests tell the two apart.
const QString kSaved = QStringLiteral(
    "保存成功！\n\n注：\n\n全部完成后，应点击下方的[全面检测]，\n并显示“正确”字样才算通过。");

}  // namespace

// Drives the real windows against a new set of databases for every test function. Choose picks the
// account set, Select the account and item, Type the figures, and a click on btnSave stores them;
// the tests then compare three things: the recorded message, the explanation in Memo1 and the rows
// in the database.
class MyJcYe2Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. SysDataDir has to
    // point to the scratch folder before the system databases are copied, and these must exist
    // before the account set can be registered in them.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeRegisteredFixtureAccountSet(&error), qPrintable(error));
        RegisterJcYe2Window();
        RegisterScNcYe2Window();
    }
    // Undoes init in reverse: the windows are unregistered, and the pooled connections are dropped
    // before the folder that holds their files is removed.
    void cleanup() {
        UnregisterCommandWindow(QStringLiteral("TfrmJcYe2"));
        UnregisterCommandWindow(BalanceWindows::kScNcYe2);
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void theLauncherOpensTheRegisteredWindow() {
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmJcYe2"));
        QVERIFY(entry != nullptr);
        // The window is created through the registry entry, as a launcher without knowledge of the
        // class would do it, and must turn out to be the entry window.
        std::unique_ptr<QDialog> window = entry->create();
        QCOMPARE(entry->chooserRows(*window), 1);
        QVERIFY(qobject_cast<TfrmJcYe2*>(window.get()) != nullptr);
    }

    // The bad rows are written before the window exists, because choosing the set reads accounts
    // and items into the trees. After that the test walks through codes 01, 05, 04, 02, 07, 08 and
    // 09 and finally through the saves.
    void illegalNodesAndTheirCodes() {
        // A child added below 1002 after its balance was entered; item 1 turned foreign.
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("insert into yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                                       "ncJE, JE) values (2023, 4, '1002', 0, 0, 0, 7, 7)")));
        // Item 1 is 华东公司. Its stored row keeps flag 0 while the item now has 1, which leads to
        // code 05 further down.
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("update fzkmGL set sx = 1 where ID = 1")));
        // Rows on items of the wrong kind: a project on 1122 (户头), a customer on 4001 (none).
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("insert into yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                                       "ncJE, JE) values (2023, 4, '1122', 6, 1, 0, 1, 1), "
                                       "(2023, 4, '4001', 1, 0, 0, 2, 2)")));
        // Catches the messages of the windows so that the test can read them instead of waiting
        // for someone to close them.
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        QCOMPARE(Child<QLabel>(window, "lblDate")->text(),
                 QStringLiteral("该账套启用时间为：2023年4月，"));
        QCOMPARE(Child<QLabel>(window, "lblSM")->text(),
                 QStringLiteral("以下“月初”均指2023年4月初"));
        QCOMPARE(Child<QLabel>(window, "lblNC")->text(), QStringLiteral("2023年初余额"));
        auto* tree = Child<QTreeWidget>(window, "TreeView1");
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("1001_库存现金"));
        // The node of an account that has gained children shows a mark in place of its name, so it
        // must be looked up by that text.
        QVERIFY(Select(window, "TreeView1", QStringLiteral("1002_( 非法：非末级科目 )")));
        QVERIFY(Memo(window).startsWith(QStringLiteral("\n●非法(01)\n  该会计科目非末级科目。")));
        // The figures of the illegal row are shown all the same: they have to be visible to be
        // cleared and saved away.
        QCOMPARE(Child<QLineEdit>(window, "edtNC1")->text(), QStringLiteral("7"));

        QVERIFY(Select(window, "TreeView1", QStringLiteral("1122_应收账款")));
        // The account keeps its balances on items and has no figures of its own, so there is
        // nothing to complain about before an item is chosen.
        QVERIFY(Memo(window).isEmpty());
        QCOMPARE(
            Child<QLabel>(window, "lblKMsm")->text(),
            QStringLiteral("当前会计科目：1122_应收账款\n    辅助核算：户头  正常余额方向：借方"));
        QVERIFY(Select(window, "TreeView2", QStringLiteral("华东公司")));
        QVERIFY(Memo(window).contains(QStringLiteral("●非法(05)")));
        // The second column takes its caption from the flag the item has now, although the stored
        // row was saved without it.
        QCOMPARE(Child<QLabel>(window, "lblFZ")->text(), QStringLiteral("外币"));
        QCOMPARE(Child<QLineEdit>(window, "edtNC1")->text(), QStringLiteral("20000"));
        QVERIFY(Select(window, "TreeView2", QStringLiteral("华南公司")));
        QVERIFY(Memo(window).isEmpty());
        // Item 6 is of another kind than account 1122 uses. It is listed because a row exists for
        // it, and marked so that it can be found and cleared.
        QVERIFY(Select(window, "TreeView2", QStringLiteral("(非法)一号项目")));
        QVERIFY(Memo(window).startsWith(
            QStringLiteral("\n●非法(04)\n  该辅助科目与该会计科目不配套。")));
        // A picture is taken just when the variable names a folder; an ordinary run writes
        // nothing.
        const QString shots = qEnvironmentVariable("TAVRIX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            window.grab().save(shots + QStringLiteral("/TfrmJcYe2_04.png"));
        }
        QVERIFY(Select(window, "TreeView1", QStringLiteral("4001_实收资本")));
        // 4001 has no item attribute, so its list would be empty; the one node comes from the
        // stray row inserted above.
        QCOMPARE(window.TreeView2->topLevelItemCount(), 1);
        QCOMPARE(window.TreeView2->topLevelItem(0)->text(0), QStringLiteral("(非法)华东公司"));
        QVERIFY(Memo(window).contains(QStringLiteral("●非法(02)")));

        // Attribute 4 with amounts but no quantities: 07 before saving, nothing stored.
        QVERIFY(Select(window, "TreeView1", QStringLiteral("1403001_原材料  钢材")));
        QVERIFY(Select(window, "TreeView2", QStringLiteral("螺纹钢")));
        QCOMPARE(Child<QLabel>(window, "lblFZ")->text(), QStringLiteral("数量"));
        // The amounts balance (40000 + 0 - 8000 = 32000) and the quantities were emptied by Type,
        // so the missing quantities are the one thing wrong.
        Type(window, {"40000", "", "8000", "32000"});
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("没有保存！\n\n原因请见界面上的说明。"));
        QVERIFY(Memo(window).startsWith(QStringLiteral(
            "\n●非法(07)\n  该辅助科目要求数量或外币核算，却没有数量或外币数据。\n\n●处理方法")));
        // The stored quantity is still 8: a refused save leaves the row as it was.
        QCOMPARE(Rows("cw1.mdb", "select SL from yeGL where year = 2023 and kjdm = '1403001'"),
                 QStringList{"8"});

        // Quantities on an account without attribute: 08 with the account's wording.
        QVERIFY(Select(window, "TreeView1", QStringLiteral("1001_库存现金")));
        QCOMPARE(window.TreeView2->topLevelItemCount(), 0);
        // The fifth text is a quantity, which this account cannot have. The amounts are right
        // (5000 + 3000 - 2000 = 6000), and the message is 08 although a lone opening quantity does
        // not balance either.
        Type(window, {"5000", "3000", "2000", "6000", "1"});
        window.btnSave->click();
        QVERIFY(Memo(window).startsWith(
            QStringLiteral("\n●非法(08)\n  该会计科目不能有数量或外币数据。\n\n●处理方法")));
        // Figures that break the balance relation: 09.
        Type(window, {"5000", "3000", "2000", "6001"});
        // 6001 is one more than the 6000 the relation asks for.
        window.btnSave->click();
        QVERIFY(Memo(window).contains(QStringLiteral("●非法(09)")));
        QCOMPARE(Rows("cw1.mdb", "select JE from yeGL where year = 2023 and kjdm = '1001'"),
                 QStringList{"6000"});
        // A text that is no number never reaches the database as 0.
        Type(window, {"5000", "3000", "2000", "6000"});
        // setText puts the comma into the edit directly, without the key events that Type sends,
        // so the check at saving has to catch it.
        Child<QLineEdit>(window, "edtDF1")->setText(QStringLiteral("2,000"));
        recorder.Clear();
        window.btnSave->click();
        // Exactly one message, naming the field, and no second one about the save.
        QCOMPARE(recorder.Count(), 1);
        QVERIFY(recorder.LastText().contains(QStringLiteral("月初贷方累计")));
        QCOMPARE(Rows("cw1.mdb", "select dfjeLJ from yeGL where year = 2023 and kjdm = '1001'"),
                 QStringList{"2000"});
        // Changed figures are saved; all zeros delete the row without validation.
        Type(window, {"5100", "3000", "2000", "6100"});
        // The new figures balance again: 5100 + 3000 - 2000 = 6100.
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), kSaved);
        QCOMPARE(Rows("cw1.mdb", "select ncJE, JE from yeGL where year = 2023 and kjdm = '1001'"),
                 QStringList{"5100|6100"});
        Type(window, {"0", "", "", "0", "0"});
        window.btnSave->click();
        // The short message: the row is gone, so the advice to run the full check is left out.
        QCOMPARE(recorder.LastText(), QStringLiteral("保存成功！"));
        QVERIFY(
            Rows("cw1.mdb", "select * from yeGL where year = 2023 and kjdm = '1001'").isEmpty());
        // The 非末级 row is cleared the same way.
        QVERIFY(Select(window, "TreeView1", QStringLiteral("1002_( 非法：非末级科目 )")));
        // An empty list clears all eight edits, which counts as all zeros. This gets rid of a row
        // that code 01 would otherwise keep from being saved.
        Type(window, {});
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("保存成功！"));
        QVERIFY(Rows("cw1.mdb", "select * from yeGL where kjdm = '1002'").isEmpty());
    }

    // Enter leads from field to field and at the end to the save button, but must not press that
    // button on arrival.
    void enterMovesOnAndNeverSaves() {
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        // Focus can be tested reliably once the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        Choose(window, QStringLiteral("测试账套"));
        QVERIFY(Select(window, "TreeView1", QStringLiteral("4001_实收资本")));
        window.edtNC1->setFocus();
        QTest::keyClick(window.edtNC1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.edtJF1);
        // The last field of the second column; the next stop is the button.
        window.edtYC2->setFocus();
        QTest::keyClick(window.edtYC2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.btnSave);
        // A save, successful or refused, would have left a message.
        QVERIFY(recorder.Texts().isEmpty());
        window.btnSaveClick();
        QCOMPARE(recorder.LastText(), kSaved);  // the stored row, unchanged, is valid
    }

    // The counterpart of the test above: once the button has the focus, one more Enter does save.
    void enterOnTheFocusedSaveButtonSaves() {
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        Choose(window, QStringLiteral("测试账套"));
        QVERIFY(Select(window, "TreeView1", QStringLiteral("1001_库存现金")));
        window.edtNC1->setFocus();
        // From the first field to 保存 by Enter alone, then Enter on 保存.
        for (const QString& figure :
             {QStringLiteral("5100"), QStringLiteral("3000"), QStringLiteral("2000"),
              QStringLiteral("6100"), QString(), QString(), QString(), QString()}) {
            // The field is taken from the focus and not from a list, so a single Enter that goes
            // astray puts the next figure into the wrong place and shows in the stored row. The
            // four empty texts step through the quantities.
            QWidget* field = window.focusWidget();
            QVERIFY(qobject_cast<QLineEdit*>(field) != nullptr);
            // Select all and delete: the field holds the stored figure, and typing must replace it
            // and not add to it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, figure);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(window.focusWidget(), window.btnSave);
        QVERIFY(recorder.Texts().isEmpty());
        // The button the window moved the focus to shows it.
        QVERIFY(window.testAttribute(Qt::WA_KeyboardFocusChange));
        TestSupport::SaveScreenshot(&window, QStringLiteral("jcye2-save-focused"));
        QTest::keyClick(window.btnSave, Qt::Key_Return);
        // One message in all: the key press on the button saved once.
        QCOMPARE(recorder.Texts(), QStringList{kSaved});
        QCOMPARE(Rows("cw1.mdb",
                      "select ncJE, jfjeLJ, dfjeLJ, JE from yeGL where year = 2023 "
                      "and kjdm = '1001'"),
                 QStringList{"5100|3000|2000|6100"});
    }

    // A hand typing the eight figures of 1403001 螺纹钢 (stored 40000, 0, 8000, 32000 and 10, 0, 2,
    // 8), from 年初余额 on, each field entered by Enter from the one before: the figures replace
    // the stored ones, and one Enter of each case rolls over into the next field's first digit
    // (Enter pressed, the digit pressed, Enter released, the digit released).  Each field holds
    // its own figure, and 保存 (Enter on it) stores them.
    void aFastHandsFiguresStayInTheirFields_data() {
        // Each row runs the whole entry again and moves the early digit to another field.
        QTest::addColumn<int>("rolled");  // the field whose Enter rolls over, -1 for none
        // Seven names for eight fields: after the last field comes the button, which takes no
        // digit, so there is nothing to roll into.
        const char* names[] = {"年初余额", "月初借方",     "月初贷方",    "期初余额",
                               "年初数量", "月初借方数量", "月初贷方数量"};
        QTest::newRow("a slow hand") << -1;
        for (int i = 0; i < 7; ++i) {
            QTest::addRow("%s", names[i]) << i;
        }
    }
    void aFastHandsFiguresStayInTheirFields() {
        QFETCH(int, rolled);
        TestSupport::ProgramWindowRules rules;
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        Choose(window, QStringLiteral("测试账套"));
        QVERIFY(Select(window, "TreeView1", QStringLiteral("1403001_原材料  钢材")));
        QVERIFY(Select(window, "TreeView2", QStringLiteral("螺纹钢")));
        // Shows that the stored row of the item is loaded; the typing below has to replace it.
        QCOMPARE(window.edtNC1->text(), QStringLiteral("40000"));
        // All eight differ, so a figure in the wrong field is noticed, and both columns balance:
        // 100 + 50 - 30 = 120 and 10 + 5 - 3 = 12. Otherwise the save at the end would be refused.
        const QStringList figures{"100", "50", "30", "120", "10", "5", "3", "12"};
        const QList<QLineEdit*> fields{window.edtNC1, window.edtJF1, window.edtDF1, window.edtYC1,
                                       window.edtNC2, window.edtJF2, window.edtDF2, window.edtYC2};
        window.edtNC1->setFocus();
        // The focus may arrive with a delay, so the test waits for it before the first key.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(window.edtNC1),
                                  TestSupport::kHangMs);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fields[i]));
            // The first digit of the field after the rolled one was already typed with the Enter
            // before. With rolled = 0 the first field gets "100" and the early "5", and the second
            // field then gets just "0" to make "50". With rolled = 4 the figure "5" is used up by
            // its early digit and an empty text remains.
            const QString typed = rolled >= 0 && i == rolled + 1 ? figures[i].mid(1) : figures[i];
            // i + 1 stays inside the list because the largest rolled value is 6.
            const QString next = i == rolled ? figures[i + 1].left(1) : QString();
            QVERIFY(TestSupport::TypeAndEnter(typed, next, i == rolled));
        }
        QStringList shown;
        // The fields are read after the last Enter, so a digit that slipped into a field already
        // left is found as well.
        for (QLineEdit* field : fields) {
            shown << field->text();
        }
        QCOMPARE(shown, figures);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.btnSave));
        QVERIFY2(recorder.Texts().isEmpty(), qPrintable(recorder.Texts().join(u'|')));
        QTest::keyClick(window.btnSave, Qt::Key_Return);
        QCOMPARE(recorder.Texts(), QStringList{kSaved});
        // The columns are selected in the order of the fields, so the row must equal the typed
        // figures joined with "|".
        QCOMPARE(Rows("cw1.mdb",
                      "select ncJE, jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL from yeGL "
                      "where year = 2023 and kjdm = '1403001' and fzdm1 = 5"),
                 QStringList{figures.join(u'|')});
    }

    // A complete entry from an empty set: three balances that agree as a whole, then the full
    // check. The set starts in March, so all four amounts of each entry are needed.
    void entersASetFromTemplate51AndPassesTheCheck() {
        QVERIFY(MakeSetFrom51(QStringLiteral("模板公司"), QStringLiteral("3")));
        // The file name was given when the set was created and is looked up by the name of the
        // set.
        const QString db = DbOf(QStringLiteral("模板公司"));
        // Cash and bank are journal accounts: their balances go on bank-account items.
        QVERIFY(
            ExecSql(db, QStringLiteral("insert into fzkmGL (bh, mc, sx, xh) values "
                                       "(1, '现金户', 0, '001'), (1, '工商银行户', 0, '002')")));
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        Choose(window, QStringLiteral("模板公司"));
        QVERIFY(Child<QLineEdit>(window, "edtYC1")->isVisible());

        QVERIFY(Select(window, "TreeView1", QStringLiteral("1001_库存现金")));
        QVERIFY(Memo(window).isEmpty());
        // The two items inserted above, both of the kind the account uses.
        QCOMPARE(window.TreeView2->topLevelItemCount(), 2);
        // Figures at the account itself are refused: it keeps its balances on items (06).
        Type(window, {"5000", "1000", "500", "5500"});
        // The figures themselves balance (5000 + 1000 - 500 = 5500), so the refusal is due to the
        // place and not to the amounts.
        window.btnSave->click();
        QVERIFY(Memo(window).contains(QStringLiteral("●非法(06)")));
        QVERIFY(Select(window, "TreeView2", QStringLiteral("现金户")));
        Type(window, {"5000", "1000", "500", "5500"});
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), kSaved);

        QVERIFY(Select(window, "TreeView1", QStringLiteral("1002_银行存款")));
        QVERIFY(Select(window, "TreeView2", QStringLiteral("工商银行户")));
        Type(window, {"3000", "", "", "3000"});
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), kSaved);

        QVERIFY(Select(window, "TreeView1", QStringLiteral("3001_实收资本")));
        QVERIFY(Child<QLabel>(window, "lblKMsm")
                    ->text()
                    .endsWith(QStringLiteral("正常余额方向：贷方")));
        // A credit account: 8000 - 0 + 500 = 8500.
        Type(window, {"8000", "", "500", "8500"});
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), kSaved);

        const QString shots = qEnvironmentVariable("TAVRIX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            window.grab().save(shots + QStringLiteral("/TfrmJcYe2.png"));
        }
        // Debit side 5000 + 3000 = 8000 at the start of the year and 5500 + 3000 = 8500 at the
        // start of the month; the credit side has 8000 and 8500 too, so the report must say 正确.
        window.btnCheck->click();
        const QString report = recorder.LastText();
        QVERIFY2(report.contains(QStringLiteral("三、两类科目的金额关系【★★★ 正确 ★★★】！")),
                 qPrintable(report));
        QVERIFY(report.startsWith(QStringLiteral(
            "一、正常余额方向为借方的科目：\n　　年初余    额 =8000\n　　月初借方累计 =1000\n")));
        // Three rows for three accepted saves: the refused one at the account itself left nothing
        // behind.
        QCOMPARE(
            Rows(db, "select year, month, kjdm, ncJE, jfjeLJ, dfjeLJ, JE from yeGL order by kjdm"),
            (QStringList{"2024|3|1001|5000|1000|500|5500", "2024|3|1002|3000|0|0|3000",
                         "2024|3|3001|8000|0|500|8500"}));
    }

    // A set that starts in January has no months before its start, so the window offers the year
    // opening alone and ignores the other fields.
    void aJanuaryStartShowsOnlyTheYearOpening() {
        QVERIFY(MakeSetFrom51(QStringLiteral("一月公司"), QStringLiteral("1")));
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kHangMs));
        Choose(window, QStringLiteral("一月公司"));
        QVERIFY(Child<QLabel>(window, "lblSM")->isHidden());
        // Movements and month-start balance disappear in both columns together with their
        // captions.
        for (const char* name : {"edtJF1", "edtDF1", "edtYC1", "edtJF2", "edtDF2", "edtYC2",
                                 "lblJF", "lblDF", "lblYC"}) {
            QVERIFY2(Child<QWidget>(window, name)->isHidden(), name);
        }
        QVERIFY(Child<QLineEdit>(window, "edtNC2")->isVisible());
        QVERIFY(Select(window, "TreeView1", QStringLiteral("3001_实收资本")));
        window.edtNC1->setFocus();
        QTest::keyClick(window.edtNC1, Qt::Key_Return);
        // Enter must pass over the hidden fields: after the opening amount comes the opening
        // quantity.
        QCOMPARE(QApplication::focusWidget(), window.edtNC2);
        // Figures left in the hidden edits count for nothing (code 09 never shows).
        window.edtYC1->setText(QStringLiteral("1"));
        Type(window, {"700"});
        // Set after Type, because Type empties the hidden edits as well.
        window.edtDF1->setText(QStringLiteral("3"));
        // In a visible field this text would be refused with a message; hidden, it must not stop
        // the save.
        window.edtJF2->setText(QStringLiteral("x"));  // not even a number
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), kSaved);
        // The balance of 700 was taken from the year opening, and the 3 in the hidden edit was not
        // stored.
        QCOMPARE(Rows(DbOf(QStringLiteral("一月公司")),
                      "select month, ncJE, jfjeLJ, dfjeLJ, JE from yeGL"),
                 QStringList{"1|700|0|0|700"});
    }

    void buttonsWithoutASetAndTheNoticesOfMissingWindows() {
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        // Each of these buttons needs the database of a set, so without one they must all give the
        // same notice and go no further.
        for (QPushButton* b :
             {window.btnCheck, window.btnDisp, window.btnFrmXLS, window.btnFrmGS}) {
            recorder.Clear();
            b->click();
            QCOMPARE(recorder.LastText(), QStringLiteral("请先选择一个账套！"));
        }
        Choose(window, QStringLiteral("测试账套"));
        // The set is chosen but no account yet, so there is no row the figures could belong to.
        window.btnSave->click();
        QCOMPARE(recorder.LastText(), QStringLiteral("请先选择会计科目！"));
        // The import and the sample workbook belong to the exchange subsystem: the registry's
        // notice until it registers them; the registered import is handed the set.
        bool opened = false;
        JcYeFrmXlsRequest given;
        // A small replacement for the import window: it keeps the request, closes itself and
        // reports success.
        RegisterCommandWindow(
            BalanceWindows::kImportYeXls,
            {.create =
                 [&opened, &given](const std::any& request) {
                     opened = true;
                     // The pointer form of any_cast gives null for another type, so a wrong
                     // request leaves `given` empty and the comparisons fail instead of an
                     // exception being thrown.
                     if (const auto* r = std::any_cast<JcYeFrmXlsRequest>(&request)) {
                         given = *r;
                     }
                     auto d = std::make_unique<QDialog>();
                     // Fires as soon as an event loop runs and closes the dialog; otherwise the
                     // click on the button would wait in it for good. With the dialog as context
                     // the timer ends with it.
                     QTimer::singleShot(0, d.get(), &QDialog::accept);
                     return std::unique_ptr<QDialog>(std::move(d));
                 },
             .chooserRows = {},
             .prepare = {},
             .result = [](QDialog&) { return std::any(JcYeFrmXlsResult{true}); }});
        window.btnFrmXLS->click();
        // Removed at once: cleanup does not know this entry, and its function refers to local
        // variables of this test.
        UnregisterCommandWindow(BalanceWindows::kImportYeXls);
        QVERIFY(opened);
        QCOMPARE(given.dbFile, QStringLiteral("cw1.mdb"));
        QCOMPARE(given.kjgs, QStringLiteral("4333"));
        QCOMPARE(given.beginMonth, 4);
        QCOMPARE(given.ztName, QStringLiteral("测试账套"));
        // Year and month in one number: 2024 * 100 + 3 = 202403.
        QCOMPARE(given.jzYear * 100 + given.jzMonth, 202403);
        QCOMPARE(window.btnCheck->text(), QStringLiteral("全面检测"));
        // Saving needs the right 输入及修改初始余额 (39 of category 30).
        InitQxTable();
        // Grants every right, after which the next line takes away one; the refusal can then have
        // no other cause.
        CurUserQx = QString(QxCount, QLatin1Char('1'));
        // QxPosition counts from 1, the string from 0.
        CurUserQx[QxPosition(39) - 1] = QLatin1Char('0');
        QVERIFY(Select(window, "TreeView1", QStringLiteral("4001_实收资本")));
        Type(window, {"1", "", "", "1"});
        window.btnSave->click();
        QVERIFY(recorder.LastText().startsWith(QStringLiteral("对不起！你没有")));
        // The row still has its old amount, so the right is tested before anything is written.
        QCOMPARE(Rows("cw1.mdb", "select ncJE from yeGL where year = 2023 and kjdm = '4001'"),
                 QStringList{"388000"});
        CurUserQx.clear();
        recorder.Clear();
        // This button has no export of its own: it explains that the way leads through the table
        // window.
        window.btnToXLS->click();
        QVERIFY(recorder.LastText().startsWith(
            QStringLiteral("请按以下操作：\n\n　　点击【一览表显示】")));
    }

    // ---- the opening-balance table ----

    void theTableYearFieldAndLevels() {
        // Opens the table by itself, where the year can be edited, unlike the table opened from
        // the entry window further down.
        MessageRecorder recorder;
        TfrmScNcYe2 table;
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestSupport::kHangMs));
        QCOMPARE(table.lstZT->count(), 1);
        QVERIFY(table.rdoFZ->isChecked());
        QVERIFY(table.chkDspALL->isHidden());
        // Cells takes the column first and the row second; row 0 holds the titles.
        QCOMPARE(table.StringGrid1->Cells(6, 0), QStringLiteral("年初余额"));
        // The item column belongs to the item level that is preselected, while the month-start
        // columns wait for the check box.
        QVERIFY(!table.StringGrid1->isColumnHidden(4));
        QVERIFY(table.StringGrid1->isColumnHidden(8));
        table.lstZT->setCurrentRow(0);
        // The year goes in before lstZTClick, which is called directly because setCurrentRow is no
        // click.
        table.edtY1->setText(QStringLiteral("2023"));
        table.lstZTClick();
        // In 2023 the set started in April, so there are month-start figures and the check box has
        // a purpose.
        QVERIFY(table.chkDspALL->isVisible());
        // A year of three digits is refused and the field keeps the focus.
        table.edtY1->setFocus();
        table.edtY1->setText(QStringLiteral("202"));
        // Moving the focus away is what sets off the check of the year; the focus must come back
        // to the field.
        table.rdoZZ->setFocus();
        QVERIFY(!recorder.Texts().isEmpty());
        QCOMPARE(QApplication::focusWidget(), table.edtY1);
        table.edtY1->setText(QStringLiteral("2025"));
        table.edtY1Exit();
        // 2025 is not the year the set was started in, so the switch for the month start is taken
        // away.
        QVERIFY(table.chkDspALL->isHidden());
        table.rdoMX->click();
        QCOMPARE(table.QueryName(), QStringLiteral("YE_NC_kmmx1"));
        // No result rows for this year: the grid keeps the title row and one blank row.
        QCOMPARE(table.StringGrid1->RowCount(), 2);
        QCOMPARE(table.StringGrid1->Cells(2, 1), QString());
        QCOMPARE(
            table.StringGrid1->toolTip(),
            QStringLiteral("点击某格子可显示该栏合计数；\r\r右击某格子可将该格子内容复制到粘贴板"));
    }

    // The year is checked as it is left for another field, never as its own menu opens over it.
    void theTableYearsOwnMenuIsNoLeaving() {
        MessageRecorder recorder;
        TfrmScNcYe2 table;
        TestSupport::RunInsideLoop(table, [&] {
            TestSupport::MenuIsNoLeaving(
                {table.edtY1, QStringLiteral("202"), QStringLiteral("年太短,请检查!"),
                 QStringLiteral("3"), QStringLiteral("2023")},
                recorder);
        });
    }

    // 行号 in its 28-pixel column is drawn whole, not cut to "…".
    void theTableRowNumberHeaderShowsWhole() {
        MessageRecorder recorder;
        TfrmScNcYe2 table;
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestSupport::kHangMs));
        // The set and its year are loaded first, so that the header is measured as it looks with
        // data in the grid.
        table.lstZT->setCurrentRow(0);
        table.edtY1->setText(QStringLiteral("2023"));
        table.lstZTClick();
        QCOMPARE(table.StringGrid1->ColWidths(0), 28);
        QString shown;
        // `shown` receives the text as drawn and becomes the failure message.
        QVERIFY2(TestSupport::HeaderShowsWhole(*table.StringGrid1, 0, 0, &shown),
                 qPrintable(shown));
        TestSupport::SaveScreenshot(&table, QStringLiteral("ScNcYe2"));
    }

    void theTableSumsLevelsAndTotalsColumns() {
        // The set's saved query of the opening balances ships with every account set.
        QVERIFY2(TableExists(QStringLiteral("cw1.mdb"), QStringLiteral("YE_NC_Kmzz1")),
                 "the account-set database has no saved query YE_NC_Kmzz1");
        MessageRecorder recorder;
        TfrmJcYe2 window;
        window.show();
        Choose(window, QStringLiteral("测试账套"));
        // A failed QVERIFY inside the function below returns from that function alone. The flag
        // set at its very end tells the test whether it ran and got through.
        bool checked = false;
        // Arranged before the click, because the click does not return until the table is closed.
        UiTest::WhenModal<TfrmScNcYe2>([&](TfrmScNcYe2* table) {
            // Closes the table on every way out, including the early return of a failed check;
            // without it the modal loop would keep the test waiting.
            auto close = qScopeGuard([table] { table->reject(); });
            QCOMPARE(table->edtY1->text(), QStringLiteral("2023"));
            // The entry window hands over the start year and the table does not let it be changed.
            QVERIFY(!table->edtY1->isEnabled());
            QCOMPARE(table->lstZT->count(), 1);
            QVERIFY(table->rdoFZ->isChecked());
            table->lstZT->setCurrentRow(0);
            table->rdoZZ->click();
            table->lstZTClick();
            QVERIFY(table->chkDspALL->isVisible());
            QCOMPARE(table->Panel3->text(),
                     QStringLiteral("测试账套(启用年月：2023.4；记账年月：2024.3)"));
            StringGrid* grid = table->StringGrid1;
            int bank = -1;
            // Starts below the title row and looks for the account code in column 2; -1 remains if
            // it is not there.
            for (int r = 1; r < grid->RowCount(); ++r) {
                if (grid->Cells(2, r) == QStringLiteral("1002")) {
                    bank = r;
                }
            }
            QVERIFY(bank > 0);
            // 1002001 and 1002002001 in one row.
            QCOMPARE(grid->Cells(6, bank), QStringLiteral("168000"));
            // The summed row keeps the relation of a debit account: 168000 + 57000 - 30000 =
            // 195000.
            QCOMPARE(grid->Cells(10, bank), QStringLiteral("195000"));
            QVERIFY(grid->isColumnHidden(7));
            QVERIFY(grid->isColumnHidden(8));
            // Switches the month-start amounts on. The quantity columns stay hidden at this level
            // whatever the switch says.
            table->chkDspALL->click();
            QVERIFY(!grid->isColumnHidden(8));
            QVERIFY(grid->isColumnHidden(11));
            // setCurrentCell takes the row first, the reverse of Cells: this is row 1, column 6.
            grid->setCurrentCell(1, 6);
            table->StringGrid1Click();
            QCOMPARE(table->lblSum->text(),
                     QStringLiteral("本列借方合计=448000\n本列贷方合计=448000"));
            const QString shots = qEnvironmentVariable("TAVRIX_SCREENSHOTS");
            if (!shots.isEmpty()) {
                table->grab().save(shots + QStringLiteral("/TfrmScNcYe2.png"));
            }
            const QString folder = dir_->MakeDir(QStringLiteral("out"));
            // The function stands in for the folder dialog and answers with the scratch folder.
            QVERIFY(table->ExportToXls([&](const QString&) { return folder; }));
            QString error;
            auto reader = Xlsx::OpenWorkbookReader(
                folder + QStringLiteral("测试账套_初始余额表.xlsx"), &error);
            QVERIFY2(reader, qPrintable(error));
            // The bank row: code, name, side and the two balances (hidden columns left out).
            QStringList bankRow;
            // The sheet has lines above the table, so the grid's row numbers do not apply and the
            // bank row is searched for; the loop runs two rows past the grid's count.
            for (int r = 1; r <= grid->RowCount() + 2; ++r) {
                if (reader->CellText(0, r, 4) == QStringLiteral("1002")) {
                    for (int c = 4; c <= 11; ++c) {
                        bankRow << reader->CellText(0, r, c);
                    }
                }
            }
            // The quantity column 7 is hidden and left out, so the year opening is followed
            // directly by the movements and the balance. The empty last text shows that nothing
            // comes after the balance.
            QCOMPARE(bankRow, (QStringList{QStringLiteral("1002"), QStringLiteral("银行存款"),
                                           QStringLiteral("借方"), QStringLiteral("168000"),
                                           QStringLiteral("57000"), QStringLiteral("30000"),
                                           QStringLiteral("195000"), QString()}));
            checked = true;
        });
        window.btnDisp->click();
        QVERIFY(checked);
    }

private:
    // Creates a set from template 51 that starts in the given month. The reason of a failure goes
    // to the log, since the caller learns just true or false.
    bool MakeSetFrom51(const QString& name, const QString& month) {
        QString error;
        const bool ok = TestSupport::CreateSetFromTemplate(
            51, name, name + QStringLiteral("有限公司"), month, &error);
        if (!ok) {
            qWarning("%s", qPrintable(error));
        }
        return ok;
    }
    // Reads the database name from the register of sets. An unknown name gives an empty string,
    // and padding around the stored name is cut off.
    QString DbOf(const QString& name) {
        const QStringList rows =
            Rows(QStringLiteral("cwSys.mdb"),
                 QStringLiteral("select dbname from ztGL where mc = '%1'").arg(name));
        return rows.value(0).trimmed();
    }

    // Held by pointer so that init can make a new folder for each test and cleanup can remove it
    // at a chosen moment, after the connections are dropped.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

// The class with Q_OBJECT is declared in this .cpp, which is why the .moc file has to be included
// at the end.
TAVRIX_QTEST(MyJcYe2Test)
#include "MyJcYe2Test.moc"
