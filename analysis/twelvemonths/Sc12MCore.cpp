/*
 * Works out the twelve-month table as text cells: the conditions become twelve month slots, the
 * months' balances are read, the rows are chosen and the figures filled in. Conditions should have
 * passed CheckRun and the chart come from LoadChart. BuildTable then drives the run: ComputeSlots
 * and SlotCols place the months, CollectKeys picks the rows, and Builder moves sums from MonthData
 * into cells. Months go through a MonthCache, which BuildTable empties as slots are finished so
 * that few are held at once. The filter and drawing helpers at the end rest on the same column
 * arithmetic as the builder.
 */
#include "analysis/twelvemonths/Sc12MCore.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace Sc12M {

// ---- grid layout ----

int FigureCol(int slot, int group, int kind) {
    // A slot takes 12 columns: four groups (opening, debit, credit, closing) of three kinds
    // (quantity, price, amount). Slots count from 1, groups and kinds from 0. Slot 2, debit (1),
    // amount (2) lies 12 + 3 + 2 = 17 columns after the first figure column. BuildTable's offsets
    // +3, +6 and +9 depend on this layout.
    return kFirstFigureCol + 12 * (slot - 1) + 3 * group + kind;
}

bool IsFigureCol(int col) {
    return col >= kFirstFigureCol && col <= kLastFigureCol;
}

// ColKind, ColGroup and ColSlot undo FigureCol and hold only for columns that pass IsFigureCol.
// Offset 17 gives kind 17 % 3 = 2, group (17 % 12) / 3 = 1 and slot 17 / 12 + 1 = 2.
int ColKind(int col) {
    return (col - kFirstFigureCol) % 3;
}

int ColGroup(int col) {
    return ((col - kFirstFigureCol) % 12) / 3;
}

int ColSlot(int col) {
    return (col - kFirstFigureCol) / 12 + 1;
}

// ---- choices ----

QStringList PeriodTypeItems() {
    // The order counts: ComputeSlots takes period type 0 as the first entry and every other value
    // as the second.
    return {QStringLiteral("本年1月至本月"), QStringLiteral("从本月起，往前12个月")};
}

QStringList TableTypeItems() {
    return {QStringLiteral("年度表"), QStringLiteral("月度表")};
}

QStringList RowKindItems() {
    return {QStringLiteral("仅会计科目"), QStringLiteral("仅辅助科目"),
            QStringLiteral("会计科目＋辅助科目")};
}

QStringList LevelItems0() {
    return {QStringLiteral("一级会计科目"), QStringLiteral("二级及以下级会计科目"),
            QStringLiteral("三级及以下级会计科目"), QStringLiteral("四级及以下级会计科目"),
            QStringLiteral("全级会计科目")};
}

QStringList LevelItems2() {
    // The full-width spaces pad the short entries to ten characters, so that the plus signs stand
    // in one column.
    return {QStringLiteral("一级会计科目　　　　＋辅助科目"),
            QStringLiteral("二级及以下级会计科目＋辅助科目"),
            QStringLiteral("三级及以下级会计科目＋辅助科目"),
            QStringLiteral("四级及以下级会计科目＋辅助科目"),
            QStringLiteral("全级会计科目　　　　＋辅助科目")};
}

QStringList MemoLines(int rowKind) {
    // Only the item table needs the note: it merges an item found under several accounts into one
    // row, because its keys carry no account code.
    if (rowKind != kItems) {
        return {QString()};
    }
    const QString name = QStringLiteral("张三");
    return {QStringLiteral("△说明："),
            QString(),
            QStringLiteral("　例子：应收账款、其他应收款　下均有[") + name + QStringLiteral("]，"),
            QStringLiteral("　　　　则：[") + name + QStringLiteral("]将合并显示；"),
            QString(),
            QStringLiteral("　请自己选择、甄别。"),
            QString()};
}

// The code is padded to a fixed width so that CodeOfListEntry can cut it off again. A code longer
// than kCodeChars would not survive the way back, so the two must use the same width.
QString AccountListEntry(const QString& code, int sx, const QString& name) {
    return code.leftJustified(kCodeChars, u' ') + QStringLiteral("【") + GetKjsxName(sx, false) +
           QStringLiteral("】 ") + name;
}

QString CodeOfListEntry(const QString& entry) {
    return entry.left(kCodeChars).trimmed();
}

// ---- slots ----

Slots ComputeSlots(int periodType, int year, int month) {
    Slots periods{};
    // Without a usable year and month the slots stay zeroed; SlotCols recognises them by a month
    // below 1 and gives them no column.
    if (year < kMinYear || month < 1) {
        return periods;
    }
    for (int k = 1; k <= kSlots; ++k) {
        YearMonth& s = periods[static_cast<size_t>(k - 1)];
        if (periodType == 0) {
            // All twelve months of the year are listed, even those after the chosen one; SlotCols
            // leaves these out later.
            s = {year, k};
        } else {
            // Slot 12 is the chosen month and each earlier slot lies one month further back. For
            // March 2024, slot 10 gives 3 - 2 = 1, January 2024; slot 9 gives 0, which becomes
            // December 2023; slot 1 gives -8, which becomes April 2023. One step of 12 is enough,
            // as the way back is at most 11 months.
            int m = month - (kSlots - k);
            int y = year;
            if (m < 1) {
                m += 12;
                --y;
            }
            s = {y, m};
        }
    }
    return periods;
}

