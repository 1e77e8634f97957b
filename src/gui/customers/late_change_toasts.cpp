#include "gui/customers/late_change_toasts.h"

#include "core/customers/unsettled_changes.h"
#include "gui/kit/toast.h"

namespace zemtal {

namespace {

// "El validador no llegó a eliminar al cliente #42 (Ana); sigue en los dispositivos.
// Elimínelo de nuevo."
QString notMadeLine(const UnsettledChange &change) {
    const QString customer = QStringLiteral("#%1 (%2)").arg(change.userId, change.userName);
    if (change.action == SyncAction::Add)
        return QStringLiteral("El validador no llegó a agregar al cliente %1. Agréguelo de nuevo.")
            .arg(customer);
    return QStringLiteral("El validador no llegó a eliminar al cliente %1; sigue en los "
                          "dispositivos. Elimínelo de nuevo.")
        .arg(customer);
}

} // namespace

void announceChangesFoundNotMade() {
    [[maybe_unused]] static const QMetaObject::Connection connection = QObject::connect(
        &UnsettledChanges::instance(), &UnsettledChanges::notMadeFoundLater,
        [](const UnsettledChange &change) { showErrorToast(nullptr, notMadeLine(change)); });
}

} // namespace zemtal
