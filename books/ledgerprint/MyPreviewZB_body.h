#pragma once
// The page window of the ledger print preview (TfrmPreviewZB_body): the previews' page window
// (core/print/SheetPreviewWindow.h) with the printer's sheet cut to whole characters, showing one
// page of the ledger print run at a time.  A child window of the print settings window
// (MyPrintZBSet.h), which makes it anew at every 预览及打印; closing it only hides it, while
// Escape on it closes the preview's bar as well (SheetPreviewWindow::EscapePressed).

#include "core/print/SheetPreviewWindow.h"

class ZbPrintJob;

class TfrmPreviewZB_body : public SheetPreviewWindow {
    Q_OBJECT
public:
    // `job`: the run the settings window applied (it outlives the window).
    TfrmPreviewZB_body(ZbPrintJob& job, QWidget* parent);

    // DrawPreviewZBPage: page `pgNo` of account `kmNo` onto the page image, measured on it; the
    // window is shown again when it was closed.
    void DrawPreviewZBPage(int kmNo, int pgNo);

private:
    ZbPrintJob& job_;
};
