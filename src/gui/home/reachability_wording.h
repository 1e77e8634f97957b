#pragma once

#include <QDateTime>
#include <QString>

namespace zemtal {

// "Sin conexión desde las 10:42" for a time of today, "Sin conexión desde el 3/1 a las 10:42"
// for an earlier day.
QString unreachableSinceText(const QDateTime &since, const QDateTime &now);

} // namespace zemtal
