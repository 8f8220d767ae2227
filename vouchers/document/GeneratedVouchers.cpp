#include "vouchers/document/GeneratedVouchers.h"

#include <algorithm>
#include <optional>

#include <QHash>
#include <QVariant>

#include "core/base/Codes.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"
#include "vouchers/document/VoucherDocument.h"

namespace {

struct KmInfo {
    QString mc, sx, lb, fx;
};

struct FzInfo {
    QString mc, sx;
};

// A code as the line's cells hold it.
template <typename Code>
QString CodeText(Code code) {
    return QString::number(ToCode(code));
}

QString FieldText(const DbQuery& q, const QString& field) {
    return q.IsNull(field) ? QString() : q.AsString(field).trimmed();
}

// A number of a query row as a cell holds it ("13", "0").
QString IntText(const DbQuery& q, const QString& field) {
    return q.IsNull(field) ? QStringLiteral("0") : QString::number(q.AsInt64(field));
}

bool ReadItems(const QString& dbFile, QHash<QString, FzInfo>* items, QString* error) {
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile), QStringLiteral("select id,mc,sx from fzkmGL"))) {
        *error = q.ErrorText();
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        items->insert(QString::number(q.AsInt64(QStringLiteral("id"))),
                      {FieldText(q, QStringLiteral("mc")), IntText(q, QStringLiteral("sx"))});
    }
    return true;
}

// Cells 10 to 16 of a generated line.
void FillZeros(VoucherLine& line, const QString& quantityText) {
    for (int c = kColFzdm2; c <= kColQtxx2; ++c) {
        line[c] = QStringLiteral("0");
    }
    for (int c = kColJfSL; c <= kColDfDJ; ++c) {
        line[c] = quantityText;
    }
}

}  // namespace

void PutGeneratedLines(VoucherDocument& doc, const std::vector<VoucherLine>& lines) {
    const int n = static_cast<int>(lines.size());
    while (doc.LineCount() < n) {
        doc.AppendLine();
    }
    for (int row = 1; row <= n; ++row) {
        VoucherLine& target = doc.Line(row);
        const QString number = target[kColLineNo];
        target = lines[static_cast<size_t>(row - 1)];
        target[kColLineNo] = number;
    }
    doc.SetModified(true);
}

// ---- depreciation ----

QStringList ZjShowMemo() {
    return {QString(),
            QString(),
            QStringLiteral("　说明："),
            QString(),
            QStringLiteral("　固定资产的完整使用流程请见："),
            QString(),
            QStringLiteral("　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"),
            QString()};
}

QStringList ZjNoAccountMemo() {
    return {QString(),
            QString(),
            QString(),
            QStringLiteral(
                "　会计科目设置不符合要求（如：没有对[累计折旧]科目设置[固定资产(折旧)属性]）"),
            QString(),
            QStringLiteral("　故无法自动生成折旧凭证！"),
            QString(),
            QString(),
            QStringLiteral("　启用固定资产功能的完整流程请见："),
            QString(),
            QStringLiteral("　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]")};
}

QStringList ZjNothingMemo() {
    return {QString(),
            QStringLiteral("生成的折旧为 0 ，原因如下："),
            QString(),
            QStringLiteral("一、[基础设置]－[辅助科目设置]中固定资产的信息不全，如："),
            QStringLiteral("1)没有任何的固定资产信息"),
            QStringLiteral("2)没有对每种固定资产设置有效的起止折旧年月"),
            QStringLiteral("3)没有对每种固定资产设置月折旧额"),
            QStringLiteral("4)没有对每种固定资产设置折旧费应该计入的科目"),
            QString(),
            QStringLiteral("二、固定资产没有实际的数量，数量应根据情况在："),
            QStringLiteral("1)在[基础设置]－[初始余额录入]中录入　或"),
            QStringLiteral("2)在[凭证输入]中录入"),
            QString()};
}

