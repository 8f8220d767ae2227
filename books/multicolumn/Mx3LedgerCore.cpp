#include "books/multicolumn/Mx3LedgerCore.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <QHash>

#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookText.h"
#include "core/db/DbFunctions.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/text/Rounding.h"

namespace Mx3Ledger {

namespace {

// A figure of the statements rounded to whole cents (a Null counts 0).
qint64 Cents(const QVariant& value) {
    if (value.isNull()) {
        return 0;
    }
    return std::llround(RoundTo(value.toDouble(), 2) * 100.0);
}

QString CentsText(qint64 cents) {
    return BookText::PlainNumber(static_cast<double>(cents) / 100.0, 2);
}

QString ValueText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

bool IsTotal(int flag) {
    return IsTotalRow(flag);
}

bool IsOpeningRow(int flag) {
    return flag == ToCode(LedgerFlag::YearOpening) || flag == ToCode(LedgerFlag::MonthOpening);
}

}  // namespace

// ---- the account list ----

QString KjkmEntry(int jc, const QString& dm, const QString& mc) {
    return QString(2 * std::max(jc, 0), u' ') + dm.leftJustified(kCodeWidth, u' ', true) + mc;
}

QStringList UsedCodes(const QString& dbName, int use, const QString& year) {
    QStringList codes;
    QString sql;
    QVariantList params;
    if (use == ToCode(ListUse::EverUsed)) {
        sql = QStringLiteral("SELECT DISTINCT kjdm FROM pzGL UNION SELECT DISTINCT kjdm FROM yeGL");
    } else if (use == ToCode(ListUse::UsedThisYear)) {
        sql = QStringLiteral(
            "SELECT DISTINCT kjdm FROM pzGL WHERE year = ? UNION "
            "SELECT DISTINCT kjdm FROM yeGL WHERE year = ?");
        params = {year, year};
    } else {
        return codes;
    }
    std::unique_ptr<DbQuery> q;
    if (OpenQuery(q, dbName, sql, params)) {
        for (q->First(); !q->Eof(); q->Next()) {
            codes << q->AsString(QStringLiteral("kjdm")).trimmed().toLower();
        }
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<ListEntry> ParentEntries(const DbQuery& chart, int use, const QStringList& usedCodes,
                                     const QString& filter) {
    std::vector<ListEntry> entries;
    const int dmCol = chart.FieldIndex(QStringLiteral("dm"));
    const int mcCol = chart.FieldIndex(QStringLiteral("mc"));
    const int pyCol = chart.FieldIndex(QStringLiteral("py"));
    const int wbCol = chart.FieldIndex(QStringLiteral("wb"));
    const int jcCol = chart.FieldIndex(QStringLiteral("jc"));
    const int mjCol = chart.FieldIndex(QStringLiteral("mj"));
    if (dmCol < 0 || mcCol < 0 || jcCol < 0 || mjCol < 0) {
        return entries;
    }
    const bool byUse = use == ToCode(ListUse::EverUsed) || use == ToCode(ListUse::UsedThisYear);
    for (int r = 1; r <= chart.RecordCount(); ++r) {
        if (chart.ValueAt(r, mjCol).toBool()) {
            continue;
        }
        const QString dm = chart.ValueAt(r, dmCol).toString().trimmed();
        if (byUse) {
            // Some used code begins with the parent's code: the first used code not below it.
            const QString key = dm.toLower();
            const auto at = std::lower_bound(usedCodes.begin(), usedCodes.end(), key);
            if (at == usedCodes.end() || !at->startsWith(key)) {
                continue;
            }
        }
        const QString mc = chart.ValueAt(r, mcCol).toString().trimmed();
        if (!BookText::FilterMatches(
                filter, {dm, mc, pyCol >= 0 ? chart.ValueAt(r, pyCol).toString() : QString(),
                         wbCol >= 0 ? chart.ValueAt(r, wbCol).toString() : QString()})) {
            continue;
        }
        entries.push_back({dm, KjkmEntry(chart.ValueAt(r, jcCol).toInt(), dm, mc)});
    }
    return entries;
}

// ---- the columns ----

std::vector<Column> ListColumns(const QStringList& codes,
                                const std::function<QString(const QString&)>& nameOf) {
    const int n = static_cast<int>(codes.size());
    std::vector<Column> columns;
    columns.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QString code = codes[i].trimmed();
        columns.push_back(
            {code, nameOf ? nameOf(code) : QString(), kFixedCols + i, kFixedCols + n + i});
    }
    return columns;
}

void SortColumnsByName(std::vector<Column>& columns) {
    const size_t n = columns.size();
    if (n < 2) {
        return;
    }
    std::vector<QByteArray> names;
    names.reserve(n);
    for (const Column& c : columns) {
        names.push_back(Gbk::Encode(c.name));
    }
    auto less = [&names](size_t a, size_t b) {
        return std::lexicographical_compare(
            names[a].begin(), names[a].end(), names[b].begin(), names[b].end(),
            [](char x, char y) { return static_cast<uchar>(x) < static_cast<uchar>(y); });
    };
    std::vector<bool> marked(n, false);
    std::vector<size_t> order;
    order.reserve(n);
    while (order.size() < n) {
        for (size_t p = 0; p < n; ++p) {
            if (marked[p]) {
                continue;
            }
            size_t take = p;
            for (size_t q = 0; q < n; ++q) {
                if (!marked[q] && less(q, p) && (take == p || less(q, take))) {
                    take = q;
                }
            }
            marked[take] = true;
            order.push_back(take);
        }
    }
    std::vector<Column> sorted = columns;
    for (size_t i = 0; i < n; ++i) {
        sorted[i].code = columns[order[i]].code;
        sorted[i].name = columns[order[i]].name;
    }
    columns = std::move(sorted);
}

QStringList Heads(const std::vector<Column>& columns, Direction direction) {
    QStringList heads{QStringLiteral("行号"), QStringLiteral("年"),     QStringLiteral("月"),
                      QStringLiteral("日"),   QStringLiteral("凭证号"), QStringLiteral("附件数"),
                      QStringLiteral("摘要"), QStringLiteral("借方"),   QStringLiteral("贷方"),
                      QStringLiteral("余额")};
    const QString debitMark = direction == Direction::Debit ? QString() : QStringLiteral("_j");
    const QString creditMark = direction == Direction::Credit ? QString() : QStringLiteral("_d");
    for (const Column& c : columns) {
        heads << c.name + debitMark;
    }
    for (const Column& c : columns) {
        heads << c.name + creditMark;
    }
    return heads;
}

std::vector<int> Widths(int colCount, Direction direction) {
    std::vector<int> widths{28, 40, 30, 30, 40, 40, 200, 100, 100, 100};
    for (int i = 0; i < colCount; ++i) {
        widths.push_back(direction == Direction::Credit ? -1 : 100);
    }
    for (int i = 0; i < colCount; ++i) {
        widths.push_back(direction == Direction::Debit ? -1 : 100);
    }
    return widths;
}

// ---- the statements ----

QString CellsSql(const Lengths& lengths) {
    // The summaries group and order as the ledger orders them (GBK), so that the cells of one
    // row come one after another.
    const QString sub = QStringLiteral("left(kjdm, %1)").arg(lengths.sub);
    return QStringLiteral(
               "SELECT %1 AS dm, flag, kjfx, year, month, day, pzh, fjs, zy, "
               "sum(jfje) AS jf, sum(dfje) AS df, sum(yeje) AS ye "
               "FROM ZbmxA13 WHERE left(kjdm, %2) = ? "
               "GROUP BY year, month, flag, pzh, zy COLLATE GBK, %1, day, fjs, kjfx "
               "ORDER BY year, month, flag, pzh, zy COLLATE GBK, %1")
        .arg(sub)
        .arg(lengths.code);
}

QString OpeningSql(const Lengths& lengths) {
    return QStringLiteral(
               "SELECT year, month, sum(jfjeLJ) AS jf, sum(dfjeLJ) AS df, sum(JE) AS ye "
               "FROM yeGL WHERE left(kjdm, %1) = ? AND year = ? GROUP BY year, month")
        .arg(lengths.code);
}

QString OpeningSharesSql(const Lengths& lengths) {
    return QStringLiteral(
               "SELECT left(kjdm, %1) AS dm, year, month, "
               "sum(jfjeLJ) AS jf, sum(dfjeLJ) AS df, sum(JE) AS ye "
               "FROM yeGL WHERE left(kjdm, %2) = ? AND year = ? "
               "GROUP BY year, month, left(kjdm, %1) ORDER BY year, month, left(kjdm, %1)")
        .arg(lengths.sub)
        .arg(lengths.code);
}

std::optional<Opening> ReadOpening(const QString& dbName, const QString& code, int startYear,
                                   const Lengths& lengths, QString* error) {
    std::unique_ptr<DbQuery> parent;
    std::unique_ptr<DbQuery> shares;
    const QVariantList params{code, startYear};
    if (!OpenQuery(parent, dbName, OpeningSql(lengths), params) ||
        !OpenQuery(shares, dbName, OpeningSharesSql(lengths), params)) {
        if (error) {
            *error = parent && !parent->IsOpen() ? parent->ErrorText() : shares->ErrorText();
        }
        return std::nullopt;
    }
    Opening opening;
    opening.oneMonth = parent->RecordCount() == 1;
    if (opening.oneMonth) {
        parent->First();
        opening.jf = Cents(parent->Value(QStringLiteral("jf")));
        opening.df = Cents(parent->Value(QStringLiteral("df")));
    }
    for (shares->First(); !shares->Eof(); shares->Next()) {
        opening.shares.push_back({shares->AsString(QStringLiteral("dm")).trimmed(),
                                  Cents(shares->Value(QStringLiteral("jf"))),
                                  Cents(shares->Value(QStringLiteral("df")))});
    }
    return opening;
}

// ---- the ledger ----

struct Ledger::Fields {
    int dm, flag, kjfx, year, month, day, pzh, fjs, zy, jf, df, ye;
    bool Ok() const {
        return dm >= 0 && flag >= 0 && kjfx >= 0 && year >= 0 && month >= 0 && day >= 0 &&
               pzh >= 0 && fjs >= 0 && zy >= 0 && jf >= 0 && df >= 0 && ye >= 0;
    }
};

std::shared_ptr<const Ledger> Ledger::Open(const QString& dbName, const QString& code,
                                           const QString& year, const Lengths& lengths,
                                           QString* error) {
    std::unique_ptr<DbQuery> cells;
    if (!OpenQuery(cells, dbName, CellsSql(lengths), {code, QString(code + u'z'), year, code})) {
        if (error) {
            *error = cells->ErrorText();
        }
        return nullptr;
    }
    return std::make_shared<const Ledger>(std::move(cells));
}

namespace {

// Whether two values of a row key are the same: both Null, or equal numbers.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull();
    }
    return a.toLongLong() == b.toLongLong() && a.toDouble() == b.toDouble();
}

// Whether two summaries are one as the statement groups them (COLLATE GBK).
bool SameSummary(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull();
    }
    const QString x = a.toString();
    const QString y = b.toString();
    return x == y || DbFunctions::CompareGbk(x, y) == 0;
}

}  // namespace

