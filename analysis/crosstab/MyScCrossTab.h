#pragma once
// The cross table window 会计科目与辅助科目交叉查询表 (TfrmScCrossTab), behind the launcher command
// of the same name: one month's balances of one account set as accounts against the auxiliary
// items of one kind (户头, 实物, 项目, 部门 or 单位), either as rows and the other as column
// groups; each group's content (year opening, month-end balance, the month's or the year's debits
// or credits) switched on its own from a menu on its heading; previewed or exported as a formatted
// sheet.  It only reads.  The rules without widgets: CrossCore.h.

#include <memory>
#include <vector>

#include <QDialog>

#include "analysis/crosstab/CrossCore.h"
#include "core/base/GridData.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookRadioGroup;
class BookUpDown;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

class TfrmScCrossTab : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScCrossTab(QWidget* parent = nullptr);
    ~TfrmScCrossTab() override;

    QLabel* Panel1 = nullptr;  // the heading
    QLabel* Panel2 = nullptr;  // "选择账套"
    QLabel* Panel3 = nullptr;  // "当前帐套", then the chosen set
    QListWidget* lstZT = nullptr;
    QLineEdit* edtY1 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    BookRadioGroup* rdoGrpSX = nullptr;
    BookRadioGroup* rdoGrpNR = nullptr;
    BookRadioGroup* rdoGrpJE_SL = nullptr;
    BookRadioGroup* rdoGrpKJ_FZ = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* lblMemo = nullptr;
    QLabel* lblLoading = nullptr;
    QFrame* Panel5 = nullptr;
    QLabel* lblPanel5Note = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;
    // The last group menu made (each press on a heading makes a new one, owned by the window).
    QMenu* CrossGroupMenu = nullptr;

    // ---- state ----
    std::unique_ptr<DbQuery> qryZtList;
    QString CrossZtName;
    QString CrossDbName;  // empty while no set is chosen or its file is missing
    int CrossBeginYear = 0, CrossBeginMonth = 0, CrossJzYear = 0, CrossJzMonth = 0;
    std::vector<Cross::Row> CrossRows;  // qryCrossData
    Cross::Names CrossNames;            // CrossLoadState, CrossKjNames, CrossFzNames
    GridData CrossGrid;                 // the table the grid shows
    int CrossLoadState() const { return CrossNames.state; }
    Cross::View CurrentView() const;

    // ---- handlers ----
    void lstZTClick();
    void PeriodChanged();  // edtY1Exit, edtM1Exit, UpDownY1Changing, UpDownM1Changing
    void rdoGrpSXClick();
    void rdoGrpNRClick();
    void rdoGrpJE_SLClick();
    void rdoGrpKJ_FZClick();
    void StringGrid1Click();
    // Opens the group menu of a heading cell (grid column, row 0 to 2) at `at`; the menu made.
    QMenu* OpenGroupMenu(int col, int row, const QPoint& at);
    void CrossGroupMenuClick(int col, int content);
    void btnPrintClick();
    void btnToXLSClick();
    void btnHelpClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void LoadCrossData(bool reopen);
    void ShowGrid();  // puts CrossGrid into StringGrid1
    void ExportCrossTab(bool toFile);
};