ZjOutcome ReadDepreciationPlan(DbConnection& conn, const QVariant& year, const QVariant& month,
                               DepreciationPlan* plan, QString* error) {
    *plan = {};
    const auto fail = [&](const DbQuery& q) {
        if (error) {
            *error = q.ErrorText();
        }
        return ZjOutcome::Failed;
    };
    DbQuery km;
    if (!km.Open(conn, QStringLiteral("select dm from kjkmEndALL where sx = 13 order by dm"))) {
        return fail(km);
    }
    if (km.IsEmpty()) {
        return ZjOutcome::NoDepreciationAccount;
    }
    plan->account = km.AsString(QStringLiteral("dm")).trimmed();
    const QVariantList params{year, month, 0};
    DbQuery zjb1;
    if (!zjb1.Open(conn, QStringLiteral("select * from gdzc_zjb1 order by mc COLLATE GBK"),
                   params)) {
        return fail(zjb1);
    }
    if (zjb1.IsEmpty()) {
        return ZjOutcome::NothingToDepreciate;
    }
    DbQuery zjb2;
    if (!zjb2.Open(conn, QStringLiteral("SELECT * FROM gdzc_zjb2 order by f_kjdm, f_fzdm1"),
                   params)) {
        return fail(zjb2);
    }
    // Credits: one per card, the month's charge or the net value when less.
    for (zjb1.First(); !zjb1.Eof(); zjb1.Next()) {
        DepreciationCard card;
        card.id = zjb1.AsInt64(QStringLiteral("id"));
        card.mc = FieldText(zjb1, QStringLiteral("mc"));
        card.kjdm = FieldText(zjb1, QStringLiteral("f_kjdm"));
        card.amount = RoundTo(std::min(zjb1.AsDouble(QStringLiteral("zj1m")),
                                       zjb1.AsDouble(QStringLiteral("netValue"))),
                              2);
        plan->total = RoundTo(plan->total + card.amount, 2);
        plan->cards.push_back(card);
    }
    // Debits: one per expense account and item; the last takes what the others leave of the
    // credits, so that the voucher balances to the cent.
    double before = 0;
    const int n = zjb2.RecordCount();
    int index = 0;
    for (zjb2.First(); !zjb2.Eof(); zjb2.Next()) {
        ++index;
        DepreciationCharge charge;
        charge.kjdm = FieldText(zjb2, QStringLiteral("f_kjdm"));
        charge.fzdm1 =
            zjb2.IsNull(QStringLiteral("f_fzdm1")) ? 0 : zjb2.AsInt64(QStringLiteral("f_fzdm1"));
        charge.amount = index == n ? RoundTo(plan->total - before, 2)
                                   : RoundTo(zjb2.AsDouble(QStringLiteral("zj1m_km")), 2);
        before = RoundTo(before + charge.amount, 2);
        plan->charges.push_back(charge);
    }
    return ZjOutcome::Lines;
}

