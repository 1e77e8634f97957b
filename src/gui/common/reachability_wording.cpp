#include "gui/common/reachability_wording.h"

namespace zemtal {

QString unreachableSinceClause(const QDateTime &since, const QDateTime &now) {
    const QDateTime local = since.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("sin conexión desde las %1").arg(time);
    return QStringLiteral("sin conexión desde el %1 a las %2")
        .arg(local.toString(QStringLiteral("d/M")), time);
}

QString unreachableSinceText(const QDateTime &since, const QDateTime &now) {
    QString text = unreachableSinceClause(since, now);
    text[0] = text[0].toUpper();
    return text;
}

} // namespace zemtal
