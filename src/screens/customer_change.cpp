#include "screens/customer_change.h"

#include "ui/toast.h"

namespace zemtal {

QString describeChange(SyncAction action, const QString &userName, const QString &userId) {
    const QString change =
        action == SyncAction::Add ? QStringLiteral("el alta") : QStringLiteral("la baja");
    return QStringLiteral("%1 de %2 (%3)").arg(change, userName, userId);
}

bool showSharedOutcome(QWidget *context, SyncAction action, const User &user,
                       CustomerChange::Result result) {
    switch (result) {
    case CustomerChange::Result::NotJournalled:
        showErrorToast(context, QStringLiteral("No se pudo guardar el cambio para sincronizar los "
                                               "dispositivos: ") +
                                    describeChange(action, user.name, user.id));
        return true;
    case CustomerChange::Result::Done:
        return true;
    case CustomerChange::Result::Unconfirmed:
        showErrorToast(
            context, QStringLiteral("No se pudo confirmar el cambio; revise la lista de clientes"));
        return false;
    case CustomerChange::Result::AlreadyExists:
    case CustomerChange::Result::Failed:
        break;
    }
    return false;
}

} // namespace zemtal
