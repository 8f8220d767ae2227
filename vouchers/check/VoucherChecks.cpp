#include "vouchers/check/VoucherChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

#include "core/db/BusyTicks.h"
#include "core/db/DbRowReader.h"
#include "core/db/LedgerPieces.h"
#include "core/db/MonthSums.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"
#include "vouchers/check/PzJcCheckEnv.h"

namespace {

// "2024.3 #5": the voucher of a row.
QString Tag(const DbQuery& q) {
    return q.AsString(QStringLiteral("year")) + QStringLiteral(".") +
           q.AsString(QStringLiteral("month")) + QStringLiteral(" #") +
           q.AsString(QStringLiteral("pzh"));
}

QString Currency(int sx) {
    return sx == 0 ? QStringLiteral("人民币") : QStringLiteral("外币");
}

// A value rounded to 4 decimals in whole ten-thousandths.
std::int64_t TenThousandths(double value) {
    return static_cast<std::int64_t>(std::llround(RoundTo(value, 4) * 10000.0));
}

// The price of a quantity (or the rate of a foreign amount) disagrees with its amount: the
// price and amount ÷ quantity, each to 4 decimals, differ by more than 0.01.
bool PriceDisagrees(double quantity, double price, double amount) {
    const std::int64_t p = TenThousandths(price);
    const std::int64_t q = TenThousandths(amount / quantity);
    return p - 100 > q || p + 100 < q;
}

// The lines or vouchers of the period that a step must read through its own statement: the
// others are known to give it nothing.  `all` when they could not be told apart this way or too
// many are named; then the step reads every line of the period.
struct Narrowing {
    static constexpr size_t kMostNamed = 1000;
    bool all = false;
    std::vector<qint64> lines;                        // IDs
    std::vector<std::pair<qint64, qint64>> vouchers;  // (month, pzh) of the checked year
    void AddLine(qint64 id) {
        if (!all && (lines.size() < kMostNamed || (all = true, lines.clear(), false))) {
            lines.push_back(id);
        }
    }
    void AddVoucher(qint64 month, qint64 pzh) {
        if (!all && (vouchers.size() < kMostNamed || (all = true, vouchers.clear(), false))) {
            vouchers.emplace_back(month, pzh);
        }
    }
    void All() {
        all = true;
        lines.clear();
        vouchers.clear();
    }
    bool None() const { return !all && lines.empty() && vouchers.empty(); }
    // A step's statement still runs when nothing is named (it fails as before where the books
    // lack what it reads), on no line: " AND (0)".
    static QString NoLine() { return QStringLiteral(" AND (0)"); }
    // Nothing when every line is read, else NoLine() (the step reads them all or none).
    QString AllOrNone() const { return all || !None() ? QString() : NoLine(); }
    // " AND (ID IN (...))" on the lines named (nothing when all are read); `alias` before ID.
    QString LinesAmong(const QString& alias = QString()) const {
        if (all) {
            return QString();
        }
        if (None()) {
            return NoLine();
        }
        QStringList named;
        for (const qint64 id : lines) {
            named << QString::number(id);
        }
        return QStringLiteral(" AND (%1ID IN (%2))").arg(alias, named.join(u','));
    }
    // " AND ((month = m AND pzh IN (...)) OR ...)" on the vouchers named (nothing when all).
    QString VouchersAmong() const {
        if (all) {
            return QString();
        }
        if (None()) {
            return NoLine();
        }
        QStringList months;
        for (size_t i = 0; i < vouchers.size();) {
            const qint64 month = vouchers[i].first;
            QStringList numbers;
            for (; i < vouchers.size() && vouchers[i].first == month; ++i) {
                numbers << QString::number(vouchers[i].second);
            }
            months << QStringLiteral("(month = %1 AND pzh IN (%2))")
                          .arg(month)
                          .arg(numbers.join(u','));
        }
        return QStringLiteral(" AND (") + months.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
};

// The account codes of the sums of the unbalanced vouchers (the parameters of JD_YM_Pzh_Not).
constexpr char kFirstSumCode[] = "0";
constexpr char kLastSumCode[] = "z";

// Two texts compared as SQLite's NOCASE collation compares them: the bytes with A to Z taken as
// a to z, then the lengths.
int NoCaseCompare(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        x = x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
        y = y >= 'A' && y <= 'Z' ? static_cast<unsigned char>(y - 'A' + 'a') : y;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

using LedgerTables::Pieces::Folded;

// Debit and credit sums whose whole cents are surely the same, however SQLite adds them up and
// rounds them: both lie clearly away from a half cent and round to the same cent.
bool SurelyBalanced(double debit, double credit, double magnitude) {
    const double a = debit * 100.0;
    const double b = credit * 100.0;
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e15 || std::fabs(b) > 1e15 ||
        std::llround(a) != std::llround(b)) {
        return false;
    }
    const double margin = 1e-3 + 1e-10 * magnitude * 100.0;
    const auto clear = [margin](double x) {
        return std::fabs(std::fabs(x - std::trunc(x)) - 0.5) > margin;
    };
    return clear(a) && clear(b);
}

// The price of a side may disagree with its amount ÷ quantity by more than 0.01 (step 18's test,
// with room for the roundings to 4 decimals it makes).
bool PriceMayDisagree(double quantity, double price, double amount) {
    const double p = price * 10000.0;
    const double q = amount / quantity * 10000.0;
    return !std::isfinite(p) || !std::isfinite(q) || std::fabs(p) > 1e11 || std::fabs(q) > 1e11 ||
           std::fabs(p - q) > 97.0;
}

// One read of the period's lines (`period`, a condition on pzGL AS b), with the chart and the
// items in hashes and the vouchers' lines gathered in a hash, that narrows the lines and vouchers
// each walking step reads: what a step's statement gives is always among them (a line or voucher is
// taken whenever a value is of a kind the statement would compare otherwise than here), and the
// gaps in the numbering come out of it whole.  False, with the reason, when a table cannot be
// read.
struct LinePass {
    Narrowing illegal;       // 3: lines numbered 0 or below
    Narrowing suspects;      // 5, 7, 14 to 17: the findings on single lines
    bool gapsKnown = false;  // 8: `gaps` holds them (else the step reads the vouchers)
    std::map<int, QStringList> gaps;
    Narrowing repairs;          // 9, 10: vouchers to number again or to give one attachment count
    Narrowing emptySummaries;   // 11
    Narrowing unbalanced;       // 12
    Narrowing several;          // 13
    Narrowing strayQuantities;  // 17: lines that keep quantities they should not
    Narrowing prices;           // 18

