/*
 * Carries out a lesson's actions on the live Qt windows and answers the questions its steps ask
 * about rows, cells and states. An action enters at Perform, which passes it by kind to the click,
 * list, grid or session group or handles it itself. Windows and controls are looked up afresh by
 * object name, and a missing one raises DemoStepError through Fail. Choosing a text or row is
 * silent; a following click or select-handler action makes the window react. Message boxes are
 * tracked by the answerer: it records the texts in texts_, and consumed_ counts those already
 * confirmed, so it has to be installed before the messages a step wants to confirm.
 */
#include "demo/DemoPrimitivesUi.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/base/KeyWindowUi.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/XlsxFile.h"

namespace {

// Ends the current action by exception. The noreturn mark lets callers use a pointer after their
// null check, and lets RowCount end without a return value.
[[noreturn]] void Fail(const QString& what) {
    throw DemoStepError(what.toStdString());
}

// Calls the handler `name` (no arguments) of `window`; false, and nothing called, when the window
// has no such handler.
bool CallWindowHandler(QWidget* window, const QString& name) {
    // The lookup wants the full signature while the invocation wants the bare name: "cmbZTSelect"
    // is looked up as "cmbZTSelect()" and invoked as "cmbZTSelect". Only handlers known to Qt's
    // meta-object system, such as slots and invokable methods, can be found this way.
    const QByteArray handler = name.toLatin1();
    return window->metaObject()->indexOfMethod(QByteArray(handler + "()").constData()) >= 0 &&
           QMetaObject::invokeMethod(window, handler.constData());
}

// The workbook session a window publishes as its property `name` (the quick reports'
// QtBBExcelApp).
ExcelApp* PublishedSession(QWidget* window, const QString& name) {
    // A property that is missing or holds another type converts to a null pointer, so both cases
    // end in the failure below. The pointer is only borrowed; nothing here deletes the session.
    ExcelApp* app = window->property(name.toLatin1().constData()).value<ExcelApp*>();
    if (!app) {
        Fail(QStringLiteral("%1 has no workbook session %2").arg(window->objectName(), name));
    }
    return app;
}

// The session's open workbook.
Xlsx::XlsxFile* SessionBook(ExcelApp* app, const QString& name) {
    // A session can exist without an open workbook, so this is checked apart from the session
    // itself.
    Xlsx::XlsxFile* book = app->OpenedBook();
    if (!book) {
        Fail(QStringLiteral("the session %1 holds no workbook").arg(name));
    }
    return book;
}

// The radio buttons of a radio group are named after it: "<group>_<index>".
QRadioButton* RadioItem(QWidget* group, int index) {
    // Item 2 of rdoGrpKjkmUse is the button "rdoGrpKjkmUse_2". An index without a button gives
    // null, which SetItemIndex, ItemIndex and ItemCount use as their test.
    return group->findChild<QRadioButton*>(group->objectName() + u'_' + QString::number(index));
}

}  // namespace

// The installed answerer captures this object, so it must be taken out before the members it
// writes to are gone.
DemoPrimitives::~DemoPrimitives() {
    RemoveAnswerer();
}

// Gives null for a window that is absent or hidden, where Window() throws. Use this one to ask
// whether a window is open.
QWidget* DemoPrimitives::FindWindow(const QString& name) {
    for (QWidget* top : KeyWindow::Windows()) {
        if (top->objectName() == name && top->isVisible()) {
            return top;
        }
    }
    return nullptr;
}

QWidget* DemoPrimitives::Window(const QString& name) const {
    QWidget* window = FindWindow(name);
    if (!window) {
        // The failure text lists the visible windows, so a lesson that got out of step shows where
        // it really was.
        QStringList open;
        for (QWidget* top : KeyWindow::Windows()) {
            if (top->isVisible()) {
                open << top->objectName();
            }
        }
        Fail(QStringLiteral("window %1 is not open (open: %2)").arg(name, open.join(u' ')));
    }
    return window;
}

