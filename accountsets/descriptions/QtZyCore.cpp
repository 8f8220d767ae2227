/*
 * Computes missing search codes directly in the database, and presents an open query as an
 * editable table. The model keeps at most one row of edits in memory: data() lays these values
 * over the stored records, and RecNoOf() translates shown rows into record numbers. PostPending()
 * is the step that writes them, and setData, InsertPending and DeleteRow go through it before they
 * turn to a different row. Posting, cancelling, deleting and reloading reset the model, so views
 * lose their current cell and callers must set it again.
 */
#include "accountsets/descriptions/QtZyCore.h"

#include <vector>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"

// Takes six characters starting at the first: the eight characters 生产耗用五金配件 give schywj.
QString ZyPyCode(const QString& mc) {
    return GetPyCode(mc, 1, 6);
}

QString ZyWbCode(const QString& mc) {
    return GetWbCode(mc, 1, 6);
}

bool FillMissingZyCodes(const QString& dbFile, int* changed, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (changed) {
        *changed = 0;
    }
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        return fail(conn.ErrorText());
    }
    // The select and the updates share this transaction, and each failing return below it happens
    // without a successful Commit().
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return fail(tx.ErrorText());
    }
    std::unique_ptr<DbQuery> rows;
    if (!OpenQueryInConn(rows, conn,
                         QStringLiteral("select id, mc, py, wb from zyGL order by id"))) {
        return fail(rows->ErrorText());
    }
    struct Update {
        qint64 id;
        QString py;
        QString wb;
    };
    // Collected first, so that the select can be closed before the same connection writes.
    std::vector<Update> updates;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString mc = rows->AsString(QStringLiteral("mc"));
        QString py = rows->AsString(QStringLiteral("py"));
        QString wb = rows->AsString(QStringLiteral("wb"));
        if (!py.isEmpty() && !wb.isEmpty()) {
            continue;
        }
        // Only an empty code is computed: a row read with py ffgz and an empty wb is written back
        // with ffgz unchanged.
        if (py.isEmpty()) {
            py = ZyPyCode(mc);
        }
        if (wb.isEmpty()) {
            wb = ZyWbCode(mc);
        }
        updates.push_back({rows->AsInt64(QStringLiteral("id")), py, wb});
    }
    rows.reset();
    for (const Update& u : updates) {
        if (!conn.Exec(QStringLiteral("update zyGL set py = ?, wb = ? where id = ?"),
                       {u.py, u.wb, u.id})) {
            return fail(conn.ErrorText());
        }
    }
    if (!tx.Commit()) {
        return fail(tx.ErrorText());
    }
    if (changed) {
        *changed = static_cast<int>(updates.size());
    }
    return true;
}

// ---- the model ----

ZyTableModel::ZyTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ZyTableModel::SetQuery(DbQuery* query) {
    beginResetModel();
    query_ = query;
    pendingRow_ = -1;
    pendingNew_ = false;
    pending_.clear();
    endResetModel();
}

int ZyTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !query_ || !query_->IsOpen()) {
        return 0;
    }
    // 24 stored records and a pending new row show as 25 rows; a changed stored row adds none.
    return query_->RecordCount() + (pendingNew_ ? 1 : 0);
}

int ZyTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

// A pending new row has no record, so the rows below it are shifted by one: with it at row 2, row
// 1 is record 2, row 2 gives 0 and row 3 is record 3.
int ZyTableModel::RecNoOf(int row) const {
    if (pendingNew_) {
        if (row == pendingRow_) {
            return 0;
        }
        return row > pendingRow_ ? row : row + 1;
    }
    return row + 1;
}

QVariant ZyTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !query_ || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const int col = index.column();
    // Pending values cover the stored ones; pending_ starts at mc, so column 1 reads entry 0. The
    // id column falls through to the record lookup, which gives nothing for a new row.
    if (index.row() == pendingRow_ && col >= kMc) {
        return pending_.value(col - kMc);
    }
    const int recNo = RecNoOf(index.row());
    if (recNo <= 0) {
        return {};
    }
    const QVariant v = query_->ValueAt(recNo, col);
    return v.isNull() ? QVariant(QString()) : v;
}

QVariant ZyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section == pendingRow_ ? QVariant(QStringLiteral("*")) : QVariant();
    }
    static const QStringList titles{QStringLiteral("id"), QStringLiteral("摘要短语"),
                                    QStringLiteral("拼音码"), QStringLiteral("五笔码")};
    return titles.value(section);
}

