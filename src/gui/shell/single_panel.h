#pragma once

// One panel per work directory: a second one would change the sync journal and start and stop
// the validator behind the first one's back, and a receptionist who opens the icon twice
// gets two. A second start on the PC where the panel runs brings its window forward; one on
// another PC that shares the work directory is told where the panel runs.

#include "core/support/file_lock.h"
#include "core/support/lock_freshness.h"
#include "core/support/window_summons.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QWidget;

namespace zemtal {

struct PanelClaim {
    QString workDirectory;
    // Held while the program runs; nothing when the work directory can't hold a lock (the
    // panel then runs without, and the console says why) or another panel holds it.
    std::unique_ptr<HeldLockFile> lock;
    std::unique_ptr<LockFreshness> freshness; // while the lock is held
    std::unique_ptr<WindowSummons> summons;   // while the lock is held
    bool alreadyOpen = false;                 // a panel holds the work directory
    std::optional<LockHolder> holder;         // that panel, when its lock file names it
    // That panel is dead, but its lock file can't be removed yet: a file server may keep a
    // crashed PC's handle open for a while.
    bool leftBehind = false;
};

struct ClaimTimings {
    // How often a lock file that a dead panel left, and that can't be removed yet, is tried
    // before the start gives up, and how long apart.
    int takeOverAttempts = 5;
    std::chrono::milliseconds takeOverPause = std::chrono::seconds(2);
    std::chrono::milliseconds refreshEvery = lockRefreshEvery;
};

// Marks the process as a running panel (for the installer), then takes the work directory's
// panel lock. Blocks while it tries again a lock file left behind. Once held, the lock is kept
// fresh; another PC that took it over (while this one slept) stops this panel's sending
// (SendingGuard).
PanelClaim claimWorkDirectory(ClaimTimings timings = {});

// For a second start: brings the running panel's window forward when it runs on this PC, or
// else says where it runs, to the receptionist who started this one. The program's exit status.
int giveWayToRunningPanel(const PanelClaim &claim);

// What the receptionist reads when another panel holds the work directory.
QString alreadyOpenText(const std::optional<LockHolder> &holder);
// What the receptionist reads when a dead panel's lock file can't be removed yet.
QString leftBehindText(const std::optional<LockHolder> &holder);

// While the claim holds the work directory, a second start on this PC brings `window` forward.
void bringForwardWhenStartedAgain(const PanelClaim &claim, QWidget *window);

} // namespace zemtal
