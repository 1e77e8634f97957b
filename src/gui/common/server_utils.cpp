#include "gui/common/server_utils.h"

#include "gui/kit/toast.h"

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

// What the staff can do about a launch the system refused; empty for the rest, which keep
// their own wording.
QString launchRefusalText(const platform::LaunchFailure &failure) {
    switch (failure.kind) {
    case platform::LaunchFailure::Kind::Blocked:
        return QStringLiteral("Windows o el antivirus impidió iniciar el validador (error %1): "
                              "revise Seguridad de Windows y permita %2")
            .arg(failure.code)
            .arg(platform::validatorExecutableName());
    case platform::LaunchFailure::Kind::NotAProgram:
        return QStringLiteral("El archivo del validador no es un programa para este equipo; "
                              "actualícelo de nuevo");
    case platform::LaunchFailure::Kind::MissingLibrary:
        return QStringLiteral("Al validador le falta un archivo que necesita para arrancar (una "
                              "DLL); actualícelo de nuevo");
    case platform::LaunchFailure::Kind::Other:
        break;
    }
    return {};
}

void showStartReport(QWidget *context, const StartReport &report) {
    if (report.leftRunning)
        showErrorToast(context, notStopped);
    if (report.launchFailure) {
        if (const QString text = launchRefusalText(*report.launchFailure); !text.isEmpty()) {
            showErrorToast(context, text);
            return;
        }
    }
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
