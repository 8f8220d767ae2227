/*
 * Judges the lines of a voucher before it is saved and words each finding for the operator.
 * CheckVoucherLines works in a fixed order: each line by itself, the balance, the hint about
 * several debits and credits, incomplete cells, and last amount against quantity and price.
 * Questions and hints are collected and the check goes on; the first stop ends it, so a result
 * holds at most one stop, as its last entry. The first pass also rounds the amounts in the working
 * copy, and the later passes rely on that. VoucherFindingText needs only the finding, not the
 * lines.
 */
#include "vouchers/document/VoucherValidation.h"

#include <cmath>
#include <optional>

#include "core/base/Codes.h"
#include "core/text/GbkText.h"
#include "core/text/Rounding.h"
#include "vouchers/document/VoucherTexts.h"

namespace {

// Production cost and manufacturing overhead carry their amounts to either side in the month's
// cost transfers; the direction rule leaves them alone.
bool IsCostTransferAccount(const QString& fullName) {
    static const QByteArray production = Gbk::Encode(QStringLiteral("生产成本"));
    static const QByteArray overhead = Gbk::Encode(QStringLiteral("制造费用"));
    // GBK codes a Chinese character in two bytes, so eight bytes are the first four characters.
    // Any name beginning with one of the two terms matches, sub-accounts included.
    const QByteArray head = Gbk::Encode(fullName).left(8);
    return head == production || head == overhead;
}

// An income or expense account booked on the side opposite its balance side.
bool AgainstUsualSide(const VoucherLine& line, double debit, double credit) {
    if (IsCostTransferAccount(line[kColKmName]) || !IsProfitAndLoss(line[kColKmLb])) {
        return false;
    }
    const QString& fx = line[kColKmFx];
    // Only a non-zero amount on the wrong side counts. For an income account with a credit balance
    // side, a debit of 100 is reported, while -100 on the credit side is not, which is the way out
    // the question's text suggests. A balance side that is neither code is never reported.
    return (TextIsCode(fx, Fx::Credit) && debit != 0) || (TextIsCode(fx, Fx::Debit) && credit != 0);
}

// The unit price within ±0.01 of amount / quantity, both to four places (compared in units of
// 0.0001, so the limits themselves are inside).
bool PriceMatches(double amount, double quantity, double price) {
    // Whole numbers keep binary fractions from deciding the limit. 100 / 3 gives 333333: a price
    // of 33.33 is 333300, 33 units away and accepted; 33.32 is 333200, 133 away and rejected. The
    // quantity must not be zero, which the caller ensures.
    const qint64 ratio = std::llround(RoundTo(amount / quantity, 4) * 10000.0);
    const qint64 p = std::llround(price * 10000.0);
    return ratio >= p - 100 && ratio <= p + 100;
}

// Rows count from 1, so row 0 marks a finding about the whole voucher, and column 0 one that
// points at no particular cell.
VoucherFinding Found(VoucherFault fault, int row = 0, int col = 0) {
    VoucherFinding finding;
    finding.fault = fault;
    finding.row = row;
    finding.col = col;
    return finding;
}

// Reads each line as the save writes it and judges it on its own; appends what it found and
// returns false at the first stop.  The debit and credit sums, of the amounts as typed, are
// added up for the balance.
bool CheckEachLine(std::vector<VoucherLine>& lines, const VoucherCheckOptions& options,
                   std::vector<VoucherFinding>* found, double* debitSum, double* creditSum) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        VoucherLine& line = lines[i];
        FillEmptyNumbers(line);
        // Read before RoundLineAmounts overwrites the cells, because the balance adds the amounts
        // as typed. They enter the sums only after that call has confirmed both are numbers.
        const double d = CellNumber(line[kColJfJE]);
        const double c = CellNumber(line[kColDfJE]);
        int badCol = 0;
        if (!RoundLineAmounts(line, &badCol)) {
            VoucherFinding finding = Found(VoucherFault::AmountNotNumber, row, badCol);
            finding.text = line[badCol];
            found->push_back(finding);
            return false;
        }
        *debitSum += d;
        *creditSum += c;
        const double dr = RoundTo(d, 2);
        const double cr = RoundTo(c, 2);
        // Decided on the rounded amounts: a debit of 0.004 with no credit is a line without an
        // amount.
        if (dr == 0 && cr == 0) {
            found->push_back(Found(VoucherFault::BothSidesZero, row));
            return false;
        }
        // A question, not a stop, so the loop goes on and several lines can each add one.
        if (AgainstUsualSide(line, dr, cr)) {
            found->push_back(Found(VoucherFault::AgainstUsualSide, row));
        }
        // Applies only to a voucher being modified. The quantities and other data of the line were
        // entered under the stored attribute, so it may not differ from the account's present one.
        if (options.modify && line[kColKjSx] != line[kColStoredKjSx]) {
            found->push_back(Found(VoucherFault::AttributeChanged, row));
            return false;
        }
        // Reports only an item that had a currency flag when stored and has none now. An empty
        // stored flag, or a change from one flag to another, passes.
        if (options.modify && TextIsCode(line[kColFzSx], FzSx::None) &&
            !line[kColStoredFzSx].isEmpty() && !TextIsCode(line[kColStoredFzSx], FzSx::None)) {
            found->push_back(Found(VoucherFault::CurrencyChanged, row));
            return false;
        }
    }
    return true;
}

