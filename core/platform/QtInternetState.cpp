#include "core/platform/QtInternetState.h"

#include <QNetworkInformation>

bool QtInternetState::Connected() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return true;
    }
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) {
        return true;
    }
    switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Unknown:
            return true;
        default:
            return false;
    }
}
