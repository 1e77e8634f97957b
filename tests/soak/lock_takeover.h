#pragma once

// A panel's PC asleep while another PC takes its work directory over: the panel stopped
// (SIGSTOP), and once its lock has gone unrefreshed past lockStaleAfter, a panel playing one
// on another PC started, which takes panel.lock over and goes on with the work. A file server
// drops a sleeping PC's handles once its session times out; here the sleeper's own handle
// keeps its lock file's native lock on this one machine, so the supervisor plays the server:
// it replaces the file with a copy of itself, as stale as before, that no handle holds. A
// while later
// the sleeper woken (SIGCONT). It must find its lock lost (its ledger says so) and send nothing
// more; it is then ended, as the staff close it. The final check tells whether its waking
// undid or lost anything.

#include "panel_process.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

namespace zemtal::soak {

class LockTakeover {
public:
    // `panel`: the running panel, replaced by the taker once that starts. `startOn` starts a
    // panel that plays the PC it names, on a process of its own.
    LockTakeover(std::unique_ptr<PanelProcess> &panel, QString workDirectory, QString ledgerPath,
                 std::function<std::unique_ptr<PanelProcess>(const QString &host)> startOn);
    ~LockTakeover();
    LockTakeover(const LockTakeover &) = delete;
    LockTakeover &operator=(const LockTakeover &) = delete;

    bool busy() const { return _step != Step::Idle; }
    // Puts the running panel to sleep, unless it holds the journal's lock now (a PC that
    // sleeps in the milliseconds of a journal write is another fault) or a takeover goes on.
    void begin();
    // Takes the next step once its time has come; called every faultTickMs.
    void tick();
    // Ends a takeover under way: a sleeper not yet taken over wakes as if nothing happened;
    // one taken over is ended.
    void heal();

    int takeovers() const { return _takeovers; }
    // Sleepers that, woken, said they had lost their lock, and those that did not in time.
    int noticed() const { return _noticed; }
    int unnoticed() const { return _unnoticed; }

private:
    enum class Step { Idle, Asleep, TakenOver, Woken };
    int lockLostSaid() const;
    void dropSleepersHandle() const;
    void endSleeper();

    std::unique_ptr<PanelProcess> &_panel;
    QString _panelLock;
    QString _journalLock;
    QString _ledgerPath;
    std::function<std::unique_ptr<PanelProcess>(const QString &)> _startOn;
    std::unique_ptr<PanelProcess> _sleeper;
    Step _step = Step::Idle;
    QDeadlineTimer _next;
    int _saidBefore = 0;
    int _takeovers = 0;
    int _noticed = 0;
    int _unnoticed = 0;
};

} // namespace zemtal::soak
