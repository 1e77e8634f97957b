#pragma once

#include "core/journal/owed_changes.h"

#include <QString>

namespace zemtal {

// What a customer's card says of a change still owed to terminals: "Rechazado en Salida" or
// "Pendiente en 2 dispositivos"; nothing when none is owed.
struct DeliveryBadge {
    QString text;
    bool refused = false;
};
DeliveryBadge deliveryBadge(const CustomerOwed &owed);

} // namespace zemtal
