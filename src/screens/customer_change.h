#pragma once

// What the pages tell the staff about a customer change, alike wherever it was made.

#include "services/customer_changes.h"
#include "types/sync_register.h"
#include "types/user.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zemtal {

// "el alta de Ana (7)" or "la baja de Ana (7)".
QString describeChange(SyncAction action, const QString &userName, const QString &userId);

// Shows what an addition and a deletion share: a change the validator has but the journal
// could not take (the terminals would never receive it, so it is named), or a change that
// could not be confirmed. True when the validator has the change.
bool showSharedOutcome(QWidget *context, SyncAction action, const User &user,
                       CustomerChange::Result result);

} // namespace zemtal
