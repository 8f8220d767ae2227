#pragma once
// The page window of the voucher print preview (TfrmPreview_body): the previews' page window
// (core/print/SheetPreviewWindow.h) with the printer's sheet rounded to whole characters.  A
// child window of the print settings dialog, which draws its pages (MyPrintSet2.h).

#include "core/print/SheetPreviewWindow.h"

class TfrmPreview_body : public SheetPreviewWindow {
    Q_OBJECT
public:
    // `fontSize`: the job's print font size in points.
    TfrmPreview_body(int fontSize, QWidget* parent);
};
