#include "core/base/KeyWindowUi.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

const char kKeyWindowProperty[] = "tavrixKeyWindow";
const char kSteppedAsideProperty[] = "tavrixSteppedAside";
const char kDesktopFlagsProperty[] = "tavrixDesktopFlags";  // its flags as a window of its own
const QString kPieceName = QStringLiteral("KeyWindows");
const QString kFrameName = QStringLiteral("KeyWindowFrame");

constexpr int kBorder = 2;

int TitleHeight() {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).height() + 8;
}

bool IsFramedWindow(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The title bar and border the program draws around a key window, as the desktop frames its own
// windows: a window of its own behind the key window, which the desktop neither manages nor gives
// the keyboard, and which takes no input.
class TitleFrame final : public QWidget {
public:
    // A window of its own beside `window`, not its child (Qt would leave a window whose child
    // window is shown first unpainted), gone with it.
    explicit TitleFrame(QWidget* window)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput),
          window_(window) {
        setObjectName(kFrameName);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::Show:
                // Shown first, so that the window comes on top of it.
                if (KeyWindow::Is(window_)) {
                    Follow();
                    show();
                }
                break;
            case QEvent::Hide:
                hide();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                Follow();
                break;
            case QEvent::WindowTitleChange:
                setWindowTitle(window_->windowTitle());
                update();
                break;
            default:
                break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Active, QPalette::Highlight));
        painter.setPen(colours.color(QPalette::Active, QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont bold = QApplication::font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(colours.color(QPalette::Active, QPalette::HighlightedText));
        const QRect title(kBorder + 6, kBorder, width() - 2 * kBorder - 12, TitleHeight());
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         window_->windowTitle());
    }

private:
    // Around the window.
    void Follow() {
        setWindowTitle(window_->windowTitle());
        setGeometry(window_->geometry().marginsAdded(KeyWindow::FrameMargins()));
    }

    QPointer<QWidget> window_;
};

// The key windows shown, in the order they came, and what the program keeps of them meanwhile:
// clicks beside the one in front and the closing of other windows refused; the windows stepping
// aside for a modal window of the desktop's own.
class KeyWindows final : public QObject {
public:
    explicit KeyWindows(QObject* parent) : QObject(parent) {
        setObjectName(kPieceName);
        qApp->installEventFilter(this);
    }

    static KeyWindows* Get() {
        auto* piece = qApp->findChild<KeyWindows*>(kPieceName, Qt::FindDirectChildrenOnly);
        return piece != nullptr ? piece : new KeyWindows(qApp);
    }

    void Opened(QDialog* window) { shown_.push_back(window); }
    bool Running(const QDialog* window) const {
        return std::find(shown_.begin(), shown_.end(), window) != shown_.end();
    }
    void Closed(QDialog* window) { std::erase(shown_, window); }

    QWidget* Front() const {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            if (*it && (*it)->isVisible()) {
                return *it;
            }
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::Close && type != QEvent::Show && type != QEvent::Hide) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isWindow()) {
            return false;
        }
        QWidget* front = Front();
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // Qt hands a press beside the pop-up in front to it, which would close it: a
                // modal window refuses it.
                if (widget == front &&
                    !widget->rect().contains(
                        static_cast<QMouseEvent*>(event)->position().toPoint())) {
                    return true;
                }
                return false;
            case QEvent::Close:
                // The desktop's close button of a window behind it.
                if (front != nullptr && IsFramedWindow(widget) && event->spontaneous()) {
                    event->ignore();
                    return true;
                }
                return false;
            case QEvent::Show:
                if (front != nullptr && IsFramedWindow(widget) && widget->isModal() &&
                    !event->spontaneous()) {
                    StepAside(widget);
                }
                return false;
            case QEvent::Hide:
                if (!event->spontaneous()) {
                    ComeBack(widget);
                }
                return false;
            default:
                return false;
        }
    }

private:
    // A modal window of the desktop's own is shown while key windows are: they step aside (Qt
    // would hand it none of the keys while a pop-up is shown) until it closes.
    void StepAside(QWidget* window) {
        Aside aside{window, {}};
        for (const QPointer<QDialog>& shown : shown_) {
            if (shown && shown->isVisible()) {
                shown->setProperty(kSteppedAsideProperty, true);
                aside.windows.push_back(shown);
            }
        }
        for (auto it = aside.windows.rbegin(); it != aside.windows.rend(); ++it) {
            (*it)->hide();
        }
        asides_.push_back(aside);
    }

    // The window they stepped aside for is hidden: they come back in their order, the last in
    // front, taking the keys again.
    void ComeBack(QWidget* window) {
        for (auto it = asides_.begin(); it != asides_.end(); ++it) {
            if (it->window != window) {
                continue;
            }
            const std::vector<QPointer<QDialog>> windows = it->windows;
            asides_.erase(it);
            for (const QPointer<QDialog>& shown : windows) {
                if (shown) {
                    shown->setProperty(kSteppedAsideProperty, QVariant());
                    shown->show();
                    shown->raise();
                }
            }
            return;
        }
    }

    struct Aside {
        QPointer<QWidget> window;
        std::vector<QPointer<QDialog>> windows;
    };

    std::vector<QPointer<QDialog>> shown_;
    std::vector<Aside> asides_;
};

