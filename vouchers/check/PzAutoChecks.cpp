/*
 * Checks and repairs an account set's definitions for automatic period-end vouchers, and tests
 * whether its report definition workbook exists. CheckPzAutoDefs opens a transaction, lets
 * PzAutoCheck load the definitions, their lines and the chart of accounts into memory, and commits
 * if the run succeeds. The stages work on these copies in a fixed order: those that repair delete
 * a row in the table and mark its copy, and later stages pass over marked rows and so see what is
 * left. The order check at the end queries the tables again over the same connection. Findings go
 * out as text lines through the check environment.
 */
#include "vouchers/check/PzAutoChecks.h"

#include <memory>
#include <vector>

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/check/PzJcCheckEnv.h"

namespace {

// PzJcAutoMc: a definition as read (texts untrimmed), with the class of its LB.
struct AutoMc {
    qint64 id = 0;
    int xh = 0;
    int bh = 0;
    int toKjfx = 0;
    QString LB;
    QString zy0;
    QString Km_sp;
    QString Km_sr;
    QString Km_cb;
    QString ToKjdm;
    int cls = -1;  // the first character of LB as a number; -1 for none
    // Set once the row is gone from the table. The entry stays in its vector, so pointers and
    // running loops over the vector remain valid.
    bool deleted = false;
};

// PzJcAutoDy: a definition line as read.
struct AutoDy {
    qint64 id = 0;
    int bh = 0;
    qint64 Zdy_Fzdm1 = 0;
    QString Zdy_Zy1;
    QString Zdy_Kjdm;
    QString Zdy_Jfje;
    QString Zdy_Dfje;
    QString FromKjdm;
    bool deleted = false;
};

struct ChartAccount {
    QString dm;
    QString mc;
    bool mj = false;
    int lb = 0;
    int sx = 0;
};

// What FindCheckKjkm gives: the account of a code, exactly as stored, or none.
struct Found {
    // FindCheckKjkm fills this by position in braces, so the order of the fields matters; swapping
    // lb and sx would compile and mix them up. The defaults matter too: a missing account reads as
    // attribute 0 and category 0.
    bool found = false;
    QString mc;
    bool mj = false;
    int lb = 0;
    int sx = 0;
};

// These are the values of AutoMc::cls, the leading digit of LB. The query in CarryOverOrder writes
// the carry-over class as '2' in its text, so it must change together with kCarryOver.
constexpr int kCustom = 0;
constexpr int kCostOfSales = 1;
constexpr int kCarryOver = 2;
constexpr int kDepreciation = 3;

// Custom and carry-over definitions take lines; cost-of-sales and depreciation ones none.
bool HasLines(const AutoMc& def) {
    // Told by exclusion: a definition whose LB has no leading digit, or one not named above, also
    // counts as taking lines.
    return def.cls != kCostOfSales && def.cls != kDepreciation;
}

// Made for one run: Load appends to the vectors without clearing them. It keeps references to the
// environment and the connection, so both must outlive it, as they do in CheckPzAutoDefs.
class PzAutoCheck {
public:
    PzAutoCheck(PzJcCheckEnv& env, DbConnection& conn) : env_(env), conn_(conn) {}

    bool Run(QString* error);

private:
    bool Load(QString* error);
    // Looks a code up exactly as stored, blanks included, so "1001 " does not find "1001". An
    // empty code is never found, even if the chart should hold a row with one.
    Found FindCheckKjkm(const QString& kjdm) const {
        const auto it = chart_.constFind(kjdm);
        if (kjdm.isEmpty() || it == chart_.cend()) {
            return {};
        }
        return {true, it->mc, it->mj, it->lb, it->sx};
    }
    // Gives pointers into lines_, so that callers can delete through them. They stay valid because
    // lines_ does not grow after Load and deleting just marks an entry. Lines hang on a definition
    // by bh alone, so two definitions with the same bh get the same lines.
    std::vector<AutoDy*> LinesOf(const AutoMc& def) {
        std::vector<AutoDy*> lines;
        for (AutoDy& line : lines_) {
            if (!line.deleted && line.bh == def.bh) {
                lines.push_back(&line);
            }
        }
        return lines;
    }
    void AddPzAutoHint(const QString& text, bool deleting);
    bool DeleteLine(AutoDy& line, QString* error);
    // Deletes the definition and the lines that belong to it alone.
    bool DeleteDefinition(AutoMc& def, QString* error);
    // Stages 4 and 5: the accounts of a definition and of its lines must pass `passes`; a
    // failing one is hinted with the text `hint` makes and deleted.
    bool CheckAccounts(
        const std::function<bool(const Found&)>& passes,
        const std::function<QString(const QString& name, const QString& code, const Found&)>& hint,
        QString* error);
    void CheckPzAutoOrder(const QString& zy0);
    // The stages of Run, in their order; a stage that writes is false, with the reason in
    // `*error`, when a write fails.
    void NothingDefined();
    bool DefinitionsWithoutLines(QString* error);
    bool LinesWithoutDefinition(QString* error);
    bool AccountsExist(QString* error);
    bool AccountsAreLeaves(QString* error);
    bool Attributes(QString* error);
    bool CarryOverAttributes(QString* error);
    void BalancingAmounts();
    void CarryOverDirections();
    void UntakenLeaves();
    bool CarryOverOrder(QString* error);

