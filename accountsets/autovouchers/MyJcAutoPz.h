#pragma once
// The list window TfrmJcAutoPz ("期末自动生成凭证的设置"): the definitions of the vouchers that
// the period end of the chosen account set generates by itself (pzautoMcGL2), one row each, in
// their generation order.  Definitions are added and changed in the editor TfrmJcAutoPz_set,
// deleted here with their lines, and ordered by dragging rows (sort mode) and saving the order.
// The rules are in JcAutoPzCore.  Rights: category 40, command 41 add and change, 42 delete.

#include <memory>

#include <QDialog>
#include <QString>

class DbQuery;
class GridRowDragUi;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StringGrid;

// Registers the window with the launcher.
void RegisterAutoPzWindow();

class TfrmJcAutoPz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcAutoPz(QWidget* parent = nullptr);
    ~TfrmJcAutoPz() override;

    // The number of account sets the chooser lists (the launcher's account-set test).
    int ZtCount() const;

    QLabel* lblTitle = nullptr;
    QLabel* lblZT = nullptr;
    QComboBox* cmbZT = nullptr;
    StringGrid* StrGrd_mc = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnModi = nullptr;
    QPushButton* btnSort = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSort_save = nullptr;
    QPushButton* btnSort_cancel = nullptr;
    GridRowDragUi* rowDrag = nullptr;

    void cmbZTSelect();
    void btnAddClick();
    void btnDelClick();
    void btnModiClick();
    void btnSortClick();
    void btnSort_saveClick();
    void btnSort_cancelClick();

    // Normal mode (chooser and commands) or sort mode (the two sort buttons).
    void SetAutoPzSortMode(bool normal);
    bool InSortMode() const { return sortMode_; }
    // Reload: the query opened again, the grid cleared and filled.
    void Reload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void InitAutoPzGrid();
    void ClearAutoPzGrid();
    void OpenAutoPzQuery();
    void FillAutoPzGrid();
    bool HaveZt();
    void RunEditor(int mode, int bh);
    void SelectBh(int bh);

    bool sortMode_ = false;
    std::unique_ptr<DbQuery> ztList_;  // the chooser's account sets
    QString dbFile_;                   // database of the chosen set; empty while none is usable
    QString ztName_;                   // its name
    std::unique_ptr<DbQuery> defs_;    // "select * from pzAutoMcGL2 order by xh,lb,bh "
};
