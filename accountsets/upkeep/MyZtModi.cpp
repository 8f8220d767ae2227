/*
 * Edits the details of an account set and the order in which sets are listed. Selecting an entry
 * locates its row in qryZtList_ and spreads the row's values over edits, whose positions follow
 * ZtDetailFields. Dragging, or Ctrl with an arrow key, swaps names in the list on screen only;
 * btnSaveClick then passes the names as displayed, the rows as read and the edited texts to
 * SaveZtModi. The two order buttons instead sort and store at once through ReorderZt. Refills and
 * selections made by code block the list's signals, so that they do not overwrite the edits.
 */
#include "accountsets/upkeep/MyZtModi.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include "accountsets/upkeep/ZtModiCore.h"
#include "accountsets/widgets/WindowWidgets.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"

using namespace AccountSetWidgets;

namespace {

const QString kGrey = QStringLiteral("background-color: rgb(211, 211, 211);");
const QString kLighterGrey = QStringLiteral("background-color: rgb(235, 235, 235);");

// The width of an edit that takes `maxBytes` GBK bytes.
int EditWidth(int maxBytes) {
    // 20 bytes give 40 + 140 = 180 pixels. The cap takes effect from 46 bytes, where 40 + 322 =
    // 362 is cut to 360.
    return std::min(360, 40 + maxBytes * 7);
}

// Keeps the edit's text within `maxBytes` GBK bytes, never cutting a character.
void LimitBytes(QLineEdit* edit, int maxBytes) {
    // setText sends textChanged again, but the nested call finds the text within the limit and
    // stops. The cursor is read first because setText moves it to the end, and is then held within
    // the shorter text. With a limit of 5, three two-byte characters (6 bytes) become two (4
    // bytes).
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes](const QString& text) {
        if (Gbk::ByteLength(text) > maxBytes) {
            const int cursor = edit->cursorPosition();
            const QString cut = Gbk::CutToBytes(text, maxBytes);
            edit->setText(cut);
            edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(cut.size())));
        }
    });
}

}  // namespace

void RegisterZtModiWindow() {
    RegisterCommandWindow(
        QStringLiteral("TfrmZtModi"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmZtModi>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmZtModi&>(window).ChooserRows(); },
            .prepare = {},
            .result = {},
        });
}

