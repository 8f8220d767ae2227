#include "core/platform/InternetState.h"

namespace {

class UnknownState final : public InternetState {
public:
    bool Connected() override { return true; }
};

InternetState*& Installed() {
    static InternetState* state = nullptr;
    return state;
}

}  // namespace

InternetState* SetInternetState(InternetState* state) {
    InternetState* previous = Installed();
    Installed() = state;
    return previous;
}

InternetState& CurrentInternetState() {
    static UnknownState unknown;
    return Installed() ? *Installed() : unknown;
}