Qt::ItemFlags ZyTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.column() >= kMc) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ZyTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() < kMc || !query_) {
        return false;
    }
    const int row = index.row();
    if (pendingRow_ >= 0 && pendingRow_ != row) {
        // The cursor left the pending row: it is written first.
        if (!PostPending()) {
            return false;
        }
    }
    // All three values are copied because PostPending() writes all three fields, not just the
    // edited one. pendingRow_ is set afterwards, since data() would otherwise read from pending_
    // instead of the query.
    if (pendingRow_ < 0) {
        // The stored values first, then the row becomes the pending one.
        pending_ = {data(this->index(row, kMc)).toString(), data(this->index(row, kPy)).toString(),
                    data(this->index(row, kWb)).toString()};
        pendingRow_ = row;
        pendingNew_ = false;
    }
    QString text = value.toString();
    // Longer text is cut without a message: 40 characters for the description, 8 for either code.
    const int limit = index.column() == kMc ? 40 : 8;
    text = text.left(limit);
    pending_[index.column() - kMc] = text;
    emit dataChanged(index, index);
    // The row header must repaint to show the star of the pending row.
    emit headerDataChanged(Qt::Vertical, row, row);
    return true;
}

bool ZyTableModel::InsertPending(int row) {
    if (!query_ || !query_->IsOpen()) {
        return false;
    }
    if (!PostPending()) {
        return false;
    }
    // Clamped after posting, when rowCount() is the stored count. That count itself is allowed and
    // puts the row at the end: with 24 rows, 30 becomes 24.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows(QModelIndex(), row, row);
    pendingRow_ = row;
    pendingNew_ = true;
    pending_ = {QString(), QString(), QString()};
    endInsertRows();
    return true;
}

bool ZyTableModel::PostPending() {
    error_.clear();
    if (pendingRow_ < 0 || !query_) {
        return true;
    }
    const int row = pendingRow_;
    if (pendingNew_) {
        if (!query_->Append()) {
            error_ = query_->ErrorText();
            return false;
        }
    } else {
        if (!query_->MoveTo(RecNoOf(row)) || !query_->Edit()) {
            error_ = query_->ErrorText();
            return false;
        }
    }
    query_->SetValue(QStringLiteral("mc"), pending_[0]);
    query_->SetValue(QStringLiteral("py"), pending_[1]);
    query_->SetValue(QStringLiteral("wb"), pending_[2]);
    if (!query_->Post()) {
        error_ = query_->ErrorText();
        // Only the query's edit is cancelled; pending_ keeps the text so that it can be corrected
        // and saved again.
        query_->Cancel();
        return false;
    }
    // A new row is written and kept by the query after its last row.
    beginResetModel();
    pendingRow_ = -1;
    pendingNew_ = false;
    pending_.clear();
    endResetModel();
    return true;
}

void ZyTableModel::CancelPending() {
    if (pendingRow_ < 0) {
        return;
    }
    beginResetModel();
    pendingRow_ = -1;
    pendingNew_ = false;
    pending_.clear();
    endResetModel();
}

bool ZyTableModel::DeleteRow(int row) {
    error_.clear();
    if (!query_ || !query_->IsOpen() || row < 0 || row >= rowCount()) {
        return false;
    }
    if (row == pendingRow_) {
        // Remembered before CancelPending() clears it: a new row has no record to delete, while a
        // changed row loses its edits and its stored record is deleted below.
        const bool wasNew = pendingNew_;
        CancelPending();
        if (wasNew) {
            return true;
        }
    } else if (pendingRow_ >= 0 && !PostPending()) {
        return false;
    }
    if (!query_->MoveTo(RecNoOf(row))) {
        error_ = QStringLiteral("找不到要删除的摘要，没有删除。");
        return false;
    }
    beginResetModel();
    const bool ok = query_->Delete();
    if (!ok) {
        error_ = query_->ErrorText();
    }
    endResetModel();
    return ok;
}

// Drops a pending row without posting it, so a caller that wants it kept must call PostPending()
// first. The reset encloses Requery() so that views do not use old indexes on the new records.
bool ZyTableModel::Reload() {
    beginResetModel();
    pendingRow_ = -1;
    pendingNew_ = false;
    pending_.clear();
    const bool ok = query_ && query_->Requery();
    if (!ok && query_) {
        error_ = query_->ErrorText();
    }
    endResetModel();
    return ok;
}