    PzJcCheckEnv& env_;
    DbConnection& conn_;
    std::vector<AutoMc> defs_;
    std::vector<AutoDy> lines_;
    std::vector<ChartAccount> accounts_;  // in code order
    QHash<QString, ChartAccount> chart_;  // the first account of each code
};

// Reads the three tables completely before any stage writes. A query that fails ends the check
// through PzJcFail with the database's text.
bool PzAutoCheck::Load(QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQueryInConn(q, conn_, QStringLiteral("select * from pzAutoMcGL2 order by xh,lb,bh"))) {
        return PzJcFail(error, q->ErrorText());
    }
    for (q->First(); !q->Eof(); q->Next()) {
        AutoMc def;
        def.id = q->AsInt64(QStringLiteral("id"));
        def.xh = q->AsInt(QStringLiteral("xh"));
        def.bh = q->AsInt(QStringLiteral("bh"));
        def.toKjfx = q->AsInt(QStringLiteral("toKjfx"));
        def.LB = q->AsString(QStringLiteral("LB"));
        def.zy0 = q->AsString(QStringLiteral("zy0"));
        def.Km_sp = q->AsString(QStringLiteral("km_sp"));
        def.Km_sr = q->AsString(QStringLiteral("km_sr"));
        def.Km_cb = q->AsString(QStringLiteral("km_cb"));
        def.ToKjdm = q->AsString(QStringLiteral("toKjdm"));
        const QString lb = def.LB.trimmed();
        // The first character after trimming decides: " 2" gives 2, "12" gives 1, and an empty
        // text or "A" gives -1.
        def.cls = !lb.isEmpty() && lb.at(0).isDigit() ? lb.at(0).digitValue() : -1;
        defs_.push_back(def);
    }
    if (!OpenQueryInConn(q, conn_, QStringLiteral("select * from pzAutoDyGL2 order by bh, id"))) {
        return PzJcFail(error, q->ErrorText());
    }
    for (q->First(); !q->Eof(); q->Next()) {
        AutoDy line;
        line.id = q->AsInt64(QStringLiteral("id"));
        line.bh = q->AsInt(QStringLiteral("bh"));
        line.Zdy_Fzdm1 = q->AsInt64(QStringLiteral("zdy_Fzdm1"));
        line.Zdy_Zy1 = q->AsString(QStringLiteral("zdy_zy1"));
        line.Zdy_Kjdm = q->AsString(QStringLiteral("zdy_Kjdm"));
        line.Zdy_Jfje = q->AsString(QStringLiteral("zdy_jfje"));
        line.Zdy_Dfje = q->AsString(QStringLiteral("zdy_dfje"));
        line.FromKjdm = q->AsString(QStringLiteral("fromKjdm"));
        lines_.push_back(line);
    }
    if (!OpenQueryInConn(q, conn_,
                         QStringLiteral("select dm,mc,jc,mj,lb,fx,sx from kjkmGL order by dm"))) {
        return PzJcFail(error, q->ErrorText());
    }
    for (q->First(); !q->Eof(); q->Next()) {
        ChartAccount a{q->AsString(QStringLiteral("dm")), q->AsString(QStringLiteral("mc")),
                       q->AsBool(QStringLiteral("mj")), q->AsInt(QStringLiteral("lb")),
                       q->AsInt(QStringLiteral("sx"))};
        // The first row of a code wins in the lookup, while accounts_ keeps every row in code
        // order for listing. The move into accounts_ has to come last, as it empties a.
        if (!chart_.contains(a.dm)) {
            chart_.insert(a.dm, a);
        }
        accounts_.push_back(std::move(a));
    }
    return true;
}

