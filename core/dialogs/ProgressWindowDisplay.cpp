#include "core/dialogs/ProgressWindowDisplay.h"

#include <QLabel>
#include <QProgressBar>

#include "core/dialogs/MyProgress.h"

ProgressWindowDisplay::~ProgressWindowDisplay() {
    Close();
}

QProgressBar* ProgressWindowDisplay::BarOf(ProgressBarId bar) const {
    if (!window_) {
        return nullptr;
    }
    return bar == ProgressBarId::Upper ? window_->pBar1 : window_->pBar2;
}

bool ProgressWindowDisplay::IsOpen() const {
    return window_ != nullptr;
}

void ProgressWindowDisplay::Open() {
    if (!window_) {
        window_ = new TfrmProgress;
    }
}

void ProgressWindowDisplay::SetTitle(const QString& title) {
    if (window_) {
        window_->lblTitle->setText(title);
    }
}

void ProgressWindowDisplay::SetBarShown(ProgressBarId bar, bool shown) {
    if (QProgressBar* b = BarOf(bar)) {
        b->setVisible(shown);
    }
}

void ProgressWindowDisplay::SetRange(ProgressBarId bar, int minimum, int maximum, int position) {
    if (QProgressBar* b = BarOf(bar)) {
        // The bar starts empty (minimum - 1); a position below the minimum leaves it so.
        b->setRange(minimum, std::max(minimum, maximum));
        b->reset();
        b->setValue(position);
    }
}

void ProgressWindowDisplay::Show() {
    if (window_) {
        window_->show();
        window_->raise();
        window_->Paint();
    }
}

void ProgressWindowDisplay::Step(ProgressBarId bar) {
    if (QProgressBar* b = BarOf(bar)) {
        window_->StepIt(b);
    }
}

void ProgressWindowDisplay::Fill(ProgressBarId bar) {
    if (QProgressBar* b = BarOf(bar)) {
        b->setValue(b->maximum());
        window_->Paint();
    }
}

void ProgressWindowDisplay::Close() {
    delete window_;
    window_ = nullptr;
}
