#pragma once
// What the windows of the chart of accounts take when they are opened and hand back when they
// close, through the command registry (core/app/CommandRegistry.h): the chart-of-accounts window
// TfrmJcKjFz and the windows it opens, the account editor TfrmJcKm2S, the item editor
// TfrmJcFz2S, the item copy from another set TfrmJcFz2FrmQtZT and the reserved items
// TfrmJcKjFzFilt.  Widget-free, so that any opener (the demonstration too) may include it.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <QString>
#include <QStringList>

#include "accountsets/chart/FzkmEditCore.h"
#include "accountsets/chart/KjkmRow.h"

class DbQuery;

// The window classes as they are registered.
namespace ChartWindows {
inline const QString kJcKjFz = QStringLiteral("TfrmJcKjFz");
inline const QString kJcKm2S = QStringLiteral("TfrmJcKm2S");
inline const QString kJcFz2S = QStringLiteral("TfrmJcFz2S");
inline const QString kJcFz2FrmQtZT = QStringLiteral("TfrmJcFz2FrmQtZT");
inline const QString kJcKjFzFilt = QStringLiteral("TfrmJcKjFzFilt");
// Opened from the menu 其他快捷; registered by later subsystems (the workbook imports and their
// sample workbooks) or by MyJcFz2S_set_zj (the fixed-asset card grid).
inline const QString kImportFzkmXls = QStringLiteral("TfrmImportFzkmXls");
inline const QString kImportGdzcXls = QStringLiteral("TfrmImportGdzcXls");
inline const QString kFzkmXlsSample = QStringLiteral("TfrmFzkmXlsSample");
inline const QString kGdzcXlsSample = QStringLiteral("TfrmGdzcXlsSample");
inline const QString kCardGrid = QStringLiteral("TfrmJcFz2S_set_zj");
}  // namespace ChartWindows

// The chart-of-accounts window "会计科目与辅助科目设置".  The launcher opens it with no set
// named; the pickers' 设置 button names the set the picker works on.
struct JcKjFzRequest {
    QString initialZtName;  // the set to preselect and lock; empty or unlisted: a free choice
};

// The account editor "增加会计科目" / "修改会计科目".
struct JcKm2SRequest {
    int mode = 0;    // 0 add, 2 modify
    QString dbFile;  // the set's database file
    QString kjgs;    // its code rule
    QString ztName;  // its name, for the title lines
    KjkmOldRow old;  // modify: the account's row before the change (dm trimmed)
    // The opener's open chart list ("select * from kjkmGL order by dm"), searched by the checks
    // and reopened after a save; null: the editor opens a list of its own.  It must outlive the
    // editor.
    DbQuery* chart = nullptr;
};
struct JcKm2SResult {
    bool saved = false;  // the last press was 保存 (not 放弃): the opener reloads its grids
    QString kjdm;        // the code field when the editor closed
};

// The item editor "增加辅助科目" / "修改辅助科目".
struct JcFz2SRequest {
    int mode = 0;    // 0 add, 2 modify
    QString dbFile;  // the set's database file
    QString ztName;  // its name, for the title line
    QString oldId;   // modify: the item's ID as text
    QString oldMc;   // modify: its trimmed name
    FzkmFields old;  // modify: its kind and fields as the item grid shows them
};
struct JcFz2SResult {
    bool saved = false;  // an item was saved (and, in modify mode, not cancelled afterwards)
    int kind = -1;       // the kind chosen when the editor closed
    QString mc;          // the name field when the editor closed
};

// Copying items from another set "从其他账套导入辅助科目".
struct JcFz2FrmQtZTRequest {
    QString toDbFile;  // the receiving set's database file
    QString toZtName;  // its name
};
struct JcFz2FrmQtZTResult {
    bool imported = false;  // a copy was started: the opener reads its items again
};

// Reserving items to one account "辅助科目专用设置".
struct JcKjFzFiltRequest {
    QString dbFile;            // the set's database file
    QStringList accountLines;  // the accounts with an attribute, as ReservedKjkmLine writes them
};
struct JcKjFzFiltResult {
    bool saved = false;    // 保存 wrote the reservations
    int changedKind = -1;  // the item kind whose reservations changed; -1 none
};

// The workbook imports of items and of fixed-asset cards into the chosen set.
struct FzkmXlsImportRequest {
    QString dbFile;   // the receiving set's database file
    QString ztName;   // its name
    QString xlsFile;  // the workbook the operator chose
};