// Writes the common frame of a hint around the text. The flag merely picks the closing advice,
// that the item is removed or that the operator should look at it; the deleting itself is up to
// the caller.
void PzAutoCheck::AddPzAutoHint(const QString& text, bool deleting) {
    env_.Add(QStringLiteral("　△提示："));
    env_.Add(QStringLiteral("　　[基础设置-期末自动生成凭证设置]中："));
    env_.Add(QStringLiteral("　　") + text);
    env_.Blank();
    env_.Add(QStringLiteral("　　处理方法："));
    if (deleting) {
        env_.Add(QStringLiteral("　　系统将自动处理[删除该项]，如需要自动生成该凭证，"));
        env_.Add(QStringLiteral("　　须到[基础设置-期末自动生成凭证设置]中增加、并正确设置。"));
    } else {
        env_.Add(QStringLiteral("　　请到[基础设置-期末自动生成凭证设置]中检查该项。"));
    }
}

// The copy is marked after the table row is gone, so on a failed write memory and table still
// agree.
bool PzAutoCheck::DeleteLine(AutoDy& line, QString* error) {
    if (!conn_.Exec(QStringLiteral("DELETE FROM pzAutoDyGL2 WHERE id = ?"), {line.id}, error)) {
        return false;
    }
    line.deleted = true;
    return true;
}

bool PzAutoCheck::DeleteDefinition(AutoMc& def, QString* error) {
    if (!conn_.Exec(QStringLiteral("DELETE FROM pzAutoMcGL2 WHERE id = ?"), {def.id}, error)) {
        return false;
    }
    // Marked before the loop so that the definition does not find itself as the other owner. With
    // two definitions of bh 5, deleting the first keeps the lines for the second; deleting the
    // second then takes them along.
    def.deleted = true;
    for (const AutoMc& other : defs_) {
        if (!other.deleted && other.bh == def.bh) {
            return true;  // its lines belong to another definition too
        }
    }
    for (AutoDy* line : LinesOf(def)) {
        if (!DeleteLine(*line, error)) {
            return false;
        }
    }
    return true;
}

bool PzAutoCheck::CheckAccounts(
    const std::function<bool(const Found&)>& passes,
    const std::function<QString(const QString&, const QString&, const Found&)>& hint,
    QString* error) {
    for (AutoMc& def : defs_) {
        if (def.deleted) {
            continue;
        }
        // The deletion of the definition waits until its lines are checked too, so that failing
        // lines still get their own hints; DeleteDefinition then removes the lines that are left.
        bool failed = false;
        QStringList own;
        // Where the accounts stand depends on the class: a cost-of-sales definition names three
        // itself, a carry-over its target and, in the lines, its sources, and a custom one has
        // them in its lines. Other classes have no account checked here.
        if (def.cls == kCostOfSales) {
            own = {def.Km_sp, def.Km_sr, def.Km_cb};
        } else if (def.cls == kCarryOver) {
            own = {def.ToKjdm};
        }
        for (const QString& code : own) {
            const Found account = FindCheckKjkm(code);
            if (!passes(account)) {
                AddPzAutoHint(hint(def.zy0, code, account), true);
                failed = true;
                // One failing account is enough to delete the definition, so the rest of its own
                // accounts are not reported.
                break;
            }
        }
        if (def.cls == kCustom || def.cls == kCarryOver) {
            for (AutoDy* line : LinesOf(def)) {
                const QString code = def.cls == kCustom ? line->Zdy_Kjdm : line->FromKjdm;
                const Found account = FindCheckKjkm(code);
                if (!passes(account)) {
                    AddPzAutoHint(hint(line->Zdy_Zy1, code, account), true);
                    // Just the failing line goes; the definition and its other lines stay, unless
                    // the definition's own account failed as well.
                    if (!DeleteLine(*line, error)) {
                        return false;
                    }
                }
            }
        }
        if (failed && !DeleteDefinition(def, error)) {
            return false;
        }
    }
    return true;
}

