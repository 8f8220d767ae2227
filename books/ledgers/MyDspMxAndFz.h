#pragma once
// The detail ledger pop-up 明细账 (TfrmDspMxAndFz): the whole year of one account's ledger
// (ZbmxA13) or of one item of it (Zbmf14), placed on the first row of a month, read-only.  The
// balance table and the account summary open it on a double click: they set the unit variables
// below and the captions of lblZtmc and lblKjFzmc, show it modally and free it.

#include <array>
#include <memory>

#include <QDialog>
#include <QString>

#include "core/db/DbQuery.h"

class BookGridWidget;
class QCheckBox;
class QLabel;

extern QString DspMxDbName;
extern QString DspMxZtName;
extern QString DspMxYear;
extern QString DspMxMonth;
extern QString DspMxKjdm;
extern int DspMxIsFz;
extern QString DspMxFzdm1;
extern QString DspMxKjmc;
extern int DspMxKjsx;
extern int DspMxWbFlag;

class TfrmDspMxAndFz;
extern TfrmDspMxAndFz* frmDspMxAndFz;

class TfrmDspMxAndFz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDspMxAndFz(QWidget* parent = nullptr);
    ~TfrmDspMxAndFz() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblKjFzmc = nullptr;
    QCheckBox* chkDspYJLJ = nullptr;
    QCheckBox* chkDspSLWB = nullptr;  // kept hidden: no function here
    BookGridWidget* StringGrid1 = nullptr;

    void FormShow();
    // Puts the grid on the first row whose 月 cell is `month` (text comparison); else nothing.
    void PlaceOnMonth(const QString& month);
    void chkDspYJLJClick();
    void StringGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Fill();
    std::unique_ptr<DbQuery> qryLedger_;
    std::array<QString, 12> monthYe_;
    bool shown_ = false;
};