    // `period` the condition on pzGL AS b; `between` is called between two pieces of the read,
    // each of about `piece`.
    bool Read(DbConnection& conn, const PzJcContext& ctx, const QString& period,
              std::chrono::milliseconds piece, const std::function<void()>& between,
              QString* error);
};

// The period's lines (`period`, a condition on pzGL AS b) handed to `line` in pieces, each its own
// statement and so its own read of the database, so that other program copies may write between
// them: a piece ends, once `piece` has passed, where a voucher ends (the next begins after it),
// and `between` is called before the next.  In the order the lines are kept (`tableOrder`, by ID)
// or through the index of year, month and number (by voucher).  Only the lines stored when the
// read began are read (IDs up to `lastId`): lines another copy saves meanwhile, which come after
// them, would keep the read going as long as it saves.  Without another copy writing in between,
// `line` gets the rows of one statement over the whole period, in that order.
bool ReadLinesInPieces(DbConnection& conn, const PzJcContext& ctx, const QString& period,
                       qint64 lastId, bool tableOrder, std::chrono::milliseconds piece,
                       const std::function<void()>& between,
                       const std::function<bool(const DbRow&)>& line, QString* error) {
    const QString columns = QStringLiteral(
        "SELECT b.ID, b.kjdm, b.kjsx, b.fzsx, b.fzdm1, b.fzdm2, b.bz, b.jfSL, b.dfSL, b.month, "
        "b.pzh, b.XhinPzh, b.fjs, b.zy, b.jfDJ, b.jfJE, b.dfDJ, b.dfJE FROM pzGL AS b");
    // A voucher's month and number as read (columns 9 and 10), each with its kind; a text stays a
    // text as it is read, a whole number and a real are read as such.
    struct VoucherKey {
        int type[2] = {SQLITE_NULL, SQLITE_NULL};
        qint64 whole[2] = {};
        double real[2] = {};
        std::string text[2];
        bool Same(const DbRow& row) const {
            for (int k = 0; k < 2; ++k) {
                const int c = 9 + k;
                const int t = row.Type(c);
                if (t != type[k] || (t == SQLITE_INTEGER && row.Int(c) != whole[k]) ||
                    (t == SQLITE_FLOAT && row.Double(c) != real[k]) ||
                    (t == SQLITE_TEXT && row.Utf8(c) != text[k])) {
                    return false;
                }
            }
            return true;
        }
        void Take(const DbRow& row) {
            for (int k = 0; k < 2; ++k) {
                const int c = 9 + k;
                type[k] = row.Type(c);
                if (type[k] == SQLITE_INTEGER) {
                    whole[k] = row.Int(c);
                } else if (type[k] == SQLITE_FLOAT) {
                    real[k] = row.Double(c);
                } else if (type[k] == SQLITE_TEXT) {
                    text[k] = std::string(row.Utf8(c));
                }
            }
        }
        QVariant Value(int k) const {
            switch (type[k]) {
                case SQLITE_INTEGER:
                    return whole[k];
                case SQLITE_FLOAT:
                    return real[k];
                case SQLITE_TEXT:
                    return QString::fromStdString(text[k]);
                default:
                    return QVariant();
            }
        }
        // The next piece can go on after this voucher (its number neither Null nor a blob).
        bool Resumable() const { return type[1] != SQLITE_NULL && type[1] != SQLITE_BLOB; }
    };
    QVariantList after;  // where the next piece begins: the last ID, or month and number
    VoucherKey voucher;
    qint64 lastRead = 0;
    for (bool first = true, more = true; more; first = false) {
        QString sql;
        const QString stored = QStringLiteral(" AND b.ID <= %1").arg(lastId);
        if (tableOrder) {
            sql = columns + QStringLiteral(" NOT INDEXED WHERE ") +
                  (first ? QString() : QStringLiteral("b.ID > ?1 AND ")) + period + stored +
                  QStringLiteral(" ORDER BY b.ID");
        } else {
            // After the first piece the vouchers after the last one read, found in the index.
            sql = columns + QStringLiteral(" WHERE ") +
                  (first ? period
                         : QStringLiteral("b.year = %1 AND b.month <= %2 AND (b.month, b.pzh) > "
                                          "(?1, ?2)")
                               .arg(ctx.PzJcYear)
                               .arg(ctx.PzJcMonth2)) +
                  stored + QStringLiteral(" ORDER BY b.month, b.pzh, b.ID");
        }
        QElapsedTimer clock;
        clock.start();
        bool any = false;
        more = false;
        const bool ok = ReadRowsInConn(
            conn, sql, after,
            [&](const DbRow& row) {
                if (any && !voucher.Same(row)) {
                    // A piece ends where a voucher ends once its time is up, but after a voucher
                    // whose number is Null or a blob (the next piece could not go on after it).
                    if (voucher.Resumable() && clock.elapsed() >= piece.count()) {
                        more = true;
                        return false;
                    }
                    voucher.Take(row);
                } else if (!any) {
                    voucher.Take(row);
                }
                any = true;
                lastRead = row.Int(0);
                return line(row);
            },
            error);
        if (!ok) {
            return false;
        }
        if (more) {
            after = tableOrder ? QVariantList{lastRead}
                               : QVariantList{voucher.Value(0), voucher.Value(1)};
            between();
        }
    }
    return true;
}

bool LinePass::Read(DbConnection& conn, const PzJcContext& ctx, const QString& period,
                    std::chrono::milliseconds piece, const std::function<void()>& between,
                    QString* error) {
    const int year = ctx.PzJcYear;
    // The attributes of the chart's codes (letter case aside, as the code columns compare), each
    // code with the attribute of every row it has; Null attributes never differ.
    std::unordered_map<std::string, std::vector<std::optional<qint64>>> chart;
    bool plain = true;
    if (!ReadRowsInConn(
            conn, QStringLiteral("SELECT dm, sx FROM kjkmGL"), {},
            [&](const DbRow& row) {
                const int dm = row.Type(0);
                const int sx = row.Type(1);
                if ((dm != SQLITE_TEXT && dm != SQLITE_NULL) ||
                    (sx != SQLITE_INTEGER && sx != SQLITE_NULL)) {
                    plain = false;
                    return false;
                }
                if (dm == SQLITE_TEXT) {
                    chart[Folded(row.Utf8(0))].push_back(
                        sx == SQLITE_NULL ? std::nullopt : std::optional<qint64>(row.Int(1)));
                }
                return true;
            },
            error)) {
        return false;
    }
    std::unordered_map<qint64, std::optional<qint64>> items;  // ID: its currency flag sx
    if (plain && !ReadRowsInConn(
                     conn, QStringLiteral("SELECT ID, sx FROM fzkmGL"), {},
                     [&](const DbRow& row) {
                         const int sx = row.Type(1);
                         if (row.Type(0) != SQLITE_INTEGER ||
                             (sx != SQLITE_INTEGER && sx != SQLITE_NULL)) {
                             plain = false;
                             return false;
                         }
                         items[row.Int(0)] =
                             sx == SQLITE_NULL ? std::nullopt : std::optional<qint64>(row.Int(1));
                         return true;
                     },
                     error)) {
        return false;
    }
    if (!plain) {
        suspects.All();
    }
    // What one account code of the lines (as its bytes read) tells: the number of the code,
    // letter case aside (13), whether the sums of 12 take it, and its rows in the chart.
    struct CodeFacts {
        uint32_t id = 0;
        bool sums = false;     // between the sums' first and last code
        bool sumsOdd = false;  // the two collations disagree on it
        const std::vector<std::optional<qint64>>* accounts = nullptr;  // none: unknown
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, CodeFacts, TextHash, std::equal_to<>> codeFacts;
    std::unordered_map<std::string, uint32_t> foldedIds;
    auto factsOf = [&](std::string_view text) -> const CodeFacts& {
        const auto found = codeFacts.find(text);
        if (found != codeFacts.end()) {
            return found->second;
        }
        CodeFacts facts;
        const std::string folded = Folded(text);
        facts.id = foldedIds.emplace(folded, static_cast<uint32_t>(foldedIds.size())).first->second;
        const bool noCase =
            NoCaseCompare(text, kFirstSumCode) >= 0 && NoCaseCompare(text, kLastSumCode) <= 0;
        const bool binary = text >= kFirstSumCode && text <= kLastSumCode;
        facts.sums = noCase;
        facts.sumsOdd = noCase != binary;
        const auto accounts = chart.find(folded);
        facts.accounts = accounts == chart.end() ? nullptr : &accounts->second;
        return codeFacts.emplace(std::string(text), facts).first->second;
    };

    // What the lines of one voucher tell so far.  The lines are read in the order they are
    // kept, which is mostly voucher by voucher, so the voucher of the line before is looked at
    // first.
    constexpr uint32_t kNoCode = 0xffffffffU;
    struct Voucher {
        double debit = 0;
        double credit = 0;
        double magnitude = 0;
        qint64 fjs = 0;
        uint32_t debitCode = kNoCode;   // the first account with a debit amount, and whether
        uint32_t creditCode = kNoCode;  // another came
        bool severalDebits = false;
        bool severalCredits = false;
        bool hasFjs = false;
        bool renumber = false;
        bool attachments = false;
        bool sumsOdd = false;
        bool codesOdd = false;
    };
    struct KeyHash {
        size_t operator()(const std::pair<qint64, qint64>& k) const {
            return std::hash<qint64>()(k.first * 1000003 + k.second);
        }
    };
    std::unordered_map<std::pair<qint64, qint64>, Voucher, KeyHash> vouchers;
    Voucher* v = nullptr;
    std::pair<qint64, qint64> key;
    bool keysPlain = true;  // every line's month and number are whole numbers
    auto account = [](uint32_t id, uint32_t& first, bool& several) {
        if (first == kNoCode) {
            first = id;
        } else if (first != id) {
            several = true;
        }
    };
    // The lines are read in the order they are kept when they are most of the table (a search
    // through the index by year and month would reach each row again from the index), else
    // through that index.
    qint64 inPeriod = 0;
    qint64 lastId = 0;
    if (!ReadRowsInConn(
            conn, QStringLiteral("SELECT count(*) FROM pzGL AS b WHERE ") + period, {},
            [&](const DbRow& row) {
                inPeriod = row.Int(0);
                return true;
            },
            error) ||
        !ReadRowsInConn(
            conn, QStringLiteral("SELECT max(ID) FROM pzGL"), {},
            [&](const DbRow& row) {
                lastId = row.Int(0);
                return true;
            },
            error)) {
        return false;
    }
    const bool tableOrder = inPeriod * 3 >= lastId * 2;
    vouchers.reserve(static_cast<size_t>(std::min<qint64>(inPeriod / 2, 1 << 22)));
    // Columns: 0 ID, 1 kjdm, 2 kjsx, 3 fzsx, 4 fzdm1, 5 fzdm2, 6 bz, 7 jfSL, 8 dfSL, 9 month,
    // 10 pzh, 11 XhinPzh, 12 fjs, 13 zy, 14 jfDJ, 15 jfJE, 16 dfDJ, 17 dfJE.  The year is the
    // checked one: its column holds whole numbers only.
    constexpr int kColumns = 18;
    int t[kColumns];
    const auto line = [&](const DbRow& row) {
        for (int c = 0; c < kColumns; ++c) {
            t[c] = row.Type(c);
        }
        const auto isNumber = [&](int c) { return t[c] == SQLITE_INTEGER || t[c] == SQLITE_FLOAT; };
        // Null or a number, as coalesce(value, 0) takes it; other values compare otherwise.
        const auto numberOrNull = [&](int c) { return isNumber(c) || t[c] == SQLITE_NULL; };
        // Null or a number equal to 0 (coalesce(value, 0) = 0).
        const auto noFigure = [&](int c) {
            return t[c] == SQLITE_NULL || (isNumber(c) && row.Double(c) == 0.0);
        };
        // An attribute that may be one of the two values (a value of another kind may
        // compare equal).
        const auto mayBe = [&](int c, qint64 a, qint64 b) {
            if (t[c] == SQLITE_NULL) {
                return false;
            }
            if (t[c] != SQLITE_INTEGER) {
                return true;
            }
            const qint64 value = row.Int(c);
            return value == a || value == b;
        };
        const auto isInt = [&](int c, qint64 a, qint64 b) {
            if (t[c] != SQLITE_INTEGER) {
                return false;
            }
            const qint64 value = row.Int(c);
            return value == a || value == b;
        };
        const qint64 id = row.Int(0);
        const CodeFacts* facts = t[1] == SQLITE_TEXT ? &factsOf(row.Utf8(1)) : nullptr;
        const bool debitFigure = !noFigure(15);
        const bool creditFigure = !noFigure(17);
        // The voucher.
        if (keysPlain && (t[9] != SQLITE_INTEGER || t[10] != SQLITE_INTEGER)) {
            keysPlain = false;
            vouchers.clear();
            v = nullptr;
        }
        if (keysPlain) {
            const std::pair<qint64, qint64> at{row.Int(9), row.Int(10)};
            if (v == nullptr || at != key) {
                key = at;
                v = &vouchers[at];
            }
            if (at.second <= 0) {
                illegal.AddLine(id);
            }
            // 9 and 10.
            v->renumber = v->renumber || noFigure(11);
            if (t[12] == SQLITE_INTEGER || t[12] == SQLITE_NULL) {
                const qint64 fjs = t[12] == SQLITE_NULL ? 0 : row.Int(12);
                v->attachments = v->attachments || (v->hasFjs && v->fjs != fjs);
                v->fjs = fjs;
                v->hasFjs = true;
            } else {
                v->attachments = true;
            }
            if (facts != nullptr) {
                // 12: the lines of the codes the sums take.
                if (facts->sumsOdd) {
                    v->sumsOdd = true;
                } else if (facts->sums) {
                    if (!numberOrNull(15) || !numberOrNull(17)) {
                        v->sumsOdd = true;
                    } else {
                        const double jf = debitFigure ? row.Double(15) : 0.0;
                        const double df = creditFigure ? row.Double(17) : 0.0;
                        v->debit += jf;
                        v->credit += df;
                        v->magnitude += std::fabs(jf) + std::fabs(df);
                    }
                }
                // 13: the accounts with an amount on each side.
                if (debitFigure) {
                    account(facts->id, v->debitCode, v->severalDebits);
                }
                if (creditFigure) {
                    account(facts->id, v->creditCode, v->severalCredits);
                }
            } else if (t[1] != SQLITE_NULL) {
                v->sumsOdd = true;
                v->codesOdd = true;
            }
        }
        // 11: an empty summary (Trim takes blanks away).
        if (t[13] == SQLITE_NULL || t[13] == SQLITE_BLOB ||
            (t[13] == SQLITE_TEXT &&
             row.Utf8(13).find_first_not_of(' ') == std::string_view::npos)) {
            emptySummaries.AddLine(id);
        }
        // 17: quantities on a line that keeps none.
        const bool quantityAccount = mayBe(2, 4, 14);
        const bool foreignItem = mayBe(3, 1, 1);
        if (!isInt(2, 4, 14) && !isInt(3, 1, 1) && (!noFigure(7) || !noFigure(8))) {
            strayQuantities.AddLine(id);
        }
        // 18: a price that may disagree with its amount, and a damaged line of any kind (a
        // text or a blob among its quantities, prices and amounts).
        bool may = false;
        for (const int c : {7, 8, 14, 15, 16, 17}) {
            may = may || t[c] == SQLITE_TEXT || t[c] == SQLITE_BLOB;
        }
        if (quantityAccount || foreignItem) {
            for (const auto& [sl, dj, je] : {std::tuple{7, 14, 15}, std::tuple{8, 16, 17}}) {
                if (noFigure(sl)) {
                    continue;
                }
                may = may || !numberOrNull(sl) || !numberOrNull(dj) || !numberOrNull(je) ||
                      PriceMayDisagree(row.Double(sl), row.Double(dj), row.Double(je));
            }
        }
        if (may) {
            prices.AddLine(id);
        }
        // 5, 7, 14 to 17.
        if (suspects.all) {
            return true;
        }
        const auto whole = [&](int c) { return t[c] == SQLITE_INTEGER || t[c] == SQLITE_NULL; };
        bool suspect = facts == nullptr || !whole(2) || !whole(3) || !whole(4) || !whole(5) ||
                       (t[6] != SQLITE_TEXT && t[6] != SQLITE_NULL) ||
                       (t[7] == SQLITE_TEXT || t[7] == SQLITE_BLOB) ||
                       (t[8] == SQLITE_TEXT || t[8] == SQLITE_BLOB);
        if (!suspect) {
            const bool kjsxNull = t[2] == SQLITE_NULL;
            const qint64 kjsx = kjsxNull ? 0 : row.Int(2);
            const bool fzsxNull = t[3] == SQLITE_NULL;
            const qint64 fzsx = fzsxNull ? 0 : row.Int(3);
            // The account: unknown, or of another attribute.
            if (facts->accounts == nullptr) {
                suspect = true;
            } else if (!kjsxNull) {
                for (const std::optional<qint64>& sx : *facts->accounts) {
                    suspect = suspect || (sx && *sx != kjsx);
                }
            }
            // The item: unknown, or of another currency flag; the counter-party unknown.
            const qint64 fzdm1 = t[4] == SQLITE_NULL ? 0 : row.Int(4);
            if (t[4] != SQLITE_NULL) {
                const auto item = items.find(fzdm1);
                if (item == items.end()) {
                    suspect = suspect || fzdm1 != 0;
                } else if (item->second && !fzsxNull) {
                    suspect = suspect || *item->second != fzsx;
                }
            }
            const qint64 fzdm2 = t[5] == SQLITE_NULL ? 0 : row.Int(5);
            if (fzdm2 != 0 && items.count(fzdm2) == 0) {
                suspect = true;
            }
            // No quantity where the account or the item asks for one.
            if ((!kjsxNull && (kjsx == 4 || kjsx == 14)) || (!fzsxNull && fzsx == 1)) {
                suspect = suspect || (row.Utf8(6) != "1" && noFigure(7) && noFigure(8));
            }
        }
        if (suspect) {
            suspects.AddLine(id);
        }
        return true;
    };
    if (!ReadLinesInPieces(conn, ctx, period, lastId, tableOrder, piece, between, line, error)) {
        return false;
    }
    gapsKnown = keysPlain;
    if (keysPlain) {
        // The vouchers in the order of their numbers: the gaps, and those each step reads.
        std::vector<std::pair<qint64, qint64>> keys;
        keys.reserve(vouchers.size());
        for (const auto& entry : vouchers) {
            keys.push_back(entry.first);
        }
        std::sort(keys.begin(), keys.end());
        qint64 month = 0;
        qint64 previous = 0;  // the number before, within the month
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto [m, pzh] = keys[i];
            if (i == 0 || m != month) {
                month = m;
                previous = 0;
            }
            if (pzh != previous + 1) {
                gaps[static_cast<int>(m)] << QStringLiteral("　△提示：中间断号的凭证号: ") +
                                                 QString::number(year) + QStringLiteral(".") +
                                                 QString::number(m) + QStringLiteral(" 凭证号: ") +
                                                 QString::number(previous) +
                                                 QStringLiteral(" 跳到 ") + QString::number(pzh);
            }
            previous = pzh;
            // Each voucher is let go once looked at; the window keeps its turns meanwhile.
            if ((i & 0x3fff) == 0x3fff) {
                BusyTicks::Poll(conn);
            }
            const auto node = vouchers.extract(keys[i]);
            const Voucher& found = node.mapped();
            if (found.renumber || found.attachments) {
                repairs.AddVoucher(m, pzh);
            }
            if (found.sumsOdd || !SurelyBalanced(found.debit, found.credit, found.magnitude)) {
                unbalanced.AddVoucher(m, pzh);
            }
            if (found.codesOdd || (found.severalDebits && found.severalCredits)) {
                several.AddVoucher(m, pzh);
            }
        }
    } else {
        gaps.clear();
        for (Narrowing* n : {&illegal, &repairs, &unbalanced, &several}) {
            n->All();
        }
    }
    return true;
}

class VoucherCheck {
public:
    // With `narrow` the steps that walk the period's lines read only those the one read of the
    // lines (LinePass) names; without, every step reads all through its own statement.
    VoucherCheck(PzJcCheckEnv& env, DbConnection& conn, bool narrow)
        : env_(env),
          conn_(conn),
          ctx_(env.Ctx()),
          period_(ctx_.PzJcWhereYM),
          linePeriod_(QStringLiteral("((b.year = %1) AND (b.month >= %2) AND (b.month <= %3))")
                          .arg(ctx_.PzJcYear)
                          .arg(ctx_.PzJcMonth1)
                          .arg(ctx_.PzJcMonth2)),
          narrow_(narrow) {}

