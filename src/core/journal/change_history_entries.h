#pragma once

#include "core/journal/change_history_line.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

namespace zemtal {

// The latest that a terminal's history line says of one change.
struct TerminalOutcome {
    ChangeHistoryLine::Kind kind = ChangeHistoryLine::Kind::Delivered; // Delivered, Superseded
                                                                       // or Refused
    std::int64_t terminalId = 0;
    QString terminalName;
    QDateTime at;
    int status = 0;
    QString reason;
};

// One change of the history, with what its lines have said of it since.
struct HistoryEntry {
    QString id;
    QDateTime at;
    SyncAction action = SyncAction::Add;
    QString userId;
    QString userName;
    QString account;
    bool notMade = false;
    bool seen = false;                    // that it was not made
    QList<TerminalOutcome> outcomes = {}; // one per terminal, in the order first heard of

    const TerminalOutcome *outcomeFor(std::int64_t terminalId) const;
    // The terminal has the change, or a later one of the customer instead.
    bool settledFor(std::int64_t terminalId) const;
};

// The last `kept` changes of the history, oldest first, as its lines say: lines about a change
// not kept are left out, so a history of any length takes bounded memory.
class HistoryEntries {
public:
    explicit HistoryEntries(qsizetype kept = 500);

    // False when the line adds nothing: it names no change kept, or repeats a change's id.
    bool apply(const ChangeHistoryLine &line);

    const std::deque<HistoryEntry> &entries() const { return _entries; }
    const HistoryEntry *find(const QString &id) const;
    // The oldest change made to the customer with that action that the terminal is not
    // settled for: the one a receipt of that terminal belongs to.
    const HistoryEntry *openFor(const QString &userId, SyncAction action,
                                std::int64_t terminalId) const;

private:
    HistoryEntry *findEntry(const QString &id);

    qsizetype _kept;
    std::deque<HistoryEntry> _entries;
    QHash<QString, quint64> _numbers;           // id to the change's number, counted from the first
    QHash<QString, QList<quint64>> _byCustomer; // a customer's id to their changes' numbers
    quint64 _first = 0;                         // the number of _entries.front()
};

} // namespace zemtal
