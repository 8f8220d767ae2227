/*
 * Keeps the one installed link of each kind in a function-local static that starts empty; the
 * setters swap and return the old link, while the getters refer to the live one.
 */
#include "vouchers/entry/PzSrLinks.h"

#include <utility>

namespace {

PzSrCalcLink& CalcLink() {
    static PzSrCalcLink link;
    return link;
}

PzSrHelpLink& HelpLink() {
    static PzSrHelpLink link;
    return link;
}

}  // namespace

PzSrCalcLink SetPzSrCalcLink(PzSrCalcLink link) {
    return std::exchange(CalcLink(), std::move(link));
}

PzSrHelpLink SetPzSrHelpLink(PzSrHelpLink link) {
    return std::exchange(HelpLink(), std::move(link));
}

const PzSrCalcLink& CurrentPzSrCalcLink() {
    return CalcLink();
}

const PzSrHelpLink& CurrentPzSrHelpLink() {
    return HelpLink();
}
