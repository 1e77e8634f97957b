#include "gui/customers/delivery_badge.h"

namespace zemtal {

namespace {

// "Salida" for one terminal, "2 dispositivos" for more.
QString where(const QStringList &terminals) {
    return terminals.size() == 1 ? terminals.first()
                                 : QStringLiteral("%1 dispositivos").arg(terminals.size());
}

} // namespace

DeliveryBadge deliveryBadge(const CustomerOwed &owed) {
    if (!owed.refused.isEmpty())
        return {QStringLiteral("Rechazado en ") + where(owed.refused), true};
    if (!owed.pending.isEmpty())
        return {QStringLiteral("Pendiente en ") + where(owed.pending), false};
    return {};
}

} // namespace zemtal
