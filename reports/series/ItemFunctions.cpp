/*
 * Answers the auxiliary-item calls of report formulas from item balances, voucher sums and the
 * item table. A fetch code becomes a plan, the plan picks a dataset, and the rows matching the
 * account and item keys are summed from it. The series side keeps state between calls: OpenItems
 * fills a list and its id index, and Text finds names only there, so it needs OpenItems first.
 * Amount works from the id text alone and does not consult that list. The single-item side keeps
 * no list and looks its items up by name in the chosen dataset on each call.
 */
#include "reports/series/ItemFunctions.h"

#include <algorithm>
#include <optional>

#include "reports/AccountFunctions.h"
#include "reports/FormulaArguments.h"
#include "reports/FormulaBooks.h"

namespace {

// The dataset a fetch plan reads for the rows `match` takes: the item balances of the report
// month or of the plan's month (of the match's codes, or of every account), or the item voucher
// sums of the report year and the year before.
const ItemFigures* SetOfPlan(FormulaBooks& books, const ReportFormulaContext& c,
                             const FetchPlan& plan, const ItemRowMatch& match,
                             bool attributedSums) {
    // With everyAccount set the prefix is ignored, so whatever AccountCodePrefix made of "z" has
    // no effect on the dataset chosen here.
    const auto balances = [&](int year, int month) {
        return match.everyAccount ? books.ItemBalances(year, month)
                                  : books.ItemBalancesOf(match.prefix, year, month);
    };
    switch (plan.source) {
        case FetchSource::ReportMonth:
            return balances(c.FormulaYear, c.FormulaMonth);
        case FetchSource::Balances:
            return balances(plan.year, plan.month);
        case FetchSource::VoucherSums:
            return books.ItemVoucherSums(c.FormulaYear - 1, c.FormulaYear, attributedSums);
    }
    return nullptr;
}

// The figure of the plan over the rows `match` takes (its period set here).
double PlanSum(const ItemFigures* set, const FetchPlan& plan, ItemRowMatch& match,
               AmountKind what) {
    const auto [amount, quantity] = ItemColumnsOf(plan);
    match.period = plan.rows;
    return SumFzRows(set, amount, quantity, match, what, plan.signMode);
}

// A name with its blanks (" ", "　") removed.
QString WithoutBlanks(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // 0x3000 is the full-width space. Blanks inside the name go too, so "华东 公司" and "华东公司"
        // compare equal; the final trim takes off other white space, such as tabs, at the ends.
        if (c != QLatin1Char(' ') && c != QChar(0x3000)) {
            out += c;
        }
    }
    return out.trimmed();
}

}  // namespace

// The match is exact, so callers trim the word first; 0 doubles as "no kind" for
// ResolveFzSeriesKind.
int ItemKindOfWord(const QString& word) {
    static const QHash<QString, int> kinds{
        {QStringLiteral("户头"), 1}, {QStringLiteral("实物"), 3}, {QStringLiteral("项目"), 5},
        {QStringLiteral("部门"), 6}, {QStringLiteral("单位"), 7}, {QStringLiteral("固定资产"), 13}};
    return kinds.value(word, 0);
}

int ItemKindOfAttribute(int attribute) {
    switch (attribute) {
        case 2:
            return 1;
        case 4:
            return 3;
        case 14:
            return 13;
        // Other attributes pass through unchanged, 0 included, which lets KindOfAccount hand over
        // its "nothing found" value directly.
        default:
            return attribute;
    }
}

