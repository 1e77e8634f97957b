#pragma once

// The validator's start and stop as the staff see them: notifications around the outcomes of
// core/validator/validator_control.

#include "core/validator/validator_control.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace zemtal {

// Whose validator answers on this PC, for the staff of this account, which must not stop it.
QString foreignValidatorText(const QString &workDirectory);

// The notifications around a start, and after a stop, on behalf of `context` (may be null).
void showStarting(QWidget *context);
void showStartReport(QWidget *context, const StartReport &report);
void showStopOutcome(QWidget *context, StopOutcome outcome);

// Shows "Iniciando validador", starts the validator (startValidator()) and words the outcome.
// Notifications go out on behalf of `context` (which may be gone by then). True when it started.
QCoro::Task<bool> startServer(QPointer<QWidget> context);

// Stops the validator (stopValidator()); when one outlived its termination, says so on behalf
// of `context`. True when none remains.
QCoro::Task<bool> stopServer(QPointer<QWidget> context);

} // namespace zemtal
