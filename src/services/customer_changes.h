#pragma once

// A customer change's whole road: the validator's request, what to conclude when no answer
// came, and the journal entry that takes the change to the terminals. The pages only show
// what became of it. Closing the window waits for a change on this road (UnfinishedWork).

#include "types/user.h"

#include <QCoroTask>
#include <QString>

namespace zemtal {

struct CustomerChange {
    enum class Result {
        Done,          // the validator has the change, and the journal too
        NotJournalled, // the validator has the change, but the journal could not take it
        AlreadyExists, // an addition whose id the validator already holds; nothing changed
        Failed,        // refused, or never sent; nothing changed
        Unconfirmed,   // no answer came, and the customer list could not show it took effect
    };
    Result result = Result::Failed;
    QString reason; // when it failed: why, for the console
};

// Creates the customer with the picture at `picturePath` and journals an "Add".
QCoro::Task<CustomerChange> createCustomer(User user, QString picturePath);

// Deletes the customer and journals a "Delete".
QCoro::Task<CustomerChange> deleteCustomer(User user);

} // namespace zemtal
