#include "gui/sync/sync_wording.h"

#include "gui/customers/customer_change.h"

#include <QStringList>

namespace zemtal {

QString describeTerminal(const Device &terminal) {
    return QStringLiteral("%1 (%2)").arg(terminal.name, terminal.ip);
}

QString describeSyncChange(const SyncRegister &change) {
    return describeChange(change.action, change.userName, change.userId);
}

namespace {

QString leftBehindReason(const LeftBehind &left) {
    switch (left.why) {
    case LeftBehind::Why::Refused:
        return QStringLiteral("el validador respondió con el estado %1").arg(left.status);
    case LeftBehind::Why::TerminalSilent:
        return QStringLiteral("el dispositivo no respondió a tiempo");
    case LeftBehind::Why::IdNotSendable:
        return QStringLiteral("el identificador del cliente no se puede enviar al validador");
    case LeftBehind::Why::ValidatorSilent:
    case LeftBehind::Why::ReceiptsNotKept:
        break;
    }
    return QStringLiteral("el validador no respondió");
}

} // namespace

QString describeLeftBehind(const LeftBehind &left) {
    if (left.why == LeftBehind::Why::ReceiptsNotKept)
        return QStringLiteral("El dispositivo %1 recibió %2, pero no se pudo anotar en los "
                              "pendientes.")
            .arg(describeTerminal(left.terminal), describeSyncChange(left.missing));
    return QStringLiteral("No se pudo enviar %1 al dispositivo %2: %3.")
        .arg(describeSyncChange(left.missing), describeTerminal(left.terminal),
             leftBehindReason(left));
}

QString describeSyncRefusal(const SyncRefusal &refusal) {
    const QString reason =
        refusal.reason.isEmpty() ? QString() : QStringLiteral(": ") + refusal.reason;
    return QStringLiteral("El dispositivo %1 rechazó %2%3 (estado %4).")
        .arg(describeTerminal(refusal.terminal), describeSyncChange(refusal.change), reason,
             QString::number(refusal.status));
}

QString describeSyncRunUndone(const SyncRunReport &report) {
    if (report.unexpectedError)
        return QStringLiteral("La sincronización se interrumpió por un error inesperado.");
    QStringList lines;
    for (const LeftBehind &left : report.leftBehind)
        lines.append(describeLeftBehind(left));
    if (report.terminalList == SyncRunReport::TerminalList::NotValid)
        lines.append(QStringLiteral("La configuración no tiene una lista de dispositivos válida "
                                    "(hikvisionDevices); no se quitó ningún cambio."));
    else if (report.terminalList == SyncRunReport::TerminalList::Unreadable)
        lines.append(
            QStringLiteral("No se pudo leer la lista de dispositivos de la configuración."));
    if (report.journalNotCleaned)
        lines.append(QStringLiteral("No se pudieron quitar de los pendientes los registros que "
                                    "ya recibieron todos los dispositivos."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace zemtal
