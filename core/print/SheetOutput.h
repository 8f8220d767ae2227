#pragma once
// Where printed sheets go, as the print jobs of vouchers and ledgers see it: the measures of the
// target (text metrics, page size, resolution) that a layout needs, and the sending of the laid-
// out sheets.  The window library implements it over the current printer (PrinterSheetOutput.h:
// a queue of the print system, one job per sheet, or a PDF file holding the whole run); tests
// implement it with a recorder.
//
// PrintSheets runs the sheets of one press of a print button in order, with the pause between
// sheets that the print settings ask for, and stops at the first sheet the target refuses.

#include <functional>

#include <QSize>

#include "core/print/PrintSheet.h"

class SheetOutput {
public:
    virtual ~SheetOutput() = default;
    virtual const PrintTextMetrics& Metrics() const = 0;
    // The area the layout may draw on (the printable area of the sheet), in device pixels.
    virtual QSize PageSize() const = 0;
    // Device pixels per inch, vertical or horizontal (margins in millimetres become pixels).
    virtual int PixelsPerInch(bool vertical) const = 0;
    // Sends one sheet.  False, after the operator has been told what went wrong (naming the
    // printer or the file), when the target refused it; the run then stops.
    virtual bool SendSheet(const PrintSheet& sheet) = 0;
    // Ends the run after its last sheet (a file target writes its one document now).  False,
    // after telling the operator, when that fails: nothing of the run counts as printed.
    virtual bool Finish() = 0;
};

// The message between two printed sheets when the settings ask for a pause.
inline const QString kPageBreakPauseMsg = QStringLiteral("页间暂停！");

enum class SheetRunResult {
    Printed,  // every sheet was sent and the run finished
    Nothing,  // there was no sheet to send; nothing went to the target
    Failed,   // the target refused a sheet or the end of the run (the operator has been told)
};

// Sends `count` sheets through `out`, sheet i (1 .. count) built by `build(i)`; with `pause` the
// operator confirms kPageBreakPauseMsg after every sheet but the last.  A sheet `build` leaves
// empty is still sent (a page of the run), so the pages keep their numbers.
SheetRunResult PrintSheets(SheetOutput& out, int count, bool pause,
                           const std::function<PrintSheet(int sheet)>& build);
