#pragma once
// The rules of the login window (MyLogin) and of its password dialog, without widgets: finding
// the operator by the typed code, the checks of one login attempt with their messages, the texts
// of the status panel and who may open the operator management.  Operators are the rows of urGL
// in cwSys.mdb (ur: operator; bh code, mc name, mm password, IsAdmin, qx rights string).

#include <vector>

#include <QString>

// One operator row as the windows read it from urGL.
struct OperatorRow {
    QString bh;            // code (stored normalised)
    QString mc;            // name (stored normalised)
    QString mm;            // password: a hash, or a plain value left by an earlier version
    bool isAdmin = false;  // administrator
    QString qx;            // rights string as stored (NULL reads as empty)
};

// Index of the first row whose normalised code equals the normalised `typedCode`; -1 when the
// typed code is empty or no row has it.
int FindOperatorIndex(const std::vector<OperatorRow>& rows, const QString& typedCode);

// The outcome of one login attempt: the operator found (index into the rows, -1 when none) and,
// when the attempt fails, the message to show.
struct LoginCheck {
    bool ok = false;
    int index = -1;
    QString message;
};

// The checks of a login attempt, in order: no operator at all, no code typed, no such operator,
// wrong password.  The password check uses the stored value of the operator found.
LoginCheck CheckLoginRows(const std::vector<OperatorRow>& rows, const QString& typedCode,
                          const QString& typedPassword);

// Text of the status panel when the window opens: for no operator and for exactly one; empty
// for two or more.
QString LoginPanelText(int operatorCount);

// Who may open the operator management: with no operator at once; with one after a successful
// login check; with two or more only an administrator.  Returns the refusal text for the
// operator found when the login check succeeded but the operator is not allowed, else empty.
QString ManagementRefusal(int operatorCount, const OperatorRow& found);

// Whether the operator management may open for the typed code and password: at once when there
// is no operator; otherwise only when the login check passes (CheckLoginRows) and then
// ManagementRefusal allows the operator found.  `ok` false carries the message to show (the
// login check's, or the refusal); `index` is the operator found, -1 when none.
LoginCheck CheckManagementAccess(const std::vector<OperatorRow>& rows, const QString& typedCode,
                                 const QString& typedPassword);

// The question of the password dialog and the message after the change, for the typed name.
QString PasswordQuestion(const QString& typedName);
QString PasswordChangedText(const QString& typedName);

// The two new passwords of the password dialog; empty when they are equal once normalised,
// else "两次密码不符！".  An empty new password is accepted.
QString CheckNewPasswords(const QString& first, const QString& second);

// Error shown when the operator table cannot be read (it is never taken for "no operators").
QString OperatorTableUnreadableText(const QString& detail);
