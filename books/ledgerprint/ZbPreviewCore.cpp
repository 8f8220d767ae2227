/*
 * Steps the preview's position through accounts and pages with one shared rule, where 0 stands for
 * "no move" because valid numbers start at 1.
 */
#include "books/ledgerprint/ZbPreviewCore.h"

#include <algorithm>

namespace {

// The new number of a step among 1 .. count, or 0 when the button does not act there.
int Step(int at, int count, ZbPreviewStep step) {
    // Raised to 1 so that std::clamp below never gets an upper bound under its lower one when
    // count is 0.
    const int last = std::max(1, count);
    switch (step) {
        case ZbPreviewStep::First:
            return at != 1 ? 1 : 0;
        case ZbPreviewStep::Prior:
            return at != 1 ? std::max(1, at - 1) : 0;
        case ZbPreviewStep::Next:
            return at != count ? std::clamp(at + 1, 1, last) : 0;
        case ZbPreviewStep::Last:
            return at != count ? last : 0;
    }
    return 0;
}

}  // namespace

bool MoveZbPreviewAccount(ZbPreviewPosition* p, ZbPreviewStep step) {
    const int km = Step(p->kmNo, p->kmCount, step);
    if (km == 0) {
        return false;
    }
    p->kmNo = km;
    // Only the page number is reset; pgCount still belongs to the former account until the caller
    // sets it.
    p->pgNo = 1;
    return true;
}

bool MoveZbPreviewPage(ZbPreviewPosition* p, ZbPreviewStep step) {
    const int page = Step(p->pgNo, p->pgCount, step);
    if (page == 0) {
        return false;
    }
    p->pgNo = page;
    return true;
}

QString ZbPreviewKmNoText(const ZbPreviewPosition& p) {
    return QStringLiteral("科目：第%1个，共%2个").arg(p.kmNo).arg(p.kmCount);
}

QString ZbPreviewPageNoText(const ZbPreviewPosition& p) {
    return QStringLiteral("当前科目的页码：%1/%2").arg(p.pgNo).arg(p.pgCount);
}
