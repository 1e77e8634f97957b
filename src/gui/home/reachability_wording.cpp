#include "gui/home/reachability_wording.h"

namespace zemtal {

QString unreachableSinceText(const QDateTime &since, const QDateTime &now) {
    const QString time = since.toString(QStringLiteral("HH:mm"));
    if (since.date() == now.date())
        return QStringLiteral("Sin conexión desde las %1").arg(time);
    return QStringLiteral("Sin conexión desde el %1 a las %2")
        .arg(since.toString(QStringLiteral("d/M")), time);
}

} // namespace zemtal
