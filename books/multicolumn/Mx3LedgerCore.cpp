/*
 * Turns the rows of a parent account's statement into a ledger with one debit and one credit
 * column for each chosen sub-account. Reader takes the rows one at a time, numbering codes and
 * summaries, and Group then sorts and sums them into the cells and rows of a Ledger that is handed
 * out as const. Grid picks the ledger rows of a month range, works out balances and cumulative
 * sums when it is built, and gives each cell's text on request. The helpers for columns, heads and
 * widths keep to one layout: the fixed columns, all debit columns, then all credit columns.
 * Figures are added as doubles inside a cell and become whole cents when a row or a share is asked
 * for.
 */
#include "books/multicolumn/Mx3LedgerCore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "books/toolkit/BookCodes.h"
#include "books/toolkit/BookText.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/text/Rounding.h"

namespace Mx3Ledger {

namespace {

// A figure rounded to whole cents.
qint64 CentsOf(double value) {
    // The product can fall just under the whole number: 1.15 * 100.0 gives 114.99999999999999,
    // which a plain cast would cut to 114 and llround brings to 115.
    return std::llround(RoundTo(value, 2) * 100.0);
}

// A figure of a statement rounded to whole cents (a Null counts 0).
qint64 Cents(const QVariant& value) {
    return value.isNull() ? 0 : CentsOf(value.toDouble());
}

QString CentsText(qint64 cents) {
    return BookText::PlainNumber(static_cast<double>(cents) / 100.0, 2);
}

// Opening rows carry balances and no movement, so Grid adds them to the running balance in another
// way than voucher rows.
bool IsOpeningRow(int flag) {
    return flag == ToCode(LedgerFlag::YearOpening) || flag == ToCode(LedgerFlag::MonthOpening);
}

}  // namespace

// ---- the account list ----

QString KjkmEntry(int jc, const QString& dm, const QString& mc) {
    // Two spaces of indent for each level, so jc 2 gives four; a negative level counts as 0. The
    // code is padded to kCodeWidth and cut when longer, so names of one level start at the same
    // character.
    return QString(2 * std::max(jc, 0), u' ') + dm.leftJustified(kCodeWidth, u' ', true) + mc;
}

// Gives the codes trimmed, in lower case and sorted, which the binary search in ParentEntries
// depends on. The list is empty for any other use and also when the query cannot be opened.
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
        // Each half of the UNION has its own placeholder, so the year is passed twice.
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
    // Sorted here, after the change to lower case, so that the order is the one QString comparison
    // gives. Codes differing only in case may stay as duplicates, which does not disturb a prefix
    // search.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Lists the accounts whose mj is false and which pass the use and text filters, in the order of
// the chart. Without one of the columns dm, mc, jc or mj the list is empty; py and wb may be
// missing.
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
    // Records are counted from 1, so the last one is RecordCount itself.
    for (int r = 1; r <= chart.RecordCount(); ++r) {
        if (chart.ValueAt(r, mjCol).toBool()) {
            continue;
        }
        const QString dm = chart.ValueAt(r, dmCol).toString().trimmed();
        if (byUse) {
            // Some used code begins with the parent's code: the first used code not below it.
            const QString key = dm.toLower();
            // Codes beginning with the key sort at or after it and before any greater code without
            // that beginning, so one look is enough. With 1001, 100201 and 1122 used, key 1002
            // lands on 100201 and is kept; key 1101 lands on 1122 and is left out.
            const auto at = std::lower_bound(usedCodes.begin(), usedCodes.end(), key);
            if (at == usedCodes.end() || !at->startsWith(key)) {
                continue;
            }
        }
        const QString mc = chart.ValueAt(r, mcCol).toString().trimmed();
        // A missing py or wb column is handed over as an empty text, so the filter gets four texts
        // for each account.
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
    // Sub-account i has its debit at kFixedCols + i and its credit n columns further on. With
    // three codes, the second one (i = 1) takes kFixedCols + 1 and kFixedCols + 4. Grid::Amount
    // counts on this spacing.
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

// Sorts by the GBK bytes of the names. Only code and name move between entries; the column
// positions stay with their place in the vector, so the first entry still owns the first debit and
// first credit column.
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
        // Compared as unsigned bytes: where char is signed, the lead bytes of Chinese characters
        // would be negative and sort before ASCII.
        return std::lexicographical_compare(
            names[a].begin(), names[a].end(), names[b].begin(), names[b].end(),
            [](char x, char y) { return static_cast<uchar>(x) < static_cast<uchar>(y); });
    };
    std::vector<bool> marked(n, false);
    std::vector<size_t> order;
    order.reserve(n);
    // Each step takes a smallest name still unmarked: the entry at p itself if nothing unmarked is
    // less, else the first of the smallest. Equal names may change places. For X, X, A the order
    // becomes 2, 1, 0: A is taken at p = 0, the second X at p = 1, and the first X in the next
    // pass. A library sort could order equal names differently.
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

// The heads must come in the order of the column positions: fixed ones, each name for debit, each
// name again for credit. The side named by the direction shows the bare name, while the other side
// gets its mark; for a direction that is neither, both sides are marked.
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

// The side opposite to the direction gets -1 in place of a width. Its entries are still there, so
// an index into the widths equals the column number: three sub-accounts give 10 + 2 * 3 = 16
// entries.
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

QString LedgerSql() {
    // No order: the rows are grouped in memory, so SQLite need not sort them.  The rows under
    // the parent and their sub-accounts are told by the code's first characters as they are read.
    return QStringLiteral(
        "SELECT kjdm, flag, kjfx, year, month, day, pzh, fjs, zy, jfje, dfje, yeje FROM ZbmxA13");
}

// The length is written into the text as a number, while the code and the year are bound, in that
// order.
QString OpeningSql(const Lengths& lengths) {
    return QStringLiteral(
               "SELECT year, month, sum(jfjeLJ) AS jf, sum(dfjeLJ) AS df, sum(JE) AS ye "
               "FROM yeGL WHERE left(kjdm, %1) = ? AND year = ? GROUP BY year, month")
        .arg(lengths.code);
}

// The first arg fills all three places of %1 with the sub-account length, the second fills %2 with
// the parent's. With lengths 6 and 4, the rows whose code begins with the four characters of the
// parent are summed by their first six.
QString OpeningSharesSql(const Lengths& lengths) {
    return QStringLiteral(
               "SELECT left(kjdm, %1) AS dm, year, month, "
               "sum(jfjeLJ) AS jf, sum(dfjeLJ) AS df, sum(JE) AS ye "
               "FROM yeGL WHERE left(kjdm, %2) = ? AND year = ? "
               "GROUP BY year, month, left(kjdm, %1) ORDER BY year, month, left(kjdm, %1)")
        .arg(lengths.sub)
        .arg(lengths.code);
}

// Runs both opening queries with the same two values and returns nothing if either fails to open.
// The shares are read even when oneMonth is false; Grid uses them only when it is true.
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
    // The query groups by year and month for a single year, so one record means the openings lie
    // in one month. With none or several, jf and df are not read.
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

namespace {

// A whole number of a column; Null is the smallest value, as SQL orders it.
constexpr std::int32_t kNull = INT32_MIN;

// One row of the statement, as read.
struct Line {
    // zy is the number of the summary text, or -1 for Null. code is first the number given at
    // reading; Group replaces it by the code's place in sorted order.
    std::int32_t year, month, flag, pzh, zy, code, day, fjs, kjfx;
    std::int32_t zyRank;  // set when the lines are grouped
    double jf, df, ye;
};

// The clamp stops one above INT32_MIN, so a stored number can never be taken for Null: -2147483648
// becomes -2147483647. A missing column counts as Null.
std::int32_t WholeOf(const DbRow& row, int col) {
    if (col < 0 || row.IsNull(col)) {
        return kNull;
    }
    return static_cast<std::int32_t>(std::clamp<qint64>(row.Int(col), INT32_MIN + 1, INT32_MAX));
}

// Not rounded here: cents are made after adding, so small fractions of several rows are not lost.
double FigureOf(const DbRow& row, int col) {
    return col < 0 || row.IsNull(col) ? 0.0 : row.Double(col);
}

// The bytes of the first `chars` characters of `text`, as left() cuts them.
size_t PrefixBytes(std::string_view text, int chars) {
    // If the first n bytes are all ASCII, they are exactly the first n characters and no decoding
    // is needed. One byte of 0x80 or more among them sends the whole text to the UTF-8 count. A
    // text shorter than the limit is taken whole, and a negative count is taken as 0.
    const size_t n = std::min(text.size(), static_cast<size_t>(std::max(chars, 0)));
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return static_cast<size_t>(
                DbFunctions::Utf8PrefixBytes(text.data(), static_cast<int>(text.size()), chars));
        }
    }
    return n;  // a character a byte
}

