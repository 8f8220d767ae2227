#pragma once
// Receiving account sets from another installation of the system (接收账套 of 复制与接收账套,
// TfrmZTCopy): the operator points at that installation's data root, ticks sets of its ztGL,
// and each ticked set becomes a new set here with a new ID: its ztGL row column by column, its
// database, its report-definition workbook and its month-report workbooks (from the other root's
// 报表/ folder, or from the root itself in the old flat layout) under the new ID's names.  The
// received rows carry data level 82, and the data upgrade (DataUpgrade.h) then gives every
// received database this installation's tables, saved queries and month sums.
//
// The other installation is only read: its databases are opened read-only, nothing of it is ever
// written.  What comes from it is outside input, checked before anything is written here:
// its ztGL (a bounded number of rows of bounded size, every column this installation's ztGL has),
// each ticked set's database (a plain file name in its sysdata/, an SQLite database that passes
// the quick check and holds the account-set tables, SetDatabaseCheck.h) and the names, which may
// be none of this installation's (hidden sets too) nor equal among the ticked, letter case aside.
// A refusal writes nothing.  Each set is then received whole or not at all (NewAccountSet.h), and
// the data root's cw.ini asks for the upgrade before the first set is registered, so that a set
// received by a program copy killed before its upgrade ran is upgraded at the next start.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "accountsets/sets/DataUpgrade.h"

// One set of the other installation's list.
struct OtherZt {
    qint64 id = 0;
    QString mc;
};

enum class OtherFolderState {
    Ok,          // the sets are read
    OwnFolder,   // the folder is this installation's data root
    NoSystem,    // no sysdata/cwSys.mdb in it
    Unreadable,  // its cwSys.mdb does not open or holds no readable list of sets
};

// Checks the chosen folder `folder` (ending in "/"), compared with this installation's data root
// and system data folder as canonical paths, and reads the other installation's sets in the
// order of their names, then IDs.  `*why` tells why an Unreadable list was refused.
OtherFolderState ReadOtherInstallation(const QString& folder, std::vector<OtherZt>* sets,
                                       QString* why = nullptr);

// Where one set's receive is; tests stop the program there.
enum class ZtReceiveStep {
    Checked,          // every ticked set passed the checks; cw.ini asks for the upgrade
    RowWritten,       // the set's ztGL row is written (not yet committed)
    DatabaseCopied,   // its database is copied under a temporary name
    WorkbooksCopied,  // its workbooks are copied under temporary names
    DatabaseInPlace,  // its database has its own name
    Registered,       // every file has its own name; about to commit its row
    Committed,        // the set is registered
    Received,         // every set is registered, the upgrade about to run
};

struct ZtReceiveRequest {
    QString folder;     // the other data root, ending in "/"
    QStringList names;  // the ticked sets' names, in list order
};

struct ZtReceiveOptions {
    // Tests: called with the 0-based index of the set (of `names`) at each step (-1 for Checked
    // and Received); false fails the receive there.
    std::function<bool(int set, ZtReceiveStep step)> stepDone;
    // Handed to the data upgrade.
    UpgradeOptions upgrade;
};

struct ZtReceiveResult {
    int received = 0;       // sets received
    bool upgraded = false;  // the data upgrade ran and succeeded
    QString message;        // on failure: the text to show the operator
};

// Receives the ticked sets as described above.  False with the message in `result`:
// "所要接收的账套：【name】与目前系统中重名。…" or
// "另一Vantrel系统的数据不正确，无法接收！\n\n【name】 why" before anything is written;
// "账套【name】接收失败！" with the reason when a set could not be received (the sets before it
// stay received, the upgrade runs for them, the rest are not received).  True when every ticked set
// is received (the upgrade has run; it shows its own messages).
bool ReceiveZts(const ZtReceiveRequest& request, const ZtReceiveOptions& options,
                ZtReceiveResult* result);
