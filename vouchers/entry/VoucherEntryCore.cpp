/*
 * Decides what the voucher entry window does with keys, picks, tips and menu entries, working on
 * the cells of the VoucherDocument it is handed. Lines count from 1; ApplySpaceKey and
 * ColumnHintText check the row, while the pick and reset functions take it as given. PickAccount
 * stores the account attribute in two columns, which ItemLostAccounting later compares. The tip
 * functions share one table indexed by the tip's enum value. Saving a summary and deleting a range
 * go to the database and show their own failures, so callers need only the result.
 */
#include "vouchers/entry/VoucherEntryCore.h"

#include "core/base/Codes.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/text/MyStrUtils.h"
#include "core/text/Rounding.h"

namespace {

const QString kZero = QStringLiteral("0");

double TrimmedNumber(const QString& text) {
    return CellNumber(text.trimmed());
}

}  // namespace

QString JzYmLabelText(const VoucherSetInfo& set) {
    return QStringLiteral("[启用年月:%1.%2;记账年月:%3.%4]")
        .arg(set.beginYear)
        .arg(set.beginMonth)
        .arg(set.jzYear)
        .arg(set.jzMonth);
}

// Differs from JzYmLabelText only in the separator, a space instead of a semicolon.
QString SetStateLineText(const VoucherSetInfo& set) {
    return QStringLiteral("[启用年月:%1.%2 记账年月:%3.%4]")
        .arg(set.beginYear)
        .arg(set.beginMonth)
        .arg(set.jzYear)
        .arg(set.jzMonth);
}

// ---- the grid keyboard ----

void FilterAmountKey(const QString& text, int selStart, int selLength, QChar& key) {
    FilterNumKey(text, selStart, selLength, key, kNumDecimal, 2);
}

// Works on the amounts as numbers, so an empty cell and "0" are meant to count alike. A line with
// amounts on both sides, or with its amount on the side the cursor is not on, is left as it is and
// the cursor stays.
int ApplySpaceKey(VoucherDocument& doc, int col, int row) {
    if (row < 1 || row > doc.LineCount() || (col != kColJfJE && col != kColDfJE)) {
        return col;
    }
    const double d = TrimmedNumber(doc.Cell(kColJfJE, row));
    const double c = TrimmedNumber(doc.Cell(kColDfJE, row));
    // The debit cells are copied across before they are zeroed; the other order would lose them.
    // For example, debit 100 with quantity 5 and price 20 becomes credit 100, 5 and 20, and the
    // cursor follows to the credit column.
    if (col == kColJfJE && d != 0 && c == 0) {
        doc.EditCell(kColDfJE, row, doc.Cell(kColJfJE, row));
        doc.EditCell(kColDfSL, row, doc.Cell(kColJfSL, row));
        doc.EditCell(kColDfDJ, row, doc.Cell(kColJfDJ, row));
        doc.EditCell(kColJfJE, row, kZero);
        doc.EditCell(kColJfSL, row, kZero);
        doc.EditCell(kColJfDJ, row, kZero);
        return kColDfJE;
    }
    // The mirror case, from credit to debit. It tests the values read at the top, so a move made
    // by the branch above cannot be undone here.
    if (col == kColDfJE && d == 0 && c != 0) {
        doc.EditCell(kColJfJE, row, doc.Cell(kColDfJE, row));
        doc.EditCell(kColJfSL, row, doc.Cell(kColDfSL, row));
        doc.EditCell(kColJfDJ, row, doc.Cell(kColDfDJ, row));
        doc.EditCell(kColDfJE, row, kZero);
        doc.EditCell(kColDfSL, row, kZero);
        doc.EditCell(kColDfDJ, row, kZero);
        return kColJfJE;
    }
    // Both sides of this line are zero, so it adds nothing to the totals. With debits of 150 and
    // credits of 100, Space in the credit column writes 50 and in the debit column -50; either one
    // balances the voucher. Totals and difference are rounded to 2 decimals so that binary
    // fractions do not reach the cell.
    if (d == 0 && c == 0) {
        const double debit = RoundTo(doc.DebitTotal(), 2);
        const double credit = RoundTo(doc.CreditTotal(), 2);
        const double fill = col == kColJfJE ? credit - debit : debit - credit;
        doc.EditCell(col, row, NumberCellText(RoundTo(fill, 2)));
    }
    return col;
}