// Warns that income and expenses may be carried into equity before all costs have been carried
// over, and names the item in question. It makes the progress step itself, which is why
// CarryOverOrder steps just in its other branch.
void PzAutoCheck::CheckPzAutoOrder(const QString& zy0) {
    for (const char16_t* line :
         {u"　△提示：", u"", u"　　[基础设置-期末自动生成凭证设置(结转类)]中的结转顺序可能不正确，",
          u"　　不正确的结转顺序将可能导致结转数字错误。比如：", u"", u"　　先结转：借：本年利润",
          u"　　　　　　　　贷：主营业务成本", u"", u"　　再结转：借：主营业务成本",
          u"　　　　　　　贷：库存商品",
          u"　　顺序就不对了：[库存商品]的转出成本就无法转入[本年利润]科目了。", u"",
          u"　　注：所有成本的结转都应该在收、支转入[本年利润]科目之前！", u"", u"　　处理方法：",
          u"　　在[基础设置-期末自动生成凭证设置]中通过鼠标拖动项目，进行正确排序。"}) {
        env_.Add(QString::fromUtf16(line));
    }
    env_.Add(QStringLiteral("　　该项结转的顺序可能有误：【") + zy0 + QStringLiteral("】"));
    env_.Blank();
    env_.Step();
}

// 1. Nothing defined: the hint that ends the check.
void PzAutoCheck::NothingDefined() {
    // Gives no more than advice and leaves the tables as they are, since a user may well make the
    // period-end vouchers by hand.
    env_.Add(QStringLiteral("　△提示："));
    env_.Add(QStringLiteral("　　期末自动生成凭证未定义！"));
    env_.Blank();
    env_.Add(QStringLiteral("　　处理方法："));
    env_.Add(QStringLiteral("  　如果你想用手工完成期末结转等所有凭证，"));
    env_.Add(QStringLiteral("  　那么该定义就不是必须的，这个提示你可以不管它；"));
    env_.Add(QStringLiteral("  　如果你需要由系统自动完成期末结转等凭证的，"));
    env_.Add(QStringLiteral("  　那么请在[基础设置-期末自动生成凭证设置]中定义它。"));
}

// 2. Custom and carry-over definitions without lines.
bool PzAutoCheck::DefinitionsWithoutLines(QString* error) {
    // LinesOf matches by bh, so a definition sharing its number with one that has lines does not
    // count as empty. Classes without lines are passed over, as having none is normal for them.
    for (AutoMc& def : defs_) {
        if (def.deleted || !HasLines(def) || !LinesOf(def).empty()) {
            continue;
        }
        if (!DeleteDefinition(def, error)) {
            return false;
        }
        // Reported after the deletion has succeeded, because the text says that the item has
        // already been removed.
        env_.Add(QStringLiteral("　△提示："));
        env_.Add(QStringLiteral("　　[基础设置-期末自动生成凭证设置]中的项目："));
        env_.Add(QStringLiteral("　　[") + def.zy0 + QStringLiteral("]内容为空，"));
        env_.Add(QStringLiteral("　　系统已自动删除了它！"));
        env_.Blank();
        env_.Add(QStringLiteral("　　处理方法："));
        env_.Add(QStringLiteral("　　在[基础设置-期末自动生成凭证设置]中重新设置该项目。"));
    }
    return true;
}

// 3. Lines of no custom or carry-over definition.
bool PzAutoCheck::LinesWithoutDefinition(QString* error) {
    // Collects the numbers of definitions that may own lines. One of the cost-of-sales or
    // depreciation class does not count, so a line whose bh belongs to nothing else is removed as
    // an orphan.
    QSet<int> owners;
    for (const AutoMc& def : defs_) {
        if (!def.deleted && HasLines(def)) {
            owners.insert(def.bh);
        }
    }
    for (AutoDy& line : lines_) {
        if (line.deleted || owners.contains(line.bh)) {
            continue;
        }
        if (!DeleteLine(line, error)) {
            return false;
        }
        env_.Add(QStringLiteral("　△提示："));
        env_.Add(QStringLiteral("　　[基础设置-期末自动生成凭证设置]中的存在不正常的项目，"));
        env_.Add(QStringLiteral("　　系统已自动删除了它！"));
        env_.Blank();
        env_.Add(QStringLiteral("　　产生原因：不明。"));
        env_.Blank();
        env_.Add(QStringLiteral("　　处理方法："));
        env_.Add(QStringLiteral("　　系统已自动处理了，不必再做其他处理。"));
    }
    return true;
}

