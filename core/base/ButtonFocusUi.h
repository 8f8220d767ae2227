#pragma once
// Buttons and the keyboard, for every window of the program at once.  The windows make their
// buttons without the "auto default" of Qt's dialogs, so that Enter in a field never presses the
// first button of the window; Qt then lets a focused button take only Space.  Installed on the
// application, this filter gives such a button Enter as well (the main Enter and the keypad's),
// as the windows expect when they move the focus to 保存 or 确定 for exactly that, and shows the
// focus frame on a button that got the focus from anything but the mouse (Qt's style draws it
// only after Tab until the window has been told that the keyboard moves the focus).
//
// A held key does not repeat the press, however the window system marks its repeats
// (HeldKeysUi.h): a held Enter clicks once, and so does a held Space, which Qt would click again at
// each repeat it is not told of; Enter with Ctrl, Alt or Shift is left alone; buttons that Qt
// already lets Enter press (default and auto-default ones) are left to Qt.
//
// A button's access key (Alt and the letter after "&" in its text, as 保存&S has Alt+S; in a
// message box also the letter alone, as 是(&Y) has Y) clicks the button at once, where Qt would
// click it after an animation of about 100 ms: the keys a fast hand types right after it, already
// on their way, then go where the click leaves the keyboard (新增一笔's day, the grid after
// 保存), never to the field that had the keyboard before (the amount being saved, "12" becoming
// "129").  A checkable button takes the focus first, as Qt's click by the access key gives it; an
// access key two buttons of the window share is left to Qt (it moves the focus between them).  A
// held access key clicks once, as Qt's animation did (it began again at each repeat of the key),
// never once a repeat, marked or not: holding Alt+S saves one voucher, holding Alt+X deletes one
// line.

#include <QObject>

class QCoreApplication;

class ButtonFocus : public QObject {
    Q_OBJECT
public:
    // Installs the filter on `app` once (a second call changes nothing), and the watch on held keys
    // it asks (HeldKeys::Install).
    static void Install(QCoreApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonFocus(QObject* parent) : QObject(parent) {}

    bool heldKey_ = false;  // whether the last key to reach the shortcuts is a held key's repeat
};
