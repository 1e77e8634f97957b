#include "gui/sync/sync_wording.h"

#include "gui/common/answer_wording.h"
#include "gui/common/sending_wording.h"

#include <QStringList>

namespace zemtal {

QString leftBehindReason(const LeftBehind &left) {
    switch (left.why) {
    case LeftBehind::Why::Refused:
        return describeValidatorAnswer(left.answer, Asked::Terminal);
    case LeftBehind::Why::TerminalSilent:
        return QStringLiteral("el dispositivo no respondió a tiempo");
    case LeftBehind::Why::IdNotSendable:
        return QStringLiteral("el identificador del cliente no se puede enviar al validador");
    case LeftBehind::Why::ValidatorSilent:
    case LeftBehind::Why::ReceiptsNotKept:
        break;
    }
    return describeValidatorAnswer(left.answer, Asked::Validator);
}

QString describeLeftBehind(const LeftBehind &left) {
    if (left.why == LeftBehind::Why::ReceiptsNotKept)
        return QStringLiteral("El dispositivo %1 recibió %2, pero no se pudo anotar en los "
                              "pendientes.")
            .arg(describeTerminal(left.terminal), describeSyncChange(left.missing));
    return QStringLiteral("No se pudo enviar %1 al dispositivo %2: %3. %4.")
        .arg(describeSyncChange(left.missing), describeTerminal(left.terminal),
             leftBehindReason(left), doorMeaning(left.missing));
}

QString describeRefusal(const SyncRefusal &refusal) {
    return QStringLiteral("El dispositivo %1 no aceptó %2: %3. %4.")
        .arg(describeTerminal(refusal.terminal), describeSyncChange(refusal.change),
             describeValidatorAnswer(refusal.answer, Asked::Terminal), doorMeaning(refusal.change));
}

QString describeSyncRunUndone(const SyncRunReport &report) {
    if (report.unexpectedError)
        return QStringLiteral("La sincronización se interrumpió por un error inesperado.");
    QStringList lines;
    if (report.sendingBlocked)
        lines.append(QStringLiteral("No se envió nada más a los dispositivos: %1.")
                         .arg(describeSendingBlock(*report.sendingBlocked)));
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
