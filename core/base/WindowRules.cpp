#include "core/base/WindowRules.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include "core/base/KeyWindowUi.h"

namespace {

const char* const kFittedProperty = "screenFitted";
// On a dialog: its default buttons were noted at its first showing.  On a button: it was the
// dialog's default then, as the window (or Qt's dialog) made it.
const char* const kDefaultsNotedProperty = "defaultsNoted";
const char* const kDesignedDefaultProperty = "designedDefault";
constexpr int kBorderGuess = 2;
const QString kRulesName = QStringLiteral("WindowRules");

// Keeps a window whose contents went into a scroll area from laying them out again by its own
// size: its handlers place the contents by the window's width and height, which now belong to
// the frame around the scroll area.  The window's own layout (holding the scroll area) still
// sees the resize: layouts are told before the window's event filters.
class KeepDesignedLayout final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Resize; }
};

// Scrolls a part of the window's contents that takes the focus into view, unless a click gave
// it the focus: what the pointer is pressed on is in view already, and scrolling then would move
// the contents between the press and the release, which would fall on something else (a click
// on a list's entry, taking the focus from a field, would choose nothing).
class FocusIntoView final : public QObject {
public:
    explicit FocusIntoView(QScrollArea* area) : QObject(area), area_(area) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn ||
            static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && area_->widget() != nullptr &&
            area_->widget()->isAncestorOf(widget)) {
            area_->ensureWidgetVisible(widget);
        }
        return false;
    }

private:
    QScrollArea* area_;
};

// Moves the items of the window's box layout into the same kind of layout on `content`.
void MoveBoxLayout(QBoxLayout* from, QWidget* content) {
    auto* to = new QBoxLayout(from->direction(), content);
    to->setContentsMargins(from->contentsMargins());
    to->setSpacing(from->spacing());
    while (from->count() > 0) {
        const int stretch = from->stretch(0);
        QLayoutItem* item = from->takeAt(0);
        if (QWidget* widget = item->widget()) {
            to->addWidget(widget, stretch, item->alignment());
            delete item;
        } else if (QLayout* layout = item->layout()) {
            to->addLayout(layout, stretch);
        } else {
            to->addItem(item);
            to->setStretch(to->count() - 1, stretch);
        }
    }
    delete from;
}

// Moves the items of the window's grid layout (Qt's file dialog's) into a grid on `content`, each
// in its cells.
void MoveGridLayout(QGridLayout* from, QWidget* content) {
    auto* to = new QGridLayout(content);
    to->setContentsMargins(from->contentsMargins());
    to->setHorizontalSpacing(from->horizontalSpacing());
    to->setVerticalSpacing(from->verticalSpacing());
    for (int row = 0; row < from->rowCount(); ++row) {
        to->setRowStretch(row, from->rowStretch(row));
        to->setRowMinimumHeight(row, from->rowMinimumHeight(row));
    }
    for (int column = 0; column < from->columnCount(); ++column) {
        to->setColumnStretch(column, from->columnStretch(column));
        to->setColumnMinimumWidth(column, from->columnMinimumWidth(column));
    }
    while (from->count() > 0) {
        int row = 0;
        int column = 0;
        int rows = 1;
        int columns = 1;
        from->getItemPosition(0, &row, &column, &rows, &columns);
        QLayoutItem* item = from->takeAt(0);
        if (QWidget* widget = item->widget()) {
            to->addWidget(widget, row, column, rows, columns, item->alignment());
            delete item;
        } else if (QLayout* layout = item->layout()) {
            to->addLayout(layout, row, column, rows, columns, item->alignment());
        } else {
            to->addItem(item, row, column, rows, columns, item->alignment());
        }
    }
    delete from;
}

// Puts the contents of `window` into a scroll area filling it; false (nothing changed) for a
// window laid out by a layout other than a box or a grid layout.
bool WrapContents(QWidget* window) {
    QLayout* layout = window->layout();
    auto* box = qobject_cast<QBoxLayout*>(layout);
    auto* grid = qobject_cast<QGridLayout*>(layout);
    if (layout != nullptr && box == nullptr && grid == nullptr) {
        return false;
    }
    const QSize designed = window->size();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("screenFitContent"));
    QList<QWidget*> children;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow()) {
            children << widget;
        }
    }
    if (box != nullptr || grid != nullptr) {
        if (box != nullptr) {
            MoveBoxLayout(box, content);
        } else {
            MoveGridLayout(grid, content);
        }
        content->setMinimumSize(window->minimumSize());
    } else {
        content->setMinimumSize(designed);  // the contents keep their designed places
    }
    for (QWidget* child : children) {  // in their stacking order, which stays
        if (child->parentWidget() == window) {
            const bool hidden = child->isHidden();
            child->setParent(content);
            child->setHidden(hidden);
        }
    }
    auto* area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("screenFitArea"));
    area->setFrameShape(QFrame::NoFrame);
    // The keyboard goes to the fields it holds, never to the area itself (which comes first in the
    // focus chain, its contents moved in after it): it scrolls to the field with the keyboard.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    window->setMinimumSize(0, 0);
    window->installEventFilter(new KeepDesignedLayout(window));
    new FocusIntoView(area);
    window->setProperty(kFittedProperty, true);
    return true;
}

// A window of its own, which the desktop frames.
bool IsFramedWindow(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The push buttons of `dialog` itself (not of a window inside it).
QList<QPushButton*> ButtonsOf(QDialog* dialog) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (KeyWindow::WindowOf(button) == dialog) {
            buttons << button;
        }
    }
    return buttons;
}

