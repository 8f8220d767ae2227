#pragma once
// The automatic vouchers of period end 期末自动生成凭证: the month's automatic lines of the set
// thrown away and made again from its definitions (pzautoMcGL2 with the lines of pzautoDyGL2, as
// the definition editor keeps them, accountsets/autovouchers/JcAutoPzCore.h), in generation
// order, numbered after the month's manual vouchers without gaps:
//
//   class 0 自定义类      the lines' amounts are report formulas ("?…"), plain numbers or
//                         "平衡数" (the balancing amount, written last)
//   class 1 销售成本结转类 the cost of the goods sold on the sales account (MakeCbPz)
//   class 2 通用结转类    balances (MakeJzYePz) or movements (MakeJzFsPz) of the source accounts
//                         carried to the target account
//   class 3 计提折旧类    the month's depreciation (MakeZjPz, the rules of voucher entry's
//                         generated voucher, vouchers/document/GeneratedVouchers.h)
//
// Everything runs on the period-end run's connection inside its transaction (PeriodEndRun.h):
// every query reads the books as the run has written them so far, and each voucher is written
// whole through the voucher store (WriteVoucherInConn) or not at all.  A voucher that is not made
// (a failed or unbalanced custom voucher, one without data) gives its number back, so the next
// definition takes it.  A database failure ends the step with the error block and makes the run
// roll the set's month back.
//
// Lines are numbered 1..n inside each voucher in the order they are written (per item the cost
// line then the stock line; per source row the source line then its target line; a total line
// last); a custom voucher keeps the line numbers of its definition.
//
// Pinyin glosses: pz 凭证 voucher, zy 摘要 summary, kjdm 会计代码 account code, fzdm 辅助代码 item,
// cb 成本 cost, sp 商品 goods (stock), sr 收入 income, jz 结转 carry-over, ye 余额 balance, fs 发生
// movement, zj 折旧 depreciation, dj 单价 price, sl 数量 quantity, je 金额 amount.

#include <QString>
#include <QStringList>

#include "reports/periodend/PeriodEndRun.h"

class ReportFormulaRun;

// The period end's automatic vouchers, as the window's run uses them.
class PeriodEndAutoPzs final : public PeriodEndAutoVouchers {
public:
    bool MakeAutoPzs(AutoVoucherStep& step) override;
};

// The value of one amount or quantity text of a custom line: 0 for an empty text or one that is
// no formula; a formula ("?" or "？" first) is evaluated by `run` from its second character, at
// most kFormulaMaxBytes GBK bytes.  `*failed` is set when the formula holds "序列" (series
// formulas have no place in a voucher), fails, or gives no number.
double CalcAutoPzFormula(const QString& text, ReportFormulaRun& run, bool* failed);

// The texts of the step's record.
QStringList AutoPzErrorLines();  // the step failed: the month is rolled back