// 4. The accounts exist.
bool PzAutoCheck::AccountsExist(QString* error) {
    // An empty code fails too, as FindCheckKjkm does not find it; that is why the hint says empty
    // or missing.
    return CheckAccounts([](const Found& a) { return a.found; },
                         [](const QString& name, const QString& code, const Found&) -> QString {
                             return QStringLiteral("[") + name +
                                    QStringLiteral("]的会计代码：\r\n[") + code +
                                    QStringLiteral("]为空或不存在！");
                         },
                         error);
}

// 5. The accounts are leaves.
bool PzAutoCheck::AccountsAreLeaves(QString* error) {
    // A missing account passes here, since it is a matter for the stage before and has no leaf
    // mark to judge. The hint can therefore rely on having the account's name.
    return CheckAccounts(
        [](const Found& a) { return !a.found || a.mj; },
        [](const QString& name, const QString& code, const Found& a) -> QString {
            return QStringLiteral("[") + name + QStringLiteral("]的会计科目：\r\n[") + code +
                   QStringLiteral(" ") + a.mc + QStringLiteral("]不是末级科目(必须是)！");
        },
        error);
}

// 6. The attributes.
bool PzAutoCheck::Attributes(QString* error) {
    for (AutoMc& def : defs_) {
        if (def.deleted) {
            continue;
        }
        if (def.cls == kCostOfSales) {
            const Found sp = FindCheckKjkm(def.Km_sp);
            const Found sr = FindCheckKjkm(def.Km_sr);
            const Found cb = FindCheckKjkm(def.Km_cb);
            QString text;
            // The goods account is tested first, then income, then cost, and the first failure is
            // the one reported: the definition is deleted for it, so more hints would tell nothing
            // new. The cost account may have 0, 3 or 4, the other two must have 4.
            if (sp.sx != 4) {
                text = QStringLiteral("[") + def.zy0 + QStringLiteral("]的会计科目：\r\n[") +
                       def.Km_sp + QStringLiteral(" ") + sp.mc +
                       QStringLiteral("]不是[实物加数量]属性(必须是)！");
            } else if (sr.sx != 4) {
                text = QStringLiteral("[") + def.zy0 + QStringLiteral("]的会计代码：\r\n[") +
                       def.Km_sr + QStringLiteral(" ") + sr.mc +
                       QStringLiteral("]不是[实物加数量]属性！");
            } else if (cb.sx != 0 && cb.sx != 3 && cb.sx != 4) {
                text =
                    QStringLiteral("[") + def.zy0 + QStringLiteral("]的会计代码：\r\n[") +
                    def.Km_cb + QStringLiteral(" ") + cb.mc +
                    QStringLiteral(
                        "]属性设置不符合要求！\r\n[必须是以下三种之一：无属性、实物、实物加数量]");
            }
            if (!text.isEmpty()) {
                AddPzAutoHint(text, true);
                if (!DeleteDefinition(def, error)) {
                    return false;
                }
            }
        } else if (def.cls == kCustom) {
            for (AutoDy* line : LinesOf(def)) {
                // An account with an attribute needs an auxiliary account chosen beside it. The
                // program cannot know which, so the line is kept and the operator is asked to
                // complete it.
                if (FindCheckKjkm(line->Zdy_Kjdm).sx > 0 && line->Zdy_Fzdm1 <= 0) {
                    AddPzAutoHint(QStringLiteral("[") + line->Zdy_Zy1 +
                                      QStringLiteral("]的会计科目：\r\n[") + line->Zdy_Kjdm +
                                      QStringLiteral("]有属性，所以应选择一个[辅助科目]！"),
                                  false);
                }
            }
        }
    }
    return true;
}

