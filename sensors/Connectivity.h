#pragma once

// Whether the computer is online, asked before the map page is loaded.
// Behind an interface so that tests can decide the answer.
class Connectivity
{
public:
    virtual ~Connectivity() = default;
    virtual bool isOnline() const = 0;
};

// The platform's answer through Qt's network information. When no backend
// can tell (none installed, or the state is unknown) the computer counts as
// online: the map page itself is local, so loading it costs nothing.
class NetworkConnectivity : public Connectivity
{
public:
    NetworkConnectivity();
    bool isOnline() const override;
};
