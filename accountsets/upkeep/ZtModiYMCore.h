#pragma once
// The rules of moving an account set's start month (启用年月; the window 修改账套启用年月
// TfrmZTModiYM): the notes of Memo1, the checks of the new year and month, and the change itself.
//
// The change writes two databases in one transaction: the set's database is attached to the
// connection of cwSys.mdb, so that the start and bookkeeping month of its ztGL row and its opening
// rows of yeGL are committed together (SQLite's rollback journals and super-journal): a kill or
// crash at any moment leaves both as they were or both changed.  The voucher test runs inside the
// same transaction, under the write locks of both files, so no copy can add an earlier voucher
// between the test and the change.  yeGL has no triggers; the month sums of pzGL are not touched.

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "accountsets/upkeep/ZtDelCore.h"

// The chosen set's values, read when it was chosen.
struct ZtStartSet {
    qint64 id = 0;
    QString dbname;  // trimmed; empty when its database is missing
    int beginYear = 0;
    int beginMonth = 0;
    int jzYear = 0;
    int jzMonth = 0;
};

// What the two new fields hold, measured against the old start month.
struct StartMonthMarks {
    bool valid = false;  // both fields hold whole numbers
    int newYear = 0;
    int newMonth = 0;
    QString oldText;            // "旧启用年月 [2012.3]"
    QString newText;            // "新启用年月 [2012.1]"
    bool later = false;         // the new month is later than the old one
    bool newIsJanuary = false;  // the new month is January
    bool unchanged = false;     // the new month is the old one
};

StartMonthMarks ReadStartMonthMarks(const ZtStartSet& set, const QString& yearText,
                                    const QString& monthText);

// The lines of Memo1 in `mode`: 10 the effects in general (when a set is chosen, and at the
// start), 11 the effects of the typed month, 21 what to do after a successful change.  nullopt in
// modes 11 and 21 while the fields do not both hold whole numbers: the notes stay as they are.
std::optional<QStringList> StartMonthNotes(int mode, const ZtStartSet& set, const QString& yearText,
                                           const QString& monthText);

// The field checks on leaving a field, with their messages: "[ 新启用年 ]" exactly 4 characters,
// "[ 新启用月 ]" a number from 1 to 12.
bool CheckNewStartYear(const QString& text);
bool CheckNewStartMonth(const QString& text);

// The steps inside the change's transaction; tests stop the program at one of them.
enum class StartMonthStep {
    Begun,              // both files are locked for the transaction
    ZtRowWritten,       // ztGL holds the new start and bookkeeping month (not committed)
    OtherYearsDeleted,  // the opening rows of the other years are deleted
    JanuaryDone,        // a January start keeps only the year opening
    RowsMoved,          // the old start rows are the new start rows; about to commit
    Committed,
};

struct StartMonthOptions {
    std::function<void(StartMonthStep)> stepDone;
    // How long the change waits for another copy's lock (-1: the layer's wait).
    int busyTimeoutMs = -1;
};

enum class StartMonthChangeKind {
    Changed,
    VoucherBefore,  // a voucher dated before the new (later) start month exists: nothing changed
    Failed,         // nothing changed; `reason` says why
};

struct StartMonthChangeOutcome {
    StartMonthChangeKind kind = StartMonthChangeKind::Failed;
    QString reason;
};

// Moves the start month of `set` to `newYear`.`newMonth` in one transaction over cwSys.mdb and the
// set's database: ztGL gets the new start and bookkeeping month (refused when its start month is no
// longer the one read when the set was chosen); yeGL loses the opening rows of the years the move
// makes wrong (a later year: the years after the old one up to the new one; an earlier year: the
// new year), a January start sets each old start row's balance to its year opening and its
// accumulations to 0, and the old start rows become the new start rows.  A move to a later month is
// refused while a voucher dated before it exists.
StartMonthChangeOutcome ChangeStartMonth(const ZtStartSet& set, int newYear, int newMonth,
                                         const StartMonthOptions& options = {});

// True when the set's database holds a voucher dated before `newYear`.`newMonth`; false with
// `*error` when it cannot be read.
bool HasVoucherBefore(const QString& dbname, int newYear, int newMonth, QString* error);

// How an attempt of "确定" ended.
enum class StartMonthAttempt {
    Incomplete,    // the fields do not both hold whole numbers: nothing said, nothing changed
    YearRefused,   // the year field's check refused it (the focus goes there)
    MonthRefused,  // the month field's check refused it
    Unchanged,     // the same month as before: said so
    Stopped,       // refused or cancelled after the controls were disabled
    Changed,       // "修改成功！" was said
    Failed,        // "修改失败！" was said
};

// "确定" from the test of the fields on (the window has tested that a set is chosen and shown the
// notes in mode 11): the fields checked again as on leaving them, the no-change test, then
// `disableControls` (one attempt per opening), the voucher test for a later month,
// "确实要修改吗？", the password (its first 10 characters checked against the stored hash), and the
// change.
StartMonthAttempt RunStartMonthChange(const ZtStartSet& set, const QString& yearText,
                                      const QString& monthText,
                                      const std::function<void()>& disableControls,
                                      const ZtPasswordAsker& askPassword,
                                      const StartMonthOptions& options = {});

namespace ZtModiYMText {
inline const QString kChooseSet = QStringLiteral("请选择一个账套");
inline const QString kUnchanged = QStringLiteral("新启用年月和原来一样，没有改变。");
inline const QString kConfirm = QStringLiteral("确实要修改吗？");
inline const QString kWrongPassword = QStringLiteral("密码不符，不能修改！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kFailed = QStringLiteral("修改失败！");
// The refusal of a later month while earlier vouchers exist.
QString VoucherBefore(const QString& newText);
}  // namespace ZtModiYMText
