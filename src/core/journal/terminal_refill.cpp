#include "core/journal/terminal_refill.h"

#include "core/customers/people_service.h"
#include "core/customers/unsettled_changes.h"
#include "core/devices/devices_service.h"
#include "core/journal/refill_position.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/journal/terminal_requests_gate.h"
#include "core/support/console_report.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace zemtal {

namespace {

// The page's progress is redrawn at most this often: a refill answered at once would otherwise
// spend more time drawing than sending.
constexpr qint64 progressEveryMs = 100;
// A pace measured over less than this says little of the time left.
constexpr qint64 paceSettlesAfterMs = 1000;

std::optional<std::chrono::seconds> timeLeft(const QElapsedTimer &pace, qsizetype dealt,
                                             qsizetype remaining) {
    const qint64 elapsedMs = pace.elapsed();
    if (dealt < 1 || elapsedMs < paceSettlesAfterMs)
        return std::nullopt;
    const double ms = double(elapsedMs) * double(remaining) / double(dealt);
    return std::chrono::seconds(std::llround(ms / 1000.0));
}

// The validator's list as it holds it now: id to name. None, with a console line, when it can't
// be read.
QCoro::Task<std::optional<TerminalRefill::ListedNow>> readListedNow(Device terminal) {
    const CustomerListRead listed = co_await fetchAllCustomers();
    if (!listed) {
        reportFailure(QStringLiteral("The refill of device %1 (%2) stopped: the customer list "
                                     "could not be read again")
                          .arg(terminal.id)
                          .arg(terminal.ip),
                      {listed.error()});
        co_return std::nullopt;
    }
    TerminalRefill::ListedNow listedNow;
    listedNow.reserve(listed->size());
    for (const User &person : *listed)
        listedNow.insert(person.id, person.name);
    co_return listedNow;
}

} // namespace

struct TerminalRefill::Prepared {
    RefillProblem problem = RefillProblem::None;
    QString reason;
    Device terminal;
    QList<User> customers; // in refill order
    qsizetype start = 0;   // the first not dealt with by an unfinished refill of the terminal
};

// A refill under way: its customers, the next one to deal with, and what it came to so far.
struct TerminalRefill::Course {
    explicit Course(Prepared prepared)
        : terminal(prepared.terminal)
        , customers(std::move(prepared.customers))
        , next(prepared.start)
        , firstOfThisRun(prepared.start)
        , report{.terminal = terminal, .sent = int(next), .total = int(customers.size())} {}

    // Where it stands, as stored for a refill to go on from.
    RefillPosition position() const {
        return RefillPosition{terminal, next > 0 ? customers.at(next - 1).id : QString(), int(next),
                              report.total};
    }

    Device terminal;
    QList<User> customers; // in refill order
    qsizetype next = 0;
    qsizetype firstOfThisRun = 0;
    QElapsedTimer pace; // since this run's first request
    RefillReport report;
};

TerminalRefill &TerminalRefill::instance() {
    static TerminalRefill refill;
    return refill;
}

TerminalRefill::TerminalRefill() {
    connect(&UnsettledChanges::instance(), &UnsettledChanges::changeMade, this,
            [this](const QString &userId) {
                if (running())
                    _changedMeanwhile.insert(userId);
                else
                    forgetLastReport(); // the list it sent is no longer the validator's
            });
    // A run with changes to deliver has changed the terminal since, or failed for it anew.
    connect(&SyncRun::instance(), &SyncRun::finished, this, [this](const SyncRunReport &report) {
        if (!report.registers.isEmpty())
            forgetLastReport();
    });
}

void TerminalRefill::forgetLastReport() {
    if (running() || !_lastReport)
        return;
    _lastReport.reset();
    emit lastReportForgotten();
}

QCoro::Task<TerminalRefill::Prepared> TerminalRefill::prepare(Device asked) {
    Prepared prepared;
    prepared.terminal = asked;
    // A configuration missing for a moment (saved by delete and rename) is no answer.
    const DeviceRead terminals = co_await readDevices(DeviceList::Terminals);
    if (!terminals) {
        prepared.problem = RefillProblem::ConfigUnreadable;
        prepared.reason = terminals.error().reason;
        co_return prepared;
    }
    const auto found =
        std::find_if(terminals->cbegin(), terminals->cend(),
                     [&asked](const Device &terminal) { return terminal.id == asked.id; });
    if (found == terminals->cend()) {
        prepared.problem = RefillProblem::TerminalNotConfigured;
        prepared.reason = QStringLiteral("config.json lists no device %1").arg(asked.id);
        co_return prepared;
    }
    prepared.terminal = *found;
    CustomerListRead customers = co_await fetchAllCustomers();
    if (!customers) {
        prepared.problem = RefillProblem::ListUnreadable;
        prepared.reason = customers.error();
        co_return prepared;
    }
    prepared.customers = std::move(*customers);
    sortForRefill(prepared.customers);
    const std::optional<RefillPosition> stored = co_await readRefillPosition();
    if (stored && stored->terminal.id == asked.id && !stored->lastSentId.isEmpty()) {
        const auto next =
            std::upper_bound(prepared.customers.cbegin(), prepared.customers.cend(),
                             stored->lastSentId, [](const QString &id, const User &person) {
                                 return comesBeforeInRefill(id, person.id);
                             });
        prepared.start = next - prepared.customers.cbegin();
    }
    co_return prepared;
}

