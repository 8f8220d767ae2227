#include "reports/periodend/AutoVouchers.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QDate>
#include <QHash>

#include "accountsets/autovouchers/JcAutoPzCore.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"
#include "core/text/Rounding.h"
#include "reports/FormulaEvaluator.h"
#include "reports/ReportFormulaRun.h"
#include "reports/periodend/MemoSink.h"
#include "reports/series/SeriesFormulas.h"
#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/document/VoucherStore.h"

namespace {

const QString kBalancing = QStringLiteral("平衡数");

// One line of a voucher being made, before the rounding of the write.
struct PzLine {
    int xh = 0;  // XhinPzh; 0: numbered in writing order
    QString zy, kjdm;
    qint64 fzdm1 = 0;
    int kjsx = 0, fzsx = 0;
    double jfSL = 0, jfDJ = 0, jfJE = 0, dfSL = 0, dfDJ = 0, dfJE = 0;
    bool zeroQuantity = false;  // bz "1": a zero quantity accepted on the line
};

// One definition line (pzautoDyGL2).
struct DyLine {
    int xh = 0;
    QString zy1, kjdm, jfje, dfje, jfsl, dfsl, fromKjdm;
    qint64 fzdm1 = 0;
};

struct Account {
    int sx = 0;
    int lb = 0;
    bool leaf = false;
};

// A database failure inside the step: its reason.
struct StepFailed {
    QString why;
};

double Div(double a, double b, int decimals) {
    return b != 0 ? RoundTo(a / b, decimals) : 0;
}

bool Cents(double value) {
    return RoundTo(value, 2) != 0;
}

QString Text(const DbQuery& q, const QString& field) {
    return q.IsNull(field) ? QString() : q.AsString(field);
}

// The work of one MakeAutoPzs call.
class AutoPzRun {
public:
    explicit AutoPzRun(AutoVoucherStep& step)
        : step_(step),
          memo_(step.memo),
          year_(step.state.QmYear),
          month_(step.state.QmMonth),
          day_(QDate(year_, month_, 1).daysInMonth()) {}

    // False when the database failed (the error block written).
    bool Run();

private:
    void Check(bool ok, const QString& why) {
        if (!ok) {
            throw StepFailed{why};
        }
    }
    void Open(DbQuery& q, const QString& sql, const QVariantList& params = {}) {
        Check(q.Open(step_.conn, sql, params), q.ErrorText());
    }

    // The definitions period end takes (in xh, LB, bh order), how many of them wait for a
    // quarter end, a year end or are paused, and every definition's lines by its bh.
    struct Definitions {
        std::vector<AutoPzRec> recs;
        int counts[4] = {0, 0, 0, 0};
        QHash<int, std::vector<DyLine>> linesOf;
        int lineCount = 0;
    };

    // Takes the month's automatic lines out; the manual vouchers' highest number.
    int ClearMonth();
    Definitions ReadDefinitions();
    // True (with its note) when `def` is not made this month.
    bool SkippedThisMonth(const AutoPzRec& def, const int (&counts)[4], bool (&noted)[4]);
    // Makes `def` of class `lb`; the last voucher number afterwards.
    int MakeOfClass(int lb, const AutoPzRec& def, const std::vector<DyLine>& lines, int last);
    void LoadAccounts();
    std::optional<int> ItemSx(qint64 id);
    bool IsLeaf(const QString& code) const {
        const auto it = accounts_.constFind(code);
        return !code.isEmpty() && it != accounts_.constEnd() && it->leaf;
    }
    int AccountSx(const QString& code) const { return accounts_.value(code).sx; }
    // The attribute a depreciation charge keeps: its account's, when the account is a leaf of
    // attribute 13 or of category 4 (成本) or 5 (费用); 0 on any other account.
    int ChargeSx(const QString& code) const {
        const Account a = accounts_.value(code);
        return a.leaf && (a.sx == 13 || a.lb == 4 || a.lb == 5) ? a.sx : 0;
    }

    // Writes the voucher `pzh` of `lines`; lines without a number are numbered in order.
    void WritePz(int pzh, const AutoPzRec& def, std::vector<PzLine> lines);

    int MakeOneAutoPz(const AutoPzRec& def, const std::vector<DyLine>& lines, int last);
    int MakeCbPz(const AutoPzRec& def, int last);
    int MakeJzYePz(const AutoPzRec& def, const std::vector<DyLine>& lines, int last);
    int MakeJzFsPz(const AutoPzRec& def, const std::vector<DyLine>& lines, int last);
    int MakeZjPz(const AutoPzRec& def, int last);

