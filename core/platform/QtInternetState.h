#pragma once
// The Internet state of the running program, from the system's network information backend
// (QNetworkInformation).  Online, or no backend on this system (the state cannot be known):
// connected.  Disconnected, or only a local network or a captive site: not connected.

#include "core/platform/InternetState.h"

class QtInternetState final : public InternetState {
public:
    bool Connected() override;
};
