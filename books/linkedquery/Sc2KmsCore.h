#pragma once
// The linked account and item query 会计科目、辅助科目联动查询表 without widgets: the chart of
// accounts of an account set (kjkmGL, or the leaf accounts with their full names, kjkmEndALL)
// beside its auxiliary items (fzkmGL), and the link between them: the items of the kind a clicked
// account's attribute calls for, and those used with that account in voucher lines (pzGL) or
// opening rows (yeGL).  Only reads.
//
// Account grid columns (row 0 the heads): 0 行号, 1 科目代码, 2 拼音码, 3 五笔码, 4 科目名称,
// 5 类别, 6 方向, 7 核算属性.  Item grid columns: 0 行号, 1 名称, 2 核算属性, 3 拼音, 4 五笔,
// 5 单位名称, 6 地址, 7 开户行, 8 账号, 9 联系人, 10 电话, 11 传真, 12 eMAIL, 13 备注.

#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

class DbRecord;

namespace Sc2Kms {

inline const QString kTitle = QStringLiteral("会计科目、辅助科目联动查询表");
inline constexpr int kRowHeight = 33;
inline constexpr int kKmColCode = 1;
inline constexpr int kKmColName = 4;
inline constexpr int kKmColAttribute = 7;

// rdoGrpKmMode: 分级显示 (the whole chart, names indented by level) or 全级显示 (the leaf accounts
// with their full names).
enum class KmMode { Levels = 0, FullNames = 1 };
// rdoGrpKmUseFz: 全部, 有辅助 (accounts with an attribute), 无辅助.
enum class KmUse { All = 0, WithItems = 1, WithoutItems = 2 };
// rdoGrpFzLB: the kind of items listed while no account is clicked.
enum class FzKind { Account = 0, Goods = 1, Project = 2, Department = 3, Unit = 4 };
// rdoGrpFzUseOrNot: 全部, 已用 (used in a voucher line or an opening row), 未用.
enum class FzUse { All = 0, Used = 1, Unused = 2 };

QStringList RadioItems(const char* group);  // "KmMode", "KmUse", "FzKind", "FzUse"

// "选择账套( 共 n 个)" and the chosen set "name( 启用年月：2023年4月)".
QString ChooserCaption(int sets);
QString SetCaption(const QString& name, int beginYear, int beginMonth);

// ---- accounts ----

QStringList KmHeads();
std::vector<int> KmWidths();
// The statement of the account list: "select * from " + kjkmGL or kjkmEndALL + the use
// condition + " order by dm ".
QString KmSql(KmMode mode, KmUse use);
// The texts of one account's row from column 1 on (`jc` indents the name in 分级显示).
QStringList KmRow(const DbRecord& account, KmMode mode);

// ---- items ----

QStringList FzHeads();
// The widths of the item grid for the kind chosen in rdoGrpFzLB; -1 hides a column.
std::vector<int> FzWidths(FzKind kind);
// The texts of one item's row from column 1 on.
QStringList FzRow(const DbRecord& item);

// The item list's condition (BuildSc2FzFilter): the kind, then the use; an account's code is a
// bound value of the use condition.
struct FzFilter {
    QString kind;  // Sc2FzBhFilter
    QString use;   // Sc2FzUseFilter
    QVariantList params;
};
// `accountSelected`: the list follows the clicked account, whose attribute name (核算属性 of its
// row) decides the kind and whose trimmed code the use; 已用 then takes items of any kind.
FzFilter BuildFzFilter(FzKind kind, FzUse use, bool accountSelected, const QString& attributeName,
                       const QString& code);
// "select * from fzkmGL where " + kind + use + " order by mc" (names in pinyin order).
QString FzSql(const FzFilter& filter);

// Whether the item part follows a click on an account: not while the account list shows only
// accounts without items, and not for an account without an attribute.
bool ItemsFollowAccount(KmUse use, const QString& attributeName);

}  // namespace Sc2Kms