QString WholeText(std::int32_t n) {
    return n == kNull ? QString() : QString::number(n);
}

}  // namespace

// Reads the statement's rows into lines, naming codes and summaries by number.  Under a parent
// (`under` given) it takes the rows of codes that begin with the parent's code, as
// left(kjdm, lengths.code) = code compares them (the first characters, byte for byte), each under
// the sub-account of its first lengths.sub characters; else the sub-account is the column dm.
class Ledger::Reader {
public:
    struct Under {
        std::string code;  // UTF-8
        int codeChars = 0;
        int subChars = 0;
    };

    explicit Reader(std::optional<Under> under) : under_(std::move(under)) {}

    // Must run before the first Take, which reads the columns through the indexes found here. It
    // also drops whatever an earlier run left, so numbering starts again from 0.
    void Start(const DbRow& row) {
        lines.clear();
        codeIds.clear();
        codeTexts.clear();
        zyIds.clear();
        zyTexts.clear();
        // lastCode_ keeps its old text, but its number belongs to the cleared list; this makes the
        // first row look its code up anew.
        haveCode_ = false;
        for (int i = 0; i < kColumns; ++i) {
            col[i] = row.ColumnIndex(QLatin1String(i == 0 && under_ ? "kjdm" : kNames[i]));
        }
    }
    void Take(const DbRow& row) {
        std::string_view code;
        if (under_) {
            if (col[0] < 0 || row.IsNull(col[0])) {
                return;  // left(Null, n) is Null: no row of the parent
            }
            const std::string_view kjdm = row.Utf8(col[0]);
            // A code shorter than the parent's gives a shorter prefix and so does not match.
            if (kjdm.substr(0, PrefixBytes(kjdm, under_->codeChars)) != under_->code) {
                return;
            }
            // With lengths 4 and 6 under parent 1002, the row of 100201003 counts for sub-account
            // 100201. A row booked on 1002 itself gets the code 1002 as its sub-account.
            code = kjdm.substr(0, PrefixBytes(kjdm, under_->subChars));
        } else if (col[0] >= 0) {
            code = row.Utf8(col[0]);
        }
        Line l{};
        l.year = WholeOf(row, col[3]);
        l.month = WholeOf(row, col[4]);
        l.flag = WholeOf(row, col[1]);
        l.pzh = WholeOf(row, col[6]);
        // A Null summary is -1 and gets no number, whereas an empty text is numbered like any
        // other; the two therefore end up in different rows.
        l.zy = col[8] < 0 || row.IsNull(col[8]) ? -1 : Id(zyIds, zyTexts, row.Utf8(col[8]));
        // The rows of one code come one after another: its number is looked up once a run.
        if (!haveCode_ || code != lastCode_) {
            lastCode_.assign(code);
            // A code that returns after other codes finds its earlier number in the map, so rows
            // out of order cost more lookups but give the same result.
            lastCodeId_ = Id(codeIds, codeTexts, code);
            haveCode_ = true;
        }
        l.code = lastCodeId_;
        l.day = WholeOf(row, col[5]);
        l.fjs = WholeOf(row, col[7]);
        l.kjfx = WholeOf(row, col[2]);
        l.jf = FigureOf(row, col[9]);
        l.df = FigureOf(row, col[10]);
        l.ye = FigureOf(row, col[11]);
        lines.push_back(l);
    }
    // Groups the lines into the ledger's cells and rows.
    void Group(Ledger& ledger);

