#pragma once
// The keyboard layer of the running program on Linux.  The desktop has one plain keyboard (the
// layouts of the keyboard itself are switched by the desktop, not by programs) and, when the
// session runs an input-method framework (fcitx, ibus, ...), that framework's Chinese input.
// A field is switched through Qt's input-method hints: Latin input asks the input method for
// Latin letters only, Chinese input lifts that request.

#include "core/platform/KeyboardLayout.h"

class QtKeyboardLayout final : public KeyboardLayout {
public:
    // The layouts of the running session (see LayoutsOf).
    QStringList Layouts() override;
    // Index 0 gives `field` Latin input; any other index the Chinese input method.
    void Activate(int index, QObject* field) override;

    // The layouts of a session whose QT_IM_MODULE (or QT_IM_MODULES, the first entry that is an
    // input-method framework) and XMODIFIERS ("@im=name") are given: the plain keyboard, then the
    // framework's Chinese input when one is named.
    static QStringList LayoutsOf(const QString& qtImModule, const QString& xModifiers);
};
