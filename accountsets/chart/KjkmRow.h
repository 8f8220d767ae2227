#pragma once
// One ledger account of the chart (kjkmGL) as the account editor TfrmJcKm2S edits it: the fields,
// the row before a modify, where the editor works and the windows a save may open, the checks of
// the fields, and the writes of the row inside one transaction.  Both saves of the editor
// (KjkmEditCore.h) and the attribute change (KjkmSxChange.h) are built on them.
//
// Codes go into the statements as bound values; "begins with a code" is a range over the code
// index.  The checks and the failures speak to the operator through the message service.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <functional>

#include <QString>

#include "accountsets/sets/KjgsRule.h"
#include "core/base/Codes.h"
#include "core/db/DbQuery.h"

class DbConnection;

// What the editor's fields hold, as ReadKjkmControls reads them: trimmed texts and the item
// indexes of the radio groups, -1 for none chosen.
struct KjkmControls {
    QString dm;
    QString mc;
    QString bz;
    int lb = -1;  // rdoGrpLB: 资产 负债 权益 收入 成本 费用
    int fx = -1;  // rdoGrpFX: 借方 贷方
    int hb = 1;   // rdoGrpHB: 0 是, 1 否
    int sxItem = -1;  // rdoGrpSX: (无) 户头 日记账 实物 实物加数量 项目 部门 单位 固定资产
    int sx2Item = -1;  // rdoGrpSX2: 折旧 原值 (with 固定资产 only)

    // The item of rdoGrpSX that stands for the two attributes of 固定资产.
    static constexpr int kFixedAssetItem = 8;

    // Km2SNewSx: the item index, or for 固定资产 the attribute of rdoGrpSX2 (13 折旧, 14 原值).
    int Sx() const {
        return sxItem == kFixedAssetItem ? ToCode(Kjsx::FixedAssetDepreciation) + sx2Item : sxItem;
    }
    // Km2SNewHb: item 0 "是".
    bool Hb() const { return hb == 0; }
};

// The account's row before a modify.
struct KjkmOldRow {
    QString dm;
    QString mc;
    QString bz;
    bool mj = true;
    bool hb = false;
    int lb = 0;
    int fx = 0;
    int sx = 0;
};

// The controls that show an old row (ShowKjkmValues).
KjkmControls KjkmControlsOf(const KjkmOldRow& row);

// Where the editor works: the set's database, its code rule and the chart list of the opener
// ("select * from kjkmGL order by dm"), which is read by the checks and reopened
// after a save.
struct KjkmEditContext {
    QString dbFile;
    KjgsRule rule;
    DbQuery* chart = nullptr;
};

// The windows a save may open.
struct KjkmEditHooks {
    // The move window TfrmJcKm2S_addNextKjdm: shown when the parent of a new account carries data;
    // it calls `move` when the operator confirms and returns how it ended: 0 cancelled,
    // 1 failed, 2 moved.  Without a hook the move counts as cancelled.
    std::function<int(const std::function<bool()>& move)> moveWindow;
    // The item chooser TfrmJcKm2S_sel1FzID for an attribute set on a used account without items:
    // the id of the chosen item, 0 for none.  Without a hook: none.
    std::function<qint64()> chooseItem;
    // ShowKjdmChangeHint: called after a code was added or changed, before the success message.
    std::function<void()> showChangeHint;
};

// The chart row whose trimmed code is `code`, or an invalid record; the current row of `chart`
// stays.
DbRecord FindKjkmInChart(const DbQuery& chart, const QString& code);

// The name of a category (资产 ... 费用), empty for a value outside the list.
QString KjkmLbName(int lb);

// CheckKjkmFields: the nine checks in order; the first that fails shows its message and gives
// false.  The first-level account of a sub-account is looked up in `chart`, whose current row
// stays.
bool CheckKjkmFields(const KjkmControls& v, const KjgsRule& rule, const DbQuery& chart);

// CheckKjdmByRule with its message shown: false for a code the rule cannot hold.
bool CheckKjdmByRuleShown(const KjgsRule& rule, const QString& code);

// ---- writes on a connection inside the caller's transaction ----

// WriteKjkmRecord on the row whose code is `oldDm` (an UPDATE), or a new row when `oldDm` is
// empty (an INSERT with mj true): dm, mc, lb, fx, sx, hb, bz, jc and the search codes; mj (of an
// existing row), dj and flMc are not touched.  False with the reason in `*error`.
bool WriteKjkmRow(DbConnection& conn, const KjgsRule& rule, const QString& oldDm,
                  const KjkmControls& v, QString* error);

// PushLbFxHbToChildren: for a first-level `code`, every longer code below it takes lb, fx and hb
// of `v`.  Nothing for codes of other levels.
bool PushLbFxHbToChildren(DbConnection& conn, const KjgsRule& rule, const QString& code,
                          const KjkmControls& v, QString* error);

// RefreshKjkmMj in the database: the row of `code` gets mj true when no longer code begins with
// it, false otherwise; nothing when the code is not in the chart.
bool RefreshKjkmMjInDb(DbConnection& conn, const QString& code, QString* error);

// Runs `body` in one transaction on the set's database and commits.  False when anything failed,
// reported with kKjkmNoConnection or kKjkmUpdateFailed and the reason; nothing of the body stays.
bool RunKjkmTransaction(const QString& dbFile,
                        const std::function<bool(DbConnection& conn, QString* error)>& body);

// Reopens the chart list and puts it on the row of `code` (the first row when it is gone).
void ReopenKjkmChart(KjkmEditContext& ctx, const QString& code);

// The texts of the failures of a write, shared by the editor and the attribute change.
inline const QString kKjkmNoConnection = QStringLiteral("因某种原因没有更新成功！");
inline const QString kKjkmUpdateFailed = QStringLiteral("更新失败！原因如下：\n\n");
// kKjkmUpdateFailed followed by the reason as the operator reads it (DbFailure.h): the cause in
// Chinese and the failure log, never the database layer's own text.
QString KjkmUpdateFailedText(const QString& reason);
