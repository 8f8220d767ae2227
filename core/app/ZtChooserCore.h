#pragma once
// The account-set choosers without widgets: the query that lists the account sets a window may
// offer (ztGL of cwSys.mdb: mc the name, xh the order key, dbname the database file, IsSelect
// hidden, pause paused), the messages when there is none, and the test that a set's
// database file exists.  The fill routines of ZtChooser.h put the names into a window's combo,
// list or check-list box.

#include <QString>

// The select of the sets to offer: hidden sets never, paused sets only when `includePaused`;
// ordered by xh (as text), then ID.
QString ZtListSql(bool includePaused);

// The message shown when no set qualifies.
QString NoAccountSetText(bool includePaused);

// True when the database file of an account set exists.  `dbFile` is a dbname of ztGL or a full
// path, placed as GetDbFullName places it (neither trimmed nor changed in case).  Otherwise, when
// `showMsg`, shows "账套所对应的数据库不存在!"; returns false.
bool ZtDbExists(const QString& dbFile, bool showMsg);
