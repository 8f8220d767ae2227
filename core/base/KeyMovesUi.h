#pragma once
// Fields that move on at the release of a key (Enter, in some fields Up and Down as well), and the
// keys a fast hand types before that release, for every window of the program.
//
// A typist's hand rolls over: the first digit of the next field is pressed before the Enter that
// leaves a field is released.  A field whose move waited for the release would take that digit
// itself ("100⏎5" would leave 1005).  So, from the press of a moving key in such a field to its
// release, every other key pressed in the field's window is held back, its press and its release
// in their order; the release makes the field's move, and the held keys then go, one at a time,
// to whatever has the keyboard at its turn: the field the key moved to.  Modifier keys and keys
// with Alt or Ctrl are never held: shortcuts act at once, and Shift, Alt or Ctrl pressed and
// released meanwhile leave the awaited key alone.
//
// The moving key awaiting its release is one for the whole program, owned here:
// - its press goes to the widget that has the keyboard in the field (its own handling, and the
//   window's filters on it, as the voucher grid's that opens a picker) and no further: no parent
//   takes it, neither the field around a cell's editor, nor a scroll area around the field, nor
//   the dialog, whose default button it never presses;
// - a field moves only on the release of a press it saw, so the release of an Enter whose press
//   closed a message box or a picker moves nothing;
// - a moving key held down repeats: each repeated release moves on, and where the window system
//   repeats presses alone the field moves once, at the release;
// - a move that closes the field's window (a picker's list confirming its row) leaves the
//   keyboard to the window that takes over: the held keys, and the keys typed after them, wait
//   until it has the keyboard and its opener has moved on, and then go to the field moved to
//   there (the amount after the account picked);
// - a picker, dialog or box that takes the keyboard meanwhile ends it (the window that opens one
//   calls Forget, and a modal window shown does so by itself), as do the field's window losing
//   the keyboard and the key's release in another window (a menu or a combo box's list that
//   opened meanwhile): the awaited release will not come to the field, and the held keys, typed
//   before that window came, belong to no field and are dropped.

#include <functional>

class QWidget;

namespace KeyMoves {

enum class Keys {
    Enter,        // Enter (the main one and the keypad's)
    EnterUpDown,  // Enter or Down move forward, Up back
};

// From now on `field` (and every widget inside it, such as a grid's cell editors) moves on at the
// release of `keys` pressed in it: `move` is called with the key released.  A field named again
// takes the later `keys` and `move`; the field's destruction ends it.
void OnRelease(QWidget* field, Keys keys, std::function<void(int key)> move);

// A window takes the keyboard away from the fields (a picker, a dialog or a box it opens): the
// awaited key is forgotten and the held keys are dropped, also those of a hand-on under way.
void Forget();

}  // namespace KeyMoves
