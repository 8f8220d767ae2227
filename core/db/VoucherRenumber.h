#pragma once
// Renumbering the vouchers of one month (pzGL: one row per voucher line, the voucher header
// year, month, day and number pzh repeated on each line).  This unit plans the new numbers over
// the loaded lines; RenumberPzh (MyCommFrms) loads them and writes the plan in one transaction.
//
// A voucher is the run of lines that share a number and a day: two different vouchers that
// carry the same number on different days are never merged into one.

#include <vector>

#include <QtGlobal>

struct PzhLine {
    qint64 id = 0;  // the line's key in pzGL
    int day = 0;
    int pzh = 0;
};

struct PzhChange {
    qint64 id = 0;
    int pzh = 0;  // the new number
    friend bool operator==(const PzhChange&, const PzhChange&) = default;
};

// The lines whose number changes when the month's vouchers are numbered 1, 2, 3, ...: in the
// order of their old numbers (`byDay` false: only gaps close and numbers start at 1), or in date
// order and within a day in the order of their old numbers (`byDay` true).  Empty when every
// line already carries its number.
std::vector<PzhChange> PlanRenumberPzh(std::vector<PzhLine> lines, bool byDay);
