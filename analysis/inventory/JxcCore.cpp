#include "analysis/inventory/JxcCore.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "books/bookworkbooks/BookSheet.h"
#include "books/toolkit/BookText.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyCommFrms.h"
#include "core/text/Rounding.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace Jxc {

namespace {

constexpr int kEntryWidth = 20;

const char* const kFieldNames[kFieldCount] = {"ncSL",   "ncJE",   "SL",     "JE",     "jfslYJ",
                                              "jfjeYJ", "dfslYJ", "dfjeYJ", "jfslLJ", "jfjeLJ",
                                              "dfslLJ", "dfjeLJ", "slYE",   "jeYE"};

// The first columns of the six figure groups (opening, purchases, issues, sales, gross profit,
// closing).
constexpr int kOpening = 3;
constexpr int kPurchase = 6;
constexpr int kIssue = 9;
constexpr int kSale = 12;
constexpr int kProfit = 15;
constexpr int kClosing = 18;
constexpr int kGroupStarts[] = {kOpening, kPurchase, kIssue, kSale, kProfit, kClosing};

QString Text(double value, int decimals) {
    return BookText::GeneralNumber(RoundTo(value, decimals));
}

double CellValue(const GridData& grid, int col, int row) {
    return BookWorkbook::CellNumber(grid.Cell(col, row).trimmed());
}

void Set(GridData& grid, int col, int row, const QString& text) {
    grid.rows[static_cast<size_t>(row)][col] = text;
}

// A group from a quantity Q and an amount J: the average price, every cell only when not 0.
void FillGroup(GridData& grid, int row, int first, double q, double j) {
    const double p = (j != 0 && q != 0) ? RoundTo(j / q, 4) : 0;
    if (q != 0) {
        Set(grid, first, row, Text(q, 2));
    }
    if (p != 0) {
        Set(grid, first + 1, row, Text(p, 4));
    }
    if (j != 0) {
        Set(grid, first + 2, row, Text(j, 2));
    }
}

QStringList EmptyRow() {
    QStringList row;
    for (int c = 0; c < kColCount; ++c) {
        row << QString();
    }
    return row;
}

}  // namespace

bool ReadAccounts(const QString& dbFile, std::vector<Account>* accounts, QString* error) {
    std::vector<Account> read;
    int dm = -1, mc = -1, lb = -1, fx = -1, sx = -1;
    const bool ok = ReadRows(
        dbFile, QStringLiteral("select * from kjkmGL where (mj<>0) order by dm"), {},
        [&](const DbRow& row) {
            dm = row.ColumnIndex(QStringLiteral("dm"));
            mc = row.ColumnIndex(QStringLiteral("mc"));
            lb = row.ColumnIndex(QStringLiteral("lb"));
            fx = row.ColumnIndex(QStringLiteral("fx"));
            sx = row.ColumnIndex(QStringLiteral("sx"));
        },
        [&](const DbRow& row) {
            read.push_back(Account{row.Text(dm).trimmed(), row.Text(mc).trimmed(),
                                   static_cast<int>(row.Int(lb)), static_cast<int>(row.Int(fx)),
                                   static_cast<int>(row.Int(sx))});
        },
        error);
    if (ok) {
        *accounts = std::move(read);
    }
    return ok;
}

bool ReadItems(const QString& dbFile, std::vector<Item>* items, QString* error) {
    std::vector<Item> read;
    const bool ok = ReadRows(
        dbFile,
        QStringLiteral("select id,bh,mc,dwmc from fzkmGL where ((bh=3) or (bh=4)) order by mc"), {},
        nullptr,
        [&](const DbRow& row) {
            read.push_back(Item{row.Int(0), row.Text(2).trimmed(), row.Text(3).trimmed()});
        },
        error);
    if (ok) {
        *items = std::move(read);
    }
    return ok;
}

