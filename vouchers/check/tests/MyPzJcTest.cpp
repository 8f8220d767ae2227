// The data check's window: its components as it opens, the set lists kept row by row, the period
// proposed by a ticked set, the period fields and their keys, and a run from 开始 to the report.

#include "vouchers/check/MyPzJc.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "core/app/CommandRegistry.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/KeyboardLayout.h"
#include "core/platform/MyIme.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "vouchers/check/PzJcCommands.h"

namespace {

// Drives the data check window as a user would, with clicks, keys and ticks, and reads the results
// from its components, which Child looks up by object name. For each test, init builds a scratch
// folder with the system databases, two sets that are listed and a paused one that is not. The
// test then plants its data, calls Open and works on `window_`. A run started by a click on 开始
// ends before the click returns, so the report can be read straight after it. Messages go to a
// MessageRecorder, and changes of focus are awaited because they arrive through the event loop.
template <typename T>
T* Child(QWidget& window, const char* name) {
    // Matches the type as well as the name, so a component that keeps its name but changes its
    // class is not found either.
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        // Ends the whole test program, since callers use the pointer unchecked. QVERIFY is no
        // option here: on failure it returns without a value, which a function with a result does
        // not allow.
        qFatal("no component %s", name);
    }
    return child;
}

// The path lies in the source tree, so the sources must be present where the tests run.
QString CleanScript() {
    return TestSupport::SourceDir() + QStringLiteral("/vouchers/check/tests/check_clean.sql");
}

}  // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which it calls before and
// after every one of them. No test therefore sees the data or the window of another.
class MyPzJcTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        // Comes before the paths are set, so that state left in the process by an earlier test
        // does not carry over.
        ResetProcessState();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        // File names are appended to SysDataDir without a separator below, so the value has to end
        // in one.
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        // The system databases have to be in place before the fixture set is made, because that
        // set is registered in them.
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        QVERIFY2(TestSupport::MakeRegisteredFixtureAccountSet(&error, {CleanScript()}),
                 qPrintable(error));
        dir_->WriteFile(QStringLiteral("sysdata/报表定义_帐套1.xlsx"), QByteArray("PK"));
        // A second set (its database a copy of the first) and a paused one, which is not listed.
        QVERIFY(QFile::copy(SysDataDir + QStringLiteral("cw1.mdb"),
                            SysDataDir + QStringLiteral("cw2.mdb")));
        // The last value of each row is `pause`: 0 lists set 2, 1 hides set 3. No cw3.mdb is
        // created, as the paused set is never opened here.
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                       "beginMonth, jzYear, jzMonth, dwmc, dwzg, dwkj, dwsh, "
                                       "dwjz, pause) VALUES (2, '第二账套', '002', 'cw2.mdb', "
                                       "'4333', 2023, 4, 2024, 3, 'x', 'x', 'x', 'x', 'x', 0), "
                                       "(3, '暂停账套', '003', 'cw3.mdb', '4333', 2022, 1, "
                                       "2022, 12, 'x', 'x', 'x', 'x', 'x', 1)")));
        // Moves the second set's bookkeeping month from 3 to 7. The two sets then differ, and a
        // test can tell which of them proposed the period.
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("UPDATE ztGL SET jzYear = 2024, jzMonth = 7 WHERE ID = 2")));
        // A flag of the whole process, so it is set for every test instead of relying on its last
        // value.
        PzJcIsDemo = false;
    }
    // The order matters: the window goes first, then the idle database connections, and the folder
    // last. A database file still open can keep its folder from being deleted, on Windows above
    // all.
    void cleanup() {
        window_.reset();
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }

    void theWindowAsItOpens() {
        MessageRecorder messages;
        Open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("数据检查"));
        QCOMPARE(Child<QLabel>(*window_, "lblTitle")->text(), QStringLiteral("数据检查"));
        QCOMPARE(Child<QLabel>(*window_, "pnlZT")->text(), QStringLiteral("选择账套( 共 2 个)"));
        QCOMPARE(Child<QLabel>(*window_, "Panel1")->text(),
                 QStringLiteral("　　启用年月　　　　记账年月"));
        QCOMPARE(Child<QLabel>(*window_, "Panel2")->text(), QStringLiteral("请输入要检查的年、月"));
        // The paused third set is missing from the list and from the count in the heading above
        // it.
        QCOMPARE(Texts(Child<QListWidget>(*window_, "chkLst")),
                 (QStringList{QStringLiteral("测试账套"), QStringLiteral("第二账套")}));
        // One entry for each set, equal or not: the lists are read side by side, so a repeated
        // month must not be merged.
        QCOMPARE(Texts(Child<QListWidget>(*window_, "lstYM0")),
                 (QStringList{QStringLiteral("2023.4"), QStringLiteral("2023.4")}));
        QCOMPARE(Texts(Child<QListWidget>(*window_, "lstYM1")),
                 (QStringList{QStringLiteral("2024.3"), QStringLiteral("2024.7")}));
        QCOMPARE(Child<QPushButton>(*window_, "btnALLYes")->text(), QStringLiteral("全选"));
        QCOMPARE(Child<QPushButton>(*window_, "btnALLNot")->text(), QStringLiteral("全不选"));
        QCOMPARE(Child<QPushButton>(*window_, "btnStart")->text(), QStringLiteral("开始"));
        QCOMPARE(Child<QPushButton>(*window_, "btnClose")->text(), QStringLiteral("退出"));
        QVERIFY(Child<QCheckBox>(*window_, "chkJC")->isChecked());
        QCOMPARE(Child<QCheckBox>(*window_, "chkJC")->text(),
                 QStringLiteral("同时检查基础数据(如会计科目、辅助科目、年初余额,等等)"));
        QVERIFY(!Child<QCheckBox>(*window_, "chkSortPzh")->isChecked());
        QCOMPARE(Child<QCheckBox>(*window_, "chkSortPzh")->text(),
                 QStringLiteral("若有空号凭证，则后续的凭证自动前移"));
        QVERIFY(Child<QPlainTextEdit>(*window_, "Memo1")->isReadOnly());
        QCOMPARE(Child<QSpinBox>(*window_, "UpDownY")->minimum(), 1972);
        QCOMPARE(Child<QSpinBox>(*window_, "UpDownY")->maximum(), 3000);
        QCOMPARE(Child<QSpinBox>(*window_, "UpDownM2")->maximum(), 12);
        // Until a set is ticked, the period is the current month, with first and last month the
        // same.
        const QDate today = QDate::currentDate();
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QString::number(today.year()));
        QCOMPARE(Child<QLineEdit>(*window_, "edtM1")->text(), QString::number(today.month()));
        QCOMPARE(Child<QLineEdit>(*window_, "edtM2")->text(), QString::number(today.month()));
        // The bars and their captions stay hidden until a run begins. Their texts are already set,
        // as the checks after the loop show.
        for (const char* name : {"prgBar1", "prgBar2", "lblPrg1", "lblPrg2"}) {
            QVERIFY2(!Child<QWidget>(*window_, name)->isVisible(), name);
        }
        QCOMPARE(Child<QLabel>(*window_, "lblPrg1")->text(), QStringLiteral("总进程"));
        QCOMPARE(Child<QLabel>(*window_, "lblPrg2")->text(), QStringLiteral("分进程"));
        for (const char* name : {"pnlZT", "Panel1", "Panel2", "Panel4"}) {
            QCOMPARE(Child<QWidget>(*window_, name)->palette().color(QPalette::Window),
                     QColor(211, 211, 211));
        }
        QCOMPARE(
            window_->ReportLines(),
            (QStringList{QString(), QStringLiteral("●本功能将检查并自动修复很多错误。"), QString(),
                         QStringLiteral("●任何时候均可执行；建议经常运行检查。"), QString(),
                         QStringLiteral("●每次检查后，如果没有▲、△标记，则表示未检查出错误；"),
                         QString(), QStringLiteral("　否则请按照提示修改。"), QString(),
                         QStringLiteral("●每月在做期末处理之前，应该运行此处直至修改无误为止。")}));
        QVERIFY(messages.Texts().isEmpty());
    }

    // The three lists stand for the columns of one table, so moving in one must move the other
    // two. Each list takes the lead once: the right one, the middle one, then the left one.
    void theListsKeepToOneRow() {
        Open();
        auto* sets = Child<QListWidget>(*window_, "chkLst");
        auto* begun = Child<QListWidget>(*window_, "lstYM0");
        auto* kept = Child<QListWidget>(*window_, "lstYM1");
        kept->setCurrentRow(1);
        // Calls the click handler directly, after the row has been set by code instead of by a
        // mouse click.
        window_->lstYM1Click();
        QCOMPARE(sets->currentRow(), 1);
        QCOMPARE(begun->currentRow(), 1);
        begun->setCurrentRow(0);
        window_->lstYM0Click();
        QCOMPARE(sets->currentRow(), 0);
        QCOMPARE(kept->currentRow(), 0);
        // The keyboard must keep the rows together as well: Down goes from row 0 to row 1, and no
        // click handler is called here.
        QTest::keyClick(sets, Qt::Key_Down);
        QCOMPARE(begun->currentRow(), 1);
        QCOMPARE(kept->currentRow(), 1);
    }

    void tickingASetProposesItsBookkeepingMonths() {
        Open();
        auto* sets = Child<QListWidget>(*window_, "chkLst");
        // The second set's books stand at 2024.7, so the proposal is year 2024, months 1 to 7.
        sets->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(Period(),
                 (QStringList{QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("7")}));
        // Ticking also makes the set's row the current one in the other lists.
        QCOMPARE(Child<QListWidget>(*window_, "lstYM1")->currentRow(), 1);
        // Unticking changes no field.
        Child<QLineEdit>(*window_, "edtM1")->setText(QStringLiteral("2"));
        sets->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(Period(),
                 (QStringList{QStringLiteral("2024"), QStringLiteral("2"), QStringLiteral("7")}));
        // 全选 and 全不选 tick and untick every set and change nothing else.
        Child<QLineEdit>(*window_, "edtM2")->setText(QStringLiteral("5"));
        QTest::mouseClick(Child<QPushButton>(*window_, "btnALLYes"), Qt::LeftButton);
        QCOMPARE(sets->item(0)->checkState(), Qt::Checked);
        QCOMPARE(sets->item(1)->checkState(), Qt::Checked);
        QCOMPARE(Period(),
                 (QStringList{QStringLiteral("2024"), QStringLiteral("2"), QStringLiteral("5")}));
        QTest::mouseClick(Child<QPushButton>(*window_, "btnALLNot"), Qt::LeftButton);
        QCOMPARE(sets->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(sets->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(Period(),
                 (QStringList{QStringLiteral("2024"), QStringLiteral("2"), QStringLiteral("5")}));
    }

    void thePeriodFieldsCheckWhatIsTyped() {
        MessageRecorder messages;
        // Two layouts, of which index 0 is the Latin one. The fake has to be in place before
        // FillImeList reads the layouts, and the list has to be filled before the window opens.
        FakeKeyboardLayout layouts({QString(), QStringLiteral("中文输入法")});
        FillImeList();
        Open();
        auto* year = Child<QLineEdit>(*window_, "edtY");
        auto* first = Child<QLineEdit>(*window_, "edtM1");
        auto* last = Child<QLineEdit>(*window_, "edtM2");
        // Latin input in each field.
        for (QLineEdit* field : {year, first, last}) {
            // Emptied for each field, so the comparison shows that gaining the focus switches the
            // layout exactly once.
            layouts.activated.clear();
            field->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), TestSupport::kHangMs);
            QCOMPARE(layouts.activated, std::vector<int>{0});
        }
        year->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(year->hasFocus(), TestSupport::kHangMs);
        // Digits only.
        year->clear();
        // The letter is dropped and the digits around it stay, leaving 202, one digit short of a
        // year.
        QTest::keyClicks(year, QStringLiteral("2a02"));
        QCOMPARE(year->text(), QStringLiteral("202"));
        // Three digits are refused on leaving: the message, and the focus comes back.
        QTest::keyClick(year, Qt::Key_Tab);
        // Waits, since the refusal and the return of the focus both follow the change of focus
        // through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(messages.LastText(), QStringLiteral("年太短,请检查!"),
                                  TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(year->hasFocus(), TestSupport::kHangMs);
        // Completes 202 to 2024, so the next Enter is accepted.
        QTest::keyClicks(year, QStringLiteral("4"));
        // Enter and Down go on, Up back; Enter in the last month goes to 开始 without a run.
        QTest::keyClick(year, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), TestSupport::kHangMs);
        // Selecting first makes the typed 5 replace the month instead of being added to it.
        first->selectAll();
        QTest::keyClicks(first, QStringLiteral("5"));
        QTest::keyClick(first, Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(last->hasFocus(), TestSupport::kHangMs);
        QTest::keyClick(last, Qt::Key_Up);
        QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), TestSupport::kHangMs);
        QTest::keyClick(first, Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(last->hasFocus(), TestSupport::kHangMs);
        // A last month before the first is refused.
        messages.Clear();
        // Month 4 lies before the first month, 5, so Enter gives the message and keeps the focus
        // in the field.
        last->selectAll();
        QTest::keyClicks(last, QStringLiteral("4"));
        QTest::keyClick(last, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!messages.Texts().isEmpty(), TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(last->hasFocus(), TestSupport::kHangMs);
        QVERIFY(messages.LastText().startsWith(QStringLiteral("[终止月]越界")));
        last->selectAll();
        QTest::keyClicks(last, QStringLiteral("6"));
        // Cleared before the valid entry, so that an empty list at the end proves 6 was accepted
        // without a message.
        messages.Clear();
        QTest::keyClick(last, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(*window_, "btnStart")->hasFocus(),
                                 TestSupport::kHangMs);
        QVERIFY(messages.Texts().isEmpty());
        // The opening text is still in the report, so Enter moved to the button without pressing
        // it.
        QCOMPARE(window_->ReportLines().value(1),
                 QStringLiteral("●本功能将检查并自动修复很多错误。"));
        // Releasing the mouse on the last month's arrows checks it too.
        last->setText(QStringLiteral("3"));
        QTest::mouseClick(Child<QSpinBox>(*window_, "UpDownM2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!messages.Texts().isEmpty(), TestSupport::kHangMs);
        QVERIFY(messages.LastText().startsWith(QStringLiteral("[终止月]越界")));
    }

    // The arrows start from what stands in the field: 2024 put in as text becomes 2025. At the
    // upper end they stop, and 12 neither passes to 13 nor wraps round to 1.
    void theUpDownsMoveTheirFields() {
        Open();
        auto* spin = Child<QSpinBox>(*window_, "UpDownY");
        Child<QLineEdit>(*window_, "edtY")->setText(QStringLiteral("2024"));
        spin->stepUp();
        QCOMPARE(Child<QLineEdit>(*window_, "edtY")->text(), QStringLiteral("2025"));
        Child<QLineEdit>(*window_, "edtM1")->setText(QStringLiteral("12"));
        Child<QSpinBox>(*window_, "UpDownM1")->stepUp();
        QCOMPARE(Child<QLineEdit>(*window_, "edtM1")->text(), QStringLiteral("12"));
    }

    void aRunWritesTheReportAndMovesTheBars() {
        MessageRecorder messages;
        Open();
        auto* sets = Child<QListWidget>(*window_, "chkLst");
        sets->item(0)->setCheckState(Qt::Checked);
        sets->item(1)->setCheckState(Qt::Checked);
        // Comes after the ticks, because ticking the second set proposes month 7 and would
        // overwrite the 3.
        Child<QLineEdit>(*window_, "edtM2")->setText(QStringLiteral("3"));
        // While the run works: nothing takes input and the window does not close.
        bool checkedDuringRun = false;
        // Fires at the window's first turn after this point, which comes inside the run. The click
        // below returns only when the run is over, so the state during it can be seen in no other
        // way.
        QTimer::singleShot(0, window_.get(), [&] {
            checkedDuringRun = true;
            QVERIFY(window_->Running());
            for (const char* name : {"btnStart", "btnClose", "chkLst", "edtY", "btnALLYes"}) {
                QVERIFY2(!Child<QWidget>(*window_, name)->isEnabled(), name);
            }
            // Asking the window to close in the middle of a run must be ignored, as the checks
            // still work with it.
            window_->close();
            QVERIFY(window_->isVisible());
        });
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        // Without this, a run that never gave the window a turn would pass, with none of the
        // checks in the timer carried out.
        QVERIFY(checkedDuringRun);
        QVERIFY(!window_->Running());
        QVERIFY(Child<QPushButton>(*window_, "btnStart")->isEnabled());
        QCOMPARE(messages.LastText(), QStringLiteral("数据已检查完毕，请看界面上的说明。"));
        const QStringList lines = window_->ReportLines();
        QCOMPARE(
            lines.value(1),
            QStringLiteral("△提示：在[其他功能--运行参数设置]中可以选择检查、或不检查某些项目"));
        // Each ticked set has its heading exactly once, and the next check wants them in the order
        // of the list.
        QCOMPARE(lines.count(QStringLiteral("●账套之：测试账套")), 1);
        QCOMPARE(lines.count(QStringLiteral("●账套之：第二账套")), 1);
        QVERIFY(lines.indexOf(QStringLiteral("●账套之：测试账套")) <
                lines.indexOf(QStringLiteral("●账套之：第二账套")));
        QVERIFY(lines.last().startsWith(QStringLiteral("---------- 本次检查共耗时：")));
        auto* runBar = Child<QProgressBar>(*window_, "prgBar1");
        auto* setBar = Child<QProgressBar>(*window_, "prgBar2");
        QVERIFY(runBar->isVisible());
        QVERIFY(setBar->isVisible());
        // The upper bar counts sets, two here. The lower one counts the steps within a set and
        // must end at its maximum of 66, so a check that counts one step too few or too many shows
        // up here.
        QCOMPARE(runBar->maximum(), 2);
        QCOMPARE(runBar->value(), 2);
        QCOMPARE(setBar->maximum(), 66);
        QCOMPARE(setBar->value(), 66);
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("pzjc-run"));
    }

    void aRunWithFindingsAndGapsClosed() {
        MessageRecorder messages;
        // Set 1 with findings of several checks: an unbalanced voucher, an empty summary, an
        // income line on the debit side, a carry-over line on a missing account, and a gap in
        // March that 若有空号凭证… closes.
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("UPDATE pzGL SET jfJE = 2100 WHERE year = 2024 AND "
                                       "month = 1 AND pzh = 1 AND kjdm = '1001'")));
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("UPDATE pzGL SET zy = '' WHERE year = 2024 AND month = 2")));
        // Makes 3 the first number in March. The report then gives the gap as 0 to 3, since the
        // numbers are expected to follow on from 0.
        QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("UPDATE pzGL SET pzh = 3 WHERE year = 2024 AND month = 3")));
        // Account 6999 is not in the set, which is what the finding on the carry-over line names.
        QVERIFY(ExecSql(
            QStringLiteral("cw1.mdb"),
            QStringLiteral("INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, zdy_zy1, fromKjdm, "
                           "fromKjfx, fromFzdm1) VALUES (1, 0, '结转其他', '6999', 1, 0)")));
        Open();
        // Ticking set 1 also proposes 2024, months 1 to 3, which covers every planted voucher, so
        // the fields are left as they are.
        Child<QListWidget>(*window_, "chkLst")->item(0)->setCheckState(Qt::Checked);
        Child<QCheckBox>(*window_, "chkSortPzh")->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        QCOMPARE(messages.LastText(), QStringLiteral("数据已检查完毕，请看界面上的说明。"));
        const QStringList lines = window_->ReportLines();
        // These must match whole lines of the report, not parts of them. The gap is reported with
        // its old numbers even though the run closes it, as the last line confirms.
        for (const QString& finding :
             {QStringLiteral("　▲错误：借贷不平的凭证号: 2024.1 #1"),
              QStringLiteral("　△提示：摘要为空的凭证号: 2024.2 #1"),
              QStringLiteral("　△提示：中间断号的凭证号: 2024.3 凭证号: 0 跳到 3"),
              QStringLiteral("[6999]为空或不存在！"),
              QStringLiteral("　☆3月份的凭证号已经重排。")}) {
            QVERIFY2(lines.contains(finding), qPrintable(finding));
        }
        QCOMPARE(Child<QProgressBar>(*window_, "prgBar2")->value(), 66);
        // The voucher findings in view.
        auto* memo = Child<QPlainTextEdit>(*window_, "Memo1");
        // A backward search starts at the cursor, so the cursor goes to the end first. The match
        // found is the last one, and selecting it scrolls it into view for the picture.
        memo->moveCursor(QTextCursor::End);
        QVERIFY(memo->find(QStringLiteral("本账套中年、月、凭证号最大的凭证是"),
                           QTextDocument::FindBackward));
        TestSupport::SaveScreenshot(window_.get(), QStringLiteral("pzjc-findings"));
    }

    // A check that lists ten thousand vouchers hands them to the report at once: the window
    // takes its turns while it writes them (a turn sees part of the listing), and the report
    // holds them all in order.
    void aLongListingIsWrittenWithTheWindowsTurns() {
        MessageRecorder messages;
        // The recursive query yields i from 2 to 10001, that is 10,000 vouchers of one line each.
        // Every line has 1 on the debit side and nothing on the credit side, so each voucher is
        // out of balance.
        QVERIFY(ExecSql(
            QStringLiteral("cw1.mdb"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 10001) INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                           "kjdm, kjsx, fzdm1, jfJE, dfJE) SELECT 2024, 3, 31, i, 1, 0, '不平', "
                           "'1001', 0, 0, 1, 0 FROM n")));
        Open();
        Child<QListWidget>(*window_, "chkLst")->item(0)->setCheckState(Qt::Checked);
        Child<QLineEdit>(*window_, "edtY")->setText(QStringLiteral("2024"));
        Child<QLineEdit>(*window_, "edtM2")->setText(QStringLiteral("3"));
        auto* memo = Child<QPlainTextEdit>(*window_, "Memo1");
        std::vector<int> seen;  // the report's lines at each of the window's turns
        QTimer turns;
        // With an interval of 0 the timer fires whenever the event loop gets a turn, so every
        // entry in `seen` marks a moment when the window could react.
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] { seen.push_back(memo->blockCount()); });
        turns.start();
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        // Stopped before `seen` is read, so it holds only turns taken up to the end of the run.
        turns.stop();
        QCOMPARE(messages.LastText(), QStringLiteral("数据已检查完毕，请看界面上的说明。"));
        const QStringList lines = window_->ReportLines();
        const QString unbalanced = QStringLiteral("　▲错误：借贷不平的凭证号: 2024.3 #");
        // indexOf compares whole lines, so the search for #2 does not stop at #20 or #200.
        const qsizetype first = lines.indexOf(unbalanced + QStringLiteral("2"));
        const qsizetype last = lines.indexOf(unbalanced + QStringLiteral("10001"));
        QVERIFY(first > 0);
        // From #2 to #10001 are 9999 places. Together with the loop below this shows one unbroken
        // block, with no other line in between.
        QCOMPARE(last - first, 9999);
        for (qsizetype i = first; i <= last; ++i) {
            QVERIFY(lines[i].startsWith(unbalanced));
        }
        // At least one turn must fall inside the listing: more blocks than `first` means its first
        // line was there, and no more than `last` means its final line was not.
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(),
                            [&](int blocks) { return blocks > first && blocks <= last; }));
        QVERIFY(lines.last().startsWith(QStringLiteral("---------- 本次检查共耗时：")));
    }

    // The launcher knows the window only through its registered entry, which creates it and tells
    // how many sets it offers. The test goes through that entry and never shows the window.
    void registeredWithTheLauncher() {
        MessageRecorder messages;
        RegisterDataCheckCommands();
        const CommandWindowEntry* entry = FindCommandWindow(QStringLiteral("TfrmPzJc"));
        QVERIFY(entry);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(qobject_cast<TfrmPzJc*>(window.get()));
        QCOMPARE(entry->chooserRows(*window), 2);  // the paused set is not counted
        window.reset();
        // Without a set to check the launcher does not show the window.
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("UPDATE ztGL SET pause = 1")));
        // A new window is made after the update, so its count comes from the changed table. The
        // earlier one was created while two sets were still active.
        window = entry->create();
        QCOMPARE(entry->chooserRows(*window), 0);
        window.reset();
        // The registry belongs to the process and outlives the test, so the entry is taken out
        // again.
        UnregisterCommandWindow(QStringLiteral("TfrmPzJc"));
    }

    // The missing tick is found before anything starts: there is exactly one message, and the
    // report still shows its opening text.
    void aRunWithoutATickedSetSaysSo() {
        MessageRecorder messages;
        Open();
        QTest::mouseClick(Child<QPushButton>(*window_, "btnStart"), Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("请勾选账套，可以多选。")});
        QCOMPARE(window_->ReportLines().value(1),
                 QStringLiteral("●本功能将检查并自动修复很多错误。"));
    }

    // With no run under way the button closes the window, whereas close() during a run is ignored.
    void closing() {
        Open();
        QTest::mouseClick(Child<QPushButton>(*window_, "btnClose"), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
    }

private:
    void Open() {
        window_ = std::make_unique<TfrmPzJc>();
        window_->show();
        // A failed QVERIFY leaves only this helper, not the test that called it. The failure is
        // recorded, but the test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get(), TestSupport::kHangMs));
    }
    static QStringList Texts(QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
        }
        return texts;
    }
    // Returns the fields as text, not as numbers, so a stray blank or a leading zero would fail
    // the comparison.
    QStringList Period() {
        return {Child<QLineEdit>(*window_, "edtY")->text(),
                Child<QLineEdit>(*window_, "edtM1")->text(),
                Child<QLineEdit>(*window_, "edtM2")->text()};
    }

    // Declared before the window so that it is destroyed after it. Even without cleanup, the
    // folder would outlast the window that uses its files.
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<TfrmPzJc> window_;
};

// The moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// meta-object code generated separately. Without it the test does not link.
TAVRIX_QTEST(MyPzJcTest)
#include "MyPzJcTest.moc"
