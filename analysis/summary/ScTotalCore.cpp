#include "analysis/summary/ScTotalCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QRegularExpression>

#include "books/toolkit/BookText.h"
#include "core/base/MessageService.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace ScTotal {

namespace {

struct MeasureRow {
    const char16_t* radio;
    const char* field;
};
constexpr MeasureRow kMeasures[] = {
    {u"借方数量", "jfSL"}, {u"借方单价", "jfDJ"}, {u"借方金额", "jfJE"},
    {u"贷方数量", "dfSL"}, {u"贷方单价", "dfDJ"}, {u"贷方金额", "dfJE"},
};

int ClampMeasure(int measure) {
    return measure >= 0 && measure < 6 ? measure : kDefaultMeasure;
}

// A bound as the operator may write it: digits with at most one point and an optional sign,
// nothing else ("1e3", "5000;" and "1,000" are no numbers).
std::optional<double> ReadBound(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0.0;
    }
    if (!plain.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// True when the bound does not count: empty, or the number 0.
bool IsBoundEmpty(const QString& text) {
    const std::optional<double> value = ReadBound(text);
    return !value || *value == 0.0;
}

const QString kFigureList = QStringLiteral(
    " count(*) as 记录条数,"
    " sum(jfSL) as 借方数量, sum(jfJE) as 借方金额,"
    " round(iif(sum(jfSL) <> 0, sum(jfJE) / sum(jfSL), 0), 2) as 借方平均单价,"
    " sum(dfSL) as 贷方数量, sum(dfJE) as 贷方金额,"
    " round(iif(sum(dfSL) <> 0, sum(dfJE) / sum(dfSL), 0), 2) as 贷方平均单价 ");

// The lines of the period as _1km1y_pzGL gives them for the codes "0" to "z" (the values of
// LineParams), read from the table or found through the months' index: "+kjdm" keeps the
// planner off the index on the code (it compares in the column's collation all the same).
QString LinesFrom(const LinePlan& plan) {
    QString sql = plan.read == LineRead::Table ? QStringLiteral(" from pzGL not indexed where")
                                               : QStringLiteral(" from pzGL where");
    if (!plan.everyCodeInRange) {
        sql += plan.read == LineRead::Table ? QStringLiteral(" (kjdm >= ?) and (kjdm <= ?) and")
                                            : QStringLiteral(" (+kjdm >= ?) and (+kjdm <= ?) and");
    }
    return sql + QStringLiteral(" (year = ?) and ((month >= ?) and (month <= ?))");
}

QVariantList LineParams(const LinePlan& plan, int year, int month1, int month2) {
    QVariantList params;
    if (!plan.everyCodeInRange) {
        params << QStringLiteral("0") << QStringLiteral("z");
    }
    return params << year << month1 << month2;
}

QStringList FigureColumns() {
    return {QStringLiteral("记录条数"),     QStringLiteral("借方数量"), QStringLiteral("借方金额"),
            QStringLiteral("借方平均单价"), QStringLiteral("贷方数量"), QStringLiteral("贷方金额"),
            QStringLiteral("贷方平均单价")};
}

bool IsTextKind(int kind) {
    return kind == kZy || kind == kKjkm || kind == kFzkm || kind == kInterval;
}

}  // namespace

QStringList MeasureItems() {
    QStringList items;
    for (const MeasureRow& m : kMeasures) {
        items << QString::fromUtf16(m.radio);
    }
    return items;
}

QString MeasureField(int measure) {
    return QLatin1String(kMeasures[ClampMeasure(measure)].field);
}

QString TotalField(int kind, int measure) {
    switch (kind) {
        case kMonth:
            return QStringLiteral("month");
        case kDay:
            return QStringLiteral("day");
        case kPzh:
            return QStringLiteral("pzh");
        case kZy:
            return QStringLiteral("zy");
        case kKjkm:
            return QStringLiteral("kjdm,kjkmmc");
        case kFzkm:
            return QStringLiteral("fzkmmc1");
        default:
            return MeasureField(measure);
    }
}

QString TotalCaption(int kind, int measure) {
    switch (kind) {
        case kMonth:
            return QStringLiteral("月");
        case kDay:
            return QStringLiteral("日");
        case kPzh:
            return QStringLiteral("凭证号");
        case kZy:
            return QStringLiteral("摘要");
        case kKjkm:
            return QStringLiteral("会计科目");
        case kFzkm:
            return QStringLiteral("辅助科目");
        default:
            return QString::fromUtf16(kMeasures[ClampMeasure(measure)].radio) +
                   QStringLiteral("区间");
    }
}

QString ItemCaption(int kind, int measure) {
    return TotalCaption(kind, measure);
}

// ---- tick order ----

void TickOrder::Set(int kind, bool ticked) {
    if (kind < 1 || kind > TotalItemKinds) {
        return;
    }
    int& p = pos_[static_cast<size_t>(kind)];
    if (ticked) {
        if (p == 0) {
            p = Count() + 1;
        }
        return;
    }
    const int old = p;
    if (old == 0) {
        return;
    }
    p = 0;
    for (int& other : pos_) {
        if (other > old) {
            --other;
        }
    }
}

void TickOrder::Clear() {
    pos_.fill(0);
}

int TickOrder::Position(int kind) const {
    return kind >= 1 && kind <= TotalItemKinds ? pos_[static_cast<size_t>(kind)] : 0;
}

int TickOrder::Count() const {
    int n = 0;
    for (int k = 1; k <= TotalItemKinds; ++k) {
        n += pos_[static_cast<size_t>(k)] > 0 ? 1 : 0;
    }
    return n;
}

int TickOrder::KindAt(int position) const {
    if (position <= 0) {
        return 0;
    }
    for (int k = 1; k <= TotalItemKinds; ++k) {
        if (pos_[static_cast<size_t>(k)] == position) {
            return k;
        }
    }
    return 0;
}

QString TickOrder::Label(int kind) const {
    const int p = Position(kind);
    return p > 0 ? QString::number(p) : QString();
}

// ---- checks ----

CheckResult CheckTotalItems(const Conditions& c) {
    const int count = c.order.Count();
    if (count < TotalMinItems && c.lastAsCol) {
        ShowInformation(
            QStringLiteral("如果都没有勾选任何项目，就不能勾选[最后一个勾选项目作为列名]！"));
        return CheckResult::Stop;
    }
    if (count < TotalMinItems) {
        return CheckResult::NoItems;
    }
    if (count > TotalMaxItems) {
        ShowInformation(QStringLiteral("勾选项目不能超过 ") + QString::number(TotalMaxItems) +
                        QStringLiteral(" 个！"));
        return CheckResult::Stop;
    }
    if (c.lastAsCol && count < 2) {
        ShowInformation(
            QStringLiteral("勾选了[最后一个勾选项目作为列名]，那么上述的勾选个数就不能少于2个！"));
        return CheckResult::Stop;
    }
    if (c.order.Ticked(kInterval)) {
        std::array<double, 4> b{};
        for (size_t i = 0; i < 4; ++i) {
            const std::optional<double> value = ReadBound(c.bounds[i]);
            if (!value) {
                // A text that is no plain number stops here instead of reaching the statement.
                ShowInformation(QStringLiteral("数值区间为非法数值,请检查!"));
                return CheckResult::Stop;
            }
            b[i] = *value;
        }
        if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) {
            ShowInformation(QStringLiteral("勾选了数值项目，就必须输入数值区段！"));
            return CheckResult::Stop;
        }
        const bool ordered = (b[3] == 0 || (b[0] < b[1] && b[1] < b[2] && b[2] < b[3])) &&
                             (b[2] == 0 || (b[0] < b[1] && b[1] < b[2])) &&
                             (b[1] == 0 || b[0] < b[1]);
        // An empty first bound before a filled one would leave the first part without a bound.
        const bool firstMissing = c.bounds[0].trimmed().isEmpty();
        if (!ordered || firstMissing) {
            ShowInformation(QStringLiteral("数值区间有误：应从小到大、中间不能为空！"));
            return CheckResult::Stop;
        }
    }
    return CheckResult::Items;
}