bool ReadBalances(const QString& dbFile, const QString& firstCode, const QString& lastCode,
                  int year, int month, const QString& stockCode, const QString& revenueCode,
                  std::vector<BalanceRow>* rows, QString* error) {
    std::vector<BalanceRow> read;
    int code = -1, item = -1;
    std::array<int, kFieldCount> cols{};
    QString missing;
    const bool ok = ReadRows(
        dbFile, QStringLiteral("select * from jdy_ym_kmfz5"), {firstCode, lastCode, year, month},
        [&](const DbRow& row) {
            code = row.ColumnIndex(QStringLiteral("kjdm"));
            item = row.ColumnIndex(QStringLiteral("fzdm1"));
            for (int f = 0; f < kFieldCount; ++f) {
                cols[static_cast<size_t>(f)] = row.ColumnIndex(QLatin1String(kFieldNames[f]));
                if (cols[static_cast<size_t>(f)] < 0) {
                    missing = QLatin1String(kFieldNames[f]);
                }
            }
            if (code < 0 || item < 0) {
                missing = QStringLiteral("kjdm, fzdm1");
            }
        },
        [&](const DbRow& row) {
            if (!missing.isEmpty()) {
                return;
            }
            const QString kjdm = row.Text(code).trimmed();
            if (kjdm != stockCode && (revenueCode.isEmpty() || kjdm != revenueCode)) {
                return;
            }
            BalanceRow r;
            r.kjdm = kjdm;
            r.hasItem = !row.IsNull(item);
            r.fzdm1 = row.Int(item);
            for (int f = 0; f < kFieldCount; ++f) {
                r.v[static_cast<size_t>(f)] = row.Double(cols[static_cast<size_t>(f)]);
            }
            read.push_back(std::move(r));
        },
        error);
    if (!ok) {
        return false;
    }
    if (!missing.isEmpty()) {
        if (error) {
            *error = QStringLiteral("JDY_YM_Kmfz5 缺少列 %1").arg(missing);
        }
        return false;
    }
    *rows = std::move(read);
    return true;
}

const Account* FindAccount(const std::vector<Account>& accounts, const QString& code) {
    const QString wanted = code.trimmed();
    for (const Account& a : accounts) {
        if (a.dm == wanted) {
            return &a;
        }
    }
    return nullptr;
}

QStringList AccountEntries(const std::vector<Account>& accounts, int lb) {
    QStringList entries;
    for (const Account& a : accounts) {
        if (a.lb == lb && a.sx == kQuantitySx) {
            entries << a.dm.leftJustified(kEntryWidth, u' ') + a.mc;
        }
    }
    return entries;
}

QString EntryCode(const QString& entry) {
    return entry.left(kEntryWidth).trimmed();
}

QString AttributeText(const std::vector<Account>& accounts, const QString& code) {
    if (code.trimmed().isEmpty()) {
        return QStringLiteral("科目属性：(无)");
    }
    const Account* a = FindAccount(accounts, code);
    return QStringLiteral("科目属性：") + GetKjsxName(a ? a->sx : 0, false);
}

std::pair<QString, QString> CodeRange(const QString& stockCode, const QString& revenueCode) {
    QString a = stockCode.trimmed();
    QString b = revenueCode.trimmed();
    if (a.isEmpty()) {
        a = QStringLiteral("0");
    }
    if (b.isEmpty()) {
        b = QStringLiteral("0");
    }
    // Byte-wise text order, as the query compares the codes.
    if (b.toUtf8() < a.toUtf8()) {
        std::swap(a, b);
    }
    return {a, b};
}

Verdict CheckInput(Input& in) {
    if (CompareYM(in.beginYear, in.beginMonth, in.year, in.month, false) == -1) {
        return Verdict::BeforeStart;
    }
    if (in.stockCode.isEmpty()) {
        return Verdict::NoStock;
    }
    if (in.stockSx != kQuantitySx) {
        return Verdict::StockNotQuantity;
    }
    if (in.revenueCode.isEmpty()) {
        in.revenueSx = 0;
        return Verdict::Ok;
    }
    if (in.revenueSx != kQuantitySx) {
        in.revenueSx = 0;
        return Verdict::RevenueNotQuantity;
    }
    return Verdict::Ok;
}

