#pragma once
// Keyboard-layout switching of the entry fields.  The installed layouts are gathered once at
// start-up (FillImeList) from the desktop's keyboard layer (KeyboardLayout.h); a field that takes
// Chinese text calls ActivateChnIme when it gets the focus, a field that takes codes, numbers or
// search letters calls ActivateEngLayout.  The run-parameters window lists ImeList, and cw.ini
// [RunParams] IME_chn stores the 0-based index of the entry chosen there.

#include <QString>
#include <QStringList>

class QObject;

// The most layouts gathered; those after the tenth are neither listed nor switched to.
constexpr int kMaxImeLayouts = 10;
// The description of a layout that is no input method.
inline const QString kPlainLayoutName = QStringLiteral("英语(美国)");
// The longest description kept, in GBK bytes; a longer one is cut short.
constexpr int kMaxImeDescriptionBytes = 28;

// One description per gathered layout, in the desktop's order.
extern QStringList ImeList;
// Position (counting from 1) of the layout ActivateChnIme activates; 1 after start-up.  Callers
// set it to cw.ini [RunParams] IME_chn + 1 before each call.
extern int ImeIndex;

// Gathers at most ten layouts from the keyboard layer and describes each: its input method's
// description, cut to kMaxImeDescriptionBytes, or kPlainLayoutName for a plain keyboard.  Never
// fails; with no layout ImeList is empty.
void FillImeList();

// Switches `field` (nullptr: the focus widget) to the layout at ImeIndex; nothing when ImeIndex is
// outside 1 to the number gathered.
void ActivateChnIme(QObject* field = nullptr);

// Switches `field` (nullptr: the focus widget) to the first layout; nothing when none was
// gathered.
void ActivateEngLayout(QObject* field = nullptr);
