// The progress window as the routines of ProgressDisplay.h drive it.

#include "core/dialogs/MyProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "core/dialogs/ProgressWindowDisplay.h"
#include "tests/support/QtTestRegistry.h"

class ProgressWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { CloseProgress(); }

    void walkOfTwentyFiveRecordsEndsFull() {
        ProgressWindowDisplay display;
        ProgressDisplay* previous = SetProgressDisplay(&display);
        BeginRecordProgress(QStringLiteral("正在检测是否可以更换属性..."), 25);
        QVERIFY(display.Window());
        QVERIFY(display.Window()->isVisible());
        QCOMPARE(display.Window()->lblTitle->text(), QStringLiteral("正在检测是否可以更换属性..."));
        QVERIFY(display.Window()->pBar2->isHidden());
        QProgressBar* bar = display.Window()->pBar1;
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 25);
        QCOMPARE(bar->value(), 1);
        for (int record = 1; record <= 25; ++record) {
            const int before = bar->value();
            StepProgress(ProgressBarId::Upper);
            QCOMPARE(bar->value(), std::min(before + 1, 25));
        }
        FillProgress(ProgressBarId::Upper);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(display.Window()->isVisible());
        CloseProgress();
        QCOMPARE(display.Window(), static_cast<TfrmProgress*>(nullptr));
        SetProgressDisplay(previous);
    }

    void upgradeKeepsTheTextAndStartsEmpty() {
        ProgressWindowDisplay display;
        ProgressDisplay* previous = SetProgressDisplay(&display);
        BeginSetsProgress(2);
        TfrmProgress* window = display.Window();
        QVERIFY(window);
        QCOMPARE(window->lblTitle->text(), QStringLiteral("正在完成升级的后续工作，请勿中断！"));
        QCOMPARE(window->size(), QSize(533, 95));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->pBar1->maximum(), 3);
        QVERIFY(window->pBar1->value() < window->pBar1->minimum());  // empty
        BeginStagesProgress(5);
        QCOMPARE(display.Window(), window);  // the pass's window is reused
        QVERIFY(!window->pBar2->isHidden());
        QVERIFY(window->pBar2->value() < 1);
        StepProgress(ProgressBarId::Lower);
        QCOMPARE(window->pBar2->value(), 1);
        FillProgress(ProgressBarId::Lower);
        QCOMPARE(window->pBar2->value(), 5);
        StepProgress(ProgressBarId::Upper);
        QCOMPARE(window->pBar1->value(), 1);
        // A second database: the lower bar starts empty again.
        BeginStagesProgress(17);
        QVERIFY(window->pBar2->value() < 1);
        QCOMPARE(window->pBar2->maximum(), 17);
        SetProgressDisplay(previous);  // the display's end frees the window
    }
};

TAVRIX_QTEST(ProgressWindowTest)
#include "ProgressWindowTest.moc"
