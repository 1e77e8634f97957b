#include "core/journal/sync_run.h"

#include "core/customers/unsettled_changes.h"
#include "core/devices/devices_service.h"
#include "core/journal/sync_service.h"
#include "core/journal/terminal_requests_gate.h"
#include "core/support/console_report.h"
#include "core/validator/validator_client.h"

#include <QCoroTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace zemtal {

namespace {

// Why a terminal was left alone for the rest of a run.
struct TerminalStop {
    enum class Reason {
        Refused,
        Undeliverable,
        Unanswered,
        TerminalSilent,
        Unrecorded,
        NotAskedAgain, // would be sent again a change it failed on (reported apart)
    };
    Reason reason;
    ValidatorAnswer answer = {}; // when the terminal refused

    // Refused with a 4xx answer: asking again won't do better.
    bool isClientRefusal() const {
        return reason == Reason::Refused && answer.status >= 400 && answer.status < 500;
    }
};

LeftBehind::Why whyLeftBehind(const TerminalStop &stop) {
    switch (stop.reason) {
    case TerminalStop::Reason::Refused:
        return LeftBehind::Why::Refused;
    case TerminalStop::Reason::Undeliverable:
        return LeftBehind::Why::IdNotSendable;
    case TerminalStop::Reason::TerminalSilent:
        return LeftBehind::Why::TerminalSilent;
    case TerminalStop::Reason::Unrecorded:
        return LeftBehind::Why::ReceiptsNotKept;
    case TerminalStop::Reason::Unanswered:
    case TerminalStop::Reason::NotAskedAgain:
        break;
    }
    return LeftBehind::Why::ValidatorSilent;
}

// For each of the run's registers, the place of the next register for the same customer; -1
// when there is none.
QList<qsizetype> nextChangesOfSameCustomer(const QList<SyncRegister> &registers) {
    QList<qsizetype> next(registers.size(), -1);
    QHash<QString, qsizetype> laterFound;
    for (qsizetype index = registers.size() - 1; index >= 0; --index) {
        const auto later = laterFound.constFind(registers.at(index).userId);
        if (later != laterFound.cend())
            next[index] = *later;
        laterFound.insert(registers.at(index).userId, index);
    }
    return next;
}

// The terminal list one run serves, or what kept the run from having one.
struct TerminalListReading {
    QList<Device> terminals;
    SyncRunReport::TerminalList state = SyncRunReport::TerminalList::Read;
};

QCoro::Task<TerminalListReading> readTerminalList() {
    // One terminal list serves the whole run.
    // A configuration missing for a moment (saved by delete and rename), or whose list was
    // lost in an edit, is no gym without terminals: read so, the run would drop every change.
    DeviceRead listed = co_await readDevices(DeviceList::Terminals);
    if (!listed && listed.error().listsNothing()) {
        reportFailure(QStringLiteral("The configuration lists no terminals to synchronise (no "
                                     "\"hikvisionDevices\" array); no change was removed"),
                      {listed.error().reason});
        co_return TerminalListReading{{}, SyncRunReport::TerminalList::NotValid};
    }
    if (!listed) {
        reportFailure(QStringLiteral("Error getting the terminals to synchronise"),
                      {listed.error().reason});
        co_return TerminalListReading{{}, SyncRunReport::TerminalList::Unreadable};
    }
    co_return TerminalListReading{std::move(*listed)};
}

// Sends the register to the terminal and judges the answer: nothing when the terminal took it,
// or why it is left alone for the rest of the run.
QCoro::Task<std::optional<TerminalStop>> sendRegister(Device terminal, SyncRegister change) {
    using Reason = TerminalStop::Reason;
    const ApplyResult result = co_await applySyncRegisterToDevice(terminal, change);
    // Nothing was sent: the validator may well answer the other terminals.
    if (!result.deliverable)
        co_return TerminalStop{Reason::Undeliverable};
    // (No co_await inside &&: GCC 12 miscompiles it.)
    bool validatorAnswers = false;
    if (result.answer.kind == ValidatorAnswer::Kind::TimedOut) {
        const HttpResponse config = co_await ValidatorClient::getConfig(requestTimeLimits().lookup);
        validatorAnswers = config.answered();
    }
    // The validator answers, but waited too long on this terminal (one switched off holds its
    // connection for many seconds): the others go on.
    if (validatorAnswers)
        co_return TerminalStop{Reason::TerminalSilent};
    if (!result.answered())
        co_return TerminalStop{Reason::Unanswered, result.answer};
    // A terminal never receives a change before an earlier one it lacks: one that refused a
    // change gets no more.
    if (!result.applied)
        co_return TerminalStop{Reason::Refused, result.answer};
    co_return std::nullopt;
}

bool lacks(const QList<SyncRegister> &registers, const SyncRefusal &refusal) {
    return std::any_of(registers.cbegin(), registers.cend(), [&](const SyncRegister &entry) {
        return isSameChange(entry, refusal.change) &&
               !isSyncRegisterSignedByDevice(refusal.terminal, entry);
    });
}

bool isSameRefusal(const SyncRefusal &first, const SyncRefusal &second) {
    return first.terminal.id == second.terminal.id && isSameChange(first.change, second.change);
}

} // namespace

