#pragma once
// What the operator reads when a database action fails.
//
// The reasons the database layer gives (ErrorText(), the `*error` of its routines) are for
// whoever looks into a failure: they carry SQLite's own English message and the statement that
// failed.  The operator never reads them.  A message shows the program's own sentence ("保存失败！
// …"), a short Chinese reason for the common causes (a full disk, the set held by another
// program copy for longer than the wait, a file or folder that cannot be written, a damaged
// file, a missing file, no memory) and the name of the failure log beside cw.ini, to which the full
// reason is appended with the time, the operator and the sentence.
//
//     if (!WriteSomething(&error)) {
//         ShowError(DbFailureText(QStringLiteral("保存失败！"), error));
//     }
//
// A reason the program words itself for the operator (a refusal, a value that does not convert)
// is shown as it is, not through here.

#include <QString>

enum class DbFailureCause {
    Other,     // none of those below: the message names the log only
    DiskFull,  // the disk holding the database or its journal is full
    Locked,    // another program copy kept the database locked for longer than the wait
    ReadOnly,  // the database file or its folder cannot be written
    Damaged,   // the file is damaged or is not a database
    Missing,   // the database file is missing, or was replaced or deleted while open
    Memory,    // no memory for the work: SQLite's own, or what a function of ours it ran needed
};

// The cause a reason of the database layer names.
DbFailureCause DbFailureCauseOf(const QString& reason);

// The short Chinese reason the operator reads for a cause; empty for Other.
QString DbFailureCauseText(DbFailureCause cause);

// The failure log: "cwerror.log" in the folder of cw.ini (the program's folder).
QString DbFailureLogPath();

// Appends one entry to the failure log: the time, the operator, `sentence` and `reason`.  A log
// grown beyond 1 MiB is first renamed to "cwerror.log.old" (replacing the one before).  False
// when the log cannot be written.
bool LogDbFailure(const QString& sentence, const QString& reason);

// The operator's message for a failed database action: `sentence`, then "原因：" and the cause's
// text when the cause is known, then where the details were written ("详细情况已记入日志文件 "
// and the log's name; when the log cannot be written, that it could not), after writing the log
// entry.  A reason of another cause that is all in the program's own words (no Latin letter: no
// SQLite text, no statement, no file name) is shown as it is instead, and not logged.  An empty
// `reason` gives `sentence` alone.
QString DbFailureText(const QString& sentence, const QString& reason);

// The same without the sentence and without the label "原因：", for a sentence that introduces
// the reason itself ("更新失败！原因如下：\n\n" + DbFailureReasonText(...)); `sentence` goes to the
// log.
QString DbFailureReasonText(const QString& sentence, const QString& reason);
