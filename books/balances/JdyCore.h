#pragma once
// The balance table 科目借贷余一览表 (TfrmScJdy2, MyScJdy2.h) without widgets: for one account set
// and one month, every account's year opening, the month's debit and credit, the debit and
// credit from January through the month and the month-end balance with its side, at one of
// three levels (first-level accounts, leaf accounts, leaf accounts by item with their quantity or
// foreign-currency twins ☆), read from one saved query of the set (JDY_YM_Kmzz2, JDY_YM_Kmmx2,
// JDY_YM_Kmfz6; data/cwWrk/queries/40-balances.sql); the grid texts, the column totals split by
// balance side, the account filter and what a double click opens.  It writes nothing.
//
// Grid columns (row 0 the heads): 0 行号, 1 科目代码, 2 科目名称, 3 辅助科目 (item level only),
// 4 方向, 5 年初余额, 6 借方月计, 7 贷方月计, 8 借方累计, 9 贷方累计, 10 月末余额, 11-16 the ☆
// twins of 5-10 (item level only).  A figure is plain decimal text of the value rounded to 2
// (amounts) or 4 (☆) decimals; a value of exactly 0 leaves its cell empty.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "books/ledgers/DspMxRequest.h"
#include "books/toolkit/BookRowSource.h"

class DbQuery;

