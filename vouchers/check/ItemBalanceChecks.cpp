#include "vouchers/check/ItemBalanceChecks.h"

#include <memory>

#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"
#include "vouchers/check/PzJcCheckEnv.h"

namespace {

// Reads the statement into `query` on the check's connection, or on a connection of its own.
bool Read(std::unique_ptr<DbQuery>& query, DbConnection* conn, const PzJcCheckEnv& env,
          const QString& sql, const QVariantList& params, QString* error) {
    const bool ok = conn != nullptr ? OpenQueryInConn(query, *conn, sql, params)
                                    : OpenQuery(query, env.DbFile(), sql, params);
    return ok || PzJcFail(error, query->ErrorText());
}

// ---- CheckYe ----

// "　☆余额表中已删除：2024.1 1122 3 年初=100 月初=80": a balance row the check deleted.
QString DeletedBalanceLine(const DbQuery& q) {
    return QStringLiteral("　☆余额表中已删除：") +
           QString::number(q.AsInt(QStringLiteral("year"))) + QStringLiteral(".") +
           QString::number(q.AsInt(QStringLiteral("month"))) + QStringLiteral(" ") +
           q.AsString(QStringLiteral("kjdm")) + QStringLiteral(" ") +
           QString::number(q.AsInt64(QStringLiteral("fzdm1"))) + QStringLiteral(" 年初=") +
           FloatToText(q.AsDouble(QStringLiteral("ncJE"))) + QStringLiteral(" 月初=") +
           FloatToText(q.AsDouble(QStringLiteral("JE")));
}

const QString kBalanceColumns = QStringLiteral("ID, year, month, kjdm, fzdm1, ncJE, JE");

// Deletes the balance rows `rows` shows where `keep` says no, each by its ID and named in the
// report.
bool DeleteBalanceRows(PzJcCheckEnv& env, DbConnection& conn, DbQuery& rows,
                       const std::function<bool(const DbQuery&)>& keep, QString* error) {
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (keep && keep(rows)) {
            continue;
        }
        if (!conn.Exec(QStringLiteral("DELETE FROM yeGL WHERE ID = ?"),
                       {rows.AsInt64(QStringLiteral("ID"))}, error)) {
            return false;
        }
        env.Add(DeletedBalanceLine(rows));
    }
    return true;
}

}  // namespace

bool CheckFzkm(PzJcCheckEnv& env, QString* error) {
    PzJcTransaction tx(env, QStringLiteral("CheckFzkm"));
    if (!tx.Begin(error)) {
        return false;
    }
    DbConnection& conn = tx.Conn();
    std::unique_ptr<DbQuery> items;
    if (!Read(items, &conn, env,
              QStringLiteral("select id,bh,mc,py,wb,sx,wbMC from fzkmGL order by bh,mc,id"), {},
              error)) {
        return false;
    }
    if (items->IsEmpty()) {
        return tx.Commit(error);
    }
    for (items->First(); !items->Eof(); items->Next()) {
        const int storedKind = items->AsInt(QStringLiteral("bh"));
        const QString name = items->AsString(QStringLiteral("mc")).trimmed();
        const bool foreign = items->AsInt(QStringLiteral("sx")) == 1;
        const QString currency = items->AsString(QStringLiteral("wbMC")).trimmed();
        const QString py = items->AsString(QStringLiteral("py")).trimmed();
        const QString wb = items->AsString(QStringLiteral("wb")).trimmed();

        int kind = storedKind;
        if (kind == 2 || kind == 4 || kind == 14) {
            kind -= 1;
        }
        if (name.isEmpty()) {
            env.Add(QStringLiteral("　▲错误　　：辅助科目表中有名称为空的记录！"));
            env.Add(QStringLiteral("　　处理方法：请在[基础设置－辅助科目设置]中修改。"));
        }
        const bool clearCurrency = !foreign && !currency.isEmpty();
        if (foreign && currency.isEmpty()) {
            env.Add(QStringLiteral("　▲错误　　："));
            env.Add(QStringLiteral("　　辅助科目表中 ") + name +
                    QStringLiteral(" 设置了外币，却没有输入外币名称！"));
            env.Add(QStringLiteral("　　这样在[凭证输入－其他快捷]中将无法生成汇兑损益凭证！"));
            env.Add(
                QStringLiteral("　　处理方法：请在[基础设置－辅助科目设置]中补充输入外币名称。"));
        }
        const QString newPy = py.isEmpty() ? GetPyCode(name, 1, 8) : py;
        const QString newWb = wb.isEmpty() ? GetWbCode(name, 1, 8) : wb;
        if (kind != storedKind || clearCurrency || newPy != py || newWb != wb) {
            const QVariant newCurrency =
                clearCurrency ? QVariant() : items->Value(QStringLiteral("wbMC"));
            const QVariant pyValue =
                newPy != py ? QVariant(newPy) : items->Value(QStringLiteral("py"));
            const QVariant wbValue =
                newWb != wb ? QVariant(newWb) : items->Value(QStringLiteral("wb"));
            if (!conn.Exec(
                    QStringLiteral(
                        "UPDATE fzkmGL SET bh = ?, wbMC = ?, py = ?, wb = ? WHERE ID = ?"),
                    {kind, newCurrency, pyValue, wbValue, items->AsInt64(QStringLiteral("id"))},
                    error)) {
                return false;
            }
        }
    }
    env.Step();
    return tx.Commit(error);
}

