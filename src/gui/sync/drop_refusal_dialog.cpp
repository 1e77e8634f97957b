#include "gui/sync/drop_refusal_dialog.h"

#include "gui/common/change_wording.h"

namespace zemtal {

DropRefusalDialog::DropRefusalDialog(const SyncRefusal &refusal, QWidget *over)
    : ConfirmationDialog(
          {.title = QStringLiteral("Confirmar descarte"),
           .question =
               QStringLiteral(
                   "¿Descartar %1 para el dispositivo %2? Ese dispositivo no lo recibirá.")
                   .arg(describeSyncChange(refusal.change), describeTerminal(refusal.terminal)),
           .questionObjectName = QStringLiteral("dropQuestion"),
           .confirm = QStringLiteral("Sí, descartar"),
           .confirmObjectName = QStringLiteral("confirmDropButton"),
           .panelObjectName = QStringLiteral("dropRefusalPanel")},
          over) {
    setObjectName(QStringLiteral("dropRefusalDialog"));
}

} // namespace zemtal