QCoro::Task<RefillPlan> TerminalRefill::plan(Device terminal) {
    const Prepared prepared = co_await prepare(terminal);
    if (prepared.problem != RefillProblem::None)
        reportFailure(QStringLiteral("Cannot refill device %1").arg(terminal.id),
                      {prepared.reason});
    co_return RefillPlan{prepared.problem, prepared.reason, prepared.terminal,
                         int(prepared.customers.size()), int(prepared.start)};
}

bool TerminalRefill::start(const Device &terminal) {
    if (running())
        return false;
    _cancelled = false;
    _changedMeanwhile.clear();
    perform([this, terminal] { return refill(terminal); },
            [terminal] {
                reportFailure(QStringLiteral("Error refilling device %1").arg(terminal.id),
                              {currentExceptionText()});
                return RefillReport{.outcome = RefillReport::Outcome::Failed,
                                    .terminal = terminal,
                                    .brokeOff = true};
            });
    return true;
}

const RefillReport &TerminalRefill::keepReport(RefillReport report) {
    _lastReport = std::move(report);
    return *_lastReport;
}

QCoro::Task<RefillReport> TerminalRefill::refill(Device asked) {
    Prepared prepared = co_await prepare(asked);
    if (prepared.problem != RefillProblem::None) {
        reportFailure(QStringLiteral("Cannot refill device %1").arg(asked.id), {prepared.reason});
        co_return RefillReport{.problem = prepared.problem, .terminal = prepared.terminal};
    }
    Course course(std::move(prepared));
    // Stored before the first request: a crash from now on leaves the refill to be continued,
    // and a folder where it can't be stored stops it before anything is sent.
    const RefillPosition starting = course.position();
    if (!co_await storeRefillPosition(starting)) {
        course.report.outcome = RefillReport::Outcome::PositionLost;
        co_return course.report;
    }
    course.pace.start();
    showProgress(course, true);
    // Bounded by the list: each stretch deals with at least one customer or ends the refill.
    while (course.next < course.customers.size()) {
        const bool goesOn = co_await stretch(course);
        if (!goesOn)
            co_return course.report;
    }
    clearRefillPosition();
    course.report.outcome = RefillReport::Outcome::Completed;
    co_return course.report;
}

QCoro::Task<bool> TerminalRefill::stretch(Course &course) {
    const FifoGate::Pass terminalRequests = co_await terminalRequestsGate().enter();
    const std::optional<ListedNow> listed = co_await readListedNow(course.terminal);
    if (!listed) {
        course.report.outcome = RefillReport::Outcome::ListLost;
        co_return false;
    }
    const QDeadlineTimer stretch(_storeEvery);
    const qsizetype stretchStart = course.next;
    bool stopped = false;
    do {
        const bool dealt = co_await dealWithNext(course, *listed);
        stopped = !dealt;
    } while (!stopped && course.next < course.customers.size() && !stretch.hasExpired());
    if (course.next > stretchStart) {
        const RefillPosition reached = course.position();
        if (!co_await storeRefillPosition(reached)) {
            course.report.outcome = RefillReport::Outcome::PositionLost;
            co_return false;
        }
    }
    if (stopped) {
        reportFailure(QStringLiteral("The refill of device %1 (%2) stopped at customer %3 of %4")
                          .arg(course.terminal.id)
                          .arg(course.terminal.ip)
                          .arg(course.report.sent + 1)
                          .arg(course.report.total),
                      {});
    }
    co_return !stopped;
}

QCoro::Task<bool> TerminalRefill::dealWithNext(Course &course, const ListedNow &listed) {
    using Outcome = RefillReport::Outcome;
    RefillReport &report = course.report;
    if (_cancelled) {
        report.outcome = Outcome::Cancelled;
        co_return false;
    }
    if (const auto block = SendingGuard::instance().block()) {
        report.outcome = Outcome::SendingBlocked;
        report.block = block;
        co_return false;
    }
    const User &customer = course.customers.at(course.next);
    const auto listedAs = listed.constFind(customer.id);
    // The journal takes this customer's change made meanwhile to the terminal: an addition of
    // the customer as listed before it would come too late, or undo it.
    if (_changedMeanwhile.contains(customer.id) || listedAs == listed.cend()) {
        ++report.leftToJournal;
    } else {
        const SyncRegister addition{SyncAction::Add, {}, customer.id, *listedAs};
        const ApplyResult result = co_await applySyncRegisterToDevice(course.terminal, addition);
        if (!result.applied) {
            report.outcome = Outcome::Failed;
            report.stoppedAt = customer;
            report.answer = result.answer;
            co_return false;
        }
    }
    ++course.next;
    report.sent = int(course.next);
    showProgress(course, course.next == course.customers.size());
    co_return true;
}

void TerminalRefill::showProgress(const Course &course, bool now) {
    const qsizetype remaining = course.customers.size() - course.next;
    RefillProgress progress{course.terminal, course.report.sent, course.report.total,
                            timeLeft(course.pace, course.next - course.firstOfThisRun, remaining)};
    // The monotonic clock: a clock set forward or back must not silence the progress.
    const bool due =
        now || !_sinceProgressShown.isValid() || _sinceProgressShown.elapsed() >= progressEveryMs;
    if (due)
        _sinceProgressShown.start();
    setProgress(std::move(progress), due);
}

} // namespace zemtal
