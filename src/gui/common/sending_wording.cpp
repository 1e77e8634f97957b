#include "gui/common/sending_wording.h"

#include <QDir>

namespace zemtal {

QString describeSendingBlock(const SendingGuard::Block &block) {
    switch (block.reason) {
    case SendingGuard::Reason::LockLost: {
        const QString who = block.detail.isEmpty()
                                ? QStringLiteral("otro equipo")
                                : QStringLiteral("otro equipo (%1)").arg(block.detail);
        return QStringLiteral("%1 tomó la carpeta de trabajo y este panel ya no envía cambios; "
                              "ciérrelo")
            .arg(who);
    }
    case SendingGuard::Reason::ForeignValidator:
        break;
    }
    return QStringLiteral("el validador que responde en este equipo es el de la carpeta %1; "
                          "ciérrelo desde esa cuenta")
        .arg(QDir::toNativeSeparators(block.detail));
}

} // namespace zemtal
