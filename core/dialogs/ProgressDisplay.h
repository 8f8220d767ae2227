#pragma once
// The progress window as long operations drive it: a line of text and two bars, shown without
// blocking while the work runs on the GUI thread, and painted at every step.  The running program
// installs the window (ProgressWindowDisplay.h over TfrmProgress); logic (the data upgrade, the
// account editor's checks) calls the routines below, and tests install a recording display.
// Until one is installed nothing is shown.
//
// The window is created by the first user that finds none and reused by a user that finds one,
// so the per-database stages of the upgrade draw on the lower bar of the window that the pass
// over the account sets created.  A position below a bar's minimum shows an empty bar.

#include <QString>

enum class ProgressBarId { Upper, Lower };  // pBar1, pBar2

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // True while the window exists.
    virtual bool IsOpen() const = 0;
    // Creates the window when there is none: the initial text, both bars shown, range 0 to 100 at
    // position 0.  Not yet shown.
    virtual void Open() = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetBarShown(ProgressBarId bar, bool shown) = 0;
    virtual void SetRange(ProgressBarId bar, int minimum, int maximum, int position) = 0;
    // Shows the window without waiting and paints it.
    virtual void Show() = 0;
    // Advances the bar by one (never past its maximum) and paints.
    virtual void Step(ProgressBarId bar) = 0;
    // Sets the bar to its maximum (full) and paints.
    virtual void Fill(ProgressBarId bar) = 0;
    // Frees the window; nothing when there is none.
    virtual void Close() = 0;
};

// The position of a bar after one step from `position` within `minimum`..`maximum`: a bar below
// its minimum (empty) comes to the minimum, a full bar stays full.
int NextProgressPosition(int position, int minimum, int maximum);

// Installs `display` (not owned; nullptr: nothing is shown); returns the one it replaces.
ProgressDisplay* SetProgressDisplay(ProgressDisplay* display);
ProgressDisplay& CurrentProgressDisplay();

// The initial text of the window (the data upgrade keeps it).
inline const QString kProgressInitialTitle = QStringLiteral("正在完成升级的后续工作，请勿中断！");

// ---- the ways the window is used ----

// A walk over `count` records under `title` ("正在检测是否可以更换属性..."): the upper bar
// alone, range 1 to `count` at position 1, one StepProgress(Upper) per record, then
// FillProgress(Upper); the caller closes the window (or, after moving an account's items, leaves
// it full on screen until its own window closes).
void BeginRecordProgress(const QString& title, int count);
// One pass of the data upgrade over `setCount` account sets: the text unchanged, the upper bar
// from 1 to `setCount` + 1 at position 0 (empty), one step per account set, then filled and
// closed.
void BeginSetsProgress(int setCount);
// The stages of the upgrade's work on one account-set database (17 for the rebuild, 5 for the
// other two): the window is created when absent, the lower bar from 1 to `stageCount` at
// position 0, one step per stage, then filled; the window stays for the pass.
void BeginStagesProgress(int stageCount);
void StepProgress(ProgressBarId bar);
void FillProgress(ProgressBarId bar);
void CloseProgress();

// A display without a window that keeps what a window would show (tests).
class RecordingProgressDisplay final : public ProgressDisplay {
public:
    struct Bar {
        int minimum = 0;
        int maximum = 100;
        int position = 0;
        bool shown = true;
    };

    RecordingProgressDisplay() { previous_ = SetProgressDisplay(this); }
    ~RecordingProgressDisplay() override { SetProgressDisplay(previous_); }
    RecordingProgressDisplay(const RecordingProgressDisplay&) = delete;
    RecordingProgressDisplay& operator=(const RecordingProgressDisplay&) = delete;

    bool IsOpen() const override { return open; }
    void Open() override;
    void SetTitle(const QString& text) override { title = text; }
    void SetBarShown(ProgressBarId bar, bool shown) override { Of(bar).shown = shown; }
    void SetRange(ProgressBarId bar, int minimum, int maximum, int position) override;
    void Show() override { visible = true; }
    void Step(ProgressBarId bar) override;
    void Fill(ProgressBarId bar) override { Of(bar).position = Of(bar).maximum; }
    void Close() override;

    Bar& Of(ProgressBarId bar) { return bar == ProgressBarId::Upper ? upper : lower; }

    bool open = false;
    bool visible = false;
    int created = 0;  // windows created
    QString title;
    Bar upper;
    Bar lower;

private:
    ProgressDisplay* previous_;
};