    bool Run(QString* error) {
        using Step = bool (VoucherCheck::*)(QString*);
        for (Step step :
             {&VoucherCheck::LatestVoucher, &VoucherCheck::ImpossiblePeriods,
              &VoucherCheck::IllegalNumbers, &VoucherCheck::BalanceAttributes,
              &VoucherCheck::LineAttributes, &VoucherCheck::BalanceCurrencies,
              &VoucherCheck::LineCurrencies, &VoucherCheck::Gaps, &VoucherCheck::LineOrder,
              &VoucherCheck::Attachments, &VoucherCheck::EmptySummaries, &VoucherCheck::Unbalanced,
              &VoucherCheck::SeveralOnBothSides, &VoucherCheck::UnknownCodes,
              &VoucherCheck::UnknownItems, &VoucherCheck::UnknownCounterParties,
              &VoucherCheck::QuantitiesFirstPass, &VoucherCheck::QuantitiesSecondPass}) {
            if (!(this->*step)(error)) {
                return false;
            }
            env_.Step();
        }
        return true;
    }

private:
    bool Open(std::unique_ptr<DbQuery>& q, const QString& sql, const QVariantList& params,
              QString* error) {
        return OpenQueryInConn(q, conn_, sql, params) || PzJcFail(error, q->ErrorText());
    }

