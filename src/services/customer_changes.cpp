#include "services/customer_changes.h"

#include "services/customer_requests.h"
#include "services/people_service.h"
#include "services/sync_service.h"
#include "types/sync_register.h"
#include "utils/console_report.h"
#include "utils/unfinished_work.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zemtal {

namespace {

// Whether the customer list shows the change carried out: the added customer there under its
// name, the deleted one gone. Nothing when the list can't be read.
QCoro::Task<std::optional<bool>> listShowsChange(SyncAction action, User user) {
    try {
        const QList<User> people = co_await fetchAllPeople();
        const bool listed = std::any_of(people.cbegin(), people.cend(), [&](const User &person) {
            return person.id == user.id &&
                   (action == SyncAction::Delete || person.name == user.name);
        });
        co_return action == SyncAction::Add ? listed : !listed;
    } catch (...) {
        reportFailure(QStringLiteral("Error reading the customer list to confirm a change"),
                      {currentExceptionText()});
        co_return std::nullopt;
    }
}

// Named before they are awaited: GCC 12 miscompiles a co_await in a conditional expression.
QCoro::Task<CustomerChange> journal(SyncAction action, User user, bool unlessPending) {
    QCoro::Task<bool> adding =
        unlessPending ? addSyncRegisterUnlessPending(action, user) : addSyncRegister(action, user);
    const bool journalled = co_await std::move(adding);
    co_return CustomerChange{
        journalled ? CustomerChange::Result::Done : CustomerChange::Result::NotJournalled, {}};
}

// The rest of the road once the validator has answered the request, or has not.
QCoro::Task<CustomerChange> conclude(SyncAction action, User user, CustomerOutcome outcome) {
    if (outcome.result == CustomerOutcome::Result::Done)
        co_return co_await journal(action, user, false);
    if (!outcome.mayHaveReached)
        co_return CustomerChange{CustomerChange::Result::Failed, outcome.reason};
    // The validator may have carried the change out all the same: it lost only its answer, or
    // the network layer sent the request again after its connection broke and the copy met a
    // refusal ("already exists", 404) or an error. The terminals must get the change then, and
    // the customer list tells.
    if (outcome.result == CustomerOutcome::Result::NoAnswer)
        reportFailure(QStringLiteral("No answer to a customer change; reading the customer list "
                                     "to see whether it was carried out"),
                      {QStringLiteral("customer %1").arg(user.id), outcome.reason});
    const std::optional<bool> carriedOut = co_await listShowsChange(action, user);
    if (!carriedOut) // the answer may be a copy's: the staff must look
        co_return CustomerChange{CustomerChange::Result::Unconfirmed, outcome.reason};
    if (*carriedOut)
        co_return co_await journal(action, user, true);
    switch (outcome.result) {
    case CustomerOutcome::Result::NoAnswer:
        co_return CustomerChange{CustomerChange::Result::Unconfirmed, outcome.reason};
    case CustomerOutcome::Result::AlreadyExists:
        co_return CustomerChange{CustomerChange::Result::AlreadyExists, {}};
    case CustomerOutcome::Result::Done:
    case CustomerOutcome::Result::Failed:
        break;
    }
    co_return CustomerChange{CustomerChange::Result::Failed, outcome.reason};
}

} // namespace

QCoro::Task<CustomerChange> createCustomer(User user, QString picturePath) {
    const UnfinishedWork::Hold unfinished;
    CustomerOutcome outcome = co_await requestCustomerAddition(user, std::move(picturePath));
    co_return co_await conclude(SyncAction::Add, std::move(user), std::move(outcome));
}

QCoro::Task<CustomerChange> deleteCustomer(User user) {
    const UnfinishedWork::Hold unfinished;
    CustomerOutcome outcome = co_await requestCustomerDeletion(user.id);
    co_return co_await conclude(SyncAction::Delete, std::move(user), std::move(outcome));
}

} // namespace zemtal
