#pragma once
// The universal summary 万能汇总统计 (TfrmScTotal) without widgets: the seven item kinds and the
// order in which the operator ticks them, the checks before a run, the statement that sums the
// year's voucher lines of the saved query A3 by the ticked items, its result read as texts, and
// the plain result table (one row per group, a "合计" row) with the column display, the lock and
// the drawn form of its cells.  The column-dimension layout is TotalPivot.h.
//
// The year, the months and the interval bounds reach the statement as bound numbers; the texts
// the operator typed appear only in the labels ("2008年1月～3月全部凭证", "2) 5000 至 50000").

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/base/GridData.h"

namespace ScTotal {

inline const QString kTitle = QStringLiteral("万能汇总统计");
inline constexpr int kHelpTopic = 505;

// Fewer ticked items give the one-line summary of the whole period.
inline constexpr int TotalMinItems = 1;
// The most ticked items; also the tick positions scanned when the select list is built.
inline constexpr int TotalMaxItems = 5;
// The item kinds.
inline constexpr int TotalItemKinds = 7;

enum Kind : int {
    kMonth = 1,
    kDay = 2,
    kPzh = 3,
    kZy = 4,
    kKjkm = 5,
    kFzkm = 6,
    kInterval = 7,
};

// The interval measures of rdoGrpNum, in its order; item 2 (借方金额) by default.
inline constexpr int kDefaultMeasure = 2;
QStringList MeasureItems();
// "jfSL" .. "dfJE".
QString MeasureField(int measure);

// The select expression and the result column name of a kind (kind 7 after `measure`).
QString TotalField(int kind, int measure);
QString TotalCaption(int kind, int measure);
// The caption of the check box of a kind.
QString ItemCaption(int kind, int measure);

// The tick positions of the seven kinds: 0 not ticked, else 1, 2, ... in the order of ticking,
// always without gaps.
class TickOrder {
public:
    // Ticking gives the kind the next position; unticking closes the gap it leaves.
    void Set(int kind, bool ticked);
    void Clear();
    int Position(int kind) const;
    int Count() const;
    // The kind at `position` (1-based), or 0.
    int KindAt(int position) const;
    int LastKind() const { return KindAt(Count()); }
    bool Ticked(int kind) const { return Position(kind) > 0; }
    // The order label of a kind: its position, or empty.
    QString Label(int kind) const;

private:
    std::array<int, TotalItemKinds + 1> pos_{};
};

// What the first page holds when 确定 is pressed.
struct Conditions {
    TickOrder order;
    int measure = kDefaultMeasure;
    std::array<QString, 4> bounds{QStringLiteral("5000"), QStringLiteral("50000"), QString(),
                                  QString()};
    bool lastAsCol = false;
    QString year, month1, month2;  // as typed
};

enum class CheckResult {
    Stop,     // a message was shown
    NoItems,  // the one-line summary of the period
    Items,    // an itemized summary
};

// The checks before a run, in their order; the first that fails shows its message.
CheckResult CheckTotalItems(const Conditions& conditions);

// The parts of the interval item: each with its label, and its upper bound (none for the last).
struct IntervalPart {
    QString label;
    std::optional<double> upTo;
};
// The parts of checked bounds (2 to 5 of them).
std::vector<IntervalPart> IntervalParts(const std::array<QString, 4>& bounds);

// A statement and its values, in the order of its "?".
struct TotalStatement {
    QString sql;
    QVariantList params;
    bool itemized = false;
    QStringList columns;  // the result's column names, in order
};

// How the statement reads the lines of the period: the table from end to end, or the lines of
// the months found through the index pzGL_year_month_pzh.  A period that holds most of the
// set's lines is read faster from the table in its own order than line by line from an index
// (the index on the code walks the table in code order, a page for nearly every line).
enum class LineRead { Table, MonthIndex };
struct LinePlan {
    LineRead read = LineRead::Table;
    // No line of the set has a code outside "0" to "z" (nor none): the lines need no test of
    // their code.
    bool everyCodeInRange = false;
};

// The plan for a period: through the months' index when the period holds less than a quarter of
// the set's lines (estimated from a thousand lines whose numbers lie evenly spaced over the
// set's), else the table; the table, testing the codes, when the set cannot be read.
LinePlan ChooseLinePlan(const QString& dbFile, int year, int month1, int month2);

// Runs the checks and builds the statement; nothing when a check stopped the run.  The year
// and months must have passed their own checks.
std::optional<TotalStatement> BuildTotalSql(const Conditions& conditions,
                                            const LinePlan& plan = LinePlan());

// A result, kept compactly: the count and the six figures as numbers, the item columns as
// indexes into the distinct texts they hold, so that a result of many rows costs little more
// than its values.  Read back as texts: numbers in the general form, a null as the empty text.
class TotalResult {
public:
    TotalResult() = default;
    // A result of these columns; the columns named as the figures of the statement (记录条数,
    // 借方数量 .. 贷方平均单价) hold numbers.
    explicit TotalResult(QStringList columns);
    // The same filled from texts (tests).
    static TotalResult FromTexts(const QStringList& columns, const std::vector<QStringList>& rows);

