#include "vouchers/check/ChartChecks.h"

#include <memory>
#include <vector>

#include <QSet>

#include "core/app/ZtChooserCore.h"
#include "core/db/MyDBUtils.h"
#include "core/text/MyStrUtils.h"
#include "vouchers/check/PzJcCheckEnv.h"

namespace {

const QString kChartRemedy =
    QStringLiteral("　　处理方法：请在[基础设置－会计科目与辅助科目设置]中修改。");

// One account of the chart as the walk reads it.
struct Account {
    qint64 id = 0;
    QString dm;  // trimmed
    QString mc;  // trimmed
    QString py;  // trimmed
    QString wb;  // trimmed
    bool hb = false;
    int fx = 0;
    int lb = 0;
    int jc = 0;
    bool mj = false;
};

// The level the walk gives a code of `length` characters: the first level from 2 on whose code
// length it has, else 1.
int LevelOf(const PzJcContext& ctx, int length, int fallback) {
    for (int k = 2; k <= kPzJcMaxLevels; ++k) {
        if (ctx.PzJcLevelEnd[k] == length) {
            return k;
        }
    }
    return fallback;
}

bool FitsRule(const PzJcContext& ctx, int length) {
    for (int k = 1; k <= kPzJcMaxLevels; ++k) {
        if (ctx.PzJcLevelEnd[k] == length) {
            return true;
        }
    }
    return false;
}

// The chart's codes, and every code that begins a longer code of it: an account has children
// when its code is among the latter.
struct ChartCodes {
    QSet<QString> codes;
    QSet<QString> parents;

    explicit ChartCodes(const std::vector<Account>& accounts) {
        for (const Account& a : accounts) {
            codes.insert(a.dm);
            for (int n = 0; n < a.dm.size(); ++n) {
                parents.insert(a.dm.left(n));
            }
        }
    }
};

// The per-account part of the walk: the parent's presence and the leaf flag.  False, with the
// reason, when the leaf flag cannot be written.
bool CheckKjkmParents(PzJcCheckEnv& env, DbConnection& conn, const ChartCodes& chart,
                      const Account& account, QString* error) {
    const PzJcContext& ctx = env.Ctx();
    const QString& dm = account.dm;
    if (dm.size() > ctx.PzJcLevelEnd[1]) {
        const int level = LevelOf(ctx, static_cast<int>(dm.size()), 2);
        const QString parent = dm.left(ctx.PzJcLevelEnd[level - 1]);
        if (!chart.codes.contains(parent)) {
            env.Add(QStringLiteral("　▲错误　　：会计科目表中代码 [") + dm +
                    QStringLiteral("] 没有上一级！"));
            env.Add(kChartRemedy);
        }
    }
    env.Step();
    const bool leaf = !chart.parents.contains(dm);
    if (account.mj != leaf && !conn.Exec(QStringLiteral("UPDATE kjkmGL SET mj = ? WHERE ID = ?"),
                                         {leaf, account.id}, error)) {
        return false;
    }
    return true;
}

}  // namespace

bool CheckZtDatabase(PzJcCheckEnv& env) {
    const PzJcContext& ctx = env.Ctx();
    env.Blank();
    env.Add(QStringLiteral("●账套之：") + ctx.PzJcZtMc);
    env.Blank();
    if (ctx.PzJcDbName.trimmed().isEmpty()) {
        env.Add(QStringLiteral("　▲严重错误：账套没有对应的数据库！"));
        env.Add(QStringLiteral("　　处理方法：（严重！无法处理）！"));
        return false;
    }
    if (!ZtDbExists(ctx.PzJcDbName, false)) {
        env.Add(QStringLiteral("　▲严重错误：账套对应的数据库不存在！"));
        env.Add(QStringLiteral("　　产生原因：可能是手工移动软件时没有完整移动导致丢失。"));
        env.Add(QStringLiteral("　　处理方法："));
        env.Add(QStringLiteral("　　退出此处，回到软件主界面那里，"));
        env.Add(QStringLiteral("　　点击最下方的 [显示文件清单] ，可查看如何恢复。"));
        return false;
    }
    return true;
}

void CheckZtInfo(PzJcCheckEnv& env) {
    const PzJcContext& ctx = env.Ctx();
    for (const QString* field :
         {&ctx.PzJcDwmc, &ctx.PzJcDwzg, &ctx.PzJcDwkj, &ctx.PzJcDwjz, &ctx.PzJcDwsh}) {
        if (field->trimmed().isEmpty()) {
            env.Add(QStringLiteral("　△提示："));
            env.Add(QStringLiteral("　　单位名称/单位主管/会计主管/记账/审核人有的未输入。"));
            env.Blank();
            env.Add(QStringLiteral("　　处理方法："));
            env.Add(QStringLiteral("　　这些信息不是很重要，但在制作报表时可能有用，"));
            env.Add(QStringLiteral("　　可以在 [账套管理－修改账套信息] 中补充输入。"));
            return;
        }
    }
    env.Step();
}

