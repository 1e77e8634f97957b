#pragma once

// Which process listens on a TCP port of this PC, and the programs it descends from: the
// port belongs to the whole PC, while each account has a validator of its own.

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace zemtal::platform {

struct PortListener {
    // Nothing listens on the port.
    bool none = false;
    // The listener's executable first, then its parent's, and so on up its ancestors; an
    // entry is empty where that process can't be read (another account's, or gone).
    QStringList executables;
    // Why the listener's own executable is unknown (its entry is then empty, or there is none).
    QString why;
};

// The process listening on `port` on a loopback or any address, and its ancestors' programs
// (Windows: GetExtendedTcpTable and the process list; Linux: /proc/net/tcp and tcp6, the
// socket's inode among each process's descriptors, and each one's parent).
PortListener findPortListener(std::uint16_t port);

// How long this PC has slept (standby or hibernation) since it started: the clock that
// counts sleep minus the one that doesn't (Windows: QueryInterruptTime and
// QueryUnbiasedInterruptTime; Linux: CLOCK_BOOTTIME and CLOCK_MONOTONIC). Growth between two
// reads means the PC slept and resumed in between. systemTools().timeAsleep replaces it.
std::chrono::milliseconds timeAsleep();

} // namespace zemtal::platform
