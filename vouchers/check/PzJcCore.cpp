/*
 * Builds the "year.month" text of the lists, takes such a text apart at its dot to propose a
 * period, and steps a bar round its range.
 */
#include "vouchers/check/PzJcCore.h"

QString PzJcYmText(int year, int month) {
    return QString::number(year) + QStringLiteral(".") + QString::number(month);
}

QString PzJcSetListCaption(int sets) {
    return QStringLiteral("选择账套( 共 %1 个)").arg(sets);
}

PzJcProposal ProposePzJcPeriod(const QString& bookkeepingMonthText) {
    const qsizetype dot = bookkeepingMonthText.indexOf(u'.');
    if (dot < 0) {
        return {bookkeepingMonthText, QStringLiteral("1"), QString()};
    }
    return {bookkeepingMonthText.left(dot), QStringLiteral("1"), bookkeepingMonthText.mid(dot + 1)};
}

// Over 0 to 66, position 65 gives 66 and 66 gives 0.
int StepPzJcBar(int position, int min, int max) {
    const int next = position + 1;
    return next > max ? min : next;
}
