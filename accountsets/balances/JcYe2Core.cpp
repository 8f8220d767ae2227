#include "accountsets/balances/JcYe2Core.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "core/base/MyCheckInput.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace {

// Two attributes that serve one item kind (户头 and 日记账, 实物 and 实物加数量, the two of
// 固定资产): the full check gives a stored row of the one the other without a word.
bool ArePairedAttributes(int a, int b) {
    const std::pair<Kjsx, Kjsx> pairs[] = {
        {Kjsx::Account, Kjsx::Journal},
        {Kjsx::Goods, Kjsx::GoodsWithQuantity},
        {Kjsx::FixedAssetDepreciation, Kjsx::FixedAssetCost},
    };
    for (const auto& [x, y] : pairs) {
        if ((a == ToCode(x) && b == ToCode(y)) || (a == ToCode(y) && b == ToCode(x))) {
            return true;
        }
    }
    return false;
}

double NumberOr0(const QString& text) {
    const std::optional<double> value = TextToFloat(text.trimmed());
    return value ? *value : 0.0;
}

std::int64_t Q4(double v) {
    return static_cast<std::int64_t>(RoundTo(v, 4) * 10000.0 + (v >= 0 ? 0.5 : -0.5));
}

bool QuantitiesZero(const YeFigures& f) {
    return Q4(f.nc2) == 0 && Q4(f.jf2) == 0 && Q4(f.df2) == 0 && Q4(f.yc2) == 0;
}

bool AmountsZero(const YeFigures& f) {
    return ToCents(f.nc) == 0 && ToCents(f.jf) == 0 && ToCents(f.df) == 0 && ToCents(f.yc) == 0;
}

QString N(double v) {
    return FloatToText(RoundTo(v, 2));
}

}  // namespace

int YeItemBhOfAttribute(int kjsx) {
    switch (static_cast<Kjsx>(kjsx)) {
        case Kjsx::Account:
        case Kjsx::Journal:
            return ToCode(FzBh::Account);
        case Kjsx::Goods:
        case Kjsx::GoodsWithQuantity:
            return ToCode(FzBh::Goods);
        case Kjsx::Project:
            return ToCode(FzBh::Project);
        case Kjsx::Department:
            return ToCode(FzBh::Department);
        case Kjsx::Unit:
            return ToCode(FzBh::Unit);
        case Kjsx::FixedAssetDepreciation:
        case Kjsx::FixedAssetCost:
            return ToCode(FzBh::FixedAssetDepreciation);
        case Kjsx::None:
            break;
    }
    return -1;
}

YeFigures YeFiguresOfTexts(const QStringList& texts) {
    auto at = [&](int i) { return i < texts.size() ? NumberOr0(texts[i]) : 0.0; };
    YeFigures f;
    f.nc = RoundTo(at(0), 2);
    f.jf = RoundTo(at(1), 2);
    f.df = RoundTo(at(2), 2);
    f.yc = RoundTo(at(3), 2);
    f.nc2 = RoundTo(at(4), 4);
    f.jf2 = RoundTo(at(5), 4);
    f.df2 = RoundTo(at(6), 4);
    f.yc2 = RoundTo(at(7), 4);
    return f;
}

int CheckYeTexts(const QStringList& texts, const QStringList& captions) {
    for (int i = 0; i < texts.size() && i < 8; ++i) {
        const QString text = texts[i].trimmed();
        if (text.isEmpty()) {
            continue;
        }
        if (!CheckNumInput(i < captions.size() ? captions[i] : QString(), text, kNumDecimal,
                           i < 4 ? 2 : 4, -1, -1)) {
            return i;
        }
    }
    return -1;
}

YeFigureClass YeClassify(const YeFigures& f) {
    const bool amounts = !AmountsZero(f);
    const bool quantities = !QuantitiesZero(f);
    if (!amounts && !quantities) {
        return YeFigureClass::AllZero;
    }
    if (!amounts) {
        return YeFigureClass::QuantitiesOnly;
    }
    return quantities ? YeFigureClass::Both : YeFigureClass::AmountsOnly;
}

