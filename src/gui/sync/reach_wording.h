#pragma once

// How "Cambios recientes" and the notifications word where a change has reached.

#include "core/journal/change_delivery.h"
#include "core/journal/change_history.h"

#include <QDateTime>
#include <QString>

namespace zemtal {

// "10:42" for a time of today, "03/01 10:42" for an earlier one (local time).
QString describeWhen(const QDateTime &at);
// "Alta" or "Baja".
QString describeAction(SyncAction action);
// Why a terminal still lacks changes: "sin conexión desde las 10:42".
QString describeWait(const TerminalWait &wait);
// One terminal's line: "Salida: pendiente, sin conexión desde las 10:42".
QString describeDelivery(const ChangeReach &delivery);
// What a change that was not made asks of the staff.
QString describeNotMade(const HistoryEntry &change);

// The notification of what runs made of changes: "El cliente #0042 ya no está en ningún
// dispositivo", "El cliente #0042 sigue en Salida: sin conexión desde las 10:42"; one text for
// all the news of a kind. Empty when there is none of that kind.
QString describeEverywhere(const QList<ChangeNews> &news);
QString describeNotYet(const QList<ChangeNews> &news);

} // namespace zemtal
