#pragma once
// The page window of the print previews "【预览与实际打印的效果略有不同，请以实际打印为准！】"
// (the voucher preview's TfrmPreview_body, the ledger preview's TfrmPreviewZB_body): maximised,
// its page image Image1 scrolling inside it.  The page holds the printer's sheet counted in
// characters "汉" of the print font, one more each way, drawn in the window's own characters;
// without a printer it is 768 x 1092 pixels.  Sheets are laid out with the window's own text
// measures and painted on a white page.
//
// The window belongs to the window it is opened from: the window manager is told so (it keeps it
// over that window, and gives it the keyboard as it opens).
//
// Made over a printer's output instead, the window shows a sheet exactly as that output prints
// it: sheets are laid out on the output's measures (its text metrics, drawing area and
// resolution) and shown on the whole sheet of paper, its margins included, at the window's
// resolution.

#include <memory>

#include <QDialog>
#include <QImage>
#include <QSize>

#include "core/print/FitText.h"
#include "core/print/SheetPainter.h"

class PrinterSheetOutput;
class QLabel;
class QScrollArea;

class SheetPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // `fontSize`: the run's print font size in points; `cells`: how the printer's sheet divided by
    // a character becomes whole characters (rounded by the voucher preview, cut by the ledger's).
    SheetPreviewWindow(int fontSize, FitRounding cells, QWidget* parent);
    // The sheets of `printed` (not sent: only measured and painted).
    SheetPreviewWindow(std::unique_ptr<PrinterSheetOutput> printed, QWidget* parent);
    ~SheetPreviewWindow() override;

    // The area sheets are laid out on and its pixels per inch (the margins of the layout): the
    // page image and the window's, or the printer output's drawing area and resolution.
    QSize PreviewPageSize() const;
    int PixelsPerInch() const;
    // Measures of the layout: on the page image, or the printer output's.
    const PrintTextMetrics& Metrics() const;
    // Shows `sheet` as the page (a white page with the sheet painted on it).
    void ShowSheet(const PrintSheet& sheet);
    const QImage& PageImage() const { return page_; }
    // Shows the window maximised over the screen's free area (for a desktop whose window manager
    // does not maximise), with the keyboard.
    void ShowMaximisedPage();

    QScrollArea* ScrollBox = nullptr;
    QLabel* Image1 = nullptr;

Q_SIGNALS:
    // Escape on the page: the operator leaves the preview, its bar with it.  (Closing the page by
    // its title bar only hides it.)
    void EscapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeWindow();

    std::unique_ptr<PrinterSheetOutput> printed_;
    QSize pageSize_;
    int dpi_ = 96;
    QImage page_;
    std::unique_ptr<QtTextMetrics> metrics_;
};
