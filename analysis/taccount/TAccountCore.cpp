/*
 * Reads one month of first-level accounts and voucher lines, shapes them into four-column tables
 * of text, and works out where those tables stand on screen and on a worksheet. LoadMonth has to
 * succeed first; BuildTables then turns its MonthData into one table per account row. The row
 * counts of those tables go with a Layout from ComputeLayout into PlaceTables, and SaveWorkbook
 * takes the tables, places and layout together. SheetPosition reverses the pixel arithmetic of
 * PlaceTables, so both need the same Layout. The functions keep no state between calls: everything
 * they work on arrives as arguments.
 */
#include "analysis/taccount/TAccountCore.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QHash>
#include <QSet>

#include "books/toolkit/BookText.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace TAccount {

namespace {

constexpr int kBaseGap = 20;
constexpr int kBaseFont = 9;
constexpr std::array<int, 4> kBaseCols{40, 100, 100, 40};
constexpr int kBaseRowHeight = 20;
constexpr int kLeftMargin = 10;

// The smallest whole number not below base x zoom / 100.
int Scaled(int base, int zoom) {
    // Adding 99 before the whole-number division rounds a positive product up: 9 at zoom 150 gives
    // 1350, then 1449 / 100 = 14. A negative product needs no such addition, because C++ division
    // cuts towards zero, which is already upwards. The product is formed in 64 bits so that it
    // cannot overflow an int.
    const long long product = static_cast<long long>(base) * zoom;
    return static_cast<int>(product >= 0 ? (product + 99) / 100 : product / 100);
}

QString Figure(const DbQuery& q, const QString& field) {
    return BookText::GeneralNumber(q.AsDouble(field));
}

bool ReadAccounts(const QString& dbFile, int year, int month, std::vector<AccountRow>* rows,
                  QString* error) {
    std::unique_ptr<DbQuery> q;
    // The four values are bound in this order to the parameters of the saved query, so year and
    // month have to stay last. A failed open may leave q empty, hence the test before its error
    // text is read.
    if (!OpenQuery(q, dbFile, QStringLiteral("select * from JDY_YM_Kmzz1"),
                   {QStringLiteral("0"), QStringLiteral("z"), year, month})) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    // The caller's rows are cleared only once the query is open, so a failed open leaves them as
    // they were.
    rows->clear();
    rows->reserve(static_cast<size_t>(q->RecordCount()));
    for (q->First(); !q->Eof(); q->Next()) {
        AccountRow r;
        r.kjdm = q->AsString(QStringLiteral("kjdm")).trimmed();
        r.mc = q->AsString(QStringLiteral("mc")).trimmed();
        // Any side other than 0 becomes 1. MonthOpening and LinesPerTable compare sides for
        // equality and rely on these two values.
        r.kjfx = q->AsInt(QStringLiteral("kjfx")) == 0 ? 0 : 1;
        r.ncYE0 = Figure(*q, QStringLiteral("ncYE0"));
        r.ncYE1 = Figure(*q, QStringLiteral("ncYE1"));
        r.jfYJ = Figure(*q, QStringLiteral("jfYJ"));
        r.dfYJ = Figure(*q, QStringLiteral("dfYJ"));
        r.jfLJ = Figure(*q, QStringLiteral("jfLJ"));
        r.dfLJ = Figure(*q, QStringLiteral("dfLJ"));
        r.YE = Figure(*q, QStringLiteral("YE"));
        rows->push_back(std::move(r));
    }
    return true;
}

// The voucher lines of each table, by voucher number: a code with one table takes every line
// of its leaves, a code with a table per side gives each table the lines of its side's leaves.
std::vector<std::vector<const VoucherLine*>> LinesPerTable(const MonthData& data) {
    // The result runs parallel to data.accounts, and its pointers lead into data.lines. They stay
    // valid only while that vector is neither changed nor destroyed, so the result must not
    // outlive the MonthData.
    std::vector<std::vector<const VoucherLine*>> perTable(data.accounts.size());
    // A code maps to several table indexes when the account has a row per balance side. The
    // distinct code lengths are collected as well, so that a leaf's code can be cut to each of
    // them and looked up.
    QHash<QString, std::vector<size_t>> tablesOfCode;
    QSet<int> lengths;
    for (size_t i = 0; i < data.accounts.size(); ++i) {
        tablesOfCode[data.accounts[i].kjdm].push_back(i);
        lengths.insert(static_cast<int>(data.accounts[i].kjdm.size()));
    }
    std::vector<int> sortedLengths(lengths.begin(), lengths.end());
    std::sort(sortedLengths.begin(), sortedLengths.end());
    for (const VoucherLine& line : data.lines) {
        for (int length : sortedLengths) {
            // The lengths ascend, so once the line's code is shorter than one of them, the longer
            // ones cannot match either.
            if (line.kjdm.size() < length) {
                break;
            }
            // With account codes of four characters, a leaf 22210101 is cut to 2221 and finds the
            // tables of that code. A miss goes on to the next longer length.
            const auto found = tablesOfCode.constFind(line.kjdm.left(length));
            if (found == tablesOfCode.constEnd()) {
                continue;
            }
            const std::vector<size_t>& tables = *found;
            if (tables.size() == 1) {
                perTable[tables.front()].push_back(&line);
            } else {
                for (size_t t : tables) {
                    // With more than one table for the code, the side of the leaf decides, not the
                    // column the amount stands in: a debit amount on a credit-side leaf still goes
                    // to the credit table. A line whose side has no table here is left out.
                    if (data.accounts[t].kjfx == (line.fx == 0 ? 0 : 1)) {
                        perTable[t].push_back(&line);
                    }
                }
            }
            // The first match ends the search, so the shortest matching account code takes the
            // line and a longer one cannot list it a second time.
            break;
        }
    }
    return perTable;
}

Row SideRow(const QString& label, const QString& value, int side) {
    Row row{label, QString(), QString(), QString()};
    // Side 0 puts the value into the debit cell 1, any other side into the credit cell 2; the
    // opposite cell stays empty.
    row[side == 0 ? 1 : 2] = value;
    return row;
}

}  // namespace

