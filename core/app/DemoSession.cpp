#include "core/app/DemoSession.h"

#include "core/base/MyPubStatus.h"

bool DemoRunning = false;

namespace {
QString& SavedQx() {
    static QString qx;
    return qx;
}
}  // namespace

bool BeginDemoSession() {
    if (DemoRunning) {
        return false;
    }
    SavedQx() = CurUserQx;
    CurUserQx.clear();
    DemoRunning = true;
    return true;
}

void EndDemoSession() {
    if (!DemoRunning) {
        return;
    }
    CurUserQx = SavedQx();
    SavedQx().clear();
    DemoRunning = false;
}
