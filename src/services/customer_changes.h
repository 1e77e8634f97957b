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
        AlreadyExists, // an addition whose id the validator holds for another customer
        Failed,        // refused, or never sent; nothing changed
        Unconfirmed,   // no answer came, and the customer list could not show it took effect
    };
    Result result = Result::Failed;
    QString reason; // when it failed: why, for the console
};

// Creates the customer with the picture at `picturePath` and journals an "Add".
QCoro::Task<CustomerChange> createCustomer(User user, QString picturePath);

// Deletes the customer and journals a "Delete".
//
// Whatever the validator answered, or if it never did, a change the customer list shows carried
// out (the added customer there under its name, the deleted one gone) is done and journalled,
// once: the request may have been carried out before its answer was lost, or sent again by the
// network layer after its connection broke, the copy meeting a refusal.
QCoro::Task<CustomerChange> deleteCustomer(User user);

} // namespace zemtal
