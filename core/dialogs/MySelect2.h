#pragma once
// The generic picker: the operator picks one record of the list the caller names (voucher-line
// descriptions, auxiliary items, counter-party units) by typing part of its code, pinyin code,
// wubi code or name; the list follows every change of the text.  Its parameters, result and
// rules are in Select2Core.h.  The unit keeps the one window, created on first use
// (PrepareSelect2); its users and the launcher free it (FreePickers.h).  The remembered search and
// position live in the picker's state (Select2State) and survive the window.  An opener runs it
// with a request and reads the result it hands back (RunSelect2).

#include "core/dialogs/PickerWindow.h"
#include "core/dialogs/Select2Core.h"

class TfrmSelect2 : public PickerWindow {
    Q_OBJECT
public:
    using Request = Select2Request;
    using Result = Select2Result;
    explicit TfrmSelect2(QWidget* parent = nullptr);

    // The window is kept between uses: it takes each opener's request before it is shown.
    void TakeRequest(const Select2Request& request) { Select2TakeRequest(request); }
    Select2Result TakeResult() const { return Select2TakeResult(); }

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

// The generic picker kept between uses (KeptWindow.h), or nullptr.
TfrmSelect2* KeptSelect2();
// The kept generic picker; created with `parent` when there is none.
TfrmSelect2* PrepareSelect2(QWidget* parent = nullptr);
// Frees the kept window; the next caller creates a new one (the state of Select2Core.h stays).
// Nothing while it runs (a window opened over it frees the pickers as it closes): its opener, or
// the launcher, frees it after.
void FreeSelect2();
// Whether the kept picker is running (its opener waits for it).
bool Select2Running();
// Frees the kept window and releases its list, so that the next run reads both anew (another list
// or set); false, with nothing changed, while the picker runs: it is not asked for again.
[[nodiscard]] bool ReleaseSelect2();
// Shows the kept generic picker (created with `parent` when there is none) modally for `request`
// and hands back its result.
Select2Result RunSelect2(const Select2Request& request, QWidget* parent = nullptr);
