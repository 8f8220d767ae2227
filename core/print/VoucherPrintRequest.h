#pragma once
// What a window hands the voucher print settings 凭证打印设置 (TfrmPrintSet2) through the
// launcher's command registry, and what the settings hand back.  The voucher list opens it on
// the set chosen and the first month and voucher numbers typed; the settings window selects the
// vouchers from these values (one month, a number range), runs its preview itself, and prepares
// the print job that the opener prints when the operator chose printing:
//
//     const std::optional<VoucherPrintResult> done = RunCommandWindowFor<VoucherPrintResult>(
//         kPrintSet2Class, VoucherPrintRequest{...}, QStringLiteral("打印凭证"));
//     if (done && done->result == kVoucherPrintChosen) {
//         done->printPages(kVoucherPrintToPrinter);
//         done->closeQueries();
//     }
//
// Until the settings window is registered the registry shows its "not available yet" notice and
// nothing comes back.

#include <functional>

#include <QString>

// The window class of the voucher print settings in the command registry.
inline const QString kPrintSet2Class = QStringLiteral("TfrmPrintSet2");

struct VoucherPrintRequest {
    QString dbName;  // the account set's database file (PrintSet2DbName)
    QString ztName;  // the set's name the settings show (PrintSet2ZtName)
    QString dwmc;    // the company's name printed as 单位名称 (PrintSet2Dwmc)
    // The texts the settings' edits edtY, edtM, edtPzh1 and edtPzh2 start with, as the opener's
    // fields hold them: the year, one month, the first and last voucher number (either number
    // may be empty).
    QString year;
    QString month;
    QString pzh1;
    QString pzh2;
};

// PrintSet2Result after the operator chose printing; 1 follows a preview, anything else a close.
inline constexpr int kVoucherPrintChosen = 2;
// The target of printPages that is the printer.
inline constexpr int kVoucherPrintToPrinter = 2;

struct VoucherPrintResult {
    int result = 0;  // PrintSet2Result
    // PrintPzPages: prints the pages of the job the settings prepared on `target`.
    std::function<void(int target)> printPages;
    // ClosePzPrintQueries: releases the job's queries; called after printPages.
    std::function<void()> closeQueries;
};
