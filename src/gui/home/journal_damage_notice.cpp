#include "gui/home/journal_damage_notice.h"

#include "gui/shell/toast.h"
#include "gui/theme/theme.h"

#include <QDir>

namespace zemtal {

QString describeJournalRecovery(const JournalRecovery &recovery) {
    const QString kept = QDir::toNativeSeparators(recovery.keptAs);
    QString found;
    if (recovery.recovered == 0)
        found = QStringLiteral("no se pudo recuperar ningún cambio");
    else if (recovery.recovered == 1)
        found = QStringLiteral("se recuperó 1 cambio, que sigue pendiente");
    else
        found = QStringLiteral("se recuperaron %1 cambios, que siguen pendientes")
                    .arg(recovery.recovered);
    return QStringLiteral("El archivo de sincronización estaba dañado: se guardó aparte como %1 "
                          "y %2. Los cambios posteriores al daño pueden faltar; revise ese "
                          "archivo.")
        .arg(kept, found);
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
    [[maybe_unused]] static const QMetaObject::Connection connection = QObject::connect(
        &JournalRecoveries::instance(), &JournalRecoveries::recovered,
        [](const JournalRecovery &recovery) {
            showErrorToast(nullptr, describeJournalRecovery(recovery));
        });
}

} // namespace zemtal
