#include "screens/customer_change.h"

#include "services/sync_service.h"
#include "ui/toast.h"

#include <QPointer>

namespace zemtal {

QCoro::Task<> journalCustomerChange(QWidget *context, SyncAction action, User user) {
    // The asking page or form may be gone when the journal answers.
    const QPointer guard(context);
    if (!co_await addSyncRegister(std::move(action), std::move(user)))
        showErrorToast(guard, QStringLiteral("No se pudo guardar el cambio para sincronizar los "
                                             "dispositivos"));
}

} // namespace zemtal
