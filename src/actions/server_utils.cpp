#include "actions/server_utils.h"

#include "platform/platform.h"
#include "services/validator_config.h"
#include "states/app_state.h"
#include "ui/toast.h"
#include "utils/console_report.h"
#include "utils/directory_utils.h"
#include "utils/http.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace zemtal {

namespace {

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

// Asks for /config until the validator answers, a check gets no answer within its limit, or the
// next check would start after the deadline.
QCoro::Task<HttpResponse> checkUntilListening(QDeadlineTimer deadline) {
    const StartTimings timings = startTimings();
    for (;;) {
        HttpResponse response = co_await requestValidatorConfig(
            std::min(requestTimeLimits().lookup, timeLeft(deadline)));
        if (!notListeningYet(response) || timeLeft(deadline) <= timings.retryInterval)
            co_return response;
        co_await QCoro::sleepFor(timings.retryInterval);
    }
}

// Launches the executable and checks that it answers; false (with a console line) otherwise.
QCoro::Task<bool> launchAndCheck(QString executable, QString workDirectory) {
    // Failure to grant the rights is not fatal: the file may already be executable.
    co_await platform::grantReadExecute(executable);
    if (!platform::startDetached(executable, workDirectory)) {
        reportFailure(QStringLiteral("Could not launch the validator"), {executable});
        co_return false;
    }
    const QDeadlineTimer deadline(startTimings().answerLimit);
    co_await QCoro::sleepFor(startTimings().settle);
    const HttpResponse response = co_await checkUntilListening(deadline);
    if (response.isSuccess())
        co_return true;
    reportFailure(response.answered() ? QStringLiteral("Server not working")
                                      : QStringLiteral("Validator did not answer its check"),
                  {response.describe()});
    co_return false;
}

} // namespace

StartTimings &startTimings() {
    static StartTimings timings;
    return timings;
}

QString getServerExecutablePath() {
    return joinPath(getWorkDirectoryPath(), platform::validatorExecutableName());
}

QCoro::Task<bool> startServer(QPointer<QWidget> context) {
    AppState &state = appState();
    state.isLoading.set(true);
    showToast(context, QStringLiteral("Iniciando validador"));
    bool started = false;
    try {
        // A second validator beside one that outlived its termination would find the port
        // taken and its files in use.
        if (!co_await stopServer(context)) {
            state.isLoading.set(false);
            co_return false;
        }
        co_await QCoro::sleepFor(startTimings().settle);
        const QString executable = getServerExecutablePath();
        if (!QFileInfo(executable).isFile()) {
            showErrorToast(context, QStringLiteral("El servicio no ha sido descargado"));
            state.isLoading.set(false);
            co_return false;
        }
        started = co_await launchAndCheck(executable, getWorkDirectoryPath());
    } catch (const std::exception &error) {
        reportFailure(QStringLiteral("Error starting the validator"),
                      {QString::fromUtf8(error.what())});
    }
    if (started) {
        showToast(context, QStringLiteral("Validador iniciado"));
        state.isLoading.set(false);
        state.isActive.set(true);
        co_return true;
    }
    co_await stopServer(context);
    showErrorToast(context, QStringLiteral("Error al iniciar el validador, intente actualizarlo"));
    state.isLoading.set(false);
    co_return false;
}

QCoro::Task<bool> stopServer(QPointer<QWidget> context) {
    const QString imageName = platform::validatorExecutableName();
    if (co_await platform::terminateByImageName(imageName)) {
        appState().isActive.set(false);
        co_return true;
    }
    reportFailure(QStringLiteral("Could not stop the validator: a process remains"), {imageName});
    showErrorToast(context, QStringLiteral("No se pudo detener el validador"));
    co_return false;
}

} // namespace zemtal
