#pragma once

// Finding, starting, checking and stopping the validator service.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zemtal {

// The validator executable in the work directory (creates the work directory if missing).
QString getServerExecutablePath();

// Stops any running instance, launches the executable detached and checks GET /config.
// Raises isLoading while it runs; sets isActive when the check answers 2xx. Notifications
// go out on behalf of `context` (which may be gone by then). Never throws.
QCoro::Task<bool> startServer(QPointer<QWidget> context);

// Force-terminates every validator process; clears isActive when the termination ran.
QCoro::Task<> stopServer();

} // namespace zemtal
