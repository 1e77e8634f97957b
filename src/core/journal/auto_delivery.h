#pragma once

// Synchronisation runs the panel starts by itself, so that a change reaches the terminals with no
// click: soon after a change is journalled (the changes that come meanwhile go in the same run),
// when a terminal a run left behind answers its ping again, when the staff drop a change a
// terminal refused, and later again while a terminal is left behind, less often the longer it
// keeps failing; a change a terminal refused goes to it again only then, or in a run the staff
// start. Only while the validator runs and the panel may send. Each is the button's own
// run (SyncRun), which never overlaps another nor a refill's requests; a reason to run that
// comes during a run is kept for after it.

#include "core/devices/device.h"
#include "core/journal/sync_run.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zemtal {

class ReachabilityWatch;

struct AutoDeliveryTimings {
    // After a change is journalled, how long later changes are gathered into the same run.
    std::chrono::milliseconds gathering{std::chrono::seconds(2)};
    // While a run that failed as a whole (no terminal list, a journal it could not clean) leaves
    // changes pending, how often another is tried.
    std::chrono::milliseconds retryEvery{std::chrono::minutes(1)};
    // The wait before trying again a terminal that 1, 2, 3… runs in a row left behind; the last
    // one repeats (none: `retryEvery`).
    QList<std::chrono::milliseconds> backoff{std::chrono::minutes(1), std::chrono::minutes(2),
                                             std::chrono::minutes(5)};
    // How often a terminal left behind is pinged, so that its coming back is noticed whatever
    // page is shown.
    std::chrono::milliseconds pingEvery{std::chrono::seconds(10)};
};

class AutoDelivery : public QObject {
    Q_OBJECT
public:
    explicit AutoDelivery(AutoDeliveryTimings timings = {}, QObject *parent = nullptr);

    // Runs by itself from now on: at once when something is pending. A second call does nothing.
    void start();

signals:
    // What an automatic run left undone that the staff have not been told of: the terminals it
    // left behind or that refused, unless told since they were last up to date, and what let the
    // run down as a whole, unless the runs before it met that too. Never empty.
    void untold(const zemtal::SyncRunReport &report);

private:
    // A terminal the last runs left behind.
    struct Behind {
        Device terminal;
        int runsInARow = 0;
        QDeadlineTimer due = {}; // when it is tried again
        bool told = false;       // the staff were told since it was last up to date
        bool awaitsPing = false; // seen unreachable since: its answering again is a reason to run
        // The change it failed on itself (not the validator for every terminal): until its
        // turn, runs the changes after it start do not send it that one again.
        std::optional<SyncRegister> failedOn = {};
        ReachabilityWatch *watch = nullptr;
    };

    bool maySend() const;
    // The terminals whose next try is not due, each with the change it failed on: that is not
    // sent to it again at every run, only at its turn (or when the staff start a run), so one
    // switched off or refusing does not hold every run up.
    QHash<std::int64_t, SyncRegister> notDueYet() const;
    // Starts a run when the journal holds a change some listed terminal lacks.
    QCoro::Task<> considerRun();
    void learn(const SyncRunReport &report);
    // Notes another run that left the terminal behind; true when the staff are to be told.
    bool fellBehind(const Device &terminal, std::optional<SyncRegister> failedOn, bool automatic);
    void caughtUp(std::int64_t terminalId);
    void onReachability(const QString &address, bool reachable);
    void scheduleRetry();

    AutoDeliveryTimings _timings;
    QHash<std::int64_t, Behind> _behind;
    QTimer _gathering;
    QTimer _retry;
    bool _afterRun = false;  // a reason to run came during a run
    bool _runFailed = false; // the last run failed as a whole
    bool _runFailureTold = false;
    bool _started = false;
};

} // namespace zemtal
