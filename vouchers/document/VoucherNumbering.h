#pragma once
// Numbering the vouchers of a month anew: 按凭证日期重排凭证号 gives the vouchers of one month
// the numbers 1, 2, ... in the order of their dates (RenumberPzh of the books' helpers), in one
// write.  Moving the numbers to insert or close a gap is the voucher document's
// (VoucherDocument::ShiftVoucherNumbers).

#include <QString>

// Renumbers the vouchers of (year, month) by date and says
// "<year>年<month>月份的凭证号已经重排。"; true then.  A year or month that is no whole number, or
// a database failure, is told and gives false (nothing renumbered).
bool SortPzhByDay(const QString& dbFile, const QString& yearText, const QString& monthText);
