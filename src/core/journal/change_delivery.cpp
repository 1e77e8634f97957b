#include "core/journal/change_delivery.h"

#include <algorithm>

namespace zemtal {

namespace {

using State = ChangeReach::State;
using Kind = ChangeHistoryLine::Kind;

// What the history's word on a terminal means once the journal no longer owes it the change.
State stateOf(Kind kind) {
    switch (kind) {
    case Kind::Superseded:
        return State::Superseded;
    case Kind::Refused:
        return State::Dropped;
    default:
        break;
    }
    return State::Delivered;
}

// Which changes of the journal each entry is: a customer's changes leave the journal oldest
// first, so the journal holds the last of the customer's changes in the history. Gives, per
// entry, the terminals that lack it; none for an entry the journal no longer holds.
QList<QList<std::int64_t>> lackingOf(const std::deque<HistoryEntry> &entries,
                                     const OwedView &owed) {
    QList<QList<std::int64_t>> lacking(qsizetype(entries.size()));
    QHash<QString, QList<qsizetype>> byCustomer;
    for (qsizetype index = 0; index < qsizetype(entries.size()); ++index) {
        if (!entries.at(index).notMade)
            byCustomer[entries.at(index).userId].append(index);
    }
    for (auto customer = byCustomer.cbegin(); customer != byCustomer.cend(); ++customer) {
        const QList<OwedChange> journal = owed.changes.value(customer.key());
        const QList<qsizetype> &made = customer.value();
        for (qsizetype back = 1; back <= qMin(made.size(), journal.size()); ++back) {
            const qsizetype entry = made.at(made.size() - back);
            const OwedChange &change = journal.at(journal.size() - back);
            if (entries.at(entry).action != change.action)
                break;
            lacking[entry] = change.lacking;
        }
    }
    return lacking;
}

} // namespace

QList<QList<ChangeReach>> deliveriesOf(const std::deque<HistoryEntry> &entries,
                                       const OwedView &owed,
                                       const QHash<std::int64_t, TerminalWait> &waits) {
    const QList<QList<std::int64_t>> lacking = lackingOf(entries, owed);
    QList<QList<ChangeReach>> deliveries(qsizetype(entries.size()));
    for (qsizetype index = 0; index < qsizetype(entries.size()); ++index) {
        const HistoryEntry &entry = entries.at(index);
        if (entry.notMade)
            continue;
        QList<ChangeReach> &terminals = deliveries[index];
        for (const Device &terminal : owed.terminals) {
            const TerminalOutcome *outcome = entry.outcomeFor(terminal.id);
            if (lacking.at(index).contains(terminal.id)) {
                // The journal's word is the latest: a change received but whose receipt was
                // lost is sent again.
                if (outcome && outcome->kind == Kind::Refused)
                    terminals.append({State::Refused, terminal.id, terminal.name, outcome->at,
                                      outcome->status, outcome->reason});
                else
                    terminals.append({State::Pending,
                                      terminal.id,
                                      terminal.name,
                                      {},
                                      0,
                                      {},
                                      waits.value(terminal.id)});
            } else if (outcome) {
                terminals.append({stateOf(outcome->kind), terminal.id, terminal.name, outcome->at,
                                  outcome->status, outcome->reason});
            }
        }
        for (const TerminalOutcome &outcome : entry.outcomes) {
            const bool listed = std::any_of(
                owed.terminals.cbegin(), owed.terminals.cend(),
                [&outcome](const Device &terminal) { return terminal.id == outcome.terminalId; });
            if (!listed)
                terminals.append({stateOf(outcome.kind), outcome.terminalId, outcome.terminalName,
                                  outcome.at, outcome.status, outcome.reason});
        }
    }
    return deliveries;
}

} // namespace zemtal
