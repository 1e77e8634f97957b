#include "gui/shell/lock_lost_notice.h"

#include "core/validator/sending_guard.h"
#include "gui/theme/theme.h"

namespace zemtal {

LockLostNotice::LockLostNotice(QWidget *parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("lockLostNotice"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMargin(10);
    setFont(theme::font(theme::TextSize::Body, QFont::Medium));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::dangerBar);
    colours.setColor(QPalette::WindowText, theme::text);
    setPalette(colours);
    connect(&SendingGuard::instance(), &SendingGuard::changed, this, &LockLostNotice::follow);
    follow();
}

void LockLostNotice::follow() {
    const std::optional<SendingGuard::Block> block = SendingGuard::instance().block();
    const bool lost = block && block->reason == SendingGuard::Reason::LockLost;
    if (lost) {
        const QString who = block->detail.isEmpty()
                                ? QStringLiteral("Otro equipo")
                                : QStringLiteral("El equipo %1").arg(block->detail);
        setText(QStringLiteral("%1 tomó la carpeta de trabajo mientras este equipo estaba "
                               "suspendido o sin conexión. Este panel ya no envía cambios a los "
                               "dispositivos: ciérrelo y use el panel abierto en %2.")
                    .arg(who, block->detail.isEmpty() ? QStringLiteral("el otro equipo")
                                                      : block->detail));
        setAccessibleName(text());
    }
    setVisible(lost);
}

} // namespace zemtal