YeRelation YeBalanceRelation(const YeFigures& f, Fx side, bool januaryStart) {
    if (januaryStart) {
        return YeRelation::Both;
    }
    bool amounts = false;
    bool quantities = false;
    if (side == Fx::Debit) {
        amounts = ToCents(f.nc + f.jf - f.df) == ToCents(f.yc);
        quantities = Q4(f.nc2 + f.jf2 - f.df2) == Q4(f.yc2);
    } else {
        amounts = ToCents(f.nc - f.jf + f.df) == ToCents(f.yc);
        quantities = Q4(f.nc2 - f.jf2 + f.df2) == Q4(f.yc2);
    }
    if (amounts) {
        return quantities ? YeRelation::Both : YeRelation::AmountsOnly;
    }
    return quantities ? YeRelation::QuantitiesOnly : YeRelation::Neither;
}

int YeValidityCode(const YeSelection& s) {
    if (!s.accountSelected) {
        return -1;
    }
    const int a = s.attribute;
    if (s.accountIllegal) {
        return 1;
    }
    const bool withItems = a != ToCode(Kjsx::None);
    if (!withItems && s.itemTreeHasNodes) {
        return 2;
    }
    if (withItems && !s.itemTreeHasNodes) {
        return 3;
    }
    if (s.itemSelected && s.itemIllegal) {
        return 4;
    }
    if (s.currentFlag != s.storedFlag) {
        return 5;
    }
    if (withItems && !s.itemSelected && s.classification != YeFigureClass::AllZero) {
        return 6;
    }
    // A foreign-currency item, or an account that keeps quantities, takes the second column.
    const bool wantsQuantity = s.currentFlag == 1 || HasQuantity(a);
    if (s.itemSelected && wantsQuantity && s.classification == YeFigureClass::AmountsOnly) {
        return 7;
    }
    const bool hasQuantities = s.classification == YeFigureClass::QuantitiesOnly ||
                               s.classification == YeFigureClass::Both;
    if (hasQuantities && (!s.itemSelected || !wantsQuantity)) {
        return 8;
    }
    if (s.relation != YeRelation::Both) {
        return 9;
    }
    return 0;
}

