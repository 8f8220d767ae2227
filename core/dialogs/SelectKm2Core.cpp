#include "core/dialogs/SelectKm2Core.h"

#include "core/base/DemoSwitch.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/PickerCore.h"

SelectKm2Vars& SelectKm2State() {
    static SelectKm2Vars state;
    return state;
}

QString SelectKm2OpenFailedText(const QString& reason) {
    return PickerOpenFailedText(QStringLiteral("科目列表"), reason);
}

void ResetSelectKm2() {
    CloseQuery(SelectKm2State().qry);
    SelectKm2State() = SelectKm2Vars();
}

void SelectKm2TakeRequest(const SelectKm2Request& request) {
    static_cast<SelectKm2Request&>(SelectKm2State()) = request;
    SelectKm2State().Ok = 0;
}

SelectKm2Result SelectKm2TakeResult() {
    return PickerResultOf(SelectKm2State().qry.get(), SelectKm2State().Ok == 1);
}

void SelectKm2ReadTipSeen() {
    SelectKm2State().TipSeen = FirstUseTipSeen(kSelectKm2TipKey);
}

ListOpen SelectKm2OpenList(bool force, QString* error) {
    if (!SelectKm2State().Requery && !force) {
        return ListOpen::Kept;
    }
    SelectKm2State().FilterText.clear();
    if (!OpenQuery(SelectKm2State().qry, SelectKm2State().DbFile, kSelectKm2Sql)) {
        if (error != nullptr) {
            *error = SelectKm2State().qry ? SelectKm2State().qry->ErrorText() : QString();
        }
        // No list of another account set may stay to be confirmed.
        CloseQuery(SelectKm2State().qry);
        SelectKm2State().Requery = true;
        return ListOpen::Failed;
    }
    SelectKm2State().Requery = false;
    return ListOpen::Opened;
}

bool SelectKm2Filter(const QString& text) {
    if (!SelectKm2State().qry || !SelectKm2State().qry->IsOpen() ||
        text == SelectKm2State().FilterText) {
        return false;
    }
    const PickerSearch search(*SelectKm2State().qry, kSelectKm2SearchFields, text,
                              BlankSearch::Prefix);
    SelectKm2State().qry->SetFilter(search.Predicate());
    SelectKm2State().FilterText = text;
    return true;
}

std::vector<QStringList> SelectKm2Rows() {
    return PickerRows(SelectKm2State().qry.get(), kSelectKm2Fields);
}

int SelectKm2CodeRow(const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    const std::vector<QStringList> codes =
        PickerRows(SelectKm2State().qry.get(), {QStringLiteral("dm")});
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i].value(0) == text) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

int SelectKm2RowHeight() {
    return SelectKm2State().MaxLevel >= 5 ? 30 : 20;
}

bool SelectKm2Confirm(int row, int topRow, const QString& code) {
    SelectKm2State().Ok = 0;
    if (!PositionOnRow(SelectKm2State().qry.get(), row) ||
        CurrentText(SelectKm2State().qry.get(), QStringLiteral("dm")) != code) {
        return false;
    }
    SelectKm2State().TopRow = topRow;
    SelectKm2State().Row = row;
    SelectKm2State().Ok = 1;
    return true;
}

bool SelectKm2TipDue() {
    return !SelectKm2State().IsDemo && !DemoSwitchRaised() && !SelectKm2State().TipSeen;
}

void SelectKm2WriteTipKey() {
    WriteFirstUseTip(kSelectKm2TipKey);
}

bool SelectKm2TakeKeyUp() {
    if (!SelectKm2State().KeyUpArmed) {
        SelectKm2State().KeyUpArmed = true;
        return false;
    }
    return true;
}
