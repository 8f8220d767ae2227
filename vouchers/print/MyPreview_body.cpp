#include "vouchers/print/MyPreview_body.h"

TfrmPreview_body::TfrmPreview_body(int fontSize, QWidget* parent)
    : SheetPreviewWindow(fontSize, FitRounding::Nearest, parent) {
    setObjectName(QStringLiteral("frmPreview_body"));
}
