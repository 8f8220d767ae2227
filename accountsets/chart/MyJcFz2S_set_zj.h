#pragma once
// The fixed-asset card grid TfrmJcFz2S_set_zj ("录入固定资产信息"): every card (auxiliary item of
// kind 13 or 14) of the chosen account set in one grid, with its depreciation period, monthly
// charge per unit, expense account and item (F5 or Enter on an empty cell picks them, Delete
// drops them) and its descriptive fields; 保存 writes the changed rows (ZjCardCore.h), 导出到
// Excel exports the grid.  F6 shows the card's figures as of the set's bookkeeping month in the
// dialog TfrmJcFz2S_dsp_gdzc.  Opened from the chart-of-accounts window through the command
// registry (RegisterCardGridWindow).

#include <memory>

#include <QDialog>
#include <QString>

class DbQuery;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class StringGrid;
struct ZjLists;

class TfrmJcFz2S_dsp_gdzc : public QDialog {
    Q_OBJECT
public:
    // The card `id` named `mc` of the set's database `dbFile` as of `year`-`month`.
    TfrmJcFz2S_dsp_gdzc(const QString& dbFile, const QString& year, const QString& month,
                        const QString& mc, const QString& id, QWidget* parent = nullptr);
    void FormShow();

    QLabel* lblGdzc_mc_ym = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblESC = nullptr;

private:
    QString dbFile_, year_, month_, mc_, id_;
};

class TfrmJcFz2S_set_zj : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcFz2S_set_zj(QWidget* parent = nullptr);
    ~TfrmJcFz2S_set_zj() override;

    // The number of account sets the chooser lists (the launcher's account-set test).
    int ZtCount() const;

    void FormShow();
    void cmbZTSelect();
    void btnSaveClick();
    void btnToXLSClick();
    void chkLockToMCClick();
    // The grid's keys (F5, F6, Delete, Enter) on the current cell; true when handled.
    bool GridKey(int key);
    void GridEnterReleased();

    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbZT = nullptr;
    QCheckBox* chkLockToMC = nullptr;
    QLabel* lblF5 = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QWidget* pnl_memo = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    QString SetZjDbName, SetZjJzYear, SetZjJzMonth;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void SetupZjGrid();
    void ClearZjGrid();
    void FillZjGrid();
    bool ValidateZjGrid();
    std::vector<QStringList> GridRows() const;
    void PutRow(int row, const QStringList& cells);
    bool RowActive(int row) const;
    void MarkRow(int row);
    void PickAccount(int row);
    void PickItem(int row);

    std::unique_ptr<ZjLists> lists_;
    std::unique_ptr<DbQuery> ztList_;  // the chooser's account sets
    bool filling_ = false;
};

// Registers the card grid under "TfrmJcFz2S_set_zj".
void RegisterCardGridWindow();
