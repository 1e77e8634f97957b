#pragma once

// Refilling one terminal (a replaced or new one) with every customer of the validator's list,
// by the per-terminal addition the journal's changes use, one request at a time. Where it
// stands is stored durably (core/journal/refill_position.h) every little while, so a refill that
// was cancelled, failed or cut short by a crash goes on from there; a customer sent twice is
// harmless. One refill at a time in the whole application; it outlives the page that started
// it.
//
// Customer changes made meanwhile still reach the terminal through the journal, in order: a
// customer whose change the validator made after the refill read the list is not sent (the
// journal takes that change to the terminal), and no synchronisation run sends while a stretch
// of the refill's requests goes on (core/journal/terminal_requests_gate.h). So a customer deleted
// during the refill is either never sent, or sent before the journal's deletion reaches the
// terminal.
//
// Each stretch (about a second of requests) reads the validator's list again first and sends
// only the customers it still holds, as it holds them: one deleted by anyone (another panel, the
// validator's own web view) more than a stretch before is never sent back to the terminal. The
// window between the list read and a request is at most one stretch plus one request's time
// limit. A refill stops before any request once the panel may not send (SendingGuard).

#include "core/customers/user.h"
#include "core/devices/device.h"
#include "core/support/long_job.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_answer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace zemtal {

// Why a refill can't start: then nothing was sent and nothing stored.
enum class RefillProblem {
    None,
    ConfigUnreadable,      // config.json or its terminal list can't be read
    TerminalNotConfigured, // the configuration no longer lists the terminal
    ListUnreadable,        // the validator's customer list can't be read
};

// What a refill of the terminal would do, for the staff to confirm.
struct RefillPlan {
    RefillProblem problem = RefillProblem::None;
    QString reason; // when there is a problem: why, for the console
    Device terminal;
    int total = 0;       // customers in the validator's list
    int alreadySent = 0; // of them, dealt with by an unfinished refill of this terminal
};

struct RefillProgress {
    Device terminal;
    int sent = 0; // customers dealt with, of
    int total = 0;
    // Estimated from this refill's pace; none until it has one.
    std::optional<std::chrono::seconds> timeLeft;
};

struct RefillReport {
    enum class Outcome {
        Completed,
        Cancelled,
        Failed,         // the terminal did not take `stoppedAt`: see `answer`, `brokeOff`
        NotStarted,     // `problem` says why; nothing was sent
        PositionLost,   // where it stands could not be stored: it stopped there
        ListLost,       // the customer list could not be read again (the console says why)
        SendingBlocked, // the panel may not send now (`block` says why): it stopped there
    };
    Outcome outcome = Outcome::NotStarted;
    RefillProblem problem = RefillProblem::None;
    Device terminal;
    int sent = 0; // customers dealt with, of
    int total = 0;
    int leftToJournal = 0; // customers changed meanwhile, left to the journal
    std::optional<User> stoppedAt = {};
    ValidatorAnswer answer = {}; // what the validator answered for `stoppedAt`
    bool brokeOff = false;       // an unexpected error cut it short (the console has it)
    std::optional<SendingGuard::Block> block = {};
};

class TerminalRefill : public LongJob<TerminalRefill, RefillProgress, RefillReport> {
    Q_OBJECT
public:
    // Customers as the validator holds them now: id to name.
    using ListedNow = QHash<QString, QString>;

    static TerminalRefill &instance();

    // What the last refill came to; none before the first ends, and none once the customer list
    // or the terminal has changed since (a change made, a run with changes to deliver).
    const std::optional<RefillReport> &lastReport() const { return _lastReport; }

    // Reads the configuration, the customer list and the stored position: what refilling the
    // terminal would send, or why it can't. Changes nothing.
    // The terminal is found in the configuration by its id; as given, it names one no longer
    // there.
    QCoro::Task<RefillPlan> plan(Device terminal);

    // Refills the terminal, from where an unfinished refill of it stopped; `finished` tells what
    // it came to. False, and nothing started, while a refill goes on.
    bool start(const Device &terminal);
    // Stops the refill after the request under way; its position stays stored.
    void cancel() { _cancelled = true; }

    // How long a stretch of requests runs before the position is stored (1 s unless changed).
    void setStoreEvery(std::chrono::milliseconds every) { _storeEvery = every; }

signals:
    // A refill ended (just before runningChanged(false)).
    void finished(const zemtal::RefillReport &report);
    // The last report no longer holds, and is gone.
    void lastReportForgotten();

private:
    friend LongJob;
    struct Prepared;
    struct Course;

    TerminalRefill();
    const RefillReport &keepReport(RefillReport report);
    QCoro::Task<Prepared> prepare(Device asked);
    QCoro::Task<RefillReport> refill(Device asked);
    // The list read again, requests for about a second, then the position stored. False once
    // the refill stops, with its outcome.
    QCoro::Task<bool> stretch(Course &course);
    // The next customer sent, or left to the journal. False when the refill stops before it or
    // at it, with its outcome.
    QCoro::Task<bool> dealWithNext(Course &course, const ListedNow &listed);
    // Told at once when `now`, else at most every tenth of a second.
    void showProgress(const Course &course, bool now);
    void forgetLastReport();

    bool _cancelled = false;
    std::chrono::milliseconds _storeEvery = std::chrono::seconds(1);
    std::optional<RefillReport> _lastReport;
    QElapsedTimer _sinceProgressShown; // invalid until the first progress is shown
    QSet<QString> _changedMeanwhile;   // customers whose change the validator made during the run
};

} // namespace zemtal
