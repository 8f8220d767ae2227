// The account editor driven by its component names on the shared test account set: an add, an
// add below a used leaf through the move window, a modify and an attribute change through the
// item chooser.

#include "accountsets/chart/MyJcKm2S.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "accountsets/widgets/RadioGroupWidget.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Looks a component up by type and object name, at any depth below the window. A name that exists
// with another type counts as missing too. qFatal ends the whole test program, so callers can use
// the result without a null check.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

// Clicks a button; a radio button on its indicator.
void Click(QWidget& window, const char* name) {
    auto* button = Child<QAbstractButton>(window, name);
    if (qobject_cast<QRadioButton*>(button) != nullptr) {
        // A click without a position goes to the middle of the widget, which can miss the
        // clickable part of a radio button stretched wider than its label. Six pixels from the
        // left at half height lands on the indicator.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Types plain keys (digits, letters) into an edit.
void Type(QWidget& window, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(window, name);
    // The edit may already hold text, and key clicks would be added to it. The keys go in as real
    // key events, so the edit's own filtering of characters takes part.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Puts a Chinese text into an edit, as an input method commits it.
void Put(QWidget& window, const char* name, const QString& text) {
    // setText replaces the whole content without any key events and does not move the focus, so a
    // test that depends on focus has to move it itself.
    Child<QLineEdit>(window, name)->setText(text);
}

}  // namespace

// Each test fills request_, builds a TfrmJcKm2S from it as a local, works it through the helpers
// above, and then checks three places: the recorded messages, the window's result and the rows in
// the database. The recorder is created before the window, so it also outlives it.
class MyJcKm2STest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function, so each one starts on a newly built account
    // set. The fixture is built by its full path, while later calls pass the bare name kDb;
    // SysDataDir therefore has to be set first. It is joined to the name without a separator.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        QString error;
        QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error), qPrintable(error));
        QVERIFY(OpenQuery(chart_, kDb, QStringLiteral("select * from kjkmGL order by dm")));
        // One test object serves all the test functions. Without a fresh request, the mode 2 and
        // the old values set by a modify test would leak into the next add.
        request_ = JcKm2SRequest();
        request_.dbFile = kDb;
        request_.kjgs = QStringLiteral("4333");
        // The request holds a plain pointer and chart_ keeps the ownership. The windows are locals
        // of the tests, so they are gone before cleanup releases the query.
        request_.chart = chart_.get();
    }
    void cleanup() {
        // The order matters: the query goes first so that it no longer uses a connection, then the
        // idle connections are dropped, and the folder is removed last, when nothing should hold
        // the database file open.
        chart_.reset();
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void addsAnAccountFromItsFields() {
        MessageRecorder recorder;
        TfrmJcKm2S window(request_);
        window.show();
        window.activateWindow();
        // Focus checks such as hasFocus() hold only in an active window, so the test waits for
        // activation before it sends keys.
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        QVERIFY(!Child<QWidget>(window, "rdoGrpSX2")->isVisible());
        // The letter is typed on purpose: "10a02003" must arrive as "1002003", which shows that
        // the code edit drops it key by key.
        Type(window, "edtKjdm", QStringLiteral("10a02003"));
        QCOMPARE(Child<QLineEdit>(window, "edtKjdm")->text(), QStringLiteral("1002003"));
        // Return in the code edit moves on to the name edit, and the help text in Memo1 follows
        // the focus to the name's topic.
        QTest::keyClick(Child<QLineEdit>(window, "edtKjdm"), Qt::Key_Return);
        QVERIFY(Child<QLineEdit>(window, "edtKmmc")->hasFocus());
        QVERIFY(Child<QPlainTextEdit>(window, "Memo1")
                    ->toPlainText()
                    .startsWith(QStringLiteral("●【科目名称】只需输入本级的名称即可。")));
        Put(window, "edtKmmc", QStringLiteral("建设银行"));
        Click(window, "rdoGrpLB_0");
        Click(window, "rdoGrpFX_0");
        Click(window, "rdoGrpHB_0");
        Click(window, "rdoGrpSX_8");
        // Choice 8 of the attribute group brings up the second group, which was hidden at the
        // start. Saving without a choice there is refused and leaves the window open; going over
        // to choice 2 hides the group again and lifts that demand.
        QVERIFY(Child<QWidget>(window, "rdoGrpSX2")->isVisible());
        QVERIFY(Child<QPlainTextEdit>(window, "Memo1")
                    ->toPlainText()
                    .contains(QStringLiteral("●【固定资产】属性对核算的影响与其他属性类似。")));
        Click(window, "btnSave");
        QCOMPARE(recorder.LastText(),
                 QStringLiteral("对固定资产属性，还必须选择是[折旧]还是[原值]！"));
        QVERIFY(window.isVisible());
        Click(window, "rdoGrpSX_2");
        QVERIFY(!Child<QWidget>(window, "rdoGrpSX2")->isVisible());
        Click(window, "btnSave");
        QCOMPARE(recorder.LastText(), QStringLiteral("增加成功！"));
        QVERIFY(!window.isVisible());
        // Despite its name, TakeResult leaves the result in place: the next line reads the code
        // from a second call.
        QCOMPARE(window.TakeResult().saved, true);
        QCOMPARE(window.TakeResult().kjdm, QStringLiteral("1002003"));
        QVERIFY(Child<QPlainTextEdit>(window, "Memo1")
                    ->toPlainText()
                    .startsWith(QStringLiteral("●【科目代码】的增加与修改的影响与处理办法：")));
        // The choices reach the table in different ways: attribute button 2 is stored as sx = 2,
        // but the first button of rdoGrpHB, index 0, is stored as hb = 1. No step of this test
        // sets mj; the new row gets 1 by itself.
        QCOMPARE(
            GetSqlRecordCount(kDb, QStringLiteral("select 1 from kjkmGL where dm = "
                                                  "'1002003' and sx = 2 and hb = 1 and mj = 1")),
            1);
    }

    void savesFromTheKeyboardAlone() {
        MessageRecorder recorder;
        TfrmJcKm2S window(request_);
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window, TestSupport::kHangMs));
        auto* save = Child<QPushButton>(window, "btnSave");
        // The keys go to whatever has the focus instead of a named edit, so the test also proves
        // that the window opens with the cursor in the code edit.
        QTest::keyClicks(window.focusWidget(), QStringLiteral("1002003"));
        QTest::keyClick(window.focusWidget(), Qt::Key_Return);
        Put(window, "edtKmmc", QStringLiteral("建设银行"));
        QTest::keyClick(window.focusWidget(), Qt::Key_Return);
        QVERIFY(Child<QLineEdit>(window, "edtBZ")->hasFocus());
        Click(window, "rdoGrpLB_0");
        Click(window, "rdoGrpFX_0");
        Click(window, "rdoGrpHB_0");
        Click(window, "rdoGrpSX_0");
        // Tab walks on from the last choice to 保存.
        for (int i = 0; i < 40 && window.focusWidget() != save; ++i) {
            // At most 40 Tabs are sent. If the tab order never reached the button, the loop would
            // still end and the comparison below would fail.
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(window.focusWidget(), static_cast<QWidget*>(save));
        // Qt sets this attribute on a window once the focus moves by keyboard, and styles use it
        // to decide whether to draw the focus frame, which the screenshot is meant to show.
        QVERIFY(window.testAttribute(Qt::WA_KeyboardFocusChange));
        TestSupport::SaveScreenshot(&window, QStringLiteral("jckm2s-save-focused"));
        // Nothing has been reported up to here, so the success message below must come from the
        // Return key.
        QVERIFY(recorder.Texts().isEmpty());
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(recorder.LastText(), QStringLiteral("增加成功！"));
        QCOMPARE(window.TakeResult().saved, true);
        QCOMPARE(
            GetSqlRecordCount(kDb, QStringLiteral("select 1 from kjkmGL where dm = '1002003'")), 1);
    }

    void addingBelowAUsedLeafAsksInTheMoveWindow() {
        MessageRecorder recorder;
        // Counted before the save, because afterwards these voucher lines are expected under
        // 1001001 instead of 1001.
        const int vouchers =
            GetSqlRecordCount(kDb, QStringLiteral("select 1 from pzGL where kjdm = '1001'"));
        TfrmJcKm2S window(request_);
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window));
        Type(window, "edtKjdm", QStringLiteral("1001001"));
        Put(window, "edtKmmc", QStringLiteral("人民币"));
        Click(window, "rdoGrpLB_0");
        Click(window, "rdoGrpFX_0");
        Click(window, "rdoGrpHB_0");
        Click(window, "rdoGrpSX_0");
        QString title;
        bool panel = false;
        // The handler is set up before the click, since the move window runs while the click on
        // btnSave is still being handled. Title and panel are therefore filled in by the time
        // Click returns.
        UiTest::WhenModal<TfrmJcKm2S_addNextKjdm>([&](TfrmJcKm2S_addNextKjdm* move) {
            title = Child<QLabel>(*move, "lblTitle")->text();
            panel = KeyWindow::Is(move) && move->window() == &window;
            Click(*move, "btnNO");
        });
        Click(window, "btnSave");
        QCOMPARE(title, QStringLiteral("要在已使用的科目下增加下级科目：1001001 人民币"));
        QVERIFY(panel);  // a panel of the account window
        // Answering no gives up the whole save: the move window is gone, while the account window
        // stays open with its fields, so the second attempt can save without typing them again.
        QCOMPARE(recorder.LastText(), QStringLiteral("没有修改！"));
        QVERIFY(window.findChild<TfrmJcKm2S_addNextKjdm*>() == nullptr);
        QVERIFY(window.isVisible());

        UiTest::WhenModal<TfrmJcKm2S_addNextKjdm>(
            [&](TfrmJcKm2S_addNextKjdm* move) { Click(*move, "btnYES"); });
        Click(window, "btnSave");
        QCOMPARE(recorder.LastText(), QStringLiteral("增加成功！"));
        // After yes the move window still exists as a child of the account window, so its outcome
        // can be read here; after no it could not be found any more.
        auto* move = window.findChild<TfrmJcKm2S_addNextKjdm*>();
        QVERIFY(move != nullptr);
        QCOMPARE(move->Outcome(), 2);
        QCOMPARE(
            GetSqlRecordCount(kDb, QStringLiteral("select 1 from pzGL where kjdm = '1001001'")),
            vouchers);
    }

    void modifiesAFirstLevelSide() {
        MessageRecorder recorder;
        // Mode 2 edits an existing account. The old values have to match what the window shows for
        // it, because the save compares against them: the first click on btnSave must find no
        // difference.
        request_.mode = 2;
        request_.old.dm = QStringLiteral("1002");
        request_.old.mc = QStringLiteral("银行存款");
        request_.old.bz.clear();
        request_.old.mj = false;
        request_.old.hb = true;
        request_.old.lb = 0;
        request_.old.fx = 0;
        request_.old.sx = 0;
        TfrmJcKm2S window(request_);
        window.show();
        QCOMPARE(Child<QLineEdit>(window, "edtKjdm")->text(), QStringLiteral("1002"));
        // The stored true of hb appears as index 0, the first button, whereas lb, fx and sx use
        // the button's index directly.
        QCOMPARE(Child<RadioGroupWidget>(window, "rdoGrpHB")->ItemIndex(), 0);
        QCOMPARE(Child<RadioGroupWidget>(window, "rdoGrpSX")->ItemIndex(), 0);
        Click(window, "btnSave");
        QCOMPARE(recorder.LastText(), QStringLiteral("未做任何修改！"));
        Click(window, "rdoGrpFX_1");
        Click(window, "btnSave");
        QCOMPARE(recorder.LastText(), QStringLiteral("修改成功！"));
        // The pattern takes in 1002 and the codes that begin with it. No row with fx = 0 may
        // remain, so a new side on the first-level account has to reach the accounts below it as
        // well.
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("select 1 from kjkmGL where dm like '1002%' "
                                                       "and fx = 0")),
                 0);
        // The query handed in through the request must stand on the edited account after the save.
        // It is ordered by dm, so 1001 comes before this row.
        QCOMPARE(chart_->AsString(QStringLiteral("dm")), QStringLiteral("1002"));
    }

    void changesTheAttributeThroughTheItemChooser() {
        MessageRecorder recorder;
        request_.mode = 2;
        request_.old.dm = QStringLiteral("1001");
        request_.old.mc = QStringLiteral("库存现金");
        request_.old.bz.clear();
        request_.old.mj = true;
        request_.old.hb = true;
        request_.old.lb = 0;
        request_.old.fx = 0;
        request_.old.sx = 0;
        TfrmJcKm2S window(request_);
        window.show();
        window.activateWindow();
        QVERIFY(TestSupport::WaitActive(&window));
        Click(window, "rdoGrpSX_4");
        QStringList listed;
        QString title;
        bool panel = false;
        UiTest::WhenModal<TfrmJcKm2S_sel1FzID>([&](TfrmJcKm2S_sel1FzID* chooser) {
            title = Child<QLabel>(*chooser, "lblTitle")->text();
            panel = KeyWindow::Is(chooser) && chooser->window() == &window;
            auto* combo = Child<QComboBox>(*chooser, "cmbFzkm");
            for (int i = 0; i < combo->count(); ++i) {
                listed << combo->itemText(i);
            }
            // The refused click leaves the chooser open, which is why the same handler can go on
            // to pick the first item and confirm again.
            Click(*chooser, "btnYES");  // nothing chosen yet
            combo->setCurrentIndex(0);
            Click(*chooser, "btnYES");
        });
        Click(window, "btnSave");
        QCOMPARE(title, QStringLiteral("要对已使用的科目( 1001 库存现金 )设置属性"));
        QVERIFY(panel);  // a panel of the account window
        QCOMPARE(listed, QStringList{QStringLiteral("螺纹钢")});
        // Searched for among all the messages, because the success message has come after it by
        // now.
        QVERIFY(recorder.Texts().contains(
            QStringLiteral("请先选择一个辅助科目！\n\n如果没有，可先去【辅助科目】里增加。")));
        QVERIFY(recorder.LastText().startsWith(
            QStringLiteral("修改成功！\r\n\r\n你设置了 [实物加数量] 属性，")));
        QVERIFY(!window.isVisible());
        // Counts the lines of 1001 that were missed: zero means that each of them carries
        // attribute 4 and item 5, the one chosen in the combo box.
        QCOMPARE(GetSqlRecordCount(kDb, QStringLiteral("select 1 from pzGL where kjdm = '1001' and "
                                                       "(kjsx <> 4 or fzdm1 <> 5)")),
                 0);
        QVERIFY(window.findChild<TfrmJcKm2S_sel1FzID*>() == nullptr);
    }

    void cancelLeavesTheSavedFlagAtZero() {
        MessageRecorder recorder;
        TfrmJcKm2S window(request_);
        window.show();
        Click(window, "btnSave");  // refused: no code
        QCOMPARE(recorder.LastText(), QStringLiteral("代码不能为空！"));
        // The flag is already true after a refused save, and Cancel sets it back to false. It is
        // no sign of a written row as long as the window is open.
        QCOMPARE(window.TakeResult().saved, true);
        Click(window, "btnCancel");
        QCOMPARE(window.TakeResult().saved, false);
        QVERIFY(!window.isVisible());
    }

private:
    const QString kDb = QStringLiteral("cw1.mdb");
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<DbQuery> chart_;
    JcKm2SRequest request_;
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// here for the program to link.
TAVRIX_QTEST(MyJcKm2STest)
#include "MyJcKm2STest.moc"
