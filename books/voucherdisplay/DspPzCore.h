#pragma once
// The voucher display without widgets: reading one stored voucher into the 23 columns of the
// display's grid, the debit and credit totals, and the details of the current line.
//
// Grid columns (row 0 the heads, the lines from row 1): 0 line position, 1 summary, 2 full
// account name, 3 item name, 4 debit, 5 credit, then hidden: 6 account code, 7 the account's
// attribute in the chart, 8 item id, 9 the item's foreign-currency flag, 10 counter-party id,
// 11 bill kind, 12 bill number, 13-16 debit quantity and price, credit quantity and price,
// 17 remark, 18 line id, 19 empty, 20 counter-party name, 21-22 the line's stored attributes.

#include <vector>

#include <QString>
#include <QStringList>

namespace DspPz {

inline constexpr int kColCount = 23;

// The heads and widths of the visible columns 0-5 (the others have no width).
QStringList Heads();
std::vector<int> Widths();

// The order of the lines by cw.ini [RunParams] PZOrder: "0" entry order, any other value credit
// amount, then debit amount (debit lines first).
QString OrderBy(const QString& pzOrder);

struct Voucher {
    bool found = false;  // the voucher has lines
    QString year, month, day, pzh, fjs;
    std::vector<QStringList> lines;  // kColCount texts each, in display order
};

// Reads the voucher (year, month, number as the caller's texts, bound as values) of the
// account-set database `dbName`.  A missing voucher or a database that cannot be read gives no
// lines (the reason in `*error`).
Voucher Load(const QString& dbName, const QString& year, const QString& month, const QString& pzh,
             const QString& orderBy, QString* error = nullptr);

struct Totals {
    double debit = 0.0;
    double credit = 0.0;
};
// The totals of columns 4 and 5 of the rows, each rounded to cents after every addition; a text
// that is no number counts 0.
Totals Sum(const std::vector<QStringList>& rows);

// What the line-details panel shows for one line.
struct LineInfo {
    bool shown = false;    // the line has an account code: code and attribute shown
    bool figures = false;  // the four quantity (or foreign) labels shown
    bool journal = false;  // the journal labels shown
    QString kjdm, kjsx;    // "会计代码：...", "科目属性：..."
    QString jfsl, jfdj, dfsl, dfdj;
    QString rjz1, rjz2, rjz3;
};
// The details of `row` (kColCount texts); when it has an account code, its empty cells of
// columns 4, 5, 7, 8, 9, 10 and 13-16 become "0" first.
LineInfo Details(QStringList& row);

}  // namespace DspPz
