#include "vouchers/print/MyPreview_body.h"

#include "core/print/PrinterSheetOutput.h"

TfrmPreview_body::TfrmPreview_body(std::unique_ptr<PrinterSheetOutput> printed, QWidget* parent)
    : SheetPreviewWindow(std::move(printed), parent) {
    setObjectName(QStringLiteral("frmPreview_body"));
}
