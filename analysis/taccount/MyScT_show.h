#pragma once
// The dynamic T-account view 动态丁字账 (TfrmScT_show), behind the launcher command of the same
// name: for one account set and month a T-account table per first-level account and balance
// side (title, 年初, 月初, the voucher lines side by side, 月计, 累计, 月末 as the content
// switches say), laid out by a zoom and a number of tables per row (or fitted to the window),
// in aligned rows or packed into columns; a voucher-number and an amount search colour cells; a
// double click (or Enter) on a voucher number opens the voucher display; everything exports to
// one worksheet that repeats the screen arrangement.  It only reads.  The rules without widgets:
// TAccountCore.h; one table: TAccountGridWidget.h.

#include <memory>
#include <vector>

#include <QDialog>

#include "analysis/taccount/TAccountCore.h"
#include "core/db/DbQuery.h"

class BookPeriodUi;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TAccountGridWidget;

class TfrmScT_show : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScT_show(QWidget* parent = nullptr);
    ~TfrmScT_show() override;

    // ---- components ----
    QScrollArea* scrArea = nullptr;  // the window's scrolling client area
    QWidget* pnlSheet = nullptr;     // what scrolls: the settings panel and the tables
    QFrame* pnl_set = nullptr;
    QGroupBox* grpStart = nullptr;
    QGroupBox* grpContent = nullptr;
    QGroupBox* grpLayout = nullptr;
    QGroupBox* grpFind = nullptr;
    QGroupBox* grpExport = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblYM = nullptr;
    QLineEdit* edtY = nullptr;
    QWidget* UpDownY = nullptr;
    QLineEdit* edtM = nullptr;
    QWidget* UpDownM = nullptr;
    QPushButton* btnOK = nullptr;
    QCheckBox* chkNC = nullptr;
    QCheckBox* chkYC = nullptr;
    QCheckBox* chkYM = nullptr;
    QCheckBox* chkYJ = nullptr;
    QCheckBox* chkLJ = nullptr;
    QCheckBox* chkPZ = nullptr;
    QLineEdit* edtZoom = nullptr;
    QWidget* UpDownZoom = nullptr;
    QLineEdit* edtKMs = nullptr;
    QWidget* UpDownKMs = nullptr;
    QCheckBox* chkKms2Scr = nullptr;
    QCheckBox* chkKmHSame = nullptr;
    QLineEdit* edtPzh = nullptr;
    QWidget* UpDownPzh = nullptr;
    QLineEdit* edtJE1 = nullptr;
    QWidget* UpDownJe1 = nullptr;
    QLineEdit* edtJE2 = nullptr;
    QWidget* UpDownJe2 = nullptr;
    QPushButton* btnToXLS = nullptr;
    QLabel* lblLoading = nullptr;

    // ---- state ----
    std::unique_ptr<DbQuery> qryZtList;
    QString TShowDbName;  // empty while no set is chosen or its file is missing
    QString TShowSetName;
    int TShowBeginYear = 0, TShowBeginMonth = 0, TShowJzYear = 0, TShowJzMonth = 0;
    int TShowYear = 0, TShowMonth = 0;  // the loaded month
    TAccount::MonthData TData;          // what the last build read
    std::vector<std::shared_ptr<const TAccount::Table>> TTables;
    std::vector<TAccountGridWidget*> TGrids;  // named "gaStrGrd" + index
    std::vector<TAccount::Place> TPlaces;
    TAccount::Layout TLayout;
    bool TLoading = false;
    bool TClosing = false;
    bool TFreeing = false;

    int ChooserRows() const;
    TAccount::Contents ContentSwitches() const;
    TAccount::Search CurrentSearch() const;

    // ---- handlers ----
    void FormShow();
    void cmbZTSelect();
    void btnOKClick();
    void RebuildTAccounts();   // the content switches
    void RelayoutTAccounts();  // zoom, tables per row, fitting, alignment
    void RefreshTGrids();      // the searches
    void chkKms2ScrClick();
    void TGridDblClick(TAccountGridWidget* grid);
    void btnToXLSClick();
    // The export into `folder` (the folder browser's answer); false when refused or failed.
    bool ExportTAccountsTo(const QString& folder);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildStartGroup();
    void BuildContentGroup();
    void BuildLayoutGroup();
    void BuildFindGroup();
    void BuildExportGroup();
    void WireForm();
    void FreeTGrids();
    void MakeTGrids();  // one grid per table, laid out and placed
    void ComputeTLayout();
    void PlaceTGrids();
    bool CheckField(QLineEdit* edit) const;
    int PanelHeight() const;
    BookPeriodUi* period_ = nullptr;
};
