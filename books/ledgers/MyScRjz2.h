#pragma once
// The cash and bank journal window 日记账 (TfrmScRjz2), behind the launcher command "日记账":
// for one account set, a year and a range of months, the journal of one 户头 item (a cash box or
// a bank account) under an account with the attribute 户头 or 日记账: every voucher line with
// its running balance and the totals; for a 日记账 account the counter-party and the bill of each
// line, for a foreign-currency item on request the foreign amounts and rates.  It writes
// nothing.  The rules without widgets: RjzCore.h; what the book windows share:
// BookWindowCommon.h.

#include <memory>

#include "books/ledgers/BookWindowCommon.h"

class TfrmScRjz2 : public BookWindowCommon {
    Q_OBJECT
public:
    explicit TfrmScRjz2(QWidget* parent = nullptr);
    ~TfrmScRjz2() override;

    QCheckBox* chkDspALL = nullptr;
    QListWidget* lstKjdm = nullptr;
    QListWidget* chkLstFzdm = nullptr;

    // Window state.
    std::unique_ptr<DbQuery> qryRjzKjkm;
    std::unique_ptr<DbQuery> qryRjzFzkm;
    std::unique_ptr<DbQuery> qryRjzLedger;
    int RjzKjdmPadLen = 3;
    QString RjzCurKjdm, RjzCurKjmc;
    int RjzCurKjsx = 0;
    QString RjzCurFzdm;
    int RjzCurFzsx = 0;

    // Handlers and routines.
    void cmbZTSelect() override;
    void InitRjzGrid();
    void SetRjzColumns();
    void FillRjzKjkmList();
    void FillRjzFzkmList();
    void lstKjdmClick();
    void chkLstFzdmClick();
    bool OpenRjzLedger();
    void FillRjzGrid();
    void btnPrintClick() override;
    void btnToXLSClick() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();  // the layout
    QWidget* BuildLists();
    void WireForm();  // the handlers
    // Forgets the account's item: no item shown, the foreign switch unticked and hidden.
    void ForgetItem();
};
