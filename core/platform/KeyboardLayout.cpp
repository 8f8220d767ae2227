#include "core/platform/KeyboardLayout.h"

namespace {

class PlainKeyboard final : public KeyboardLayout {
public:
    QStringList Layouts() override { return {QString()}; }
    void Activate(int, QObject*) override {}
};

KeyboardLayout*& Installed() {
    static KeyboardLayout* layout = nullptr;
    return layout;
}

}  // namespace

KeyboardLayout* SetKeyboardLayout(KeyboardLayout* layout) {
    KeyboardLayout* previous = Installed();
    Installed() = layout;
    return previous;
}

KeyboardLayout& CurrentKeyboardLayout() {
    static PlainKeyboard plain;
    return Installed() ? *Installed() : plain;
}
