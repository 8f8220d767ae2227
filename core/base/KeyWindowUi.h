#pragma once
// The windows that a key opens while the operator types (the pickers, the line dialog, the
// calculator, the balance pop-up, every message box): shown in front of the window that has the
// keyboard, they take the keys inside the program at once and give them back at once when they
// close, whatever the desktop does.
//
// Such a window is a pop-up of Qt's, as a combo box's list or a menu is: the desktop neither
// places it nor gives it the keyboard, so the window that had the keyboard keeps it on the
// desktop the whole time, and Qt hands every key the program reads to the pop-up in front, in
// the order typed, also the keys the window system sent before the pop-up was shown.  When it
// closes, the keys go on to the window under it, which never lost the keyboard (the key-move
// piece, KeyMovesUi.h, holds those typed before the window's event loop has ended).  Nothing
// depends on the window manager, nor on there being one.
//
// The window keeps its title, contents and keys: a frame drawn by the program around it shows the
// title, as the desktop's would.  It is modal to the program: clicks beside it and the closing of
// other windows are refused while it is shown.  A window of the desktop's own (a modal dialog
// such as the chart of accounts opened from a picker's set-up button) shown meanwhile takes the
// keyboard with the key windows stepping aside (hidden, their event loops still running) until it
// closes; the keyboard then goes back to the window that had it, and the key windows come back.
//
// Where no window of the program has the keyboard (the operator is in another program), the
// window is shown as a modal dialog of the desktop instead, so that the program never takes the
// keyboard from another program.

#include <QMargins>

class QDialog;
class QWidget;

namespace KeyWindow {

// Shows `window` in front of the window that has the keyboard (its parent becomes that window
// when it has none in view) and runs its event loop until it is done (accepted or rejected),
// hidden or destroyed, as QDialog::exec() does; its result, QDialog::Rejected when it was
// destroyed.
int Run(QDialog& window);

// Whether `widget` is a window shown by Run as a pop-up (now or earlier).
bool Is(const QWidget* widget);

// The window the keys go to now: the key window in front, else the modal window in front, else
// the active window; nullptr when none.
QWidget* Front();

// The frame drawn around a key window: its title bar above it and a border around.
QMargins FrameMargins();

}  // namespace KeyWindow
