#pragma once
// A target of printed sheets for the tests of the print jobs: it keeps every sheet sent, counts
// the finished runs, measures with the fake text metrics on a 768 x 1092 page of 96 pixels an
// inch, and can refuse every sheet like a printer that stopped.

#include <vector>

#include "core/print/SheetOutput.h"

namespace TestSupport {

class RecordingSheetOutput final : public SheetOutput {
public:
    const PrintTextMetrics& Metrics() const override { return metrics; }
    QSize PageSize() const override { return {768, 1092}; }
    int PixelsPerInch(bool) const override { return 96; }
    bool SendSheet(const PrintSheet& sheet) override {
        if (refuseAll) {
            return false;
        }
        sheets.push_back(sheet);
        return true;
    }
    bool Finish() override {
        ++finished;
        return true;
    }

    FakeTextMetrics metrics;
    std::vector<PrintSheet> sheets;
    int finished = 0;
    bool refuseAll = false;
};

}  // namespace TestSupport
