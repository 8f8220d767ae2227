#include "core/dialogs/Select2Core.h"

#include "core/db/MyDBUtils.h"
#include "core/dialogs/PickerCore.h"

Select2Vars Select2;

namespace {

void ForgetSearchAndPosition() {
    Select2.LastSearch.clear();
    Select2.TopRow = 1;
    Select2.Row = 1;
}

// The kind of the listed items: every item of a "pzsr_fz" list has the kind asked for.
QString ListedKind() {
    const DbQuery* qry = Select2.qry.get();
    const QString field = Select2.KindField.trimmed();
    if (qry == nullptr || !qry->IsOpen() || qry->IsEmpty() || field.isEmpty() ||
        !qry->HasField(field)) {
        return QString();
    }
    return qry->RecordAt(1).AsString(field);
}

}  // namespace

QString Select2OpenFailedText(const QString& reason) {
    return PickerOpenFailedText(QStringLiteral("选择列表"), reason);
}

void ResetSelect2() {
    CloseQuery(Select2.qry);
    Select2 = Select2Vars();
}

void Select2ReadTipSeen() {
    Select2.TipSeen = FirstUseTipSeen(kSelect2TipKey);
}

QStringList Select2Fields() {
    return {Select2.CodeField, Select2.PyField, Select2.WbField,
            Select2.NameField, Select2.SxField, Select2.KindField};
}

bool Select2ColumnShown(int col) {
    switch (col) {
        case 1:
            return !Select2.CodeField.trimmed().isEmpty();
        case 5:
            return !Select2.SxField.trimmed().isEmpty();
        case 6:
            return !Select2.KindField.trimmed().isEmpty();
        default:
            return col >= 2 && col <= 4;
    }
}

bool Select2OffersSetButton() {
    return Select2.Sql.contains(QStringLiteral("fzkmGL"), Qt::CaseInsensitive);
}

bool Select2OpenList(QString* error) {
    if (!OpenQuery(Select2.qry, Select2.DbFile, Select2.Sql, {Select2.Param1, Select2.Param2})) {
        if (error != nullptr) {
            *error = Select2.qry ? Select2.qry->ErrorText() : QString();
        }
        CloseQuery(Select2.qry);
        return false;
    }
    return true;
}

void Select2ApplyForgetting() {
    if (Select2.DbFile != Select2.LastDbFile) {
        Select2.LastKind.clear();
        ForgetSearchAndPosition();
    }
    if (Select2.Key != Select2.LastKey) {
        Select2.LastKind.clear();
        ForgetSearchAndPosition();
    } else if (Select2.Key == QStringLiteral("pzsr_fz") && Select2.qry && !Select2.qry->IsEmpty() &&
               ListedKind() != Select2.LastKind) {
        ForgetSearchAndPosition();
    }
}

void Select2Filter(const QString& text) {
    if (!Select2.qry || !Select2.qry->IsOpen()) {
        return;
    }
    const PickerSearch search(
        *Select2.qry, {Select2.CodeField, Select2.PyField, Select2.WbField, Select2.NameField},
        text, BlankSearch::Everything);
    Select2.qry->SetFilter(search.Predicate());
}

std::vector<QStringList> Select2Rows() {
    QStringList fields = Select2Fields();
    for (int col = 1; col <= fields.size(); ++col) {
        if (!Select2ColumnShown(col)) {
            fields[col - 1].clear();
        }
    }
    return PickerRows(Select2.qry.get(), fields);
}

int Select2FirstColumn() {
    return Select2ColumnShown(1) ? 1 : 2;
}

bool Select2Confirm(int row, int topRow, const QString& search) {
    Select2.Ok = 0;
    if (!Select2.qry || Select2.DbFile.isEmpty() || !PositionOnRow(Select2.qry.get(), row)) {
        return false;
    }
    Select2.LastDbFile = Select2.DbFile;
    Select2.LastKey = Select2.Key;
    if (!Select2.KindField.trimmed().isEmpty()) {
        Select2.LastKind = CurrentText(Select2.qry.get(), Select2.KindField.trimmed());
    }
    Select2.LastSearch = search;
    Select2.TopRow = topRow;
    Select2.Row = row;
    Select2.Ok = 1;
    return true;
}

bool Select2TipDue() {
    return !Select2.IsDemo && !Select2.TipSeen;
}

void Select2WriteTipKey() {
    WriteFirstUseTip(kSelect2TipKey);
}
