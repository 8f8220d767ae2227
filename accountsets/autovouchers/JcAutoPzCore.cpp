#include "accountsets/autovouchers/JcAutoPzCore.h"

#include <algorithm>
#include <memory>
#include <set>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

namespace {

const QString kHint = QStringLiteral(
    "\r\n注：如果无法在辅助科目列选择相应的内容，\r\n　　须先再选择会计科目，才能选择对应的辅助科目！");
const QString kBalancing = QStringLiteral("平衡数");

// Column lengths of the tables (Text(n)).
constexpr int kZyLen = 40;
constexpr int kFormulaLen = 200;

bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

bool OpenWrite(DbConnection& conn, const QString& dbFile, QString* error) {
    if (!conn.Open(GetDbFullName(dbFile))) {
        return Fail(error, conn.ErrorText());
    }
    return true;
}

QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

AutoPzRec ReadAutoPzRecord(const DbRecord& r) {
    AutoPzRec rec;
    auto i = [&](const char* f) { return r.AsInt(QString::fromLatin1(f)); };
    auto s = [&](const char* f) { return r.AsString(QString::fromLatin1(f)); };
    rec.xh = i("xh");
    rec.bh = i("bh");
    rec.fjs = i("fjs");
    rec.iWhere = i("iWhere");
    rec.iWhen = i("iWhen");
    rec.beginY = i("beginY");
    rec.beginM = i("beginM");
    rec.endY = i("endY");
    rec.endM = i("endM");
    rec.km_cb_Fzdm1 = i("km_cb_Fzdm1");
    rec.km_dj = i("km_dj");
    rec.toKjfx = i("toKjfx");
    rec.toFzdm1 = i("toFzdm1");
    rec.toUseYe = i("toUseYe");
    rec.LB = s("LB");
    rec.zy0 = s("zy0");
    rec.km_sp = s("km_sp");
    rec.km_sr = s("km_sr");
    rec.km_cb = s("km_cb");
    rec.toKjdm = s("toKjdm");
    if (!r.IsNull(QStringLiteral("bz"))) {
        rec.bz = s("bz");
    }
    return rec;
}

int AutoPzClass(const AutoPzRec& rec) {
    if (rec.LB.isEmpty()) {
        return -1;
    }
    const QChar c = rec.LB.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('3')) ? c.unicode() - '0' : -1;
}

QStringList AutoPzGridTitles() {
    return {QStringLiteral("生成顺序"),
            QStringLiteral("类别"),
            QStringLiteral("摘要"),
            QStringLiteral("生成时间"),
            QStringLiteral("结转内容"),
            QStringLiteral("结转到"),
            QString()};
}

std::vector<int> AutoPzGridWidths() {
    return {80, 180, 350, 135, 135, 135, -1};
}

QStringList AutoPzGridRow(const AutoPzRec& rec) {
    static const QStringList classes = {QStringLiteral("自定义类"),
                                        QStringLiteral("商品销售成本结转类"),
                                        QStringLiteral("通用结转类"), QStringLiteral("计提折旧类")};
    static const QStringList whens = {QStringLiteral("每月末"), QStringLiteral("每季度末"),
                                      QStringLiteral("年末"), QStringLiteral("暂停")};
    static const QStringList amounts = {QStringLiteral("余额"), QStringLiteral("发生额"),
                                        QStringLiteral("上月余额")};
    const int lb = AutoPzClass(rec);
    QStringList row;
    row << QString::number(rec.xh) << (lb >= 0 ? classes.at(lb) : QString()) << rec.zy0
        << (rec.iWhen >= 0 && rec.iWhen <= 3 ? whens.at(rec.iWhen) : QString());
    if (lb == ToCode(AutoPzLb::CarryOver)) {
        row << (rec.toUseYe >= 0 && rec.toUseYe <= 2 ? amounts.at(rec.toUseYe) : QString())
            << rec.toKjdm + QStringLiteral(" 的") +
                   (rec.toKjfx == ToCode(Fx::Debit) ? QStringLiteral("借方")
                                                    : QStringLiteral("贷方"));
    } else {
        row << QString() << QString();
    }
    row << QString::number(rec.bh);
    return row;
}

