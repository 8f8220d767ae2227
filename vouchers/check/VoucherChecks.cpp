#include "vouchers/check/VoucherChecks.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

#include "core/db/DbRowReader.h"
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

// The lines of the period (`period`, a condition on pzGL AS b) that may give a finding of the
// line scan (VoucherCheck::ScanLines), found in one read of the lines with the chart and the
// items in hashes instead of the scan's joins: every line the scan's statement gives is among
// them (a line is taken whenever a value is of a kind the statement would compare otherwise than
// here).  `*all` is set, and `ids` left alone, when the lines cannot be told apart this way (the
// chart or the items hold such values) or too many are taken to name them.  False, with the
// reason, when a table cannot be read.
bool FindSuspectLines(DbConnection& conn, const QString& period, std::vector<qint64>* ids,
                      bool* all, QString* error) {
    constexpr size_t kMostNamed = 1000;
    *all = false;
    auto folded = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    };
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
                    chart[folded(row.Utf8(0))].push_back(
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
        *all = true;
        return true;
    }
    auto whole = [](const DbRow& row, int c) {
        const int type = row.Type(c);
        return type == SQLITE_INTEGER || type == SQLITE_NULL;
    };
    auto noFigure = [](const DbRow& row, int c) {
        const int type = row.Type(c);
        return type == SQLITE_NULL ||
               ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && row.Double(c) == 0.0);
    };
    std::string code;
    const bool ok = ReadRowsInConn(
        conn,
        QStringLiteral("SELECT b.ID, b.kjdm, b.kjsx, b.fzsx, b.fzdm1, b.fzdm2, b.bz, b.jfSL, "
                       "b.dfSL FROM pzGL AS b WHERE ") +
            period,
        {},
        [&](const DbRow& row) {
            bool suspect = row.Type(1) != SQLITE_TEXT || !whole(row, 2) || !whole(row, 3) ||
                           !whole(row, 4) || !whole(row, 5);
            const int bz = row.Type(6);
            const int jf = row.Type(7);
            const int df = row.Type(8);
            suspect = suspect || (bz != SQLITE_TEXT && bz != SQLITE_NULL) ||
                      (jf == SQLITE_TEXT || jf == SQLITE_BLOB) ||
                      (df == SQLITE_TEXT || df == SQLITE_BLOB);
            if (!suspect) {
                const bool kjsxNull = row.IsNull(2);
                const qint64 kjsx = row.Int(2);
                const bool fzsxNull = row.IsNull(3);
                const qint64 fzsx = row.Int(3);
                // The account: unknown, or of another attribute.
                code.assign(row.Utf8(1));
                const auto accounts = chart.find(folded(code));
                if (accounts == chart.end()) {
                    suspect = true;
                } else if (!kjsxNull) {
                    for (const std::optional<qint64>& sx : accounts->second) {
                        suspect = suspect || (sx && *sx != kjsx);
                    }
                }
                // The item: unknown, or of another currency flag; the counter-party unknown.
                if (!row.IsNull(4)) {
                    const auto item = items.find(row.Int(4));
                    if (item == items.end()) {
                        suspect = suspect || row.Int(4) != 0;
                    } else if (item->second && !fzsxNull) {
                        suspect = suspect || *item->second != fzsx;
                    }
                }
                if (!row.IsNull(5) && row.Int(5) != 0 && items.count(row.Int(5)) == 0) {
                    suspect = true;
                }
                // No quantity where the account or the item asks for one.
                if ((!kjsxNull && (kjsx == 4 || kjsx == 14)) || (!fzsxNull && fzsx == 1)) {
                    suspect =
                        suspect || (row.Utf8(6) != "1" && noFigure(row, 7) && noFigure(row, 8));
                }
            }
            if (suspect) {
                if (ids->size() >= kMostNamed) {
                    *all = true;
                    return false;
                }
                ids->push_back(row.Int(0));
            }
            return true;
        },
        error);
    if (ok && *all) {
        ids->clear();
    }
    return ok;
}

