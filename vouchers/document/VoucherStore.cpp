#include "vouchers/document/VoucherStore.h"

#include <algorithm>

#include <QSet>
#include <QStringBuilder>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MonthSums.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherLine.h"

namespace {

const QString kTable = QStringLiteral("pzGL");

// The columns a line writes, in WriteVoucherRow's order.
const QStringList& WrittenColumns() {
    static const QStringList columns{
        QStringLiteral("year"),  QStringLiteral("month"),   QStringLiteral("day"),
        QStringLiteral("pzh"),   QStringLiteral("XhinPzh"), QStringLiteral("fjs"),
        QStringLiteral("zy"),    QStringLiteral("jfJE"),    QStringLiteral("dfJE"),
        QStringLiteral("kjdm"),  QStringLiteral("kjsx"),    QStringLiteral("fzdm1"),
        QStringLiteral("fzsx"),  QStringLiteral("fzdm2"),   QStringLiteral("qtxx1"),
        QStringLiteral("qtxx2"), QStringLiteral("jfSL"),    QStringLiteral("jfDJ"),
        QStringLiteral("dfSL"),  QStringLiteral("dfDJ"),    QStringLiteral("bz")};
    return columns;
}
const QStringList kPreparerColumns{QStringLiteral("zdRen")};
const QStringList kSignerColumns{QStringLiteral("shRen"), QStringLiteral("jzRen"),
                                 QStringLiteral("zgRen")};
const QStringList kAutoColumns{QStringLiteral("IsAuto")};

// Every name spliced into the statements is a column of pzGL in the schema.
bool ColumnsKnown(QString* error) {
    static const bool known = [] {
        for (const QStringList* list : {&PzGLColumns(), &WrittenColumns(), &kPreparerColumns,
                                        &kSignerColumns, &kAutoColumns}) {
            for (const QString& c : *list) {
                if (!DbSchema::IsKnownColumn(kTable, c)) {
                    return false;
                }
            }
        }
        return true;
    }();
    if (!known && error) {
        *error = QStringLiteral("凭证表 pzGL 的列与数据库结构不符");
    }
    return known;
}

void SetError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

// Sets the connection's wait for other programs' locks for one write and puts the layer's own
// wait back afterwards (the connection may go back to the layer's idle connections).
class BusyTimeoutScope {
public:
    BusyTimeoutScope(DbConnection& conn, int ms) : conn_(conn), set_(ms >= 0) {
        if (set_) {
            conn_.SetBusyWait(ms);
        }
    }
    ~BusyTimeoutScope() {
        if (set_ && conn_.IsOpen()) {
            conn_.SetBusyWait(DbDetail::kBusyTimeoutMs);
        }
    }
    BusyTimeoutScope(const BusyTimeoutScope&) = delete;
    BusyTimeoutScope& operator=(const BusyTimeoutScope&) = delete;

private:
    DbConnection& conn_;
    bool set_;
};

QVariantList RowParams(const VoucherRowValues& v) {
    return {v.year,  v.month, v.day,  v.pzh,  v.xhInPzh, v.fjs,  v.zy,
            v.jfJE,  v.dfJE,  v.kjdm, v.kjsx, v.fzdm1,   v.fzsx, v.fzdm2,
            v.qtxx1, v.qtxx2, v.jfSL, v.jfDJ, v.dfSL,    v.dfDJ, v.bz};
}

void AddSigners(const VoucherRowValues& v, QStringList* columns, QVariantList* params) {
    if (v.writePreparer) {
        *columns << kPreparerColumns;
        *params << v.preparer;
    }
    if (v.writeSigners) {
        *columns << kSignerColumns;
        *params << v.auditor << v.bookKeeper << v.supervisor;
    }
}

bool InsertRow(DbConnection& conn, const VoucherRowValues& v, QString* error) {
    QStringList columns = WrittenColumns();
    QVariantList params = RowParams(v);
    if (v.isAuto || v.leaveExtrasDefault) {
        // fzdm2, qtxx1, qtxx2 and an empty bz keep the table's defaults.
        for (const QString& c : {QStringLiteral("fzdm2"), QStringLiteral("qtxx1"),
                                 QStringLiteral("qtxx2"), QStringLiteral("bz")}) {
            if (c == QStringLiteral("bz") && !v.bz.isEmpty()) {
                continue;
            }
            const qsizetype i = columns.indexOf(c);
            columns.removeAt(i);
            params.removeAt(i);
        }
    }
    if (v.isAuto) {
        columns << kAutoColumns;
        params << true;
    }
    AddSigners(v, &columns, &params);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        marks << QStringLiteral("?");
    }
    return conn.Exec(QStringLiteral("INSERT INTO pzGL (") % columns.join(QStringLiteral(", ")) %
                         QStringLiteral(") VALUES (") % marks.join(QStringLiteral(", ")) %
                         QStringLiteral(")"),
                     params, error);
}

