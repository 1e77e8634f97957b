#pragma once

// How every page names a terminal and a customer change in its texts.

#include "core/devices/device.h"
#include "core/journal/sync_register.h"

#include <QString>

namespace zemtal {

// "Entrada (127.0.0.11)".
QString describeTerminal(const Device &terminal);

// "el alta de Ana (7)" or "la baja de Ana (7)".
QString describeChange(SyncAction action, const QString &userName, const QString &userId);
QString describeSyncChange(const SyncRegister &change);

} // namespace zemtal
