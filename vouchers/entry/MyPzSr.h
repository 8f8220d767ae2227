#pragma once
// The voucher entry window "记  账  凭  证" (TfrmPzSr): the operator chooses an account set and
// then browses, enters, modifies and deletes its vouchers one at a time, almost entirely from
// the keyboard.  The voucher itself (header, lines, mode, checks and saving) is the document of
// VoucherDocument.h; the keyboard rules that need no widget are in VoucherEntryCore.h.  This
// window wires them to its header edits, its grid StringGrid1 and its buttons.  The component
// names are those the demonstration drives.
//
// The grid shows the document's lines; every change goes into the document first and the grid
// is then redrawn from it.  In add and modify mode the current cell always has its editor open
// (a persistent editor); the editor's keys reach KeyDown, KeyPress and KeyUp below in that order.

#include <any>
#include <memory>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "core/base/DemoSwitch.h"
#include "core/db/DbQuery.h"
#include "vouchers/document/VoucherDocument.h"
#include "vouchers/entry/VoucherEntryCore.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QWidget;
class StringGrid;
class PzGridDelegate;

class TfrmPzSr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPzSr(QWidget* parent = nullptr);
    ~TfrmPzSr() override;

    // ---- components ----
    QLabel* lblTitle = nullptr;
    QLabel* lblIsAuto = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblJzYM = nullptr;
    QLineEdit* edtY = nullptr;
    QLineEdit* edtM = nullptr;
    QLineEdit* edtD = nullptr;
    QLineEdit* edtPzh = nullptr;
    QLineEdit* edtFjs = nullptr;
    QSpinBox* UpDownY = nullptr;
    QSpinBox* UpDownM = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPre = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* Panel9 = nullptr;
    QWidget* Panel8 = nullptr;
    QLabel* lblZG = nullptr;
    QLabel* lblJZ = nullptr;
    QLabel* lblSH = nullptr;
    QLabel* lblZD = nullptr;
    QLabel* lblModiZD = nullptr;
    QWidget* Panel5 = nullptr;
    QLabel* lblCurLn = nullptr;
    QLabel* lblKjdm = nullptr;
    QLabel* lblKjsx = nullptr;
    QLabel* lblJfsl = nullptr;
    QLabel* lblJfdj = nullptr;
    QLabel* lblDfsl = nullptr;
    QLabel* lblDfdj = nullptr;
    QLabel* lblRjz0 = nullptr;
    QLabel* lblRjz1 = nullptr;
    QLabel* lblRjz2 = nullptr;
    QLabel* lblRjz3 = nullptr;
    QLabel* Panel6 = nullptr;
    QPushButton* btnOther = nullptr;
    QPushButton* btnPrint = nullptr;
    QWidget* Panel7 = nullptr;
    QPushButton* btnAdd1 = nullptr;
    QPushButton* btnDel1 = nullptr;
    QPushButton* btnModi = nullptr;
    QPushButton* btnAdd2 = nullptr;
    QPushButton* btnDel2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

    // A first-use tip waits until the keyboard and the mouse have rested this long in the grid,
    // so that it never takes keys typed before it appeared.
    static constexpr int kTipRestMs = 600;

    // ---- state others read ----
    VoucherDocument& Document() { return doc_; }
    VoucherMode PzSrMode() const { return doc_.Mode(); }
    bool PzModified() const { return doc_.Modified(); }
    const QString& PzSrDbFile() const { return doc_.SetInfo().dbFile; }
    // The account sets of the chooser (qryZtList); the launcher shows the window only with rows.
    int ZtListCount() const;
    // The 其他快捷 menu of the last click (kept until the next click or the window's end).
    QMenu* OtherPopupMenu() const { return otherMenu_; }
    // The editor of the current cell while editing, else nullptr.
    QLineEdit* CurrentEditor() const;
    // Moves the grid's cursor (and, while editing, its editor) to (col, row).
    void SetCurrentCell(int col, int row);
    // Redraws the grid, totals, header, signers and controls from the document.
    void ShowDocument();

