#include "core/dialogs/ProgressDisplay.h"

#include <algorithm>

namespace {

class NoDisplay final : public ProgressDisplay {
public:
    bool IsOpen() const override { return false; }
    void Open() override {}
    void SetTitle(const QString&) override {}
    void SetBarShown(ProgressBarId, bool) override {}
    void SetRange(ProgressBarId, int, int, int) override {}
    void Show() override {}
    void Step(ProgressBarId) override {}
    void Fill(ProgressBarId) override {}
    void Close() override {}
};

ProgressDisplay*& Installed() {
    static ProgressDisplay* display = nullptr;
    return display;
}

}  // namespace

int NextProgressPosition(int position, int minimum, int maximum) {
    return std::min(maximum, std::max(position, minimum - 1) + 1);
}

ProgressDisplay* SetProgressDisplay(ProgressDisplay* display) {
    ProgressDisplay* previous = Installed();
    Installed() = display;
    return previous;
}

ProgressDisplay& CurrentProgressDisplay() {
    static NoDisplay none;
    return Installed() ? *Installed() : none;
}

void BeginRecordProgress(const QString& title, int count) {
    ProgressDisplay& display = CurrentProgressDisplay();
    display.Open();
    display.SetTitle(title);
    display.SetBarShown(ProgressBarId::Lower, false);
    display.SetRange(ProgressBarId::Upper, 1, std::max(1, count), 1);
    display.Show();
}

void BeginSetsProgress(int setCount) {
    ProgressDisplay& display = CurrentProgressDisplay();
    display.Open();
    display.SetRange(ProgressBarId::Upper, 1, std::max(0, setCount) + 1, 0);
    display.Show();
}

void BeginStagesProgress(int stageCount) {
    ProgressDisplay& display = CurrentProgressDisplay();
    display.Open();
    display.SetRange(ProgressBarId::Lower, 1, std::max(1, stageCount), 0);
    display.Show();
}

void StepProgress(ProgressBarId bar) {
    CurrentProgressDisplay().Step(bar);
}

void FillProgress(ProgressBarId bar) {
    CurrentProgressDisplay().Fill(bar);
}

void CloseProgress() {
    CurrentProgressDisplay().Close();
}

void RecordingProgressDisplay::Open() {
    if (open) {
        return;
    }
    open = true;
    visible = false;
    ++created;
    title = kProgressInitialTitle;
    upper = Bar();
    lower = Bar();
}

void RecordingProgressDisplay::SetRange(ProgressBarId bar, int minimum, int maximum, int position) {
    Bar& b = Of(bar);
    b.minimum = minimum;
    b.maximum = std::max(minimum, maximum);
    b.position = position;
}

void RecordingProgressDisplay::Step(ProgressBarId bar) {
    Bar& b = Of(bar);
    b.position = NextProgressPosition(b.position, b.minimum, b.maximum);
}

void RecordingProgressDisplay::Close() {
    open = false;
    visible = false;
}
