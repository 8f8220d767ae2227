/*
 * Moves the start month of an account set, changing its ztGL row and its opening rows in yeGL
 * together. RunStartMonthChange leads an attempt: it parses the two fields, checks them, tests for
 * earlier vouchers, asks for confirmation and password, and only then calls ChangeStartMonth. That
 * function repeats the voucher test inside its transaction, because the first answer may be
 * outdated after the dialogs. Both tests use the same SQL text, and the notes and the change share
 * one reading of the typed month.
 */
#include "accountsets/upkeep/ZtModiYMCore.h"

#include "core/app/OperatorTable.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

namespace {

// The month numbered continuously, for comparing two months.
int MonthIndex(int year, int month) {
    // Consecutive for months 1 to 12, also across a year end: 2011.12 gives 24144 and 2012.1 gives
    // 24145.
    return year * 12 + month;
}

// A whole number in the field (blanks around it allowed); nullopt otherwise.
std::optional<int> WholeNumber(const QString& text) {
    // The flag is needed because toInt returns 0 on failure, which would look like a typed 0.
    // Empty text, "3a" and numbers too large for an int all give nullopt.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The callback is optional; without one the step passes silently.
void Step(const StartMonthOptions& options, StartMonthStep step) {
    if (options.stepDone) {
        options.stepDone(step);
    }
}

// %1 is the schema prefix: empty when the set's database is opened directly, "zt." when it is
// attached. The year is bound twice, then the month. For 2012.3, a voucher of 2011.12 matches by
// its year and one of 2012.2 by its month, while 2012.3 itself does not match. One row is enough,
// as only existence matters.
const QString kVoucherBeforeSql = QStringLiteral(
    "select id from %1pzGL where (year < ?) or ((year = ?) and (month < ?)) limit 1");

}  // namespace

StartMonthMarks ReadStartMonthMarks(const ZtStartSet& set, const QString& yearText,
                                    const QString& monthText) {
    StartMonthMarks marks;
    const std::optional<int> year = WholeNumber(yearText);
    const std::optional<int> month = WholeNumber(monthText);
    // Filled before the validity test, so the old month can be shown even while the new fields are
    // incomplete.
    marks.oldText = QStringLiteral("旧启用年月 [%1.%2]").arg(set.beginYear).arg(set.beginMonth);
    if (!year || !month) {
        return marks;
    }
    // Valid means only that both texts are numbers. Ranges are not tested here, so a month of 13
    // passes and is left to CheckNewStartMonth.
    marks.valid = true;
    marks.newYear = *year;
    marks.newMonth = *month;
    marks.newText = QStringLiteral("新启用年月 [%1.%2]").arg(*year).arg(*month);
    marks.later = MonthIndex(*year, *month) > MonthIndex(set.beginYear, set.beginMonth);
    marks.newIsJanuary = *month == 1;
    marks.unchanged = *year == set.beginYear && *month == set.beginMonth;
    return marks;
}

// A returned list replaces the notes, even when it holds just the one empty line it starts with,
// as for an unchanged month; nullopt tells the caller to keep the old ones. Mode 10 is answered
// before the fields are read, so it works with empty fields.
std::optional<QStringList> StartMonthNotes(int mode, const ZtStartSet& set, const QString& yearText,
                                           const QString& monthText) {
    QStringList lines{QString()};
    if (mode == 10) {
        lines << QStringLiteral("●影响：") << QString()
              << QStringLiteral("\u3000如果新启用年月改成了 1月份，那么将有以下影响：") << QString()
              << QStringLiteral("\u3000比如：")
              << QStringLiteral("\u3000将 2012年03月 改为 2012年01月，")
              << QStringLiteral("\u3000如果原来在[基础设置]-[初始余额输入]中输入了：")
              << QStringLiteral("\u3000\u3000\u30002012年初余额、和 2012.03月初余额，")
              << QStringLiteral("\u3000那么2012.03月初余额将被清除，只保留2012年初余额。")
              << QString() << QString() << QStringLiteral("\u3000此外，不影响其他数据。");
        return lines;
    }
    const StartMonthMarks marks = ReadStartMonthMarks(set, yearText, monthText);
    if (!marks.valid) {
        return std::nullopt;
    }
    if (marks.unchanged) {
        return lines;
    }
    // The two effects are independent: moving 2012.3 to 2013.1 lists both, to 2012.1 only the
    // first, and to 2013.2 only the second.
    if (mode == 11) {
        if (marks.newIsJanuary) {
            lines << QStringLiteral("●影响：") << QString()
                  << QStringLiteral("\u3000原来输入的") + marks.oldText +
                         QStringLiteral("的月初余额将被清零！");
        }
        if (marks.newYear > set.beginYear) {
            lines << QString()
                  << QStringLiteral(" 比 ") + QString::number(marks.newYear) +
                         QStringLiteral(" 年更早的初始余额数据将被清除！");
        }
    } else if (mode == 21) {
        // `set` must still hold the old start month when this is asked after a change; with the
        // new one in it, the month would count as unchanged and the notes would stay blank.
        lines << QStringLiteral("●修改成功后还需要做哪些事？") << QString()
              << QStringLiteral("\u30001)在[基础设置]－[初始余额输入]中，")
              << QStringLiteral("\u3000\u3000输入") + marks.newText +
                     QStringLiteral(" 的初始余额，")
              << QStringLiteral("\u3000\u3000并[全面检测]通过。") << QString();
        // An earlier start opens months that have no vouchers yet: going from 2012.3 to 2012.1
        // asks for those between the two. A later start leaves no such gap.
        if (!marks.later) {
            lines << QStringLiteral("\u30002)补充输入：")
                  << QStringLiteral("\u3000\u3000") + marks.newText + QStringLiteral(" 到 ")
                  << QStringLiteral("\u3000\u3000") + marks.oldText +
                         QStringLiteral(" 之间的凭证。")
                  << QString();
        }
    }
    return lines;
}

bool CheckNewStartYear(const QString& text) {
    return CheckStrLenRange(QStringLiteral("[ 新启用年 ]"), text, 4, 4, QStringLiteral("-1"),
                            QStringLiteral("-1"));
}

bool CheckNewStartMonth(const QString& text) {
    return CheckNumRange(QStringLiteral("[ 新启用月 ]"), text, 1, 12);
}

QString ZtModiYMText::VoucherBefore(const QString& newText) {
    return newText + QStringLiteral("以前的月份不能有凭证，") + QStringLiteral("\n\n") +
           QStringLiteral("需要先删除那些凭证才能改启用年月");
}

// False has two meanings, so a caller must also look at `error`: it is filled when the query fails
// and left alone when there is simply no such voucher.
bool HasVoucherBefore(const QString& dbname, int newYear, int newMonth, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, dbname, kVoucherBeforeSql.arg(QString()), {newYear, newYear, newMonth})) {
        if (error) {
            *error = q->ErrorText();
        }
        return false;
    }
    return q->RecordCount() > 0;
}

