#include "core/customers/unsettled_changes.h"

#include "core/customers/people_service.h"
#include "core/journal/sync_service.h"
#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/validator/app_state.h"
#include "core/validator/http.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>

namespace zemtal {

namespace {

// A request abandoned at its time limit may still be carried out by a validator that was busy;
// after twice that limit, a change the customer list does not show is taken as never made.
std::chrono::milliseconds changeStaysPossibleFor() {
    return 2 * requestTimeLimits().exchange;
}

std::chrono::milliseconds turnPatience() {
    return 3 * requestTimeLimits().exchange;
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
    connect(&appState().isActive, &ObservableFlag::changed, this, [this](bool active) {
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
    QList<UnsettledChange> candidates;
    for (const UnsettledChange &change : _known)
        if (!_inFlight.contains(change.userId))
            candidates.append(change);
    if (candidates.isEmpty())
        co_return;
    QList<User> people;
    try {
        people = co_await fetchAllCustomers();
    } catch (...) {
        reportFailure(QStringLiteral("Changes await confirmation; the customer list can't be "
                                     "read now"),
                      {currentExceptionText()});
        co_return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<UnsettledChange> notMade;
    for (const UnsettledChange &change : candidates) {
        if (listShows(change, people)) {
            co_await journal(change, true); // a failure keeps it for the next settling
        } else if (change.writtenAt.msecsTo(now) > changeStaysPossibleFor().count()) {
            reportFailure(QStringLiteral("A change the validator never confirmed was not carried "
                                         "out; it is forgotten"),
                          {describe(change)});
            notMade.append(change);
        }
    }
    if (notMade.isEmpty())
        co_return;
    know(co_await forgetUnsettledChanges(notMade));
    for (const UnsettledChange &change : std::as_const(notMade))
        emit changeNotMade(change);
}

QCoro::Task<std::optional<WriteFailure>> UnsettledChanges::writeAhead(UnsettledChange change) {
    const UnsettledFile file = co_await writeUnsettledChange(std::move(change));
    know(file);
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
    // Should forgetting fail, the change is journalled again at most once more, where the
    // journal's last entry for the customer is not this one already.
    co_await forget(std::move(change));
    co_return std::nullopt;
}

QCoro::Task<> UnsettledChanges::forget(UnsettledChange change) {
    QList<UnsettledChange> settled{std::move(change)};
    know(co_await forgetUnsettledChanges(std::move(settled)));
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
           std::any_of(_known.cbegin(), _known.cend(), [&userId](const UnsettledChange &change) {
               return change.userId == userId;
           });
}

void UnsettledChanges::know(const UnsettledFile &file) {
    if (!file.keptDamagedAs.isEmpty())
        emit damagedFileKept(file.keptDamagedAs);
    if (file.failure && file.changes.isEmpty() && file.keptDamagedAs.isEmpty())
        return; // not read at all: what was known stays
    _known = file.changes;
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
    _owner->recount();
    if (_owner->_count > 0 && _owner->_started && !_owner->_retry.isActive())
        _owner->_retry.start(settlingTimes().retryEvery);
    _owner = nullptr;
}

} // namespace zemtal
