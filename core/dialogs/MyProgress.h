#pragma once
// The progress window: a small borderless window with a line of text and two progress bars,
// shown without blocking while a long operation runs on the GUI thread.  It has no behaviour of
// its own: the installed progress display (ProgressWindowDisplay.h) holds the one window, creates
// it when it has none, sets the text and the bars, shows it, advances the bars and frees it.

#include <QDialog>

class QLabel;
class QProgressBar;

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    // Advances `bar` by one, never past its maximum, and lets the window paint.
    void StepIt(QProgressBar* bar);
    // Lets the window paint while the caller keeps the event loop busy (operator input waits).
    void Paint();

    QLabel* lblTitle = nullptr;
    QProgressBar* pBar1 = nullptr;
    QProgressBar* pBar2 = nullptr;
};