// Gives the first column (opening quantity) of each slot that gets figures and 0 for the rest. A
// slot is filled only from the start month up to the chosen month, both included. With a start in
// March and June chosen in the January-based type, slots 3 to 6 have a column.
std::array<int, kSlots> SlotCols(const Slots& periods, YearMonth start, YearMonth chosen) {
    std::array<int, kSlots> cols{};
    for (int k = 1; k <= kSlots; ++k) {
        const YearMonth s = periods[static_cast<size_t>(k - 1)];
        if (s.month < 1) {
            continue;
        }
        // CompareYM is negative when its second month lies before its first, and positive when it
        // lies after.
        const bool beforeStart = CompareYM(start.year, start.month, s.year, s.month, false) < 0;
        const bool afterChosen = CompareYM(chosen.year, chosen.month, s.year, s.month, false) > 0;
        if (!beforeStart && !afterChosen) {
            cols[static_cast<size_t>(k - 1)] = FigureCol(k, kOpening, kQuantity);
        }
    }
    return cols;
}

// Only the first failed check is reported; an empty result means the run may go on. Account and
// pair tables need a level, the item table needs ticked accounts instead.
std::optional<QString> CheckRun(const Conditions& c) {
    if (CompareYM(c.start.year, c.start.month, c.year, c.month, false) < 0) {
        return QStringLiteral("时间不要早于启用年月！");
    }
    if (c.rowKind < 0) {
        return QStringLiteral("请选择科目组合类别！");
    }
    if ((c.rowKind == kAccounts || c.rowKind == kPairs) && c.level < 1) {
        return QStringLiteral("请选择科目！");
    }
    if (c.rowKind == kItems && c.tickedCodes.isEmpty()) {
        return QStringLiteral("请勾择科目！");
    }
    return std::nullopt;
}

// ---- chart ----

const Account* Chart::Find(const QString& code) const {
    // A chart whose index was not filled is searched from the first row, which finds the same
    // account as the index does. The match is exact in letter case, and the pointer holds only as
    // long as the accounts vector is unchanged.
    if (!byCode.isEmpty()) {
        const auto found = byCode.constFind(code);
        return found != byCode.cend() ? &accounts[static_cast<size_t>(*found)] : nullptr;
    }
    for (const Account& a : accounts) {
        if (a.code == code) {
            return &a;
        }
    }
    return nullptr;
}

QString Chart::ItemName(qint64 id) const {
    return itemNames.value(id);
}

// Everything is read into a local chart that replaces the caller's only at the end, so a failed
// query leaves the old chart as it was.
bool LoadChart(const QString& dbFile, Chart* chart, QString* error) {
    Chart loaded;
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, dbFile,
                   QStringLiteral("select dm,mc,jc,mj,lb,fx,sx from kjkmGL order by dm"))) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        Account a;
        a.code = q->AsString(QStringLiteral("dm")).trimmed();
        a.name = q->AsString(QStringLiteral("mc")).trimmed();
        a.level = q->AsInt(QStringLiteral("jc"));
        a.leaf = q->AsBool(QStringLiteral("mj"));
        a.sx = q->AsInt(QStringLiteral("sx"));
        loaded.accounts.push_back(std::move(a));
    }
    if (!OpenQuery(q, dbFile, QStringLiteral("select id,bh,mc,py,dwmc from fzkmGL order by py"))) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 id = q->AsInt64(QStringLiteral("id"));
        // If an id occurs twice, the name of the first row in the query's order is kept.
        if (!loaded.itemNames.contains(id)) {
            loaded.itemNames.insert(id, q->AsString(QStringLiteral("mc")).trimmed());
        }
    }
    for (size_t i = 0; i < loaded.accounts.size(); ++i) {
        // The first account of each code, as a walk from the first row finds it.
        if (!loaded.byCode.contains(loaded.accounts[i].code)) {
            loaded.byCode.insert(loaded.accounts[i].code, static_cast<int>(i));
        }
    }
    *chart = std::move(loaded);
    return true;
}

// ---- month data ----

const QStringList& MonthData::Fields(Source source) {
    // The place of a name in its list is the place of its value in every stored row, so LoadMonth,
    // AddRow and Sum all depend on this order. The two sources have different lists, and an index
    // from one means nothing in the other.
    static const QStringList kmmx1{QStringLiteral("ncYE0"), QStringLiteral("jfLJ"),
                                   QStringLiteral("dfLJ"),  QStringLiteral("jfYJ"),
                                   QStringLiteral("dfYJ"),  QStringLiteral("YE"),
                                   QStringLiteral("ncYE1")};
    static const QStringList kmfz5{
        QStringLiteral("ncSL"),   QStringLiteral("ncJE"),   QStringLiteral("jfslLJ"),
        QStringLiteral("jfjeLJ"), QStringLiteral("dfslLJ"), QStringLiteral("dfjeLJ"),
        QStringLiteral("jfslYJ"), QStringLiteral("jfjeYJ"), QStringLiteral("dfslYJ"),
        QStringLiteral("dfjeYJ"), QStringLiteral("slYE"),   QStringLiteral("jeYE"),
        QStringLiteral("SL"),     QStringLiteral("JE")};
    return source == Source::Kmmx1 ? kmmx1 : kmfz5;
}

// A name that is not in the source's list gives -1, which Sum does not check; callers pass names
// from the same source's list.
int MonthData::FieldIndex(Source source, const QString& name) {
    return static_cast<int>(Fields(source).indexOf(name));
}

MonthData::MonthData(Source source, int year, int month)
    : source_(source),
      year_(year),
      month_(month),
      fieldCount_(static_cast<int>(Fields(source).size())) {}

// Has to be set before the first row is added, since AddRow decides by it whether to store or to
// add up. The codes must be trimmed and case-folded, as they are compared in that form.
void MonthData::FoldItems(std::shared_ptr<const QSet<QString>> codes) {
    foldCodes_ = std::move(codes);
}