// Several debit accounts against several credit accounts; a run of lines of one account on one
// side counts once.
bool SeveralDebitsAndCredits(const std::vector<VoucherLine>& lines) {
    int debits = 0;
    int credits = 0;
    // Needed because the code of the first line can be empty, as incomplete accounts are looked
    // for only later; compared with the empty starting value, such a line would not be counted.
    bool anyDebit = false;
    bool anyCredit = false;
    QString lastDebit;
    QString lastCredit;
    for (const VoucherLine& line : lines) {
        const QString code = line[kColKjdm].trimmed();
        if (CellNumber(line[kColJfJE]) != 0) {
            // Compared with the last debit line, not the line before, so credit lines in between
            // do not break a run. Debits on A and A against credits on B and C count 1 and 2,
            // which gives no hint.
            if (!anyDebit || code != lastDebit) {
                ++debits;
            }
            anyDebit = true;
            lastDebit = code;
        }
        if (CellNumber(line[kColDfJE]) != 0) {
            if (!anyCredit || code != lastCredit) {
                ++credits;
            }
            anyCredit = true;
            lastCredit = code;
        }
    }
    return debits > 1 && credits > 1;
}

// The first cell (account, item, debit, credit) of the first line that is not complete.
std::optional<VoucherFinding> FirstIncompleteCell(const std::vector<VoucherLine>& lines,
                                                  const VoucherCheckOptions& options) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const VoucherLine& line = lines[i];
        // Relies on the four column constants following one another in this order; a column placed
        // between them would fall into the default case.
        for (int col = kColKmName; col <= kColDfJE; ++col) {
            // When the set is not open, completeness is not asked at all and the account cell of
            // the first line is reported.
            if (options.setOpen && IsCellComplete(line, col)) {
                continue;
            }
            switch (col) {
                case kColKmName:
                    // Both empty, or a code whose account is no longer a leaf account: the
                    // account has to be chosen again.
                    return Found(
                        line[kColKjdm].trimmed().isEmpty() && !line[kColKmName].trimmed().isEmpty()
                            ? VoucherFault::AccountNameWithoutCode
                            : VoucherFault::NoAccount,
                        row, col);
                case kColFzName:
                    return Found(VoucherFault::NoItem, row, col);
                default:
                    return Found(VoucherFault::NoAuxData, row, col);
            }
        }
    }
    return std::nullopt;
}

// The first side of a line whose amount is not its quantity (or foreign amount) times its price
// (or rate) within ±0.01; a side without quantity is not compared.
std::optional<VoucherFinding> FirstPriceMismatch(const std::vector<VoucherLine>& lines) {
    struct Side {
        int amount, quantity, price;
    };
    // The debit side comes first, so it is the one reported when both sides of a line differ.
    const Side sides[] = {{kColJfJE, kColJfSL, kColJfDJ}, {kColDfJE, kColDfSL, kColDfDJ}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const VoucherLine& line = lines[i];
        for (const Side& side : sides) {
            const double amount = RoundTo(CellNumber(line[side.amount]), 2);
            const double quantity = RoundTo(CellNumber(line[side.quantity]), 4);
            const double price = RoundTo(CellNumber(line[side.price]), 4);
            // The quantity is tested after rounding to four places: 0.00004 becomes 0 and is
            // skipped, which also keeps PriceMatches from dividing by zero.
            if (quantity == 0 || PriceMatches(amount, quantity, price)) {
                continue;
            }
            VoucherFinding finding = Found(VoucherFault::AmountNotQuantityTimesPrice,
                                           static_cast<int>(i) + 1, side.amount);
            finding.amount = amount;
            finding.quantity = quantity;
            finding.price = price;
            return finding;
        }
    }
    return std::nullopt;
}

