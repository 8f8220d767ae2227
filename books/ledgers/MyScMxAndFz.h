#pragma once
// The detail and item ledger window 明细分类账 (TfrmScMxAndFz), behind the launcher command
// "明细账(三栏、数量等)": for one account set, a year and a range of months, the three-column
// ledger of a leaf account (ZbmxA13) or the ledger of one item of it (Zbmf14) with quantities or
// foreign amounts.  A click on an unticked entry shows its ledger; ticked entries are marked
// for printing.  It writes nothing.  The rules without widgets: MxLedgerCore.h.

#include <array>
#include <memory>

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>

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

// The three use filters 全部 / 曾经用过 / 本年用过 side by side.
class UseRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit UseRadioGroup(QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);  // without a click
    void ClickItem(int index);     // as the operator clicks
Q_SIGNALS:
    void Clicked();

private:
    QButtonGroup* buttons_;
};

class TfrmScMxAndFz;
extern TfrmScMxAndFz* frmScMxAndFz;

namespace MyScMxAndFz {
extern std::unique_ptr<DbQuery> qryZtList;
inline const QString kTitle = QStringLiteral("明细分类账");
}  // namespace MyScMxAndFz

// Registers the window with the launcher.
void RegisterDetailLedgerWindow();

class TfrmScMxAndFz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScMxAndFz(QWidget* parent = nullptr);
    ~TfrmScMxAndFz() override;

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
    QCheckBox* chkDspSLWB = nullptr;
    UseRadioGroup* rdoGrpKjkmUse = nullptr;
    QLineEdit* edtFilter_Kjkm = nullptr;
    QPushButton* btnFilter_Kjkm = nullptr;
    QListWidget* chkLstKjdm = nullptr;
    QWidget* Panel6 = nullptr;
    UseRadioGroup* rdoGrpFzkmUse = nullptr;
    QLineEdit* edtFilter_Fzkm = nullptr;
    QPushButton* btnFilter_Fzkm = nullptr;
    QListWidget* chkLstFzdm = nullptr;
    QLabel* Panel3 = nullptr;
    QCheckBox* chkLockToZY = nullptr;
    QLabel* lblYeFx = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* lblFzkmNum = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblNOData = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

    // Window state.
    std::unique_ptr<DbQuery> qryMxKjkm;
    std::unique_ptr<DbQuery> qryMxFzkm;
    std::unique_ptr<DbQuery> qryMxLedger;
    QString MxDbName, MxZtName, MxDwmc;
    int BeginYear = 0, BeginMonth = 0, JzYear = 0, JzMonth = 0;
    int MxKjdmPadLen = 3;
    int MxLedgerMode = 0;
    QString MxCurKjdm, MxCurKjmc;
    int MxCurKjsx = 0, MxCurKjfx = 0;
    QString MxCurFzdm;
    int MxCurFzsx = 0;
    std::array<QString, 12> MxMonthYe;
    int LastKjkmUse = 0, LastFzkmUse = 0;
    QString LastKjkmFilter, LastFzkmFilter, LastYear, LastMonth1, LastMonth2;

    // Handlers and routines.
    void cmbZTSelect();
    void ResetMxWindow();
    void SaveMxInputs();
    void FillMxKjkmList(int use, const QString& filter);
    void FillMxFzkmList(int use, const QString& code, int kjsx, const QString& filter);
    void chkLstKjdmClick();
    void chkLstFzdmClick();
    bool OpenKmLedger();
    bool OpenFzLedger();
    bool OpenMxLedger();
    void ClearMxGrid();
    void InitMxGrid();
    void InitMxGridSLWB();
    void ApplyLockToZY();
    void FillMxGrid();
    void FillMxGridSLWB();
    void FillMxLedgerGrid();
    void chkDspYJLJClick();
    void PeriodLeft(int field);
    void btnPrintClick();
    void PrintMxKm();
    void PrintMxFz();
    void StringGrid1DblClick();
    void btnToXLSClick();
    void btnHelpClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLoading(bool on);
    void ShowAccountItems(bool itemsShown);
    BookPeriodUi* period_ = nullptr;
};
