#include "core/journal/change_history_entries.h"

#include <algorithm>
#include <utility>

namespace zemtal {

using Kind = ChangeHistoryLine::Kind;

const TerminalOutcome *HistoryEntry::outcomeFor(std::int64_t terminalId) const {
    const auto found =
        std::find_if(outcomes.cbegin(), outcomes.cend(),
                     [terminalId](const TerminalOutcome &o) { return o.terminalId == terminalId; });
    return found == outcomes.cend() ? nullptr : &*found;
}

bool HistoryEntry::settledFor(std::int64_t terminalId) const {
    const TerminalOutcome *outcome = outcomeFor(terminalId);
    return outcome && outcome->kind != Kind::Refused;
}

HistoryEntries::HistoryEntries(qsizetype kept)
    : _kept(qMax<qsizetype>(1, kept)) {}

bool HistoryEntries::apply(const ChangeHistoryLine &line) {
    if (line.kind == Kind::Change || line.kind == Kind::NotMade) {
        if (_numbers.contains(line.change))
            return false;
        _numbers.insert(line.change, _first + _entries.size());
        _byCustomer[line.userId].append(_first + _entries.size());
        _entries.push_back({.id = line.change,
                            .at = line.at,
                            .action = line.action,
                            .userId = line.userId,
                            .userName = line.userName,
                            .account = line.account,
                            .notMade = line.kind == Kind::NotMade});
        if (qsizetype(_entries.size()) > _kept) {
            const HistoryEntry &oldest = _entries.front();
            _numbers.remove(oldest.id);
            QList<quint64> &ofCustomer = _byCustomer[oldest.userId];
            ofCustomer.removeFirst();
            if (ofCustomer.isEmpty())
                _byCustomer.remove(oldest.userId);
            _entries.pop_front();
            ++_first;
        }
        return true;
    }
    HistoryEntry *entry = findEntry(line.change);
    if (!entry)
        return false;
    if (line.kind == Kind::Seen) {
        entry->seen = true;
        return true;
    }
    const TerminalOutcome outcome{line.kind, line.terminalId, line.terminalName,
                                  line.at,   line.status,     line.reason};
    const auto known =
        std::find_if(entry->outcomes.begin(), entry->outcomes.end(),
                     [&line](const TerminalOutcome &o) { return o.terminalId == line.terminalId; });
    if (known == entry->outcomes.end())
        entry->outcomes.append(outcome);
    else
        *known = outcome;
    return true;
}

const HistoryEntry *HistoryEntries::find(const QString &id) const {
    const auto number = _numbers.constFind(id);
    return number == _numbers.cend() ? nullptr : &_entries.at(*number - _first);
}

HistoryEntry *HistoryEntries::findEntry(const QString &id) {
    return const_cast<HistoryEntry *>(std::as_const(*this).find(id));
}

const HistoryEntry *HistoryEntries::openFor(const QString &userId, SyncAction action,
                                            std::int64_t terminalId) const {
    for (const quint64 number : _byCustomer.value(userId)) {
        const HistoryEntry &entry = _entries.at(number - _first);
        if (!entry.notMade && entry.action == action && !entry.settledFor(terminalId))
            return &entry;
    }
    return nullptr;
}

} // namespace zemtal
