#include "lock_takeover.h"

#include "change_ledger.h"
#include "soak_settings.h"

#include "core/platform/panel_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zemtal::soak {

namespace {

using namespace std::chrono_literals;

// Beyond the stale time, for the sleeper's last refresh and the taker's reading of the clock.
constexpr auto staleMargin = 2s;
// A sleeper whose lock never goes stale (it had none) is taken over all the same.
constexpr auto longestSleep = lockStaleAfter * 4;
// How long the taker works before the sleeper wakes.
constexpr auto takenFor = 10s;
// How long the woken sleeper has to find its lock lost: many of its refreshes.
constexpr auto noticeLimit = 60s;

} // namespace

LockTakeover::LockTakeover(
    std::unique_ptr<PanelProcess> &panel, QString workDirectory, QString ledgerPath,
    std::function<std::unique_ptr<PanelProcess>(const QString &host)> startOn)
    : _panel(panel)
    , _panelLock(QDir(workDirectory).filePath(QStringLiteral("panel.lock")))
    , _journalLock(QDir(workDirectory).filePath(QStringLiteral("hikvision/sync.json.lock")))
    , _ledgerPath(std::move(ledgerPath))
    , _startOn(std::move(startOn)) {}

LockTakeover::~LockTakeover() {
    heal();
}

int LockTakeover::lockLostSaid() const {
    return ChangeLedger::read(_ledgerPath).faults().value(QStringLiteral("lock-lost"));
}

void LockTakeover::dropSleepersHandle() const {
    QFile held(_panelLock);
    if (!held.open(QIODevice::ReadOnly))
        return;
    const QByteArray naming = held.readAll();
    const QDateTime refreshed = QFileInfo(held).lastModified();
    held.close();
    // A new file renamed over the old one: the sleeper's handle stays with the old.
    QSaveFile copy(_panelLock);
    if (copy.open(QIODevice::WriteOnly) && copy.write(naming) == naming.size() && copy.commit())
        platform::setModificationTime(_panelLock, refreshed);
}

void LockTakeover::begin() {
    if (busy() || !_panel->running())
        return;
    _panel->stop();
    if (QFile::exists(_journalLock)) {
        _panel->resume();
        return;
    }
    _saidBefore = lockLostSaid();
    _step = Step::Asleep;
    _next = QDeadlineTimer(longestSleep);
}

void LockTakeover::tick() {
    switch (_step) {
    case Step::Idle:
        return;
    case Step::Asleep: {
        const QDateTime refreshed = QFileInfo(_panelLock).lastModified();
        const bool stale = refreshed.isValid() &&
                           refreshed.msecsTo(QDateTime::currentDateTime()) >
                               std::chrono::milliseconds(lockStaleAfter + staleMargin).count();
        if (!stale && !_next.hasExpired())
            return;
        dropSleepersHandle();
        ++_takeovers;
        _sleeper = std::exchange(_panel, _startOn(QStringLiteral("SOAK-PC-%1").arg(_takeovers)));
        _step = Step::TakenOver;
        _next = QDeadlineTimer(takenFor);
        return;
    }
    case Step::TakenOver:
        if (!_next.hasExpired())
            return;
        _sleeper->resume();
        _step = Step::Woken;
        _next = QDeadlineTimer(noticeLimit);
        return;
    case Step::Woken:
        if (lockLostSaid() > _saidBefore)
            ++_noticed;
        else if (_next.hasExpired())
            ++_unnoticed;
        else
            return;
        endSleeper();
        return;
    }
}

void LockTakeover::endSleeper() {
    _sleeper.reset();
    _step = Step::Idle;
}

void LockTakeover::heal() {
    if (_step == Step::Asleep)
        _panel->resume();
    endSleeper();
}

} // namespace zemtal::soak
