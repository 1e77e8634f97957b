#pragma once

// What a synchronisation run left undone, as the synchronisation page says it.

#include "core/journal/sync_run.h"
#include "gui/common/change_wording.h"

#include <QString>

namespace zemtal {

// A change a terminal refused: "El dispositivo Entrada (127.0.0.11) no aceptó el alta de Ana
// (7): el validador no conoce ese dispositivo (estado 404); … Ana todavía no puede entrar por
// ese dispositivo."
QString describeRefusal(const SyncRefusal &refusal);

// Why a run left a terminal behind: "el dispositivo no respondió a tiempo".
QString leftBehindReason(const LeftBehind &left);

// "No se pudo enviar la baja de Ana (7) al dispositivo Salida (127.0.0.12): el validador no
// respondió."
QString describeLeftBehind(const LeftBehind &left);

// What a run left undone, for the staff, a line each: every terminal left behind other than by
// a refusal, then the journal or terminal list that let it down; empty when nothing was.
QString describeSyncRunUndone(const SyncRunReport &report);

} // namespace zemtal
