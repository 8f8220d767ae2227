#pragma once
// The definitions of the vouchers the period end generates by itself (pzautoMcGL2, one row per
// definition, and pzautoDyGL2, the formula lines of a custom definition or the source accounts
// of a carry-over) as the list window TfrmJcAutoPz and the editor TfrmJcAutoPz_set keep them:
// the list's cells, the numbering and ordering of definitions, deleting one, the checks of the
// editor and the writing of one definition.  Widget-free: the windows pass texts and loaded rows.
//
// Classes: AutoPzLb below.  iWhen: 0 every month end, 1 each quarter end, 2 the year end,
// 3 paused.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/Codes.h"

class DbRecord;

inline const QString kAutoPzMcSql = QStringLiteral("select * from pzAutoMcGL2 order by xh,lb,bh ");

// One definition as read from pzautoMcGL2; NULL reads as 0 or ''; bz is "0" unless stored.
struct AutoPzRec {
    int xh = 0;
    int bh = 0;
    int fjs = 0;
    int iWhere = 0;
    int iWhen = 0;
    int beginY = 0;
    int beginM = 0;
    int endY = 0;
    int endM = 0;
    int km_cb_Fzdm1 = 0;
    int km_dj = 0;
    int toKjfx = 0;
    int toFzdm1 = 0;
    int toUseYe = 0;
    QString LB;
    QString zy0;
    QString km_sp;
    QString km_sr;
    QString km_cb;
    QString toKjdm;
    QString bz = QStringLiteral("0");
};
AutoPzRec ReadAutoPzRecord(const DbRecord& r);
// The class of a definition: the first character of LB (pzautoMcGL2).
enum class AutoPzLb : int {
    Custom = 0,        // 自定义类
    CostOfSales = 1,   // 销售成本结转类
    CarryOver = 2,     // 通用结转类
    Depreciation = 3,  // 计提折旧类
};
// The class as its stored number; -1 when it is none of 0..3.
int AutoPzClass(const AutoPzRec& rec);

// ---- the list StrGrd_mc: six visible columns, bh in column 6 ----
QStringList AutoPzGridTitles();
std::vector<int> AutoPzGridWidths();  // seven; -1 hides the bh column
QStringList AutoPzGridRow(const AutoPzRec& rec);

// The largest bh, 0 for none.
int MaxAutoPzBh(const std::vector<AutoPzRec>& defs);

// Removes definition `bh` and all its pzautoDyGL2 rows in one transaction.  False, with the
// reason, when it failed; nothing is removed then.
bool DeleteAutoPzDef(const QString& dbFile, int bh, QString* error);
// Gives the definitions xh 1..n in the order of `bhs`, in one transaction.
bool SaveAutoPzOrder(const QString& dbFile, const std::vector<int>& bhs, QString* error);

// ---- what the editor looks up ----
struct AutoPzAccount {  // a leaf account of kjkmEndALL
    QString dm;
    QString mc;  // full name
    int lb = 0;
    int fx = 0;
    int sx = 0;
};

// The accounts the three lists of the cost-of-sales class offer: the stock (an asset with
// 实物加数量), the sales income (an income with 实物加数量) and the cost of sales (a cost or an
// expense with (无), 实物 or 实物加数量).
bool IsCostOfSalesStock(const AutoPzAccount& a);
bool IsCostOfSalesIncome(const AutoPzAccount& a);
bool IsCostOfSalesCost(const AutoPzAccount& a);
struct AutoPzItem {  // an auxiliary item of fzkmGL, in the order bh, py
    qint64 id = 0;
    int bh = 0;
    QString mc;
    QString py;
};
class AutoPzLookups {
public:
    std::vector<AutoPzAccount> accounts;  // in code order
    std::vector<AutoPzItem> items;