    std::vector<Line> lines;

private:
    static constexpr int kColumns = 12;
    // Take addresses these by position (col[3] is year, col[11] is yeje), so a change of order
    // here must be followed there.
    static constexpr const char* kNames[kColumns] = {
        "dm", "flag", "kjfx", "year", "month", "day", "pzh", "fjs", "zy", "jfje", "dfje", "yeje"};
    // Texts looked up without copying them.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    using TextIds = std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>>;

    // Gives a text its number, counted from 0 in order of first appearance. The number is also the
    // text's index in texts, which is how Group finds the text again.
    static std::int32_t Id(TextIds& ids, std::vector<std::string>& texts, std::string_view text) {
        const auto found = ids.find(text);
        if (found != ids.end()) {
            return found->second;
        }
        const auto id = static_cast<std::int32_t>(texts.size());
        texts.emplace_back(text);
        ids.emplace(texts.back(), id);
        return id;
    }

    std::optional<Under> under_;
    int col[kColumns] = {};
    TextIds codeIds;
    std::vector<std::string> codeTexts;
    TextIds zyIds;
    std::vector<std::string> zyTexts;
    std::string lastCode_;
    std::int32_t lastCodeId_ = -1;
    bool haveCode_ = false;
};

// Replaces numbers by ranks, sorts the lines, counts cells and rows, then fills the ledger. It
// appends, so the ledger must come in without rows. It also overwrites the code of each line, so
// it can run only once for each reading.
void Ledger::Reader::Group(Ledger& ledger) {
    // The sub-accounts in code order (as text, byte by byte), the summaries ranked in GBK order,
    // summaries GBK calls equal sharing their rank.
    std::vector<std::int32_t> codeRank(codeTexts.size());
    {
        std::vector<std::int32_t> order(codeTexts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
            return codeTexts[static_cast<size_t>(a)] < codeTexts[static_cast<size_t>(b)];
        });
        // codeRank is the reverse of order. For the texts 100202, 100201 the order is 1, 0, so
        // number 0 gets rank 1 and number 1 gets rank 0. The codes are stored in the same order,
        // so a cell's code is an index into them.
        for (size_t i = 0; i < order.size(); ++i) {
            codeRank[static_cast<size_t>(order[i])] = static_cast<std::int32_t>(i);
            ledger.codes_ << QString::fromStdString(codeTexts[static_cast<size_t>(order[i])]);
        }
    }
    std::vector<std::int32_t> zyRank(zyTexts.size());
    {
        std::vector<std::int32_t> order(zyTexts.size());
        std::iota(order.begin(), order.end(), 0);
        // Each summary's GBK sort key worked out once.
        std::vector<std::string> keys;
        keys.reserve(zyTexts.size());
        for (const std::string& text : zyTexts) {
            keys.push_back(DbFunctions::GbkSortKey(text.data(), static_cast<int>(text.size())));
        }
        auto compare = [&keys](std::int32_t a, std::int32_t b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        };
        std::sort(order.begin(), order.end(),
                  [&compare](std::int32_t a, std::int32_t b) { return compare(a, b) < 0; });
        // The rank rises only where the key changes: sorted keys A, A, B get 0, 0, 1. Lines whose
        // summaries share a rank can then fall into one row.
        std::int32_t rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0) {
                ++rank;
            }
            zyRank[static_cast<size_t>(order[i])] = rank;
        }
        // The summaries stay in the order of their numbers, not of their ranks, because a row
        // keeps the number.
        for (const std::string& text : zyTexts) {
            ledger.summaries_ << QString::fromStdString(text);
        }
    }
    // The keys compared in place: each line's summary rank, and its sub-account as its rank.
    for (Line& l : lines) {
        // A Null summary sorts before every ranked one, since ranks start at 0.
        l.zyRank = l.zy < 0 ? kNull : zyRank[static_cast<size_t>(l.zy)];
        l.code = codeRank[static_cast<size_t>(l.code)];
    }
    auto rowKey = [](const Line& l) { return std::tie(l.year, l.month, l.flag, l.pzh, l.zyRank); };
    // The row key is the beginning of the cell key. Sorting by the cell key therefore keeps the
    // cells of a row together, and a row can change only where the cell changes too, which is why
    // the walks test the row inside the cell test.
    auto cellKey = [](const Line& l) {
        return std::tie(l.year, l.month, l.flag, l.pzh, l.zyRank, l.code, l.day, l.fjs, l.kjfx);
    };
    std::sort(lines.begin(), lines.end(),
              [&cellKey](const Line& a, const Line& b) { return cellKey(a) < cellKey(b); });
    // One walk: a new cell where the cell's key changes, a new row where the row's key does.
    size_t cells = 0;
    size_t rows = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 || cellKey(lines[i]) != cellKey(lines[i - 1])) {
            ++cells;
            if (i == 0 || rowKey(lines[i]) != rowKey(lines[i - 1])) {
                ++rows;
            }
        }
    }
    ledger.cells_.reserve(cells);
    // One more than the rows counted, for the closing row added at the end.
    ledger.rows_.reserve(rows + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i == 0 || cellKey(l) != cellKey(lines[i - 1])) {
            if (i == 0 || rowKey(l) != rowKey(lines[i - 1])) {
                // The row is added before its first cell, so the number of cells so far is that
                // cell's index. Where several summaries share the rank, the row shows that of its
                // first line; the sort sets no order among lines with equal keys.
                ledger.rows_.push_back({l.year, l.month, l.flag, l.pzh, l.zy,
                                        static_cast<std::int32_t>(ledger.cells_.size())});
            }
            ledger.cells_.push_back({l.code, l.day, l.fjs, l.kjfx, 0, 0, 0});
        }
        Cell& cell = ledger.cells_.back();
        // Added unrounded: three lines of 0.004 make 0.012 and later one cent, while rounding each
        // line would give none.
        cell.jf += l.jf;
        cell.df += l.df;
        cell.ye += l.ye;
    }
    // The closing row marks where the last row's cells end, so each real row r can read its end
    // from rows_[r + 1].
    ledger.rows_.push_back(
        {kNull, kNull, kNull, kNull, -1, static_cast<std::int32_t>(ledger.cells_.size())});
}