ZjResult GenerateDepreciationLines(const QString& dbFile, const QString& year,
                                   const QString& month) {
    ZjResult result;
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        result.error = conn.ErrorText();
        return result;
    }
    DbQuery km;
    if (!km.Open(conn, QStringLiteral("select * from kjkmEndALL where ((sx=13) or (lb=4) or "
                                      "(lb=5)) order by dm"))) {
        result.error = km.ErrorText();
        return result;
    }
    QHash<QString, KmInfo> accounts;
    for (km.First(); !km.Eof(); km.Next()) {
        const QString dm = FieldText(km, QStringLiteral("dm"));
        const KmInfo info{FieldText(km, QStringLiteral("mc")), IntText(km, QStringLiteral("sx")),
                          IntText(km, QStringLiteral("lb")), IntText(km, QStringLiteral("fx"))};
        accounts.insert(dm, info);
    }
    DepreciationPlan plan;
    result.outcome =
        ReadDepreciationPlan(conn, year.trimmed(), month.trimmed(), &plan, &result.error);
    if (result.outcome != ZjOutcome::Lines) {
        return result;
    }
    result.outcome = ZjOutcome::Failed;
    QHash<QString, FzInfo> items;
    if (!ReadItems(dbFile, &items, &result.error)) {
        return result;
    }
    const QString zjCode = plan.account;
    const KmInfo zjAccount = accounts.value(
        zjCode, KmInfo{QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});

    std::vector<VoucherLine> credits;
    for (const DepreciationCard& card : plan.cards) {
        VoucherLine line;
        line[kColZy] = QStringLiteral("自动计提折旧");
        line[kColKmName] = zjAccount.mc;
        line[kColFzName] = card.mc;
        line[kColJfJE] = QStringLiteral("0.00");
        line[kColDfJE] = NumberCellText(card.amount);
        line[kColKjdm] = zjCode;
        line[kColKjSx] = zjAccount.sx;
        line[kColFzdm1] = QString::number(card.id);
        line[kColFzSx] = CodeText(FzSx::None);
        FillZeros(line, QStringLiteral("0"));
        line[kColMark] = QStringLiteral("*");
        line[kColStoredKjSx] = zjAccount.sx;
        line[kColStoredFzSx] = CodeText(FzSx::None);
        line[kColKmLb] = zjAccount.lb;
        line[kColKmFx] = zjAccount.fx;
        credits.push_back(line);
    }
    for (const DepreciationCharge& charge : plan.charges) {
        const QString& code = charge.kjdm;
        const QString item = QString::number(charge.fzdm1);
        const auto account = accounts.constFind(code);
        const auto fz = items.constFind(item);
        const bool hasItem = fz != items.constEnd() && item != QStringLiteral("0");
        VoucherLine line;
        line[kColZy] = QStringLiteral("自动计提折旧");
        line[kColKmName] = account != accounts.constEnd() ? account->mc : QString();
        line[kColFzName] = hasItem ? fz->mc : QString();
        line[kColJfJE] = NumberCellText(charge.amount);
        line[kColDfJE] = QStringLiteral("0.00");
        line[kColKjdm] = code;
        line[kColKjSx] = account != accounts.constEnd() ? account->sx : QStringLiteral("0");
        line[kColFzdm1] = item;
        line[kColFzSx] = hasItem ? fz->sx : CodeText(FzSx::None);
        FillZeros(line, QStringLiteral("0"));
        line[kColMark] = QStringLiteral("*");
        line[kColStoredKjSx] = line[kColKjSx];
        line[kColStoredFzSx] = line[kColFzSx];
        line[kColKmLb] = account != accounts.constEnd() ? account->lb : QStringLiteral("0");
        line[kColKmFx] = account != accounts.constEnd() ? account->fx : QStringLiteral("0");
        result.lines.push_back(line);
    }
    result.lines.insert(result.lines.end(), credits.begin(), credits.end());
    result.outcome = ZjOutcome::Lines;
    return result;
}

// ---- exchange gain or loss ----

QString HdsyAccountEntry(const QString& dm, int sx, const QString& mc) {
    QString entry = dm.leftJustified(20, u' ');
    if (HasItems(sx)) {
        entry += QStringLiteral("【") + GetKjsxName(sx, true) + QStringLiteral("】");
    }
    return entry + mc;
}

QString HdsyEntryCode(const QString& entry) {
    return entry.left(20).trimmed();
}

bool LoadHdsyAccounts(const QString& dbFile, HdsyAccounts* accounts, QString* error) {
    *accounts = {};
    DbQuery q;
    if (!q.Open(GetDbFullName(dbFile), QStringLiteral("select * from kjkmGL order by dm"))) {
        *error = q.ErrorText();
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        const QString dm = FieldText(q, QStringLiteral("dm"));
        const int sx = q.AsInt(QStringLiteral("sx"));
        const int lb = q.AsInt(QStringLiteral("lb"));
        const bool leaf = q.AsBool(QStringLiteral("mj"));
        const QString entry = HdsyAccountEntry(dm, sx, FieldText(q, QStringLiteral("mc")));
        if (leaf && lb >= ToCode(KmLb::Cost)) {
            accounts->gainEntries << entry;
        }
        if (leaf && HasItems(sx) && !IsGoodsOrFixedAsset(sx)) {
            accounts->revalueEntries << entry;
        }
        const int dj = q.AsInt(QStringLiteral("dj"));
        if (dj == 1 && accounts->gainCode.isEmpty()) {
            accounts->gainCode = dm;
        } else if (dj == 2) {
            accounts->tickedCodes << dm;
        }
    }
    return true;
}