Ledger::Ledger(std::unique_ptr<DbQuery> cells) : cells_(std::move(cells)), f_(new Fields) {
    const DbQuery& q = *cells_;
    auto col = [&q](const char* name) { return q.FieldIndex(QLatin1String(name)); };
    *f_ = Fields{col("dm"),  col("flag"), col("kjfx"), col("year"), col("month"), col("day"),
                 col("pzh"), col("fjs"),  col("zy"),   col("jf"),   col("df"),    col("ye")};
    rowStart_.push_back(0);
    if (!q.IsOpen() || !f_->Ok()) {
        return;
    }
    const int count = q.RecordCount();
    // The sub-accounts, in code order.
    QHash<QString, int> codeOf;
    for (int r = 1; r <= count; ++r) {
        codeOf.insert(q.ValueAt(r, f_->dm).toString(), 0);
    }
    codes_ = codeOf.keys();
    std::sort(codes_.begin(), codes_.end());
    for (int i = 0; i < codes_.size(); ++i) {
        codeOf[codes_[i]] = i;
    }
    cellCode_.reserve(static_cast<size_t>(count));
    // The rows: runs of cells of one year, month, flag, voucher number and summary.
    QVariant year, month, flag, pzh, zy;
    for (int r = 1; r <= count; ++r) {
        cellCode_.push_back(codeOf.value(q.ValueAt(r, f_->dm).toString()));
        const QVariant y = q.ValueAt(r, f_->year);
        const QVariant m = q.ValueAt(r, f_->month);
        const QVariant fl = q.ValueAt(r, f_->flag);
        const QVariant p = q.ValueAt(r, f_->pzh);
        const QVariant z = q.ValueAt(r, f_->zy);
        if (r == 1 || !SameValue(y, year) || !SameValue(m, month) || !SameValue(fl, flag) ||
            !SameValue(p, pzh) || !SameSummary(z, zy)) {
            if (r > 1) {
                rowStart_.push_back(r - 1);
            }
            year = y;
            month = m;
            flag = fl;
            pzh = p;
            zy = z;
        }
    }
    if (count > 0) {
        rowStart_.push_back(count);
    }
}

