#include "gui/sync/change_news_toasts.h"

#include "core/journal/change_history.h"
#include "gui/kit/toast.h"
#include "gui/sync/reach_wording.h"

#include <QDir>

namespace zemtal {

void announceChangeNews() {
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    ChangeHistory &history = ChangeHistory::instance();
    QObject::connect(&history, &ChangeHistory::news, [](const QList<ChangeNews> &news) {
        if (const QString everywhere = describeEverywhere(news); !everywhere.isEmpty())
            showToast(nullptr, everywhere);
        if (const QString notYet = describeNotYet(news); !notYet.isEmpty())
            showToast(nullptr, notYet);
    });
    QObject::connect(&history, &ChangeHistory::damageFound, [&history] {
        if (!history.keptAside().isEmpty())
            showErrorToast(nullptr, QStringLiteral("El historial de cambios estaba dañado; se "
                                                   "guardó aparte como %1 y se empezó uno nuevo")
                                        .arg(QDir::toNativeSeparators(history.keptAside())));
    });
}

} // namespace zemtal
