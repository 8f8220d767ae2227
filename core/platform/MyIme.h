#pragma once
// Keyboard-layout switching of the entry fields.  The installed layouts are gathered once at
// start-up (FillImeList) from the desktop's keyboard layer (KeyboardLayout.h); a field that takes
// Chinese text calls ActivateChnIme when it gets the focus, a field that takes codes, numbers or
// search letters calls ActivateEngLayout.  The run-parameters window lists ImeList(), and cw.ini
// [RunParams] IME_chn stores the 0-based index of the entry chosen there.  The gathered list is
// the desktop's for the whole run; only FillImeList and ClearImeList change it.

#include <QString>
#include <QStringList>

class QObject;

// The most layouts gathered; those after the tenth are neither listed nor switched to.
constexpr int kMaxImeLayouts = 10;
// The description of a layout that is no input method.
inline const QString kPlainLayoutName = QStringLiteral("英语(美国)");
// The longest description kept, in GBK bytes; a longer one is cut short.
constexpr int kMaxImeDescriptionBytes = 28;

// One description per gathered layout, in the desktop's order; empty before FillImeList.
const QStringList& ImeList();

// Gathers at most ten layouts from the keyboard layer and describes each: its input method's
// description, cut to kMaxImeDescriptionBytes, or kPlainLayoutName for a plain keyboard.  Never
// fails; with no layout ImeList() is empty.
void FillImeList();
// Forgets the gathered layouts (tests that gather another desktop's).
void ClearImeList();

// Switches `field` (nullptr: the focus widget) to the layout at position `imeIndex` (counting
// from 1: cw.ini [RunParams] IME_chn + 1); nothing when it is outside 1 to the number gathered.
void ActivateChnIme(int imeIndex, QObject* field = nullptr);

// Switches `field` (nullptr: the focus widget) to the first layout; nothing when none was
// gathered.
void ActivateEngLayout(QObject* field = nullptr);