// An empty ledger also has the closing row, so its row list is never without an end mark.
Ledger::Ledger() {
    rows_.push_back({kNull, kNull, kNull, kNull, -1, 0});
}

Ledger::~Ledger() = default;

std::shared_ptr<const Ledger> Ledger::Open(const QString& dbName, const QString& code,
                                           const QString& year, const Lengths& lengths,
                                           QString* error) {
    // PrefixBytes would treat a negative length as 0. No row would then match a parent code that
    // is not empty, and the account would look as if it had no entries, so the length is reported
    // as an error instead.
    if (lengths.code < 0 || lengths.sub < 0) {
        if (error) {
            *error = QStringLiteral("left: negative length");
        }
        return nullptr;
    }
    Reader reader(Reader::Under{code.toStdString(), lengths.code, lengths.sub});
    // For 1002 the values are 1002, 1002z and the year. Whatever rows come back, Take keeps only
    // those whose first lengths.code characters equal the code.
    return ReadWith(reader, dbName, LedgerSql(), {code, QString(code + u'z'), year}, error);
}

std::shared_ptr<const Ledger> Ledger::Read(const QString& dbName, const QString& sql,
                                           const QVariantList& params, QString* error) {
    // Without a parent, every row is taken and its sub-account is the text of dm, or an empty code
    // if the statement has no such column.
    Reader reader(std::nullopt);
    return ReadWith(reader, dbName, sql, params, error);
}

