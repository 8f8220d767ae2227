#pragma once
// The progress routines of ProgressDisplay.h on the real window: TfrmProgress in frmProgress.

#include "core/dialogs/ProgressDisplay.h"

class QProgressBar;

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

private:
    static QProgressBar* BarOf(ProgressBarId bar);
};