// An empty control name stands for the window itself, so Focus can be given just a window.
// Otherwise the search goes through all nested children, not only the direct ones.
QWidget* DemoPrimitives::Control(const QString& window, const QString& control) const {
    QWidget* top = Window(window);
    if (control.isEmpty()) {
        return top;
    }
    auto* child = top->findChild<QWidget*>(control);
    if (!child) {
        Fail(QStringLiteral("%1 has no %2").arg(window, control));
    }
    return child;
}

void DemoPrimitives::PointerTo(QWidget* control) {
    // Halves are rounded: a control of 75 by 25 pixels gets the point (38, 13).
    const QPoint centre(qRound(control->width() / 2.0), qRound(control->height() / 2.0));
    const QPoint global = control->mapToGlobal(centre);
    QCursor::setPos(global);
    // The launcher lays out a category on the label's enter event: the control gets it here,
    // also where the platform has no pointer (or the pointer was there already).
    const QPointF local(centre);
    const QPointF screen(global);
    // The event takes a local, a scene and a global position; the screen point serves for the last
    // two. It is sent, not posted, so the control's reaction to the pointer is finished before the
    // next action runs.
    QEnterEvent enter(local, screen, screen);
    QApplication::sendEvent(control, &enter);
}

// Returns false in one case only: Confirm found neither a visible box nor an unconfirmed message.
// Other failures leave by exception. The switch has no default, so a compiler that checks enum
// switches can report a new kind that was not added here.
bool DemoPrimitives::Perform(const DemoAction& a) {
    switch (a.kind) {
        case DemoActionKind::Click:
        case DemoActionKind::CallHandler:
        case DemoActionKind::SelectHandler:
            PerformOnClick(a);
            return true;
        case DemoActionKind::SetText:
        case DemoActionKind::SelectText:
        case DemoActionKind::CheckText:
        case DemoActionKind::CheckRow:
        case DemoActionKind::SelectRow:
        case DemoActionKind::SetItemIndex:
        case DemoActionKind::SetChecked:
            PerformOnList(a);
            return true;
        case DemoActionKind::KeyLButton:
        case DemoActionKind::SetCurrentCell:
        case DemoActionKind::SelectTreePrefix:
        case DemoActionKind::SelectTreeFirst:
        case DemoActionKind::PostKeyUp:
        case DemoActionKind::PostKeyDown:
        case DemoActionKind::PostKey:
        case DemoActionKind::GridCurrentCell:
        case DemoActionKind::GridSetCell:
            PerformOnGrid(a);
            return true;
        case DemoActionKind::PointerTo:
            PointerTo(Control(a.window, a.control));
            return true;
        case DemoActionKind::Maximize:
            Window(a.window)->showMaximized();
            return true;
        case DemoActionKind::Focus:
            Control(a.window, a.control)->setFocus(Qt::OtherFocusReason);
            return true;
        // The same attempt as Confirm with the result dropped: a message that did not come up is
        // no error here.
        case DemoActionKind::ConfirmIfShown:
            (void)ConfirmBox();
            return true;
        case DemoActionKind::Confirm:
            return ConfirmBox();
        case DemoActionKind::CloseWindow:
            Window(a.window)->close();
            return true;
        case DemoActionKind::ShowMessage:
            ShowWarning(a.text);
            return true;
        case DemoActionKind::EndLesson:
            return true;
        case DemoActionKind::ConfirmIfUp:
            if (BoxUp()) {
                ConfirmBox();
            }
            return true;
        case DemoActionKind::MakeQuickReport: {
            // Called only for its check: the report is not made unless the named window is open.
            Window(a.window);
            QString why;
            if (!MakeDemoQuickReport(&why)) {
                Fail(why);
            }
            return true;
        }
        case DemoActionKind::RemoveDemoExports: {
            QString why;
            // The two number fields of the action are handed on as plain arguments; here they are
            // not a row and a column.
            if (!RemoveDemoExports(FindDemoZt(), a.value, a.col, &why)) {
                Fail(why);
            }
            return true;
        }
        case DemoActionKind::SessionClear:
        case DemoActionKind::SessionSetCell:
        case DemoActionKind::SessionColumnWidth:
        case DemoActionKind::SessionRowHeight:
        case DemoActionKind::SessionSave:
        case DemoActionKind::SessionShow:
        case DemoActionKind::SessionQuit:
            PerformOnSession(a);
            return true;
    }
    return true;
}