    // The source codes of a carry-over (its lines' fromKjdm, blank ones left out).
    static QStringList SourceCodes(const std::vector<DyLine>& lines);
    static QString Marks(qsizetype n);

    AutoVoucherStep& step_;
    MemoSink& memo_;
    const int year_, month_, day_;
    QHash<QString, Account> accounts_;
    bool booksChanged_ = false;  // lines written since the formulas last read the books
};

bool AutoPzRun::Run() {
    try {
        int last = ClearMonth();
        Definitions defs = ReadDefinitions();
        if (defs.recs.empty()) {
            memo_.Add({QStringLiteral("　△提示：[基础设置－期末自动生成凭证设置]没有定义。"),
                       QStringLiteral("　　说明：可以不必定义，而在需要时手工输入。"),
                       QStringLiteral("　　　　　而如果定义了，则会在此处自动生成。")});
            return true;
        }
        LoadAccounts();

        SeriesProgress* bar = step_.view ? &step_.view->StepBar() : nullptr;
        if (bar) {
            bar->Begin(static_cast<int>(defs.recs.size()) + defs.lineCount + 10, QString());
        }
        bool noted[4] = {false, false, false, false};
        for (size_t i = 0; i < defs.recs.size(); ++i) {
            const AutoPzRec& def = defs.recs[i];
            if (step_.view) {
                step_.view->StepCaption(QStringLiteral("自动凭证") + QString::number(i + 1) +
                                        QStringLiteral("："));
            }
            if (bar) {
                bar->Step();
            }
            if (SkippedThisMonth(def, defs.counts, noted)) {
                continue;
            }
            const int lb = AutoPzClass(def);
            const std::vector<DyLine> none;
            const auto found = defs.linesOf.constFind(def.bh);
            const std::vector<DyLine>& lines = found != defs.linesOf.constEnd() ? *found : none;
            if (bar) {
                for (size_t k = 0; k < lines.size(); ++k) {
                    bar->Step();
                }
            }
            if (lb != 1 && lb != 3 && lines.empty()) {
                memo_.Add(QStringLiteral("  △提示：自动生成的凭证 [") + def.zy0 +
                          QStringLiteral("] 没有定义内容！"));
                continue;
            }
            const int before = last;
            last = MakeOfClass(lb, def, lines, last);
            if (last != before) {
                booksChanged_ = true;
            }
        }
        return true;
    } catch (const StepFailed& failed) {
        memo_.Add(AutoPzErrorLines());
        // The reason as the operator reads it; the details go to the failure log.
        const QString reason =
            DbFailureReasonText(QStringLiteral("期末结转数据没有正确生成。"), failed.why);
        for (const QString& line : reason.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            memo_.Add(QStringLiteral("　　") + line);
        }
        return false;
    } catch (const std::exception& e) {
        // A definition table without a column the step reads (a damaged set).
        memo_.Add(AutoPzErrorLines());
        (void)LogDbFailure(QStringLiteral("期末结转数据没有正确生成。"),
                           QString::fromUtf8(e.what()));
        return false;
    }
}

int AutoPzRun::ClearMonth() {
    DbQuery manual;
    Open(manual,
         QStringLiteral("SELECT max(pzh) AS pzhMax, count(*) AS Rec FROM pzGL "
                        "WHERE IsAuto = 0 AND year = ? AND month = ?"),
         {year_, month_});
    if (manual.AsInt(QStringLiteral("Rec")) == 0) {
        memo_.Add(QStringLiteral("　△提示：本期没有数据！（系统允许没有数据）"));
    }
    const int last = manual.AsInt(QStringLiteral("pzhMax"));
    QString why;
    Check(step_.conn.Exec(QStringLiteral("DELETE FROM pzGL WHERE IsAuto <> 0 AND year = ? "
                                         "AND month = ?"),
                          {year_, month_}, &why),
          why);
    booksChanged_ = true;
    return last;
}

AutoPzRun::Definitions AutoPzRun::ReadDefinitions() {
    Definitions defs;
    DbQuery mc;
    Open(mc, QStringLiteral("SELECT * FROM pzautoMcGL2 WHERE iWhere = 0 OR iWhere = 2 "
                            "ORDER BY xh, LB, bh"));
    for (mc.First(); !mc.Eof(); mc.Next()) {
        defs.recs.push_back(ReadAutoPzRecord(mc.Record()));
        const int when = defs.recs.back().iWhen;
        if (when >= 1 && when <= 3) {
            ++defs.counts[when];
        }
    }
    DbQuery dy;
    Open(dy, QStringLiteral("SELECT * FROM pzautoDyGL2 ORDER BY bh, zdy_XhInBH, fromKjdm"));
    for (dy.First(); !dy.Eof(); dy.Next()) {
        DyLine line;
        line.xh = dy.AsInt(QStringLiteral("zdy_XhInBH"));
        line.zy1 = Text(dy, QStringLiteral("zdy_zy1"));
        line.kjdm = Text(dy, QStringLiteral("zdy_Kjdm")).trimmed();
        line.fzdm1 = dy.AsInt64(QStringLiteral("zdy_Fzdm1"));
        line.jfje = Text(dy, QStringLiteral("zdy_jfje"));
        line.dfje = Text(dy, QStringLiteral("zdy_dfje"));
        line.jfsl = Text(dy, QStringLiteral("zdy_jfsl"));
        line.dfsl = Text(dy, QStringLiteral("zdy_dfsl"));
        line.fromKjdm = Text(dy, QStringLiteral("fromKjdm")).trimmed();
        defs.linesOf[dy.AsInt(QStringLiteral("bh"))].push_back(line);
    }
    defs.lineCount = dy.RecordCount();
    return defs;
}

bool AutoPzRun::SkippedThisMonth(const AutoPzRec& def, const int (&counts)[4], bool (&noted)[4]) {
    int skip = 0;
    if (def.iWhen == 1 && month_ != QuarterEndMonth(month_)) {
        skip = 1;
    } else if (def.iWhen == 2 && month_ != 12) {
        skip = 2;
    } else if (def.iWhen == 3) {
        skip = 3;
    }
    if (skip == 0) {
        return false;
    }
    static const QString kOne[4] = {QString(), QStringLiteral("] 本月没做(季末才做)"),
                                    QStringLiteral("]本月没做(年末才做)"),
                                    QStringLiteral("]本月没做(因设了暂停)")};
    static const QString kAll[4] = {
        QString(), QStringLiteral("　△提示：一些自动生成的凭证被设置了季末才做，故本月没做。"),
        QStringLiteral("　△提示：一些自动生成的凭证被设置了年末才做，故本月没做。"),
        QStringLiteral("　△提示：一些自动生成的凭证被设置了暂停，故本月没做。")};
    if (counts[skip] <= 3) {
        memo_.Add(QStringLiteral("　△提示：自动凭证 [") + def.zy0 + kOne[skip]);
    } else if (!noted[skip]) {
        memo_.Add(kAll[skip]);
        noted[skip] = true;
    }
    return true;
}

int AutoPzRun::MakeOfClass(int lb, const AutoPzRec& def, const std::vector<DyLine>& lines,
                           int last) {
    switch (lb) {
        case 0:
            // The formulas read the books with every line written so far.
            if (booksChanged_) {
                QString reopenWhy;
                Check(step_.formulas.Reopen(&reopenWhy), reopenWhy);
                booksChanged_ = false;
            }
            return MakeOneAutoPz(def, lines, last);
        case 1:
            return MakeCbPz(def, last);
        case 2:
            if (def.toUseYe == 0 || def.toUseYe == 2) {
                return MakeJzYePz(def, lines, last);
            }
            if (def.toUseYe == 1) {
                return MakeJzFsPz(def, lines, last);
            }
            return last;
        case 3:
            return MakeZjPz(def, last);
        default:
            return last;
    }
}

void AutoPzRun::LoadAccounts() {
    DbQuery q;
    Open(q, QStringLiteral("SELECT dm, sx, lb, mj FROM kjkmGL"));
    for (q.First(); !q.Eof(); q.Next()) {
        accounts_.insert(Text(q, QStringLiteral("dm")).trimmed(),
                         Account{q.AsInt(QStringLiteral("sx")), q.AsInt(QStringLiteral("lb")),
                                 q.AsBool(QStringLiteral("mj"))});
    }
}

std::optional<int> AutoPzRun::ItemSx(qint64 id) {
    DbQuery q;
    Open(q, QStringLiteral("SELECT id, sx FROM fzkmGL WHERE id = ?"), {id});
    if (q.IsEmpty()) {
        return std::nullopt;
    }
    return q.AsInt(QStringLiteral("sx"));
}

void AutoPzRun::WritePz(int pzh, const AutoPzRec& def, std::vector<PzLine> lines) {
    VoucherWrite write;
    write.year = year_;
    write.month = month_;
    write.pzh = pzh;
    write.requireFreeNumber = true;
    const QmSet& set = step_.state.set;
    int next = 0;
    for (const PzLine& line : lines) {
        VoucherRowValues v;
        v.year = year_;
        v.month = month_;
        v.day = day_;
        v.pzh = pzh;
        v.xhInPzh = line.xh != 0 ? line.xh : ++next;
        v.fjs = def.fjs;
        v.zy = line.zy;
        v.kjdm = line.kjdm;
        v.fzdm1 = line.fzdm1;
        v.kjsx = line.kjsx;
        v.fzsx = line.fzsx;
        v.jfSL = RoundTo(line.jfSL, 4);
        v.jfDJ = RoundTo(line.jfDJ, 4);
        v.jfJE = RoundTo(line.jfJE, 2);
        v.dfSL = RoundTo(line.dfSL, 4);
        v.dfDJ = RoundTo(line.dfDJ, 4);
        v.dfJE = RoundTo(line.dfJE, 2);
        if (line.zeroQuantity) {
            v.bz = QStringLiteral("1");
        }
        v.isAuto = true;
        v.writePreparer = true;
        v.preparer = step_.operatorName;
        v.writeSigners = true;
        v.auditor = set.dwsh;
        v.bookKeeper = set.dwjz;
        v.supervisor = set.dwzg;
        write.lines.push_back({0, v});
    }
    QString why;
    const VoucherWriteResult result = WriteVoucherInConn(step_.conn, write, &why);
    if (result == VoucherWriteResult::NumberUsed) {
        why = QStringLiteral("凭证号 %1 已被占用").arg(pzh);
    }
    Check(result == VoucherWriteResult::Written, why);
}

// ---- class 0 ----

int AutoPzRun::MakeOneAutoPz(const AutoPzRec& def, const std::vector<DyLine>& defLines, int last) {
    const int pzh = last + 1;
    double jfTotal = 0, dfTotal = 0;
    bool failed = false;
    std::optional<PzLine> balancing;
    bool balancingDebit = false;
    std::vector<PzLine> lines;
    const auto plain = [](const QString& text) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? value : 0.0;
    };
    for (const DyLine& d : defLines) {
        QString jf = d.jfje.trimmed();
        QString df = d.dfje.trimmed();
        jf.replace(QStringLiteral("？"), QStringLiteral("?"));
        df.replace(QStringLiteral("？"), QStringLiteral("?"));
        PzLine line;
        line.xh = d.xh;
        line.zy = d.zy1.trimmed().isEmpty() ? def.zy0 : d.zy1;
        line.kjdm = d.kjdm;
        line.fzdm1 = d.fzdm1;
        line.kjsx = AccountSx(d.kjdm);
        // A line on an account that is not a leaf of the chart, or naming an item that is gone,
        // cannot be booked: the voucher fails.
        bool bookable = IsLeaf(d.kjdm);
        if (line.kjsx > 0 && d.fzdm1 > 0) {
            const std::optional<int> sx = ItemSx(d.fzdm1);
            line.fzsx = sx.value_or(0);
            bookable = bookable && sx.has_value();
        } else if (d.fzdm1 > 0 && !ItemSx(d.fzdm1)) {
            bookable = false;
        }
        if (jf.isEmpty() && df.isEmpty()) {
            continue;
        }
        if (jf == kBalancing || df == kBalancing) {
            balancing = line;
            balancingDebit = jf == kBalancing && df != kBalancing;
            if (!bookable) {
                failed = true;
                break;
            }
            continue;
        }
        if (!jf.startsWith(u'?') && !df.startsWith(u'?')) {
            line.jfJE = RoundTo(plain(jf), 2);
            line.dfJE = RoundTo(plain(df), 2);
        } else {
            bool bad = false;
            const double jfSL = CalcAutoPzFormula(d.jfsl, step_.formulas, &bad);
            const double jfJE =
                jf.startsWith(u'?') ? CalcAutoPzFormula(jf, step_.formulas, &bad) : plain(jf);
            line.jfDJ = Div(jfJE, jfSL, 4);
            const double dfSL = CalcAutoPzFormula(d.dfsl, step_.formulas, &bad);
            const double dfJE =
                df.startsWith(u'?') ? CalcAutoPzFormula(df, step_.formulas, &bad) : plain(df);
            line.dfDJ = Div(dfJE, dfSL, 4);
            line.jfSL = RoundTo(jfSL, 4);
            line.dfSL = RoundTo(dfSL, 4);
            line.jfJE = RoundTo(jfJE, 2);
            line.dfJE = RoundTo(dfJE, 2);
            if (bad) {
                failed = true;
                break;
            }
        }
        jfTotal = RoundTo(jfTotal + line.jfJE, 2);
        dfTotal = RoundTo(dfTotal + line.dfJE, 2);
        if (line.jfJE != 0 || line.dfJE != 0) {
            if (!bookable) {
                failed = true;
                break;
            }
            lines.push_back(line);
        }
    }
    if (!failed && balancing && Cents(jfTotal - dfTotal)) {
        PzLine line = *balancing;
        if (balancingDebit) {
            line.jfJE = RoundTo(dfTotal - jfTotal, 2);
            jfTotal = RoundTo(jfTotal + line.jfJE, 2);
        } else {
            line.dfJE = RoundTo(jfTotal - dfTotal, 2);
            dfTotal = RoundTo(dfTotal + line.dfJE, 2);
        }
        lines.push_back(line);
    }
    if (failed) {
        memo_.Add({QStringLiteral("　▲错误："),
                   QStringLiteral("　　[") + def.zy0 + QStringLiteral("] 错误，没有自动生成，"),
                   QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查。"),
                   QString()});
        return last;
    }
    if (lines.empty() || (!Cents(jfTotal) && !Cents(dfTotal))) {
        // Nothing, or lines that cancel each other out: no voucher.
        memo_.Add({QStringLiteral("　△提示："),
                   QStringLiteral("　　[") + def.zy0 +
                       QStringLiteral("] 生成后没有数据，故没有生成凭证。"),
                   QString()});
        return last;
    }
    if (Cents(jfTotal - dfTotal)) {
        // An unbalanced voucher would unbalance the books: it is not kept.
        memo_.Add({QStringLiteral("　▲错误："),
                   QStringLiteral("　　[") + def.zy0 + QStringLiteral("] 生成后借贷不平；"),
                   QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查。"),
                   QString()});
        return last;
    }
    WritePz(pzh, def, std::move(lines));
    return pzh;
}

