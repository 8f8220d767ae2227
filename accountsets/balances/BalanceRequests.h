#pragma once
// What the windows the opening-balance entry window TfrmJcYe2 opens take and hand back, through
// the command registry (core/app/CommandRegistry.h): the opening-balance table TfrmScNcYe2, and
// the workbook import of opening balances and its sample workbook, which the exchange subsystem
// registers.  Widget-free, so that those windows may include it.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <QString>

// The window classes as they are registered.
namespace BalanceWindows {
inline const QString kScNcYe2 = QStringLiteral("TfrmScNcYe2");
inline const QString kImportYeXls = QStringLiteral("TfrmJcYE_FrmXLS");
inline const QString kYeXlsSample = QStringLiteral("TfrmYeXlsSample");
}  // namespace BalanceWindows

// The opening-balance table "初始余额表".
struct ScNcYe2Request {
    QString ztName;  // lists only this set (trimmed names compared); empty: every set
    int year = 0;    // the year shown, which cannot be changed; 0: the current year, changeable
};

// The workbook import "从 Excel 文件导入初始余额" into the set being edited, at its start month.
struct JcYeFrmXlsRequest {
    QString dbFile;      // the receiving set's database file
    QString kjgs;        // its code rule (trimmed kjgs of its ztGL row)
    QString ztName;      // its name
    int beginYear = 0;   // its start month (a set that starts in January needs only the
    int beginMonth = 0;  // year-opening columns)
    int jzYear = 0;      // its bookkeeping month
    int jzMonth = 0;
};
struct JcYeFrmXlsResult {
    bool imported = false;  // the last import ran to its end: the opener reads its lists again
};

// The sample workbook of the import.
struct YeXlsSampleRequest {
    int kind = 0;  // 21 for a set that starts in January, else 22
};