bool UpdateRow(DbConnection& conn, qint64 id, const VoucherRowValues& v, QString* error) {
    QStringList columns = WrittenColumns();
    QVariantList params = RowParams(v);
    AddSigners(v, &columns, &params);
    QStringList sets;
    for (const QString& c : columns) {
        sets << c + QStringLiteral(" = ?");
    }
    params << id;
    return conn.Exec(QStringLiteral("UPDATE pzGL SET ") % sets.join(QStringLiteral(", ")) %
                         QStringLiteral(" WHERE ID = ?"),
                     params, error);
}

bool CountRows(DbConnection& conn, const QString& where, const QVariantList& params, int* count,
               QString* error) {
    DbQuery q;
    if (!q.Open(conn, QStringLiteral("SELECT count(*) AS n FROM pzGL WHERE ") + where, params)) {
        SetError(error, q.ErrorText());
        return false;
    }
    *count = q.AsInt(QStringLiteral("n"));
    return true;
}

// The rows of (year, month, pzh) as they are now, read through the write transaction's
// connection.
bool ReadRowsInConn(DbConnection& conn, int year, int month, int pzh,
                    std::vector<StoredVoucherRow>* rows, QString* error) {
    rows->clear();
    DbQuery q;
    if (!q.Open(conn,
                QStringLiteral("SELECT ") % PzGLColumns().join(QStringLiteral(", ")) %
                    QStringLiteral(" FROM pzGL WHERE year = ? AND month = ? AND pzh = ?"),
                {year, month, pzh})) {
        SetError(error, q.ErrorText());
        return false;
    }
    const int fields = q.FieldCount();
    for (int r = 1; r <= q.RecordCount(); ++r) {
        StoredVoucherRow row;
        row.values.reserve(static_cast<size_t>(fields));
        for (int f = 0; f < fields; ++f) {
            row.values.push_back(q.ValueAt(r, f));
        }
        rows->push_back(std::move(row));
    }
    return true;
}

// Whether the loaded voucher is still stored as loaded; false with the reason when it cannot be
// read.
bool StillAsLoaded(DbConnection& conn, const LoadedVoucher& loaded, bool* same, QString* error) {
    std::vector<StoredVoucherRow> now;
    if (!ReadRowsInConn(conn, loaded.year, loaded.month, loaded.pzh, &now, error)) {
        return false;
    }
    *same = SameStoredRows(loaded.rows, now);
    return true;
}

bool OpenForWrite(DbConnection& conn, const QString& dbFile, QString* error) {
    if (!ColumnsKnown(error)) {
        return false;
    }
    if (!conn.Open(GetDbFullName(dbFile))) {
        SetError(error, conn.ErrorText());
        return false;
    }
    return true;
}

}  // namespace

const QStringList& PzGLColumns() {
    static const QStringList columns{
        QStringLiteral("ID"),     QStringLiteral("year"),    QStringLiteral("month"),
        QStringLiteral("day"),    QStringLiteral("pzh"),     QStringLiteral("XhinPzh"),
        QStringLiteral("fjs"),    QStringLiteral("zy"),      QStringLiteral("kjdm"),
        QStringLiteral("kjsx"),   QStringLiteral("fzdm1"),   QStringLiteral("fzdm2"),
        QStringLiteral("fzsx"),   QStringLiteral("qtxx1"),   QStringLiteral("qtxx2"),
        QStringLiteral("jfSL"),   QStringLiteral("jfDJ"),    QStringLiteral("jfJE"),
        QStringLiteral("dfSL"),   QStringLiteral("dfDJ"),    QStringLiteral("dfJE"),
        QStringLiteral("IsAuto"), QStringLiteral("IsCheck"), QStringLiteral("IsJZ"),
        QStringLiteral("zdRen"),  QStringLiteral("shRen"),   QStringLiteral("jzRen"),
        QStringLiteral("zgRen"),  QStringLiteral("bz")};
    return columns;
}

