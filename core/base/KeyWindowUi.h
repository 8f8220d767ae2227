#pragma once
// The windows that a key or a click opens from a window the operator works in (the pickers, the
// line dialog, the calculator, the balance pop-up, every message box, the windows of a working
// window's menus, buttons and keys): shown inside the window that has the keyboard, they take the
// keys at once and give them back at once when they close, whatever the desktop does.
//
// Such a window is a panel of the window that has the keyboard (its host): a child over the
// host's contents, with a title bar and border drawn as part of it, modal to the host.  The
// desktop sees one ordinary window, the host: the keyboard, Qt's focus and the input method never
// leave it, nothing is grabbed, and another program, a screen locker or the window manager work
// as with any window.  Minimised, moved or covered, the host takes its panels with it, unanswered;
// a panel is answered only by the operator (its buttons, its keys), never by the host losing the
// keyboard.  What pops up (a list, a menu) closes before a panel comes, as before a window: its
// grab would hold the whole desktop's keyboard and pointer.  A panel has the keyboard whenever its
// host is active (the dialog itself where none of its widgets takes it), and a click or key
// refused beside it changes nothing in it; a key reaching the host beside it, or a list or menu
// still up there, goes to it.  Meanwhile the rest of the host, and the program's windows shown
// before it, take no click, wheel, key, access key, pointer entering or hover, and they are closed
// by no one: the desktop's close however it comes, the program's own.  A panel can be dragged by
// its title bar within the host; its size and place are PanelPlace's (core/base/PanelPlaceUi.h):
// sized as a window by its contents, the host lent the room it lacks while it is shown, and the
// panel fitting what the host was really given.  A panel opened from a panel (a box
// from a picker) comes in front of it in the same host.  A window of the desktop's own opened
// from a panel (the chart of accounts from a picker's set-up button) is an ordinary modal window
// over the host; when it closes the keyboard comes back to the host and so to the panel, still
// open.
//
// Where no window of the program has the keyboard (the operator is in another program), the panel
// waits unanswered in the modal window in front, or in the window that had the keyboard last, for
// the operator to come back: the program never takes the keyboard from another program, and no
// key typed there answers it.  Only while no window of the program is in view (as it starts) is
// the window a modal dialog of the desktop's own.

#include <QList>

class QDialog;
class QWidget;

namespace KeyWindow {

// Watches the windows from now on (the start-up, through KeyMoves::Install): a panel shown while
// no window has the keyboard goes to the window that had it last.
void Install();

// Shows `window` as a panel of the window that has the keyboard and runs its event loop until it
// is done (accepted or rejected), hidden or destroyed, as QDialog::exec() does; its result,
// QDialog::Rejected when it was destroyed.  Afterwards it is a hidden window of its own again,
// with the parent and flags it had.  A window already running (a kept picker asked for again from
// within itself) is refused at once: QDialog::Rejected, nothing changed.
int Run(QDialog& window);

// Whether `window` is running under Run now (so that an opener asks nothing of it).
bool Running(const QDialog* window);

// Whether `widget` is a window shown by Run as a panel now.
bool Is(const QWidget* widget);

// The window `widget` lies in as the operator sees it: the panel it lies in, else its window.
QWidget* WindowOf(QWidget* widget);

// The window the keys go to now: the modal window in front, else the active window, or the panel
// in front of it; else, while no window of the program has the keyboard, the panel shown last;
// nullptr when none.
QWidget* Front();

// The program's windows as the operator sees them: the top-level windows and the panels shown.
QList<QWidget*> Windows();

}  // namespace KeyWindow
