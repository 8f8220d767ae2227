/*
 * Keeps one table that pairs each known ledger query with its month column and its sort order, and
 * builds SQL text from it. OrderBy and LedgerMonthRangeSql both look a name up through Find and
 * answer with an empty string when it is not listed, so a caller has to treat empty as "no such
 * statement". FlagText stands apart from the table and turns a row's flag into the summary text
 * that MxLedger compares against.
 */
#include "books/ledgers/LedgerRows.h"

#include <array>

#include "core/base/Codes.h"

namespace LedgerRows {
namespace {

// The texts are literals with static lifetime, which lets the table be constexpr and lets Find
// hand out pointers that stay valid. Some names and orders hold Chinese column names, so they are
// decoded as UTF-8 when used.
struct Order {
    const char* query;
    const char* month;  // the month column; nullptr for a query of one month or of none
    const char* orderBy;
};

// Summaries order by their GBK bytes (pinyin), as the running balance does.
constexpr std::array kOrders{
    Order{"Zbzz13", "month", "kjdm, year, month, flag, pzh, zy COLLATE GBK, kjfx"},
    Order{"ZbmxA13", "month", "kjdm, year, month, flag, pzh, zy COLLATE GBK, kjsx"},
    Order{"Zbzz16", "月", "kjdm, 年, 月, flag, 凭证号, 摘要 COLLATE GBK, kjfx"},
    Order{"ZbmxA16", "月", "kjdm, 年, 月, flag, 凭证号, 摘要 COLLATE GBK"},
    Order{"Zbmf13", "month", "kjdm, fzdm1, year, month, flag, pzh, XhinPzh"},
    Order{"Zbmf14", "month", "kjdm, fzdm1, year, month, flag, pzh, XhinPzh"},
    Order{"Zbmf15", "month", "kjdm, fzdm1, year, month, flag, pzh, XhinPzh"},
    Order{"Zbmf16", "月", "kjdm, fzdm1, 年, 月, flag, 凭证号, 号内序号"},
    Order{"gdzc_mx1", "month", "fzdm1, year, month, flag, pzh, XhinPzh, kjdm"},
    // Balances at a month (one month: no month range).
    Order{"JDY_YM_Kmfz1", nullptr, "year, kjdm, fzdm1"},
    Order{"JDY_YM_Kmfz2", nullptr, "year, kjdm, fzdm1"},
    Order{"JDY_YM_Kmfz5", nullptr, "kjdm, fzdm1"},
    Order{"JDY_YM_Kmfz6_1", nullptr, "kjdm, fzdm1"},
    Order{"JDY_YM_Kmfz6", nullptr, "kjdm, fzdm1"},
    Order{"JDY_YM_Kmfz7", nullptr, "科目代码, 辅助代码"},
    Order{"JDY_YM_Kmmx1", nullptr, "year, month, kjdm, kjlb, kjfx, kjsx"},
    Order{"JDY_YM_Kmmx2", nullptr, "年, 科目代码, 余额方向"},
    Order{"JDY_YM_Kmzz1", nullptr, "year, month, kjdm, kjfx"},
    Order{"JDY_YM_Kmzz2", nullptr, "年, 科目代码, 余额方向"},
    Order{"wb_ye", nullptr, "kjdm, fzdm1"},
    Order{"wb_ye_mc", nullptr, "kjdm, fzdm1"},
    // Voucher totals of a year, by month.
    Order{"JD_YM", "month", "year, month"},
    Order{"JD_YM_Not", "month", "year, month"},
    Order{"JD_YM_Pzh", "month", "year, month, pzh"},
    Order{"JD_YM_Pzh_Not", "month", "year, month, pzh"},
    Order{"JD_YM_Kmzz", "month", "year, month, kjdm"},
    Order{"JD_YM_Kmmx0", "month", "year, month, kjdm"},
    Order{"JD_YM_Kmmx1", "month", "year, month, kjdm"},
    Order{"JD_YM_Kmfz0", "month", "year, month, kjdm, fzdm1"},
    Order{"JD_YM_Kmfz1_1", "month", "year, month, kjdm, fzdm1"},
    Order{"JD_YM_Kmfz1", "month", "year, month, kjdm, fzdm1"},
    Order{"JD_Y_Kmzz", nullptr, "year, kjdm"},
    Order{"JD_Y_Kmmx0", nullptr, "year, kjdm"},
    Order{"JD_Y_Kmmx1", nullptr, "year, kjdm"},
    Order{"JD_Y_Kmfz0", nullptr, "year, kjdm, fzdm1"},
    Order{"JD_Y_Kmfz1_1", nullptr, "year, kjdm, fzdm1"},
    Order{"JD_Y_Kmfz1", nullptr, "year, kjdm, fzdm1"},
    // Voucher-number statistics of every year.
    Order{"Pzh_YMPzhALL", "month", "year, month, pzh"},
    Order{"Pzh_YMPzhIllegal", "month", "year, month, pzh"},
    Order{"pzh_YMPzhSum_1", "month", "year, month"},
    Order{"pzh_YMPzhSum_2", "month", "year, month"},
    Order{"Pzh_YMPzhSum", "month", "year, month"},
    // Opening rows.
    Order{"YE_NC_Kmfz1", nullptr, "year, month, kjdm, fzkmmc COLLATE GBK"},
    Order{"YE_NC_Kmmx1", nullptr, "year, month, dm, kjfx"},
    Order{"YE_NC_Kmzz1", nullptr, "year, month, dm, kjfx"},
    Order{"YE_NC_YM", nullptr, "year, month"},
    // Next-year openings and fixed assets.
    Order{"NC1", nullptr, "year, kjdm, fzdm1"},
    Order{"NC6", nullptr, "kjdm, fzdm1"},
    Order{"gdzc_pcb", nullptr, "mc COLLATE GBK"},
    Order{"gdzc_zjb1", nullptr, "mc COLLATE GBK"},
    Order{"gdzc_zjb2", nullptr, "f_kjdm, f_fzdm1"},
};

// A plain scan that ignores letter case, so "zbzz13" finds the "Zbzz13" entry. The result is
// nullptr for an unlisted name, and both callers test for it.
const Order* Find(const QString& query) {
    for (const Order& o : kOrders) {
        if (query.compare(QLatin1String(o.query), Qt::CaseInsensitive) == 0) {
            return &o;
        }
    }
    return nullptr;
}

}  // namespace

QString FlagText(int flag) {
    switch (static_cast<LedgerFlag>(flag)) {
        case LedgerFlag::YearOpening:
            return QStringLiteral("上年结转");
        case LedgerFlag::MonthOpening:
            return QStringLiteral("上月结转");
        case LedgerFlag::MonthTotal:
            // The four inner blanks are part of the value: the detail ledger recognises a
            // month-total row by comparing its trimmed summary with this exact text, and trimming
            // leaves inner blanks alone.
            return QStringLiteral("月    计");
        case LedgerFlag::Cumulative:
            return QStringLiteral("累    计");
        // A voucher row leaves the switch like an unlisted flag and gets the empty text.
        case LedgerFlag::Voucher:
            break;
    }
    return {};
}

QString OrderBy(const QString& query) {
    const Order* o = Find(query);
    return o ? QString::fromUtf8(o->orderBy) : QString();
}

QString LedgerMonthRangeSql(const QString& query) {
    const Order* o = Find(query);
    // A listed query without a month column is refused too, since there is nothing to compare with
    // the two month values.
    if (o == nullptr || o->month == nullptr) {
        return {};
    }
    // The name comes from the table and not from the argument, so caller text never reaches the
    // SQL. For "zbmf16" the result begins "select * from Zbmf16 where (月 >= ?) and (月 <= ?) order
    // by kjdm, fzdm1, 年"; the month column fills %2 in both places.
    return QStringLiteral("select * from %1 where (%2 >= ?) and (%2 <= ?) order by %3")
        .arg(QLatin1String(o->query), QString::fromUtf8(o->month), QString::fromUtf8(o->orderBy));
}

}  // namespace LedgerRows
