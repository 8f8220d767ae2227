#pragma once
// The page window of the voucher print preview (TfrmPreview_body): the previews' page window
// (core/print/SheetPreviewWindow.h) over the printer's output, so that it shows each sheet laid
// out on the printer's measures and on the whole sheet of paper, exactly as it is printed.  A
// child window of the print settings dialog, which draws its pages (MyPrintSet2.h).

#include "core/print/SheetPreviewWindow.h"

class TfrmPreview_body : public SheetPreviewWindow {
    Q_OBJECT
public:
    // `printed`: the output the sheets are printed on (measured and painted, never sent).
    TfrmPreview_body(std::unique_ptr<PrinterSheetOutput> printed, QWidget* parent);
};