// Ends a key window's event loop when the window is done, hidden (not stepping aside) or
// destroyed.
class LoopEnd final : public QObject {
public:
    LoopEnd(QDialog& window, QEventLoop& loop) : window_(&window), loop_(loop) {
        window.installEventFilter(this);
        connect(&window, &QDialog::finished, this, [this](int result) {
            result_ = result;
            loop_.quit();
        });
        connect(&window, &QObject::destroyed, this, [this] { loop_.quit(); });
    }
    ~LoopEnd() override {
        if (window_) {
            window_->removeEventFilter(this);
        }
    }
    int Result() const { return window_ ? window_->result() : result_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous() &&
            !window_->property(kSteppedAsideProperty).toBool()) {
            loop_.quit();
        }
        return false;
    }

private:
    QPointer<QDialog> window_;
    QEventLoop& loop_;
    int result_ = QDialog::Rejected;
};

// A key window placed by Qt over its opener, whose title bar would leave the screen's available
// area, moves down into it.
void KeepTitleOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect around = window.geometry().marginsAdded(KeyWindow::FrameMargins());
    if (around.top() < area.top()) {
        window.move(window.x(), area.top() + KeyWindow::FrameMargins().top());
    }
    if (around.left() < area.left()) {
        window.move(area.left() + KeyWindow::FrameMargins().left(), window.y());
    }
}

// Gives the key window the keyboard within it: the widget that last had it there, else the first
// that takes it from the keyboard.
void FocusWithin(QDialog& window) {
    if (window.focusWidget() != nullptr) {
        return;
    }
    for (QWidget* next = window.nextInFocusChain(); next != nullptr && next != &window;
         next = next->nextInFocusChain()) {
        if (next->window() == &window && (next->focusPolicy() & Qt::TabFocus) &&
            next->isEnabledTo(&window) && !next->isHidden()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace

namespace KeyWindow {

int Run(QDialog& window) {
    QWidget* opener = Front();
    if (QGuiApplication::focusWindow() == nullptr && QApplication::activePopupWidget() == nullptr) {
        // The operator is in another program: a window of the desktop's own.
        if (Is(&window)) {
            window.setParent(window.parentWidget(),
                             Qt::WindowFlags(window.property(kDesktopFlagsProperty).toInt()));
        }
        return window.exec();
    }
    KeyWindows* piece = KeyWindows::Get();
    if (piece->Running(&window)) {
        return QDialog::Rejected;  // already in front, its event loop running
    }
    QWidget* parent = window.parentWidget();
    if (parent == nullptr || !parent->isVisible() || parent == &window ||
        window.isAncestorOf(parent)) {
        parent = opener != &window ? opener : nullptr;  // a kept window: over its new opener
    }
    if (!window.property(kKeyWindowProperty).toBool()) {
        window.setProperty(kKeyWindowProperty, true);
        window.setProperty(kDesktopFlagsProperty, static_cast<int>(window.windowFlags()));
        new TitleFrame(&window);
    }
    if (window.windowType() != Qt::Popup || parent != window.parentWidget()) {
        window.setParent(parent, Qt::Popup);
    }
    // Modal to the program through the pop-up's ways, never Qt's modality: Qt drops every key the
    // window system gives a window that a modal window blocks, and the window under it has the
    // keyboard (a message box is made modal).
    window.setWindowModality(Qt::NonModal);
    FocusWithin(window);
    window.setResult(QDialog::Rejected);
    QEventLoop loop;
    LoopEnd end(window, loop);
    piece->Opened(&window);
    window.show();
    window.raise();  // above its frame, which the X server may stack above it
    KeepTitleOnScreen(window);
    if (window.isVisible()) {
        loop.exec(QEventLoop::DialogExec);
    }
    piece->Closed(&window);
    return end.Result();
}

bool Is(const QWidget* widget) {
    return widget != nullptr && widget->isWindow() && widget->windowType() == Qt::Popup &&
           widget->property(kKeyWindowProperty).toBool();
}

QWidget* Front() {
    if (auto* piece = qApp->findChild<KeyWindows*>(kPieceName, Qt::FindDirectChildrenOnly)) {
        if (QWidget* front = piece->Front()) {
            return front;
        }
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    QWidget* active = QApplication::activeWindow();
    return active != nullptr && active->isVisible() ? active : nullptr;
}

QMargins FrameMargins() {
    return {kBorder, kBorder + TitleHeight(), kBorder, kBorder};
}

}  // namespace KeyWindow
