#include "gui/common/server_utils.h"

#include "gui/shell/toast.h"

namespace zemtal {

namespace {

const QString notStopped = QStringLiteral("No se pudo detener el validador");

} // namespace

void showStarting(QWidget *context) {
    showToast(context, QStringLiteral("Iniciando validador"));
}

void showStartReport(QWidget *context, const StartReport &report) {
    if (report.leftRunning)
        showErrorToast(context, notStopped);
    switch (report.outcome) {
    case StartOutcome::Started:
        showToast(context, QStringLiteral("Validador iniciado"));
        return;
    case StartOutcome::EarlierNotStopped:
        showErrorToast(context, notStopped);
        return;
    case StartOutcome::NotDownloaded:
        showErrorToast(context, QStringLiteral("El servicio no ha sido descargado"));
        return;
    case StartOutcome::EndedAtLaunch:
        showErrorToast(context,
                       QStringLiteral("Error al iniciar el validador: se cerró al arrancar "
                                      "(código %1)")
                           .arg(report.exitCode));
        return;
    case StartOutcome::NotAnswering:
        showErrorToast(context,
                       QStringLiteral("Error al iniciar el validador, intente actualizarlo"));
        return;
    }
}

void showStopOutcome(QWidget *context, StopOutcome outcome) {
    if (outcome == StopOutcome::ProcessRemains)
        showErrorToast(context, notStopped);
}

QCoro::Task<bool> startServer(QPointer<QWidget> context) {
    showStarting(context);
    const StartReport report = co_await startValidator();
    showStartReport(context, report);
    co_return report.outcome == StartOutcome::Started;
}

QCoro::Task<bool> stopServer(QPointer<QWidget> context) {
    const StopOutcome outcome = co_await stopValidator();
    showStopOutcome(context, outcome);
    co_return outcome == StopOutcome::Stopped;
}

} // namespace zemtal
