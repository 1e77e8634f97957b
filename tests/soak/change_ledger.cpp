#include "change_ledger.h"

namespace zemtal::soak {

namespace {

QString describe(ChangeKind kind, Outcome outcome) {
    const QString change =
        kind == ChangeKind::Add ? QStringLiteral("add") : QStringLiteral("delete");
    switch (outcome) {
    case Outcome::Done:
        return change + QStringLiteral(" done");
    case Outcome::Failed:
        return change + QStringLiteral(" failed");
    case Outcome::AlreadyExists:
        return change + QStringLiteral(" refused as taken");
    case Outcome::Unconfirmed:
        return change + QStringLiteral(" unconfirmed");
    case Outcome::NoOutcome:
        return change + QStringLiteral(" without outcome");
    case Outcome::NotTried:
        return change + QStringLiteral(" not tried");
    }
    return change;
}

} // namespace

void ChangeLedger::record(ChangeKind kind, const QString &customerId, Outcome outcome) {
    ++_counts[{kind, outcome}];
    _said[customerId].append(describe(kind, outcome));
    if (kind == ChangeKind::Delete && outcome != Outcome::NotTried)
        _deletionAsked.insert(customerId);
    if (outcome == Outcome::Unconfirmed)
        _unconfirmed.insert(customerId);
    if (outcome == Outcome::Done)
        (kind == ChangeKind::Add ? _reportedAdded : _reportedDeleted).insert(customerId);
}

QList<Loss> ChangeLedger::losses(const QSet<QString> &validator,
                                 const QMap<std::int64_t, QSet<QString>> &terminals) const {
    QSet<QString> ids = validator + _reportedAdded + _reportedDeleted;
    for (const QSet<QString> &set : terminals)
        ids += set;
    QList<Loss> losses;
    for (const QString &id : ids) {
        if (_unconfirmed.contains(id))
            continue;
        const bool atValidator = validator.contains(id);
        QStringList wrong;
        for (auto terminal = terminals.begin(); terminal != terminals.end(); ++terminal)
            if (terminal->contains(id) != atValidator)
                wrong.append(atValidator
                                 ? QStringLiteral("terminal %1 lacks it").arg(terminal.key())
                                 : QStringLiteral("terminal %1 keeps it, deleted at the validator")
                                       .arg(terminal.key()));
        if (_reportedDeleted.contains(id) && atValidator)
            wrong.append(QStringLiteral("its deletion was reported, the validator still has it"));
        if (_reportedAdded.contains(id) && !_deletionAsked.contains(id) && !atValidator)
            wrong.append(QStringLiteral("its addition was reported, the validator lacks it"));
        if (!wrong.isEmpty())
            losses.append({id, wrong.join(QStringLiteral("; ")) +
                                   QStringLiteral(" (the panel said: ") +
                                   _said.value(id).join(QStringLiteral(", ")) + QLatin1Char(')')});
    }
    return losses;
}

} // namespace zemtal::soak