// Stores one row, or with folding on adds it to its item's single row. Missing trailing values
// count as 0. Index must run after the last row, because the sums and ranges go through the orders
// it builds.
void MonthData::AddRow(const QString& code, qint64 item, const std::vector<double>& values) {
    // No filter set means that every item is kept; an empty set would drop all rows.
    if (keepItems_ && !keepItems_->contains(item)) {
        return;
    }
    auto valueAt = [&](int f) {
        return f < static_cast<int>(values.size()) ? values[static_cast<size_t>(f)] : 0.0;
    };
    if (foldCodes_) {
        // The row number offered for a new item is the count of rows so far, which is where the
        // row appended below will land. An item already known keeps its old number.
        const auto [at, fresh] = foldRow_.try_emplace(item, RowCount());
        const auto row = static_cast<size_t>(at->second);
        if (fresh) {
            // A folded row belongs to no single account, so its code stays empty. Such a month can
            // be summed by item but not by account code.
            folded_.emplace_back();
            items_.push_back(item);
            chosen_.push_back(0);
            values_.resize(values_.size() + static_cast<size_t>(fieldCount_), 0.0);
        }
        // Amounts are added from every account, ticked or not. The ticked codes only decide
        // whether the item gets a row in the table.
        for (int f = 0; f < fieldCount_; ++f) {
            values_[row * static_cast<size_t>(fieldCount_) + static_cast<size_t>(f)] += valueAt(f);
        }
        // Rows of one code usually follow each other, so the lookup is done only when the code
        // changes. The null test forces it for the first row, because an empty code compares equal
        // to the unset one.
        if (code != lastCode_ || lastCode_.isNull()) {
            lastCode_ = code;
            lastChosen_ = foldCodes_->contains(code.trimmed().toCaseFolded());
        }
        // Once one row of the item lies under a ticked account the mark stays, whatever rows
        // follow.
        chosen_[row] = static_cast<char>(chosen_[row] != 0 || lastChosen_);
        return;
    }
    QString folded = code.trimmed().toCaseFolded();
    if (!folded_.empty() && folded_.back() == folded) {
        folded = folded_.back();  // one copy of the text for the rows of one code
    }
    folded_.push_back(std::move(folded));
    items_.push_back(item);
    for (int f = 0; f < fieldCount_; ++f) {
        values_.push_back(valueAt(f));
    }
}

// Builds the row order by code and the row lists by item. The item lists are filled while walking
// the code order, so each of them is sorted by code too; Range relies on that for its binary
// search.
void MonthData::Index() {
    // The item-to-row map serves only while rows are being added; it is dropped here to save
    // memory.
    foldRow_.clear();
    byCode_.resize(folded_.size());
    std::iota(byCode_.begin(), byCode_.end(), 0);
    // The query's own order (code, then item) kept among equal codes.
    std::stable_sort(byCode_.begin(), byCode_.end(),
                     [this](int a, int b) { return folded_[a] < folded_[b]; });
    byItem_.clear();
    for (int row : byCode_) {
        byItem_[items_[static_cast<size_t>(row)]].push_back(row);
    }
    for (auto& [item, rows] : byItem_) {
        rows.shrink_to_fit();
    }
}

// Sets the filter for later rows and drops the stored rows that do not pass it. A null set lifts
// the filter but does not bring dropped rows back.
void MonthData::KeepItems(std::shared_ptr<const QSet<qint64>> items) {
    keepItems_ = std::move(items);
    if (!keepItems_) {
        return;
    }
    size_t kept = 0;
    for (size_t row = 0; row < folded_.size(); ++row) {
        if (!keepItems_->contains(items_[row])) {
            continue;
        }
        // Rows are closed up in place: kept never runs ahead of row, so a write cannot hit a row
        // still to be looked at. Code, item, mark and values must move together, as they are
        // matched by row number alone.
        folded_[kept] = std::move(folded_[row]);
        items_[kept] = items_[row];
        if (!chosen_.empty()) {
            chosen_[kept] = chosen_[row];
        }
        std::copy_n(values_.begin() + static_cast<std::ptrdiff_t>(row * fieldCount_), fieldCount_,
                    values_.begin() + static_cast<std::ptrdiff_t>(kept * fieldCount_));
        ++kept;
    }
    folded_.resize(kept);
    folded_.shrink_to_fit();
    items_.resize(kept);
    items_.shrink_to_fit();
    if (!chosen_.empty()) {
        chosen_.resize(kept);
        chosen_.shrink_to_fit();
    }
    values_.resize(kept * static_cast<size_t>(fieldCount_));
    values_.shrink_to_fit();
    // The row numbers have changed, so both orders are built anew.
    Index();
}

// Finds the rows whose code begins with the given text, as a half-open range of places in the
// order. In sorted order they lie together: among 1001, 1002, 100201 and 1003, the text 1002 gives
// places 1 to 3 with 3 left out. The text must be case-folded already, and an empty one takes in
// all rows.
std::pair<size_t, size_t> MonthData::Range(const std::vector<int>& order,
                                           const QString& folded) const {
    const auto first = std::lower_bound(
        order.begin(), order.end(), folded,
        [this](int row, const QString& key) { return folded_[static_cast<size_t>(row)] < key; });
    auto last = first;
    while (last != order.end() && folded_[static_cast<size_t>(*last)].startsWith(folded)) {
        ++last;
    }
    return {static_cast<size_t>(first - order.begin()), static_cast<size_t>(last - order.begin())};
}

// Adds up one field over the rows under an account code, of an item, or both; a condition left out
// does not narrow the sum. As the code matches by its beginning, an account includes all its
// sub-accounts. Nothing found gives 0.
double MonthData::Sum(int field, const std::optional<QString>& code,
                      const std::optional<qint64>& item) const {
    const std::vector<int>* order = &byCode_;
    if (item) {
        const auto found = byItem_.find(*item);
        if (found == byItem_.end()) {
            return 0.0;
        }
        order = &found->second;
    }
    size_t first = 0, last = order->size();
    if (code) {
        std::tie(first, last) = Range(*order, code->toCaseFolded());
    }
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) {
        sum += values_[static_cast<size_t>((*order)[i]) * fieldCount_ + field];
    }
    return sum;
}