// 7. Carry-overs into an account with an attribute take accounts of a fitting one.
bool PzAutoCheck::CarryOverAttributes(QString* error) {
    for (AutoMc& def : defs_) {
        if (def.deleted || def.cls != kCarryOver) {
            continue;
        }
        const int target = FindCheckKjkm(def.ToKjdm).sx;
        // A target without an attribute sets no condition on its sources. An account that is not
        // found reads as 0 and is passed over likewise.
        if (target == 0) {
            continue;
        }
        for (AutoDy* line : LinesOf(def)) {
            // Each source account is compared with the target by itself, so a carry-over loses
            // just the lines that do not fit. The hint names the definition and the target, not
            // the source, and appears once for each such line.
            if (KjsxMatches(target, FindCheckKjkm(line->FromKjdm).sx, 2)) {
                continue;
            }
            AddPzAutoHint(
                QStringLiteral("[") + def.zy0 + QStringLiteral("]的转入方科目：") +
                    QStringLiteral("[") + def.ToKjdm + QStringLiteral("]") +
                    QStringLiteral(
                        "\r\n设置了属性，所以必须满足以下条件：\r\n\r\n"
                        "1)转出方所有科目的属性与转入方的属性完全一致；"
                        "或者：\r\n\r\n2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。"),
                true);
            if (!DeleteLine(*line, error)) {
                return false;
            }
        }
    }
    return true;
}

// 8. At most one balancing amount in a custom definition.
void PzAutoCheck::BalancingAmounts() {
    for (AutoMc& def : defs_) {
        if (def.deleted || def.cls != kCustom) {
            continue;
        }
        int balancing = 0;
        for (const AutoDy* line : LinesOf(def)) {
            // Debit and credit are counted separately, so one line with 平衡数 on both sides already
            // makes 2 and is reported. The texts are trimmed because Load keeps them as stored.
            balancing += line->Zdy_Jfje.trimmed() == QStringLiteral("平衡数") ? 1 : 0;
            balancing += line->Zdy_Dfje.trimmed() == QStringLiteral("平衡数") ? 1 : 0;
        }
        if (balancing > 1) {
            env_.Add(QStringLiteral("　△提示："));
            env_.Add(QStringLiteral("　　[基础设置-期末自动生成凭证设置]中："));
            env_.Add(QStringLiteral("　　[") + def.zy0 + QStringLiteral("]") +
                     QStringLiteral("里面有不止一个[平衡数]！"));
            env_.Add(QStringLiteral("　　一份凭证里面最多只能有一个[平衡数]！"));
            env_.Blank();
            env_.Add(QStringLiteral("　　请到[基础设置-期末自动生成凭证设置]中检查并正确设置。"));
        }
    }
}

// 9. Income is carried into equity on its credit side, expenses on its debit side.
void PzAutoCheck::CarryOverDirections() {
    const QStringList remark{
        QStringLiteral("　　备注："),
        QStringLiteral("　　如果在[基础设置-会计科目与辅助科目设置]中这些科目的类别设置不对，"),
        QStringLiteral("　　也可能做这些提示，如：科目类别是成本类，却设成费用类。"),
        QStringLiteral("　　若如此，就需去[会计科目与辅助科目设置]中将这些科目的类别设置正确。")};
    for (AutoMc& def : defs_) {
        if (def.deleted || def.cls != kCarryOver) {
            continue;
        }
        // Unknown accounts are passed over on both sides, because without a category no direction
        // can be called wrong.
        const Found to = FindCheckKjkm(def.ToKjdm);
        if (!to.found) {
            continue;
        }
        for (const AutoDy* line : LinesOf(def)) {
            const Found from = FindCheckKjkm(line->FromKjdm);
            if (!from.found) {
                continue;
            }
            // Category 2 is the equity target, 3 an income source and 5 an expense source; toKjfx
            // is 1 for credit and 0 for debit on the target. Expenses with toKjfx 1 are reported,
            // income with 1 is right. A value that is neither 0 nor 1 is wrong for both. A source
            // has one category, so both flags cannot be true together.
            const bool income = to.lb == 2 && from.lb == 3 && def.toKjfx != 1;
            const bool expense = to.lb == 2 && from.lb == 5 && def.toKjfx != 0;
            if (!income && !expense) {
                continue;
            }
            env_.Add(QStringLiteral("　▲错误："));
            env_.Add(
                income ? QStringLiteral(
                             "　　[基础设置-期末自动生成凭证设置(结转类)]中结转方向可能有误：")
                       : QStringLiteral("　　[基础设置-期末自动生成凭证设置]中结转方向可能有误："));
            env_.Add(QStringLiteral("　　[") + def.zy0 + QStringLiteral("]设置成了： "));
            if (income) {
                env_.Add(QStringLiteral("　　借：") + def.ToKjdm + QStringLiteral(" ") + to.mc);
                env_.Add(QStringLiteral("　　　贷：") + line->FromKjdm + QStringLiteral(" ") +
                         from.mc);
            } else {
                env_.Add(QStringLiteral("　　借：") + line->FromKjdm + QStringLiteral(" ") +
                         from.mc);
                env_.Add(QStringLiteral("　　　贷：") + def.ToKjdm + QStringLiteral(" ") + to.mc);
            }
            env_.Blank();
            env_.Add(QStringLiteral("　　产生原因："));
            env_.Add(QStringLiteral("　　结转方向设置错误！"));
            env_.Blank();
            env_.Add(QStringLiteral("　　处理方法："));
            if (income) {
                env_.Add(
                    QStringLiteral("　　在[基础设置-期末自动生成凭证设置(结转类)]中做以下操作："));
                env_.Add(QStringLiteral("　　对该结转的转入方方向设置为：贷方　　再保存即可。"));
            } else {
                env_.Add(QStringLiteral("　　在[基础设置-期末自动生成凭证设置]中做以下操作："));
                env_.Add(QStringLiteral("　　对该结转的转入方方向设置为：借方　　再保存即可。"));
            }
            env_.Blank();
            for (const QString& text : remark) {
                env_.Add(text);
            }
            // The direction belongs to the definition, not to the line, so one wrong line is
            // enough for its report; more would repeat the same advice.
            break;
        }
    }
}

