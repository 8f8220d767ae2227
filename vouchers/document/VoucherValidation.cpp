// The checks of a whole voucher before it is written (VoucherDocument::ValidateVoucher).

#include <cmath>

#include "core/base/MessageService.h"
#include "core/text/GbkText.h"
#include "core/text/Rounding.h"
#include "vouchers/document/VoucherDocument.h"
#include "vouchers/document/VoucherTexts.h"

namespace {

// Production cost and manufacturing overhead carry their amounts to either side in the month's
// cost transfers; the direction rule leaves them alone.
bool IsCostTransferAccount(const QString& fullName) {
    static const QByteArray production = Gbk::Encode(QStringLiteral("生产成本"));
    static const QByteArray overhead = Gbk::Encode(QStringLiteral("制造费用"));
    const QByteArray head = Gbk::Encode(fullName).left(8);
    return head == production || head == overhead;
}

QString LineHeading(int row) {
    return QStringLiteral("对[第 ") + QString::number(row) + QStringLiteral(" 行]的提醒：") +
           QStringLiteral("\n") + QStringLiteral("\n");
}

// The unit price within ±0.01 of amount / quantity, both to four places (compared in units of
// 0.0001, so the limits themselves are inside).
bool PriceMatches(double amount, double quantity, double price) {
    const qint64 ratio = std::llround(RoundTo(amount / quantity, 4) * 10000.0);
    const qint64 p = std::llround(price * 10000.0);
    return ratio >= p - 100 && ratio <= p + 100;
}

}  // namespace

