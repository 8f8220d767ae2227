#pragma once
// The voucher statistics window 凭证相关信息 (TfrmScPz4), behind the launcher command of the same
// name: for the account set clicked in its list, a year and a range of its months, one of seven
// statistics of the vouchers (per month the highest number and the count, the numbers with their
// line counts, the illegal numbers, the debit and credit totals per month or per voucher, and
// those only of the unbalanced ones), exported to a workbook on request.  Leaving a changed
// period field empties the grid until a set or a statistic is clicked again.  It writes nothing.
// The rules without widgets: PzStatsCore.h; what it shares with the account summary:
// SetListWindow.h.

#include <array>
#include <memory>

#include "books/summaries/PzStatsCore.h"
#include "books/summaries/SetListWindow.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class TfrmScPz4 : public SetListWindow {
    Q_OBJECT
public:
    explicit TfrmScPz4(QWidget* parent = nullptr);
    ~TfrmScPz4() override;

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rdoXM1 = nullptr;
    QRadioButton* rdoXM2 = nullptr;
    QRadioButton* rdoXM3 = nullptr;
    QRadioButton* rdoXM4 = nullptr;
    QRadioButton* rdoXM5 = nullptr;
    QRadioButton* rdoXM6 = nullptr;
    QRadioButton* rdoXM7 = nullptr;
    QLabel* Panel4 = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnClose = nullptr;

    // Window state.
    QString PzStatsQueryName = QStringLiteral("Pzh_YMPzhSum");
    std::unique_ptr<DbQuery> qryPzStats;
    PzStats::Statistic PzStatsShown = PzStats::Statistic::MonthCounts;  // the grid's layout

    // The statistic of the radio buttons.
    PzStats::Statistic Statistic() const;

    // Handlers and routines.
    void lstZTClick() override;
    void RefreshPzStats();  // rdoXM1Click to rdoXM7Click
    void OpenPzStatsQuery();
    void ClearPzStatsGrid();
    void SetupPzStatsGrid();
    void FillPzStatsGrid();
    void btnToXLSClick();

protected:
    void PeriodChanged(BookPeriodUi::Field field) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();  // the layout
    void WireForm();   // the handlers
    void ClosePzStatsQuery();
    std::array<QRadioButton*, 7> Buttons() const;
};