// The outcome starts as Failed, so each early return needs to set only the reason. Those returns
// also skip Commit, which is what keeps a partial change from being stored.
StartMonthChangeOutcome ChangeStartMonth(const ZtStartSet& set, int newYear, int newMonth,
                                         const StartMonthOptions& options) {
    StartMonthChangeOutcome outcome;
    const int oldYear = set.beginYear;
    const int oldMonth = set.beginMonth;
    DbConnection conn;
    const QString sys = GetDbFullName(QStringLiteral("cwSys.mdb"));
    // Both branches wait for a lock; a negative option only selects the default length of the
    // wait.
    if (!(options.busyTimeoutMs >= 0 ? conn.OpenWaiting(sys, options.busyTimeoutMs)
                                     : conn.OpenWaiting(sys, DbDetail::kBusyTimeoutMs))) {
        outcome.reason = conn.ErrorText();
        return outcome;
    }
    // Attached before the transaction begins, because SQLite refuses ATTACH inside one and the
    // transaction has to span both databases.
    if (!conn.Attach(GetDbFullName(set.dbname), QStringLiteral("zt"), &outcome.reason)) {
        return outcome;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        outcome.reason = tx.ErrorText();
        return outcome;
    }
    Step(options, StartMonthStep::Begun);
    // Only a later start can leave vouchers in front of it, so an earlier one skips the query.
    if (MonthIndex(newYear, newMonth) > MonthIndex(oldYear, oldMonth)) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQueryInConn(q, conn, kVoucherBeforeSql.arg(QStringLiteral("zt.")),
                             {newYear, newYear, newMonth})) {
            outcome.reason = q->ErrorText();
            return outcome;
        }
        if (q->RecordCount() > 0) {
            outcome.kind = StartMonthChangeKind::VoucherBefore;
            return outcome;
        }
    }
    // Puts the database's error text straight into the outcome, so a failed statement needs
    // nothing more than a return.
    auto exec = [&](const QString& sql, const QVariantList& params) {
        return conn.Exec(sql, params, &outcome.reason);
    };
    // The bookkeeping month becomes the new start month.  The row must still start where it
    // started when the set was chosen: the opening rows are moved from there.
    if (!exec(QStringLiteral("UPDATE ztGL SET beginYear = ?, beginMonth = ?, jzYear = ?, "
                             "jzMonth = ? WHERE ID = ? AND beginYear = ? AND beginMonth = ?"),
              {newYear, newMonth, newYear, newMonth, set.id, oldYear, oldMonth})) {
        return outcome;
    }
    // Zero rows means that the ID is gone or its start month is no longer the one in `set`. Going
    // on would move opening rows from a month the set no longer starts in.
    if (conn.ChangedRows() != 1) {
        outcome.reason = QStringLiteral("该账套已被删除，或其启用年月已在别处被修改");
        return outcome;
    }
    Step(options, StartMonthStep::ZtRowWritten);
    // Clears the target year before the old start rows are moved into it, so that they do not mix
    // with rows already there. From 2012.3 to 2014.1 the years 2013 and 2014 are deleted; from
    // 2012.3 to 2010.5 only 2010. Within the same year nothing is deleted.
    if (newYear > oldYear) {
        if (!exec(QStringLiteral("DELETE FROM zt.yeGL WHERE (year >= ?) AND (year <= ?)"),
                  {oldYear + 1, newYear})) {
            return outcome;
        }
    } else if (newYear < oldYear) {
        if (!exec(QStringLiteral("DELETE FROM zt.yeGL WHERE year = ?"), {newYear})) {
            return outcome;
        }
    }
    Step(options, StartMonthStep::OtherYearsDeleted);
    // Must run before the rows are moved, as it still finds them under the old year and month. At
    // a January start nothing has happened yet in the year, so the balance equals the year opening
    // and the accumulated amounts and quantities are zero.
    if (newMonth == 1 &&
        !exec(QStringLiteral("UPDATE zt.yeGL SET JE = ncJE, SL = ncSL, jfjeLJ = 0.0, dfjeLJ = 0.0, "
                             "jfslLJ = 0.0, dfslLJ = 0.0 WHERE (year = ?) AND (month = ?)"),
              {oldYear, oldMonth})) {
        return outcome;
    }
    Step(options, StartMonthStep::JanuaryDone);
    // Comes last because the old month is the only thing that identifies these rows; rows of other
    // months in the old year keep their dates.
    if (!exec(QStringLiteral(
                  "UPDATE zt.yeGL SET year = ?, month = ? WHERE (year = ?) AND (month = ?)"),
              {newYear, newMonth, oldYear, oldMonth})) {
        return outcome;
    }
    Step(options, StartMonthStep::RowsMoved);
    if (!tx.Commit()) {
        outcome.reason = tx.ErrorText();
        return outcome;
    }
    Step(options, StartMonthStep::Committed);
    outcome.kind = StartMonthChangeKind::Changed;
    // A successful outcome carries no reason, whatever the calls above left in the text.
    outcome.reason.clear();
    return outcome;
}