// A click, a handler called by its name, a combo box's choice handed to its handler.
void DemoPrimitives::PerformOnClick(const DemoAction& a) {
    switch (a.kind) {
        case DemoActionKind::Click: {
            QWidget* control = Control(a.window, a.control);
            // Buttons come first because click() runs their own signals, including the toggle of a
            // check box or radio button. A disabled button ignores it, as it would a real click.
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                button->click();
                return;
            }
            // A label, an image or a list: the window's handler "<control>Click" when it has
            // one; a list without: a click on its current item, as the window hears it.
            if (CallWindowHandler(Window(a.window), a.control + QStringLiteral("Click"))) {
                return;
            }
            if (auto* list = qobject_cast<QListWidget*>(control)) {
                // Without a current item nothing is sent and the action still succeeds. A lesson
                // therefore selects the row first and clicks afterwards.
                if (QListWidgetItem* item = list->currentItem()) {
                    // A press and a release of the left button on the item, which is how the
                    // window hears a click whatever signal or watcher it listens to.
                    const QPoint at = list->visualItemRect(item).center();
                    // The item's rectangle is in viewport coordinates, so the viewport does the
                    // mapping and also receives the events; an item view takes its mouse input
                    // there.
                    const QPoint global = list->viewport()->mapToGlobal(at);
                    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(list->viewport(), &press);
                    // On release the button that caused the event is still the left one, but no
                    // button is held any more, hence NoButton as the state.
                    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                        Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(list->viewport(), &release);
                }
                return;
            }
            Fail(QStringLiteral("%1 has no handler %2").arg(a.window, a.control));
        }
        case DemoActionKind::CallHandler:
            if (!CallWindowHandler(Window(a.window), a.text)) {
                Fail(QStringLiteral("%1 has no handler %2").arg(a.window, a.text));
            }
            return;
        case DemoActionKind::SelectHandler: {
            auto* combo = qobject_cast<QComboBox*>(Control(a.window, a.control));
            if (!combo) {
                Fail(QStringLiteral("%1 is no combo box").arg(a.control));
            }
            // Qt emits activated only for a choice made by the user, not for one set by code, so
            // it is emitted by hand. Put the SelectText before this action, because the index
            // handed over is whatever is current now.
            Q_EMIT combo->activated(combo->currentIndex());
            return;
        }
        default:
            return;
    }
}