    using Piece = PzJcCheckEnv::Piece;
    bool ForEachPiece(bool all, const std::function<bool(const Piece&)>& read) {
        return env_.ForEachPiece(all, read);
    }

    // The numbers of the first ten vouchers a statement finds, asked piece after piece:
    // `select(piece)` reads year, month and pzh of those in the piece, in their order.
    bool FirstTenTags(bool all, const std::function<QString(const Piece&)>& select,
                      QStringList* tags, QString* error) {
        return ForEachPiece(all, [&](const Piece& piece) {
            if (tags->size() >= 10) {
                return true;
            }
            std::unique_ptr<DbQuery> q;
            if (!Open(q, select(piece) + QStringLiteral(" LIMIT %1").arg(10 - tags->size()), {},
                      error)) {
                return false;
            }
            for (q->First(); !q->Eof(); q->Next()) {
                *tags << Tag(*q);
            }
            return true;
        });
    }

    // The one read of the period's lines, made when a step first needs it (after the impossible
    // periods have been moved).
    bool ReadPass(QString* error) {
        if (passRead_) {
            return true;
        }
        if (narrow_) {
            if (!pass_.Read(
                    conn_, ctx_, linePeriod_, env_.PieceTime(), [this] { env_.Yield(); }, error)) {
                return false;
            }
        } else {
            for (Narrowing* n :
                 {&pass_.illegal, &pass_.suspects, &pass_.repairs, &pass_.emptySummaries,
                  &pass_.unbalanced, &pass_.several, &pass_.strayQuantities, &pass_.prices}) {
                n->All();
            }
        }
        passRead_ = true;
        return true;
    }

    // After a listing of balances: where to look for the fault.
    void BalanceRemedy() {
        env_.Blank();
        if (ctx_.PzJcYear == ctx_.PzJcBeginYear) {
            env_.Add(QStringLiteral("　请在[基础设置-初始余额设置]中做[全面检测]检查。"));
        } else {
            env_.Add(
                QStringLiteral("　问题出在上个年度，应对上年凭证做此项检查，并根据提示修改，"));
            env_.Add(QStringLiteral("　然后重做上年12月份的期末处理。"));
        }
        env_.Blank();
    }

    // 1. The latest voucher of the set, once.
    bool LatestVoucher(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral("SELECT year, month, pzh FROM pzGL "
                                 "ORDER BY year DESC, month DESC, pzh DESC LIMIT 1"),
                  {}, error)) {
            return false;
        }
        if (!q->IsEmpty()) {
            q->First();
            env_.Add(QStringLiteral("　本账套中年、月、凭证号最大的凭证是: ") + Tag(*q));
        }
        return true;
    }

