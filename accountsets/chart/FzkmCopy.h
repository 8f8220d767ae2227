#pragma once
// Copying auxiliary items (fzkmGL) from another account set of the installation into the set of
// the chart-of-accounts window (TfrmJcFz2FrmQtZT, "从其他账套导入辅助科目"): the items the target
// lacks (same kind bh and the same name mc exactly as stored) are copied with every column but the
// ID; optionally only the items that carry a balance at the end of a chosen month in the source,
// read from the source's saved query JDY_YM_Kmfz5 (month-end balance per account and item).
//
// The copy is one transaction on the target: a failure copies nothing.

#include <functional>

#include <QString>

struct FzkmCopyRequest {
    QString fromDb;  // QtZtFromDbName
    QString toDb;    // QtZtToDbName
    bool onlyWithBalance = false;
    QString year;
    QString month;
};

// The refusals before a run, in order, or an empty text when it may run: no source, the source
// is the target, the balance option without year or month.
QString FzkmCopyRefusal(const FzkmCopyRequest& request);

// Copies; `step` (optional) is called once per source item after `started(total)`.  True with the
// number copied in `*count`; false with the reason, nothing copied.
bool CopyFzkmFromOtherZt(const FzkmCopyRequest& request, int* count, QString* error,
                         const std::function<void(int total)>& started = {},
                         const std::function<void()>& step = {});

// The closing message of a run.
QString FzkmCopyDoneText(int count);