QString NoDataText(const QString& setName) {
    return QStringLiteral("账套：") + setName + QStringLiteral("\r\r") + kNoDataMsg;
}

bool NeedsPrevMonth(int year, int month, int beginYear, int beginMonth) {
    // LoadMonth subtracts 1 from the month without touching the year, which is sound only because
    // January is excluded here. With a start of April 2023, April 2023 gives false and December
    // 2023 gives true, so November is read.
    return month != 1 && !(year == beginYear && month == beginMonth);
}

bool LoadMonth(const QString& dbFile, int year, int month, int beginYear, int beginMonth,
               MonthData* data, QString* error) {
    // Everything is collected in a local value and moved to the caller at the very end. When one
    // of the reads fails, *data still holds what it held before.
    MonthData loaded;
    loaded.year = year;
    loaded.month = month;
    if (!ReadAccounts(dbFile, year, month, &loaded.accounts, error)) {
        return false;
    }
    if (NeedsPrevMonth(year, month, beginYear, beginMonth) &&
        !ReadAccounts(dbFile, year, month - 1, &loaded.prevAccounts, error)) {
        return false;
    }
    std::unique_ptr<DbQuery> q;
    // The left join keeps voucher lines whose code is missing from the chart; an inner join would
    // drop them and their amounts would vanish from the tables. The ordering by voucher number is
    // what BuildTables passes on to its rows.
    if (!OpenQuery(q, dbFile,
                   QStringLiteral("select p.pzh, p.kjdm, p.jfJE, p.dfJE, k.fx from pzGL p "
                                  "left join kjkmGL k on k.dm = p.kjdm "
                                  "where (p.year = ?) and (p.month = ?) order by p.pzh, p.XhinPzh"),
                   {year, month})) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    loaded.lines.reserve(static_cast<size_t>(q->RecordCount()));
    // The column positions are looked up once before the loop; the rows of ValueAt count from 1.
    const int pzh = q->FieldIndex(QStringLiteral("pzh"));
    const int kjdm = q->FieldIndex(QStringLiteral("kjdm"));
    const int jf = q->FieldIndex(QStringLiteral("jfJE"));
    const int df = q->FieldIndex(QStringLiteral("dfJE"));
    const int fx = q->FieldIndex(QStringLiteral("fx"));
    for (int r = 1; r <= q->RecordCount(); ++r) {
        VoucherLine line;
        line.pzh = q->ValueAt(r, pzh).toInt();
        line.kjdm = q->ValueAt(r, kjdm).toString().trimmed();
        line.jfje = q->ValueAt(r, jf).toDouble();
        line.dfje = q->ValueAt(r, df).toDouble();
        // A line without a chart entry has a null side, which QVariant turns into 0, so it counts
        // as a debit leaf.
        line.fx = q->ValueAt(r, fx).toInt() == 0 ? 0 : 1;
        loaded.lines.push_back(std::move(line));
    }
    *data = std::move(loaded);
    return true;
}

