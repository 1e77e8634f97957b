#include "gui/customers/offline_capture_dialog.h"

namespace zemtal {

OfflineCaptureDialog::OfflineCaptureDialog(const Device &terminal, QWidget *over)
    : ConfirmationDialog(
          {.title = QStringLiteral("Dispositivo sin conexión"),
           .question = QStringLiteral("El dispositivo %1 (%2) no respondió a la última "
                                      "comprobación. La captura puede fallar después de la "
                                      "espera. ¿Desea capturar el rostro de todos modos?")
                           .arg(terminal.name, terminal.ip),
           .questionObjectName = QStringLiteral("offlineCaptureQuestion"),
           .confirm = QStringLiteral("Capturar de todos modos"),
           .confirmObjectName = QStringLiteral("confirmOfflineCaptureButton"),
           .panelObjectName = QStringLiteral("offlineCapturePanel")},
          over) {
    setObjectName(QStringLiteral("offlineCaptureDialog"));
}

} // namespace zemtal
