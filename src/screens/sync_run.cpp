#include "screens/sync_run.h"

#include "screens/customer_change.h"
#include "services/devices_service.h"
#include "services/sync_service.h"
#include "services/validator_config.h"
#include "ui/toast.h"
#include "utils/console_report.h"

#include <QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace zemtal {

namespace {

QString describeTerminal(const Device &terminal) {
    return QStringLiteral("%1 (%2)").arg(terminal.name, terminal.ip);
}

QString describeChange(const SyncRegister &syncRegister) {
    return zemtal::describeChange(syncRegister.action, syncRegister.userName, syncRegister.userId);
}

// Why a terminal was left alone for the rest of a run.
struct TerminalStop {
    enum class Reason { Refused, Undeliverable, Unanswered, TerminalSilent, Unrecorded };
    Reason reason;
    int status = 0; // the validator's answer, when the terminal refused
};

// One line for a terminal left behind: the first register it lacks, and why.
QString leftBehindLine(const Device &terminal, const SyncRegister &missing,
                       const TerminalStop &stop) {
    if (stop.reason == TerminalStop::Reason::Unrecorded)
        return QStringLiteral("El dispositivo %1 recibió %2, pero no se pudo anotar en los "
                              "pendientes.")
            .arg(describeTerminal(terminal), describeChange(missing));
    QString reason = QStringLiteral("el validador no respondió");
    if (stop.reason == TerminalStop::Reason::Refused)
        reason = QStringLiteral("el validador respondió con el estado %1").arg(stop.status);
    else if (stop.reason == TerminalStop::Reason::TerminalSilent)
        reason = QStringLiteral("el dispositivo no respondió a tiempo");
    else if (stop.reason == TerminalStop::Reason::Undeliverable)
        reason = QStringLiteral("el identificador del cliente no se puede enviar al validador");
    return QStringLiteral("No se pudo enviar %1 al dispositivo %2: %3.")
        .arg(describeChange(missing), describeTerminal(terminal), reason);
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
    pause.start(_pause);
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
    // Why each terminal, by its place in the list, was left alone; none while it goes on.
    QList<std::optional<TerminalStop>> stops(terminals.size());
    const auto anyGoesOn = [&stops] {
        return std::any_of(stops.cbegin(), stops.cend(), [](const auto &stop) { return !stop; });
    };
    const auto count = static_cast<int>(registers.size());
    for (int index = 0; index < count && anyGoesOn(); ++index) {
        setProgress({index + 1, count, {}});
        for (qsizetype place = 0; place < terminals.size(); ++place) {
            const Device terminal = terminals.at(place);
            const SyncRegister change = registers.at(index);
            if (stops[place] || isSyncRegisterSignedByDevice(terminal, change))
                continue;
            setProgress({index + 1, count, describeTerminal(terminal)});
            const ApplyResult result = co_await applySyncRegisterToDevice(terminal, change);
            if (!result.deliverable) {
                // Nothing was sent: the validator may well answer the other terminals.
                stops[place] = TerminalStop{TerminalStop::Reason::Undeliverable};
                continue;
            }
            if (!result.answered() && result.timedOut &&
                (co_await requestValidatorConfig()).answered()) {
                // The validator answers, but waited too long on this terminal (one switched
                // off holds its connection for many seconds): the others go on.
                stops[place] = TerminalStop{TerminalStop::Reason::TerminalSilent};
                continue;
            }
            if (!result.answered()) {
                // No terminal can be reached while the validator does not answer.
                for (auto &stop : stops) {
                    if (!stop)
                        stop = TerminalStop{TerminalStop::Reason::Unanswered};
                }
                break;
            }
            // A terminal never receives a change before an earlier one it lacks: one that
            // refused a change, or whose receipt could not be recorded, gets no more.
            if (!result.applied)
                stops[place] = TerminalStop{TerminalStop::Reason::Refused, result.status};
            else if (co_await signSyncRegister(index, terminal, change))
                registers[index].syncedDevices.append(terminal.id);
            else
                stops[place] = TerminalStop{TerminalStop::Reason::Unrecorded};
        }
    }

    QStringList undone;
    for (qsizetype place = 0; place < terminals.size(); ++place) {
        if (!stops[place])
            continue;
        const Device &terminal = terminals.at(place);
        const auto missing = std::find_if(registers.cbegin(), registers.cend(),
                                          [&terminal](const SyncRegister &entry) {
                                              return !isSyncRegisterSignedByDevice(terminal, entry);
                                          });
        if (missing != registers.cend())
            undone.append(leftBehindLine(terminal, *missing, *stops[place]));
    }
    if (!co_await deleteSyncRegistersSignedByAll(registers.size(), terminals))
        undone.append(QStringLiteral("No se pudieron quitar de los pendientes los registros que "
                                     "ya recibieron todos los dispositivos."));
    co_return undone.join(QLatin1Char('\n'));
}

void SyncRun::setProgress(SyncProgress progress) {
    _progress = std::move(progress);
    emit progressChanged();
}

} // namespace zemtal
