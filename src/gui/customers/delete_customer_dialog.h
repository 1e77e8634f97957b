#pragma once

#include "core/customers/user.h"
#include "gui/kit/confirmation_dialog.h"

namespace zemtal {

// Asks whether to delete a customer; "Si, eliminar" accepts.
class DeleteCustomerDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    DeleteCustomerDialog(const User &user, QWidget *over);
};

} // namespace zemtal