// 10. Income and expense leaves that no carry-over takes.
void PzAutoCheck::UntakenLeaves() {
    if (env_.SwitchOn(QStringLiteral("CheckQmjz_kjkm"))) {
        QSet<QString> taken;
        // Lines of every remaining definition count as taking an account, whatever the class.
        // Codes are trimmed here and in the comparison below, so stored blanks do not make an
        // account look untaken.
        for (const AutoDy& line : lines_) {
            if (!line.deleted) {
                taken.insert(line.FromKjdm.trimmed());
            }
        }
        int listed = 0;
        // Goes through accounts_ rather than the hash, so that the listing comes out in code
        // order, and stops early to keep the hint short.
        for (const ChartAccount& a : accounts_) {
            if (listed >= 11) {
                break;
            }
            // Left out are accounts that are not leaves, those of categories other than 3 and 5,
            // and the profit adjustment accounts, known by their names.
            if (!a.mj || (a.lb != 3 && a.lb != 5) ||
                a.mc.contains(QStringLiteral("损益调整"), Qt::CaseInsensitive) ||
                a.mc.contains(QStringLiteral("利润调整"), Qt::CaseInsensitive) ||
                taken.contains(a.dm.trimmed())) {
                continue;
            }
            // The heading is written with the first account that qualifies, so nothing appears
            // when all are taken.
            if (listed == 0) {
                env_.Add(QStringLiteral("　△提示："));
                env_.Blank();
                env_.Add(QStringLiteral("　　以下科目可能是需要结转的科目："));
                env_.Blank();
            }
            env_.Add(QStringLiteral("　　") + a.dm + QStringLiteral(" ") + a.mc);
            ++listed;
        }
        if (listed > 0) {
            if (listed >= 10) {
                env_.Add(QStringLiteral("　　......"));
            }
            env_.Blank();
            env_.Add(
                QStringLiteral("　　但在[基础设置-期末自动生成凭证设置]中没有打勾，故无法结转。"));
            env_.Blank();
            env_.Add(QStringLiteral("　　处理方法："));
            env_.Add(QStringLiteral("　　在[基础设置－期末自动生成凭证设置]中，"));
            env_.Add(QStringLiteral("　　点击[查看、修改]按钮，对这些科目打勾；或："));
            env_.Add(QStringLiteral("　　如果确实不需要结转这些科目，可以不去管这个提示。"));
        }
    }
}