// If reading fails, the lines gathered so far are dropped and a null pointer is returned, so a
// caller does not get half a ledger.
std::shared_ptr<const Ledger> Ledger::ReadWith(Reader& reader, const QString& dbName,
                                               const QString& sql, const QVariantList& params,
                                               QString* error) {
    if (!ReadRows(
            dbName, sql, params, [&reader](const DbRow& row) { reader.Start(row); },
            [&reader](const DbRow& row) { reader.Take(row); }, error)) {
        return nullptr;
    }
    auto ledger = std::make_shared<Ledger>();
    // Removes the closing row set by the constructor; Group adds its own, and a leftover one would
    // stand as a row of Nulls at the top.
    ledger->rows_.clear();
    reader.Group(*ledger);
    return ledger;
}

// Counts reserved space rather than used space for cells and rows, and two bytes for each UTF-16
// unit of a summary.
size_t Ledger::HeldBytes() const {
    size_t bytes = cells_.capacity() * sizeof(Cell) + rows_.capacity() * sizeof(Row);
    for (const QString& text : summaries_) {
        bytes += sizeof(QString) + static_cast<size_t>(text.size()) * 2;
    }
    return bytes;
}

// This and the following readers do not check the row: it must be below the closing row. A Null
// gives an empty text.
QString Ledger::Year(int row) const {
    return WholeText(rows_[static_cast<size_t>(row)].year);
}

