#pragma once
// The general ledger window 总分类账 (TfrmScZz2), behind the launcher command "总账": for one
// account set, a year and a range of months, the general ledger of a first-level account over
// all its sub-accounts, optionally only its month and cumulative totals with the month-end
// balance on each month total.  A click on an unticked account shows its ledger; ticked accounts
// are marked for printing.  It writes nothing.  The rules without widgets: ZzLedgerCore.h.

#include <array>
#include <memory>

#include <QDialog>

#include "core/db/DbQuery.h"

class BookGridWidget;
class BookPeriodUi;
class BookUpDown;
class UseRadioGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmScZz2;
extern TfrmScZz2* frmScZz2;

namespace MyScZz2 {
extern std::unique_ptr<DbQuery> qryZtList;
extern QString ZzLedgerQuery;  // the saved query of the ledger rows, "zbzz13"
extern QString ZzKjkmTable;    // the table of the account list, "kjkmGL"
inline const QString kTitle = QStringLiteral("总分类账");
}  // namespace MyScZz2

// Registers the window with the launcher.
void RegisterGeneralLedgerWindow();

class TfrmScZz2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScZz2(QWidget* parent = nullptr);
    ~TfrmScZz2() override;

    QLabel* lblTitle = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBeginYM = nullptr;
    QLineEdit* edtY1 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    BookUpDown* UpDownY1 = nullptr;
    BookUpDown* UpDownM1 = nullptr;
    BookUpDown* UpDownM2 = nullptr;
    QCheckBox* chkDspYJLJ = nullptr;
    UseRadioGroup* rdoGrpKjkmUse = nullptr;
    QLineEdit* edtFilter_Kjkm = nullptr;
    QPushButton* btnFilter_Kjkm = nullptr;
    QListWidget* chkLstKjdm = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* lblYeFx = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblNOData = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnClose = nullptr;

    // Window state.
    std::unique_ptr<DbQuery> qryZzKjkm;
    std::unique_ptr<DbQuery> qryZzLedger;
    QString ZzDbFile, ZzZtName, ZzDwmc;
    int BeginYear = 0, BeginMonth = 0, JzYear = 0, JzMonth = 0;
    QString ZzKmLen1;  // the first-level code length (first character of kjgs)
    QString ZzCurKjdm;
    int ZzCurKjfx = 0;
    std::array<QString, 12> ZzMonthBal;
    int LastKjkmUse = 0;
    QString LastKjkmFilter, LastYear, LastMonth1, LastMonth2;

    // Handlers and routines.
    void cmbZTSelect();
    void ResetZzWindow();
    void InitZzGrid();
    void ClearZzGrid();
    void SaveZzParams();
    void FillZzKjkmList(int use, const QString& filter);
    void chkLstKjdmClick();
    bool OpenZzLedger();
    void FillZzGrid();
    void chkDspYJLJClick();
    void PeriodLeft(int field);
    void StringGrid1DblClick();
    void btnPrintClick();
    void btnToXLSClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BookPeriodUi* period_ = nullptr;
};
