#pragma once
// The window both pickers share (TfrmSelectKm2, TfrmSelect2): a search field over a grid of the
// list, the buttons 确认, 取消, the set-up button and 操作说明, and an explanation below the
// buttons that is cut off until it is asked for or shown on first use.  This class wires the
// widgets, draws the grid, moves the focus between the search field and the grid and rebuilds
// the grid from rows of texts; each picker adds its list, its filtering and its confirmation
// (SelectKm2Core.h, Select2Core.h).
//
// A double-click on a row of the list confirms that row.
//
// Keys: in the search field Enter confirms and Esc cancels; PgDn, Up, Right and Down take the
// focus to the grid.  In the grid PgUp or Up on the first row, and Left on the first data
// column, bring the focus back; Enter and Esc act when they are released.  The keys typed before
// the window has the keyboard come to it in their order, and those typed after it closed go where
// its opener moves (core/base/KeyMovesUi.h).

#include <vector>

#include <QDialog>
#include <QRect>
#include <QStringList>

#include "core/base/KeyWindowUi.h"

class QFrame;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class StringGrid;

// Shows a kept picker (TfrmSelectKm2, TfrmSelect2) in front of the window that has the keyboard
// for an opener's request (core/base/KeyWindowUi.h) and hands back its result.  A picker still
// running (asked for again from a window opened over it) is refused before it takes anything: the
// result confirms nothing and the running picker keeps its request, list and set.
template <class Picker>
typename Picker::Result RunPicker(Picker& picker, const typename Picker::Request& request) {
    if (KeyWindow::Running(&picker)) {
        return {};
    }
    picker.TakeRequest(request);
    KeyWindow::Run(picker);
    return picker.TakeResult();
}

class PickerWindow : public QDialog {
    Q_OBJECT
public:
    // Sizes and places of the designed window (client pixels).
    struct Design {
        QString objectName;
        QString caption;
        QString fontFamily;
        bool resizable = false;
        bool gridFirstInTabOrder = false;
        int clientWidth = 0;
        int cutHeight = 0;   // client height with the explanation cut off (bottom of Panel2)
        int fullHeight = 0;  // client height showing the explanation (bottom of lblMemo)
        QRect panel1;
        int label2Width = 0;
        QRect grid;
        QRect panel2;
        QRect confirm;  // the buttons, inside Panel2
        QRect cancel;
        QRect set;
        QRect help;
        QRect memo;
        QString setCaption;
        QString memoText;
        std::vector<QString> titles;  // grid columns 0.. (行号 first)
        std::vector<int> widths;
    };

    ~PickerWindow() override;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtInput = nullptr;
    QLabel* Label2 = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnHelp = nullptr;
    QLabel* lblMemo = nullptr;

    // Draws one cell: the trimmed text on the cell's colour (selection colours for the current
    // cell, the fixed colour for titles and row numbers); titles and numbers centred, data
    // left-aligned on one line, or from the top, wrapped, when the rows are tall.
    void StringGrid1DrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const;

    // First visible data row of the grid (TopRow).
    int TopRow() const;
    // Whether the explanation area is in view.
    bool ExplanationShown() const;
    // The client height that shows the explanation: down to the lower edge of lblMemo, which
    // is as tall as its lines need (at least as designed).
    int FullHeight() const;

public Q_SLOTS:
    // Runs the showing steps; called whenever the window is shown.
    virtual void FormShow() = 0;
    virtual void btnConfirmClick() = 0;
    virtual void btnCancelClick() = 0;
    virtual void btnSetClick() = 0;
    // Shows or cuts off the explanation area.
    void btnHelpClick();
    // The search field got the focus: Latin input for codes and search letters.
    void txtInputEnter();
    // A key pressed in the search field; true when it was acted on.
    bool txtInputKeyDown(int key);
    // A key pressed in the grid; true when it was acted on (the grid does not see it).
    bool StringGrid1KeyDown(int key);
    // A key released in the grid.
    void StringGrid1KeyUp(int key);
    // A key released in the search field.
    virtual void txtInputKeyUp(int key);

protected:
    PickerWindow(const Design& design, QWidget* parent);

    // The grid column that Down, Up, Right and PgDn in the search field make current.
    virtual int EntryColumn() const = 0;
    // The grid column on which Left returns the focus to the search field.
    virtual int LeftReturnColumn() const = 0;
    // The focus is going back from the grid to the search field by a key.
    virtual void ReturningToSearch() {}
    // Enter was pressed in the search field; the confirmation follows.
    virtual void EnterInSearch() {}
    // Whether data cells wrap from the top (tall rows).
    virtual bool WrapCells() const { return false; }

    // Lays the grid out and fills it: the titles and widths of the design (a column in
    // `hidden` is hidden and takes no width; the rows are expected to leave its texts empty),
    // data rows of `rowHeight` pixels, one row per entry of `rows` numbered from 1 (an empty list
    // shows one blank row numbered 1).  Afterwards row 1 is current and at the top.
    void FillGrid(const std::vector<QStringList>& rows, int rowHeight,
                  const std::vector<bool>& hidden = {});
    // Makes `col` current, scrolls to the top and makes row 1 current; then makes `topRow` the
    // first visible row and `row` the current one, each when the grid has that many data rows.
    void PlaceCursor(int col, int topRow, int row);
    // Gives the search field the focus with its whole text selected.
    void FocusSearch();
    // Sets the client height, keeping the width.
    void SetClientHeight(int height);
    // The first-use showing: explanation area in view, its text in pure red.
    void ShowFirstUseTip();

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const Design design_;
    int dataRows_ = 1;  // data rows the grid holds
};
