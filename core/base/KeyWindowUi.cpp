#include "core/base/KeyWindowUi.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "core/base/PanelPlaceUi.h"

namespace {

const char kPanelProperty[] = "tavrixKeyWindow";  // on a dialog while it is shown as a panel
const char kShownProperty[] = "tavrixShownAt";    // on a window: the count of shows when shown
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

// Whether `widget` is `outer` or lies in it, also through a list or menu popping up from a widget
// in it.
bool LiesIn(const QWidget* outer, const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == outer) {
            return true;
        }
    }
    return false;
}

// Whether `widget` can take the keyboard now.
bool TakesKeyboard(const QWidget* widget) {
    return widget != nullptr && widget->isVisible() && widget->isEnabled() &&
           widget->focusPolicy() != Qt::NoFocus;
}

// The field `widget` types into: itself, or the line edit of a spin box or an editable list.
QLineEdit* LineOf(QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        return field;
    }
    if (qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<QComboBox*>(widget) != nullptr) {
        return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

// A panel: the dialog inside the host, with the title bar and border the program draws around it
// as the desktop frames a window, and the keys' and the pointer's ways a window has (Tab stays in
// it, no key goes on to the host, the title bar drags it within the host).
class PanelFrame final : public QWidget {
public:
    PanelFrame(QWidget* host, QDialog* dialog) : QWidget(host), dialog_(dialog) {
        setObjectName(kFrameName);
        setFocusPolicy(Qt::NoFocus);
        // A window's contents take the program's font and colours, not the host's.
        setFont(QApplication::font());
        setPalette(QApplication::palette());
        setAttribute(Qt::WA_NoMousePropagation);
    }

    // Gone with its host while still shown: the dialog goes back to the parent it had (with its
    // host when that was the host), its event loop ending as it is hidden.
    ~PanelFrame() override {
        if (dialog_ && dialog_->parentWidget() == this) {
            dialog_->hide();
            dialog_->setParent(parentBefore_, flagsBefore_);
            dialog_->setSizeGripEnabled(gripBefore_);
        }
    }

    PanelFrame(const PanelFrame&) = delete;
    PanelFrame& operator=(const PanelFrame&) = delete;

    static QMargins Margins() { return {kBorder, kBorder + TitleHeight(), kBorder, kBorder}; }

    QDialog* Dialog() const { return dialog_; }

    // The dialog taken in from the window it was; its size and place are its PanelPlace's.
    void Take(QWidget* before) {
        before_ = before;
        // What it gives the keyboard to (moving it into the host forgets that).
        inside_ = dialog_->focusWidget();
        parentBefore_ = dialog_->parentWidget();
        flagsBefore_ = dialog_->windowFlags();
        movedBefore_ = dialog_->testAttribute(Qt::WA_Moved);
        posBefore_ = dialog_->pos();
        // Its size grip would size the host: a panel is sized by its own code alone.
        gripBefore_ = dialog_->isSizeGripEnabled();
        dialog_->setSizeGripEnabled(false);
        dialog_->setParent(this, Qt::Widget);
        dialog_->setAutoFillBackground(true);
        dialog_->installEventFilter(this);
        place_ = new PanelPlace(this, dialog_, Margins());
        place_->Take(movedBefore_);
    }

    // The dialog is shown: placed again at its size then (a message box sizes itself as it is
    // shown).
    void Shown() {
        if (place_) {
            place_->Shown();
        }
    }

    // The dialog given back to the window it was, hidden; the host to its size.
    void GiveBack() {
        if (!dialog_ || dialog_->parentWidget() != this) {
            return;
        }
        dialog_->removeEventFilter(this);
        dialog_->hide();
        dialog_->setAutoFillBackground(false);
        dialog_->setParent(parentBefore_, flagsBefore_);
        dialog_->setSizeGripEnabled(gripBefore_);
        // Where it asks to be the next time.
        dialog_->move(posBefore_);
        dialog_->setAttribute(Qt::WA_Moved, movedBefore_);
    }

    // The keyboard back where it was when the panel opened, as the host had it.
    void FocusBack() {
        QWidget* focus = QApplication::focusWidget();
        QWidget* host = parentWidget();
        if (before_ && before_->isEnabled() && before_->window() == host &&
            !LiesIn(this, before_) && before_->isVisible()) {
            before_->setFocus(Qt::PopupFocusReason);
        } else if (focus != nullptr && LiesIn(this, focus)) {
            focus->clearFocus();
        }
        if (QWidget* kept = host->focusWidget(); kept != nullptr && LiesIn(this, kept)) {
            kept->clearFocus();  // the host would give the keyboard back into the hidden panel
        }
    }

    // The keyboard to the widget in the panel that last had it, else the first that takes it,
    // else the dialog itself (a window of labels alone takes its keys, Esc among them), with the
    // text it held selected as it was.
    void FocusInside() {
        if (!dialog_ || !dialog_->isVisible()) {
            return;
        }
        QWidget* inside = std::exchange(inside_, nullptr);
        if (!TakesKeyboard(inside) || !LiesIn(dialog_, inside)) {
            inside = dialog_->focusWidget();
        }
        if (!TakesKeyboard(inside) || !LiesIn(dialog_, inside)) {
            inside = NextInside(dialog_, true);
        }
        if (inside == nullptr) {
            inside = dialog_;
        }
        if (QApplication::focusWidget() != inside) {
            inside->setFocus(Qt::PopupFocusReason);
        }
        if (QLineEdit* field = LineOf(inside); field != nullptr && field == selection_.field) {
            if (selection_.length > 0) {
                field->setSelection(selection_.start, selection_.length);
            }
            field->setCursorPosition(selection_.cursor);
            if (selection_.length > 0 && selection_.cursor == selection_.start) {
                field->setSelection(selection_.start + selection_.length, -selection_.length);
            }
        }
        selection_ = {};
    }

    // The keyboard is leaving `widget` in the panel for a widget beside it (the host's code): what
    // its text has selected is kept, for the keyboard comes back at once and nothing beside the
    // panel may change it.
    void KeepSelection(QWidget* widget) {
        selection_ = {};
        if (QLineEdit* field = LineOf(widget)) {
            selection_.field = field;
            selection_.start = field->hasSelectedText() ? field->selectionStart() : 0;
            selection_.length = field->hasSelectedText() ? int(field->selectedText().size()) : 0;
            selection_.cursor = field->cursorPosition();
        }
    }

    // The host given back what was lent it for the panel.
    void Release() {
        if (place_) {
            place_->Release();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::WindowTitleChange:
                update();
                break;
            case QEvent::Hide:
                if (!event->spontaneous()) {
                    hide();
                }
                break;
            default:
                break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Active, QPalette::Window));
        const QRect title(0, 0, width(), Margins().top());
        painter.fillRect(title, colours.color(QPalette::Active, QPalette::Highlight));
        painter.setPen(colours.color(QPalette::Active, QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(colours.color(QPalette::Active, QPalette::HighlightedText));
        painter.drawText(title.adjusted(kBorder + 6, kBorder, -kBorder - 6, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         dialog_ ? dialog_->windowTitle() : QString());
    }

    // The title bar drags the panel within its host.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && event->position().y() < Margins().top()) {
            grab_ = event->position().toPoint();
        }
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (grab_ && place_) {
            move(place_->Within(mapToParent(event->position().toPoint()) - *grab_));
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        grab_.reset();
        event->accept();
    }

    // No key goes on from the panel to the host, as none goes on from a window to another.
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

    // Tab and Shift+Tab go round the panel's own widgets.  The dialog being hidden with the
    // keyboard (Qt hands it on from a hidden widget): it goes back where it was.
    bool focusNextPrevChild(bool next) override {
        if (!dialog_ || !dialog_->isVisible()) {
            FocusBack();
            return true;
        }
        QWidget* from = QApplication::focusWidget();
        if (from == nullptr || !LiesIn(dialog_, from)) {
            from = dialog_;
        }
        if (QWidget* to = NextInside(from, next)) {
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        return true;
    }

private:
    // The next widget after `from` in the panel that Tab gives the keyboard to.
    QWidget* NextInside(QWidget* from, bool next) const {
        QWidget* w = from;
        for (int steps = 0; steps < 100000; ++steps) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w == nullptr || (w == from && steps > 0)) {
                break;
            }
            if (w != dialog_ && LiesIn(dialog_, w) && (w->focusPolicy() & Qt::TabFocus) &&
                w->focusProxy() == nullptr && w->isVisible() && w->isEnabled()) {
                return w;
            }
            if (w == from) {
                break;
            }
        }
        return nullptr;
    }

    QPointer<QDialog> dialog_;
    QPointer<QWidget> parentBefore_;
    Qt::WindowFlags flagsBefore_;
    bool movedBefore_ = false;
    bool gripBefore_ = false;
    QPoint posBefore_;
    QPointer<QWidget> before_;    // the widget that had the keyboard as it opened
    QPointer<QWidget> inside_;    // the widget the dialog gives the keyboard to as it opens
    QPointer<PanelPlace> place_;  // its size and place
    std::optional<QPoint> grab_;
    struct Selection {
        QPointer<QLineEdit> field;
        int start = 0;
        int length = 0;
        int cursor = 0;
    } selection_;  // the text selected in the panel's field the keyboard left for the host
};

// The panels shown, in the order they came, and what the program keeps of each meanwhile: the rest
// of its host takes no click, key or access key, and the desktop's closing of the host is refused.
class KeyWindows final : public QObject {
public:
    explicit KeyWindows(QObject* parent) : QObject(parent) {
        setObjectName(kPieceName);
        qApp->installEventFilter(this);
    }

    static KeyWindows* Find() {
        return qApp->findChild<KeyWindows*>(kPieceName, Qt::FindDirectChildrenOnly);
    }
    static KeyWindows* Get() {
        KeyWindows* piece = Find();
        return piece != nullptr ? piece : new KeyWindows(qApp);
    }

    bool Running(const QDialog* dialog) const {
        return std::any_of(shown_.begin(), shown_.end(),
                           [dialog](const Shown& shown) { return shown.dialog == dialog; });
    }

    int Run(QWidget& host, QDialog& dialog) {
        QWidget* before = QApplication::focusWidget();
        if (before == nullptr || before->window() != &host) {
            before = host.focusWidget();
        }
        QPointer<PanelFrame> frame = new PanelFrame(&host, &dialog);
        frame->Take(before);
        dialog.setProperty(kPanelProperty, true);
        dialog.setWindowModality(Qt::NonModal);
        dialog.setResult(QDialog::Rejected);
        QEventLoop loop;
        LoopEnd end(dialog, loop);
        shown_.push_back({&dialog, frame, &host, ++shownCount_});
        frame->show();
        frame->raise();
        dialog.show();
        if (frame) {
            frame->Shown();
            frame->FocusInside();
        }
        if (dialog.isVisible()) {
            loop.exec(QEventLoop::DialogExec);
        }
        std::erase_if(shown_, [&dialog](const Shown& shown) { return shown.dialog == &dialog; });
        dialog.setProperty(kPanelProperty, QVariant());
        if (frame) {
            frame->FocusBack();
            frame->GiveBack();
            frame->Release();
            delete frame.data();
        }
        return end.Result();
    }

    // The panel in front in `host`: the last shown there and still shown.
    PanelFrame* FrontIn(const QWidget* host) const {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            if (it->host == host && it->dialog && it->frame && it->dialog->isVisible()) {
                return it->frame;
            }
        }
        return nullptr;
    }

    // The window of the desktop's own that had the keyboard last.
    QWidget* LastActive() const { return lastActive_; }

    QDialog* Last() const {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            if (it->dialog && it->dialog->isVisible()) {
                return it->dialog;
            }
        }
        return nullptr;
    }

    QList<QWidget*> Dialogs() const {
        QList<QWidget*> dialogs;
        for (const Shown& shown : shown_) {
            if (shown.dialog) {
                dialogs << shown.dialog;
            }
        }
        return dialogs;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWindowType()) {
            return WindowEvent(static_cast<QWindow*>(watched), event);
        }
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::Enter:
            case QEvent::HoverEnter:
            case QEvent::HoverMove:
            case QEvent::TabletPress:
            case QEvent::TouchBegin:
            case QEvent::ToolTip:
            case QEvent::WhatsThis:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::InputMethod:
                // Beside the panel in front, or in another window while it is shown: refused, as
                // beside a modal window.  The pointer entering or hovering there changes nothing
                // either (a window's hover would draw over the panel).  A pointer leaving is let
                // through: it only ends what was hovered before the panel came.
                return Blocking(qobject_cast<QWidget*>(watched)) != nullptr;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                return Key(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            case QEvent::FocusOut:
                // The keyboard leaves the panel for a widget beside it (the host's code): the
                // panel's widget is not told, for the keyboard comes back at once and its text and
                // selection stay as they were; nor is the widget beside, which has it for no key.
                if (watched == leaving_) {
                    return true;
                }
                if (PanelFrame* frame = BesideFocus()) {
                    return LiesIn(frame, qobject_cast<QWidget*>(watched));
                }
                return false;
            case QEvent::FocusIn:
                // The keyboard given beside the panel in front: back into the panel at once,
                // before a key can follow.
                if (PanelFrame* frame = BesideFocus()) {
                    leaving_ = qobject_cast<QWidget*>(watched);
                    frame->FocusInside();
                    leaving_ = nullptr;
                    return true;
                }
                return false;
            case QEvent::Shortcut:
                return Shortcut(watched, static_cast<QShortcutEvent*>(event));
            case QEvent::Close: {
                // A window under a panel, or shown before it, is closed by no one while the panel
                // waits for its answer, as beside a modal window: not by the desktop, not by the
                // program's own code (WindowEvent refuses the window system's close of its window).
                auto* widget = qobject_cast<QWidget*>(watched);
                if (widget != nullptr && widget->isWindow() && RefusesClose(widget)) {
                    event->ignore();
                    return true;
                }
                return false;
            }
            case QEvent::Show:
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget != nullptr && widget->isWindow() && !event->spontaneous()) {
                    widget->setProperty(kShownProperty, ++shownCount_);
                    if (widget->windowType() == Qt::Popup && Blocking(widget) != nullptr) {
                        // A list or menu popping up beside the panel (the host's code opening
                        // one): it would grab the keyboard and the pointer, and everything it took
                        // would be refused.  Closed as soon as it is up; the keys it gets
                        // meanwhile go to the panel (Key).
                        QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
                    }
                }
                return false;
            case QEvent::WindowActivate:
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget != nullptr && IsFramedWindow(widget)) {
                    lastActive_ = widget;
                }
                return false;
            case QEvent::ChildAdded:
                // A widget the host makes meanwhile goes under its panels.
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget != nullptr && FrontIn(widget) != nullptr) {
                    QTimer::singleShot(
                        0, this, [this, host = QPointer<QWidget>(widget)] { RaisePanels(host); });
                }
                return false;
            case QEvent::ZOrderChange:
                // A widget the host raises meanwhile (a hover's pictures) goes under its panels.
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget != nullptr && !widget->isWindow() &&
                    widget->objectName() != kFrameName && widget->parentWidget() != nullptr &&
                    FrontIn(widget->parentWidget()) != nullptr) {
                    RaisePanels(widget->parentWidget());
                }
                return false;
            default:
                return false;
        }
    }