// 11. Every carry-over after the first into equity goes into equity too.
bool PzAutoCheck::CarryOverOrder(QString* error) {
    if (env_.SwitchOn(QStringLiteral("CheckQmjz_order"))) {
        // Read from the tables anew, as the order needs the target's category beside each
        // carry-over. The same connection is used, so rows deleted by earlier stages are already
        // gone. A definition whose target is not in the chart drops out of the join.
        std::unique_ptr<DbQuery> q;
        if (!OpenQueryInConn(q, conn_,
                             QStringLiteral("select a.xh,a.toKjDM,a.zy0,b.mc,b.lb from "
                                            "pzAutoMcGL2 as a,kjkmGL as b where (a.toKjDM=b.dm) "
                                            "and (a.LB='2') order by a.xh,b.lb,a.toKjDM"))) {
            return PzJcFail(error, q->ErrorText());
        }
        int firstEquity = -1;
        int reported = -1;
        // Records count from 1, so -1 can stand for none. This finds the first carry-over into
        // equity and the first one after it that goes elsewhere: categories 5, 2, 5, 2 give
        // firstEquity 2 and reported 3.
        for (int r = 1; r <= q->RecordCount(); ++r) {
            const bool equity = q->RecordAt(r).AsInt(QStringLiteral("lb")) == 2;
            if (equity && firstEquity < 0) {
                firstEquity = r;
            } else if (!equity && firstEquity > 0 && reported < 0) {
                reported = r;
            }
        }
        const int last = q->RecordCount();
        // If the last carry-over does not go into equity either, it is named instead: 5, 2, 5, 5
        // reports record 4, not 3. An empty result leaves firstEquity at -1, so no record is asked
        // for.
        if (firstEquity > 0 && q->RecordAt(last).AsInt(QStringLiteral("lb")) != 2) {
            reported = last;
        }
        if (reported > 0) {
            CheckPzAutoOrder(q->RecordAt(reported).AsString(QStringLiteral("zy0")));
        } else {
            env_.Step();
        }
    }
    return true;
}

bool PzAutoCheck::Run(QString* error) {
    if (!Load(error)) {
        return false;
    }
    // Ends before any stage runs if either table is empty, so nothing is deleted and no step is
    // made. It still counts as success, and the caller commits.
    if (defs_.empty() || lines_.empty()) {
        NothingDefined();
        return true;
    }
    env_.Step();
    using Stage = bool (PzAutoCheck::*)(QString*);
    // The order carries meaning: empty definitions and orphan lines go first, then accounts must
    // exist before they are tested as leaves, and their attributes are compared last. The first
    // stage whose write fails stops the rest.
    for (Stage stage : {&PzAutoCheck::DefinitionsWithoutLines, &PzAutoCheck::LinesWithoutDefinition,
                        &PzAutoCheck::AccountsExist, &PzAutoCheck::AccountsAreLeaves,
                        &PzAutoCheck::Attributes, &PzAutoCheck::CarryOverAttributes}) {
        if (!(this->*stage)(error)) {
            return false;
        }
        env_.Step();
    }
    // From here on the stages just report and delete nothing, so the first three of them cannot
    // fail and return no result.
    BalancingAmounts();
    env_.Step();
    CarryOverDirections();
    env_.Step();
    UntakenLeaves();
    env_.Step();
    return CarryOverOrder(error);
}

}  // namespace

bool CheckPzAutoDefs(PzJcCheckEnv& env, QString* error) {
    PzJcTransaction tx(env, QStringLiteral("CheckPzAutoDefs"));
    if (!tx.Begin(error)) {
        return false;
    }
    PzAutoCheck check(env, tx.Conn());
    // The commit is reached only if the run succeeded; after a failed write or query it is not
    // called, and the deletions made so far are not committed.
    return check.Run(error) && tx.Commit(error);
}

void CheckBbdyDefined(PzJcCheckEnv& env) {
    // For set 7 the name ends in 报表定义_帐套7.xlsx. No separator is put between directory and name, so
    // the directory text must bring its own.
    const QString book = env.SystemDataDir() + QStringLiteral("报表定义_帐套") +
                         QString::number(env.Ctx().PzJcZtId) + QStringLiteral(".xlsx");
    // Tests just that the file is there; it is not opened, so a damaged workbook passes this
    // check.
    if (QFileInfo::exists(book)) {
        env.Step();
        return;
    }
    for (const char16_t* line :
         {u"　▲错误：", u"　　报表未定义！这样每个月的报表就无法生成了！", u"", u"　　产生原因：",
          u"　　由于各种原因(如：手工移动软件)导致该账套的报表定义表丢失。", u"", u"　　处理方法：",
          u"　　进入[基础设置－报表设计]、点击[从别处导入]，", u"　　这样即可恢复它。"}) {
        env.Add(QString::fromUtf16(line));
    }
}