std::vector<IntervalPart> IntervalParts(const std::array<QString, 4>& bounds) {
    std::vector<IntervalPart> parts;
    const QString t1 = bounds[0].trimmed();
    parts.push_back({QStringLiteral("1) 小于 ") + t1, ReadBound(t1).value_or(0)});
    int last = 0;  // the index of the last bound that counts
    for (int i = 1; i < 4; ++i) {
        if (IsBoundEmpty(bounds[static_cast<size_t>(i)])) {
            break;
        }
        const QString lo = bounds[static_cast<size_t>(i - 1)].trimmed();
        const QString hi = bounds[static_cast<size_t>(i)].trimmed();
        parts.push_back(
            {QString::number(i + 1) + QStringLiteral(") ") + lo + QStringLiteral(" 至 ") + hi,
             ReadBound(hi).value_or(0)});
        last = i;
    }
    parts.push_back({QString::number(last + 2) + QStringLiteral(") 大于 ") +
                         bounds[static_cast<size_t>(last)].trimmed(),
                     std::nullopt});
    return parts;
}

// ---- the statement ----
//
// The lines are those of A3 (the year's lines of _1km1y_pzGL for the codes "0" to "z", the
// account's full name from kjkmEndALL, the item's name from fzkmGL), read from pzGL itself so
// that the statement chooses how (LineRead).  They are summed in two
// steps: first by the line's own keys (month, day, voucher number, summary, account code, item
// id, the interval part), then, with the names joined to those far fewer sums, by the result's
// columns, so that two items of one name make one group as A3's name column makes them.  The
// groups, their order and their figures are those of the statement over A3 itself.

