#include "core/customers/unsettled_changes.h"

#include "core/customers/people_service.h"
#include "core/journal/sync_service.h"
#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/validator/app_state.h"
#include "core/validator/http.h"
#include "core/validator/validator_ends.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFileInfo>

#include <algorithm>

namespace zemtal {

namespace {

// A request abandoned at its time limit is most likely carried out, if at all, within as long
// again: a later change of the customer waits that long for it, so both reach the journal in
// the order the validator made them.
std::chrono::milliseconds laterChangeWaitsFor() {
    return 2 * requestTimeLimits().exchange;
}

// An earlier change in flight (its request, then the list that settles it), then the wait.
std::chrono::milliseconds turnPatience() {
    return 4 * requestTimeLimits().exchange;
}

QString keyOf(const UnsettledChange &change) {
    return QStringLiteral("%1\n%2\n%3\n%4")
        .arg(QString::fromLatin1(syncActionText(change.action)), change.userId, change.userName,
             change.writtenAt.toString(Qt::ISODateWithMs));
}

ReportLine describe(const UnsettledChange &change) {
    return ReportLine(QStringLiteral("%1 of customer %2, written down at %3")
                          .arg(QString::fromLatin1(syncActionText(change.action)), change.userId,
                               change.writtenAt.toString(Qt::ISODateWithMs)));
}

WriteFailure journalFailure() {
    try {
        return diagnoseWriteFailure(QFileInfo(getSyncFilePath()).absolutePath(), false);
    } catch (const FileSystemError &) {
        return {};
    }
}

} // namespace

bool listShows(const UnsettledChange &change, const QList<User> &people) {
    const bool listed = std::any_of(people.cbegin(), people.cend(), [&](const User &person) {
        return person.id == change.userId &&
               (change.action == SyncAction::Delete || person.name == change.userName);
    });
    return change.action == SyncAction::Add ? listed : !listed;
}

SettlingTimes &settlingTimes() {
    static SettlingTimes times;
    return times;
}

UnsettledChanges &UnsettledChanges::instance() {
    static UnsettledChanges changes;
    return changes;
}

UnsettledChanges::UnsettledChanges() {
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, [this] { settle(); });
}

void UnsettledChanges::startSettling() {
    if (_started)
        return;
    _started = true;
    connect(&appState().isActive, &ActiveView::changed, this, [this](bool active) {
        if (active)
            settle();
    });
    settle();
}

QCoro::Task<> UnsettledChanges::settle() {
    if (_settling) {
        _settleAgain = true;
        co_await qCoro(this, &UnsettledChanges::settlingEnded);
        co_return;
    }
    _settling = true;
    // Once more at most: what asked for it meanwhile is then covered.
    for (int round = 0; round < 2; ++round) {
        _settleAgain = false;
        try {
            co_await settleOnce();
        } catch (...) {
            reportFailure(QStringLiteral("Error settling the changes awaiting confirmation"),
                          {currentExceptionText()});
        }
        if (!_settleAgain)
            break;
    }
    _settling = false;
    if (_count > 0 && _started)
        _retry.start(settlingTimes().retryEvery);
    emit settlingEnded();
}

QCoro::Task<> UnsettledChanges::settleOnce() {
    know(co_await readUnsettledChanges());
    // Each customer's changes, oldest first, in the order their customers first appear.
    QList<QList<UnsettledChange>> byCustomer;
    QHash<QString, qsizetype> customerAt;
    for (const UnsettledChange &change : _known) {
        if (_inFlight.contains(change.userId))
            continue; // its road settles it
        const auto at = customerAt.constFind(change.userId);
        if (at == customerAt.cend()) {
            customerAt.insert(change.userId, byCustomer.size());
            byCustomer.append({change});
        } else {
            byCustomer[*at].append(change);
        }
    }
    if (byCustomer.isEmpty())
        co_return;
    // Read before the list: an end seen by then came before the list was read.
    const quint64 endsBeforeList = validatorEndsSeen();
    const CustomerListRead people = co_await fetchAllCustomers();
    if (!people) {
        reportFailure(QStringLiteral("Changes await confirmation; the customer list can't be "
                                     "read now"),
                      {people.error()});
        co_return;
    }
    for (QList<UnsettledChange> &changes : byCustomer)
        co_await settleCustomer(std::move(changes), *people, endsBeforeList);
}

