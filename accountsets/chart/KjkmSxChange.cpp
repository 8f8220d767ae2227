/*
 * Carries a change of an account's attribute through to the voucher lines, balances and auxiliary
 * items that already use the account. ChangeKjkmSx checks the edited fields, asks whether the code
 * is in use and then branches on the old and new attribute: set, clear or change. The Prepare
 * functions question the operator and merely collect SqlCommands, plus an ItemRetype when items
 * have to be moved one by one. Nothing is written until RunKjkmTransaction runs that list, then
 * the item moves, then the account's own row, so refusals have to be settled before it.
 */
#include "accountsets/chart/KjkmSxChange.h"

#include <set>
#include <utility>

#include <QVariantList>

#include "accountsets/chart/KjkmChart.h"
#include "core/base/Codes.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/dialogs/ProgressDisplay.h"

namespace {

// Queues one update per table and runs nothing itself. The values are bound in placeholder order,
// the attribute first and the code second; an attribute of 0 clears the copy in the rows.
void AppendSetKjsx(const QString& code, int sx, std::vector<SqlCommand>* statements) {
    for (const QString& table : {QStringLiteral("yeGL"), QStringLiteral("pzGL")}) {
        statements->push_back(
            {QStringLiteral("UPDATE ") + table + QStringLiteral(" SET kjsx = ? WHERE kjdm = ?"),
             {sx, code}});
    }
}

// True when a row of the account in yeGL or pzGL has no auxiliary item.
bool RowsWithoutItem(const QString& dbFile, const QString& code, QString* error) {
    // The outer select has no table, so it yields one row or none, however many rows lack an item.
    // coalesce lets a null fzdm1 count like 0. The code is bound twice, once for each exists.
    return GetSqlRecordCount(
               dbFile,
               QStringLiteral("select 1 where exists (select 1 from yeGL where kjdm = ? and "
                              "coalesce(fzdm1, 0) = 0) or exists (select 1 from pzGL where "
                              "kjdm = ? and coalesce(fzdm1, 0) = 0)"),
               {code, code}, error) > 0;
}

// KindUsedByOtherAccount: another account of the chart has an attribute of the kind group of
// `sx`.
bool KindUsedByOtherAccount(const DbQuery& chart, const QString& code, int sx) {
    // Records are numbered from 1, so the loop includes RecordCount() itself.
    for (int recNo = 1; recNo <= chart.RecordCount(); ++recNo) {
        const DbRecord r = chart.RecordAt(recNo);
        // The account being changed is skipped, because its record in the chart still shows the
        // old attribute and would match itself.
        if (r.AsString(QStringLiteral("dm")).trimmed() != code &&
            KjsxMatches(r.AsInt(QStringLiteral("sx")), sx, 1)) {
            return true;
        }
    }
    return false;
}

// SetSxOnUsedKjkm: from no attribute to `sx`.  False when the operator chose no item.
bool PrepareSetSx(const KjkmEditContext& ctx, const QString& code, int sx,
                  const KjkmEditHooks& hooks, std::vector<SqlCommand>* statements) {
    QString error;
    const bool needItem = RowsWithoutItem(ctx.dbFile, code, &error);
    // The error is tested before needItem is used, since after a failed read the answer says
    // nothing about the rows.
    if (!error.isEmpty()) {
        ShowError(KjkmUpdateFailedText(error));
        return false;
    }
    if (needItem) {
        // A hook that is not set counts like an operator who chose nothing: the item is 0 and the
        // change is refused before anything is queued.
        const qint64 item = hooks.chooseItem ? hooks.chooseItem() : 0;
        if (item == 0) {
            ShowInformation(QStringLiteral("没有修改！"));
            return false;
        }
        for (const QString& table : {QStringLiteral("yeGL"), QStringLiteral("pzGL")}) {
            statements->push_back(
                {QStringLiteral("UPDATE ") + table +
                     QStringLiteral(" SET kjsx = ?, fzdm1 = ?, fzsx = 0 WHERE kjdm = ?"),
                 {sx, item, code}});
        }
    } else {
        // The rows all carry an item already, so their attribute is all that has to follow.
        AppendSetKjsx(code, sx, statements);
    }
    // The old attribute was none here, so the new one alone decides whether quantities must be
    // filled in.
    if (HasQuantity(sx)) {
        AppendKjkmQuantityStatements(code, statements);
    }
    return true;
}

// The items an account used, moved from one kind to another one by one once the rows'
// attributes are set (the last step of the change).
struct ItemRetype {
    // Stays false unless PrepareChangeSx finds that other accounts use the old kind too; the
    // transaction then skips the one-by-one move.
    bool active = false;
    int fromKind = 0;
    int toKind = 0;
};

// Moves the items that the rows of `code` carry, of kind `retype.fromKind`, to
// `retype.toKind`: each distinct item of the rows in turn, under the progress window, in the
// transaction of `conn` (a failure leaves none moved).  The window stays, full, until the
// account editor closes.
bool RetypeAccountItems(DbConnection& conn, const QString& code, const ItemRetype& retype,
                        QString* failure) {
    // The query runs on the transaction's own connection. UNION drops duplicates across both
    // tables, so an item found in five voucher lines and one balance is visited once.
    DbQuery items;
    if (!items.Open(conn,
                    QStringLiteral("SELECT fzdm1 FROM yeGL WHERE kjdm = ? UNION SELECT fzdm1 FROM "
                                   "pzGL WHERE kjdm = ? ORDER BY 1"),
                    {code, code})) {
        *failure = items.ErrorText();
        return false;
    }
    BeginRecordProgress(QStringLiteral("正在将该科目名下的辅助科目更换属性..."),
                        items.RecordCount());
    for (items.First(); !items.Eof(); items.Next()) {
        // The old kind in the WHERE limits the move to items that still have it; an item of some
        // other kind stays as it is.
        if (!conn.Exec(QStringLiteral("UPDATE fzkmGL SET bh = ? WHERE bh = ? AND ID = ?"),
                       {retype.toKind, retype.fromKind, items.AsInt64(QStringLiteral("fzdm1"))},
                       failure)) {
            return false;
        }
        StepProgress(ProgressBarId::Upper);
    }
    FillProgress(ProgressBarId::Upper);
    return true;
}

// ChangeSxOnUsedKjkm: from attribute `a` to attribute `b`, both set.  False when refused.
bool PrepareChangeSx(const KjkmEditContext& ctx, const KjkmOldRow& old, int b,
                     std::vector<SqlCommand>* statements, ItemRetype* retype) {
    const int a = old.sx;
    // A change between attributes 1 and 2 goes through without a question, and without looking at
    // quantities or item kinds. From 1 to 2, for example, only the kjsx copies are rewritten.
    const bool journals = (a == 1 || a == 2) && (b == 1 || b == 2);
    if (journals) {
        AppendSetKjsx(old.dm, b, statements);
        return true;
    }
    if (!AskYesNo(old.dm + QStringLiteral(" ") + old.mc + QStringLiteral("\n\n") +
                  QStringLiteral("目前的属性是：    ") + GetKjsxName(a, false) +
                  QStringLiteral("\n\n") + QStringLiteral("是否要将属性改为：") +
                  GetKjsxName(b, false))) {
        return false;
    }
    AppendSetKjsx(old.dm, b, statements);
    // Quantities are filled in only on the step from an attribute without them to one with them;
    // between two quantity attributes the rows keep what they have.
    if (HasQuantity(b) && !HasQuantity(a)) {
        AppendKjkmQuantityStatements(old.dm, statements);
    }
    const int kindA = KjsxToFzBh(a);
    const int kindB = KjsxToFzBh(b);
    // Two attributes can share one item kind, as 实物 and 实物加数量 do, and then the items already sit
    // where the new attribute looks for them.
    if (kindA == kindB) {
        return true;
    }
    // With no other account on the old kind, a single statement moves the whole kind, including
    // items that no row carries yet. Otherwise that statement would take items away from the other
    // accounts, so the narrower path below is needed.
    if (!KindUsedByOtherAccount(*ctx.chart, old.dm, a)) {
        statements->push_back(
            {QStringLiteral("UPDATE fzkmGL SET bh = ? WHERE bh = ?"), {kindB, kindA}});
        return true;
    }
    QString otherAccount;
    QString itemName;
    // This also returns true when the database cannot be read; the warning then shows the read
    // error in the place of the item name, and the change is refused.
    if (ItemsSharedWithOtherAccount(ctx.dbFile, old.dm, &otherAccount, &itemName)) {
        ShowWarning(KjkmSharedItemText(old.dm, otherAccount, itemName));
        return false;
    }
    // Only the items this account used move to the new kind, in the same transaction as the
    // rows, so a failure leaves neither half done.
    *retype = ItemRetype{true, kindA, kindB};
    return true;
}

}  // namespace

