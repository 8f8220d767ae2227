#pragma once
// How a book window reaches windows of other units: through the launcher's command registry,
// a window nobody has registered yet showing the "not available yet" notice; and the help
// window, opened on a topic number (tests install an opener of their own).

#include <any>
#include <functional>

#include <QString>

// Opens the registered window of `windowClass` for `request`, or the notice naming `caption`, as
// a panel of the book window (RunCommandWindow).
void OpenBookWindow(const QString& windowClass, const std::any& request, const QString& caption);

// The help window on `topic` (9 the detail ledger), or the installed opener when there is one.
// Returns the opener replaced.
using HelpOpener = std::function<void(int topic)>;
HelpOpener SetBookHelpOpener(HelpOpener opener);
void OpenBookHelp(int topic);
