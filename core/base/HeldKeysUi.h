#pragma once
// A key held down, for every window of the program at once: whether a key event is one of the
// repeats the window system makes of a held key, for whatever acts once per press of a key (a
// button's access key, Enter or Space on a focused button, a message box's letter, a key that
// opens or closes a window at its release).
//
// X repeats a held key, 25 or so times a second.  The program asks the X server (XKB's detectable
// auto-repeat) to send those repeats as presses alone, with no release between them: a press of a
// key that is down then repeats it, whatever the time between the presses, and a key pressed again
// after its release never does, however soon (a program typing keys at once, xdotool with no
// delay, presses the same key again within the millisecond).  The key's state is read from the
// server's events before Qt reads them, and Qt's own mark of a repeat (a release and a press of
// the key at one moment) is left out: it is then a key typed twice at once.
//
// Where the server refuses (or the program has none: the offscreen platform of the tests), it
// sends each repeat as a release and a press of that key at one moment of its clock; Qt marks such
// a pair as a repeat only when the press has already arrived as it reads the release, so most
// repeats come unmarked.  A hand pressing the key again takes tens of milliseconds from the
// release to the press, and a program typing keys (xdotool, at its usual pace) some 6 ms.  So
// there a press repeats a held key when Qt marks it so, or when it comes within `kRepeatWithinMs`
// of the same key's last release by the window system's clock (a millisecond spare for the clock
// ticking between the two).  A key event the program makes itself (a test's) has no time (0) and
// is judged by Qt's mark alone.
//
// A release cannot be judged when it comes (the press that would show it a repeat's comes after
// it), so an act at a release is one per press when it leaves out the releases that end a
// repeat's press: a held key so acts at its first release, once, whatever Qt marks, and never
// again while it is held, also in a window it reaches after another closed.  (Told of repeats by
// the server, a held key has one release, at its end.)  A release with a time whose press never
// came to the program (it went to a window that a modal one blocked, or to another program) ends
// no press of its own and is left out as well.

#include <QtGlobal>

class QCoreApplication;
class QKeyEvent;

namespace HeldKeys {

// The most a held key's repeated press comes after its release, in milliseconds of the window
// system's clock.
inline constexpr quint32 kRepeatWithinMs = 2;

// Told of repeats by the X server: the longest a held key is still between two of its presses (the
// server's delay before the first repeat), in milliseconds.  A key down for longer with no press
// lost its release to another program, the keyboard having left meanwhile: its next press is new.
inline constexpr quint32 kHeldStillAtMostMs = 2000;

// Starts watching the keys on `app` once (a second call changes nothing); ButtonFocus::Install
// calls it.  Until it is called, only Qt's marks count.  The keys are watched as they reach
// widgets, after the key-move piece (KeyMoves, installed later, sees them first): a key it holds
// back is judged when it is handed on, in the order typed.
void Install(QCoreApplication& app);

// Whether `press` (a key press, or the shortcut override that comes before it) repeats a key
// held down.
bool Repeats(const QKeyEvent& press);

// Whether `release` (a key release) ends no press of its own: the press of a held key's repeat,
// or none that came to the program.  False for the first release of a held key.
bool EndsARepeat(const QKeyEvent& release);

}  // namespace HeldKeys
