#pragma once
// The balance table 科目借贷余一览表 (TfrmScJdy2), behind the launcher command of that name: for
// one account set and one month, every account's year opening, the month's and the year's debit
// and credit and the month-end balance, at the level of first-level accounts, leaf accounts or
// leaf accounts by item (with their quantities or foreign amounts ☆).  The data appear only when
// the set is clicked, after any change of period or level too.  A click on a cell of a figure
// column shows the column's totals; 科目过滤 filters the rows by account (TfrmKjkmFilt); a double
// click opens the row's ledger in the pop-up 明细账 (TfrmDspMxAndFz); 预览及打印 and 导出到Excel
// take the format settings (TfrmScJdy2Set) and hand the rows to the workbook writer
// (JdyWorkbookRequest.h).  It writes nothing.  The rules without widgets: JdyCore.h.

#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "books/balances/JdyCore.h"
#include "books/ledgers/BookSet.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookPeriodUi;
class BookUpDown;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TfrmKjkmFilt;
class TfrmScJdy2Set;

class TfrmScJdy2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScJdy2(QWidget* parent = nullptr);
    ~TfrmScJdy2() override;

    QLabel* lblTitle = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rdoZZ = nullptr;
    QRadioButton* rdoMX = nullptr;
    QRadioButton* rdoFZ = nullptr;
    QCheckBox* chkDspALL = nullptr;
    QCheckBox* chkSort = nullptr;
    QLineEdit* edtY1 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    QCheckBox* chkLockKM = nullptr;
    QPushButton* btnFilt = nullptr;
    QLabel* pnlZT = nullptr;
    QListWidget* lstZT = nullptr;
    QLabel* Panel3 = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* lblSum = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblNOData = nullptr;
    QFrame* Panel5 = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

    // The sets of the chooser; the launcher shows the window only when it holds a row.
    std::unique_ptr<DbQuery> qryZtList;
    int ChooserRows() const;

    // The chosen set: its row, its trimmed name and its database file (empty while no set is
    // chosen or its database is missing).
    BookSetInfo SetInfo;
    QString JdyZtName;
    QString JdyDbName;
    QString JdyQueryName;  // the saved query of the level chosen

    // What the grid shows: the rows read at the click on the set (none after a change of
    // period or level, or when nothing could be read), the account filter, the rows it lets
    // through and their totals; the level, order and period they were read at.
    std::shared_ptr<const std::vector<Jdy::Row>> JdyRows;
    std::optional<Jdy::CodeFilter> JdyFilter;
    std::vector<int> JdyShown;
    Jdy::Totals JdyTotals;
    Jdy::Level ShownLevel = Jdy::Level::Item;
    bool ShownByItem = false;
    Jdy::Period ShownPeriod;

    // The level the radio buttons choose.
    Jdy::Level Level() const;

    void lstZTClick();
    void OpenJdyQuery();
    void InitJdyGrid();
    void ClearJdyGrid();
    void ShowJdyQtyColumns();
    void FillJdyGrid();
    void SumJdyTotals();
    void LevelClick();  // rdoZZClick, rdoMXClick, rdoFZClick
    void chkDspALLClick();
    void chkLockKMClick();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void btnFiltClick();
    // Shows the rows the ticks of the account filter ask for, with their totals (no query); the
    // rows stay as they are when the ticks are refused.
    void ApplyFilter(const Jdy::FilterChoice& choice);
    void btnPrintClick();
    void btnToXLSClick();
    void btnHelpClick();

    // The dialogs, made on first use and kept while the window is open.
    TfrmKjkmFilt* frmKjkmFilt = nullptr;
    TfrmScJdy2Set* frmScJdy2Set = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();  // the layout
    void BuildLevelPanel();
    void WireForm();  // the handlers
    // The grid emptied and the rows forgotten, as a change of period or level leaves it.
    void ForgetRows();
    // Shows the rows the filter lets through with their totals.
    void ShowFilteredRows();
    // A period input changed: the rows shown no longer answer it.
    void PeriodChanged();
    void ShowLoading(bool on);
    // 预览及打印 (`preview`) or 导出到Excel: the format settings, then the workbook writer.
    void ExportJdy(bool preview);

    BookPeriodUi* period_ = nullptr;
};