TfrmZtModi::TfrmZtModi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZtModi"));
    setWindowTitle(QStringLiteral("修改账套信息"));
    setFixedSize(770, 520);

    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("修改账套信息"), QRect(20, 8, 400, 32));
    QFont title = lblTitle->font();
    title.setPixelSize(18);
    title.setBold(true);
    lblTitle->setFont(title);

    pnlZT = MakeLabel(this, "pnlZT", QStringLiteral("选择账套："), QRect(20, 46, 240, 26));
    pnlZT->setStyleSheet(kGrey);
    pnlZT->setContentsMargins(6, 0, 0, 0);
    lstZT = new QListWidget(this);
    lstZT->setObjectName(QStringLiteral("lstZT"));
    lstZT->setGeometry(20, 72, 240, 346);
    btnOrder1 = MakeButton(this, "btnOrder1", QStringLiteral("按账套创建时间排序"),
                           QRect(20, 428, 240, 30));
    btnOrder2 = MakeButton(this, "btnOrder2", QStringLiteral("按账套名称拼音排序"),
                           QRect(20, 466, 240, 30));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlEdits"));
    panel->setGeometry(276, 46, 474, 346);
    panel->setFrameShape(QFrame::StyledPanel);
    // The selector limits the grey to the frame itself; a bare background rule would be inherited
    // by the labels and edits inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#pnlEdits { ") + kLighterGrey +
                         QStringLiteral(" }"));
    // The field's index ties everything together: labels, edits, the values from ZtDetailValues,
    // the texts sent to SaveZtModi and the hints shown in Panel6. Each row is 26 pixels high, so
    // field 2 sits at y = 8 + 52 = 60.
    const auto& fields = ZtDetailFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const ZtDetailField& field = fields[i];
        const int y = 8 + static_cast<int>(i) * 26;
        labels.push_back(MakeLabel(panel, field.label, field.caption, QRect(12, y, 80, 24)));
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QString::fromLatin1(field.edit));
        edit->setGeometry(98, y, EditWidth(field.maxBytes), 24);
        LimitBytes(edit, field.maxBytes);
        edit->installEventFilter(this);
        edits.push_back(edit);
    }
    Panel6 = MakeLabel(this, "Panel6", QString(), QRect(276, 400, 474, 56));
    Panel6->setStyleSheet(kGrey);
    Panel6->setWordWrap(true);
    Panel6->setContentsMargins(8, 4, 8, 4);
    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存"), QRect(556, 466, 90, 30));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("退出"), QRect(660, 466, 90, 30));
    for (QPushButton* button : {btnOrder1, btnOrder2, btnSave, btnClose}) {
        button->setAutoDefault(true);
    }
    // front and back need at least one entry in ZtDetailFields; an empty table would make these
    // calls undefined.
    setTabOrder(lstZT, edits.front());
    for (size_t i = 0; i + 1 < edits.size(); ++i) {
        setTabOrder(edits[i], edits[i + 1]);
    }
    setTabOrder(edits.back(), btnSave);
    setTabOrder(btnSave, btnClose);
    setTabOrder(btnClose, btnOrder1);
    setTabOrder(btnOrder1, btnOrder2);

    // FormCreate.
    lstZT->setToolTip(ZtModiText::kListHint);
    // Two filters are needed: a list widget gets its mouse events on the viewport and its key
    // events on the widget itself.
    lstZT->viewport()->installEventFilter(this);
    lstZT->installEventFilter(this);
    FillList();

    connect(lstZT, &QListWidget::itemSelectionChanged, this, &TfrmZtModi::lstZTClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmZtModi::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmZtModi::btnCloseClick);
    connect(btnOrder1, &QPushButton::clicked, this, &TfrmZtModi::btnOrder1Click);
    connect(btnOrder2, &QPushButton::clicked, this, &TfrmZtModi::btnOrder2Click);
    lstZT->setFocus();
}

TfrmZtModi::~TfrmZtModi() {
    // FormClose.
    CloseQuery(qryZtList_);
}

int TfrmZtModi::ChooserRows() const {
    return qryZtList_ && qryZtList_->IsOpen() ? qryZtList_->RecordCount() : 0;
}

// Signals stay blocked during the fill, so lstZTClick does not run and the edits keep their text.
// The caption gets a new count only when there are rows.
void TfrmZtModi::FillList() {
    const QSignalBlocker quiet(lstZT);
    FillZtListBox(qryZtList_, lstZT, true);
    if (ChooserRows() > 0) {
        pnlZT->setText(QStringLiteral("选择账套( 共 %1 个)").arg(ChooserRows()));
    }
}

// Moves the selection without starting lstZTClick, so the edits are not loaded again. Row -1
// stands for no selection, and the remaining highlight is then cleared explicitly.
void TfrmZtModi::SelectSilently(int row) {
    const QSignalBlocker quiet(lstZT);
    lstZT->setCurrentRow(row);
    if (row < 0) {
        lstZT->clearSelection();
    }
}

void TfrmZtModi::lstZTClick() {
    const QListWidgetItem* item = lstZT->currentItem();
    if (item == nullptr || !item->isSelected() || !qryZtList_ || !qryZtList_->IsOpen() ||
        !LocateSetByName(*qryZtList_, item->text().trimmed())) {
        return;
    }
    dbname_ = qryZtList_->AsString(QStringLiteral("dbname")).trimmed();
    id_ = qryZtList_->AsInt64(QStringLiteral("ID"));
    // dbname_ is emptied when the database is not found, so the save does not receive the name of
    // a missing one.
    if (!ZtDbExists(dbname_, true)) {
        dbname_.clear();
        return;
    }
    // Values and edits are matched by position. QStringList::value gives an empty string past the
    // end, so a shorter list clears the remaining edits.
    const QStringList values = ZtDetailValues(qryZtList_->Record());
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i]->setText(values.value(static_cast<qsizetype>(i)));
    }
    Panel6->clear();
}

