#include "vouchers/check/LinePass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QVariant>

#include "core/db/BusyTicks.h"
#include "core/db/DbRowReader.h"
#include "core/db/LedgerPieces.h"
#include "vouchers/check/PzJcContext.h"

namespace {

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

}  // namespace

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
        for (LineNarrowing* n : {&illegal, &repairs, &unbalanced, &several}) {
            n->All();
        }
    }
    return true;
}
