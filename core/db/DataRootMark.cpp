#include "core/db/DataRootMark.h"

#include <algorithm>
#include <vector>

#include "core/db/DbConnectionPool.h"

namespace {

// The marks this program copy holds (start-up's; tests make more).
std::vector<DataRootMark*>& OwnMarks() {
    static std::vector<DataRootMark*> marks;
    return marks;
}

// The name whose open mark (DbOpenMark.h) is the data root's mark.
QString MarkedName(const QString& root) {
    QString folder = root;
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder + QStringLiteral("/data-root");
}

// The probe lock beside the mark file (DataRootMark.h).
const QString kProbeSuffix = QStringLiteral(".probe");
// A check holds the probe lock for a moment: one held longer stands in for a copy's mark.
constexpr int kProbeWaitMs = 2000;

}  // namespace

QString DataRootMarkPath(const QString& root) {
    return DbDetail::OpenMarkPath(MarkedName(root));
}

DataRootMark::DataRootMark(const QString& root) : path_(DataRootMarkPath(root)) {
    mark_.Take(MarkedName(root), DbDetail::OpenMark::Kind::Shared, DbDetail::kBusyTimeoutMs);
    OwnMarks().push_back(this);
}

DataRootMark::~DataRootMark() {
    auto& marks = OwnMarks();
    marks.erase(std::remove(marks.begin(), marks.end(), this), marks.end());
}

OtherCopies OtherCopiesInDataRoot(const QString& root) {
    using DbDetail::OpenMark;
    const QString path = DataRootMarkPath(root);
    const QString name = MarkedName(root);
    std::vector<DataRootMark*> own;
    bool standingIn = false;  // this copy holds the probe lock already
    for (DataRootMark* mark : OwnMarks()) {
        if (mark->path_ == path) {
            own.push_back(mark);
            standingIn = standingIn || mark->standIn_.IsHeld();
        }
    }
    LockFile probeLock;
    if (!standingIn) {
        switch (probeLock.Take(path + kProbeSuffix, LockFile::Kind::Exclusive, kProbeWaitMs,
                               LockFile::Folder::Make)) {
            case LockFile::Result::Held:
                break;
            case LockFile::Result::Busy:
                // A copy keeps it in place of its mark, or checks for longer than any check takes.
                return OtherCopies::Some;
            case LockFile::Result::Unavailable:
                return OtherCopies::Unknown;
        }
    }
    // This copy's own shared lock would stand in the way of the exclusive one that tells whether
    // anyone else holds the mark: it is let go for the test and taken again.  Nobody else tests
    // meanwhile, so nobody else finds it missing.
    std::vector<DataRootMark*> released;
    for (DataRootMark* mark : own) {
        if (mark->mark_.IsHeld()) {
            mark->mark_.Release();
            released.push_back(mark);
        }
    }
    OpenMark probe;
    const OpenMark::Result result = probe.Take(name, OpenMark::Kind::Exclusive, 0);
    probe.Release();
    bool allHeld = true;
    for (DataRootMark* mark : own) {
        // A mark let go for the test waits only for an exclusive holder of a moment (a program
        // copy removing the marks that killed copies left); one that was missing before is tried
        // once.
        const bool wasHeld = std::find(released.begin(), released.end(), mark) != released.end();
        mark->mark_.Take(name, OpenMark::Kind::Shared, wasHeld ? DbDetail::kBusyTimeoutMs : 0);
        allHeld = allHeld && mark->mark_.IsHeld();
    }
    for (DataRootMark* mark : own) {
        if (allHeld) {
            mark->standIn_.Release();
        } else if (!mark->mark_.IsHeld() && probeLock.IsHeld() &&
                   result != OpenMark::Result::Unavailable) {
            // Where the data root carries marks, the other copies' checks count this copy by the
            // probe lock until a check of its own takes the mark again.
            mark->standIn_ = std::move(probeLock);
        }
    }
    switch (result) {
        case OpenMark::Result::Held:
            return OtherCopies::None;
        case OpenMark::Result::Busy:
            return OtherCopies::Some;
        case OpenMark::Result::Unavailable:
            break;
    }
    return OtherCopies::Unknown;
}