bool ItemKeyOf(const QString& idText, qint64* key) {
    const QString t = idText.trimmed();
    if (t.isEmpty()) {
        *key = kNoItemKey;
        return true;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Converting back and comparing admits only the canonical spelling: "7" is key 7, while "007"
    // and "+7" parse as 7 but print differently and are refused. On refusal *key is left
    // untouched.
    if (!ok || QString::number(v) != t) {
        return false;
    }
    *key = v;
    return true;
}

// ---- item series ----

int ItemSeriesFunctions::KindOfAccount(const QString& code) {
    const QString prefix = AccountCodePrefix(code);
    const AccountChart* chart = books_.Chart();
    // An empty prefix would match every account code, so it has to end here with "no kind".
    if (prefix.isEmpty() || chart == nullptr) {
        return 0;
    }
    // The first leaf in the order of attribute, then code (the chart's order).
    int best = 0;
    for (const AccountChart::Account& a : chart->Accounts()) {
        // best == 0 means nothing has been found yet. Only the smallest attribute matters for the
        // result: leaves with 14, 4 and 6 under the prefix give 4, which becomes kind 3.
        if (a.leaf && a.attribute > 0 && (best == 0 || a.attribute < best) &&
            a.code.startsWith(prefix)) {
            best = a.attribute;
        }
    }
    return ItemKindOfAttribute(best);
}

QStringList ItemSeriesFunctions::OpenItems(const QStringList& codes, int years, int kind) {
    // Clearing first means a refused or failed read leaves an empty list, so Text answers with
    // empty texts instead of items from an earlier walk.
    Forget();
    QStringList ids;
    const int y = context_.FormulaYear;
    std::vector<ItemRecord> items;
    // The range includes both ends: years 2 in report year 2024 reads 2023 to 2024, and years 1
    // reads 2024 alone.
    if (years <= 0 || !books_.ReadItems(codes, y - years + 1, y, &items)) {
        return ids;
    }
    for (ItemRecord& item : items) {
        if (kind > 0 && item.kind != kind) {
            continue;
        }
        // The size before push_back is the position the item is about to take. The id must be used
        // before the move in this loop body, and list_ and listed_ must grow together for Text to
        // index correctly.
        listed_.insert(item.id, static_cast<int>(list_.size()));
        ids << QString::number(item.id);
        list_.push_back(std::move(item));
    }
    return ids;
}

void ItemSeriesFunctions::Forget() {
    list_.clear();
    listed_.clear();
}

FunctionValue ItemSeriesFunctions::Text(const QString& itemId, ItemTextKind what) const {
    qint64 key = 0;
    // The index is searched only when the id text parsed; otherwise key would still be the initial
    // 0 and could hit an unrelated entry.
    const auto at = ItemKeyOf(itemId, &key) ? listed_.constFind(key) : listed_.constEnd();
    if (at == listed_.constEnd()) {
        return FunctionValue::Text(QString());
    }
    const ItemRecord& item = list_[static_cast<size_t>(*at)];
    switch (what) {
        case ItemTextKind::Name:
            return FunctionValue::Text(item.name);
        case ItemTextKind::Remark:
            return FunctionValue::Text(item.remark);
        case ItemTextKind::Unit:
            return FunctionValue::Text(item.unit);
    }
    return FunctionValue::Text(QString());
}

FunctionValue ItemSeriesFunctions::Amount(const QString& itemId, const QString& accountCode,
                                          const QString& fetchCode, const QString& monthShift,
                                          AmountKind what) {
    // Form 1 works with shift 0 whatever text is passed.
    const int shift = form_ == 2 ? WholeNumberArgument(monthShift) : 0;
    const std::optional<FetchPlan> plan =
        PlanFetchCode(WholeNumberArgument(fetchCode), shift, context_);
    // The plan is checked before the item and the account, so a bad fetch code is a failure even
    // where the other arguments would just give 0.
    if (!plan) {
        return FunctionValue::Failure();
    }
    ItemRowMatch match;
    // Only form 2 knows the "z" wildcard; in form 1 the same text is treated as an account code.
    match.everyAccount =
        form_ == 2 && accountCode.trimmed().compare(QLatin1String("z"), Qt::CaseInsensitive) == 0;
    match.prefix = AccountCodePrefix(accountCode);
    qint64 key = 0;
    // An empty id passes this test with kNoItemKey and is summed like any other key; an id that is
    // no number, or an account without a prefix, yields 0.
    if (!ItemKeyOf(itemId, &key) || (match.prefix.isEmpty() && !match.everyAccount)) {
        return FunctionValue::Number(0.0);
    }
    match.items = {key};
    return FunctionValue::Number(
        PlanSum(SetOfPlan(books_, context_, *plan, match, false), *plan, match, what));
}

// ---- single item ----

FunctionValue SingleItemFunctions::Fun1Fz(const QString& accountCode, const QString& itemName,
                                          const QString& fetchCode, const QString& monthShift,
                                          const QString& matchMode, AmountKind what) {
    const std::optional<FetchPlan> plan =
        PlanFetchCode(WholeNumberArgument(fetchCode), WholeNumberArgument(monthShift), context_);
    if (!plan) {
        return FunctionValue::Failure();
    }
    ItemRowMatch match;
    match.prefix = AccountCodePrefix(accountCode);
    if (match.prefix.isEmpty()) {
        return FunctionValue::Number(0.0);
    }
    // The same set supplies the keys to compare by name and the rows to sum, so only items that
    // occur in it can match. Unlike Amount, this path asks for the attributed voucher sums.
    const ItemFigures* set = SetOfPlan(books_, context_, *plan, match, true);
    const ItemTable* items = books_.Items();
    if (set == nullptr || items == nullptr) {
        return FunctionValue::Number(0.0);
    }
    // The items of the set whose name matches; a row without an item (fzdm1 Null or 0), or whose
    // item is gone, has the empty name.
    const QString name = WithoutBlanks(itemName);
    // Any non-blank text switches to prefix matching; its content is not looked at.
    const bool prefix = !matchMode.trimmed().isEmpty();
    for (const qint64 key : set->Items()) {
        // fzdm1 0 is no item, even where the set holds an item row numbered 0.
        const ItemRecord* item = key == kNoItemKey || key == 0 ? nullptr : items->Find(key);
        const QString itemText = item ? WithoutBlanks(item->name) : QString();
        // Several items may share a name or a prefix; all their keys are collected and summed as
        // one figure.
        if (prefix ? itemText.startsWith(name) : itemText == name) {
            match.items.push_back(key);
        }
    }
    if (match.items.empty()) {
        return FunctionValue::Number(0.0);
    }
    return FunctionValue::Number(PlanSum(set, *plan, match, what));
}
