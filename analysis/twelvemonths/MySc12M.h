#pragma once
// The twelve-month table window 12个月科目数据表 (TfrmSc12M), behind the launcher command of the
// same name: for one account set, one row per account, auxiliary item or account-and-item pair
// and twelve month groups of opening, debit, credit and closing (quantity, unit price, amount),
// year-to-date or month by month, for January up to the chosen month or for the twelve months
// ending with it; the columns filtered by figure group and kind, exported to a workbook.  It only
// reads.  The rules without widgets: Sc12MCore.h.

#include <array>
#include <memory>

#include <QDialog>

#include "analysis/twelvemonths/Sc12MCore.h"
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
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class TfrmSc12M : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSc12M(QWidget* parent = nullptr);
    ~TfrmSc12M() override;

    // ---- page 输入条件 ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* lblTitle = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBegin_JzYM = nullptr;
    QLineEdit* edtY = nullptr;
    BookUpDown* UpDownY = nullptr;
    QLineEdit* edtM = nullptr;
    BookUpDown* UpDownM = nullptr;
    BookRadioGroup* rdoGrp12LX = nullptr;
    BookRadioGroup* rdoGrpY_M = nullptr;
    BookRadioGroup* rdoGrpKj_Fz = nullptr;
    BookRadioGroup* rdoGrpKj_Fz0 = nullptr;
    BookRadioGroup* rdoGrpKj_Fz2 = nullptr;
    QListWidget* chkLstKjkm1 = nullptr;
    QPlainTextEdit* memKj_Fz = nullptr;
    QListWidget* lstKj_Fz = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNO = nullptr;
    // ---- page 输出结果 ----
    QFrame* Panel5 = nullptr;
    QFrame* Panel6 = nullptr;
    QFrame* Panel7 = nullptr;
    QCheckBox* chkLockLeft = nullptr;
    QCheckBox* chkQcYe = nullptr;
    QCheckBox* chkJF = nullptr;
    QCheckBox* chkDF = nullptr;
    QCheckBox* chkQmYe = nullptr;
    QCheckBox* chkSL = nullptr;
    QCheckBox* chkDJ = nullptr;
    QCheckBox* chkJE = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QPushButton* btnToXls = nullptr;

    // ---- state ----
    std::unique_ptr<DbQuery> qryZtList;
    QString Sc12MDbName;  // empty while no set is chosen or its file is missing
    int Sc12MBeginYear = 0, Sc12MBeginMonth = 0, Sc12MJzYear = 0, Sc12MJzMonth = 0;
    int Sc12MYear = 0, Sc12MMonth = 0;
    Sc12M::Chart Sc12MChart;
    std::shared_ptr<Sc12M::Table> Sc12MTable;  // the table shown
    int Sc12MShownKind = -1;                   // the row kind of the table shown

    int ChooserRows() const;
    // What the first page holds.
    Sc12M::Conditions Conditions() const;
    GridData ExportData() const;

    // ---- handlers ----
    void cmbZTSelect();
    void rdoGrpKj_FzClick();
    void edtYChange();
    void edtMChange();
    void btnYesClick();
    void Apply12MColumnFilters();
    void chkLockLeftClick();
    void btnToXlsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildSetPanel();
    void BuildChoicePanel();
    void BuildRunPanel();
    void BuildResultPage();
    void WireForm();
    void ShowTable();
    Sc12M::Filters CurrentFilters() const;
    int NameColWidth() const;
    BookPeriodUi* period_ = nullptr;
    bool filtering_ = false;
};
