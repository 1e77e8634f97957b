#pragma once

// Finding, starting, checking and stopping the validator service.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

namespace zemtal {

// The waits of a start; tests shorten them.
struct StartTimings {
    // Before a launch, for the old instance to let go of its port; after it, before the first
    // check, for the new one to open it.
    std::chrono::milliseconds settle = std::chrono::seconds(2);
    // Between checks while the validator refuses the connection (it has not opened its port).
    std::chrono::milliseconds retryInterval = std::chrono::milliseconds(500);
    // From the launch: no check starts after it, and a running check is cut there. A cold PC
    // or an antivirus scanning a fresh executable can keep the port closed for many seconds.
    std::chrono::milliseconds answerLimit = std::chrono::seconds(30);
};
StartTimings &startTimings();

// The validator executable in the work directory (creates the work directory if missing).
QString getServerExecutablePath();

// Stops any running instance (and launches nothing when one remains), launches the executable
// detached and checks GET /config, again while the connection is refused or reset
// (startTimings()). Raises isLoading while it runs; sets isActive when a check answers 2xx.
// Notifications go out on behalf of `context` (which may be gone by then). Never throws.
QCoro::Task<bool> startServer(QPointer<QWidget> context);

// Force-terminates every validator process. True, with isActive cleared, when none remains;
// false when one outlived its termination (denied): isActive is left as it was, and the error
// notification goes out on behalf of `context`. Never throws.
QCoro::Task<bool> stopServer(QPointer<QWidget> context);

} // namespace zemtal