QStringList YeValidityBlock(int code, int mode, bool itemSelected) {
    if (code < 1 || code > 9) {
        return {};
    }
    const QString clearAll =
        QStringLiteral("  将上面的数据全部清空或全部输入0，再保存，就会清除掉。");
    QString statement;
    QStringList causes;
    QStringList remedies;
    switch (code) {
        case 1:
            statement = QStringLiteral("  该会计科目非末级科目。");
            causes = {
                QStringLiteral("  可能是你先输入了该会计科目的初始余额，"),
                QStringLiteral("  然后又在[会计科目与辅助科目设置]中增加了该会计科目的下级科目。")};
            remedies = {clearAll, QStringLiteral("  ( 可能需要重新选择账套才会从列表中消失 )")};
            break;
        case 2:
            statement = QStringLiteral("  该会计科目没有要求辅助核算，却有辅助科目。");
            causes = {QStringLiteral("  可能是你原来对该会计科目设置了属性(即要求辅助核算)，"),
                      QStringLiteral("  且输入了初始余额，"),
                      QStringLiteral("  而后来清除了该会计科目的属性(即不要求辅助核算)。")};
            remedies = {
                QStringLiteral(
                    "  将该会计科目下的全部辅助科目的数据全部清空或全部输入0，再保存，就会清除掉。"),
                QStringLiteral("  ( 可能需要重新选择会计科目，才不会再提示错误。)")};
            break;
        case 3:
            statement = QStringLiteral("  该会计科目要求辅助核算，却没有辅助科目。");
            causes = {QStringLiteral("  你还没有在[会计科目与辅助科目设置]中增加相应的辅助科目。")};
            remedies = {QStringLiteral("  请在[会计科目与辅助科目设置]中增加相应的辅助科目。")};
            break;
        case 4:
            statement = QStringLiteral("  该辅助科目与该会计科目不配套。");
            causes = {QStringLiteral("  可能是你原来对该会计科目设置了一种属性，"),
                      QStringLiteral("  且输入了初始余额，"),
                      QStringLiteral("  而后来又对该会计科目设置了另一种属性。")};
            remedies = {
                clearAll,
                QStringLiteral("  ( 可能需要重新选择会计科目，该辅助科目才会从右边列表中消失。)")};
            break;
        case 5:
            statement = QStringLiteral("  对该辅助科目是否进行外币核算有冲突。");
            causes = {QStringLiteral("  可能是你原来对该辅助科目设置要/不要外币核算，"),
                      QStringLiteral("  且输入了初始余额，"),
                      QStringLiteral("  而后来又对该辅助科目做了相反的设置。")};
            remedies = {clearAll, QStringLiteral("  然后再输入数据。"),
                        QStringLiteral("  ( 可能需要重新选择会计科目，才不会再提示错误。)")};
            break;
        case 6:
            statement = QStringLiteral("  该会计科目要求辅助核算，所以在会计科目处不能有数据。");
            causes = {QStringLiteral("  可能是你原来没有对该会计科目设置属性(即不要求辅助核算)"),
                      QStringLiteral("  且输入了初始余额，"),
                      QStringLiteral("  而后来又设置了属性(即要求辅助核算)。")};
            remedies = {clearAll, QStringLiteral("  ( 可能需要重新选择账套才不会再提示错误。)")};
            if (mode == 1) {
                remedies = {QStringLiteral("  选择会计科目，还要选择辅助科目，然后再输入数据；")};
            }
            break;
        case 7:
            statement = QStringLiteral("  该辅助科目要求数量或外币核算，却没有数量或外币数据。");
            causes = {QStringLiteral("  可能是你原来没有对该会计科目设置数量属性"),
                      QStringLiteral("  或者是你原来没有对该辅助科目设置外币属性"),
                      QStringLiteral("  且输入了初始余额，"),
                      QStringLiteral("  而后来又做了相反的设置。")};
            remedies = {QStringLiteral("  将上面的数量或外币数据补充完整再保存。"),
                        QStringLiteral("  ( 可能需要重新选择辅助科目才不会再提示错误。)")};
            break;
        case 8:
            if (itemSelected) {
                statement =
                    QStringLiteral("  该辅助科目没有要求数量或外币核算，却有数量或外币数据。");
                causes = {QStringLiteral("  可能是你原来对该会计科目设置了数量属性"),
                          QStringLiteral("  或者是你原来对该辅助科目设置了外币属性"),
                          QStringLiteral("  且输入了初始余额，"),
                          QStringLiteral("  而后来又做了相反的设置。")};
            } else {
                statement = QStringLiteral("  该会计科目不能有数量或外币数据。");
            }
            remedies = {
                QStringLiteral("  将上面的右边一列的数据全部清空或全部输入0，再保存，就会清除掉。"),
                QStringLiteral("  ( 可能需要重新选择辅助科目才不会再提示错误。)")};
            break;
        case 9:
            causes = {QStringLiteral("  数据不满足借贷余关系！"),
                      QStringLiteral("  对正常余额为借方的科目，应满足："),
                      QStringLiteral("  年初余额＋月初借方累计－月初贷方累计＝月初余额"),
                      QStringLiteral("  对正常余额为贷方的科目，应满足："),
                      QStringLiteral("  年初余额－月初借方累计＋月初贷方累计＝月初余额")};
            remedies = {
                QStringLiteral("  检查输入的数据是否有误。"),
                QStringLiteral("  若数据没有错误，则请在[会计科目与辅助科目设置]中检查该科目"),
                QStringLiteral("  的余额方向是否有误，若有误，则改之。")};
            break;
        default:
            break;
    }
    const bool shortened = mode == 1 && (code == 6 || code == 7 || code == 8);
    if (shortened && (code == 7 || code == 8)) {
        remedies.removeLast();
    }
    QStringList lines{QString(), QStringLiteral("●非法(%1)").arg(code, 2, 10, QLatin1Char('0'))};
    if (!statement.isEmpty()) {
        lines << statement;
    }
    lines << QString();
    if (!shortened) {
        lines << QStringLiteral("●产生原因") << causes << QString();
    }
    lines << QStringLiteral("●处理方法") << remedies << QString();
    return lines;
}

// ---- saving one combination ----

