#pragma once
// The rules of the chart-of-accounts window TfrmJcKjFz ("会计科目与辅助科目设置"): the texts of its
// account grid (kjkmGL) and item grid (fzkmGL) in their layouts, the item kinds of its radio
// group and how a clicked account's attribute chooses one, the hint lines that explain the
// clicked account, and the reservations of items to one account (flMC, TfrmJcKjFzFilt).
// Widget-free: the window passes loaded rows and gets texts back.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <vector>

#include <QString>
#include <QStringList>

class DbRecord;

// ---- item kinds of rdoGrpFzLb (and of the item editor's rdoGrpLB): -1 none, 0 户头, 1 实物,
// 2 项目, 3 部门, 4 单位, 5 固定资产 ----
inline constexpr int kFzLbCount = 6;
QStringList FzLbCaptions();
// The condition on bh that lists a kind's items, built from constants (" (bh = -1) " for none).
QString FzLbFilter(int kind);
// The kind whose items an item of kind `bh` is listed with; -1 for other values.
int FzLbOfBh(int bh);
// The kind an account attribute uses; -1 for none.
int FzLbOfKjsx(int sx);
// The bh the editors write for a kind (1, 3, 5, 6, 7, 13); 0 for none.
int FzLbBh(int kind);
// The kind of the attribute name in the account grid's 属性 column (户头/日记账 0, ...).
int FzLbOfKjsxName(const QString& attributeName);

// ---- account grid StrGrd_kj: 9 columns ----
QStringList KjkmGridTitles();
std::vector<int> KjkmGridWidths();
// The cells of one account (row number `rowNo`) from a kjkmGL row.
QStringList KjkmGridRow(const DbRecord& r, int rowNo);

// ---- item grid StrGrd_fz: 14 columns, column 13 the item's ID; two layouts ----
// The currency cell of a foreign-currency item that has no currency name.
inline const QString kFzkmNoCurrencyName = QStringLiteral("(缺外币名称)");
QStringList FzkmGridTitles(int kind);
// Column widths: -1 hides a column, 0 is the ID column.
std::vector<int> FzkmGridWidths(int kind);
QStringList FzkmGridRow(const DbRecord& r, int kind, int rowNo);

// ---- the hint above the item grid after an account was clicked ----
struct ClickedAccountHint {
    QString fz1;
    QString fz2;
    bool canUse = false;  // lblArrow and lblCanUse shown
};
ClickedAccountHint HintForClickedAccount(const QString& code, const QString& name,
                                         const QString& attributeName, int kind);
inline const QString kFz1Default =
    QStringLiteral("△点击左侧某个会计科目，可显示该科目可用的辅助科目");
inline const QString kFz2Default =
    QStringLiteral("　或者点击下方辅助科目类别，可显示该类别的辅助科目");

// ---- reserved items (TfrmJcKjFzFilt) ----
// A line of cmbKjkm: the code padded to 20 characters, the name, 100 spaces, the attribute.
QString ReservedKjkmLine(const QString& dm, const QString& mc, int sx);
// The code (first 20 characters, trimmed) and the attribute (the number ending the line).
void ParseReservedKjkmLine(const QString& line, QString* dm, int* sx);

// One loaded item of the chosen account's kind.
struct ReservableItem {
    qint64 id = 0;
    QString mc;
    QString flMC;
};
// The changes a save makes: every item whose name is a ticked line and that is not reserved to
// `code` gets `code`; every item of an unticked line reserved to `code` is freed.  Lines are
// taken in order, so of two lines of one name the later decides.  Pairs of (item id, new flMC).
std::vector<std::pair<qint64, QString>> ReservedChanges(const std::vector<ReservableItem>& items,
                                                        const QStringList& lines,
                                                        const std::vector<bool>& ticked,
                                                        const QString& code);
// Writes the changes in one transaction on the set's database.  False, with the reason, when
// it failed; nothing is written then.
bool WriteReservedChanges(const QString& dbFile,
                          const std::vector<std::pair<qint64, QString>>& changes, QString* error);