bool IsTypedAccountCode(const QString& typed) {
    if (typed.isEmpty()) {
        return false;
    }
    // Two UTF-16 units are enough to hold the whole first character, even a surrogate pair. "1001"
    // or "xj" gives true, while "现金" gives false because its first character takes two GBK bytes.
    const std::vector<Gbk::Char> chars = Gbk::Chars(typed.left(2));
    return !chars.empty() && Gbk::ByteLength(chars.front().text) == 1;
}

// Each row is tested on all three codes before the next row is looked at, so a pinyin match in an
// earlier row wins over an exact account code in a later one. The result is a copy and does not
// depend on the lookups staying alive.
std::optional<VoucherAccountRow> MatchTypedAccount(const VoucherLookups& lookups,
                                                   const QString& typed) {
    const QString key = Gbk::CutToBytes(typed, 20).trimmed().toLower();
    // Without this exit, blank input would match the first account whose pinyin or wubi code is
    // blank.
    if (key.isEmpty()) {
        return std::nullopt;
    }
    for (const VoucherAccountRow& row : lookups.accountRows) {
        if (row.dm.trimmed().toLower() == key || row.py.trimmed().toLower() == key ||
            row.wb.trimmed().toLower() == key) {
            return row;
        }
    }
    return std::nullopt;
}

// The amounts in columns 4 and 5 are emptied too, so picking an account again means entering the
// line's amounts again. The summary in column 1 stays.
void PickAccount(VoucherDocument& doc, int row, const VoucherAccountRow& account) {
    for (int c = 2; c <= 24; ++c) {
        // Row id, mark and columns 18 and 19 keep their values. The emptying has to run before the
        // writes below, because their columns lie in the same range.
        if (c != kColRowId && c != kColMark && !(c > 17 && c < 20)) {
            doc.SetCell(c, row, QString());
        }
    }
    doc.EditCell(kColKjdm, row, account.dm);
    // The attribute goes into the current and the stored column alike, so the two agree after a
    // pick. ItemLostAccounting relies on the stored copy to notice a later change of the account.
    doc.EditCell(kColKjSx, row, account.sx);
    doc.EditCell(kColStoredKjSx, row, account.sx);
    doc.EditCell(kColKmLb, row, account.lb);
    doc.EditCell(kColKmFx, row, account.fx);
    doc.EditCell(kColKmName, row, account.mc);
}

void PickItem(VoucherDocument& doc, int row, const QString& id, const QString& sx,
              const QString& mc) {
    doc.EditCell(kColFzdm1, row, id);
    doc.EditCell(kColFzSx, row, sx);
    doc.EditCell(kColFzName, row, mc);
    // Columns 10 to 17 include quantity, price and currency, which belonged to the previous item.
    // The amounts in columns 4 and 5 are kept, unlike in PickAccount.
    for (int c = 10; c <= 17; ++c) {
        doc.SetCell(c, row, QString());
    }
    doc.SetCell(kColFzdm2Name, row, QString());
    doc.EditCell(kColStoredFzSx, row, sx);
}

// Text that does not read as a code is passed on trimmed instead of being mapped to a kind.
QString ItemKindForAttribute(const QString& sx) {
    if (const std::optional<int> kjsx = CodeOfText(sx)) {
        return QString::number(ItemKindFor(*kjsx));
    }
    return sx.trimmed();
}