class VoucherCheck {
public:
    VoucherCheck(PzJcCheckEnv& env, DbConnection& conn)
        : env_(env), conn_(conn), ctx_(env.Ctx()), period_(ctx_.PzJcWhereYM) {}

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
    // bookkeeping month: under its old number it could merge with a voucher there.
    bool ImpossiblePeriods(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL "
                                 "WHERE (year <= 0) OR (month <= 0) OR (month > 12) "
                                 "ORDER BY year, month, pzh"),
                  {}, error)) {
            return false;
        }
        if (q->IsEmpty()) {
            return true;
        }
        std::unique_ptr<DbQuery> last;
        if (!Open(last,
                  QStringLiteral("SELECT max(pzh) AS pzh FROM pzGL WHERE year = ? AND month = ?"),
                  {ctx_.PzJcJzYear, ctx_.PzJcJzMonth}, error)) {
            return false;
        }
        last->First();
        int next = std::max(0, last->AsInt(QStringLiteral("pzh")));
        for (q->First(); !q->Eof(); q->Next()) {
            ++next;
            if (!conn_.Exec(
                    QStringLiteral("UPDATE pzGL SET year = ?, month = ?, pzh = ? "
                                   "WHERE year IS ? AND month IS ? AND pzh IS ?"),
                    {ctx_.PzJcJzYear, ctx_.PzJcJzMonth, next, q->Value(QStringLiteral("year")),
                     q->Value(QStringLiteral("month")), q->Value(QStringLiteral("pzh"))},
                    error)) {
                return false;
            }
            env_.Add(
                QStringLiteral("　☆凭证 ") + Tag(*q) + QStringLiteral(" 的年月非法，已移到 ") +
                QStringLiteral("%1.%2 #%3").arg(ctx_.PzJcJzYear).arg(ctx_.PzJcJzMonth).arg(next) +
                QStringLiteral("。"));
        }
        return true;
    }

    // 3. Voucher numbers of 0 and below, once per line.
    bool IllegalNumbers(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q, QStringLiteral("select * from Pzh_YMPzhIllegal where ") + period_, {},
                  error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            env_.Add(QStringLiteral("　▲错误：非法凭证号: ") + Tag(*q));
        }
        return true;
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
        const QString period =
            QStringLiteral("((b.year = %1) AND (b.month >= %2) AND (b.month <= %3))")
                .arg(ctx_.PzJcYear)
                .arg(ctx_.PzJcMonth1)
                .arg(ctx_.PzJcMonth2);
        std::vector<qint64> suspects;
        bool all = false;
        if (!FindSuspectLines(conn_, period, &suspects, &all, error)) {
            return false;
        }
        if (!all && suspects.empty()) {
            scan_.done = true;
            return true;
        }
        QString among = period;
        if (!all) {
            QStringList named;
            for (const qint64 id : suspects) {
                named << QString::number(id);
            }
            among += QStringLiteral(" AND (b.ID IN (%1))").arg(named.join(u','));
        }
        const QString sql =
            QStringLiteral(
                "SELECT * FROM (SELECT b.ID AS id, b.year, b.month, b.pzh, b.kjdm, b.kjsx, "
                "b.fzsx, k.mc AS kmc, k.sx AS ksx, f.mc AS fmc, f.sx AS fsx, "
                "(k.sx <> b.kjsx) AS attributeBad, (f.sx <> b.fzsx) AS currencyBad, "
                "(k.dm IS NULL) AS codeBad, (b.fzdm1 <> 0 AND f.ID IS NULL) AS itemBad, "
                "(b.fzdm2 <> 0 AND NOT EXISTS (SELECT 1 FROM fzkmGL AS g WHERE g.ID = b.fzdm2)) "
                "AS partyBad, (coalesce(b.bz, '') <> '1' AND coalesce(b.jfSL, 0) = 0 AND "
                "coalesce(b.dfSL, 0) = 0) AS noQuantity FROM pzGL AS b LEFT JOIN kjkmGL AS k ON "
                "k.dm = b.kjdm LEFT JOIN fzkmGL AS f ON f.ID = b.fzdm1 WHERE %1) WHERE "
                "attributeBad OR currencyBad OR codeBad OR itemBad OR partyBad OR (noQuantity "
                "AND (kjsx IN (4, 14) OR fzsx = 1)) ORDER BY year, month, pzh, id")
                .arg(among);
        qint64 lastId = 0;
        bool first = true;
        const bool ok = ReadRowsInConn(
            conn_, sql, {},
            [&](const DbRow& row) {
                const QString year = row.Text(1);
                const QString month = row.Text(2);
                const QString pzh = row.Text(3);
                const QString key = year + u'.' + month + u'.' + pzh;
                const QString tag = year + u'.' + month + QStringLiteral(" #") + pzh;
                const QString kjdm = row.Text(4);
                // One line may meet two accounts of one code: each such row for 5, the line once
                // for the others.
                if (row.Int(11) != 0) {
                    scan_.attributes.Add(key, QStringLiteral("　") + year + u'.' + month + u'#' +
                                                  pzh + QStringLiteral("__") + kjdm + u'_' +
                                                  row.Text(7) + QStringLiteral("__") +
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
                    scan_.currencies.Add(key, QStringLiteral("　") + year + u'.' + month + u'#' +
                                                  pzh + QStringLiteral("__") + kjdm + u'_' +
                                                  row.Text(9) + QStringLiteral("__") +
                                                  Currency(static_cast<int>(row.Int(10))) +
                                                  QStringLiteral("________") +
                                                  Currency(static_cast<int>(row.Int(6))));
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
            },
            error);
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
        std::map<int, QStringList> gaps;  // by month
        int year = 0;
        int month = 0;
        qint64 previous = 0;
        bool first = true;
        if (!ReadRowsInConn(
                conn_,
                QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL WHERE ") + period_ +
                    QStringLiteral(" ORDER BY year, month, pzh"),
                {},
                [&](const DbRow& row) {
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
                                       QStringLiteral(".") + row.Text(1) +
                                       QStringLiteral(" 凭证号: ") + QString::number(previous) +
                                       QStringLiteral(" 跳到 ") + row.Text(2);
                    }
                    previous = pzh;
                    return true;
                },
                error)) {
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

    // The vouchers of the period one of the two repairs below must touch: a line after the
    // first of its voucher (in the order of XhInPzh, then id; a null first) numbered 0 or null,
    // or lines whose attachment counts differ.  Found once for both.
    bool FindRepairs(QString* error) {
        if (repairs_) {
            return true;
        }
        return Open(
            repairs_,
            QStringLiteral("SELECT year, month, pzh, "
                           "(sum(coalesce(XhinPzh, 0) = 0) >= 2 OR (sum(XhinPzh = 0) = 1 "
                           "AND sum(coalesce(XhinPzh, 0) = 0) = 1 AND min(XhinPzh) < 0)) "
                           "AS renumber, "
                           "(min(coalesce(fjs, 0)) <> max(coalesce(fjs, 0))) AS attachments "
                           "FROM pzGL WHERE ") +
                period_ +
                QStringLiteral(" GROUP BY year, month, pzh HAVING renumber OR attachments "
                               "ORDER BY year, month, pzh"),
            {}, error);
    }

    // 9. A voucher with a line after its first numbered 0 is numbered again 1, 2, ... in the
    // order of its lines.
    bool LineOrder(QString* error) {
        if (!FindRepairs(error)) {
            return false;
        }
        for (repairs_->First(); !repairs_->Eof(); repairs_->Next()) {
            if (!repairs_->AsBool(QStringLiteral("renumber"))) {
                continue;
            }
            std::unique_ptr<DbQuery> lines;
            if (!Open(lines,
                      QStringLiteral("SELECT ID FROM pzGL WHERE year IS ? AND month IS ? AND "
                                     "pzh IS ? ORDER BY XhinPzh, ID"),
                      VoucherKey(*repairs_), error)) {
                return false;
            }
            int n = 0;
            for (lines->First(); !lines->Eof(); lines->Next()) {
                if (!conn_.Exec(QStringLiteral("UPDATE pzGL SET XhinPzh = ? WHERE ID = ?"),
                                {++n, lines->AsInt64(QStringLiteral("ID"))}, error)) {
                    return false;
                }
            }
        }
        return true;
    }

    // 10. Every line of a voucher takes the attachment count of its first line (the lowest id).
    bool Attachments(QString* error) {
        if (!FindRepairs(error)) {
            return false;
        }
        for (repairs_->First(); !repairs_->Eof(); repairs_->Next()) {
            if (!repairs_->AsBool(QStringLiteral("attachments"))) {
                continue;
            }
            const QVariantList key = VoucherKey(*repairs_);
            std::unique_ptr<DbQuery> first;
            if (!Open(first,
                      QStringLiteral("SELECT coalesce(fjs, 0) AS fjs FROM pzGL WHERE year IS ? AND "
                                     "month IS ? AND pzh IS ? ORDER BY ID LIMIT 1"),
                      key, error)) {
                return false;
            }
            first->First();
            const int fjs = first->AsInt(QStringLiteral("fjs"));
            if (!conn_.Exec(QStringLiteral("UPDATE pzGL SET fjs = ? WHERE year IS ? AND month IS ? "
                                           "AND pzh IS ? AND coalesce(fjs, 0) <> ?"),
                            QVariantList{fjs} + key + QVariantList{fjs}, error)) {
                return false;
            }
        }
        return true;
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
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral("select year,month,pzh from pzGL where ") + period_ +
                      QStringLiteral(" and ( (Trim(zy) = '') or (zy is NULL )) "
                                     "order by year,month,pzh,ID LIMIT 10"),
                  {}, error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            env_.Add(QStringLiteral("　△提示：摘要为空的凭证号: ") + Tag(*q));
        }
        if (!q->IsEmpty()) {
            env_.Blank();
            env_.Add(QStringLiteral("　　↑【上述最多显示前10条】"));
        }
        return true;
    }

    // 12. Vouchers whose debits and credits differ in whole cents.
    bool Unbalanced(QString* error) {
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral("select * from JD_YM_Pzh_Not where (( month >= %1) and "
                                 "( month <= %2))")
                      .arg(ctx_.PzJcMonth1)
                      .arg(ctx_.PzJcMonth2),
                  {QStringLiteral("0"), QStringLiteral("z"), QString::number(ctx_.PzJcYear)},
                  error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            if (ToCents(q->AsDouble(QStringLiteral("jfjeHJ"))) !=
                ToCents(q->AsDouble(QStringLiteral("dfjeHJ")))) {
                env_.Add(QStringLiteral("　▲错误：借贷不平的凭证号: ") + Tag(*q));
            }
        }
        return true;
    }

    // 13. Vouchers with more than one account on each side, the first ten (two steps).
    bool SeveralOnBothSides(QString* error) {
        if (env_.SwitchOn(QStringLiteral("CheckMultiJD"))) {
            std::unique_ptr<DbQuery> q;
            if (!Open(q,
                      QStringLiteral("SELECT year, month, pzh FROM pzGL WHERE ") + period_ +
                          QStringLiteral(
                              " GROUP BY year, month, pzh HAVING count(DISTINCT CASE WHEN jfJE "
                              "<> 0 THEN kjdm END COLLATE NOCASE) > 1 AND count(DISTINCT CASE "
                              "WHEN dfJE <> 0 THEN kjdm END COLLATE NOCASE) > 1 "
                              "ORDER BY year, month, pzh LIMIT 10"),
                      {}, error)) {
                return false;
            }
            if (!q->IsEmpty()) {
                env_.Blank();
                env_.Add(QStringLiteral("　△提示：多借多贷的凭证号（只显示前10个！）："));
                env_.Blank();
                for (q->First(); !q->Eof(); q->Next()) {
                    env_.Add(QStringLiteral("　　") + Tag(*q));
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
    // ScanLines); quantities and prices on lines that keep none are cleared.
    bool QuantitiesFirstPass(QString* error) {
        if (!AddScanned(scan_.quantities, error)) {
            return false;
        }
        return conn_.Exec(QStringLiteral("UPDATE pzGL SET jfSL = 0, jfDJ = 0, dfSL = 0, dfDJ = 0 "
                                         "WHERE ") +
                              period_ +
                              QStringLiteral(" AND coalesce(kjsx, 0) NOT IN (4, 14) AND "
                                             "coalesce(fzsx, 0) <> 1 AND (coalesce(jfSL, 0) <> 0 "
                                             "OR coalesce(dfSL, 0) <> 0)"),
                          {}, error);
    }

    // 18. Prices (or rates) that disagree with amount ÷ quantity (or ÷ foreign amount) by more
    // than 0.01.  SQLite passes the lines that may disagree; each is decided here in whole
    // ten-thousandths.
    bool QuantitiesSecondPass(QString* error) {
        const QString side = QStringLiteral(
            "(coalesce(%1SL, 0) <> 0 AND abs(round(round(coalesce(%1DJ, 0), 4) * 10000) - "
            "round(round(coalesce(%1JE, 0) * 1.0 / %1SL, 4) * 10000)) > 99)");
        std::unique_ptr<DbQuery> q;
        if (!Open(q,
                  QStringLiteral("SELECT year, month, pzh, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE "
                                 "FROM pzGL WHERE ") +
                      period_ + QStringLiteral(" AND (kjsx IN (4, 14) OR fzsx = 1) AND (") +
                      side.arg(QStringLiteral("jf")) + QStringLiteral(" OR ") +
                      side.arg(QStringLiteral("df")) +
                      QStringLiteral(") ORDER BY year, month, pzh, ID"),
                  {}, error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            for (const auto& [prefix, caption] :
                 {std::pair{QStringLiteral("jf"), QStringLiteral("　　借方 ")},
                  std::pair{QStringLiteral("df"), QStringLiteral("　　贷方 ")}}) {
                const double sl = q->AsDouble(prefix + QStringLiteral("SL"));
                const double dj = q->AsDouble(prefix + QStringLiteral("DJ"));
                const double je = q->AsDouble(prefix + QStringLiteral("JE"));
                if (sl == 0.0 || !PriceDisagrees(sl, dj, je)) {
                    continue;
                }
                env_.Add(QStringLiteral("　▲错误：( 金额 ÷数量 ≠单价 ) 或 ( 金额 ÷外币 ≠ 汇率 )!"));
                env_.Add(caption + FloatToText(sl) + QStringLiteral(" ") + FloatToText(dj) +
                         QStringLiteral(" ") + FloatToText(je));
                env_.Add(QStringLiteral("　　凭证号: ") + Tag(*q));
            }
        }
        return true;
    }

    PzJcCheckEnv& env_;
    DbConnection& conn_;
    const PzJcContext& ctx_;
    const QString period_;
    std::unique_ptr<DbQuery> repairs_;
    LineScan scan_;
};

}  // namespace

bool CheckPzGL(PzJcCheckEnv& env, QString* error) {
    PzJcTransaction tx(env);
    if (!tx.Begin(error)) {
        return false;
    }
    VoucherCheck check(env, tx.Conn());
    return check.Run(error) && tx.Commit(QStringLiteral("CheckPzGL"), error);
}

bool CheckMonthSums(PzJcCheckEnv& env, QString* error) {
    PzJcTransaction tx(env);
    if (!tx.Begin(error)) {
        return false;
    }
    int differing = 0;
    if (!CountMonthSumsDifferingFromLines(tx.Conn(), &differing, error)) {
        return false;
    }
    if (differing > 0) {
        if (!RebuildMonthSums(tx.Conn(), error)) {
            return false;
        }
        env.Add(QStringLiteral("　☆凭证按月汇总的数据与凭证不符（共 %1 处），已根据凭证重新汇总。")
                    .arg(differing));
    }
    return tx.Commit(QStringLiteral("CheckMonthSums"), error);
}
