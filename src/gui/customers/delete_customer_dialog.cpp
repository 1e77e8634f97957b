#include "gui/customers/delete_customer_dialog.h"

namespace zemtal {

DeleteCustomerDialog::DeleteCustomerDialog(const User &user, QWidget *over)
    // The name as stored, not as the card shows it.
    : ConfirmationDialog({.title = QStringLiteral("Confirmar eliminación"),
                          .question = QStringLiteral("¿Estás seguro de que deseas eliminar al "
                                                     "cliente ") +
                                      user.name + QLatin1Char('?'),
                          .questionObjectName = QStringLiteral("deleteQuestion"),
                          .confirm = QStringLiteral("Si, eliminar"),
                          .confirmObjectName = QStringLiteral("confirmDeleteButton"),
                          .panelObjectName = QStringLiteral("deleteCustomerPanel")},
                         over) {
    setObjectName(QStringLiteral("deleteCustomerDialog"));
}

} // namespace zemtal