QString LineHeading(int row) {
    return QStringLiteral("对[第 ") + QString::number(row) + QStringLiteral(" 行]的提醒：") +
           QStringLiteral("\n") + QStringLiteral("\n");
}

// `what` completes the sentence about the changed setting, and `column` names the column in which
// the operator has to choose again.
QString ChangedSettingText(int row, const QString& what, const QString& column) {
    return QStringLiteral("[第(") + QString::number(row) + QStringLiteral(")行]") +
           QStringLiteral("\n") + QStringLiteral("原来对该") + what +
           QStringLiteral("，并且已经使用，后来又改变了设置，") + QStringLiteral("\n") +
           QStringLiteral("导致非法！") + QStringLiteral("\n") + QStringLiteral("请在") + column +
           QStringLiteral("栏按F5重新选择，以让系统纠正！");
}

QString IncompleteText(int row, const QString& what) {
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行非法！") +
           QStringLiteral("\n") + QStringLiteral("\n") + what;
}

}  // namespace

// A fault not listed here is a stop. One added as a question or hint needs its own case, and
// CheckVoucherLines must go on after finding it.
FindingKind KindOf(VoucherFault fault) {
    switch (fault) {
        case VoucherFault::AgainstUsualSide:
            return FindingKind::Question;
        case VoucherFault::SeveralDebitsAndCredits:
            return FindingKind::Hint;
        default:
            return FindingKind::Stop;
    }
}

// Lists the faults CheckEachLine reports and must be kept in step with it. Incomplete cells and
// price mismatches also name a row but belong to later passes over the whole voucher, so they give
// false.
bool IsLineByLineFault(VoucherFault fault) {
    switch (fault) {
        case VoucherFault::AmountNotNumber:
        case VoucherFault::BothSidesZero:
        case VoucherFault::AgainstUsualSide:
        case VoucherFault::AttributeChanged:
        case VoucherFault::CurrencyChanged:
            return true;
        default:
            return false;
    }
}

bool RoundLineAmounts(VoucherLine& line, int* col) {
    bool okD = false;
    bool okC = false;
    const double d = CellNumber(line[kColJfJE], &okD);
    const double c = CellNumber(line[kColDfJE], &okC);
    // Both amounts are read before anything is written, so a failure leaves the line as it was,
    // and CheckEachLine can still quote the bad text. When both are bad, the debit column is
    // named.
    if (!okD || !okC) {
        if (col) {
            *col = okD ? kColDfJE : kColJfJE;
        }
        return false;
    }
    const QString zero = QStringLiteral("0");
    const double dr = RoundTo(d, 2);
    const double cr = RoundTo(c, 2);
    line[kColJfJE] = NumberCellText(dr);
    line[kColDfJE] = NumberCellText(cr);
    // A side whose amount rounds to zero loses its quantity and price. Otherwise amount 0 with
    // quantity 5 and price 2 would later be reported by FirstPriceMismatch, since 0 / 5 is not 2.
    if (dr == 0 && (line[kColJfSL] != zero || line[kColJfDJ] != zero)) {
        line[kColJfSL] = zero;
        line[kColJfDJ] = zero;
    }
    if (cr == 0 && (line[kColDfSL] != zero || line[kColDfDJ] != zero)) {
        line[kColDfSL] = zero;
        line[kColDfDJ] = zero;
    }
    return true;
}