// Looks at the attributes only, not at the item id. A stored "2" with a current "0" or an empty
// cell gives true; a change from one attribute with items to another gives false.
bool ItemLostAccounting(const VoucherDocument& doc, int row) {
    const QString stored = doc.Cell(kColStoredKjSx, row);
    const QString current = doc.Cell(kColKjSx, row);
    return HasItems(stored) && (TextIsCode(current, Kjsx::None) || current.isEmpty());
}

// Writes "0" rather than empty text into the numeric columns. The stored attribute is not written
// here, so ItemLostAccounting does not turn false through this reset alone.
void ResetItemData(VoucherDocument& doc, int row) {
    doc.EditCell(kColFzdm1, row, kZero);
    doc.EditCell(kColFzSx, row, kZero);
    doc.EditCell(kColFzName, row, QString());
    // Relies on the four quantity and price columns being adjacent, from kColJfSL to kColDfDJ;
    // renumbering them would make the loop reach other cells.
    for (int c = kColJfSL; c <= kColDfDJ; ++c) {
        doc.EditCell(c, row, kZero);
    }
    doc.EditCell(kColBz, row, QString());
}

QString ColumnHintText(VoucherDocument& doc, int col, int row) {
    if (row < 1 || row > doc.LineCount()) {
        return {};
    }
    // This changes the document, which is why it is not const here: asking for a hint also fills
    // the line's empty numbers.
    doc.FillEmptyNumbers(row);
    switch (col) {
        case 1:
            return QStringLiteral("直接输入或按 F5 调出选择摘要的界面");
        case 2:
            return QStringLiteral(
                "直接输入代码/拼音码/五笔码，或 回车 或 F5 调出会计科目选择界面(回车仅新增时有效)");
        case 3:
            if (HasItems(doc.Cell(kColKjSx, row))) {
                return QStringLiteral("按回车 或 F5 调出辅助科目选择界面(回车仅新增时有效)");
            }
            return {};
        case 4:
        case 5:
            if (doc.LineNeedsAuxData(row)) {
                return QStringLiteral("按回车 或 F5 调出辅助账输入界面(回车仅有金额时有效)");
            }
            return QStringLiteral("按等号键 = 调出计算器");
        default:
            return {};
    }
}

// Writes the message only when it finds a row; with 0 returned the text is whatever the caller had
// in it. Rows start at 1, so 0 cannot be mistaken for a line.
int FirstLineWithoutCode(const VoucherDocument& doc, QString* message) {
    for (int row = 1; row <= doc.LineCount(); ++row) {
        if (!doc.Cell(kColKjdm, row).trimmed().isEmpty()) {
            continue;
        }
        const QString head =
            QStringLiteral("第") + QString::number(row) + QStringLiteral("行非法！");
        // A name without a code means text was typed but not yet matched to an account, so the
        // operator is told to press Enter. With both blank, the advice is to delete or complete
        // the line.
        if (!doc.Cell(kColKmName, row).trimmed().isEmpty()) {
            *message = head + QStringLiteral("\n\n输入会计科目代码(或拼音码/五笔码)后请回车，") +
                       QStringLiteral("\n\n这样会计科目名称才能出现！");
        } else {
            *message = head + QStringLiteral("\n\n该行的会计科目为空！") +
                       QStringLiteral("\n\n如果不需要，请删除该空行；否则请完整输入。");
        }
        return row;
    }
    return 0;
}

// ---- first-use tips ----