// One run's delivery: its registers and terminals, how far each terminal got, and the
// receipts signed on the way.
struct SyncRun::Delivery {
    Delivery(QList<SyncRegister> runRegisters, QList<Device> runTerminals, ReceiptBatching batching)
        : registers(std::move(runRegisters))
        , terminals(std::move(runTerminals))
        , stops(terminals.size())
        , nextOfSameCustomer(nextChangesOfSameCustomer(registers))
        , receipts(batching) {}

    bool anyGoesOn() const {
        return std::any_of(stops.cbegin(), stops.cend(), [](const auto &stop) { return !stop; });
    }

    // No terminal can be reached while the validator does not answer: every one still going on
    // stops with the terminal at `place`.
    void stop(qsizetype place, const TerminalStop &stop) {
        if (stop.reason != TerminalStop::Reason::Unanswered) {
            stops[place] = stop;
            return;
        }
        for (auto &each : stops) {
            if (!each)
                each = stop;
        }
    }

    // The run holds a later register for the same customer that the terminal lacks too: the
    // customer ends as that one says, so the earlier one need not reach the terminal.
    bool isSupersededFor(const Device &terminal, qsizetype index) const {
        // The places only grow, so the walk ends.
        for (qsizetype later = nextOfSameCustomer.at(index); later >= 0;
             later = nextOfSameCustomer.at(later)) {
            if (!isSyncRegisterSignedByDevice(terminal, registers.at(later)))
                return true;
        }
        return false;
    }

    QCoro::Task<> recordReceipt(int index, qsizetype place, bool superseded);
    QCoro::Task<> storeReceipts();

    QList<SyncRegister> registers;
    QList<Device> terminals;
    // Why each terminal, by its place in the list, was left alone; none while it goes on.
    QList<std::optional<TerminalStop>> stops;
    QList<SyncHandOver> handOvers;
    QList<qsizetype> nextOfSameCustomer;
    SyncReceiptBatch receipts;
    bool blocked = false; // the panel may not send: nothing more went out

private:
    void stopUnrecorded(const QList<SyncReceipt> &leftUnsigned);
};

// The terminal at `place` took the register at `index`, or had it signed unsent.
QCoro::Task<> SyncRun::Delivery::recordReceipt(int index, qsizetype place, bool superseded) {
    const Device terminal = terminals.at(place);
    registers[index].syncedDevices.append(terminal.id);
    handOvers.append({index, terminal.id, superseded, QDateTime::currentDateTimeUtc()});
    SyncReceipt receipt{index, terminal, registers.at(index)};
    const QList<SyncReceipt> leftUnsigned = co_await receipts.take(std::move(receipt));
    stopUnrecorded(leftUnsigned);
}

// The receipts not stored yet, stored at the end of the run.
QCoro::Task<> SyncRun::Delivery::storeReceipts() {
    const QList<SyncReceipt> leftUnsigned = co_await receipts.store();
    stopUnrecorded(leftUnsigned);
}

// A terminal whose receipts could not be signed gets no further change; the run's copy of the
// registers loses those signatures, so the report names the first change it lacks.
void SyncRun::Delivery::stopUnrecorded(const QList<SyncReceipt> &leftUnsigned) {
    for (const SyncReceipt &receipt : leftUnsigned) {
        QList<std::int64_t> &signers = registers[receipt.index].syncedDevices;
        if (const qsizetype signature = signers.lastIndexOf(receipt.terminal.id); signature >= 0)
            signers.removeAt(signature);
        for (qsizetype place = 0; place < terminals.size(); ++place) {
            if (terminals.at(place).id == receipt.terminal.id)
                stops[place] = TerminalStop{TerminalStop::Reason::Unrecorded};
        }
        handOvers.removeIf([&receipt](const SyncHandOver &handOver) {
            return handOver.index == receipt.index && handOver.terminalId == receipt.terminal.id;
        });
    }
}

