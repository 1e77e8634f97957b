#include "fault_schedule.h"

#include <QFile>
#include <QTimer>

namespace zemtal::soak {

namespace {

constexpr int shortestOutageMs = 200;
constexpr int longestOutageMs = 3000;
constexpr int longestConfigFaultMs = 1500;
constexpr int longestDiskFullMs = 1500;
constexpr int shortestTerminalOutMs = 20'000;
constexpr int longestTerminalOutMs = 60'000;

} // namespace

FaultSchedule::FaultSchedule(const FaultMix &mix, FaultyValidator &validator, ConfigFaults &config,
                             JournalDamage &journal, LockTakeover &takeover, QString fullMarker,
                             std::function<void()> killPanel)
    : _mix(mix)
    , _validator(validator)
    , _config(config)
    , _journal(journal)
    , _takeover(takeover)
    , _fullMarker(std::move(fullMarker))
    , _killPanel(std::move(killPanel))
    , _timers(std::make_unique<QObject>()) {}

FaultSchedule::~FaultSchedule() {
    heal();
}

void FaultSchedule::tick(QRandomGenerator &random) {
    // Every roll is made whatever happens, so the same seed draws the same schedule.
    const double validatorRoll = random.generateDouble();
    const double configRoll = random.generateDouble();
    const double diskRoll = random.generateDouble();
    const double panelRoll = random.generateDouble();
    const double terminalRoll = random.generateDouble();
    const double journalRoll = random.generateDouble();
    const double lockRoll = random.generateDouble();
    const int at = random.bounded(faultTickMs);
    const int outageMs = shortestOutageMs + random.bounded(longestOutageMs - shortestOutageMs);
    const int configMs = shortestOutageMs + random.bounded(longestConfigFaultMs);
    const int diskMs = shortestOutageMs + random.bounded(longestDiskFullMs);
    const int terminalOutMs =
        shortestTerminalOutMs + random.bounded(longestTerminalOutMs - shortestTerminalOutMs);

    if (validatorRoll < _mix.validatorKill)
        _validator.kill(outageMs);
    if (!_configBusy && configRoll < _mix.configAbsence + _mix.configNull) {
        _configBusy = true;
        const bool away = configRoll < _mix.configAbsence;
        QTimer::singleShot(at, _timers.get(),
                           [this, away] { away ? _config.takeAway() : _config.nullTerminals(); });
        QTimer::singleShot(at + configMs, _timers.get(), [this] {
            _config.restore();
            _configBusy = false;
        });
    }
    if (!_diskBusy && diskRoll < _mix.diskFull) {
        _diskBusy = true;
        QTimer::singleShot(at, _timers.get(), [this] { fillDisk(); });
        QTimer::singleShot(at + diskMs, _timers.get(), [this] {
            freeDisk();
            _diskBusy = false;
        });
    }
    if (!_terminalOut && terminalRoll < _mix.terminalOut) {
        _terminalOut = true;
        QTimer::singleShot(at, _timers.get(), [this] { _config.takeTerminalOut(); });
        QTimer::singleShot(at + terminalOutMs, _timers.get(), [this] {
            _config.putTerminalBack();
            _terminalOut = false;
        });
    }
    if (journalRoll < _mix.journalDamage)
        QTimer::singleShot(at, _timers.get(), [this] { _journal.damage(); });
    // A sleeping panel is not killed, nor one about to be put to sleep: the takeover ends it.
    _takeover.tick();
    if (!_panelKillComing && !_takeover.busy() && lockRoll < _mix.lockTaken)
        _takeover.begin();
    if (!_panelKillComing && !_takeover.busy() && panelRoll < _mix.panelKill) {
        _panelKillComing = true;
        QTimer::singleShot(at, _timers.get(), [this] {
            _panelKillComing = false;
            ++_panelKills;
            _killPanel();
        });
    }
}

void FaultSchedule::fillDisk() {
    QFile marker(_fullMarker);
    if (marker.open(QIODevice::WriteOnly))
        ++_diskFulls;
}

void FaultSchedule::freeDisk() {
    QFile::remove(_fullMarker);
}

void FaultSchedule::heal() {
    _timers = std::make_unique<QObject>();
    _config.restore();
    _config.putTerminalBack();
    freeDisk();
    _takeover.heal();
    _configBusy = _diskBusy = _terminalOut = _panelKillComing = false;
}

} // namespace zemtal::soak