// ---- class 1 ----

int AutoPzRun::MakeCbPz(const AutoPzRec& def, int last) {
    const QString sp = def.km_sp.trimmed();
    const QString sr = def.km_sr.trimmed();
    const QString cb = def.km_cb.trimmed();
    if (!IsLeaf(sp) || !IsLeaf(sr) || !IsLeaf(cb)) {
        return last;
    }
    // 1. The quantities sold per item.
    DbQuery sold;
    Open(sold,
         QStringLiteral("SELECT fzdm1, sum(jfSL) AS jfslHJ, sum(dfSL) AS dfslHJ FROM pzGL "
                        "WHERE kjdm = ? AND fzdm1 > 0 AND year = ? AND month = ? "
                        "GROUP BY fzdm1 ORDER BY fzdm1"),
         {sr, year_, month_});
    if (sold.IsEmpty()) {
        return last;
    }
    // 2. The stock per item in the previous month P and in the month.
    struct Stock {
        double SL = 0, JE = 0, slYE = 0, jeYE = 0;
    };
    const auto readStock = [&](int y, int m) {
        DbQuery q;
        Open(q, QStringLiteral("SELECT fzdm1, SL, JE, slYE, jeYE FROM JDY_YM_Kmfz5"),
             {sp, sp, y, m});
        QHash<qint64, Stock> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            rows.insert(
                q.AsInt64(QStringLiteral("fzdm1")),
                Stock{q.AsDouble(QStringLiteral("SL")), q.AsDouble(QStringLiteral("JE")),
                      q.AsDouble(QStringLiteral("slYE")), q.AsDouble(QStringLiteral("jeYE"))});
        }
        return rows;
    };
    const QmSet& set = step_.state.set;
    const YearMonth p = GetPrevYM(set.beginYear, set.beginMonth, year_, month_, true);
    const bool startMonth = year_ == set.beginYear && month_ == set.beginMonth;
    const QHash<qint64, Stock> before = readStock(p.year, p.month);
    const QHash<qint64, Stock> now = readStock(year_, month_);
    if (now.isEmpty()) {
        return last;
    }
    // 3. The cost account: none, 实物 or 实物加数量.
    const int cbSx = AccountSx(cb);
    if (cbSx != 0 && cbSx != 3 && cbSx != 4) {
        return last;
    }
    // 4. Per item the cost line and the stock line.
    std::vector<PzLine> lines;
    double total = 0;
    for (sold.First(); !sold.Eof(); sold.Next()) {
        const qint64 item = sold.AsInt64(QStringLiteral("fzdm1"));
        const double q = RoundTo(
            sold.AsDouble(QStringLiteral("dfslHJ")) - sold.AsDouble(QStringLiteral("jfslHJ")), 4);
        const auto average = [&] {
            const auto it = now.constFind(item);
            return it == now.constEnd() ? 0.0 : Div(it->jeYE, it->slYE, 10);
        };
        double price = 0;
        if (def.km_dj == 0) {
            price = average();
        } else {
            const auto it = before.constFind(item);
            if (it != before.constEnd()) {
                price = startMonth ? Div(it->JE, it->SL, 10) : Div(it->jeYE, it->slYE, 10);
            }
            if (price == 0) {
                price = average();
            }
        }
        price = RoundTo(price, 4);
        if (price == 0) {
            continue;
        }
        const double amount = RoundTo(q * price, 2);
        total = RoundTo(total + amount, 2);
        if (cbSx == 3 || cbSx == 4) {
            PzLine cost;
            cost.zy = def.zy0;
            cost.kjdm = cb;
            cost.fzdm1 = item;
            cost.kjsx = cbSx;
            cost.jfJE = amount;
            if (cbSx == 4) {
                cost.jfSL = q;
                cost.jfDJ = price;
            }
            lines.push_back(cost);
        }
        PzLine stock;
        stock.zy = def.zy0;
        stock.kjdm = sp;
        stock.fzdm1 = item;
        stock.kjsx = 4;
        stock.dfSL = q;
        stock.dfDJ = price;
        stock.dfJE = amount;
        lines.push_back(stock);
    }
    // 6. No item.
    if (lines.empty()) {
        memo_.Add({QStringLiteral("　△提示："),
                   QStringLiteral("　　[") + def.zy0 +
                       QStringLiteral("] 生成后没有数据，故没有生成凭证。"),
                   QString()});
        return last;
    }
    // 5. The cost in one line.
    if (cbSx == 0) {
        PzLine cost;
        cost.zy = def.zy0;
        cost.kjdm = cb;
        cost.jfJE = total;
        lines.push_back(cost);
    }
    WritePz(last + 1, def, std::move(lines));
    return last + 1;
}

