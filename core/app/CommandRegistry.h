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
//                 auto window = std::make_unique<TfrmScPz1>();   // no owner
//                 frmScPz1 = window.get();                        // the unit's variable
//                 return std::unique_ptr<QDialog>(std::move(window));
//             },
//             .chooserRows = [](QDialog&) { return RecordCount(qryZtList); },
//         });
//     }
//
// - `create` builds the window with no owner; its constructor is the creation handler (it fills
//   the account-set chooser into the unit's qryZtList).  A unit that keeps its window in a
//   variable named after the class sets it here and clears it in the window's destructor.
// - `chooserRows` answers, right after creation, how many account sets the window's chooser
//   found (the record count of its unit's qryZtList).  The launcher asks it only for commands
//   with the account-set test; a window that found none has already said so and is freed without
//   being shown.  Without `chooserRows` the window is always shown.
// - `prepare` (optional) runs after creation and before that test: the general ledger sets its
//   unit variables (ZzLedgerQuery "zbzz13", ZzKjkmTable "kjkmGL") there; the launcher itself
//   sets the window's `lblTitle` to "总分类账".
//
// The launcher then shows the window modally and deletes it when it closes.  After a command of
// icons 1..6 it calls the picker release registered with SetPickerRelease.

#include <functional>
#include <memory>

#include <QString>

class QDialog;
class QWidget;
class QPoint;

struct CommandWindowEntry {
    std::function<std::unique_ptr<QDialog>()> create;
    std::function<int(QDialog&)> chooserRows;
    std::function<void(QDialog&)> prepare;
};

// Registers (or replaces) the window of `windowClass`.
void RegisterCommandWindow(const QString& windowClass, CommandWindowEntry entry);
// Removes a registration (tests restore the registry with it).
void UnregisterCommandWindow(const QString& windowClass);
// The registration of `windowClass`, or nullptr when none is registered.
const CommandWindowEntry* FindCommandWindow(const QString& windowClass);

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
