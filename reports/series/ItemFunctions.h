#pragma once
// The auxiliary-item functions of the report formulas:
// - the item series, in two forms, one value per item of the list their series formula walks
//   (SeriesFormulas.h): the item's name, remark or unit of measure, or its amount, quantity or
//   unit price under an account by fetch code.  Form 1 (辅助科目…序列) walks the items of one kind
//   used in the report year and the year before; form 2 (辅助科目…序列2) the items of every kind
//   used in the last one or two years, takes "z" for every account and a month shift;
// - the single-item functions 辅助金额, 辅助数量, 辅助单价: the figure of the items of one name
//   (or of the names that begin with a text) under an account, anywhere in a formula.
//
// The fetch codes are those of CW (PlanFetchCode, AccountFunctions.h), read from the item
// balances of the report month or of another month, or from the item voucher sums of the report
// year and the year before (series/ItemFigures.h); all of them are read once per run.  A fetch
// code outside the table fails the call, whatever the books hold.
//
// Item names are compared with their blanks (" ", "　") removed, as the formula's own blanks are:
// 辅助金额(1122,华东 公司,6) finds the item "华东 公司".

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"
#include "reports/series/ItemFigures.h"

class FormulaBooks;

// The item kind (bh) that a kind word of a form-1 text series names: "户头" 1, "实物" 3, "项目" 5,
// "部门" 6, "单位" 7, "固定资产" 13; 0 for any other text.
int ItemKindOfWord(const QString& word);

// The item kind of an account attribute (sx): 2 counts as 1, 4 as 3, 14 as 13.
int ItemKindOfAttribute(int attribute);

// The item number an id text stands for: the decimal text of a number (kNoItemKey for the empty
// text); false for any other text, which names no item.
bool ItemKeyOf(const QString& idText, qint64* key);

class ItemSeriesFunctions {
public:
    // `form` 1 or 2.
    ItemSeriesFunctions(const ReportFormulaContext& context, FormulaBooks& books, int form)
        : context_(context), books_(books), form_(form) {}

    // The kind of the items of the first leaf account with an attribute (in the order of the
    // attribute, then the code) whose code begins with `code`; 0 when there is none.
    int KindOfAccount(const QString& code);

    // Reads the list the walk goes through: the items used in the last `years` years up to the
    // report year (0 to 2) under `codes` (every code when empty), of kind `kind` when above 0;
    // their ids as text, in list order.
    QStringList OpenItems(const QStringList& codes, int years, int kind);

    // The name, remark or unit of the item of the list whose id is `itemId`; the empty text when
    // none is.
    FunctionValue Text(const QString& itemId, ItemTextKind what) const;
    // The figure of the item under the account (form 2: "z" every account) by fetch code, with
    // the month shift (form 2; form 1 passes none).
    FunctionValue Amount(const QString& itemId, const QString& accountCode,
                         const QString& fetchCode, const QString& monthShift, AmountKind what);

    // Drops the list (a new run).
    void Forget();

private:
    const ReportFormulaContext& context_;
    FormulaBooks& books_;
    int form_;
    std::vector<ItemRecord> list_;
    QHash<qint64, int> listed_;  // id -> position in list_
};

class SingleItemFunctions {
public:
    SingleItemFunctions(const ReportFormulaContext& context, FormulaBooks& books)
        : context_(context), books_(books) {}

    // 辅助金额, 辅助数量, 辅助单价: the figure under the account of the rows whose item name equals
    // `itemName` (an empty name: the rows without an item) or, with a `matchMode`, begins with it.
    FunctionValue Fun1Fz(const QString& accountCode, const QString& itemName,
                         const QString& fetchCode, const QString& monthShift,
                         const QString& matchMode, AmountKind what);

private:
    const ReportFormulaContext& context_;
    FormulaBooks& books_;
};