// ---- class 2 ----

QStringList AutoPzRun::SourceCodes(const std::vector<DyLine>& lines) {
    QStringList codes;
    for (const DyLine& line : lines) {
        if (!line.fromKjdm.isEmpty() && !codes.contains(line.fromKjdm)) {
            codes << line.fromKjdm;
        }
    }
    return codes;
}

QString AutoPzRun::Marks(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) {
        marks << QStringLiteral("?");
    }
    return marks.join(QStringLiteral(", "));
}

namespace {

// The target line of a source line: the same figures on the target's side.
PzLine TargetLine(const PzLine& source, const QString& toKjdm, int t) {
    PzLine target;
    target.zy = source.zy;
    target.kjdm = toKjdm;
    target.fzdm1 = source.fzdm1;
    target.fzsx = source.fzsx;
    target.kjsx = t;
    // The source's credit is the target's debit and the other way round.
    target.jfJE = source.dfJE;
    target.dfJE = source.jfJE;
    if (t == 4) {
        const auto quantity = [](double amount, double sl, double dj, double* outSl,
                                 double* outDj) {
            if (amount != 0 && sl == 0) {
                *outSl = 1;
                *outDj = amount;
            } else {
                *outSl = sl;
                *outDj = dj;
            }
        };
        quantity(target.jfJE, source.dfSL, source.dfDJ, &target.jfSL, &target.jfDJ);
        quantity(target.dfJE, source.jfSL, source.jfDJ, &target.dfSL, &target.dfDJ);
    }
    return target;
}

}  // namespace

