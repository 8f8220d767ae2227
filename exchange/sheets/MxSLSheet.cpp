// The quantity and foreign-currency ledger 数量明细账 / 外币明细账: two head rows with merged
// cells, quantities (or foreign amounts), prices (or rates) and amounts under 借方, 贷方 and
// 余额.

#include "core/workbook/NewWorkbook.h"
#include "exchange/sheets/LedgerSheets.h"

namespace ExpSheets {

using Xlsx::HAlign;
using Xlsx::VAlign;

// A kind other than 2 becomes 1, so the later tests of kind_ == 1 have just two cases to tell
// apart, and an unknown kind gives the quantity ledger.
MxSLSheetWriter::MxSLSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet,
                                 LedgerSheetHead head, LedgerSheetRun run, int kind)
    : LedgerSheetWriter(book, sheet, std::move(head), std::move(run), ExpSheet::MX_SL),
      kind_(kind == 2 ? 2 : 1) {}

// Fills rows 1 to 5, which leaves row 6 as the first data row. The column plan set here has to
// match WriteRow, WriteCumulative and WriteLayout: B to G describe the voucher, H to J are debit,
// K to M credit, N to P balance.
void MxSLSheetWriter::WriteHead() {
    // the title in the workbook's own font, not centred
    TextAt(1, 10, kind_ == 1 ? QStringLiteral("数量明细账") : QStringLiteral("外币明细账"),
           {.defaultFont = true, .title = true});
    TextAt(2, 2, QStringLiteral("单位名称：") + head_.dwmc, {});
    // The same text goes into B3 and into accountText_, which outlives the cell; the index sheet
    // lists accounts by this text.
    accountText_ = QStringLiteral("会计科目：") + head_.dm.trimmed() + u' ' + head_.mc +
                   QStringLiteral("－－") + head_.itemMc;
    TextAt(3, 2, accountText_, {});
    // A unit of blanks alone counts as none and leaves J3 unwritten. The trimming serves the test
    // only, the unit itself is written as it came.
    if (!head_.itemUnit.trimmed().isEmpty()) {
        TextAt(3, 10, QStringLiteral("计量单位：") + head_.itemUnit, {});
    }
    TextAt(3, 16, SideText(head_.fx), {.h = HAlign::Right});

    const Look head{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    // Both head rows are boxed before any text is set, so places later covered by a merge, such as
    // B5 under B4, still have their borders.
    for (int r = 4; r <= 5; ++r) {
        for (int c = 2; c <= 16; ++c) {
            BlankAt(r, c, head);
        }
    }
    const char* left[] = {"年", "月", "日", "凭证号", "附件", "摘要"};
    for (int i = 0; i < 6; ++i) {
        TextAt(4, 2 + i, QString::fromUtf8(left[i]), head);
    }
    const QString sub[] = {kind_ == 1 ? QStringLiteral("数量") : QStringLiteral("外币"),
                           kind_ == 1 ? QStringLiteral("单价") : QStringLiteral("汇率"),
                           QStringLiteral("金额")};
    // The column is 8 + group * 3 + i: the amount of the credit group (group 1, i 2) lands in 13,
    // column M.
    for (int group = 0; group < 3; ++group) {
        for (int i = 0; i < 3; ++i) {
            TextAt(5, 8 + group * 3 + i, sub[i], head);
        }
    }
    // merged as a spreadsheet program merges them: one value each, the group text (借方, 贷方,
    // 余额) in the first place of its merged cell, which is the place a merged cell shows
    for (int c = 2; c <= 7; ++c) {
        sheet_.Merge({4, c, 5, c});
    }
    for (int group = 0; group < 3; ++group) {
        const int first = 8 + group * 3;
        TextAt(4, first,
               group == 0   ? QStringLiteral("借方")
               : group == 1 ? QStringLiteral("贷方")
                            : QStringLiteral("余额"),
               head);
        BlankAt(4, first + 1, head);
        // The three merges are H4:J4, K4:M4 and N4:P4, each over the three sub-heads of its group
        // in row 5.
        sheet_.Merge({4, first, 4, first + 2});
    }
}

// Writes one query row into the current sheet row. A flag of 8 or more marks a total; opening and
// voucher rows have lower flags. NextRow comes last because the cell calls name only a column.
void MxSLSheetWriter::WriteRow(const LedgerRow& row) {
    const Look centred{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const Look qty{.v = VAlign::Center, .box = true, .format = kQuantity};
    const Look price{.v = VAlign::Center, .box = true, .format = kPrice};
    const Look amount{.v = VAlign::Center, .box = true, .format = kAmount};
    const bool total = row.flag >= 8;
    Number(2, row.year, centred);
    Number(3, row.month, centred);
    // Totals get boxed blanks here, since a zero would read as a day or a voucher number.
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
    // The amount alone decides whether a side shows: with jfje 0 its quantity and price stay blank
    // too. A purchase of 2 at 4100 fills H to J and leaves K to M empty.
    Triple(8, row.jfje != 0, row.jfsl, row.jfdj, row.jfje, qty, price, amount);
    Triple(11, row.dfje != 0, row.dfsl, row.dfdj, row.dfje, qty, price, amount);
    // The balance group depends on the kind of row and not on its value, so a zero balance still
    // shows on a voucher row, while totals leave it blank.
    Triple(14, !total, row.yesl, row.yedj, row.yeje, qty, price, amount);
    NextRow();
}

// Adds a row for a month after the data. It repeats the debit and credit figures of last_,
// whatever kind of row that was, and uses Number where WriteRow uses Triple, so zeros are shown.
void MxSLSheetWriter::WriteCumulative(int month) {
    const Look centred{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const Look qty{.v = VAlign::Center, .box = true, .format = kQuantity};
    const Look price{.v = VAlign::Center, .box = true, .format = kPrice};
    const Look amount{.v = VAlign::Center, .box = true, .format = kAmount};
    Number(2, last_.year, centred);
    Number(3, month, centred);
    Blank(4, centred);
    Blank(5, centred);
    Blank(6, centred);
    Text(7, QStringLiteral("累    计"), centred);
    Number(8, last_.jfsl, qty);
    Number(9, last_.jfdj, price);
    Number(10, last_.jfje, amount);
    Number(11, last_.dfsl, qty);
    Number(12, last_.dfdj, price);
    Number(13, last_.dfje, amount);
    // The balance comes from the kept values because a total row may be the last one read, and its
    // own balance fields are not the account's balance.
    Number(14, keptSl_, qty);
    Number(15, keptDj_, price);
    Number(16, keptJe_, amount);
    NextRow();
}

void MxSLSheetWriter::WriteLayout() {
    // A width of 0 hides the price columns I, L and O. Their cells are written all the same, so
    // they can be unhidden with their values.
    const double priceWidth = run_.format.DJCol_MX_SL ? 11.25 : 0;
    SetWidths({{1, 1},
               {2, 3.5},
               {3, 2.75},
               {4, 2.75},
               {5, 4.5},
               {6, FWidth()},
               {7, 22.5},
               {8, 11.25},
               {9, priceWidth},
               {10, 11.25},
               {11, 11.25},
               {12, priceWidth},
               {13, 11.25},
               {14, 11.25},
               {15, priceWidth},
               {16, 11.25}});
}

}  // namespace ExpSheets
