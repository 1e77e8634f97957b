#include "core/journal/terminal_delivery.h"

#include "core/journal/journal_events.h"
#include "core/journal/pending_sync_count.h"
#include "core/journal/sync_service.h"
#include "core/journal/terminal_refill.h"
#include "core/support/while_alive.h"

#include <algorithm>

namespace zemtal {

TerminalDeliveries::TerminalDeliveries(QObject *parent)
    : QObject(parent)
    , _leftBehind(SyncRun::instance().lastReport().leftBehind) {
    connect(&JournalEvents::instance(), &JournalEvents::journalStored, this,
            &TerminalDeliveries::readJournal);
    SyncRun &run = SyncRun::instance();
    connect(&run, &SyncRun::refusalsChanged, this, &TerminalDeliveries::changed);
    // The report of a run going on is empty: what the last one left behind stands till it ends.
    connect(&run, &SyncRun::finished, this, [this](const SyncRunReport &report) {
        _leftBehind = report.leftBehind;
        emit changed();
    });
    TerminalRefill &refill = TerminalRefill::instance();
    connect(&refill, &TerminalRefill::progressChanged, this, &TerminalDeliveries::changed);
    connect(&refill, &TerminalRefill::runningChanged, this, [this](bool running) {
        emit changed();
        if (!running)
            readStoredRefill();
    });
    readJournal();
    readStoredRefill();
}

TerminalDelivery TerminalDeliveries::of(std::int64_t terminalId) const {
    TerminalDelivery delivery;
    delivery.pending = countPendingSyncRegisters(_registers, terminalId);
    const QList<SyncRefusal> &refusals = SyncRun::instance().refusals();
    delivery.refused = int(
        std::count_if(refusals.begin(), refusals.end(), [terminalId](const SyncRefusal &refusal) {
            return refusal.terminal.id == terminalId;
        }));
    const auto left = std::find_if(
        _leftBehind.cbegin(), _leftBehind.cend(),
        [terminalId](const LeftBehind &entry) { return entry.terminal.id == terminalId; });
    if (left != _leftBehind.cend()) {
        delivery.leftBehind = left->why;
        delivery.leftBehindStatus = left->answer.status;
    }
    const TerminalRefill &refill = TerminalRefill::instance();
    if (refill.running()) {
        const RefillProgress &progress = refill.progress();
        // Until the list is read, the progress names no terminal and counts nothing.
        if (progress.terminal.id == terminalId && progress.total > 0)
            delivery.refill = TerminalDelivery::Refill{progress.sent, progress.total, true};
    } else if (_storedRefill && _storedRefill->terminal.id == terminalId) {
        delivery.refill =
            TerminalDelivery::Refill{_storedRefill->sent, _storedRefill->total, false};
    }
    return delivery;
}

void TerminalDeliveries::readJournal() {
    if (_reading) {
        _readAgain = true;
        return;
    }
    readJournalNow();
}

QCoro::Task<> TerminalDeliveries::readJournalNow() {
    _reading = true;
    _readAgain = false;
    std::optional<QList<SyncRegister>> registers = co_await whileAlive(this, getSyncRegisters());
    if (!registers)
        co_return;
    _registers = std::move(*registers);
    _known = true;
    _reading = false;
    emit changed();
    if (_readAgain)
        readJournal();
}

QCoro::Task<> TerminalDeliveries::readStoredRefill() {
    std::optional<std::optional<RefillPosition>> stored =
        co_await whileAlive(this, readRefillPosition());
    if (!stored)
        co_return;
    _storedRefill = std::move(*stored);
    emit changed();
}

} // namespace zemtal
