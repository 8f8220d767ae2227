#include "core/dialogs/SelectKm2Core.h"

#include "core/db/MyDBUtils.h"
#include "core/dialogs/PickerCore.h"

SelectKm2Vars SelectKm2;

QString SelectKm2OpenFailedText(const QString& reason) {
    return PickerOpenFailedText(QStringLiteral("科目列表"), reason);
}

void ResetSelectKm2() {
    CloseQuery(SelectKm2.qry);
    SelectKm2 = SelectKm2Vars();
}

void SelectKm2ReadTipSeen() {
    SelectKm2.TipSeen = FirstUseTipSeen(kSelectKm2TipKey);
}

ListOpen SelectKm2OpenList(bool force, QString* error) {
    if (!SelectKm2.Requery && !force) {
        return ListOpen::Kept;
    }
    SelectKm2.FilterText.clear();
    if (!OpenQuery(SelectKm2.qry, SelectKm2.DbFile, kSelectKm2Sql)) {
        if (error != nullptr) {
            *error = SelectKm2.qry ? SelectKm2.qry->ErrorText() : QString();
        }
        // No list of another account set may stay to be confirmed.
        CloseQuery(SelectKm2.qry);
        SelectKm2.Requery = true;
        return ListOpen::Failed;
    }
    SelectKm2.Requery = false;
    return ListOpen::Opened;
}

bool SelectKm2Filter(const QString& text) {
    if (!SelectKm2.qry || !SelectKm2.qry->IsOpen() || text == SelectKm2.FilterText) {
        return false;
    }
    const PickerSearch search(*SelectKm2.qry, kSelectKm2SearchFields, text, BlankSearch::Prefix);
    SelectKm2.qry->SetFilter(search.Predicate());
    SelectKm2.FilterText = text;
    return true;
}

std::vector<QStringList> SelectKm2Rows() {
    return PickerRows(SelectKm2.qry.get(), kSelectKm2Fields);
}

int SelectKm2RowHeight() {
    return SelectKm2.MaxLevel >= 5 ? 30 : 20;
}

bool SelectKm2Confirm(int row, int topRow, const QString& code) {
    SelectKm2.Ok = 0;
    if (!PositionOnRow(SelectKm2.qry.get(), row) ||
        CurrentText(SelectKm2.qry.get(), QStringLiteral("dm")) != code) {
        return false;
    }
    SelectKm2.TopRow = topRow;
    SelectKm2.Row = row;
    SelectKm2.Ok = 1;
    return true;
}

bool SelectKm2TipDue() {
    return !SelectKm2.IsDemo && !SelectKm2.TipSeen;
}

void SelectKm2WriteTipKey() {
    WriteFirstUseTip(kSelectKm2TipKey);
}

bool SelectKm2TakeKeyUp() {
    if (!SelectKm2.KeyUpArmed) {
        SelectKm2.KeyUpArmed = true;
        return false;
    }
    return true;
}
