#include "core/platform/MyIme.h"

#include "core/text/GbkText.h"
#include "core/platform/KeyboardLayout.h"

QStringList ImeList;
int ImeIndex = 1;

void FillImeList() {
    QStringList layouts = CurrentKeyboardLayout().Layouts();
    if (layouts.size() > kMaxImeLayouts) {
        layouts.resize(kMaxImeLayouts);
    }
    ImeList.clear();
    for (const QString& description : layouts) {
        // Each layout is described on its own: a plain keyboard after an input method gets the
        // plain name, not what the input method before it was called.
        ImeList << (description.isEmpty() ? kPlainLayoutName
                                          : Gbk::CutToBytes(description, kMaxImeDescriptionBytes));
    }
}

void ActivateChnIme(QObject* field) {
    if (ImeIndex < 1 || ImeIndex > ImeList.size()) {
        return;
    }
    CurrentKeyboardLayout().Activate(ImeIndex - 1, field);
}

void ActivateEngLayout(QObject* field) {
    if (ImeList.isEmpty()) {
        return;
    }
    CurrentKeyboardLayout().Activate(0, field);
}
