#include "core/platform/MyIme.h"

#include "core/platform/KeyboardLayout.h"
#include "core/text/GbkText.h"

namespace {

QStringList& Gathered() {
    static QStringList layouts;
    return layouts;
}

}  // namespace

const QStringList& ImeList() {
    return Gathered();
}

void ClearImeList() {
    Gathered().clear();
}

void FillImeList() {
    QStringList layouts = CurrentKeyboardLayout().Layouts();
    if (layouts.size() > kMaxImeLayouts) {
        layouts.resize(kMaxImeLayouts);
    }
    QStringList& gathered = Gathered();
    gathered.clear();
    for (const QString& description : layouts) {
        // Each layout is described on its own: a plain keyboard after an input method gets the
        // plain name, not what the input method before it was called.
        gathered << (description.isEmpty() ? kPlainLayoutName
                                           : Gbk::CutToBytes(description, kMaxImeDescriptionBytes));
    }
}

void ActivateChnIme(int imeIndex, QObject* field) {
    if (imeIndex < 1 || imeIndex > Gathered().size()) {
        return;
    }
    CurrentKeyboardLayout().Activate(imeIndex - 1, field);
}

void ActivateEngLayout(QObject* field) {
    if (Gathered().isEmpty()) {
        return;
    }
    CurrentKeyboardLayout().Activate(0, field);
}
