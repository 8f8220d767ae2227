/*
 * Shows one page of a print job on screen: the job lays the page out with the window's own
 * metrics, page size and resolution, and the window displays the sheet it gets back.
 */
#include "books/ledgerprint/MyPreviewZB_body.h"

#include "books/ledgerprint/MyPrintZB2.h"

// Keeps a reference to the job, which must outlive the window.
TfrmPreviewZB_body::TfrmPreviewZB_body(ZbPrintJob& job, QWidget* parent)
    : SheetPreviewWindow(job.Settings().fontSize, FitRounding::Truncate, parent), job_(job) {
    setObjectName(QStringLiteral("frmPreviewZB_body"));
}

void TfrmPreviewZB_body::DrawPreviewZBPage(int kmNo, int pgNo) {
    ZbTargetMeasures preview;
    preview.target = ZbTarget::Preview;
    preview.metrics = &Metrics();
    preview.pageWidth = PreviewPageSize().width();
    preview.pageHeight = PreviewPageSize().height();
    preview.ppiX = preview.ppiY = PixelsPerInch();
    ShowSheet(job_.PreviewPage(preview, kmNo, pgNo));
    // Maximises on the first page; later pages just replace the sheet in the open window.
    if (!isVisible()) {
        ShowMaximisedPage();
    }
}
