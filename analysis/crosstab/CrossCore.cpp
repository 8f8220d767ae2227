#include "analysis/crosstab/CrossCore.h"

#include <cmath>
#include <cstdlib>

#include <QHash>
#include <QSet>

#include "books/bookworkbooks/BookSheet.h"
#include "books/toolkit/BookText.h"
#include "core/db/DbRowReader.h"
#include "core/text/Rounding.h"
#include "core/workbook/NewWorkbook.h"

namespace Cross {

namespace {

const char* const kAmountFields[kContentCount] = {"ncJE",   "jeYE",   "jfjeYJ",
                                                  "dfjeYJ", "jfjeLJ", "dfjeLJ"};
const char* const kQuantityFields[kContentCount] = {"ncSL",   "slYE",   "jfslYJ",
                                                    "dfslYJ", "jfslLJ", "dfslLJ"};

// A figure rounded to 2 decimals as plain text ("1234.5", "-0.25", "0"): written from the whole
// cents, as GeneralNumber writes such a value, without the general formatter (a large table
// writes hundreds of thousands of figures).
QString Text2(double value) {
    const double rounded = RoundTo(value, 2);
    if (!(std::fabs(rounded) < 1e13)) {
        return BookText::GeneralNumber(rounded);
    }
    const long long cents = std::llround(rounded * 100);
    const unsigned long long whole = static_cast<unsigned long long>(std::llabs(cents)) / 100;
    const int fraction = static_cast<int>(std::llabs(cents) % 100);
    QString text = cents < 0 ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    if (fraction != 0) {
        text += u'.';
        text += QChar(u'0' + fraction / 10);
        if (fraction % 10 != 0) {
            text += QChar(u'0' + fraction % 10);
        }
    }
    return text;
}

void Set(GridData& grid, int col, int row, const QString& text) {
    grid.rows[static_cast<size_t>(row)][col] = text;
}

void Resize(GridData& grid, int cols, int rows) {
    grid.colWidths.resize(static_cast<size_t>(cols), -1);
    grid.rows.resize(static_cast<size_t>(rows));
    for (QStringList& row : grid.rows) {
        row.resize(cols);
    }
}

// Empties the cells of rows `firstRow` onwards and columns `firstCol` onwards (rows whose cells
// are empty are not copied).
void ClearCells(GridData& grid, int firstRow, int firstCol) {
    for (size_t r = static_cast<size_t>(firstRow); r < grid.rows.size(); ++r) {
        QStringList& row = grid.rows[r];
        for (qsizetype c = firstCol; c < row.size(); ++c) {
            if (!row.at(c).isEmpty()) {
                row[c] = QString();
            }
        }
    }
}

// The amount column of the group of `col`.
int AmountCol(int col) {
    if ((col + 1) % 3 == 0) {
        return col + 2;
    }
    if (col % 3 == 0) {
        return col + 1;
    }
    return col;
}

// A pair's three cells from its summed amount and quantity.
void WritePair(GridData& grid, int row, int amountCol, double a, double q, bool zeros) {
    const double p = (a != 0 && q != 0) ? RoundTo(a / q, 2) : 0;
    if (zeros || q != 0) {
        Set(grid, amountCol - 2, row, Text2(q));
    }
    if (zeros || p != 0) {
        Set(grid, amountCol - 1, row, Text2(p));
    }
    if (zeros || a != 0) {
        Set(grid, amountCol, row, Text2(a));
    }
}

struct Sum {
    double a = 0;
    double q = 0;
};

QHash<QString, int> IndexOf(const QStringList& names) {
    QHash<QString, int> index;
    for (int i = 0; i < names.size(); ++i) {
        index.insert(names[i], i);
    }
    return index;
}

}  // namespace

QStringList ContentNames() {
    return {QStringLiteral("年初余额"), QStringLiteral("月末余额"), QStringLiteral("借方月计"),
            QStringLiteral("贷方月计"), QStringLiteral("借方累计"), QStringLiteral("贷方累计")};
}

QStringList ContentMenuItems() {
    return {QStringLiteral("将本组切换为：年初余额数据"),
            QStringLiteral("将本组切换为：月末余额数据"),
            QStringLiteral("将本组切换为：本月借方月计数据"),
            QStringLiteral("将本组切换为：本月贷方月计数据"),
            QStringLiteral("将本组切换为：本月借方累计数据"),
            QStringLiteral("将本组切换为：本月贷方累计数据")};
}

QStringList KindNames() {
    return {QStringLiteral("户头"), QStringLiteral("实物"), QStringLiteral("项目"),
            QStringLiteral("部门"), QStringLiteral("单位")};
}

bool KindMatches(int kind, int fzkmbh) {
    switch (kind) {
        case 0:
            return fzkmbh == 1 || fzkmbh == 2;
        case 1:
            return fzkmbh == 3 || fzkmbh == 4;
        case 2:
            return fzkmbh == 5;
        case 3:
            return fzkmbh == 6;
        case 4:
            return fzkmbh == 7;
        default:
            return false;
    }
}

bool ReadRows(const QString& dbFile, int year, int month, std::vector<Row>* rows, QString* error) {
    std::vector<Row> read;
    int account = -1, item = -1, kind = -1;
    std::array<int, kContentCount> amounts{};
    std::array<int, kContentCount> quantities{};
    QString missing;
    const bool ok = ReadRows(
        dbFile, QStringLiteral("select * from JDY_YM_Kmfz6 order by fzkmmc,kjdm"),
        {QStringLiteral("0"), QStringLiteral("z"), year, month},
        [&](const DbRow& row) {
            account = row.ColumnIndex(QStringLiteral("kjkmmc"));
            item = row.ColumnIndex(QStringLiteral("fzkmmc"));
            kind = row.ColumnIndex(QStringLiteral("fzkmbh"));
            if (account < 0 || item < 0 || kind < 0) {
                missing = QStringLiteral("kjkmmc, fzkmmc, fzkmbh");
            }
            for (size_t c = 0; c < kContentCount; ++c) {
                amounts[c] = row.ColumnIndex(QLatin1String(kAmountFields[c]));
                quantities[c] = row.ColumnIndex(QLatin1String(kQuantityFields[c]));
                if (amounts[c] < 0 || quantities[c] < 0) {
                    missing = QLatin1String(kAmountFields[c]);
                }
            }
        },
        [&](const DbRow& row) {
            if (!missing.isEmpty()) {
                return;
            }
            Row r;
            r.kjkmmc = row.Text(account);
            r.fzkmmc = row.Text(item);
            r.fzkmbh = static_cast<int>(row.Int(kind));
            for (size_t c = 0; c < kContentCount; ++c) {
                r.amount[c] = row.Double(amounts[c]);
                r.quantity[c] = row.Double(quantities[c]);
            }
            read.push_back(std::move(r));
        },
        error);
    if (!ok) {
        return false;
    }
    if (!missing.isEmpty()) {
        if (error) {
            *error = QStringLiteral("JDY_YM_Kmfz6 缺少列 %1").arg(missing);
        }
        return false;
    }
    *rows = std::move(read);
    return true;
}

Names LoadNames(const std::vector<Row>& rows, int kind) {
    Names names;
    if (rows.empty()) {
        names.state = 1;
        return names;
    }
    names.state = 2;
    QSet<QString> met;   // account names as met
    QSet<QString> seen;  // account names listed, in lower case
    for (const Row& r : rows) {
        if (!KindMatches(kind, r.fzkmbh)) {
            continue;
        }
        names.state = 4;  // a row of the kind carries its item's kind, never 0
        if (!met.contains(r.kjkmmc)) {
            met.insert(r.kjkmmc);
            const QString lower = r.kjkmmc.toLower();
            if (!seen.contains(lower)) {
                seen.insert(lower);
                names.accounts << r.kjkmmc;
            }
        }
        if (names.items.isEmpty() || names.items.last() != r.fzkmmc) {
            names.items << r.fzkmmc;
        }
    }
    return names;
}

void ClearGrid(GridData& grid) {
    const int cols = std::max(grid.ColCount(), 5);
    Resize(grid, cols, 4);
    ClearCells(grid, 1, 1);
    grid.fixedRows = 3;
    grid.fixedCols = 1;
}

void SetContentCaptions(GridData& grid, int content) {
    const QString amount = ContentNames().value(content) + QStringLiteral("金额");
    for (int c = 2; c < grid.ColCount(); ++c) {
        if ((c + 1) % 3 == 0) {
            Set(grid, c, 2, QStringLiteral("数量"));
        } else if (c % 3 == 0) {
            Set(grid, c, 2, QStringLiteral("单价"));
        } else {
            Set(grid, c, 2, amount);
        }
    }
}

void ShowQuantityCols(GridData& grid, bool amountOnly) {
    for (int c = 3; c + 1 < grid.ColCount(); c += 3) {
        if (amountOnly) {
            grid.colWidths[static_cast<size_t>(c - 1)] = -1;
            grid.colWidths[static_cast<size_t>(c)] = -1;
            grid.colWidths[static_cast<size_t>(c + 1)] = 120;
            Set(grid, c + 1, 1, grid.Cell(c, 1));
        } else {
            for (int k = c - 1; k <= c + 1; ++k) {
                grid.colWidths[static_cast<size_t>(k)] = 120;
            }
            Set(grid, c + 1, 1, QString());
        }
    }
}

void SetHeads(GridData& grid, const Names& names, const View& view) {
    ClearGrid(grid);
    if (names.state < 4) {
        ShowQuantityCols(grid, view.amountOnly);
        return;
    }
    const QStringList& colNames = view.accountsAsCols ? names.accounts : names.items;
    const QStringList& rowNames = view.accountsAsCols ? names.items : names.accounts;
    const int cols = 3 * static_cast<int>(colNames.size()) + 2;
    const int rows = static_cast<int>(rowNames.size()) + 3;
    grid.colWidths.assign(static_cast<size_t>(cols), 120);
    // Every row shares one empty row until a cell of it is written.
    grid.rows.assign(static_cast<size_t>(rows), QStringList(cols));
    grid.colWidths[0] = 35;
    grid.colWidths[1] = 180;
    for (int g = 0; g < colNames.size(); ++g) {
        Set(grid, 3 * g + 3, 1, colNames[g]);
    }
    for (int i = 0; i < rowNames.size(); ++i) {
        Set(grid, 1, i + 3, rowNames[i]);
    }
    SetContentCaptions(grid, view.content);
    for (int c = 1; c < cols; ++c) {
        Set(grid, c, 0, QString::number(c));
    }
    for (int r = 1; r < rows; ++r) {
        Set(grid, 0, r, QString::number(r));
    }
    ShowQuantityCols(grid, view.amountOnly);
}

void FillGrid(GridData& grid, const std::vector<Row>& rows, const Names& names, const View& view) {
    if (names.state != 4) {
        return;
    }
    ClearCells(grid, 3, 2);
    // One pass: the rows of each pair of names of the kind, added up.
    const QHash<QString, int> accounts = IndexOf(names.accounts);
    const QHash<QString, int> items = IndexOf(names.items);
    QHash<std::pair<int, int>, Sum> sums;
    std::vector<std::pair<int, int>> order;
    const auto at = static_cast<size_t>(view.content);
    for (const Row& row : rows) {
        if (!KindMatches(view.kind, row.fzkmbh)) {
            continue;
        }
        const auto i = accounts.constFind(row.kjkmmc);
        const auto j = items.constFind(row.fzkmmc);
        if (i == accounts.cend() || j == items.cend()) {
            continue;
        }
        const std::pair<int, int> key{*i, *j};
        auto found = sums.find(key);
        if (found == sums.end()) {
            found = sums.insert(key, Sum{});
            order.push_back(key);
        }
        found->a += row.amount[at];
        found->q += row.quantity[at];
    }
    for (const auto& key : order) {
        const Sum& s = sums[key];
        const int row = (view.accountsAsCols ? key.second : key.first) + 3;
        const int group = view.accountsAsCols ? key.first : key.second;
        WritePair(grid, row, 3 * group + 4, s.a, s.q, false);
    }
}

QString GroupName(const GridData& grid, int col) {
    const int a = AmountCol(col);
    const QString own = grid.Cell(a, 1);
    return own.isEmpty() ? grid.Cell(a - 1, 1) : own;
}

void SwitchGroup(GridData& grid, const std::vector<Row>& rows, const Names& names, const View& view,
                 int pressedCol, int content) {
    if (names.state != 4 || pressedCol < 2 || content < 0 || content >= kContentCount) {
        return;
    }
    const int a = AmountCol(pressedCol);
    if (a >= grid.ColCount()) {
        return;
    }
    Set(grid, a, 2, ContentNames().value(content) + QStringLiteral("金额"));
    const QString group = GroupName(grid, a);
    for (int r = 3; r < grid.RowCount(); ++r) {
        for (int c = a - 2; c <= a; ++c) {
            Set(grid, c, r, QString());
        }
    }
    const QStringList& rowNames = view.accountsAsCols ? names.items : names.accounts;
    const QHash<QString, int> index = IndexOf(rowNames);
    std::vector<Sum> sums(static_cast<size_t>(rowNames.size()));
    std::vector<bool> met(static_cast<size_t>(rowNames.size()), false);
    const auto at = static_cast<size_t>(content);
    for (const Row& row : rows) {
        if (!KindMatches(view.kind, row.fzkmbh)) {
            continue;
        }
        const QString& own = view.accountsAsCols ? row.kjkmmc : row.fzkmmc;
        const QString& other = view.accountsAsCols ? row.fzkmmc : row.kjkmmc;
        if (own != group) {
            continue;
        }
        const auto i = index.constFind(other);
        if (i == index.cend()) {
            continue;
        }
        const auto k = static_cast<size_t>(*i);
        sums[k].a += row.amount[at];
        sums[k].q += row.quantity[at];
        met[k] = true;
    }
    for (size_t k = 0; k < sums.size(); ++k) {
        if (met[k]) {
            WritePair(grid, static_cast<int>(k) + 3, a, sums[k].a, sums[k].q, view.accountsAsCols);
        }
    }
}

QString Describe(const GridData& grid, const View& view, int col, int row) {
    const QString group = GroupName(grid, col);
    const QString rowName = grid.Cell(1, row);
    const QString account = view.accountsAsCols ? group : rowName;
    const QString item = view.accountsAsCols ? rowName : group;
    return QStringList{account, item, grid.Cell(col, 2), grid.Cell(col, row)}.join(
        QStringLiteral("－－"));
}

QString DrawnText(int col, int row, const QString& text) {
    const QString trimmed = text.trimmed();
    if (row >= 3 && col >= 2 && !trimmed.isEmpty()) {
        return BookText::CellFigure(trimmed, 12, 2).trimmed();
    }
    return trimmed;
}

QString FileName(const QString& setName, const QString& year, const QString& month) {
    return setName + u'_' + year + QStringLiteral("年") + month +
           QStringLiteral("月_科目交叉查询表.xls");
}

void WriteSheet(const SheetRequest& request, Xlsx::NewWorkbook& book) {
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    const GridData& grid = request.grid;
    const int last = grid.ColCount();
    const int n = grid.RowCount() + 2;

    const int base = book.AddStyle(BookWorkbook::SheetFont(true));
    Xlsx::CellStyle wrap = BookWorkbook::SheetFont(true);
    wrap.wrap = true;
    const int nameStyle = book.AddStyle(wrap);
    const int figures = book.AddStyle(BookWorkbook::SheetFigures());
    const int title = book.AddStyle(BookWorkbook::SheetTitle(true));

    for (int c = 3; c <= last; ++c) {
        sheet.SetColumnWidth(c, 11.5);
    }
    sheet.SetColumnWidth(1, 1.5);
    sheet.SetColumnWidth(2, 30);
    if (request.amountOnly) {
        for (int c = 3; c < last; ++c) {
            if (c % 3 == 0 || (c - 1) % 3 == 0) {
                sheet.SetColumnWidth(c, 0);
            }
        }
    }
    for (int r = 1; r <= n; ++r) {
        sheet.SetRowHeight(r, 20.15);
    }
    sheet.SetRowHeight(1, 25);
    sheet.SetRowHeight(2, 8);
    const auto styleOf = [&](int r, int c) {
        return (r >= 6 && c >= 3) ? figures : (r >= 6 && c == 2) ? nameStyle : base;
    };
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= last; ++c) {
            sheet.SetBlank(r, c, styleOf(r, c));
        }
    }
    sheet.SetBorders({4, 2, n, last}, Xlsx::kBorderAll);
    for (int r = 2; r < grid.RowCount(); ++r) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            // Names and headings stay texts; the figures become numbers.
            if (r >= 3 && c >= 2) {
                sheet.SetValue(r + 3, c + 1, grid.Cell(c, r), styleOf(r + 3, c + 1));
            } else if (!grid.Cell(c, r).isEmpty()) {
                sheet.SetText(r + 3, c + 1, grid.Cell(c, r), styleOf(r + 3, c + 1));
            }
        }
    }
    for (int c = 2; c < grid.ColCount(); ++c) {
        if ((c + 1) % 3 == 0) {
            const QString name =
                grid.Cell(c + 1, 1).isEmpty() ? grid.Cell(c + 2, 1) : grid.Cell(c + 1, 1);
            if (!name.isEmpty()) {
                sheet.SetText(4, c + 1, name, base);
            }
        }
    }
    sheet.SetText(3, 2, QStringLiteral("账套名称：") + request.setName, base);
    sheet.SetText(1, 5, kSheetTitle, title);
    sheet.SetText(3, 5, request.year + QStringLiteral("年") + request.month + QStringLiteral("月."),
                  base);
    for (int c = 3; c <= last; ++c) {
        if (c % 3 == 0) {
            sheet.Merge({4, c, 4, c + 2});
        }
    }
    Xlsx::PageSetup& page = sheet.Page();
    page.titleFirstRow = 1;
    page.titleLastRow = 5;
    page.centerHorizontally = true;
    page.landscape = true;
    page.scale = 100;
}

}  // namespace Cross