int MaxAutoPzBh(const std::vector<AutoPzRec>& defs) {
    int max = 0;
    for (const AutoPzRec& d : defs) {
        max = std::max(max, d.bh);
    }
    return max;
}

bool DeleteAutoPzDef(const QString& dbFile, int bh, QString* error) {
    DbConnection conn;
    if (!OpenWrite(conn, dbFile, error)) {
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return Fail(error, tx.ErrorText());
    }
    if (!conn.Exec(QStringLiteral("DELETE FROM pzAutoMcGL2 WHERE bh = ?"), {bh}, error) ||
        !conn.Exec(QStringLiteral("DELETE FROM pzAutoDyGL2 WHERE bh = ?"), {bh}, error)) {
        return false;
    }
    return tx.Commit() || Fail(error, tx.ErrorText());
}

bool SaveAutoPzOrder(const QString& dbFile, const std::vector<int>& bhs, QString* error) {
    DbConnection conn;
    if (!OpenWrite(conn, dbFile, error)) {
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return Fail(error, tx.ErrorText());
    }
    int xh = 0;
    for (int bh : bhs) {
        if (!conn.Exec(QStringLiteral("UPDATE pzAutoMcGL2 SET xh = ? WHERE bh = ?"), {++xh, bh},
                       error)) {
            return false;
        }
    }
    return tx.Commit() || Fail(error, tx.ErrorText());
}

// ---------------------------------------------------------------------------------------------

bool AutoPzLookups::Load(const QString& dbFile, QString* error) {
    accounts.clear();
    items.clear();
    std::unique_ptr<DbQuery> km;
    if (!OpenQuery(km, dbFile, QStringLiteral("select * from kjkmEndALL  order by dm"))) {
        return Fail(error, km->ErrorText());
    }
    for (int n = 1; n <= km->RecordCount(); ++n) {
        const DbRecord r = km->RecordAt(n);
        accounts.push_back({r.AsString(QStringLiteral("dm")).trimmed(),
                            r.AsString(QStringLiteral("mc")), r.AsInt(QStringLiteral("lb")),
                            r.AsInt(QStringLiteral("fx")), r.AsInt(QStringLiteral("sx"))});
    }
    std::unique_ptr<DbQuery> fz;
    if (!OpenQuery(fz, dbFile, QStringLiteral("select id,bh,mc,py from fzkmGL order by bh,py"))) {
        return Fail(error, fz->ErrorText());
    }
    for (int n = 1; n <= fz->RecordCount(); ++n) {
        const DbRecord r = fz->RecordAt(n);
        items.push_back({r.AsInt64(QStringLiteral("id")), r.AsInt(QStringLiteral("bh")),
                         r.AsString(QStringLiteral("mc")), r.AsString(QStringLiteral("py"))});
    }
    return true;
}

const AutoPzAccount* AutoPzLookups::Account(const QString& code) const {
    const QString dm = code.trimmed();
    for (const AutoPzAccount& a : accounts) {
        if (a.dm == dm) {
            return &a;
        }
    }
    return nullptr;
}

QString AutoPzLookups::LeafAccountField(const QString& code, const QString& field) const {
    const AutoPzAccount* a = Account(code);
    if (a == nullptr) {
        return QString();
    }
    const QString f = field.toLower();
    if (f == QLatin1String("mc")) {
        return a->mc;
    }
    if (f == QLatin1String("lb")) {
        return QString::number(a->lb);
    }
    if (f == QLatin1String("fx")) {
        return QString::number(a->fx);
    }
    if (f == QLatin1String("sx")) {
        return QString::number(a->sx);
    }
    return QString();
}

bool IsCostOfSalesStock(const AutoPzAccount& a) {
    return a.lb == ToCode(KmLb::Assets) && a.sx == ToCode(Kjsx::GoodsWithQuantity);
}

bool IsCostOfSalesIncome(const AutoPzAccount& a) {
    return a.lb == ToCode(KmLb::Income) && a.sx == ToCode(Kjsx::GoodsWithQuantity);
}

bool IsCostOfSalesCost(const AutoPzAccount& a) {
    return a.lb >= ToCode(KmLb::Cost) &&
           (a.sx == ToCode(Kjsx::None) || a.sx == ToCode(Kjsx::Goods) ||
            a.sx == ToCode(Kjsx::GoodsWithQuantity));
}

