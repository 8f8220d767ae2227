#include "core/print/SheetOutput.h"

#include "core/base/MessageService.h"

SheetRunResult PrintSheets(SheetOutput& out, int count, bool pause,
                           const std::function<PrintSheet(int sheet)>& build) {
    if (count <= 0) {
        return SheetRunResult::Nothing;
    }
    for (int sheet = 1; sheet <= count; ++sheet) {
        if (!out.SendSheet(build(sheet))) {
            return SheetRunResult::Failed;
        }
        if (pause && sheet < count) {
            ShowInformation(kPageBreakPauseMsg);
        }
    }
    return out.Finish() ? SheetRunResult::Printed : SheetRunResult::Failed;
}
