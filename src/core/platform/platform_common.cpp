#include "core/platform/platform.h"
#include "core/platform/process_ending.h"

#include "core/platform/in_flight_work.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QProcess>

namespace zemtal::platform {

SystemTools &systemTools() {
    static SystemTools tools;
    return tools;
}

QCoro::Task<ProgramResult> runProgram(QString program, QStringList arguments,
                                      std::chrono::milliseconds timeout) {
    const InFlightWork inFlight;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    ProgramResult result;
    // Waits for the start to succeed or fail (qCoro's start() would wait 30 s for a program
    // that cannot be found, which reports a failure and never a start).
    process.start(program, arguments);
    while (process.state() == QProcess::Starting)
        co_await qCoro(&process, &QProcess::stateChanged);
    result.started = process.state() == QProcess::Running;
    if (!result.started)
        co_return result;
    result.finished = co_await qCoro(process).waitForFinished(timeout);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    result.standardOutput = process.readAllStandardOutput();
    result.exitCode =
        process.exitStatus() == QProcess::NormalExit && result.finished ? process.exitCode() : -1;
    co_return result;
}

QCoro::Task<std::optional<int>> runForExitStatus(QString program, QStringList arguments) {
    const auto result = co_await runProgram(program, arguments, std::chrono::seconds(30));
    if (!result.started || !result.finished)
        co_return std::nullopt;
    co_return result.exitCode;
}

QCoro::Task<bool> terminateByImageName(QString imageName) {
    co_await detail::endProcessesNamed(imageName);
    // Processes take a moment to go after the termination returns, and one it was denied (a
    // validator started by an administrator) stays: what remains decides, not how the
    // termination ended.
    const QDeadlineTimer deadline(systemTools().terminationWait);
    while (detail::anyProcessNamed(imageName)) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return true;
}

} // namespace zemtal::platform
