#include "demo/MyDemo.h"

#include <initializer_list>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <map>
#include <tuple>

#include "accountsets/AccountSetCommands.h"
#include "books/BookCommands.h"
#include "core/app/CommandRegistry.h"
#include "core/app/CoreCommands.h"
#include "core/app/DemoSession.h"
#include "core/app/MyMain.h"
#include "core/base/DemoSwitch.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/DesktopShell.h"
#include "core/platform/KeyboardLayout.h"
#include "core/platform/MyIme.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "demo/DemoCommands.h"
#include "exchange/ExchangeCommands.h"
#include "reports/ReportCommands.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/SofficeRuns.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "vouchers/check/PzJcCommands.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/VoucherCommands.h"

namespace {

// A fresh data root: the shipped system databases in sysdata/, a cw.ini beside the "program".
struct DataRoot {
    DataRoot() {
        ResetProcessState();
        InitQxTable();
        dir = std::make_unique<TestSupport::ScratchDir>();
        dir->WriteFile(QStringLiteral("cw.ini"), "[RunParams]\nShowMultiJD=0\n");
        SetProgramFilePath(dir->Path(QStringLiteral("Tavrix")));
        DataRootDir = dir->Path();
        SysDataDir = dir->MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir->MakeDir(QStringLiteral("报表"));
        QuickReportDir = dir->MakeDir(QStringLiteral("快捷报表"));
        OtherDir = dir->MakeDir(QStringLiteral("其他"));
        ok = TestSupport::CopyShippedSystemDatabases(SysDataDir);
        CurUserMc = QStringLiteral("管理员");
        CurUserIsAdmin = true;
        CurUserQx.clear();
    }
    ~DataRoot() {
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    std::unique_ptr<TestSupport::ScratchDir> dir;
    bool ok = false;
};

int Rows(const QString& db, const QString& sql, const QVariantList& params = {}) {
    return GetSqlRecordCount(db, sql, params);
}

// Closes a box left up while no lesson runs (a failure message), keeping its text, so that a
// fault shows as a failed check rather than a hung test.
class StrayBoxes : public QObject {
public:
    explicit StrayBoxes(const TfrmDemo* const* demo) : demo_(demo) { timer_ = startTimer(300); }
    QStringList texts;

protected:
    void timerEvent(QTimerEvent*) override {
        if (*demo_ && (*demo_)->Engine().State().running) {
            return;
        }
        for (QWidget* top : KeyWindow::Windows()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                // Where the last lesson stopped, in the log, so that a failure says which step
                // left the box.
                if (*demo_) {
                    const DemoState& state = (*demo_)->Engine().State();
                    qWarning("stray box after lesson %d, step %d, tick %d: %s (its boxes: %s)",
                             state.lesson, state.subStep, state.tick, qPrintable(box->text()),
                             qPrintable((*demo_)->Primitives().BoxTexts().join(u'/')));
                }
                texts << box->text();
                box->accept();
            }
        }
    }

private:
    const TfrmDemo* const* demo_;
    int timer_ = 0;
};

// Qt's own warnings while it lives: calls of a handler a window does not have, commits of an
// editor by a view it does not belong to.  They are kept and still passed on.
class QtWarnings {
public:
    QtWarnings() {
        Kept().clear();
        previous_ = qInstallMessageHandler(&QtWarnings::Handle);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    static QStringList Texts() { return Kept(); }

private:
    static QStringList& Kept() {
        static QStringList texts;
        return texts;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && (text.contains(QStringLiteral("No such method")) ||
                                     text.contains(QStringLiteral("commitData")))) {
            Kept() << text;
        }
        if (previous_) {
            previous_(type, context, text);
        }
    }
    static inline QtMessageHandler previous_ = nullptr;
};

// The framed windows shown while it lives whose title is blank (the window rules give a window
// without a title a blank one), by name, each once.
class BlankTitles : public QObject {
public:
    BlankTitles() { startTimer(20); }
    QStringList seen;

protected:
    void timerEvent(QTimerEvent*) override {
        for (QWidget* top : KeyWindow::Windows()) {
            if (!top->isVisible() || top->windowFlags().testFlag(Qt::FramelessWindowHint) ||
                (top->windowType() == Qt::Popup && !KeyWindow::Is(top)) ||
                top->windowType() == Qt::ToolTip || !top->windowTitle().trimmed().isEmpty()) {
                continue;
            }
            const QString name = top->objectName().isEmpty()
                                     ? QString::fromLatin1(top->metaObject()->className())
                                     : top->objectName();
            if (!seen.contains(name)) {
                seen << name;
            }
        }
    }
};

QString WithheldRights(int code) {
    QString qx(QxCount, u'1');
    qx[QxPosition(code) - 1] = u'0';
    return qx;
}

}  // namespace