namespace {

// The line column behind a kind, for the first step.
QString LineKey(int kind) {
    switch (kind) {
        case kMonth:
            return QStringLiteral("month");
        case kDay:
            return QStringLiteral("day");
        case kPzh:
            return QStringLiteral("pzh");
        case kZy:
            return QStringLiteral("zy");
        case kKjkm:
            return QStringLiteral("kjdm");
        case kFzkm:
            return QStringLiteral("fzdm1");
        default:
            return QStringLiteral("part");
    }
}

// The result column of a kind in the second step, with its name.
QString ResultColumn(int kind, int measure) {
    const QString cap = TotalCaption(kind, measure);
    switch (kind) {
        case kKjkm:
            return QStringLiteral("s.kjdm as kjdm, b.mc as ") + cap;
        case kFzkm:
            return QStringLiteral("c.mc as ") + cap;
        default:
            return QStringLiteral("s.") + LineKey(kind) + QStringLiteral(" as ") + cap;
    }
}

// What the second step groups by for a kind; the last is the shown value the result is ordered by.
QStringList ResultGroup(int kind) {
    switch (kind) {
        case kKjkm:
            return {QStringLiteral("s.kjdm"), QStringLiteral("b.mc")};
        case kFzkm:
            return {QStringLiteral("c.mc")};
        default:
            return {QStringLiteral("s.") + LineKey(kind)};
    }
}

const QString kLineSums = QStringLiteral(
    " count(*) as n, sum(jfSL) as jfSL, sum(jfJE) as jfJE, sum(dfSL) as dfSL, sum(dfJE) as dfJE");

const QString kResultFigures = QStringLiteral(
    " sum(s.n) as 记录条数,"
    " sum(s.jfSL) as 借方数量, sum(s.jfJE) as 借方金额,"
    " round(iif(sum(s.jfSL) <> 0, sum(s.jfJE) / sum(s.jfSL), 0), 2) as 借方平均单价,"
    " sum(s.dfSL) as 贷方数量, sum(s.dfJE) as 贷方金额,"
    " round(iif(sum(s.dfSL) <> 0, sum(s.dfJE) / sum(s.dfSL), 0), 2) as 贷方平均单价 ");

}  // namespace