std::vector<int> MonthData::RowsUnder(const QString& code) const {
    const auto [first, last] = Range(byCode_, code.toCaseFolded());
    return {byCode_.begin() + static_cast<std::ptrdiff_t>(first),
            byCode_.begin() + static_cast<std::ptrdiff_t>(last)};
}

bool MonthData::HasRowUnder(const QString& code) const {
    const auto [first, last] = Range(byCode_, code.toCaseFolded());
    return first < last;
}

// Reads one month into a local object and hands it over only when the reading has succeeded. The
// caller's object supplies the item filter and the folding and keeps its content on failure.
bool LoadMonth(const QString& dbFile, Source source, int year, int month, MonthData* data,
               QString* error, const std::function<void(int rowsRead)>& rowsRead) {
    MonthData loaded(source, year, month);
    loaded.KeepItems(data->KeptItems());
    loaded.FoldItems(data->FoldedCodes());
    const QString sql = source == Source::Kmmx1 ? QStringLiteral("select * from JDY_YM_Kmmx1")
                                                : QStringLiteral("select * from JDY_YM_Kmfz5");
    // The whole code range, the year and the month as bound values; the rows read one at a time
    // into the month's compact form.
    const QVariantList params{QStringLiteral("0"), QStringLiteral("z"), year, month};
    const QStringList& fields = MonthData::Fields(source);
    std::vector<int> at;
    int codeAt = -1, itemAt = -1;
    std::vector<double> values(static_cast<size_t>(fields.size()));
    QString code;  // shared by the rows of one code
    int count = 0;
    // A month passes once over the year's sums: SQLite keeps few of their pages meanwhile.
    const bool read = ReadRowsSparingCache(
        dbFile, kMonthCacheKb, sql, params,
        [&](const DbRow& r) {
            // The column places are looked up once by name, before the rows. A column the table
            // lacks gets -1 and reads as 0 in each row.
            for (const QString& f : fields) {
                at.push_back(r.ColumnIndex(f));
            }
            codeAt = r.ColumnIndex(QStringLiteral("kjdm"));
            itemAt = source == Source::Kmfz5 ? r.ColumnIndex(QStringLiteral("fzdm1")) : -1;
        },
        [&](const DbRow& r) {
            for (size_t f = 0; f < at.size(); ++f) {
                values[f] = at[f] >= 0 ? r.Double(at[f]) : 0.0;
            }
            const std::string_view utf8 = codeAt >= 0 ? r.Utf8(codeAt) : std::string_view();
            // A new string is made only when the code changes; otherwise the rows go on sharing
            // one text, which saves memory on large months.
            if (code.toUtf8() != QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size()))) {
                code = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
            }
            // A line without an item counts as one of no item (0).
            loaded.AddRow(code, itemAt >= 0 ? r.Int(itemAt) : 0, values);
            // Progress is reported every kLoadStep rows and once more at the end with the full
            // count, so even a small month reports once.
            if (++count % kLoadStep == 0 && rowsRead) {
                rowsRead(count);
            }
        },
        error);
    if (!read) {
        return false;
    }
    if (rowsRead) {
        rowsRead(count);
    }
    loaded.Index();
    *data = std::move(loaded);
    return true;
}

// The filter reaches the months already held as well as those read later, so all months of a run
// carry the same items.
void MonthCache::KeepItems(std::shared_ptr<const QSet<qint64>> items) {
    keepItems_ = std::move(items);
    for (auto& [key, data] : months_) {
        data->KeepItems(keepItems_);
    }
}

void MonthCache::Release(Source source, int year, int month) {
    months_.erase(std::make_tuple(static_cast<int>(source), year, month));
}

// Returns the month held, or reads it through the loader. The cache owns the result, so the
// pointer is good only until Release is called for that month. A failed reading is not stored, and
// the next call tries again.
const MonthData* MonthCache::Get(Source source, int year, int month, QString* error) {
    const auto key = std::make_tuple(static_cast<int>(source), year, month);
    auto found = months_.find(key);
    if (found != months_.end()) {
        return found->second.get();
    }
    auto data = std::make_unique<MonthData>(source, year, month);
    // Both settings go in before the loader runs, because LoadMonth takes them from this object
    // and applies them row by row.
    data->KeepItems(keepItems_);
    data->FoldItems(foldCodes_);
    ++reads_;
    if (!loader_(source, year, month, data.get(), error)) {
        return nullptr;
    }
    return months_.emplace(key, std::move(data)).first->second.get();
}

// ---- keys ----

QString KeyItemName(const QString& name) {
    // The limit counts GBK bytes, in which a Chinese character takes two, so a name of Chinese
    // characters is cut at half as many characters as a Latin one.
    return Gbk::CutToBytes(name, kItemNameBytes).trimmed();
}

// Puts the parts of a key into fixed-width fields so that plain byte comparison gives the row
// order. The padding puts an account before its sub-accounts, since a space sorts before a digit:
// 1002 comes before 100201. The id at the end separates items of the same name; it is compared as
// text, so 10 comes before 9.
QByteArray KeySortText(int rowKind, const RowKey& key) {
    QString text;
    const QString name = Gbk::CutToBytes(key.itemName, kItemNameBytes);
    const QString paddedName =
        name + QString(std::max(0, kItemNameBytes - Gbk::ByteLength(name)), u' ');
    switch (rowKind) {
        case kAccounts:
            text = key.code.leftJustified(kCodeChars, u' ');
            break;
        case kItems:
            text = paddedName + u' ' + QString::number(key.itemId);
            break;
        default:
            text = key.code.leftJustified(kCodeChars, u' ') + paddedName + u' ' +
                   QString::number(key.itemId);
            break;
    }
    // Without regard to letter case; Chinese names in the order of their GBK codes.
    return Gbk::Encode(text).toLower();
}

