#include "vouchers/entry/MyPzSr.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "core/base/Codes.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/StringGrid.h"
#include "core/dialogs/MySelect2.h"
#include "core/dialogs/MySelectKm2.h"
#include "core/platform/MyIme.h"
#include "core/text/Rounding.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/MyPzSrPrivate.h"
#include "vouchers/entry/PzSrLinks.h"

// The grid of the entry window from the keyboard and the mouse: the editor that stays open on
// the current cell, the keys of the grid and of the header fields, the pickers and dialogs the
// keys open, the first-use tips, and the window's event filter that routes the keys.

using namespace PzSrWindow;

namespace {

const QString kDragReminder = QStringLiteral(
    "全部拖动排序后，须再点击【修改本笔】及【保存】按钮才能生效！\r\r或者采用另一种排序法：\r\r"
    "先点击【修改本笔】、再全部拖动排序后、最后再点击【保存】，\r\r采用后者方法就不会每次拖动都进行提示。");
const QString kHeaderHint = QStringLiteral("回车移动到下一编辑框");

// The caret stands before the cell's text: at its start without a selection, or with the whole
// text selected (as when the cell was entered).
bool AtStartOfCell(const QLineEdit& editor) {
    if (!editor.hasSelectedText()) {
        return editor.cursorPosition() == 0;
    }
    return editor.selectionStart() == 0 && editor.selectedText().size() == editor.text().size();
}

}  // namespace

// ---- the grid's cells and their editor ----

QWidget* PzGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("gridEditor"));
    editor->setFrame(false);
    const int col = index.column();
    const int row = index.row();
    if (col == kColJfJE || col == kColDfJE) {
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    TfrmPzSr* window = window_;
    QObject::connect(editor, &QLineEdit::textEdited, window,
                     [window, col, row](const QString& text) {
                         window->StringGrid1SetEditText(col, row, text);
                     });
    return editor;
}

void PzGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (edit->text() != text) {
        edit->setText(text);
    }
}

void PzGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const {
    editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
}

void PzGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const int col = index.column();
    const int row = index.row();
    option->text = option->text.trimmed();
    option->textElideMode = Qt::ElideNone;
    if (row == 0 && col == 0) {
        option->font.setPixelSize(12);  // "行号" in its 28 pixels
        option->displayAlignment = Qt::AlignCenter;
    } else if (row == 0 || col == 0) {
        option->displayAlignment = Qt::AlignCenter;
    } else if (col == kColJfJE || col == kColDfJE) {
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        if (!option->text.isEmpty()) {
            option->text = FormatAmount(CellNumber(option->text)).trimmed();
        }
    } else {
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool PzGridDelegate::EditorKeyPress(QLineEdit* editor, QKeyEvent* key) {
    QPointer<QLineEdit> alive(editor);
    if (window_->StringGrid1KeyDown(key->key(), key->modifiers())) {
        return true;
    }
    if (key->key() == Qt::Key_Backtab) {
        // Shift+Tab goes back one cell, from the first cell out of the grid.
        if (!window_->MoveToPreviousCell()) {
            window_->LeaveGridBackwards();
        }
        return true;
    }
    if (key->key() == Qt::Key_Tab) {
        // Tab leaves the grid for the next control, the editor staying open.
        window_->focusNextPrevChild(true);
        return true;
    }
    if (key->key() == Qt::Key_Left && !(key->modifiers() & ~Qt::KeypadModifier) &&
        AtStartOfCell(*editor)) {
        (void)window_->MoveToPreviousCell();
        return true;
    }
    if (!alive || key->key() == Qt::Key_Escape) {
        return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar typed = text.at(0);
        const bool dropped = window_->StringGrid1KeyPress(typed);
        if (dropped || typed.isNull() || !alive) {
            return true;
        }
    }
    return false;  // the editor types it, or the grid moves (Up, Down)
}

bool PzGridDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (!editor) {
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        return EditorKeyPress(editor, static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusOut) {
        return false;  // the editor stays open: it is the current cell's
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---- the grid's editor ----

QLineEdit* TfrmPzSr::CurrentEditor() const {
    return editor_.data();
}

void TfrmPzSr::CloseEditor() {
    if (EditorHasFocus()) {
        // A focused editor that hides hands the focus on like Tab and moves the cursor: the
        // grid takes the focus first.
        const bool was = std::exchange(movingFocus_, true);
        StringGrid1->setFocus(Qt::OtherFocusReason);
        movingFocus_ = was;
    }
    if (editorRow_ >= 0 && editorCol_ >= 0) {
        if (QTableWidgetItem* item = StringGrid1->item(editorRow_, editorCol_)) {
            StringGrid1->closePersistentEditor(item);
        }
    }
    editor_ = nullptr;
    editorRow_ = -1;
    editorCol_ = -1;
}

void TfrmPzSr::OpenEditorAtCurrent() {
    const bool editing =
        SetOpen() && (doc_.Mode() == VoucherMode::Add || doc_.Mode() == VoucherMode::Modify);
    if (!editing) {
        CloseEditor();
        return;
    }
    int row = StringGrid1->Row();
    int col = StringGrid1->Col();
    if (row < 1 || col < 1 || col > 5) {
        row = std::clamp(row, 1, doc_.LineCount());
        col = std::clamp(col, 1, 5);
        const bool wasSyncing = std::exchange(syncing_, true);
        StringGrid1->setCurrentCell(row, col);
        syncing_ = wasSyncing;
    }
    if (editor_ && editorRow_ == row && editorCol_ == col) {
        return;
    }
    const bool hadFocus = EditorHasFocus();
    CloseEditor();
    QTableWidgetItem* item = StringGrid1->item(row, col);
    if (!item) {
        StringGrid1->SetCells(col, row, doc_.Cell(col, row));
        item = StringGrid1->item(row, col);
    }
    if (!item) {
        return;
    }
    StringGrid1->openPersistentEditor(item);
    editor_ =
        qobject_cast<QLineEdit*>(StringGrid1->indexWidget(StringGrid1->model()->index(row, col)));
    editorRow_ = row;
    editorCol_ = col;
    // The window's own focus widget: a box in front of the window leaves it in the grid.
    QWidget* focus = focusWidget();
    if (editor_ && (hadFocus || focus == StringGrid1 || StringGrid1->isAncestorOf(focus))) {
        editor_->setFocus();
    }
}

void TfrmPzSr::SetCurrentCell(int col, int row) {
    row = std::clamp(row, 1, std::max(1, doc_.LineCount()));
    col = std::clamp(col, 1, 5);
    StringGrid1->setCurrentCell(row, col);
    OpenEditorAtCurrent();
}

bool TfrmPzSr::MoveToPreviousCell() {
    int col = GridCol();
    int row = GridRow();
    if (col > 1) {
        --col;
    } else if (row > 1) {
        col = 5;
        --row;
    } else {
        return false;
    }
    FocusGridCell(col, row);
    ShowColumnHint();
    ShowLineInfo();
    return true;
}

void TfrmPzSr::LeaveGridBackwards() {
    // From the grid itself, which does not hand the focus straight back to its editor.
    const bool was = std::exchange(movingFocus_, true);
    StringGrid1->setFocus(Qt::BacktabFocusReason);
    movingFocus_ = was;
    focusNextPrevChild(false);
}

void TfrmPzSr::FocusGridCell(int col, int row) {
    SetCurrentCell(col, row);
    if (editor_) {
        editor_->setFocus();
        StringGrid1SelectCell(col);
    } else {
        StringGrid1->setFocus();
    }
}

void TfrmPzSr::CurrentCellChanged(int row, int col, int, int) {
    if (row >= 1 && col >= 1) {
        doc_.SetCurrentCell(col, row);
    }
    if (syncing_) {
        return;
    }
    OpenEditorAtCurrent();
    StringGrid1SelectCell(col);
}

void TfrmPzSr::StringGrid1SelectCell(int col) {
    QObject* field = editor_ ? static_cast<QObject*>(editor_.data()) : StringGrid1;
    if (col == 1) {
        ActivateChnIme(imeChn_ + 1, field);
    } else {
        ActivateEngLayout(field);
    }
}

void TfrmPzSr::StringGrid1SetEditText(int col, int row, const QString& text) {
    if (syncing_ || row < 1 || row > doc_.LineCount()) {
        return;
    }
    doc_.EditCell(col, row, text);
    SyncRow(row);
    if (col == kColJfJE || col == kColDfJE) {
        UpdatePzTotals();
    }
}

// ---- the grid's keyboard ----

bool TfrmPzSr::StringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // A key with Alt or Ctrl, and the modifier key pressed first, go to the window's shortcuts
    // (新增一笔 is Alt+A): they bring no message about the grid, whose box would take them.
    const bool shortcutKey =
        (modifiers & (Qt::AltModifier | Qt::ControlModifier)) || IsModifierKey(key);
    if (!SetOpen()) {
        if (shortcutKey) {
            return false;
        }
        ShowInformation(kNoSet);
        return true;
    }
    const VoucherMode mode = doc_.Mode();
    if (mode == VoucherMode::Browse && doc_.LineCount() <= 1) {
        if (shortcutKey) {
            return false;
        }
        ShowInformation(kBrowseHint);
        return true;
    }
    ShowFirstUseTip();
    const int row = GridRow();
    const int col = GridCol();
    if (key == Qt::Key_F6 && !doc_.Cell(kColKjdm, row).isEmpty()) {
        if (const PzSrBalanceLink& link = CurrentPzSrBalanceLink(); link.show) {
            KeyMoves::Forget();
            link.show({this, edtY->text(), edtM->text(), HeaderInt(edtPzh->text())}, doc_, row);
        }
    }
    const bool editing = mode == VoucherMode::Add || mode == VoucherMode::Modify;
    if (!editing) {
        return false;
    }
    if (key == Qt::Key_Space && (col == kColJfJE || col == kColDfJE)) {
        const int newCol = ApplySpaceKey(doc_, col, row);
        SyncRow(row);
        UpdatePzTotals();
        if (newCol != col) {
            FocusGridCell(newCol, row);
        }
        return false;  // the space itself is then refused by the amount filter
    }
    if (key == Qt::Key_Delete) {
        if (col == kColFzName) {
            return true;
        }
        doc_.EditCell(kColMark, row, QStringLiteral("*"));
        return false;
    }
    const bool enter = IsEnter(key);
    const bool f5 = key == Qt::Key_F5;
    if (!enter && !f5 && key != Qt::Key_F6) {
        return false;
    }
    // A picker or the line dialog that opens takes the keyboard, and its opener forgets the Enter
    // pressed before: that Enter's release is no longer the grid's (the Enter that opens one
    // moves on once it closes, below).
    bool opened = false;
    switch (col) {
        case kColZy:
            if (f5) {
                OpenSummaryPicker(row);
            }
            break;
        case kColKmName: {
            if (enter) {
                const QString typed = doc_.Cell(kColKmName, row);
                if (!typed.isEmpty() && IsTypedAccountCode(typed)) {
                    if (const auto account = MatchTypedAccount(doc_.Lookups(), typed)) {
                        PickAccount(doc_, row, *account);
                        SyncRow(row);
                        ShowLineInfo();
                        return true;
                    }
                    doc_.EditCell(kColKmName, row, QString());
                    SyncRow(row);
                }
            }
            if (f5 || (enter && !doc_.CheckLineAuxData(kColKmName, row))) {
                OpenAccountPicker(row);
                opened = true;
            }
            break;
        }
        case kColFzName:
            if ((f5 || enter) && ItemLostAccounting(doc_, row)) {
                ResetItemData(doc_, row);
                SyncRow(row);
            }
            if ((f5 && HasItems(doc_.Cell(kColKjSx, row))) ||
                (enter && !doc_.CheckLineAuxData(kColFzName, row))) {
                OpenItemPicker(row);
                opened = true;
            }
            break;
        case kColJfJE:
        case kColDfJE:
            if ((f5 && doc_.LineNeedsAuxData(row)) || (enter && !doc_.CheckLineAuxData(col, row))) {
                // The line dialog (quantities, foreign amounts, journal data) completes the
                // line's numbers itself and always writes the line back.
                KeyMoves::Forget();
                if (const PzSrLineDialogLink& link = CurrentPzSrLineDialogLink(); link.open) {
                    link.open({this, edtY->text(), edtM->text(), HeaderInt(edtPzh->text())}, doc_,
                              col, row);
                } else {
                    doc_.FillEmptyNumbers(row);
                }
                opened = true;
                SyncRow(row);
                UpdatePzTotals();
            }
            break;
        default:
            break;
    }
    if (enter && opened) {
        // The Enter that opened a picker or the dialog ends with it: its release, and that of
        // the key that closed it, went to the window in front or come later, whichever the
        // window system chose.  It moves on now, once, as its release does after a complete
        // cell; the release that may still come here does nothing (its press was forgotten
        // above).
        EnterKeyUp();
    }
    return true;
}

bool TfrmPzSr::StringGrid1KeyPress(QChar& key) {
    const VoucherMode mode = doc_.Mode();
    if (mode != VoucherMode::Add && mode != VoucherMode::Modify) {
        return false;
    }
    if (cmbZT->currentIndex() < 0) {
        key = QChar();
        ShowInformation(QStringLiteral("请选择账套"));
        return true;
    }
    const int row = GridRow();
    const int col = GridCol();
    if (key != QChar(u'\r')) {
        doc_.EditCell(kColMark, row, QStringLiteral("*"));
    }
    if (col == kColFzName) {
        key = QChar();
        return true;
    }
    if (col == kColJfJE || col == kColDfJE) {
        if (key == QChar(u'=')) {
            OpenCalculator(row);
        }
        QLineEdit* editor = editor_.data();
        const QString text = editor ? editor->text() : doc_.Cell(col, row);
        int selStart = editor ? editor->cursorPosition() : static_cast<int>(text.size());
        int selLength = 0;
        if (editor && editor->hasSelectedText()) {
            selStart = editor->selectionStart();
            selLength = static_cast<int>(editor->selectedText().size());
        }
        FilterAmountKey(text, selStart, selLength, key);
        return key.isNull();
    }
    return false;
}

void TfrmPzSr::StringGrid1KeyUp(int key) {
    if (IsEnter(key)) {
        EnterKeyUp();
    }
}

void TfrmPzSr::EnterKeyUp() {
    if (!SetOpen()) {
        return;
    }
    const VoucherMode mode = doc_.Mode();
    if (mode != VoucherMode::Add && mode != VoucherMode::Modify) {
        return;
    }
    const int row = GridRow();
    const int col = GridCol();
    if (!doc_.CheckLineAuxData(col, row)) {
        SyncRow(row);
        return;
    }
    SyncRow(row);
    if (col >= 1 && col <= 4) {
        FocusGridCell(col + 1, row);
    } else if (col == 5 && row < doc_.LineCount()) {
        if (doc_.Cell(kColZy, row + 1).trimmed().isEmpty()) {
            doc_.EditCell(kColZy, row + 1, doc_.Cell(kColZy, row));
            SyncRow(row + 1);
        }
        FocusGridCell(1, row + 1);
    } else if (col == 5 && !SameCents(doc_.DebitTotal(), doc_.CreditTotal())) {
        btnAdd2Click();
    }
    ShowColumnHint();
    ShowLineInfo();
}

void TfrmPzSr::ShowFirstUseTip() {
    if (PzSrIsDemo) {
        return;
    }
    const int row = GridRow();
    const auto tip = DueFirstUseTip(tips_, doc_.Mode(), GridCol(), doc_.Cell(kColKjSx, row),
                                    doc_.Cell(kColFzSx, row));
    if (tip) {
        // Chosen now, for the cell the key or click is in; shown once the operator pauses, so
        // that keys typed ahead go to the grid and not to the tip's box.
        tips_.shown[static_cast<size_t>(*tip)] = true;
        pendingTips_.push_back(*tip);
    }
    if (!pendingTips_.empty()) {
        tipTimer_.start();  // every key or click in the grid postpones it
    }
}

void TfrmPzSr::ShowPendingTips() {
    if (pendingTips_.empty() || !isVisible()) {
        return;
    }
    // After the picker, box, dialog or menu in front of the window, and only while the operator
    // is in it (a box for a window minimised or left for another program would wait unseen).
    if (KeyWindow::Front() != this || QApplication::activePopupWidget() || !isActiveWindow()) {
        tipTimer_.start();
        return;
    }
    const FirstUseTip tip = pendingTips_.front();
    pendingTips_.erase(pendingTips_.begin());
    QPointer<QWidget> focus = focusWidget();
    // The box takes the keyboard: a key pressed before it is not released here.
    KeyMoves::Forget();
    ShowInformation(FirstUseTipText(tip));
    // A failed write only brings the tip back next time.
    (void)IniWriteString(iniName_, FirstUseTipSection(tip), FirstUseTipKey(tip),
                         FirstUseTipValue(tip));
    if (focus && isVisible()) {
        activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!pendingTips_.empty()) {
        tipTimer_.start();
    }
}

bool TfrmPzSr::EditorHasFocus() const {
    return editor_ && (editor_->hasFocus() || focusWidget() == editor_);
}

bool TfrmPzSr::StringGrid1MouseDown() {
    if (!SetOpen()) {
        ShowInformation(kNoSet);
        return false;
    }
    if (doc_.Mode() == VoucherMode::Browse && StringGrid1->RowCount() <= 2) {
        ShowInformation(kBrowseHint);
        return false;
    }
    return true;
}

void TfrmPzSr::StringGrid1Click() {
    ShowColumnHint();
    ShowLineInfo();
}

void TfrmPzSr::StringGrid1RowMoved(int fromRow, int toRow) {
    const bool browse = doc_.Mode() == VoucherMode::Browse;
    const bool wasModified = doc_.Modified();
    doc_.MoveLine(fromRow, toRow);
    if (browse) {
        // The order reaches the books only through 修改本笔 and 保存.
        doc_.SetModified(wasModified);
    }
    CloseEditor();
    SyncGrid();
    OpenEditorAtCurrent();
    if (browse) {
        ShowInformation(kDragReminder);
    }
}

// ---- pickers and linked windows ----

void TfrmPzSr::OpenSummaryPicker(int row) {
    KeyMoves::Forget();
    if (!ReleaseSelect2()) {
        return;
    }
    Select2Request request;
    request.Key = QStringLiteral("pzsr_zy");
    request.DbFile = QStringLiteral("cwSys.mdb");
    request.Sql = QStringLiteral("select py,wb,mc from zyGL order by py");
    request.SxField.clear();
    request.KindField.clear();
    const Select2Result chosen = RunSelect2(request);
    if (chosen.confirmed) {
        doc_.EditCell(kColZy, row, chosen.Text(QStringLiteral("mc")));
        SyncRow(row);
        if (editor_) {
            editor_->setFocus();
        }
    }
}

void TfrmPzSr::OpenAccountPicker(int row) {
    KeyMoves::Forget();
    const SelectKm2Result chosen = RunSelectKm2({PzSrDbFile(), cmbZT->currentText()});
    if (chosen.confirmed) {
        VoucherAccountRow account;
        account.dm = chosen.Text(QStringLiteral("dm"));
        account.mc = chosen.Text(QStringLiteral("mc"));
        account.sx = chosen.Text(QStringLiteral("sx"));
        account.lb = chosen.Text(QStringLiteral("lb"));
        account.fx = chosen.Text(QStringLiteral("fx"));
        PickAccount(doc_, row, account);
        SyncRow(row);
        ShowLineInfo();
    }
    if (editor_) {
        editor_->setFocus();
    }
}

void TfrmPzSr::OpenItemPicker(int row) {
    KeyMoves::Forget();
    if (!ReleaseSelect2()) {
        return;
    }
    Select2Request request;
    request.Key = QStringLiteral("pzsr_fz");
    request.ZtName = cmbZT->currentText();
    request.DbFile = PzSrDbFile();
    request.Sql = QStringLiteral("SELECT * FROM fzkmGL_sx_1bh1kj");
    request.Param1 = ItemKindForAttribute(doc_.Cell(kColKjSx, row));
    request.Param2 = doc_.Cell(kColKjdm, row);
    request.SxField.clear();
    const Select2Result chosen = RunSelect2(request);
    if (chosen.confirmed) {
        PickItem(doc_, row, chosen.Text(QStringLiteral("id")), chosen.Text(QStringLiteral("sx")),
                 chosen.Text(QStringLiteral("mc")));
        SyncRow(row);
        ShowLineInfo();
    }
    if (editor_) {
        editor_->setFocus();
    }
}

void TfrmPzSr::OpenCalculator(int row) {
    const PzSrCalcLink& link = CurrentPzSrCalcLink();
    if (!link.open) {
        return;
    }
    KeyMoves::Forget();  // the calculator takes the keyboard
    const int col = GridCol();
    QPointer<TfrmPzSr> self(this);
    link.open(this, HeaderInt(edtPzh->text()), row, [self, col, row](const QString& text) {
        if (!self || row > self->doc_.LineCount()) {
            return;
        }
        self->doc_.EditCell(col, row, text);
        self->SyncRow(row);
        self->UpdatePzTotals();
    });
}

// ---- the header fields' keys ----

bool TfrmPzSr::CheckHeaderEdit(QLineEdit* edit) {
    const QString text = edit->text();
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("年"), text, 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    if (edit == edtM) {
        return CheckNumRange(QStringLiteral("月"), text, 1, 12);
    }
    if (edit == edtPzh) {
        return CheckNumRange(QStringLiteral("凭证号"), text, 0, -1);
    }
    if (edit == edtFjs) {
        return CheckNumRange(QStringLiteral("附件数"), text, 0, -1);
    }
    return true;
}

void TfrmPzSr::AfterHeaderEdit(QLineEdit* edit) {
    if (!CheckHeaderEdit(edit)) {
        edit->setFocus();
        return;
    }
    PullHeader();
    if ((edit == edtY || edit == edtM || edit == edtPzh) && SetOpen() &&
        doc_.Mode() == VoucherMode::Browse) {
        OpenAndShow(false);
    }
}

void TfrmPzSr::HeaderKeyUp(QLineEdit* edit, int key) {
    if (!IsHeaderMoveKey(key)) {
        return;
    }
    const bool forward = key != Qt::Key_Up;
    QWidget* target = nullptr;
    bool toGrid = false;
    if (edit == edtY) {
        target = forward ? static_cast<QWidget*>(edtM)
                         : (cmbZT->isEnabled() ? static_cast<QWidget*>(cmbZT) : nullptr);
    } else if (edit == edtM) {
        target = forward ? (edtD->isEnabled() ? edtD : edtPzh) : edtY;
    } else if (edit == edtD) {
        target = forward ? edtPzh : edtM;
    } else if (edit == edtPzh) {
        if (forward) {
            target = edtFjs->isEnabled() ? edtFjs : nullptr;
            toGrid = target == nullptr;
        } else {
            target = edtD->isEnabled() ? edtD : edtM;
        }
    } else if (edit == edtFjs) {
        target = forward ? nullptr : edtPzh;
        toGrid = forward;
    }
    if (toGrid) {
        StringGrid1->setFocus();
        FocusGridCell(1, 1);
    } else if (target) {
        target->setFocus();
    }
}

// ---- the window's keys ----

void TfrmPzSr::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // the window closes only through 退出 (or its frame)
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmPzSr::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool header =
        edit && (edit == edtY || edit == edtM || edit == edtD || edit == edtPzh || edit == edtFjs);
    if (header) {
        switch (event->type()) {
            case QEvent::FocusIn:
                ActivateEngLayout(edit);
                Panel6->setText(kHeaderHint);
                break;
            case QEvent::FocusOut: {
                if (!syncing_ && !closing_ && LeavesField(event) && edit->isEnabled()) {
                    const bool wasSyncing = std::exchange(syncing_, true);
                    const bool ok = CheckHeaderEdit(edit);
                    syncing_ = wasSyncing;
                    if (!ok) {
                        edit->setFocus();
                    } else {
                        AfterHeaderEdit(edit);
                    }
                }
                break;
            }
            default:
                break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == lblModiZD && event->type() == QEvent::MouseButtonPress) {
        lblModiZDClick();
        return true;
    }
    if (watched == StringGrid1) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (StringGrid1KeyDown(key->key(), key->modifiers())) {
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (editor_ && !movingFocus_) {
                editor_->setFocus();
            }
            StringGrid1SelectCell(GridCol());
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == StringGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && !forwardingPress_) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = StringGrid1->indexAt(mouse->position().toPoint());
            dragFrom_ =
                (index.isValid() && index.column() == 0 && index.row() >= 1) ? index.row() : -1;
            // The tip is that of the cell the click moves to: chosen once the grid has taken the
            // press (below), not from the cell that was current before it.
            if (StringGrid1MouseDown()) {
                const bool was = std::exchange(forwardingPress_, true);
                QCoreApplication::sendEvent(StringGrid1->viewport(), event);
                forwardingPress_ = was;
                ShowFirstUseTip();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && dragFrom_ > 0) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = StringGrid1->indexAt(mouse->position().toPoint());
            const int from = std::exchange(dragFrom_, -1);
            if (index.isValid() && index.row() >= 1 && index.row() != from) {
                StringGrid1RowMoved(from, index.row());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
