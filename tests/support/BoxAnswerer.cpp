#include "tests/support/BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimerEvent>

#include "core/base/KeyWindowUi.h"

namespace TestSupport {

BoxAnswerer::BoxAnswerer(QStringList buttons) : buttons_(std::move(buttons)) {
    timer_ = startTimer(10);
}

BoxAnswerer::~BoxAnswerer() {
    killTimer(timer_);
}

void BoxAnswerer::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) {
        Poll();
    }
}

void BoxAnswerer::Poll() {
    for (QWidget* w : KeyWindow::Windows()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || box->property("tavrixAnswered").toBool()) {
            continue;
        }
        box->setProperty("tavrixAnswered", true);
        texts_ << box->text();
        captions_ << box->windowTitle();
        const QString wanted = buttons_.isEmpty() ? QString() : buttons_.first();
        if (buttons_.size() > 1) {
            buttons_.removeFirst();
        }
        if (wanted.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == wanted) {
                button->click();
                return;
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
}

}  // namespace TestSupport
