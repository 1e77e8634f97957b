#include "core/validator/validator_life.h"

#include "core/platform/port_listener.h"
#include "core/support/console_report.h"
#include "core/validator/app_state.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_client.h"

#include <QDebug>
#include <QDir>

namespace zemtal {

WatchTimings &watchTimings() {
    static WatchTimings timings;
    return timings;
}

namespace {

// One GET /config within the check's limit; a failure to even ask counts as no answer.
QCoro::Task<HttpResponse> askForConfig() {
    try {
        co_return co_await ValidatorClient::getConfig(watchTimings().checkLimit);
    } catch (...) {
        HttpResponse failed;
        failed.errorText = currentExceptionText();
        co_return failed;
    }
}

bool isWatched(ValidatorState state, bool whileStopped) {
    return state == ValidatorState::Running || state == ValidatorState::Foreign ||
           (state == ValidatorState::Stopped && whileStopped);
}

} // namespace

ValidatorLife &ValidatorLife::instance() {
    static ValidatorLife life;
    return life;
}

ValidatorLife::ValidatorLife()
    : _holds([this](int) {
        ++_epoch;
        _failures = 0; // what failed before the change says nothing about what comes after
    })
    , _asleepAtLastLook(platform::timeAsleep()) {
    // Each tick starts a check without waiting for it; check() skips one that would overlap.
    _checks.callOnTimeout(this, [this] { check(); });
}

ValidatorLife::Hold::Hold()
    : HoldCount::Hold(instance()._holds) {}

QCoro::Task<> ValidatorLife::lookForRunning() {
    if (_state != ValidatorState::Stopped || _holds.any())
        co_return;
    const quint64 epoch = _epoch;
    const HttpResponse response = co_await askForConfig();
    if (epoch != _epoch || !response.isSuccess())
        co_return;
    followOwner(findValidatorOwner());
}

void ValidatorLife::setState(ValidatorState state) {
    if (!isWatched(state, _watchWhileStopped))
        _checks.stop();
    else if (!_checks.isActive())
        _checks.start(watchTimings().checkEvery);
    ++_epoch;
    if (state != ValidatorState::Foreign && _state == ValidatorState::Foreign) {
        _foreignWorkDirectory.clear();
        SendingGuard::instance().lift(SendingGuard::Reason::ForeignValidator);
    }
    if (state == _state)
        return;
    const bool wasRunning = _state == ValidatorState::Running;
    _state = state;
    if (wasRunning != (state == ValidatorState::Running))
        emit appState().isActive.changed(!wasRunning, ActiveView::QPrivateSignal());
    emit stateChanged(state);
}

void ValidatorLife::enter(ValidatorState state) {
    if (state == ValidatorState::Stopped || state == ValidatorState::Failed)
        _process.reset();
    _watchWhileStopped = false; // what a start or a stop brought about decides at once
    if (state == ValidatorState::Running)
        _failures = 0;
    setState(state);
}

void ValidatorLife::enterRunning(std::unique_ptr<platform::LaunchedProgram> process) {
    _process = std::move(process);
    enter(ValidatorState::Running);
}

void ValidatorLife::enterForeign(const QString &workDirectory) {
    _process.reset();
    _failures = 0;
    const bool news = _state != ValidatorState::Foreign || workDirectory != _foreignWorkDirectory;
    _foreignWorkDirectory = workDirectory;
    if (news)
        reportFailure(QStringLiteral("The validator that answers belongs to another work "
                                     "directory; nothing is sent to it"),
                      {QDir::toNativeSeparators(workDirectory)});
    SendingGuard::instance().raise(SendingGuard::Reason::ForeignValidator, workDirectory);
    setState(ValidatorState::Foreign);
    if (news)
        emit foreignFound();
}

void ValidatorLife::followOwner(ValidatorOwner owner) {
    if (owner.kind == ValidatorOwner::Kind::Foreign) {
        enterForeign(owner.detail);
        return;
    }
    // An answer came, so something listens: a table that shows nothing can't tell whose it is.
    if (owner.kind == ValidatorOwner::Kind::Nobody)
        owner = {ValidatorOwner::Kind::Unknown, QStringLiteral("no listener found on its port")};
    if (owner.kind == ValidatorOwner::Kind::Unknown && owner.detail != _unknownOwnerLogged) {
        reportFailure(QStringLiteral("Whose validator answers can't be read; it counts as this "
                                     "panel's"),
                      {owner.detail});
    }
    _unknownOwnerLogged = owner.kind == ValidatorOwner::Kind::Unknown ? owner.detail : QString();
    if (_state != ValidatorState::Running)
        enter(ValidatorState::Running);
}

void ValidatorLife::noticeResume() {
    const std::chrono::milliseconds asleep = platform::timeAsleep();
    if (asleep - _asleepAtLastLook > watchTimings().sleepNoticed) {
        qInfo().noquote() << "The PC resumed from sleep; the validator is given"
                          << watchTimings().afterResume.count() << "ms before a silence counts";
        _sinceResume.start();
        _failures = 0;
    }
    _asleepAtLastLook = asleep;
}

QCoro::Task<> ValidatorLife::check() {
    if (_checking || _holds.any() || !isWatched(_state, _watchWhileStopped))
        co_return;
    if (_state == ValidatorState::Running && _process) {
        if (const auto code = _process->exitCode()) {
            stoppedBecause(QStringLiteral("exit code %1").arg(*code));
            co_return;
        }
    }
    noticeResume();
    _checking = true;
    const quint64 epoch = _epoch;
    const HttpResponse response = co_await askForConfig();
    _checking = false;
    if (epoch != _epoch)
        co_return;  // a start, a stop or an update came meanwhile: it decides
    noticeResume(); // it may have slept while the check waited
    if (!response.isSuccess()) {
        notAnswered(response.describe());
        co_return;
    }
    answered(findValidatorOwner());
}

void ValidatorLife::answered(const ValidatorOwner &owner) {
    _failures = 0;
    if (_state == ValidatorState::Stopped && owner.kind != ValidatorOwner::Kind::Foreign)
        qWarning().noquote() << "The validator answers again";
    if (_state == ValidatorState::Foreign && owner.kind != ValidatorOwner::Kind::Foreign)
        qWarning().noquote() << "The validator that answers is this work directory's again";
    followOwner(owner);
}

void ValidatorLife::notAnswered(const QString &reason) {
    if (_state == ValidatorState::Stopped)
        return; // still stopped: looked for again at the next check
    // A PC that has just resumed: the validator, its terminals and the network are only waking
    // up.
    if (_sinceResume.isValid() &&
        std::chrono::milliseconds(_sinceResume.elapsed()) < watchTimings().afterResume)
        return;
    if (++_failures < watchTimings().failuresToStop)
        return;
    if (_state == ValidatorState::Foreign) {
        qWarning().noquote() << "The other work directory's validator no longer answers:" << reason;
        stopWatched();
        return;
    }
    stoppedBecause(reason);
}

void ValidatorLife::stopWatched() {
    _process.reset();
    _watchWhileStopped = true;
    setState(ValidatorState::Stopped);
}

void ValidatorLife::stoppedBecause(const QString &reason) {
    reportFailure(QStringLiteral("The validator stopped"), {reason});
    stopWatched();
    emit stoppedByItself();
}

} // namespace zemtal
