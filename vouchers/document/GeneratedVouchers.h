#pragma once
// The two vouchers generated into voucher entry's grid, without any widget: the month's
// fixed-asset depreciation (生成折旧凭证) and the month-end exchange gain or loss
// (输入期末汇率、生成汇兑损益凭证), with the exchange dialog's account choices (dj of kjkmGL)
// and month-end rates (wbGL2 of cwSys.mdb).
//
// Generation produces the voucher lines with the exact cell texts of the entry grid's columns
// (VoucherLine); PutGeneratedLines writes them into the document being added, where they are
// checked and saved like typed lines.  Nothing here writes pzGL.

#include <array>
#include <vector>

#include <QString>
#include <QStringList>

#include "vouchers/document/VoucherLine.h"

class DbConnection;
class QVariant;
class VoucherDocument;

// Writes `lines` into the document from line 1 on (the document grows as far as needed; lines
// beyond the generated ones stay as they were), keeping each line's number, and marks the
// voucher modified.
void PutGeneratedLines(VoucherDocument& doc, const std::vector<VoucherLine>& lines);

// ---- depreciation ----

enum class ZjOutcome {
    Lines,                  // the lines are there
    NoDepreciationAccount,  // no leaf account of attribute 13 (固定资产折旧)
    NothingToDepreciate,    // gdzc_zjb1 gives no card for the month
    Failed,                 // a query failed: `error` holds the reason
};

struct ZjResult {
    ZjOutcome outcome = ZjOutcome::Failed;
    std::vector<VoucherLine> lines;  // debit lines (gdzc_zjb2) first, then credit lines (gdzc_zjb1)
    QString error;
};

// The month's depreciation as both generators book it (voucher entry's 生成折旧凭证 and the
// period end's class-3 definitions): the credit account is the leaf of attribute 13 with the
// lowest code; each card due in the month (gdzc_zjb1, shift 0, cards in name order) is credited
// its charge, or its net value when that is less, to the cent; each expense account and item
// (gdzc_zjb2) is debited its charge to the cent, the last one taking what the others leave of
// the credits, so that the voucher balances.
struct DepreciationCard {
    qint64 id = 0;
    QString mc;
    QString kjdm;  // the card's expense account f_kjdm
    double amount = 0;
};
struct DepreciationCharge {
    QString kjdm;  // f_kjdm
    qint64 fzdm1 = 0;
    double amount = 0;
};
struct DepreciationPlan {
    QString account;  // the credit account (attribute 13)
    std::vector<DepreciationCard> cards;
    std::vector<DepreciationCharge> charges;
    double total = 0;
};
// On a connection the caller holds (its open transaction seen).  Lines when the plan is filled,
// NoDepreciationAccount, NothingToDepreciate, or Failed with the reason.
ZjOutcome ReadDepreciationPlan(DbConnection& conn, const QVariant& year, const QVariant& month,
                               DepreciationPlan* plan, QString* error);

// The dialog's explanations: on showing, without an attribute-13 account, without any card to
// depreciate.
QStringList ZjShowMemo();
QStringList ZjNoAccountMemo();
QStringList ZjNothingMemo();

// The month's depreciation voucher of the set `dbFile` for (year, month) as typed in the entry
// window.  The credit account is the attribute-13 leaf with the lowest code.
ZjResult GenerateDepreciationLines(const QString& dbFile, const QString& year,
                                   const QString& month);

// ---- exchange gain or loss ----

// One entry of the account lists of step 1: the code padded to 20 characters, 【attribute】 for
// an account with one, and the account's own name.
QString HdsyAccountEntry(const QString& dm, int sx, const QString& mc);
// The code of an entry (its first 20 characters, trimmed).
QString HdsyEntryCode(const QString& entry);

struct HdsyAccounts {
    QStringList gainEntries;     // cmb_1_hdsy: leaf accounts of category 4 (成本) or 5 (费用)
    QStringList revalueEntries;  // chkLst_1_wbkm: leaf accounts with an attribute other than
                                 // 3, 4, 13, 14
    QString gainCode;            // the account of dj 1, empty when none
    QStringList tickedCodes;     // the accounts of dj 2, in code order
};
bool LoadHdsyAccounts(const QString& dbFile, HdsyAccounts* accounts, QString* error);
// Step 1: dj 1 on the gain-or-loss account, 2 on the ticked ones, 0 on every other, in one
// transaction.
bool SaveHdsyChoices(const QString& dbFile, const QString& gainCode, const QStringList& tickedCodes,
                     QString* error);

struct RateRow {
    QString mc;                  // currency name as written in wbMC
    std::array<double, 12> m{};  // m1 .. m12, 0 for none
};
// Step 2: appends to wbGL2 (`sysDb`) every currency named by the set's items and missing there
// (not blank after trimming), then reads every wbGL2 row by name.
bool LoadRateRows(const QString& sysDb, const QString& dbFile, std::vector<RateRow>* rows,
                  QString* error);
// The grid cells of a rate: plain decimal text, empty for 0.
QString RateCellText(double rate);

struct RateEdit {
    QString mc;
    std::array<QString, 12> cells;  // the grid's texts of 一月 .. 十二月
};
// Saves the changed rows in one transaction: a cell blank after trimming keeps the stored rate;
// a currency missing from wbGL2 is skipped.  A cell that is not a number stops the save before
// anything is written: false with the message naming the row (1-based) and month.  A database
// that cannot be written gives false with the failure message of DbFailure.h; either message is
// shown as it is.
bool SaveRates(const QString& sysDb, const std::vector<RateEdit>& edits, QString* error);
// Ctrl+Delete: deletes the first wbGL2 row of exactly that name.
bool DeleteRateCurrency(const QString& sysDb, const QString& mc, QString* error);

// "m" + the month text trimmed without one leading "0" ("05" and "5" give "m5"); empty for a
// month that is not 1 to 12.
QString RateColumn(const QString& monthText);

struct HdsyResult {
    bool ok = false;                    // false: `error` holds the reason, no line
    std::vector<VoucherLine> lines;     // adjustment lines and the balancing line; empty when no
                                        // difference
    QStringList currenciesWithoutRate;  // skipped: no rate (0) for the month
    QString error;
};
// Step 3 over wb_ye_mc of (year, month): the ticked accounts' foreign items revalued at the
// stored month-end rate, one adjustment line per difference and the balancing debit on the gain
// or loss account `gainCode`.  A currency without a rate for the month is skipped and named.
// On failure `error` is the message to show (a database that cannot be read gives the failure
// message of DbFailure.h).
HdsyResult GenerateExchangeLines(const QString& dbFile, const QString& sysDb, const QString& year,
                                 const QString& month, const QString& gainCode,
                                 const QStringList& tickedCodes);

// Texts of the exchange dialog.
inline const QString kHdsyNoDifference = QStringLiteral("没有汇兑差，故本次没有生成汇兑损益凭证。");
// The operator is told which currencies were left out for want of a rate.
QString HdsyNoRateText(const QStringList& currencies, const QString& monthText);