namespace {

// How a part of the fixed-asset check ends: the next part follows, the check ends here (nothing
// of what the part looks at is set up), or a table could not be read.
enum class GdzcPart { Go, Stop, Failed };

// 1. The accounts with an asset attribute.
GdzcPart AssetAccounts(PzJcCheckEnv& env, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!Read(q, nullptr, env,
              QStringLiteral("select id,dm,mc,mj,lb,sx from kjkmGL where (sx=13) or (sx=14) "
                             "order by dm"),
              {}, error)) {
        return GdzcPart::Failed;
    }
    if (q->IsEmpty()) {
        return GdzcPart::Stop;
    }
    env.Step();
    int leaves13 = 0;
    int leaves14 = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->AsBool(QStringLiteral("mj"))) {
            const int sx = q->AsInt(QStringLiteral("sx"));
            leaves13 += sx == 13 ? 1 : 0;
            leaves14 += sx == 14 ? 1 : 0;
        }
    }
    bool wrote = false;
    if (leaves13 == 0) {
        env.Add(QStringLiteral("　▲错误："));
        env.Add(QStringLiteral("　　在会计科目设置中，只设置了[固定资产原值]属性，"));
        env.Add(QStringLiteral("　　　　　　　　　　而没有设置[固定资产折旧]属性，"));
        wrote = true;
    }
    if (leaves14 == 0) {
        env.Add(QStringLiteral("　▲错误："));
        env.Add(QStringLiteral("　　在会计科目设置中，只设置了[固定资产折旧]属性，"));
        env.Add(QStringLiteral("　　　　　　　　　　而没有设置[固定资产原值]属性，"));
        wrote = true;
    }
    if (leaves13 > 1) {
        env.Add(QStringLiteral("　▲错误："));
        env.Add(QStringLiteral("　　在会计科目设置中，设置了多个[固定资产折旧]属性，"));
        env.Add(QStringLiteral("　　　　　　　　　　　（只能对一个会计科目设置该属性！"));
        wrote = true;
    }
    if (wrote) {
        env.Add(QStringLiteral("　　这样就无法自动计提折旧！"));
        env.Blank();
        env.Add(QStringLiteral("　　处理方法："));
        env.Add(QStringLiteral("　　如果需要自动计提折旧，请在[基础设置－会计科目设置]中，"));
        env.Add(QStringLiteral("　　对[累计折旧]科目设置：[固定资产折旧]属性，"));
        env.Add(QStringLiteral("　　对[固定资产]科目设置：[固定资产原值]属性，"));
        env.Blank();
        env.Add(QStringLiteral("　　注：对非末级的科目设置属性无效！必须设置到末级！"));
    }
    env.Step();
    return GdzcPart::Go;
}