namespace {

struct TipDef {
    const char16_t* key;
    QStringList lines;
};

// The entries must stand in the order of FirstUseTip, since the enum value is the index. Swapping
// two would still compile, but would show one tip's text and record it under the other's key.
const std::array<TipDef, kFirstUseTipCount>& TipDefs() {
    static const std::array<TipDef, kFirstUseTipCount> defs{{
        {u"IME_chn",
         {QStringLiteral("如果需要在摘要处自动出现一种固定的输入法，"),
          QStringLiteral("可从软件的主界面进入【其他功能－－运行参数设置】，"),
          QStringLiteral("在那里可以选定一种输入法")}},
        {u"First_pz_Add_kj",
         {QStringLiteral("输入会计科目的方法："), QStringLiteral("当光标处于 [会计科目] 列时，"),
          QStringLiteral("按回车键、或　按F5键　就会弹出【会计科目选择】窗口来选择")}},
        {u"First_pz_Add_fz",
         {QStringLiteral("输入辅助科目的方法："), QStringLiteral("当光标处于 [辅助科目] 列时，"),
          QStringLiteral("按回车键、或　按F5键　就会弹出【辅助科目选择】窗口来选择")}},
        {u"First_pz_Add_je",
         {QStringLiteral("输入【数量、单价】[或外币、汇率]的方法："),
          QStringLiteral("当光标处于 [借方]或[贷方] 列时，"),
          QStringLiteral("按F5键，或　先输入金额再回车，就会弹出输入窗口")}},
        {u"First_pz_use_calc", {QStringLiteral("在借贷方处，按 = 键可以调出计算器")}},
        {u"First_pz_Modi_zy",
         {QStringLiteral("如果要保存常用的 [摘要]，"),
          QStringLiteral("可以点击下方的【其他快捷－－保存当前行摘要】，"),
          QStringLiteral("以后就可以在 [摘要]列 按F5键　调出该摘要")}},
        {u"First_pz_Modi_kj",
         {QStringLiteral("若要修改会计科目，"), QStringLiteral("当光标处于 [会计科目] 列时，"),
          QStringLiteral("按F5键　就会弹出【会计科目选择】窗口，即可重新选择一个")}},
        {u"First_pz_Modi_fz",
         {QStringLiteral("若要修改辅助科目，"), QStringLiteral("当光标处于 [辅助科目] 列时，"),
          QStringLiteral("按F5键　就会弹出【辅助科目选择】窗口，即可重新选择一个")}},
        {u"First_pz_Modi_je",
         {QStringLiteral("若要修改【数量、单价】[或外币、汇率]，"),
          QStringLiteral("当光标处于 [借方]或[贷方] 列时，"),
          QStringLiteral("按F5键，就会弹出修改窗口")}},
    }};
    return defs;
}

}  // namespace

// Must agree with FirstUseTipKey and FirstUseTipValue: a tip recorded under another section would
// not be found by ReadFirstUseTipFlags and would come up again.
QString FirstUseTipSection(FirstUseTip tip) {
    return tip == FirstUseTip::AddZy ? QStringLiteral("RunParams") : QStringLiteral("First");
}

QString FirstUseTipKey(FirstUseTip tip) {
    return QString::fromUtf16(TipDefs()[static_cast<size_t>(tip)].key);
}

QString FirstUseTipValue(FirstUseTip tip) {
    return tip == FirstUseTip::AddZy ? QStringLiteral("0") : QStringLiteral("1");
}

QString FirstUseTipText(FirstUseTip tip) {
    // Works on a copy, because the closing line is appended; adding it to the shared table would
    // make it pile up with each call.
    QStringList lines = TipDefs()[static_cast<size_t>(tip)].lines;
    lines << QStringLiteral("-------- 本提示只出现这一次 --------");
    return lines.join(QStringLiteral("\n\n"));
}

// Only the existence of the key counts, not its value. AddZy therefore also counts as shown once
// anything else has written IME_chn.
FirstUseTipFlags ReadFirstUseTipFlags(const QString& iniName) {
    FirstUseTipFlags flags;
    for (int i = 0; i < kFirstUseTipCount; ++i) {
        const auto tip = static_cast<FirstUseTip>(i);
        flags.shown[static_cast<size_t>(i)] =
            IniValueExists(iniName, FirstUseTipSection(tip), FirstUseTipKey(tip));
    }
    return flags;
}