QVariant StoredVoucherRow::Value(const QString& column) const {
    const QStringList& columns = PzGLColumns();
    for (qsizetype i = 0; i < columns.size() && static_cast<size_t>(i) < values.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) {
            return values[static_cast<size_t>(i)];
        }
    }
    return {};
}

QString StoredVoucherRow::Text(const QString& column) const {
    const QVariant v = Value(column);
    if (v.isNull()) {
        return {};
    }
    if (v.typeId() == QMetaType::Double) {
        return NumberCellText(v.toDouble());
    }
    return v.toString();
}

namespace {

// The order of a voucher's rows that the setting PZOrder gives.
QString RowOrder(const QString& pzOrder) {
    return pzOrder == QStringLiteral("0") ? QStringLiteral(" ORDER BY XhInPzh, ID")
                                          : QStringLiteral(" ORDER BY dfJE, jfJE, ID");
}

void TakeRows(const DbQuery& q, std::vector<StoredVoucherRow>* rows) {
    const int fields = q.FieldCount();
    for (int r = 1; r <= q.RecordCount(); ++r) {
        StoredVoucherRow row;
        row.values.reserve(static_cast<size_t>(fields));
        for (int f = 0; f < fields; ++f) {
            row.values.push_back(q.ValueAt(r, f));
        }
        rows->push_back(std::move(row));
    }
}

}  // namespace

bool ReadVoucherRows(const QString& dbFile, int year, int month, int pzh, const QString& pzOrder,
                     std::vector<StoredVoucherRow>* rows, QString* error) {
    rows->clear();
    if (!ColumnsKnown(error)) {
        return false;
    }
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT ") % PzGLColumns().join(QStringLiteral(", ")) %
                    QStringLiteral(" FROM pzGL WHERE year = ? AND month = ? AND pzh = ?") %
                    RowOrder(pzOrder),
                {year, month, pzh})) {
        SetError(error, q.ErrorText());
        return false;
    }
    TakeRows(q, rows);
    return true;
}

bool ReadVoucherRowsOfRow(const QString& dbFile, qint64 rowId, const QString& pzOrder,
                          std::vector<StoredVoucherRow>* rows, QString* error) {
    rows->clear();
    if (!ColumnsKnown(error)) {
        return false;
    }
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT ") % PzGLColumns().join(QStringLiteral(", ")) %
                    QStringLiteral(" FROM pzGL WHERE year = (SELECT year FROM pzGL WHERE ID = ?) "
                                   "AND month = (SELECT month FROM pzGL WHERE ID = ?) "
                                   "AND pzh = (SELECT pzh FROM pzGL WHERE ID = ?)") %
                    RowOrder(pzOrder),
                {rowId, rowId, rowId})) {
        SetError(error, q.ErrorText());
        return false;
    }
    TakeRows(q, rows);
    return true;
}

bool ReadMonthMaxPzh(const QString& dbFile, int year, int month, int* pzhMax, QString* error) {
    *pzhMax = 0;
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT max(pzh) AS pzhMax FROM pzGL WHERE year = ? AND month = ?"),
                {year, month})) {
        SetError(error, q.ErrorText());
        return false;
    }
    *pzhMax = q.AsInt(QStringLiteral("pzhMax"));
    return true;
}

bool VoucherNumberUsed(const QString& dbFile, int year, int month, int pzh, QString* error) {
    SetError(error, QString());
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT ID FROM pzGL WHERE year = ? AND month = ? AND pzh = ? "
                               "LIMIT 1"),
                {year, month, pzh})) {
        SetError(error, q.ErrorText());
        return false;
    }
    return !q.IsEmpty();
}