private:
    struct Shown {
        QPointer<QDialog> dialog;
        QPointer<PanelFrame> frame;
        QPointer<QWidget> host;
        quint64 order = 0;  // the windows shown before it
    };

    // A close of a window under a panel, or of one shown before it, is refused however it comes:
    // the desktop's, a second while the window is closing (which Qt takes for done without asking
    // the window again), a compositor's, the program's own.
    bool WindowEvent(QWindow* window, QEvent* event) {
        if (event->type() == QEvent::Close && !shown_.empty()) {
            if (QWidget* top = WidgetOf(window); top != nullptr && RefusesClose(top)) {
                event->ignore();
                return true;
            }
        }
        return false;
    }

    // The window of the program's own that `window` shows.
    static QWidget* WidgetOf(const QWindow* window) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* top : tops) {
            if (top->windowHandle() == window) {
                return top;
            }
        }
        return nullptr;
    }

    // The panel in front of every other: the last shown and still shown, whose event loop runs
    // inside the others'.
    const Shown* InFront() const {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            if (it->dialog && it->frame && it->host && it->dialog->isVisible()) {
                return &*it;
            }
        }
        return nullptr;
    }

    // Whether `window` holds a panel shown.
    bool HoldsPanel(const QWidget* window) const {
        return std::any_of(shown_.begin(), shown_.end(), [window](const Shown& shown) {
            return shown.host == window && shown.dialog && shown.dialog->isVisible();
        });
    }

    // The panel in front, where `widget` takes no input while it is shown: beside it in its host
    // (or in a panel behind it), or in another window of the program shown before it (a window
    // opened from the panel, the chart from a picker's set-up button, takes input); nullptr
    // otherwise.
    PanelFrame* Blocking(const QWidget* widget) const {
        const Shown* front = InFront();
        if (front == nullptr || widget == nullptr || LiesIn(front->frame, widget)) {
            return nullptr;
        }
        const QWidget* window = widget->window();
        // A list or menu popping up goes with the window it pops up from.
        while (window->windowType() == Qt::Popup && window->parentWidget() != nullptr) {
            window = window->parentWidget()->window();
        }
        if (window->windowType() == Qt::ToolTip) {
            return nullptr;
        }
        if (window == front->host) {
            return front->frame;
        }
        return window->property(kShownProperty).toULongLong() > front->order ? nullptr
                                                                             : front->frame;
    }

    // Whether `window` (a top-level window) is to stay open now: it holds a panel shown, or it was
    // shown before the panel in front.  A list or menu popping up closes as ever.
    bool RefusesClose(const QWidget* window) const {
        return IsFramedWindow(window) && (HoldsPanel(window) || Blocking(window) != nullptr);
    }

    // A key that reaches `widget` while a panel is shown.  Beside the panel in the window the
    // operator types in (its host, where no widget of the panel holds the keyboard: its field was
    // deleted or hidden), or in a list or menu still up beside it (closing, the X server still
    // sending it the keys typed after the one that picked its entry): the key goes to the panel,
    // where the operator's next key goes, the keyboard given to it first.  In another window of
    // the program shown before the panel: refused, as beside a modal window.
    bool Key(QWidget* widget, QKeyEvent* key) {
        PanelFrame* frame = Blocking(widget);
        if (frame == nullptr) {
            return false;
        }
        const Shown* front = InFront();
        const bool popup = IsPopup(widget->window());
        if (front == nullptr || (widget->window() != front->host && !popup) ||
            (!popup && LiesIn(frame, QApplication::focusWidget()))) {
            // Refused as beside a modal window; or, the keyboard being in the panel, on its way
            // up from the panel, whose own handling it has had (the shortcut it asks for is left
            // to the panel's, Shortcut).
            return true;
        }
        if (key->type() == QEvent::ShortcutOverride) {
            // No shortcut beside the panel: the key itself comes, and goes to the panel below.
            key->accept();
            return true;
        }
        frame->FocusInside();
        QWidget* to = QApplication::focusWidget();
        if ((to == nullptr || !LiesIn(frame, to)) && frame->Dialog() != nullptr) {
            // The host not yet the active window again (a menu's grab just ended): the widget
            // the panel gives the keyboard to, else the panel itself.
            to = frame->Dialog()->focusWidget();
            if (to == nullptr || !LiesIn(frame, to) || !to->isVisible()) {
                to = frame->Dialog();
            }
        }
        if (to == nullptr || !to->isVisible()) {
            return true;  // nothing in the panel takes it
        }
        // Handed on as the program's own key, whose shortcut Qt tries first (the panel's access
        // keys act).
        std::unique_ptr<QKeyEvent> again(key->clone());
        QCoreApplication::sendEvent(to, again.get());
        key->setAccepted(again->isAccepted());
        return true;
    }

    static bool IsPopup(const QWidget* window) {
        return window != nullptr && window->windowType() == Qt::Popup;
    }

    // The panel in front of the window that has the keyboard, where the widget with the keyboard
    // lies beside it.
    PanelFrame* BesideFocus() const {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || shown_.empty()) {
            return nullptr;
        }
        PanelFrame* frame = FrontIn(focus->window());
        return frame != nullptr && !LiesIn(frame, focus) ? frame : nullptr;
    }

    void RaisePanels(QWidget* host) const {
        for (const Shown& shown : shown_) {
            if (shown.host == host && shown.frame) {
                shown.frame->raise();
            }
        }
    }

    // An access key while a panel is in front of its host: only the panel's own act.  A key that
    // the host shares with the panel reaches one of them as "ambiguous": it goes to the panel's,
    // as though the host had none.
    bool Shortcut(QObject* watched, QShortcutEvent* event) {
        QWidget* owner = qobject_cast<QWidget*>(watched);
        if (auto* action = qobject_cast<QAction*>(watched)) {
            for (QObject* object : action->associatedObjects()) {
                owner = owner != nullptr ? owner : qobject_cast<QWidget*>(object);
            }
        } else if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
            owner = qobject_cast<QWidget*>(shortcut->parent());
        }
        if (owner == nullptr || shown_.empty()) {
            return false;
        }
        PanelFrame* frame = FrontIn(owner->window());
        if (frame == nullptr || (LiesIn(frame, owner) && !event->isAmbiguous())) {
            return false;
        }
        ActInPanel(frame, event->key());
        return true;
    }

    // The panel's own widget for the access key `key`: its one button clicked (through the
    // program's access keys, which click at once and once while held), its label's field given
    // the keyboard; several: the keyboard goes to the next of them, as Qt does.
    static void ActInPanel(PanelFrame* frame, const QKeySequence& key) {
        std::vector<QWidget*> owners;
        for (QWidget* widget : frame->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled()) {
                continue;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                if (button->shortcut() == key) {
                    owners.push_back(button);
                }
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                if (label->buddy() != nullptr && QKeySequence::mnemonic(label->text()) == key) {
                    owners.push_back(label);
                }
            }
        }
        if (owners.empty()) {
            return;
        }
        if (owners.size() > 1) {
            const QWidget* focus = QApplication::focusWidget();
            auto at = std::find(owners.begin(), owners.end(), focus);
            QWidget* next =
                at == owners.end() || at + 1 == owners.end() ? owners.front() : *(at + 1);
            next->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(owners.front())) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        auto* button = static_cast<QAbstractButton*>(owners.front());
        QShortcutEvent clicked(key, 0, false);
        if (!QCoreApplication::sendEvent(button, &clicked)) {
            button->click();
        }
    }

    // Ends a panel's event loop when it is done, hidden (not by the host being minimised) or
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
            if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) {
                loop_.quit();
            }
            return false;
        }

    private:
        QPointer<QDialog> window_;
        QEventLoop& loop_;
        int result_ = QDialog::Rejected;
    };

    std::vector<Shown> shown_;
    quint64 shownCount_ = 0;      // the windows and panels shown so far
    QWidget* leaving_ = nullptr;  // the widget beside a panel the keyboard is taken back from
    QPointer<QWidget> lastActive_;
};

