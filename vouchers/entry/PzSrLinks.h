#pragma once
// The voucher entry window's ways to the line calculator and the help window, which are built
// apart from the vouchers.  The program installs them at start-up; while one is not installed
// its key or button does nothing.

#include <functional>

#include <QString>

class QWidget;

struct PzSrCalcLink {
    // Opens the calculator for an amount cell (mode 0) of voucher `pzh`, grid row `row`, owned by
    // `owner`, modally; its 送数 calls `send` with the text for the cell.  The calculator keeps
    // its lines when it is opened again for the same mode, voucher and row.
    std::function<void(QWidget* owner, int pzh, int row, std::function<void(const QString&)> send)>
        open;
    // Frees the calculator (the entry window's close).
    std::function<void()> free;
};

struct PzSrHelpLink {
    std::function<void(int topic)> show;  // shows help topic `topic` modally
    std::function<void()> free;
};

// Install (empty members restore "nothing"); each returns the link it replaces.
PzSrCalcLink SetPzSrCalcLink(PzSrCalcLink link);
PzSrHelpLink SetPzSrHelpLink(PzSrHelpLink link);
const PzSrCalcLink& CurrentPzSrCalcLink();
const PzSrHelpLink& CurrentPzSrHelpLink();