VoucherWriteResult WriteVoucher(const QString& dbFile, const VoucherWrite& write, QString* error,
                                const VoucherStoreOptions& options, qint64* savedRowId) {
    DbConnection conn;
    if (!OpenForWrite(conn, dbFile, error)) {
        return VoucherWriteResult::Failed;
    }
    BusyTimeoutScope wait(conn, options.busyTimeoutMs);
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        SetError(error, tx.ErrorText());
        return VoucherWriteResult::Failed;
    }
    const VoucherWriteResult result = WriteVoucherInConn(conn, write, error);
    if (result != VoucherWriteResult::Written) {
        return result;
    }
    qint64 rowId = 0;
    if (savedRowId) {
        // One row of the voucher as this transaction leaves it.
        DbQuery q;
        if (!q.Open(conn,
                    QStringLiteral("SELECT ID FROM pzGL WHERE year = ? AND month = ? AND pzh = ? "
                                   "ORDER BY ID LIMIT 1"),
                    {write.year, write.month, write.pzh})) {
            SetError(error, q.ErrorText());
            return VoucherWriteResult::Failed;
        }
        rowId = q.IsEmpty() ? 0 : q.ValueAt(1, 0).toLongLong();
    }
    if (!tx.Commit()) {
        SetError(error, tx.ErrorText());
        return VoucherWriteResult::Failed;
    }
    if (savedRowId) {
        *savedRowId = rowId;
    }
    return VoucherWriteResult::Written;
}

VoucherWriteResult WriteVoucherInConn(DbConnection& conn, const VoucherWrite& write,
                                      QString* error) {
    if (!ColumnsKnown(error)) {
        return VoucherWriteResult::Failed;
    }
    if (!conn.InTransaction()) {
        SetError(error, QStringLiteral("WriteVoucherInConn: no open transaction"));
        return VoucherWriteResult::Failed;
    }
    // A modification acts on the voucher as loaded, or not at all.
    if (write.checkLoaded) {
        bool same = false;
        if (!StillAsLoaded(conn, write.loaded, &same, error)) {
            return VoucherWriteResult::Failed;
        }
        if (!same) {
            return VoucherWriteResult::Changed;
        }
    }
    // The number is checked under the write lock: two program copies cannot both take it.
    if (write.requireFreeNumber) {
        int used = 0;
        if (!CountRows(conn, QStringLiteral("year = ? AND month = ? AND pzh = ?"),
                       {write.year, write.month, write.pzh}, &used, error)) {
            return VoucherWriteResult::Failed;
        }
        if (used > 0) {
            return VoucherWriteResult::NumberUsed;
        }
    }
    for (qint64 id : write.deleteIds) {
        if (!conn.Exec(QStringLiteral("DELETE FROM pzGL WHERE ID = ?"), {id}, error)) {
            return VoucherWriteResult::Failed;
        }
    }
    for (const VoucherWrite::Line& line : write.lines) {
        const bool ok = line.id == 0 ? InsertRow(conn, line.values, error)
                                     : UpdateRow(conn, line.id, line.values, error);
        if (!ok) {
            return VoucherWriteResult::Failed;
        }
    }
    return VoucherWriteResult::Written;
}

