#pragma once
// The detail ledger pop-up 明细账 (TfrmDspMxAndFz): the whole year of one account's ledger
// (ZbmxA13; for a parent account its general ledger Zbzz13 over its sub-accounts) or of one item
// of it (Zbmf14), placed on the first row of a month, read-only.  The
// balance table and the account summary open it on a double click with a DspMxRequest
// (DspMxRequest.h) through the command registry.

#include <array>
#include <memory>

#include <QDialog>
#include <QString>

#include "books/ledgers/DspMxRequest.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class QCheckBox;
class QLabel;

class TfrmDspMxAndFz : public QDialog {
    Q_OBJECT
public:
    using Request = DspMxRequest;
    explicit TfrmDspMxAndFz(const DspMxRequest& request, QWidget* parent = nullptr);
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
    void BuildForm();  // the layout, the grid's columns
    void WireForm();   // the handlers
    void Fill();

    DspMxRequest request_;
    std::unique_ptr<DbQuery> qryLedger_;
    std::array<QString, 12> monthYe_;
    bool shown_ = false;
};