QString VerdictMessage(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return {};
        case Verdict::BeforeStart:
            return kBeforeStartMsg;
        case Verdict::NoStock:
            return kNoStockMsg;
        case Verdict::StockNotQuantity:
            return kStockSxMsg;
        case Verdict::RevenueNotQuantity:
            return kRevenueSxMsg;
    }
    return {};
}

GridData HeadGrid(bool yearVersion) {
    GridData grid;
    grid.fixedRows = kHeadRows;
    grid.fixedCols = 1;
    grid.colWidths = ColumnWidths(true);
    for (int r = 0; r < 4; ++r) {
        grid.rows.push_back(EmptyRow());
    }
    for (int c = 1; c < kColCount; ++c) {
        Set(grid, c, 0, QString::number(c));
    }
    const QStringList yearTitles{"年初库存",     "本年累计进货", "本年累计出库、结转",
                                 "本年累计销售", "本年毛利",     "月末库存"};
    const QStringList monthTitles{"月初库存", "本月进货", "本月出库、结转",
                                  "本月销售", "本月毛利", "月末库存"};
    const QStringList& titles = yearVersion ? yearTitles : monthTitles;
    for (int g = 0; g < 6; ++g) {
        Set(grid, kGroupStarts[g] + 1, 1, titles[g]);
    }
    Set(grid, 1, 1, QStringLiteral("实物"));
    Set(grid, 1, 2, QStringLiteral("名称"));
    Set(grid, 2, 1, QStringLiteral("计量"));
    Set(grid, 2, 2, QStringLiteral("单位"));
    for (int c = 3; c < kColCount; ++c) {
        if (c % 3 == 0) {
            Set(grid, c, 2, QStringLiteral("数量"));
        } else if ((c - 1) % 3 == 0) {
            Set(grid, c, 2, QStringLiteral("单价"));
        } else {
            Set(grid, c, 2, QStringLiteral("金额"));
        }
    }
    Set(grid, kBalanceCol, 2, QStringLiteral("是否平衡"));
    for (int r = 1; r < grid.RowCount(); ++r) {
        Set(grid, 0, r, QString::number(r));
    }
    return grid;
}

std::vector<int> ColumnWidths(bool showSale) {
    std::vector<int> widths(kColCount, 120);
    widths[0] = 35;
    widths[1] = 200;
    widths[2] = 35;
    widths[kBalanceCol] = 80;
    widths[kIdCol] = -1;
    for (int c = kSale; c <= kProfit + 2; ++c) {
        widths[static_cast<size_t>(c)] = showSale ? 120 : -1;
    }
    return widths;
}

