#pragma once

// What both sides of the soak read from the environment: scripts/soak's settings, the mix of
// faults (ZEMTAL_SOAK_FAULTS, or the default one), and what the supervisor tells each panel
// it starts.

#include <QString>

#include <chrono>

namespace zemtal::soak {

// Set for a panel the supervisor starts: the same program then plays the panel.
inline constexpr char roleVariable[] = "ZEMTAL_SOAK_ROLE";
inline constexpr char panelRole[] = "panel";
// The panel's seed, the first customer id it adds, and until when (ms since the epoch) it
// makes changes; without an end, it is the last panel, which settles and synchronises.
inline constexpr char panelSeedVariable[] = "ZEMTAL_SOAK_PANEL_SEED";
inline constexpr char firstIdVariable[] = "ZEMTAL_SOAK_PANEL_FIRST_ID";
inline constexpr char untilVariable[] = "ZEMTAL_SOAK_PANEL_UNTIL";
inline constexpr char ledgerVariable[] = "ZEMTAL_SOAK_LEDGER";
// Set for a panel that plays one on another PC sharing the work directory: that PC's name.
inline constexpr char panelHostVariable[] = "ZEMTAL_SOAK_PANEL_HOST";
// Read by the disk-full library preloaded into the panel (disk_full_shim.cpp).
inline constexpr char fullFolderVariable[] = "ZEMTAL_SOAK_FULL_FOLDER";
inline constexpr char fullMarkerVariable[] = "ZEMTAL_SOAK_FULL_MARKER";

// How long another PC's panel lock may stay unrefreshed before it is taken over, in place of
// minutes; the panels refresh theirs every second.
inline constexpr std::chrono::seconds lockStaleAfter{8};
inline constexpr std::chrono::seconds panelLockRefreshEvery{1};

// The variable's whole number when it is one above 0, else the fallback.
qint64 environmentNumber(const char *name, qint64 fallback);

struct FaultMix {
    QString standInRates; // the stand-in's own (late, error, reset, refuse, silent)
    bool terminalsNeedCustomers =
        false; // the stand-in's terminals refuse changes of unknown customers
    // Chances per second, of faults the supervisor makes.
    double validatorKill = 0;
    double configAbsence = 0;
    double configNull = 0;
    double panelKill = 0;
    double diskFull = 0;
    double terminalOut = 0;
    double journalDamage = 0;
    double lockTaken = 0;
    // Chances per action, of faults the panel's driver makes.
    double sameCustomer = 0;
    double addAgain = 0;
};

// ZEMTAL_SOAK_FAULTS's mix, or the default one.
FaultMix faultMix();

} // namespace zemtal::soak