SyncRun &SyncRun::instance() {
    static SyncRun run;
    return run;
}

bool SyncRun::start(Origin origin, QHash<std::int64_t, SyncRegister> notAskedAgain) {
    if (running())
        return false;
    _notAskedAgain = std::move(notAskedAgain);
    _leftBehindBefore = _lastReport.leftBehind;
    _lastReport = {};
    _automatic = origin == Origin::Automatic;
    perform([this, origin] { return replay(origin); },
            [] {
                reportFailure(QStringLiteral("Error synchronising devices"),
                              {currentExceptionText()});
                return SyncRunReport{.unexpectedError = true};
            });
    return true;
}

const SyncRunReport &SyncRun::keepReport(SyncRunReport report) {
    if (!report.unexpectedError)
        keepRefusals(report);
    report.automatic = _automatic;
    _lastReport = std::move(report);
    return _lastReport;
}

QCoro::Task<SyncRunReport> SyncRun::replay(Origin origin) {
    // A refill's requests never go out meanwhile (see terminal_requests_gate.h).
    const FifoGate::Pass terminalRequests = co_await terminalRequestsGate().enter();
    if (origin == Origin::Staff) {
        // A precise timer: a coarse one may fire up to 5 % early.
        QTimer pause;
        pause.setTimerType(Qt::PreciseTimer);
        pause.setSingleShot(true);
        pause.start(_pause);
        co_await pause;
    }
    // Changes awaiting confirmation that the validator made join the journal first, so that
    // this run takes them to the terminals; then the journal as it stands is replayed.
    co_await UnsettledChanges::instance().settle();
    QList<SyncRegister> registers = co_await getSyncRegisters();
    if (const std::optional<SendingGuard::Block> block = SendingGuard::instance().block()) {
        reportFailure(QStringLiteral("Synchronisation not started: this panel may not send now"),
                      {block->detail});
        co_return SyncRunReport{.registers = std::move(registers), .sendingBlocked = block};
    }
    co_return co_await deliver(std::move(registers));
}

QCoro::Task<SyncRunReport> SyncRun::deliver(QList<SyncRegister> registers) {
    TerminalListReading listed = co_await readTerminalList();
    if (listed.state != SyncRunReport::TerminalList::Read)
        co_return SyncRunReport{.registers = std::move(registers), .terminalList = listed.state};
    Delivery delivery(std::move(registers), std::move(listed.terminals), _batching);
    co_await sendAll(delivery);
    co_await delivery.storeReceipts();
    co_return co_await buildReport(delivery);
}

QCoro::Task<> SyncRun::sendAll(Delivery &delivery) {
    const auto count = static_cast<int>(delivery.registers.size());
    for (int index = 0; index < count && delivery.anyGoesOn() && !delivery.blocked; ++index) {
        setProgress({index + 1, count, {}});
        for (qsizetype place = 0; place < delivery.terminals.size() && !delivery.blocked; ++place)
            co_await offer(delivery, index, place);
    }
}

QCoro::Task<> SyncRun::offer(Delivery &delivery, int index, qsizetype place) {
    const Device terminal = delivery.terminals.at(place);
    const SyncRegister change = delivery.registers.at(index);
    if (delivery.stops[place] || isSyncRegisterSignedByDevice(terminal, change))
        co_return;
    const bool superseded = delivery.isSupersededFor(terminal, index);
    if (superseded) {
        reportFailure(QStringLiteral("Not sent: the %1 of customer %2 for device %3 (%4), "
                                     "superseded by a later change")
                          .arg(QString::fromLatin1(syncActionText(change.action)), change.userId,
                               QString::number(terminal.id), terminal.ip),
                      {});
    } else if (isNotAskedAgain(terminal, change)) {
        delivery.stops[place] = TerminalStop{TerminalStop::Reason::NotAskedAgain};
        co_return;
    } else {
        setProgress({index + 1, static_cast<int>(delivery.registers.size()), terminal});
        // Asked before every request: the work directory may be taken over during the run.
        delivery.blocked = !SendingGuard::instance().allowsSending();
        if (delivery.blocked)
            co_return;
        const std::optional<TerminalStop> stop = co_await sendRegister(terminal, change);
        if (stop) {
            delivery.stop(place, *stop);
            co_return;
        }
    }
    co_await delivery.recordReceipt(index, place, superseded);
}

