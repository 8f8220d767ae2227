/*
 * Tests the quantity, price and amount columns of the voucher lines in pzGL; on foreign-currency
 * lines the first two hold the foreign amount and its rate. StrayQuantities clears quantities and
 * prices on lines whose kjsx and fzsx call for neither, while Prices changes nothing and reports
 * prices that disagree with their amounts and values stored as text or blob. Damaged lines are
 * kept out of the clearing, so their contents stay for Prices to report. Both methods work through
 * the pieces of the period supplied by the shared VoucherCheckState.
 */
#include "vouchers/check/QuantityCheck.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include <sqlite3.h>

#include <QStringList>

#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace {

// A value rounded to 4 decimals in whole ten-thousandths.
std::int64_t TenThousandths(double value) {
    // Whole units make the comparison exact. The product can land slightly beside its integer, and
    // a plain cast would then cut off one unit, hence llround.
    return static_cast<std::int64_t>(std::llround(RoundTo(value, 4) * 10000.0));
}

// The price of a quantity (or the rate of a foreign amount) disagrees with its amount: the
// price and amount ÷ quantity, each to 4 decimals, differ by more than 0.01.
bool PriceDisagrees(double quantity, double price, double amount) {
    // The quantity must not be 0. With quantity 3 and price 2.50, an amount of 7.53 gives 25100
    // against 25000 and still passes; 7.56 gives 25200 and disagrees.
    const std::int64_t p = TenThousandths(price);
    const std::int64_t q = TenThousandths(amount / quantity);
    return p - 100 > q || p + 100 < q;
}

}  // namespace

QuantityCheck::QuantityCheck(VoucherCheckState& state)
    : state_(state), env_(state.Env()), conn_(state.Conn()) {}

// Uses the pass that state_ already holds; unlike Prices it does not call ReadPass itself.
bool QuantityCheck::StrayQuantities(QString* error) {
    // Null has to count as 0: a bare NOT IN on a Null kjsx yields Null, and the line would be
    // missed.
    const QString stray = QStringLiteral(
                              " AND coalesce(kjsx, 0) NOT IN (4, 14) AND coalesce(fzsx, 0) <> "
                              "1 AND (coalesce(jfSL, 0) <> 0 OR coalesce(dfSL, 0) <> 0) AND "
                              "NOT ") +
                          DamagedLineSql();
    // All IDs are gathered before the first UPDATE, so the table is not changed while it is being
    // read.
    std::vector<qint64> ids;
    if (!state_.ForEachPiece(state_.Pass().strayQuantities.all, [&](const Piece& piece) {
            return ReadRowsInConn(
                conn_,
                QStringLiteral("SELECT ID FROM pzGL WHERE ") + piece.period +
                    state_.Pass().strayQuantities.LinesAmong() + stray +
                    QStringLiteral(" ORDER BY ID"),
                {},
                [&ids](const DbRow& row) {
                    ids.push_back(row.Int(0));
                    return true;
                },
                error);
        })) {
        return false;
    }
    // 450 lines make (450 + 199) / 200 = 3 statements, the last with 50 IDs; no lines make 0.
    constexpr size_t kPerStatement = 200;
    return PzJcWriteInBlocks(
        env_, conn_, QStringLiteral("CheckPzGL"), (ids.size() + kPerStatement - 1) / kPerStatement,
        [&](size_t i, QString* why) {
            QStringList named;
            for (size_t k = i * kPerStatement; k < std::min(ids.size(), (i + 1) * kPerStatement);
                 ++k) {
                named << QString::number(ids[k]);
            }
            // The condition is repeated beside the IDs, so a line that no longer matches it when
            // the block is written is left alone. The amounts jfJE and dfJE are not touched.
            return conn_.Exec(
                QStringLiteral("UPDATE pzGL SET jfSL = 0, jfDJ = 0, dfSL = 0, dfDJ = 0 WHERE ") +
                    state_.Period() + QStringLiteral(" AND ID IN (%1)").arg(named.join(u',')) +
                    stray,
                {}, why);
        },
        error);
}

