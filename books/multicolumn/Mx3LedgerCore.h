#pragma once
// The multi-column ledger 多栏明细账 without widgets: the list of parent accounts with its use and
// text filters, the statements that read a parent's ledger, its analysis columns (one debit and
// one credit column per direct sub-account) with their name sort and heads, and the grid texts
// with the balance and cumulative figures worked out for the months shown.
//
// The ledger of a parent account is that of every leaf under it: the rows of the saved query
// ZbmxA13 over the codes from the parent's code to code + "z", for one year, grouped by the code
// prefix of the parent's direct sub-accounts (the sub-account's own code, so that accounts two
// levels down count in their ancestor's column).  The rows are read once, in the query's own
// order, and grouped in memory as a grouping statement would group them: by year, month, flag,
// voucher number, summary (as COLLATE GBK compares them), sub-account, day, attachments and
// balance side into the "cells", and by the first five into the rows of the grid, each a run of
// cells, ordered by those keys, the summary in GBK order, then the sub-account.  The analysis
// columns are the sub-accounts the cells name, in code order.  At the account set's start year,
// when it began after January, two statements of yeGL give the debit and credit cumulated before
// the start month, for the parent and per sub-account.
//
// Grid columns (row 0 the heads): 0 行号, 1 年, 2 月, 3 日, 4 凭证号, 5 附件数, 6 摘要, 7 借方,
// 8 贷方, 9 余额, then 10 .. 9 + N the debit share of each sub-account and 10 + N .. 9 + 2N its
// credit share.  Every amount is plain text (BookText::PlainNumber, "0" for zero); a cell that
// takes no amount stays empty.
//
// Tables read: ZbmxA13 (through pzGL, yeGL and kjkmGL), yeGL, pzGL and kjkmGL.  Nothing is
// written.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

namespace Mx3Ledger {

inline const QString kTitle = QStringLiteral("多栏明细账");
inline constexpr int kFixedCols = 10;  // the columns before the analysis columns
inline constexpr int kRowHeight = 35;
inline constexpr int kCodeWidth = 14;  // the width of the code in a list entry

// ---- the account list ----

// A list entry: two blanks per level `jc`, the code padded with blanks (or cut) to kCodeWidth
// characters, then the account's own name.
QString KjkmEntry(int jc, const QString& dm, const QString& mc);

struct ListEntry {
    QString code;  // the account's full code, trimmed
    QString text;
};

// The codes used by voucher lines or opening rows (`use` 1, 曾经用过), or in `year` only (`use`
// 2, 本年用过), trimmed and in lower case, sorted; empty for use 0.  The year is bound as a
// value.
QStringList UsedCodes(const QString& dbName, int use, const QString& year);

// The entries of the parent accounts (mj false) of `chart` (kjkmGL rows in code order: dm, mc,
// py, wb, jc, mj): with `use` 1 or 2 only a parent under which `usedCodes` (UsedCodes) holds a
// code; with a `filter` only one whose code, name, py or wb holds it, letter case aside.
std::vector<ListEntry> ParentEntries(const DbQuery& chart, int use, const QStringList& usedCodes,
                                     const QString& filter);

// ---- the columns ----

// One analysis sub-account: its code (the prefix of the parent's sub-account length), its name
// and its two grid columns.
struct Column {
    QString code;
    QString name;
    int debitCol = 0;
    int creditCol = 0;
};

// The columns of `codes` (in code order): names by `nameOf` (empty when none), debit columns
// 10 .. 9 + N and credit columns 10 + N .. 9 + 2N.
std::vector<Column> ListColumns(const QStringList& codes,
                                const std::function<QString(const QString&)>& nameOf);

// Orders the codes and names by name, comparing the GBK bytes of the names (common Chinese
// characters in pinyin order); the grid columns stay with their positions.  Nothing with fewer
// than two columns.  The order is that of repeated passes over the positions, each unplaced
// position taking the unplaced name that is smallest and strictly smaller than its own (the
// first of equals), else its own: names x, w, x at positions 0, 1, 2 come as 1, 2, 0.
void SortColumnsByName(std::vector<Column>& columns);

// 分析方向 (rdoFX), by the index of its choice.
enum class Direction : int {
    Debit = 0,   // 借方: the credit analysis columns hidden
    Credit = 1,  // 贷方: the debit analysis columns hidden
    Both = 2,    // 双方
};

// The 10 + 2N heads: the debit heads are the names with "_j", the credit heads with "_d";
// the shown group of a single direction has the bare names.
QStringList Heads(const std::vector<Column>& columns, Direction direction);
// The designed widths, -1 for a column the direction hides.
std::vector<int> Widths(int colCount, Direction direction);

// ---- the ledger ----

// The start-year figures: the debit and credit cumulated before the start month, of the parent
// and of each sub-account, as cents.
struct Opening {
    bool oneMonth = false;  // the parent's statement gave exactly one record (one month)
    qint64 jf = 0;
    qint64 df = 0;
    struct Share {
        QString code;
        qint64 jf = 0;
        qint64 df = 0;
    };
    std::vector<Share> shares;
};

// The lengths of the parent's code and of its direct sub-accounts' codes (GetSubKjdmLen).
struct Lengths {
    int code = 0;
    int sub = 0;
};

// The statement of the ledger rows over the codes from a parent's code to code + "z", whole
// codes (kjdm); its values: the parent's code, the code + "z", the year.  Ledger::Open keeps the
// rows whose code begins with the parent's code, as left(kjdm, Lengths::code) = code compares
// them, each under the sub-account left(kjdm, Lengths::sub).
QString LedgerSql();
// The statements of the start-year figures from yeGL, of the parent and by sub-account; values:
// the parent's code, the start year.
QString OpeningSql(const Lengths& lengths);
QString OpeningSharesSql(const Lengths& lengths);

// The ledger of one parent account for one year, grouped into cells and rows (see above).
class Ledger {
public:
    // Reads the ledger of `code` in `year` (LedgerSql).  Nothing, with the reason in `*error`,
    // when the statement fails or a length is negative.
    static std::shared_ptr<const Ledger> Open(const QString& dbName, const QString& code,
                                              const QString& year, const Lengths& lengths,
                                              QString* error = nullptr);
    // Reads the rows of any statement with the columns of LedgerSql (dm, flag, kjfx, year,
    // month, day, pzh, fjs, zy, jfje, dfje, yeje).
    static std::shared_ptr<const Ledger> Read(const QString& dbName, const QString& sql,
                                              const QVariantList& params, QString* error = nullptr);
    Ledger();
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // The sub-accounts of the cells, in code order (N of them).
    const QStringList& Codes() const { return codes_; }
    // The rows of the year, in ledger order.
    int RowCount() const { return static_cast<int>(rows_.size()) - 1; }

