#include "gui/sync/reach_wording.h"

#include "gui/common/answer_wording.h"
#include "gui/common/reachability_wording.h"
#include "gui/sync/sync_wording.h"

#include <QStringList>

namespace zemtal {

namespace {

QString clock(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

bool isToday(const QDateTime &at) {
    return at.toLocalTime().date() == QDate::currentDate();
}

QString refusalReason(int status, const QString &reason) {
    return describeValidatorAnswer(ValidatorAnswer::answered(status, reason), Asked::Terminal);
}

// Why the terminal still lacks the change.
QString whyHeld(const HeldTerminal &terminal) {
    if (terminal.refused)
        return QStringLiteral("rechazó el cambio: ") +
               refusalReason(terminal.status, terminal.reason);
    return describeWait(terminal.wait);
}

// "Salida" or "Entrada y Salida".
QString heldNames(const QList<HeldTerminal> &terminals) {
    QStringList names;
    for (const HeldTerminal &terminal : terminals)
        names.append(terminal.terminal.name);
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

// "sin conexión desde las 10:42", or "Entrada: …; Salida: …".
QString heldWhy(const QList<HeldTerminal> &terminals) {
    if (terminals.size() == 1)
        return whyHeld(terminals.first());
    QStringList parts;
    for (const HeldTerminal &terminal : terminals)
        parts.append(terminal.terminal.name + QStringLiteral(": ") + whyHeld(terminal));
    return parts.join(QStringLiteral("; "));
}

} // namespace

QString describeWhen(const QDateTime &at) {
    if (isToday(at))
        return clock(at);
    return at.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

QString describeAction(SyncAction action) {
    return action == SyncAction::Add ? QStringLiteral("Alta") : QStringLiteral("Baja");
}

QString describeWait(const TerminalWait &wait) {
    switch (wait.why) {
    case TerminalWait::Why::ValidatorStopped:
        return QStringLiteral("el validador está detenido");
    case TerminalWait::Why::Unreachable:
        return unreachableSinceClause(wait.since, QDateTime::currentDateTime());
    case TerminalWait::Why::LeftBehind:
        return leftBehindReason(wait.leftBehind);
    case TerminalWait::Why::BehindRefusal:
        return QStringLiteral("espera un cambio anterior que rechazó");
    case TerminalWait::Why::Running:
        return QStringLiteral("se está enviando");
    case TerminalWait::Why::NextRun:
        break;
    }
    return QStringLiteral("se enviará en la próxima sincronización");
}

QString describeDelivery(const ChangeReach &delivery) {
    QString state;
    switch (delivery.state) {
    case ChangeReach::State::Delivered:
        state = QStringLiteral("entregado %1 %2")
                    .arg(isToday(delivery.at) ? QStringLiteral("a las") : QStringLiteral("el"),
                         describeWhen(delivery.at));
        break;
    case ChangeReach::State::Pending:
        state = QStringLiteral("pendiente, ") + describeWait(delivery.wait);
        break;
    case ChangeReach::State::Refused:
        state = QStringLiteral("rechazado: ") + refusalReason(delivery.status, delivery.reason);
        break;
    case ChangeReach::State::Dropped:
        state = QStringLiteral("descartado tras un rechazo (") +
                refusalReason(delivery.status, delivery.reason) + QLatin1Char(')');
        break;
    case ChangeReach::State::Superseded:
        state = QStringLiteral("no hizo falta: recibió un cambio posterior del cliente");
        break;
    }
    return QStringLiteral("%1: %2").arg(delivery.terminalName, state);
}

QString describeNotMade(const HistoryEntry &change) {
    return change.action == SyncAction::Add
               ? QStringLiteral("No se realizó: el validador no agregó al cliente. Vuelva a "
                                "agregarlo si todavía corresponde.")
               : QStringLiteral("No se realizó: el validador no eliminó al cliente, que sigue en "
                                "los dispositivos. Vuelva a eliminarlo.");
}

QString describeEverywhere(const QList<ChangeNews> &news) {
    QList<const ChangeNews *> everywhere;
    for (const ChangeNews &item : news) {
        if (item.kind == ChangeNews::Kind::Everywhere)
            everywhere.append(&item);
    }
    if (everywhere.isEmpty())
        return {};
    if (everywhere.size() > 1)
        return QStringLiteral("%1 cambios de clientes ya llegaron a todos los dispositivos")
            .arg(everywhere.size());
    const HistoryEntry &change = everywhere.first()->change;
    return change.action == SyncAction::Add
               ? QStringLiteral("El cliente #%1 ya está en todos los dispositivos")
                     .arg(change.userId)
               : QStringLiteral("El cliente #%1 ya no está en ningún dispositivo")
                     .arg(change.userId);
}

QString describeNotYet(const QList<ChangeNews> &news) {
    QList<const ChangeNews *> notYet;
    for (const ChangeNews &item : news) {
        if (item.kind == ChangeNews::Kind::NotYet)
            notYet.append(&item);
    }
    if (notYet.isEmpty())
        return {};
    const ChangeNews &first = *notYet.first();
    const QString where = heldNames(first.held);
    const QString why = heldWhy(first.held);
    if (notYet.size() > 1)
        return QStringLiteral("%1 cambios de clientes todavía no llegaron a %2: %3")
            .arg(QString::number(notYet.size()), where, why);
    const HistoryEntry &change = first.change;
    return change.action == SyncAction::Add
               ? QStringLiteral("El cliente #%1 todavía no está en %2: %3")
                     .arg(change.userId, where, why)
               : QStringLiteral("El cliente #%1 sigue en %2: %3").arg(change.userId, where, why);
}

} // namespace zemtal
