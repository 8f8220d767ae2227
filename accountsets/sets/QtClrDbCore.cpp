/*
 * Compacts the databases of account sets one by one, going on after a failure, and words the
 * closing message from the collected outcome.
 */
#include "accountsets/sets/QtClrDbCore.h"

#include "core/db/MyDBUtils.h"

ClrDbOutcome CompactAccountSets(const std::vector<ClrDbSet>& sets,
                                const std::function<void()>& done) {
    ClrDbOutcome outcome;
    for (const ClrDbSet& set : sets) {
        const QString dbname = set.dbname.trimmed();
        if (!dbname.isEmpty()) {
            const QString path = GetDbFullName(dbname);
            QString why;
            if (IsDbInUse(path)) {
                outcome.skipped << set.mc;
            } else if (CompactDb(path, false, &why)) {
                ++outcome.compacted;
            } else {
                outcome.failed << set.mc + QStringLiteral("：") + why;
            }
        }
        // Runs for blank, skipped and failed sets too, so a caller counting calls reaches
        // sets.size().
        if (done) {
            done();
        }
    }
    return outcome;
}

QString ClrDbMsgDone(const ClrDbOutcome& outcome) {
    QString text = QStringLiteral("清理完毕！");
    // Sets skipped as in use are not mentioned in this text.
    if (!outcome.failed.isEmpty()) {
        text += QStringLiteral("\n\n以下账套未能清理：\n") + outcome.failed.join(u'\n');
    }
    return text;
}
