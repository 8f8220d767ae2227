#pragma once
// What the print settings windows (凭证打印设置, 账簿打印设置) share: the paper part of their
// fields (the paper's name, height, width and orientation as they show them), read from their
// cw.ini section and applied to the current printer, read back from the printer after its setup
// dialog, or set to A4 portrait; the zoom list; the whole numbers of their cw.ini keys; and the
// messages both give.

#include <QString>
#include <QStringList>

inline const QString kLandscapeText = QStringLiteral("横向");
inline const QString kPortraitText = QStringLiteral("纵向");
inline const QString kPrintRangeMsg = QStringLiteral("请正确设置要打印的范围！");
inline const QString kNoPrinterToPrintMsg = QStringLiteral("电脑未安装打印机，无法打印！");
inline const QString kSavedMsg = QStringLiteral("保存完毕！");

// The zoom list of the windows' cmbZoom, in percent: "100", "70", "80", ... "150".
const QStringList& PrintZoomList();
// The percentage of an entry of the list; 100 for an index outside it.
int ZoomPercentOfIndex(int index);

// "横向" for the key "0", else "纵向"; and back: "0" for "横向", else "1".
QString OrientTextOfKey(const QString& key);
QString OrientKeyOfText(const QString& text);

// The paper as a settings window shows it; the defaults are A4 portrait (297 x 210 mm).
struct PrintPaperFields {
    QString paper = QStringLiteral("A4");
    QString height = QStringLiteral("297");  // to the nearest millimetre
    QString width = QStringLiteral("210");
    QString orient = kPortraitText;  // "横向" or "纵向"
};

// The paper (`Paper`, default "A4") and orientation (`Orient`, "0" landscape) of cw.ini
// `iniName`, section `section`; with a printer they are applied to it first, and the sheet's size
// is read back from it (so the fields show the sheet that will be printed on), else the size
// stays at its default.
PrintPaperFields ReadPrintPaper(const QString& iniName, const QString& section);
// The printer's paper, sheet size and orientation (after its setup dialog).
PrintPaperFields PrinterPaper();
// A4 portrait, applied to the printer.
PrintPaperFields ResetPrintPaper();

// The key's value when it is a whole number, else `defaultValue`.
QString IniWholeNumber(const QString& iniName, const QString& section, const QString& key,
                       const QString& defaultValue);
// The key `Zoom` when it is an index of the zoom list, else 0.
int IniZoomIndex(const QString& iniName, const QString& section);