QCoro::Task<> UnsettledChanges::settleCustomer(QList<UnsettledChange> changes,
                                               const QList<User> &people, quint64 endsBeforeList) {
    // A change of the customer that began meanwhile settles them on its own road.
    const auto settledElsewhere = [this](const UnsettledChange &change) {
        return _inFlight.contains(change.userId) || !_known.contains(change);
    };
    // The latest change the list shows made supersedes the earlier ones.
    qsizetype undecided = 0;
    for (qsizetype index = changes.size() - 1; index >= 0; --index) {
        if (listShows(changes[index], people)) {
            if (settledElsewhere(changes[index]))
                co_return;
            if (co_await journal(changes[index], true))
                co_return; // kept, with the rest, for the next settling
            undecided = index + 1;
            break;
        }
    }
    // The list does not show these made. Those whose request every validator that could have
    // held it has since dropped will never be: no time limit says so, only such an end.
    QList<UnsettledChange> notMade;
    for (const UnsettledChange &change : changes.mid(undecided))
        if (!settledElsewhere(change) && markOf(change).validatorEndsBefore < endsBeforeList)
            notMade.append(change);
    if (notMade.isEmpty())
        co_return;
    for (const UnsettledChange &change : std::as_const(notMade))
        reportFailure(QStringLiteral("A change the validator never confirmed was not carried out, "
                                     "and can no longer be: the validator has been stopped since"),
                      {describe(change)});
    know(co_await forgetUnsettledChanges(notMade));
    for (const UnsettledChange &change : std::as_const(notMade)) {
        tellNotMade(change);
        emit notMadeFoundLater(change);
    }
}

QCoro::Task<std::optional<WriteFailure>> UnsettledChanges::writeAhead(UnsettledChange change) {
    const QString key = keyOf(change);
    // Its request goes next: an end seen from now on may have taken it along.
    const quint64 endsBefore = validatorEndsSeen();
    const UnsettledFile file = co_await writeUnsettledChange(std::move(change));
    know(file);
    if (!file.failure)
        _marks.insert(key, RequestMark{endsBefore, std::nullopt});
    co_return file.failure;
}

QCoro::Task<std::optional<WriteFailure>> UnsettledChanges::journal(UnsettledChange change,
                                                                   bool maybeJournalled) {
    emit changeMade(change.userId);
    const User user{change.userId, change.userName};
    QCoro::Task<bool> adding = maybeJournalled ? addSyncRegisterUnlessPending(change.action, user)
                                               : addSyncRegister(change.action, user);
    if (!co_await std::move(adding))
        co_return journalFailure();
    QList<UnsettledChange> settled = earlierOfCustomer(change);
    for (const UnsettledChange &superseded : std::as_const(settled))
        reportFailure(QStringLiteral("A later change of the customer was made; the earlier change "
                                     "awaiting confirmation is dropped"),
                      {describe(superseded)});
    settled.append(std::move(change));
    // Should forgetting fail, the change is journalled again at most once more, where the
    // journal's last entry for the customer is not this one already.
    know(co_await forgetUnsettledChanges(std::move(settled)));
    co_return std::nullopt;
}

QCoro::Task<> UnsettledChanges::forgetNotMade(UnsettledChange change) {
    QList<UnsettledChange> notMade{change};
    know(co_await forgetUnsettledChanges(std::move(notMade)));
    tellNotMade(change);
}

void UnsettledChanges::tellNotMade(const UnsettledChange &change) {
    emit changeNotMade(change);
}

UnsettledChanges::RequestMark UnsettledChanges::markOf(const UnsettledChange &change) const {
    return _marks.value(keyOf(change), RequestMark{validatorEndsSeen(), QDeadlineTimer(0)});
}

QList<UnsettledChange> UnsettledChanges::earlierOfCustomer(const UnsettledChange &change) const {
    QList<UnsettledChange> earlier;
    for (const UnsettledChange &known : _known) {
        if (known == change)
            return earlier;
        if (known.userId == change.userId)
            earlier.append(known);
    }
    return {}; // not written down (any more): nothing is known to come before it
}