// The SQL is a first sieve and the lambda found decides. The sieve lets through differences from
// 100 units of 0.0001 upwards, and PriceDisagrees then demands more than 100. The factor 1.0 keeps
// SQLite from dividing integers as integers: 7 over 2 must give 3.5, not 3.
bool QuantityCheck::Prices(QString* error) {
    // The price test is made only on sides whose values are all numbers (or Null): round()
    // refuses a text.
    const QString side = QStringLiteral(
        "(coalesce(%1SL, 0) <> 0 AND CASE WHEN typeof(%1SL) IN ('text', 'blob') OR "
        "typeof(%1DJ) IN ('text', 'blob') OR typeof(%1JE) IN ('text', 'blob') THEN 0 ELSE "
        "abs(round(round(coalesce(%1DJ, 0), 4) * 10000) - "
        "round(round(coalesce(%1JE, 0) * 1.0 / %1SL, 4) * 10000)) > 99 END)");
    // Must come before Pass().prices is used, both for the line condition in the statement and for
    // the pieces at the end.
    if (!state_.ReadPass(error)) {
        return false;
    }
    // Columns: 0 year, 1 month, 2 pzh, 3 XhinPzh, 4 ID, 5 kjsx, 6 fzsx, then SL, DJ, JE of
    // the debit side (7 to 9) and of the credit side (10 to 12).
    const QString sql =
        QStringLiteral(
            "SELECT year, month, pzh, XhinPzh, ID, kjsx, fzsx, jfSL, jfDJ, "
            "jfJE, dfSL, dfDJ, dfJE FROM pzGL WHERE %1") +
        state_.Pass().prices.LinesAmong() + QStringLiteral(" AND (") + DamagedLineSql() +
        QStringLiteral(" OR ((kjsx IN (4, 14) OR fzsx = 1) AND (") +
        side.arg(QStringLiteral("jf")) + QStringLiteral(" OR ") + side.arg(QStringLiteral("df")) +
        QStringLiteral("))) ORDER BY year, month, pzh, ID");
    const auto found = [&](const DbRow& row) {
        const QString tag = row.Text(0) + u'.' + row.Text(1) + QStringLiteral(" #") + row.Text(2);
        // Damaged lines are selected whatever their kjsx and fzsx hold, so the stored type is
        // tested along with the value.
        const auto isInt = [&row](int c, qint64 a, qint64 b) {
            return row.Type(c) == SQLITE_INTEGER && (row.Int(c) == a || row.Int(c) == b);
        };
        const bool quantities = isInt(5, 4, 14);
        // When kjsx and fzsx both apply, the quantity reading wins, and a damaged side is named by
        // quantity and price.
        const bool foreign = !quantities && isInt(6, 1, 1);
        for (const auto& [first, caption] :
             {std::pair{7, QStringLiteral("借方")}, std::pair{10, QStringLiteral("贷方")}}) {
            const int sl = first;
            const int dj = first + 1;
            const int je = first + 2;
            const auto damaged = [&row](int c) {
                return row.Type(c) == SQLITE_TEXT || row.Type(c) == SQLITE_BLOB;
            };
            // Tested before any value is read as a double, so a text never enters the division.
            // The loop goes on, because the other side may have an error of its own.
            if (damaged(sl) || damaged(dj) || damaged(je)) {
                ReportDamagedSide(row, tag, caption, foreign,
                                  {damaged(sl), damaged(dj), damaged(je)});
                continue;
            }
            // Such a line was selected for damage on its other side; this side has no price rule
            // to test.
            if (!quantities && !foreign) {
                continue;
            }
            const double quantity = row.Double(sl);
            const double price = row.Double(dj);
            const double amount = row.Double(je);
            // The zero test must stand first, since PriceDisagrees divides by the quantity.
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
    // The statement still has %1 open, and each piece fills in its own period condition.
    return state_.ForEachPiece(state_.Pass().prices.all, [&](const Piece& piece) {
        return ReadRowsInConn(conn_, sql.arg(piece.period), {}, found, error);
    });
}

// For a Null, typeof gives the text 'null' and not Null, so the NOT in StrayQuantities always has
// a definite result. The outer brackets make that NOT cover all six tests.
QString QuantityCheck::DamagedLineSql() {
    QStringList any;
    for (const char* column : {"jfSL", "jfDJ", "jfJE", "dfSL", "dfDJ", "dfJE"}) {
        any << QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(QLatin1String(column));
    }
    return QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + u')';
}

// The flags come in the order quantity, price, amount, and names must keep that order. The row
// must come from the SELECT in Prices, because columns 3 and 4 are read here as XhinPzh and ID.
void QuantityCheck::ReportDamagedSide(const DbRow& row, const QString& tag, const QString& side,
                                      bool foreign, const std::array<bool, 3>& damaged) {
    const std::array<QString, 3> names =
        foreign ? std::array<QString, 3>{QStringLiteral("外币"), QStringLiteral("汇率"),
                                         QStringLiteral("金额")}
                : std::array<QString, 3>{QStringLiteral("数量"), QStringLiteral("单价"),
                                         QStringLiteral("金额")};
    // Flags true, false, true on the debit side of a quantity line give "借方数量、借方金额".
    QStringList which;
    for (size_t i = 0; i < names.size(); ++i) {
        if (damaged[i]) {
            which << side + names[i];
        }
    }
    // A line number that is no positive integer cannot point to the line, so the record's ID is
    // shown instead.
    const QString line = row.Type(3) == SQLITE_INTEGER && row.Int(3) > 0
                             ? QStringLiteral("第%1行").arg(row.Int(3))
                             : QStringLiteral("记录号 %1").arg(row.Text(4));
    env_.Add(QStringLiteral("　▲错误：凭证行已损坏：") + which.join(u'、') +
             QStringLiteral("不是数值！  凭证号: ") + tag + QStringLiteral("  ") + line);
}
