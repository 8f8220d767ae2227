#pragma once
// The common voucher-line descriptions (zyGL of cwSys.mdb: mc the description, py and wb its
// pinyin and wubi search codes) as the window TfrmQtZy "摘要维护" keeps them: a table model over
// the window's query, with one pending row at a time (a new one, or one being typed over) that is
// written when it is saved, when the cursor leaves it, or dropped when it is cancelled; deleting
// writes at once.  Filling the missing search codes writes every row it changes in one
// transaction.

#include <memory>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

class DbQuery;

// The select of the window's query.
inline const QString kZySql = QStringLiteral("select * from zyGL order by mc collate GBK");

// The codes a description gets: pinyin initials and wubi keys of its first 6 characters.
QString ZyPyCode(const QString& mc);
QString ZyWbCode(const QString& mc);

// Gives every row of zyGL of `dbFile` whose py or wb is empty the codes of its description (a
// filled code is kept), in one transaction.  False, with the reason, when it failed; nothing is
// then changed.  `*changed` counts the rows written.
bool FillMissingZyCodes(const QString& dbFile, int* changed, QString* error);

class ZyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns as the query has them: id (hidden), mc, py, wb.
    enum Column { kId = 0, kMc = 1, kPy = 2, kWb = 3 };

    explicit ZyTableModel(QObject* parent = nullptr);

    // Shows `query` (not owned; null for none).  Drops any pending row.
    void SetQuery(DbQuery* query);
    DbQuery* Query() const { return query_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // 增加: a new empty row at `row` (clamped to the rows shown), pending.  False when no query
    // is open.  A pending row is written first (false when that fails).
    bool InsertPending(int row);
    // Writes the pending row; true also when there is none.  A refusal of the database leaves
    // the row pending, with the reason in ErrorText().
    bool PostPending();
    // Drops the pending row (a new one disappears, a changed one shows its stored values).
    void CancelPending();
    // Deletes the stored row shown at `row` at once (a pending new row there is dropped).
    bool DeleteRow(int row);
    bool HasPending() const { return pendingRow_ >= 0; }
    int PendingRow() const { return pendingRow_; }
    // Reads the query again (after the codes were filled).
    bool Reload();
    const QString& ErrorText() const { return error_; }

private:
    // The query's record number (1-based) of a shown row; 0 for the pending new row.
    int RecNoOf(int row) const;

    DbQuery* query_ = nullptr;
    int pendingRow_ = -1;  // shown row of the pending values, -1 for none
    bool pendingNew_ = false;
    QStringList pending_;  // mc, py, wb
    QString error_;
};
