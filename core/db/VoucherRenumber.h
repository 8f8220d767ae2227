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

// The closing of the gaps (PlanRenumberPzh without `byDay`) as it may be written a piece at a
// time: the changes voucher after voucher in the order of their old numbers, and the places where
// the writing may stop with every voucher keeping a number of its own.  Stopping there has given
// the first k vouchers the numbers 1 ... k while every voucher after them still carries its old
// number, each above k: the gap has only moved later.  A month whose numbers would rise (two
// vouchers carrying one number on different days, a number below 1) has no stop until the
// vouchers after the rise carry numbers above those written.
struct PzhGapClosing {
    std::vector<PzhChange> changes;  // as PlanRenumberPzh gives them, each voucher's lines together
    // Ascending counts of leading changes after which the writing may stop; the last is
    // changes.size().  Empty when nothing changes.
    std::vector<size_t> stops;
};
PzhGapClosing PlanPzhGapClosing(std::vector<PzhLine> lines);
