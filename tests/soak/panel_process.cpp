#include "panel_process.h"

#include "soak_settings.h"

#include <QCoreApplication>

#include <csignal>

namespace zemtal::soak {

namespace {

constexpr int startLimitMs = 30'000;

} // namespace

PanelProcess::PanelProcess(QProcessEnvironment environment, const QString &console)
    : _environment(std::move(environment)) {
    _process.setProgram(QCoreApplication::applicationFilePath());
    _process.setStandardInputFile(QProcess::nullDevice());
    // A file, not a pipe: a chatty panel must never block on a full pipe.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.setStandardOutputFile(console.isEmpty() ? QProcess::nullDevice() : console,
                                   QIODevice::Append);
}

PanelProcess::~PanelProcess() {
    kill();
}

void PanelProcess::start(const PanelRun &run) {
    QProcessEnvironment environment = _environment;
    environment.insert(QString::fromLatin1(roleVariable), QString::fromLatin1(panelRole));
    environment.insert(QString::fromLatin1(panelSeedVariable), QString::number(run.seed));
    environment.insert(QString::fromLatin1(firstIdVariable), QString::number(run.firstId));
    if (!run.host.isEmpty())
        environment.insert(QString::fromLatin1(panelHostVariable), run.host);
    if (run.untilMs)
        environment.insert(QString::fromLatin1(untilVariable), QString::number(*run.untilMs));
    _process.setProcessEnvironment(environment);
    _process.start();
    if (!_process.waitForStarted(startLimitMs))
        qWarning() << "Cannot start the panel:" << _process.errorString();
}

void PanelProcess::kill() {
    if (!running())
        return;
    _process.kill();
    _process.waitForFinished(startLimitMs);
}

void PanelProcess::stop() {
    if (running())
        ::kill(pid_t(pid()), SIGSTOP);
}

void PanelProcess::resume() {
    if (running())
        ::kill(pid_t(pid()), SIGCONT);
}

std::optional<QString> PanelProcess::failure() const {
    if (_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("it crashed (%1)").arg(_process.errorString());
    if (_process.exitCode() != 0)
        return QStringLiteral("it exited with status %1").arg(_process.exitCode());
    return std::nullopt;
}

} // namespace zemtal::soak
