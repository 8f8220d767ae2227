// The linked account and item query window on the shared test account set, by its components.

#include "books/linkedquery/MySc2Kms.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "books/BookCommands.h"
#include "books/tests/BookWindowFixture.h"
#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookRadioGroup.h"
#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/db/MyCommFrms.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

// Each test builds its own window over the test set and drives it through the public slots, radio
// groups or real mouse and key events, then reads the grids back. Row counts include the head row,
// and an empty grid still has one blank row below it, so 2 stands for "nothing listed".
class MySc2KmsTest : public QObject {
    Q_OBJECT

private:
    // Made before and dropped after each test, as some tests insert rows and one deletes the
    // database file.
    std::unique_ptr<BookUiTest::Folder> folder_;

    static void ChooseSet(TfrmSc2Kms& w) {
        // A failed check returns from this helper only; the calling test goes on to its own
        // checks.
        QCOMPARE(w.lstZT->count(), 1);
        w.lstZT->setCurrentRow(0);
        // Calls the slot directly, so the window need not be shown, unlike in the tests that send
        // mouse or key events.
        w.lstZTClick();
    }

    // Clicks the account row of `code` in the account grid.
    static void ClickAccount(TfrmSc2Kms& w, const QString& code) {
        // The column is listed without its head, so the index is one less than the grid row. A
        // code that is not listed gives -1 + 1 = 0, which the next check refuses.
        const int row = static_cast<int>(BookUiTest::Column(w.StringGrid1, 1).indexOf(code)) + 1;
        QVERIFY2(row > 0, qPrintable(code));
        // The slot takes no row, so the current cell has to be set before it is called.
        w.StringGrid1->SetCurrentCell(1, row);
        w.StringGrid1Click();
    }

