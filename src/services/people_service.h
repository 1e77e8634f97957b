#pragma once

// The gym's customers, as the validator service holds them.

#include "types/user.h"

#include <QCoroTask>
#include <QList>

namespace zemtal {

// Every customer, in the order of the validator's answer. Never fails: when the validator
// doesn't answer or its answer isn't a JSON array of customers, it writes "Error getting all
// people" and the reason to the console and yields an empty list.
QCoro::Task<QList<User>> getAllPeople();

} // namespace zemtal
