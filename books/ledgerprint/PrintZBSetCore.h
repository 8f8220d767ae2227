#pragma once
// The rules of the ledger print settings 账簿打印设置 (TfrmPrintZBSet, MyPrintZBSet.h): its fields
// as plain values, their defaults, the cw.ini section PrintZB they are kept in, the checks of the
// fields and of the range, and the print run's settings made of them.
//
// cw.ini [PrintZB] (written only by 保存当前的设置; year and months are never stored):
//   Paper "A4"; Orient "1" ("0" landscape 横向, else portrait 纵向); Left "15" and Top "15"
//   (margins in mm); LnsPerPg "25" (rows a page); Zoom "0" (index into the zoom list, 0 is
//   100 %); AddTo12LJ, ZZHz, Pause, Center_W "1" and Center_H "0" ("0" unticks, anything else
//   ticks).
// A Zoom that is no index of the list, and a margin or row count that is no whole number, read
// as their defaults.

#include <QString>

#include "books/ledgerprint/ZbPrintLayout.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "core/print/PrintPaper.h"

inline const QString kPrintZbSection = QStringLiteral("PrintZB");
// lblMemo (its second line begins with two ideographic spaces).
inline const QString kPrintZBSetMemo = QStringLiteral(
    "注：还可以使用 【输出：基本－导出全套证账表到 Excel】 功能，\n"
    "\u3000\u3000一次性导出总账、明细账等等，然后还可以一次性快速打印。");

// The settings fields of the window (the year and months are the caller's, apart).
struct PrintZBSetFields {
    PrintPaperFields paper;
    QString left = QStringLiteral("15");
    QString top = QStringLiteral("15");
    QString lnsPerPg = QStringLiteral("25");
    int zoomIndex = 0;
    bool addTo12LJ = true;
    bool zzHz = true;
    bool pause = true;
    bool centerW = true;
    bool centerH = false;
};

// The fields when the window is shown (FormShow): the defaults; then, when the cw.ini `iniName`
// exists, its PrintZB keys, the paper and orientation read applied to the printer (when one is
// installed) and the sheet's size read back from it.
PrintZBSetFields PrintZBSetOnShow(const QString& iniName);

// 恢复默认设置: every field to its default and A4 portrait applied to the printer; cw.ini is not
// touched.
PrintZBSetFields PrintZBSetReset();

// 保存当前的设置: writes every PrintZB key.  False, with the reason, when cw.ini cannot be
// written; nothing happens when `iniName` does not exist (false, empty reason).
[[nodiscard]] bool SavePrintZbSection(const QString& iniName, const PrintZBSetFields& fields,
                                      QString* error);

// The fields that are checked when left: the year (4 characters, "年"), the first month (1-12,
// "起始月"), the last month (from the first month to 12, "终止月"), the rows a page (5-99,
// "每页行数") and the margins (0-100, "左边边距", "上边边距").
enum class PrintZBSetField { Year, Month1, Month2, LnsPerPg, Left, Top };
// Checks a field's text (`month1` is the first month's text, for the last month); false after
// the check's message (the caller puts the focus back).
bool CheckPrintZBSetField(PrintZBSetField field, const QString& text, const QString& month1);

// CheckPrintZBRange: false, after "请正确设置要打印的范围！", when the trimmed year, first month,
// last month or rows a page is empty.
bool CheckPrintZBRange(const QString& year, const QString& month1, const QString& month2,
                       const QString& lnsPerPg);

// The run's settings (ApplyPrintZBSettings) from the caller's set, the period texts and the
// fields, which have passed their checks.  A margin that is no whole number (a disabled one the
// operator emptied) counts as 0: it is not used while its direction is centred.
ZbPrintSettings MakeZbPrintSettings(const LedgerPrintRequest& request, const QString& year,
                                    const QString& month1, const QString& month2,
                                    const PrintZBSetFields& fields);