Ledger::~Ledger() = default;

QString Ledger::Year(int row) const {
    return ValueText(cells_->ValueAt(rowStart_[static_cast<size_t>(row)] + 1, f_->year));
}

QString Ledger::MonthText(int row) const {
    return ValueText(cells_->ValueAt(rowStart_[static_cast<size_t>(row)] + 1, f_->month));
}

QString Ledger::Pzh(int row) const {
    return ValueText(cells_->ValueAt(rowStart_[static_cast<size_t>(row)] + 1, f_->pzh));
}

QString Ledger::Summary(int row) const {
    return ValueText(cells_->ValueAt(rowStart_[static_cast<size_t>(row)] + 1, f_->zy));
}

std::optional<int> Ledger::Month(int row) const {
    const QVariant month = cells_->ValueAt(rowStart_[static_cast<size_t>(row)] + 1, f_->month);
    return month.isNull() ? std::nullopt : std::optional<int>(month.toInt());
}

int Ledger::Flag(int row) const {
    const QVariant flag = cells_->ValueAt(rowStart_[static_cast<size_t>(row)] + 1, f_->flag);
    return flag.isNull() ? -1 : flag.toInt();
}

namespace {

// The sum of one figure over the cells [first, last) (0-based), rounded to cents.
qint64 RunSum(const DbQuery& q, int first, int last, int field) {
    double sum = 0;
    for (int c = first; c < last; ++c) {
        const QVariant v = q.ValueAt(c + 1, field);
        if (!v.isNull()) {
            sum += v.toDouble();
        }
    }
    return std::llround(RoundTo(sum, 2) * 100.0);
}

}  // namespace

