#include "vouchers/check/IncomeExpenseChecks.h"

#include <memory>
#include <vector>

#include <QElapsedTimer>

#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"
#include "vouchers/check/PzJcCheckEnv.h"

namespace {

constexpr int kListed = 10;

QString Cents(double amount) {
    return FloatToText(RoundTo(amount, 2));
}

QString MonthText(int month) {
    return QString(QStringLiteral("0") + QString::number(month)).right(2);
}

void AddLines(PzJcCheckEnv& env, std::initializer_list<const char16_t*> lines) {
    for (const char16_t* line : lines) {
        env.Add(QString::fromUtf16(line));
    }
}

// The remedies R1 to R4 both closing parts give, each group followed by a blank line.
void Remedies(PzJcCheckEnv& env) {
    AddLines(env, {u"　　　1)进入 [基础设置－期末自动生成凭证设置] 中，",
                   u"　　　　　　　查看[生成时间]列，",
                   u"　　　　　　　是否是被设了暂停、按年、按季度结转，",
                   u"　　　　　　　点击[查看、修改]按钮，把它调整为 [按月] 结转。", u"",
                   u"　　　2)进入 [基础设置－期末自动生成凭证设置] 中，",
                   u"　　　　　　　点击[查看、修改]按钮，",
                   u"　　　　　　　查看是否对该科目打勾了？只有打勾的科目才会被结转。", u"",
                   u"　　　3)进入 [基础设置－会计科目与辅助科目设置] 中，",
                   u"　　　　　　　查看下表科目的类别是否错了？",
                   u"　　　　　　　如：本来是成本类却设置成了费用类，",
                   u"　　　　　　　　　而不是费用类科目就不会做该检测。", u"",
                   u"　　　4)下表中这些科目是否有年初余额被结转了，导致现在借贷不等。",
                   u"　　　　　　　这种情况是正常的，那么该提示可以不予理睬。", u""});
}

}  // namespace

QString SzkmAccountColumn(const QString& kjdm, const QString& mc) {
    QString column = Gbk::CutToBytes(kjdm + QStringLiteral(" ") + mc, 20);
    return column + QString(20 - Gbk::ByteLength(column), u' ');
}

QString SzkmAmountColumn(double amount) {
    return QString(QString(12, u' ') + Cents(amount)).right(12);
}

bool CheckSzkmDirection(PzJcCheckEnv& env, QString* error) {
    if (env.SwitchOn(QStringLiteral("CheckSzkm_fx"))) {
        // The first ten wrong lines, a month at a time (the lines of a year are many).
        QStringList found;
        if (!env.ForEachPiece(true, [&](const PzJcCheckEnv::Piece& piece) {
                if (found.size() >= kListed) {
                    return true;
                }
                std::unique_ptr<DbQuery> q;
                if (!env.OpenQuery(
                        q,
                        // The income and expense accounts first: their lines are then found
                        // through the index of year and code, which holds the amounts.
                        QStringLiteral("SELECT a.year, a.month, a.pzh, a.zy, a.kjdm, b.lb, b.mc, "
                                       "a.jfJE, a.dfJE FROM kjkmGL AS b CROSS JOIN pzGL AS a "
                                       "WHERE (a.kjdm=b.dm) and ((b.lb=3) or (b.lb=5)) and "
                                       "(a.isAuto=0) and ") +
                            piece.period +
                            QStringLiteral(
                                " AND ((b.lb = 3 AND round(coalesce(a.jfJE, 0), 2) <> 0) "
                                "OR (b.lb = 5 AND round(coalesce(a.dfJE, 0), 2) <> 0)) "
                                "ORDER BY a.year, a.month, a.kjdm, a.pzh, a.ID LIMIT %1")
                                .arg(kListed - found.size()))) {
                    return PzJcFail(error, q->ErrorText());
                }
                for (q->First(); !q->Eof(); q->Next()) {
                    found << QStringLiteral("　　") + q->AsString(QStringLiteral("year")) +
                                 QStringLiteral(".") + q->AsString(QStringLiteral("month")) +
                                 QStringLiteral("#") + q->AsString(QStringLiteral("pzh")) +
                                 QStringLiteral(" ") + q->AsString(QStringLiteral("zy")) +
                                 QStringLiteral("  ") + q->AsString(QStringLiteral("kjdm")) +
                                 QStringLiteral(" ") + q->AsString(QStringLiteral("mc")) +
                                 QStringLiteral("(借=") +
                                 Cents(q->AsDouble(QStringLiteral("jfJE"))) +
                                 QStringLiteral(")(贷=") +
                                 Cents(q->AsDouble(QStringLiteral("dfJE"))) + QStringLiteral(")");
                }
                return true;
            })) {
            return false;
        }
        if (!found.isEmpty()) {
            AddLines(env, {u"", u"　△提示：凭证中收支科目记入的方向不对", u"",
                           u"　　原因：对于不是期末结转的凭证，要求：",
                           u"　　　　　对于收入科目，平时只能记入贷方，",
                           u"　　　　　对于费用科目，平时只能记入借方，",
                           u"　　　　　这样才能确保损益表的正确。", u"", u"　　处理方法：",
                           u"　　　　　到[凭证输入]那里调整方向，",
                           u"　　　　　比如，原来如果是：财务费用   100(贷方)",
                           u"　　　　　　　　应改为　　：财务费用  -100(借方)", u"",
                           u"　　凭证中收支科目记入的方向不对的如下：", u""});
        }
        for (const QString& line : found) {
            env.Add(line);
        }
    }
    env.Step();
    return true;
}

