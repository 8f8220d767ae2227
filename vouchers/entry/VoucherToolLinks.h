#pragma once
// What voucher entry hands the tool dialogs of its 其他快捷 menu and what they hand back, as plain
// data (the dialogs' unit variables).  The entry window opens the dialogs through the launcher's
// command registry under their window classes (TfrmPzModel, TfrmPzSr_FrmOther,
// TfrmPzSr_SortPzh); it sets the "in" variables before it creates the dialog and reads the "out"
// variables after the dialog has closed.

#include <vector>

#include <QString>

#include "vouchers/document/VoucherLine.h"
#include "vouchers/document/VoucherStore.h"

// ---- 凭证模板 (TfrmPzModel) ----
// in
extern QString PzModelDbName;        // the set's database file
extern int PzModelMode;              // 0 save the shown voucher as a template, 1 load a template
extern QString PzModelProposedName;  // save: the first line's summary (edtMC)
extern std::vector<StoredVoucherRow> PzModelShownRows;  // save: the shown voucher's stored rows
// out (load): true when 调出 succeeded; the lines to load (LoadTemplateLines, VoucherTemplates.h)
extern bool PzModelLoaded;
extern std::vector<VoucherLine> PzModelLoadedLines;

// ---- 复制、移动凭证 (TfrmPzSr_FrmOther) ----
// in
extern int CopyMode;           // 1 another installation, 2 another set here, 3 this set
extern QString CopyDstDbName;  // the current set's database file
extern QString CopyDstZtName;  // its trimmed name (lblZtmc_to)
extern QString CopyDstKjgs;    // its code rule
extern int CopyDstBeginYear;   // its start month
extern int CopyDstBeginMonth;
// out: CopyDone once a run has completed (kept for the rest of the program's run); the target
// year and month and the first source number as the dialog's fields held them when it closed
// (entry moves there afterwards, also after 退出, when all three hold whole numbers).
extern bool CopyDone;
extern QString CopyToYear;
extern QString CopyToMonth;
extern QString CopyFirstPzh;

// ---- 按凭证日期重排凭证号 (TfrmPzSr_SortPzh) ----
// in
extern QString SortPzhDbName;  // the set's database file
extern QString SortPzhZtName;  // lblZtmc: the set's trimmed name
extern QString SortPzhYMText;  // lblYM: "[启用年月:y.m 记账年月:y.m]"
extern QString SortPzhYear;    // edtY, edtM: the entry window's year and month
extern QString SortPzhMonth;
// out: true after 确认 renumbered the month, false after 取消
extern bool SortPzhDone;

// Renumbers the vouchers of (year, month) by date (RenumberPzh by day) and says
// "<year>年<month>月份的凭证号已经重排。"; true then.  A year or month that is no whole number, or
// a database failure, is told and gives false (nothing renumbered).
bool SortPzhByDay(const QString& dbFile, const QString& yearText, const QString& monthText);
