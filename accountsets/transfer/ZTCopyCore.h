#pragma once
// The rules of the window 复制与接收账套 (TfrmZTCopy) that need no database: the checks before a
// copy, which month of the source a partial copy takes its opening balances from and how each
// balance becomes an opening row (yeGL) of the new set, the names the new set's month-report
// workbooks get, and the messages of the copy and of the receive.
//
// A partial copy starts the new set at the month the operator types (NY, NM).  Its opening rows
// come from the source: when the new start is the source's start month or earlier, the source's
// own opening rows (at its start month); otherwise the source's balances at the end of the
// balance month, the month before the new start (January itself for a new start in January), or
// the source's bookkeeping month when the new start lies after it.  A new start in January takes
// the year opening only; a new start in a later year than the balance month takes the closing
// balance as its year opening (the source has no figures of the year in between).
// Abbreviations: see ARCHITECTURE.md, Glossary (ye 余额 balance, nc 年初 year opening, jf/df
// debit/credit, je 金额 amount, sl 数量 quantity, lj 累计 year to date).

#include <compare>

#include <QString>
#include <QStringList>

// ---- the copy ----

// What the copy page holds when 开始复制 is pressed.
struct ZtCopyInput {
    bool complete = false;  // rdoCopy1 (完全复制); else a partial copy
    QString name;           // edtZtmc0, trimmed
    QString beginYear;      // edtBeginY0 (partial copy)
    QString beginMonth;     // edtBeginM0 (partial copy)
    bool sourceChosen = false;
    bool sourceDbExists = false;  // the chosen source's database file exists
    int currentYear = 0;          // the year the new start year is checked against (± 100)
};

// Where a failed check sends the operator.
enum class ZtCopyField { None, Name, BeginYear, BeginMonth, Source };

// The checks before a copy, in order, stopping at the first failure, each shown as an information
// box through the message service: the name, 2 to 20 bytes ("新账套的名称太短,请检查!" / "…太长…");
// not the name of any set (hidden ones too, `existingNames` as stored, trimmed, compared without
// regard to letter case): "已存在同名账套!\r\r请另起一个账套名称。"; for a partial copy, a year and
// a month ("请输入新账套的启用年月！"), the year within the current year ± 100 and the month 1 to
// 12 (the messages of the field checks: a value that never passed them is not stored);
// a source ("请选择一个源账套！"); the source's database
// ("源账套所对应的数据库不存在，无法复制！"). `namesError` not empty: the names could not be read
// (why); the check then fails at the name test with "复制失败！" and the reason (DbFailureText).
ZtCopyField CheckCopyInput(const ZtCopyInput& input, const QStringList& existingNames,
                           const QString& namesError = {});

// True when `name` is the name of one of `existingNames` (trimmed), letter case aside.
bool ZtNameTaken(const QString& name, const QStringList& existingNames);

// The messages of the copy.
QString ZtCopyMsgSameName();
QString ZtCopyMsgDone();
QString ZtCopyMsgFailed();
QString ZtCopyMsgNoSource();
QString ZtCopyMsgNoSourceDb();
// A file the copy makes appeared meanwhile under the new set's name.
QString ZtCopyMsgFileExists(const QString& fileName);

// ---- opening balances of a partial copy ----

struct YearMonth {
    int year = 0;
    int month = 0;
    auto operator<=>(const YearMonth&) const = default;
};

// Where a partial copy takes its opening rows from.
struct CopiedBalancePlan {
    bool fromOpeningRows = false;  // the source's opening rows at its start month
    YearMonth month;               // that start month, or the balance month
    bool laterYear = false;        // the balance month lies in a year before the new start's
};

// The plan for a new start `newStart` of a source started at `sourceStart` whose bookkeeping
// month is `sourceJz`.
CopiedBalancePlan PlanCopiedBalances(YearMonth newStart, YearMonth sourceStart, YearMonth sourceJz);

// One source row: an opening row of the source, or its balance at the end of the balance month.
// Null values are read as 0.
struct SourceBalance {
    double ncJE = 0, ncSL = 0;  // the year opening
    double jeYE = 0, slYE = 0;  // the balance (of an opening row: its JE, SL)
    double jfjeLJ = 0, jfslLJ = 0, dfjeLJ = 0, dfslLJ = 0;  // debits and credits of the year so far
};

// The figures of the new set's opening row.
struct CopiedOpening {
    double ncJE = 0, ncSL = 0;
    double JE = 0, SL = 0;
    double jfjeLJ = 0, jfslLJ = 0, dfjeLJ = 0, dfslLJ = 0;
};

// The opening row at the new start month `newMonth`: in a later year than the balance month, the
// balance is the year opening and the balance, nothing accumulated; in January, the year opening
// is the balance, nothing accumulated; else the year opening, the balance and the accumulations
// as the source gives them.
CopiedOpening CopiedOpeningRow(const SourceBalance& source, int newMonth, bool laterYear);

// ---- workbooks ----

// The name in set `toId` of the month-report workbook `name` of set `fromId`
// ("报表_帐套<fromId>_….xlsx", the extension in any letter case): its prefix "报表_帐套<fromId>_"
// becomes "报表_帐套<toId>_", the rest stays.  Empty when `name` is not one of set `fromId`'s.
QString RenamedReportBook(const QString& name, qint64 fromId, qint64 toId);

// ---- the receive ----

// A folder as the window shows it: trailing "/" added.
QString OtherFolderText(const QString& chosen);

// True when `dbname`, the database of a set of another installation, names a file in its
// sysdata/ folder itself: a plain name, no folder, not "." or "..".
bool IsPlainFileName(const QString& dbname);

// The messages of the receive.
QString ZtReceiveMsgOwnFolder();
// The chosen folder holds no sysdata/cwSys.mdb.
QString ZtReceiveMsgNoSystem(const QString& folder);
QString ZtReceiveMsgBadData();
QString ZtReceiveMsgNoSets();
QString ZtReceiveMsgNoneTicked();
QString ZtReceiveMsgSameName(const QString& name);
// A ticked set refused by the checks before the receive: the bad-data message, the set and why.
QString ZtReceiveMsgRefused(const QString& name, const QString& reason);
QString ZtReceiveMsgDone();
// A set that could not be received (it is then not there at all).
QString ZtReceiveMsgSetFailed(const QString& name);
