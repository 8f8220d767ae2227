#pragma once
// A read that can take seconds (a statement over a big year, or one that waits for another program
// copy's write lock) done on a thread of its own while the window goes on painting.  The windows
// that read so (the voucher list, the universal summary) share this one piece:
//
//   - Start begins the read and returns at once; the read ends through a continuation the window
//     gives, called from the event loop, never through a loop waiting on the caller's stack: a
//     window closed meanwhile lets the loop that showed it return at once, and a window opened
//     meanwhile (a modal one from the launcher) sees the read end while it stays open;
//   - while the read runs, the inputs the window names (those that change what is read: its set
//     chooser, period, conditions and buttons) are disabled and take no action, and the busy
//     cursor shows; both are given back when the read ends, whatever window is open then;
//   - a second Start while a read runs starts nothing;
//   - a window closed (hidden) or destroyed while it read takes nothing: its continuation is not
//     called, and what was read is let go;
//   - a read that fails for want of memory or of a thread to run on (the system's limits), or on
//     any exception of its work, is a failed read: the continuation gets the reason in Chinese
//     (WorkFailure's, WorkThread.h) and shows it as any failed read; the program goes on.
//
// What the read works with (the set, the conditions) is taken by the caller before Start and kept
// with the result, never read again from the window afterwards.  The work touches no Qt object;
// whatever it and the continuation share they hold together (a std::shared_ptr), since a window
// destroyed during its read leaves its work running to its end on the thread.

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
struct WindowReadShared;  // what the piece and its thread share

class WindowRead : public QObject {
    Q_OBJECT
public:
    // `window` owns the piece; `inputs` are held while a read runs.
    WindowRead(QWidget* window, std::vector<QWidget*> inputs);
    ~WindowRead() override;
    WindowRead(const WindowRead&) = delete;
    WindowRead& operator=(const WindowRead&) = delete;

    // True while a read runs.
    bool Running() const { return shared_ != nullptr; }

    // Starts `work` on a thread of its own and returns at once; false when a read already runs
    // (nothing is started).  When the work has ended, `done` is called on the window's thread
    // from its event loop, with an empty text when the work ran to its end, or the reason it did
    // not; it is not called when the window was closed or destroyed meanwhile.
    [[nodiscard]] bool Start(std::function<void()> work,
                             std::function<void(const QString& failure)> done);

    // How many read threads run, of any window, those of windows destroyed during their read
    // included.
    static int ThreadsRunning();

    // Waits until no read thread runs.  The application's end waits so (a window destroyed during
    // its read leaves its thread reading): no thread reads while the program's own state goes.
    static void WaitForThreads();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void Finish();

    QWidget* window_;
    std::vector<QPointer<QWidget>> inputs_;
    std::vector<std::pair<QPointer<QWidget>, bool>> held_;  // each held input, enabled before
    std::shared_ptr<WindowReadShared> shared_;              // while a read runs
    std::function<void(const QString&)> done_;
    bool closed_ = false;  // the window was hidden (not minimised) during the read
};