// The lines are taken by value: filling and rounding change only this copy, and the caller's lines
// keep what was typed.
std::vector<VoucherFinding> CheckVoucherLines(std::vector<VoucherLine> lines,
                                              const VoucherCheckOptions& options) {
    std::vector<VoucherFinding> found;
    double debitSum = 0;
    double creditSum = 0;
    if (!CheckEachLine(lines, options, &found, &debitSum, &creditSum)) {
        return found;
    }
    // Comes after the line pass because the sums are complete only when every line has passed.
    if (!AmountsBalance(debitSum, creditSum)) {
        found.push_back(Found(VoucherFault::Unbalanced));
        return found;
    }
    // The hint is added ahead of the two remaining checks, so it can stand before a stop in the
    // result.
    if (options.multiJdHint && SeveralDebitsAndCredits(lines)) {
        found.push_back(Found(VoucherFault::SeveralDebitsAndCredits));
    }
    if (const auto incomplete = FirstIncompleteCell(lines, options)) {
        found.push_back(*incomplete);
        return found;
    }
    // Last, so prices are compared only in a voucher whose lines are all complete.
    if (const auto mismatch = FirstPriceMismatch(lines)) {
        found.push_back(*mismatch);
    }
    return found;
}

QString VoucherFindingText(const VoucherFinding& f) {
    switch (f.fault) {
        case VoucherFault::AmountNotNumber:
            return QStringLiteral("“%1”不是有效的数值！").arg(f.text);
        case VoucherFault::BothSidesZero:
            return LineHeading(f.row) + QStringLiteral("不允许借贷方都为 0 ！");
        case VoucherFault::AgainstUsualSide:
            return LineHeading(f.row) + VoucherText::kTextDirectionAsk;
        case VoucherFault::AttributeChanged:
            return ChangedSettingText(f.row, QStringLiteral("会计科目设置了核算属性"),
                                      QStringLiteral("会计科目"));
        case VoucherFault::CurrencyChanged:
            return ChangedSettingText(f.row, QStringLiteral("辅助科目设置了币种属性"),
                                      QStringLiteral("辅助科目"));
        case VoucherFault::Unbalanced:
            return QStringLiteral("借贷方不平衡 ！");
        case VoucherFault::SeveralDebitsAndCredits:
            return VoucherText::kTextMultiJD;
        case VoucherFault::AccountNameWithoutCode:
            return IncompleteText(
                f.row, QStringLiteral("输入会计科目代码(或拼音码/五笔码)后请回车，") +
                           QStringLiteral("\n") + QStringLiteral("这样会计科目名称才能出现！"));
        case VoucherFault::NoAccount:
            return IncompleteText(
                f.row, QStringLiteral("[会计科目]栏不能为空，") + QStringLiteral("\n") +
                           QStringLiteral("请在该行的[会计科目]栏处按 F5 或回车，") +
                           QStringLiteral("\n") + QStringLiteral("以便选择一个会计科目！"));
        case VoucherFault::NoItem:
            return IncompleteText(
                f.row, QStringLiteral("该行的会计科目已设置了辅助核算，") + QStringLiteral("\n") +
                           QStringLiteral("所以，请在该行的[辅助科目]栏处按 F5 或回车，") +
                           QStringLiteral("\n") + QStringLiteral("以便选择一个具体的辅助科目！"));
        case VoucherFault::NoAuxData:
            return IncompleteText(
                f.row, QStringLiteral("该行的会计科目需要额外的辅助账数据，") +
                           QStringLiteral("\n") +
                           QStringLiteral("所以，请在该行的借方或贷方金额栏处按 F5 回车，") +
                           QStringLiteral("\n") + QStringLiteral("以便输入相应的辅助账数据！"));
        // The column recorded by FirstPriceMismatch selects the debit or credit wording. The
        // figures shown are the rounded ones that were compared, not the cells as typed.
        case VoucherFault::AmountNotQuantityTimesPrice: {
            const QString head =
                f.col == kColJfJE
                    ? QStringLiteral("借方金额 ≠借方数量(或外币) ×借方单价(或汇率)\n")
                    : QStringLiteral("贷方金额 ≠贷方数量(或外币) ×贷方单价(或汇率)\n");
            return head + NumberCellText(f.amount) + QStringLiteral("≠") +
                   NumberCellText(f.quantity) + QStringLiteral("×") + NumberCellText(f.price) +
                   QStringLiteral("\n") + QStringLiteral("请按 F5 重新输入辅助账数据！");
        }
    }
    // Reached only by a value without a case above. As the switch has no default, a compiler that
    // checks enum switches can point out a new fault that still lacks its text.
    return {};
}
