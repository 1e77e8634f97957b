#pragma once

// A customer change's whole road: its turn (one change per customer at a time), the list
// checked first for an addition, the change written down before its request is sent, the
// validator's request, and the journal entry that takes the change to the terminals once the
// answer or the customer list shows it made. The pages only word what became of it. Closing
// the window waits for a change on this road (UnfinishedWork).

#include "core/customers/user.h"
#include "core/support/write_failure.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_answer.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zemtal {

struct CustomerChange {
    enum class Result {
        Done,          // the validator has the change, and the journal too
        AlreadyExists, // an addition whose id the validator holds: nothing was sent
        Failed,        // refused, or never sent; nothing changed
        // Nothing was sent, because:
        SendingBlocked,         // the panel may not send now (`block` says why)
        ListUnreadable,         // an addition's check of the customer list failed
        EarlierChangeUnsettled, // the customer's earlier change still awaits confirmation
        NotWrittenDown,         // the change could not be written down first (`failure`)
        ValidatorStopped,       // a deletion asked for while the validator is known stopped
        // Sent, and not yet known to be made: written down, it is settled later on its own.
        AwaitingConfirmation,
        // The validator has the change, but the journal could not take it (`failure`): written
        // down, it is journalled at a later settling.
        NotJournalled,
    };
    Result result = Result::Failed;
    QString reason;                                // when it failed: why, for the console
    std::optional<WriteFailure> failure;           // what could not be written, and where
    std::optional<ValidatorAnswer> answer = {};    // a refused deletion: what the validator said
    std::optional<SendingGuard::Block> block = {}; // why the panel may not send

    // Whether the customer list may show something new: the change was made, or may have been.
    bool mayHaveChangedTheList() const;
};

// Both write their own console lines when the change fails or the list can't be read.

// Creates the customer with the picture at `picturePath` and journals an "Add".
QCoro::Task<CustomerChange> createCustomer(User user, QString picturePath);

// Deletes the customer and journals a "Delete"; refused at once while the validator is known to
// be stopped, for its request would only wait for the validator's return.
QCoro::Task<CustomerChange> deleteCustomer(User user);

} // namespace zemtal
