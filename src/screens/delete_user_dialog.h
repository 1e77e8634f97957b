#pragma once

#include "types/user.h"
#include "widgets/barrier_dialog.h"

namespace zemtal {

// Asks whether to delete a customer. "Si, eliminar" accepts; "Cancelar", Escape and a click
// outside reject. It deletes itself once closed.
class DeleteUserDialog : public BarrierDialog {
    Q_OBJECT
public:
    DeleteUserDialog(const User &user, QWidget *over);
};

} // namespace zemtal
