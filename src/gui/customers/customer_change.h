#pragma once

// What the pages tell the staff about a customer change: one notification per change, alike
// wherever it was made.

#include "core/customers/customer_changes.h"
#include "core/customers/user.h"
#include "core/journal/sync_register.h"
#include "core/support/write_failure.h"
#include "gui/common/change_wording.h"

#include <QString>
#include <QWidget>

namespace zemtal {

// Why a file could not be written, for the staff: "el disco de la carpeta … está lleno", ...
QString describeWriteFailure(const WriteFailure &failure);

// Shows the change's one notification. True when the validator has the change (done, or done
// and still to be journalled).
bool showChangeOutcome(QWidget *context, SyncAction action, const User &user,
                       const CustomerChange &change);

} // namespace zemtal
