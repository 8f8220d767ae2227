#pragma once
// The opening-balance entry window TfrmJcYe2 ("账套初始数据录入", launcher command 初始余额输入):
// the leaf accounts of the chosen set on the left (TreeView1), the auxiliary items of the
// selected account's kind on the right (TreeView2), and the eight figures of the selected
// combination (year opening, debit and credit accumulated before the start month, balance at its
// start; amounts and quantities or foreign amounts).  Every combination is explained on the spot
// in Memo1 (validity codes 01..09, JcYe2Core.h); 保存 writes it, 全面检测 checks every stored row,
// 一览表显示 opens the opening-balance table TfrmScNcYe2.  The table, the workbook import and its
// sample workbook open through the command registry with the requests of BalanceRequests.h (the
// instructions through the help link); the import and the sample say "not available yet" until
// their windows are registered.
//
// The demonstration drives it by the component names below.

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/balances/BalanceRequests.h"
#include "accountsets/balances/JcYe2Core.h"

class DbQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Registers the window with the launcher (初始余额输入).
void RegisterJcYe2Window();

class TfrmJcYe2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcYe2(QWidget* parent = nullptr);
    ~TfrmJcYe2() override;

    // The number of account sets the chooser lists (the launcher's account-set test).
    int ZtCount() const;

    QLabel* lblTitle = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblSM = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* TreeView2 = nullptr;
    QLabel* lblKMsm = nullptr;
    QLabel* lblFZsm = nullptr;
    QLabel* lblKM = nullptr;
    QLabel* lblFZ = nullptr;
    QLabel* lblNC = nullptr;
    QLabel* lblJF = nullptr;
    QLabel* lblDF = nullptr;
    QLabel* lblYC = nullptr;
    QLineEdit* edtNC1 = nullptr;
    QLineEdit* edtJF1 = nullptr;
    QLineEdit* edtDF1 = nullptr;
    QLineEdit* edtYC1 = nullptr;
    QLineEdit* edtNC2 = nullptr;
    QLineEdit* edtJF2 = nullptr;
    QLineEdit* edtDF2 = nullptr;
    QLineEdit* edtYC2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblLoading = nullptr;
    QPushButton* btnDisp = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnFrmXLS = nullptr;
    QPushButton* btnB_S = nullptr;
    QPushButton* btnFrmGS = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

    // Handlers, callable by the demonstration and the tests.
    void cmbZTSelect();
    void TreeView1Change();
    void TreeView2Change();
    void btnSaveClick();
    void btnDispClick();
    void btnCheckClick();
    void btnToXLSClick();
    void btnB_SClick();
    void btnFrmXLSClick();
    void btnFrmGSClick();
    void btnHelpClick();

    // Operations of the unit.
    void ShowYeColumns();
    void ClearYeEdits(bool keepYearOpening);
    void FillKjkmTree();
    void FillFzkmTree();
    void LoadYeEdits();
    // YeEntryData: the figures of the edits, and the save of the selected combination (true when
    // it was written; the window's rows are read again).
    YeFigures EditFigures() const;
    bool SaveYeCombination();
    bool ValidateYeEntry(int mode);

    // The chosen set (empty database file while none).
    const QString& DbFile() const { return dbFile_; }
    int BeginYear() const { return beginYear_; }
    int BeginMonth() const { return beginMonth_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    QStringList EditTexts() const;
    QList<QLineEdit*> Edits() const;
    // The move of an Enter released in `edit` (pressed there: core/base/KeyMovesUi).
    void EnterReleased(QLineEdit* edit);
    bool HaveZt();
    bool OpenYeQueries();
    Fx SelectedSide() const;

    std::unique_ptr<DbQuery> ztList_;  // the chooser's account sets
    std::unique_ptr<DbQuery> ye_;      // the start year's yeGL rows by kjdm, fzdm1
    std::unique_ptr<DbQuery> kjkm_;    // "select dm,mc,fx,sx from kjkmEndALL"
    std::unique_ptr<DbQuery> fzkm_;    // "select id,bh,mc,sx from fzkmGL "
    QString dbFile_;
    int beginYear_ = 0;
    int beginMonth_ = 0;
    int jzYear_ = 0;
    int jzMonth_ = 0;
    bool loading_ = false;
};
