#pragma once
// What the editor of one automatic period-end voucher definition TfrmJcAutoPz_set takes from the
// list window TfrmJcAutoPz and hands back to it, through the command registry
// (core/app/CommandRegistry.h).  Widget-free, so that any opener may include it.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <vector>

#include <QString>

#include "accountsets/autovouchers/JcAutoPzCore.h"

// The window classes as they are registered.
namespace AutoPzWindows {
inline const QString kJcAutoPz = QStringLiteral("TfrmJcAutoPz");
inline const QString kJcAutoPzSet = QStringLiteral("TfrmJcAutoPz_set");
}  // namespace AutoPzWindows

// The editor "期末自动生成凭证的设置【增加】/【修改】".
struct JcAutoPzSetRequest {
    int mode = 0;        // 0 add, 2 modify
    int bh = -1;         // modify: the definition changed
    QString dbFile;      // the set's database file
    QString ztName;      // its name, for the title line
    int kjdmWidth = 20;  // width of the code part of the custom panel's account entries
    // The set's definitions as the list shows them (pzautoMcGL2), for the uniqueness of the
    // summary and the definition being changed.
    std::vector<AutoPzRec> defs;
};
struct JcAutoPzSetResult {
    bool saved = false;  // 保存 passed the checks (the list reads its definitions again)
    int bh = -1;         // the definition saved: the one changed, or the new one of an add
};
