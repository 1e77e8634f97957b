#pragma once

#include "core/devices/device.h"
#include "core/journal/sync_receipt_batch.h"
#include "core/journal/sync_refusal.h"
#include "core/journal/sync_register.h"
#include "core/support/long_job.h"
#include "core/validator/sending_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

namespace zemtal {

// Where a synchronisation run stands: register `registerNumber` (from 1) of
// `registerCount`, being sent to `terminal` (none between terminals).
struct SyncProgress {
    int registerNumber = 0;
    int registerCount = 0;
    std::optional<Device> terminal;
};

// A terminal the run left alone for the rest of the run, other than by a 4xx refusal, and the
// first register it still lacks.
struct LeftBehind {
    enum class Why {
        ValidatorSilent, // the validator did not answer
        Refused,         // the validator answered with `answer` (not a 4xx)
        TerminalSilent,  // the validator answers, but the terminal did not in time
        IdNotSendable,   // the customer's id cannot go in a request to the validator
        ReceiptsNotKept, // the terminal took the change, but the journal could not record it
    };
    Device terminal;
    SyncRegister missing;
    Why why = Why::ValidatorSilent;
    ValidatorAnswer answer = {}; // when refused, or when the validator did not answer
};

// A terminal's signature that the run kept: the register at `index` of the run's registers,
// taken by the terminal, or signed for it unsent because a later change of the same customer
// superseded it.
struct SyncHandOver {
    qsizetype index = 0;
    std::int64_t terminalId = 0;
    bool superseded = false;
    QDateTime at; // UTC
};

// What a run came to.
struct SyncRunReport {
    enum class TerminalList {
        Read,       // the run had its terminals
        NotValid,   // no "hikvisionDevices" array: no change was removed
        Unreadable, // the configuration could not be read: nothing was sent
    };
    QList<SyncRegister> registers = {}; // the run's registers, with the receipts it signed
    QList<LeftBehind> leftBehind = {};  // in the order of the terminal list
    QList<SyncRefusal> refusals = {};   // the 4xx refusals that left a terminal behind
    QList<Device> terminals = {};       // the terminals the run had
    QList<SyncHandOver> handOvers = {}; // in the order they were signed
    TerminalList terminalList = TerminalList::Read;
    bool journalNotCleaned = false; // what every terminal signed could not be removed
    bool unexpectedError = false;   // the run broke off; nothing else in the report holds
    // The panel may not send (another PC took the work directory over, ...): the run sent
    // nothing from then on.
    std::optional<SendingGuard::Block> sendingBlocked = {};
    // Terminals the run did not send again the change they failed on before (see start()):
    // they still lack it, and what they failed with stands in `leftBehind` or `refusals`.
    QList<std::int64_t> notAskedAgain = {};
    bool automatic = false; // the panel started it by itself, not the staff

    // Nothing was left undone, and nothing refused.
    bool complete() const {
        return leftBehind.isEmpty() && refusals.isEmpty() && terminalList == TerminalList::Read &&
               !journalNotCleaned && !unexpectedError && !sendingBlocked;
    }
};

// The synchronisation run: the journal replayed on every terminal, register by register,
// one request at a time. Each terminal moves through the registers on its own: one that
// refuses a change is left alone for the rest of the run while the others go on, and the
// run stops at once when the validator itself does not answer. There is one run at a time
// in the whole application, and it outlives the page that started it, so a page shown anew
// can show the run going on, and the refusals the last runs met.
class SyncRun : public LongJob<SyncRun, SyncProgress, SyncRunReport> {
    Q_OBJECT
public:
    static SyncRun &instance();

    // What the last run came to; an empty report until one ends, and while one goes on.
    const SyncRunReport &lastReport() const { return _lastReport; }
    // The changes terminals refused with a 4xx answer and still lack, oldest run first: each
    // stays until a later run delivers it to its terminal or it is dropped.
    const QList<SyncRefusal> &refusals() const { return _refusals; }

    // Signs the refused change for its terminal alone, without sending it, so that terminal
    // receives the later ones; forgets the refusal, and removes from the journal what every
    // terminal has then signed. A run going on is waited for: it would not know of the
    // signature, and would send the change anyway. False, with the refusal kept, when the
    // journal could not be changed (the console says why).
    QCoro::Task<bool> dropRefusal(SyncRefusal refusal);

    enum class Origin {
        Staff,     // asked for on the page: waits the pause before its first request
        Automatic, // started by the panel, which has already waited for changes to gather
    };
    // Settles the changes awaiting confirmation, then replays the journal, oldest first, and
    // emits finished(). A terminal in `notAskedAgain` is not sent again the change it names,
    // one the terminal failed on before: it gets nothing more in this run, as if it had failed
    // anew. False, and nothing started, while a run goes on.
    bool start(Origin origin = Origin::Staff, QHash<std::int64_t, SyncRegister> notAskedAgain = {});

    // How long a run the staff asked for waits before its first request (2 s unless changed);
    // runs started afterwards use the new value.
    void setPauseBeforeFirstRequest(std::chrono::milliseconds pause) { _pause = pause; }

    // How the run's receipts are batched into journal stores; runs started afterwards use the
    // new value.
    void setReceiptBatching(ReceiptBatching batching) { _batching = batching; }

signals:
    void refusalsChanged();
    // The staff gave a refused change up for its terminal: the terminal may take the later ones.
    void refusalDropped(const zemtal::SyncRefusal &refusal);
    // A run ended (just before runningChanged(false)).
    void finished(const zemtal::SyncRunReport &report);

private:
    friend LongJob;
    struct Delivery;

    SyncRun() = default;
    const SyncRunReport &keepReport(SyncRunReport report);
    // Waits the pause before the first request, settles, reads the journal and delivers it.
    QCoro::Task<SyncRunReport> replay(Origin origin);
    // Hands the registers to every terminal listed now, and removes what all have signed.
    QCoro::Task<SyncRunReport> deliver(QList<SyncRegister> registers);
    // Register by register, to every terminal that goes on.
    QCoro::Task<> sendAll(Delivery &delivery);
    // The register at `index` to the terminal at `place`, unless it need not or may not go.
    QCoro::Task<> offer(Delivery &delivery, int index, qsizetype place);
    // What the delivery came to, once the journal has lost what every terminal signed.
    QCoro::Task<SyncRunReport> buildReport(Delivery &delivery);
    void keepRefusals(const SyncRunReport &report);
    bool isNotAskedAgain(const Device &terminal, const SyncRegister &change) const;
    // What a terminal not asked again failed with before goes into the report as if met anew.
    void reportStandingFailure(const Device &terminal, SyncRunReport &report) const;

    std::chrono::milliseconds _pause = std::chrono::seconds(2);
    ReceiptBatching _batching;
    QHash<std::int64_t, SyncRegister> _notAskedAgain; // this run's
    QList<LeftBehind> _leftBehindBefore;              // by the run before this one
    bool _automatic = false;                          // this run's
    SyncRunReport _lastReport;
    QList<SyncRefusal> _refusals;
};

} // namespace zemtal