int AutoPzRun::MakeJzYePz(const AutoPzRec& def, const std::vector<DyLine>& defLines, int last) {
    const QStringList codes = SourceCodes(defLines);
    const QString to = def.toKjdm.trimmed();
    if (codes.isEmpty() || !IsLeaf(to)) {
        return last;
    }
    const QmSet& set = step_.state.set;
    const bool previous = def.toUseYe == 2;
    const YearMonth p = GetPrevYM(set.beginYear, set.beginMonth, year_, month_, true);
    const int y = previous ? p.year : year_;
    const int m = previous ? p.month : month_;
    const bool opening = previous && year_ == set.beginYear && month_ == set.beginMonth;
    QVariantList params{QStringLiteral("0"), QStringLiteral("z"), y, m};
    for (const QString& code : codes) {
        params << code;
    }
    DbQuery rows;
    Open(rows,
         QStringLiteral("SELECT c.kjdm, c.fzdm1, c.SL, c.JE, c.slYE, c.jeYE, c.kjfx, c.kjsx, "
                        "d.sx AS fzsx FROM (SELECT * FROM JDY_YM_Kmfz5) AS c "
                        "LEFT JOIN fzkmGL AS d ON c.fzdm1 = d.id WHERE c.kjdm IN (") +
             Marks(codes.size()) + QStringLiteral(") ORDER BY c.kjdm, c.fzdm1"),
         params);
    if (rows.IsEmpty()) {
        return last;
    }
    const int t = AccountSx(to);
    std::vector<PzLine> lines;
    double total = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        double sl =
            RoundTo(rows.AsDouble(opening ? QStringLiteral("SL") : QStringLiteral("slYE")), 4);
        double je =
            RoundTo(rows.AsDouble(opening ? QStringLiteral("JE") : QStringLiteral("jeYE")), 2);
        if (je == 0) {
            sl = 0;
        }
        const double dj = Div(je, sl, 4);
        if (rows.AsInt(QStringLiteral("kjfx")) != def.toKjfx) {
            sl = -sl;
            je = -je;
        }
        total = RoundTo(total + je, 2);
        if (je == 0 && sl == 0) {
            continue;
        }
        PzLine source;
        source.zy = def.zy0;
        source.kjdm = Text(rows, QStringLiteral("kjdm")).trimmed();
        source.fzdm1 = rows.AsInt64(QStringLiteral("fzdm1"));
        source.kjsx = rows.AsInt(QStringLiteral("kjsx"));
        source.fzsx = rows.AsInt(QStringLiteral("fzsx"));
        source.zeroQuantity = (source.kjsx == 4 || source.fzsx == 1) && je != 0 && sl == 0;
        if (def.toKjfx == 0) {
            source.dfSL = sl;
            source.dfDJ = dj;
            source.dfJE = je;
        } else {
            source.jfSL = sl;
            source.jfDJ = dj;
            source.jfJE = je;
        }
        lines.push_back(source);
        if (t != 0) {
            lines.push_back(TargetLine(source, to, t));
        }
    }
    if (t == 0 && Cents(total)) {
        PzLine sum;
        sum.zy = def.zy0;
        sum.kjdm = to;
        (def.toKjfx == 0 ? sum.jfJE : sum.dfJE) = total;
        lines.push_back(sum);
    }
    if (lines.empty()) {
        return last;
    }
    WritePz(last + 1, def, std::move(lines));
    return last + 1;
}

