/*
 * Passes local paths and addresses to QDesktopServices, and answers the connection question from
 * QNetworkInformation.
 */
#include "core/DesktopServicesQt.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <QUrl>

bool DesktopServicesQt::OpenFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopServicesQt::OpenUrl(const QString& url) {
    // fromUserInput supplies a missing scheme, so a bare host name typed by the user still opens
    // as a web address.
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

bool DesktopServicesQt::InternetConnected() {
    // A backend that is already loaded is reused.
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
