#pragma once
// What a window that prints vouchers (voucher entry, the voucher list) hands the voucher print
// settings 凭证打印设置 (TfrmPrintSet2) through the launcher's command registry, and what it gets
// back.  The caller keeps one settings dialog while its own window is open, so that the boxes
// the operator ticked survive between presses:
//
//     if (!printDialog_) {   // made once, through the registry's factory
//         printDialog_ = entry->create(request);
//     } else if (auto* kept = dynamic_cast<VoucherPrintDialog*>(printDialog_.get())) {
//         kept->TakeRequest(request);   // the range of this press
//     }
//     KeyWindow::Run(*printDialog_);   // a panel of the caller's window
//     const auto* done = std::any_cast<VoucherPrintResult>(&result);  // entry->result
//     if (done && done->result == kPrintSet2Print) {
//         done->printPages();     // the print job on the printer (PrintPzPages(2))
//         done->closeQueries();   // ClosePzPrintQueries
//     }
//
// and frees the dialog in its close handler.  The dialog runs the preview itself.

#include <functional>

#include <QString>

// The window class of the voucher print settings in the command registry.
inline const QString kPrintSet2Class = QStringLiteral("TfrmPrintSet2");

struct VoucherPrintRequest {
    QString dbName;  // the account set's database file (PrintSet2DbName)
    QString ztName;  // the set's name (PrintSet2ZtName), kept with the job
    QString dwmc;    // the company printed after 单位名称 (PrintSet2Dwmc)
    // The range the dialog's edtY, edtM, edtPzh1 and edtPzh2 start with, as the caller has them
    // (the voucher list passes its number bounds as typed, possibly empty).
    QString year;
    QString month;
    QString pzh1;
    QString pzh2;
};

// PrintSet2Result: how the dialog ended.
constexpr int kPrintSet2Cancelled = 0;
constexpr int kPrintSet2Previewed = 1;  // a preview was opened; it printed what it printed
constexpr int kPrintSet2Print = 2;      // the caller prints now

struct VoucherPrintResult {
    int result = kPrintSet2Cancelled;
    // With kPrintSet2Print: prints every sheet of the job on the current printer (true when the
    // sheets went out; false when there was nothing to print or the printer refused, which the
    // operator has been told), then closeQueries releases the job's rows.  Valid while the
    // dialog that gave them lives.
    std::function<bool()> printPages;
    std::function<void()> closeQueries;
};

// Implemented by the dialog registered as kPrintSet2Class: a kept dialog takes the range of the
// next press before it is shown again.
class VoucherPrintDialog {
public:
    virtual ~VoucherPrintDialog() = default;
    virtual void TakeRequest(const VoucherPrintRequest& request) = 0;
};
