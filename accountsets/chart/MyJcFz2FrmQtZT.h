#pragma once
// TfrmJcFz2FrmQtZT ("从其他账套导入辅助科目"): copies the auxiliary items of another account set
// into the set of the chart-of-accounts window, optionally only those with a balance at the end
// of a chosen month.  One run per opening.  The chart-of-accounts window opens it through the
// command registry with a JcFz2FrmQtZTRequest and reads its JcFz2FrmQtZTResult
// (ChartRequests.h).  The rules are in FzkmCopy.

#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/chart/ChartRequests.h"

class DbQuery;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Registers the window under "TfrmJcFz2FrmQtZT".
void RegisterJcFz2FrmQtZTWindow();

class TfrmJcFz2FrmQtZT : public QDialog {
    Q_OBJECT
public:
    using Request = JcFz2FrmQtZTRequest;
    using Result = JcFz2FrmQtZTResult;
    explicit TfrmJcFz2FrmQtZT(const JcFz2FrmQtZTRequest& request, QWidget* parent = nullptr);
    ~TfrmJcFz2FrmQtZT() override;

    JcFz2FrmQtZTResult TakeResult() const { return {imported_}; }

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

private:
    QString toDbFile_;
    QString fromDbFile_;               // the chosen source set's database; empty while none
    std::unique_ptr<DbQuery> ztList_;  // the account sets of cmbZT_frm
    bool imported_ = false;
};