// Texts, choices, ticks and rows of edits, labels, combo boxes, lists, radio groups and check
// boxes.
void DemoPrimitives::PerformOnList(const DemoAction& a) {
    switch (a.kind) {
        case DemoActionKind::SetText: {
            QWidget* control = Control(a.window, a.control);
            if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                // Setting the text from code emits textChanged but not textEdited, so a window
                // that listens only to the latter does not react.
                edit->setText(a.text);
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                label->setText(a.text);
            } else {
                Fail(QStringLiteral("%1 takes no text").arg(a.control));
            }
            return;
        }
        case DemoActionKind::SelectText: {
            // A blank text means the demo set's name. The output lessons use this: their set
            // choosers pass no text at all.
            const QString text = a.text.trimmed().isEmpty() ? DemoZtName : a.text;
            QWidget* control = Control(a.window, a.control);
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                const int index = combo->findText(text, Qt::MatchExactly);
                // A text that is not in the list leaves the old choice in place and raises no
                // error.
                if (index >= 0) {
                    // The choice is made without signals so that the window's handler does not run
                    // here and then again at the SelectHandler or Click that follows.
                    const QSignalBlocker quiet(combo);
                    combo->setCurrentIndex(index);
                }
            } else if (auto* list = qobject_cast<QListWidget*>(control)) {
                const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
                if (!found.isEmpty()) {
                    // Silences the list widget's own signals only; the view still moves its
                    // highlight, because the selection model is a separate object.
                    const QSignalBlocker quiet(list);
                    list->setCurrentItem(found.first());
                }
            } else {
                Fail(QStringLiteral("%1 has no items").arg(a.control));
            }
            return;
        }
        case DemoActionKind::CheckText: {
            const QString text = a.text.trimmed().isEmpty() ? DemoZtName : a.text;
            auto* list = qobject_cast<QListWidget*>(Control(a.window, a.control));
            if (!list) {
                Fail(QStringLiteral("%1 is no check list").arg(a.control));
            }
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            if (!found.isEmpty()) {
                // Unlike SelectText, nothing is blocked here: the window hears both the change of
                // the current item and the new tick.
                list->setCurrentItem(found.first());
                found.first()->setCheckState(Qt::Checked);
            }
            return;
        }
        case DemoActionKind::CheckRow: {
            auto* list = qobject_cast<QListWidget*>(Control(a.window, a.control));
            if (!list) {
                Fail(QStringLiteral("%1 is no check list").arg(a.control));
            }
            // A row outside the list gives a null item and the action does nothing. A lesson that
            // ticks the last row by passing RowCount - 1 thus passes -1 for an empty list without
            // harm.
            if (QListWidgetItem* item = list->item(a.value)) {
                list->setCurrentItem(item);
                item->setCheckState(Qt::Checked);
            }
            return;
        }
        case DemoActionKind::SelectRow: {
            auto* list = qobject_cast<QListWidget*>(Control(a.window, a.control));
            if (!list) {
                Fail(QStringLiteral("%1 is no list").arg(a.control));
            }
            // A row past the end leaves the selection as it was. The signals are blocked for the
            // same reason as in SelectText: the click that follows is what the window should react
            // to.
            if (a.value < list->count()) {
                const QSignalBlocker quiet(list);
                list->setCurrentRow(a.value);
            }
            return;
        }
        case DemoActionKind::SetItemIndex: {
            QWidget* control = Control(a.window, a.control);
            // The radio group is tried first, by the name of its button; the combo box is the
            // second choice.
            if (QRadioButton* item = RadioItem(control, a.value)) {
                item->click();  // the group's click handler runs
            } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                // Signals stay on, so handlers of currentIndexChanged run; those of activated do
                // not and need a SelectHandler action.
                combo->setCurrentIndex(a.value);
            } else {
                Fail(QStringLiteral("%1 has no item %2").arg(a.control).arg(a.value));
            }
            return;
        }
        case DemoActionKind::SetChecked: {
            auto* box = qobject_cast<QAbstractButton*>(Control(a.window, a.control));
            if (!box || !box->isCheckable()) {
                Fail(QStringLiteral("%1 is no check box").arg(a.control));
            }
            // click() toggles, so it is used only when the state differs. A box already ticked
            // stays ticked when asked for 1 again, and its handler does not run.
            if (box->isChecked() != (a.value != 0)) {
                box->click();  // its click handler runs, as the operator's click would
            }
            return;
        }
        default:
            return;
    }
}

