/*
 * Turns the typed year and months into numbers and joins them with an account set's row into the
 * context its checks read. The period is parsed once for a run, and that same period then goes
 * into each set's context, both as numbers and as an SQL condition.
 */
#include "vouchers/check/PzJcContext.h"

#include "core/base/MyCheckInput.h"

std::optional<PzJcPeriod> ParsePzJcPeriod(const QString& yearText, const QString& month1Text,
                                          const QString& month2Text) {
    const QString year = yearText.trimmed();
    const QString month1 = month1Text.trimmed();
    const QString month2 = month2Text.trimmed();
    if (!CheckStrInput(QStringLiteral("年"), year, kCharDigits, 4, 4, QStringLiteral("-1"),
                       QStringLiteral("-1")) ||
        !CheckNumInput(QStringLiteral("起始月"), month1, kNumPositiveInteger, 0, 1, 12)) {
        return std::nullopt;
    }
    // The first month becomes the lower bound for the last one, so it has to be a valid number by
    // now: 7 to 3 is refused, 7 to 7 is one month.
    const int first = month1.toInt();
    if (!CheckNumInput(QStringLiteral("终止月"), month2, kNumPositiveInteger, 0, first, 12)) {
        return std::nullopt;
    }
    return PzJcPeriod{year.toInt(), first, month2.toInt()};
}

QString PzJcWhereYM(const PzJcPeriod& period) {
    return QStringLiteral("(( year = %1) and (( month >= %2) and ( month <= %3)))")
        .arg(period.year)
        .arg(period.month1)
        .arg(period.month2);
}

PzJcContext LoadPzJcContext(const PzJcSetRow& set, const PzJcPeriod& period) {
    PzJcContext ctx;
    ctx.PzJcZtMc = set.mc;
    ctx.PzJcZtId = set.id;
    ctx.PzJcDbName = set.dbName;
    ctx.PzJcKjgs = set.kjgs.trimmed();
    ctx.PzJcDwmc = set.dwmc;
    ctx.PzJcDwzg = set.dwzg;
    ctx.PzJcDwkj = set.dwkj;
    ctx.PzJcDwjz = set.dwjz;
    ctx.PzJcDwsh = set.dwsh;
    ctx.PzJcBeginYear = set.beginYear;
    ctx.PzJcBeginMonth = set.beginMonth;
    ctx.PzJcJzYear = set.jzYear;
    ctx.PzJcJzMonth = set.jzMonth;
    ctx.PzJcYear = period.year;
    ctx.PzJcMonth1 = period.month1;
    ctx.PzJcMonth2 = period.month2;
    ctx.PzJcWhereYM = PzJcWhereYM(period);
    int end = 0;
    // With the rule "322" the lengths are 3, 2, 2 and the ends 3, 5, 7, so PzJcKjdmLen becomes 7.
    // Characters past the eighth are ignored, which keeps the writes inside the arrays.
    for (int level = 1; level <= kPzJcMaxLevels && level <= ctx.PzJcKjgs.size(); ++level) {
        const QChar digit = ctx.PzJcKjgs.at(level - 1);
        const int length = digit.isDigit() ? digit.digitValue() : 0;
        end += length;
        ctx.PzJcLevelLen[level] = length;
        ctx.PzJcLevelEnd[level] = end;
    }
    ctx.PzJcKjdmLen = end;
    return ctx;
}
