#pragma once
// The rules of the data check's window TfrmPzJc that its tests pin down without widgets: the
// texts of its set lists, the period proposed when a set is ticked, and how a bar steps.

#include <QString>

// The month lists' entry of a year and month: "2024.7".
QString PzJcYmText(int year, int month);

// The heading of the set list: "选择账套( 共 3 个)".
QString PzJcSetListCaption(int sets);

// The period ticking a set proposes from its bookkeeping month as the list shows it ("2024.7"):
// that year, months 1 to that month.
struct PzJcProposal {
    QString year;
    QString month1;
    QString month2;
};
PzJcProposal ProposePzJcPeriod(const QString& bookkeepingMonthText);

// One step of a bar at `position` over `min` to `max`: past the end it starts over from `min`,
// as the bars of the system's progress control do.
int StepPzJcBar(int position, int min, int max);
