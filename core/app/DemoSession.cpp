#include "core/app/DemoSession.h"

#include "core/base/DemoSwitch.h"

namespace {

bool& Running() {
    static bool running = false;
    return running;
}

}  // namespace

bool DemoSessionRunning() {
    return Running();
}

bool BeginDemoSession() {
    if (Running()) {
        return false;
    }
    Running() = true;
    return true;
}

void EndDemoSession() {
    if (!Running()) {
        return;
    }
    Running() = false;
    SetDemoSwitch(false);
}