    const QStringList& Columns() const { return columns_; }
    int ColCount() const { return static_cast<int>(columns_.size()); }
    int RowCount() const { return rows_; }
    bool IsEmpty() const { return rows_ == 0; }
    int Column(const QString& name) const;  // -1 when there is none
    bool IsNumberColumn(int col) const { return numberCol_[static_cast<size_t>(col)] >= 0; }

    QString Text(int row, int col) const;
    // The number of a figure cell (0 when null); 0 for an item cell.
    double Number(int row, int col) const;
    QStringList Row(int row) const;

    // Appends a row, its cells given in column order.
    void BeginRow();
    void AddNull();
    void AddNumber(double value);
    void AddText(const QString& text);

private:
    QStringList columns_;
    std::vector<int> numberCol_;  // per column: its index among the number columns, or -1
    std::vector<int> textCol_;    // per column: its index among the text columns, or -1
    int numbers_ = 0, texts_ = 0;
    int rows_ = 0;
    // The rows are kept in blocks of a fixed number of rows, each allocated once at its full
    // size: a growing result is never copied to a larger array, and holds at most one block
    // more than its rows.
    static constexpr int kBlockRows = 4096;
    double& NumberCell(int row, int n);
    double NumberCell(int row, int n) const;
    quint32& TextCell(int row, int t);
    quint32 TextCell(int row, int t) const;
    int next_ = 0;                                   // the column the next added cell goes to
    std::vector<std::vector<double>> numberBlocks_;  // per row its numbers; NaN for null
    std::vector<std::vector<quint32>> textBlocks_;   // per row 0 for null, else pool index + 1
    std::vector<QString> pool_;
    QHash<QString, quint32> poolIndex_;
};

// Runs the statement on the set's database and reads its rows as texts, one at a time (no
// second copy of the rows is held).  False, with the reason, when the database cannot be opened
// or the statement fails.
bool OpenTotal(const QString& dbFile, const TotalStatement& statement, TotalResult* result,
               QString* error);

// The first figure column of the grid (the columns before it are locked by "锁定左侧列").
int FirstDataCol(const TickOrder& order, bool pivot);

// ---- the plain layout ----

// The plain table of a run: the heads in row 0, one row per result row numbered from 1 (a 0 or
// 0.00 shown empty), the "合计" row; the designed widths of the columns.  Its cells are read
// from the result when asked for, so the table holds no copy of the rows.
class PlainTable {
public:
    explicit PlainTable(std::shared_ptr<const TotalResult> result);
    int ColCount() const { return static_cast<int>(heads_.size()); }
    // The rows with the head row and the "合计" row.
    int RowCount() const { return dataRows_ + 2; }
    QString Cell(int col, int row) const;
    const QStringList& Heads() const { return heads_; }
    const std::vector<int>& Widths() const { return widths_; }
    // The whole table (the export, tests).
    GridData ToGridData() const;

private:
    std::shared_ptr<const TotalResult> result_;
    QStringList heads_;
    std::vector<int> widths_;
    int dataRows_ = 1;  // at least one (empty) row
    QStringList total_;
};

// PlainTable(result).ToGridData().
GridData PlainGrid(const TotalResult& result);

// The widths the figure columns take by the display boxes, in the order 借方数量, 借方单价,
// 借方金额, 贷方数量, 贷方单价, 贷方金额: for each column of `heads` (from column 1) 120 when its
// box is ticked, -1 when not, nothing for a column that is no figure column.
enum Figure { kJfSL, kJfDJ, kJfJE, kDfSL, kDfDJ, kDfJE };
std::vector<std::optional<int>> FigureWidths(const QStringList& heads,
                                             const std::array<bool, 6>& shown);

// The drawn form of a cell of the plain layout: the text trimmed, a figure of rows from 1 with
// two decimals and thousands separators.
QString PlainCellText(int col, int row, int colCount, const QString& text);
// Item cells are drawn left-aligned, every other cell centred.
bool PlainCellLeft(int col, int row, int colCount);

// The workbook name of the export.
QString ExportName(const QString& setName);

// The message of an empty result: "2008年1月～3月没有数据".
QString NoDataText(const Conditions& conditions);

}  // namespace ScTotal
