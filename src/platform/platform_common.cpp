#include "platform/platform.h"

#include "utils/in_flight_work.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QProcess>

namespace zemtal::platform {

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

} // namespace zemtal::platform
