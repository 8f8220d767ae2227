#pragma once
// The operators of the system database (urGL in cwSys.mdb) as the login window, the operator
// management and the rights editor read and write them: the rows are read once into memory
// (each window sees others' changes only when it reads again), and every change is written at
// once, one row, with bound values.  Passwords are written only in the hash form
// (PasswordHash.h); the column is wide enough for it in every database this program creates,
// and SQLite does not enforce the declared width of the earlier versions' Text(10).
//
// Also the re-check of the logged-in operator's password before a destructive step (deleting
// an account set, changing its start month, ...): no plain password is kept after the login.

#include <vector>

#include <QString>

#include "core/app/LoginCore.h"

class OperatorTable {
public:
    OperatorTable();
    ~OperatorTable();
    OperatorTable(const OperatorTable&) = delete;
    OperatorTable& operator=(const OperatorTable&) = delete;

    // Reads every operator of urGL, ordered by `orderBy` ("" keeps the table's order, else
    // "bh" or "mc").  False, with the reason in `*error`, when the table cannot be read; the
    // rows are then empty and must not be taken for "no operator".
    [[nodiscard]] bool Open(const QString& orderBy = QString(), QString* error = nullptr);
    bool IsOpen() const { return open_; }

    const std::vector<OperatorRow>& Rows() const { return rows_; }
    int Count() const { return static_cast<int>(rows_.size()); }

    // Stores the hash of the normalised password `normalised` for the operator of row `index`.
    [[nodiscard]] bool SetPassword(int index, const QString& normalised, QString* error = nullptr);
    // Appends an operator (code and name as given, already normalised) with the hash of the
    // normalised password and no rights string (every right).
    [[nodiscard]] bool Add(const QString& bh, const QString& mc, bool isAdmin,
                           const QString& normalised, QString* error = nullptr);
    // Changes code, name and administrator flag of row `index`.
    [[nodiscard]] bool Change(int index, const QString& bh, const QString& mc, bool isAdmin,
                              QString* error = nullptr);
    // Deletes the operator of row `index`.
    [[nodiscard]] bool Remove(int index, QString* error = nullptr);
    // Stores the rights string of row `index`.
    [[nodiscard]] bool SetRights(int index, const QString& qx, QString* error = nullptr);

private:
    struct Impl;
    Impl* impl_;
    std::vector<OperatorRow> rows_;
    bool open_ = false;
};

// Completes a successful login of the operator of row `index`: sets CurUserMc, CurUserBh,
// CurUserIsAdmin and CurUserQx, and replaces a plain stored password by its hash.  False, with
// the reason in `*error`, when that replacement could not be written (the login itself stands).
[[nodiscard]] bool CompleteLogin(OperatorTable& table, int index, const QString& typedPassword,
                                 QString* error = nullptr);

// Re-check of the logged-in operator's password before a destructive step: true when the first
// 10 characters of `typed` match the password stored for CurUserBh.  False when nobody is logged
// in, the operator is gone or the table cannot be read.
bool RecheckLoginPassword(const QString& typed);
// The same for the whole of `typed` (the password asked before the hide window opens): characters
// typed beyond the password refuse it.
bool RecheckWholeLoginPassword(const QString& typed);
