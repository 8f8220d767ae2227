#pragma once
// The rules of the compaction window TfrmQtClrDB ("清理数据", launcher 其他功能 icon 7): the
// ticked account sets' databases are compacted and repaired in place (CompactDb, its messages
// off), one after another in list order.  A database that another connection is using at that
// moment (IsDbInUse) is passed over without a word; a set whose database cannot be compacted is
// named in the closing message, with the reason, after "清理完毕！".

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

struct ClrDbSet {
    QString mc;      // the set's name
    QString dbname;  // its database (ztGL.dbname)
};

struct ClrDbOutcome {
    int compacted = 0;
    QStringList skipped;  // names of the sets passed over (in use)
    QStringList failed;   // "name：reason"
};

// Compacts the sets in order; `done` is called after each set (compacted, passed over or
// failed).  A set without a database name is left alone.
ClrDbOutcome CompactAccountSets(const std::vector<ClrDbSet>& sets,
                                const std::function<void()>& done = {});

// "清理完毕！", followed by the sets that could not be compacted.
QString ClrDbMsgDone(const ClrDbOutcome& outcome);
