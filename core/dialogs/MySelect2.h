#pragma once
// The generic picker: the operator picks one record of the list the caller names (voucher-line
// descriptions, auxiliary items, counter-party units) by typing part of its code, pinyin code,
// wubi code or name; the list follows every change of the text.  Its parameters, result and
// rules are in Select2Core.h.  The window is created on first use into frmSelect2; its users
// and the launcher free it (FreePickers.h).  The remembered search and position live in the unit
// variables and survive the window.

#include "core/dialogs/PickerWindow.h"
#include "core/dialogs/Select2Core.h"

class TfrmSelect2 : public PickerWindow {
    Q_OBJECT
public:
    explicit TfrmSelect2(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormCreate();
    void FormShow() override;
    void btnConfirmClick() override;
    void btnCancelClick() override;
    void btnSetClick() override;
    void txtInputChange(const QString& text);

protected:
    int EntryColumn() const override { return 2; }
    int LeftReturnColumn() const override { return Select2FirstColumn(); }

private:
    void RebuildGrid();
};

// The one generic picker, or nullptr.  Whoever frees it empties the variable.
extern TfrmSelect2* frmSelect2;
