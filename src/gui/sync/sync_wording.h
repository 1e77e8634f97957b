#pragma once

// How the synchronisation's texts name a terminal and a journal's change, and what a run
// left undone.

#include "core/devices/device.h"
#include "core/journal/sync_register.h"
#include "core/journal/sync_run.h"

#include <QString>

namespace zemtal {

// "Entrada (127.0.0.11)".
QString describeTerminal(const Device &terminal);

// "el alta de Ana (7)" or "la baja de Ana (7)".
QString describeSyncChange(const SyncRegister &change);

// "No se pudo enviar la baja de Ana (7) al dispositivo Salida (127.0.0.12): el validador no
// respondió."
QString describeLeftBehind(const LeftBehind &left);

// "El dispositivo Entrada (127.0.0.11) rechazó el alta de Ana (7): Terminal not found (estado
// 404)."
QString describeSyncRefusal(const SyncRefusal &refusal);

// What a run left undone, for the staff, a line each: every terminal left behind other than by
// a refusal, then the journal or terminal list that let it down; empty when nothing was.
QString describeSyncRunUndone(const SyncRunReport &report);

} // namespace zemtal
