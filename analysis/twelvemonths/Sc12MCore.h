#pragma once
// The twelve-month table 12个月科目数据表 (TfrmSc12M) without widgets: the twelve period slots,
// the grid's columns (151: row number, name, two hidden, twelve month groups of opening, debit,
// credit and closing, each as quantity, unit price and amount, then the hidden code, item id and
// item name), the headings, the row keys (accounts, auxiliary items or account-and-item pairs
// with data from January of the year before to the chosen month), the figures of every filled
// slot read from the saved queries JDY_YM_Kmmx1 (accounts) and JDY_YM_Kmfz5 (items and pairs),
// the total row, the column filters and the drawn form of a cell.
//
// Each month's saved query is read once into a MonthData; a figure of a row is the sum of one
// column over the month's rows of the row's account code (and every code below it) and item, read
// from the rows sorted by code (a range), never a filtered pass per cell.  The item table, which
// adds up an item under every account, keeps one row per item, added up as the rows are read.
// The rows come one at a time (the saved query is never held whole), with SQLite keeping few
// pages meanwhile.  The year and month reach the queries as bound numbers.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/base/GridData.h"

namespace Sc12M {

inline const QString kTitle = QStringLiteral("12个月科目数据表");

// The designed client area.
inline constexpr int kDesignWidth = 972;
inline constexpr int kDesignHeight = 666;
// The steps of the run's progress bar.
inline constexpr int kRunSteps = 22;
// The earliest year of the year's up-down.
inline constexpr int kMinYear = 1972;
inline constexpr int kMaxYear = 3000;
// The deepest level the level choices reach.
inline constexpr int kMaxLevel = 5;

// ---- grid layout ----
inline constexpr int kColCount = 151;
inline constexpr int kHeadRows = 4;  // rows 0 to 3
inline constexpr int kNameCol = 1;
inline constexpr int kUnitCol = 3;
inline constexpr int kFirstFigureCol = 4;
inline constexpr int kLastFigureCol = 147;
inline constexpr int kCodeCol = 148;
inline constexpr int kItemIdCol = 149;
inline constexpr int kItemNameCol = 150;
inline constexpr int kSlots = 12;
inline constexpr int kRowHeight = 30;
inline constexpr int kFigureWidth = 120;
// Width of an item name in a row key, in GBK bytes; of an account code, in characters.
inline constexpr int kItemNameBytes = 30;
inline constexpr int kCodeChars = 20;

enum RowKind : int { kAccounts = 0, kItems = 1, kPairs = 2 };
enum Group : int { kOpening = 0, kDebit = 1, kCredit = 2, kClosing = 3 };
enum Kind : int { kQuantity = 0, kPrice = 1, kAmount = 2 };

// The column of slot (1 to 12), figure group and kind: 4 + 12(slot − 1) + 3 group + kind.
int FigureCol(int slot, int group, int kind);
// Of a figure column (4 to 147): its kind, its figure group and its slot (1 to 12).
int ColKind(int col);
int ColGroup(int col);
int ColSlot(int col);
bool IsFigureCol(int col);

// ---- choices of the first page ----
QStringList PeriodTypeItems();  // rdoGrp12LX
QStringList TableTypeItems();   // rdoGrpY_M
QStringList RowKindItems();     // rdoGrpKj_Fz
QStringList LevelItems0();      // rdoGrpKj_Fz0
QStringList LevelItems2();      // rdoGrpKj_Fz2
inline const QString kTableTypeNote = QStringLiteral("←年度表显示的是累计数；月度表显示的是月计数");
// The lines of memKj_Fz for a row kind.
QStringList MemoLines(int rowKind);
// An entry of chkLstKjkm1: the code filled to 20 characters, "【", the attribute's name, "】 ",
// the name.
QString AccountListEntry(const QString& code, int sx, const QString& name);
// The code an entry of chkLstKjkm1 stands for (its first 20 characters, trimmed).
QString CodeOfListEntry(const QString& entry);

// ---- period slots ----
struct YearMonth {
    int year = 0;
    int month = 0;
    bool operator==(const YearMonth&) const = default;
};
using Slots = std::array<YearMonth, kSlots>;

// Type 0: January to December of the year; type 1: the twelve months that end with the chosen
// one.  Every slot (0, 0) when the year is below 1972 or the month below 1.
Slots ComputeSlots(int periodType, int year, int month);
// The first column of each filled slot (neither before the start month nor after the chosen
// month), 0 for a slot that stays empty.
std::array<int, kSlots> SlotCols(const Slots& periods, YearMonth start, YearMonth chosen);

// What the run reads of the first page.
struct Conditions {
    int rowKind = -1;       // -1: none chosen
    int level = kMaxLevel;  // 1 to 5, 0 for none chosen
    int periodType = 0;
    bool monthly = false;
    int year = 0, month = 0;
    YearMonth start;
    QStringList tickedCodes;  // row kind 1
};

// The run's checks in their order: the message of the first that fails, or nothing.
std::optional<QString> CheckRun(const Conditions& c);

// ---- the set's chart and items ----
struct Account {
    QString code;  // trimmed
    QString name;  // the name of its own level
    int level = 0;
    bool leaf = false;
    int sx = 0;
};
struct Chart {
    std::vector<Account> accounts;     // in code order
    QHash<qint64, QString> itemNames;  // the first item of each id, in the order of py
    QHash<QString, int> byCode;        // index of `accounts` by code (LoadChart fills it)
    const Account* Find(const QString& code) const;
    // The item's name (Lookup12MFz by id), empty for none.
    QString ItemName(qint64 id) const;
};
// Reads kjkmGL and fzkmGL of the set.  False, with the reason, when they cannot be read.
bool LoadChart(const QString& dbFile, Chart* chart, QString* error);

// ---- a month of a saved query ----
enum class Source { Kmmx1, Kmfz5 };

class MonthData {
public:
    MonthData() = default;
    MonthData(Source source, int year, int month);
    // The query's columns this table reads, in their order.
    static const QStringList& Fields(Source source);
    static int FieldIndex(Source source, const QString& name);

