#pragma once
// Creating an account set (账套): one new ztGL row in cwSys.mdb, its own database cw<ID>.mdb
// copied from the blank cwWrk.mdb, and, when an accounting system is chosen, that system's chart
// of accounts (kjkmGL0), sample items (fzkmGL0) and period-end definitions (pzautoMcGL2_0,
// pzautoDyGL2_0) from cwFrm.mdb, plus a copy of its report-definition workbook.  Also the reads
// of cwFrm.mdb and cwSys.mdb the creation wizard needs.
//
// Creation is all or nothing, also when the program is killed midway, as every making of a set
// is (NewAccountSet.h): the ztGL row is written inside one transaction of cwSys.mdb that commits
// only after the new files are complete; the database (and the workbook copy) are built under
// temporary names ("cw<ID>.mdb.creating") and moved to their own names just before the commit;
// on a failure the transaction rolls back and the files this creation made are removed, and what
// a killed creation left is removed by the next making.  No row ever stays behind holding
// "tmp.mdb".

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "accountsets/sets/ZtAddCore.h"

// The accounting systems of cwFrm.mdb ("select * from zdGL0 order by xh,zdbh"); false when the
// database cannot be read (`systems` is then empty).
bool ReadZdTemplates(std::vector<ZdTemplate>* systems);

// One account of a template chart, as the wizard's preview shows it.
struct ZtPreviewRow {
    QString dm;
    QString mc;
    int jc = 1;
};

// The chart of system `zdbh` ordered by code; false when cwFrm.mdb cannot be read.
bool ReadTemplateChart(const QString& zdbh, std::vector<ZtPreviewRow>* rows);

// Names (mc) of every account set, hidden and paused ones included; false when cwSys.mdb cannot
// be read.
bool ReadZtNames(QStringList* names);

// The steps of a creation, in order; tests make one of them fail (or stop the program there).
enum class ZtCreateStep {
    RowWritten,       // the ztGL row holds its ID and file names (not yet committed)
    DatabaseCopied,   // the new database exists under its temporary name
    WorkbookCopied,   // the system's workbook is copied under its temporary name (or none)
    ChartCopied,      // the chart is in the new database, inside its uncommitted transaction
    TemplatesCopied,  // chart, items and definitions are committed in the new database
    DatabaseInPlace,  // the database has its own name cw<ID>.mdb
    Registered,       // the workbook has its own name too; about to commit the ztGL row
    Committed,        // the set is registered (the answer of the hook is not asked here)
};

struct ZtCreateOptions {
    // Called after each step with the progress bar position (0..100).
    std::function<void(int)> progress;
    // Tests: returning false at a step makes the creation fail there.
    std::function<bool(ZtCreateStep)> stepDone;
};

struct ZtCreateResult {
    qint64 id = 0;    // ID of the new set
    QString message;  // on failure: the text to show the operator
};

// Creates the set from checked input (CheckZtAddInput passed); `system` is the chosen template,
// nullptr for "( 不选择 )".  The new set's ID is above every ID handed out before and one whose
// database and workbook names are free: a stray file named cw<ID>.mdb or 报表定义_帐套<ID>.xlsx
// that no creation recorded as its own is passed over and left untouched, never taken over.
// False leaves cwSys.mdb, the data folder and the workbooks as they were, with the message in
// `result`: "无法创建！请检查。" when cwSys.mdb cannot be opened or written,
// "系统要产生的文件 <name> 已经同名文件存在，无法创建！请先将该文件删除或移出当前文件夹。"
// when a file of the new set's database or workbook name appeared while the set was being made
// (it is left untouched), else "创建失败！请检查。" (a name the unique index refuses, a copy or a
// template that fails).
bool CreateZt(const ZtAddInput& input, const ZdTemplate* system, const ZtCreateOptions& options,
              ZtCreateResult* result);
