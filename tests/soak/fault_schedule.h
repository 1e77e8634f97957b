#pragma once

// The faults the supervisor makes, rolled once a second with the soak's seeded generator:
// the validator killed (and started again after an outage), config.json away or with its
// terminals null for a moment, a terminal out of it for tens of seconds, the journal's folder
// full for a moment, the journal damaged, the panel killed (and started again at once), and
// the panel's PC asleep while another takes its work directory over. Each comes at a random
// instant within that second, but the validator's kill, which comes at the roll itself (at
// any other instant the supervisor may be reading from the stand-in), and the takeover, whose
// steps follow the ticks. heal() ends them all.

#include "config_faults.h"
#include "faulty_validator.h"
#include "journal_damage.h"
#include "lock_takeover.h"
#include "soak_settings.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <memory>

namespace zemtal::soak {

inline constexpr int faultTickMs = 1000;

class FaultSchedule {
public:
    // `fullMarker`: the file whose existence fills the journal's folder (disk_full_shim.cpp).
    // `killPanel` kills the panel and starts another.
    FaultSchedule(const FaultMix &mix, FaultyValidator &validator, ConfigFaults &config,
                  JournalDamage &journal, LockTakeover &takeover, QString fullMarker,
                  std::function<void()> killPanel);
    ~FaultSchedule();
    FaultSchedule(const FaultSchedule &) = delete;
    FaultSchedule &operator=(const FaultSchedule &) = delete;

    // Rolls each fault once; called every faultTickMs.
    void tick(QRandomGenerator &random);
    // Cancels the faults to come and ends those on (the validator's aside).
    void heal();

    int panelKills() const { return _panelKills; }
    int diskFulls() const { return _diskFulls; }

private:
    void fillDisk();
    void freeDisk();

    FaultMix _mix;
    FaultyValidator &_validator;
    ConfigFaults &_config;
    JournalDamage &_journal;
    LockTakeover &_takeover;
    QString _fullMarker;
    std::function<void()> _killPanel;
    // Owns the timers of the faults to come: deleting it cancels them.
    std::unique_ptr<QObject> _timers;
    bool _configBusy = false;
    bool _diskBusy = false;
    bool _terminalOut = false;
    bool _panelKillComing = false;
    int _panelKills = 0;
    int _diskFulls = 0;
};

} // namespace zemtal::soak
