#include "core/customers/customer_changes.h"

#include "core/customers/customer_requests.h"
#include "core/customers/people_service.h"
#include "core/customers/unsettled_change.h"
#include "core/customers/unsettled_changes.h"
#include "core/support/console_report.h"
#include "core/support/unfinished_work.h"
#include "core/validator/validator_life.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <utility>

namespace zemtal {

namespace {

using Result = CustomerChange::Result;

bool isListed(const QList<User> &people, const QString &id) {
    return std::any_of(people.cbegin(), people.cend(),
                       [&id](const User &person) { return person.id == id; });
}

// Whether the customer list shows the change made; nothing when the list can't be read.
QCoro::Task<std::optional<bool>> listShowsChange(UnsettledChange change) {
    const CustomerListRead people = co_await fetchAllCustomers();
    if (!people) {
        reportFailure(QStringLiteral("Error reading the customer list to confirm a change"),
                      {people.error()});
        co_return std::nullopt;
    }
    co_return listShows(change, *people);
}

QCoro::Task<CustomerChange> journal(UnsettledChange change, bool maybeJournalled) {
    const std::optional<WriteFailure> failure =
        co_await UnsettledChanges::instance().journal(std::move(change), maybeJournalled);
    if (failure)
        co_return CustomerChange{Result::NotJournalled, {}, failure};
    co_return CustomerChange{Result::Done, {}, {}};
}

// A change refused, or never sent, once its console lines are written.
CustomerChange failed(SyncAction action, CustomerOutcome outcome) {
    if (action == SyncAction::Add)
        reportFailure(outcome.reason, {}); // the validator's message says it all
    else
        reportFailure(QStringLiteral("Error deleting customer: "), {outcome.reason});
    return CustomerChange{Result::Failed, std::move(outcome.reason), {}, std::move(outcome.answer)};
}

// The rest of the road once the validator has answered the request, or has not.
QCoro::Task<CustomerChange> conclude(UnsettledChange change, CustomerOutcome outcome) {
    UnsettledChanges &unsettled = UnsettledChanges::instance();
    const SyncAction action = change.action;
    if (outcome.result == CustomerOutcome::Result::Done)
        co_return co_await journal(std::move(change), false);
    if (!outcome.mayHaveReached) {
        co_await unsettled.forgetNotMade(std::move(change));
        co_return failed(action, std::move(outcome));
    }
    // The validator may have made the change all the same: it lost only its answer, or the
    // network layer sent the request again after its connection broke and the copy met a
    // refusal ("already exists", 404) or an error. The customer list tells.
    if (outcome.result == CustomerOutcome::Result::NoAnswer)
        reportFailure(QStringLiteral("No answer to a customer change; reading the customer list "
                                     "to see whether it was carried out"),
                      {QStringLiteral("customer %1").arg(change.userId), outcome.reason});
    const std::optional<bool> made = co_await listShowsChange(change);
    if (!made)
        co_return CustomerChange{Result::AwaitingConfirmation, outcome.reason, {}};
    if (*made)
        co_return co_await journal(std::move(change), true);
    // A request that got no answer may still be carried out by a busy validator, however late:
    // it stays written down until the list shows it made or it can no longer be.
    if (outcome.result == CustomerOutcome::Result::NoAnswer)
        co_return CustomerChange{Result::AwaitingConfirmation, outcome.reason, {}};
    co_await unsettled.forgetNotMade(std::move(change));
    // The id was free just before it was sent: someone else took it meanwhile.
    if (outcome.result == CustomerOutcome::Result::AlreadyExists)
        co_return CustomerChange{Result::AlreadyExists, {}, {}};
    co_return failed(action, std::move(outcome));
}

// Checked just before a change is written down and sent: a panel whose work directory another
// PC took over, or that answers to another account's validator, sends nothing.
std::optional<CustomerChange> refusedSending(const User &user) {
    const std::optional<SendingGuard::Block> block = SendingGuard::instance().block();
    if (!block)
        return std::nullopt;
    reportFailure(
        QStringLiteral("Change of customer %1 not sent: this panel may not send now").arg(user.id),
        {block->detail});
    return CustomerChange{
        .result = Result::SendingBlocked, .reason = {}, .failure = {}, .block = block};
}

UnsettledChange writtenNow(SyncAction action, const User &user) {
    return {action, user.id, user.name, QDateTime::currentDateTimeUtc()};
}

bool knownStopped(ValidatorState state) {
    return state == ValidatorState::Stopped || state == ValidatorState::Failed;
}

} // namespace

bool CustomerChange::mayHaveChangedTheList() const {
    switch (result) {
    case Result::Done:
    case Result::NotJournalled:
    case Result::AwaitingConfirmation:
        return true;
    case Result::AlreadyExists:
    case Result::Failed:
    case Result::SendingBlocked:
    case Result::ListUnreadable:
    case Result::EarlierChangeUnsettled:
    case Result::NotWrittenDown:
    case Result::ValidatorStopped:
        break;
    }
    return false;
}

QCoro::Task<CustomerChange> createCustomer(User user, QString picturePath) {
    const UnfinishedWork::Hold unfinished;
    UnsettledChanges &unsettled = UnsettledChanges::instance();
    const std::optional<UnsettledChanges::Turn> turn = co_await unsettled.awaitTurn(user.id);
    if (!turn)
        co_return CustomerChange{Result::EarlierChangeUnsettled, {}, {}};
    // An id the validator holds is refused before anything is sent: an "already exists" answer
    // can then only be this panel's own request, sent twice.
    const CustomerListRead people = co_await fetchAllCustomers();
    if (!people) {
        reportFailure(QStringLiteral("Error reading the customer list before adding a customer"),
                      {people.error()});
        co_return CustomerChange{Result::ListUnreadable, people.error(), {}};
    }
    if (isListed(*people, user.id))
        co_return CustomerChange{Result::AlreadyExists, {}, {}};
    if (auto refused = refusedSending(user))
        co_return std::move(*refused);
    const UnsettledChange change = writtenNow(SyncAction::Add, user);
    if (const auto failure = co_await unsettled.writeAhead(change))
        co_return CustomerChange{Result::NotWrittenDown, {}, failure};
    CustomerOutcome outcome = co_await requestCustomerAddition(user, std::move(picturePath));
    co_return co_await conclude(change, std::move(outcome));
}

QCoro::Task<CustomerChange> deleteCustomer(User user) {
    const UnfinishedWork::Hold unfinished;
    UnsettledChanges &unsettled = UnsettledChanges::instance();
    // Sent now, it would wait unanswered, and the staff would take the customer for deleted.
    // One started meanwhile by other means is looked for first (at once: nothing listens).
    ValidatorLife &life = ValidatorLife::instance();
    co_await life.lookForRunning();
    if (knownStopped(life.state())) {
        reportFailure(QStringLiteral("A deletion was refused: the validator is stopped"),
                      {QStringLiteral("customer %1").arg(user.id)});
        unsettled.tellNotMade(writtenNow(SyncAction::Delete, user));
        co_return CustomerChange{Result::ValidatorStopped, {}, {}};
    }
    const std::optional<UnsettledChanges::Turn> turn = co_await unsettled.awaitTurn(user.id);
    if (!turn)
        co_return CustomerChange{Result::EarlierChangeUnsettled, {}, {}};
    if (auto refused = refusedSending(user))
        co_return std::move(*refused);
    const UnsettledChange change = writtenNow(SyncAction::Delete, user);
    if (const auto failure = co_await unsettled.writeAhead(change))
        co_return CustomerChange{Result::NotWrittenDown, {}, failure};
    CustomerOutcome outcome = co_await requestCustomerDeletion(user.id);
    co_return co_await conclude(change, std::move(outcome));
}

} // namespace zemtal