LinePlan ChooseLinePlan(const QString& dbFile, int year, int month1, int month2) {
    LinePlan plan;
    std::unique_ptr<DbConnection> conn;
    if (!OpenConn(conn, dbFile)) {
        CloseConn(conn, true);
        return plan;
    }
    auto number = [&conn](const QString& sql, const QVariantList& params, qint64* value) {
        return ReadRowsInConn(
            *conn, sql, params,
            [value](const DbRow& row) {
                *value = row.Int(0);
                return false;
            },
            nullptr);
    };
    // Each a seek of the index on the code.
    qint64 outside = 1;
    const bool codes = number(QStringLiteral("select exists (select 1 from pzGL where kjdm < ?) or "
                                             "exists (select 1 from pzGL where kjdm > ?) or "
                                             "exists (select 1 from pzGL where kjdm is null)"),
                              {QStringLiteral("0"), QStringLiteral("z")}, &outside);
    plan.everyCodeInRange = codes && outside == 0;
    // The period's share of the lines, from the lines whose numbers lie evenly spaced over the
    // set's (every line of a set of up to that many numbers): each a seek of the table.  They are
    // read in turn until those left cannot change the choice, which is thus the choice over all
    // of them: each line left adds to the lines found, and to those in the period or not.
    constexpr qint64 kSamples = 1000;
    constexpr double kIndexShare = 0.25;
    qint64 first = 0, last = -1;
    if (number(QStringLiteral("select min(id) from pzGL"), {}, &first) &&
        number(QStringLiteral("select max(id) from pzGL"), {}, &last) && last >= first) {
        const qint64 span = last - first + 1;
        const qint64 samples = std::min(span, kSamples);
        qint64 asked = 0;
        double found = 0, inPeriod = 0;
        bool index = false;
        const bool read = ReadRowsInConn(
            *conn,
            QStringLiteral("with recursive s(k) as (select 0 union all select k + 1 from s where "
                           "k + 1 < ?) select p.id is not null, p.year = ? and p.month >= ? and "
                           "p.month <= ? from s left join pzGL p on p.id = ? + s.k * ? / ?"),
            {samples, year, month1, month2, first, span, samples},
            [&](const DbRow& row) {
                ++asked;
                found += row.Int(0) != 0 ? 1 : 0;
                inPeriod += !row.IsNull(1) && row.Int(1) != 0 ? 1 : 0;
                const auto left = static_cast<double>(samples - asked);
                if (inPeriod >= (found + left) * kIndexShare) {
                    index = false;  // even with every line left found outside the period
                    return false;
                }
                if (inPeriod + left < (found + left) * kIndexShare) {
                    index = true;  // even with every line left found in the period
                    return false;
                }
                return true;
            },
            nullptr);
        if (read && index) {
            plan.read = LineRead::MonthIndex;
        }
    }
    CloseConn(conn, true);
    return plan;
}