qint64 Ledger::RowJf(int row) const {
    const auto r = static_cast<size_t>(row);
    return RunSum(*cells_, rowStart_[r], rowStart_[r + 1], f_->jf);
}

qint64 Ledger::RowDf(int row) const {
    const auto r = static_cast<size_t>(row);
    return RunSum(*cells_, rowStart_[r], rowStart_[r + 1], f_->df);
}

qint64 Ledger::RowYe(int row) const {
    const auto r = static_cast<size_t>(row);
    return RunSum(*cells_, rowStart_[r], rowStart_[r + 1], f_->ye);
}

QString Ledger::Day(int row) const {
    return ValueText(cells_->ValueAt(rowStart_[static_cast<size_t>(row) + 1], f_->day));
}

QString Ledger::Fjs(int row) const {
    return ValueText(cells_->ValueAt(rowStart_[static_cast<size_t>(row) + 1], f_->fjs));
}

std::optional<std::pair<qint64, qint64>> Ledger::Share(int row, int code) const {
    const auto r = static_cast<size_t>(row);
    std::optional<std::pair<qint64, qint64>> share;
    for (int c = rowStart_[r]; c < rowStart_[r + 1]; ++c) {
        if (cellCode_[static_cast<size_t>(c)] != code) {
            continue;
        }
        // A sub-account whose leaves lie on both sides has a cell of each side in the row:
        // both count.
        if (!share) {
            share.emplace(0, 0);
        }
        share->first += Cents(cells_->ValueAt(c + 1, f_->jf));
        share->second += Cents(cells_->ValueAt(c + 1, f_->df));
    }
    return share;
}

