#include "gui/sync/forget_terminal_dialog.h"

#include "gui/sync/sync_wording.h"

namespace zemtal {

ForgetTerminalDialog::ForgetTerminalDialog(const Device &terminal, qsizetype pendingCount,
                                           QWidget *over)
    : ConfirmationDialog(
          {.title = QStringLiteral("Olvidar dispositivo"),
           .question = QStringLiteral("¿Olvidar el dispositivo %1? Ya no se guardarán para él "
                                      "los cambios que le faltan (%2). Si vuelve a la "
                                      "configuración, no los recibirá, y podría seguir "
                                      "abriendo la puerta a clientes eliminados.")
                           .arg(describeTerminal(terminal))
                           .arg(pendingCount),
           .questionObjectName = QStringLiteral("forgetQuestion"),
           .confirm = QStringLiteral("Sí, olvidar"),
           .confirmObjectName = QStringLiteral("confirmForgetButton"),
           .panelObjectName = QStringLiteral("forgetTerminalPanel")},
          over) {
    setObjectName(QStringLiteral("forgetTerminalDialog"));
}

} // namespace zemtal
