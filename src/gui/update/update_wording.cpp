#include "gui/update/update_wording.h"

#include "core/platform/platform.h"
#include "core/update/validator_update.h"
#include "gui/common/server_utils.h"
#include "gui/kit/toast.h"

namespace zemtal {

namespace {

const QString invalidSignature = QStringLiteral("La firma no es válida: no se instaló nada");

// What to do when neither build starts.
QString byHand() {
    return QStringLiteral("copie serverBackup como %1 en la carpeta de configuración e inicie "
                          "el validador")
        .arg(platform::validatorExecutableName());
}

// The steps the staff hear of while the update runs: the installation beginning, a validator
// that won't stop, and each start.
void showStep(QWidget *context, const UpdateStepEvent &event) {
    const bool begun = event.stage == UpdateStepStage::Begun;
    switch (event.step) {
    case UpdateStep::Stop:
        if (begun)
            showToast(context, QStringLiteral("Descarga completada, actualizando..."));
        else if (event.stage == UpdateStepStage::Failed)
            showStopOutcome(context, StopOutcome::ProcessRemains);
        return;
    case UpdateStep::Start:
    case UpdateStep::StartPrevious:
        if (begun)
            showStarting(context);
        else
            showStartReport(context, event.start);
        return;
    case UpdateStep::FetchSignature:
    case UpdateStep::CheckRelease:
    case UpdateStep::Download:
    case UpdateStep::VerifySignature:
    case UpdateStep::RecordRelease:
    case UpdateStep::Replace:
    case UpdateStep::PutBackPrevious:
        // The console has their failures; the outcome tells the staff.
        return;
    }
}

void showOutcome(QWidget *context, UpdateOutcome outcome) {
    switch (outcome) {
    case UpdateOutcome::Installed:
        showToast(context, QStringLiteral("Actualización completada"));
        return;
    case UpdateOutcome::Failed:
        showErrorToast(context, QStringLiteral("Error al actualizar"));
        return;
    case UpdateOutcome::PreviousRestored:
        showErrorToast(context, QStringLiteral("Error al actualizar: se restauró la versión "
                                               "anterior"));
        return;
    case UpdateOutcome::PreviousNotRestored:
        showErrorToast(context,
                       QStringLiteral("Error al actualizar y al restaurar la versión anterior: ") +
                           byHand());
        return;
    }
}

// Why a download from the update server failed; `what` names what was being fetched.
QString downloadFailureLine(const DownloadFailure &failure, const QString &what) {
    switch (failure.kind) {
    case DownloadFailure::Kind::Unreachable:
        return QStringLiteral("No se pudo conectar con el servidor de actualizaciones");
    case DownloadFailure::Kind::Status:
        return QStringLiteral("El servidor de actualizaciones no entregó %1 (estado %2)")
            .arg(what)
            .arg(failure.status);
    case DownloadFailure::Kind::Cut:
        return QStringLiteral("La descarga de %1 se interrumpió antes de terminar").arg(what);
    case DownloadFailure::Kind::Insecure:
        return QStringLiteral("El servidor de actualizaciones no ofreció una conexión segura "
                              "(HTTPS): no se descargó nada");
    case DownloadFailure::Kind::TooLarge: // only a signature has a limit
        return invalidSignature;
    case DownloadFailure::Kind::CannotWrite:
        break;
    }
    return QStringLiteral("No se pudo guardar %1 en la carpeta de configuración").arg(what);
}

// Whether the build installed before the update is still the executable.
bool previousInPlace(const UpdateReport &report) {
    if (report.outcome == UpdateOutcome::PreviousRestored)
        return true;
    return report.outcome == UpdateOutcome::Failed && report.failedAt &&
           *report.failedAt < UpdateStep::Replace;
}

} // namespace

QString updateFailureLine(const UpdateReport &report) {
    if (report.outcome == UpdateOutcome::PreviousNotRestored)
        return QStringLiteral(
                   "La versión nueva no se inició y no se pudo restaurar la anterior: ") +
               byHand();
    if (!report.failedAt)
        return QStringLiteral("La actualización se interrumpió por un error inesperado");
    switch (*report.failedAt) {
    case UpdateStep::FetchSignature:
        return report.download ? downloadFailureLine(*report.download, QStringLiteral("la firma"))
                               : invalidSignature;
    case UpdateStep::CheckRelease:
        return QStringLiteral("La versión ofrecida es anterior a la instalada, o no se pudo leer "
                              "cuál está instalada (validatorRelease): no se instaló nada");
    case UpdateStep::Download:
        return downloadFailureLine(report.download.value_or(DownloadFailure{}),
                                   QStringLiteral("la actualización"));
    case UpdateStep::VerifySignature:
        return invalidSignature;
    case UpdateStep::RecordRelease:
        return QStringLiteral("No se pudo anotar la versión nueva en la carpeta de configuración: "
                              "no se instaló nada");
    case UpdateStep::Stop:
        return QStringLiteral("No se pudo detener el validador: no se instaló nada");
    case UpdateStep::Replace:
        return QStringLiteral("No se pudo reemplazar el ejecutable del validador");
    case UpdateStep::Start:
    case UpdateStep::PutBackPrevious:
    case UpdateStep::StartPrevious:
        break;
    }
    return report.outcome == UpdateOutcome::PreviousRestored
               ? QStringLiteral("La versión nueva del validador no se inició: se restauró la "
                                "anterior")
               : QStringLiteral("La versión nueva del validador no se inició");
}

QString validatorAfterFailureLine(const UpdateReport &report, ValidatorState state) {
    if (state != ValidatorState::Running)
        return QStringLiteral("El validador no está en marcha.");
    return previousInPlace(report) ? QStringLiteral("El validador anterior sigue en marcha.")
                                   : QStringLiteral("El validador está en marcha.");
}

QCoro::Task<> updateValidatorAndTell(QPointer<QWidget> context, UpdateSource source) {
    // The steps of every update, told once each: a second update waits for the first, and its
    // caller would hear the first one's steps too.
    [[maybe_unused]] static const QMetaObject::Connection steps =
        QObject::connect(&ValidatorUpdate::instance(), &ValidatorUpdate::stepChanged,
                         [](const UpdateStepEvent &event) { showStep(nullptr, event); });
    const UpdateReport report = co_await ValidatorUpdate::instance().update(std::move(source));
    showOutcome(context, report.outcome);
}

} // namespace zemtal
