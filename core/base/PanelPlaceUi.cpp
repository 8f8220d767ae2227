#include "core/base/PanelPlaceUi.h"

#include <algorithm>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "core/base/WindowRules.h"

namespace {

// Whether `size` lies within `room`.
bool FitsIn(const QSize& size, const QSize& room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// Whether the desktop, not the program, holds `window`'s size now.
bool SizedByDesktop(const QWidget* window) {
    return (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

}  // namespace

// The X server's word on the host's size: a window manager that refuses a size asked for (a tiling
// one) answers with the size the window keeps, which Qt takes for no change and tells no one of;
// the panel then fits what the host has.
class PanelPlace::ServerAnswers final : public QAbstractNativeEventFilter {
public:
    explicit ServerAnswers(PanelPlace* place) : place_(place) {
        qApp->installNativeEventFilter(this);
    }
    ~ServerAnswers() override { qApp->removeNativeEventFilter(this); }
    ServerAnswers(const ServerAnswers&) = delete;
    ServerAnswers& operator=(const ServerAnswers&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY || !place_) {
            return false;
        }
        const QWidget* host = place_->Host();
        const auto* configured = static_cast<const xcb_configure_notify_event_t*>(message);
        if (host != nullptr && host->windowHandle() != nullptr &&
            configured->window == static_cast<xcb_window_t>(host->winId())) {
            // Read once Qt has read it.
            QTimer::singleShot(0, place_, [place = place_] {
                if (place) {
                    place->Answered();
                }
            });
        }
        return false;
    }

private:
    QPointer<PanelPlace> place_;
};

PanelPlace::PanelPlace(QWidget* frame, QDialog* dialog, const QMargins& margins)
    : QObject(frame), frame_(frame), dialog_(dialog), margins_(margins) {}

PanelPlace::~PanelPlace() {
    answers_.reset();
    if (dialog_) {
        dialog_->removeEventFilter(this);
    }
    if (QWidget* host = Host()) {
        host->removeEventFilter(this);
    }
}

QWidget* PanelPlace::Host() const {
    return frame_ ? frame_->parentWidget() : nullptr;
}

void PanelPlace::Take(bool placedByItsCode) {
    if (placedByItsCode) {
        asked_ = dialog_->geometry().topLeft();
    }
    QWidget* host = Host();
    held_ = true;
    hostSize_ = host->size();
    hostPos_ = host->pos();
    hostMin_ = host->minimumSize();
    hostMax_ = host->maximumSize();
    hostState_ = host->windowState();
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        answers_ = std::make_unique<ServerAnswers>(this);
    }
    dialog_->move(margins_.left(), margins_.top());
    Watch();
    host->installEventFilter(this);
    // Its size until it is shown is no size of its own yet (a message box's is Qt's default until
    // it sizes itself as it is shown): the host is asked for nothing before then.
    Fit();
    Place();
}

// Told of the dialog's events before the dialog's other watchers, which may keep a resize from
// the dialog's own code (FitWindowToArea's).
void PanelPlace::Watch() {
    dialog_->removeEventFilter(this);
    dialog_->installEventFilter(this);
}

void PanelPlace::Shown() {
    if (!dialog_ || !frame_) {
        return;
    }
    shown_ = true;
    wanted_ = dialog_->size();
    FollowLayout();
    Fit();
    Arrange();
    Place();
}

// Where it asked to be on the screen, else over the middle of the host.
void PanelPlace::Place() {
    const QWidget* host = Host();
    const QPoint middle((host->width() - frame_->width()) / 2,
                        (host->height() - frame_->height()) / 2);
    frame_->move(Within(asked_ ? host->mapFromGlobal(*asked_) - dialog_->pos() : middle));
}

void PanelPlace::Fit() {
    if (dialog_) {
        frame_->resize(dialog_->size().grownBy(margins_));
    }
}

// The room the host has for the panel: the size it was asked to take until the window system
// answers, then the size the window system gave it (Qt's window holds both in turn), within the
// screen.
QSize PanelPlace::Room() const {
    const QWidget* host = Host();
    const QWindow* window = host->windowHandle();
    return (window != nullptr ? window->geometry().size() : host->size()).boundedTo(ScreenRoom());
}

// The window system told the host's size, maybe refusing a size asked for: Qt's widget, which took
// the size asked for as given, takes the size the window system has (its resize, the panel fitted
// to it).
void PanelPlace::Answered() {
    QWidget* host = Host();
    const QWindow* window = host != nullptr ? host->windowHandle() : nullptr;
    if (window == nullptr || !dialog_ || !frame_ || dialog_->parentWidget() != frame_) {
        return;
    }
    const QSize given = window->geometry().size();
    if (host->size() != given) {
        host->setMinimumSize(host->minimumSize().boundedTo(given));
        host->setMaximumSize(host->maximumSize().expandedTo(given));
        host->resize(given);
    }
}

// The room the screen has for the host's client area.
QSize PanelPlace::ScreenRoom() const {
    const QWidget* host = Host();
    const QScreen* screen = host->screen();
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    const QSize frameRoom = host->frameGeometry().size() - host->size();
    return screen->availableGeometry().size() - frameRoom.expandedTo(QSize(0, 0));
}

// Whether the dialog's contents lie in a scroll area (FitWindowToArea).
bool PanelPlace::Wrapped() const {
    return dialog_->findChild<QScrollArea*>(QStringLiteral("screenFitArea"),
                                            Qt::FindDirectChildrenOnly) != nullptr;
}

// The least size the dialog takes as a window: its layout's least size (which Qt's layout sets
// as the least size of a window only), or the smallest its code set; one laid out by its code
// alone is no smaller than its own size where its code set no least size.
QSize PanelPlace::Least() const {
    QSize least = dialog_->minimumSize();
    if (QLayout* layout = dialog_->layout()) {
        return least.expandedTo(layout->totalMinimumSize());
    }
    return {least.width() > 0 ? least.width() : wanted_.width(),
            least.height() > 0 ? least.height() : wanted_.height()};
}

// A layout asked to be laid out again (a section shown or hidden): the dialog grows to its least
// size as a window does.  Qt's layout gives a child widget no least size of its own, so that the
// dialog would stay as it was, its contents squeezed.
void PanelPlace::FollowLayout() {
    QLayout* layout = dialog_->layout();
    if (layout == nullptr || Wrapped() ||
        layout->sizeConstraint() != QLayout::SetDefaultConstraint) {
        return;
    }
    layout->activate();
    const QSize grown = wanted_.expandedTo(Least());
    if (grown != wanted_) {
        dialog_->resize(grown);  // as its own: the panel follows
    }
}

void PanelPlace::Arrange() {
    Lend();
    FitInto(Room());
    frame_->move(Within(frame_->pos()));
}

// Asks the host for the room the panel lacks (up to the screen's area), keeps the desktop from
// making it smaller than the panel meanwhile, and moves it to lie whole on the screen.  A host
// whose size the desktop holds is asked for nothing.  What the window system gives comes later
// (Answered).
void PanelPlace::Lend() {
    QWidget* host = Host();
    if (!host->isWindow() || SizedByDesktop(host)) {
        return;
    }
    const QSize least = wanted_.grownBy(margins_).boundedTo(ScreenRoom());
    const QSize before = host->size();  // a least size set below resizes it at once
    const QSize most = hostMax_.expandedTo(least);
    if (host->maximumSize() != most) {
        host->setMaximumSize(most);
    }
    if (const QSize min = hostMin_.expandedTo(least).boundedTo(most); host->minimumSize() != min) {
        host->setMinimumSize(min);
    }
    const QSize needed = before.expandedTo(least);
    if (needed == before) {
        return;
    }
    if (host->size() != needed) {
        host->resize(needed);
    }
    lent_ = host->size();
    if (const QScreen* screen = host->screen()) {
        const QRect room = screen->availableGeometry();
        const QRect outer(host->frameGeometry().topLeft(),
                          needed + (host->frameGeometry().size() - host->geometry().size()));
        const QPoint to(
            std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width())),
            std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height())));
        if (to != outer.topLeft()) {
            host->move(to);
            movedTo_ = host->pos();
        }
    }
}

