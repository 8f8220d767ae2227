#pragma once
// The rules of the fixed-asset card grid (TfrmJcFz2S_set_zj, 录入固定资产信息) without any widget:
// the grid's 26 columns (7 of them hidden state of the row), filling the rows from the cards
// (fzkmGL rows of kind 13 and 14), the Delete key and the two picks on a row, the check before
// saving with its messages, the save of the changed rows (one transaction), and the lines of the
// F6 dialog (quantity, unit cost, cost, accumulated depreciation and net value of a card).
//
// A row is a QStringList of kZjColCount cell texts, as the grid holds them.

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

enum ZjCol : int {
    kZjRowNo = 0,    // 行号
    kZjId = 1,       // ID of the card (hidden)
    kZjMark = 2,     // "*" once changed (hidden)
    kZjKjdm = 3,     // code of the expense account (hidden) -> f_kjdm
    kZjFzdm1 = 4,    // ID of the expense item, "0" for none (hidden) -> f_fzdm1
    kZjKjsx = 5,     // attribute of the expense account, "0" for none (hidden)
    kZjFzsx = 6,     // sx of the expense item (hidden)
    kZjMc = 7,       // 资产名称 (not saved)
    kZjDwmc = 8,     // 计量单位
    kZjBz = 9,       // 备注
    kZjY1 = 10,      // 开始折旧年
    kZjM1 = 11,      // 月
    kZjY2 = 12,      // 最后折旧年
    kZjM2 = 13,      // 月
    kZjPerPer = 14,  // 每计量单位每月折旧额
    kZjKmText = 15,  // 折旧费计入的会计科目: code + "  " + full name
    kZjFzText = 16,  // 折旧费计入的辅助科目: the item's name
    kZjNo = 17,      // 资产编号
    kZjLb = 18,      // 资产类别
    kZjFirm = 19,    // 生产厂家
    kZjBuyY = 20,    // 购买年
    kZjBuyM = 21,    // 月
    kZjUseY = 22,    // 预计使用年限
    kZjResiV = 23,   // 预计残值
    kZjDepart = 24,  // 使用部门
    kZjStatus = 25,  // 使用状态
    kZjColCount = 26,
};

QStringList ZjTitles();
// Column widths; -1 for a hidden column.
std::vector<int> ZjWidths();
// Columns 10-13 and 20-22 take digits only, 14 and 23 a number with 2 decimals; 0 for others.
int ZjNumberKind(int col, int* maxDecimals);

struct ZjAccount {
    QString mc, sx;  // full name, attribute
};
struct ZjItem {
    qint64 id = 0;
    QString bh, mc, sx;
};
// The lists of the set: leaf accounts by code (kjkmEndALL) and every item (fzkmGL by py).
struct ZjLists {
    QHash<QString, ZjAccount> accounts;
    std::vector<ZjItem> items;
};

// FillZjGrid: one row per card of kind 13 or 14, by kind and pinyin code.
bool ReadZjRows(const QString& dbFile, std::vector<QStringList>* rows, ZjLists* lists,
                QString* error);

// The item kind that goes with an account attribute ("2" as "1", "4" as "3", "14" as "13").
QString ZjItemKind(const QString& attribute);

// Delete in column 15 drops the account and its item, in column 16 the item; marks the row.
void ZjDeleteKey(QStringList& row, int col);
// The account chosen in the picker: refused (with "只能选择成本、费用类科目！") unless its
// category is 4 or 5; otherwise it takes the row's account and drops its item.
bool ZjTakeAccount(QStringList& row, const QString& dm, const QString& mc, const QString& sx,
                   int lb);
// The item chosen in the generic picker.
void ZjTakeItem(QStringList& row, const QString& id, const QString& sx, const QString& mc);

// ValidateZjGrid without the "no set" test: true when every row passes.  The first failing row
// shows its message and is given in `*failedRow` (1-based).  Blank account cells get attribute
// "0" in column 5.
bool ValidateZjRows(std::vector<QStringList>& rows, const ZjLists& lists, int* failedRow = nullptr);

// The card fields of the rows marked "*", in one transaction; a card deleted meanwhile is
// skipped.  `*written` counts the cards updated.
bool SaveZjRows(const QString& dbFile, const std::vector<QStringList>& rows, int* written,
                QString* error);

// The value of the leading digits (0 for an empty or non-numeric cell).
int ZjWholeNumber(const QString& text);
// The cell as a number, 0 when it is none.
double ZjAmount(const QString& text);

// The F6 dialog: its heading and its lines for card `id` as of (year, month).
QString DspGdzcHeading(const QString& year, const QString& month, const QString& mc);
bool DspGdzcLines(const QString& dbFile, const QString& year, const QString& month,
                  const QString& id, QStringList* lines, QString* error);
