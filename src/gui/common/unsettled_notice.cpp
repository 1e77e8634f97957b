#include "gui/common/unsettled_notice.h"

#include "core/customers/unsettled_changes.h"
#include "gui/theme/theme.h"

namespace zemtal {

UnsettledNotice::UnsettledNotice(QWidget *parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("unsettledNotice"));
    setFont(theme::font(theme::TextSize::Body));
    setStyleSheet(QStringLiteral("color: %1;").arg(theme::accent.name()));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    UnsettledChanges &changes = UnsettledChanges::instance();
    connect(&changes, &UnsettledChanges::countChanged, this, &UnsettledNotice::show);
    show(changes.count());
}

void UnsettledNotice::show(int count) {
    setText(count == 1
                ? QStringLiteral("1 cambio espera confirmación del validador")
                : QStringLiteral("%1 cambios esperan confirmación del validador").arg(count));
    setAccessibleName(text());
    setVisible(count > 0);
}

} // namespace zemtal