bool SaveHdsyChoices(const QString& dbFile, const QString& gainCode, const QStringList& tickedCodes,
                     QString* error) {
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        *error = conn.ErrorText();
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        *error = tx.ErrorText();
        return false;
    }
    if (!conn.Exec(QStringLiteral("update kjkmGL set dj = 0 where dj <> 0"), {}, error)) {
        return false;
    }
    if (!gainCode.isEmpty() &&
        !conn.Exec(QStringLiteral("update kjkmGL set dj = 1 where dm = ?"), {gainCode}, error)) {
        return false;
    }
    for (const QString& code : tickedCodes) {
        if (!conn.Exec(QStringLiteral("update kjkmGL set dj = 2 where dm = ?"), {code}, error)) {
            return false;
        }
    }
    if (!tx.Commit()) {
        *error = tx.ErrorText();
        return false;
    }
    return true;
}

bool LoadRateRows(const QString& sysDb, const QString& dbFile, std::vector<RateRow>* rows,
                  QString* error) {
    rows->clear();
    DbQuery names;
    if (!names.Open(GetDbFullName(dbFile),
                    QStringLiteral("select distinct wbMC from fzkmGL where (wbMC is not null) "
                                   "order by wbMC"))) {
        *error = names.ErrorText();
        return false;
    }
    const QString sys = GetDbFullName(sysDb);
    DbConnection conn;
    if (!conn.Open(sys)) {
        *error = conn.ErrorText();
        return false;
    }
    {
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            *error = tx.ErrorText();
            return false;
        }
        for (names.First(); !names.Eof(); names.Next()) {
            const QString mc = names.AsString(QStringLiteral("wbMC"));  // as written, untrimmed
            if (mc.trimmed().isEmpty()) {
                continue;
            }
            QString sql = QStringLiteral("insert into wbGL2 (mc, year");
            QString values = QStringLiteral(") select ?, 0");
            for (int m = 1; m <= 12; ++m) {
                sql += QStringLiteral(", m%1").arg(m);
                values += QStringLiteral(", 0");
            }
            sql += values + QStringLiteral(" where not exists (select 1 from wbGL2 where mc = ?)");
            if (!conn.Exec(sql, {mc, mc}, error)) {
                return false;
            }
        }
        if (!tx.Commit()) {
            *error = tx.ErrorText();
            return false;
        }
    }
    DbQuery rates;
    if (!rates.Open(conn, QStringLiteral("select * from wbGL2 order by mc"))) {
        *error = rates.ErrorText();
        return false;
    }
    for (rates.First(); !rates.Eof(); rates.Next()) {
        RateRow row;
        row.mc = rates.AsString(QStringLiteral("mc"));
        for (int m = 1; m <= 12; ++m) {
            row.m[static_cast<size_t>(m - 1)] = rates.AsDouble(QStringLiteral("m%1").arg(m));
        }
        rows->push_back(row);
    }
    return true;
}

QString RateCellText(double rate) {
    return rate == 0 ? QString() : NumberCellText(rate);
}

namespace {
const QString kRatesNotSaved = QStringLiteral("汇率没有保存！");
}  // namespace

