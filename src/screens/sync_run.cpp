#include "screens/sync_run.h"

#include "services/devices_service.h"
#include "services/sync_service.h"
#include "utils/console_report.h"
#include "utils/toast.h"

#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <optional>

namespace zemtal {

namespace {

constexpr auto pauseBeforeFirstRequest = std::chrono::seconds(2);

QString describeTerminal(const Device &terminal) {
    return QStringLiteral("%1 (%2)").arg(terminal.name, terminal.ip);
}

QString describeChange(const SyncRegister &syncRegister) {
    const QString change = syncRegister.action == QLatin1String("Add") ? QStringLiteral("el alta")
                                                                       : QStringLiteral("la baja");
    return QStringLiteral("%1 de %2 (%3)").arg(change, syncRegister.userName, syncRegister.userId);
}

QString applyFailureReason(const ApplyResult &result) {
    if (!result.deliverable)
        return QStringLiteral("el identificador del cliente no se puede enviar al validador");
    if (result.status == 0)
        return QStringLiteral("el validador no respondió");
    return QStringLiteral("el validador respondió con el estado %1").arg(result.status);
}

QString applyFailure(const Device &terminal, const SyncRegister &syncRegister,
                     const ApplyResult &result) {
    return QStringLiteral("No se pudo enviar %1 al dispositivo %2: %3.")
        .arg(describeChange(syncRegister), describeTerminal(terminal), applyFailureReason(result));
}

QString removalFailure(const SyncRegister &syncRegister) {
    return QStringLiteral("La sincronización se detuvo en %1: no se pudo quitar de los pendientes.")
        .arg(describeChange(syncRegister));
}

} // namespace

SyncRun &SyncRun::instance() {
    static SyncRun run;
    return run;
}

bool SyncRun::start(QList<SyncRegister> registers, QPointer<QWidget> context) {
    if (_running)
        return false;
    _running = true;
    _failure.clear();
    _progress = {};
    emit runningChanged(true);
    run(std::move(registers), std::move(context));
    return true;
}

QCoro::Task<> SyncRun::run(QList<SyncRegister> registers, QPointer<QWidget> context) {
    QString failure;
    try {
        failure = co_await replay(std::move(registers));
    } catch (...) {
        reportFailure(QStringLiteral("Error synchronising devices"), {currentExceptionText()});
        failure = QStringLiteral("La sincronización se interrumpió por un error inesperado.");
    }
    if (failure.isEmpty())
        showToast(context, QStringLiteral("Sincronización completada"));
    else
        showErrorToast(context, QStringLiteral("Ocurrió un error al sincronizar"));
    _failure = failure;
    _progress = {};
    _running = false;
    emit runningChanged(false);
}

QCoro::Task<QString> SyncRun::replay(QList<SyncRegister> registers) {
    // A precise timer: a coarse one may fire up to 5 % early.
    QTimer pause;
    pause.setTimerType(Qt::PreciseTimer);
    pause.setSingleShot(true);
    pause.start(pauseBeforeFirstRequest);
    co_await pause;
    QList<Device> terminals;
    try {
        // One terminal list serves the whole run.
        terminals = co_await getAllHikvisions();
    } catch (...) {
        reportFailure(QStringLiteral("Error getting the terminals to synchronise"),
                      {currentExceptionText()});
        co_return QStringLiteral("No se pudo leer la lista de dispositivos de la configuración.");
    }
    const auto count = static_cast<int>(registers.size());
    for (int index = 0; index < count; ++index) {
        const SyncRegister &syncRegister = std::as_const(registers)[index];
        setProgress({index + 1, count, {}});
        for (const Device &terminal : terminals) {
            if (isSyncRegisterSignedByDevice(terminal, syncRegister))
                continue;
            setProgress({index + 1, count, describeTerminal(terminal)});
            const ApplyResult result = co_await applySyncRegisterToDevice(terminal, syncRegister);
            // A terminal that did not receive the change never signs it: it stays pending
            // for that terminal, and the run stops here.
            if (!result.applied)
                co_return applyFailure(terminal, syncRegister, result);
            const std::optional<SyncRegister> applied = syncRegister;
            co_await signNextSyncRegister(terminal, applied);
        }
        if (!co_await deleteNextSyncRegister())
            co_return removalFailure(syncRegister);
    }
    co_return QString();
}

void SyncRun::setProgress(SyncProgress progress) {
    _progress = std::move(progress);
    emit progressChanged();
}

} // namespace zemtal