namespace {

// Reads the chart in code order.  False, with the reason, when it cannot be read.
bool ReadChartAccounts(DbConnection& conn, std::vector<Account>* accounts, QString* error) {
    std::unique_ptr<DbQuery> chart;
    if (!OpenQueryInConn(chart, conn,
                         QStringLiteral("select ID, dm, mc, py, wb, hb, fx, lb, jc, mj "
                                        "from kjkmGL order by dm"))) {
        return PzJcFail(error, chart->ErrorText());
    }
    accounts->reserve(static_cast<size_t>(chart->RecordCount()));
    for (chart->First(); !chart->Eof(); chart->Next()) {
        Account a;
        a.id = chart->AsInt64(QStringLiteral("ID"));
        a.dm = chart->AsString(QStringLiteral("dm")).trimmed();
        a.mc = chart->AsString(QStringLiteral("mc")).trimmed();
        a.py = chart->AsString(QStringLiteral("py")).trimmed();
        a.wb = chart->AsString(QStringLiteral("wb")).trimmed();
        a.hb = chart->AsBool(QStringLiteral("hb"));
        a.fx = chart->AsInt(QStringLiteral("fx"));
        a.lb = chart->AsInt(QStringLiteral("lb"));
        a.jc = chart->AsInt(QStringLiteral("jc"));
        a.mj = chart->AsBool(QStringLiteral("mj"));
        accounts->push_back(std::move(a));
    }
    return true;
}

// What the walk over the chart finds of the chart as a whole, reported after it.
struct ChartFindings {
    bool emptyCode = false;
    bool emptyName = false;
    bool debitSide = false;
    bool creditSide = false;
    bool monetary = false;
    bool chainBroken = false;
    QString chainAccount;
    QString previousCode;
    bool previousMonetary = false;
};

// The search codes and the level of an account, written in one go when either changed.  False,
// with the reason, when the row cannot be written.
bool MendSearchCodesAndLevel(const PzJcContext& ctx, DbConnection& conn, const Account& a,
                             QString* error) {
    QString py = a.py;
    QString wb = a.wb;
    if (py.isEmpty()) {
        py = GetPyCode(a.mc, 1, 6);
    }
    if (wb.isEmpty()) {
        wb = GetWbCode(a.mc, 1, 6);
    }
    if (a.mc.startsWith(QStringLiteral("银行")) && !a.py.startsWith(QStringLiteral("yh"))) {
        py = QStringLiteral("yh") + GetPyCode(a.mc, 3, 4);
    }
    const int level = LevelOf(ctx, static_cast<int>(a.dm.size()), 1);
    if (py != a.py || wb != a.wb || level != a.jc) {
        return conn.Exec(QStringLiteral("UPDATE kjkmGL SET py = ?, wb = ?, jc = ? WHERE ID = ?"),
                         {py, wb, level, a.id}, error);
    }
    return true;
}

// One account of the walk: what it adds to the findings, its search codes and level, its code's
// length and rule, its parent and leaf flag, its category against its side.  False, with the
// reason, when a write fails.
bool CheckChartAccount(PzJcCheckEnv& env, DbConnection& conn, const ChartCodes& chart,
                       const Account& a, ChartFindings* found, QString* error) {
    const PzJcContext& ctx = env.Ctx();
    const int length = static_cast<int>(a.dm.size());
    if (found->previousMonetary && !found->previousCode.isEmpty() && !a.hb &&
        a.dm.startsWith(found->previousCode)) {
        found->chainBroken = true;
        found->chainAccount =
            QStringLiteral("[") + a.dm + QStringLiteral(" ") + a.mc + QStringLiteral("]");
    }
    found->emptyCode = found->emptyCode || a.dm.isEmpty();
    found->emptyName = found->emptyName || a.mc.isEmpty();
    found->monetary = found->monetary || a.hb;
    found->debitSide = found->debitSide || a.fx == 0;
    found->creditSide = found->creditSide || a.fx == 1;

    if (!MendSearchCodesAndLevel(ctx, conn, a, error)) {
        return false;
    }
    if (length > ctx.PzJcKjdmLen) {
        env.Add(QStringLiteral("　▲错误　　：会计科目表中代码[") + a.dm +
                QStringLiteral("]太长！"));
        env.Add(kChartRemedy);
    }
    if (!FitsRule(ctx, length)) {
        env.Add(QStringLiteral("　▲错误　　：会计科目表中代码[") + a.dm +
                QStringLiteral("]不符合编码规则！"));
        env.Add(kChartRemedy);
    }
    if (!CheckKjkmParents(env, conn, chart, a, error)) {
        return false;
    }
    const bool creditCategory = a.lb == 1 || a.lb == 2 || a.lb == 3;
    const bool debitCategory = a.lb == 4 || a.lb == 5;
    if (((creditCategory && a.fx == 0) || (debitCategory && a.fx == 1)) &&
        env.SwitchOn(QStringLiteral("CheckKjkm_LbFx"))) {
        env.Add(QStringLiteral("　△提示："));
        env.Blank();
        env.Add(QStringLiteral("　　错误　　：会计科目表中代码[") + a.dm +
                QStringLiteral("]的类别与方向不相配！"));
        env.Add(QStringLiteral("　　正常规则：负债、权益、收入类科目正常余额方向应为贷方，"));
        env.Add(QStringLiteral("　　　　　　　成本、费用　　　类科目正常余额方向应为借方。"));
        env.Add(kChartRemedy);
    }
    found->previousCode = a.dm;
    found->previousMonetary = a.hb;
    return true;
}

// What the walk found of the chart as a whole.
void ReportChartFindings(PzJcCheckEnv& env, const ChartFindings& found) {
    if (found.emptyCode) {
        env.Add(QStringLiteral("　▲错误　　：会计科目表中有代码为空的。"));
        env.Add(kChartRemedy);
    }
    if (found.emptyName) {
        env.Add(QStringLiteral("　▲错误　　：会计科目表中有名称为空的。"));
        env.Add(kChartRemedy);
    }
    if (!(found.debitSide && found.creditSide)) {
        env.Add(QStringLiteral("　▲错误　　：会计科目表中正常余额方向设置错误。"));
        env.Add(kChartRemedy);
    }
    const QString setThem = QStringLiteral("  　请在[基础设置－会计科目与辅助科目设置]中，");
    const QString theseAccounts = QStringLiteral("  　对：[现金、银行存款、其他货币资金]等科目，");
    if (!found.monetary) {
        env.Add(QStringLiteral("　▲错误　　："));
        env.Add(QStringLiteral("　　你没有选择货币性科目，这样你无法制作现金流量表。"));
        env.Blank();
        env.Add(QStringLiteral("　　处理方法："));
        env.Add(setThem);
        env.Add(theseAccounts);
        env.Add(QStringLiteral("  　将它们的货币属性设置为：是"));
    }
    if (found.chainBroken) {
        env.Add(QStringLiteral("　▲错误　　："));
        env.Add(QStringLiteral("　　存在以下情况："));
        env.Add(QStringLiteral("　　某些货币性科目的货币属性没有设置为 [是]，或者："));
        env.Add(QStringLiteral("　　不该是货币性的科目却设置为货币性质，"));
        env.Add(QStringLiteral("　　这两种情况都会影响流量表的正确性。"));
        env.Blank();
        env.Add(QStringLiteral("　　处理方法："));
        env.Add(setThem);
        env.Add(theseAccounts);
        env.Add(QStringLiteral("  　将它们的上级、下级的货币属性都设置为：是"));
        env.Add(QStringLiteral("　　或者："));
        env.Add(QStringLiteral("　　将不该是货币性的科目的货币属性设置为：否"));
        env.Blank();
        env.Add(QStringLiteral("　　可去检查：") + found.chainAccount +
                QStringLiteral("所在的上下级科目。"));
    }
}

}  // namespace

bool CheckKjkm(PzJcCheckEnv& env, QString* error) {
    PzJcTransaction tx(env, QStringLiteral("CheckKjkm"));
    if (!tx.Begin(error)) {
        return false;
    }
    DbConnection& conn = tx.Conn();
    std::vector<Account> accounts;
    if (!ReadChartAccounts(conn, &accounts, error)) {
        return false;
    }
    if (accounts.empty()) {
        env.Add(QStringLiteral("　▲错误　　：会计科目表为空！"));
        env.Add(QStringLiteral("　　处理方法：请在[基础设置－会计科目与辅助科目设置]中设置。"));
        return tx.Commit(error);
    }
    const ChartCodes chart(accounts);
    ChartFindings found;
    for (const Account& a : accounts) {
        if (!CheckChartAccount(env, conn, chart, a, &found, error)) {
            return false;
        }
    }
    ReportChartFindings(env, found);
    env.Step();
    return tx.Commit(error);
}
