#pragma once

#include "core/devices/device.h"
#include "core/journal/sync_run.h"

#include <QDateTime>

#include <optional>

namespace zemtal {

// Why a terminal still lacks a change, as the panel knows it now.
struct TerminalWait {
    enum class Why {
        ValidatorStopped, // nothing is sent until the validator runs
        Unreachable,      // the terminal does not answer its ping (`since`)
        LeftBehind,       // the last run left it behind (`leftBehind`)
        BehindRefusal,    // it waits on an earlier change it refused
        Running,          // a run is taking it there
        NextRun,          // the next run takes it there
    };
    Why why = Why::NextRun;
    QDateTime since = {}; // wall time
    LeftBehind leftBehind = {};
};

// From the validator's life, the terminal's last known reachability and the runs. Use only on
// the UI thread.
TerminalWait terminalWait(const Device &terminal);

// What the run met at the terminal, when it left it behind.
std::optional<TerminalWait> leftBehindWait(const SyncRunReport &report, const Device &terminal);

} // namespace zemtal
