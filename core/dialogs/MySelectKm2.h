#pragma once
// The account picker "科目选择": the operator types part of a leaf account's code, pinyin code,
// wubi code or name, and confirms the account with Enter.  Voucher entry, the voucher list and
// the fixed-asset card window open it; its parameters, result and rules are in SelectKm2Core.h.
// The window is created on first use into frmSelectKm2 and only hidden when it closes, so the
// list, the search text and the grid position survive between uses; its users and the launcher
// free it (FreePickers.h).

#include "core/dialogs/PickerWindow.h"
#include "core/dialogs/SelectKm2Core.h"

class TfrmSelectKm2 : public PickerWindow {
    Q_OBJECT
public:
    explicit TfrmSelectKm2(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormCreate();
    void FormShow() override;
    void btnConfirmClick() override;
    void btnCancelClick() override;
    void btnSetClick() override;
    void txtInputKeyUp(int key) override;

protected:
    int EntryColumn() const override { return 1; }
    int LeftReturnColumn() const override { return 1; }
    void ReturningToSearch() override;
    bool WrapCells() const override;

private:
    void RebuildGrid();

    bool loaded_ = false;  // this window's grid has shown a list
};

// The one account picker, or nullptr.  Whoever frees it empties the variable.
extern TfrmSelectKm2* frmSelectKm2;
