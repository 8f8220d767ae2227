#pragma once
// The stage of the voucher check (VoucherChecks.h) that looks at quantities and prices: stray
// quantities and prices on lines that keep none cleared (each under the write lock as the line is
// then), prices (or rates) that disagree with amount ÷ quantity (or ÷ foreign amount), and
// damaged lines (a text or a blob among the quantities, prices and amounts of any line), reported
// and left as they are.  Each step false, with the reason, when the set's database cannot be
// read or written.

#include <array>

#include <QString>

#include "vouchers/check/VoucherCheckState.h"

class DbRow;

class QuantityCheck {
public:
    explicit QuantityCheck(VoucherCheckState& state);

    // 17, the repair: quantities and prices on lines that keep none are cleared, but for a damaged
    // line, which step 18 reports and leaves as it is.  The lines are found first; each is
    // cleared when it still keeps such quantities under the write lock.
    bool StrayQuantities(QString* error);
    // 18. Prices (or rates) that disagree with amount ÷ quantity (or ÷ foreign amount) by more
    // than 0.01.  SQLite passes the lines that may disagree; each is decided here in whole
    // ten-thousandths.  A side of any line whose quantity, price or amount holds a text or a blob
    // (a damaged line) is reported as damaged, naming the voucher and the line, whether or not
    // the side carries a quantity, and the check goes on; the line is left as it is.
    bool Prices(QString* error);

private:
    using Piece = VoucherCheckState::Piece;
    // A line one of whose quantities, prices or amounts holds a text or a blob: a damaged line,
    // from which no number can be read (SQL would take the value as 0).
    static QString DamagedLineSql();
    // "　▲错误：凭证行已损坏：借方单价不是数值！  凭证号: 2024.3 #5  第2行": the damaged values of
    // one side (quantity, price, amount; a foreign line's foreign amount and rate), the voucher
    // and the line (its number in the voucher, else its record number).
    void ReportDamagedSide(const DbRow& row, const QString& tag, const QString& side, bool foreign,
                           const std::array<bool, 3>& damaged);

    VoucherCheckState& state_;
    PzJcCheckEnv& env_;
    DbConnection& conn_;
};
