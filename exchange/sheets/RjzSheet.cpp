// The cash and bank journal 日记账: counter-party and bill columns, foreign amounts and rates
// beside income, expense and balance, the columns of other kinds hidden.

#include "core/workbook/NewWorkbook.h"
#include "exchange/sheets/LedgerSheets.h"

namespace ExpSheets {

using Xlsx::HAlign;
using Xlsx::VAlign;

namespace {

// Kinds 0 to 3 combine two choices: 1 has bills, 2 has foreign currency, 3 has both and 0 neither.
bool ShowsBills(int kind) {
    return kind == 1 || kind == 3;
}

// The open upper end relies on the constructor, which lets no kind above 3 through.
bool ShowsForeign(int kind) {
    return kind >= 2;
}

}  // namespace

// A kind outside 0 to 3 falls back to the plain journal. The limit also keeps titleCol[kind_] in
// WriteHead within its four entries.
RjzSheetWriter::RjzSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                               LedgerSheetRun run, int kind)
    : LedgerSheetWriter(book, sheet, std::move(head), std::move(run), ExpSheet::RJZ),
      kind_(kind >= 0 && kind <= 3 ? kind : 0) {}

void RjzSheetWriter::WriteHead() {
    // G1 to L1 bold and enlarged, the title in the kind's cell
    static const int titleCol[] = {7, 9, 12, 11};
    for (int c = 7; c <= 12; ++c) {
        if (c == titleCol[kind_]) {
            TextAt(1, c, QStringLiteral("日记账"), {.title = true});
        } else {
            BlankAt(1, c, {.title = true});
        }
    }
    TextAt(2, 2, QStringLiteral("单位名称：") + head_.dwmc, {});
    // The item is joined with two plain hyphens here, where the quantity ledger uses full-width
    // dashes; the text is kept for the index as it stands in B3.
    accountText_ = QStringLiteral("会计科目：") + head_.dm.trimmed() + u' ' + head_.mc +
                   QStringLiteral("--") + head_.itemMc;
    TextAt(3, 2, accountText_, {});
    TextAt(3, 19, SideText(head_.fx), {.h = HAlign::Right});

    const Look head{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const char* heads[] = {"年",       "月",       "日",       "凭证号",   "附件",     "摘要",
                           "对方单位", "票据类型", "票据号码", "收入外币", "收入汇率", "收入金额",
                           "支出外币", "支出汇率", "支出金额", "余额外币", "余额汇率", "余额"};
    // Head i belongs to column i + 2, so the list must keep the column order of WriteRow: i 9 is
    // 收入外币 in column 11, K.
    for (int i = 0; i < 18; ++i) {
        const int col = 2 + i;
        const bool foreignHead =
            col == 11 || col == 12 || col == 14 || col == 15 || col == 17 || col == 18;
        // Without foreign currency these six heads are boxed but empty. Only the heads depend on
        // the kind; the rows below write their foreign values in any case.
        if (foreignHead && !ShowsForeign(kind_)) {
            BlankAt(4, col, head);
        } else {
            TextAt(4, col, QString::fromUtf8(heads[i]), head);
        }
    }
}

// Fills B to S alike for the four kinds, and leaves it to WriteLayout to hide what a kind does not
// show.
void RjzSheetWriter::WriteRow(const LedgerRow& row) {
    const Look centred{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const Look plain{.v = VAlign::Center, .box = true};
    const Look wrapped{.v = VAlign::Center, .wrap = true, .box = true};
    const Look amount{.v = VAlign::Center, .box = true, .format = kAmount};
    const bool total = row.flag >= 8;
    Number(2, row.year, centred);
    Number(3, row.month, centred);
    if (total) {
        Blank(4, centred);
        Blank(5, centred);
        Blank(6, centred);
    } else {
        Number(4, row.day, centred);
        Number(5, static_cast<double>(row.pzh), centred);
        Number(6, static_cast<double>(row.fjs), centred);
    }
    Utf8(7, row.zy,
         {.h = total ? HAlign::Center : HAlign::General,
          .v = VAlign::Center,
          .wrap = true,
          .box = true});
    // The counter-party may wrap onto further lines, the bill type and number may not.
    Utf8(8, row.fzkmmc2, wrapped);
    Utf8(9, row.qtxx1, plain);
    Utf8(10, row.qtxx2, plain);
    // The foreign amount and the rate take the amount format as well. That affects display only: a
    // rate of 6.8417 is still stored whole in its cell.
    Triple(11, row.jfje != 0, row.jfsl, row.jfdj, row.jfje, amount, amount, amount);
    Triple(14, row.dfje != 0, row.dfsl, row.dfdj, row.dfje, amount, amount, amount);
    Triple(17, !total, row.yesl, row.yedj, row.yeje, amount, amount, amount);
    NextRow();
}

// Adds a row for a month past the data, from the last row's debit and credit and the kept balance.
// If a January total without foreign figures came last, February shows 0 and 0 beside its amount
// of 7100, yet a balance of 12000 at 6.8417.
void RjzSheetWriter::WriteCumulative(int month) {
    const Look centred{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const Look plain{.v = VAlign::Center, .box = true};
    const Look amount{.v = VAlign::Center, .box = true, .format = kAmount};
    Number(2, last_.year, centred);
    Number(3, month, centred);
    Blank(4, centred);
    Blank(5, centred);
    Blank(6, centred);
    Text(7, QStringLiteral("累    计"), centred);
    // Blanks are written, not skipped, so the boxes of the row have no gap at H to J.
    Blank(8, plain);
    Blank(9, plain);
    Blank(10, plain);
    Number(11, last_.jfsl, amount);
    Number(12, last_.jfdj, amount);
    Number(13, last_.jfje, amount);
    Number(14, last_.dfsl, amount);
    Number(15, last_.dfdj, amount);
    Number(16, last_.dfje, amount);
    Number(17, keptSl_, amount);
    Number(18, keptDj_, amount);
    Number(19, keptJe_, amount);
    NextRow();
}

void RjzSheetWriter::WriteLayout() {
    // Columns 8 to 10 are missing from this list on purpose: no width set means the standard
    // width.
    std::vector<std::pair<int, double>> widths = {{1, 1},   {2, 3.5},      {3, 2.75}, {4, 2.75},
                                                  {5, 4.5}, {6, FWidth()}, {7, 22.5}};
    for (int c = 11; c <= 19; ++c) {
        widths.emplace_back(c, 11.25);
    }
    SetWidths(widths);
    // H, I and J keep the standard width, hidden where the kind has no bills; the foreign
    // columns hidden where it has no foreign currency
    if (!ShowsBills(kind_)) {
        SetWidths({{8, 0}, {9, 0}, {10, 0}});
    }
    if (!ShowsForeign(kind_)) {
        // This has to follow the call above, which gave these columns 11.25; the later width of 0
        // hides them. The amounts in M, P and S are left visible.
        SetWidths({{11, 0}, {12, 0}, {14, 0}, {15, 0}, {17, 0}, {18, 0}});
    }
}

}  // namespace ExpSheets
