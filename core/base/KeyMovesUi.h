#pragma once
// The keyboard's moves for every window of the program: fields that move on at the release of a
// key (Enter, in some fields Up and Down as well), windows that a key opens or closes, and the keys
// a fast hand types meanwhile, which go where a slow hand's would.
//
// A typist's hand rolls over: the first digit of the next field is pressed before the Enter that
// leaves a field is released.  A field whose move waited for the release would take that digit
// itself ("100⏎5" would leave 1005).  So, from the press of a moving key in such a field to its
// release, every other key pressed in the field's window is held back, its press and its release
// in their order; the release makes the field's move, and the held keys then go, one at a time,
// to whatever has the keyboard at its turn: the field the key moved to.  Modifier keys and keys
// with Alt or Ctrl are never held there: shortcuts act at once, and Shift, Alt or Ctrl pressed and
// released meanwhile leave the awaited key alone.
//
// The moving key awaiting its release is one for the whole program, owned here:
// - its press goes to the widget that has the keyboard in the field (its own handling, and the
//   window's filters on it, as the voucher grid's that opens a picker) and no further: no parent
//   takes it, neither the field around a cell's editor, nor a scroll area around the field, nor
//   the dialog, whose default button it never presses; every other key goes on to the parents as
//   it would;
// - a field moves only on the release of a press it saw, so the release of an Enter whose press
//   closed a message box or a picker moves nothing;
// - a moving key held down repeats: each repeated release moves on, and where the window system
//   repeats presses alone the field moves once, at the release;
// - the field's window losing the keyboard, and the key's release in another window (a menu or
//   a combo box's list that opened meanwhile), end it: the awaited release will not come to the
//   field, and the keys held for it are dropped.
//
// A window that a key opens or closes moves the keyboard; no key typed after it is dropped:
// - A key window (core/base/KeyWindowUi.h: a picker, the line dialog, the calculator, a box) is a
//   panel inside the window that has the keyboard, which keeps it: the keys reach the panel at
//   once, as they reach any widget of the window.  The keys waiting when it is shown (held for a
//   release whose move opened it, or typed since another window closed) go to it first, in their
//   order.  The awaited moving key is forgotten (the window that opens calls Forget; a window
//   shown does so by itself): the keys held before a release whose move opened the window go
//   there first, those held for a press the window came before are dropped.
// - A key window hidden (a picker confirming, a box answered, the calculator sending its total):
//   the keys typed after it wait until the events of the moment have run (its event loop has
//   ended, its opener has moved on), and then go in their order, each to the widget that has the
//   keyboard at its turn (the amount after the account picked).  A key window that opens
//   meanwhile (a box right after a box) takes them.
// - A modal window of the desktop's own (a command window opened from the main window, the chart
//   of accounts opened from a picker's set-up button) takes the keyboard once the desktop gives it;
//   until then the window system still sends the keys to the window that had the keyboard, which Qt
//   would drop there, the new window blocking it.  So from the showing until the new window has the
//   keyboard, the window that had it stays open to the window system's keys (a transient child of
//   the new window for that while, which Qt does not block) but takes no input itself: its keys
//   wait (their shortcuts do not act), its clicks, wheel and closing are refused.  Once the new
//   window has the keyboard (or a key reaches it) the other is blocked again and the keys go to the
//   new window, in their order.  When it closes with the keyboard, the program moves the keyboard
//   to the window that had it when it was shown (its opener) itself, before the closing window
//   leaves the screen: the window manager would move it only once the window is gone (or, with
//   none, leave it to no window), and the keys typed meanwhile would reach no window of the
//   program.  The keys the server still sends the closing window until the keyboard has left it go
//   there too, and wait until that window is the active one; so do those sent to it once it is
//   destroyed, whose releases go with them (a field that moves on at a key's release would
//   otherwise wait for ever).
// - A key held down as a window opens or closes (Enter that opens a picker, Enter that confirms
//   it, F8 that opens a window) acts once: the repeats the window system makes of it reach
//   neither the window it opened or closed nor the window under it, until another key or that
//   one is pressed anew (HeldKeysUi.h judges a repeat).
// - A window the desktop hides and shows again (minimised and restored) neither opens nor closes:
//   the keys typed after its restore act at once, where they are typed.

#include <functional>

class QWidget;

namespace KeyMoves {

enum class Keys {
    Enter,        // Enter (the main one and the keypad's)
    EnterUpDown,  // Enter or Down move forward, Up back
    F5,           // F5 alone, which opens a picker at its release: the keys pressed before the
                  // release go to the picker
};

// From now on `field` (and every widget inside it, such as a grid's cell editors) moves on at the
// release of `keys` pressed in it: `move` is called with the key released.  A field named again
// takes the later `keys` and `move`; the field's destruction ends it.
void OnRelease(QWidget* field, Keys keys, std::function<void(int key)> move);

// Installs the key moves for every window of the program from now on (the start-up, after the
// other rules, so that the keys come here first); naming a field installs them too.
void Install();

// A window takes the keyboard away from the fields (a picker, a dialog or a box it opens): the
// awaited key is forgotten and the keys held for it are dropped.  Keys typed after the key being
// handled wait for the window that opens.
void Forget();

}  // namespace KeyMoves
