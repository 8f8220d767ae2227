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
    // This copy's own shared lock would stand in the way of the exclusive one that tells whether
    // anyone else holds the mark: it is let go for the test and taken again.
    std::vector<DataRootMark*> own;
    for (DataRootMark* mark : OwnMarks()) {
        if (mark->path_ == path && mark->mark_.IsHeld()) {
            mark->mark_.Release();
            own.push_back(mark);
        }
    }
    OpenMark probe;
    const OpenMark::Result result = probe.Take(MarkedName(root), OpenMark::Kind::Exclusive, 0);
    probe.Release();
    for (DataRootMark* mark : own) {
        // Waits only for another copy's test like this one.
        mark->mark_.Take(MarkedName(root), OpenMark::Kind::Shared, DbDetail::kBusyTimeoutMs);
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