std::optional<TotalStatement> BuildTotalSql(const Conditions& c, const LinePlan& plan) {
    const CheckResult check = CheckTotalItems(c);
    if (check == CheckResult::Stop) {
        return std::nullopt;
    }
    TotalStatement st;
    const int year = c.year.trimmed().toInt();
    const int m1 = c.month1.trimmed().toInt();
    const int m2 = c.month2.trimmed().toInt();
    const QString lines = LinesFrom(plan);
    if (check == CheckResult::NoItems) {
        const QString label = c.year.trimmed() + QStringLiteral("年") + c.month1.trimmed() +
                              QStringLiteral("月～") + c.month2.trimmed() +
                              QStringLiteral("月全部凭证");
        st.sql = QStringLiteral("select ? as 统计项目, ") + kFigureList + lines;
        st.params << label << LineParams(plan, year, m1, m2);
        st.columns << QStringLiteral("统计项目") << FigureColumns();
        return st;
    }
    st.itemized = true;
    const QString field = MeasureField(c.measure);
    const QString caption = TotalCaption(kInterval, c.measure);
    const bool interval = c.order.Ticked(kInterval);
    const std::vector<IntervalPart> parts =
        interval ? IntervalParts(c.bounds) : std::vector<IntervalPart>{};

    // First step: the lines' sums by their own keys; the interval part of a line is the first
    // part whose upper bound holds (the parts follow one another).
    QStringList lineKeys;
    QVariantList labelParams;
    QString partExpr;
    for (int p = 1; p <= TotalMaxItems; ++p) {
        const int kind = c.order.KindAt(p);
        if (kind == kInterval) {
            partExpr = QStringLiteral("case");
            for (const IntervalPart& part : parts) {
                if (part.upTo) {
                    partExpr += QStringLiteral(" when ") + field + QStringLiteral(" <= ? then ?");
                    labelParams << *part.upTo << part.label;
                } else {
                    partExpr += QStringLiteral(" else ?");
                    labelParams << part.label;
                }
            }
            partExpr += QStringLiteral(" end");
        } else if (kind != 0) {
            lineKeys << LineKey(kind);
        }
    }
    QString inner = QStringLiteral("select ");
    if (!lineKeys.isEmpty()) {
        inner += lineKeys.join(u',') + u',';
    }
    if (interval) {
        inner += partExpr + QStringLiteral(" as part,");
    }
    inner += kLineSums + lines;
    if (interval) {
        inner += QStringLiteral(" and (") + field + QStringLiteral(" is not null)");
    }
    QStringList innerGroup = lineKeys;
    if (interval) {
        innerGroup << QStringLiteral("part");
    }
    inner += QStringLiteral(" group by ") + innerGroup.join(u',');

    // Second step: the result's columns in tick order, the names joined.  The groups are sorted
    // once: the grouping terms are the order's (the texts in GBK order), then the texts as they
    // are (GBK order takes "a" and "A" as one), so that SQLite groups and orders in one sorting
    // instead of grouping in one and ordering the groups in a second.  Rows the order leaves
    // tied come in the order of the texts as they are.
    QStringList select, sortTerms, exactTerms;
    for (int p = 1; p <= TotalMaxItems; ++p) {
        const int kind = c.order.KindAt(p);
        if (kind == 0) {
            continue;
        }
        select << ResultColumn(kind, c.measure);
        const QStringList keys = ResultGroup(kind);
        if (IsTextKind(kind)) {
            sortTerms << keys.last() + QStringLiteral(" collate GBK");
            exactTerms << keys;
        } else {
            sortTerms << keys.last();
        }
    }
    const QString groupOrder = (sortTerms + exactTerms).join(u',');
    QString joins;
    if (c.order.Ticked(kKjkm)) {
        joins += QStringLiteral(" left join kjkmEndALL b on s.kjdm = b.dm");
    }
    if (c.order.Ticked(kFzkm)) {
        joins += QStringLiteral(" left join fzkmGL c on s.fzdm1 = c.id");
    }
    if (interval && lineKeys.isEmpty()) {
        // Only the interval: one row per part, a part without lines included (count 0), as
        // the statement of one select per part gives them.
        QStringList values;
        QVariantList valueParams;
        for (const IntervalPart& part : parts) {
            values << QStringLiteral("(?)");
            valueParams << part.label;
        }
        st.sql = QStringLiteral("select p.column1 as ") + caption +
                 QStringLiteral(
                     ", coalesce(s.n, 0) as 记录条数, s.jfSL as 借方数量,"
                     " s.jfJE as 借方金额,"
                     " round(iif(s.jfSL <> 0, s.jfJE / s.jfSL, 0), 2) as 借方平均单价,"
                     " s.dfSL as 贷方数量, s.dfJE as 贷方金额,"
                     " round(iif(s.dfSL <> 0, s.dfJE / s.dfSL, 0), 2) as 贷方平均单价 "
                     "from (values ") +
                 values.join(u',') + QStringLiteral(") p left join (") + inner +
                 QStringLiteral(") s on s.part = p.column1 order by ") + caption +
                 QStringLiteral(" collate GBK");
        st.params << valueParams << labelParams << LineParams(plan, year, m1, m2);
        st.columns << caption << FigureColumns();
        return st;
    }
    st.sql = QStringLiteral("select ") + select.join(u',') + u',' + kResultFigures +
             QStringLiteral(" from (") + inner + QStringLiteral(") s") + joins +
             QStringLiteral(" group by ") + groupOrder + QStringLiteral(" order by ") + groupOrder;
    st.params << labelParams << LineParams(plan, year, m1, m2);
    for (int p = 1; p <= TotalMaxItems; ++p) {
        const int kind = c.order.KindAt(p);
        if (kind == kKjkm) {
            st.columns << QStringLiteral("kjdm");
        }
        if (kind != 0) {
            st.columns << TotalCaption(kind, c.measure);
        }
    }
    st.columns << FigureColumns();
    return st;
}

// ---- the result ----

TotalResult::TotalResult(QStringList columns) : columns_(std::move(columns)) {
    const QStringList figures = FigureColumns();
    for (const QString& name : columns_) {
        if (figures.contains(name)) {
            numberCol_.push_back(numbers_++);
            textCol_.push_back(-1);
        } else {
            numberCol_.push_back(-1);
            textCol_.push_back(texts_++);
        }
    }
}

