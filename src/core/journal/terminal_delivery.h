#pragma once

// What the panel knows of the changes owed to each terminal, for its tile: how many journal
// entries it lacks, whether the last runs failed to deliver to it, and a refill of it going on
// or left unfinished. Follows every store of the journal, every run and every refill while it
// lives.

#include "core/journal/refill_position.h"
#include "core/journal/sync_register.h"
#include "core/journal/sync_run.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <cstdint>
#include <optional>

namespace zemtal {

struct TerminalDelivery {
    struct Refill {
        int sent = 0; // customers dealt with, of
        int total = 0;
        bool running = false; // else left unfinished (cancelled, stopped or cut short)
    };

    qsizetype pending = 0; // journal entries it has not signed
    int refused = 0;       // changes it refused with a 4xx answer and still lacks
    // The last run left it behind for another reason.
    std::optional<LeftBehind::Why> leftBehind = {};
    int leftBehindStatus = 0; // the validator's answer, for LeftBehind::Why::Refused
    std::optional<Refill> refill = {};

    // The last delivery to it failed.
    bool failed() const { return refused > 0 || leftBehind.has_value(); }
};

class TerminalDeliveries : public QObject {
    Q_OBJECT
public:
    // Reads the journal and the stored refill at once.
    explicit TerminalDeliveries(QObject *parent = nullptr);

    // False until the journal has been read once.
    bool known() const { return _known; }
    TerminalDelivery of(std::int64_t terminalId) const;

signals:
    // Something of some terminal's delivery may have changed.
    void changed();

private:
    // One read at a time: a store during a read is followed by one more read.
    void readJournal();
    QCoro::Task<> readJournalNow();
    QCoro::Task<> readStoredRefill();

    QList<SyncRegister> _registers;
    bool _known = false;
    bool _reading = false;
    bool _readAgain = false;
    QList<LeftBehind> _leftBehind;
    std::optional<RefillPosition> _storedRefill;
};

} // namespace zemtal