bool SaveRates(const QString& sysDb, const std::vector<RateEdit>& edits, QString* error) {
    // Every cell is read before anything is written: a text that is no number stops the save.
    std::vector<std::array<std::optional<double>, 12>> values;
    for (size_t r = 0; r < edits.size(); ++r) {
        std::array<std::optional<double>, 12> row;
        for (int m = 0; m < 12; ++m) {
            const QString text = edits[r].cells[static_cast<size_t>(m)].trimmed();
            if (text.isEmpty()) {
                continue;
            }
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok) {
                *error =
                    QStringLiteral("第 %1 行（%2）%3月的汇率“%4”不是有效的数值！汇率没有保存。")
                        .arg(r + 1)
                        .arg(edits[r].mc)
                        .arg(m + 1)
                        .arg(text);
                return false;
            }
            row[static_cast<size_t>(m)] = v;
        }
        values.push_back(row);
    }
    DbConnection conn;
    if (!conn.Open(GetDbFullName(sysDb))) {
        *error = DbFailureText(kRatesNotSaved, conn.ErrorText());
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        *error = DbFailureText(kRatesNotSaved, tx.ErrorText());
        return false;
    }
    for (size_t r = 0; r < edits.size(); ++r) {
        for (int m = 0; m < 12; ++m) {
            const auto& v = values[r][static_cast<size_t>(m)];
            if (!v) {
                continue;
            }
            // The column name comes from the fixed list m1 .. m12.
            if (!conn.Exec(QStringLiteral("update wbGL2 set m%1 = ? where id = (select min(id) "
                                          "from wbGL2 where mc = ?)")
                               .arg(m + 1),
                           {*v, edits[r].mc}, error)) {
                *error = DbFailureText(kRatesNotSaved, *error);
                return false;
            }
        }
    }
    if (!tx.Commit()) {
        *error = DbFailureText(kRatesNotSaved, tx.ErrorText());
        return false;
    }
    return true;
}

bool DeleteRateCurrency(const QString& sysDb, const QString& mc, QString* error) {
    return ExecSql(sysDb,
                   QStringLiteral("delete from wbGL2 where id = (select min(id) from wbGL2 where "
                                  "mc = ?)"),
                   {mc}, error);
}

QString RateColumn(const QString& monthText) {
    QString m = monthText.trimmed();
    if (m.startsWith(u'0')) {
        m.remove(0, 1);
    }
    bool ok = false;
    const int month = m.toInt(&ok);
    if (!ok || month < 1 || month > 12) {
        return QString();
    }
    return QStringLiteral("m%1").arg(month);
}

QString HdsyNoRateText(const QStringList& currencies, const QString& monthText) {
    return QStringLiteral("下列外币没有输入%1月的期末汇率，其余额本次没有调汇：\n\n")
               .arg(monthText.trimmed()) +
           currencies.join(QStringLiteral("、"));
}

