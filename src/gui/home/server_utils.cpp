#include "gui/home/server_utils.h"

#include "gui/shell/toast.h"

#include <QDir>

namespace zemtal {

namespace {

const QString notStopped = QStringLiteral("No se pudo detener el validador");

} // namespace

QString foreignValidatorText(const QString &workDirectory) {
    return QStringLiteral("El validador que responde en este equipo es el de la carpeta %1; "
                          "ciérrelo desde esa cuenta")
        .arg(QDir::toNativeSeparators(workDirectory));
}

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
    case StartOutcome::ForeignValidator:
        showErrorToast(context, foreignValidatorText(report.foreignWorkDirectory));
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
