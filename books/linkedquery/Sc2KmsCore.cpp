/*
 * Turns the choices of the linked query window into SQL and its records into cell texts, without
 * running a query or keeping state. An account list starts in KmSql, and each of its records goes
 * through KmRow, whose last text is the attribute name. That name leads on to the items:
 * ItemsFollowAccount tells whether they follow the account, and BuildFzFilter turns the name into
 * a kind condition and a use condition. FzSql joins the two, and the caller must run the statement
 * with the params of the same filter. Heads, widths and row texts are tied together only by
 * position.
 */
#include "books/linkedquery/Sc2KmsCore.h"

#include <algorithm>
#include <optional>

#include "core/base/Codes.h"
#include "core/db/DbQuery.h"
#include "core/db/MyCommFrms.h"

namespace Sc2Kms {

namespace {

// The kind conditions of rdoGrpFzLB's items, in its order.
const QString kKindConditions[] = {
    QStringLiteral(" ((bh = 1) or (bh = 2)) "),
    QStringLiteral(" ((bh = 3) or (bh = 4)) "),
    QStringLiteral(" (bh = 5) "),
    QStringLiteral(" (bh = 6) "),
    QStringLiteral(" (bh = 7) "),
};
// Kept out of the array above because no radio item stands for these kinds and the array is
// indexed by FzKind; only an account's attribute leads here.
const QString kFixedAssetCondition = QStringLiteral(" ((bh =13) or (bh =14)) ");

// The kind of items an account's attribute calls for; nothing for a name that calls for none.
std::optional<QString> KindOfAttribute(const QString& name) {
    // The name is compared whole and untrimmed, so it must be spelled exactly as KmRow put it into
    // the grid.
    if (name == QStringLiteral("户头") || name == QStringLiteral("日记账")) {
        return kKindConditions[0];
    }
    if (name == QStringLiteral("实物") || name == QStringLiteral("实物加数量")) {
        return kKindConditions[1];
    }
    // A substring test, so that longer names such as 固定资产原值 are caught too.
    if (name.contains(QStringLiteral("固定资产"))) {
        return kFixedAssetCondition;
    }
    if (name == QStringLiteral("项目")) {
        return kKindConditions[2];
    }
    if (name == QStringLiteral("部门")) {
        return kKindConditions[3];
    }
    if (name == QStringLiteral("单位")) {
        return kKindConditions[4];
    }
    // Nothing rather than an empty string: BuildFzFilter then keeps the radio's kind, whereas an
    // empty condition would leave "where" followed directly by "and".
    return std::nullopt;
}

QString LbName(int lb) {
    // A code without a case of its own is not refused but reads 费用.
    switch (static_cast<KmLb>(lb)) {
        case KmLb::Assets:
            return QStringLiteral("资产");
        case KmLb::Liabilities:
            return QStringLiteral("负债");
        case KmLb::Equity:
            return QStringLiteral("权益");
        case KmLb::Income:
            return QStringLiteral("收入");
        case KmLb::Cost:
            return QStringLiteral("成本");
        default:
            return QStringLiteral("费用");
    }
}

}  // namespace

// The position of each text is the value of the matching enum, so texts and enumerators must be
// reordered together. A group name not tested below gets the FzKind texts.
QStringList RadioItems(const char* group) {
    const QString name = QString::fromLatin1(group);
    if (name == QLatin1String("KmMode")) {
        return {QStringLiteral("分级显示"), QStringLiteral("全级显示")};
    }
    if (name == QLatin1String("KmUse") || name == QLatin1String("FzUse")) {
        return name == QLatin1String("KmUse")
                   ? QStringList{QStringLiteral("全部"), QStringLiteral("有辅助"),
                                 QStringLiteral("无辅助")}
                   : QStringList{QStringLiteral("全部"), QStringLiteral("已用"),
                                 QStringLiteral("未用")};
    }
    return {QStringLiteral("户头"), QStringLiteral("实物"), QStringLiteral("项目"),
            QStringLiteral("部门"), QStringLiteral("单位")};
}

QString ChooserCaption(int sets) {
    return QStringLiteral("选择账套( 共 ") + QString::number(sets) + QStringLiteral(" 个)");
}

QString SetCaption(const QString& name, int beginYear, int beginMonth) {
    return name + QStringLiteral("( 启用年月：") + QString::number(beginYear) +
           QStringLiteral("年") + QString::number(beginMonth) + QStringLiteral("月)");
}

// ---- accounts ----

QStringList KmHeads() {
    return {QStringLiteral("行号"),   QStringLiteral("科目代码"), QStringLiteral("拼音码"),
            QStringLiteral("五笔码"), QStringLiteral("科目名称"), QStringLiteral("类别"),
            QStringLiteral("方向"),   QStringLiteral("核算属性")};
}

// One width per head of KmHeads, in the same order; a new column needs an entry in both and a text
// in KmRow.
std::vector<int> KmWidths() {
    return {28, 60, 60, 60, 180, 40, 40, 80};
}

QString KmSql(KmMode mode, KmUse use) {
    const QString table =
        mode == KmMode::Levels ? QStringLiteral("kjkmGL") : QStringLiteral("kjkmEndALL");
    QString condition;
    if (use == KmUse::WithItems) {
        condition = QStringLiteral(" where sx > 0 ");
    } else if (use == KmUse::WithoutItems) {
        condition = QStringLiteral(" where sx = 0 ");
    }
    // Sorting by code puts a parent right before its children, as 1002 before 1002001, which is
    // what makes the indented names read as a tree.
    return QStringLiteral("select * from ") + table + condition + QStringLiteral(" order by dm ");
}

QStringList KmRow(const DbRecord& account, KmMode mode) {
    QString name = account.AsString(QStringLiteral("mc"));
    if (mode == KmMode::Levels) {
        // The top level has jc 1 and no indent; jc 3 gives 2 levels below and so 8 blanks. A jc of
        // 0 or less counts as the top.
        const int below = account.AsInt(QStringLiteral("jc")) - 1;
        name = QString(4 * std::max(below, 0), u' ') + name;
    }
    // Seven texts for columns 1 to 7, so the attribute name, at index 6 here, lands in
    // kKmColAttribute. An fx other than debit reads 贷方.
    return {account.AsString(QStringLiteral("dm")),
            account.AsString(QStringLiteral("py")),
            account.AsString(QStringLiteral("wb")),
            name,
            LbName(account.AsInt(QStringLiteral("lb"))),
            account.AsInt(QStringLiteral("fx")) == ToCode(Fx::Debit) ? QStringLiteral("借方")
                                                                     : QStringLiteral("贷方"),
            GetKjsxName(account.AsInt(QStringLiteral("sx")), true)};
}

// ---- items ----

QStringList FzHeads() {
    return {QStringLiteral("行号"),   QStringLiteral("名称"),   QStringLiteral("核算属性"),
            QStringLiteral("拼音"),   QStringLiteral("五笔"),   QStringLiteral("单位名称"),
            QStringLiteral("地址"),   QStringLiteral("开户行"), QStringLiteral("账号"),
            QStringLiteral("联系人"), QStringLiteral("电话"),   QStringLiteral("传真"),
            QStringLiteral("eMAIL"),  QStringLiteral("备注")};
}

std::vector<int> FzWidths(FzKind kind) {
    const bool account = kind == FzKind::Account;
    const bool unit = kind == FzKind::Unit;
    const bool contacts = kind == FzKind::Project || unit;
    // Column 5, 单位名称, stays hidden for each kind, yet it keeps its place so that the positions
    // still match FzHeads and FzRow.
    const bool bank = account || unit;
    // 核算属性 tells a foreign-currency item from one in the books' currency: only 户头 items
    // (bank accounts, customers and suppliers) are kept in a foreign currency.
    return {28,
            200,
            account ? 60 : -1,
            60,
            60,
            -1,
            unit ? 150 : -1,
            bank ? 120 : -1,
            bank ? 100 : -1,
            contacts ? 100 : -1,
            contacts ? 100 : -1,
            contacts ? 100 : -1,
            contacts ? 100 : -1,
            100};
}

// Thirteen texts, one per head after 行号. Hidden columns are filled as well, since leaving one out
// would shift those behind it.
QStringList FzRow(const DbRecord& item) {
    return {item.AsString(QStringLiteral("mc")),
            IsForeignCurrency(item.AsInt(QStringLiteral("sx"))) ? QStringLiteral("外币")
                                                                : QStringLiteral("人民币"),
            item.AsString(QStringLiteral("py")),
            item.AsString(QStringLiteral("wb")),
            item.AsString(QStringLiteral("dwmc")),
            item.AsString(QStringLiteral("address")),
            item.AsString(QStringLiteral("bankDetail")),
            item.AsString(QStringLiteral("bankNO")),
            item.AsString(QStringLiteral("ren")),
            item.AsString(QStringLiteral("tel")),
            item.AsString(QStringLiteral("fax")),
            item.AsString(QStringLiteral("eMail")),
            item.AsString(QStringLiteral("bz"))};
}

FzFilter BuildFzFilter(FzKind kind, FzUse use, bool accountSelected, const QString& attributeName,
                       const QString& code) {
    FzFilter f;
    // The enum value is the index, so FzKind and the array must keep the same order and length.
    f.kind = kKindConditions[static_cast<int>(kind)];
    if (accountSelected) {
        f.kind = KindOfAttribute(attributeName).value_or(f.kind);
        // "true" rather than nothing, because the use condition begins with "and" and needs a term
        // before it.
        if (use == FzUse::Used) {
            f.kind = QStringLiteral(" true ");  // the use condition alone decides
        }
    }
    // Returns with no params, as this condition has no placeholder to bind.
    if (use == FzUse::All) {
        f.use = QStringLiteral(" and True ");
        return f;
    }
    // The "not" stands before the bracket around both lookups, so an unused item is one found
    // neither in voucher lines nor in opening rows.
    const QString negation = use == FzUse::Unused ? QStringLiteral("not ") : QString();
    if (!accountSelected) {
        f.use = QStringLiteral(" and ") + negation +
                QStringLiteral(
                    "( exists (select fzdm1 from pzgl where pzgl.fzdm1=fzkmgl.id)"
                    "     or exists (select fzdm1 from yegl where yegl.fzdm1=fzkmgl.id))");
        return f;
    }
    // The code is bound instead of written into the text, so a quote in it, as in 11'9, cannot end
    // the SQL string.
    f.use = QStringLiteral(" and ") + negation +
            QStringLiteral(
                "( exists (select fzdm1 from pzgl where pzgl.fzdm1=fzkmgl.id and pzgl.kjdm=?) "
                "    or exists (select fzdm1 from yegl where yegl.fzdm1=fzkmgl.id and "
                "yegl.kjdm=?))");
    // Given twice, once for each placeholder, in the order they appear; " 1122 " is bound as
    // "1122".
    f.params = {code.trimmed(), code.trimmed()};
    return f;
}

QString FzSql(const FzFilter& filter) {
    // The kind must come first, because only the use condition brings its own "and".
    return QStringLiteral("select * from fzkmGL where ") + filter.kind + filter.use +
           QStringLiteral(" order by mc COLLATE GBK");
}

bool ItemsFollowAccount(KmUse use, const QString& attributeName) {
    return use != KmUse::WithoutItems && !attributeName.trimmed().isEmpty();
}

}  // namespace Sc2Kms
