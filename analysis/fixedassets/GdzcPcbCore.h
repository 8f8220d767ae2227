#pragma once
// The rules of the fixed-asset inventory table 固定资产盘存表 (TfrmScGdzc_pcb, MyScGdzc_pcb.h),
// without widgets, and what the fixed-asset detail ledger shares with it: whether a set keeps
// fixed assets (accounts of attribute 13 and 14), the explanation shown when it does not, and
// the cell texts of the saved queries.  The table reads the saved query gdzc_pcb (year and month
// bound) and writes nothing.

#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace GdzcPcb {

inline const QString kTitle = QStringLiteral("固定资产盘存表");
inline const QString kTotalLabel = QStringLiteral("━━━【合计】━━━");
constexpr int kColCount = 20;

// The nine lines of the explanation shown in place of a fixed-asset table.
QStringList NoGdzcLines();

// True when the set's database has accounts of attribute 13 (固定资产折旧) and of attribute 14
// (固定资产原值); a missing or unreadable database has none.
bool HasGdzcAccounts(const QString& dbFile);

// The text of a database value as a grid holds it: numbers in the general format, null empty.
QString ValueText(const QVariant& value);

// The heads and the widths of the 20 columns.
QStringList Heads();
std::vector<int> Widths();

// Sums over the assets; the unit price is the cost total over the quantity total to 4 places
// (halves to even), 0 without quantity.
struct Totals {
    double sl = 0;
    double je = 0;
    double zj = 0;
    double net = 0;
    double dj = 0;
};

// The table as the grid shows it: the data rows below the heading, each of 20 texts, numbered in
// column 0.  With two assets or more the 合计 row comes first; with one asset an empty row
// follows it; without assets one empty row.
struct Table {
    std::vector<QStringList> rows;
    Totals totals;
    int assets = 0;
};

// Reads gdzc_pcb for the year and month (every asset with a figure, or with `showZero` clear only
// those with a cost above 0 and a net value above 0); false, with the reason, when it cannot be
// read.
bool ReadTable(const QString& dbFile, const QString& year, const QString& month, bool showZero,
               Table* table, QString* error);

// The text a cell shows (row from 1): the amounts of columns 4 to 7 and 17 as "%12.2n".
QString CellText(int col, int row, const QString& text);
// Centred columns: 0, 2, 3, 4 and the heading.
bool CellCentred(int col, int row);

// "<set>_固定资产盘存表.xlsx"
QString ExportName(const QString& setName);

}  // namespace GdzcPcb
