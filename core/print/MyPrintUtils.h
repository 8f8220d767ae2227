#pragma once
// Printer helpers of the print settings windows and the voucher and ledger page layouts: is a
// printer installed, the paper and orientation of the current printer and how to set them, its
// resolution, millimetres to printer pixels and back, and the physical size of the page.  They
// work on the current printer of the printer layer (PrinterLayer.h) and keep no state.
//
// Paper names: "A3", "A4", "A5", "B4", "B5", "自定义" (custom, in tenths of a millimetre) and,
// as a result only, "其他".  Orientation: 0 landscape, 1 portrait, -1 no printer.

#include <QString>

// The message of PrinterInstalled.
inline const QString kNoPrinterMsg = QStringLiteral("您的系统未安装打印机！");

// True when the system lists a printer; else false, after showing kNoPrinterMsg with showMsg.
bool PrinterInstalled(bool showMsg);
// The current paper's name; empty without a printer or device settings.
void GetPaperName(QString& name);
QString GetPaperName();
// -1 without a printer, 0 landscape, 1 otherwise.
int GetPaperOrientation();
// Sets the paper by name (exact, case-sensitive; "自定义" takes paperLength and paperWidth in
// tenths of a millimetre; another name keeps the paper) and the orientation (0 landscape,
// 1 portrait, another value keeps it).  False, with nothing changed, without a printer or
// device settings; false too when the printer refuses the paper or the orientation.
bool SetPaperAndOrientation(const QString& paperName, int orientation, short paperLength,
                            short paperWidth);
// The paper code of a name as SetPaperAndOrientation takes it ("A3" 8, "A4" 9, "A5" 11, "B4" 12,
// "B5" 13, "自定义" 256); 0 for any other name.
int PaperCodeOfName(const QString& paperName);
// Printer pixels per inch (vertical or horizontal); 0 without a printer.
int PrinterPixelsPerInch(bool vertical);
// Pixels x 25.4 / pixels per inch; 0 without a printer.
double PixelsToMm(int pixels, bool vertical);
// Pixels per inch x mm / 25.4 to the nearest whole pixel, an exact half to the even one.
int MmToPixels(bool vertical, double mm);
// Physical page width (or height): units 0 pixels, 1 tenths of a millimetre, else millimetres.
double GetPhysPageSize(int units, bool height);