    // 2. A voucher of an impossible year or month moves whole to the next free number of the
    // bookkeeping month: under its old number it could merge with a voucher there.  The vouchers
    // are found first; under the write lock each moves as it is then, after the highest number
    // the month has then (another copy may have saved there meanwhile), or not at all when it is
    // gone.
    bool ImpossiblePeriods(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL "
                                 "WHERE (year <= 0) OR (month <= 0) OR (month > 12) "
                                 "ORDER BY year, month, pzh"),
                  {}, error)) {
            return false;
        }
        std::vector<QVariantList> keys;
        std::vector<QString> tags;
        for (q->First(); !q->Eof(); q->Next()) {
            keys.push_back(VoucherKey(*q));
            tags.push_back(Tag(*q));
        }
        return PzJcWriteInBlocks(
            env_, conn_, QStringLiteral("CheckPzGL"), keys.size(),
            [&](size_t i, QString* why) {
                std::unique_ptr<DbQuery> there;
                if (!Open(there,
                          QStringLiteral("SELECT count(*) AS n FROM pzGL WHERE year IS ? AND "
                                         "month IS ? AND pzh IS ?"),
                          keys[i], why)) {
                    return false;
                }
                if (there->AsInt(QStringLiteral("n")) == 0) {
                    return true;
                }
                std::unique_ptr<DbQuery> last;
                if (!Open(last,
                          QStringLiteral(
                              "SELECT max(pzh) AS pzh FROM pzGL WHERE year = ? AND month = ?"),
                          {ctx_.PzJcJzYear, ctx_.PzJcJzMonth}, why)) {
                    return false;
                }
                const int next = std::max(0, last->AsInt(QStringLiteral("pzh"))) + 1;
                if (!conn_.Exec(QStringLiteral("UPDATE pzGL SET year = ?, month = ?, pzh = ? "
                                               "WHERE year IS ? AND month IS ? AND pzh IS ?"),
                                QVariantList{ctx_.PzJcJzYear, ctx_.PzJcJzMonth, next} + keys[i],
                                why)) {
                    return false;
                }
                env_.Add(QStringLiteral("　☆凭证 ") + tags[i] +
                         QStringLiteral(" 的年月非法，已移到 ") +
                         QStringLiteral("%1.%2 #%3")
                             .arg(ctx_.PzJcJzYear)
                             .arg(ctx_.PzJcJzMonth)
                             .arg(next) +
                         QStringLiteral("。"));
                return true;
            },
            error);
    }

    // 3. Voucher numbers of 0 and below, once per line.
    bool IllegalNumbers(QString* error) {
        if (!ReadPass(error)) {
            return false;
        }
        // The view reads every line of a piece: a month at a time when any line is named, so
        // that no one statement holds the read lock over the whole period.
        return ForEachPiece(!pass_.illegal.None(), [&](const Piece& piece) {
            std::unique_ptr<DbQuery> q;
            if (!Open(q,
                      QStringLiteral("select * from Pzh_YMPzhIllegal where ") + piece.period +
                          pass_.illegal.AllOrNone(),
                      {}, error)) {
                return false;
            }
            for (q->First(); !q->Eof(); q->Next()) {
                env_.Add(QStringLiteral("　▲错误：非法凭证号: ") + Tag(*q));
            }
            return true;
        });
    }

    // The heading of a mismatch listing: "前20个" only when exactly 20 rows came back (rows tied
    // with the 20th in the listing's order come as well).
    void ListingHead(qsizetype rows, const QString& what, const QString& caption) {
        env_.Blank();
        env_.Add(QStringLiteral("　▲错误：") + what +
                 (rows == 20 ? QStringLiteral("的前20个记录：") : QStringLiteral("的记录：")));
        env_.Blank();
        env_.Add(caption);
    }

    // 4. Balances whose attribute differs from their account's.
    bool BalanceAttributes(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral(
                      "SELECT dm, mc, sx, kjdm, kjsx, year FROM (SELECT a.dm, a.mc, a.sx, "
                      "b.kjdm, b.kjsx, b.year, b.ID AS rowKey, rank() OVER (ORDER BY b.year, "
                      "b.kjdm) AS rk FROM kjkmGL AS a, yeGL AS b WHERE (a.dm = b.kjdm) AND "
                      "(a.sx <> b.kjsx) AND (b.year = ?)) WHERE rk <= 20 ORDER BY rk, rowKey"),
                  {ctx_.PzJcYear}, error)) {
            return false;
        }
        if (q->IsEmpty()) {
            return true;
        }
        ListingHead(q->RecordCount(),
                    QStringLiteral("余额中的会计科目属性与会计科目表中的属性不符"),
                    QStringLiteral("　会计科目　科目表中属性　余额中的属性"));
        for (q->First(); !q->Eof(); q->Next()) {
            env_.Add(QStringLiteral("　") + q->AsString(QStringLiteral("dm")) +
                     QStringLiteral("_") + q->AsString(QStringLiteral("mc")) +
                     QStringLiteral("__") + GetKjsxName(q->AsInt(QStringLiteral("sx")), false) +
                     QStringLiteral("________") +
                     GetKjsxName(q->AsInt(QStringLiteral("kjsx")), false) + QStringLiteral("(") +
                     q->AsString(QStringLiteral("year")) + QStringLiteral("年初)"));
        }
        BalanceRemedy();
        return true;
    }

    // 5. Lines whose attribute differs from their account's (found by the one pass over the
    // period's lines, ScanLines).
    bool LineAttributes(QString* error) {
        if (!ScanLines(error)) {
            return false;
        }
        if (scan_.attributes.rows.isEmpty()) {
            return true;
        }
        ListingHead(scan_.attributes.rows.size(),
                    QStringLiteral("凭证中的会计科目属性与会计科目表中的属性不符"),
                    QStringLiteral("　凭证号　　　会计科目　科目表中属性　凭证中的属性"));
        for (const QString& row : scan_.attributes.rows) {
            env_.Add(row);
        }
        env_.Blank();
        env_.Add(QStringLiteral("　如果你想以会计科目表中的设置为准，那么："));
        env_.Add(QStringLiteral("　应逐笔修改以上各笔凭证，即对会计科目重新输入再保存。"));
        env_.Add(QStringLiteral("　如果你想以凭证表中的属性为准，那么："));
        env_.Add(
            QStringLiteral("　应在[会计科目与辅助科目设置]中将核算属性调整为与凭证中的一致。"));
        env_.Blank();
        return true;
    }

    // The findings of steps 5, 7 and 14 to 17 on single lines, made in one pass over the
    // period's lines in the order of their vouchers (the statement is stepped, only the lines
    // found come back): a listing of steps 5 and 7 keeps the rows up to the 20th and those tied
    // with it.
    struct Listing {
        QStringList rows;
        QString lastKey;
        int rank = 0;
        bool full = false;
        void Add(const QString& key, const QString& row) {
            if (full) {
                return;
            }
            if (key != lastKey || rows.isEmpty()) {
                rank = static_cast<int>(rows.size()) + 1;
                lastKey = key;
            }
            if (rank > 20) {
                full = true;
                return;
            }
            rows << row;
        }
    };
    struct LineScan {
        bool done = false;
        Listing attributes;
        Listing currencies;
        QStringList codes;
        QStringList items;
        QStringList counterParties;
        QStringList quantities;
    };
    bool ScanLines(QString* error) {
        if (scan_.done) {
            return true;
        }
        // Only the lines that may give a finding go through the statement's joins.
        if (!ReadPass(error)) {
            return false;
        }
        if (pass_.suspects.None()) {
            scan_.done = true;
            return true;
        }
        const QString sqlOf = QStringLiteral(
            "SELECT * FROM (SELECT b.ID AS id, b.year, b.month, b.pzh, b.kjdm, b.kjsx, "
            "b.fzsx, k.mc AS kmc, k.sx AS ksx, f.mc AS fmc, f.sx AS fsx, "
            "(k.sx <> b.kjsx) AS attributeBad, (f.sx <> b.fzsx) AS currencyBad, "
            "(k.dm IS NULL) AS codeBad, (b.fzdm1 <> 0 AND f.ID IS NULL) AS itemBad, "
            "(b.fzdm2 <> 0 AND NOT EXISTS (SELECT 1 FROM fzkmGL AS g WHERE g.ID = b.fzdm2)) "
            "AS partyBad, (coalesce(b.bz, '') <> '1' AND coalesce(b.jfSL, 0) = 0 AND "
            "coalesce(b.dfSL, 0) = 0) AS noQuantity FROM pzGL AS b LEFT JOIN kjkmGL AS k ON "
            "k.dm = b.kjdm LEFT JOIN fzkmGL AS f ON f.ID = b.fzdm1 WHERE %1) WHERE "
            "attributeBad OR currencyBad OR codeBad OR itemBad OR partyBad OR (noQuantity "
            "AND (kjsx IN (4, 14) OR fzsx = 1)) ORDER BY year, month, pzh, id");
        qint64 lastId = 0;
        bool first = true;
        const auto found = [&](const DbRow& row) {
            const QString year = row.Text(1);
            const QString month = row.Text(2);
            const QString pzh = row.Text(3);
            const QString key = year + u'.' + month + u'.' + pzh;
            const QString tag = year + u'.' + month + QStringLiteral(" #") + pzh;
            const QString kjdm = row.Text(4);
            // One line may meet two accounts of one code: each such row for 5, the line once
            // for the others.
            if (row.Int(11) != 0) {
                scan_.attributes.Add(key, QStringLiteral("　") + year + u'.' + month + u'#' + pzh +
                                              QStringLiteral("__") + kjdm + u'_' + row.Text(7) +
                                              QStringLiteral("__") +
                                              GetKjsxName(static_cast<int>(row.Int(8)), false) +
                                              QStringLiteral("________") +
                                              GetKjsxName(static_cast<int>(row.Int(5)), false));
            }
            const qint64 id = row.Int(0);
            if (!first && id == lastId) {
                return true;
            }
            first = false;
            lastId = id;
            if (row.Int(12) != 0) {
                scan_.currencies.Add(
                    key, QStringLiteral("　") + year + u'.' + month + u'#' + pzh +
                             QStringLiteral("__") + kjdm + u'_' + row.Text(9) +
                             QStringLiteral("__") + Currency(static_cast<int>(row.Int(10))) +
                             QStringLiteral("________") + Currency(static_cast<int>(row.Int(6))));
            }
            if (row.Int(13) != 0) {
                scan_.codes << QStringLiteral("　▲错误：代码非法的凭证号: ") + tag +
                                   QStringLiteral("  代码: ") + kjdm;
            }
            if (row.Int(14) != 0) {
                scan_.items << QStringLiteral("　▲错误：辅助科目非法的凭证号: ") + tag;
            }
            if (row.Int(15) != 0) {
                scan_.counterParties
                    << QStringLiteral("　▲错误：日记账对方单位非法的凭证号: ") + tag;
            }
            if (row.Int(16) != 0) {
                const qint64 kjsx = row.Int(5);
                if (kjsx == 4 || kjsx == 14) {
                    scan_.quantities
                        << QStringLiteral(
                               "　▲错误：你设置了数量核算, 但却没有数量数据！  凭证号: ") +
                               tag;
                }
                if (row.Int(6) == 1) {
                    scan_.quantities
                        << QStringLiteral(
                               "　▲错误：你设置了外币核算, 但却没有外币数据!  凭证号: ") +
                               tag;
                }
            }
            return true;
        };
        const bool ok = ForEachPiece(pass_.suspects.all, [&](const Piece& piece) {
            return ReadRowsInConn(
                conn_,
                sqlOf.arg(piece.linePeriod + pass_.suspects.LinesAmong(QStringLiteral("b."))), {},
                found, error);
        });
        scan_.done = ok;
        return ok;
    }

    // 6. Balances whose currency flag differs from their item's.
    bool BalanceCurrencies(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral(
                      "SELECT kjdm, mc, sx, fzsx, year FROM (SELECT a.mc, a.sx, b.kjdm, b.fzsx, "
                      "b.year, b.ID AS rowKey, rank() OVER (ORDER BY b.year, b.kjdm, a.mc) AS rk "
                      "FROM fzkmGL AS a, yeGL AS b WHERE (a.id = b.fzdm1) AND (a.sx <> b.fzsx) "
                      "AND (b.year = ?)) WHERE rk <= 20 ORDER BY rk, rowKey"),
                  {ctx_.PzJcYear}, error)) {
            return false;
        }
        if (q->IsEmpty()) {
            return true;
        }
        ListingHead(q->RecordCount(),
                    QStringLiteral("余额中的外币属性与辅助科目表中的外币属性不符"),
                    QStringLiteral("　会计代码　辅助科目　辅助表属性　余额中的属性"));
        for (q->First(); !q->Eof(); q->Next()) {
            env_.Add(QStringLiteral("　") + q->AsString(QStringLiteral("kjdm")) +
                     QStringLiteral("_") + q->AsString(QStringLiteral("mc")) +
                     QStringLiteral("__") + Currency(q->AsInt(QStringLiteral("sx"))) +
                     QStringLiteral("________") + Currency(q->AsInt(QStringLiteral("fzsx"))) +
                     QStringLiteral("(") + q->AsString(QStringLiteral("year")) +
                     QStringLiteral("年初)"));
        }
        BalanceRemedy();
        return true;
    }

    // 7. Lines whose currency flag differs from their item's (found by ScanLines).
    bool LineCurrencies(QString* error) {
        if (!ScanLines(error)) {
            return false;
        }
        if (scan_.currencies.rows.isEmpty()) {
            return true;
        }
        ListingHead(scan_.currencies.rows.size(),
                    QStringLiteral("凭证中的外币属性与辅助科目表中的外币属性不符"),
                    QStringLiteral("　凭证号　　　会计代码　辅助科目　辅助表中属性　凭证中的属性"));
        for (const QString& row : scan_.currencies.rows) {
            env_.Add(row);
        }
        env_.Blank();
        env_.Add(QStringLiteral("　如果你想以辅助科目表中的设置为准，那么："));
        env_.Add(QStringLiteral("　应逐笔修改以上各笔凭证，即对辅助科目重新输入再保存。"));
        env_.Add(QStringLiteral("　如果你想以凭证表中的属性为准，那么："));
        env_.Add(QStringLiteral("　应在[辅助科目设置]中将核算属性调整为与凭证中的一致。"));
        env_.Blank();
        return true;
    }

    // 8. Gaps in each month's numbers: a voucher whose number is not the one before it plus one
    // (a month's first number compared with 0).  The period's vouchers are stepped through in
    // number order; only the gaps are kept, by month.
    bool Gaps(QString* error) {
        if (!ReadPass(error)) {
            return false;
        }
        std::map<int, QStringList>& gaps = pass_.gaps;  // by month
        if (!pass_.gapsKnown && !ReadGaps(&gaps, error)) {
            return false;
        }
        for (int m = ctx_.PzJcMonth1; m <= ctx_.PzJcMonth2; ++m) {
            env_.Yield();
            for (const QString& line : gaps[m]) {
                env_.Add(line);
            }
        }
        return true;
    }

    // The gaps by month from the period's vouchers stepped through in number order.
    bool ReadGaps(std::map<int, QStringList>* found, QString* error) {
        std::map<int, QStringList>& gaps = *found;
        int year = 0;
        int month = 0;
        qint64 previous = 0;
        bool first = true;
        const auto gap = [&](const DbRow& row) {
            const int y = static_cast<int>(row.Int(0));
            const int m = static_cast<int>(row.Int(1));
            if (first || y != year || m != month) {
                previous = 0;
                year = y;
                month = m;
                first = false;
            }
            const qint64 pzh = row.Int(2);
            if (pzh != previous + 1) {
                gaps[m] << QStringLiteral("　△提示：中间断号的凭证号: ") + row.Text(0) +
                               QStringLiteral(".") + row.Text(1) + QStringLiteral(" 凭证号: ") +
                               QString::number(previous) + QStringLiteral(" 跳到 ") + row.Text(2);
            }
            previous = pzh;
            return true;
        };
        return ForEachPiece(true, [&](const Piece& piece) {
            return ReadRowsInConn(
                conn_,
                QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL WHERE ") + piece.period +
                    QStringLiteral(" ORDER BY year, month, pzh"),
                {}, gap, error);
        });
    }

    // Whether a voucher's lines need numbering again (a line after the first of its voucher, in
    // the order of XhInPzh, then id, a null first, numbered 0 or null) or their attachment counts
    // differ, per voucher (year, month, pzh) of pzGL where `where` holds.
    static QString RepairsSql(const QString& where) {
        return QStringLiteral(
                   "SELECT year, month, pzh, "
                   "(sum(coalesce(XhinPzh, 0) = 0) >= 2 OR (sum(XhinPzh = 0) = 1 "
                   "AND sum(coalesce(XhinPzh, 0) = 0) = 1 AND min(XhinPzh) < 0)) "
                   "AS renumber, "
                   "(min(coalesce(fjs, 0)) <> max(coalesce(fjs, 0))) AS attachments "
                   "FROM pzGL WHERE ") +
               where + QStringLiteral(" GROUP BY year, month, pzh");
    }

    // The vouchers of the period one of the two repairs below must touch, found once for both.
    struct Repair {
        QVariantList key;  // year, month, pzh
        bool renumber = false;
        bool attachments = false;
    };
    bool FindRepairs(QString* error) {
        if (repairsFound_) {
            return true;
        }
        if (!ReadPass(error)) {
            return false;
        }
        repairsFound_ = true;
        return ForEachPiece(pass_.repairs.all, [&](const Piece& piece) {
            std::unique_ptr<DbQuery> q;
            if (!Open(q,
                      RepairsSql(piece.period + pass_.repairs.VouchersAmong()) +
                          QStringLiteral(" HAVING renumber OR attachments "
                                         "ORDER BY year, month, pzh"),
                      {}, error)) {
                return false;
            }
            for (q->First(); !q->Eof(); q->Next()) {
                repairs_.push_back({VoucherKey(*q), q->AsBool(QStringLiteral("renumber")),
                                    q->AsBool(QStringLiteral("attachments"))});
            }
            return true;
        });
    }

    // Whether voucher `key` needs the repair `column` of RepairsSql as it is now.
    bool StillNeeds(const QVariantList& key, const QString& column, bool* needed, QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q, RepairsSql(QStringLiteral("year IS ? AND month IS ? AND pzh IS ?")), key,
                  error)) {
            return false;
        }
        *needed = !q->IsEmpty() && q->AsBool(column);
        return true;
    }

    // The repair `flag` of RepairsSql written in blocks (PzJcWriteInBlocks) on every voucher of
    // the period found needing it: `write(key, why)` makes it on voucher `key` inside the block's
    // transaction, deciding it again from the voucher's lines as they are under the write lock.
    bool WriteRepairs(bool Repair::*flag,
                      const std::function<bool(const QVariantList& key, QString* why)>& write,
                      QString* error) {
        if (!FindRepairs(error)) {
            return false;
        }
        std::vector<const QVariantList*> keys;
        for (const Repair& r : repairs_) {
            if (r.*flag) {
                keys.push_back(&r.key);
            }
        }
        return PzJcWriteInBlocks(
            env_, conn_, QStringLiteral("CheckPzGL"), keys.size(),
            [&](size_t i, QString* why) { return write(*keys[i], why); }, error);
    }

    // 9. A voucher with a line after its first numbered 0 is numbered again 1, 2, ... in the
    // order of its lines, as they are under the write lock (another copy may have saved the
    // voucher since it was found, its lines numbered).
    bool LineOrder(QString* error) {
        return WriteRepairs(
            &Repair::renumber,
            [&](const QVariantList& key, QString* why) {
                bool needed = false;
                if (!StillNeeds(key, QStringLiteral("renumber"), &needed, why)) {
                    return false;
                }
                if (!needed) {
                    return true;
                }
                std::unique_ptr<DbQuery> lines;
                if (!Open(lines,
                          QStringLiteral("SELECT ID FROM pzGL WHERE year IS ? AND month IS ? AND "
                                         "pzh IS ? ORDER BY XhinPzh, ID"),
                          key, why)) {
                    return false;
                }
                int n = 0;
                for (lines->First(); !lines->Eof(); lines->Next()) {
                    if (!conn_.Exec(QStringLiteral("UPDATE pzGL SET XhinPzh = ? WHERE ID = ?"),
                                    {++n, lines->AsInt64(QStringLiteral("ID"))}, why)) {
                        return false;
                    }
                }
                return true;
            },
            error);
    }

    // 10. Every line of a voucher takes the attachment count of its first line (the lowest id),
    // as the lines are under the write lock.
    bool Attachments(QString* error) {
        return WriteRepairs(
            &Repair::attachments,
            [&](const QVariantList& key, QString* why) {
                std::unique_ptr<DbQuery> first;
                if (!Open(first,
                          QStringLiteral("SELECT coalesce(fjs, 0) AS fjs FROM pzGL WHERE year IS ? "
                                         "AND month IS ? AND pzh IS ? ORDER BY ID LIMIT 1"),
                          key, why)) {
                    return false;
                }
                if (first->IsEmpty()) {
                    return true;
                }
                first->First();
                const int fjs = first->AsInt(QStringLiteral("fjs"));
                return conn_.Exec(
                    QStringLiteral("UPDATE pzGL SET fjs = ? WHERE year IS ? AND "
                                   "month IS ? AND pzh IS ? AND coalesce(fjs, 0) <> ?"),
                    QVariantList{fjs} + key + QVariantList{fjs}, why);
            },
            error);
    }

    static QVariantList VoucherKey(const DbQuery& q) {
        return {q.Value(QStringLiteral("year")), q.Value(QStringLiteral("month")),
                q.Value(QStringLiteral("pzh"))};
    }

    // 11. Vouchers with an empty summary, at most ten.
    bool EmptySummaries(QString* error) {
        if (!env_.SwitchOn(QStringLiteral("CheckQmjz_zy"))) {
            return true;
        }
        if (!ReadPass(error)) {
            return false;
        }
        QStringList tags;
        if (!FirstTenTags(
                pass_.emptySummaries.all,
                [&](const Piece& piece) -> QString {
                    return QStringLiteral("select year,month,pzh from pzGL where ") + piece.period +
                           pass_.emptySummaries.LinesAmong() +
                           QStringLiteral(
                               " and ( (Trim(zy) = '') or (zy is NULL )) "
                               "order by year,month,pzh,ID");
                },
                &tags, error)) {
            return false;
        }
        for (const QString& tag : tags) {
            env_.Add(QStringLiteral("　△提示：摘要为空的凭证号: ") + tag);
        }
        if (!tags.isEmpty()) {
            env_.Blank();
            env_.Add(QStringLiteral("　　↑【上述最多显示前10条】"));
        }
        return true;
    }

    // 12. Vouchers whose debits and credits differ in whole cents.
    bool Unbalanced(QString* error) {
        if (!ReadPass(error)) {
            return false;
        }
        const QString sql = QStringLiteral("select * from JD_YM_Pzh_Not where ");
        const QVariantList params{QString::fromLatin1(kFirstSumCode),
                                  QString::fromLatin1(kLastSumCode),
                                  QString::number(ctx_.PzJcYear)};
        const auto report = [this](const DbQuery& q) {
            if (ToCents(q.AsDouble(QStringLiteral("jfjeHJ"))) !=
                ToCents(q.AsDouble(QStringLiteral("dfjeHJ")))) {
                env_.Add(QStringLiteral("　▲错误：借贷不平的凭证号: ") + Tag(q));
            }
        };
        std::unique_ptr<DbQuery> q;
        if (pass_.unbalanced.all || pass_.unbalanced.None()) {
            return ForEachPiece(pass_.unbalanced.all, [&](const Piece& piece) {
                if (!Open(q, sql + piece.months + pass_.unbalanced.AllOrNone(), params, error)) {
                    return false;
                }
                for (q->First(); !q->Eof(); q->Next()) {
                    report(*q);
                }
                return true;
            });
        }
        // The vouchers named one by one, in their order: the search goes straight to each.
        const QString months = QStringLiteral("(( month >= %1) and ( month <= %2))")
                                   .arg(ctx_.PzJcMonth1)
                                   .arg(ctx_.PzJcMonth2);
        for (const auto& [month, pzh] : pass_.unbalanced.vouchers) {
            if (!Open(q, sql + months + QStringLiteral(" AND (month = ?) AND (pzh = ?)"),
                      params + QVariantList{month, pzh}, error)) {
                return false;
            }
            for (q->First(); !q->Eof(); q->Next()) {
                report(*q);
            }
        }
        return true;
    }

    // 13. Vouchers with more than one account on each side, the first ten (two steps).
    bool SeveralOnBothSides(QString* error) {
        if (!ReadPass(error)) {
            return false;
        }
        if (env_.SwitchOn(QStringLiteral("CheckMultiJD"))) {
            QStringList tags;
            if (!FirstTenTags(
                    pass_.several.all,
                    [&](const Piece& piece) -> QString {
                        return QStringLiteral("SELECT year, month, pzh FROM pzGL WHERE ") +
                               piece.period + pass_.several.VouchersAmong() +
                               QStringLiteral(
                                   " GROUP BY year, month, pzh HAVING count(DISTINCT CASE "
                                   "WHEN jfJE <> 0 THEN kjdm END COLLATE NOCASE) > 1 AND "
                                   "count(DISTINCT CASE WHEN dfJE <> 0 THEN kjdm END COLLATE "
                                   "NOCASE) > 1 ORDER BY year, month, pzh");
                    },
                    &tags, error)) {
                return false;
            }
            if (!tags.isEmpty()) {
                env_.Blank();
                env_.Add(QStringLiteral("　△提示：多借多贷的凭证号（只显示前10个！）："));
                env_.Blank();
                for (const QString& tag : tags) {
                    env_.Add(QStringLiteral("　　") + tag);
                }
                env_.Blank();
                env_.Add(QStringLiteral("　　注：如果需要由软件自动产生现金流量表,"));
                env_.Add(QStringLiteral("　　　　应尽量少用多借多贷，以使得报表更加准确。"));
                env_.Blank();
            }
        }
        env_.Step();
        return true;
    }

    // 14. Lines of accounts that do not exist (found by ScanLines).
    bool UnknownCodes(QString* error) { return AddScanned(scan_.codes, error); }

    // 15. Lines of items that do not exist (they keep their amounts: the books need them).
    bool UnknownItems(QString* error) { return AddScanned(scan_.items, error); }

    // 16. Journal lines whose counter-party does not exist.
    bool UnknownCounterParties(QString* error) { return AddScanned(scan_.counterParties, error); }

    bool AddScanned(const QStringList& found, QString* error) {
        if (!ScanLines(error)) {
            return false;
        }
        for (const QString& line : found) {
            env_.Add(line);
        }
        return true;
    }

    // 17. Quantity and foreign lines without their quantity or foreign amount (found by
    // ScanLines); quantities and prices on lines that keep none are cleared, but for a damaged
    // line, which step 18 reports and leaves as it is.  The lines are found first; each is
    // cleared when it still keeps such quantities under the write lock.
    bool QuantitiesFirstPass(QString* error) {
        if (!AddScanned(scan_.quantities, error)) {
            return false;
        }
        const QString stray = QStringLiteral(
                                  " AND coalesce(kjsx, 0) NOT IN (4, 14) AND coalesce(fzsx, 0) <> "
                                  "1 AND (coalesce(jfSL, 0) <> 0 OR coalesce(dfSL, 0) <> 0) AND "
                                  "NOT ") +
                              DamagedLineSql();
        std::vector<qint64> ids;
        if (!ForEachPiece(pass_.strayQuantities.all, [&](const Piece& piece) {
                return ReadRowsInConn(
                    conn_,
                    QStringLiteral("SELECT ID FROM pzGL WHERE ") + piece.period +
                        pass_.strayQuantities.LinesAmong() + stray + QStringLiteral(" ORDER BY ID"),
                    {},
                    [&ids](const DbRow& row) {
                        ids.push_back(row.Int(0));
                        return true;
                    },
                    error);
            })) {
            return false;
        }
        constexpr size_t kPerStatement = 200;
        return PzJcWriteInBlocks(
            env_, conn_, QStringLiteral("CheckPzGL"),
            (ids.size() + kPerStatement - 1) / kPerStatement,
            [&](size_t i, QString* why) {
                QStringList named;
                for (size_t k = i * kPerStatement;
                     k < std::min(ids.size(), (i + 1) * kPerStatement); ++k) {
                    named << QString::number(ids[k]);
                }
                return conn_.Exec(
                    QStringLiteral(
                        "UPDATE pzGL SET jfSL = 0, jfDJ = 0, dfSL = 0, dfDJ = 0 WHERE ") +
                        period_ + QStringLiteral(" AND ID IN (%1)").arg(named.join(u',')) + stray,
                    {}, why);
            },
            error);
    }

    // A line one of whose quantities, prices or amounts holds a text or a blob: a damaged line,
    // from which no number can be read (SQL would take the value as 0).
    static QString DamagedLineSql() {
        QStringList any;
        for (const char* column : {"jfSL", "jfDJ", "jfJE", "dfSL", "dfDJ", "dfJE"}) {
            any << QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(QLatin1String(column));
        }
        return QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + u')';
    }

    // 18. Prices (or rates) that disagree with amount ÷ quantity (or ÷ foreign amount) by more
    // than 0.01.  SQLite passes the lines that may disagree; each is decided here in whole
    // ten-thousandths.  A side of any line whose quantity, price or amount holds a text or a blob
    // (a damaged line) is reported as damaged, naming the voucher and the line, whether or not
    // the side carries a quantity, and the check goes on; the line is left as it is.
    bool QuantitiesSecondPass(QString* error) {
        // The price test is made only on sides whose values are all numbers (or Null): round()
        // refuses a text.
        const QString side = QStringLiteral(
            "(coalesce(%1SL, 0) <> 0 AND CASE WHEN typeof(%1SL) IN ('text', 'blob') OR "
            "typeof(%1DJ) IN ('text', 'blob') OR typeof(%1JE) IN ('text', 'blob') THEN 0 ELSE "
            "abs(round(round(coalesce(%1DJ, 0), 4) * 10000) - "
            "round(round(coalesce(%1JE, 0) * 1.0 / %1SL, 4) * 10000)) > 99 END)");
        if (!ReadPass(error)) {
            return false;
        }
        // Columns: 0 year, 1 month, 2 pzh, 3 XhinPzh, 4 ID, 5 kjsx, 6 fzsx, then SL, DJ, JE of
        // the debit side (7 to 9) and of the credit side (10 to 12).
        const QString sql =
            QStringLiteral(
                "SELECT year, month, pzh, XhinPzh, ID, kjsx, fzsx, jfSL, jfDJ, "
                "jfJE, dfSL, dfDJ, dfJE FROM pzGL WHERE %1") +
            pass_.prices.LinesAmong() + QStringLiteral(" AND (") + DamagedLineSql() +
            QStringLiteral(" OR ((kjsx IN (4, 14) OR fzsx = 1) AND (") +
            side.arg(QStringLiteral("jf")) + QStringLiteral(" OR ") +
            side.arg(QStringLiteral("df")) + QStringLiteral("))) ORDER BY year, month, pzh, ID");
        const auto found = [&](const DbRow& row) {
            const QString tag =
                row.Text(0) + u'.' + row.Text(1) + QStringLiteral(" #") + row.Text(2);
            const auto isInt = [&row](int c, qint64 a, qint64 b) {
                return row.Type(c) == SQLITE_INTEGER && (row.Int(c) == a || row.Int(c) == b);
            };
            const bool quantities = isInt(5, 4, 14);
            const bool foreign = !quantities && isInt(6, 1, 1);
            for (const auto& [first, caption] :
                 {std::pair{7, QStringLiteral("借方")}, std::pair{10, QStringLiteral("贷方")}}) {
                const int sl = first;
                const int dj = first + 1;
                const int je = first + 2;
                const auto damaged = [&row](int c) {
                    return row.Type(c) == SQLITE_TEXT || row.Type(c) == SQLITE_BLOB;
                };
                if (damaged(sl) || damaged(dj) || damaged(je)) {
                    ReportDamagedSide(row, tag, caption, foreign,
                                      {damaged(sl), damaged(dj), damaged(je)});
                    continue;
                }
                if (!quantities && !foreign) {
                    continue;
                }
                const double quantity = row.Double(sl);
                const double price = row.Double(dj);
                const double amount = row.Double(je);
                if (quantity == 0.0 || !PriceDisagrees(quantity, price, amount)) {
                    continue;
                }
                env_.Add(QStringLiteral("　▲错误：( 金额 ÷数量 ≠单价 ) 或 ( 金额 ÷外币 ≠ 汇率 )!"));
                env_.Add(QStringLiteral("　　") + caption + u' ' + FloatToText(quantity) + u' ' +
                         FloatToText(price) + u' ' + FloatToText(amount));
                env_.Add(QStringLiteral("　　凭证号: ") + tag);
            }
            return true;
        };
        return ForEachPiece(pass_.prices.all, [&](const Piece& piece) {
            return ReadRowsInConn(conn_, sql.arg(piece.period), {}, found, error);
        });
    }

    // "　▲错误：凭证行已损坏：借方单价不是数值！  凭证号: 2024.3 #5  第2行": the damaged values of
    // one side (quantity, price, amount; a foreign line's foreign amount and rate), the voucher
    // and the line (its number in the voucher, else its record number).
    void ReportDamagedSide(const DbRow& row, const QString& tag, const QString& side, bool foreign,
                           const std::array<bool, 3>& damaged) {
        const std::array<QString, 3> names =
            foreign ? std::array<QString, 3>{QStringLiteral("外币"), QStringLiteral("汇率"),
                                             QStringLiteral("金额")}
                    : std::array<QString, 3>{QStringLiteral("数量"), QStringLiteral("单价"),
                                             QStringLiteral("金额")};
        QStringList which;
        for (size_t i = 0; i < names.size(); ++i) {
            if (damaged[i]) {
                which << side + names[i];
            }
        }
        const QString line = row.Type(3) == SQLITE_INTEGER && row.Int(3) > 0
                                 ? QStringLiteral("第%1行").arg(row.Int(3))
                                 : QStringLiteral("记录号 %1").arg(row.Text(4));
        env_.Add(QStringLiteral("　▲错误：凭证行已损坏：") + which.join(u'、') +
                 QStringLiteral("不是数值！  凭证号: ") + tag + QStringLiteral("  ") + line);
    }

    PzJcCheckEnv& env_;
    DbConnection& conn_;
    const PzJcContext& ctx_;
    const QString period_;
    const QString linePeriod_;  // the same on pzGL AS b
    const bool narrow_;
    LinePass pass_;
    bool passRead_ = false;
    std::vector<Repair> repairs_;
    bool repairsFound_ = false;
    LineScan scan_;
};

}  // namespace

