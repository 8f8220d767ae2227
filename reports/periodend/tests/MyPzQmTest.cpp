// The period-end window driven by its component names over two account sets: A (bookkeeping
// month 2013.3) and B (2012.12), both started in January 2011, and a paused and a hidden set that
// are not offered.  The operator logged in has the password "pass123456".

#include "reports/periodend/MyPzQm.h"

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/app/CommandRegistry.h"
#include "core/app/OperatorTable.h"
#include "core/base/ButtonFocusUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "reports/ReportCommands.h"
#include "reports/periodend/PeriodEndRun.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace {

// Row texts from top to bottom, so comparing with a QStringList checks the order as well as the
// content.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// Counts only rows that are fully checked; Qt reports a row that was never given a check state as
// unchecked.
int TickedCount(const QListWidget* list) {
    int n = 0;
    for (int i = 0; i < list->count(); ++i) {
        n += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    return n;
}

// One entry per line of the memo, so contains() on the result matches whole lines, leading
// full-width spaces included. An empty memo gives one empty string, not an empty list.
QStringList MemoLinesOf(const TfrmPzQm& w) {
    return w.Memo1->toPlainText().split(QLatin1Char('\n'));
}

// The bookkeeping month as cwSys.mdb holds it, not as the window shows it, without zero padding:
// year 2013 and month 4 give "2013.4". A query that fails gives "?", which equals no month, so the
// comparison using it fails and shows it.
QString Jz(int id) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                   QStringLiteral("select jzYear, jzMonth from ztGL where ID = ?"), {id})) {
        return QStringLiteral("?");
    }
    return q->AsString(QStringLiteral("jzYear")) + "." + q->AsString(QStringLiteral("jzMonth"));
}

