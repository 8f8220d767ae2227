#pragma once
// The rules of the fixed-asset detail ledger 固定资产明细账 (TfrmScGdzc_mx, MyScGdzc_mx.h),
// without widgets: the fixed-asset accounts and assets of a set, the ledger rows of the saved
// query gdzc_mx1 over a month range of one year, and the merged ledger of one asset, where each
// row carries the debit, credit and balance of its cost account (attribute 14) and of its
// accumulated-depreciation account (attribute 13) and the net value between them.
//
// An asset is chosen by its item id, so two assets of one name each show their own ledger.

#include <vector>

#include <QString>
#include <QStringList>

namespace GdzcMx {

inline const QString kTitle = QStringLiteral("固定资产明细账");
constexpr int kColCount = 18;
constexpr int kFlagCol = 16;
constexpr int kLineCol = 17;

// The two heading rows and the widths (columns 16 and 17 hidden, -1).
QStringList Heads0();
QStringList Heads1();
std::vector<int> Widths();

// The account range of the ledger: the lowest fixed-asset account code and the highest followed
// by "z"; both empty when the set has none.
struct AccountRange {
    QString from;
    QString to;
};
bool ReadAccountRange(const QString& dbFile, AccountRange* range, QString* error);

// The fixed assets (items of kind 13 and 14) by name.
struct Asset {
    qint64 id = 0;
    QString mc;
};
bool ReadAssets(const QString& dbFile, std::vector<Asset>* assets, QString* error);

// One row of gdzc_mx1.
struct LedgerRow {
    qint64 fzdm1 = 0;
    int kjsx = 0;
    int year = 0, month = 0, day = 0, flag = 0, pzh = 0, line = 0, fjs = 0;
    QString zy;
    double jfsl = 0, jfdj = 0, jfje = 0, dfsl = 0, dfdj = 0, dfje = 0;
    double yesl = 0, yedj = 0, yeje = 0;
};

// The ledger rows of the accounts in `range` for the year and months `month1` to `month2` (all
// bound), in the query's order.
bool ReadLedger(const QString& dbFile, const AccountRange& range, const QString& year, int month1,
                int month2, std::vector<LedgerRow>* rows, QString* error);

// The grid rows of asset `id` (from grid row 2), 18 texts each, numbered in column 0: one row
// per distinct (year, month, flag, pzh, line) in order of first appearance, the cost and
// depreciation figures side by side, the balances carried into rows without them and onto the
// 月计 and 累计 rows, the net value on every row; day, voucher number and attachments only on
// voucher rows.  Without a row of the asset one empty row.
std::vector<QStringList> BuildRows(const std::vector<LedgerRow>& ledger, qint64 id);

// The text a cell shows (row from 2): the figures of columns 7 to 15 as "%12.2n".
QString CellText(int col, int row, const QString& text);
// Centred: the heading rows and columns 0 to 5.
bool CellCentred(int col, int row);

// "<set>_固定资产明细账.xlsx"
QString ExportName(const QString& setName);

}  // namespace GdzcMx
