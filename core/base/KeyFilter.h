#pragma once
// Applies a keystroke filter of MyCheckInput to a QLineEdit: a character the filter refuses is
// not typed.  Pasted text (the paste shortcut, the context menu's paste, the middle button) and
// text committed by an input method pass through the same filter character by character, as if
// typed at the caret, so a year or amount field never receives what it could not be typed;
// dropping text onto the field is turned off.  Enter, Escape, Backspace, Tab, the arrow keys and
// the editing shortcuts (copy, cut, undo, select all) keep their usual meaning: they type no
// character.

#include <QObject>
#include <QString>

class QLineEdit;
class QMenu;

class KeyFilter : public QObject {
    Q_OBJECT
public:
    // Filters `edit` with FilterKeyByKind of `kind`; the filter belongs to the edit.
    static KeyFilter* InstallByKind(QLineEdit* edit, int kind);
    // Filters `edit` with FilterNumKey of `kind` and `maxDecimals`; the filter belongs to the edit.
    static KeyFilter* InstallNumber(QLineEdit* edit, int kind, int maxDecimals);

    // The characters of `typed` that may go into the edit at its caret (replacing its selection).
    QString Accepted(const QString& typed) const;
    // Inserts the acceptable part of `text` at the caret, as a paste does.
    void InsertFiltered(const QString& text);
    // The edit's context menu with its paste action filtered (the caller owns it).
    QMenu* CreateContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QLineEdit* edit, bool number, int kind, int maxDecimals);
    void Filter(const QString& text, int selStart, int selLength, QChar& key) const;

    QLineEdit* edit_;
    bool number_;
    int kind_;
    int maxDecimals_;
};
