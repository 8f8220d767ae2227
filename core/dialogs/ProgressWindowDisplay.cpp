#include "core/dialogs/ProgressWindowDisplay.h"

#include <QLabel>
#include <QProgressBar>

#include "core/dialogs/MyProgress.h"

ProgressWindowDisplay::~ProgressWindowDisplay() {
    Close();
}

QProgressBar* ProgressWindowDisplay::BarOf(ProgressBarId bar) {
    if (!frmProgress) {
        return nullptr;
    }
    return bar == ProgressBarId::Upper ? frmProgress->pBar1 : frmProgress->pBar2;
}

bool ProgressWindowDisplay::IsOpen() const {
    return frmProgress != nullptr;
}

void ProgressWindowDisplay::Open() {
    if (!frmProgress) {
        frmProgress = new TfrmProgress;
    }
}

void ProgressWindowDisplay::SetTitle(const QString& title) {
    if (frmProgress) {
        frmProgress->lblTitle->setText(title);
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
    if (frmProgress) {
        frmProgress->show();
        frmProgress->raise();
        frmProgress->Paint();
    }
}

void ProgressWindowDisplay::Step(ProgressBarId bar) {
    if (QProgressBar* b = BarOf(bar)) {
        frmProgress->StepIt(b);
    }
}

void ProgressWindowDisplay::Fill(ProgressBarId bar) {
    if (QProgressBar* b = BarOf(bar)) {
        b->setValue(b->maximum());
        frmProgress->Paint();
    }
}

void ProgressWindowDisplay::Close() {
    delete frmProgress;
    frmProgress = nullptr;
}