// The order of the tests matters: everything that can be refused from the fields alone comes
// before `disableControls`, so the user can correct the input and try again. From there on, each
// way out ends the attempt.
StartMonthAttempt RunStartMonthChange(const ZtStartSet& set, const QString& yearText,
                                      const QString& monthText,
                                      const std::function<void()>& disableControls,
                                      const ZtPasswordAsker& askPassword,
                                      const StartMonthOptions& options) {
    const StartMonthMarks marks = ReadStartMonthMarks(set, yearText, monthText);
    if (!marks.valid) {
        return StartMonthAttempt::Incomplete;
    }
    // A year or month the fields refuse never reaches the books, even when "确定" is pressed
    // without leaving the field.
    if (!CheckNewStartYear(yearText)) {
        return StartMonthAttempt::YearRefused;
    }
    if (!CheckNewStartMonth(monthText)) {
        return StartMonthAttempt::MonthRefused;
    }
    if (marks.unchanged) {
        ShowInformation(ZtModiYMText::kUnchanged);
        return StartMonthAttempt::Unchanged;
    }
    if (disableControls) {
        disableControls();
    }
    if (marks.later) {
        QString why;
        // A first look before the user is asked to confirm and type a password. It holds no lock
        // afterwards, so it does not replace the test inside ChangeStartMonth.
        const bool found = HasVoucherBefore(set.dbname, marks.newYear, marks.newMonth, &why);
        if (found) {
            ShowInformation(ZtModiYMText::VoucherBefore(marks.newText));
            return StartMonthAttempt::Stopped;
        }
        // Tells an unreadable database from one without earlier vouchers, since both come back as
        // false. Without this test a read error would pass as permission to go on.
        if (!why.isEmpty()) {
            ShowError(DbFailureText(ZtModiYMText::kFailed, why));
            return StartMonthAttempt::Failed;
        }
    }
    if (AskQuestion(ZtModiYMText::kConfirm, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        return StartMonthAttempt::Stopped;
    }
    // A missing asker counts as a cancelled prompt, so the change cannot run without a password
    // having been typed.
    const std::optional<QString> typed =
        askPassword ? askPassword(ZtPasswordPrompt()) : std::nullopt;
    if (!typed) {
        return StartMonthAttempt::Stopped;
    }
    if (!RecheckLoginPassword(*typed)) {
        ShowInformation(ZtModiYMText::kWrongPassword);
        return StartMonthAttempt::Stopped;
    }
    // Uses the month parsed at the top, the same one that was checked and tested, rather than
    // reading the texts again.
    const StartMonthChangeOutcome outcome =
        ChangeStartMonth(set, marks.newYear, marks.newMonth, options);
    switch (outcome.kind) {
        case StartMonthChangeKind::Changed:
            ShowInformation(ZtModiYMText::kChanged);
            return StartMonthAttempt::Changed;
        case StartMonthChangeKind::VoucherBefore:
            // A copy added such a voucher after the first test.
            ShowInformation(ZtModiYMText::VoucherBefore(marks.newText));
            return StartMonthAttempt::Stopped;
        // Leaves the switch for the shared error message below; the other two kinds have already
        // returned.
        case StartMonthChangeKind::Failed:
            break;
    }
    ShowError(DbFailureText(ZtModiYMText::kFailed, outcome.reason));
    return StartMonthAttempt::Failed;
}
