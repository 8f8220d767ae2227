#include "core/app/OperatorTable.h"

#include "core/app/PasswordHash.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");

void SetError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

OperatorRow ReadRow(const DbRecord& record) {
    OperatorRow row;
    row.bh = record.AsString(QStringLiteral("bh"));
    row.mc = record.AsString(QStringLiteral("mc"));
    row.mm = record.AsString(QStringLiteral("mm"));
    row.isAdmin = record.AsBool(QStringLiteral("IsAdmin"));
    row.qx = record.AsString(QStringLiteral("qx"));
    return row;
}

}  // namespace

struct OperatorTable::Impl {
    std::unique_ptr<DbQuery> query;

    // Puts the cursor on row `index` and starts editing it.
    bool EditRow(int index, QString* error) {
        if (!query || !query->MoveTo(index + 1)) {
            SetError(error, QStringLiteral("操作员不存在。"));
            return false;
        }
        if (!query->Edit()) {
            SetError(error, query->ErrorText());
            return false;
        }
        return true;
    }
    // Writes the pending values; on success `*written` becomes the row as the table now holds
    // it (read back by the write), so the rows in memory never differ from what was stored.
    bool Post(OperatorRow* written, QString* error) {
        if (query->Post()) {
            *written = ReadRow(query->Record());
            return true;
        }
        SetError(error, query->ErrorText());
        query->Cancel();
        return false;
    }
};

OperatorTable::OperatorTable() : impl_(new Impl) {}

OperatorTable::~OperatorTable() {
    CloseQuery(impl_->query);
    delete impl_;
}

bool OperatorTable::Open(const QString& orderBy, QString* error) {
    rows_.clear();
    open_ = false;
    QString sql = QStringLiteral("select * from urGL");
    if (orderBy == QStringLiteral("bh")) {
        sql += QStringLiteral(" order by bh");
    } else if (orderBy == QStringLiteral("mc")) {
        sql += QStringLiteral(" order by mc collate GBK");
    }
    if (!OpenQuery(impl_->query, kSysDb, sql)) {
        SetError(error, impl_->query ? impl_->query->ErrorText() : QString());
        CloseQuery(impl_->query);
        return false;
    }
    for (int recNo = 1; recNo <= impl_->query->RecordCount(); ++recNo) {
        rows_.push_back(ReadRow(impl_->query->RecordAt(recNo)));
    }
    open_ = true;
    return true;
}

bool OperatorTable::SetPassword(int index, const QString& normalised, QString* error) {
    const QString hash = HashPassword(normalised);
    if (hash.isEmpty()) {
        SetError(error, QStringLiteral("无法生成密码的保存形式。"));
        return false;
    }
    if (!impl_->EditRow(index, error)) {
        return false;
    }
    impl_->query->SetValue(QStringLiteral("mm"), hash);
    return impl_->Post(&rows_[static_cast<size_t>(index)], error);
}

bool OperatorTable::Add(const QString& bh, const QString& mc, bool isAdmin,
                        const QString& normalised, QString* error) {
    if (!impl_->query) {
        SetError(error, QStringLiteral("操作员表未打开。"));
        return false;
    }
    const QString hash = HashPassword(normalised);
    if (hash.isEmpty()) {
        SetError(error, QStringLiteral("无法生成密码的保存形式。"));
        return false;
    }
    if (!impl_->query->Append()) {
        SetError(error, impl_->query->ErrorText());
        return false;
    }
    impl_->query->SetValue(QStringLiteral("bh"), bh);
    impl_->query->SetValue(QStringLiteral("mc"), mc);
    impl_->query->SetValue(QStringLiteral("mm"), hash);
    impl_->query->SetValue(QStringLiteral("IsAdmin"), isAdmin ? 1 : 0);
    OperatorRow added;
    if (!impl_->Post(&added, error)) {
        return false;
    }
    rows_.push_back(added);
    return true;
}

bool OperatorTable::Change(int index, const QString& bh, const QString& mc, bool isAdmin,
                           QString* error) {
    if (!impl_->EditRow(index, error)) {
        return false;
    }
    impl_->query->SetValue(QStringLiteral("bh"), bh);
    impl_->query->SetValue(QStringLiteral("mc"), mc);
    impl_->query->SetValue(QStringLiteral("IsAdmin"), isAdmin ? 1 : 0);
    return impl_->Post(&rows_[static_cast<size_t>(index)], error);
}

bool OperatorTable::Remove(int index, QString* error) {
    if (!impl_->query || !impl_->query->MoveTo(index + 1)) {
        SetError(error, QStringLiteral("操作员不存在。"));
        return false;
    }
    if (!impl_->query->Delete()) {
        SetError(error, impl_->query->ErrorText());
        return false;
    }
    rows_.erase(rows_.begin() + index);
    return true;
}

bool OperatorTable::SetRights(int index, const QString& qx, QString* error) {
    if (!impl_->EditRow(index, error)) {
        return false;
    }
    impl_->query->SetValue(QStringLiteral("qx"), qx);
    return impl_->Post(&rows_[static_cast<size_t>(index)], error);
}

bool CompleteLogin(OperatorTable& table, int index, const QString& typedPassword, QString* error) {
    const OperatorRow row = table.Rows().at(static_cast<size_t>(index));
    CurUserMc = row.mc.trimmed();
    CurUserBh = row.bh;
    CurUserIsAdmin = row.isAdmin;
    CurUserQx = row.qx;
    if (IsPasswordHash(row.mm)) {
        return true;
    }
    // A plain value left by an earlier version: replaced by its hash now.
    QString why;
    if (!table.SetPassword(index, NormalizeLoginText(typedPassword), &why)) {
        SetError(error, DbFailureText(QStringLiteral("密码无法改为加密保存！"), why));
        return false;
    }
    return true;
}

namespace {

bool MatchesLoginPassword(const QString& typed) {
    if (CurUserBh.isEmpty()) {
        return false;
    }
    OperatorTable table;
    if (!table.Open()) {
        return false;
    }
    for (const OperatorRow& row : table.Rows()) {
        if (row.bh == CurUserBh) {
            return PasswordMatches(row.mm, typed);
        }
    }
    return false;
}

}  // namespace

bool RecheckLoginPassword(const QString& typed) {
    return MatchesLoginPassword(typed.left(10));
}

bool RecheckWholeLoginPassword(const QString& typed) {
    return MatchesLoginPassword(typed);
}