QString Ledger::MonthText(int row) const {
    return WholeText(rows_[static_cast<size_t>(row)].month);
}

QString Ledger::Pzh(int row) const {
    return WholeText(rows_[static_cast<size_t>(row)].pzh);
}

QString Ledger::Summary(int row) const {
    const std::int32_t zy = rows_[static_cast<size_t>(row)].zy;
    return zy < 0 ? QString() : summaries_[zy];
}

// A Null month gives no value, which makes Grid leave the row out of its month range.
std::optional<int> Ledger::Month(int row) const {
    const std::int32_t month = rows_[static_cast<size_t>(row)].month;
    return month == kNull ? std::nullopt : std::optional<int>(month);
}

int Ledger::Flag(int row) const {
    const std::int32_t flag = rows_[static_cast<size_t>(row)].flag;
    return flag == kNull ? -1 : flag;
}

// Adds the row's cells from its first one up to the next row's first, and rounds once. Share
// rounds each cell instead, so shares may differ from the row by a cent: three cells of 0.004 give
// one cent here and zero there.
qint64 Ledger::RowJf(int row) const {
    const auto r = static_cast<size_t>(row);
    double sum = 0;
    for (auto c = rows_[r].firstCell; c < rows_[r + 1].firstCell; ++c) {
        sum += cells_[static_cast<size_t>(c)].jf;
    }
    return CentsOf(sum);
}

qint64 Ledger::RowDf(int row) const {
    const auto r = static_cast<size_t>(row);
    double sum = 0;
    for (auto c = rows_[r].firstCell; c < rows_[r + 1].firstCell; ++c) {
        sum += cells_[static_cast<size_t>(c)].df;
    }
    return CentsOf(sum);
}

qint64 Ledger::RowYe(int row) const {
    const auto r = static_cast<size_t>(row);
    double sum = 0;
    for (auto c = rows_[r].firstCell; c < rows_[r + 1].firstCell; ++c) {
        sum += cells_[static_cast<size_t>(c)].ye;
    }
    return CentsOf(sum);
}

