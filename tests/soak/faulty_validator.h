#pragma once

// The stand-in validator under faults: its own (late answers, 500s, cut connections,
// terminals that refuse or stay silent, at the stand-in's seeded rates), and the two that are
// not its own: config.json briefly missing, and the validator killed and started again.
// Faults are scheduled by the soak's seeded generator; heal() ends them all.

#include "validator_sim.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <memory>

namespace zemtal::soak {

struct FaultSettings {
    quint64 seed = 1;
    QString rates; // the stand-in's --fault-rates
    // Per action, the chance of scheduling each fault the soak makes itself.
    double killChance = 0;
    double configAbsenceChance = 0;
    int lateMs = 3000; // the stand-in's --fault-late-ms
    QString eventLog;  // the stand-in's --event-log
};

class FaultyValidator {
public:
    explicit FaultyValidator(FaultSettings settings);
    ~FaultyValidator();
    FaultyValidator(const FaultyValidator &) = delete;
    FaultyValidator &operator=(const FaultyValidator &) = delete;

    // Starts the stand-in with its faults. False when it does not listen.
    bool start();
    // Perhaps schedules a kill or a moment without config.json, within the next seconds, and
    // starts the stand-in again once a kill's outage is over. Called between two actions.
    void step(QRandomGenerator &random);
    // Ends every fault: config.json back, the stand-in started again without faults. False
    // when it does not listen.
    bool heal();

    int kills() const { return _kills; }
    int configAbsences() const { return _configAbsences; }
    // Asks the stand-in to forget the requests it logged (the soak reads its event log).
    void forgetRequests();
    // Its state, read without a logged request; empty while it is down.
    test::SimulatedValidator *standIn() const { return _standIn.get(); }

private:
    bool startWith(const QStringList &arguments);
    void hideConfig();
    void restoreConfig();

    FaultSettings _settings;
    std::unique_ptr<test::SimulatedValidator> _standIn;
    // Owns the scheduled faults' timers: deleting it cancels those still to come.
    std::unique_ptr<QObject> _schedule;
    qint64 _restartAtMs = -1; // when the killed stand-in starts again
    int _kills = 0;
    int _configAbsences = 0;
    bool _configAway = false;
};

} // namespace zemtal::soak