// Works on the rows of one account and only where the quantity is 0 or null and the amount is not,
// so running the statements again changes nothing more. Each pair names a quantity column and the
// amount column that belongs to it.
void AppendKjkmQuantityStatements(const QString& code, std::vector<SqlCommand>* statements) {
    const QVariantList onCode = {code};
    for (const auto& [sl, je] : {std::pair{QStringLiteral("SL"), QStringLiteral("JE")},
                                 std::pair{QStringLiteral("ncSL"), QStringLiteral("ncJE")},
                                 std::pair{QStringLiteral("jfslLJ"), QStringLiteral("jfjeLJ")},
                                 std::pair{QStringLiteral("dfslLJ"), QStringLiteral("dfjeLJ")}}) {
        // Column names cannot be bound as values, so they are put into the text, while the code
        // stays a bound value. A row with JE 500 and no SL gets SL 1; a row with JE 0 is left
        // alone.
        statements->push_back({QStringLiteral("UPDATE yeGL SET %1 = 1 WHERE kjdm = ? AND "
                                              "coalesce(%1, 0) = 0 AND coalesce(%2, 0) <> 0")
                                   .arg(sl, je),
                               onCode});
    }
    for (const QString& side : {QStringLiteral("jf"), QStringLiteral("df")}) {
        // The debit and credit sides are handled separately: a line with jfJE 300 and no jfSL gets
        // jfSL 1 and jfDJ 300. A null bz counts as unmarked, so such a line is filled in too.
        statements->push_back(
            {QStringLiteral("UPDATE pzGL SET %1SL = 1, %1DJ = %1JE WHERE kjdm = ? AND "
                            "coalesce(bz, '') <> '1' AND coalesce(%1SL, 0) = 0 AND "
                            "coalesce(%1JE, 0) <> 0")
                 .arg(side),
             onCode});
    }
}