bool CheckSzkmClosed(PzJcCheckEnv& env, QString* error) {
    const PzJcContext& ctx = env.Ctx();
    // Closed months whose income or expense accounts do not come out even.
    if (env.SwitchOn(QStringLiteral("CheckSzkm_jdph"))) {
        std::unique_ptr<DbQuery> q;
        // The month sums (pzYjGL, made right from the lines before this check runs) give each
        // account's debit and credit totals of a month exactly, in ten-thousandths, without a
        // pass over the lines.
        if (!env.OpenQuery(q,
                           QStringLiteral("SELECT a.year, a.month, a.kjdm, b.lb, b.mc, "
                                          "total(a.jfJE4) / 10000.0 AS jfJEYJ, total(a.dfJE4) / "
                                          "10000.0 AS dfJEYJ FROM pzYjGL AS a, kjkmGL AS b WHERE "
                                          "(a.kjdm = b.dm) AND ((b.lb = 3) OR (b.lb = 5)) AND "
                                          "(a.keyYear = %1) AND (a.keyMonth >= %2) AND (a.keyMonth "
                                          "<= %3) GROUP BY a.kjdm, b.lb, b.mc, a.year, a.month "
                                          "ORDER BY a.kjdm, b.lb, b.mc, a.year, a.month")
                               .arg(ctx.PzJcYear)
                               .arg(ctx.PzJcMonth1)
                               .arg(ctx.PzJcMonth2))) {
            return PzJcFail(error, q->ErrorText());
        }
        int listed = 0;
        for (q->First(); !q->Eof() && listed < kListed; q->Next()) {
            const int year = q->AsInt(QStringLiteral("year"));
            const int month = q->AsInt(QStringLiteral("month"));
            const bool closed =
                year < ctx.PzJcJzYear || (year == ctx.PzJcJzYear && month < ctx.PzJcJzMonth);
            const double debit = q->AsDouble(QStringLiteral("jfJEYJ"));
            const double credit = q->AsDouble(QStringLiteral("dfJEYJ"));
            if (!closed || ToCents(debit) == ToCents(credit)) {
                continue;
            }
            if (listed == 0) {
                AddLines(env, {u"", u"　△提示：已经结账过的月份收支科目借贷不等", u"",
                               u"　　原因：可能对结转设置了暂停、或结账后又修改了凭证、、、", u"",
                               u"　　处理方法 [可按以下几种方法逐个落实] ：", u""});
                Remedies(env);
                AddLines(env, {u"　　　5)从以下不平衡的那个月份起，重做各月的[期末处理]", u"",
                               u"　　结账后借贷不等的收支科目[最多显示10个]：", u"",
                               u"　　　年月　　　　　会计科目　　　　　　　　借方　　　　　贷方",
                               u"　　------- ----------------------- ------------ ------------"});
            }
            env.Add(QStringLiteral("　　") + QString::number(year) + QStringLiteral(".") +
                    MonthText(month) + QStringLiteral(" ") +
                    SzkmAccountColumn(q->AsString(QStringLiteral("kjdm")),
                                      q->AsString(QStringLiteral("mc"))) +
                    QStringLiteral(" ") + SzkmAmountColumn(debit) + QStringLiteral(" ") +
                    SzkmAmountColumn(credit));
            ++listed;
        }
    }
    env.Step();

    // Income and expense accounts with a balance after the last closed month.
    if (env.SwitchOn(QStringLiteral("CheckSzkm_ye0"))) {
        const int year = ctx.PzJcJzMonth == 1 ? ctx.PzJcJzYear - 1 : ctx.PzJcJzYear;
        const int month = ctx.PzJcJzMonth == 1 ? 12 : ctx.PzJcJzMonth - 1;
        const QString yearText = QString::number(year);
        const QString monthText = MonthText(month);
        std::unique_ptr<DbQuery> q;
        if (!env.OpenQuery(
                q,
                QStringLiteral(" SELECT a.year,a.kjdm,b.lb,b.mc,a.kjfx,a.ncYE0 AS ncYE,"
                               "a.jfyj,a.dfyj,a.jflj,a.dflj,a.ye FROM JDY_YM_Kmmx1 AS a, "
                               "kjkmGL AS b  WHERE (a.kjdm=b.dm) And ((b.lb=3) Or (b.lb=5)) "
                               "ORDER BY a.kjdm"),
                {QStringLiteral("0"), QStringLiteral("z"), yearText, monthText})) {
            return PzJcFail(error, q->ErrorText());
        }
        int listed = 0;
        for (q->First(); !q->Eof() && listed < kListed; q->Next()) {
            const double balance = q->AsDouble(QStringLiteral("ye"));
            if (ToCents(balance) == 0) {
                continue;
            }
            if (listed == 0) {
                env.Blank();
                env.Add(QStringLiteral("　△提示：当前已结账至：") + yearText + QStringLiteral(".") +
                        monthText + QStringLiteral("，但收支科目结账后仍有余额"));
                AddLines(env, {u"", u"　　原因：可能对结转设置了暂停、或结账后又修改了凭证、、、",
                               u"", u"　　处理方法 [可按以下几种方法逐个落实] ：", u""});
                Remedies(env);
                AddLines(env, {u"　　　5)重做本月的[期末处理]", u"",
                               u"　　结账后仍有余额的收支科目[最多显示10个]：", u""});
                env.Add(QStringLiteral("　　　　　　会计科目　　　　　") + yearText +
                        QStringLiteral("年初余额　") + yearText + QStringLiteral(".") + monthText +
                        QStringLiteral("月末余额"));
                env.Add(QStringLiteral("　　----------------------- ------------ --------------"));
            }
            env.Add(QStringLiteral("　　") +
                    SzkmAccountColumn(q->AsString(QStringLiteral("kjdm")),
                                      q->AsString(QStringLiteral("mc"))) +
                    QStringLiteral(" ") + SzkmAmountColumn(q->AsDouble(QStringLiteral("ncYE"))) +
                    QStringLiteral(" ") + SzkmAmountColumn(balance));
            ++listed;
        }
    }
    env.Step();
    return true;
}

