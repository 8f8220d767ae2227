#pragma once
// The progress routines of ProgressDisplay.h on the real window: the display holds the one
// TfrmProgress while it is open.

#include "core/dialogs/ProgressDisplay.h"

class QProgressBar;
class TfrmProgress;

class ProgressWindowDisplay final : public ProgressDisplay {
public:
    ProgressWindowDisplay() = default;
    ~ProgressWindowDisplay() override;
    ProgressWindowDisplay(const ProgressWindowDisplay&) = delete;
    ProgressWindowDisplay& operator=(const ProgressWindowDisplay&) = delete;

    bool IsOpen() const override;
    void Open() override;
    void SetTitle(const QString& title) override;
    void SetBarShown(ProgressBarId bar, bool shown) override;
    void SetRange(ProgressBarId bar, int minimum, int maximum, int position) override;
    void Show() override;
    void Step(ProgressBarId bar) override;
    void Fill(ProgressBarId bar) override;
    void Close() override;

    // The window while it is open, else nullptr.
    TfrmProgress* Window() const { return window_; }

private:
    QProgressBar* BarOf(ProgressBarId bar) const;

    TfrmProgress* window_ = nullptr;
};
