#pragma once

// The validator update as the staff see it: notifications for its steps and its outcome, and
// the reason of a failure that the page keeps until the next try.

#include "core/update/update_report.h"
#include "core/update/update_source.h"
#include "core/validator/validator_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace zemtal {

// Runs the update (ValidatorUpdate::update()) and tells its steps and outcome in notifications on
// behalf of `context`, which may be gone by then. Never throws.
QCoro::Task<> updateValidatorAndTell(QPointer<QWidget> context, UpdateSource source);

// Why the update did not install: "No se pudo conectar con el servidor de actualizaciones", "La
// firma no es válida: no se instaló nada", …
QString updateFailureLine(const UpdateReport &report);

// Whether a validator runs after that failure, as `state` shows it now: "El validador anterior
// sigue en marcha.", …
QString validatorAfterFailureLine(const UpdateReport &report, ValidatorState state);

} // namespace zemtal