public Q_SLOTS:
    void cmbZTSelect();
    void btnFirstClick();
    void btnPreClick();
    void btnNextClick();
    void btnLastClick();
    void btnAdd1Click();
    void btnDel1Click();
    void btnModiClick();
    void btnAdd2Click();
    void btnDel2Click();
    void btnSaveClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnCloseClick();
    void btnPrintClick();
    void btnOtherClick();
    void lblModiZDClick();
    void UpDownYMouseUp();
    void UpDownMClick();
    void OtherMenuClick(int position);
    void StringGrid1RowMoved(int fromRow, int toRow);
    void StringGrid1Click();

    // The grid's key handlers; KeyDown and KeyPress return true when the key is used up.  KeyUp
    // is the move of an Enter released in the grid whose press came there (core/base/KeyMovesUi:
    // a picker, dialog or tip that the window opens forgets that press, KeyMoves::Forget).
    bool StringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool StringGrid1KeyPress(QChar& key);
    void StringGrid1KeyUp(int key);
    // A cell's text changed in its editor.
    void StringGrid1SetEditText(int col, int row, const QString& text);

    // The unit operations of the menu.
    void SaveLineSummary();
    void DeleteSomeVouchers();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PzGridDelegate;

    // The components at their places (MyPzSrLayout.cpp), then their signals and filters.
    void BuildForm();
    void WireForm();
    void InitVoucherGrid();
    // The totals row under the grid's amount columns.
    void PlaceTotals();
    void SetPzEditMode();
    void UpdatePzTotals();
    void ShowLineInfo();
    void ShowColumnHint();
    void ShowFirstUseTip();
    // Shows the tips waiting for a rest of the keyboard, one after the other, and gives the
    // focus back to where it was.
    void ShowPendingTips();
    // The grid's editor holds the window's focus (also while another window is in front).
    bool EditorHasFocus() const;
    void SyncGrid();
    void SyncRow(int row);
    void PullHeader();
    void PushHeader();
    bool SetOpen() const;
    void OpenAndShow(bool force);
    void AfterHeaderEdit(QLineEdit* edit);
    bool CheckHeaderEdit(QLineEdit* edit);
    void HeaderKeyUp(QLineEdit* edit, int key);
    // What the release of Enter does in the grid (the grid's StringGrid1KeyUp).
    void EnterKeyUp();
    void FocusGridCell(int col, int row);
    // The cursor back to the cell before the current one (the last cell of the line above from
    // the first column); false in the first cell of the voucher.
    bool MoveToPreviousCell();
    // The focus to the control before the grid.
    void LeaveGridBackwards();
    // A press of the mouse in the grid: without a set, or browsing an empty voucher, its
    // message and false; else true, the first-use tip of the clicked cell being due.
    bool StringGrid1MouseDown();
    void StringGrid1SelectCell(int col);
    void CurrentCellChanged(int row, int col, int prevRow, int prevCol);
    void OpenEditorAtCurrent();
    void CloseEditor();
    bool AskSaveBeforeLeaving();
    void OpenAccountPicker(int row);
    void OpenSummaryPicker(int row);
    void OpenItemPicker(int row);
    void OpenCalculator(int row);
    void OpenLaterCommand(int position);
    // 打印凭证: the print settings kept in printDialog_ for the shown voucher, then the print job
    // when the operator chose 打印.
    void OpenPrintSettings();
    // 从 Excel 导入凭证: the import dialog kept in xlsDialog_ (made through the registry on first
    // use, freed after an import that ran to its end); after such an import the item and number
    // lists are read again and the month of the import's last month is shown at voucher 1.
    void OpenXlsImport();
    // 下笔 (the next number) or 末笔 (the month's highest), with their messages at the month's
    // end; false when the month's highest number could not be read (the error was shown).
    bool MoveToLaterVoucher(bool toLast);
    // The request of the 其他快捷 dialog of menu entry `position` (nothing for the print and
    // import windows), from this window's set, header and voucher.
    std::any ToolRequest(int position) const;
    // Takes a dialog's result into the voucher: template lines loaded, the copy's target opened,
    // generated lines put in.  True when the result was shown.
    bool TakeToolDialogResult(const std::any& result);
    void FreeDialogs();
    int GridRow() const;
    int GridCol() const;

    VoucherDocument doc_;
    std::unique_ptr<DbQuery> qryZtList;
    QString dwmc_;
    QString kjgs_;
    QString iniName_;
    int imeChn_ = 0;
    FirstUseTipFlags tips_;
    std::vector<FirstUseTip> pendingTips_;
    QTimer tipTimer_;
    PzGridDelegate* delegate_ = nullptr;
    QPointer<QLineEdit> editor_;
    int editorRow_ = -1;
    int editorCol_ = -1;
    bool syncing_ = false;
    bool closing_ = false;
    bool movingFocus_ = false;
    int dragFrom_ = -1;
    bool forwardingPress_ = false;  // the grid takes a mouse press the window handed on
    int ztIndex_ = -1;              // the chooser entry of the set being worked on
    QMenu* otherMenu_ = nullptr;
    // The signer dialog's boxes as the operator left them, for its next opening.
    struct SignerBoxes {
        bool rewriteSigners = true;
        bool rewritePreparer = true;
    };
    SignerBoxes signerBoxes_;
    // The print settings, made through the registry on the first 打印凭证 and kept until the
    // window closes, so that the boxes the operator ticked stay for the next print.
    std::unique_ptr<QDialog> printDialog_;
    std::unique_ptr<QDialog> xlsDialog_;
    ChartChangeListening chartListening_;
};

// The demonstration switch of the unit: no first-use tip while it is raised.
extern bool& PzSrIsDemo;  // the program's demonstration switch (core/base/DemoSwitch.h)
