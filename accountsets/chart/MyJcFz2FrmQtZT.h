#pragma once
// TfrmJcFz2FrmQtZT ("从其他账套导入辅助科目"): copies the auxiliary items of another account set
// into the set of the chart-of-accounts window, optionally only those with a balance at the end
// of a chosen month.  One run per opening.  The rules are in FzkmCopy.

#include <memory>

#include <QDialog>
#include <QString>

class DbQuery;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmJcFz2FrmQtZT;
extern TfrmJcFz2FrmQtZT* frmJcFz2FrmQtZT;
extern QString QtZtToDbName;
extern QString QtZtFromDbName;
extern int QtZtImported;
extern std::unique_ptr<DbQuery> qryQtZtList;

class TfrmJcFz2FrmQtZT : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcFz2FrmQtZT(QWidget* parent = nullptr);
    ~TfrmJcFz2FrmQtZT() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblFromZT = nullptr;
    QComboBox* cmbZT_frm = nullptr;
    QLabel* lblToZT = nullptr;
    QLabel* lblToZTMC = nullptr;
    QCheckBox* chkHaveYE_frm = nullptr;
    QLineEdit* edtY = nullptr;
    QLabel* lblY = nullptr;
    QLineEdit* edtM = nullptr;
    QLabel* lblM = nullptr;
    QLabel* lblMemo = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    void cmbZT_frmSelect();
    void btnYESClick();
    void btnNOClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