int AutoPzRun::MakeJzFsPz(const AutoPzRec& def, const std::vector<DyLine>& defLines, int last) {
    const QStringList codes = SourceCodes(defLines);
    const QString to = def.toKjdm.trimmed();
    if (codes.isEmpty() || !IsLeaf(to)) {
        return last;
    }
    QVariantList params{year_, month_};
    for (const QString& code : codes) {
        params << code;
    }
    DbQuery rows;
    Open(rows,
         QStringLiteral("SELECT kjdm, fzdm1, kjsx, fzsx, sum(jfSL) AS jfslHJ, sum(jfJE) AS "
                        "jfjeHJ, sum(dfSL) AS dfslHJ, sum(dfJE) AS dfjeHJ FROM pzGL "
                        "WHERE year = ? AND month <= ? AND kjdm IN (") +
             Marks(codes.size()) +
             QStringLiteral(") GROUP BY kjdm, fzdm1, kjsx, fzsx ORDER BY kjdm, fzdm1"),
         params);
    if (rows.IsEmpty()) {
        return last;
    }
    const int t = AccountSx(to);
    std::vector<PzLine> lines;
    double jfTotal = 0, dfTotal = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double jfSL = RoundTo(rows.AsDouble(QStringLiteral("jfslHJ")), 4);
        const double jfJE = RoundTo(rows.AsDouble(QStringLiteral("jfjeHJ")), 2);
        const double dfSL = RoundTo(rows.AsDouble(QStringLiteral("dfslHJ")), 4);
        const double dfJE = RoundTo(rows.AsDouble(QStringLiteral("dfjeHJ")), 2);
        PzLine source;
        source.zy = def.zy0;
        source.kjdm = Text(rows, QStringLiteral("kjdm")).trimmed();
        source.fzdm1 = rows.AsInt64(QStringLiteral("fzdm1"));
        source.kjsx = rows.AsInt(QStringLiteral("kjsx"));
        source.fzsx = rows.AsInt(QStringLiteral("fzsx"));
        double je = 0, sl = 0;
        if (def.toKjfx == 0) {
            je = RoundTo(jfJE - dfJE, 2);
            sl = je == 0 ? 0 : RoundTo(jfSL - dfSL, 4);
            source.dfJE = je;
            source.dfSL = sl;
            source.dfDJ = Div(je, sl, 4);
        } else {
            je = RoundTo(dfJE - jfJE, 2);
            sl = je == 0 ? 0 : RoundTo(dfSL - jfSL, 4);
            source.jfJE = je;
            source.jfSL = sl;
            source.jfDJ = Div(je, sl, 4);
        }
        jfTotal = RoundTo(jfTotal + source.jfJE, 2);
        dfTotal = RoundTo(dfTotal + source.dfJE, 2);
        if (source.jfJE == 0 && source.dfJE == 0) {
            continue;
        }
        source.zeroQuantity = (source.kjsx == 4 || source.fzsx == 1) && je != 0 && sl == 0;
        lines.push_back(source);
        if (t != 0) {
            lines.push_back(TargetLine(source, to, t));
        }
    }
    if (t == 0 && (Cents(jfTotal) || Cents(dfTotal))) {
        PzLine sum;
        sum.zy = def.zy0;
        sum.kjdm = to;
        sum.jfJE = dfTotal;
        sum.dfJE = jfTotal;
        lines.push_back(sum);
    }
    if (lines.empty()) {
        return last;
    }
    WritePz(last + 1, def, std::move(lines));
    return last + 1;
}