// Picks the one tip that fits the mode and cell, then drops it if it was shown; no other tip takes
// its place. Browse mode has none.
std::optional<FirstUseTip> DueFirstUseTip(const FirstUseTipFlags& flags, VoucherMode mode, int col,
                                          const QString& kjsxText, const QString& fzsxText) {
    const bool quantity = HasQuantity(kjsxText);
    const bool foreign = IsForeignCurrency(fzsxText);
    const bool hasAttribute = HasItems(kjsxText);
    std::optional<FirstUseTip> tip;
    if (mode == VoucherMode::Add) {
        if (col == 1) {
            tip = FirstUseTip::AddZy;
        } else if (col == 2) {
            tip = FirstUseTip::AddKj;
        } else if (col == 3 && hasAttribute) {
            tip = FirstUseTip::AddFz;
        } else if (col == 4 && (quantity || foreign)) {
            // While adding, column 4 explains the quantity or currency input and column 5 the
            // calculator, each for the opposite kind of line. A plain line in column 4 or a
            // quantity line in column 5 gets no tip. While modifying, both columns share one tip.
            tip = FirstUseTip::AddJe;
        } else if (col == 5 && !quantity && !foreign) {
            tip = FirstUseTip::UseCalc;
        }
    } else if (mode == VoucherMode::Modify) {
        if (col == 1) {
            tip = FirstUseTip::ModiZy;
        } else if (col == 2) {
            tip = FirstUseTip::ModiKj;
        } else if (col == 3 && hasAttribute) {
            tip = FirstUseTip::ModiFz;
        } else if ((col == 4 || col == 5) && (quantity || foreign)) {
            tip = FirstUseTip::ModiJe;
        }
    }
    if (tip && flags.Shown(*tip)) {
        return std::nullopt;
    }
    return tip;
}

// ---- the 其他快捷 menu ----

const QStringList& OtherMenuCaptions() {
    // The position in this list is the entry's number in OtherMenuEnabled, separators included.
    // Inserting a caption shifts the entries after it, so the indexes there and kOtherMenuCount
    // must change along with it.
    static const QStringList captions{
        QStringLiteral("保存当前行摘要"),
        QStringLiteral("-"),
        QStringLiteral("将当前凭证存为模板"),
        QStringLiteral("调出模板凭证"),
        QStringLiteral("-"),
        QStringLiteral("导出凭证到 Excel"),
        QStringLiteral("从外部 Excel 文件导入凭证"),
        QStringLiteral("-"),
        QStringLiteral("从另一处的Vantrel财务中复制凭证"),
        QStringLiteral("从本处的另一账套中复制凭证"),
        QStringLiteral("从本账套中复制、移动凭证"),
        QStringLiteral("-"),
        QStringLiteral("按凭证日期重排凭证号"),
        QStringLiteral("批量删除凭证"),
        QStringLiteral("生成折旧凭证"),
        QStringLiteral("输入期末汇率、生成汇兑损益凭证"),
    };
    return captions;
}

std::array<bool, kOtherMenuCount> OtherMenuEnabled(VoucherMode mode, int gridRowCount) {
    const bool browse = mode == VoucherMode::Browse;
    const bool editing = mode == VoucherMode::Add || mode == VoucherMode::Modify;
    // Starts with everything off, so the separators at 1, 4, 7 and 11 stay false without being
    // named.
    std::array<bool, kOtherMenuCount> on{};
    on[0] = true;
    // The title row is counted, so more than 2 means at least two rows beneath it; a grid of 2
    // rows leaves the template entry off.
    on[2] = browse && gridRowCount > 2;
    on[3] = editing;
    for (int i : {5, 6, 8, 9, 10, 12, 13}) {
        on[static_cast<size_t>(i)] = browse;
    }
    on[14] = true;
    on[15] = true;
    return on;
}