TotalResult TotalResult::FromTexts(const QStringList& columns,
                                   const std::vector<QStringList>& rows) {
    TotalResult r(columns);
    for (const QStringList& row : rows) {
        r.BeginRow();
        for (int c = 0; c < r.ColCount(); ++c) {
            const QString text = row.value(c);
            if (text.isEmpty()) {
                r.AddNull();
            } else if (r.IsNumberColumn(c)) {
                r.AddNumber(text.toDouble());
            } else {
                r.AddText(text);
            }
        }
    }
    return r;
}

int TotalResult::Column(const QString& name) const {
    return static_cast<int>(columns_.indexOf(name));
}

QString TotalResult::Text(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= ColCount()) {
        return {};
    }
    const int n = numberCol_[static_cast<size_t>(col)];
    if (n >= 0) {
        const double v = NumberCell(row, n);
        return std::isnan(v) ? QString() : BookText::GeneralNumber(v);
    }
    const quint32 i = TextCell(row, textCol_[static_cast<size_t>(col)]);
    return i == 0 ? QString() : pool_[i - 1];
}

double TotalResult::Number(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= ColCount()) {
        return 0.0;
    }
    const int n = numberCol_[static_cast<size_t>(col)];
    if (n < 0) {
        return 0.0;
    }
    const double v = NumberCell(row, n);
    return std::isnan(v) ? 0.0 : v;
}

QStringList TotalResult::Row(int row) const {
    QStringList texts;
    for (int c = 0; c < ColCount(); ++c) {
        texts << Text(row, c);
    }
    return texts;
}

double& TotalResult::NumberCell(int row, int n) {
    return numberBlocks_[static_cast<size_t>(row / kBlockRows)]
                        [static_cast<size_t>(row % kBlockRows) * numbers_ + n];
}

double TotalResult::NumberCell(int row, int n) const {
    return numberBlocks_[static_cast<size_t>(row / kBlockRows)]
                        [static_cast<size_t>(row % kBlockRows) * numbers_ + n];
}

quint32& TotalResult::TextCell(int row, int t) {
    return textBlocks_[static_cast<size_t>(row / kBlockRows)]
                      [static_cast<size_t>(row % kBlockRows) * texts_ + t];
}

quint32 TotalResult::TextCell(int row, int t) const {
    return textBlocks_[static_cast<size_t>(row / kBlockRows)]
                      [static_cast<size_t>(row % kBlockRows) * texts_ + t];
}

void TotalResult::BeginRow() {
    if (rows_ % kBlockRows == 0) {
        numberBlocks_.emplace_back().reserve(static_cast<size_t>(kBlockRows) * numbers_);
        textBlocks_.emplace_back().reserve(static_cast<size_t>(kBlockRows) * texts_);
    }
    ++rows_;
    next_ = 0;
    std::vector<double>& numbers = numberBlocks_.back();
    numbers.resize(numbers.size() + static_cast<size_t>(numbers_),
                   std::numeric_limits<double>::quiet_NaN());
    std::vector<quint32>& texts = textBlocks_.back();
    texts.resize(texts.size() + static_cast<size_t>(texts_), 0);
}

void TotalResult::AddNull() {
    ++next_;
}

void TotalResult::AddNumber(double value) {
    if (next_ < ColCount() && numberCol_[static_cast<size_t>(next_)] >= 0) {
        NumberCell(rows_ - 1, numberCol_[static_cast<size_t>(next_)]) = value;
    }
    ++next_;
}

void TotalResult::AddText(const QString& text) {
    if (next_ < ColCount() && textCol_[static_cast<size_t>(next_)] >= 0) {
        auto found = poolIndex_.constFind(text);
        quint32 index = 0;
        if (found != poolIndex_.cend()) {
            index = *found;
        } else {
            pool_.push_back(text);
            index = static_cast<quint32>(pool_.size());
            poolIndex_.insert(text, index);
        }
        TextCell(rows_ - 1, textCol_[static_cast<size_t>(next_)]) = index;
    }
    ++next_;
}

namespace {
// The connection's cache while the statement runs (kB); SQLite sorts at least 250 pages in memory
// whatever the cache.
constexpr int kStatementCacheKb = 256;
}  // namespace

