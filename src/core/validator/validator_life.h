#pragma once

// The validator's life: its state, which the power button and the pages follow, and the
// checks that notice a running validator that has gone (a crash, a PC that kills it), one
// that comes back after it stopped by itself, and one that belongs to another work directory.

#include "core/platform/hold_count.h"
#include "core/platform/platform.h"
#include "core/validator/validator_owner.h"
#include "core/validator/validator_state.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace zemtal {

// How the validator is watched; tests shorten them.
struct WatchTimings {
    std::chrono::milliseconds checkEvery = std::chrono::seconds(10);
    // One check's GET /config: a validator slower than this counts as not answering.
    std::chrono::milliseconds checkLimit = std::chrono::seconds(3);
    // Failed checks in a row after which it counts as stopped: one alone may be a busy moment.
    int failuresToStop = 2;
    // Sleep longer than this between two checks counts as a resume.
    std::chrono::milliseconds sleepNoticed = std::chrono::seconds(1);
    // After a resume is noticed, failed checks don't count for this long: one check window.
    std::chrono::milliseconds afterResume = std::chrono::seconds(10);
};
WatchTimings &watchTimings();

class ValidatorLife : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use. Use only on the UI thread.
    static ValidatorLife &instance();

    ValidatorState state() const { return _state; }
    // Foreign: the work directory of the validator that answers.
    QString foreignWorkDirectory() const { return _foreignWorkDirectory; }

    // Taken by a start, a stop or an update while it changes the validator: no check runs, and
    // the answer of a check already sent is ignored.
    class Hold : public HoldCount::Hold {
    public:
        Hold();
    };

    // A validator that already answers GET /config (one left running by an earlier panel)
    // counts as running when it is this work directory's, and as Foreign when another's. Only
    // while stopped and not held; never throws.
    QCoro::Task<> lookForRunning();

    // What a start or a stop has brought about. Leaving for Stopped or Failed forgets the
    // process; entering Running starts the checks. A stop entered here is not watched.
    void enter(ValidatorState state);
    // Running, with the process this panel launched, whose end is noticed at the next check.
    void enterRunning(std::unique_ptr<platform::LaunchedProgram> process);
    // Another work directory's validator answers: sending is refused (SendingGuard) and it is
    // watched until it goes.
    void enterForeign(const QString &workDirectory);
    // What an answer from `owner` makes of the state: Running (ours, or unknown, which is
    // logged once for each reason; after an answer, Nobody is unknown too) or Foreign.
    void followOwner(ValidatorOwner owner);

signals:
    void stateChanged(zemtal::ValidatorState state);
    // It was running and stopped without this panel stopping it; the log has why.
    void stoppedByItself();
    // The validator that answers is another work directory's (foreignWorkDirectory()).
    void foreignFound();

private:
    ValidatorLife();
    QCoro::Task<> check();
    void answered(const ValidatorOwner &owner);
    void notAnswered(const QString &reason);
    void stoppedBecause(const QString &reason);
    // Stopped without this panel stopping it: still looked for at every check.
    void stopWatched();
    // Notices a sleep since the last look, and starts the window after the resume.
    void noticeResume();
    void setState(ValidatorState state);

    ValidatorState _state = ValidatorState::Stopped;
    QString _foreignWorkDirectory;
    QString _unknownOwnerLogged; // why the owner could not be read, as last logged
    std::unique_ptr<platform::LaunchedProgram> _process;
    QTimer _checks;
    HoldCount _holds;
    int _failures = 0; // failed checks in a row
    bool _checking = false;
    // Stopped by itself: still looked for, so that one that answers again is running.
    bool _watchWhileStopped = false;
    std::chrono::milliseconds _asleepAtLastLook{};
    QElapsedTimer _sinceResume; // invalid until a resume is noticed
    // Changes with every state and every hold: a check sent before then answers too late.
    quint64 _epoch = 0;
};

} // namespace zemtal