// The window that takes the panel: the one with the keyboard; while none has it (the operator is
// in another program, or the program is between two windows), the modal window in front, else the
// window that had the keyboard last, else the window shown last (the main window shown as the
// login window closed, before the desktop gives it the keyboard), where the panel waits,
// unanswered, for the operator to come back; nullptr when no window of the program is in view.
QWidget* HostFor(const QDialog& dialog, QWidget* lastActive) {
    const auto usable = [&dialog](QWidget* host) {
        return host != nullptr && host != &dialog && !dialog.isAncestorOf(host) &&
               IsFramedWindow(host) && host->isVisible();
    };
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->windowType() == Qt::Popup && active->parentWidget()) {
        active = active->parentWidget()->window();  // a menu or a list popping up over its window
    }
    for (QWidget* host : {active, QApplication::activeModalWidget(), lastActive}) {
        if (usable(host)) {
            return host;
        }
    }
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (usable(window) && !window->isMinimized() &&
            (last == nullptr || window->property(kShownProperty).toULongLong() >
                                    last->property(kShownProperty).toULongLong())) {
            last = window;
        }
    }
    return last;
}

// What pops up (a list, a menu, a field's menu) closes before a window comes in front of it, as Qt
// closes it for a window shown: left up, it would keep the keyboard and the pointer grabbed, for
// the program and for the whole desktop, and every key and click would go to it.
void ClosePopups() {
    for (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr;) {
        if (!popup->close()) {
            popup->hide();
        }
        QWidget* next = QApplication::activePopupWidget();
        if (next == popup) {
            break;  // it would not go
        }
        popup = next;
    }
}

