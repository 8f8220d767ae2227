#pragma once
// The rules of the operator management (MyLoginAdm) and of the rights editor (MyUserQX), without
// widgets: the edit modes, the checks before an operator is saved, the administrator rules (the
// first operator is an administrator; the last administrator stays one and cannot be deleted),
// and the conversion between stored rights strings and the editor's ticks.

#include <vector>

#include <QString>

#include "core/app/LoginCore.h"

// Modes of the management window.
enum class AdmMode { Browse = 0, Add = 1, Modify = 3 };

// Caption of the detail panel in each mode.
QString AdmModeCaption(AdmMode mode);

// A stored rights string padded with "1" to 120 characters and cut to 120; its first 62.
QString QxToRights62(const QString& qx);
// Edited rights padded with "1" and cut to 62, followed by 58 "1"s: the 120 characters stored.
QString RightsToQx120(const QString& rights);

// Ticks of the rights editor for a stored rights string: position i is ticked exactly when the
// right test grants it (any character but "0", or beyond the end of the string).
std::vector<bool> RightsTicks(const QString& qx);
// The edited rights of the ticks, "1" for ticked and "0" for unticked, in order.
QString TicksToRights(const std::vector<bool>& ticks);

// What the operator typed in the detail panel.
struct OperatorInput {
    QString code;
    QString name;
    QString password1;
    QString password2;
    bool admin = false;
};

// The checks of "保  存" in `mode`; `current` is the row being modified (mode Modify), -1
// otherwise.  Empty when the input may be saved, else the message (the first failure).
QString ValidateOperatorInput(AdmMode mode, const std::vector<OperatorRow>& rows, int current,
                              const OperatorInput& input);

// The administrator flag to save: an operator added to an empty table is an administrator, and
// the only administrator stays one when it is modified, whatever was ticked.
bool AdminFlagToSave(AdmMode mode, const std::vector<OperatorRow>& rows, int current, bool ticked);

// Deleting the operator of row `index`: the refusal text when it is the last administrator (the
// system must keep one), else empty.
QString DeleteRefusal(const std::vector<OperatorRow>& rows, int index);
// The confirmation asked before an operator is deleted.
QString DeleteQuestion(const QString& name);

// The item of the rights editor's operator list: the code padded (or cut) to 6 characters, then
// the name; and the code read back from such an item (its first 4 characters, trimmed).
QString RightsListItem(const QString& code, const QString& name);
QString CodeOfRightsListItem(const QString& item);