// Taken from the last cell of the row. A row is created together with a cell, so there is one.
// Cells are ordered by sub-account before day, so this is the latest day of the highest code, not
// of the whole row: day 31 under the first code and day 5 under the second shows 5.
QString Ledger::Day(int row) const {
    return WholeText(
        cells_[static_cast<size_t>(rows_[static_cast<size_t>(row) + 1].firstCell) - 1].day);
}

// Read from the same last cell as the day, so the two belong together.
QString Ledger::Fjs(int row) const {
    return WholeText(
        cells_[static_cast<size_t>(rows_[static_cast<size_t>(row) + 1].firstCell) - 1].fjs);
}

// No value means the sub-account has no cell in the row and the grid shows a blank; a pair of
// zeros means it has one and zero is shown.
std::optional<std::pair<qint64, qint64>> Ledger::Share(int row, int code) const {
    const auto r = static_cast<size_t>(row);
    std::optional<std::pair<qint64, qint64>> share;
    for (auto c = rows_[r].firstCell; c < rows_[r + 1].firstCell; ++c) {
        const Cell& cell = cells_[static_cast<size_t>(c)];
        if (cell.code != code) {
            continue;
        }
        // A sub-account whose leaves lie on both sides has a cell of each side in the row:
        // both count.
        if (!share) {
            share.emplace(0, 0);
        }
        share->first += CentsOf(cell.jf);
        share->second += CentsOf(cell.df);
    }
    return share;
}

qint64 Ledger::BalanceSeenFrom(int row, int parentFx) const {
    const auto r = static_cast<size_t>(row);
    qint64 debit = 0;  // the leaves' balances as debit balances
    for (auto c = rows_[r].firstCell; c < rows_[r + 1].firstCell; ++c) {
        const Cell& cell = cells_[static_cast<size_t>(c)];
        // A leaf the chart does not know has its balance worked out as a credit-side one.
        debit += cell.kjfx == ToCode(Fx::Debit) ? CentsOf(cell.ye) : -CentsOf(cell.ye);
    }
    // A debit leaf of 100.00 and a credit leaf of 30.00 give 10000 - 3000 = 7000 cents for a debit
    // parent and -7000 for a credit one.
    return parentFx == ToCode(Fx::Debit) ? debit : -debit;
}

// ---- the grid ----

