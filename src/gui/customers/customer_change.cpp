#include "gui/customers/customer_change.h"

#include "gui/common/answer_wording.h"
#include "gui/common/sending_wording.h"
#include "gui/kit/toast.h"

#include <QDir>

namespace zemtal {

QString describeWriteFailure(const WriteFailure &failure) {
    const QString folder = QDir::toNativeSeparators(failure.folder);
    switch (failure.kind) {
    case WriteFailure::Kind::DiskFull:
        return QStringLiteral("el disco de la carpeta %1 está lleno").arg(folder);
    case WriteFailure::Kind::HeldByAnotherPanel:
        return QStringLiteral("otro panel abierto sobre la carpeta %1 la está usando").arg(folder);
    case WriteFailure::Kind::FolderBlocked:
        return QStringLiteral("Windows o el antivirus impide escribir en la carpeta %1: permita "
                              "Zemtal Access Control y el validador en 'Acceso controlado a "
                              "carpetas'")
            .arg(folder);
    case WriteFailure::Kind::CannotWrite:
        break;
    }
    return QStringLiteral("no se pudo escribir en la carpeta %1").arg(folder);
}

bool showChangeOutcome(QWidget *context, SyncAction action, const User &user,
                       const CustomerChange &change) {
    const bool adding = action == SyncAction::Add;
    const QString why = change.failure ? describeWriteFailure(*change.failure) : QString();
    switch (change.result) {
    case CustomerChange::Result::Done:
        showToast(context, adding ? QStringLiteral("Cliente agregado")
                                  : QStringLiteral("Cliente eliminado"));
        return true;
    case CustomerChange::Result::NotJournalled:
        showErrorToast(context, QStringLiteral("El validador hizo el cambio, pero no se pudo "
                                               "guardar para los dispositivos: %1. Se volverá a "
                                               "intentar.")
                                    .arg(why));
        return true;
    case CustomerChange::Result::AlreadyExists:
        showErrorToast(context, QStringLiteral("Ya existe un cliente con el ID #") + user.id);
        return false;
    case CustomerChange::Result::Failed:
        if (adding)
            showErrorToast(context, QStringLiteral("Ocurrió un error al agregar el cliente"));
        else if (change.answer)
            showErrorToast(context, QStringLiteral("No se pudo eliminar el cliente: ") +
                                        describeValidatorAnswer(*change.answer, Asked::Validator));
        else
            showErrorToast(context, QStringLiteral("No se pudo eliminar el cliente"));
        return false;
    case CustomerChange::Result::SendingBlocked:
        showErrorToast(context, (adding ? QStringLiteral("No se agregó el cliente: %1")
                                        : QStringLiteral("No se eliminó al cliente: %1"))
                                    .arg(describeSendingBlock(*change.block)));
        return false;
    case CustomerChange::Result::ListUnreadable:
        showErrorToast(context, QStringLiteral("No se pudo leer la lista de clientes; no se "
                                               "agregó el cliente"));
        return false;
    case CustomerChange::Result::EarlierChangeUnsettled:
        showErrorToast(context, QStringLiteral("El cambio anterior de este cliente aún espera "
                                               "confirmación; no se envió nada"));
        return false;
    case CustomerChange::Result::NotWrittenDown:
        showErrorToast(context, QStringLiteral("No se pudo guardar el cambio antes de enviarlo: "
                                               "%1. No se cambió nada.")
                                    .arg(why));
        return false;
    case CustomerChange::Result::AwaitingConfirmation:
        showErrorToast(context, QStringLiteral("No se pudo confirmar el cambio todavía; se "
                                               "comprobará de nuevo automáticamente"));
        return false;
    case CustomerChange::Result::ValidatorStopped:
        showErrorToast(context,
                       QStringLiteral("El validador está detenido; no se eliminó al cliente #") +
                           user.id);
        return false;
    }
    return false;
}

} // namespace zemtal