bool ClosePzhGaps(PzJcCheckEnv& env, QString* error) {
    const PzJcContext& ctx = env.Ctx();
    DbConnection conn;
    if (!conn.Open(env.DbFile())) {
        return PzJcFail(error, conn.ErrorText());
    }
    const std::unique_ptr<BusyTicks> busy = env.WatchBusy(conn);  // goes before the connection
    // Each month's lines read and their new numbers planned with no lock held between the
    // months (the window takes its turn there).
    std::vector<PzhRenumbering> months;
    for (int m = ctx.PzJcMonth1; m <= ctx.PzJcMonth2; ++m) {
        if (m > ctx.PzJcMonth1) {
            env.Yield();
        }
        PzhRenumbering plan;
        if (!PlanPzhRenumbering(conn, ctx.PzJcYear, m, &plan, error)) {
            return false;
        }
        if (!plan.Finished()) {
            months.push_back(std::move(plan));
        }
    }
    // A month at a time, a block of about the piece's time after another (longer while no other
    // copy waits for the lock): each decided as the month is under the write lock.  The month's
    // line goes with the block that finishes it.
    size_t current = 0;
    return PzJcWriteInBlocks(
        env, conn, QStringLiteral("ClosePzhGaps"), months.size(),
        [&](size_t i, QString* why) {
            QElapsedTimer held;  // the block's, which begins with it
            held.start();
            current = i;
            PzhRenumbering& month = months[i];
            if (!WritePzhRenumbering(conn, month, env.PieceTime(), why,
                                     [&] { return env.BlockGoesOn(conn, held); })) {
                return PzJcPart::Failed;
            }
            if (!month.Finished()) {
                return PzJcPart::More;
            }
            if (month.Renumbered()) {
                env.Add(QStringLiteral("　☆") + QString::number(month.month) +
                        QStringLiteral("月份的凭证号已经重排。"));
            }
            return PzJcPart::Made;
        },
        error,
        [&] {
            months[current].Committed();
            if (months[current].Finished()) {
                months[current] = {};  // written and told: let its plan go
            }
        },
        1);
}
