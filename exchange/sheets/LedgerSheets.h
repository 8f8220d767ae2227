#pragma once
// The ledger sheets of the full-set export, each filling one sheet of a new workbook
// (core/workbook/NewWorkbook.h) from the rows of a ledger saved query:
//
//   ZzSheetWriter     the general ledger 总分类账 with its month and cumulative rows only
//                     (Zbzz13)
//   Mx3LSheetWriter   the three-column ledger: kind 0 the general ledger with every row (Zbzz13),
//                     kind 1 the detail ledger of a leaf (ZbmxA13), kind 2 of a leaf and an item
//                     (Zbmf14)
//   MxSLSheetWriter   the quantity (kind 1) or foreign-currency (kind 2) ledger of a leaf and an
//                     item (Zbmf14), with its two head rows
//   RjzSheetWriter    the cash and bank journal of a journal account and an item, kinds 0 to 3
//                     (Zbmf15)
//
// A writer is given its rows one at a time (Add), in the query's order, between Begin (the head
// block) and End (the cumulative rows to the last month, the widths and the page); rows are
// written with their final look and released as they go, so a streamed workbook holds a few rows
// of a sheet at a time.  It reports its progress to a callback (position, maximum): Begin with
// 0 of the row count, every row added, End at the maximum.
//
// What all of them share: row 1 the title; B2 "单位名称：" and the company; B3 "会计科目：", the
// account code, one blank and the name (and the item, by sheet); the balance side named once in
// row 3; the column heads in row 4; database numbers as number cells and texts as text cells (a
// summary "0123" keeps its zero); the balance the sheet keeps (that of the last carried-forward
// or voucher row) shown on total rows where a sheet shows a balance there; with AddTo12LJ, a
// "累    计" row for each month after the last row's month up to the export's last month; thin
// borders over the table from B4; the sheet's row height on rows 2 to one below the table;
// widths A 1, B 3.5, C 2.75, D 2.75, E 4.5, F 3.13 (0 with NO_Fjs), G 22.5; the sheet's font
// on the table's columns, the title 7 points larger; the page: print titles, paper (A3 8, A4 9,
// A5 11, B4 12, B5 13, any other value leaves the printer's), orientation, centring set only on.

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "core/workbook/CellStyle.h"
#include "exchange/format/ExpFormat.h"

namespace Xlsx {
class NewSheet;
class NewWorkbook;
}  // namespace Xlsx

namespace ExpSheets {

// One row of a ledger query (Zbzz13, ZbmxA13, Zbmf14, Zbmf15); columns a query lacks stay 0 or
// empty.  Texts in UTF-8.
struct LedgerRow {
    int flag = 0;  // 0 上年结转, 1 上月结转, 3 voucher, 8 月计, 9 累计
    int year = 0;
    int month = 0;
    int day = 0;
    qint64 pzh = 0;
    qint64 fjs = 0;
    QByteArray zy;
    double jfsl = 0, jfdj = 0, jfje = 0;
    double dfsl = 0, dfdj = 0, dfje = 0;
    double yesl = 0, yedj = 0, yeje = 0;
    QByteArray fzkmmc2;  // the counter-party's name (Zbmf15)
    QByteArray qtxx1;    // bill kind
    QByteArray qtxx2;    // bill number
};

// The account (and item) a sheet shows, and the company.
struct LedgerSheetHead {
    QString dwmc;      // the company name of the account set
    QString dm;        // account code
    QString mc;        // account name (the full name for a leaf)
    int fx = 0;        // balance side: 0 debit, otherwise credit
    QString itemMc;    // the item's name (item sheets)
    QString itemUnit;  // the item's unit of measure (quantity sheets)
};

// What a writer takes beyond its rows.
struct LedgerSheetRun {
    ExpFormat format;
    // the export's last month: the cumulative rows AddTo12LJ adds stop there
    int lastMonth = 12;
    std::function<void(int position, int maximum)> progress;
};

// "余额方向：借方" for side 0, else "余额方向：贷方".
QString SideText(int fx);
// The paper code of a paper setting: "A3" 8, "A4" 9, "A5" 11, "B4" 12, "B5" 13, else 0 (none).
int PaperCode(const QString& paper);

class LedgerSheetWriter {
public:
    virtual ~LedgerSheetWriter();
    LedgerSheetWriter(const LedgerSheetWriter&) = delete;
    LedgerSheetWriter& operator=(const LedgerSheetWriter&) = delete;

    // The head block; `rowCount` rows are to come (the progress maximum).
    void Begin(int rowCount);
    void Add(const LedgerRow& row);
    void End();
    // The text of B3, which the index sheet lists.
    const QString& AccountText() const { return accountText_; }

protected:
    // Looks of cells, made into workbook styles once each.
    enum Format : std::uint8_t { kNoFormat, kAmount, kQuantity, kPrice };
    struct Look {
        bool defaultFont = false;  // the workbook's font instead of the sheet's
        bool title = false;        // bold, 7 points larger
        Xlsx::HAlign h = Xlsx::HAlign::General;
        Xlsx::VAlign v = Xlsx::VAlign::Bottom;
        bool wrap = false;
        bool box = false;
        Format format = kNoFormat;
    };

    LedgerSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                      LedgerSheetRun run, ExpSheet kind);

    virtual void WriteHead() = 0;
    virtual void WriteRow(const LedgerRow& row) = 0;
    // One cumulative row of `month` after the last query row.
    virtual void WriteCumulative(int month) = 0;
    virtual void WriteLayout() = 0;  // widths and what else the sheet sets at its end
    virtual int FirstDataRow() const { return 5; }
    virtual int LastHeadRow() const { return 4; }

    int Style(const Look& look);
    void Number(int col, double value, const Look& look);
    void Text(int col, const QString& text, const Look& look);
    void Utf8(int col, const QByteArray& text, const Look& look);
    void Blank(int col, const Look& look);
    // A quantity, price and amount in the columns col, col + 1, col + 2 with their looks, or
    // the three cells blank when `shown` is false.
    void Triple(int col, bool shown, double sl, double dj, double je, const Look& qty,
                const Look& price, const Look& amount);
    void NumberAt(int row, int col, double value, const Look& look);
    void TextAt(int row, int col, const QString& text, const Look& look);
    void BlankAt(int row, int col, const Look& look);
    // Ends the row written: its height, then on to the next.
    void NextRow();
    void SetWidths(const std::vector<std::pair<int, double>>& widths);
    double FWidth() const { return run_.format.NO_Fjs ? 0 : 3.13; }

    Xlsx::NewWorkbook& book_;
    Xlsx::NewSheet& sheet_;
    LedgerSheetHead head_;
    LedgerSheetRun run_;
    ExpSheetFormat sf_;
    QString accountText_;
    int row_ = 5;  // the sheet row being written
    // the kept balance: quantity (or foreign amount), price (or rate), amount
    double keptSl_ = 0, keptDj_ = 0, keptJe_ = 0;
    LedgerRow last_;
    bool haveRows_ = false;
    int maximum_ = 0;
    int position_ = 0;

private:
    std::vector<int> styles_;  // by packed Look, -1 until made
    QString formats_[4];
};

// 总分类账, months and cumulative totals only (WriteZzSheet).
class ZzSheetWriter : public LedgerSheetWriter {
public:
    ZzSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                  LedgerSheetRun run);

private:
    void WriteHead() override;
    void WriteRow(const LedgerRow& row) override;
    void WriteCumulative(int month) override;
    void WriteLayout() override;
};

// The three-column ledger (WriteMx3LSheet): kind 0 the general ledger, 1 a leaf, 2 a leaf and
// an item; any other kind is written as 1.
class Mx3LSheetWriter : public LedgerSheetWriter {
public:
    Mx3LSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                    LedgerSheetRun run, int kind);

private:
    void WriteHead() override;
    void WriteRow(const LedgerRow& row) override;
    void WriteCumulative(int month) override;
    void WriteLayout() override;
    int kind_;
};

// The quantity (kind 1) or foreign-currency (kind 2) ledger (WriteMxSLSheet).
class MxSLSheetWriter : public LedgerSheetWriter {
public:
    MxSLSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                    LedgerSheetRun run, int kind);

private:
    void WriteHead() override;
    void WriteRow(const LedgerRow& row) override;
    void WriteCumulative(int month) override;
    void WriteLayout() override;
    int FirstDataRow() const override { return 6; }
    int LastHeadRow() const override { return 5; }
    int kind_;
};

// The cash and bank journal (WriteRjzSheet), kinds 0 to 3 (RjzKind).
class RjzSheetWriter : public LedgerSheetWriter {
public:
    RjzSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                   LedgerSheetRun run, int kind);

private:
    void WriteHead() override;
    void WriteRow(const LedgerRow& row) override;
    void WriteCumulative(int month) override;
    void WriteLayout() override;
    int kind_;
};

// The kind of the quantity or foreign-currency sheet of an account and item: 2 (foreign
// currency) when the item is kept in a foreign currency, else 1 (quantity) when the account's
// attribute is 4, else 0 (none: the three-column sheet).  A pair that is both gets the
// foreign-currency sheet, written once.
int MxSLKind(int accountSx, bool itemForeign);
// The kind of a journal: 0 户头 (attribute 1), 1 日记账 (attribute 2), plus 2 when the item is
// kept in a foreign currency.
int RjzKind(int accountSx, bool itemForeign);

// The writers over rows in memory: each returns the text of B3.
QString WriteZzSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                     const LedgerSheetRun& run, const std::vector<LedgerRow>& rows);
QString WriteMx3LSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                       const LedgerSheetRun& run, int kind, const std::vector<LedgerRow>& rows);
QString WriteMxSLSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                       const LedgerSheetRun& run, int kind, const std::vector<LedgerRow>& rows);
QString WriteRjzSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                      const LedgerSheetRun& run, int kind, const std::vector<LedgerRow>& rows);

}  // namespace ExpSheets
