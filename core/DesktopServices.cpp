/*
 * Keeps one process-wide pointer, unlocked, which SetDesktopServices swaps and Desktop reads anew
 * at each call.
 */
#include "core/DesktopServices.h"

namespace {

class NoDesktop final : public DesktopServices {
public:
    bool OpenFile(const QString&) override { return false; }
    bool OpenUrl(const QString&) override { return false; }
    bool InternetConnected() override { return false; }
};

// Returns a reference to the pointer itself, so SetDesktopServices can assign through it.
DesktopServices*& Installed() {
    static DesktopServices* services = nullptr;
    return services;
}

}  // namespace

DesktopServices& Desktop() {
    static NoDesktop fallback;
    // A reference taken before a swap still names the earlier implementation.
    return Installed() ? *Installed() : fallback;
}

DesktopServices* SetDesktopServices(DesktopServices* services) {
    DesktopServices* previous = Installed();
    Installed() = services;
    return previous;
}