GridData BuildTable(const BuildRequest& q, const std::function<void(int, int)>& step) {
    GridData grid = HeadGrid(q.yearVersion);
    grid.rows.resize(kHeadRows);  // the item rows, then "合计"

    // The rows of each item, found once.
    struct Pair {
        const BalanceRow* stock = nullptr;
        const BalanceRow* revenue = nullptr;
        bool any = false;
    };
    std::unordered_map<qint64, Pair> current;
    for (const BalanceRow& r : q.current) {
        if (!r.hasItem) {
            continue;
        }
        const bool stock = r.kjdm == q.stockCode;
        const bool revenue = !q.revenueCode.isEmpty() && r.kjdm == q.revenueCode;
        if (!stock && !revenue) {
            continue;  // the rows of the two accounts only
        }
        Pair& p = current[r.fzdm1];
        p.any = true;
        if (stock) {
            p.stock = p.stock ? p.stock : &r;
        } else {
            p.revenue = p.revenue ? p.revenue : &r;
        }
    }
    std::unordered_map<qint64, const BalanceRow*> previous;
    for (const BalanceRow& r : q.previous) {
        if (r.hasItem && r.kjdm == q.stockCode) {
            previous.emplace(r.fzdm1, &r);
        }
    }

    std::vector<const Item*> shown;
    for (const Item& item : q.items) {
        const auto found = current.find(item.id);
        if (found != current.end() && found->second.any) {
            QStringList row = EmptyRow();
            row[1] = item.mc;
            row[2] = item.dwmc;
            row[kIdCol] = QString::number(item.id);
            grid.rows.push_back(std::move(row));
            shown.push_back(&item);
        }
    }
    grid.rows.push_back(EmptyRow());  // "合计"
    const int totalRow = grid.RowCount() - 1;
    const int maximum = grid.RowCount() + 3;
    int position = 0;
    const auto tick = [&] {
        if (step) {
            step(++position, maximum);
        }
    };

    const bool yearly = q.yearVersion;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = kHeadRows + static_cast<int>(i);
        const Pair& p = current.at(shown[i]->id);
        if (p.stock) {
            const auto& v = p.stock->v;
            if (yearly) {
                FillGroup(grid, row, kOpening, v[kNcSL], v[kNcJE]);
            } else if (q.startMonth) {
                FillGroup(grid, row, kOpening, v[kSL], v[kJE]);
            } else {
                const auto prev = previous.find(shown[i]->id);
                if (prev != previous.end()) {
                    FillGroup(grid, row, kOpening, prev->second->v[kSlYE], prev->second->v[kJeYE]);
                }
            }
            FillGroup(grid, row, kPurchase, v[yearly ? kJfslLJ : kJfslYJ],
                      v[yearly ? kJfjeLJ : kJfjeYJ]);
            FillGroup(grid, row, kIssue, v[yearly ? kDfslLJ : kDfslYJ],
                      v[yearly ? kDfjeLJ : kDfjeYJ]);
            FillGroup(grid, row, kClosing, v[kSlYE], v[kJeYE]);
        }
        if (p.revenue) {
            const auto& v = p.revenue->v;
            const double s = v[yearly ? kDfslLJ : kDfslYJ];
            const double j = v[yearly ? kDfjeLJ : kDfjeYJ];
            FillGroup(grid, row, kSale, s, j);
            const double ps = (j != 0 && s != 0) ? RoundTo(j / s, 4) : 0;
            const double pc = CellValue(grid, kIssue + 1, row);
            Set(grid, kProfit, row, Text(s, 2));
            Set(grid, kProfit + 1, row, Text(ps - pc, 4));
            Set(grid, kProfit + 2, row, Text(s * (ps - pc), 2));
        }
        tick();
    }

    // "合计": the sums of the shown cells, then the price of each group from its sums.
    Set(grid, 1, totalRow, QStringLiteral("合计"));
    for (int c = 3; c <= 20; ++c) {
        if ((c - 1) % 3 == 0) {
            continue;
        }
        double sum = 0;
        for (int r = kHeadRows; r < totalRow; ++r) {
            sum += CellValue(grid, c, r);
        }
        Set(grid, c, totalRow, Text(sum, 2));
    }
    tick();
    for (int first : kGroupStarts) {
        const double q2 = CellValue(grid, first, totalRow);
        const double j2 = CellValue(grid, first + 2, totalRow);
        Set(grid, first + 1, totalRow, Text(q2 != 0 ? j2 / q2 : 0, 4));
    }
    tick();

    // The balance test: opening + purchases - issues against the closing amount, within 0.1
    // (compared in whole cents).
    for (int r = kHeadRows; r <= totalRow; ++r) {
        const std::int64_t x = ToCents(CellValue(grid, 5, r)) + ToCents(CellValue(grid, 8, r)) -
                               ToCents(CellValue(grid, 11, r));
        const std::int64_t closing = ToCents(CellValue(grid, 20, r));
        Set(grid, kBalanceCol, r,
            std::llabs(x - closing) <= 10 ? QStringLiteral("√") : QStringLiteral("×"));
    }
    for (int r = 1; r < grid.RowCount(); ++r) {
        Set(grid, 0, r, QString::number(r));
    }
    if (step) {
        step(maximum, maximum);
    }
    return grid;
}

