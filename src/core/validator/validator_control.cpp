#include "core/validator/validator_control.h"

#include "core/platform/platform.h"
#include "core/support/console_report.h"
#include "core/support/directory_utils.h"
#include "core/validator/http.h"
#include "core/validator/loading_hold.h"
#include "core/validator/validator_client.h"
#include "core/validator/validator_ends.h"
#include "core/validator/validator_life.h"
#include "core/validator/validator_owner.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace zemtal {

namespace {

// What became of a start's check: the validator's answer, or its end before one.
struct StartCheck {
    HttpResponse response;
    std::optional<int> exitCode; // it ended before it answered
    std::unique_ptr<platform::LaunchedProgram> launched;
    std::optional<platform::LaunchFailure> launchFailure;
};

// The system's number and text, for the log.
QString describe(const platform::LaunchFailure &failure) {
    return QStringLiteral("system error %1: %2").arg(failure.code).arg(failure.text);
}

// The validator has not opened its port yet (or dropped the connection while opening it):
// worth asking again. Any other outcome decides the start.
bool notListeningYet(const HttpResponse &response) {
    return !response.answered() && !response.timedOut &&
           (response.error == QNetworkReply::ConnectionRefusedError ||
            response.error == QNetworkReply::RemoteHostClosedError);
}

std::chrono::milliseconds timeLeft(const QDeadlineTimer &deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
}

// Asks for /config until the validator answers, a check gets no answer within its limit, the
// validator ends, or the next check would start after the deadline.
QCoro::Task<StartCheck> checkUntilListening(QDeadlineTimer deadline,
                                            std::unique_ptr<platform::LaunchedProgram> launched) {
    const StartTimings timings = startTimings();
    for (;;) {
        if (const auto code = launched->exitCode())
            co_return StartCheck{{}, code, nullptr, std::nullopt};
        HttpResponse response = co_await ValidatorClient::getConfig(
            std::min(requestTimeLimits().lookup, timeLeft(deadline)));
        if (!notListeningYet(response) || timeLeft(deadline) <= timings.retryInterval)
            co_return StartCheck{std::move(response), {}, std::move(launched), std::nullopt};
        co_await QCoro::sleepFor(timings.retryInterval);
    }
}

// Starts the executable, again while the system holds it for a moment (an antivirus scanning a
// new executable), until the start's time limit; `failure` says why it did not start.
QCoro::Task<std::unique_ptr<platform::LaunchedProgram>> launch(QString executable,
                                                               QString workDirectory,
                                                               QDeadlineTimer deadline,
                                                               platform::LaunchFailure &failure) {
    // Bounded by the deadline: each round launches, gives up, or waits a while.
    while (true) {
        if (auto launched = platform::startDetached(executable, workDirectory, &failure))
            co_return launched;
        if (!failure.transient || timeLeft(deadline) <= startTimings().retryInterval)
            co_return std::unique_ptr<platform::LaunchedProgram>();
        co_await QCoro::sleepFor(startTimings().retryInterval);
    }
}

// Launches the executable and checks that it answers, watching it meanwhile; its failure (with
// a console line) otherwise.
QCoro::Task<StartCheck> launchAndCheck(QString executable, QString workDirectory) {
    // Failure to grant the rights is not fatal: the file may already be executable.
    co_await platform::grantReadExecute(executable);
    const QDeadlineTimer deadline(startTimings().answerLimit);
    platform::LaunchFailure failure;
    std::unique_ptr<platform::LaunchedProgram> launched =
        co_await launch(executable, workDirectory, deadline, failure);
    if (!launched) {
        reportFailure(QStringLiteral("Could not launch the validator"),
                      {executable, describe(failure)});
        StartCheck refused;
        refused.launchFailure = failure;
        co_return refused;
    }
    co_await QCoro::sleepFor(startTimings().settle);
    StartCheck check = co_await checkUntilListening(deadline, std::move(launched));
    if (check.exitCode) {
        check.launchFailure = platform::launchFailureOfExitCode(*check.exitCode);
        QList<ReportLine> details{QStringLiteral("exit code %1").arg(*check.exitCode)};
        if (check.launchFailure)
            details.append(describe(*check.launchFailure));
        reportFailure(QStringLiteral("The validator ended before answering its check"), details);
    } else if (!check.response.isSuccess())
        reportFailure(check.response.answered()
                          ? QStringLiteral("Server not working")
                          : QStringLiteral("Validator did not answer its check"),
                      {check.response.describe()});
    co_return check;
}

// Ends every validator process; false, with a console line, when one remains.
QCoro::Task<bool> terminateValidators() {
    const QString imageName = platform::validatorExecutableName();
    if (co_await platform::terminateByImageName(imageName)) {
        noteValidatorsEnded();
        co_return true;
    }
    reportFailure(QStringLiteral("Could not stop the validator: a process remains"), {imageName});
    co_return false;
}

// The launch and its check, once no earlier validator runs. Fills `report` as far as it gets.
QCoro::Task<std::unique_ptr<platform::LaunchedProgram>> launchWhenStopped(StartReport &report) {
    co_await QCoro::sleepFor(startTimings().settle);
    const QString executable = getServerExecutablePath();
    if (!QFileInfo(executable).isFile()) {
        report.outcome = StartOutcome::NotDownloaded;
        co_return std::unique_ptr<platform::LaunchedProgram>();
    }
    StartCheck check = co_await launchAndCheck(executable, getWorkDirectoryPath());
    if (check.response.isSuccess()) {
        report.outcome = StartOutcome::Started;
        co_return std::move(check.launched);
    }
    if (check.exitCode) {
        report.outcome = StartOutcome::EndedAtLaunch;
        report.exitCode = *check.exitCode;
    }
    report.launchFailure = check.launchFailure;
    co_return std::unique_ptr<platform::LaunchedProgram>();
}

StartReport reportOf(StartOutcome outcome, const QString &foreignWorkDirectory = {}) {
    StartReport report;
    report.outcome = outcome;
    report.foreignWorkDirectory = foreignWorkDirectory;
    return report;
}

// Where a start leaves the validator's life, decided before the life is told.
struct StartEnd {
    StartReport report;
    ValidatorState state;
    std::unique_ptr<platform::LaunchedProgram> launched; // Running: the process it launched
    ValidatorOwner owner;                                // Running or Foreign: who answers
};

// A start that launched nothing that stays.
StartEnd endIn(ValidatorState state, StartReport report) {
    return StartEnd{std::move(report), state, nullptr, {}};
}

StartEnd foreignEnd(const ValidatorOwner &owner) {
    return StartEnd{reportOf(StartOutcome::ForeignValidator, owner.detail), ValidatorState::Foreign,
                    nullptr, owner};
}

// Ends the earlier validator, launches, and decides what the answer makes of the start; a
// failed start's own validator is ended. `before`: the life's state before the start.
QCoro::Task<StartEnd> replaceAndDecide(ValidatorState before) {
    StartReport report;
    try {
        // A second validator beside one that outlived its termination would find the port
        // taken and its files in use.
        if (!co_await terminateValidators())
            co_return endIn(before, reportOf(StartOutcome::EarlierNotStopped));
        std::unique_ptr<platform::LaunchedProgram> launched = co_await launchWhenStopped(report);
        if (report.outcome == StartOutcome::NotDownloaded)
            co_return endIn(ValidatorState::Failed, std::move(report));
        if (report.outcome == StartOutcome::Started) {
            const ValidatorOwner owner = findValidatorOwner();
            if (owner.kind != ValidatorOwner::Kind::Foreign)
                co_return StartEnd{std::move(report), ValidatorState::Running, std::move(launched),
                                   owner};
            // Another account's validator took the port first: what answered was not ours.
            StartEnd foreign = foreignEnd(owner);
            foreign.report.leftRunning = !co_await terminateValidators();
            co_return foreign;
        }
    } catch (const std::exception &error) {
        reportFailure(QStringLiteral("Error starting the validator"),
                      {QString::fromUtf8(error.what())});
        report = StartReport{};
    }
    // Whatever it launched must not linger half-started.
    report.leftRunning = !co_await terminateValidators();
    co_return endIn(ValidatorState::Failed, std::move(report));
}

// Everything a start does up to the decision; the life is Starting meanwhile.
QCoro::Task<StartEnd> attemptStart(ValidatorLife &life) {
    // Ending it would stop another account's doors, and ours could not take its port.
    if (const ValidatorOwner owner = findValidatorOwner();
        owner.kind == ValidatorOwner::Kind::Foreign)
        co_return foreignEnd(owner);
    const ValidatorState before = life.state();
    life.enter(ValidatorState::Starting);
    co_return co_await replaceAndDecide(before);
}

void enterEnd(ValidatorLife &life, StartEnd end) {
    switch (end.state) {
    case ValidatorState::Running:
        life.enterRunning(std::move(end.launched));
        life.followOwner(end.owner);
        return;
    case ValidatorState::Foreign:
        life.enterForeign(end.owner.detail);
        return;
    default:
        life.enter(end.state);
    }
}

} // namespace

StartTimings &startTimings() {
    static StartTimings timings;
    return timings;
}

QString getServerExecutablePath() {
    return joinPath(getWorkDirectoryPath(), platform::validatorExecutableName());
}

QCoro::Task<StartReport> startValidator() {
    const LoadingHold loading;
    const ValidatorLife::Hold held;
    ValidatorLife &life = ValidatorLife::instance();
    StartEnd end = co_await attemptStart(life);
    StartReport report = end.report;
    enterEnd(life, std::move(end));
    co_return report;
}

QCoro::Task<StopOutcome> stopValidator() {
    const ValidatorLife::Hold held;
    ValidatorLife &life = ValidatorLife::instance();
    const ValidatorState before = life.state();
    life.enter(ValidatorState::Stopping);
    if (!co_await terminateValidators()) {
        life.enter(before);
        co_return StopOutcome::ProcessRemains;
    }
    life.enter(ValidatorState::Stopped);
    co_return StopOutcome::Stopped;
}

} // namespace zemtal
