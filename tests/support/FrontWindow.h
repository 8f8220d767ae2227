#pragma once
// The window in front that answers for the program now: the key window in front (a picker, the
// line dialog, the calculator, a message box; core/base/KeyWindowUi.h), else the modal window in
// front; nullptr when neither is shown.

#include <QApplication>
#include <QWidget>

#include "core/base/KeyWindowUi.h"

namespace TestSupport {

inline QWidget* ModalInFront() {
    QWidget* front = KeyWindow::Front();
    if (front != nullptr && (KeyWindow::Is(front) || front == QApplication::activeModalWidget())) {
        return front;
    }
    return nullptr;
}

}  // namespace TestSupport