// The grids and trees: their current cell or entry, a cell's text, and keys posted to a control.
void DemoPrimitives::PerformOnGrid(const DemoAction& a) {
    switch (a.kind) {
        case DemoActionKind::KeyLButton: {
            QWidget* control = Control(a.window, a.control);
            control->setFocus(Qt::OtherFocusReason);
            if (auto* grid = qobject_cast<QTableWidget*>(control)) {
                // The row is -1 while the grid has no current cell; then the control gets the
                // focus and no click is reported. A control that is not a grid gets the focus
                // only.
                if (grid->currentRow() >= 0) {
                    Q_EMIT grid->cellClicked(grid->currentRow(), grid->currentColumn());
                }
            }
            return;
        }
        case DemoActionKind::SetCurrentCell: {
            auto* grid = qobject_cast<QTableWidget*>(Control(a.window, a.control));
            if (!grid) {
                Fail(QStringLiteral("%1 is no grid").arg(a.control));
            }
            // The column is fixed at 1 and the action's own column is not used; GridCurrentCell is
            // the kind that takes both.
            grid->setCurrentCell(a.value, 1);
            return;
        }
        case DemoActionKind::SelectTreePrefix:
        case DemoActionKind::SelectTreeFirst: {
            auto* tree = qobject_cast<QTreeWidget*>(Control(a.window, a.control));
            if (!tree) {
                Fail(QStringLiteral("%1 is no tree").arg(a.control));
            }
            if (a.kind == DemoActionKind::SelectTreeFirst) {
                // An empty tree keeps having no current entry, and the action passes.
                if (tree->topLevelItemCount() > 0) {
                    tree->setCurrentItem(tree->topLevelItem(0));
                }
            } else {
                // Visits the entries of all levels from top to bottom and does not stop at a
                // match. With several entries sharing the prefix, the last one ends up current,
                // and the tree signals the changes on the way.
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    if ((*it)->text(0).startsWith(a.text)) {
                        tree->setCurrentItem(*it);
                    }
                }
            }
            tree->setFocus(Qt::OtherFocusReason);
            return;
        }
        case DemoActionKind::PostKeyUp:
        case DemoActionKind::PostKeyDown:
        case DemoActionKind::PostKey: {
            // Posted: the control's handlers see the key when the message loop delivers it,
            // after this step (a picker the key opens runs its own loop then).
            QWidget* control = Control(a.window, a.control);
            const auto key = static_cast<Qt::Key>(a.value);
            // Two negative tests cover three kinds: PostKey passes both and sends press then
            // release, PostKeyDown passes only this one, and PostKeyUp only the next.
            if (a.kind != DemoActionKind::PostKeyUp) {
                // The event must be created with new, because the event queue takes ownership and
                // deletes it after delivery.
                QCoreApplication::postEvent(control,
                                            new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            }
            if (a.kind != DemoActionKind::PostKeyDown) {
                QCoreApplication::postEvent(control,
                                            new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            }
            return;
        }
        case DemoActionKind::GridCurrentCell:
        case DemoActionKind::GridSetCell: {
            auto* grid = qobject_cast<QTableWidget*>(Control(a.window, a.control));
            if (!grid) {
                Fail(QStringLiteral("%1 is no grid").arg(a.control));
            }
            // The value is the row and col the column, both counted from 0. A cell outside the
            // grid is an error here, while SelectRow passes over a missing row. The message names
            // the column first.
            if (a.value < 0 || a.value >= grid->rowCount() || a.col < 0 ||
                a.col >= grid->columnCount()) {
                Fail(QStringLiteral("%1 has no cell (%2, %3)")
                         .arg(a.control)
                         .arg(a.col)
                         .arg(a.value));
            }
            // Must come before the editor is looked up: a window that places an editor when the
            // current cell changes has then done so.
            grid->setCurrentCell(a.value, a.col);
            if (a.kind == DemoActionKind::GridSetCell) {
                // Into the cell's open editor as the operator types it; a grid without one
                // takes the text directly.
                const QModelIndex index = grid->model()->index(a.value, a.col);
                if (auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index))) {
                    editor->setText(a.text);
                    // setText does not emit textEdited, so the signal is sent by hand for handlers
                    // that react to typing.
                    Q_EMIT editor->textEdited(a.text);
                } else if (QTableWidgetItem* item = grid->item(a.value, a.col)) {
                    item->setText(a.text);
                } else {
                    // A cell never filled has no item object yet. The grid takes ownership of the
                    // new one.
                    grid->setItem(a.value, a.col, new QTableWidgetItem(a.text));
                }
            }
            return;
        }
        default:
            return;
    }
}

