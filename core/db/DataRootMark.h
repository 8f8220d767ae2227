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
// Where the data root cannot carry a mark (read-only media, a mark folder the operator may not
// write) nothing can be told from it: OtherCopiesInDataRoot says Unknown then.

#include <QString>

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

    bool IsHeld() const { return mark_.IsHeld(); }

private:
    friend OtherCopies OtherCopiesInDataRoot(const QString& root);
    QString path_;
    DbDetail::OpenMark mark_;
};

// Whether another program copy works in the data root `root`, not counting this copy's own
// DataRootMark, which it holds again afterwards.
OtherCopies OtherCopiesInDataRoot(const QString& root);