void TfrmZtModi::btnSaveClick() {
    ZtModiSaveInput input;
    const QListWidgetItem* current = lstZT->currentItem();
    input.selected = current != nullptr && current->isSelected();
    input.id = id_;
    input.dbname = dbname_;
    // The entries are taken in displayed order and the rows below in query order. After a drag the
    // two differ, which carries the new order into the save.
    for (int i = 0; i < lstZT->count(); ++i) {
        input.items << lstZT->item(i)->text();
    }
    if (qryZtList_ && qryZtList_->IsOpen()) {
        // This walk leaves the query past its last row. Nothing may rely on its position
        // afterwards, and lstZTClick locates its row anew each time.
        for (qryZtList_->First(); !qryZtList_->Eof(); qryZtList_->Next()) {
            input.rows.push_back({qryZtList_->AsInt64(QStringLiteral("ID")),
                                  qryZtList_->AsString(QStringLiteral("mc"))});
        }
    }
    for (QLineEdit* edit : edits) {
        input.edits << edit->text();
    }
    const ZtModiSaveResult result = SaveZtModi(input, busyTimeoutMs_);
    using Kind = ZtModiSaveResult::Kind;
    if (result.kind == Kind::NotChosen) {
        return;
    }
    for (size_t i = 0; i < edits.size(); ++i) {
        // SaveZtModi may return changed texts. Only differing ones are written back, because
        // setText moves the cursor and clears the undo history.
        if (edits[i]->text() != result.edits.value(static_cast<qsizetype>(i))) {
            edits[i]->setText(result.edits.value(static_cast<qsizetype>(i)));
        }
    }
    if (result.kind == Kind::Refused) {
        // A negative focusField has no edit of its own and falls back to the first one, which also
        // keeps the index valid.
        edits[static_cast<size_t>(std::max(result.focusField, 0))]->setFocus();
        return;
    }
    if (result.kind == Kind::Saved && !result.detailsSaved) {
        // Only the order: the list loses its selection.
        SelectSilently(-1);
        lstZTClick();
        return;
    }
    // The details were saved (or saving failed): the list is filled again, and the saved set
    // chosen again without showing it anew.
    FillList();
    if (result.kind == Kind::Saved) {
        // Field 0 holds the set's name, which is also the text of its list entry, so a renamed set
        // is found under its new name. When saving failed, no entry is chosen again.
        const QString name = result.edits.value(0);
        for (int i = 0; i < lstZT->count(); ++i) {
            if (lstZT->item(i)->text() == name) {
                SelectSilently(i);
                break;
            }
        }
    }
}

void TfrmZtModi::btnCloseClick() {
    reject();
}

void TfrmZtModi::btnOrder1Click() {
    ReorderZtList(1);
}

void TfrmZtModi::btnOrder2Click() {
    ReorderZtList(2);
}

// Mode 1 or 2 comes from the two order buttons. The rows go to ReorderZt in query order, so names
// swapped by dragging and not yet saved play no part, and the refill replaces them.
void TfrmZtModi::ReorderZtList(int mode) {
    if (ChooserRows() <= 0) {
        return;
    }
    std::vector<ZtListRow> rows;
    for (qryZtList_->First(); !qryZtList_->Eof(); qryZtList_->Next()) {
        rows.push_back({qryZtList_->AsInt64(QStringLiteral("ID")),
                        qryZtList_->AsString(QStringLiteral("mc"))});
    }
    ZtOrderMarks& marks = ZtRunOrderMarks();
    QString why;
    if (!ReorderZt(mode, marks.idAscending, rows, &why, busyTimeoutMs_)) {
        ShowError(DbFailureText(ZtModiText::kSaveFailed, why));
        return;
    }
    // Signals are not blocked here, but lstZTClick finds no selected entry and returns at its
    // first test.
    lstZT->clear();
    FillList();
    ShowInformation(ZtModiText::kReordered);
    // Turned round only after success, so a failed attempt can be repeated in the same direction.
    // Both modes do this, so either button changes the direction that the next press passes on.
    marks.idAscending = !marks.idAscending;
}

