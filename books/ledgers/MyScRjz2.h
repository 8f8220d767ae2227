#pragma once
// The cash and bank journal window 日记账 (TfrmScRjz2), behind the launcher command "日记账":
// for one account set, a year and a range of months, the journal of one 户头 item (a cash box or
// a bank account) under an account with the attribute 户头 or 日记账: every voucher line with
// its running balance and the totals; for a 日记账 account the counter-party and the bill of each
// line, for a foreign-currency item on request the foreign amounts and rates.  It writes
// nothing.  The rules without widgets: RjzCore.h.

#include <memory>

#include <QDialog>

#include "core/db/DbQuery.h"

class BookGridWidget;
class BookPeriodUi;
class BookUpDown;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmScRjz2;
extern TfrmScRjz2* frmScRjz2;

namespace MyScRjz2 {
extern std::unique_ptr<DbQuery> qryZtList;
}  // namespace MyScRjz2

// Registers the window with the launcher.
void RegisterJournalWindow();

class TfrmScRjz2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScRjz2(QWidget* parent = nullptr);
    ~TfrmScRjz2() override;

    QLabel* lblTitle = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBeginYM = nullptr;
    QLineEdit* edtY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    BookUpDown* UpDownM2 = nullptr;
    QCheckBox* chkDspALL = nullptr;
    QListWidget* lstKjdm = nullptr;
    QListWidget* chkLstFzdm = nullptr;
    QLabel* Panel3 = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblNOData = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnClose = nullptr;

    // Window state.
    std::unique_ptr<DbQuery> qryRjzKjkm;
    std::unique_ptr<DbQuery> qryRjzFzkm;
    std::unique_ptr<DbQuery> qryRjzLedger;
    QString RjzDbName, RjzZtName, RjzDwmc;
    int BeginYear = 0, BeginMonth = 0, JzYear = 0, JzMonth = 0;
    int RjzKjdmPadLen = 3;
    QString RjzCurKjdm, RjzCurKjmc;
    int RjzCurKjsx = 0;
    QString RjzCurFzdm;
    int RjzCurFzsx = 0;
    QString LastYear, LastMonth1, LastMonth2;

    // Handlers and routines.
    void cmbZTSelect();
    void InitRjzGrid();
    void SetRjzColumns();
    void FillRjzKjkmList();
    void FillRjzFzkmList();
    void lstKjdmClick();
    void chkLstFzdmClick();
    bool OpenRjzLedger();
    void ClearRjzGrid();
    void FillRjzGrid();
    void PeriodLeft(int field);
    void StringGrid1DblClick();
    void btnPrintClick();
    void btnToXLSClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BookPeriodUi* period_ = nullptr;
};