namespace {

class Grid final : public BookRowSource {
public:
    Grid(std::shared_ptr<const Ledger> ledger, const GridSettings& settings);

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
    // Empty when only one row is shown. A total row keeps 0 here, which Cell shows as blank.
    std::vector<qint64> balance_;  // by shown row
    // The cumulative rows below a month total: columns 7, 8 and every analysis column.
    std::unordered_map<int, std::vector<qint64>> cumulative_;
};

// The steps depend on their order: the shown rows, the positions and the opening figures must be
// set before the cumulative sums, because those read them through Amount.
Grid::Grid(std::shared_ptr<const Ledger> ledger, const GridSettings& settings)
    : ledger_(std::move(ledger)), n_(static_cast<int>(settings.columns.size())) {
    const Ledger& l = *ledger_;
    for (int r = 0; r < l.RowCount(); ++r) {
        const std::optional<int> month = l.Month(r);
        if (month && *month >= settings.month1 && *month <= settings.month2) {
            shown_.push_back(r);
        }
    }
    for (const Column& c : settings.columns) {
        // A column whose code does not occur in the ledger gets -1 and stays blank, except for a
        // share in the opening row.
        codeAt_.push_back(static_cast<int>(l.Codes().indexOf(c.code)));
    }
    if (shown_.empty()) {
        return;
    }
    const int first = shown_.front();
    // The opening figures replace the first row only if that row is a month opening; a range that
    // starts with another row keeps the ledger's own figures.
    if (settings.opening != nullptr && settings.opening->oneMonth &&
        l.Flag(first) == ToCode(LedgerFlag::MonthOpening)) {
        openingRow_ = true;
        opening_ = *settings.opening;
        openingShares_.resize(static_cast<size_t>(n_));
        for (const Opening::Share& share : opening_.shares) {
            for (int p = 0; p < n_; ++p) {
                // A share goes to the first column with its code; one that has no column is
                // dropped.
                if (settings.columns[static_cast<size_t>(p)].code == share.code) {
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
    const int fx = settings.parentFx == ToCode(Fx::Debit) ? ToCode(Fx::Debit) : ToCode(Fx::Credit);
    auto movement = [&l, fx](int r) {
        return fx == ToCode(Fx::Debit) ? l.RowJf(r) - l.RowDf(r) : l.RowDf(r) - l.RowJf(r);
    };
    qint64 b = 0;
    // Starts at the ledger's first row, not the first one shown, so earlier months count. For a
    // debit parent, an opening of 100.00, a debit of 50.00 and a credit of 20.00 before the range
    // give 13000 cents. Total rows are skipped, as they would count the same movements twice.
    for (int r = 0; r <= first; ++r) {
        const int flag = l.Flag(r);
        if (IsOpeningRow(flag)) {
            b += l.BalanceSeenFrom(r, fx);
        } else if (!IsTotalRow(flag)) {
            b += movement(r);
        }
    }
    balance_.assign(shown_.size(), 0);
    balance_[0] = b;
    for (size_t k = 1; k < shown_.size(); ++k) {
        const int r = shown_[k];
        if (!IsTotalRow(l.Flag(r))) {
            b += movement(r);
            balance_[k] = b;
        }
    }
    // The cumulative rows: from the first month shown, at the start year from what its opening
    // row carries.
    const int amounts = 2 + 2 * n_;
    // Maps a place in the sums to its column: 0 and 1 are columns 7 and 8, the rest follow from
    // kFixedCols. With three sub-accounts there are 8 sums, the last one for kFixedCols + 5. Cell
    // uses the reverse of this.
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
        // The shown row right after a month total takes a copy of the sums, whatever its flag, and
        // the sums run on: totals of 100.00 and 50.00 give 100.00 and then 150.00. A month total
        // at the very end has no row to take them.
        if (k + 1 < shown_.size()) {
            cumulative_[static_cast<int>(k) + 1] = s;
        }
    }
}

std::optional<std::pair<qint64, qint64>> Grid::Placed(int dataRow, int position) const {
    // A position without an opening share falls through to the ledger's own cell, even in the
    // opening row.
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
    // With three sub-accounts, column kFixedCols + 4 gives i = 4, which is the credit of position
    // 1. Column 9 must not come here, as it is no analysis column; Cell answers it before.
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
    // Total rows show no day, attachment count or balance, unless the total is the only row shown.
    const bool emptied = several_ && IsTotalRow(flag);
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
                // With a single row no balance was worked out, so the statement's own figure is
                // shown.
                return CentsText(ledger_->RowYe(r));
            }
            return emptied ? QString() : CentsText(balance_[static_cast<size_t>(dataRow)]);
        default:
            break;
    }
    // Looked up before Amount, so the running sums take the place of the row's own figures. A
    // cumulative row shows a figure in every amount column, even zero, where another row may be
    // blank.
    const auto cumulative = cumulative_.find(dataRow);
    if (cumulative != cumulative_.end()) {
        const int i = col < kFixedCols ? col - 7 : 2 + col - kFixedCols;
        return CentsText(cumulative->second[static_cast<size_t>(i)]);
    }
    const std::optional<qint64> amount = Amount(dataRow, col);
    return amount ? CentsText(*amount) : QString();
}

}  // namespace

// The grid shares ownership of the ledger and copies what it needs from the settings, so the
// settings and the opening they point to may go once this returns.
std::shared_ptr<const BookRowSource> MakeGrid(std::shared_ptr<const Ledger> ledger,
                                              const GridSettings& settings) {
    return std::make_shared<const Grid>(std::move(ledger), settings);
}

}  // namespace Mx3Ledger