QString AutoPzLookups::AuxItem(const QString& key, int mode) const {
    const QString k = key.trimmed();
    for (const AutoPzItem& item : items) {
        if (mode == 0) {
            if (QString::number(item.id) == k) {
                return item.mc;
            }
        } else if (item.mc == k) {
            return mode == 1 ? QString::number(item.id) : QString::number(item.bh);
        }
    }
    return QString();
}

QStringList AutoPzLookups::ItemNamesFor(int sx) const {
    QStringList names;
    for (const AutoPzItem& item : items) {
        if (FzBhMatches(sx, item.bh)) {
            names << item.mc;
        }
    }
    return names;
}

QString AutoPzAccountEntry(const QString& dm, const QString& mc, int width) {
    return dm.leftJustified(width, QLatin1Char(' '), true) + mc;
}

QString AutoPzEntryCode(const QString& entry, int width) {
    return entry.left(width).trimmed();
}

// ---------------------------------------------------------------------------------------------

QString CheckAutoPzHeader(const QString& zy0, int setBh, const std::vector<AutoPzRec>& defs) {
    const QString text = zy0.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("凭证摘要不能为空！");
    }
    for (const AutoPzRec& d : defs) {
        if (d.bh != setBh && d.zy0 == text) {
            return QStringLiteral("凭证摘要不能与别的自动凭证的摘要重复！");
        }
    }
    return QString();
}

AutoPzLines EmptyAutoPzLines() {
    return AutoPzLines(kAutoPzLineRows + 1, QStringList(6, QString()));
}

namespace {

QString Cell(const AutoPzLines& lines, int row, int col) {
    if (row < 0 || row >= static_cast<int>(lines.size()) || col >= lines[row].size()) {
        return QString();
    }
    return lines[row].at(col);
}

bool IsCompleteLine(const AutoPzLines& lines, int row) {
    return !Cell(lines, row, 2).isEmpty() &&
           (!Cell(lines, row, 4).isEmpty() || !Cell(lines, row, 5).isEmpty());
}

}  // namespace

int LastCustomLine(const AutoPzLines& lines) {
    for (int r = static_cast<int>(lines.size()) - 1; r >= 1; --r) {
        if (IsCompleteLine(lines, r)) {
            return r;
        }
    }
    return 0;
}

QString CheckCustomLines(AutoPzLines& lines, const AutoPzLookups& lookups, int kjdmWidth) {
    for (std::size_t r = 1; r < lines.size(); ++r) {
        while (lines[r].size() < 6) {
            lines[r] << QString();
        }
        for (int c = 1; c <= 5; ++c) {
            lines[r][c] = lines[r][c].trimmed();
        }
    }
    const int last = LastCustomLine(lines);
    if (last <= 1) {
        return QStringLiteral("符合要求的行数只有：") + QString::number(last) +
               QStringLiteral("行！至少应该有两行有合法数据！");
    }
    for (int r = last - 1; r >= 1; --r) {
        if (!IsCompleteLine(lines, r)) {
            return QStringLiteral("中间不能有空行！\r\n第 ") + QString::number(r) +
                   QStringLiteral(" 行是空行！");
        }
    }
    for (int r = 1; r <= last; ++r) {
        const QString account = Cell(lines, r, 2);
        const QString item = Cell(lines, r, 3);
        const QString s =
            lookups.LeafAccountField(AutoPzEntryCode(account, kjdmWidth), QStringLiteral("sx"));
        const QString k = item.isEmpty() ? QString() : lookups.AuxItem(item, 2);
        auto in = [](const QString& v, std::initializer_list<const char*> set) {
            for (const char* x : set) {
                if (v == QLatin1String(x)) {
                    return true;
                }
            }
            return false;
        };
        QString why;
        if (s == QLatin1String("0") && !item.isEmpty()) {
            why = QStringLiteral("没有属性，但辅助科目列却有内容！不对！请更改。");
        } else if (in(s, {"1", "2"}) && !in(k, {"1", "2"})) {
            why = QStringLiteral("属性为户头或日记账，但辅助科目列的内容却不是户头！请更改。");
        } else if (in(s, {"3", "4"}) && !in(k, {"3", "4"})) {
            why = QStringLiteral("属性为实物或实物数量，但辅助科目列的内容却不是实物！请更改。");
        } else if (in(s, {"13", "14"}) && !in(k, {"13", "14"})) {
            why = QStringLiteral("属性为固定资产，但辅助科目列的内容却不是固定资产！请更改。");
        } else if (in(s, {"5", "6", "7"}) && k != s) {
            why = QStringLiteral("属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。");
        }
        if (!why.isEmpty()) {
            return QStringLiteral("会计科目与辅助科目不匹配！\r\n第 ") + QString::number(r) +
                   QStringLiteral(" 行的会计科目：") + account + QStringLiteral("\r\n") + why +
                   kHint;
        }
    }
    int balancing = 0;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        if (Cell(lines, static_cast<int>(r), 4) == kBalancing ||
            Cell(lines, static_cast<int>(r), 5) == kBalancing) {
            ++balancing;
        }
    }
    if (balancing > 1) {
        return QStringLiteral("一份凭证里面最多只能有一个[平衡数]！");
    }
    // The columns hold 40 characters of summary and 200 of formula: a longer text would be
    // cut when stored, so it is refused here rather than saved changed.
    for (int r = 1; r <= last; ++r) {
        if (Cell(lines, r, 1).size() > kZyLen) {
            return QStringLiteral("第 ") + QString::number(r) +
                   QStringLiteral(" 行的摘要超过了40个字！请缩短。");
        }
        if (Cell(lines, r, 4).size() > kFormulaLen || Cell(lines, r, 5).size() > kFormulaLen) {
            return QStringLiteral("第 ") + QString::number(r) +
                   QStringLiteral(" 行的公式超过了200个字符！请缩短。");
        }
    }
    return QString();
}

