#pragma once
// The stock and purchase-sales-stock table 库存表、进销存表 (TfrmScJxc) without widgets: the
// account set's leaf accounts and goods items, the month's balance rows of the stock account and
// the sales-revenue account (the saved query JDY_YM_Kmfz5), the checks before a run, the table of
// 23 columns with its three heading rows and the "合计" row, and the formatted sheet of the
// preview and the export.
//
// Every figure is held as plain text with "." as decimal point (BookText::GeneralNumber of the
// rounded value), whatever the locale; an empty cell is zero or not computed.  The year and the
// month reach the query as bound numbers.

#include <array>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/GridData.h"

namespace Xlsx {
class NewWorkbook;
}

namespace Jxc {

inline const QString kTitle = QStringLiteral("库存表、进销存表");
inline constexpr int kColCount = 23;
inline constexpr int kHeadRows = 3;
inline constexpr int kBalanceCol = 21;  // "是否平衡"
inline constexpr int kIdCol = 22;       // the item's ID, hidden
// The account attribute 实物加数量 and the account categories of the two lists.
inline constexpr int kQuantitySx = 4;
inline constexpr int kAssetLb = 0;
inline constexpr int kRevenueLb = 3;
// The design size of the window.
inline constexpr int kDesignWidth = 972;
inline constexpr int kDesignHeight = 666;

inline const QString kChooseSetMsg = QStringLiteral("请先选择一个账套！");
inline const QString kBeforeStartMsg = QStringLiteral("时间不要早于启用年月！");
inline const QString kNoStockMsg = QStringLiteral("记录商品库存的科目 必须选择！");
inline const QString kStockSxMsg = QStringLiteral("记录商品库存的科目 属性必须是[实物加数量]！");
inline const QString kRevenueSxMsg = QStringLiteral(
    "记录商品销售收入的科目 属性不是[实物加数量]！\r\n仍能生成库存表，\r\n但生成的表里面没有商品销售数据。");
inline const QString kNoContentMsg = QStringLiteral("没有内容！");

// A leaf account of kjkmGL.
struct Account {
    QString dm;
    QString mc;
    int lb = 0;
    int fx = 0;
    int sx = 0;
};

// A goods item of fzkmGL (kinds 3 and 4).
struct Item {
    qint64 id = 0;
    QString mc;
    QString dwmc;
};

// The figures of a JDY_YM_Kmfz5 row used here.
enum Field : int {
    kNcSL,
    kNcJE,
    kSL,
    kJE,
    kJfslYJ,
    kJfjeYJ,
    kDfslYJ,
    kDfjeYJ,
    kJfslLJ,
    kJfjeLJ,
    kDfslLJ,
    kDfjeLJ,
    kSlYE,
    kJeYE,
    kFieldCount
};

struct BalanceRow {
    QString kjdm;
    qint64 fzdm1 = 0;
    bool hasItem = false;  // fzdm1 is not Null
    std::array<double, kFieldCount> v{};
};

// The leaf accounts (mj <> 0) by code; false, with the reason, when the database cannot be read.
bool ReadAccounts(const QString& dbFile, std::vector<Account>* accounts, QString* error);
// The goods items by name.
bool ReadItems(const QString& dbFile, std::vector<Item>* items, QString* error);
// The JDY_YM_Kmfz5 rows of (year, month) over the code range, of the accounts `stockCode` and
// `revenueCode` only (an empty revenue code matches no row).
bool ReadBalances(const QString& dbFile, const QString& firstCode, const QString& lastCode,
                  int year, int month, const QString& stockCode, const QString& revenueCode,
                  std::vector<BalanceRow>* rows, QString* error);

// The account of `code` (trimmed) among `accounts`, or null.
const Account* FindAccount(const std::vector<Account>& accounts, const QString& code);
// The entries of the two account lists: the code padded to 20 characters, then the name.
QStringList AccountEntries(const std::vector<Account>& accounts, int lb);
// The code of an entry (its first 20 characters, trimmed).
QString EntryCode(const QString& entry);
// "科目属性：" + the attribute's name ("(无)" for an empty code).
QString AttributeText(const std::vector<Account>& accounts, const QString& code);

// The query range of the two codes: each trimmed, an empty one "0", the lower first.
std::pair<QString, QString> CodeRange(const QString& stockCode, const QString& revenueCode);

// What 确定 checks, in order, and what it keeps.
struct Input {
    int beginYear = 0, beginMonth = 0;
    int year = 0, month = 0;
    QString stockCode;
    int stockSx = 0;
    QString revenueCode;
    int revenueSx = 0;
};
enum class Verdict { Ok, BeforeStart, NoStock, StockNotQuantity, RevenueNotQuantity };
// The verdict; with no revenue account the revenue code is emptied and its attribute 0, with one
// of another attribute its attribute becomes 0 (RevenueNotQuantity: warned, still built).
Verdict CheckInput(Input& input);
// The message of a verdict (empty for Ok).
QString VerdictMessage(Verdict verdict);

// The grid of 23 columns with the headings of the version and one empty data row (4 rows).
GridData HeadGrid(bool yearVersion);
// The column widths of the table (column 22 hidden), sales and gross profit shown or not.
std::vector<int> ColumnWidths(bool showSale);

struct BuildRequest {
    bool yearVersion = true;
    bool startMonth = false;  // year and month are the set's start month
    QString stockCode;
    QString revenueCode;  // empty: no sales
    std::vector<Item> items;
    std::vector<BalanceRow> current;
    std::vector<BalanceRow> previous;  // the month before (empty before the start month)
};
// The whole table: headings, one row per goods item with rows, the "合计" row, the balance test.
// `step` is told the progress (position, maximum) and may be empty.
GridData BuildTable(const BuildRequest& request,
                    const std::function<void(int, int)>& step = nullptr);

// The drawn text of a cell: figures of rows 3 onwards, columns 3 to 20, as "%12.2n".
QString DrawnText(int col, int row, const QString& text);

// The export name: "<set>_<year>年<month>月_库存、进销存表.xls" (the workbook layer makes it
// .xlsx).
QString FileName(const QString& setName, const QString& year, const QString& month);

struct SheetRequest {
    GridData grid;  // the table as built
    QString company;
    QString year;
    QString month;
};
// Fills the workbook's one sheet with the formatted table.
void WriteSheet(const SheetRequest& request, Xlsx::NewWorkbook& book);

}  // namespace Jxc