// ---- class 3 ----

int AutoPzRun::MakeZjPz(const AutoPzRec& def, int last) {
    const QStringList howTo{
        QStringLiteral("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]"),
        QString()};
    DepreciationPlan plan;
    QString why;
    switch (ReadDepreciationPlan(step_.conn, year_, month_, &plan, &why)) {
        case ZjOutcome::Failed:
            Check(false, why);
            return last;
        case ZjOutcome::NoDepreciationAccount:
            memo_.Add({QString(),
                       QStringLiteral("　▲[") + def.zy0 +
                           QStringLiteral("]无法生成，因为会计科目属性的设置不符合要求！"),
                       QString(), QStringLiteral("　　启用固定资产功能的完整流程请见：")});
            memo_.Add(howTo);
            return last;
        case ZjOutcome::NothingToDepreciate:
            memo_.Add(
                {QString(), QStringLiteral("　△提示：生成的折旧为 0 ，原因请见："), QString()});
            memo_.Add(howTo);
            return last;
        case ZjOutcome::Lines:
            break;
    }
    // Every card's charge must land on a leaf account: otherwise the voucher would credit the
    // depreciation without its expense, or debit no account.
    QStringList badCards;
    for (const DepreciationCard& card : plan.cards) {
        if (!IsLeaf(card.kjdm)) {
            badCards << card.mc;
        }
    }
    bool badCharge = plan.charges.empty();
    for (const DepreciationCharge& charge : plan.charges) {
        badCharge = badCharge || !IsLeaf(charge.kjdm);
    }
    if (!badCards.isEmpty() || badCharge) {
        memo_.Add(
            {QString(),
             QStringLiteral("　▲[") + def.zy0 +
                 QStringLiteral("]无法生成，因为以下固定资产的折旧费用科目不存在或不是明细科目："),
             QStringLiteral("　　") + badCards.join(QStringLiteral("、")), QString(),
             QStringLiteral("　　启用固定资产功能的完整流程请见：")});
        memo_.Add(howTo);
        return last;
    }
    std::vector<PzLine> lines;
    for (const DepreciationCharge& charge : plan.charges) {
        PzLine line;
        line.zy = def.zy0;
        line.kjdm = charge.kjdm;
        line.fzdm1 = charge.fzdm1;
        line.kjsx = ChargeSx(charge.kjdm);
        line.jfJE = charge.amount;
        lines.push_back(line);
    }
    for (const DepreciationCard& card : plan.cards) {
        PzLine line;
        line.zy = def.zy0;
        line.kjdm = plan.account;
        line.fzdm1 = card.id;
        line.kjsx = 13;
        line.dfJE = card.amount;
        lines.push_back(line);
    }
    WritePz(last + 1, def, std::move(lines));
    return last + 1;
}

}  // namespace

bool PeriodEndAutoPzs::MakeAutoPzs(AutoVoucherStep& step) {
    AutoPzRun run(step);
    return run.Run();
}

double CalcAutoPzFormula(const QString& text, ReportFormulaRun& run, bool* failed) {
    QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    t.replace(QStringLiteral("？"), QStringLiteral("?"));
    if (!t.startsWith(u'?')) {
        return 0;
    }
    const QString body = CutFormulaText(t.mid(1));
    if (body.contains(QStringLiteral("序列"))) {
        *failed = true;
        return 0;
    }
    const FormulaResult result = CalcFormula(body, run.Context(), run);
    bool ok = false;
    const double value = result.value.trimmed().toDouble(&ok);
    if (!result.ok || !ok || !std::isfinite(value)) {
        *failed = true;
        return 0;
    }
    return value;
}

QStringList AutoPzErrorLines() {
    return {QStringLiteral("　▲错误：期末结转数据没有正确生成。"), QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　先去[日常业务]－[凭证检查]处进行检查，再运行本处。")};
}