// 2. The asset cards: at least one with its depreciation and its charge account.
GdzcPart AssetCards(PzJcCheckEnv& env, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!Read(q, nullptr, env,
              QStringLiteral("select id,bh,f_per_per,f_kjdm from fzkmGL where (bh=13) or (bh=14)"),
              {}, error)) {
        return GdzcPart::Failed;
    }
    if (q->IsEmpty()) {
        return GdzcPart::Stop;
    }
    env.Step();
    int complete = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->AsDouble(QStringLiteral("f_per_per")) != 0.0 &&
            QString::compare(q->AsString(QStringLiteral("f_kjdm")), QStringLiteral("0")) > 0) {
            ++complete;
        }
    }
    if (complete == 0) {
        for (const char16_t* line :
             {u"　△提示：", u"　　在辅助科目设置中，固定资产的信息可能有误，",
              u"　　　　这将导致自动计提折旧的数字为 0 。", u"", u"　　处理方法：",
              u"　　在[基础设置]-[辅助科目设置]中的[固定资产]类别中，",
              u"　　如果要让某资产能够计提折旧，那么以下三个信息必须完整：",
              u"　　　　[起止折旧年月]、", u"　　　　[每计量单位每月的折旧额]、",
              u"　　　　[折旧费计入的会计科目  ]", u"", u"　　这些信息可以在：",
              u"　　[基础设置]－[辅助科目设置]－[其他快捷]－",
              u"　　　　　　　－[批量录入固定资产信息]中录入", u""}) {
            env.Add(QString::fromUtf16(line));
        }
    }
    env.Step();
    return GdzcPart::Go;
}

// 3. An asset kept under two asset accounts, in the balances or in the vouchers.  A row
// without an item names no asset and shares none.
GdzcPart SharedAssets(PzJcCheckEnv& env, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!Read(q, nullptr, env,
              QStringLiteral("  SELECT DISTINCT kjdm,fzdm1,kjsx FROM ( SELECT DISTINCT "
                             "kjdm,fzdm1,kjsx FROM yeGL WHERE (kjsx=14) UNION   SELECT DISTINCT "
                             "kjdm,fzdm1,kjsx FROM pzGL WHERE (kjsx=14))  ORDER BY fzdm1,kjdm "),
              {}, error)) {
        return GdzcPart::Failed;
    }
    if (q->IsEmpty()) {
        return GdzcPart::Stop;
    }
    env.Step();
    qint64 item = 0;
    QString code;
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 rowItem = q->AsInt64(QStringLiteral("fzdm1"));
        if (rowItem != 0 && rowItem == item) {
            std::unique_ptr<DbQuery> name;
            if (!Read(name, nullptr, env, QStringLiteral("SELECT mc FROM fzkmGL WHERE id = ?"),
                      {rowItem}, error)) {
                return GdzcPart::Failed;
            }
            env.Add(QStringLiteral("　▲错误："));
            env.Add(QStringLiteral("　　系统允许多个会计科目都设置为：固定资产(原值)属性，"));
            env.Add(QStringLiteral("　　但是，不允许这些会计科目共用同一个固定资产，"));
            env.Add(QStringLiteral("　　例如：固定资产－－房屋建筑物　　使用了　１号厂房"));
            env.Add(QStringLiteral("　　　　　固定资产－－设备　　　　　也用了　１号厂房"));
            env.Add(QStringLiteral("　　这是不允许的！"));
            env.Add(QStringLiteral("　　这种共用的情况可能会导致："));
            env.Add(QStringLiteral("　　折旧计提错误、固定资产盘存表、固定资产明细账出错。"));
            env.Blank();
            env.Add(QStringLiteral("　　请检测初始余额、及凭证中是否有该情况。"));
            env.Blank();
            env.Add(QStringLiteral("　　本处检查出：会计代码：") + code + QStringLiteral(" 和 ") +
                    q->AsString(QStringLiteral("kjdm")));
            env.Add(QStringLiteral("　　　　　　　　共用了资产：") +
                    (name->IsEmpty() ? QString() : name->AsString(QStringLiteral("mc"))));
            env.Blank();
            break;
        }
        item = rowItem;
        code = q->AsString(QStringLiteral("kjdm"));
    }
    env.Step();
    return GdzcPart::Go;
}