SummarySaveResult SaveSummaryToLibrary(const QString& summary) {
    const QString text = summary.trimmed();
    if (text.isEmpty()) {
        return SummarySaveResult::Nothing;
    }
    QString error;
    const QString sysDb = QStringLiteral("cwSys.mdb");
    // Compared on the trimmed text, as stored by this entry.
    const int found = GetSqlRecordCount(
        sysDb, QStringLiteral("SELECT id FROM zyGL WHERE trim(mc) = ?"), {text}, &error);
    // The error is tested before the count, because a failed query says nothing about whether the
    // summary exists and must not lead to an insert.
    if (!error.isEmpty()) {
        ShowError(DbFailureText(QStringLiteral("摘要没有保存！"), error));
        return SummarySaveResult::Failed;
    }
    if (found > 0) {
        ShowInformation(QStringLiteral("摘要库中已经有此摘要：[") + text + QStringLiteral("]"));
        return SummarySaveResult::AlreadyThere;
    }
    // The codes are made from the trimmed text, the same value that is stored and compared, so
    // leading blanks do not use up any of the six characters.
    if (!ExecSql(sysDb, QStringLiteral("INSERT INTO zyGL (mc, py, wb) VALUES (?, ?, ?)"),
                 {text, GetPyCode(text, 1, 6), GetWbCode(text, 1, 6)}, &error)) {
        ShowError(DbFailureText(QStringLiteral("摘要没有保存！"), error));
        return SummarySaveResult::Failed;
    }
    ShowInformation(QStringLiteral("摘要保存完毕！"));
    return SummarySaveResult::Saved;
}

// Runs in three steps: find out whose vouchers the range holds, ask for the matching rights, then
// delete on condition that the answer still covers the range. On false, rightRefused tells a
// missing right, for which no message is shown here, from a failure already reported.
bool DeleteVoucherRangeWithRights(const QString& dbFile, int year, int month, int fromPzh,
                                  int toPzh, bool* rightRefused, const VoucherStoreOptions& options,
                                  int retries) {
    *rightRefused = false;
    bool own = false, other = false;
    QString error;
    if (!ReadRangePreparers(dbFile, year, month, fromPzh, toPzh, CurUserMc, &own, &other, &error)) {
        ShowError(DbFailureText(QStringLiteral("删除失败！"), error));
        return false;
    }
    // A range with both kinds of voucher needs both rights, and a kind that does not occur is not
    // asked about. One missing right refuses the whole range; there is no partial delete.
    if ((own && !HasRight(50, 53)) || (other && !HasRight(50, 54))) {
        *rightRefused = true;
        return false;
    }
    // The rights were granted for the preparers found above; under the write lock the range may
    // hold a preparer more (another program copy saved a voucher in between): then the rights
    // are asked again for what is there now.
    bool changed = false;
    // Accepts the same kinds of preparer or fewer. If only own vouchers were found at first, own
    // alone or an empty range passes, but a voucher of someone else makes it false.
    const auto samePreparers = [own, other](bool hasOwn, bool hasOther) {
        return (!hasOwn || own) && (!hasOther || other);
    };
    if (!DeleteVoucherRangeIfAllowed(dbFile, year, month, fromPzh, toPzh, CurUserMc, samePreparers,
                                     &changed, &error, options)) {
        // Starts again from reading the preparers, so the rights are asked for the new content.
        // Each round lowers retries, which ends the recursion: the default of 1 allows two
        // attempts in all. A database failure without a change is not repeated.
        if (changed && retries > 0) {
            return DeleteVoucherRangeWithRights(dbFile, year, month, fromPzh, toPzh, rightRefused,
                                                options, retries - 1);
        }
        // With the retries used up, a change by others gets its own text, since it is not a
        // database error and trying later may work.
        ShowError(changed
                      ? QStringLiteral("删除失败！\n\n这些凭证正在被其他操作员改动，请稍后再试。")
                      : DbFailureText(QStringLiteral("删除失败！"), error));
        return false;
    }
    return true;
}
