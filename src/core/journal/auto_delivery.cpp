#include "core/journal/auto_delivery.h"

#include "core/devices/devices_service.h"
#include "core/devices/known_reachability.h"
#include "core/devices/reachability_watch.h"
#include "core/journal/journal_events.h"
#include "core/journal/sync_service.h"
#include "core/support/console_report.h"
#include "core/support/while_alive.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_life.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace zemtal {

namespace {

// The journal holds a change that a listed terminal lacks. Changes that only terminals no longer
// listed lack are no reason: a run sends nothing to those. A terminal list that can't be read
// now (a configuration being saved by delete and rename) is: the run then says why it did
// nothing, and is tried again.
QCoro::Task<bool> anyChangeLacking() {
    const QList<SyncRegister> registers = co_await getSyncRegisters();
    if (registers.isEmpty())
        co_return false;
    const DeviceRead terminals = co_await readDevices(DeviceList::Terminals);
    if (!terminals)
        co_return true;
    co_return std::any_of(registers.cbegin(), registers.cend(), [&](const SyncRegister &change) {
        return std::any_of(terminals->cbegin(), terminals->cend(), [&](const Device &terminal) {
            return !isSyncRegisterSignedByDevice(terminal, change);
        });
    });
}

} // namespace

AutoDelivery::AutoDelivery(AutoDeliveryTimings timings, QObject *parent)
    : QObject(parent)
    , _timings(std::move(timings)) {
    _gathering.setSingleShot(true);
    _retry.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the turn it waits for has come.
    _retry.setTimerType(Qt::PreciseTimer);
    connect(&_gathering, &QTimer::timeout, this, [this] { considerRun(); });
    connect(&_retry, &QTimer::timeout, this, [this] { considerRun(); });
}

void AutoDelivery::start() {
    if (_started)
        return;
    _started = true;
    // Gathered from the first change on, not from the last: a steady stream of changes must not
    // hold the first one back.
    connect(&JournalEvents::instance(), &JournalEvents::changeJournalled, this, [this] {
        if (!_gathering.isActive())
            _gathering.start(_timings.gathering);
    });
    connect(&ReachabilityRecord::instance(), &ReachabilityRecord::changed, this,
            &AutoDelivery::onReachability);
    // What waited for the validator, or for the panel to be allowed to send, goes out now.
    connect(&ValidatorLife::instance(), &ValidatorLife::stateChanged, this,
            [this](ValidatorState state) {
                if (state == ValidatorState::Running)
                    considerRun();
            });
    connect(&SendingGuard::instance(), &SendingGuard::changed, this, [this] {
        if (SendingGuard::instance().allowsSending())
            considerRun();
    });
    SyncRun &run = SyncRun::instance();
    connect(&run, &SyncRun::finished, this, &AutoDelivery::learn);
    // What held the terminal back is gone: it need not wait for its next try.
    connect(&run, &SyncRun::refusalDropped, this, [this] { considerRun(); });
    connect(&run, &SyncRun::runningChanged, this, [this](bool running) {
        if (!running && _afterRun) {
            _afterRun = false;
            considerRun();
        }
    });
    considerRun();
}

bool AutoDelivery::maySend() const {
    return ValidatorLife::instance().state() == ValidatorState::Running &&
           SendingGuard::instance().allowsSending();
}

QCoro::Task<> AutoDelivery::considerRun() {
    try {
        if (!maySend())
            co_return;
        if (SyncRun::instance().running()) {
            _afterRun = true;
            co_return;
        }
        const std::optional<bool> lacking = co_await whileAlive(this, anyChangeLacking());
        if (!lacking || !*lacking || !maySend())
            co_return;
        // A run the staff started meanwhile may not have read the journal yet.
        if (!SyncRun::instance().start(SyncRun::Origin::Automatic, notDueYet()))
            _afterRun = true;
    } catch (...) {
        reportFailure(QStringLiteral("Error starting an automatic synchronisation"),
                      {currentExceptionText()});
    }
}

QHash<std::int64_t, SyncRegister> AutoDelivery::notDueYet() const {
    QHash<std::int64_t, SyncRegister> waiting;
    for (const Behind &behind : _behind) {
        if (behind.failedOn && !behind.due.hasExpired())
            waiting.insert(behind.terminal.id, *behind.failedOn);
    }
    return waiting;
}