// 4. Charge accounts of the attribute 实物加数量 or 固定资产原值.
GdzcPart ChargeAccounts(PzJcCheckEnv& env, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!Read(q, nullptr, env,
              QStringLiteral(" SELECT a.f_kjdm, b.dm, b.mc, b.sx, b.mj  FROM fzkmGL AS a, kjkmGL "
                             "AS b  WHERE (a.f_kjdm=b.dm) and ((b.sx=4) or (b.sx=14)) "
                             "ORDER BY a.id"),
              {}, error)) {
        return GdzcPart::Failed;
    }
    if (q->IsEmpty()) {
        return GdzcPart::Stop;
    }
    q->First();
    env.Add(QStringLiteral(" ▲错误："));
    env.Add(QStringLiteral("　[折旧计入的会计科目]属性不能是[实物加数量]或[固定资产(原值)]。"));
    env.Blank();
    env.Add(QStringLiteral("　本处检查出：会计科目：") + q->AsString(QStringLiteral("dm")) +
            QStringLiteral(" ") + q->AsString(QStringLiteral("mc")));
    env.Add(QStringLiteral("  请到[基础设置－会计科目设置－其他快捷－录入固定资产信息]中更改。"));
    env.Step();
    return GdzcPart::Go;
}

}  // namespace

bool CheckGdzcSettings(PzJcCheckEnv& env, QString* error) {
    for (GdzcPart (*part)(PzJcCheckEnv&, QString*) :
         {AssetAccounts, AssetCards, SharedAssets, ChargeAccounts}) {
        switch (part(env, error)) {
            case GdzcPart::Go:
                break;
            case GdzcPart::Stop:
                return true;
            case GdzcPart::Failed:
                return false;
        }
    }
    return true;
}

