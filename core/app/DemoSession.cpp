#include "core/app/DemoSession.h"

#include "core/base/MyPubStatus.h"

namespace {

// The session of the run: whether one runs, and the rights string it put aside.
struct Session {
    bool running = false;
    QString savedQx;
};

Session& Current() {
    static Session session;
    return session;
}

}  // namespace

bool DemoSessionRunning() {
    return Current().running;
}

bool BeginDemoSession() {
    Session& session = Current();
    if (session.running) {
        return false;
    }
    session.savedQx = CurUserQx;
    CurUserQx.clear();
    session.running = true;
    return true;
}

void EndDemoSession() {
    Session& session = Current();
    if (!session.running) {
        return;
    }
    CurUserQx = session.savedQx;
    session.savedQx.clear();
    session.running = false;
}