QString DrawnText(int col, int row, const QString& text) {
    const QString trimmed = text.trimmed();
    if (row >= kHeadRows && col >= 3 && col <= 20 && !trimmed.isEmpty()) {
        return BookText::CellFigure(trimmed, 12, 2).trimmed();
    }
    return trimmed;
}

QString FileName(const QString& setName, const QString& year, const QString& month) {
    return setName + u'_' + year + QStringLiteral("年") + month +
           QStringLiteral("月_库存、进销存表.xls");
}

void WriteSheet(const SheetRequest& request, Xlsx::NewWorkbook& book) {
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    const GridData& grid = request.grid;
    constexpr int kLast = 22;  // V
    const int n = grid.RowCount() + 2;

    const int base = book.AddStyle(BookWorkbook::SheetFont(true));
    Xlsx::CellStyle wrap = BookWorkbook::SheetFont(true);
    wrap.wrap = true;
    const int nameStyle = book.AddStyle(wrap);
    const int figures = book.AddStyle(BookWorkbook::SheetFigures());
    const int title = book.AddStyle(BookWorkbook::SheetTitle(true));

    for (int c = 4; c <= 21; ++c) {
        sheet.SetColumnWidth(c, 11.5);
    }
    sheet.SetColumnWidth(kLast, 2.5);
    sheet.SetColumnWidth(1, 1.5);
    sheet.SetColumnWidth(2, 30);
    sheet.SetColumnWidth(3, 3.5);
    for (int r = 1; r <= n; ++r) {
        sheet.SetRowHeight(r, 20.15);
    }
    sheet.SetRowHeight(1, 25);
    sheet.SetRowHeight(2, 8);
    // Every cell of the table's area in the sheet's font, centred.
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= kLast; ++c) {
            const int style = (r >= 6 && c >= 4) ? figures : (r >= 6 && c == 2) ? nameStyle : base;
            sheet.SetBlank(r, c, style);
        }
    }
    sheet.SetBorders({4, 2, n, kLast}, Xlsx::kBorderAll);

    for (int r = 2; r < grid.RowCount(); ++r) {
        for (int c = 1; c <= kBalanceCol; ++c) {
            if (r == 2 && c == kBalanceCol) {
                continue;
            }
            const int style = (r + 3 >= 6 && c + 1 >= 4) ? figures
                              : (r + 3 >= 6 && c == 1)   ? nameStyle
                                                         : base;
            // Names, units and headings stay texts; the figures become numbers.
            if (r >= kHeadRows && c >= 3) {
                sheet.SetValue(r + 3, c + 1, grid.Cell(c, r), style);
            } else if (!grid.Cell(c, r).isEmpty()) {
                sheet.SetText(r + 3, c + 1, grid.Cell(c, r), style);
            }
        }
    }
    for (int c : kGroupStarts) {
        sheet.SetText(4, c + 1, grid.Cell(c + 1, 1), base);
    }
    sheet.SetText(3, 2, QStringLiteral("单位名称：") + request.company, base);
    sheet.SetText(1, 5, kTitle, title);
    sheet.SetText(3, 5, request.year + QStringLiteral("年") + request.month + QStringLiteral("月."),
                  base);
    sheet.SetText(4, 2, QStringLiteral("实物名称"), base);
    sheet.SetBlank(5, 2, base);
    sheet.SetText(4, 3, QStringLiteral("计量单位"), nameStyle);
    sheet.SetBlank(5, 3, nameStyle);
    sheet.Merge({4, 2, 5, 2});
    sheet.Merge({4, 3, 5, 3});
    for (int c = 4; c <= kLast; ++c) {
        if ((c - 1) % 3 == 0) {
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

}  // namespace Jxc