    // The names the item grid lists.
    static QStringList Items(const TfrmSc2Kms& w) { return BookUiTest::Column(w.StringGrid2, 1); }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<BookUiTest::Folder>();
        // When this fails, Qt Test skips the test function but still runs cleanup.
        QVERIFY(folder_->Ok());
    }
    // The windows are locals of the test functions, so they are gone before the folder is.
    void cleanup() { folder_.reset(); }

    // Every click on the set chooses it, the second click of a double click included.
    void everyClickOnTheSetChoosesIt() {
        TfrmSc2Kms w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        for (const bool secondOfDouble : {false, true}) {
            // Without clearing, the second round would pass on the name left by the first.
            w.Sc2ZtName.clear();
            UiTest::ClickEntry(w.lstZT, 0, secondOfDouble);
            QCOMPARE(w.Sc2ZtName.trimmed(), QStringLiteral("测试账套"));
        }
    }

    void choosingTheSetListsTheChartAndTheItemsOfTheKind() {
        TfrmSc2Kms w;
        QCOMPARE(w.windowTitle(), QStringLiteral("会计科目、辅助科目联动查询表"));
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 1 个)"));
        QCOMPARE(w.StringGrid1->RowCount(), 2);  // the heads only until a set is chosen
        QCOMPARE(w.StringGrid1->Cells(4, 0), QStringLiteral("科目名称"));
        ChooseSet(w);
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套( 启用年月：2023年4月)"));
        // 22 accounts and the head row: 9 with an attribute and 13 without, the two parts the use
        // filter shows in later tests.
        QCOMPARE(w.StringGrid1->RowCount(), 23);
        // The fifth account. Its name has 8 blanks in front because it stands two levels below the
        // top, four blanks for each.
        QCOMPARE(w.StringGrid1->Rows(5).mid(0, 8),
                 (QStringList{"5", "1002002001", "zgyhmyh", "klqtufy", "        中国银行美元户",
                              "资产", "借方", "户头"}));
        QCOMPARE(w.StringGrid1->verticalHeader()->defaultSectionSize(), 33);
        QCOMPARE(w.lblFzkm->text(), QStringLiteral("当前账套下的辅助科目："));
        QVERIFY(w.ItemPartShown());
        QCOMPARE(Items(w),
                 (QStringList{"北方钢铁厂", "华东公司", "华南公司", "零星客户", "中行美元账户"}));
        // Column 2 of the fifth item, 中行美元账户, which is kept in a foreign currency.
        QCOMPARE(w.StringGrid2->Cells(2, 5), QStringLiteral("外币"));
        // 单位 widens the address, hides the foreign flag; the item kind's widths.
        w.rdoGrpFzLB->ClickItem(static_cast<int>(Sc2Kms::FzKind::Unit));
        QCOMPARE(w.StringGrid2->ColWidths(6), 150);
        QCOMPARE(w.StringGrid2->ColWidths(2), -1);
        QCOMPARE(w.StringGrid2->RowCount(), 2);  // no 单位 items
        w.rdoGrpFzLB->ClickItem(static_cast<int>(Sc2Kms::FzKind::Project));
        // Pinyin order, not number order: 二 (er) comes before 一 (yi).
        QCOMPARE(Items(w), (QStringList{"二号项目", "一号项目"}));
        QCOMPARE(w.StringGrid2->ColWidths(9), 100);
    }

    void fullNamesAndAMissingDatabase() {
        TfrmSc2Kms w;
        ChooseSet(w);
        w.rdoGrpKmMode->ClickItem(static_cast<int>(Sc2Kms::KmMode::FullNames));
        // Changing the account list hides the items again until an account is clicked.
        QVERIFY(!w.ItemPartShown());
        // 15 leaf accounts and the head row; the parents among the 22 are left out.
        QCOMPARE(w.StringGrid1->RowCount(), 16);
        QCOMPARE(w.StringGrid1->Cells(4, 3), QStringLiteral("银行存款  外币存款  中国银行美元户"));
        w.close();
        TfrmSc2Kms missing;
        // The window is built while the file still exists and the file goes before the set is
        // chosen, so the message must come from the choice itself.
        QFile::remove(folder_->Db());
        // Has to exist before the choice in order to catch its message.
        MessageRecorder recorder;
        ChooseSet(missing);
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("账套所对应的数据库不存在!")});
        QCOMPARE(missing.StringGrid1->RowCount(), 2);
        QVERIFY(missing.StringGrid1->Cells(1, 1).isEmpty());
        QCOMPARE(missing.StringGrid2->RowCount(), 2);
        missing.StringGrid1Click();  // nothing to follow
        QVERIFY(!missing.Sc2KmSelected);
    }

    void aClickedAccountNarrowsTheItems() {
        TfrmSc2Kms w;
        ChooseSet(w);
        w.rdoGrpKmUseFz->ClickItem(static_cast<int>(Sc2Kms::KmUse::WithItems));
        QVERIFY(!w.ItemPartShown());
        QCOMPARE(w.StringGrid1->RowCount(), 10);
        // 日记账: the 户头 items.
        ClickAccount(w, QStringLiteral("1002001"));
        QVERIFY(w.Sc2KmSelected);
        QVERIFY(w.ItemPartShown());
        // The kind choice is hidden because the account's attribute now decides the kind.
        QVERIFY(w.rdoGrpFzLB->isHidden());
        QCOMPARE(w.lblFzkm->text(), QStringLiteral("当前会计科目下的辅助科目："));
        QCOMPARE(Items(w),
                 (QStringList{"北方钢铁厂", "华东公司", "华南公司", "零星客户", "中行美元账户"}));
        // 固定资产原值: the cards.
        ClickAccount(w, QStringLiteral("1601"));
        QCOMPARE(Items(w), (QStringList{"办公楼", "货车"}));
        // 已用 with an account: its items of any kind.
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfJE) "
            "VALUES (2024, 3, 1, 9, 1, 'x', '6602002', 6, 6, 1)"));
        w.rdoGrpFzUseOrNot->ClickItem(static_cast<int>(Sc2Kms::FzUse::Used));
        ClickAccount(w, QStringLiteral("6602002"));
        QCOMPARE(Items(w), (QStringList{"财务部", "一号项目"}));
        w.rdoGrpFzUseOrNot->ClickItem(static_cast<int>(Sc2Kms::FzUse::Unused));
        // One empty text is the blank row of an empty list. 未用 goes back to the attribute's kind,
        // so unused projects do not appear here either.
        QCOMPARE(Items(w), QStringList{QString()});  // the only department is used
        // A changed mode hides the item part until the next click.
        w.rdoGrpKmUseFz->ClickItem(static_cast<int>(Sc2Kms::KmUse::All));
        QVERIFY(!w.ItemPartShown());
        QVERIFY(!w.Sc2KmSelected);
        // An account without an attribute keeps it hidden.
        ClickAccount(w, QStringLiteral("1001"));
        QVERIFY(!w.ItemPartShown());
    }

    void withoutItemsAClickKeepsTheItemPartHidden() {
        TfrmSc2Kms w;
        ChooseSet(w);
        w.rdoGrpKmUseFz->ClickItem(static_cast<int>(Sc2Kms::KmUse::WithoutItems));
        QCOMPARE(w.StringGrid1->RowCount(), 14);
        ClickAccount(w, QStringLiteral("1001"));
        // Being selected and showing items are separate: the click does select the account, and
        // only the item part stays away.
        QVERIFY(w.Sc2KmSelected);
        QVERIFY(!w.ItemPartShown());
    }

    void aCodeWithAQuoteLinksItsItems() {
        // The doubled quote is SQL's way to write one, so the stored code is 11'9, the text looked
        // for in the grid below.
        folder_->Exec(
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx) VALUES "
                           "('11''9', '引号科目', 'yhkm', 'x', 1, 1, 0, 0, 1)"));
        folder_->Exec(QStringLiteral(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfJE) "
            "VALUES (2024, 3, 1, 9, 1, 'x', '11''9', 1, 11, 1)"));
        TfrmSc2Kms w;
        ChooseSet(w);
        w.rdoGrpFzUseOrNot->ClickItem(static_cast<int>(Sc2Kms::FzUse::Used));
        ClickAccount(w, QStringLiteral("11'9"));
        QCOMPARE(Items(w), QStringList{QStringLiteral("零星客户")});
    }

    void aRightClickCopiesTheCurrentCell() {
        TfrmSc2Kms w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        MessageRecorder recorder;
        // Column 1, row 2: the second item, 华东公司.
        w.StringGrid2->SetCurrentCell(1, 2);
        // Model row 0 is not the row of the current cell, so the message shows that the copy takes
        // the current cell and not the one under the mouse.
        const QRect cell = w.StringGrid2->visualRect(w.StringGrid2->model()->index(0, 1));
        QTest::mouseClick(w.StringGrid2->viewport(), Qt::RightButton, {}, cell.center());
        QCOMPARE(recorder.LastText(), CopyCellMessage(QStringLiteral("华东公司")));
    }

    void theKeyboardChoosesTheSetAndFollowsTheAccounts() {
        TfrmSc2Kms w;
        w.show();
        // Key events follow the focus, which needs an active window; being exposed is not enough.
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.lstZT->setFocus();
        // No row is current yet, so Down moves to the first set, and that move alone must choose
        // it.
        QTest::keyClick(w.lstZT, Qt::Key_Down);
        QCOMPARE(w.Panel3->text(), QStringLiteral("测试账套( 启用年月：2023年4月)"));
        QCOMPARE(w.StringGrid1->RowCount(), 23);
        w.StringGrid1->setFocus();
        w.StringGrid1->SetCurrentCell(1, 1);           // 1001, without items
        QTest::keyClick(w.StringGrid1, Qt::Key_Down);  // 1002: none either
        QTest::keyClick(w.StringGrid1, Qt::Key_Down);  // 1002001, a journal
        // Row 1 and two steps down make row 3, and the items follow without a click.
        QCOMPARE(w.StringGrid1->Row(), 3);
        QVERIFY(w.Sc2KmSelected);
        QVERIFY(w.ItemPartShown());
        QCOMPARE(w.lblFzkm->text(), QStringLiteral("当前会计科目下的辅助科目："));
    }

    void registeredWithTheLauncher() {
        RegisterBookCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmSc2Kms"));
        QVERIFY(entry != nullptr);
        std::unique_ptr<QDialog> window = entry->create();
        // The registry hands out a plain QDialog, so the cast checks that the command name leads
        // to this window class.
        QVERIFY(qobject_cast<TfrmSc2Kms*>(window.get()) != nullptr);
        QCOMPARE(entry->chooserRows(*window), 1);
        // The window goes before the commands it was created from are unregistered.
        window.reset();
        BookUiTest::UnregisterBookCommands();
    }

    void screenshot() {
        if (qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR").isEmpty()) {
            QSKIP("no TAVRIX_SCREENSHOT_DIR");
        }
        TfrmSc2Kms w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kHangMs));
        ChooseSet(w);
        // Keeps the event loop running for 50 ms so that pending layout and painting are done
        // before the picture is taken.
        QTest::qWait(50);
        TestSupport::SaveScreenshot(&w, QStringLiteral("linked-query-set"));
        ClickAccount(w, QStringLiteral("1002002001"));
        QTest::qWait(50);
        TestSupport::SaveScreenshot(&w, QStringLiteral("linked-query-account"));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included at the end, after the class is
// complete.
TAVRIX_QTEST(MySc2KmsTest)
#include "MySc2KmsTest.moc"
