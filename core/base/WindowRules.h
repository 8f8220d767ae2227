#pragma once
// Rules every window of the program keeps, whoever made it (the program's own windows, the
// message boxes, Qt's dialogs), applied as it is shown.  A panel (core/base/KeyWindowUi.h: a
// picker, a box, shown inside the window that has the keyboard) counts as a window for its title,
// its buttons and its fields; its host is the window fitted to the screen, and a panel larger
// than a host on the screen can be is fitted to that room as a window is to the screen:
//
// - A window's title is never empty.  The desktop shows a window without a title under the
//   program's file name ("Tavrix"), in English; a window whose design leaves its title bar empty
//   (the generic picker, the calculator, a help topic without a title) gets a blank title.
// - A window larger than the screen's available area opens fitted to it: its contents keep
//   their designed places and size inside a scroll area that fills the smaller window, with
//   scroll bars where the window is smaller than its design, and a field that takes the focus
//   is scrolled into view (the scroll area itself never takes it), unless a click gave it the focus
//   (the contents stay under the pointer from the press to the release).  A window that fits is
//   left as it is, only moved onto the area.
// - Enter in a field of a dialog never presses a button by being the dialog's default, unless
//   the window made it its default before it was shown (or it is the accept button of one of
//   Qt's own dialogs): Qt would otherwise make the first auto-default button the default of a
//   dialog that names none.  A focused button still takes Enter itself; a field's own handling
//   of Enter and the dialog's keep theirs.
// - A text field entered from the keyboard (Tab, Enter moving on) or by the program holds its
//   whole text selected, so that the first key typed replaces it: the month "12" that Enter
//   moves into becomes "1" with a 1, not "121".  A click into a field places the caret where it
//   falls; a field getting the keyboard back with its window, or after a menu, keeps its caret.

#include <QMargins>
#include <QRect>

class QApplication;
class QWidget;

// Fits `window` (a top-level window about to be shown or shown) into `area`, a screen's
// available area, allowing `frame` for the desktop's frame around it.  A window whose framed
// size fits is only moved to lie inside the area.  Otherwise its contents move into a scroll
// area named "screenFitArea" (once; the window's own layout, when it is a box or a grid
// layout, goes with them), the window is sized to the area and placed in it, and from then on the
// window's own resize handling no longer runs (its contents keep the designed layout).  True when
// the contents were put in a scroll area.
bool FitWindowToArea(QWidget* window, const QRect& area, const QMargins& frame);

// The frame the desktop puts around `window`: the real one once the window has been shown in a
// framed way, otherwise a title bar and thin borders.
QMargins WindowFrameOf(const QWidget* window);

// Installs the rules for every window of `app` from now on (once; an object of `app` named
// "WindowRules").  Removing that object ends them.
void InstallWindowRules(QApplication& app);