// The dialog sized to lie whole in `room` (the host's client area as the window system has it):
// its own size where that fits, else as small as it goes, else its contents in a scroll area of
// the room's size.
void PanelPlace::FitInto(const QSize& room) {
    if (!dialog_) {
        return;
    }
    const QSize inside = room.shrunkBy(margins_);
    QSize target = wanted_;
    if (!FitsIn(target, inside) && !Wrapped()) {
        target = wanted_.boundedTo(inside).expandedTo(Least());
    }
    if (FitsIn(target, inside)) {
        ResizeDialog(target);
        fitted_ = target != wanted_;
        Fit();
        return;
    }
    // FitWindowToArea takes the dialog's size as the size of its contents.  Its contents moved
    // into the scroll area lose the keyboard, which goes back where it was; the scroll area is
    // shown at once (a layout would show it only once the event loop runs), so that the keyboard
    // can go into it now.
    ResizeDialog(wanted_);
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (focus && !dialog_->isAncestorOf(focus)) {
        focus = nullptr;
    }
    fitting_ = true;
    FitWindowToArea(dialog_, QRect(QPoint(), room), margins_);
    dialog_->move(margins_.left(), margins_.top());
    fitting_ = false;
    Watch();
    if (auto* area = dialog_->findChild<QScrollArea*>(QStringLiteral("screenFitArea"),
                                                      Qt::FindDirectChildrenOnly);
        area != nullptr && area->isHidden()) {
        area->show();
    }
    if (focus && QApplication::focusWidget() != focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    fitted_ = true;
    Fit();
}

void PanelPlace::ResizeDialog(const QSize& size) {
    if (dialog_->size() == size) {
        return;
    }
    fitting_ = true;
    dialog_->resize(size);
    fitting_ = false;
}

// `place` kept inside the host as far as the panel fits.
QPoint PanelPlace::Within(QPoint place) const {
    const QWidget* host = Host();
    return {std::max(0, std::min(place.x(), host->width() - frame_->width())),
            std::max(0, std::min(place.y(), host->height() - frame_->height()))};
}

void PanelPlace::Release() {
    if (!held_) {
        return;
    }
    held_ = false;
    answers_.reset();
    if (dialog_ && fitted_) {
        ResizeDialog(wanted_);  // its own size, the next time it is shown
    }
    QWidget* host = Host();
    if (host == nullptr) {
        return;
    }
    // What the operator or the desktop made of the host meanwhile stays.
    const bool asLeft = host->windowState() == hostState_ && !SizedByDesktop(host);
    const bool sizeLent = asLeft && lent_ && host->size() == *lent_;
    const bool placeLent = asLeft && movedTo_ && host->pos() == *movedTo_;
    host->setMinimumSize(hostMin_);
    host->setMaximumSize(hostMax_);
    if (sizeLent && host->size() != hostSize_) {
        host->resize(hostSize_);
    }
    if (placeLent) {
        host->move(hostPos_);
    }
}

bool PanelPlace::eventFilter(QObject* watched, QEvent* event) {
    // Nothing of the dialog once it has been given back.
    if (!frame_ || !dialog_ || dialog_->parentWidget() != frame_) {
        return false;
    }
    if (watched == Host()) {
        // What the window system gave the host (it may refuse what was asked, or take it later),
        // or what the desktop made of it: the panel fits that.
        if (event->type() == QEvent::Resize) {
            if (shown_) {
                FitInto(Room());
            }
            frame_->move(Within(frame_->pos()));
        }
        return false;
    }
    if (watched != dialog_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::Resize:
            if (fitting_) {
                break;
            }
            // Sized by its own code (or its layout): its own size from now on.
            wanted_ = dialog_->size();
            fitted_ = false;
            Fit();
            if (shown_) {
                Arrange();
            }
            break;
        case QEvent::LayoutRequest:
            if (shown_ && dialog_->isVisible()) {
                FollowLayout();
            }
            break;
        case QEvent::Move:
            // Placed by its own code, as a window is placed on the screen.
            if (!fitting_ && dialog_->pos() != QPoint(margins_.left(), margins_.top())) {
                asked_ = dialog_->pos();
                dialog_->move(margins_.left(), margins_.top());
                Place();
            }
            break;
        default:
            break;
    }
    return false;
}