QCoro::Task<std::optional<UnsettledChanges::Turn>> UnsettledChanges::awaitTurn(QString userId) {
    const QDeadlineTimer deadline(turnPatience());
    // The file, not what was known: it is what a change must wait for.
    know(co_await readUnsettledChanges());
    // Bounded by the deadline: each round takes the turn, gives up, or waits a while.
    while (holds(userId)) {
        if (deadline.hasExpired()) {
            _waiting.remove(userId);
            emit waitingChanged();
            co_return std::nullopt;
        }
        if (!_waiting.contains(userId)) {
            _waiting.insert(userId);
            emit waitingChanged();
        }
        co_await settle();
        if (holds(userId))
            co_await QCoro::sleepFor(std::min<std::chrono::milliseconds>(
                settlingTimes().turnPoll,
                std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0))));
    }
    if (_waiting.remove(userId))
        emit waitingChanged();
    co_return Turn(this, userId); // nothing awaited since the last look: the turn is free
}

bool UnsettledChanges::holds(const QString &userId) const {
    return _inFlight.contains(userId) ||
           std::any_of(_known.cbegin(), _known.cend(), [&](const UnsettledChange &change) {
               if (change.userId != userId)
                   return false;
               const std::optional<QDeadlineTimer> until = markOf(change).orderedUntil;
               return until && !until->hasExpired();
           });
}

void UnsettledChanges::know(const UnsettledFile &file) {
    if (!file.keptDamagedAs.isEmpty())
        emit damagedFileKept(file.keptDamagedAs);
    if (file.failure && file.changes.isEmpty() && file.keptDamagedAs.isEmpty())
        return; // not read at all: what was known stays
    _known = file.changes;
    // A change first seen now (an earlier panel's) had its request end before now; marks of
    // changes no longer written down go with them.
    QSet<QString> keys;
    for (const UnsettledChange &change : std::as_const(_known)) {
        const QString key = keyOf(change);
        keys.insert(key);
        if (!_marks.contains(key))
            _marks.insert(key, RequestMark{validatorEndsSeen(), QDeadlineTimer(0)});
    }
    _marks.removeIf([&keys](const auto &mark) { return !keys.contains(mark.key()); });
    recount();
}

void UnsettledChanges::recount() {
    const int count =
        int(std::count_if(_known.cbegin(), _known.cend(), [this](const UnsettledChange &change) {
            return !_inFlight.contains(change.userId);
        }));
    if (count == _count)
        return;
    _count = count;
    emit countChanged(count);
}

UnsettledChanges::Turn::Turn(UnsettledChanges *owner, QString userId)
    : _owner(owner)
    , _customerId(std::move(userId)) {
    _owner->_inFlight.insert(_customerId);
}

UnsettledChanges::Turn::Turn(Turn &&other) noexcept
    : _owner(std::exchange(other._owner, nullptr))
    , _customerId(std::move(other._customerId)) {}

UnsettledChanges::Turn &UnsettledChanges::Turn::operator=(Turn &&other) noexcept {
    if (this != &other) {
        release();
        _owner = std::exchange(other._owner, nullptr);
        _customerId = std::move(other._customerId);
    }
    return *this;
}

UnsettledChanges::Turn::~Turn() {
    release();
}

void UnsettledChanges::Turn::release() {
    if (!_owner)
        return;
    _owner->_inFlight.remove(_customerId);
    // Its request has ended: a later change waits a while for a late validator, no longer.
    for (const UnsettledChange &change : std::as_const(_owner->_known)) {
        const auto mark = _owner->_marks.find(keyOf(change));
        if (change.userId == _customerId && mark != _owner->_marks.end() && !mark->orderedUntil)
            mark->orderedUntil = QDeadlineTimer(laterChangeWaitsFor());
    }
    _owner->recount();
    if (_owner->_count > 0 && _owner->_started && !_owner->_retry.isActive())
        _owner->_retry.start(settlingTimes().retryEvery);
    _owner = nullptr;
}

} // namespace zemtal