// Notes the buttons `dialog` shows as its default before Qt names one of its own: the dialog
// makes the first auto-default button after the focus its default once it is shown, and the
// first such button to take the focus stays the default from then on.
void NoteDesignedDefaults(QDialog* dialog) {
    if (dialog->property(kDefaultsNotedProperty).toBool()) {
        return;
    }
    dialog->setProperty(kDefaultsNotedProperty, true);
    for (QPushButton* button : ButtonsOf(dialog)) {
        if (button->isDefault()) {
            button->setProperty(kDesignedDefaultProperty, true);
        }
    }
}

bool IsEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// An Enter that reaches the dialog (the field with the focus left it alone) presses no button
// that is the default only because Qt made it so: such a button stops being the default, the
// dialog's own handling of the key still runs.
void KeepEnterFromQtDefaults(QDialog* dialog) {
    const QWidget* focus = QApplication::focusWidget();
    for (QPushButton* button : ButtonsOf(dialog)) {
        if (button->isDefault() && button != focus &&
            !button->property(kDesignedDefaultProperty).toBool()) {
            button->setDefault(false);
        }
    }
}

// A window's property telling that it has had the keyboard since it was last shown.
constexpr char kActivatedSinceShown[] = "tavrixActivatedSinceShown";

// A text field entered from the keyboard or by the program holds its whole text selected, so that
// what is typed replaces it (a click then places the caret where it falls, as the field's own
// handling of the press does after the focus came).  A window just shown enters its field by the
// program; a field that gets the keyboard back with its window activated again, or from a closed
// menu, keeps its caret and selection.
void SelectEnteredText(QWidget* widget, Qt::FocusReason reason) {
    // A panel gets the keyboard as a pop-up does, and back from a window opened over it.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QWidget* window = KeyWindow::WindowOf(widget);
        if (window->property(kActivatedSinceShown).toBool()) {
            return;
        }
        window->setProperty(kActivatedSinceShown, true);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
    }
}

// The program's window rules (see the header).
class WindowRules final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                SelectEnteredText(widget, static_cast<QFocusEvent*>(event)->reason());
            }
            return false;
        }
        if (type == QEvent::Hide) {
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && (widget->isWindow() || KeyWindow::Is(widget))) {
                widget->setProperty(kActivatedSinceShown, QVariant());
            }
            return false;
        }
        if (IsEnterPress(event)) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                KeepEnterFromQtDefaults(dialog);
            }
            return false;
        }
        if (type != QEvent::Show && type != QEvent::WindowTitleChange) {
            return false;
        }
        auto* window = qobject_cast<QWidget*>(watched);
        // A panel (core/base/KeyWindowUi.h) keeps a window's title and buttons; its host is the
        // window fitted to the screen.
        const bool panel = KeyWindow::Is(window);
        if (window == nullptr || (!panel && !IsFramedWindow(window))) {
            return false;
        }
        if (window->windowTitle().isEmpty()) {
            window->setWindowTitle(QStringLiteral(" "));
        }
        if (type == QEvent::Show && !event->spontaneous()) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                NoteDesignedDefaults(dialog);
            }
            if (const QScreen* screen = window->screen(); screen != nullptr && !panel) {
                FitWindowToArea(window, screen->availableGeometry(), WindowFrameOf(window));
            }
        }
        return false;
    }
};

}  // namespace

QMargins WindowFrameOf(const QWidget* window) {
    if (window->windowFlags() & Qt::FramelessWindowHint) {
        return {};
    }
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins real = handle->frameMargins();
        if (!real.isNull()) {
            return real;
        }
    }
    // Before the desktop has framed it: a title bar and thin borders (a wider guess would give a
    // window of nearly the screen's width, such as the chart window's 1360, scroll bars).
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(kBorderGuess, title + kBorderGuess, kBorderGuess, kBorderGuess);
}

bool FitWindowToArea(QWidget* window, const QRect& area, const QMargins& frame) {
    const QRect room = area.marginsRemoved(frame);  // where the client area may lie
    if (room.width() <= 0 || room.height() <= 0) {
        return false;
    }
    bool wrapped = false;
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const bool fixed = window->minimumSize() == window->maximumSize();
        if (!window->property(kFittedProperty).toBool()) {
            wrapped = WrapContents(window);
        }
        window->setMinimumSize(0, 0);
        // A scroll bar for one direction takes room from the other: the window grows by it
        // where the area allows, so that the designed contents need no second scroll bar, and
        // a direction that needs none shows none.
        const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        bool needV = size.height() > room.height();
        const bool needH = size.width() + (needV ? bar : 0) > room.width();
        needV = needV || size.height() + bar > room.height();
        const QSize target(needH ? room.width() : size.width() + (needV ? bar : 0),
                           needV ? room.height() : size.height() + (needH ? bar : 0));
        if (auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("screenFitArea"))) {
            scroll->setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAsNeeded
                                                       : Qt::ScrollBarAlwaysOff);
            scroll->setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
        }
        if (fixed) {
            window->setMaximumSize(size + QSize(bar, bar));
        }
        window->resize(target);
        const QSize framed = target.grownBy(frame);
        window->move(area.left() + (area.width() - framed.width()) / 2,
                     area.top() + (area.height() - framed.height()) / 2);
        return wrapped;
    }
    // It fits: only keep it inside the area (a window's position is that of its frame).
    const QSize framed = size.grownBy(frame);
    const int x = std::clamp(window->x(), area.left(), area.right() + 1 - framed.width());
    const int y = std::clamp(window->y(), area.top(), area.bottom() + 1 - framed.height());
    if (x != window->x() || y != window->y()) {
        window->move(x, y);
    }
    return false;
}

void InstallWindowRules(QApplication& app) {
    if (app.findChild<QObject*>(kRulesName, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* rules = new WindowRules(&app);
    rules->setObjectName(kRulesName);
    app.installEventFilter(rules);
}
