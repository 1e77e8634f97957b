#pragma once

#include <QDateTime>
#include <QString>

namespace zemtal {

// "sin conexión desde las 10:42" for a time of today, "sin conexión desde el 3/1 a las 10:42"
// for an earlier day: a clause, for a sentence that goes on.
QString unreachableSinceClause(const QDateTime &since, const QDateTime &now);

// The same as a line of its own: "Sin conexión desde las 10:42".
QString unreachableSinceText(const QDateTime &since, const QDateTime &now);

} // namespace zemtal
