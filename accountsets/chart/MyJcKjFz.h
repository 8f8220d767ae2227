#pragma once
// The chart-of-accounts window TfrmJcKjFz ("会计科目与辅助科目设置"): the accounts of the chosen
// account set (kjkmGL) on the left, the auxiliary items (fzkmGL) of one kind on the right.  A
// click on an account shows the items its attribute may use.  Accounts are added and changed in
// the account editor (MyJcKm2S), items in the item editor (MyJcFz2S); deleting is done here
// (KjkmDelete).  The menu 其他快捷 exports the grids, copies items from another set
// (MyJcFz2FrmQtZT) and reserves items to accounts (MyJcKjFzFilt); the workbook imports, the
// sample workbooks, the fixed-asset card grid and the help open through the command registry,
// which says "not available yet" until their windows are registered.
//
// The launcher, the pickers' 设置 button (ChartWindowLink) and the demonstration open it; the
// demonstration drives cmbZT, StrGrd_kj, btnModi_kj, rdoGrpFzLb, btnAdd_fz and btnClose.

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/ChartRequests.h"

class DbQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QFrame;
class RadioGroupWidget;
class StringGrid;

// Registers the window with the launcher and installs it as the pickers' 设置 window.
void RegisterChartWindow();

class TfrmJcKjFz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcKjFz(const JcKjFzRequest& request = {}, QWidget* parent = nullptr);
    ~TfrmJcKjFz() override;

    // The number of account sets the chooser lists (the launcher's account-set test).
    int ZtCount() const;
    // Asks for the workbook of an import (OpenDialog1: .xls and .xlsx); empty when none was
    // chosen.  Tests replace it.
    std::function<QString(QWidget* parent)> chooseImportFile;

    QLabel* lblTitle = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblKjgs = nullptr;
    QLabel* lblKj1 = nullptr;
    QLabel* lblKj2 = nullptr;
    QLabel* lblFz1 = nullptr;
    QLabel* lblFz2 = nullptr;
    QLabel* lblArrow = nullptr;
    QLabel* lblCanUse = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* pnl_kj3 = nullptr;
    QLabel* pnl_fz3 = nullptr;
    QFrame* pnl_bottom = nullptr;
    QLineEdit* edtFilter_kj = nullptr;
    QPushButton* btnFilter_kj = nullptr;
    QLineEdit* edtFilter_fz = nullptr;
    QPushButton* btnFilter_fz = nullptr;
    StringGrid* StrGrd_kj = nullptr;
    StringGrid* StrGrd_fz = nullptr;
    RadioGroupWidget* rdoGrpFzLb = nullptr;
    QPushButton* btnAdd_kj = nullptr;
    QPushButton* btnDel_kj = nullptr;
    QPushButton* btnModi_kj = nullptr;
    QPushButton* btnAdd_fz = nullptr;
    QPushButton* btnDel_fz = nullptr;
    QPushButton* btnModi_fz = nullptr;
    QPushButton* btnOther = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* sTxtMemo = nullptr;
    QLabel* sTxtMemo2 = nullptr;
    QLabel* sTxtMemo3 = nullptr;
    QMenu* menuOther = nullptr;  // built anew at every click of 其他快捷

    // Handlers, callable by the demonstration and the tests.
    void cmbZTSelect();
    void rdoGrpFzLbClick();
    void StrGrd_kjClick();
    void btnFilter_kjClick();
    void btnFilter_fzClick();
    void btnAdd_kjClick();
    void btnDel_kjClick();
    void btnModi_kjClick();
    void btnAdd_fzClick();
    void btnDel_fzClick();
    void btnModi_fzClick();
    void btnOtherClick();
    void JcKjFzMenuClick(int index);
    void sTxtMemoClick();

    // Sets the kind of rdoGrpFzLb from code; a kind (not -1) refreshes the item grid.
    void SetFzLb(int kind);
    // The menu of 其他快捷 as it is built (the tests read its items without popping it up).
    QMenu* BuildOtherMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The value of curFzLb_ that matches no kind (after an item was added, changed or deleted).
    static constexpr int kNoKind = -2;

    void BuildForm();
    void BuildBottomPanel();
    void WireForm();
    void SetupKjkmGrid();
    void SetupFzkmGrid();
    void OpenKjkmQuery();
    void OpenFzkmQuery();
    void FillKjkmGrid();
    void FillFzkmGrid();
    void RefillKjkmGrid();
    void RefillFzkmGrid();
    void ShowItemsAfterChange(int row);
    void ResetKindList(int kind);
    void DefaultFzHints();
    bool HaveZt(const QString& message);
    void ImportXlsToZt(const QString& windowClass);
    void CopyFzkmFromOtherZt();
    void ShowReservedFzkm();

    JcKjFzRequest request_;
    std::unique_ptr<DbQuery> ztList_;  // the chooser's account sets
    QString dbFile_;  // database of the chosen set; empty while none (or its file is gone)
    QString kjgs_;    // its code rule
    std::unique_ptr<DbQuery> kjkm_;  // "select * from kjkmGL order by dm"
    std::unique_ptr<DbQuery> fzkm_;  // the items of the chosen kind, by name
    int curFzLb_ = -1;               // the kind last applied from a clicked account
};
