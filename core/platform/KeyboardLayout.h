#pragma once
// The keyboard layouts and input methods of the desktop, as the entry fields use them: a field
// that takes codes, numbers or search letters gets Latin input, a field that takes Chinese names
// or summaries gets the Chinese input method the operator chose in the run parameters.  The
// running program installs the implementation of its window library (QtKeyboardLayout.h, which
// works through Qt's input-method hints); logic and tests use this interface, and tests install
// FakeKeyboardLayout.  Until one is installed the plain implementation here lists one plain
// keyboard and switches nothing.
//
// A "field" is the widget whose input is switched, passed as a QObject so that the logic library
// needs no window classes; nullptr means the widget that has the keyboard focus.

#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The installed layouts in the desktop's order: the description of each input method, or an
    // empty text for a plain keyboard layout (no input method).
    virtual QStringList Layouts() = 0;
    // Makes layout `index` (0-based into Layouts()) the input of `field`.  Failures are not
    // reported: the field keeps the input it had.
    virtual void Activate(int index, QObject* field) = 0;
};

// Installs `layout` (not owned; nullptr restores the plain implementation); returns the one it
// replaces.
KeyboardLayout* SetKeyboardLayout(KeyboardLayout* layout);
KeyboardLayout& CurrentKeyboardLayout();

// Lists the layouts it is given and records the activations.
class FakeKeyboardLayout final : public KeyboardLayout {
public:
    explicit FakeKeyboardLayout(QStringList layouts = {QString()}) : layouts_(std::move(layouts)) {
        previous_ = SetKeyboardLayout(this);
    }
    ~FakeKeyboardLayout() override { SetKeyboardLayout(previous_); }
    FakeKeyboardLayout(const FakeKeyboardLayout&) = delete;
    FakeKeyboardLayout& operator=(const FakeKeyboardLayout&) = delete;

    QStringList Layouts() override { return layouts_; }
    void Activate(int index, QObject* field) override {
        activated.push_back(index);
        fields.push_back(field);
    }

    std::vector<int> activated;             // indexes activated, in order
    std::vector<QPointer<QObject>> fields;  // the field of each activation

private:
    QStringList layouts_;
    KeyboardLayout* previous_;
};
