#pragma once
// The demonstration window TfrmDemo: the fourteen lesson links with their durations, the notes,
// the speed slider and the stop link.  A click on a lesson checks it (the demo set, its vouchers,
// the operator's rights of the commands it opens), docks the window onto the main window's top
// edge and starts the lesson timer; each tick runs one step of the lesson (DemoLessons.h) on the
// real windows (DemoPrimitivesUi.h).  The window only wires widgets; the rules are in DemoCore.
//
// The lesson timer keeps firing inside the modal loops of the windows and boxes a step opened:
// each tick is handed on as a queued call, so the timer is free again at once and the next tick
// runs inside whatever loop is turning then.

#include <array>
#include <map>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "demo/DemoCore.h"
#include "demo/DemoLessons.h"
#include "demo/DemoPrimitivesUi.h"

class QCheckBox;
class QFrame;
class QLabel;
class QSlider;
class QTimer;

class TfrmDemo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDemo(QWidget* parent = nullptr);
    ~TfrmDemo() override;

    // The full-size position (DemoFormLeft, DemoFormTop) the main window's link gives it.
    void SetFullPosition(const QPoint& topLeft);
    // A fixed tick interval in place of the slider's (tests run lessons quickly); 0: the slider's.
    void SetIntervalOverride(int ms) { intervalOverride_ = ms; }
    bool Docked() const { return docked_; }
    const DemoEngine& Engine() const { return engine_; }
    const DemoPrimitives& Primitives() const { return primitives_; }
    // The link of a lesson code.
    QLabel* LessonLink(int code) const;

    QLabel* sTxtStop = nullptr;
    QLabel* sTxt_Total = nullptr;
    QLabel* sTxt_Step = nullptr;
    QLabel* sTxt_subject = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    std::array<QLabel*, 9> Labels{};  // Label1 .. Label9
    QLabel* lblSpeed = nullptr;
    QLabel* lblSpeed1 = nullptr;
    QLabel* lblSpeed2 = nullptr;
    QLabel* lblSpeed3 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* lblSpeedTooFast = nullptr;
    QCheckBox* chkDelPZ = nullptr;
    QLabel* lblDelPZ = nullptr;
    QTimer* Timer1 = nullptr;

public Q_SLOTS:
    void FormCreate();
    void FormShow();
    void FormClose();
    void sTxtStopClick();
    void TrackBar1Change();
    void Timer1Timer();
    void sTxtTotal1Click();
    void sTxtTotal2Click();
    void sTxtZTAddClick();
    void sTxtJc2KmsClick();
    void sTxtJcYEClick();
    void sTxtPzSrClick();
    void sTxtPzJcClick();
    void sTxtPzQMClick();
    void sTxtScTotalClick();
    void sTxtPzModiClick();
    void sTxtQtExpClick();
    void sTxtBBClick();
    void sTxtJdy2Click();
    void sTxtOtherClick();

    // Engine routines.
    void StartDemoLesson(int lesson);
    void EndDemoLesson();
    void DemoFailed();
    void DockDemoWindow();
    void RestoreDemoWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void RunTick();
    void ShowLessonTimes();
    void ResetCursors();
    // Stops the running lesson: the timer, the box answerer, the cursors.
    void StopLesson();
    static QWidget* MainWindow();

    std::map<int, QLabel*> links_;   // lesson code -> link
    std::map<int, QLabel*> labels_;  // lesson code -> duration label
    DemoEngine engine_;
    DemoPrimitives primitives_;
    int speedOld_ = kDemoSpeedDefault;
    int speedNew_ = kDemoSpeedDefault;
    QRect full_;  // DemoFormLeft, DemoFormTop, DemoFormWidth, DemoFormHeight
    bool docked_ = false;
    int intervalOverride_ = 0;
    int serial_ = 0;  // raised whenever a lesson starts or stops, so stale steps stop short
};
