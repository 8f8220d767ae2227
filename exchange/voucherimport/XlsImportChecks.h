#pragma once
// The checks the workbook imports of vouchers and of opening balances share, on the rows they
// read: the code of each row against the set's code rule, against its leaf accounts, and its
// auxiliary-item name against the account's attribute, with the items the set lacks collected to
// be added.  The first failing row stops with the message that names it; nothing is written here.

#include <vector>

#include <QString>

#include "exchange/voucherimport/XlsImportContext.h"

// What the checks read and fill of one sheet row.
struct XlsAccountRow {
    int row = 0;       // the sheet row
    QString kjdm;      // 会计科目代码
    QString item;      // 辅助科目名称
    int kjsx = 0;      // filled: sx of the leaf account
    qint64 fzdm1 = 0;  // filled: the item's ID (0 without one, or a new item)
    int fzsx = 0;      // filled: the item's sx (0 for a new item)
    int newItem = -1;  // filled: an index into the new items when the set lacks the item
};

// An item the set lacks: its kind and exact name.
struct XlsNewItem {
    int bh = 0;
    QString mc;
};

// Where a check stopped: the message, the row it names (0 when none) and whether it is a failed
// database action rather than a refused row.
struct XlsCheckStop {
    QString message;
    int row = 0;
    bool databaseFailure = false;
};

// "请检查：第 n 行"
QString XlsCheckRowText(int row);

// The code of every row fits the rule (KjdmLenFitsRule), else the code-rule message.
bool CheckXlsCodeRule(const XlsImportContext& context, const std::vector<XlsAccountRow*>& rows,
                      XlsCheckStop* stop);

// The code of every row is a leaf account of the set (kjsx filled), else the "不存在" message.
// `unreadText` is the sentence of the database failure when the chart cannot be read.
bool CheckXlsAccounts(const QString& dbFile, const std::vector<XlsAccountRow*>& rows,
                      const QString& unreadText, XlsCheckStop* stop);

// The item name of every row is given exactly when its account has an attribute; the item of
// the account's kind (KjsxToFzBh) and that exact name is looked up (the first of equal rows),
// and one the set lacks is collected once into `newItems` (fzdm1 0, newItem its index).
bool CheckXlsItems(const QString& dbFile, const std::vector<XlsAccountRow*>& rows,
                   const QString& unreadText, std::vector<XlsNewItem>* newItems,
                   XlsCheckStop* stop);