    Source DataSource() const { return source_; }
    YearMonth Month() const { return {year_, month_}; }
    int RowCount() const { return static_cast<int>(folded_.size()); }
    // The row's code, without regard to letter case.
    const QString& Code(int row) const { return folded_[static_cast<size_t>(row)]; }
    qint64 Item(int row) const { return items_[static_cast<size_t>(row)]; }

    // Appends a row (its values in the order of Fields, a null as 0); Index() before reading.
    // A row of an item outside the kept items (when some are set) is left out.
    void AddRow(const QString& code, qint64 item, const std::vector<double>& values);
    void Index();
    // Keeps only the rows of these items, now and in rows added later.
    void KeepItems(std::shared_ptr<const QSet<qint64>> items);
    const std::shared_ptr<const QSet<qint64>>& KeptItems() const { return keepItems_; }
    // The item table's form, set before any row is added: one row per item, its figures added
    // up as the rows come (in their order, as Sum adds them), the codes dropped; an item notes
    // whether an account of `codes` (trimmed, case-folded) carries it (Chosen).
    void FoldItems(std::shared_ptr<const QSet<QString>> codes);
    const std::shared_ptr<const QSet<QString>>& FoldedCodes() const { return foldCodes_; }
    bool ItemsFolded() const { return static_cast<bool>(foldCodes_); }
    bool Chosen(int row) const { return chosen_[static_cast<size_t>(row)] != 0; }