namespace Jdy {

inline const QString kTitle = QStringLiteral("科目借贷余一览表");
inline constexpr int kColCount = 17;
inline constexpr int kRowHeight = 35;
// An entry of the account filter: the code padded with blanks (or cut) to this width, then the
// name.
inline constexpr int kFilterKeyLen = 20;
// The longest filter the account filter takes, in characters of its condition text.
inline constexpr int kFilterTextLimit = 800;

// The level of detail: the radio buttons rdoZZ 总帐科目, rdoMX 明细科目, rdoFZ 辅助科目.
enum class Level { FirstLevel, Leaf, Item };

enum Col : int {
    RowNo = 0,
    Code = 1,
    Name = 2,
    ItemName = 3,
    Side = 4,
    Opening = 5,      // 年初余额
    DebitMonth = 6,   // 借方月计
    CreditMonth = 7,  // 贷方月计
    DebitYear = 8,    // 借方累计
    CreditYear = 9,   // 贷方累计
    Balance = 10,     // 月末余额
    FirstFigure = 11,
    LastFigure = 16,
};

QStringList Heads();
// The widths of the 17 columns (-1 hidden): 辅助科目 only at the item level, the ☆ columns only
// there and with `showFigures` (chkDspALL).
std::vector<int> Widths(Level level, bool showFigures);
// The columns that stay in view when the grid scrolls sideways: the row number, code and name
// (and the item at the item level) when `lock` (chkLockKM), else the row number.
int LockedCols(Level level, bool lock);

// The saved query of a level, as the window names it ("JDY_YM_kmzz2", ...).
QString QueryName(Level level);
// The statement of a level: every row of its query in the query's own order, or at the item
// level with `byItem` (chkSort) by item name (GBK, pinyin) and code.
QString SelectSql(Level level, bool byItem);

// The month asked for: a year of exactly 4 digits and a month from 1 to 12, as the period inputs
// check them.  Nothing for any other text.
struct Period {
    int year = 0;
    int month = 0;
};
std::optional<Period> ParsePeriod(const QString& year, const QString& month);

// One row of the balance table as the query gives it.  Nulls read as 0 and empty texts.
struct Row {
    QString code;   // 科目代码 / kjdm
    QString name;   // 科目名称 / kjkmmc
    QString item;   // fzkmmc (item level)
    QString fzdm1;  // the item's id as text (item level)
    // The balance side: 余额方向 / kjfx is 0.  Any other value, Null included (an account
    // missing from the chart, whose balance the query computes as for a credit-side account),
    // is the credit side.
    bool debitSide = false;
    // 年初余额, 借方月计, 贷方月计, 借方累计, 贷方累计, 月末余额 (columns 5-10).
    std::array<double, 6> amounts{};
    // Their quantity or foreign-currency twins (columns 11-16; item level).
    std::array<double, 6> figures{};
};

// The rows of `qry`, opened on the query of `level`.
std::vector<Row> RowsOf(const DbQuery& qry, Level level);

// Reads the rows of the level's query for the whole chart (codes "0" to "z") at `period`, the
// year and month bound as numbers.  False, with the reason in `*error` and no row, when the
// database or the query cannot be read.
bool ReadRows(const QString& dbName, Level level, bool byItem, const Period& period,
              std::vector<Row>* rows, QString* error = nullptr);

// ---- the rows shown ----

// The codes the account filter lets through, compared trimmed and without regard to case.
using CodeFilter = QSet<QString>;
QString FilterKey(const QString& code);  // the form a code takes in a CodeFilter
// The indexes of the rows shown, in order: every row, or those whose code is in `filter`.
std::vector<int> ShownRows(const std::vector<Row>& rows, const std::optional<CodeFilter>& filter);

// The text of column `col` of `row`, shown at grid row `position` (1 the first).
QString CellText(const Row& row, int position, int col, Level level);

// The shown rows for the grid, their texts made when the grid asks for them.
std::shared_ptr<const BookRowSource> RowSource(std::shared_ptr<const std::vector<Row>> rows,
                                               std::vector<int> shown, Level level);

// ---- column totals ----

// The eight totals of the shown rows: the raw values summed, each rounded once to 2 decimals.
// The year opening and the month-end balance are summed apart by the rows' balance side.
struct Totals {
    double ncJf = 0, ncDf = 0;  // 年初余额 of debit-side and of credit-side rows
    double jfYJ = 0, dfYJ = 0;  // 借方月计, 贷方月计
    double jfLJ = 0, dfLJ = 0;  // 借方累计, 贷方累计
    double yeJf = 0, yeDf = 0;  // 月末余额 of debit-side and of credit-side rows
};
Totals SumTotals(const std::vector<Row>& rows, const std::vector<int>& shown);
// What lblSum shows for a click in column `col`: "本列借方合计=…" and "本列贷方合计=…" on a
// line each for 年初余额 and 月末余额, "本列合计=…" for the four movements, empty elsewhere.
QString ColumnSumText(int col, const Totals& totals);

// ---- the account filter 科目过滤 ----

// The entries of the filter's check list for the shown rows: each account once, its code padded
// to kFilterKeyLen characters, then its name, sorted.
QStringList FilterEntries(const std::vector<Row>& rows, const std::vector<int>& shown);
// The code of an entry: its first kFilterKeyLen characters, trimmed.
QString FilterEntryCode(const QString& entry);

// What the ticks ask for.
struct FilterChoice {
    enum Kind {
        All,      // none ticked: every row
        Codes,    // the rows of the ticked accounts
        TooMany,  // refused: "勾选了太多的科目，无法过滤！"
    };
    Kind kind = All;
    CodeFilter codes;
};
// The ticked entries as a filter.  The filter is a set of codes; the ticks are refused when the
// condition text that names them, "(kjdm = '1001') or (kjdm = '1002')" (the same length with
// 科目代码 at the upper levels, a quote in a code doubled), reaches kFilterTextLimit characters.
FilterChoice ChooseFilter(const QStringList& tickedEntries);
inline const QString kTooManyText = QStringLiteral("勾选了太多的科目，无法过滤！");
inline const QString kTooFewText = QStringLiteral("没有数据或数据太少！");
// The filter opens on a grid of at least three data rows (row count with the head row).
inline constexpr int kFilterLeastGridRows = 4;

// ---- the detail ledger of a row ----

// The pop-up 明细账 for a double click in column `col` of `row`: the item's ledger for a click on
// a named item (column 3 at the item level), else the account's (a first-level account's general
// ledger over its sub-accounts).  Nothing without a database or a code.
std::optional<DspMxRequest> LedgerRequest(const Row& row, Level level, int col,
                                          const QString& dbName, const QString& ztName,
                                          const QString& year, const QString& month);

// Panel3: the set with its months, "测试账套(启用年月：2023.4；记账年月：2024.3)".
QString SetCaption(const QString& ztName, int beginYear, int beginMonth, int jzYear, int jzMonth);

}  // namespace Jdy
