#pragma once

// Starting and stopping the validator service. Each reports an outcome; the pages word it.

#include "core/platform/platform.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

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

enum class StartOutcome {
    Started,
    EarlierNotStopped, // a validator outlived its termination: nothing was launched beside it
    NotDownloaded,     // there is no executable
    EndedAtLaunch,     // it ended before it answered
    NotAnswering,      // it could not be launched, or gave no 2xx answer in time
    ForeignValidator,  // another work directory's validator holds the port: nothing was ended
};

struct StartReport {
    StartOutcome outcome = StartOutcome::NotAnswering;
    int exitCode = 0; // EndedAtLaunch: how it ended
    // A failed start whose validator then outlived its termination.
    bool leftRunning = false;
    // ForeignValidator: the work directory of the validator that answers.
    QString foreignWorkDirectory;
    // NotAnswering or EndedAtLaunch: why the system would not run it, when it said.
    std::optional<platform::LaunchFailure> launchFailure;
};

// Stops any running instance (and launches nothing when one remains), launches the executable
// detached and checks GET /config, again while the connection is refused or reset
// (startTimings()). Raises the loading overlay and holds the validator's life while it runs;
// the life is Running after a start, Failed after a failed one, Foreign when another work
// directory's validator holds the port (which is never ended: it serves another account),
// and as it was when an earlier validator could not be stopped. Console lines for every
// failure. Never throws.
QCoro::Task<StartReport> startValidator();

enum class StopOutcome {
    Stopped,
    ProcessRemains, // one outlived its termination (denied): the life is left as it was
};

// Force-terminates every validator process; the life is then Stopped. Never throws.
QCoro::Task<StopOutcome> stopValidator();

} // namespace zemtal
