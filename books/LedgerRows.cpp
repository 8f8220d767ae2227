#include "books/LedgerRows.h"

#include <array>

#include "core/base/Codes.h"

namespace LedgerRows {
namespace {

struct Order {
    const char* query;
    const char* month;  // the month column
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
};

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
            return QStringLiteral("月    计");
        case LedgerFlag::Cumulative:
            return QStringLiteral("累    计");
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
    if (o == nullptr) {
        return {};
    }
    return QStringLiteral("select * from %1 where (%2 >= ?) and (%2 <= ?) order by %3")
        .arg(QLatin1String(o->query), QString::fromUtf8(o->month), QString::fromUtf8(o->orderBy));
}

}  // namespace LedgerRows