namespace {

// Adds the row keys one month gives rise to. The set of keys seen is shared between the calls, so
// a key found in both months is taken once.
void CollectFrom(const Conditions& c, const Chart& chart, const MonthData& data,
                 std::vector<RowKey>* keys, std::set<std::pair<QString, qint64>>* seen) {
    auto add = [&](const QString& code, qint64 item) {
        if (seen->emplace(code, item).second) {
            keys->push_back(
                {code, item != 0 ? KeyItemName(chart.ItemName(item)) : QString(), item});
        }
    };
    if (data.RowCount() == 0) {
        return;
    }
    if (c.rowKind == kItems) {
        QSet<QString> ticked;
        for (const QString& code : c.tickedCodes) {
            ticked.insert(code.trimmed().toCaseFolded());
        }
        for (int r = 0; r < data.RowCount(); ++r) {
            // A folded month has lost its account codes and answers from the mark made while
            // reading; an unfolded one is checked against the ticked codes. Either way the key has
            // no code, so an item gets a single row.
            if (data.ItemsFolded() ? data.Chosen(r)
                                   : ticked.contains(data.Code(r).toCaseFolded())) {
                add(QString(), data.Item(r));
            }
        }
        return;
    }
    for (const Account& a : chart.accounts) {
        // Accounts deeper than the chosen level get no row of their own; their figures are part of
        // the account above, through the match by beginning of code.
        if (a.level > c.level || a.code.isEmpty()) {
            continue;
        }
        if (c.rowKind == kAccounts) {
            if (data.HasRowUnder(a.code)) {
                add(a.code, 0);
            }
            continue;
        }
        const std::vector<int> rows = data.RowsUnder(a.code);
        if (rows.empty()) {
            continue;
        }
        // In the pair table an account that will be broken down further gets one row without an
        // item. Leaves and accounts of the chosen level get a row per item. With level 2, a level
        // 1 account with sub-accounts gives one row, while a level 1 leaf gives its items.
        if (!a.leaf && a.level < c.level) {
            add(a.code, 0);
            continue;
        }
        for (int r : rows) {
            add(a.code, data.Item(r));
        }
    }
}

}  // namespace

// Joins the keys of the chosen month and, when given, of the December before, so that a row
// present only in that December is not lost. The sort texts are made once beforehand instead of at
// every comparison.
std::vector<RowKey> CollectKeys(const Conditions& c, const Chart& chart, const MonthData& chosen,
                                const MonthData* prev) {
    std::vector<RowKey> keys;
    std::set<std::pair<QString, qint64>> seen;
    CollectFrom(c, chart, chosen, &keys, &seen);
    if (prev) {
        CollectFrom(c, chart, *prev, &keys, &seen);
    }
    std::vector<QByteArray> sortText;
    sortText.reserve(keys.size());
    for (const RowKey& k : keys) {
        sortText.push_back(KeySortText(c.rowKind, k));
    }
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sortText[a] < sortText[b]; });
    std::vector<RowKey> sorted;
    sorted.reserve(keys.size());
    for (size_t i : order) {
        sorted.push_back(std::move(keys[i]));
    }
    return sorted;
}

// ---- table ----

void Table::SetRows(int count) {
    // The count takes in the head rows and the total row. All cells are emptied, so this has to
    // come before anything is written.
    rows = count;
    cells.assign(static_cast<size_t>(kColCount) * static_cast<size_t>(count), QString());
}

// Picks the column of a group that carries the group's title: price if shown, else amount, else
// quantity. HeadSpanText finds the title in whichever of the three it stands.
int TitleKind(bool priceShown, bool amountShown) {
    return priceShown ? kPrice : amountShown ? kAmount : kQuantity;
}

// Fills the month, group and kind rows and numbers the columns and rows; figures are left alone.
// The rows must have been set before. Without usable periods only the numbers are written.
void WriteHeads(Table* t, const Slots& periods, bool monthly, int titleKind) {
    t->periods = periods;
    t->monthly = monthly;
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c < kColCount; ++c) {
            t->At(c, r).clear();
        }
    }
    t->At(0, 0).clear();
    for (int c = 1; c < kColCount; ++c) {
        t->At(c, 0) = QString::number(c);
    }
    for (int r = 1; r < t->rows; ++r) {
        t->At(0, r) = QString::number(r);
    }
    // Slot 12 is of the chosen year in both period types.
    if (periods[11].year <= kMinYear || periods[11].month < 1) {
        return;
    }
    static const QStringList annual{QStringLiteral("年初余额"), QStringLiteral("借方累计"),
                                    QStringLiteral("贷方累计"), QStringLiteral("月末余额")};
    static const QStringList monthlyHeads{QStringLiteral("月初余额"), QStringLiteral("借方月计"),
                                          QStringLiteral("贷方月计"), QStringLiteral("月末余额")};
    static const QStringList kinds{QStringLiteral("数量"), QStringLiteral("单价"),
                                   QStringLiteral("金额")};
    const QStringList& groups = monthly ? monthlyHeads : annual;
    for (int k = 1; k <= kSlots; ++k) {
        const YearMonth s = periods[static_cast<size_t>(k - 1)];
        const QString month =
            QString::number(s.year) + QStringLiteral("年") + QString::number(s.month) + u'月';
        for (int g = 0; g < 4; ++g) {
            for (int kind = 0; kind < 3; ++kind) {
                const int col = FigureCol(k, g, kind);
                t->At(col, 1) = month;
                t->At(col, 3) = kinds[kind];
            }
            t->At(FigureCol(k, g, titleKind), 2) = groups[g];
        }
    }
    t->At(kNameCol, 2) = QStringLiteral("科目名称");
    t->At(kUnitCol, 3) = QStringLiteral("计量单位");
}