bool OpenTotal(const QString& dbFile, const TotalStatement& statement, TotalResult* result,
               QString* error) {
    std::unique_ptr<DbConnection> conn;
    if (!OpenConn(conn, dbFile)) {
        if (error != nullptr) {
            *error = conn ? conn->ErrorText() : QString();
        }
        CloseConn(conn, true);
        return false;
    }
    // SQLite keeps the rows it sorts to group them in memory up to the connection's cache size
    // (beyond it they go to a temporary file), beside the pages it caches: for the length of the
    // statement the cache is kept small, so that the sorting costs little more memory than the
    // result, and then given back its size.
    qint64 cacheSize = 0;
    const bool cacheRead = ReadRowsInConn(
        *conn, QStringLiteral("PRAGMA cache_size"), {},
        [&cacheSize](const DbRow& row) {
            cacheSize = row.Int(0);
            return false;
        },
        nullptr);
    if (cacheRead && cacheSize != 0) {
        (void)conn->Exec(QStringLiteral("PRAGMA cache_size = %1").arg(kStatementCacheKb * -1));
    }
    TotalResult r(statement.columns);
    const int cols = r.ColCount();
    const bool read = ReadRowsInConn(
        *conn, statement.sql, statement.params,
        [&r, cols](const DbRow& row) {
            r.BeginRow();
            for (int c = 0; c < cols; ++c) {
                if (c >= row.ColumnCount() || row.IsNull(c)) {
                    r.AddNull();
                } else if (r.IsNumberColumn(c)) {
                    r.AddNumber(row.Double(c));
                } else {
                    r.AddText(row.Text(c));
                }
            }
            return true;
        },
        error);
    if (cacheRead && cacheSize != 0) {
        (void)conn->Exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize));
    }
    CloseConn(conn, true);
    if (!read) {
        return false;
    }
    *result = std::move(r);
    return true;
}

int FirstDataCol(const TickOrder& order, bool pivot) {
    const int n = order.Count();
    if (!pivot) {
        return n + (order.Ticked(kKjkm) ? 2 : 1);
    }
    return n + (order.Ticked(kKjkm) && order.LastKind() != kKjkm ? 1 : 0);
}

// ---- the plain layout ----

PlainTable::PlainTable(std::shared_ptr<const TotalResult> result) : result_(std::move(result)) {
    const TotalResult& r = *result_;
    const int cc = r.ColCount() + 1;
    heads_ << QStringLiteral("行号");
    widths_.assign(static_cast<size_t>(cc), 180);
    widths_[0] = 35;
    for (int c = 1; c < cc; ++c) {
        QString head = r.Columns()[c - 1];
        int width = 180;
        if (head == QLatin1String("kjdm")) {
            head = QStringLiteral("科目代码");
            width = 90;
        } else if (head == QStringLiteral("月") || head == QStringLiteral("日")) {
            width = 25;
        } else if (head == QStringLiteral("凭证号")) {
            width = 40;
        }
        heads_ << head;
        widths_[static_cast<size_t>(c)] = width;
    }
    if (cc >= 8) {
        widths_[static_cast<size_t>(cc - 7)] = 55;
        const int figures[] = {80, 120, 110, 80, 120, 110};
        for (int i = 0; i < 6; ++i) {
            widths_[static_cast<size_t>(cc - 6 + i)] = figures[i];
        }
    }
    dataRows_ = std::max(r.RowCount(), 1);

    // The "合计" row: 记录条数 and the four quantities and amounts summed, the sums rounded to
    // 2 decimals before the average prices are taken from them.
    double count = 0, jfSL = 0, jfJE = 0, dfSL = 0, dfJE = 0;
    const int iCount = r.Column(QStringLiteral("记录条数"));
    const int iJfSL = r.Column(QStringLiteral("借方数量"));
    const int iJfJE = r.Column(QStringLiteral("借方金额"));
    const int iDfSL = r.Column(QStringLiteral("贷方数量"));
    const int iDfJE = r.Column(QStringLiteral("贷方金额"));
    for (int row = 0; row < r.RowCount(); ++row) {
        count += r.Number(row, iCount);
        jfSL += r.Number(row, iJfSL);
        jfJE += r.Number(row, iJfJE);
        dfSL += r.Number(row, iDfSL);
        dfJE += r.Number(row, iDfJE);
    }
    jfSL = RoundTo(jfSL, 2);
    jfJE = RoundTo(jfJE, 2);
    dfSL = RoundTo(dfSL, 2);
    dfJE = RoundTo(dfJE, 2);
    const double jfDJ = jfSL != 0 ? RoundTo(jfJE / jfSL, 2) : 0;
    const double dfDJ = dfSL != 0 ? RoundTo(dfJE / dfSL, 2) : 0;
    total_.resize(cc);
    total_[0] = QString::number(RowCount() - 1);
    if (cc > 1) {
        total_[1] = QStringLiteral("合计");
    }
    if (cc >= 8) {
        total_[cc - 7] = BookText::GeneralNumber(count);
        const double figures[] = {jfSL, jfJE, jfDJ, dfSL, dfJE, dfDJ};
        for (int i = 0; i < 6; ++i) {
            total_[cc - 6 + i] = BookText::GeneralNumber(figures[i]);
        }
    }
}