    // ---- a row ----
    // The texts of its year, month, voucher number and summary ("" for Null).
    QString Year(int row) const;
    QString MonthText(int row) const;
    QString Pzh(int row) const;
    QString Summary(int row) const;
    // Its month; nothing for Null.
    std::optional<int> Month(int row) const;
    int Flag(int row) const;  // -1 for Null
    // Debit, credit and balance of the row: the sums of its cells, rounded to cents.
    qint64 RowJf(int row) const;
    qint64 RowDf(int row) const;
    qint64 RowYe(int row) const;
    // The day and the attachments of the row's last cell, as text.
    QString Day(int row) const;
    QString Fjs(int row) const;
    // The debit and credit of sub-account `code` (an index into Codes()) in the row: its cells
    // rounded to cents and added; nothing when the row has no cell of it.
    std::optional<std::pair<qint64, qint64>> Share(int row, int code) const;
    // The balance of the leaves the row's cells hold (opening rows: every leaf with an opening
    // balance), each on its own side, seen from a parent of side `parentFx` (0 debit, 1 credit):
    // a leaf of the other side counts against it.  Cents.
    qint64 BalanceSeenFrom(int row, int parentFx) const;

    // Bytes held (for the benchmark).
    size_t HeldBytes() const;

private:
    class Reader;
    static std::shared_ptr<const Ledger> ReadWith(Reader& reader, const QString& dbName,
                                                  const QString& sql, const QVariantList& params,
                                                  QString* error);
    // A cell: one sub-account's share of a row; whole numbers are kNull for Null.
    struct Cell {
        std::int32_t code;
        std::int32_t day;
        std::int32_t fjs;
        std::int32_t kjfx;
        double jf;
        double df;
        double ye;
    };
    struct Row {
        std::int32_t year;
        std::int32_t month;
        std::int32_t flag;
        std::int32_t pzh;
        std::int32_t zy;         // index into summaries_, -1 for Null
        std::int32_t firstCell;  // the row's cells end where the next row's begin
    };
    QStringList codes_;
    QStringList summaries_;
    std::vector<Cell> cells_;
    std::vector<Row> rows_;  // with one past the last row, holding the cell count
};

// The start-year figures of parent `code` from yeGL at `startYear`; nothing, with the reason,
// when a statement fails.
std::optional<Opening> ReadOpening(const QString& dbName, const QString& code, int startYear,
                                   const Lengths& lengths, QString* error = nullptr);

// What the grid shows of a ledger.
struct GridSettings {
    int month1 = 1;
    int month2 = 12;
    int parentFx = 0;                  // the parent's balance side
    std::vector<Column> columns;       // the analysis columns by position (their order)
    const Opening* opening = nullptr;  // the start-year figures, in the start-year case only
};

// The data rows of the grid (BookRowSource: texts on demand) for the months of `settings`: the rows
// whose month lies in the range, numbered from 1, and with two rows or more
// - 余额 the parent's balance: on the first row the balance after it (every leaf's balance at
//   its last row up to it, a leaf of the other side counting against the parent), then on each
//   row that is no month total or cumulative row the balance before it plus its debit minus its
//   credit (a credit-side parent: credit minus debit);
// - every cumulative row below a month total the sums of the month totals from the first month
//   shown (at the start year from the figures cumulated before the start month), in 借方, 贷方
//   and every analysis column ("0" where nothing accrued);
// - 日, 凭证号, 附件数 and 余额 empty on the month totals and cumulative rows.
// A single row is shown as its cells give it.  At the start year (settings.opening given) an
// opening row 上月结转 first in the grid shows the figures cumulated before the start month.  The
// ledger is kept while the rows live.
std::shared_ptr<const BookRowSource> MakeGrid(std::shared_ptr<const Ledger> ledger,
                                              const GridSettings& settings);

}  // namespace Mx3Ledger
