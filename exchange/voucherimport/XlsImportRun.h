#pragma once
// What the run of every workbook import shares (the voucher import of PzXlsImport, the
// opening-balance, item and card imports of tableimport/): the outcome it fills, with the stops
// that give it its message, the two progress bars it moves, its end once every step passed, and
// the closing message shown through the message service.  Outcome is PzXlsOutcome or
// TableXlsOutcome, Progress PzXlsProgress or TableXlsProgress.

#include <QString>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "exchange/voucherimport/XlsImportContext.h"

// The first bar's scale: an import runs in 20 phases.
inline constexpr int kXlsImportPhases = 20;

template <class Outcome, class Progress>
class XlsImportRun {
protected:
    explicit XlsImportRun(const Progress& progress) : progress_(progress) {}

    // Stops the run with `message`, naming the sheet row `row` (0: none).
    bool Stop(const QString& message, int row = 0) {
        outcome_.message = message;
        outcome_.row = row;
        return false;
    }
    // Stops the run on a failed database action: `sentence` with the database's `reason`.
    bool StopDb(const QString& sentence, const QString& reason, int row = 0) {
        outcome_.databaseFailure = true;
        return Stop(DbFailureText(sentence, reason), row);
    }
    void Phase(int phase) {
        if (progress_.phase) {
            progress_.phase(phase);
        }
    }
    // The second bar, moved every 500 positions and at the last.
    void Step(int position, int maximum) {
        if (progress_.step && (position % 500 == 0 || position == maximum)) {
            progress_.step(position, maximum);
        }
    }
    // Every step passed: both bars full, and the context and the outcome say imported.
    void Finish(XlsImportContext& context) {
        Phase(kXlsImportPhases);
        if (progress_.step) {
            progress_.step(1, 1);
        }
        context.imported = true;
        outcome_.imported = true;
    }

    const Progress& progress_;
    Outcome outcome_;
};

// Shows the outcome's message, as an error after a failed database action, else as
// information; returns whether the import ran to its end.
template <class Outcome>
bool ShowXlsImportOutcome(const Outcome& outcome) {
    if (outcome.databaseFailure) {
        ShowError(outcome.message);
    } else {
        ShowInformation(outcome.message);
    }
    return outcome.imported;
}
