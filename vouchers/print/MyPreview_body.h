#pragma once
// The page window of the voucher print preview
// "【预览与实际打印的效果略有不同，请以实际打印为准！】" (TfrmPreview_body), maximised, its page
// image Image1 scrolling inside it.  The page has the printer's sheet counted in characters "汉" of
// the print font (one more each way), drawn with the window's own font measures; without a printer
// it is 768 x 1092 pixels.  A child window of the print settings dialog, which draws its pages
// (MyPrintSet2.h).

#include <memory>

#include <QDialog>
#include <QImage>
#include <QSize>

#include "core/print/SheetPainter.h"

class QLabel;
class QScrollArea;

class TfrmPreview_body : public QDialog {
    Q_OBJECT
public:
    // `fontSize`: the job's print font size in points.
    TfrmPreview_body(int fontSize, QWidget* parent);
    ~TfrmPreview_body() override;

    // The page in pixels (PreviewPageWidth, PreviewPageHeight) and the window's pixels per inch
    // (the job's PzPrintPPI).
    QSize PreviewPageSize() const { return pageSize_; }
    int PixelsPerInch() const { return dpi_; }
    // Measures on the page image.
    const PrintTextMetrics& Metrics() const { return *metrics_; }
    // Shows `sheet` as the page (a white page with the sheet painted on it).
    void ShowSheet(const PrintSheet& sheet);
    const QImage& PageImage() const { return page_; }

    QScrollArea* ScrollBox = nullptr;
    QLabel* Image1 = nullptr;

private:
    QSize pageSize_;
    int dpi_ = 96;
    QImage page_;
    std::unique_ptr<QtTextMetrics> metrics_;
};
