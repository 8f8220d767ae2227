#pragma once
// The rules of the voucher print settings 凭证打印设置 (TfrmPrintSet2, MyPrintSet2.h): its fields
// as plain values, their defaults, the cw.ini section PrintPZ they are kept in, the checks of the
// fields and the range, and the print job's settings made of them.
//
// cw.ini [PrintPZ] (written only by 保存当前的设置):
//   Paper "A4"; Orient "1" ("0" landscape 横向, else portrait 纵向); Left "15" and Top "15"
//   (margins in mm); ShtsPerPg "1" (forms a sheet, 1-5); LnsPerSht "5" (lines a form, 2-30);
//   Zoom "0" (index into the zoom list); Center_W, Center_H, Fzkm, SLWB, MERGE "0" ("1" ticks);
//   Pause, Kjdm "1" ("0" unticks).
// A Zoom that is no index of the list, and a margin or count that is no whole number, read as
// their defaults.

#include <QString>
#include <QStringList>

#include "core/print/PrintPaper.h"
#include "core/print/VoucherPrintRequest.h"
#include "vouchers/print/MyPrintPZ2.h"

inline const QString kPrintPzSection = QStringLiteral("PrintPZ");
inline const QString kPrintSet2Memo =
    QStringLiteral("注：还可以使用 【输出：基本－导出全套证账表到 Excel】 功能，导出后灵活打印。");

// The settings fields of the dialog (the range is the caller's, apart).
struct PrintSet2Fields {
    QString paper = QStringLiteral("A4");
    QString height = QStringLiteral("297");  // to the nearest millimetre
    QString width = QStringLiteral("210");
    QString orient = kPortraitText;  // "横向" or "纵向"
    QString left = QStringLiteral("15");
    QString top = QStringLiteral("15");
    QString shtsPerPg = QStringLiteral("1");
    QString lnsPerSht = QStringLiteral("5");
    int zoomIndex = 0;
    bool pause = true;
    bool kjdm = true;
    bool fzkm = false;
    bool slwb = false;
    // Kept from the last showing unless cw.ini ticks them.
    bool centerW = false;
    bool centerH = false;
    bool merge = false;
};

// The fields when the dialog is shown (FormShow): the defaults, but for the two centring boxes
// and the merge box, which keep their state in `previous`; then, when the cw.ini `iniName`
// exists, its PrintPZ keys.  With a printer, the paper and orientation read are applied to it
// and the sheet's size read back from it.
PrintSet2Fields PrintSet2OnShow(const PrintSet2Fields& previous, const QString& iniName);

// 恢复默认设置: every field to its default (the centring and merge boxes off) and A4 portrait
// applied to the printer.  cw.ini is not touched.
PrintSet2Fields PrintSet2Reset();

// After the printer-setup dialog: the printer's paper, sheet size and orientation into `fields`.
void ReadPrinterPaper(PrintSet2Fields* fields);

// 保存当前的设置: writes every PrintPZ key.  False, with the reason, when cw.ini cannot be
// written; nothing happens when `iniName` does not exist (false, empty reason).
[[nodiscard]] bool SavePrintPzSection(const QString& iniName, const PrintSet2Fields& fields,
                                      QString* error);

// The dialog's fields that are checked when left.
enum class PrintSet2Field { Year, Month, Pzh1, Pzh2, Left, Top, ShtsPerPg, LnsPerSht };
// Checks a field's text; false after the check's message (the caller puts the focus back).
// The voucher numbers may be empty here (the range check asks for them) but hold digits only.
bool CheckPrintSet2Field(PrintSet2Field field, const QString& text);

// The range of a job, as whole numbers.
struct PrintRange {
    int year = 0;
    int month = 0;
    int pzh1 = 0;
    int pzh2 = 0;
};
// CheckPrintRange: all four texts non-empty after trimming and whole numbers; else
// "请正确设置要打印的范围！" and false.
bool CheckPrintRange(const QString& year, const QString& month, const QString& pzh1,
                     const QString& pzh2, PrintRange* range);

// The job's settings (ApplyPrintSettings) from the caller's set, the range and the fields, which
// have passed their checks; `pzOrder` is cw.ini RunParams PZOrder.
PzPrintSettings MakePzPrintSettings(const VoucherPrintRequest& request, const PrintRange& range,
                                    const PrintSet2Fields& fields, const QString& pzOrder);

// cw.ini RunParams PZOrder ("0" when absent).
QString ReadPzOrder(const QString& iniName);
