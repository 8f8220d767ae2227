#pragma once
// The desktop layer of the running program: files and web addresses open with the desktop's
// default programs (QDesktopServices), and the Internet state comes from the system's network
// information backend (QNetworkInformation).

#include "core/DesktopServices.h"

class DesktopServicesQt final : public DesktopServices {
public:
    bool OpenFile(const QString& path) override;
    bool OpenUrl(const QString& url) override;
    // Online, or the state cannot be known (no backend on this system): true, and the browser
    // decides.  Disconnected or only a local network: false.
    bool InternetConnected() override;
};
