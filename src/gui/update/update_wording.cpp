#include "gui/update/update_wording.h"

#include "core/platform/platform.h"
#include "core/update/validator_update.h"
#include "gui/common/server_utils.h"
#include "gui/shell/toast.h"

namespace zemtal {

namespace {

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
                       QStringLiteral("Error al actualizar y al restaurar la versión anterior: "
                                      "copie serverBackup como %1 en la carpeta de configuración "
                                      "e inicie el validador")
                           .arg(platform::validatorExecutableName()));
        return;
    }
}

} // namespace

QCoro::Task<> updateValidatorAndTell(QPointer<QWidget> context, UpdateSource source) {
    UpdateObserver tellStep = [context](const UpdateStepEvent &event) { showStep(context, event); };
    QCoro::Task<UpdateReport> update = updateValidator(std::move(source), std::move(tellStep));
    const UpdateReport report = co_await std::move(update);
    showOutcome(context, report.outcome);
}

} // namespace zemtal