namespace {

// The IDs of the batch's items: found by kind and exact name, or added.
bool AddBatchItems(DbConnection& conn, const std::vector<VoucherBatchItem>& items,
                   std::vector<qint64>* ids, QString* error) {
    ids->clear();
    for (const VoucherBatchItem& item : items) {
        DbQuery q;
        if (!q.Open(conn, QStringLiteral("SELECT ID FROM fzkmGL WHERE bh = ? AND mc = ?"),
                    {item.bh, item.mc})) {
            SetError(error, q.ErrorText());
            return false;
        }
        if (q.RecordCount() > 0) {
            ids->push_back(q.AsInt64(QStringLiteral("ID")));
            continue;
        }
        if (!conn.Exec(QStringLiteral("INSERT INTO fzkmGL (bh, mc, sx) VALUES (?, ?, 0)"),
                       {item.bh, item.mc}, error)) {
            return false;
        }
        ids->push_back(conn.LastInsertId());
    }
    return true;
}

// The index of the first line whose (year, month, pzh) holds a stored row, or -1.
bool FirstUsedNumber(DbConnection& conn, const std::vector<VoucherBatchLine>& lines, int* index,
                     QString* error) {
    *index = -1;
    QSet<QString> asked;
    for (size_t i = 0; i < lines.size(); ++i) {
        const VoucherRowValues& v = lines[i].values;
        const QString key = QStringLiteral("%1.%2#%3").arg(v.year).arg(v.month).arg(v.pzh);
        if (asked.contains(key)) {
            continue;
        }
        asked.insert(key);
        int used = 0;
        if (!CountRows(conn, QStringLiteral("year = ? AND month = ? AND pzh = ?"),
                       {v.year, v.month, v.pzh}, &used, error)) {
            return false;
        }
        if (used > 0) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return true;
}

}  // namespace

VoucherBatchResult WriteVoucherBatch(const QString& dbFile, const VoucherBatchWrite& write,
                                     int* failedLine, QString* error,
                                     const VoucherStoreOptions& options,
                                     const std::function<void(int)>& progress) {
    if (failedLine) {
        *failedLine = -1;
    }
    DbConnection conn;
    if (!OpenForWrite(conn, dbFile, error)) {
        return VoucherBatchResult::Failed;
    }
    BusyTimeoutScope wait(conn, options.busyTimeoutMs);
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        SetError(error, tx.ErrorText());
        return VoucherBatchResult::Failed;
    }
    // The numbers are checked under the write lock: no other copy can take one until the commit.
    int used = -1;
    if (!FirstUsedNumber(conn, write.lines, &used, error)) {
        return VoucherBatchResult::Failed;
    }
    if (used >= 0) {
        if (failedLine) {
            *failedLine = used;
        }
        return VoucherBatchResult::NumberUsed;
    }
    std::vector<qint64> itemIds;
    if (!AddBatchItems(conn, write.items, &itemIds, error)) {
        return VoucherBatchResult::Failed;
    }
    for (size_t i = 0; i < write.lines.size(); ++i) {
        const VoucherBatchLine& line = write.lines[i];
        const bool ownItem = line.item >= 0 && static_cast<size_t>(line.item) < itemIds.size();
        VoucherRowValues v = line.values;
        v.fzdm1 = ownItem ? itemIds[static_cast<size_t>(line.item)] : line.values.fzdm1;
        v.writePreparer = true;
        v.writeSigners = false;
        v.leaveExtrasDefault = true;
        if (!InsertRow(conn, v, error)) {
            if (failedLine) {
                *failedLine = static_cast<int>(i);
            }
            return VoucherBatchResult::Failed;
        }
        if (progress && (i + 1) % 1000 == 0) {
            progress(static_cast<int>(i + 1));
        }
    }
    if (!tx.Commit()) {
        SetError(error, tx.ErrorText());
        return VoucherBatchResult::Failed;
    }
    if (progress) {
        progress(static_cast<int>(write.lines.size()));
    }
    return VoucherBatchResult::Written;
}

bool SameStoredRows(const std::vector<StoredVoucherRow>& loaded,
                    const std::vector<StoredVoucherRow>& now) {
    if (loaded.size() != now.size()) {
        return false;
    }
    const auto byId = [](const std::vector<StoredVoucherRow>& rows) {
        std::vector<const StoredVoucherRow*> sorted;
        for (const StoredVoucherRow& row : rows) {
            sorted.push_back(&row);
        }
        std::sort(
            sorted.begin(), sorted.end(),
            [](const StoredVoucherRow* a, const StoredVoucherRow* b) { return a->Id() < b->Id(); });
        return sorted;
    };
    const auto a = byId(loaded);
    const auto b = byId(now);
    for (size_t i = 0; i < a.size(); ++i) {
        const std::vector<QVariant>& x = a[i]->values;
        const std::vector<QVariant>& y = b[i]->values;
        if (x.size() != y.size()) {
            return false;
        }
        for (size_t c = 0; c < x.size(); ++c) {
            // Null only equals null; otherwise the type and the value as read.
            if (x[c].isNull() != y[c].isNull() ||
                (!x[c].isNull() && (x[c].typeId() != y[c].typeId() || x[c] != y[c]))) {
                return false;
            }
        }
    }
    return true;
}

