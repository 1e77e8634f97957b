#pragma once

// One panel per work directory: a second one would change the sync journal and start and stop
// the validator behind the first one's back, and a receptionist who opens the icon twice
// gets two.

#include "utils/file_lock.h"

#include <memory>

namespace zemtal {

struct PanelClaim {
    // Held while the program runs; nothing when the work directory can't hold a lock (the
    // panel then runs without, and the console says why) or another panel holds it.
    std::unique_ptr<HeldLockFile> lock;
    bool alreadyOpen = false; // a living panel holds the work directory
};

// Marks the process as a running panel (for the installer), then takes the work directory's
// panel lock.
PanelClaim claimWorkDirectory();

// Says so, to the receptionist who started the second panel.
void showAlreadyOpen();

} // namespace zemtal