qint64 Ledger::BalanceSeenFrom(int row, int parentFx) const {
    const auto r = static_cast<size_t>(row);
    qint64 debit = 0;  // the leaves' balances as debit balances
    for (int c = rowStart_[r]; c < rowStart_[r + 1]; ++c) {
        const QVariant side = cells_->ValueAt(c + 1, f_->kjfx);
        const qint64 ye = Cents(cells_->ValueAt(c + 1, f_->ye));
        // A leaf the chart does not know has its balance worked out as a credit-side one.
        debit += !side.isNull() && side.toInt() == ToCode(Fx::Debit) ? ye : -ye;
    }
    return parentFx == ToCode(Fx::Debit) ? debit : -debit;
}

// ---- the grid ----

namespace {

class Grid final : public BookRowSource {
public:
    Grid(std::shared_ptr<const Ledger> ledger, const GridSpec& spec);

    int RowCount() const override { return static_cast<int>(shown_.size()); }
    QString Cell(int dataRow, int col) const override;

private:
    // The debit and credit of analysis position `position` in shown row `dataRow`, as placed
    // from the cells (and, on the first row at the start year, from the opening shares).
    std::optional<std::pair<qint64, qint64>> Placed(int dataRow, int position) const;
    // The amount shown in column `col` (7, 8 or an analysis column) before the cumulative rows
    // are worked out; nothing for an empty cell.
    std::optional<qint64> Amount(int dataRow, int col) const;