VoucherDeleteResult DeleteLoadedVoucher(const QString& dbFile, const LoadedVoucher& loaded,
                                        QString* error, const VoucherStoreOptions& options) {
    DbConnection conn;
    if (!OpenForWrite(conn, dbFile, error)) {
        return VoucherDeleteResult::Failed;
    }
    BusyTimeoutScope wait(conn, options.busyTimeoutMs);
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        SetError(error, tx.ErrorText());
        return VoucherDeleteResult::Failed;
    }
    bool same = false;
    if (!StillAsLoaded(conn, loaded, &same, error)) {
        return VoucherDeleteResult::Failed;
    }
    if (!same) {
        return VoucherDeleteResult::Changed;
    }
    for (const StoredVoucherRow& row : loaded.rows) {
        if (!conn.Exec(QStringLiteral("DELETE FROM pzGL WHERE ID = ?"), {row.Id()}, error)) {
            return VoucherDeleteResult::Failed;
        }
    }
    if (!tx.Commit()) {
        SetError(error, tx.ErrorText());
        return VoucherDeleteResult::Failed;
    }
    return VoucherDeleteResult::Deleted;
}

namespace {
// DeleteVoucherRange and DeleteVoucherRangeIfAllowed in one: `allowed` empty deletes unasked.
bool DeleteVoucherRangeGuarded(const QString& dbFile, int year, int month, int fromPzh, int toPzh,
                               const QString& user,
                               const std::function<bool(bool hasOwn, bool hasOther)>& allowed,
                               bool* refused, int* deletedRows, QString* error,
                               const VoucherStoreOptions& options);
}  // namespace

bool DeleteVoucherRange(const QString& dbFile, int year, int month, int fromPzh, int toPzh,
                        int* deletedRows, QString* error, const VoucherStoreOptions& options) {
    bool refused = false;
    return DeleteVoucherRangeGuarded(dbFile, year, month, fromPzh, toPzh, QString(), {}, &refused,
                                     deletedRows, error, options);
}

bool DeleteVoucherRangeIfAllowed(const QString& dbFile, int year, int month, int fromPzh, int toPzh,
                                 const QString& user,
                                 const std::function<bool(bool hasOwn, bool hasOther)>& allowed,
                                 bool* refused, QString* error,
                                 const VoucherStoreOptions& options) {
    return DeleteVoucherRangeGuarded(dbFile, year, month, fromPzh, toPzh, user, allowed, refused,
                                     nullptr, error, options);
}

namespace {
bool DeleteVoucherRangeGuarded(const QString& dbFile, int year, int month, int fromPzh, int toPzh,
                               const QString& user,
                               const std::function<bool(bool hasOwn, bool hasOther)>& allowed,
                               bool* refused, int* deletedRows, QString* error,
                               const VoucherStoreOptions& options) {
    *refused = false;
    if (deletedRows) {
        *deletedRows = 0;
    }
    DbConnection conn;
    if (!OpenForWrite(conn, dbFile, error)) {
        return false;
    }
    BusyTimeoutScope wait(conn, options.busyTimeoutMs);
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        SetError(error, tx.ErrorText());
        return false;
    }
    if (allowed) {
        // The preparers as they are under the write lock, not as they were when asked.
        DbQuery q;
        if (!q.Open(conn,
                    QStringLiteral("SELECT DISTINCT zdRen FROM pzGL WHERE year = ? AND month = ? "
                                   "AND pzh >= ? AND pzh <= ?"),
                    {year, month, fromPzh, toPzh})) {
            SetError(error, q.ErrorText());
            return false;
        }
        bool hasOwn = false, hasOther = false;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.AsString(QStringLiteral("zdRen")).trimmed() == user.trimmed()) {
                hasOwn = true;
            } else {
                hasOther = true;
            }
        }
        if (!allowed(hasOwn, hasOther)) {
            *refused = true;
            SetError(error, QString());
            return false;
        }
    }
    // A range may hold many lines: the month sums are kept in two statements rather than once
    // per line.
    int changed = 0;
    if (!DeleteLinesKeepingMonthSums(
            conn, QStringLiteral("(year = ?) AND (month = ?) AND (pzh >= ?) AND (pzh <= ?)"),
            {year, month, fromPzh, toPzh}, &changed, error)) {
        return false;
    }
    if (!tx.Commit()) {
        SetError(error, tx.ErrorText());
        return false;
    }
    if (deletedRows) {
        *deletedRows = changed;
    }
    return true;
}
}  // namespace

