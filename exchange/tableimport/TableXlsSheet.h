#pragma once
// What the workbook imports of opening balances, auxiliary items and fixed-asset cards share
// beyond the reading convention of XlsImportContext.h: the workbook named by the operator opened
// (the path kept as given, trimmed; ".xls" or ".xlsx" in any case, the content deciding which
// reader), its first sheet's row count and column names, cell texts, the numbers of a cell
// refused when they do not read as numbers, texts refused when they exceed their column, and the
// outcome and progress every import reports.

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

namespace Xlsx {
class WorkbookReader;
}

// The two progress bars of an import: `phase` on a scale of 20, `step` within a phase.
struct TableXlsProgress {
    std::function<void(int phase)> phase;
    std::function<void(int position, int maximum)> step;
};

// How long the write waits for another program copy's lock (-1: the database layer's wait).
struct TableXlsOptions {
    int busyTimeoutMs = -1;
};

struct TableXlsOutcome {
    bool imported = false;         // ran to its end
    int records = 0;               // rows written (the closing message's count)
    int row = 0;                   // the sheet row a stop names, 0 when none
    QString message;               // what the operator reads (the closing message after an import)
    bool databaseFailure = false;  // the message is for a failed database action
};

// The first sheet of an import workbook, with the refusals of reading it.
class TableXlsSheet {
public:
    TableXlsSheet();
    ~TableXlsSheet();

    // Opens the workbook: a path not ending in .xls or .xlsx (case ignored, after trimming) gives
    // the "不是 Excel 文件" message, a missing file the "不存在" message, an unreadable one the
    // reader's reason followed by `nothingDone`.  False with `*message` set.
    bool Open(const QString& xlsFile, const QString& nothingDone, QString* message);
    // Rows of the used range (row 1 the names), 0 for an empty sheet.
    int RowCount() const { return rows_; }
    // Finds `names` in row 1 (columns 1 to the used range's last plus 2).
    void FindColumns(const QStringList& names);
    // The column of a name found, 0 when absent.
    int Col(const QString& name) const { return columns_.value(name); }
    // The column of the rightmost of several names that stand for one column, 0 when none.
    int ColOfAny(const QStringList& names) const;
    // The trimmed text of a cell; empty for column 0.
    QString Text(int row, int col) const;

    // "【name】（C 列）"
    static QString ColumnRef(const QString& name, int col);

private:
    std::unique_ptr<Xlsx::WorkbookReader> reader_;
    int rows_ = 0;
    int lastCol_ = 0;
    QHash<QString, int> columns_;
};

// The refusal texts that name a cell: a number that is no number, a whole number outside the
// 16-bit columns, a text longer than its column.
QString NotANumberText(const QString& columnRef, const QString& text, int row);
QString OutOfRangeText(const QString& columnRef, int low, int high, int row);
QString TooLongText(const QString& columnRef, int width, int row);

// A whole number of a cell as the imports read it (ReadWholeNumber: "2014年" gives 2014, an empty
// cell 0), or nullopt for a text that is not empty and begins with no digit ("２０１４",
// "二〇一四") or whose number lies outside -32768 to 32767 (`*outOfRange` then set).
std::optional<int> ReadWholeCell(const QString& text, bool* outOfRange);

// The refusal of a sheet that holds no row below its names.
inline const QString kTooFewRowsText =
    QStringLiteral("要导入的 Excel 文件的第一张 sheet 的行数[少于2行]太少，不予导入！");