    // The sum of field `field` over the rows whose code begins with `code` (any code when
    // nothing) and whose item is `item` (any item when nothing), in the rows' code order.
    double Sum(int field, const std::optional<QString>& code,
               const std::optional<qint64>& item) const;
    // The rows (in code order) whose code begins with `code`.
    std::vector<int> RowsUnder(const QString& code) const;
    bool HasRowUnder(const QString& code) const;

private:
    // Rows of `order` (indexes in code order) whose folded code begins with `folded`.
    std::pair<size_t, size_t> Range(const std::vector<int>& order, const QString& folded) const;
    Source source_ = Source::Kmfz5;
    int year_ = 0, month_ = 0;
    int fieldCount_ = 0;
    std::vector<QString> folded_;  // the codes, case-folded
    std::shared_ptr<const QSet<qint64>> keepItems_;
    std::shared_ptr<const QSet<QString>> foldCodes_;
    std::unordered_map<qint64, int> foldRow_;  // while folding: the row of each item
    QString lastCode_;                         // the code of the row added last, and whether
    bool lastChosen_ = false;                  // it is among foldCodes_
    std::vector<char> chosen_;                 // folded: per row
    std::vector<qint64> items_;
    std::vector<double> values_;                           // rows x fields
    std::vector<int> byCode_;                              // every row, in code order
    std::unordered_map<qint64, std::vector<int>> byItem_;  // per item, its rows in code order
};

// Reads the saved query of `source` for the whole code range, the year and the month (0, 0
// yields no rows), keeping the items `data` keeps.  False, with the reason, when it cannot be
// opened.  `rowsRead` (optional) is told the rows read so far every kLoadStep rows and the
// whole count at the end (the saved query hands its rows over steadily, in the order it keeps
// them, so they measure the read).
inline constexpr int kLoadStep = 256;
// The pages of the file SQLite keeps while a month is read, in KiB.
inline constexpr int kMonthCacheKb = 256;
bool LoadMonth(const QString& dbFile, Source source, int year, int month, MonthData* data,
               QString* error, const std::function<void(int rowsRead)>& rowsRead = {});

// Months read once per run (the keys' months, every slot and the monthly opening).
class MonthCache {
public:
    using Loader = std::function<bool(Source, int year, int month, MonthData*, QString*)>;
    explicit MonthCache(Loader loader) : loader_(std::move(loader)) {}
    // The month, read on first use; nullptr, with the reason, when it cannot be read.
    const MonthData* Get(Source source, int year, int month, QString* error);
    // Drops a month no longer needed (its next Get reads it again).
    void Release(Source source, int year, int month);
    // Keeps only the rows of these items in the months held and read from now on.
    void KeepItems(std::shared_ptr<const QSet<qint64>> items);
    // Months read from now on are folded per item (MonthData::FoldItems).
    void FoldItems(std::shared_ptr<const QSet<QString>> codes) { foldCodes_ = std::move(codes); }
    int Reads() const { return reads_; }

private:
    Loader loader_;
    std::map<std::tuple<int, int, int>, std::unique_ptr<MonthData>> months_;
    int reads_ = 0;
    std::shared_ptr<const QSet<qint64>> keepItems_;
    std::shared_ptr<const QSet<QString>> foldCodes_;
};

// ---- row keys ----
struct RowKey {
    QString code;      // empty in the item table
    QString itemName;  // cut to 30 GBK bytes, trimmed; empty for none
    qint64 itemId = 0;
    bool operator==(const RowKey&) const = default;
};
// The item name as a key holds it: cut to 30 GBK bytes on a character boundary.
QString KeyItemName(const QString& name);
// The text a key sorts by: the code filled to 20 characters, the name filled to 30 bytes, a
// blank and the id, as the row kind has them.
QByteArray KeySortText(int rowKind, const RowKey& key);

// The row keys of the kind found in the chosen month and in December of the year before (no
// rows when `prev` is nullptr), each once, sorted.
std::vector<RowKey> CollectKeys(const Conditions& c, const Chart& chart, const MonthData& chosen,
                                const MonthData* prev);

// ---- the table ----
// The grid's texts: ColCount 151, row 0 the column numbers, rows 1 to 3 the headings, the key
// rows, the total row.
struct Table {
    int rows = kHeadRows + 1;
    Slots periods{};  // the slots and the table type the headings name
    bool monthly = false;
    std::vector<QString> cells = std::vector<QString>(static_cast<size_t>(kColCount * rows));
    QString& At(int col, int row) { return cells[static_cast<size_t>(row) * kColCount + col]; }
    const QString& At(int col, int row) const {
        return cells[static_cast<size_t>(row) * kColCount + col];
    }
    void SetRows(int count);
    int KeyRows() const { return rows - kHeadRows - 1; }
};

// The column whose heading carries the figure group's title: unit price when shown, else
// amount when shown, else quantity.
int TitleKind(bool priceShown, bool amountShown);
// Rows 1 to 3, column 0 of every row and row 0 (Set12MGridHeads); keeps the slots and the
// table type in the table.
void WriteHeads(Table* table, const Slots& periods, bool monthly, int titleKind);

struct Progress {
    std::function<void()> stepRun;               // prgBar1 steps
    std::function<void(int pos, int max)> pass;  // prgBar2
};

// The whole run after the checks: slots, headings, keys, figures and total.  False, with the
// reason, when a query cannot be read (nothing of `table` is changed then).
bool BuildTable(const Conditions& c, const Chart& chart, MonthCache& months, int titleKind,
                const Progress& progress, Table* table, QString* error);

// Which key rows the total adds: every row in the item table; else not a row whose figures a
// shown row above it already holds (an account under a shown account with the same item).
std::vector<bool> TotalRows(int rowKind, const std::vector<RowKey>& keys);
// The total row (Add12MTotalRow) over the rows `counted` marks (key row i at index i).
void WriteTotalRow(Table* table, const std::vector<bool>& counted);

// ---- column filters ----
struct Filters {
    bool opening = true, debit = true, credit = true, closing = true;
    bool quantity = true, price = true, amount = true;
};
// Fixes the boxes as the filters do: none of the four groups gives its message and ticks
// closing again, none of the three kinds its message and ticks amount again; the accounts-only
// table clears quantity and price.  The messages shown, in order.
QStringList FixFilters(Filters* f, int rowKind);
// The width of a figure column under the filters: 120 or -1.
int FilterWidth(const Filters& f, int col);
// Row 3 is shown only while quantities or unit prices are.
bool KindRowShown(const Filters& f);

// ---- drawing and export ----
// The drawn text of a cell: trimmed; a figure of rows from 4 in "%12.2n".
QString CellText(int col, int row, const QString& text);
// The number drawn beside a row from 1 (column 0): its place among the rows shown, so that the
// numbers run 1, 2, 3, ... also while row 3 (the kinds) is hidden.  The cells keep the row index
// (the workbook holds every row).
int ShownRowNumber(int row, bool kindRowShown);
// Heading cells drawn as one: the name, spare and unit columns of row 1 reach down over row 2
// (so no line parts them from "科目名称"), and each figure-group title of row 2 spans the
// three columns of its group.
struct HeadSpan {
    int col = 0, row = 0, colSpan = 1, rowSpan = 1;
};
std::vector<HeadSpan> HeadSpans();
// The text a heading span shows (the cell's own text elsewhere): row 1 of columns 1 to 3 the
// text of row 2 below it; a figure group's first column in row 2 the group's title, wherever
// the title column put it.
QString HeadSpanText(const Table& table, int col, int row);
// The month-heading colour of a column from 4 (row 1): RGB(144, 238, 144) for the first, third
// ... month group, else RGB(135, 206, 250), as 0xRRGGBB.
unsigned HeadingColor(int col);
QString ExportName(const QString& setName);

}  // namespace Sc12M
