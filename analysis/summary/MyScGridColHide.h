#pragma once
// The column hide dialog 不导出某些列 (TfrmScGridColHide): the columns of a result grid, ticked to
// hide them from the export.  The caller hands the grid over before each showing (SetGrid); the
// dialog lists its columns afresh every time it is shown and, on 确定, gives each its width (a
// ticked or already hidden column -1, the others 120).  取消 changes nothing.  The rules:
// GridColHideCore.h.

#include <QDialog>

class BookGridWidget;
class QLabel;
class QListWidget;
class QPushButton;

class TfrmScGridColHide : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScGridColHide(QWidget* parent = nullptr);

    // The grid to work on (ColHideGrid); the caller sets it before every showing.
    void SetGrid(BookGridWidget* grid) { ColHideGrid = grid; }

    QLabel* Panel1 = nullptr;
    QListWidget* chkLstColNO = nullptr;
    QPushButton* btnALLYes = nullptr;
    QPushButton* btnALLNot = nullptr;
    QPushButton* btnALLReverse = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void btnALLYesClick();
    void btnALLNotClick();
    void btnALLReverseClick();
    void btnConfirmClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetAll(int mode);  // 0 untick, 1 tick, 2 invert
    BookGridWidget* ColHideGrid = nullptr;
};
