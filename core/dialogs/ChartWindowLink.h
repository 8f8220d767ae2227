#pragma once
// The way from the pickers' set-up buttons (增加、设置 of the account picker, 增加 of the generic
// picker) to the chart-of-accounts window TfrmJcKjFz "会计科目与辅助科目设置" of the account-set
// subsystem.  That subsystem installs its opener here; until it does, the button says that the
// window is not available yet.

#include <functional>

#include <QString>

enum class ChartWindowResult {
    Shown,         // the window was shown modally (accounts or items may have changed)
    NoAccountSet,  // no account set that is neither hidden nor paused; not shown (the window's
                   // chooser has said so)
    NotAvailable,  // no chart-of-accounts window in this build; the operator was told
};

// Creates the chart-of-accounts window with `initialZtName` preselected and locked (the window's
// request, JcKjFzRequest::initialZtName), shows it modally when its account-set list is not empty,
// and frees it.
using ChartWindowOpener = std::function<ChartWindowResult(const QString& initialZtName)>;

// Installs the opener (an empty one restores the default); returns the one it replaces.
ChartWindowOpener SetChartWindowOpener(ChartWindowOpener opener);

// The message of the default opener.
inline const QString kChartWindowNotAvailable =
    QStringLiteral("“会计科目与辅助科目设置”窗口暂未提供。");

// Runs the installed opener, or the default, which shows kChartWindowNotAvailable.
ChartWindowResult OpenChartWindowFromPicker(const QString& initialZtName);
