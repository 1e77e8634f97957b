#include "gui/sync/refill_wording.h"

#include "gui/common/answer_wording.h"
#include "gui/common/change_wording.h"
#include "gui/common/sending_wording.h"

namespace zemtal {

namespace {

const QString howToContinue =
    QStringLiteral("«Recargar clientes» en ese dispositivo la continúa desde ahí.");

QString timeLeftText(std::chrono::seconds left) {
    const auto seconds = left.count();
    if (seconds < 60)
        return QStringLiteral("quedan unos %1 s").arg(std::max<qint64>(seconds, 1));
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("quedan unos %1 min").arg(minutes);
    return QStringLiteral("quedan unas %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString failureReason(const RefillReport &report) {
    if (report.brokeOff)
        return QStringLiteral("se interrumpió por un error inesperado");
    return describeValidatorAnswer(report.answer, Asked::Terminal);
}

} // namespace

QString refillQuestion(const RefillPlan &plan) {
    const QString terminal = describeTerminal(plan.terminal);
    if (plan.alreadySent == 0)
        return QStringLiteral("¿Enviar los %1 clientes del validador al dispositivo %2? Los que "
                              "ya tenga se enviarán de nuevo, sin duplicarse.")
            .arg(plan.total)
            .arg(terminal);
    return QStringLiteral("La recarga anterior del dispositivo %1 se detuvo en %2 de %3 "
                          "clientes. ¿Continuar y enviarle los %4 restantes?")
        .arg(terminal)
        .arg(plan.alreadySent)
        .arg(plan.total)
        .arg(plan.total - plan.alreadySent);
}

QString refillProgressLine(const RefillProgress &progress) {
    QString line = QStringLiteral("Recargando clientes en %1: %2 de %3")
                       .arg(describeTerminal(progress.terminal))
                       .arg(progress.sent)
                       .arg(progress.total);
    if (progress.timeLeft)
        line += QStringLiteral("; ") + timeLeftText(*progress.timeLeft);
    return line;
}

QString refillProblemLine(RefillProblem problem, const Device &terminal) {
    switch (problem) {
    case RefillProblem::None:
        break;
    case RefillProblem::ConfigUnreadable:
        return QStringLiteral("No se pudo leer la lista de dispositivos de la configuración; no "
                              "se envió ningún cliente.");
    case RefillProblem::TerminalNotConfigured:
        return QStringLiteral("El dispositivo %1 ya no está en la configuración; no se envió "
                              "ningún cliente.")
            .arg(describeTerminal(terminal));
    case RefillProblem::ListUnreadable:
        return QStringLiteral("No se pudo leer la lista de clientes del validador; no se envió "
                              "ningún cliente.");
    }
    return {};
}

QString refillReportLine(const RefillReport &report) {
    using Outcome = RefillReport::Outcome;
    const QString terminal = describeTerminal(report.terminal);
    switch (report.outcome) {
    case Outcome::Completed: {
        QString line = QStringLiteral("Recarga completada: el dispositivo %1 tiene los %2 clientes "
                                      "del validador.")
                           .arg(terminal)
                           .arg(report.total);
        if (report.leftToJournal > 0)
            line += QStringLiteral(" %1 cambiados durante la recarga le llegarán al sincronizar.")
                        .arg(report.leftToJournal);
        return line;
    }
    case Outcome::Cancelled:
        return QStringLiteral("Recarga del dispositivo %1 cancelada en %2 de %3 clientes. ")
                   .arg(terminal)
                   .arg(report.sent)
                   .arg(report.total) +
               howToContinue;
    case Outcome::Failed: {
        QString where = QStringLiteral("%1 de %2").arg(report.sent + 1).arg(report.total);
        if (report.stoppedAt)
            where += QStringLiteral(", %1 (%2)").arg(report.stoppedAt->name, report.stoppedAt->id);
        return QStringLiteral(
                   "La recarga del dispositivo %1 se detuvo en el cliente %2: %3. Los "
                   "%4 clientes restantes todavía no pueden entrar por ese dispositivo. ")
                   .arg(terminal, where, failureReason(report))
                   .arg(report.total - report.sent) +
               howToContinue;
    }
    case Outcome::PositionLost:
        return QStringLiteral("La recarga del dispositivo %1 se detuvo en %2 de %3 clientes: no se "
                              "pudo guardar hasta dónde llegó en la carpeta de trabajo.")
            .arg(terminal)
            .arg(report.sent)
            .arg(report.total);
    case Outcome::ListLost:
        return QStringLiteral("La recarga del dispositivo %1 se detuvo en %2 de %3 clientes: no se "
                              "pudo volver a leer la lista de clientes del validador. ")
                   .arg(terminal)
                   .arg(report.sent)
                   .arg(report.total) +
               howToContinue;
    case Outcome::SendingBlocked:
        return QStringLiteral("La recarga del dispositivo %1 se detuvo en %2 de %3 clientes: %4.")
            .arg(terminal)
            .arg(report.sent)
            .arg(report.total)
            .arg(report.block ? describeSendingBlock(*report.block) : QString());
    case Outcome::NotStarted:
        return refillProblemLine(report.problem, report.terminal);
    }
    return {};
}

QString unfinishedRefillLine(const RefillPosition &position) {
    return QStringLiteral("La recarga de clientes del dispositivo %1 quedó sin terminar en %2 de "
                          "%3. ")
               .arg(describeTerminal(position.terminal))
               .arg(position.sent)
               .arg(position.total) +
           howToContinue;
}

} // namespace zemtal