void DemoPrimitives::PerformOnSession(const DemoAction& a) {
    // For the session kinds the control field names a window property, not a child widget.
    ExcelApp* app = PublishedSession(Window(a.window), a.control);
    QString why;
    switch (a.kind) {
        case DemoActionKind::SessionClear: {
            Xlsx::XlsxFile* book = SessionBook(app, a.control);
            for (const auto& [row, col] : book->CellsPresent(0)) {
                // Both limits are inclusive: a value of 20 and a col of 6 clear up to row 20 and
                // column 6. The order of the conditions matters, since the write is the last one
                // and so runs only for a cell in range that has text; a refused write stops the
                // action.
                if (row <= a.value && col <= a.col && !book->CellText(0, row, col).isEmpty() &&
                    !book->SetCellText(0, row, col, QString())) {
                    Fail(book->LastError());
                }
            }
            break;
        }
        case DemoActionKind::SessionSetCell: {
            Xlsx::XlsxFile* book = SessionBook(app, a.control);
            if (!book->SetCellText(0, a.value, a.col, a.text)) {
                Fail(book->LastError());
            }
            break;
        }
        case DemoActionKind::SessionColumnWidth:
            // The size comes in the text field because it may have a fraction: "12.5" becomes
            // 12.5. A text that is no number becomes 0.
            if (!SessionBook(app, a.control)->SetColumnWidth(0, a.value, a.text.toDouble())) {
                Fail(QStringLiteral("column %1").arg(a.value));
            }
            break;
        case DemoActionKind::SessionRowHeight:
            if (!SessionBook(app, a.control)->SetRowHeight(0, a.value, a.text.toDouble())) {
                Fail(QStringLiteral("row %1").arg(a.value));
            }
            break;
        case DemoActionKind::SessionSave:
            // Called for its check alone, so a session without a workbook fails with a clear
            // message before Save is tried.
            SessionBook(app, a.control);
            if (!app->Save(&why)) {
                Fail(why);
            }
            break;
        case DemoActionKind::SessionShow:
            // Where no program can be started the workbook stays written; nothing more.
            (void)app->ShowToOperator(false);
            break;
        case DemoActionKind::SessionQuit:
            // The reference is valid because PublishedSession has already thrown on a null
            // session.
            QuitExcelApp(*app);
            break;
        default:
            break;
    }
}

// Looks without confirming anything, so it can be asked repeatedly with the same answer.
bool DemoPrimitives::BoxUp() {
    for (QWidget* top : KeyWindow::Windows()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
            return true;
        }
    }
    // With two texts recorded and one consumed, one message still counts as up although no box is
    // visible.
    return consumed_ < texts_.size();  // answered by a handler that drew no box
}

bool DemoPrimitives::ConfirmBox() {
    QMessageBox* box = nullptr;
    for (QWidget* top : KeyWindow::Windows()) {
        if (auto* candidate = qobject_cast<QMessageBox*>(top);
            candidate && candidate->isVisible()) {
            // The loop runs to the end, so with several visible boxes the last one in the window
            // list is taken.
            box = candidate;
        }
    }
    if (box) {
        // A box that did not come through the answerer has no recorded text. The limit keeps
        // consumed_ from running past texts_, which would hide the next message.
        if (consumed_ < texts_.size()) {
            ++consumed_;
        }
        // The default button is the answer Enter would give. A box without one is closed through
        // accept().
        if (QAbstractButton* button = box->defaultButton()) {
            button->click();
        } else {
            box->accept();
        }
        return true;
    }
    // One message is used up per call, so two unconfirmed messages need two confirming steps.
    if (consumed_ < texts_.size()) {
        ++consumed_;  // answered by a handler that drew no box
        return true;
    }
    return false;
}

void DemoPrimitives::InstallAnswerer() {
    // A second installation would save this object's own answerer as the previous one, and the
    // real one could no longer be restored.
    if (installed_) {
        return;
    }
    // Texts and counter are reset together; leftovers of an earlier run would otherwise be
    // confirmed as new messages.
    texts_.clear();
    consumed_ = 0;
    previous_ = SetMessageAutoAnswerer([this](const Message& message) -> std::optional<MsgAnswer> {
        texts_ << message.text;
        return std::nullopt;  // the box shows; a later step confirms it
    });
    installed_ = true;
}

void DemoPrimitives::RemoveAnswerer() {
    if (!installed_) {
        return;
    }
    // Puts back the answerer that was active before InstallAnswerer. The flag makes a second call,
    // such as the destructor's, do nothing.
    SetMessageAutoAnswerer(std::move(previous_));
    // A moved-from function object has no defined content, so it is emptied explicitly.
    previous_ = {};
    installed_ = false;
}