bool VoucherDocument::ValidateVoucher() {
    const QString zero = QStringLiteral("0");
    const bool modify = mode_ == VoucherMode::Modify;
    double debitSum = 0;
    double creditSum = 0;
    // 1. Each line: amounts rounded, empty sides zeroed, the line's own refusals.
    for (int row = 1; row <= LineCount(); ++row) {
        FillEmptyNumbers(row);
        VoucherLine& line = Line(row);
        bool okD = false;
        bool okC = false;
        const double d = CellNumber(line[kColJfJE], &okD);
        const double c = CellNumber(line[kColDfJE], &okC);
        if (!okD || !okC) {
            const int col = okD ? kColDfJE : kColJfJE;
            ShowError(QStringLiteral("“%1”不是有效的数值！").arg(line[col]));
            SetCurrentCell(col, row);
            return false;
        }
        const double dr = RoundTo(d, 2);
        const double cr = RoundTo(c, 2);
        line[kColJfJE] = NumberCellText(dr);
        line[kColDfJE] = NumberCellText(cr);
        if (dr == 0 && (line[kColJfSL] != zero || line[kColJfDJ] != zero)) {
            line[kColJfSL] = zero;
            line[kColJfDJ] = zero;
        }
        if (cr == 0 && (line[kColDfSL] != zero || line[kColDfDJ] != zero)) {
            line[kColDfSL] = zero;
            line[kColDfDJ] = zero;
        }
        debitSum += d;
        creditSum += c;
        if (dr == 0 && cr == 0) {
            ShowWarning(LineHeading(row) + QStringLiteral("不允许借贷方都为 0 ！"));
            SetCurrentCell(curCol_, row);
            return false;
        }
        if (!IsCostTransferAccount(line[kColKmName]) && line[kColKmLb] >= QStringLiteral("3") &&
            ((line[kColKmFx] == QStringLiteral("1") && dr != 0) ||
             (line[kColKmFx] == zero && cr != 0))) {
            if (!AskYesNo(LineHeading(row) + VoucherText::kTextDirectionAsk)) {
                return false;
            }
        }
        if (modify && line[kColKjSx] != line[kColStoredKjSx]) {
            ShowWarning(
                QStringLiteral("[第(") + QString::number(row) + QStringLiteral(")行]") +
                QStringLiteral("\n") +
                QStringLiteral("原来对该会计科目设置了核算属性，并且已经使用，后来又改变了设置，") +
                QStringLiteral("\n") + QStringLiteral("导致非法！") + QStringLiteral("\n") +
                QStringLiteral("请在会计科目栏按F5重新选择，以让系统纠正！"));
            return false;
        }
        if (modify && line[kColFzSx] == zero && !line[kColStoredFzSx].isEmpty() &&
            line[kColStoredFzSx] != zero) {
            ShowWarning(
                QStringLiteral("[第(") + QString::number(row) + QStringLiteral(")行]") +
                QStringLiteral("\n") +
                QStringLiteral("原来对该辅助科目设置了币种属性，并且已经使用，后来又改变了设置，") +
                QStringLiteral("\n") + QStringLiteral("导致非法！") + QStringLiteral("\n") +
                QStringLiteral("请在辅助科目栏按F5重新选择，以让系统纠正！"));
            return false;
        }
    }
    // 2. Balance, in whole cents.
    if (!AmountsBalance(debitSum, creditSum)) {
        ShowWarning(QStringLiteral("借贷方不平衡 ！"));
        return false;
    }
    // 3. Several debits against several credits (a hint only).
    if (settings_.showMultiJD == zero) {
        int debits = 0;
        int credits = 0;
        bool anyDebit = false;
        bool anyCredit = false;
        QString lastDebit;
        QString lastCredit;
        for (int row = 1; row <= LineCount(); ++row) {
            const VoucherLine& line = Line(row);
            const QString code = line[kColKjdm].trimmed();
            if (CellNumber(line[kColJfJE]) != 0) {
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
        if (debits > 1 && credits > 1) {
            ShowInformation(VoucherText::kTextMultiJD);
        }
    }
    // 4. Completeness of every line.
    for (int row = 1; row <= LineCount(); ++row) {
        for (int col = 2; col <= 5; ++col) {
            if (CheckLineAuxData(col, row)) {
                continue;
            }
            const VoucherLine& line = Line(row);
            const QString head = QStringLiteral("第") + QString::number(row) +
                                 QStringLiteral("行非法！") + QStringLiteral("\n") +
                                 QStringLiteral("\n");
            QString text;
            if (col == 2) {
                if (line[kColKjdm].trimmed().isEmpty() && !line[kColKmName].trimmed().isEmpty()) {
                    text = head + QStringLiteral("输入会计科目代码(或拼音码/五笔码)后请回车，") +
                           QStringLiteral("\n") + QStringLiteral("这样会计科目名称才能出现！");
                } else {
                    // Both empty, or a code whose account is no longer a leaf account: the
                    // account has to be chosen again.
                    text = head + QStringLiteral("[会计科目]栏不能为空，") + QStringLiteral("\n") +
                           QStringLiteral("请在该行的[会计科目]栏处按 F5 或回车，") +
                           QStringLiteral("\n") + QStringLiteral("以便选择一个会计科目！");
                }
            } else if (col == 3) {
                text = head + QStringLiteral("该行的会计科目已设置了辅助核算，") +
                       QStringLiteral("\n") +
                       QStringLiteral("所以，请在该行的[辅助科目]栏处按 F5 或回车，") +
                       QStringLiteral("\n") + QStringLiteral("以便选择一个具体的辅助科目！");
            } else {
                text = head + QStringLiteral("该行的会计科目需要额外的辅助账数据，") +
                       QStringLiteral("\n") +
                       QStringLiteral("所以，请在该行的借方或贷方金额栏处按 F5 回车，") +
                       QStringLiteral("\n") + QStringLiteral("以便输入相应的辅助账数据！");
            }
            ShowWarning(text);
            SetCurrentCell(col, row);
            return false;
        }
    }
    // 5. Amount against quantity (or foreign amount) times price (or rate).
    struct Side {
        int amount, quantity, price;
        const char* text;
    };
    const Side sides[] = {
        {kColJfJE, kColJfSL, kColJfDJ, "借方金额 ≠借方数量(或外币) ×借方单价(或汇率)\n"},
        {kColDfJE, kColDfSL, kColDfDJ, "贷方金额 ≠贷方数量(或外币) ×贷方单价(或汇率)\n"},
    };
    for (int row = 1; row <= LineCount(); ++row) {
        const VoucherLine& line = Line(row);
        for (const Side& side : sides) {
            const double amount = RoundTo(CellNumber(line[side.amount]), 2);
            const double quantity = RoundTo(CellNumber(line[side.quantity]), 4);
            const double price = RoundTo(CellNumber(line[side.price]), 4);
            if (quantity == 0 || PriceMatches(amount, quantity, price)) {
                continue;
            }
            ShowWarning(QString::fromUtf8(side.text) + NumberCellText(amount) +
                        QStringLiteral("≠") + NumberCellText(quantity) + QStringLiteral("×") +
                        NumberCellText(price) + QStringLiteral("\n") +
                        QStringLiteral("请按 F5 重新输入辅助账数据！"));
            SetCurrentCell(side.amount, row);
            return false;
        }
    }
    return true;
}
