#pragma once
// The universal summary window 万能汇总统计 (TfrmScTotal), behind the launcher command of the same
// name: the voucher lines of one account set, a year and a range of its months, counted and
// summed by up to five items in the order they were ticked (month, day, voucher number, summary,
// account, auxiliary item, an interval of a debit or credit quantity, price or amount), shown
// one row per group or, with "最后一个勾选项目作为列名", with the last item as column groups;
// exported to a workbook without the columns hidden.  It only reads.  The rules without widgets:
// ScTotalCore.h and TotalPivot.h; the column hide dialog: MyScGridColHide.h.

#include <array>
#include <memory>

#include <QDialog>

#include "analysis/summary/ScTotalCore.h"
#include "analysis/summary/TotalPivot.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookPeriodUi;
class BookRadioGroup;
class BookUpDown;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TfrmScGridColHide;
class WindowRead;

class TfrmScTotal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScTotal(QWidget* parent = nullptr);
    ~TfrmScTotal() override;

    // ---- components: page 设置汇总的条件 ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblJzYM = nullptr;
    QLineEdit* edtY = nullptr;
    BookUpDown* UpDownY = nullptr;
    QLineEdit* edtM1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    BookUpDown* UpDownM2 = nullptr;
    QFrame* pnl_Order = nullptr;
    QFrame* pnl_Item = nullptr;
    std::array<QCheckBox*, ScTotal::TotalItemKinds> chkItem{};  // chkItem1 .. chkItem7
    std::array<QLabel*, ScTotal::TotalItemKinds> lblOrder{};    // lblOrder1 .. lblOrder7
    QFrame* pnl_Interval = nullptr;
    std::array<QLineEdit*, 4> edtDJ{};  // edtDJ1 .. edtDJ4
    BookRadioGroup* rdoGrpNum = nullptr;
    QCheckBox* chkLastAsCol = nullptr;
    QListWidget* lstLastItem = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnClose = nullptr;
    // ---- page 输出汇总结果 ----
    QFrame* pnl_DspALL = nullptr;
    QCheckBox* chkLockLeft = nullptr;
    QCheckBox* chkJfSL = nullptr;
    QCheckBox* chkJfDJ = nullptr;
    QCheckBox* chkJfJE = nullptr;
    QCheckBox* chkDfSL = nullptr;
    QCheckBox* chkDfDJ = nullptr;
    QCheckBox* chkDfJE = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* btnGridColHide = nullptr;
    QPushButton* btnToXls = nullptr;

    // ---- state ----
    std::unique_ptr<DbQuery> qryZtList;
    QString TotalDbName;  // empty while no set is chosen or its file is missing
    int TotalBeginYear = 0, TotalBeginMonth = 0, TotalJzYear = 0, TotalJzMonth = 0;
    ScTotal::TickOrder TotalOrder;
    int TotalItemCount = 0;
    int TotalFirstDataCol = 2;
    int TotalDataColCount = 6;
    // The table the grid shows: the plain table over the run's result, or the column-dimension
    // table (its rows as that layout numbers them, three heading rows first).
    std::shared_ptr<const ScTotal::PlainTable> TotalPlain;
    std::shared_ptr<const ScTotal::PivotTable> TotalPivot;
    bool TotalGridPivot = false;
    // The set the table was read from (its name names the workbook).
    QString TotalSetName;
    bool HasTotalGrid() const { return TotalPivot != nullptr || TotalPlain != nullptr; }
    // The column hide dialog, made on first use and freed with the window.
    std::unique_ptr<TfrmScGridColHide> frmScGridColHide;

    int ChooserRows() const;
    // The conditions of the first page.
    ScTotal::Conditions Conditions() const;
    // The table as the workbook receives it: its texts with the grid's present widths.
    GridData ExportData() const;

    // ---- handlers ----
    void cmbZTSelect();
    void SetTotalItemOrder(int kind);  // chkItem1Click .. chkItem7Click
    void rdoGrpNumClick();
    void ResetTotalConditions();  // btnClearClick
    // The statement is read on a thread of its own while the window paints, its bar moving
    // (WindowReadUi.h): the set, the period, the items and 确定 take no action meanwhile, a
    // second 确定 starts nothing, and a window closed meanwhile shows nothing of the run.  The
    // click returns once the run has started; the table, or the failure's message, comes when it
    // ends.
    void btnConfirmClick();
    // After the statement: the value list of the column-dimension layout, the table, the grid
    // and its display (or the message of an empty result).
    void FillTotalGrid(const ScTotal::Conditions& conditions, ScTotal::TotalResult result);
    void btnHelpClick();
    void ApplyTotalColumnDisplay();
    void btnToXlsClick();
    void btnGridColHideClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildConditionsPage();
    void BuildResultPage();
    void WireForm();
    void ShowTotalGrid();  // puts the table into StringGrid1
    BookPeriodUi* period_ = nullptr;
    WindowRead* reader_ = nullptr;  // runs the statement on a thread while the window paints
};