// The window itself: its layout, speed, start checks, stop link and failure.
class MyDemoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<DataRoot>();
        QVERIFY(root_->ok);
        RegisterAccountSetCommands();
        RegisterDemoWindow();
    }
    void cleanup() {
        SetDemoSwitch(false);
        EndDemoSession();
        root_.reset();
    }

    void windowHoldsTheLessonsNotesAndSpeed() {
        TfrmDemo demo;
        demo.show();
        QCOMPARE(demo.size(), QSize(913, 529));
        QVERIFY(!demo.windowTitle().isEmpty());
        QVERIFY(DemoSwitchRaised());  // raised when shown
        // The links from top to bottom: stop link, header, 1, 2, header, 11..17, header, 31..39.
        QStringList order;
        std::vector<std::pair<int, QString>> placed;
        for (QLabel* label : demo.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->x() == 0) {
                placed.emplace_back(label->y(), label->objectName());
            }
        }
        std::sort(placed.begin(), placed.end());
        for (const auto& entry : placed) {
            order << entry.second;
        }
        QCOMPARE(order,
                 (QStringList{"sTxtStop", "sTxt_Total", "sTxtTotal1", "sTxtTotal2", "sTxt_Step",
                              "sTxtZTAdd", "sTxtJc2Kms", "sTxtJcYE", "sTxtPzSr", "sTxtPzJc",
                              "sTxtPzQM", "sTxtScTotal", "sTxt_subject", "sTxtPzModi", "sTxtQtExp",
                              "sTxtBB", "sTxtJdy2", "sTxtOther"}));
        QCOMPARE(demo.sTxtStop->text(), QStringLiteral("\n停止演示"));
        QCOMPARE(demo.sTxtStop->size(), QSize(289, 50));
        auto* total2 = demo.findChild<QLabel*>(QStringLiteral("lblTotal2"));
        QCOMPARE(total2->text(), QStringLiteral(" 732 秒"));
        QCOMPARE(demo.findChild<QLabel*>(QStringLiteral("lblTotal1"))->text(),
                 QStringLiteral("  15 秒"));
        QCOMPARE(demo.findChild<QLabel*>(QStringLiteral("Label9"))->text(),
                 QStringLiteral("●本软件不限制账套数量，故可以自己随意创建账套进行练习。"));
        QCOMPARE(demo.Panel2->size(), QSize(529, 305));
        QCOMPARE(demo.Panel3->size(), QSize(529, 193));
        QCOMPARE(demo.TrackBar1->minimum(), 1);
        QCOMPARE(demo.TrackBar1->maximum(), 25);
        QCOMPARE(demo.TrackBar1->value(), 5);
        QVERIFY(demo.chkDelPZ->isChecked());
        QVERIFY(!demo.lblSpeedTooFast->isVisible());
        TestSupport::SaveScreenshot(&demo, QStringLiteral("demo-full"));

        demo.TrackBar1->setValue(1);
        QVERIFY(demo.lblSpeedTooFast->isVisible());
        QCOMPARE(total2->text(), QStringLiteral(" 146 秒"));
        demo.TrackBar1->setValue(3);
        QVERIFY(!demo.lblSpeedTooFast->isVisible());
        demo.close();
        QVERIFY(!DemoSwitchRaised());
    }

    void lessonsWithoutTheirPrerequisitesDoNotStart() {
        TfrmDemo demo;
        demo.show();
        MessageRecorder recorder;
        demo.StartDemoLesson(13);
        QCOMPARE(recorder.Count(), 1);
        QVERIFY(recorder.Texts().first().startsWith(
            QStringLiteral("系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建 \r2)")));
        QVERIFY(!demo.Docked());
        QVERIFY(!demo.Timer1->isActive());

        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(51, DemoZtName, QStringLiteral("示例公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));
        demo.StartDemoLesson(17);
        QCOMPARE(recorder.Count(), 2);
        QVERIFY(recorder.Texts().last().startsWith(QStringLiteral("演示账套中没有凭证")));
        QVERIFY(!demo.Docked());
        // A lesson not built yet says so after its start checks, and does not start.
        const DemoZt zt = FindDemoZt();
        QVERIFY(ExecSql(zt.db,
                        QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, zy, "
                                       "kjdm, jfJE, dfJE) values (?, ?, 1, 1, 1, '摘要', '1001', "
                                       "1, 0)"),
                        {zt.beginYear, zt.beginMonth}));
        for (const DemoLessonInfo& info : DemoLessons()) {
            if (demo.Engine().HasLesson(info.code)) {
                continue;
            }
            demo.StartDemoLesson(info.code);
            QCOMPARE(recorder.Count(), 3);
            QCOMPARE(recorder.Texts().last(),
                     QStringLiteral("〖") + info.caption.trimmed() +
                         QStringLiteral("〗\n\n该功能暂不可用，将在以后的版本中提供。"));
            QVERIFY(!demo.Docked());
            break;
        }
        // The lookup turned the multi-line warning of voucher entry off.
        QCOMPARE(IniReadString(GetCwIniName(), QStringLiteral("RunParams"),
                               QStringLiteral("ShowMultiJD"), QString()),
                 QStringLiteral("1"));
    }

    void aWithheldRightStopsTheLessonWithItsRefusal_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("category 账套管理") << 10;
        QTest::newRow("command 创建新账套") << 11;
    }
    void aWithheldRightStopsTheLessonWithItsRefusal() {
        QFETCH(int, code);
        CurUserQx = WithheldRights(code);
        TfrmDemo demo;
        demo.show();
        MessageRecorder recorder;
        demo.StartDemoLesson(11);
        QCOMPARE(recorder.Texts(), QStringList{QxRefusalText(CurUserQx, 10, 11)});
        QVERIFY(!demo.Docked());
        QVERIFY(!demo.Timer1->isActive());
        QVERIFY(!demo.Primitives().AnswererInstalled());
        // A lesson that opens no command of that category still runs.
        demo.StartDemoLesson(1);
        QVERIFY(demo.Docked());
        demo.sTxtStopClick();
    }

    void theSliderActsAtTheNextStartAndTheLinksTakeTheKeyboard() {
        TfrmMain main;
        main.show();
        TfrmDemo demo;
        demo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&demo, TestSupport::kHangMs));
        demo.StartDemoLesson(1);
        QCOMPARE(demo.Timer1->interval(), 1000);
        demo.TrackBar1->setValue(1);
        QCOMPARE(demo.Timer1->interval(), 1000);  // the running lesson keeps its pace
        demo.sTxtStopClick();
        // Enter on a focused link starts its lesson, at the new pace.
        QLabel* link = demo.LessonLink(1);
        link->setFocus();
        QTest::keyClick(link, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(demo.Docked(), TestSupport::kHangMs);
        QCOMPARE(demo.Timer1->interval(), 200);
        demo.sTxtStopClick();
    }

    void stopRestoresThenCloses() {
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, TestSupport::kHangMs));
        main.lblDemoClick();
        auto* demo = qobject_cast<TfrmDemo*>(DemoPrimitives::FindWindow(QStringLiteral("frmDemo")));
        QVERIFY(demo);
        QVERIFY(DemoSessionRunning());
        QVERIFY(DemoSwitchRaised());
        demo->StartDemoLesson(1);
        QVERIFY(demo->Docked());
        QVERIFY(demo->Timer1->isActive());
        QCOMPARE(demo->Timer1->interval(), 1000);
        QCOMPARE(demo->size(), QSize(294, 50));
        QVERIFY(demo->Primitives().AnswererInstalled());
        TestSupport::SaveScreenshot(demo, QStringLiteral("demo-docked"));
        demo->sTxtStopClick();
        QVERIFY(!demo->Docked());
        QVERIFY(!demo->Timer1->isActive());
        QVERIFY(!demo->Primitives().AnswererInstalled());
        QCOMPARE(demo->size(), QSize(913, 529));
        demo->sTxtStopClick();
        QVERIFY(!demo->isVisible());
        QVERIFY(!DemoSessionRunning());
        QVERIFY(!DemoSwitchRaised());
    }

    void aWindowThatDidNotOpenEndsTheLessonThroughTheFailure() {
        // The creation window is replaced by one that never shows: the next tick finds no
        // frmZtAdd, and the lesson ends through the failure message, the window left docked.
        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(51, DemoZtName, QStringLiteral("示例公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));
        CommandWindowEntry entry;
        entry.create = [] { return std::unique_ptr<QDialog>(); };
        RegisterCommandWindow(QStringLiteral("TfrmZtAdd"), entry);
        TfrmMain main;
        main.show();
        TfrmDemo demo;
        demo.SetIntervalOverride(20);
        demo.show();
        MessageRecorder recorder;
        demo.StartDemoLesson(11);
        QTRY_VERIFY_WITH_TIMEOUT(!demo.Engine().State().running, TestSupport::kHangMs);
        QVERIFY(recorder.Texts().contains(DemoFailedText()));
        QVERIFY(demo.Docked());
        QVERIFY(!demo.Primitives().AnswererInstalled());
        UnregisterCommandWindow(QStringLiteral("TfrmZtAdd"));
    }

private:
    std::unique_ptr<DataRoot> root_;
};

// The lessons run to their ends on the real windows of a fresh data root, with real message
// boxes; run on the offscreen platform and once more under Xvfb (demo_ui.DemoLessonsUnderX).
class DemoLessonsRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        root_ = std::make_unique<DataRoot>();
        QVERIFY(root_->ok);
        RegisterAccountSetCommands();
        RegisterDataCheckCommands();
        RegisterReportCommands();
        RegisterBookCommands();
        RegisterDemoWindow();
        previous_ = SetMessageHandler(&boxes_);
    }
    void cleanup() {
        SetMessageHandler(previous_);
        SetDemoSwitch(false);
        EndDemoSession();
        root_.reset();
    }

    void setUpLessonsBuildTheDemoSetAndRepeatWithoutDoubling() {
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);

        auto run = [&](int lesson) { return RunToEnd(demo, lesson, {700, 2500, 5000}); };

        QVERIFY(run(11));
        const DemoZt zt = FindDemoZt();
        QVERIFY(zt.found);
        QCOMPARE(Rows(QStringLiteral("cwSys.mdb"),
                      QStringLiteral("select * from ztGL where mc = ?"), {DemoZtName}),
                 1);
        QVERIFY(run(12));
        for (const DemoKm& km : DemoKmCodes()) {
            QCOMPARE(Rows(zt.db, QStringLiteral("select * from kjkmGL where dm = ? and sx = ?"),
                          {km.code, km.sx}),
                     1);
        }
        for (const DemoFz& fz : DemoFzItems()) {
            QVERIFY2(DemoZtHasFz(zt, fz.name, fz.kindIndex), qPrintable(fz.name));
        }
        const int items = Rows(zt.db, QStringLiteral("select * from fzkmGL"));
        QVERIFY(run(13));
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from yeGL where kjdm in ('1002', '3001') and "
                                            "ncJE = 5000000")),
                 2);
        QVERIFY(stray.texts.isEmpty());
        const QStringList seen = demo->Primitives().BoxTexts();
        QVERIFY(!seen.isEmpty());
        QVERIFY2(seen.last().contains(QStringLiteral("【★★★ 正确 ★★★】")), qPrintable(seen.last()));
        QVERIFY(run(1));
        Shot(QStringLiteral("after-lesson-1"));
        const int yeRows = Rows(zt.db, QStringLiteral("select * from yeGL"));

        // Again: nothing doubles.
        QVERIFY(run(11));
        QVERIFY(run(12));
        QVERIFY(run(13));
        QCOMPARE(Rows(QStringLiteral("cwSys.mdb"),
                      QStringLiteral("select * from ztGL where mc = ?"), {DemoZtName}),
                 1);
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from fzkmGL")), items);
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from yeGL")), yeRows);
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        demo->sTxtStopClick();
        QVERIFY(!DemoSwitchRaised());
    }

    void stoppingInsideAWindowLeavesItUsable() {
        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(51, DemoZtName, QStringLiteral("示例公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        bool stopped = false;
        bool quiet = false;
        bool closed = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (stopped || !DemoPrimitives::FindWindow(QStringLiteral("frmJcKjFz"))) {
                return;
            }
            // The stop link, clicked while the lesson's window is open.
            demo->sTxtStopClick();
            stopped = true;
            quiet = !demo->Timer1->isActive() && !demo->Primitives().AnswererInstalled() &&
                    !demo->Docked();
            // The window stays open and answers the operator, who closes it.
            QTimer::singleShot(300, this, [&] {
                if (QWidget* chart = DemoPrimitives::FindWindow(QStringLiteral("frmJcKjFz"))) {
                    chart->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
                    closed = true;
                }
            });
        });
        poll.start();
        demo->StartDemoLesson(12);
        QTRY_VERIFY_WITH_TIMEOUT(closed, TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(!DemoPrimitives::FindWindow(QStringLiteral("frmJcKjFz")),
                                 TestSupport::kHangMs);
        QVERIFY(stopped);
        QVERIFY(quiet);
        QVERIFY(!demo->Engine().State().running);
        QVERIFY(!demo->Timer1->isActive());  // no tick follows
        QVERIFY(!DemoPrimitives::FindWindow(QStringLiteral("frmJcKjFz")));
    }

    void checkPeriodEndAndBalanceTableRunOnTheDemoSetsVouchers() {
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        auto run = [&](int lesson) { return RunToEnd(demo, lesson, {}); };
        QVERIFY(run(11));
        QVERIFY(run(12));
        QVERIFY(run(13));
        const DemoZt zt = FindDemoZt();
        // Two vouchers of the start month, as lesson 14 enters them (1122 on two customers).
        auto item = [&](const QString& name) {
            std::unique_ptr<DbQuery> q;
            if (!OpenQuery(q, zt.db, QStringLiteral("select ID from fzkmGL where mc = ?"),
                           {name}) ||
                q->IsEmpty()) {
                return 0;
            }
            q->First();
            return q->AsInt(QStringLiteral("ID"));
        };
        const int yi = item(QStringLiteral("乙公司"));
        const int bing = item(QStringLiteral("丙公司"));
        QVERIFY(yi > 0 && bing > 0);
        auto insert = [&](const auto& lines) {
            for (const auto& [pzh, line, kjdm, kjsx, fz, jf, df] : lines) {
                if (!ExecSql(zt.db,
                             QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, "
                                            "zy, kjdm, kjsx, fzdm1, jfJE, dfJE) values (?, ?, 1, "
                                            "?, ?, ?, ?, ?, ?, ?, ?)"),
                             {zt.beginYear, zt.beginMonth, pzh, line, QStringLiteral("摘要"),
                              QString::fromLatin1(kjdm), kjsx, fz, jf, df})) {
                    return false;
                }
            }
            return true;
        };
        using Line = std::tuple<int, int, const char*, int, int, int, int>;
        QVERIFY(insert(
            std::vector<Line>{{1, 1, "1001", 0, 0, 30000, 0}, {1, 2, "1002", 0, 0, 0, 30000}}));
        QVERIFY(run(15));
        QCOMPARE(demo->Primitives().BoxTexts().size(), 1);  // the check's result, confirmed
        QVERIFY(!demo->Primitives().BoxTexts().contains(DemoFailedText()));
        QVERIFY(run(16));
        QCOMPARE(demo->Primitives().BoxTexts().last(),
                 QStringLiteral("期末处理已经完成，请看界面上的说明。"));
        // The balance table: no 1122 yet, so the filter is left with 放弃 and every format of
        // the print settings is shown.
        QVERIFY(run(34));
        QVERIFY(!demo->Engine().State().flag);
        QVERIFY(demo->Engine().State().counter >= 3);
        QVERIFY(!DemoPrimitives::FindWindow(QStringLiteral("frmScJdy2Set")));
        // With 1122 used, the filter keeps it alone: too few rows to print.
        QVERIFY(insert(std::vector<Line>{{2, 1, "1122", 7, yi, 1000000, 0},
                                         {2, 2, "1122", 7, bing, 1008500, 0},
                                         {2, 3, "5001", 0, 0, 0, 2008500}}));
        QVERIFY(run(34));
        QVERIFY(demo->Engine().State().flag);
        QVERIFY(!DemoPrimitives::FindWindow(QStringLiteral("frmScJdy2")));
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        const QStringList seen = demo->Primitives().BoxTexts();
        QVERIFY(!seen.contains(DemoFailedText()));
        // The start month is closed: the bookkeeping month moved on.
        const DemoZt after = FindDemoZt();
        QVERIFY2(after.jzMonth != zt.jzMonth || zt.beginMonth == 12, qPrintable(seen.join(u'|')));
        demo->sTxtStopClick();
    }

    void exportQuickReportAndOtherPlacesRunOnTheDemoSet() {
        RegisterVoucherCommands();
        RegisterPzSrLinks();
        RegisterCoreCommands();
        RegisterExchangeCommands();
        FakeDesktopShell shell;
        FakeKeyboardLayout keyboard(
            {QString(), QStringLiteral("中文输入法甲"), QStringLiteral("中文输入法乙")});
        FillImeList();
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        auto run = [&](int lesson) {
            return RunToEnd(demo, lesson, {1500, 6000}) &&
                   !demo->Primitives().BoxTexts().contains(DemoFailedText());
        };
        QVERIFY(run(11));
        QVERIFY(run(12));
        QVERIFY(run(13));
        const DemoZt zt = FindDemoZt();
        QVERIFY(InsertStartMonthVouchers(zt));
        QVERIFY(run(16));  // the start month's report workbook

        // Lesson 33: the sample quick report made, its nine items written and generated.
        const QString quick = QuickReportDir + DemoQtBBFile;
        const QString generated = ReportDir + DemoQtBBFile;
        QVERIFY(!QFileInfo::exists(quick));
        QVERIFY2(run(33), qPrintable(demo->Primitives().BoxTexts().join(u'|')));
        CheckQuickReport(quick, generated);
        // Shown once, the generated copy, after the last item; the design never.
        QCOMPARE(shell.opened, QStringList{generated});
        // Deleted, it is made again.
        QVERIFY(QFile::remove(quick));
        QVERIFY(QFile::remove(generated));
        QVERIFY(run(33));
        CheckQuickReport(quick, generated);

        // Lesson 32: the books into the demonstration's own folder, twice.
        const QString folder = OtherDir + QStringLiteral("演示导出/");
        const QString voucherBook =
            folder + DemoZtName + QStringLiteral("_%1_凭证.xlsx").arg(zt.beginYear);
        const QString reportCopy = folder + QStringLiteral("报表_帐套%1_%2%3.xlsx")
                                                .arg(zt.id)
                                                .arg(zt.beginYear)
                                                .arg(zt.beginMonth, 2, 10, QLatin1Char('0'));
        const QString mine =
            root_->dir->WriteFile(QStringLiteral("其他/演示导出/我的表.xlsx"), "x");
        // The month report the export copies (written by period end where the set has a report
        // definition; this root has none).
        const QString monthReport = ReportDir + QFileInfo(reportCopy).fileName();
        if (!QFileInfo::exists(monthReport)) {
            Xlsx::NewWorkbook report;
            report.AddSheet(QStringLiteral("Sheet1")).SetText(1, 1, QStringLiteral("报表"));
            QString error;
            QVERIFY2(report.Save(monthReport, &error), qPrintable(error));
        }
        QVERIFY2(run(32), qPrintable(demo->Primitives().BoxTexts().join(u'|')));
        QVERIFY(demo->Primitives().BoxTexts().contains(QStringLiteral("已经导出到了 ") + folder +
                                                       QStringLiteral(" ，可以去查看！")));
        QVERIFY(QFileInfo::exists(voucherBook));
        QVERIFY2(QFileInfo::exists(reportCopy),
                 qPrintable(reportCopy + u' ' + QDir(ReportDir).entryList(QDir::Files).join(u' ')));
        const QStringList first = QDir(folder).entryList(QDir::Files);
        QFile marker(voucherBook);
        QVERIFY(marker.open(QIODevice::Append));  // the first run's workbook, marked
        marker.write("first run");
        marker.close();
        const qint64 markedSize = QFileInfo(voucherBook).size();
        QVERIFY(run(32));
        for (const QString& text : demo->Primitives().BoxTexts()) {
            QVERIFY2(!text.startsWith(QStringLiteral("存在一个旧的同名文件")), qPrintable(text));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), first);
        QVERIFY(QFileInfo(voucherBook).size() != markedSize);  // written anew
        QVERIFY(QFileInfo::exists(mine));
        Xlsx::XlsxFile book;
        QString why;
        QVERIFY2(book.Open(voucherBook, &why), qPrintable(why));
        // LibreOffice (headless, default settings) opens the exported workbooks and the
        // generated quick report.
        if (const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
            !soffice.isEmpty()) {
            QStringList books;
            for (const QString& name : first) {
                if (name != QFileInfo(mine).fileName()) {
                    books << folder + name;
                }
            }
            books << generated;
            const QString out = root_->dir->MakeDir(QStringLiteral("csv"));
            const QString failure = TestSupport::SofficeConversionFailure(
                soffice, root_->dir->MakeDir(QStringLiteral("office-profile")),
                QStringLiteral("csv"), books, out);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            for (const QString& path : books) {
                const QString csv =
                    out + QFileInfo(path).completeBaseName() + QStringLiteral(".csv");
                QVERIFY2(QFileInfo(csv).size() > 0, qPrintable(csv));
            }
            QFile quickCsv(out + QFileInfo(generated).completeBaseName() + QStringLiteral(".csv"));
            QVERIFY(quickCsv.open(QIODevice::ReadOnly));
            QVERIFY(quickCsv.readAll().contains("4970000"));
        }

        // Lesson 39: the menus shown and closed, the last input method, the workbook chosen.
        {
            Xlsx::NewWorkbook depreciation;
            depreciation.AddSheet(QStringLiteral("Sheet1"));
            QVERIFY(
                depreciation.Save(OtherDir + QStringLiteral("通用固定资产折旧计算表.xlsx"), &why));
        }
        QStringList seen;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (const char* name : {"PzSrOtherMenu", "JcKjFzOtherMenu"}) {
                if (DemoPrimitives::FindWindow(QString::fromLatin1(name)) &&
                    !seen.contains(QString::fromLatin1(name))) {
                    seen << QString::fromLatin1(name);
                }
            }
            if (QWidget* xls = DemoPrimitives::FindWindow(QStringLiteral("frmQtXls"))) {
                auto* list = xls->findChild<QListWidget*>(QStringLiteral("lstXls"));
                if (list && list->currentItem() && list->currentItem()->isSelected() &&
                    !seen.contains(list->currentItem()->text())) {
                    seen << list->currentItem()->text();
                }
            }
        });
        poll.start();
        QVERIFY2(run(39), qPrintable(demo->Primitives().BoxTexts().join(u'|')));
        poll.stop();
        QVERIFY2(seen.contains(QStringLiteral("PzSrOtherMenu")), qPrintable(seen.join(u' ')));
        QVERIFY(seen.contains(QStringLiteral("JcKjFzOtherMenu")));
        QVERIFY(seen.contains(QStringLiteral("通用固定资产折旧计算表.xlsx")));
        QCOMPARE(IniReadString(GetCwIniName(), QStringLiteral("RunParams"),
                               QStringLiteral("IME_chn"), QString()),
                 QStringLiteral("2"));
        for (const char* name : {"PzSrOtherMenu", "JcKjFzOtherMenu", "frmPzSr", "frmJcKjFz",
                                 "frmParams", "frmQtXls"}) {
            QVERIFY2(!DemoPrimitives::FindWindow(QString::fromLatin1(name)), name);
        }
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        ClearImeList();
        demo->sTxtStopClick();
    }

    void quickReportLessonOnADamagedSampleFailsAndKeepsIt() {
        RegisterVoucherCommands();
        FakeDesktopShell shell;
        QString error;
        QVERIFY2(TestSupport::CreateSetFromTemplate(51, DemoZtName, QStringLiteral("示例公司"),
                                                    QStringLiteral("1"), &error),
                 qPrintable(error));
        const DemoZt zt = FindDemoZt();
        QVERIFY(ExecSql(zt.db,
                        QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, zy, "
                                       "kjdm, jfJE, dfJE) values (?, ?, 1, 1, 1, ?, '1001', 1, 0)"),
                        {zt.beginYear, zt.beginMonth, QStringLiteral("摘要")}));
        // Not a workbook: it is never replaced, and the lesson ends through its failure.
        const QString quick =
            root_->dir->WriteFile(QStringLiteral("快捷报表/") + DemoQtBBFile, "not a workbook");
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        // The lesson's window stays open after the failure (its modal loop runs the test's
        // waits): looked at, then closed by the operator.
        bool docked = false;
        bool closed = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* window = DemoPrimitives::FindWindow(QStringLiteral("frmQtBB"));
            // A box shows the message's line breaks as "\n".
            if (closed || !window || demo->Engine().State().running ||
                !stray.texts.contains(QString(DemoFailedText()).replace(u'\r', u'\n'))) {
                return;
            }
            docked = demo->Docked();
            window->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            closed = true;
        });
        poll.start();
        demo->StartDemoLesson(33);
        QVERIFY(demo->Engine().State().running);
        QTRY_VERIFY_WITH_TIMEOUT(closed, TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(!DemoPrimitives::FindWindow(QStringLiteral("frmQtBB")),
                                 TestSupport::kHangMs);
        QVERIFY(docked);
        QVERIFY(!demo->Engine().State().running);
        QCOMPARE(TestSupport::ReadFile(quick), QByteArray("not a workbook"));
        QVERIFY(shell.opened.isEmpty());
        demo->sTxtStopClick();
    }

    void wholeProcessRunsToItsEnd() {
        RegisterVoucherEntry();
        FakeDesktopShell shell;
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        QtWarnings warnings;
        BlankTitles blank;
        demo->StartDemoLesson(2);
        QVERIFY(demo->Engine().State().running);
        QTRY_VERIFY_WITH_TIMEOUT(!demo->Engine().State().running, 240000);
        QVERIFY(!demo->Docked());
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        // Every step names a handler its window has, and no view commits another's editor.
        QVERIFY2(warnings.Texts().isEmpty(), qPrintable(warnings.Texts().join(u'|')));
        // The one window without a title is the item picker of the vouchers' 辅助科目, whose
        // title bar is designed without text.
        QCOMPARE(blank.seen, QStringList{QStringLiteral("frmSelect2")});
        const DemoZt zt = FindDemoZt();
        QVERIFY(zt.found);
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from kjkmGL where dm = '1002' and sx = 1")),
                 1);
        // The two opening balances of the start month (the period end adds the next month's).
        QCOMPARE(Rows(zt.db,
                      QStringLiteral("select * from yeGL where ncJE = 5000000 and year = ? and "
                                     "month = ?"),
                      {zt.beginYear, zt.beginMonth}),
                 2);
        // Sub-steps 5 to 7: the four vouchers, checked, and the start month closed.
        auto totals = VoucherTotals(zt);
        QVERIFY(totals.size() >= 4);
        totals.resize(4);
        QCOMPARE(totals, ExpectedTotals());
        QVERIFY(zt.jzMonth != zt.beginMonth || zt.beginMonth == 12);
        const QStringList seen = demo->Primitives().BoxTexts();
        QVERIFY(!seen.contains(DemoFailedText()));
        QCOMPARE(seen.last(), QStringLiteral("期末处理已经完成，请看界面上的说明。"));
        // Sub-steps 8 to 15: the output screens shown and closed again.
        QCOMPARE(demo->Engine().State().subStep, 16);
        for (const char* name :
             {"frmScPz1", "frmScPz4", "frmScJd2", "frmScJdy2", "frmScZz2", "frmScMxAndFz",
              "frmScRjz2", "frmScBb", "frmPrintZBSet", "frmPreviewZB_top"}) {
            QVERIFY2(!DemoPrimitives::FindWindow(QString::fromLatin1(name)), name);
        }
    }

    void voucherEntryEntersTheFourSampleVouchers() {
        RegisterVoucherEntry();
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        auto run = [&](int lesson) { return RunToEnd(demo, lesson); };
        QVERIFY(run(11));
        QVERIFY(run(12));
        QVERIFY(run(13));
        QVERIFY(run(14));
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        QVERIFY(!demo->Primitives().BoxTexts().contains(DemoFailedText()));
        QVERIFY(!DemoPrimitives::FindWindow(QStringLiteral("frmPzSr")));
        const DemoZt zt = FindDemoZt();
        QCOMPARE(VoucherTotals(zt), ExpectedTotals());
        // The quantities of the goods lines, and every line on its account and item.
        QCOMPARE(
            Rows(zt.db, QStringLiteral("select * from pzGL where kjdm = '1405' and jfSL = 1000 "
                                       "and jfJE = 550000")),
            1);
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from pzGL where kjdm = '5001' and dfSL = 800 "
                                            "and dfJE = 1000000")),
                 1);
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from pzGL")), 13);
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from pzGL p join fzkmGL f on f.ID = p.fzdm1 "
                                            "where p.kjdm = '1002' and f.mc = '城西支行'")),
                 2);
        // Again, with the earlier vouchers deleted first (the window's box is ticked): still four.
        QVERIFY(run(14));
        QCOMPARE(VoucherTotals(zt), ExpectedTotals());
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        demo->sTxtStopClick();
    }

    void voucherEntryAbandonsAVoucherWhoseAccountIsMissing() {
        RegisterVoucherEntry();
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        QVERIFY(RunToEnd(demo, 11));
        QVERIFY(RunToEnd(demo, 12));
        // Account 1405 gone from the chart: voucher 1 is entered, voucher 2 finds no 1405 in the
        // picker and is abandoned.
        const DemoZt zt = FindDemoZt();
        QVERIFY(ExecSql(zt.db, QStringLiteral("delete from kjkmGL where dm = '1405'")));
        // The voucher window stays open at the lesson's end: it is looked at and closed from a
        // timer, as the lesson's ticks run inside its modal loop.
        bool checked = false;
        bool open = false;
        bool browsing = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (checked || demo->Engine().State().running) {
                return;
            }
            checked = true;
            QWidget* pzSr = DemoPrimitives::FindWindow(QStringLiteral("frmPzSr"));
            open = pzSr != nullptr;
            if (pzSr) {
                browsing = pzSr->findChild<QPushButton*>(QStringLiteral("btnAdd1"))->isEnabled();
                Shot(QStringLiteral("lesson14-abandoned"));
                pzSr->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            }
        });
        poll.start();
        demo->StartDemoLesson(14);
        QTRY_VERIFY_WITH_TIMEOUT(checked, TestSupport::kHangMs);
        QTRY_VERIFY_WITH_TIMEOUT(!DemoPrimitives::FindWindow(QStringLiteral("frmPzSr")),
                                 TestSupport::kHangMs);
        const QStringList seen = demo->Primitives().BoxTexts();
        QVERIFY2(open, qPrintable(seen.join(u'|')));
        QVERIFY(browsing);
        QVERIFY(!demo->Docked());
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        QVERIFY(!seen.contains(DemoFailedText()));
        QVERIFY(seen.contains(QStringLiteral("确实要放弃吗？")));
        // Voucher 1 saved whole, nothing of voucher 2.
        const auto totals = VoucherTotals(zt);
        QCOMPARE(totals.size(), 1u);
        QCOMPARE(totals.front(), ExpectedTotals().front());
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from pzGL where pzh > 1")), 0);
        demo->sTxtStopClick();
    }

    void modifyingVoucherOneThenCheckingAndClosingAgain() {
        RegisterVoucherEntry();
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        for (int lesson : {11, 12, 13, 14, 15, 16}) {
            QVERIFY2(RunToEnd(demo, lesson), qPrintable(QString::number(lesson)));
        }
        const DemoZt closed = FindDemoZt();
        QVERIFY(RunToEnd(demo, 31));
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        const QStringList seen = demo->Primitives().BoxTexts();
        QVERIFY(!seen.contains(DemoFailedText()));
        QVERIFY2(seen.contains(QStringLiteral("保存成功！")), qPrintable(seen.join(u'|')));
        const DemoZt zt = FindDemoZt();
        // Voucher 1's two lines raised by 111 each; the others as entered.
        QCOMPARE(Rows(zt.db, QStringLiteral("select * from pzGL where pzh = 1 and ((kjdm = '1001' "
                                            "and jfJE = 30111) or (kjdm = '1002' and dfJE = "
                                            "30111))")),
                 2);
        auto expected = ExpectedTotals();
        expected.front() = {1, 30111, 30111};
        auto totals = VoucherTotals(zt);
        QVERIFY(totals.size() >= 4);
        totals.resize(4);  // the period end's own vouchers follow
        QCOMPARE(totals, expected);
        // Checked and closed again: the bookkeeping month is where the first closing left it.
        QCOMPARE(zt.jzMonth, closed.jzMonth);
        QCOMPARE(seen.last(), QStringLiteral("期末处理已经完成，请看界面上的说明。"));
        demo->sTxtStopClick();
    }

    void outputScreensShowTheDemoSetsBooks() {
        RegisterVoucherEntry();
        FakeDesktopShell shell;
        TfrmMain main;
        TfrmDemo* demo = OpenDemo(main);
        QVERIFY(demo);
        StrayBoxes stray(&demo);
        for (int lesson : {11, 12, 13, 14, 15, 16}) {
            QVERIFY2(RunToEnd(demo, lesson), qPrintable(QString::number(lesson)));
        }
        // The start month's report workbook (written by period end where the set has a report
        // definition; this root has none).
        const DemoZt zt = FindDemoZt();
        const QString monthReport = ReportDir + QStringLiteral("报表_帐套%1_%2%3.xlsx")
                                                    .arg(zt.id)
                                                    .arg(zt.beginYear)
                                                    .arg(zt.beginMonth, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(monthReport)) {
            Xlsx::NewWorkbook report;
            report.AddSheet(QStringLiteral("Sheet1")).SetText(1, 1, QStringLiteral("报表"));
            QString error;
            QVERIFY2(report.Save(monthReport, &error), qPrintable(error));
        }
        // The windows the lesson shows, seen from a timer (its ticks run inside their loops).
        std::map<QString, int> seen;
        QStringList previews;  // the window under each print preview, in turn
        bool previewUp = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            const bool up = DemoPrimitives::FindWindow(QStringLiteral("frmPreviewZB_top"));
            if (up && !previewUp) {
                for (const char* ledger : {"frmScZz2", "frmScMxAndFz", "frmScRjz2"}) {
                    if (DemoPrimitives::FindWindow(QString::fromLatin1(ledger))) {
                        previews << QString::fromLatin1(ledger);
                    }
                }
            }
            previewUp = up;
            // The windows and the panels shown (the print settings are a panel of its ledger).
            for (QWidget* top : KeyWindow::Windows()) {
                if (top->isVisible() && top->objectName().startsWith(QStringLiteral("frm"))) {
                    if (++seen[top->objectName()] == 4) {
                        Shot(QStringLiteral("lesson17-") + top->objectName());
                    }
                }
            }
        });
        poll.start();
        QVERIFY(RunToEnd(demo, 17));
        poll.stop();
        QVERIFY2(stray.texts.isEmpty(), qPrintable(stray.texts.join(u'|')));
        const QStringList boxes = demo->Primitives().BoxTexts();
        QVERIFY2(!boxes.contains(DemoFailedText()), qPrintable(boxes.join(u'|')));
        const QStringList screens = {"frmScPz1",      "frmScPz4",        "frmScJd2",  "frmScJdy2",
                                     "frmScZz2",      "frmScMxAndFz",    "frmScRjz2", "frmScBb",
                                     "frmPrintZBSet", "frmPreviewZB_top"};
        for (const QString& name : screens) {
            QVERIFY2(seen.count(name), qPrintable(name));
            QVERIFY2(!DemoPrimitives::FindWindow(name), qPrintable(name));
        }
        // The three ledgers previewed: the last used account, 1405's first goods item, the
        // bank item with entries.
        QCOMPARE(previews, (QStringList{"frmScZz2", "frmScMxAndFz", "frmScRjz2"}));
        // 确定 of the report screen opened the start month's report workbook.
        QCOMPARE(shell.opened.size(), 1);
        QCOMPARE(QFileInfo(shell.opened.first()).fileName(), QFileInfo(monthReport).fileName());
        // Nothing was written: the vouchers are as entered.
        auto totals = VoucherTotals(zt);
        QVERIFY(totals.size() >= 4);
        totals.resize(4);
        QCOMPARE(totals, ExpectedTotals());
        demo->sTxtStopClick();
    }

