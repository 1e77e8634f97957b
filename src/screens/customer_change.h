#pragma once

// Records a customer change the validator has taken in the sync journal, for the terminals.

#include "types/sync_register.h"
#include "types/user.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace zemtal {

// Appends the change ("Add" or "Delete") to the journal. When it cannot be stored, the staff
// are told at once: the validator has the change, but the terminals would never receive it.
QCoro::Task<> journalCustomerChange(QWidget *context, SyncAction action, User user);

} // namespace zemtal
