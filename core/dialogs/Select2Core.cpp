#include "core/dialogs/Select2Core.h"

#include "core/base/DemoSwitch.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/PickerCore.h"

Select2Vars& Select2State() {
    static Select2Vars state;
    return state;
}

namespace {

void ForgetSearchAndPosition() {
    Select2State().LastSearch.clear();
    Select2State().TopRow = 1;
    Select2State().Row = 1;
}

// The kind of the listed items: every item of a "pzsr_fz" list has the kind asked for.
QString ListedKind() {
    const DbQuery* qry = Select2State().qry.get();
    const QString field = Select2State().KindField.trimmed();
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
    CloseQuery(Select2State().qry);
    Select2State() = Select2Vars();
}

void Select2TakeRequest(const Select2Request& request) {
    const QString ztName = Select2State().ZtName;
    static_cast<Select2Request&>(Select2State()) = request;
    if (request.ZtName.isEmpty()) {
        Select2State().ZtName = ztName;
    }
    Select2State().Ok = 0;
}

Select2Result Select2TakeResult() {
    return PickerResultOf(Select2State().qry.get(), Select2State().Ok == 1);
}

bool Select2HoldsList() {
    return Select2State().qry != nullptr;
}

QString Select2ListDbFile() {
    return Select2State().DbFile;
}

void Select2ReleaseList() {
    Select2State().qry.reset();
}

void Select2ReadTipSeen() {
    Select2State().TipSeen = FirstUseTipSeen(kSelect2TipKey);
}

QStringList Select2Fields() {
    return {Select2State().CodeField, Select2State().PyField, Select2State().WbField,
            Select2State().NameField, Select2State().SxField, Select2State().KindField};
}

bool Select2ColumnShown(int col) {
    switch (col) {
        case 1:
            return !Select2State().CodeField.trimmed().isEmpty();
        case 5:
            return !Select2State().SxField.trimmed().isEmpty();
        case 6:
            return !Select2State().KindField.trimmed().isEmpty();
        default:
            return col >= 2 && col <= 4;
    }
}

bool Select2OffersSetButton() {
    return Select2State().Sql.contains(QStringLiteral("fzkmGL"), Qt::CaseInsensitive);
}

bool Select2OpenList(QString* error) {
    if (!OpenQuery(Select2State().qry, Select2State().DbFile, Select2State().Sql,
                   {Select2State().Param1, Select2State().Param2})) {
        if (error != nullptr) {
            *error = Select2State().qry ? Select2State().qry->ErrorText() : QString();
        }
        CloseQuery(Select2State().qry);
        return false;
    }
    return true;
}

void Select2ApplyForgetting() {
    if (Select2State().DbFile != Select2State().LastDbFile) {
        Select2State().LastKind.clear();
        ForgetSearchAndPosition();
    }
    if (Select2State().Key != Select2State().LastKey) {
        Select2State().LastKind.clear();
        ForgetSearchAndPosition();
    } else if (Select2State().Key == QStringLiteral("pzsr_fz") && Select2State().qry &&
               !Select2State().qry->IsEmpty() && ListedKind() != Select2State().LastKind) {
        ForgetSearchAndPosition();
    }
}

void Select2Filter(const QString& text) {
    if (!Select2State().qry || !Select2State().qry->IsOpen()) {
        return;
    }
    const PickerSearch search(*Select2State().qry,
                              {Select2State().CodeField, Select2State().PyField,
                               Select2State().WbField, Select2State().NameField},
                              text, BlankSearch::Everything);
    Select2State().qry->SetFilter(search.Predicate());
}

std::vector<QStringList> Select2Rows() {
    QStringList fields = Select2Fields();
    for (int col = 1; col <= fields.size(); ++col) {
        if (!Select2ColumnShown(col)) {
            fields[col - 1].clear();
        }
    }
    return PickerRows(Select2State().qry.get(), fields);
}

int Select2FirstColumn() {
    return Select2ColumnShown(1) ? 1 : 2;
}

bool Select2Confirm(int row, int topRow, const QString& search) {
    Select2State().Ok = 0;
    if (!Select2State().qry || Select2State().DbFile.isEmpty() ||
        !PositionOnRow(Select2State().qry.get(), row)) {
        return false;
    }
    Select2State().LastDbFile = Select2State().DbFile;
    Select2State().LastKey = Select2State().Key;
    if (!Select2State().KindField.trimmed().isEmpty()) {
        Select2State().LastKind =
            CurrentText(Select2State().qry.get(), Select2State().KindField.trimmed());
    }
    Select2State().LastSearch = search;
    Select2State().TopRow = topRow;
    Select2State().Row = row;
    Select2State().Ok = 1;
    return true;
}

bool Select2TipDue() {
    return !Select2State().IsDemo && !DemoSwitchRaised() && !Select2State().TipSeen;
}

void Select2WriteTipKey() {
    WriteFirstUseTip(kSelect2TipKey);
}
