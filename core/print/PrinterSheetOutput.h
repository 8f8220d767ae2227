#pragma once
// Printed sheets on the current printer (CurrentPrinter(), QtPrinterLayer.h), at its resolution
// and on its paper, orientation and margins:
// - a printer that prints to a file (Qt's print dialog, "print to file") gets one PDF for the
//   whole run, every sheet in order, written under a temporary name and put in place when the
//   run finishes;
// - a queue of the print system gets each sheet as a job of its own (a PDF document handed to
//   the queue).  A queue that refuses the job (it stopped accepting jobs, or it has gone) stops
//   the run with a message naming the printer.
// Layouts measure with Metrics(): the print font on a PDF device of the printer's resolution,
// which is what both targets draw on.

#include <memory>

#include <QImage>
#include <QRect>
#include <QString>

#include "core/print/SheetOutput.h"

class QPrinter;

class PrinterSheetOutput final : public SheetOutput {
public:
    // `printer` is read when the output is made; `title` names the jobs in the queue.
    PrinterSheetOutput(const QPrinter& printer, const QString& title);
    ~PrinterSheetOutput() override;
    PrinterSheetOutput(const PrinterSheetOutput&) = delete;
    PrinterSheetOutput& operator=(const PrinterSheetOutput&) = delete;

    const PrintTextMetrics& Metrics() const override;
    QSize PageSize() const override;
    int PixelsPerInch(bool vertical) const override;
    bool SendSheet(const PrintSheet& sheet) override;
    bool Finish() override;

    // `sheet` on the whole sheet of paper exactly as this output prints it, scaled to
    // `dotsPerInch`: a white paper image with the drawing area at its place on the paper (inside
    // the printer's margins), the steps painted in the printer's pixels and scaled down alike.
    QImage PaperImage(const PrintSheet& sheet, int dotsPerInch) const;
    // The whole sheet of paper and, within it, the area the layout draws on (PageSize()), in
    // device pixels.
    QRect PaperRect() const;
    QRect PaintRect() const;

    // True when the printer prints to a file.
    bool ToFile() const;
    // The jobs the queue accepted so far (0 for a file).
    int JobsSent() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

// The messages of a refused sheet.
QString PrinterGoneMessage(const QString& printerName);
QString PrinterRefusedMessage(const QString& printerName);
// A print file that cannot be written, with the reason `why` when one is known (a full disk in
// the program's words, core/base/FileWrites.h).
QString PrintFileFailedMessage(const QString& fileName, const QString& why = QString());