bool CheckYe(PzJcCheckEnv& env, QString* error) {
    const PzJcContext& ctx = env.Ctx();
    PzJcTransaction tx(env, QStringLiteral("CheckYe"));
    if (!tx.Begin(error)) {
        return false;
    }
    DbConnection& conn = tx.Conn();
    std::unique_ptr<DbQuery> q;
    const QString order = QStringLiteral(" ORDER BY year, month, kjdm, fzdm1, ID");

    // 1. Balances of accounts that do not exist.
    if (!Read(q, &conn, env,
              QStringLiteral("SELECT ") + kBalanceColumns +
                  QStringLiteral(" FROM yeGL WHERE not exists (select dm from kjkmGL where "
                                 "kjkmGL.dm=yeGL.kjdm)") +
                  order,
              {}, error) ||
        !DeleteBalanceRows(env, conn, *q, {}, error)) {
        return false;
    }
    env.Step();

    // 2. Balances of items that do not exist.
    if (!Read(q, &conn, env,
              QStringLiteral("SELECT ") + kBalanceColumns +
                  QStringLiteral(" FROM yeGL WHERE fzdm1<>0 and not exists (select id from "
                                 "fzkmGL where fzkmGL.id=yeGL.fzdm1)") +
                  order,
              {}, error) ||
        !DeleteBalanceRows(env, conn, *q, {}, error)) {
        return false;
    }
    env.Step();

    // 3. A row that opens the year holds its year openings as its month openings and nothing
    // moved before it.
    const QString year = QString::number(ctx.PzJcYear);
    for (const QString& sql :
         {QStringLiteral("UPDATE yeGL SET JE = coalesce(ncJE, 0) WHERE year = ? AND month = 1 "
                         "AND coalesce(JE, 0) <> coalesce(ncJE, 0)"),
          QStringLiteral("UPDATE yeGL SET SL = coalesce(ncSL, 0) WHERE year = ? AND month = 1 "
                         "AND coalesce(SL, 0) <> coalesce(ncSL, 0)"),
          QStringLiteral("UPDATE yeGL SET jfjeLJ = 0, dfjeLJ = 0, jfslLJ = 0, dfslLJ = 0 "
                         "WHERE year = ? AND month = 1 AND (coalesce(jfjeLJ, 0) <> 0 OR "
                         "coalesce(dfjeLJ, 0) <> 0 OR coalesce(jfslLJ, 0) <> 0 OR "
                         "coalesce(dfslLJ, 0) <> 0)")}) {
        if (!conn.Exec(sql, {ctx.PzJcYear}, error)) {
            return false;
        }
    }
    env.Step();

    // 4. The sides of the openings of the year.
    if (!Read(q, &conn, env, QStringLiteral("SELECT * FROM YE_NC_YM "),
              {QStringLiteral("0"), QStringLiteral("z"), year}, error)) {
        return false;
    }
    if (!q->IsEmpty()) {
        q->First();
        const bool startYear = ctx.PzJcBeginYear == ctx.PzJcYear;
        const auto differ = [&](const char* a, const char* b) {
            return !SameCents(q->AsDouble(QString::fromLatin1(a)),
                              q->AsDouble(QString::fromLatin1(b)));
        };
        if (differ("ncjfYE", "ncdfYE")) {
            env.Add(QStringLiteral("　▲错误：年初余额借贷方不相等！"));
            env.Add(startYear
                        ? QStringLiteral("　　　　　请在[基础设置-初始余额设置]中检查。")
                        : QStringLiteral("　　　　　应从上年度查起，并重做上年12月份的期末处理。"));
            env.Add(
                QStringLiteral("　　　　　另：[会计科目与辅助科目设置]中余额方向如果设置不正确"));
            env.Add(QStringLiteral("　　　　　　　　　 也会导致借贷不相等。"));
        }
        if (startYear && differ("jfLJ", "dfLJ")) {
            env.Add(QStringLiteral("　▲错误：启用月初借贷方累计不相等！"));
            env.Add(QStringLiteral("　　　　　请在[基础设置-初始余额设置]中检查。"));
        }
        if (startYear && differ("jfYE", "dfYE")) {
            env.Add(QStringLiteral("　▲错误：启用月初余额借贷方不相等！"));
            env.Add(QStringLiteral("　　　　　请在[基础设置-初始余额设置]中检查。"));
        }
    }
    env.Step();

    // 5. Duplicate rows of one year, account and item within three years of the year checked:
    // the row with the smallest ID stays, the others are deleted by their IDs.
    if (!Read(q, &conn, env,
              QStringLiteral("SELECT ") + kBalanceColumns +
                  QStringLiteral(" FROM yeGL WHERE (year >= ?) AND (year <= ?) "
                                 "ORDER BY year, kjdm, fzdm1, ID"),
              {ctx.PzJcYear - 3, ctx.PzJcYear + 3}, error)) {
        return false;
    }
    QString previous;
    bool first = true;
    const auto keep = [&](const DbQuery& row) {
        const QString key = row.AsString(QStringLiteral("year")) + QChar(0x1f) +
                            row.AsString(QStringLiteral("kjdm")) + QChar(0x1f) +
                            row.AsString(QStringLiteral("fzdm1"));
        const bool duplicate = !first && key == previous;
        first = false;
        previous = key;
        return !duplicate;
    };
    if (!DeleteBalanceRows(env, conn, *q, keep, error)) {
        return false;
    }
    // A row of year 0 belongs to no year: it goes too, wherever it came from.
    if (!Read(q, &conn, env,
              QStringLiteral("SELECT ") + kBalanceColumns +
                  QStringLiteral(" FROM yeGL WHERE year = 0") + order,
              {}, error) ||
        !DeleteBalanceRows(env, conn, *q, {}, error)) {
        return false;
    }
    return tx.Commit(error);
}