QString CheckCostOfSalesDef(const QString& sp, const QString& sr, const QString& cb,
                            const AutoPzLookups& lookups) {
    if (sp.isEmpty() || sr.isEmpty() || cb.isEmpty()) {
        return QStringLiteral("三类科目都必须选择！");
    }
    const auto attributeIs = [&](const QString& code, std::initializer_list<Kjsx> allowed) {
        const AutoPzAccount* a = lookups.Account(code);
        return a != nullptr && std::any_of(allowed.begin(), allowed.end(),
                                           [a](Kjsx sx) { return a->sx == ToCode(sx); });
    };
    if (!attributeIs(sp, {Kjsx::GoodsWithQuantity})) {
        return QStringLiteral("记录商品库存的科目必须是设置了[实物加数量]属性！");
    }
    if (!attributeIs(sr, {Kjsx::GoodsWithQuantity})) {
        return QStringLiteral("记录销售收入的科目必须是设置了[实物加数量]属性！");
    }
    if (!attributeIs(cb, {Kjsx::None, Kjsx::Goods, Kjsx::GoodsWithQuantity})) {
        return QStringLiteral(
            "记录销售成本的科目，其属性必须是以下之一：\r\n没有属性、实物、实物加数量！");
    }
    return QString();
}

QString CheckCarryOverDef(int side, const QString& targetEntry, int amountKind,
                          const QStringList& sources, const AutoPzLookups& lookups) {
    if (side < 0) {
        return QStringLiteral("转入方向没有选择！");
    }
    if (targetEntry.isEmpty()) {
        return QStringLiteral("转入方没有选择！");
    }
    if (amountKind < 0) {
        return QStringLiteral("转出数额没有选择！");
    }
    if (sources.isEmpty()) {
        return QStringLiteral("转出方科目必须要勾选至少一个！");
    }
    bool income = false;
    bool costOrExpense = false;
    for (const QString& code : sources) {
        const AutoPzAccount* a = lookups.Account(code);
        const int lb = a ? a->lb : -1;
        income = income || lb == ToCode(KmLb::Income);
        costOrExpense = costOrExpense || lb == ToCode(KmLb::Cost) || lb == ToCode(KmLb::Expenses);
    }
    if (income && costOrExpense) {
        return QStringLiteral(
            "不能同时勾选：收入科目和费用（或成本）科目！\r\n\r\n否则结转凭证会不正确！");
    }
    const AutoPzAccount* target = lookups.Account(AutoPzEntryCode(targetEntry, 20));
    const int t = target ? target->sx : 0;
    if (t == 0) {
        return QString();
    }
    for (const QString& code : sources) {
        const AutoPzAccount* a = lookups.Account(code);
        if (!KjsxMatches(t, a ? a->sx : 0, 2)) {
            return QStringLiteral("转入方的会计科目：") + targetEntry.left(50).trimmed() +
                   QStringLiteral("\r设置了属性，所以必须满足以下条件：\r\n\r\n") +
                   QStringLiteral("1)转出方所有科目的属性与转入方的属性完全一致；或者：\r\n\r\n") +
                   QStringLiteral("2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。");
        }
    }
    return QString();
}

