#pragma once

#include <QtGlobal>

// What this running viewer brings to every session, whichever unit it connects to.
struct ViewerSettings
{
    // This instance's UDP base port: replies and local control come to it, and every connect names it.
    quint16 udpBasePort = 0;
    // Control messages go over the TCP control channel without a UDP service check (TCP_ONLY, a proxy
    // port, or the test panel).
    bool forceTcp = false;
    // The AUDIO switch.
    bool audioEnabled = false;
};
