#include "change_ledger.h"

namespace zemtal::soak {

void ChangeLedger::record(ChangeKind kind, const QString &customerId, Outcome outcome) {
    ++_counts[{kind, outcome}];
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
            losses.append({id, wrong.join(QStringLiteral("; "))});
    }
    return losses;
}

} // namespace zemtal::soak