std::vector<AutoPzLine> CustomLinesToWrite(const AutoPzLines& lines, const QString& zy0,
                                           const AutoPzLookups& lookups, int kjdmWidth) {
    std::vector<AutoPzLine> result;
    const int last = LastCustomLine(lines);
    for (int r = 1; r <= last; ++r) {
        AutoPzLine line;
        line.zy1 = Cell(lines, r, 1).trimmed();
        if (line.zy1.isEmpty()) {
            line.zy1 = zy0.trimmed();
        }
        line.kjdm = AutoPzEntryCode(Cell(lines, r, 2), kjdmWidth);
        const QString item = Cell(lines, r, 3).trimmed();
        line.fzdm1 = item.isEmpty() ? 0 : lookups.AuxItem(item, 1).toLongLong();
        line.jfje = Cell(lines, r, 4).trimmed();
        line.dfje = Cell(lines, r, 5).trimmed();
        result.push_back(line);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

namespace {

bool WriteLines(DbConnection& conn, int bh, const std::vector<AutoPzLine>& lines, QString* error) {
    int xh = 0;
    for (const AutoPzLine& line : lines) {
        if (!conn.Exec(
                QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, zdy_XhInBH, zdy_zy1, zdy_Kjdm, "
                               "zdy_Fzdm1, zdy_jfje, zdy_dfje) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {bh, ++xh, line.zy1, line.kjdm, line.fzdm1, TextOrNull(line.jfje),
                 TextOrNull(line.dfje)},
                error)) {
            return false;
        }
    }
    return true;
}

bool AppendSource(DbConnection& conn, int bh, const QString& code, QString* error) {
    return conn.Exec(QStringLiteral("INSERT INTO pzAutoDyGL2 (bh, fromKjdm, fromKjfx, fromFzdm1) "
                                    "VALUES (?, ?, 0, 0)"),
                     {bh, code}, error);
}

// The class's own columns of the header, as (column, value) pairs.
std::vector<std::pair<QString, QVariant>> ClassColumns(const AutoPzDef& def) {
    switch (def.lb) {
        case 1:
            return {{QStringLiteral("km_dj"), def.km_dj},
                    {QStringLiteral("km_sp"), def.km_sp},
                    {QStringLiteral("km_sr"), def.km_sr},
                    {QStringLiteral("km_cb"), def.km_cb}};
        case 2:
            return {{QStringLiteral("toKjdm"), def.toKjdm},
                    {QStringLiteral("toKjfx"), def.toKjfx},
                    {QStringLiteral("toFzdm1"), 0},
                    {QStringLiteral("toUseYe"), def.toUseYe}};
        case 3:
            return {{QStringLiteral("bz"), def.zjMode ? QStringLiteral("0") : QStringLiteral("1")}};
        default:
            return {};
    }
}

}  // namespace

AutoPzSaveResult SaveAutoPzDef(const QString& dbFile, const AutoPzDef& def, int mode, int* bh,
                               QString* error) {
    bool ok = false;
    const int fjs = def.fjs.trimmed().toInt(&ok);
    if (!ok || fjs < 0) {
        Fail(error, QStringLiteral("附件数不是整数"));
        return AutoPzSaveResult::Failed;
    }
    if (def.lb < ToCode(AutoPzLb::Custom) || def.lb > ToCode(AutoPzLb::Depreciation)) {
        Fail(error, QStringLiteral("no class"));
        return AutoPzSaveResult::Failed;
    }
    DbConnection conn;
    if (!OpenWrite(conn, dbFile, error)) {
        return AutoPzSaveResult::Failed;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        Fail(error, tx.ErrorText());
        return AutoPzSaveResult::Failed;
    }
    std::unique_ptr<DbQuery> qry;
    if (mode == 0 && def.lb == ToCode(AutoPzLb::Depreciation)) {
        if (!OpenQueryInConn(
                qry, conn,
                QStringLiteral("select bh from pzAutoMcGL2 where substr(LB, 1, 1) = '3'"))) {
            Fail(error, qry->ErrorText());
            return AutoPzSaveResult::Failed;
        }
        if (qry->RecordCount() > 0) {
            return AutoPzSaveResult::SecondDepreciation;
        }
    }
    const auto classColumns = ClassColumns(def);
    if (mode == 0) {
        if (!OpenQueryInConn(qry, conn, QStringLiteral("select max(bh) as m from pzAutoMcGL2"))) {
            Fail(error, qry->ErrorText());
            return AutoPzSaveResult::Failed;
        }
        *bh = qry->AsInt(QStringLiteral("m")) + 1;
        QStringList columns = {QStringLiteral("xh"),   QStringLiteral("bh"),
                               QStringLiteral("LB"),   QStringLiteral("zy0"),
                               QStringLiteral("fjs"),  QStringLiteral("iWhere"),
                               QStringLiteral("iWhen")};
        QVariantList values = {0, *bh, QString::number(def.lb), def.zy0, fjs, 0, def.iWhen};
        for (const auto& [column, value] : classColumns) {
            columns << column;
            values << value;
        }
        const QString sql =
            QStringLiteral("INSERT INTO pzAutoMcGL2 (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        if (!conn.Exec(sql, values, error)) {
            return AutoPzSaveResult::Failed;
        }
    } else {
        QStringList sets = {QStringLiteral("zy0 = ?"), QStringLiteral("fjs = ?"),
                            QStringLiteral("iWhere = 0"), QStringLiteral("iWhen = ?")};
        QVariantList values = {def.zy0, fjs, def.iWhen};
        for (const auto& [column, value] : classColumns) {
            sets << column + QStringLiteral(" = ?");
            values << value;
        }
        values << *bh;
        if (!conn.Exec(QStringLiteral("UPDATE pzAutoMcGL2 SET %1 WHERE bh = ?")
                           .arg(sets.join(QStringLiteral(", "))),
                       values, error)) {
            return AutoPzSaveResult::Failed;
        }
        if (conn.ChangedRows() != 1) {
            // Deleted meanwhile (or stored twice): nothing is changed rather than the wrong row.
            Fail(error, QStringLiteral("该设置已不存在"));
            return AutoPzSaveResult::Failed;
        }
    }
    if (def.lb == ToCode(AutoPzLb::Custom)) {
        if (mode != 0 &&
            !conn.Exec(QStringLiteral("DELETE FROM pzAutoDyGL2 WHERE bh = ?"), {*bh}, error)) {
            return AutoPzSaveResult::Failed;
        }
        if (!WriteLines(conn, *bh, def.lines, error)) {
            return AutoPzSaveResult::Failed;
        }
    } else if (def.lb == ToCode(AutoPzLb::CarryOver)) {
        std::set<QString> kept;
        if (mode != 0) {
            if (!OpenQueryInConn(
                    qry, conn, QStringLiteral("select id, fromKjdm from pzAutoDyGL2 where bh = ?"),
                    {*bh})) {
                Fail(error, qry->ErrorText());
                return AutoPzSaveResult::Failed;
            }
            for (int n = 1; n <= qry->RecordCount(); ++n) {
                const DbRecord r = qry->RecordAt(n);
                const QString code = r.AsString(QStringLiteral("fromKjdm")).trimmed();
                if (def.sources.contains(code)) {
                    kept.insert(code);
                } else if (!conn.Exec(QStringLiteral("DELETE FROM pzAutoDyGL2 WHERE id = ?"),
                                      {r.AsInt64(QStringLiteral("id"))}, error)) {
                    return AutoPzSaveResult::Failed;
                }
            }
        }
        for (const QString& code : def.sources) {
            if (kept.insert(code).second && !AppendSource(conn, *bh, code, error)) {
                return AutoPzSaveResult::Failed;
            }
        }
    }
    if (!tx.Commit()) {
        Fail(error, tx.ErrorText());
        return AutoPzSaveResult::Failed;
    }
    return AutoPzSaveResult::Saved;
}
