#pragma once
// The stock and purchase-sales-stock table window 库存表、进销存表 (TfrmScJxc), behind the launcher
// command of the same name: one account set's goods items on a stock account (attribute
// 实物加数量) for a year to date or one month, with the sales and gross profit of a revenue
// account when one is chosen; previewed or exported as a formatted sheet.  It only reads.  The
// rules without widgets: JxcCore.h.

#include <memory>
#include <vector>

#include <QDialog>

#include "analysis/inventory/JxcCore.h"
#include "core/base/GridData.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookPeriodUi;
class BookRadioGroup;
class BookUpDown;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class TfrmScJxc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScJxc(QWidget* parent = nullptr);
    ~TfrmScJxc() override;

    // ---- page 输入条件 ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel5 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBegin_JzYM = nullptr;
    QLineEdit* edtY = nullptr;
    BookUpDown* UpDownY = nullptr;
    QLineEdit* edtM = nullptr;
    BookUpDown* UpDownM = nullptr;
    QComboBox* cmbKm_sp = nullptr;
    QLabel* lblKm_sp_sm = nullptr;
    QLabel* lblKm_sp_sx = nullptr;
    QComboBox* cmbKm_sr = nullptr;
    QLabel* lblKm_sr_sx = nullptr;
    QPlainTextEdit* memKm_sr = nullptr;
    BookRadioGroup* rdoGrpY_M = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNO = nullptr;
    // ---- page 输出结果 ----
    QCheckBox* chkLockSP = nullptr;
    QCheckBox* chkSale = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXls = nullptr;

    // ---- state ----
    std::unique_ptr<DbQuery> qryZtList;
    QString JxcDbName;  // empty while no set is chosen or its file is missing
    QString JxcZtName;
    QString JxcDwmc;
    int JxcBeginYear = 0, JxcBeginMonth = 0, JxcJzYear = 0, JxcJzMonth = 0;
    std::vector<Jxc::Account> JxcAccounts;  // qryJxcKm
    std::vector<Jxc::Item> JxcItems;        // qryJxcFz
    QString JxcKmSp;
    int JxcKmSpSx = 0;
    QString JxcKmSr;
    int JxcKmSrSx = 0;
    GridData JxcTable;  // the table the grid shows

    int ChooserRows() const;

    // ---- handlers ----
    void cmbZTSelect();
    void cmbKm_spSelect();
    void cmbKm_srSelect();
    void btnYesClick();
    void chkSaleClick();
    void chkLockSPClick();
    void btnPrintClick();
    void btnToXlsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void FitMemoToText();
    void BuildResultPage();
    void WireForm();
    void ShowTable();  // puts JxcTable into StringGrid1
    void ShowJxcSaleCols();
    void ExportJxcTable(bool toFile);
    BookPeriodUi* period_ = nullptr;
};
