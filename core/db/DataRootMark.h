#pragma once
// Which program copies work in a data root (the folder of its cw.ini and of sysdata/).
//
// Every program copy marks the data root it works in for as long as it runs: it holds a shared
// lock on the data root's mark file, taken and kept as a database's open mark is (DbOpenMark.h),
// "<data root>/.inuse/data-root".  Whether another copy works in a data root is then told by the
// lock alone, whoever runs that copy (another user, on another display): no other process is
// read.  A copy that works in another data root holds another mark and does not count; a copy
// that was killed let its lock go with its process.
//
// Whether another copy holds the mark is told by taking it exclusively, which this copy's own
// shared lock would stand in the way of: a check lets go of its own mark, tries the exclusive lock
// without waiting and takes its mark again.  The three are one step for every other copy: a check
// holds the data root's probe lock (a lock file beside the mark, "<mark>.probe") throughout, so
// that two copies checking at once never both let go of their marks and find none.  A copy whose
// mark is missing after a check of its own (it could not be taken again, nor at start-up) keeps
// the probe lock in its place: another copy's check, which waits for the probe lock a moment
// only, counts it all the same.  The copy's next check takes the mark again and lets the probe
// lock go.
//
// Where the data root cannot carry a mark (read-only media, a mark folder the operator may not
// write) nothing can be told from it: OtherCopiesInDataRoot says Unknown then.

#include <QString>

#include "core/base/LockFile.h"
#include "core/db/DbOpenMark.h"

// The mark file of the data root `root` (a folder, with or without its closing "/").
QString DataRootMarkPath(const QString& root);

enum class OtherCopies {
    None,     // no other program copy works in the data root
    Some,     // at least one other copy does
    Unknown,  // the data root carries no mark (see above)
};

// The data root marked for this program copy while the object lives (start-up holds one for the
// whole run).  A mark that cannot be kept leaves the object without it; the program runs all the
// same.
class DataRootMark {
public:
    explicit DataRootMark(const QString& root);
    ~DataRootMark();
    DataRootMark(const DataRootMark&) = delete;
    DataRootMark& operator=(const DataRootMark&) = delete;

    // The mark is held (not the probe lock standing in for it).
    bool IsHeld() const { return mark_.IsHeld(); }

private:
    friend OtherCopies OtherCopiesInDataRoot(const QString& root);
    QString path_;
    DbDetail::OpenMark mark_;
    LockFile standIn_;  // the probe lock, held while the mark could not be taken again
};

// Whether another program copy works in the data root `root`, not counting this copy's own
// DataRootMark, which it holds again afterwards (see above).
OtherCopies OtherCopiesInDataRoot(const QString& root);
