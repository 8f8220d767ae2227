#pragma once
// Copying an account set of this installation into a new one (复制账套 of 复制与接收账套,
// TfrmZTCopy), as a complete copy (every table and row, the source's start and bookkeeping months)
// or a partial one (the chart always; as ticked the auxiliary items, the opening balances rebuilt
// for a new start month (ZTCopyCore.h), the period-end definitions, the report workbooks and the
// company details; never a voucher).  The new set's ztGL row (cwSys.mdb):
//
//   column                         complete copy   partial copy
//   mc, py, wb                     the new name and its search codes
//   dbname, bbXls                  cw<ID>.mdb, 报表定义_帐套<ID>.xlsx
//   kjgs, bbMode, eMail            the source's
//   beginYear/Month, jzYear/Month  the source's    the new start month, both
//   dwmc                           the source's    with 基本信息 the source's, else "(单位名称)"
//   dwzg, dwkj, dwsh, dwjz         the source's    with 基本信息 the source's, else empty
// (xh, the contact, bank and remark columns stay empty, IsSelect and pause false.)
//
// A copy is all or nothing, also when the program is killed midway (NewAccountSet.h): the new
// database starts as a consistent snapshot of the source (right while another program copy writes
// vouchers into it) under a temporary name; a partial copy reads the source's balances from that
// snapshot, then rebuilds it in one transaction (items emptied unless kept, opening rows rebuilt,
// period-end definitions emptied unless kept, every voucher line and its month sum removed) and
// writes it compacted, without the free pages of the removed lines; the report-definition
// workbook 报表定义_帐套<source>.xlsx and every month report 报表_帐套<source>_….xlsx of the report
// folder are copied under the new set's names; all move into place just before the row commits.
// A failure leaves nothing.  The month sums (pzYjGL) of the new set agree with its lines: a
// complete copy has the source's lines and sums, a partial copy has neither.

#include <functional>

#include <QString>
#include <QStringList>

// What the copy page asks for (after CheckCopyInput passed).
struct ZtCopyRequest {
    bool complete = false;  // rdoCopy1
    QString name;           // the new set's name, trimmed
    qint64 sourceId = 0;    // ztGL.ID of the source set
    int beginYear = 0;      // the new start month of a partial copy
    int beginMonth = 0;
    bool base = false;  // chkBase: company name and signers
    bool fzkm = false;  // chkFzkm: auxiliary items (with the fixed-asset cards)
    bool csye = false;  // chkCsye: opening balances (the items are kept then too)
    bool qmpz = true;   // chkQmpz: period-end definitions
    bool bbsj = true;   // chkBbsj: report workbooks
};

// The steps of a copy, in order; tests make one of them fail (or stop the program there).
enum class ZtCopyStep {
    RowWritten,       // the ztGL row is written (not yet committed)
    DatabaseCopied,   // the snapshot of the source exists under a temporary name
    DatabaseReady,    // the new database is complete under its temporary name
    WorkbooksCopied,  // the workbooks are copied under their temporary names
    DatabaseInPlace,  // the database has its own name cw<ID>.mdb
    Registered,       // every file has its own name; about to commit the ztGL row
    Committed,        // the set is registered (the answer of the hook is not asked here)
};

struct ZtCopyOptions {
    // The upper bar (0..100), after each step.
    std::function<void(int)> progress;
    // The lower bar: the number of opening rows to write, then once per row written.
    std::function<void(int total)> balanceRowsStarted;
    std::function<void()> balanceRowWritten;
    // Called about ten times a second while one long statement runs (the window paints).
    std::function<void()> busy;
    // Tests: returning false at a step makes the copy fail there.
    std::function<bool(ZtCopyStep)> stepDone;
};

struct ZtCopyResult {
    qint64 id = 0;        // ID of the new set
    int balanceRows = 0;  // opening rows written
    QString message;      // on failure: the text to show the operator
};

// Names (mc) of every account set, hidden and paused ones too.  False, with why, when cwSys.mdb
// cannot be read.
bool ReadAllZtNames(QStringList* names, QString* why);

// Copies as described above.  False leaves cwSys.mdb and the folders as they were, with the
// message in `result`: "请选择一个源账套！" or "源账套所对应的数据库不存在，无法复制！" when the
// source was removed meanwhile; "已存在同名账套!\r\r请另起一个账套名称。" when another program copy
// took the name meanwhile; "系统要产生的文件：<name>已存在同名文件，无法创建！" when a file of the
// new set's name appeared meanwhile (it is left untouched); else "复制失败！" with the reason
// (DbFailureText), a damaged or foreign source database included, and a copy or test of the
// source that the system cannot serve (no thread to run on, no memory; WorkThread.h).
bool CopyZt(const ZtCopyRequest& request, const ZtCopyOptions& options, ZtCopyResult* result);