QString MonthOpening(const MonthData& data, size_t index, int beginYear, int beginMonth) {
    // at() throws when the index lies outside the accounts, so index must come from the same
    // MonthData.
    const AccountRow& row = data.accounts.at(index);
    // The start month is tested before January: a set that begins in January takes ncYE1, not
    // ncYE0.
    if (data.year == beginYear && data.month == beginMonth) {
        return row.ncYE1;
    }
    if (data.month == 1) {
        return row.ncYE0;
    }
    for (const AccountRow& prev : data.prevAccounts) {
        // The code alone is not enough: 2221 can have a debit row and a credit row, and the first
        // one found would give both tables the same opening.
        if (prev.kjdm == row.kjdm && prev.kjfx == row.kjfx) {
            return prev.YE;
        }
    }
    return QStringLiteral("0.00");
}

std::vector<Table> BuildTables(const MonthData& data, const Contents& contents, int beginYear,
                               int beginMonth) {
    std::vector<Table> tables;
    tables.reserve(data.accounts.size());
    // Without the voucher switch this stays empty, so lines[i] may be read only inside the
    // contents.pz branch below.
    const std::vector<std::vector<const VoucherLine*>> lines =
        contents.pz ? LinesPerTable(data) : std::vector<std::vector<const VoucherLine*>>();
    for (size_t i = 0; i < data.accounts.size(); ++i) {
        const AccountRow& a = data.accounts[i];
        Table t;
        // The title carries the table's number from 1 and the code, as in "( 1 ) 1122", with the
        // name beside it. It is added whatever the switches say, so a table has at least one row.
        t.push_back(Row{QString(), QStringLiteral("( %1 ) ").arg(i + 1) + a.kjdm, a.mc, QString()});
        if (contents.nc) {
            t.push_back(SideRow(QStringLiteral("年初"), a.ncYE0, a.kjfx));
        }
        if (contents.yc) {
            t.push_back(SideRow(QStringLiteral("月初"),
                                MonthOpening(data, i, beginYear, beginMonth), a.kjfx));
        }
        if (contents.pz) {
            // Debit and credit entries fill the same rows independently. First the debit amounts
            // add rows, then the credit amounts fill those rows from the top. With a debit of
            // 1234.56 in voucher 3 and a credit of 15000 in voucher 2, the single row reads #3,
            // 1234.56, 15000, #2. The two halves of a row therefore need not belong to one
            // voucher.
            const size_t first = t.size();
            for (const VoucherLine* line : lines[i]) {
                if (line->jfje != 0) {
                    t.push_back(Row{QStringLiteral("#%1").arg(line->pzh),
                                    BookText::GeneralNumber(line->jfje), QString(), QString()});
                }
            }
            size_t next = first;
            for (const VoucherLine* line : lines[i]) {
                if (line->dfje == 0) {
                    continue;
                }
                // More credits than debits: a new row is added, its debit half empty. The totals
                // must be added after this loop, or credits would run into them.
                if (next == t.size()) {
                    t.push_back(Row{});
                }
                t[next][2] = BookText::GeneralNumber(line->dfje);
                t[next][3] = QStringLiteral("#%1").arg(line->pzh);
                ++next;
            }
        }
        if (contents.yj) {
            t.push_back(Row{QStringLiteral("月计"), a.jfYJ, a.dfYJ, QString()});
        }
        if (contents.lj) {
            t.push_back(Row{QStringLiteral("累计"), a.jfLJ, a.dfLJ, QString()});
        }
        if (contents.ym) {
            t.push_back(SideRow(QStringLiteral("月末"), a.YE, a.kjfx));
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

// ---- layout ----

int Layout::TableWidth() const {
    // The extra 3 is part of the widget's width and of the step between tables: 40 + 100 + 100 +
    // 40 + 3 = 283 at zoom 100.
    return colWidths[0] + colWidths[1] + colWidths[2] + colWidths[3] + 3;
}

Layout BaseLayout(int topStart) {
    Layout l;
    l.leftMargin = kLeftMargin;
    l.topStart = topStart;
    return l;
}

Layout ComputeLayout(int topStart, int zoom, int tableCount, bool fitToWidth, int perRowWanted,
                     int clientWidth) {
    Layout l = BaseLayout(topStart);
    l.zoom = zoom;
    l.gapX = Scaled(kBaseGap, zoom);
    l.gapY = Scaled(kBaseGap, zoom);
    l.fontSize = Scaled(kBaseFont, zoom);
    for (size_t c = 0; c < 4; ++c) {
        l.colWidths[c] = Scaled(kBaseCols[c], zoom);
    }
    l.rowHeight = Scaled(kBaseRowHeight, zoom);
    int perRow = perRowWanted;
    if (fitToWidth) {
        // At zoom 100 the step is 280 + 20 = 300, so a client width of 910 gives (910 - 10) / 300
        // = 3 tables.
        const int step = l.colWidths[0] + l.colWidths[1] + l.colWidths[2] + l.colWidths[3] + l.gapX;
        perRow = step > 0 ? (clientWidth - l.leftMargin) / step : 1;
        if (clientWidth - l.leftMargin < 0) {
            perRow = 1;
        }
    }
    // The lower limit comes first and the table count caps it afterwards: three wanted with two
    // tables gives 2. A count of zero is skipped, so perRow stays at least 1.
    perRow = std::max(perRow, 1);
    if (tableCount > 0) {
        perRow = std::min(perRow, tableCount);
    }
    l.perRow = perRow;
    return l;
}

std::vector<Place> PlaceTables(const Layout& layout, const std::vector<int>& rowCounts,
                               bool packed) {
    std::vector<Place> places(rowCounts.size());
    // A layout with perRow below 1 would leave the packed branch without columns and keep the
    // aligned loop from advancing.
    const int perRow = std::max(layout.perRow, 1);
    const int step = layout.TableWidth() + layout.gapX;
    if (packed) {
        std::vector<int> bottoms(static_cast<size_t>(perRow), layout.topStart);
        for (size_t i = 0; i < rowCounts.size(); ++i) {
            // Among equal bottoms min_element returns the first, so ties go to the left. Two
            // columns from top 10, with tables of 5, 3 and 4 rows of 20 and gaps of 20: the first
            // two start at 10 and leave bottoms of 130 and 90, so the third goes into the second
            // column at 90.
            const auto lowest = std::min_element(bottoms.begin(), bottoms.end());
            const int col = static_cast<int>(lowest - bottoms.begin());
            places[i] = Place{layout.leftMargin + col * step, *lowest};
            *lowest += layout.TableHeight(rowCounts[i]) + layout.gapY;
        }
        return places;
    }
    int top = layout.topStart;
    for (size_t first = 0; first < rowCounts.size(); first += static_cast<size_t>(perRow)) {
        int tallest = 0;
        for (size_t i = first; i < rowCounts.size() && i < first + static_cast<size_t>(perRow);
             ++i) {
            places[i] = Place{layout.leftMargin + static_cast<int>(i - first) * step, top};
            tallest = std::max(tallest, layout.TableHeight(rowCounts[i]));
        }
        top += tallest + layout.gapY;
    }
    return places;
}

// ---- searches ----

Mark CellMark(int row, int col, const QString& text, const Search& search) {
    if (col == 0 || col == 3) {
        // The whole text has to match, so a search for 1 does not mark #12.
        if (!text.isEmpty() && text == QStringLiteral("#") + search.pzh.trimmed()) {
            return Mark::Voucher;
        }
        return Mark::None;
    }
    if (row < 1 || text.isEmpty()) {
        return Mark::None;
    }
    QString plain = text;
    // Thousands separators are taken out before the conversion, so that a grouped figure is
    // compared by its value.
    plain.remove(u',');
    const std::optional<double> value = TextToFloat(plain.trimmed());
    const std::optional<double> lo = TextToFloat(search.je1.trimmed());
    const std::optional<double> hi = TextToFloat(search.je2.trimmed());
    if (!value || !lo || !hi) {
        return Mark::None;
    }
    // Both bounds belong to the range. A lower bound above the upper one, such as 1 and 0, marks
    // nothing.
    return *value >= *lo && *value <= *hi ? Mark::Amount : Mark::None;
}

QString VoucherOfCell(const QString& text) {
    const QString t = text.trimmed();
    if (!t.startsWith(u'#')) {
        return {};
    }
    // At most ten characters after the # are taken; labels and plain amounts have no # and end
    // above.
    return t.mid(1, 10).trimmed();
}

// ---- worksheet ----

SheetPlace SheetPosition(const Layout& layout, const Place& place, int panelHeight) {
    // Both divisors are doubles, so the quotients keep their fractions for ceil. At zoom 100 a
    // second table at left 313 gives 303 / 303 = 1 and column 7; a table 10 pixels below the panel
    // gives 10 / 20, rounded up to 1, and row 3.
    const double w = layout.TableWidth() + layout.gapX;
    const double h = std::max(layout.rowHeight, 1);
    SheetPlace s;
    s.col = 5 * static_cast<int>(std::ceil((place.left - layout.leftMargin) / w)) + 2;
    s.row = static_cast<int>(std::ceil((place.top - panelHeight) / h)) + 2;
    s.col = std::max(s.col, 1);
    s.row = std::max(s.row, 1);
    return s;
}

void WriteSheet(Xlsx::NewWorkbook& book, const std::vector<Table>& tables,
                const std::vector<Place>& places, const Layout& layout, int panelHeight) {
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    Xlsx::CellStyle text;
    text.fontName = QStringLiteral("宋体");
    text.fontSize = 9;
    text.vAlign = Xlsx::VAlign::Center;
    Xlsx::CellStyle amount = text;
    amount.numberFormat = Xlsx::kAmountFormat;
    const int textStyle = book.AddStyle(text);
    const int amountStyle = book.AddStyle(amount);
    int lastRow = 1;
    for (size_t i = 0; i < tables.size() && i < places.size(); ++i) {
        const Table& t = tables[i];
        const SheetPlace at = SheetPosition(layout, places[i], panelHeight);
        for (size_t r = 0; r < t.size(); ++r) {
            const int row = at.row + static_cast<int>(r);
            for (int c = 0; c < 4; ++c) {
                const QString& cell = t[r][static_cast<size_t>(c)];
                // Amount cells start below the title, whose cells 1 and 2 hold the account's code
                // and name and must stay text.
                const bool figure = r >= 1 && (c == 1 || c == 2);
                if (figure) {
                    sheet.SetValue(row, at.col + c, cell, amountStyle);
                } else if (!cell.isEmpty()) {
                    sheet.SetText(row, at.col + c, cell, textStyle);
                } else {
                    sheet.SetBlank(row, at.col + c, textStyle);
                }
            }
            lastRow = std::max(lastRow, row);
        }
        sheet.SetBorders({at.row, at.col, at.row, at.col + 3}, Xlsx::kBorderBottom);
        // A table with just its title has no rows below it, and the range would end above its own
        // start.
        if (t.size() > 1) {
            sheet.SetBorders(
                {at.row + 1, at.col + 2, at.row + static_cast<int>(t.size()) - 1, at.col + 2},
                Xlsx::kBorderLeft);
        }
    }
    const int lastCol = 5 * layout.perRow + 3;
    for (int c = 1; c <= lastCol; ++c) {
        // Columns repeat in fives: a narrow gap, the debit voucher number, two wide amount
        // columns, the credit voucher number. The first table starts in column 2, which falls on
        // case 1.
        switch ((c - 1) % 5) {
            case 0:
                sheet.SetColumnWidth(c, 3);
                break;
            case 1:
            case 4:
                sheet.SetColumnWidth(c, 4);
                break;
            default:
                sheet.SetColumnWidth(c, 12);
                break;
        }
    }
    for (int r = 1; r <= lastRow; ++r) {
        sheet.SetRowHeight(r, 18);
    }
    // The sheet's scale is held between 10 and 400, so a screen zoom of 5 is written as 10.
    sheet.Page().scale = std::clamp(layout.zoom, 10, 400);
}

bool SaveWorkbook(const QString& path, const std::vector<Table>& tables,
                  const std::vector<Place>& places, const Layout& layout, int panelHeight,
                  QString* error) {
    Xlsx::NewWorkbook book;
    WriteSheet(book, tables, places, layout, panelHeight);
    return book.Save(path, error);
}

QString ExportName(const QString& setName, const QString& year, const QString& month) {
    return ExportFileName(setName + year + QStringLiteral("年") + month +
                          QStringLiteral("月_丁字账"));
}

}  // namespace TAccount
