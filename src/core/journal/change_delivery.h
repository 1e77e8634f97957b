#pragma once

// Where each change of the history stands on each terminal: what the runs recorded of it, and
// what the journal still owes.

#include "core/journal/change_history_entries.h"
#include "core/journal/owed_changes.h"
#include "core/journal/terminal_wait.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <deque>

namespace zemtal {

struct ChangeReach {
    enum class State {
        Delivered,  // at `at`
        Pending,    // the journal still owes it (`wait` says why)
        Refused,    // and still owed (`status`, `reason`)
        Dropped,    // refused, then signed for the terminal without sending
        Superseded, // the terminal got a later change of the customer instead
    };
    State state = State::Pending;
    std::int64_t terminalId = 0;
    QString terminalName;
    QDateTime at = {};
    int status = 0;
    QString reason = {};
    TerminalWait wait = {};
};

// For each entry, in their order, its terminals: those listed now, in their order, then those
// the history names that are listed no more. A terminal neither owed the change nor named by
// the history for it is left out, as is every terminal of a change that was not made.
// `waits` gives why each terminal listed now still lacks changes.
QList<QList<ChangeReach>> deliveriesOf(const std::deque<HistoryEntry> &entries,
                                       const OwedView &owed,
                                       const QHash<std::int64_t, TerminalWait> &waits);

} // namespace zemtal