namespace {

YeFigures StoredFigures(const YeFigures& in, bool januaryStart) {
    YeFigures f = in;
    if (januaryStart) {
        f.jf = f.df = f.jf2 = f.df2 = 0;
        f.yc = f.nc;
        f.yc2 = f.nc2;
    }
    return f;
}

QVariantList YeRowValues(const YeRowKey& key, const YeFigures& f) {
    return {key.year,          key.month,        key.kjdm,          key.kjsx,
            key.fzdm1,         key.fzsx,         RoundTo(f.nc, 2),  RoundTo(f.jf, 2),
            RoundTo(f.df, 2),  RoundTo(f.yc, 2), RoundTo(f.nc2, 4), RoundTo(f.jf2, 4),
            RoundTo(f.df2, 4), RoundTo(f.yc2, 4)};
}

const QString kInsertYeRow = QStringLiteral(
    "insert into yeGL (year, month, kjdm, kjsx, fzdm1, fzsx, ncJE, jfjeLJ, dfjeLJ, "
    "JE, ncSL, jfslLJ, dfslLJ, SL) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

bool AppendYeRow(DbConnection& conn, const YeRowKey& key, const YeFigures& f, bool januaryStart,
                 QString* error) {
    return conn.Exec(kInsertYeRow, YeRowValues(key, StoredFigures(f, januaryStart)), error);
}

bool SaveYeEntry(const QString& dbFile, const YeRowKey& key, const YeFigures& in, bool januaryStart,
                 QString* error) {
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const YeFigures f = StoredFigures(in, januaryStart);
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        return fail(conn.ErrorText());
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return fail(tx.ErrorText());
    }
    std::unique_ptr<DbQuery> rows;
    if (!OpenQueryInConn(rows, conn,
                         QStringLiteral("select ID from yeGL where year = ? and kjdm = ? and "
                                        "fzdm1 = ? order by ID"),
                         {key.year, key.kjdm, key.fzdm1})) {
        return fail(rows->ErrorText());
    }
    std::vector<qint64> ids;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        ids.push_back(rows->AsInt64(QStringLiteral("ID")));
    }
    rows.reset();
    const bool deleteAll = YeClassify(f) == YeFigureClass::AllZero;
    for (size_t i = deleteAll ? 0 : 1; i < ids.size(); ++i) {
        if (!conn.Exec(QStringLiteral("delete from yeGL where ID = ?"), {ids[i]})) {
            return fail(conn.ErrorText());
        }
    }
    if (!deleteAll) {
        const QVariantList values = YeRowValues(key, f);
        bool ok = false;
        if (ids.empty()) {
            ok = conn.Exec(kInsertYeRow, values);
        } else {
            QVariantList withId = values;
            withId << ids.front();
            ok =
                conn.Exec(QStringLiteral("update yeGL set year = ?, month = ?, kjdm = ?, kjsx = ?, "
                                         "fzdm1 = ?, fzsx = ?, ncJE = ?, jfjeLJ = ?, dfjeLJ = ?, "
                                         "JE = ?, ncSL = ?, jfslLJ = ?, dfslLJ = ?, SL = ? "
                                         "where ID = ?"),
                          withId);
        }
        if (!ok) {
            return fail(conn.ErrorText());
        }
    }
    if (!tx.Commit()) {
        return fail(tx.ErrorText());
    }
    return true;
}

// ---- the full check ----

QString YeEmptyText() {
    return QStringLiteral(
        "余额表为空！\r\r注：\r如果所有科目均无余额，则可以都不输入，\r即：本步【账套初始数据录入】可以不做。");
}