private:
    static void RegisterVoucherEntry() {
        RegisterVoucherCommands();
        RegisterLineDialogLinks();
        RegisterPzSrLinks();
    }

    // The demonstration window opened from the main window's link, its ticks every 40 ms; null
    // when the main window did not show or the link opened nothing.
    static TfrmDemo* OpenDemo(TfrmMain& main) {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main, TestSupport::kHangMs)) {
            return nullptr;
        }
        main.lblDemoClick();
        auto* demo = qobject_cast<TfrmDemo*>(DemoPrimitives::FindWindow(QStringLiteral("frmDemo")));
        if (demo) {
            demo->SetIntervalOverride(40);
        }
        return demo;
    }

    // Runs a lesson to its end (waiting for it as long as only a hang takes), with pictures of
    // the screen taken `shotsAt` ms after its start (the ticks run inside the modal loops of the
    // windows it opened, so they are taken from timers); false when it did not start, or did not
    // end restored.
    bool RunToEnd(TfrmDemo* demo, int lesson,
                  std::initializer_list<int> shotsAt = {1500, 6000, 12000}) {
        demo->StartDemoLesson(lesson);
        if (!demo->Engine().State().running) {
            return false;
        }
        for (int at : shotsAt) {
            QTimer::singleShot(at, demo, [this, lesson, at] {
                Shot(QStringLiteral("lesson%1-at%2ms").arg(lesson).arg(at));
            });
        }
        return QTest::qWaitFor([demo] { return !demo->Engine().State().running; },
                               TestSupport::kHangMs) &&
               !demo->Docked();
    }

    // The debit and credit totals of each voucher of the set's start month, by number.
    static std::vector<std::tuple<int, qint64, qint64>> VoucherTotals(const DemoZt& zt) {
        std::vector<std::tuple<int, qint64, qint64>> totals;
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, zt.db,
                       QStringLiteral("select pzh, sum(jfJE) as jf, sum(dfJE) as df from pzGL "
                                      "where year = ? and month = ? group by pzh order by pzh"),
                       {zt.beginYear, zt.beginMonth})) {
            return totals;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            totals.emplace_back(q->AsInt(QStringLiteral("pzh")),
                                qRound64(q->AsDouble(QStringLiteral("jf"))),
                                qRound64(q->AsDouble(QStringLiteral("df"))));
        }
        return totals;
    }
    static std::vector<std::tuple<int, qint64, qint64>> ExpectedTotals() {
        return {{1, 30000, 30000}, {2, 1250000, 1250000}, {3, 2008500, 2008500}, {4, 5600, 5600}};
    }

    // The start month's two vouchers of lesson 14 (1122 on two customers), written directly.
    static bool InsertStartMonthVouchers(const DemoZt& zt) {
        auto item = [&](const QString& name) {
            std::unique_ptr<DbQuery> q;
            if (!OpenQuery(q, zt.db, QStringLiteral("select ID from fzkmGL where mc = ?"),
                           {name}) ||
                q->IsEmpty()) {
                return 0;
            }
            q->First();
            return q->AsInt(QStringLiteral("ID"));
        };
        const int yi = item(QStringLiteral("乙公司"));
        const int bing = item(QStringLiteral("丙公司"));
        if (yi <= 0 || bing <= 0) {
            return false;
        }
        using Line = std::tuple<int, int, const char*, int, int, int, int>;
        const std::vector<Line> lines = {{1, 1, "1001", 0, 0, 30000, 0},
                                         {1, 2, "1002", 0, 0, 0, 30000},
                                         {2, 1, "1122", 7, yi, 1000000, 0},
                                         {2, 2, "1122", 7, bing, 1008500, 0},
                                         {2, 3, "5001", 0, 0, 0, 2008500}};
        for (const auto& [pzh, line, kjdm, kjsx, fz, jf, df] : lines) {
            if (!ExecSql(zt.db,
                         QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, zy, "
                                        "kjdm, kjsx, fzdm1, jfJE, dfJE) values (?, ?, 1, ?, ?, "
                                        "?, ?, ?, ?, ?, ?)"),
                         {zt.beginYear, zt.beginMonth, pzh, line, QStringLiteral("摘要"),
                          QString::fromLatin1(kjdm), kjsx, fz, jf, df})) {
                return false;
            }
        }
        return true;
    }

    // The quick report holds the nine items; its generated copy the figures.
    static void CheckQuickReport(const QString& quick, const QString& generated) {
        Xlsx::XlsxFile design;
        QString why;
        QVERIFY2(design.Open(quick, &why), qPrintable(why));
        std::map<std::pair<int, int>, QString> cells;  // later items write over earlier
        for (const DemoQtBBItem& item : DemoQtBBItems()) {
            if (!item.label.isEmpty()) {
                cells[{item.row, item.col}] = item.label;
            }
            cells[{item.row, item.col + 1}] = item.formula;
            cells[{item.row, item.col + 2}] = item.note;
        }
        for (const auto& [cell, text] : cells) {
            QCOMPARE(design.CellText(0, cell.first, cell.second), text);
        }
        QCOMPARE(design.CellText(0, 7, 3), QStringLiteral("?辅助科目名称序列(单位)"));
        Xlsx::XlsxFile copy;
        QVERIFY2(copy.Open(generated, &why), qPrintable(why));
        // 1002: 5,000,000 opening, 30,000 drawn as cash.
        QVERIFY2(copy.CellIsNumber(0, 3, 3), qPrintable(copy.CellText(0, 3, 3)));
        QCOMPARE(copy.CellText(0, 3, 3).toDouble(), 4970000.0);
        QCOMPARE(copy.CellText(0, 4, 3).toDouble(), 30000.0);
        // The series of the table from row 13: the customers and their 1122 balances.
        QStringList names;
        QStringList amounts;
        for (int row = 13; row <= 30; ++row) {
            names << copy.CellText(0, row, 2);
            amounts << copy.CellText(0, row, 3);
        }
        QVERIFY2(names.contains(QStringLiteral("乙公司")), qPrintable(names.join(u'|')));
        QVERIFY2(names.contains(QStringLiteral("丙公司")), qPrintable(names.join(u'|')));
        QVERIFY2(amounts.contains(QStringLiteral("1008500")), qPrintable(amounts.join(u'|')));
        QVERIFY(!copy.CellText(0, 2, 3).startsWith(u'?'));  // the year and month
    }

    // Under a real X server the whole screen, else the windows on their own.
    void Shot(const QString& name) {
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            const QString folder = qEnvironmentVariable("TAVRIX_SCREENSHOT_DIR");
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QDir(folder).filePath(name + QStringLiteral("-screen.png")));
            }
        }
    }

    std::unique_ptr<DataRoot> root_;
    MessageBoxHandler boxes_;
    MessageHandler* previous_ = nullptr;
};

TAVRIX_QTEST(MyDemoTest)
TAVRIX_QTEST(DemoLessonsRunTest)
#include "MyDemoTest.moc"
