#pragma once
// What the tests of the windows over a list of sets (SetListWindow) do alike: click the test set,
// the only one the list offers, and leave a field as the keyboard does.

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTest>

#include "books/summaries/SetListWindow.h"

namespace SetListTest {

// Clicks the test set as the operator does (again when it is chosen already).
inline void ClickSet(SetListWindow& w) {
    QCOMPARE(w.lstZT->count(), 1);
    {
        const QSignalBlocker quiet(w.lstZT);
        w.lstZT->setCurrentRow(0);
    }
    w.lstZTClick();
}

// Clicks the test set with the mouse: a press and a release on the list's viewport, or, as the
// second click of a double click, a double click and a release.
inline void PressSet(SetListWindow& w, bool secondOfDouble = false) {
    const QPoint at = w.lstZT->visualItemRect(w.lstZT->item(0)).center();
    if (secondOfDouble) {
        QTest::mouseDClick(w.lstZT->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mousePress(w.lstZT->viewport(), Qt::LeftButton, {}, at);
    }
    QTest::mouseRelease(w.lstZT->viewport(), Qt::LeftButton, {}, at);
}

// The focus leaves `edit` for the next field.
inline void Leave(QWidget* edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

}  // namespace SetListTest
