/*
 * Binds command names to the code that answers them when another part of the program asks for one.
 * Real dialogs are entered through their class, while imports and sample workbooks are wrapped so
 * that the entry's create callback does the whole job and returns no dialog. A request travels as
 * std::any, and the wrappers that read it unwrap the one type they expect, falling back to a
 * default or doing nothing when it is absent.
 */
#include "exchange/ExchangeCommands.h"

#include <functional>

#include "accountsets/balances/BalanceRequests.h"
#include "accountsets/chart/ChartRequests.h"
#include "core/app/CommandRegistry.h"
#include "exchange/format/MyExpFormat2.h"
#include "exchange/fullexport/MyQtExp2.h"
#include "exchange/tableimport/FzkmXlsImport.h"
#include "exchange/tableimport/MyJcYE_FrmXLS.h"
#include "exchange/tableimport/XlsImportSample.h"
#include "exchange/voucherimport/MyPzSr_FrmXLS.h"

namespace {

// A command without a window of its own: it does its work when the opener asks for it and
// shows its messages; nothing is shown afterwards.
CommandWindowEntry WindowlessEntry(std::function<void(const std::any& request)> run) {
    CommandWindowEntry entry;
    // The job is moved into the closure because the entry outlives this call. It has finished by
    // the time create returns, so the null pointer is a normal result here, not a failure.
    entry.create = [run = std::move(run)](const std::any& request) -> std::unique_ptr<QDialog> {
        run(request);
        return nullptr;
    };
    return entry;
}

// The sample number is fixed at registration and captured by value; whatever request the opener
// passes is ignored.
CommandWindowEntry SampleEntry(int kind) {
    return WindowlessEntry([kind](const std::any&) { MakeXlsImportSample(kind); });
}

CommandWindowEntry ItemImportEntry(bool assets) {
    return WindowlessEntry([assets](const std::any& request) {
        // The pointer form of any_cast gives null for an empty or differently typed request
        // instead of throwing, so such a call ends quietly below, as does one with no workbook
        // name.
        const auto* given = std::any_cast<FzkmXlsImportRequest>(&request);
        if (!given || given->xlsFile.isEmpty()) {
            return;
        }
        // Both imports take the same request type, so the flag set at registration is all that
        // tells them apart.
        if (assets) {
            ImportGdzcFromXls(given->xlsFile, given->dbFile);
        } else {
            ImportFzkmFromXls(given->xlsFile, given->dbFile);
        }
    });
}

}  // namespace

void RegisterExchangeCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmExpFormat2"), DialogWindowEntry<TfrmExpFormat2>());
    RegisterCommandWindow(kPzSrFrmXlsClass, DialogWindowEntry<TfrmPzSr_FrmXLS>());
    RegisterCommandWindow(BalanceWindows::kImportYeXls, DialogWindowEntry<TfrmJcYE_FrmXLS>());
    RegisterCommandWindow(kPzXlsSampleClass, WindowlessEntry([](const std::any& request) {
                              const auto* given = std::any_cast<PzXlsSampleRequest>(&request);
                              // A missing or foreign request still produces a workbook, with kind
                              // 31.
                              MakeXlsImportSample(given ? given->kind : 31);
                          }));
    RegisterCommandWindow(BalanceWindows::kYeXlsSample,
                          WindowlessEntry([](const std::any& request) {
                              const auto* given = std::any_cast<YeXlsSampleRequest>(&request);
                              // Only 22 is passed through; a missing request or a different
                              // number, say 5, gives 21.
                              MakeXlsImportSample(given && given->kind == 22 ? 22 : 21);
                          }));
    RegisterCommandWindow(ChartWindows::kFzkmXlsSample, SampleEntry(11));
    RegisterCommandWindow(ChartWindows::kGdzcXlsSample, SampleEntry(12));
    RegisterCommandWindow(ChartWindows::kImportFzkmXls, ItemImportEntry(false));
    RegisterCommandWindow(ChartWindows::kImportGdzcXls, ItemImportEntry(true));
    // Opens without a set: the window lists what there is.
    RegisterCommandWindow(
        QStringLiteral("TfrmQtExp2"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmQtExp2>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}