namespace {

// The fields of a builder: per figure group the quantity and amount fields (an empty quantity
// field: amounts only).
struct BuilderFields {
    QString closingQ, closingA;
    QString openingQ, openingA;  // annual
    QString debitQ, debitA, creditQ, creditA;
    QString startQ, startA;  // the stored opening of the start month
};

// The values are given by position and must follow the order of BuilderFields. The table type
// changes only the debit and credit fields, between the month's own sums and the running ones.
// Accounts have no quantity fields.
BuilderFields FieldsOf(int rowKind, bool monthly) {
    if (rowKind == kAccounts) {
        return {QString(), QStringLiteral("YE"),
                QString(), QStringLiteral("ncYE0"),
                QString(), monthly ? QStringLiteral("jfYJ") : QStringLiteral("jfLJ"),
                QString(), monthly ? QStringLiteral("dfYJ") : QStringLiteral("dfLJ"),
                QString(), QStringLiteral("ncYE1")};
    }
    return {QStringLiteral("slYE"),
            QStringLiteral("jeYE"),
            QStringLiteral("ncSL"),
            QStringLiteral("ncJE"),
            monthly ? QStringLiteral("jfslYJ") : QStringLiteral("jfslLJ"),
            monthly ? QStringLiteral("jfjeYJ") : QStringLiteral("jfjeLJ"),
            monthly ? QStringLiteral("dfslYJ") : QStringLiteral("dfslLJ"),
            monthly ? QStringLiteral("dfjeYJ") : QStringLiteral("dfjeLJ"),
            QStringLiteral("SL"),
            QStringLiteral("JE")};
}

// A quantity and its amount; hasQ tells a quantity of 0 from no quantity at all, for which Write
// leaves the quantity and price cells empty.
struct Triple {
    double q = 0, a = 0;
    bool hasQ = false;
};

class Builder {
public:
    // The keys are held by reference and the table by pointer, so both must outlive the builder.
    Builder(int rowKind, Table* t, const std::vector<RowKey>& keys)
        : kind_(rowKind),
          source_(rowKind == kAccounts ? Source::Kmmx1 : Source::Kmfz5),
          t_(t),
          keys_(keys) {}

    // Sums the two fields for one row key: by code for accounts, by item for items, by both for
    // pairs. The item table must leave the code out, because its folded months have none.
    Triple Read(const MonthData& d, int row, const QString& qField, const QString& aField) const {
        const RowKey& key = keys_[static_cast<size_t>(row)];
        std::optional<QString> code;
        std::optional<qint64> item;
        if (kind_ != kItems) {
            code = key.code;
        }
        if (kind_ != kAccounts) {
            item = key.itemId;
        }
        Triple t;
        t.a = d.Sum(MonthData::FieldIndex(source_, aField), code, item);
        if (!qField.isEmpty()) {
            t.q = d.Sum(MonthData::FieldIndex(source_, qField), code, item);
            t.hasQ = true;
        }
        return t;
    }

    void Write(int row, int col, const Triple& v) {
        const int r = kHeadRows + row;
        if (v.hasQ) {
            t_->At(col, r) = FloatToText(v.q);
            // The price is worked out from the sums and not read: an amount of 1500 over a
            // quantity of 30 gives 50. A quantity of 0 gives a price of 0 instead of a division by
            // zero.
            t_->At(col + 1, r) = FloatToText(v.q != 0 ? v.a / v.q : 0.0);
        }
        t_->At(col + 2, r) = FloatToText(v.a);
    }

private:
    int kind_;
    Source source_;
    Table* t_;
    const std::vector<RowKey>& keys_;
};

}  // namespace