// A window of the desktop's own where no window of the program is in view (as the program
// starts).
int RunAsWindow(QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    if (parent == nullptr || parent->window()->isVisible()) {
        return dialog.exec();
    }
    const QPointer<QWidget> owner = parent;
    const Qt::WindowFlags flags = dialog.windowFlags();
    dialog.setParent(nullptr, flags);
    const int result = dialog.exec();
    if (owner) {
        dialog.setParent(owner, flags);
    }
    return result;
}

}  // namespace

namespace KeyWindow {

int Run(QDialog& window) {
    KeyWindows* piece = KeyWindows::Get();
    if (piece->Running(&window)) {
        return QDialog::Rejected;  // in front already, its event loop running
    }
    ClosePopups();
    QWidget* host = HostFor(window, piece->LastActive());
    if (host == nullptr) {
        return RunAsWindow(window);
    }
    return piece->Run(*host, window);
}

void Install() {
    KeyWindows::Get();
}

bool Running(const QDialog* window) {
    const KeyWindows* piece = KeyWindows::Find();
    return window != nullptr && piece != nullptr && piece->Running(window);
}

bool Is(const QWidget* widget) {
    return widget != nullptr && !widget->isWindow() && widget->property(kPanelProperty).toBool() &&
           widget->parentWidget() != nullptr && widget->parentWidget()->objectName() == kFrameName;
}

QWidget* WindowOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (Is(w)) {
            return w;
        }
        if (w->isWindow()) {
            return w;
        }
    }
    return nullptr;
}

QWidget* Front() {
    const KeyWindows* piece = KeyWindows::Find();
    const auto inFront = [piece](QWidget* window) -> QWidget* {
        if (piece != nullptr) {
            if (const PanelFrame* frame = piece->FrontIn(window)) {
                return frame->Dialog();
            }
        }
        return window;
    };
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return inFront(modal);
    }
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible()) {
        return inFront(active);
    }
    return piece != nullptr ? piece->Last() : nullptr;
}

QList<QWidget*> Windows() {
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    if (const KeyWindows* piece = KeyWindows::Find()) {
        windows << piece->Dialogs();
    }
    return windows;
}

}  // namespace KeyWindow
