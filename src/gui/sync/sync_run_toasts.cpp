#include "gui/sync/sync_run_toasts.h"

#include "core/journal/auto_delivery.h"
#include "core/journal/sync_run.h"
#include "gui/kit/toast.h"
#include "gui/sync/sync_wording.h"

namespace zemtal {

void announceSyncRunEnds() {
    [[maybe_unused]] static const QMetaObject::Connection connection =
        QObject::connect(&SyncRun::instance(), &SyncRun::finished, [](const SyncRunReport &report) {
            if (report.automatic)
                return;
            if (report.complete())
                showToast(nullptr, QStringLiteral("Sincronización completada"));
            else
                showErrorToast(nullptr, QStringLiteral("Ocurrió un error al sincronizar"));
        });
}

void announceUndoneDeliveries(const AutoDelivery &delivery) {
    QObject::connect(&delivery, &AutoDelivery::untold, &delivery, [](const SyncRunReport &news) {
        for (const LeftBehind &left : news.leftBehind)
            showErrorToast(nullptr, describeLeftBehind(left) +
                                        QStringLiteral(" Se volverá a intentar automáticamente."));
        for (const SyncRefusal &refusal : news.refusals)
            showErrorToast(nullptr, describeRefusal(refusal));
        SyncRunReport wholeRun = news;
        wholeRun.leftBehind.clear();
        const QString undone = describeSyncRunUndone(wholeRun);
        if (!undone.isEmpty())
            showErrorToast(nullptr, undone);
    });
}

} // namespace zemtal