YeCheckOutcome CheckYeRows(const std::vector<YeCheckRow>& rows,
                           const std::vector<YeCheckAccount>& accounts,
                           const std::vector<YeCheckItem>& items) {
    YeCheckOutcome out;
    std::array<double, 4> debit{0, 0, 0, 0};
    std::array<double, 4> credit{0, 0, 0, 0};
    const QString nl = QStringLiteral("\n");
    auto stop = [&](const QString& text) {
        out.faulty = true;
        out.message = text;
        return out;
    };
    for (const YeCheckRow& row : rows) {
        int kjsx = row.kjsx;
        QString fzName;
        int fzFlag = 0;
        const YeCheckAccount* account = nullptr;
        for (const YeCheckAccount& a : accounts) {
            if (a.dm == row.kjdm) {
                account = &a;
                break;
            }
        }
        if (account && ArePairedAttributes(kjsx, account->sx)) {
            out.repairs.emplace_back(row.id, account->sx);
            kjsx = account->sx;
        }
        if (!account) {
            return stop(QStringLiteral("非法(a)：\n\n会计代码为[") + row.kjdm +
                        QStringLiteral("]的科目非法") + nl + nl + QStringLiteral("不是末级科目！") +
                        nl + nl + QStringLiteral("请点击左列该科目查看说明。"));
        }
        const QString accountText = row.kjdm + QStringLiteral("_") + account->mc;
        if (kjsx != account->sx) {
            return stop(QStringLiteral("非法(b)：\n\n") + accountText + nl + nl +
                        QStringLiteral("已经输入了初始余额，又更改了其核算属性！") + nl + nl +
                        QStringLiteral("请点击左列该科目查看说明。"));
        }
        if (row.fzdm1 != 0) {
            for (const YeCheckItem& item : items) {
                if (item.id == row.fzdm1) {
                    fzName = item.mc;
                    fzFlag = item.sx;
                    break;
                }
            }
            if (row.fzsx != fzFlag) {
                return stop(QStringLiteral("非法(c)：\n\n辅助科目  ") + fzName + nl + nl +
                            QStringLiteral("已经输入了初始余额，又更改了其外币属性！") + nl + nl +
                            QStringLiteral("请点击左列该科目查看说明。"));
            }
        }
        const YeFigures& f = row.f;
        if (!HasQuantity(account->sx) && fzFlag != 1 &&
            (f.nc2 != 0 || f.jf2 != 0 || f.df2 != 0 || f.yc2 != 0)) {
            return stop(QStringLiteral("非法(d)：\n\n") + accountText + nl + nl + fzName + nl + nl +
                        QStringLiteral("没有要求数量或外币核算，却有相关数据！") + nl + nl +
                        QStringLiteral("请点击左列该科目、辅助科目查看说明。"));
        }
        const bool debitSide = account->fx == ToCode(Fx::Debit);
        const double left = debitSide ? f.nc + f.jf - f.df : f.nc - f.jf + f.df;
        if (ToCents(left) != ToCents(f.yc)) {
            return stop(
                (debitSide ? QStringLiteral("非法(e)：\n\n") : QStringLiteral("非法(f)：\n\n")) +
                accountText + nl + nl + fzName + nl + nl +
                QStringLiteral("金额数据不满足借贷余关系！") + nl + nl +
                QStringLiteral("请点击左列该科目、辅助科目查看说明。"));
        }
        std::array<double, 4>& sums = debitSide ? debit : credit;
        sums[0] += f.nc;
        sums[1] += f.jf;
        sums[2] += f.df;
        sums[3] += f.yc;
    }
    for (double& v : debit) {
        v = RoundTo(v, 2);
    }
    for (double& v : credit) {
        v = RoundTo(v, 2);
    }
    auto group = [&](const QString& head, const std::array<double, 4>& s) -> QString {
        return head + QStringLiteral("　　年初余    额 =") + N(s[0]) + nl +
               QStringLiteral("　　月初借方累计 =") + N(s[1]) + nl +
               QStringLiteral("　　月初贷方累计 =") + N(s[2]) + nl +
               QStringLiteral("　　月初余    额 =") + N(s[3]) + nl + nl;
    };
    QString report = group(QStringLiteral("一、正常余额方向为借方的科目：\n"), debit);
    report += (ToCents(debit[0] + debit[1] - debit[2]) == ToCents(debit[3])
                   ? QStringLiteral("　　满足")
                   : QStringLiteral("　　不满足")) +
              QStringLiteral("[ 年初余额 + 月初借方累计 - 月初贷方累计 = 月初余额 ]") + nl + nl;
    report += group(QStringLiteral("二、正常余额方向为贷方的科目：\n"), credit);
    report += (ToCents(credit[0] - credit[1] + credit[2]) == ToCents(credit[3])
                   ? QStringLiteral("　　满足")
                   : QStringLiteral("　　不满足")) +
              QStringLiteral("[ 年初余额 - 月初借方累计 + 月初贷方累计 = 月初余额 ]") + nl + nl;
    if (ToCents(debit[0]) == ToCents(credit[0]) && ToCents(debit[3]) == ToCents(credit[3])) {
        report += QStringLiteral("三、两类科目的金额关系【★★★ 正确 ★★★】！");
    } else {
        report += QStringLiteral("三、两类科目的金额关系【★★★ 错误 ★★★】！信息如下：") + nl + nl +
                  QStringLiteral("    借方科目年初余额 － 贷方科目年初余额 ＝ ") +
                  N(debit[0] - credit[0]) + nl +
                  QStringLiteral("    借方科目月初余额 － 贷方科目月初余额 ＝ ") +
                  N(debit[3] - credit[3]);
    }
    report += nl + nl + QStringLiteral("注：本处检测的是全部科目的借方合计与贷方合计是否相等，") +
              nl + QStringLiteral("    该数字与资产负债表的合计数不一定相等；") + nl +
              QStringLiteral("    因为资产负债表是借贷方混合计算，如：累计折旧从固定资产中扣减。");
    out.message = report;
    return out;
}

