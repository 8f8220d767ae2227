#pragma once
// The account picker "科目选择": the operator types part of a leaf account's code, pinyin code,
// wubi code or name, and confirms the account with Enter.  Voucher entry, the voucher list and
// the fixed-asset card window open it; its parameters, result and rules are in SelectKm2Core.h.
// The unit keeps the one window: it is created on first use (PrepareSelectKm2) and only hidden when
// it closes, so the list, the search text and the grid position survive between uses; its users and
// the launcher free it (FreePickers.h).  An opener runs it with a request and reads the result
// it hands back (RunSelectKm2).

#include "core/dialogs/PickerWindow.h"
#include "core/dialogs/SelectKm2Core.h"

class TfrmSelectKm2 : public PickerWindow {
    Q_OBJECT
public:
    using Request = SelectKm2Request;
    using Result = SelectKm2Result;
    explicit TfrmSelectKm2(QWidget* parent = nullptr);

    // The window is kept between uses: it takes each opener's request before it is shown.
    void TakeRequest(const SelectKm2Request& request) { SelectKm2TakeRequest(request); }
    SelectKm2Result TakeResult() const { return SelectKm2TakeResult(); }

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
    void EnterInSearch() override;
    bool WrapCells() const override;

private:
    void RebuildGrid();
    // Filters the list by the search text when it changed; a code typed whole makes its account
    // the current row.
    void FilterByText();

    bool loaded_ = false;  // this window's grid has shown a list
};

// The account picker kept between uses (KeptWindow.h), or nullptr.
TfrmSelectKm2* KeptSelectKm2();
// The kept account picker; created with `parent` when there is none.
TfrmSelectKm2* PrepareSelectKm2(QWidget* parent = nullptr);
// Frees the kept window; the next caller creates a new one (the state of SelectKm2Core.h stays).
// Nothing while it runs (a window opened over it frees the pickers as it closes): its opener, or
// the launcher, frees it after.
void FreeSelectKm2();
// Shows the kept account picker (created with `parent` when there is none) modally for `request`
// and hands back its result.
SelectKm2Result RunSelectKm2(const SelectKm2Request& request, QWidget* parent = nullptr);