    // Reads the leaf accounts and the items of the set.  False, with the reason, on failure.
    bool Load(const QString& dbFile, QString* error);
    // The account of a (trimmed) code, or null when the code is no leaf account.
    const AutoPzAccount* Account(const QString& code) const;
    // LookupLeafAccountField: "mc", "lb", "fx" or "sx" of a leaf account as text; '' when none.
    QString LeafAccountField(const QString& code, const QString& field) const;
    // LookupAuxItem: mode 0 the name of the item with that id, 1 the id of the first item of that
    // name, 2 its kind bh; '' when nothing matches.
    QString AuxItem(const QString& key, int mode) const;
    // The names of the items serving attribute `sx`, in the order bh, py.
    QStringList ItemNamesFor(int sx) const;
};

// An account entry of the editor's lists: the code padded (and cut) to `width`, then the name.
QString AutoPzAccountEntry(const QString& dm, const QString& mc, int width);
// The code of an entry: its first `width` characters, trimmed.
QString AutoPzEntryCode(const QString& entry, int width);

// ---- checks of the editor: an empty text when passed, else the message to show ----
QString CheckAutoPzHeader(const QString& zy0, int setBh, const std::vector<AutoPzRec>& defs);

// The custom line grid: rows 0..50 (row 0 the titles), six cells each.
inline constexpr int kAutoPzLineRows = 50;
using AutoPzLines = std::vector<QStringList>;
AutoPzLines EmptyAutoPzLines();
// The last complete line: the highest row with an account and a formula; 0 for none.
int LastCustomLine(const AutoPzLines& lines);
// CheckCustomLines; trims every cell of columns 1..5 in place first.
QString CheckCustomLines(AutoPzLines& lines, const AutoPzLookups& lookups, int kjdmWidth);
// CheckCostOfSalesDef on the chosen codes ('' for a list without a choice).
QString CheckCostOfSalesDef(const QString& sp, const QString& sr, const QString& cb,
                            const AutoPzLookups& lookups);
// CheckCarryOverDef; `side` and `amountKind` -1 when not chosen, `targetEntry` the target's list
// entry ('' when none), `sources` the codes of the ticked sources.
QString CheckCarryOverDef(int side, const QString& targetEntry, int amountKind,
                          const QStringList& sources, const AutoPzLookups& lookups);

// ---- writing one definition ----
struct AutoPzLine {
    QString zy1;
    QString kjdm;
    qint64 fzdm1 = 0;
    QString jfje;  // '' is written as NULL
    QString dfje;
};
// The lines a custom definition writes: rows 1..L of the (checked) grid.
std::vector<AutoPzLine> CustomLinesToWrite(const AutoPzLines& lines, const QString& zy0,
                                           const AutoPzLookups& lookups, int kjdmWidth);

struct AutoPzDef {
    int lb = -1;
    QString zy0;  // trimmed
    QString fjs;  // as typed; must read as an integer
    int iWhen = 0;
    std::vector<AutoPzLine> lines;  // class 0
    QString km_sp, km_sr, km_cb;    // class 1
    int km_dj = 0;
    QString toKjdm;  // class 2
    int toKjfx = 0;
    int toUseYe = 0;
    QStringList sources;
    bool zjMode = true;  // class 3: ticked writes bz "0", else "1"
};

enum class AutoPzSaveResult {
    Saved,
    Failed,             // nothing written; the reason in `*error`
    SecondDepreciation  // an add of class 3 where the set has one already; nothing written
};
inline const QString kSecondDepreciation =
    QStringLiteral("已经存在一个自动计提折旧的设置了！\n\n只允许有一个！所以不能再增加了！");

// Writes the definition, header and rows, in one transaction.  `mode` 0 adds it with bh = the
// largest + 1 and xh 0 (the new bh in `*bh`); 2 changes definition `*bh` (its xh and class stay;
// a carry-over keeps the source rows still ticked and gains the new ones).
AutoPzSaveResult SaveAutoPzDef(const QString& dbFile, const AutoPzDef& def, int mode, int* bh,
                               QString* error);
