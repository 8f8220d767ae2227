#pragma once
// Where the subsystems plug their command windows into the main window's launcher.  The launcher
// knows each command only by the name of its window class (the table in LauncherCore.cpp);
// every subsystem registers a factory under that name, so that the launcher never includes a
// command window's header.  A command whose window nobody has registered yet opens a small
// window that names the command and says that it is not available yet.
//
// How a subsystem registers its windows (once, before the start-up; main.cpp calls each
// subsystem's registration function):
//
//     void RegisterBooksCommands() {
//         RegisterCommandWindow(QStringLiteral("TfrmScPz1"), {
//             .create = [] {
//                 return std::unique_ptr<QDialog>(std::make_unique<TfrmScPz1>());  // no owner
//             },
//             .chooserRows = [](QDialog& window) {
//                 return static_cast<TfrmScPz1&>(window).ZtListCount();
//             },
//         });
//     }
//
// - `create` builds the window with no owner from the opener's request (below); its constructor
//   is the creation handler (it fills the account-set chooser from the window's own query of the
//   sets).
// - `chooserRows` answers, right after creation, how many account sets the window's chooser
//   found (the record count of the window's query of the sets).  The launcher asks it only for
//   commands with the account-set test; a window that found none has already said so and is freed
//   without being shown.  Without `chooserRows` the window is always shown.
// - `prepare` (optional) runs after creation and before that test, for what a window needs set
//   between its creation and its showing.
// - `result` (optional) takes the window's result once it has closed.
//
// The launcher then shows the window modally, as a window of the desktop's own, and deletes it when
// it closes.  After a command of icons 1..6 it calls the picker release registered with
// SetPickerRelease.
//
// Windows opened by other windows take what they need in a request struct and hand back a result
// struct; nothing passes through global variables.  Such a window declares both types and takes
// the request in its constructor:
//
//     struct PzModelRequest { QString dbFile; int mode = 0; ... };
//     struct PzModelResult { bool loaded = false; std::vector<VoucherLine> lines; };
//     class TfrmPzModel : public QDialog {
//     public:
//         using Request = PzModelRequest;
//         using Result = PzModelResult;
//         explicit TfrmPzModel(const PzModelRequest& request, QWidget* parent = nullptr);
//         PzModelResult TakeResult() const;
//     };
//     RegisterCommandWindow(QStringLiteral("TfrmPzModel"), DialogWindowEntry<TfrmPzModel>());
//
// and the opener runs it by its class name:
//
//     if (std::optional<PzModelResult> done = RunCommandWindowFor<PzModelResult>(
//             QStringLiteral("TfrmPzModel"), PzModelRequest{...}, caption)) { ... }
//
// The request and result types live in a widget-free header that the opener may include (the
// window's own folder, or core/ when the opener is in a lower folder).  Tests register a fake
// entry under the same class name to answer an opener without the real window.

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

class QWidget;
class QPoint;

// Builds a command window from the opener's request (an empty std::any when the launcher opens
// the window as a command).  A factory that needs no request may be given without the argument.
class CommandWindowFactory {
public:
    CommandWindowFactory() = default;
    template <class F>
    requires std::invocable<F&, const std::any&> CommandWindowFactory(F factory)
        : factory_(std::move(factory)) {}
    template <class F>
    requires(std::invocable<F&> && !std::invocable<F&, const std::any&>)
        CommandWindowFactory(F factory)
        : factory_([factory = std::move(factory)](const std::any&) mutable { return factory(); }) {}

    explicit operator bool() const { return static_cast<bool>(factory_); }
    std::unique_ptr<QDialog> operator()(const std::any& request = {}) const {
        return factory_(request);
    }

private:
    std::function<std::unique_ptr<QDialog>(const std::any&)> factory_;
};

struct CommandWindowEntry {
    CommandWindowFactory create = {};
    std::function<int(QDialog&)> chooserRows = {};
    std::function<void(QDialog&)> prepare = {};
    std::function<std::any(QDialog&)> result = {};
};

// Registers (or replaces) the window of `windowClass`.
void RegisterCommandWindow(const QString& windowClass, CommandWindowEntry entry);
// Removes a registration (tests restore the registry with it).
void UnregisterCommandWindow(const QString& windowClass);
// The registration of `windowClass`, or nullptr when none is registered.
const CommandWindowEntry* FindCommandWindow(const QString& windowClass);

// The entry of a window class `Window` that declares `Request` and `Result` (see above): it is
// built from the opener's request (a default-made request when the window is opened as a command
// or the request is of another type) and its result is `Window::TakeResult()` after it closed.
template <class Window>
CommandWindowEntry DialogWindowEntry() {
    CommandWindowEntry entry;
    entry.create = [](const std::any& request) -> std::unique_ptr<QDialog> {
        using Request = typename Window::Request;
        if (const Request* given = std::any_cast<Request>(&request)) {
            return std::make_unique<Window>(*given);
        }
        return std::make_unique<Window>(Request{});
    };
    entry.result = [](QDialog& window) -> std::any {
        return static_cast<Window&>(window).TakeResult();
    };
    return entry;
}

// Opens the window registered as `windowClass` for `request` as a panel of the window the operator
// works in (KeyWindow::Run: its keys never leave that window) and frees it when it has closed;
// its result, or an empty std::any when the window gives none.  When nobody has registered the
// class, the "not available yet" window names `caption` (the command or menu item the operator
// chose), a panel too, and nothing comes back; likewise when the window was not created.
// `opened`, when given, tells whether the window was shown.
std::any RunCommandWindow(const QString& windowClass, const std::any& request,
                          const QString& caption, bool* opened = nullptr);

// The same with the result of the window's own type; nullopt when the window was not shown or
// gave no result of that type.
template <class Result>
std::optional<Result> RunCommandWindowFor(const QString& windowClass, const std::any& request,
                                          const QString& caption) {
    std::any result = RunCommandWindow(windowClass, request, caption);
    if (Result* typed = std::any_cast<Result>(&result)) {
        return std::move(*typed);
    }
    return std::nullopt;
}

// Frees the account picker and the generic picker (they are created on first use inside a
// command); called by the launcher after each command of icons 1..6.  Returns the one replaced.
std::function<void()> SetPickerRelease(std::function<void()> release);
void ReleasePickers();

// The demonstration window: created with no owner at `topLeft` (screen pixels) each time the
// link "看演示、学操作" is clicked, and shown without waiting.  The factory keeps its own position
// variables (DemoFormLeft, DemoFormTop) from `topLeft`.  Returns the factory replaced.
using DemoWindowFactory = std::function<QWidget*(const QPoint& topLeft)>;
DemoWindowFactory SetDemoWindowFactory(DemoWindowFactory factory);
const DemoWindowFactory& DemoWindowFactoryInstalled();
