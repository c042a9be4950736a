#pragma once

#include "sensors/Connectivity.h"

// The network as the test decides it.
class FixedConnectivity : public Connectivity
{
public:
    explicit FixedConnectivity(bool online) : m_online(online) {}
    bool isOnline() const override { return m_online; }

private:
    bool m_online;
};