    std::shared_ptr<const Ledger> ledger_;
    int n_ = 0;
    std::vector<int> shown_;   // ledger rows
    std::vector<int> codeAt_;  // per analysis position: the ledger's sub-account, or -1
    bool openingRow_ = false;  // the first row takes the start-year figures
    Opening opening_;
    std::vector<std::optional<std::pair<qint64, qint64>>> openingShares_;  // by position
    bool several_ = false;         // two rows or more: the figures worked out
    std::vector<qint64> balance_;  // by shown row
    // The cumulative rows below a month total: columns 7, 8 and every analysis column.
    std::unordered_map<int, std::vector<qint64>> cumulative_;
};

Grid::Grid(std::shared_ptr<const Ledger> ledger, const GridSpec& spec)
    : ledger_(std::move(ledger)), n_(static_cast<int>(spec.columns.size())) {
    const Ledger& l = *ledger_;
    for (int r = 0; r < l.RowCount(); ++r) {
        const std::optional<int> month = l.Month(r);
        if (month && *month >= spec.month1 && *month <= spec.month2) {
            shown_.push_back(r);
        }
    }
    for (const Column& c : spec.columns) {
        codeAt_.push_back(static_cast<int>(l.Codes().indexOf(c.code)));
    }
    if (shown_.empty()) {
        return;
    }
    const int first = shown_.front();
    if (spec.opening != nullptr && spec.opening->oneMonth &&
        l.Flag(first) == ToCode(LedgerFlag::MonthOpening)) {
        openingRow_ = true;
        opening_ = *spec.opening;
        openingShares_.resize(static_cast<size_t>(n_));
        for (const Opening::Share& share : opening_.shares) {
            for (int p = 0; p < n_; ++p) {
                if (spec.columns[static_cast<size_t>(p)].code == share.code) {
                    openingShares_[static_cast<size_t>(p)] = std::make_pair(share.jf, share.df);
                    break;
                }
            }
        }
    }
    several_ = shown_.size() >= 2;
    if (!several_) {
        return;
    }
    // The balance: after the first row, the parent's balance there (the opening balances of
    // the leaves seen from the parent's side, and every movement of the year up to that row);
    // then each row that is no total adds its movement.
    const int fx = spec.parentFx == ToCode(Fx::Debit) ? ToCode(Fx::Debit) : ToCode(Fx::Credit);
    auto movement = [&l, fx](int r) {
        return fx == ToCode(Fx::Debit) ? l.RowJf(r) - l.RowDf(r) : l.RowDf(r) - l.RowJf(r);
    };
    qint64 b = 0;
    for (int r = 0; r <= first; ++r) {
        const int flag = l.Flag(r);
        if (IsOpeningRow(flag)) {
            b += l.BalanceSeenFrom(r, fx);
        } else if (!IsTotal(flag)) {
            b += movement(r);
        }
    }
    balance_.assign(shown_.size(), 0);
    balance_[0] = b;
    for (size_t k = 1; k < shown_.size(); ++k) {
        const int r = shown_[k];
        if (!IsTotal(l.Flag(r))) {
            b += movement(r);
            balance_[k] = b;
        }
    }
    // The cumulative rows: from the first month shown, at the start year from what its opening
    // row carries.
    const int amounts = 2 + 2 * n_;
    auto columnOf = [](int i) { return i < 2 ? 7 + i : kFixedCols + i - 2; };
    std::vector<qint64> s(static_cast<size_t>(amounts), 0);
    if (openingRow_) {
        for (int i = 0; i < amounts; ++i) {
            s[static_cast<size_t>(i)] = Amount(0, columnOf(i)).value_or(0);
        }
    }
    for (size_t k = 0; k < shown_.size(); ++k) {
        if (l.Flag(shown_[k]) != ToCode(LedgerFlag::MonthTotal)) {
            continue;
        }
        for (int i = 0; i < amounts; ++i) {
            s[static_cast<size_t>(i)] += Amount(static_cast<int>(k), columnOf(i)).value_or(0);
        }
        if (k + 1 < shown_.size()) {
            cumulative_[static_cast<int>(k) + 1] = s;
        }
    }
}

std::optional<std::pair<qint64, qint64>> Grid::Placed(int dataRow, int position) const {
    if (dataRow == 0 && openingRow_ && openingShares_[static_cast<size_t>(position)]) {
        return openingShares_[static_cast<size_t>(position)];
    }
    const int code = codeAt_[static_cast<size_t>(position)];
    if (code < 0) {
        return std::nullopt;
    }
    return ledger_->Share(shown_[static_cast<size_t>(dataRow)], code);
}

std::optional<qint64> Grid::Amount(int dataRow, int col) const {
    const int r = shown_[static_cast<size_t>(dataRow)];
    if (col == 7) {
        return dataRow == 0 && openingRow_ ? opening_.jf : ledger_->RowJf(r);
    }
    if (col == 8) {
        return dataRow == 0 && openingRow_ ? opening_.df : ledger_->RowDf(r);
    }
    const int i = col - kFixedCols;
    const bool debit = i < n_;
    const auto placed = Placed(dataRow, debit ? i : i - n_);
    if (!placed) {
        return std::nullopt;
    }
    return debit ? placed->first : placed->second;
}

QString Grid::Cell(int dataRow, int col) const {
    if (dataRow < 0 || dataRow >= RowCount() || col < 0 || col >= kFixedCols + 2 * n_) {
        return {};
    }
    const int r = shown_[static_cast<size_t>(dataRow)];
    const int flag = ledger_->Flag(r);
    const bool emptied = several_ && IsTotal(flag);
    switch (col) {
        case 0:
            return QString::number(dataRow + 1);
        case 1:
            return ledger_->Year(r);
        case 2:
            return ledger_->MonthText(r);
        case 3:
            return emptied ? QString() : ledger_->Day(r);
        case 4:
            return flag == ToCode(LedgerFlag::Voucher) ? ledger_->Pzh(r) : QString();
        case 5:
            return emptied ? QString() : ledger_->Fjs(r);
        case 6:
            return ledger_->Summary(r);
        case 9:
            if (!several_) {
                return CentsText(ledger_->RowYe(r));
            }
            return emptied ? QString() : CentsText(balance_[static_cast<size_t>(dataRow)]);
        default:
            break;
    }
    const auto cumulative = cumulative_.find(dataRow);
    if (cumulative != cumulative_.end()) {
        const int i = col < kFixedCols ? col - 7 : 2 + col - kFixedCols;
        return CentsText(cumulative->second[static_cast<size_t>(i)]);
    }
    const std::optional<qint64> amount = Amount(dataRow, col);
    return amount ? CentsText(*amount) : QString();
}

}  // namespace

std::shared_ptr<const BookRowSource> MakeGrid(std::shared_ptr<const Ledger> ledger,
                                              const GridSpec& spec) {
    return std::make_shared<const Grid>(std::move(ledger), spec);
}

}  // namespace Mx3Ledger