// Builds the whole table for the conditions and sets the output only on success; any month that
// cannot be read ends the run. A full run calls stepRun 18 times: five before the figures, once
// per slot, filled or not, and once after. The folding and item filter stay set on the cache, so
// each run needs a fresh one.
bool BuildTable(const Conditions& c, const Chart& chart, MonthCache& months, int titleKind,
                const Progress& progress, Table* out, QString* error) {
    auto stepRun = [&] {
        if (progress.stepRun) {
            progress.stepRun();
        }
    };
    auto pass = [&](int pos, int max) {
        if (progress.pass) {
            progress.pass(pos, max);
        }
    };
    const Source source = c.rowKind == kAccounts ? Source::Kmmx1 : Source::Kmfz5;
    const Slots periods = ComputeSlots(c.periodType, c.year, c.month);
    if (c.rowKind == kItems) {
        // The item table adds up each item under every account: its months are read per item.
        auto ticked = std::make_shared<QSet<QString>>();
        for (const QString& code : c.tickedCodes) {
            ticked->insert(code.trimmed().toCaseFolded());
        }
        // Must come before the first month is fetched, as a month takes its folding when it is
        // read.
        months.FoldItems(std::move(ticked));
    }

    // Row keys: the chosen month, and December of the year before (nothing in December).
    const MonthData* chosen = months.Get(source, c.year, c.month, error);
    stepRun();
    if (!chosen) {
        return false;
    }
    const MonthData* prev = nullptr;
    if (c.month != 12) {
        prev = months.Get(source, c.year - 1, 12, error);
        if (!prev) {
            return false;
        }
    }
    stepRun();
    const std::vector<RowKey> keys = CollectKeys(c, chart, *chosen, prev);
    const std::array<int, kSlots> filled = SlotCols(periods, c.start, YearMonth{c.year, c.month});
    auto isSlot = [&](int y, int m) {
        for (int k = 0; k < kSlots; ++k) {
            if (filled[static_cast<size_t>(k)] != 0 &&
                periods[static_cast<size_t>(k)] == YearMonth{y, m}) {
                return true;
            }
        }
        return false;
    };
    // The December before was needed for the row keys. Unless it is also a filled slot it is
    // dropped here, after which prev points to nothing and must not be used.
    if (prev && !isSlot(c.year - 1, 12)) {
        months.Release(source, c.year - 1, 12);
    }
    if (c.rowKind == kItems) {
        // The item table reads only its items' rows (under every account that carries them).
        auto items = std::make_shared<QSet<qint64>>();
        for (const RowKey& k : keys) {
            items->insert(k.itemId);
        }
        // Possible only now that the keys are settled: it shrinks the months already held and
        // limits those still to be read to the items that have a row.
        months.KeepItems(std::move(items));
    }
    stepRun();
    stepRun();

    Table t;
    t.SetRows(kHeadRows + static_cast<int>(keys.size()) + 1);
    WriteHeads(&t, periods, c.monthly, titleKind);
    for (size_t i = 0; i < keys.size(); ++i) {
        const RowKey& k = keys[i];
        const int r = kHeadRows + static_cast<int>(i);
        if (c.rowKind != kItems) {
            t.At(kCodeCol, r) = k.code;
        }
        if (c.rowKind != kAccounts) {
            t.At(kItemIdCol, r) = QString::number(k.itemId);
            t.At(kItemNameCol, r) = k.itemName;
        }
        // The row's name.
        if (c.rowKind == kItems) {
            t.At(kNameCol, r) = k.itemName;
        } else {
            const Account* a = chart.Find(k.code);
            // An account the chart does not know keeps its row, with the code alone as its name.
            QString name = k.code + QStringLiteral("  ") + (a ? a->name : QString());
            if (c.rowKind == kPairs) {
                name += QStringLiteral("  ") + k.itemName;
            }
            t.At(kNameCol, r) = name;
        }
    }
    stepRun();

    // Figures of every filled slot.
    const std::array<int, kSlots> cols = SlotCols(periods, c.start, YearMonth{c.year, c.month});
    const BuilderFields f = FieldsOf(c.rowKind, c.monthly);
    Builder b(c.rowKind, &t, keys);
    const int n = static_cast<int>(keys.size());
    // The monthly table's first opening: the stored start balance at the start month, else the
    // closing of the month before (month 0 of a January: the year's opening).
    if (c.monthly) {
        // Only the first filled slot is handled here, hence the break; the openings after it are
        // copied from the closing of the slot before.
        for (int k = 1; k <= kSlots; ++k) {
            const int col = cols[static_cast<size_t>(k - 1)];
            if (col == 0) {
                continue;
            }
            const YearMonth s = periods[static_cast<size_t>(k - 1)];
            const bool atStart = s == c.start;
            const int month = atStart ? s.month : s.month - 1;
            const MonthData* d = months.Get(source, s.year, month, error);
            if (!d) {
                return false;
            }
            for (int i = 0; i < n; ++i) {
                b.Write(i, col,
                        atStart ? b.Read(*d, i, f.startQ, f.startA)
                                : b.Read(*d, i, f.closingQ, f.closingA));
            }
            // The month before the first filled slot is not a slot itself and can go. At the start
            // month the data is that of the slot, so it is kept for the loop below.
            if (!atStart) {
                months.Release(source, s.year, month);
            }
            break;
        }
    }
    for (int k = 1; k <= kSlots; ++k) {
        stepRun();
        const int col = cols[static_cast<size_t>(k - 1)];
        if (col == 0) {
            continue;
        }
        const YearMonth s = periods[static_cast<size_t>(k - 1)];
        const MonthData* d = months.Get(source, s.year, s.month, error);
        if (!d) {
            return false;
        }
        // The opening column of the following slot, or 0 if there is none or it stays empty. In
        // the monthly table the closing of March is thus also written as the opening of April,
        // without a second reading.
        const int next = k < kSlots ? cols[static_cast<size_t>(k)] : 0;
        for (int i = 0; i < n; ++i) {
            const Triple closing = b.Read(*d, i, f.closingQ, f.closingA);
            b.Write(i, col + 9, closing);
            if (c.monthly && next != 0) {
                b.Write(i, next, closing);
            }
            if (!c.monthly) {
                b.Write(i, col, b.Read(*d, i, f.openingQ, f.openingA));
            }
            b.Write(i, col + 3, b.Read(*d, i, f.debitQ, f.debitA));
            b.Write(i, col + 6, b.Read(*d, i, f.creditQ, f.creditA));
            pass(i + 1, n);
        }
        // Each month is read once and dropped when its slot is done.
        months.Release(source, s.year, s.month);
    }
    stepRun();
    WriteTotalRow(&t, TotalRows(c.rowKind, keys));
    *out = std::move(t);
    return true;
}

// Marks the rows that enter the total, so that no amount is counted twice. With 1002 and 100201
// both shown for the same item, only 1002 counts, since it already holds the other; 100201 without
// 1002 counts itself. The item must match because a row sums only its own item.
std::vector<bool> TotalRows(int rowKind, const std::vector<RowKey>& keys) {
    std::vector<bool> counted(keys.size(), true);
    if (rowKind == kItems) {
        return counted;
    }
    // A row is held by a shown row of the same item whose code is a proper beginning of its own.
    QSet<QPair<QString, qint64>> shown;
    for (const RowKey& k : keys) {
        shown.insert({k.code.toCaseFolded(), k.itemId});
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString code = keys[i].code.toCaseFolded();
        // Stops before the full length, as a code must not be held by itself.
        for (qsizetype len = 1; len < code.size(); ++len) {
            if (shown.contains({code.left(len), keys[i].itemId})) {
                counted[i] = false;
                break;
            }
        }
    }
    return counted;
}