namespace {

bool RunVoucherCheck(PzJcCheckEnv& env, bool narrow, QString* error) {
    DbConnection conn;
    if (!conn.Open(env.DbFile())) {
        return PzJcFail(error, conn.ErrorText());
    }
    const std::unique_ptr<BusyTicks> busy = env.WatchBusy(conn);  // goes before the connection
    VoucherCheck check(env, conn, narrow);
    return check.Run(error);
}

}  // namespace

bool CheckPzGL(PzJcCheckEnv& env, QString* error) {
    return RunVoucherCheck(env, true, error);
}

bool CheckPzGLReadingEveryLine(PzJcCheckEnv& env, QString* error) {
    return RunVoucherCheck(env, false, error);
}

bool CheckMonthSums(PzJcCheckEnv& env, QString* error) {
    DbConnection conn;
    if (!conn.Open(env.DbFile())) {
        return PzJcFail(error, conn.ErrorText());
    }
    const std::unique_ptr<BusyTicks> busy = env.WatchBusy(conn);  // goes before the connection
    // Month by month, each month's sums and lines at one moment; the months that differ are
    // built afresh each in a write transaction in which the month is compared again.
    std::vector<MonthSumsMonth> months;
    if (!MonthSumsMonths(conn, &months, error)) {
        return false;
    }
    std::vector<size_t> differ;
    for (size_t i = 0; i < months.size(); ++i) {
        if (i > 0) {
            env.Yield();
        }
        int differing = 0;
        if (!CountMonthSumsDifferingInMonth(conn, months[i], &differing, error)) {
            return false;
        }
        if (differing > 0) {
            differ.push_back(i);
        }
    }
    int mended = 0;   // in the blocks committed
    int pending = 0;  // in the block under way
    const bool written = PzJcWriteInBlocks(
        env, conn, QStringLiteral("CheckMonthSums"), differ.size(),
        [&](size_t k, QString* why) {
            int differing = 0;
            if (!CountMonthSumsDifferingInMonth(conn, months[differ[k]], &differing, why)) {
                return false;
            }
            if (differing > 0 && !RebuildMonthSumsOfMonth(conn, months[differ[k]], why)) {
                return false;
            }
            pending += differing;
            return true;
        },
        error,
        [&] {
            mended += pending;
            pending = 0;
        });
    // What the blocks committed is told, also when a later block failed (and was undone).
    if (mended > 0) {
        env.Add(QStringLiteral("　☆凭证按月汇总的数据与凭证不符（共 %1 处），已根据凭证重新汇总。")
                    .arg(mended));
        if (!written) {
            env.Flush();
        }
    }
    return written;
}