bool ReadRangePreparers(const QString& dbFile, int year, int month, int fromPzh, int toPzh,
                        const QString& user, bool* hasOwn, bool* hasOther, QString* error) {
    *hasOwn = false;
    *hasOther = false;
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile),
                QStringLiteral("SELECT DISTINCT zdRen FROM pzGL WHERE year = ? AND month = ? AND "
                               "pzh >= ? AND pzh <= ?"),
                {year, month, fromPzh, toPzh})) {
        SetError(error, q.ErrorText());
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.AsString(QStringLiteral("zdRen")).trimmed() == user.trimmed()) {
            *hasOwn = true;
        } else {
            *hasOther = true;
        }
    }
    return true;
}

ShiftResult ShiftPzhInMonth(const QString& dbFile, int year, int month, int fromPzh, int direction,
                            int* movedRows, QString* error, const VoucherStoreOptions& options) {
    if (movedRows) {
        *movedRows = 0;
    }
    DbConnection conn;
    if (!OpenForWrite(conn, dbFile, error)) {
        return ShiftResult::Failed;
    }
    BusyTimeoutScope wait(conn, options.busyTimeoutMs);
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        SetError(error, tx.ErrorText());
        return ShiftResult::Failed;
    }
    int monthRows = 0;
    if (!CountRows(conn, QStringLiteral("year = ? AND month = ?"), {year, month}, &monthRows,
                   error)) {
        return ShiftResult::Failed;
    }
    if (monthRows == 0) {
        return ShiftResult::EmptyMonth;
    }
    if (direction != 0) {
        int atFrom = 0;
        if (!CountRows(conn, QStringLiteral("year = ? AND month = ? AND pzh = ?"),
                       {year, month, fromPzh}, &atFrom, error)) {
            return ShiftResult::Failed;
        }
        if (atFrom > 0) {
            return ShiftResult::NothingMoved;
        }
    }
    // One statement: SQLite checks nothing per row, so no order of the rows is needed to keep
    // two vouchers from sharing a number on the way.
    if (!conn.Exec(QStringLiteral("UPDATE pzGL SET pzh = pzh + ? WHERE year = ? AND month = ? "
                                  "AND pzh >= ?"),
                   {direction == 0 ? 1 : -1, year, month, fromPzh}, error)) {
        return ShiftResult::Failed;
    }
    const int moved = conn.ChangedRows();
    if (!tx.Commit()) {
        SetError(error, tx.ErrorText());
        return ShiftResult::Failed;
    }
    if (movedRows) {
        *movedRows = moved;
    }
    return moved > 0 ? ShiftResult::Moved : ShiftResult::NothingMoved;
}

bool ReadVoucherLookups(const QString& dbFile, VoucherLookups* lookups, QString* error) {
    lookups->accounts.clear();
    lookups->items.clear();
    lookups->accountRows.clear();
    const QString full = GetDbFullName(dbFile);
    DbQuery km;
    if (!km.Open(full, QStringLiteral("select dm,py,wb,mc,lb,fx,sx,jc from kjkmEndALL"))) {
        SetError(error, km.ErrorText());
        return false;
    }
    for (km.First(); !km.Eof(); km.Next()) {
        lookups->accounts.insert(
            km.AsString(QStringLiteral("dm")),
            VoucherAccount{km.AsString(QStringLiteral("mc")), km.AsString(QStringLiteral("lb")),
                           km.AsString(QStringLiteral("fx")), km.AsString(QStringLiteral("sx"))});
        lookups->accountRows.push_back(
            VoucherAccountRow{km.AsString(QStringLiteral("dm")), km.AsString(QStringLiteral("py")),
                              km.AsString(QStringLiteral("wb")), km.AsString(QStringLiteral("mc")),
                              km.AsString(QStringLiteral("lb")), km.AsString(QStringLiteral("fx")),
                              km.AsString(QStringLiteral("sx")), km.AsInt(QStringLiteral("jc"))});
    }
    DbQuery fz;
    if (!fz.Open(full, QStringLiteral("select id,mc,sx from fzkmGL"))) {
        SetError(error, fz.ErrorText());
        return false;
    }
    for (fz.First(); !fz.Eof(); fz.Next()) {
        lookups->items.insert(
            fz.AsInt64(QStringLiteral("id")),
            VoucherItem{fz.AsString(QStringLiteral("mc")), fz.AsString(QStringLiteral("sx"))});
    }
    return true;
}