// What the delivery came to, once the journal has lost what every terminal signed.
QCoro::Task<SyncRunReport> SyncRun::buildReport(Delivery &delivery) {
    QList<SyncRegister> &registers = delivery.registers;
    QList<Device> &terminals = delivery.terminals;
    SyncRunReport report;
    if (delivery.blocked) {
        report.sendingBlocked = SendingGuard::instance().block();
        reportFailure(QStringLiteral("Synchronisation stopped: this panel may not send now"),
                      {report.sendingBlocked ? report.sendingBlocked->detail : QString()});
    }
    for (qsizetype place = 0; place < terminals.size(); ++place) {
        if (!delivery.stops[place])
            continue;
        const Device &terminal = terminals.at(place);
        const auto missing = std::find_if(registers.cbegin(), registers.cend(),
                                          [&terminal](const SyncRegister &entry) {
                                              return !isSyncRegisterSignedByDevice(terminal, entry);
                                          });
        if (missing == registers.cend())
            continue;
        const TerminalStop &stop = *delivery.stops[place];
        if (stop.reason == TerminalStop::Reason::NotAskedAgain)
            reportStandingFailure(terminal, report);
        else if (stop.isClientRefusal())
            report.refusals.append({terminal, *missing, stop.answer});
        else
            report.leftBehind.append({terminal, *missing, whyLeftBehind(stop), stop.answer});
    }
    const SignedRemoval removal =
        co_await deleteSyncRegistersSignedByAll(registers.size(), terminals);
    if (removal.result == SignedRemoval::Result::NoTerminalList)
        report.terminalList = SyncRunReport::TerminalList::NotValid;
    else if (!removal)
        report.journalNotCleaned = true;
    report.registers = std::move(registers);
    report.terminals = std::move(terminals);
    report.handOvers = std::move(delivery.handOvers);
    co_return report;
}

// Earlier refusals stay while their terminal still lacks the change after this run and the
// run met no newer refusal of it; this run's refusals join them.
void SyncRun::keepRefusals(const SyncRunReport &report) {
    QList<SyncRefusal> kept;
    for (const SyncRefusal &earlier : std::as_const(_refusals)) {
        const bool refusedAgain =
            std::any_of(report.refusals.cbegin(), report.refusals.cend(),
                        [&earlier](const SyncRefusal &now) { return isSameRefusal(now, earlier); });
        if (lacks(report.registers, earlier) && !refusedAgain)
            kept.append(earlier);
    }
    kept.append(report.refusals);
    _refusals = std::move(kept);
    emit refusalsChanged();
}

bool SyncRun::isNotAskedAgain(const Device &terminal, const SyncRegister &change) const {
    const auto failedOn = _notAskedAgain.constFind(terminal.id);
    return failedOn != _notAskedAgain.cend() && isSameChange(*failedOn, change);
}

void SyncRun::reportStandingFailure(const Device &terminal, SyncRunReport &report) const {
    report.notAskedAgain.append(terminal.id);
    const SyncRegister &failedOn = _notAskedAgain.value(terminal.id);
    const auto refusal =
        std::find_if(_refusals.cbegin(), _refusals.cend(), [&](const SyncRefusal &kept) {
            return kept.terminal.id == terminal.id && isSameChange(kept.change, failedOn);
        });
    if (refusal != _refusals.cend()) {
        report.refusals.append(*refusal);
        return;
    }
    const auto left =
        std::find_if(_leftBehindBefore.cbegin(), _leftBehindBefore.cend(),
                     [&](const LeftBehind &before) { return before.terminal.id == terminal.id; });
    if (left != _leftBehindBefore.cend())
        report.leftBehind.append(*left);
}

QCoro::Task<bool> SyncRun::dropRefusal(SyncRefusal refusal) {
    // Runs send only inside the gate, and read the journal there: one after the drop sees its
    // signature.
    const FifoGate::Pass terminalRequests = co_await terminalRequestsGate().enter();
    const DropResult result = co_await dropSyncChangeForDevice(refusal.terminal, refusal.change);
    if (result == DropResult::Failed)
        co_return false;
    _refusals.removeIf(
        [&refusal](const SyncRefusal &kept) { return isSameRefusal(kept, refusal); });
    emit refusalsChanged();
    // Every register, with the refusal's terminal standing for the run's: a configuration
    // missing for a moment then reads as unreadable, not as "no terminals", which would drop
    // every change.
    const QList<Device> dropping{refusal.terminal};
    co_await deleteSyncRegistersSignedByAll(std::numeric_limits<qsizetype>::max(), dropping);
    emit refusalDropped(refusal);
    co_return true;
}

} // namespace zemtal