bool ItemsSharedWithOtherAccount(const QString& dbFile, const QString& code, QString* otherAccount,
                                 QString* itemName) {
    std::unique_ptr<DbQuery> own;
    std::unique_ptr<DbQuery> others;
    // The second query is tried only if the first opened. It looks at rows with kjsx above 0, so
    // an account whose attribute was cleared no longer blocks the change although its rows still
    // carry items.
    if (!OpenQuery(own, dbFile,
                   QStringLiteral("select fzdm1 from yeGL where kjdm = ? union select fzdm1 from "
                                  "pzGL where kjdm = ? order by 1"),
                   {code, code}) ||
        !OpenQuery(others, dbFile,
                   QStringLiteral("select kjdm, fzdm1 from yeGL where kjsx > 0 and fzdm1 > 0 and "
                                  "kjdm <> ? union select kjdm, fzdm1 from pzGL where kjsx > 0 "
                                  "and fzdm1 > 0 and kjdm <> ? order by 1"),
                   {code, code})) {
        *otherAccount = code;
        *itemName = (own && !own->ErrorText().isEmpty() ? own : others)->ErrorText();
        return true;
    }
    // The other accounts' rows are copied to memory because they are searched again for each item
    // of this account. They arrive sorted by kjdm, so the first match for an item is the account
    // with the lowest code.
    std::vector<std::pair<qint64, QString>> otherRows;
    for (others->First(); !others->Eof(); others->Next()) {
        otherRows.emplace_back(others->AsInt64(QStringLiteral("fzdm1")),
                               others->AsString(QStringLiteral("kjdm")).trimmed());
    }

    ProgressDisplay& progress = CurrentProgressDisplay();
    progress.Open();
    progress.SetTitle(QStringLiteral("正在检测是否可以更换属性..."));
    progress.SetBarShown(ProgressBarId::Lower, false);
    // The upper end is kept at 1 or more, so that an account without rows still gives a valid
    // range.
    progress.SetRange(ProgressBarId::Upper, 1, std::max(1, own->RecordCount()), 1);
    progress.Show();
    bool shared = false;
    qint64 sharedItem = 0;
    // The break below leaves just the inner loop; testing `shared` here ends the outer one.
    for (own->First(); !own->Eof() && !shared; own->Next()) {
        const qint64 item = own->AsInt64(QStringLiteral("fzdm1"));
        for (const auto& [otherItem, otherCode] : otherRows) {
            // Rows without an item give 0, which must not be taken for an item in common.
            if (item > 0 && otherItem == item) {
                shared = true;
                sharedItem = item;
                *otherAccount = otherCode;
                break;
            }
        }
        progress.Step(ProgressBarId::Upper);
    }
    progress.Close();
    // The window is closed by now, so it does not stand in front of the caller's warning. If the
    // item's name cannot be read, its id is shown instead.
    if (shared) {
        std::unique_ptr<DbQuery> item;
        *itemName = OpenQuery(item, dbFile, QStringLiteral("select mc from fzkmGL where ID = ?"),
                              {sharedItem}) &&
                            !item->IsEmpty()
                        ? item->AsString(QStringLiteral("mc")).trimmed()
                        : QString::number(sharedItem);
    }
    return shared;
}

