#pragma once

// The panel as the supervisor runs it: this same program in the panel's role, a process of
// its own on the soak's home, its console appended to the soak's console file. Killed at
// will (SIGKILL, as a power cut or the task manager ends it), then started again on the same
// work directory; or stopped and let go on, as a PC that sleeps.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace zemtal::soak {

// What one panel is to do.
struct PanelRun {
    quint32 seed = 1;
    qint64 firstId = 1;
    std::optional<qint64> untilMs; // ms since the epoch; nothing: the last panel
    QString host;                  // the PC it plays; empty: this one
};

class PanelProcess {
public:
    // `environment`: the panel's, save the run's own variables.
    PanelProcess(QProcessEnvironment environment, const QString &console);
    ~PanelProcess();
    PanelProcess(const PanelProcess &) = delete;
    PanelProcess &operator=(const PanelProcess &) = delete;

    void start(const PanelRun &run);
    bool running() const { return _process.state() != QProcess::NotRunning; }
    qint64 pid() const { return _process.processId(); }
    // Kills it at once and waits until it is gone.
    void kill();
    // Stops it where it stands (SIGSTOP), as a PC that sleeps, and lets it go on (SIGCONT).
    void stop();
    void resume();
    // How the last one ended by itself: nothing when it exited with status 0.
    std::optional<QString> failure() const;

private:
    QProcess _process;
    QProcessEnvironment _environment;
};

} // namespace zemtal::soak