void AutoDelivery::learn(const SyncRunReport &report) {
    SyncRunReport news;
    QSet<std::int64_t> behindNow(report.notAskedAgain.cbegin(), report.notAskedAgain.cend());
    // What a terminal not asked again failed with stands, and so does its turn.
    const auto failedAgain = [&report](const Device &terminal) {
        return !report.notAskedAgain.contains(terminal.id);
    };
    for (const LeftBehind &left : report.leftBehind) {
        behindNow.insert(left.terminal.id);
        if (!failedAgain(left.terminal))
            continue;
        // The validator silent fails every terminal alike; a change it can't send, every one.
        const bool ownFailure =
            left.why == LeftBehind::Why::TerminalSilent || left.why == LeftBehind::Why::Refused;
        if (fellBehind(left.terminal, ownFailure ? std::optional(left.missing) : std::nullopt,
                       report.automatic))
            news.leftBehind.append(left);
    }
    for (const SyncRefusal &refusal : report.refusals) {
        behindNow.insert(refusal.terminal.id);
        if (failedAgain(refusal.terminal) &&
            fellBehind(refusal.terminal, refusal.change, report.automatic))
            news.refusals.append(refusal);
    }
    // A run that had its terminals went through each of them: those it did not leave behind
    // hold every change now (or are listed no more).
    if (report.terminalList == SyncRunReport::TerminalList::Read && !report.unexpectedError) {
        const QList<std::int64_t> known = _behind.keys();
        for (const std::int64_t id : known) {
            if (!behindNow.contains(id))
                caughtUp(id);
        }
    }
    _runFailed = report.terminalList != SyncRunReport::TerminalList::Read ||
                 report.journalNotCleaned || report.unexpectedError;
    if (!_runFailed) {
        _runFailureTold = false;
    } else if (report.automatic && !_runFailureTold) {
        _runFailureTold = true;
        news.terminalList = report.terminalList;
        news.journalNotCleaned = report.journalNotCleaned;
        news.unexpectedError = report.unexpectedError;
    }
    scheduleRetry();
    if (!news.complete())
        emit untold(news);
}

bool AutoDelivery::fellBehind(const Device &terminal, std::optional<SyncRegister> failedOn,
                              bool automatic) {
    auto found = _behind.find(terminal.id);
    if (found == _behind.end()) {
        Behind behind{.terminal = terminal};
        const std::optional<KnownReachability> known =
            ReachabilityRecord::instance().lastKnown(terminal.ip);
        behind.awaitsPing = known && !known->reachable;
        behind.watch = new ReachabilityWatch(terminal.ip, this);
        behind.watch->setPeriod(_timings.pingEvery);
        behind.watch->start();
        found = _behind.insert(terminal.id, behind);
    }
    Behind &behind = *found;
    behind.failedOn = std::move(failedOn);
    ++behind.runsInARow;
    const qsizetype step = std::min(static_cast<qsizetype>(behind.runsInARow),
                                    static_cast<qsizetype>(_timings.backoff.size()));
    behind.due = QDeadlineTimer(_timings.backoff.value(step - 1, _timings.retryEvery));
    const bool tell = automatic && !behind.told;
    behind.told = behind.told || tell;
    return tell;
}

void AutoDelivery::caughtUp(std::int64_t terminalId) {
    const auto found = _behind.constFind(terminalId);
    if (found == _behind.cend())
        return;
    delete found->watch;
    _behind.erase(found);
}

void AutoDelivery::onReachability(const QString &address, bool reachable) {
    bool answersAgain = false;
    for (Behind &behind : _behind) {
        if (behind.terminal.ip != address)
            continue;
        if (!reachable) {
            behind.awaitsPing = true;
        } else if (behind.awaitsPing) {
            behind.awaitsPing = false;
            behind.due = QDeadlineTimer(0); // its turn has come
            answersAgain = true;
        }
    }
    if (answersAgain)
        considerRun();
}

void AutoDelivery::scheduleRetry() {
    std::optional<std::chrono::milliseconds> wait;
    const auto sooner = [&wait](std::chrono::milliseconds candidate) {
        wait = wait ? std::min(*wait, candidate) : candidate;
    };
    for (const Behind &behind : std::as_const(_behind))
        sooner(std::chrono::milliseconds(behind.due.remainingTime()));
    if (_runFailed)
        sooner(_timings.retryEvery);
    if (wait)
        _retry.start(std::max(*wait, std::chrono::milliseconds(0)));
    else
        _retry.stop();
}

} // namespace zemtal
