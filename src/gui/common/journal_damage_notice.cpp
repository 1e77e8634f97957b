#include "gui/common/journal_damage_notice.h"

#include "gui/kit/toast.h"
#include "gui/theme/theme.h"

#include <QDir>

namespace zemtal {

namespace {

// "se recuperaron 3 cambios, que siguen pendientes"
QString recoveredPart(int recovered, bool pendingToo) {
    if (recovered == 0)
        return QStringLiteral("no se pudo recuperar ningún cambio");
    if (recovered == 1)
        return pendingToo ? QStringLiteral("se recuperó 1 cambio, que sigue pendiente")
                          : QStringLiteral("se recuperó 1 cambio");
    const QString part = QStringLiteral("se recuperaron %1 cambios").arg(recovered);
    return pendingToo ? part + QStringLiteral(", que siguen pendientes") : part;
}

} // namespace

QString describeJournalRecovery(const JournalRecovery &recovery) {
    return QStringLiteral("El archivo de sincronización estaba dañado: se guardó aparte como %1 "
                          "y %2. Los cambios posteriores al daño pueden faltar; revise ese "
                          "archivo.")
        .arg(QDir::toNativeSeparators(recovery.keptAs), recoveredPart(recovery.recovered, true));
}

QString journalRecoveryToast(const JournalRecovery &recovery) {
    return QStringLiteral("El archivo de sincronización estaba dañado; %1. Los detalles, en "
                          "«Sincronizar».")
        .arg(recoveredPart(recovery.recovered, false));
}

JournalDamageNotice::JournalDamageNotice(QWidget *parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("journalDamageNotice"));
    setFont(theme::font(theme::TextSize::Body));
    setStyleSheet(QStringLiteral("color: %1;").arg(theme::danger.name()));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse); // the path, to copy
    JournalRecoveries &recoveries = JournalRecoveries::instance();
    connect(&recoveries, &JournalRecoveries::recovered, this,
            [this](const JournalRecovery &recovery) { show(recovery); });
    show(recoveries.last());
}

void JournalDamageNotice::show(const std::optional<JournalRecovery> &recovery) {
    setText(recovery ? describeJournalRecovery(*recovery) : QString());
    setAccessibleName(text());
    setVisible(recovery.has_value());
}

void announceJournalRecoveries() {
    [[maybe_unused]] static const QMetaObject::Connection connection =
        QObject::connect(&JournalRecoveries::instance(), &JournalRecoveries::recovered,
                         [](const JournalRecovery &recovery) {
                             showErrorToast(nullptr, journalRecoveryToast(recovery));
                         });
}

} // namespace zemtal