QString KjkmSharedItemText(const QString& code, const QString& otherAccount,
                           const QString& itemName) {
    // The three steps at the end work because ItemsSharedWithOtherAccount ignores rows with kjsx
    // 0: clearing one account first lets the other one change.
    return QStringLiteral("●会计科目：") + otherAccount + QStringLiteral(" 也占用了辅助科目──→　") +
           itemName + QStringLiteral("\n") +
           QStringLiteral("　必须先消除共用的情况，才能改变属性，因为：") + QStringLiteral("\n\n") +
           QStringLiteral("　系统在改变 ") + code +
           QStringLiteral(" 的属性时，会将其用过的所有辅助科目转到新的属性类别中，") +
           QStringLiteral("\n") + QStringLiteral("　这样，") + otherAccount +
           QStringLiteral(" 就无法使用它们了！") + QStringLiteral("\n\n") +
           QStringLiteral("●特别说明：") + QStringLiteral("\n\n") +
           QStringLiteral("　如果是要将[固定资产或累计折旧]科目改变为[固定资产]属性，且提示") +
           QStringLiteral("\n") +
           QStringLiteral(
               "　　　　　　[累计折旧或累计折旧]共用了辅助科目，那么可按照以下顺序操作：") +
           QStringLiteral("\n\n") + QStringLiteral("　第１步：将[累计折旧]属性改为（无）；") +
           QStringLiteral("\n") +
           QStringLiteral("　第２步：将[固定资产]属性改为 [固定资产(原值)] 属性；") +
           QStringLiteral("\n") +
           QStringLiteral("　第３步：将[累计折旧]属性改为 [固定资产(折旧)] 属性。");
}

bool ChangeKjkmSx(KjkmEditContext& ctx, const KjkmOldRow& old, const KjkmControls& v,
                  const KjkmEditHooks& hooks) {
    if (!CheckKjkmFields(v, ctx.rule, *ctx.chart)) {
        return false;
    }
    const int a = old.sx;
    const int b = v.Sx();
    QString error;
    const bool used = KjdmUsed(ctx.dbFile, ctx.rule, old.dm, 0, &error);
    if (!error.isEmpty()) {
        ShowError(KjkmUpdateFailedText(error));
        return false;
    }
    std::vector<SqlCommand> statements;
    ItemRetype retype;
    // An account without rows queues nothing, and the transaction below then writes just the
    // chart.
    if (used) {
        if (a == 0 && b > 0) {
            if (!PrepareSetSx(ctx, old.dm, b, hooks, &statements)) {
                return false;
            }
        } else if (a > 0 && b == 0) {
            // ClearSxOnUsedKjkm: the rows keep their items.
            if (!AskYesNo(old.dm + QStringLiteral(" ") + old.mc + QStringLiteral("\n\n") +
                          QStringLiteral("本会计科目事实上已用了辅助核算，") +
                          QStringLiteral("\n\n") +
                          QStringLiteral("是否仍然将其核算属性变成【无】？"))) {
                return false;
            }
            // With kjsx at 0, these rows also drop out of the sharing check made for other
            // accounts.
            AppendSetKjsx(old.dm, 0, &statements);
        } else if (a > 0 && b > 0) {
            if (!PrepareChangeSx(ctx, old, b, &statements, &retype)) {
                return false;
            }
        }
    }
    // Returning false from the function abandons the steps after it, with the reason in `failure`.
    // The collected statements go first, then the item moves, then the account's row and the push
    // to its children, which is not reached if the row cannot be written.
    if (!RunKjkmTransaction(ctx.dbFile, [&](DbConnection& conn, QString* failure) {
            for (const SqlCommand& statement : statements) {
                if (!conn.Exec(statement.sql, statement.params, failure)) {
                    return false;
                }
            }
            if (retype.active && !RetypeAccountItems(conn, old.dm, retype, failure)) {
                return false;
            }
            return WriteKjkmRow(conn, ctx.rule, old.dm, v, failure) &&
                   PushLbFxHbToChildren(conn, ctx.rule, v.dm, v, failure);
        })) {
        return false;
    }
    ReopenKjkmChart(ctx, v.dm);
    // The longer message appears only when an attribute is set for the first time, because the
    // operator may still have to add items of that kind.
    if (a == 0 && b > 0) {
        ShowInformation(QStringLiteral("修改成功！\r\n\r\n你设置了 [") + GetKjsxName(b, false) +
                        QStringLiteral("] 属性，") + QStringLiteral("\r") + QStringLiteral("\n") +
                        QStringLiteral("现在可去右侧的 【辅助科目】 处点击 [增加]，") +
                        QStringLiteral("\r") + QStringLiteral("\n") + QStringLiteral("\n") +
                        QStringLiteral("然后在 [") + GetFzLbName(b, false) +
                        QStringLiteral("] 类别里增加实际的名称，以便今后使用。"));
    } else {
        ShowInformation(QStringLiteral("修改成功！"));
    }
    return true;
}