// Sums the figure cells back from their text into the last row, so the rows must all be written
// before. Empty cells are passed over, and text that is no number counts as 0. Rows beyond the end
// of the counted list are included.
void WriteTotalRow(Table* t, const std::vector<bool>& counted) {
    const int last = t->rows - 1;
    t->At(kNameCol, last) = QStringLiteral("合计");
    std::array<double, kColCount> sums{};
    for (int r = kHeadRows; r < last; ++r) {
        const size_t i = static_cast<size_t>(r - kHeadRows);
        if (i < counted.size() && !counted[i]) {
            continue;
        }
        for (int c = kFirstFigureCol; c <= kLastFigureCol; ++c) {
            if (ColKind(c) == kPrice) {
                continue;
            }
            const QString& text = t->At(c, r);
            if (!text.isEmpty()) {
                sums[static_cast<size_t>(c)] += TextToFloat(text).value_or(0.0);
            }
        }
    }
    for (int c = kFirstFigureCol; c <= kLastFigureCol; ++c) {
        if (ColKind(c) != kPrice) {
            t->At(c, last) = FloatToText(sums[static_cast<size_t>(c)]);
        }
    }
    for (int c = kFirstFigureCol; c <= kLastFigureCol; c += 3) {
        const double q = sums[static_cast<size_t>(c)];
        // A total price is the total amount over the total quantity, not a sum or mean of prices.
        // 10 units for 100 and 30 for 600 give 700 / 40 = 17.5.
        t->At(c + 1, last) = FloatToText(q != 0 ? sums[static_cast<size_t>(c + 2)] / q : 0.0);
    }
}

// ---- filters ----

QStringList FixFilters(Filters* f, int rowKind) {
    // Mends a choice that would show no figures: with no group ticked the closing is switched on,
    // with no kind the amount, each with a message for the user. The filters are changed in place.
    QStringList messages;
    if (!f->opening && !f->debit && !f->credit && !f->closing) {
        messages << QStringLiteral("期初、借、贷、余额　四个至少要勾选一个！");
        f->closing = true;
    }
    if (!f->quantity && !f->price && !f->amount) {
        messages << QStringLiteral("数量、单价、金额　三个至少要勾选一个！");
        f->amount = true;
    }
    // The account table has no quantities or prices, so amounts are forced without a message,
    // whatever was ticked.
    if (rowKind == kAccounts) {
        f->quantity = false;
        f->price = false;
        f->amount = true;
    }
    return messages;
}

// A figure column is shown only if both its group and its kind are ticked. The result -1 stands
// for a hidden column and also for a column that is not a figure, so the caller cannot tell the
// two apart by it.
int FilterWidth(const Filters& f, int col) {
    if (!IsFigureCol(col)) {
        return -1;
    }
    const bool kinds[3] = {f.quantity, f.price, f.amount};
    const bool groups[4] = {f.opening, f.debit, f.credit, f.closing};
    return kinds[ColKind(col)] && groups[ColGroup(col)] ? kFigureWidth : -1;
}

bool KindRowShown(const Filters& f) {
    // With amounts alone the row naming the kinds would say the same in each column, so it is not
    // needed.
    return f.quantity || f.price;
}

// ---- drawing ----

QString CellText(int col, int row, const QString& text) {
    const QString trimmed = text.trimmed();
    // Only figures below the heads are formatted as amounts. Empty ones stay empty, so a month
    // without data does not appear as zero.
    if (row >= kHeadRows && IsFigureCol(col) && !trimmed.isEmpty()) {
        return FormatAmount(TextToFloat(trimmed).value_or(0.0));
    }
    return trimmed;
}

int ShownRowNumber(int row, bool kindRowShown) {
    // When the kind row (3) is hidden the rows below it move up by one in the numbering: row 5 is
    // shown as 4, while rows up to 3 keep their number.
    return row > 3 && !kindRowShown ? row - 1 : row;
}

// Lists the merged head cells as column, row, width and height. The columns from name to unit
// merge rows 1 and 2; each figure group merges its three columns in row 2.
std::vector<HeadSpan> HeadSpans() {
    std::vector<HeadSpan> spans;
    for (int c = kNameCol; c <= kUnitCol; ++c) {
        spans.push_back({c, 1, 1, 2});
    }
    for (int c = kFirstFigureCol; c <= kLastFigureCol; c += 3) {
        spans.push_back({c, 2, 3, 1});
    }
    return spans;
}

QString HeadSpanText(const Table& table, int col, int row) {
    if (row == 1 && col >= kNameCol && col <= kUnitCol) {
        // The merged cell starts at row 1, but WriteHeads puts the name title in row 2, so the
        // text is taken from there.
        return table.At(col, 2);
    }
    if (row == 2 && IsFigureCol(col) && (col - kFirstFigureCol) % 3 == 0) {
        // The merged cell starts at the quantity column, while the title may stand under price or
        // amount, as TitleKind chose. The first text found among the three is used.
        for (int c = col; c < col + 3; ++c) {
            if (!table.At(c, 2).isEmpty()) {
                return table.At(c, 2);
            }
        }
    }
    return table.At(col, row);
}

unsigned HeadingColor(int col) {
    // Colours change every 12 columns, the width of a slot, so neighbouring months stand apart:
    // columns 4 to 15 get the first colour, 16 to 27 the second, and 28 begins again with the
    // first.
    const int m = col % 24;
    return m >= 4 && m <= 15 ? 0x90EE90u : 0x87CEFAu;
}

QString ExportName(const QString& setName) {
    return setName + QStringLiteral("_科目12个月数据表.xls");
}

}  // namespace Sc12M