// Gives the first matching row, or -1. The search begins at row 1, so row 0 is never found. Only
// the cell's text is trimmed: a search text with outer blanks matches nothing.
int DemoPrimitives::GridRowOf(const QString& window, const QString& control, int col,
                              const QString& text) {
    auto* grid = qobject_cast<QTableWidget*>(Control(window, control));
    if (!grid) {
        Fail(QStringLiteral("%1 is no grid").arg(control));
    }
    for (int row = 1; row < grid->rowCount(); ++row) {
        const QTableWidgetItem* item = grid->item(row, col);
        if (item && item->text().trimmed() == text) {
            return row;
        }
    }
    return -1;
}

int DemoPrimitives::RowCount(const QString& window, const QString& control) {
    QWidget* widget = Control(window, control);
    // Works for lists, grids and trees alike through the model. For a grid row 0 is counted too,
    // and for a tree only the top level is.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
        return view->model()->rowCount();
    }
    Fail(QStringLiteral("%1 has no rows").arg(control));
}

int DemoPrimitives::ItemIndex(const QString& window, const QString& control) {
    QWidget* group = Control(window, control);
    // The loop ends at the first missing index, so the buttons must be numbered from 0 without
    // gaps. No button checked gives -1, and so does a control without such buttons.
    for (int i = 0; QRadioButton* item = RadioItem(group, i); ++i) {
        if (item->isChecked()) {
            return i;
        }
    }
    return -1;
}

int DemoPrimitives::ItemCount(const QString& window, const QString& control) {
    QWidget* group = Control(window, control);
    if (auto* combo = qobject_cast<QComboBox*>(group)) {
        return combo->count();
    }
    int count = 0;
    // Counts up to the first gap in the numbering; a control that is neither a combo box nor a
    // radio group gives 0.
    while (RadioItem(group, count)) {
        ++count;
    }
    return count;
}

int DemoPrimitives::ListRowOf(const QString& window, const QString& control, int chars,
                              const QString& text) {
    auto* list = qobject_cast<QListWidget*>(Control(window, control));
    if (!list) {
        Fail(QStringLiteral("%1 is no list").arg(control));
    }
    for (int row = 0; row < list->count(); ++row) {
        // Compares the first `chars` characters without outer blanks. With 5 and "1405", a line
        // beginning "1405  " is cut to "1405 " and matches, while one beginning "140501" is cut to
        // "14050" and does not.
        if (list->item(row)->text().left(chars).trimmed() == text) {
            return row;
        }
    }
    return -1;
}

bool DemoPrimitives::Enabled(const QString& window, const QString& control) {
    // Also false when the control itself is enabled but a parent is disabled.
    return Control(window, control)->isEnabled();
}

bool DemoPrimitives::Visible(const QString& window, const QString& control) {
    QWidget* widget = Control(window, control);
    // Asks whether the control would show within its window, so one hidden by itself or by a
    // hidden parent gives false. The window must be open, or Control throws.
    return widget->isVisibleTo(widget->window());
}

bool DemoPrimitives::Active(const QString& window) {
    return Window(window)->isActiveWindow();
}

QString DemoPrimitives::CellText(const QString& window, const QString& control, int col, int row) {
    auto* grid = qobject_cast<QTableWidget*>(Control(window, control));
    if (!grid) {
        Fail(QStringLiteral("%1 is no grid").arg(control));
    }
    // The parameters come as column then row, while the table wants row then column. A cell
    // without an item, or outside the grid, reads as an empty text.
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

// This and the next two methods only forward to free functions, so the lessons can reach the demo
// set's data through the same object as the windows.
DemoZt DemoPrimitives::FindZt() {
    return FindDemoZt();
}

bool DemoPrimitives::ZtHasFz(const DemoZt& zt, const QString& name, int kindIndex) {
    return DemoZtHasFz(zt, name, kindIndex);
}

bool DemoPrimitives::ZtHasKm(const DemoZt& zt, const QString& code, bool withAttribute) {
    return DemoZtHasKm(zt, code, withAttribute);
}
