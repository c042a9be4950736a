/*
 * Reports whether the network is reachable, loading a Qt reachability backend when none is loaded
 * yet.
 */
#include "sensors/Connectivity.h"

#include <QNetworkInformation>

NetworkConnectivity::NetworkConnectivity()
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

bool NetworkConnectivity::isOnline() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return true;
    const auto reachability = info->reachability();
    // Any other reachability, such as disconnected or local-only, gives false.
    return reachability == QNetworkInformation::Reachability::Online ||
           reachability == QNetworkInformation::Reachability::Unknown;
}
