#pragma once
// The actions the lessons' step functions hand to the engine, built by kind (DemoLessons.h).

#include <QString>

#include "demo/DemoLessons.h"

namespace DemoActionBuilders {

inline DemoAction Act(DemoActionKind kind, const QString& window,
                      const QString& control = QString(), const QString& text = QString(),
                      int value = 0, int col = 0) {
    return DemoAction{kind, window, control, text, value, col};
}
inline DemoAction PointerTo(const QString& window, const QString& control) {
    return Act(DemoActionKind::PointerTo, window, control);
}
inline DemoAction Click(const QString& window, const QString& control) {
    return Act(DemoActionKind::Click, window, control);
}
inline DemoAction SetText(const QString& window, const QString& control, const QString& text) {
    return Act(DemoActionKind::SetText, window, control, text);
}
inline DemoAction SetItemIndex(const QString& window, const QString& control, int index) {
    return Act(DemoActionKind::SetItemIndex, window, control, QString(), index);
}
inline DemoAction Focus(const QString& window, const QString& control) {
    return Act(DemoActionKind::Focus, window, control);
}
inline DemoAction SelectRow(const QString& window, const QString& control, int row) {
    return Act(DemoActionKind::SelectRow, window, control, QString(), row);
}
inline DemoAction CheckRow(const QString& window, const QString& control, int row) {
    return Act(DemoActionKind::CheckRow, window, control, QString(), row);
}
inline DemoAction Confirm() {
    return Act(DemoActionKind::Confirm, QString());
}

}  // namespace DemoActionBuilders
