#pragma once
// The figures of the auxiliary items as the item formulas read them, per account code and item:
// - the balances of one year and month (the balance query JDY_YM_Kmfz5, data/cwWrk/queries/
//   40-balances.sql): the year opening, the balance stored with the opening row, the month's and
//   the year-to-date debit and credit and the month-end balance, each as amount and quantity;
// - the voucher sums of a span of years per year, month, code and item: debit and credit amount
//   (2 decimals) and quantity (4 decimals), read from the month sums of the lines (pzYjGL), or,
//   for the single-item functions, from the lines of accounts with an attribute (kjsx > 0);
// - the items themselves (fzkmGL) and the list of the items used in a span of years, which the
//   item series walk.
//
// Rows are kept in the order the query gives them; a sum adds the matching rows in that order, so
// that it equals a scan of every row.  Beside the rows each set keeps the rows of each item.
//
// Pinyin glosses: fz auxiliary item, fzdm1 item number, kjdm account code, bh item kind, py
// search code, dwmc unit of measure, bz remark, mc name.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "reports/AccountFunctions.h"
#include "reports/FormulaFunctions.h"

class DbConnection;

// The item of a row that has none written (a Null fzdm1).
inline constexpr qint64 kNoItemKey = std::numeric_limits<qint64>::min();

class ItemFigures {
public:
    struct Row {
        QString code;     // kjdm
        qint64 item = 0;  // fzdm1, kNoItemKey for a Null
        int year = 0;
        int month = 0;
    };

    // Columns of the balances: the amount of a BalanceColumn at its index, its quantity 7 later.
    static constexpr int kBalanceFigures = 2 * kBalanceColumns;
    // Columns of the voucher sums: debit and credit amount, then debit and credit quantity.
    static constexpr int kVoucherFigures = 4;

    ItemFigures() = default;
    explicit ItemFigures(int columns) : columns_(columns) {}

    // Adds a row with its `Columns()` values.
    void Add(Row row, const double* values);

    int Columns() const { return columns_; }
    const std::vector<Row>& Rows() const { return rows_; }
    double Value(size_t row, int column) const {
        return values_[row * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
    }
    // The rows of `item`, ascending; nullptr when it has none.
    const std::vector<uint32_t>* RowsOf(qint64 item) const;
    // Every item that has rows (kNoItemKey among them when a row has none written).
    QList<qint64> Items() const { return byItem_.keys(); }

    // Reads the balances of every account and item for the year and month ("select * from
    // JDY_YM_Kmfz5") of the codes from `firstCode` to `lastCode` (as the query compares them;
    // "0" to "z" for every account).  False, with the reason, when the query fails.
    [[nodiscard]] bool ReadBalances(DbConnection& conn, const QString& firstCode,
                                    const QString& lastCode, int year, int month, QString* error);
    // Reads the voucher sums of the years after `firstYear - 1` up to `lastYear`: from the month
    // sums of every line, or with `attributedOnly` from the lines whose kjsx is above 0.
    [[nodiscard]] bool ReadVoucherSums(DbConnection& conn, int firstYear, int lastYear,
                                       bool attributedOnly, QString* error);

    size_t RawBytes() const;
    size_t HeldBytes() const;

private:
    int columns_ = 0;
    std::vector<Row> rows_;
    std::vector<double> values_;
    QHash<qint64, std::vector<uint32_t>> byItem_;
    QHash<QString, QString> codes_;  // one copy of each code text
};

// One auxiliary item (fzkmGL).
struct ItemRecord {
    qint64 id = 0;
    int kind = 0;        // bh
    QString name;        // mc
    int attribute = 0;   // sx
    QString unit;        // dwmc
    QString remark;      // bz
    QString searchCode;  // py
};

// Every item of the set, by id.
class ItemTable {
public:
    [[nodiscard]] bool Read(DbConnection& conn, QString* error);
    const ItemRecord* Find(qint64 id) const;
    size_t Size() const { return static_cast<size_t>(items_.size()); }

private:
    QHash<qint64, ItemRecord> items_;
};

// The items with an opening row (yeGL) or a voucher line (pzGL, read as its month sums) in the
// years after `firstYear - 1` up to `lastYear`, with a code that begins with one of `codes`
// (letter case aside; every code when `codes` is empty) and an item number above 0, each once,
// joined with fzkmGL (an item no longer there drops out), ordered by kind and search code.  The
// codes are bound values: a code holding "'", "%" or "_" selects only codes that begin with
// itself.  False, with the reason, when the query fails.
[[nodiscard]] bool ReadItemList(DbConnection& conn, const QStringList& codes, int firstYear,
                                int lastYear, std::vector<ItemRecord>* out, QString* error);

// Which rows an item sum takes: those whose code begins with `prefix` (letter case counts; every
// code with `everyAccount`), of the items `items` (ascending or not), in the period.
struct ItemRowMatch {
    QString prefix;
    bool everyAccount = false;
    std::vector<qint64> items;
    AccountRowPeriod period;
};

// The row sum of the item formulas: the amount column (Amount), the quantity column (Quantity)
// or both (UnitPrice) over the matching rows, the amount rounded to 2 decimals, the quantity to
// 4, the unit price the amount sum over the rounded quantity sum to 4 decimals (0 when that is
// 0), then the sign mode (ApplySignMode).  0 for a missing set and for an empty prefix unless
// every account is taken.
double SumFzRows(const ItemFigures* set, int amountColumn, int quantityColumn,
                 const ItemRowMatch& match, AmountKind what, int signMode);

// The amount and quantity columns that a fetch plan reads in the balances or the voucher sums.
std::pair<int, int> ItemColumnsOf(const FetchPlan& plan);