HdsyResult GenerateExchangeLines(const QString& dbFile, const QString& sysDb, const QString& year,
                                 const QString& month, const QString& gainCode,
                                 const QStringList& tickedCodes) {
    HdsyResult result;
    const QString rateColumn = RateColumn(month);
    if (rateColumn.isEmpty()) {
        result.error = QStringLiteral("月 非法！请修改！");
        return result;
    }
    const QString db = GetDbFullName(dbFile);
    DbQuery chart;
    if (!chart.Open(db, QStringLiteral("select * from kjkmGL order by dm"))) {
        result.error = DbFailureText(QStringLiteral("无法读取账套数据！"), chart.ErrorText());
        return result;
    }
    QHash<QString, KmInfo> accounts;
    for (chart.First(); !chart.Eof(); chart.Next()) {
        accounts.insert(
            FieldText(chart, QStringLiteral("dm")),
            {FieldText(chart, QStringLiteral("mc")), IntText(chart, QStringLiteral("sx")),
             IntText(chart, QStringLiteral("lb")), IntText(chart, QStringLiteral("fx"))});
    }
    DbQuery foreignItems;
    if (!foreignItems.Open(db, QStringLiteral("select id,mc,sx from fzkmGL where sx>0"))) {
        result.error =
            DbFailureText(QStringLiteral("无法读取账套数据！"), foreignItems.ErrorText());
        return result;
    }
    QHash<QString, QString> itemNames;
    for (foreignItems.First(); !foreignItems.Eof(); foreignItems.Next()) {
        itemNames.insert(QString::number(foreignItems.AsInt64(QStringLiteral("id"))),
                         FieldText(foreignItems, QStringLiteral("mc")));
    }
    DbQuery rates;
    if (!rates.Open(GetDbFullName(sysDb), QStringLiteral("select * from wbGL2 order by id"))) {
        result.error = DbFailureText(QStringLiteral("无法读取账套数据！"), rates.ErrorText());
        return result;
    }
    QHash<QString, double> rateOf;
    for (rates.First(); !rates.Eof(); rates.Next()) {
        const QString mc = rates.AsString(QStringLiteral("mc"));
        if (!rateOf.contains(mc)) {
            rateOf.insert(mc, rates.AsDouble(rateColumn));
        }
    }
    DbQuery balances;
    if (!balances.Open(
            db, QStringLiteral("select * from wb_ye_mc order by kjdm, fzdm1"),
            {QStringLiteral("0"), QStringLiteral("z"), year.trimmed(), month.trimmed()})) {
        result.error = DbFailureText(QStringLiteral("无法读取账套数据！"), balances.ErrorText());
        return result;
    }
    result.ok = true;
    double total = 0;
    for (balances.First(); !balances.Eof(); balances.Next()) {
        const QString kjdm = FieldText(balances, QStringLiteral("kjdm"));
        if (!tickedCodes.contains(kjdm)) {
            continue;
        }
        const QString wbMC = balances.AsString(QStringLiteral("wbMC"));
        const double rate = rateOf.value(wbMC, 0.0);
        if (rate == 0) {
            // No rate for the month: the balance is left as it is, never revalued to zero.
            if (!result.currenciesWithoutRate.contains(wbMC)) {
                result.currenciesWithoutRate << wbMC;
            }
            continue;
        }
        const double slYE = balances.AsDouble(QStringLiteral("slYE"));
        const double jeYE = balances.AsDouble(QStringLiteral("jeYE"));
        const double value = slYE * rate;
        if (SameCents(RoundTo(value, 2), RoundTo(jeYE, 2))) {
            continue;
        }
        double debit = 0;
        double credit = 0;
        const bool debitSide = balances.AsInt(QStringLiteral("kjfx")) == ToCode(Fx::Debit);
        if (debitSide) {
            if (value >= jeYE) {
                debit = value - jeYE;
            } else {
                credit = jeYE - value;
            }
        } else {
            if (value >= jeYE) {
                credit = value - jeYE;
            } else {
                debit = jeYE - value;
            }
        }
        debit = RoundTo(debit, 2);
        credit = RoundTo(credit, 2);
        total = RoundTo(total + credit - debit, 2);
        const QString kjsx = IntText(balances, QStringLiteral("kjsx"));
        const QString fzdm1 = IntText(balances, QStringLiteral("fzdm1"));
        VoucherLine line;
        line[kColZy] = QStringLiteral("期末自动调汇");
        line[kColKmName] = accounts.value(kjdm).mc;
        line[kColFzName] = itemNames.value(fzdm1);
        line[kColJfJE] = NumberCellText(debit);
        line[kColDfJE] = NumberCellText(credit);
        line[kColKjdm] = kjdm;
        line[kColKjSx] = kjsx;
        line[kColFzdm1] = fzdm1;
        line[kColFzSx] = CodeText(FzSx::ForeignCurrency);
        FillZeros(line, QStringLiteral("0.0"));
        line[kColBz] = kBzAdjustment;
        line[kColMark] = QStringLiteral("*");
        line[kColStoredKjSx] = kjsx;
        line[kColStoredFzSx] = CodeText(FzSx::ForeignCurrency);
        line[kColKmLb] = IntText(balances, QStringLiteral("kjlb"));
        line[kColKmFx] = IntText(balances, QStringLiteral("kjfx"));
        result.lines.push_back(line);
    }
    if (result.lines.empty()) {
        return result;
    }
    const KmInfo gain = accounts.value(
        gainCode, KmInfo{QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    VoucherLine line;
    line[kColZy] = QStringLiteral("期末自动调汇");
    line[kColKmName] = gain.mc;
    line[kColJfJE] = NumberCellText(total);
    line[kColDfJE] = QStringLiteral("0.00");
    line[kColKjdm] = gainCode;
    line[kColKjSx] = gain.sx;
    line[kColFzdm1] = QStringLiteral("0");
    line[kColFzSx] = CodeText(FzSx::None);
    FillZeros(line, QStringLiteral("0.0"));
    line[kColMark] = QStringLiteral("*");
    line[kColStoredKjSx] = gain.sx;
    line[kColStoredFzSx] = CodeText(FzSx::None);
    line[kColKmLb] = gain.lb;
    line[kColKmFx] = gain.fx;
    result.lines.push_back(line);
    return result;
}
