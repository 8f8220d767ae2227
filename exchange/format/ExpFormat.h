#pragma once
// The format of the full-set export (导出全套证账表) and the way it is kept in cw.ini section
// [ExpALL]: paper, orientation, centring, font and row height for each of five kinds of sheet
// (the suffix of a key: _PZ vouchers, _ZZ general ledger, _MX_3L three-column detail ledger,
// _MX_SL quantity and foreign-currency ledger, _RJZ journal), and a few column and layout
// switches.  No widgets: the format window TfrmExpFormat2 (MyExpFormat2.h) shows these texts,
// and the ledger sheet writers (exchange/sheets/) read the format.
//
// Texts and values.  Every value is stored as text.  A switch is on when its text is exactly
// "1" and is written "1" or "0"; key names match without regard to case (the window writes the
// paper keys as "Paper_", the loaders read them as "PaPER_", the same key).  Two sets of
// defaults differ in one key: the export run takes PageOrient_MX_SL "0" (portrait), the format
// window "1" (landscape).
//
// The run's loader (LoadExpFormat) is lenient: a whole number that does not read takes its
// default, a row height that does not read takes 22.5; vouchers per page and lines per voucher
// outside the window's ranges (1 to 2, 3 to 6) take their defaults too, since 0 lines would
// divide by zero and more than 7 would run into the next voucher's block of 14 rows.  The window
// is strict: every numeric field is checked against its range (ExpFieldChecks) before the
// format is taken from it, and then taken whole.

#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

// The kinds of sheet, in the order of the window's columns.
enum class ExpSheet { PZ, ZZ, MX_3L, MX_SL, RJZ };

// The page and font settings of one kind of sheet.
struct ExpSheetFormat {
    QString paper;
    bool pageOrient = false;  // landscape
    bool pageCenterH = false;
    bool pageCenterV = false;
    QString fontName;
    int fontSize = 9;
    double rowHeight = 22.5;  // not kept for vouchers
};

// The export format: one field per key of [ExpALL], named after the key, and the two values
// derived from them.
struct ExpFormat {
    QString PaPER_PZ = QStringLiteral("A4"), PaPER_ZZ = QStringLiteral("A4"),
            PaPER_MX_3L = QStringLiteral("A4"), PaPER_MX_SL = QStringLiteral("A4"),
            PaPER_RJZ = QStringLiteral("A4");
    bool PageOrient_PZ = false, PageOrient_ZZ = false, PageOrient_MX_3L = false,
         PageOrient_MX_SL = false, PageOrient_RJZ = false;
    bool PageCenterH_PZ = false, PageCenterH_ZZ = false, PageCenterH_MX_3L = false,
         PageCenterH_MX_SL = false, PageCenterH_RJZ = false;
    bool PageCenterV_PZ = false, PageCenterV_ZZ = false, PageCenterV_MX_3L = false,
         PageCenterV_MX_SL = false, PageCenterV_RJZ = false;
    bool AddTo12LJ = true;
    bool NO_Fjs = true;
    QString FontName_PZ = QStringLiteral("宋体"), FontName_ZZ = QStringLiteral("宋体"),
            FontName_MX_3L = QStringLiteral("宋体"), FontName_MX_SL = QStringLiteral("宋体"),
            FontName_RJZ = QStringLiteral("宋体");
    int FontSize_PZ = 9, FontSize_ZZ = 9, FontSize_MX_3L = 9, FontSize_MX_SL = 9, FontSize_RJZ = 9;
    double RowHeight_ZZ = 22.5, RowHeight_MX_3L = 22.5, RowHeight_MX_SL = 22.5,
           RowHeight_RJZ = 22.5;
    bool DJCol_MX_SL = true;
    int DotSL_MX_SL = 4;
    int DotDJ_MX_SL = 4;
    int ShtsPerPg_PZ = 2;
    int LnsPerSht_PZ = 5;
    int DotSL_PZ = 2;
    bool CodeCol_PZ = true;
    bool FzCol_PZ = true;
    bool SLCol_PZ = false;
    bool Merge_PZ = false;

    // Derived: the voucher row height (22.5 on "241凭证纸", else 24) and the voucher block of
    // 14 sheet rows.
    double PzRowHeight = 24;
    int PzBlockRows = 14;

    // The settings of one kind of sheet.
    ExpSheetFormat Sheet(ExpSheet sheet) const;
};

namespace ExpFormatKeys {

inline const QString kSection = QStringLiteral("ExpALL");
// The key suffixes of the five kinds of sheet, in ExpSheet order.
const QStringList& Suffixes();

enum class Kind { Text, Switch, WholeNumber, Number };
struct Key {
    QString name;  // as the loaders read it (paper keys "PaPER_" + suffix)
    Kind kind;
    QString defaultText;  // the window's default
};
// Every key of [ExpALL], in the order of the window's rows.
const std::vector<Key>& AllKeys();

// The name the window writes a key under (the paper keys as "Paper_" + suffix).
QString WrittenName(const QString& key);

}  // namespace ExpFormatKeys

// The texts of the keys (by their loader names), as cw.ini or the window hold them.
using ExpFormatTexts = std::map<QString, QString>;

// Whose defaults: the export run's (PageOrient_MX_SL "0") or the format window's ("1").
enum class ExpFormatDefaults { Run, Window };

ExpFormatTexts DefaultExpFormatTexts(ExpFormatDefaults side);
// Every key read from `iniName` with the defaults of `side`.
ExpFormatTexts ReadExpFormatTexts(const QString& iniName, ExpFormatDefaults side);
// Writes every key (LoadExpFormat reads them back).  False, with the reason, when cw.ini cannot
// be written.
[[nodiscard]] bool WriteExpFormatTexts(const QString& iniName, const ExpFormatTexts& texts,
                                       QString* error);

// The run's conversion of read texts (lenient, see the head of this file), with the derived
// values.
ExpFormat ExpFormatFromIniTexts(const ExpFormatTexts& texts);
// LoadExpFormat: the export format from cw.ini `iniName` with the run's defaults.
ExpFormat LoadExpFormat(const QString& iniName);

// The voucher row height and block height from PaPER_PZ.
void DeriveVoucherHeights(ExpFormat* format);

// A numeric field of the window with its keys, range and caption.
struct ExpFieldCheck {
    QString key;
    QString caption;
    int low;
    int high;
    int filterKind;   // FilterNumKey's kind: 1 digits, 3 digits, sign and point
    int maxDecimals;  // for kind 3
};
// The numeric fields of the window, in the order of its rows.
const std::vector<ExpFieldCheck>& ExpFieldChecks();
// The first field whose text is not a number within its range (nullopt when all are).
std::optional<ExpFieldCheck> FirstFailingField(const ExpFormatTexts& texts);
// The window's conversion (GetExpFormatFromDialog): nullopt unless every numeric field is a
// number within its range; then every field taken, with the derived values.
std::optional<ExpFormat> ExpFormatFromWindowTexts(const ExpFormatTexts& texts);