// Answers the password prompt with `typed` (nothing: cancels it); its title, with " 面板" where it
// was a panel of `host`.
void AnswerPassword(const std::optional<QString>& typed, QString* title = nullptr,
                    const QWidget* host = nullptr) {
    // Has to be called before the step that opens the prompt, because that step blocks until the
    // prompt is answered. The handler runs after this function has returned, so it holds its own
    // copy of `typed`; `title` and `host` are kept as plain pointers and must outlive the prompt.
    UiTest::WhenModal<QDialog>([typed, title, host](QDialog* box) {
        if (title) {
            *title = box->windowTitle();
            // A dialog that is a window of its own returns itself from window(); one embedded in
            // `host` returns `host`. The suffix therefore tells a panel from a separate dialog.
            if (host != nullptr && KeyWindow::Is(box) && box->window() == host) {
                *title += QStringLiteral(" 面板");
            }
        }
        // Only a missing value cancels; an empty string would be entered and accepted like any
        // other text.
        if (!typed) {
            box->reject();
            return;
        }
        // The input is found by its object name, so that name has to stay in step with the prompt.
        box->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(*typed);
        box->accept();
    });
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test starts with fresh
// databases, a new login and an untouched window, and no test depends on what another left behind.
// Because the Q_OBJECT class stands in a .cpp file, the .moc include at the end is required.
class MyPzQmTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the databases and their account sets come first, then the login, then the
    // command registration, and the window last, since its lists are expected to show the sets as
    // soon as it is created.
    void init() {
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        ResetProcessState();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_->MakeDir(QStringLiteral("报表"));
        QVERIFY(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        // Sets 3 and 4 match set 1 in their months and differ from it by one flag each, so each
        // flag is shown to keep a set out of the list by itself. `hidden` goes into the column
        // IsSelect, where 1 means not offered.
        const struct {
            int id;
            const char* mc;
            int jzYear, jzMonth, pause, hidden;
        } sets[] = {{1, "甲公司", 2013, 3, 0, 0},
                    {2, "乙公司", 2012, 12, 0, 0},
                    {3, "丙公司", 2013, 3, 1, 0},
                    {4, "丁公司", 2013, 3, 0, 1}};
        // Each set gets its own database, cw1.mdb to cw4.mdb, and its ztGL row names that file in
        // dbname. The tests later write vouchers into these files directly.
        for (const auto& s : sets) {
            const QString db = QStringLiteral("cw%1.mdb").arg(s.id);
            QString why;
            QVERIFY2(TestSupport::MakeFixtureAccountSet(SysDataDir + db, &why), qPrintable(why));
            QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                            QStringLiteral("insert into ztGL (ID, mc, xh, dbname, beginYear, "
                                           "beginMonth, jzYear, jzMonth, pause, IsSelect) values "
                                           "(?, ?, ?, ?, 2011, 1, ?, ?, ?, ?)"),
                            {s.id, QString::fromUtf8(s.mc), QStringLiteral("00%1").arg(s.id), db,
                             s.jzYear, s.jzMonth, s.pause, s.hidden}));
        }
        OperatorTable table;
        QVERIFY(table.Open());
        QVERIFY(table.SetPassword(0, QStringLiteral("pass123456")));
        // Logs in with a capital P although the password was stored in lower case, so letter case
        // must not matter here.
        QVERIFY(CompleteLogin(table, 0, QStringLiteral("Pass123456")));
        // The same longer entry is typed into the prompt in earlierMonthAsksForThePassword.
        // Checking it here first separates a failure of the password check from one of the prompt.
        QVERIFY(RecheckLoginPassword(QStringLiteral("pass123456xyz")));
        ButtonFocus::Install(*QCoreApplication::instance());
        RegisterReportCommands();
        // Exists before the window and is released after it, so it covers the window's whole life.
        recorder_ = std::make_unique<MessageRecorder>();
        // Created through the command registry, which finds the name only after
        // RegisterReportCommands(). created_ owns the window; w_ is the same object under its own
        // type.
        created_ = FindCommandWindow(QStringLiteral("TfrmPzQm"))->create({});
        w_ = qobject_cast<TfrmPzQm*>(created_.get());
        QVERIFY(w_ != nullptr);
        w_->show();
    }
    // Releases things in reverse: the window goes while the recorder and the databases still
    // exist, and the idle connections are dropped before the scratch folder with their files is
    // removed. Unregistering the window lets the next init() register it again.
    void cleanup() {
        created_.reset();
        recorder_.reset();
        UnregisterCommandWindow(QStringLiteral("TfrmPzQm"));
        DbDetail::DropIdle();
        ResetProcessState();
        dir_.reset();
    }

    void showsItsComponents() {
        TfrmPzQm& w = *w_;
        QCOMPARE(w.windowTitle(), QStringLiteral("期末处理"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("期末处理"));
        // ztGL holds four sets; the caption counts only the two on offer.
        QCOMPARE(w.pnlZT->text(), QStringLiteral("选择账套( 共 2 个)"));
        QCOMPARE(w.ChooserRows(), 2);
        QCOMPARE(Texts(w.chkLst),
                 (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
        QCOMPARE(Texts(w.lstYM0),
                 (QStringList{QStringLiteral("2011.1"), QStringLiteral("2011.1")}));
        QCOMPARE(Texts(w.lstYM1),
                 (QStringList{QStringLiteral("2013.3"), QStringLiteral("2012.12")}));
        QCOMPARE(w.btnALLYes->text(), QStringLiteral("全选"));
        QCOMPARE(w.btnALLNot->text(), QStringLiteral("全不选"));
        QCOMPARE(w.btnStart->text(), QStringLiteral("开始"));
        QCOMPARE(w.btnClose->text(), QStringLiteral("退出"));
        QCOMPARE(w.lblPrg1->text(), QStringLiteral("总进程："));
        QCOMPARE(w.lblPrg2->text(), QStringLiteral("分进程："));
        QCOMPARE(w.chkSortPzh->text(),
                 QStringLiteral("若有空号凭证，则先将后续的凭证前移，再进行期末处理"));
        QVERIFY(!w.chkSortPzh->isChecked());
        // init() has already shown the window, so a false isVisible() means that the component
        // itself is hidden, not merely that its parent is.
        for (QWidget* hidden :
             {static_cast<QWidget*>(w.edtM1), static_cast<QWidget*>(w.edtM2),
              static_cast<QWidget*>(w.Label3), static_cast<QWidget*>(w.Label4),
              static_cast<QWidget*>(w.PrgBar1), static_cast<QWidget*>(w.PrgBar2),
              static_cast<QWidget*>(w.lblPrg1), static_cast<QWidget*>(w.lblPrg2)}) {
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        }
        QVERIFY(w.Memo1->isReadOnly());
        QCOMPARE(MemoLinesOf(w), QmExplanationLines());
        // With nothing ticked, the inputs start at today's year and month rather than at those of
        // a set.
        QCOMPARE(w.edtY->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(w.edtM->text(), QString::number(QDate::currentDate().month()));
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmPzQm"));
    }

    void tickingCopiesTheBookkeepingMonth() {
        TfrmPzQm& w = *w_;
        // Row 1 is 乙公司 at 2012.12. The tick alone must fill both inputs and move the current row
        // of the two month lists to 1.
        w.chkLst->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(w.edtY->text(), QStringLiteral("2012"));
        QCOMPARE(w.edtM->text(), QStringLiteral("12"));
        QCOMPARE(w.lstYM1->currentRow(), 1);
        QCOMPARE(w.lstYM0->currentRow(), 1);
        w.chkLst->item(1)->setCheckState(Qt::Unchecked);  // unticking changes nothing
        QCOMPARE(w.edtM->text(), QStringLiteral("12"));
        w.btnALLYes->click();  // 全选 neither
        QCOMPARE(TickedCount(w.chkLst), 2);
        QCOMPARE(w.edtY->text(), QStringLiteral("2012"));
        QCOMPARE(w.edtM->text(), QStringLiteral("12"));
        w.btnALLNot->click();
        QCOMPARE(TickedCount(w.chkLst), 0);
        // Starts from a month list this time, where the tick above started from the set list: the
        // rows must follow in both directions.
        w.lstYM0->setCurrentRow(0);  // the lists keep in step
        QCOMPARE(w.chkLst->currentRow(), 0);
        QCOMPARE(w.lstYM1->currentRow(), 0);
    }

    // A month typed after ticking a set stays when the set is unticked: only ticking copies the
    // set's bookkeeping month into the inputs.
    void untickingKeepsATypedMonth() {
        TfrmPzQm& w = *w_;
        // Focus is only given within an active window, so the window is activated first and the
        // focus then waited for.
        QApplication::setActiveWindow(&w);
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.chkLst->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.chkLst),
                                  TestSupport::kHangMs);
        QTest::keyClick(w.chkLst, Qt::Key_End);  // 乙公司, at 2012.12
        QCOMPARE(w.chkLst->currentRow(), 1);
        // Space toggles the current row as an operator would, instead of setting the check state
        // from code.
        QTest::keyClick(w.chkLst, Qt::Key_Space);
        QCOMPARE(TickedCount(w.chkLst), 1);
        QCOMPARE(w.edtY->text(), QStringLiteral("2012"));
        QCOMPARE(w.edtM->text(), QStringLiteral("12"));
        for (const auto& [edit, typed] : {std::pair{w.edtY, "2011"}, std::pair{w.edtM, "5"}}) {
            edit->setFocus();
            // Selects the old text, so that typing replaces "2012" instead of adding to it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(typed));
        }
        w.chkLst->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.chkLst),
                                  TestSupport::kHangMs);
        QTest::keyClick(w.chkLst, Qt::Key_Space);
        QCOMPARE(TickedCount(w.chkLst), 0);
        // Had unticking copied the month too, the inputs would be back at 2012 and 12.
        QCOMPARE(w.edtY->text(), QStringLiteral("2011"));
        QCOMPARE(w.edtM->text(), QStringLiteral("5"));
    }

    // One month entered for two sets that stand at different months. March 2013 is the bookkeeping
    // month of 甲公司, which moves on to 2013.4; 乙公司 is still at 2012.12, so it is not processed and
    // the memo names the month that could be entered for it.
    void runOfTwoSets() {
        TfrmPzQm& w = *w_;
        w.btnALLYes->click();
        w.edtY->setText(QStringLiteral("2013"));
        w.edtM->setText(QStringLiteral("3"));
        w.btnStartClick();
        QCOMPARE(recorder_->Texts(),
                 QStringList{QStringLiteral("期末处理已经完成，请看界面上的说明。")});
        QCOMPARE(Jz(1), QStringLiteral("2013.4"));
        QCOMPARE(Jz(2), QStringLiteral("2012.12"));
        // The month list must show the new month in the same window, without it being opened
        // again.
        QCOMPARE(Texts(w.lstYM1),
                 (QStringList{QStringLiteral("2013.4"), QStringLiteral("2012.12")}));
        // A finished run clears the ticks, whereas input that is refused keeps them, as
        // badInputStopsBeforeAnySet checks.
        QCOMPARE(TickedCount(w.chkLst), 0);
        const QStringList memo = MemoLinesOf(w);
        // Both sets get their heading in the memo, including the one that was not moved on.
        QVERIFY(memo.contains(QStringLiteral("●账套之：甲公司")));
        QVERIFY(memo.contains(QStringLiteral("●账套之：乙公司")));
        QVERIFY(memo.contains(QStringLiteral("　　如：可以输入　2012年12月")));
        // the time the run took, whatever it was
        QVERIFY2(
            QRegularExpression(QStringLiteral("^---------- 本次处理共耗时：\\d+ 秒 ----------$"))
                .match(memo.last())
                .hasMatch(),
            qPrintable(memo.last()));
        QVERIFY(memo.contains(QStringLiteral("△提示：如果没有提示错误，")));
        QVERIFY(w.PrgBar1->isVisible());
        // Counts sets, including the one left at its month: two ticked, so the bar ends at 2.
        QCOMPARE(w.PrgBar1->value(), 2);
        QVERIFY(w.btnStart->isEnabled());
        TestSupport::SaveScreenshot(&w, QStringLiteral("TfrmPzQm_after_run"));
    }

    // Three runs in a row: renumbering within a month, a December that opens the next year, and a
    // month before the bookkeeping month.
    void gapsDecemberAndAnEarlierMonth() {
        TfrmPzQm& w = *w_;  // replaced by a new window for the last case
        // Set A: vouchers 1, 2 and 5 in March 2013; set B: one line in December 2012.
        for (int pzh : {1, 2, 5}) {
            // Numbers 3 and 4 are missing, so voucher 5 has to become 3 while 1 and 2 keep theirs.
            QVERIFY(ExecSql(QStringLiteral("cw1.mdb"),
                            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, "
                                           "kjdm, jfJE, dfJE) VALUES (2013, 3, 2, ?, 1, '测试', "
                                           "'1001', 10, 0)"),
                            {pzh}));
        }
        // The third decimal is deliberate: the opening balance read back below is 100.0, neither
        // 100.005 nor 100.01.
        QVERIFY(ExecSql(QStringLiteral("cw2.mdb"),
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, "
                                       "kjdm, jfJE, dfJE) VALUES (2012, 12, 5, 1, 1, '测试', "
                                       "'1001', 100.005, 0)")));
        w.chkSortPzh->setChecked(true);
        w.chkLst->item(0)->setCheckState(Qt::Checked);  // 2013.3 into the inputs
        w.btnStartClick();
        std::unique_ptr<DbQuery> q;
        QVERIFY(OpenQuery(q, QStringLiteral("cw1.mdb"),
                          QStringLiteral("select group_concat(pzh) as n from (select pzh from "
                                         "pzGL where year = 2013 and month = 3 order by pzh)")));
        QCOMPARE(q->AsString(QStringLiteral("n")), QStringLiteral("1,2,3"));
        QVERIFY(MemoLinesOf(w).contains(QStringLiteral("☆3月份的凭证号已经重排。")));
        QCOMPARE(Jz(1), QStringLiteral("2013.4"));

        // December 2012 for set B: 2013.1, next year's opening from its books.
        w.chkSortPzh->setChecked(false);
        w.chkLst->item(1)->setCheckState(Qt::Checked);  // 2012.12 into the inputs
        QCOMPARE(w.edtM->text(), QStringLiteral("12"));
        w.btnStartClick();
        QCOMPARE(Jz(2), QStringLiteral("2013.1"));
        QVERIFY(OpenQuery(q, QStringLiteral("cw2.mdb"),
                          QStringLiteral("select group_concat(kjdm || ':' || JE || ':' || ncJE) "
                                         "as r from yeGL where year = 2013")));
        // Account, JE and ncJE joined by colons. Several rows would be separated by commas, so
        // this also shows that 2013 has a single balance row.
        QCOMPARE(q->AsString(QStringLiteral("r")), QStringLiteral("1001:100.0:100.0"));
        QVERIFY(MemoLinesOf(w).contains(
            QStringLiteral("　　　　就可以直接做下年度的凭证了，而不需要再做其它任何事情了！")));

        // May while A's bookkeeping month is September: back to June.
        QVERIFY(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("UPDATE ztGL SET jzYear = 2013, jzMonth = 9 WHERE ID = 1")));
        // The month was changed behind the window's back, so a new window is made to read it. The
        // assignment deletes the first window; from here on `w` must not be used, only w_.
        created_ = FindCommandWindow(QStringLiteral("TfrmPzQm"))->create({});
        w_ = qobject_cast<TfrmPzQm*>(created_.get());
        w_->chkLst->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(w_->edtY->text(), QStringLiteral("2013"));
        // Overrides just the month, as the tick has filled in 2013.9. The run leaves the set at
        // the month after the one entered, so May gives 2013.6 although the set stood at
        // September. No prompt is answered here: none is expected for an earlier month of the same
        // year.
        w_->edtM->setText(QStringLiteral("5"));
        w_->btnStartClick();
        QCOMPARE(Jz(1), QStringLiteral("2013.6"));
        QCOMPARE(Texts(w_->lstYM1).value(0), QStringLiteral("2013.6"));
    }

    void badInputStopsBeforeAnySet() {
        TfrmPzQm& w = *w_;
        // The inputs still hold today's valid date, so the missing tick is the only thing to
        // report.
        w.btnStartClick();
        QCOMPARE(recorder_->Texts(), QStringList{QStringLiteral("请勾选账套，可以多选。")});
        w.chkLst->item(0)->setCheckState(Qt::Checked);
        // Each row breaks one input only. "20a3" has four characters, so it passes the length
        // check and fails as a number; "13" is a number and fails the range.
        const struct {
            const char* year;
            const char* month;
            const char* message;
        } cases[] = {{"", "3", "年太短,请检查!"},
                     {"20a3", "3", "年为非法数值,请检查!"},
                     {"2013", "", "月为非法数值,请检查!"},
                     {"2013", "ab", "月为非法数值,请检查!"},
                     {"2013", "13", "[月]越界，应在：[1]与[12]之间！"}};
        for (const auto& c : cases) {
            // The recorder accumulates, and the comparison below is with the whole list, so
            // exactly one message per case is allowed.
            recorder_->Clear();
            w.edtY->setText(QString::fromUtf8(c.year));
            w.edtM->setText(QString::fromUtf8(c.month));
            w.btnStartClick();
            QCOMPARE(recorder_->Texts(), QStringList{QString::fromUtf8(c.message)});
            // The memo still holds nothing but the explanation, so the run did not begin.
            QCOMPARE(MemoLinesOf(w), QmExplanationLines());
        }
        QCOMPARE(Jz(1), QStringLiteral("2013.3"));
        // The tick survives the refusals, so the operator can correct the input and start again.
        QCOMPARE(TickedCount(w.chkLst), 1);
    }

    void earlierMonthAsksForThePassword() {
        TfrmPzQm& w = *w_;
        // 2012.6 at 2013.3: asked; a longer entry in other letter case passes.
        w.chkLst->item(0)->setCheckState(Qt::Checked);
        // Entered after the tick, because the tick has just put 2013.3 into the inputs.
        w.edtY->setText(QStringLiteral("2012"));
        w.edtM->setText(QStringLiteral("6"));
        QString title;
        AnswerPassword(QStringLiteral("pass123456xyz"), &title, &w);
        w.show();
        w.activateWindow();
        QVERIFY(TestSupport::WaitActive(&w));
        // A real mouse click on the active window, unlike the direct btnStartClick() calls
        // elsewhere. It returns only after the prompt has been answered and the run is over, so
        // the title and the month can be checked at once.
        QTest::mouseClick(w.btnStart, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("请再次确认！ 面板"));  // a panel of the window
        // Prints the memo on failure, since that is where the run explains why a set was not
        // processed.
        QVERIFY2(Jz(1) == QStringLiteral("2012.7"), qPrintable(w.Memo1->toPlainText()));
        QCOMPARE(Jz(1), QStringLiteral("2012.7"));
        // A wrong entry, then a cancelled prompt: refused.
        for (const std::optional<QString>& typed :
             {std::optional<QString>(QStringLiteral("pass12345")), std::optional<QString>()}) {
            // Ticked before the month is entered, as ticking would overwrite it with 2012.12.
            w.chkLst->item(1)->setCheckState(Qt::Checked);
            w.edtY->setText(QStringLiteral("2011"));
            w.edtM->setText(QStringLiteral("5"));
            // "pass12345" is one character short: extra characters at the end pass, missing ones
            // do not.
            AnswerPassword(typed);
            w.btnStartClick();
            QCOMPARE(Jz(2), QStringLiteral("2012.12"));
            // A wrong password and a cancelled prompt both leave the set alone but are told apart
            // in the memo.
            QVERIFY(MemoLinesOf(w).contains(
                typed ? QStringLiteral("　△提示：要求确认的密码不符，没有处理！")
                      : QStringLiteral("　△提示：本次没有处理！")));
        }
    }

    // Return leads from the year to the month and on to the start button, so the window can be
    // worked without a mouse.
    void keyboardMovesOn() {
        TfrmPzQm& w = *w_;
        QApplication::setActiveWindow(&w);
        QVERIFY(TestSupport::WaitActive(&w, TestSupport::kHangMs));
        w.edtY->setFocus();
        w.edtY->setText(QStringLiteral("2013"));
        QTest::keyClick(w.edtY, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edtM),
                                  TestSupport::kHangMs);
        w.edtM->setText(QStringLiteral("3"));
        QTest::keyClick(w.edtM, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.btnStart),
                                  TestSupport::kHangMs);
        // Enter on the focused button presses it: nothing ticked.
        QTest::keyClick(w.btnStart, Qt::Key_Return);
        // The message proves that the button was pressed, and with nothing ticked no set is
        // changed by it.
        QCOMPARE(recorder_->Texts(), QStringList{QStringLiteral("请勾选账套，可以多选。")});
        // A year of three digits does not let the focus go.
        recorder_->Clear();
        w.edtY->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY),
                                  TestSupport::kHangMs);
        // The check runs when the field is left: Tab brings the message, and the focus must end up
        // in the year again. Both are polled because they need not be there as soon as the key is
        // sent.
        w.edtY->setText(QStringLiteral("201"));
        QTest::keyClick(w.edtY, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(recorder_->Texts(), QStringList{QStringLiteral("年太短,请检查!")},
                                  TestSupport::kHangMs);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w.edtY),
                                  TestSupport::kHangMs);
    }

private:
    std::unique_ptr<TestSupport::ScratchDir> dir_;
    std::unique_ptr<MessageRecorder> recorder_;
    // Owns the window; replacing or resetting it deletes the window that w_ points to.
    std::unique_ptr<QDialog> created_;
    // Not owned. Must be set again whenever created_ is replaced.
    TfrmPzQm* w_ = nullptr;
};

TAVRIX_QTEST(MyPzQmTest)
#include "MyPzQmTest.moc"