// Swaps two names rather than moving one: in A, B, C, D, dropping A on C gives C, B, A, D. The
// selection follows the dragged name silently, so the edits go on showing the same set. The rows
// in qryZtList_ stay as they are.
void TfrmZtModi::lstZTDragDrop(const QPoint& pos) {
    const int selected = lstZT->currentRow();
    const QListWidgetItem* target = lstZT->itemAt(pos);
    if (selected >= 0 && lstZT->item(selected)->isSelected() && target != nullptr) {
        const int to = lstZT->row(target);
        QListWidgetItem* from = lstZT->item(selected);
        QListWidgetItem* onto = lstZT->item(to);
        const QString text = from->text();
        from->setText(onto->text());
        onto->setText(text);
        SelectSilently(to);
    }
    ZtRunOrderMarks().orderChanged = true;
}

bool TfrmZtModi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstZT->viewport()) {
        // Dragging: pressed on an entry (which chooses it, as a click does), moved, and released
        // on another.  While the button is held the list does not follow the pointer.
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QListWidgetItem* item = lstZT->itemAt(mouse->position().toPoint());
                // Only the left button on an entry starts a possible drag; -1 means none. The
                // event is passed on, so the list still selects the entry, and lstZTDragDrop later
                // takes that current row as its source.
                pressedRow_ = mouse->button() == Qt::LeftButton && item ? lstZT->row(item) : -1;
                dragging_ = false;
                break;
            }
            case QEvent::MouseMove: {
                if (pressedRow_ < 0) {
                    break;
                }
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QListWidgetItem* item = lstZT->itemAt(mouse->position().toPoint());
                // The drag begins when the pointer first reaches another entry, so small movements
                // within one entry remain a plain click.
                if (!dragging_ && item != nullptr && lstZT->row(item) != pressedRow_) {
                    dragging_ = true;
                    lstZT->viewport()->setCursor(Qt::DragMoveCursor);
                }
                // Swallowing the move stops the list from shifting its selection along with the
                // pointer, which would change the entry being dragged.
                return true;
            }
            case QEvent::MouseButtonRelease: {
                // Saved before the reset below. The drag state is cleared before the drop is
                // handled, so it is already clean when lstZTDragDrop runs.
                const bool dropped = dragging_;
                pressedRow_ = -1;
                dragging_ = false;
                lstZT->viewport()->unsetCursor();
                if (dropped) {
                    lstZTDragDrop(static_cast<QMouseEvent*>(event)->position().toPoint());
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == lstZT) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                edits.front()->setFocus(Qt::TabFocusReason);
                return true;
            }
            // The drag from the keyboard: Ctrl+Up or Ctrl+Down drops the chosen entry on its
            // neighbour.
            const int row = lstZT->currentRow();
            const int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
            if (key->modifiers() == Qt::ControlModifier && step != 0) {
                const QListWidgetItem* neighbour = lstZT->item(row + step);
                // Both tests are needed: at either end of the list item() returns null, while with
                // no current row, Ctrl+Down would ask for row 0 and find an entry.
                if (row >= 0 && neighbour != nullptr) {
                    lstZTDragDrop(lstZT->visualItemRect(neighbour).center());
                }
                // The key is used up even when nothing was swapped, so the list does not move its
                // current row as well.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    const auto it = std::find(edits.begin(), edits.end(), watched);
    if (it != edits.end()) {
        const size_t index = static_cast<size_t>(it - edits.begin());
        if (event->type() == QEvent::FocusIn) {
            // Edit0Enter .. Edit13Enter.
            Panel6->setText(ZtDetailFields()[index].hint);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Enter walks through the edits in table order, and from the last one it goes to
            // btnSave. Returning true keeps the dialog from pressing its default button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                (index + 1 < edits.size() ? static_cast<QWidget*>(edits[index + 1]) : btnSave)
                    ->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
