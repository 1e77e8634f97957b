#include "gui/common/change_wording.h"

namespace zemtal {

QString describeTerminal(const Device &terminal) {
    return QStringLiteral("%1 (%2)").arg(terminal.name, terminal.ip);
}

QString describeChange(SyncAction action, const QString &userName, const QString &userId) {
    const QString change =
        action == SyncAction::Add ? QStringLiteral("el alta") : QStringLiteral("la baja");
    return QStringLiteral("%1 de %2 (%3)").arg(change, userName, userId);
}

QString describeSyncChange(const SyncRegister &change) {
    return describeChange(change.action, change.userName, change.userId);
}

} // namespace zemtal
