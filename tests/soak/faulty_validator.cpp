#include "faulty_validator.h"

#include "utils/directory_utils.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <limits>

namespace zemtal::soak {

namespace {

// Faults land within this long after they are scheduled, so they meet actions in flight.
constexpr int scheduleWindowMs = 2000;
constexpr int shortestOutageMs = 200;
constexpr int longestOutageMs = 3000;
constexpr int longestConfigAbsenceMs = 1500;

QString configPath() {
    return joinPath(getWorkDirectoryPath(), QStringLiteral("config.json"));
}

QString hiddenConfigPath() {
    return configPath() + QStringLiteral(".away");
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

FaultyValidator::FaultyValidator(FaultSettings settings)
    : _settings(std::move(settings))
    , _schedule(std::make_unique<QObject>()) {}

FaultyValidator::~FaultyValidator() {
    _schedule.reset();
    restoreConfig();
}

bool FaultyValidator::startWith(const QStringList &arguments) {
    _standIn.reset();
    _standIn = std::make_unique<test::SimulatedValidator>(
        QStringList{"--capture-delay-ms", "0", "--event-log", _settings.eventLog} + arguments);
    return _standIn->isReady();
}

bool FaultyValidator::start() {
    // Each start its own seed, so a restarted stand-in does not repeat the faults it made.
    return startWith({"--fault-seed", QString::number(_settings.seed + quint64(_kills)),
                      "--fault-rates", _settings.rates, "--fault-late-ms",
                      QString::number(_settings.lateMs)});
}

void FaultyValidator::step(QRandomGenerator &random) {
    if (_restartAtMs >= 0 && nowMs() >= _restartAtMs) {
        _restartAtMs = -1;
        start();
    }
    if (_restartAtMs < 0 && random.generateDouble() < _settings.killChance) {
        const int outageMs = shortestOutageMs + random.bounded(longestOutageMs - shortestOutageMs);
        QTimer::singleShot(random.bounded(scheduleWindowMs), _schedule.get(), [this, outageMs] {
            // Only the process ends here: the object may be in use by a read meanwhile.
            if (_standIn)
                _standIn->stop();
            ++_kills;
            _restartAtMs = nowMs() + outageMs;
        });
        _restartAtMs = std::numeric_limits<qint64>::max(); // until the kill has happened
    }
    if (!_configAway && random.generateDouble() < _settings.configAbsenceChance) {
        const int startMs = random.bounded(scheduleWindowMs);
        const int absenceMs = shortestOutageMs + random.bounded(longestConfigAbsenceMs);
        _configAway = true;
        QTimer::singleShot(startMs, _schedule.get(), [this] { hideConfig(); });
        QTimer::singleShot(startMs + absenceMs, _schedule.get(), [this] { restoreConfig(); });
    }
}

void FaultyValidator::hideConfig() {
    if (QFile::rename(configPath(), hiddenConfigPath()))
        ++_configAbsences;
}

void FaultyValidator::restoreConfig() {
    if (QFile::exists(hiddenConfigPath()))
        QFile::rename(hiddenConfigPath(), configPath());
    _configAway = false;
}

bool FaultyValidator::heal() {
    _schedule = std::make_unique<QObject>();
    restoreConfig();
    _restartAtMs = -1;
    return startWith({});
}

void FaultyValidator::forgetRequests() {
    if (_standIn && _standIn->isReady())
        _standIn->clearRequests();
}

} // namespace zemtal::soak