QString PlainTable::Cell(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) {
        return {};
    }
    if (row == 0) {
        return heads_[col];
    }
    if (row == RowCount() - 1) {
        return total_[col];
    }
    if (col == 0) {
        return QString::number(row);
    }
    const QString text = result_->Text(row - 1, col - 1);
    return text == QLatin1String("0") || text == QLatin1String("0.00") ? QString() : text;
}

GridData PlainTable::ToGridData() const {
    GridData g;
    g.fixedRows = 1;
    g.fixedCols = 1;
    g.colWidths = widths_;
    g.rows.reserve(static_cast<size_t>(RowCount()));
    for (int r = 0; r < RowCount(); ++r) {
        QStringList row;
        row.reserve(ColCount());
        for (int c = 0; c < ColCount(); ++c) {
            row << Cell(c, r);
        }
        g.rows.push_back(std::move(row));
    }
    return g;
}

GridData PlainGrid(const TotalResult& result) {
    return PlainTable(std::make_shared<const TotalResult>(result)).ToGridData();
}

std::vector<std::optional<int>> FigureWidths(const QStringList& heads,
                                             const std::array<bool, 6>& shown) {
    std::vector<std::optional<int>> widths(static_cast<size_t>(heads.size()));
    for (int c = 1; c < heads.size(); ++c) {
        const QString& h = heads[c];
        int figure = -1;
        if (h == QStringLiteral("借方数量")) {
            figure = kJfSL;
        } else if (h == QStringLiteral("贷方数量")) {
            figure = kDfSL;
        } else if (h == QStringLiteral("借方金额")) {
            figure = kJfJE;
        } else if (h == QStringLiteral("贷方金额")) {
            figure = kDfJE;
        } else if (h == QStringLiteral("借方单价") || h == QStringLiteral("借方平均单价")) {
            figure = kJfDJ;
        } else if (h == QStringLiteral("贷方单价") || h == QStringLiteral("贷方平均单价")) {
            figure = kDfDJ;
        }
        if (figure >= 0) {
            widths[static_cast<size_t>(c)] = shown[static_cast<size_t>(figure)] ? 120 : -1;
        }
    }
    return widths;
}

QString PlainCellText(int col, int row, int colCount, const QString& text) {
    const QString t = text.trimmed();
    if (row < 1 || t.isEmpty()) {
        return t;
    }
    const int fromRight = colCount - col;
    int width = 0;
    if (fromRight == 6 || fromRight == 3) {
        width = 8;
    } else if (fromRight == 5 || fromRight == 2) {
        width = 15;
    } else if (fromRight == 4 || fromRight == 1) {
        width = 14;
    }
    if (width == 0) {
        return t;
    }
    return BookText::CellFigure(t, width, 2).trimmed();
}

bool PlainCellLeft(int col, int row, int colCount) {
    return row > 0 && col > 0 && col < colCount - 7;
}

QString ExportName(const QString& setName) {
    return setName + QStringLiteral("_凭证万能汇总统计表.xls");
}

QString NoDataText(const Conditions& c) {
    return c.year + QStringLiteral("年") + c.month1 + QStringLiteral("月～") + c.month2 +
           QStringLiteral("月没有数据");
}

}  // namespace ScTotal