bool RunYeCheck(const QString& dbFile, int year, YeCheckOutcome* outcome, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, dbFile,
                   QStringLiteral("select * from yeGL where year = ? order by kjdm, fzdm1"),
                   {year})) {
        return fail(q->ErrorText());
    }
    std::vector<YeCheckRow> rows;
    for (q->First(); !q->Eof(); q->Next()) {
        YeCheckRow r;
        r.id = q->AsInt64(QStringLiteral("ID"));
        r.kjdm = q->AsString(QStringLiteral("kjdm"));
        r.fzdm1 = q->AsInt64(QStringLiteral("fzdm1"));
        r.kjsx = q->AsInt(QStringLiteral("kjsx"));
        r.fzsx = q->AsInt(QStringLiteral("fzsx"));
        r.f = {q->AsDouble(QStringLiteral("ncJE")),   q->AsDouble(QStringLiteral("jfjeLJ")),
               q->AsDouble(QStringLiteral("dfjeLJ")), q->AsDouble(QStringLiteral("JE")),
               q->AsDouble(QStringLiteral("ncSL")),   q->AsDouble(QStringLiteral("jfslLJ")),
               q->AsDouble(QStringLiteral("dfslLJ")), q->AsDouble(QStringLiteral("SL"))};
        rows.push_back(r);
    }
    if (rows.empty()) {
        *outcome = YeCheckOutcome{false, YeEmptyText(), {}};
        return true;
    }
    if (!OpenQuery(q, dbFile, QStringLiteral("select dm,mc,fx,sx from kjkmEndALL"))) {
        return fail(q->ErrorText());
    }
    std::vector<YeCheckAccount> accounts;
    for (q->First(); !q->Eof(); q->Next()) {
        accounts.push_back({q->AsString(QStringLiteral("dm")), q->AsString(QStringLiteral("mc")),
                            q->AsInt(QStringLiteral("fx")), q->AsInt(QStringLiteral("sx"))});
    }
    if (!OpenQuery(q, dbFile, QStringLiteral("select id,bh,mc,sx from fzkmGL"))) {
        return fail(q->ErrorText());
    }
    std::vector<YeCheckItem> items;
    for (q->First(); !q->Eof(); q->Next()) {
        items.push_back({q->AsInt64(QStringLiteral("id")), q->AsString(QStringLiteral("mc")),
                         q->AsInt(QStringLiteral("sx"))});
    }
    q.reset();
    YeCheckOutcome result = CheckYeRows(rows, accounts, items);
    if (!result.repairs.empty()) {
        DbConnection conn;
        if (!conn.Open(GetDbFullName(dbFile))) {
            return fail(conn.ErrorText());
        }
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            return fail(tx.ErrorText());
        }
        for (const auto& [id, sx] : result.repairs) {
            if (!conn.Exec(QStringLiteral("update yeGL set kjsx = ? where ID = ?"), {sx, id})) {
                return fail(conn.ErrorText());
            }
        }
        if (!tx.Commit()) {
            return fail(tx.ErrorText());
        }
    }
    *outcome = result;
    return true;
}
