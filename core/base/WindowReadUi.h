#pragma once
// A read that can take seconds (a statement over a big year, or one that waits for another program
// copy's write lock) done on a thread of its own while the window goes on painting.  The windows
// that read so (the voucher list, the universal summary) share this one piece:
//
//   - while the read runs, the inputs the window names (those that change what is read: its set
//     chooser, period, conditions and buttons) are disabled and take no action, and the busy
//     cursor shows; Escape and 退出 still close the window;
//   - Run returns once the thread has ended, and only then, whatever happened meanwhile;
//   - a window closed (hidden) or destroyed while it read takes nothing: Run says so, and the
//     caller shows nothing (no message, no result) and lets go of what was read.
//
// What the read works with (the set, the conditions) is taken by the caller before Run and kept
// with the result, never read again from the window afterwards.  The work touches no Qt object.

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>

class QWidget;

class WindowRead : public QObject {
    Q_OBJECT
public:
    // `window` owns the piece; `inputs` are held while a read runs.
    WindowRead(QWidget* window, std::vector<QWidget*> inputs);

    // True while a read runs.
    bool Running() const { return running_; }

    // Runs `work` on a thread of its own and waits for it while the window's events are served.
    // True when the window is still open to take what was read; false when a read already runs
    // (`work` is not run) or the window was closed or destroyed meanwhile (the piece itself may
    // then be gone: the caller touches neither it nor the window).
    [[nodiscard]] bool Run(const std::function<void()>& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::vector<QPointer<QWidget>> inputs_;
    bool running_ = false;
    bool closed_ = false;  // the window was hidden (not minimised) during the read
};
