#include "core/dialogs/PickerCore.h"

#include "core/base/MyIniFile.h"
#include "core/db/DbFailure.h"

namespace {
const QString kFirstSection = QStringLiteral("First");
}  // namespace

bool IsBlankSearch(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() > 0x20) {
            return false;
        }
    }
    return true;
}

PickerSearch::PickerSearch(const DbQuery& qry, const QStringList& fields, const QString& text,
                           BlankSearch blank)
    : text_(text) {
    for (const QString& field : fields) {
        const QString name = field.trimmed();
        if (!name.isEmpty() && qry.HasField(name)) {
            fields_.push_back(name);
        }
    }
    if (IsBlankSearch(text)) {
        keepsAll_ = blank == BlankSearch::Everything || text.isEmpty();
        prefixOnly_ = true;
    }
}

bool PickerSearch::Matches(const DbRecord& record) const {
    if (keepsAll_) {
        return true;
    }
    for (const QString& field : fields_) {
        if (record.IsNull(field)) {
            continue;
        }
        const QString value = record.AsString(field);
        if (prefixOnly_ ? value.startsWith(text_, Qt::CaseInsensitive)
                        : value.contains(text_, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

DbQuery::RowPredicate PickerSearch::Predicate() const {
    if (keepsAll_) {
        return {};
    }
    return [search = *this](const DbRecord& record) { return search.Matches(record); };
}

std::vector<QStringList> PickerRows(const DbQuery* qry, const QStringList& fields) {
    std::vector<QStringList> rows;
    if (qry == nullptr || !qry->IsOpen()) {
        return rows;
    }
    std::vector<QString> names;
    for (const QString& field : fields) {
        const QString name = field.trimmed();
        names.push_back(!name.isEmpty() && qry->HasField(name) ? name : QString());
    }
    rows.reserve(static_cast<size_t>(qry->RecordCount()));
    for (int n = 1; n <= qry->RecordCount(); ++n) {
        const DbRecord record = qry->RecordAt(n);
        QStringList texts;
        for (const QString& name : names) {
            texts << (name.isEmpty() ? QString() : record.AsString(name));
        }
        rows.push_back(texts);
    }
    return rows;
}

int RestoredRow(int remembered, int dataRows) {
    return remembered >= 1 && remembered <= dataRows ? remembered : 1;
}

bool PositionOnRow(DbQuery* qry, int row) {
    if (qry == nullptr || !qry->IsOpen()) {
        return false;
    }
    return qry->MoveTo(row);
}

QString CurrentText(const DbQuery* qry, const QString& field) {
    if (qry == nullptr || !qry->IsOpen() || !qry->HasField(field)) {
        return QString();
    }
    return qry->AsString(field);
}

PickerResult PickerResultOf(const DbQuery* qry, bool confirmed) {
    PickerResult result;
    if (!confirmed || qry == nullptr || !qry->IsOpen() || !qry->Record().IsValid()) {
        return result;
    }
    result.confirmed = true;
    for (const QString& field : qry->FieldNames()) {
        const QString key = field.toLower();
        if (!result.texts.contains(key)) {  // equal names read alike
            result.texts.insert(key, qry->AsString(field));
            result.numbers.insert(key, qry->AsInt64(field));
        }
    }
    return result;
}

bool FirstUseTipSeen(const QString& key) {
    return IniValueExists(GetCwIniName(), kFirstSection, key);
}

void WriteFirstUseTip(const QString& key) {
    const QString ini = GetCwIniName();
    if (!IniValueExists(ini, kFirstSection, key)) {
        (void)IniWriteString(ini, kFirstSection, key, QStringLiteral("1"));
    }
}

QString PickerOpenFailedText(const QString& list, const QString& reason) {
    return DbFailureText(QStringLiteral("无法打开") + list + QStringLiteral("！"), reason);
}
