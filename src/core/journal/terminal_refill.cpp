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

} // namespace

struct TerminalRefill::Prepared {
    RefillProblem problem = RefillProblem::None;
    QString reason;
    Device terminal;
    QList<User> customers; // in refill order
    qsizetype start = 0;   // the first not dealt with by an unfinished refill of the terminal
};

TerminalRefill &TerminalRefill::instance() {
    static TerminalRefill refill;
    return refill;
}

TerminalRefill::TerminalRefill() {
    connect(&UnsettledChanges::instance(), &UnsettledChanges::changeMade, this,
            [this](const QString &userId) {
                if (_running)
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
    if (_running || !_lastReport)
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
    if (_running)
        return false;
    _running = true;
    _cancelled = false;
    _changedMeanwhile.clear();
    _progress = {};
    emit runningChanged(true);
    run(terminal);
    return true;
}

QCoro::Task<> TerminalRefill::run(Device asked) {
    RefillReport report{.terminal = asked};
    try {
        report = co_await refill(asked);
    } catch (...) {
        reportFailure(QStringLiteral("Error refilling device %1").arg(asked.id),
                      {currentExceptionText()});
        report.outcome = RefillReport::Outcome::Failed;
        report.brokeOff = true;
    }
    _running = false;
    _progress = {};
    _lastReport = report;
    emit runningChanged(false);
    emit finished(report);
}

QCoro::Task<RefillReport> TerminalRefill::refill(Device asked) {
    using Outcome = RefillReport::Outcome;
    const Prepared prepared = co_await prepare(asked);
    RefillReport report{.problem = prepared.problem, .terminal = prepared.terminal};
    if (prepared.problem != RefillProblem::None) {
        reportFailure(QStringLiteral("Cannot refill device %1").arg(asked.id), {prepared.reason});
        co_return report;
    }
    const Device &terminal = prepared.terminal;
    const QList<User> &people = prepared.customers;
    qsizetype next = prepared.start;
    report.sent = int(next);
    report.total = int(people.size());
    const auto position = [&] {
        return RefillPosition{terminal, next > 0 ? people.at(next - 1).id : QString(), int(next),
                              report.total};
    };
    // Stored before the first request: a crash from now on leaves the refill to be continued,
    // and a folder where it can't be stored stops it before anything is sent.
    const RefillPosition starting = position();
    if (!co_await storeRefillPosition(starting)) {
        report.outcome = Outcome::PositionLost;
        co_return report;
    }
    setProgress({terminal, report.sent, report.total, {}}, true);
    QElapsedTimer pace;
    pace.start();
    const qsizetype firstOfThisRun = next;
    // Bounded by the list: each stretch deals with at least one customer or ends the refill.
    while (next < people.size()) {
        const FifoGate::Pass terminalRequests = co_await terminalRequestsGate().enter();
        const CustomerListRead listed = co_await fetchAllCustomers();
        if (!listed) {
            report.outcome = Outcome::ListLost;
            reportFailure(QStringLiteral("The refill of device %1 (%2) stopped: the customer list "
                                         "could not be read again")
                              .arg(terminal.id)
                              .arg(terminal.ip),
                          {listed.error()});
            co_return report;
        }
        QHash<QString, QString> listedNow; // id to name, as the validator holds them now
        listedNow.reserve(listed->size());
        for (const User &person : *listed)
            listedNow.insert(person.id, person.name);
        const QDeadlineTimer stretch(_storeEvery);
        const qsizetype stretchStart = next;
        bool stopped = false;
        do {
            if (_cancelled) {
                report.outcome = Outcome::Cancelled;
                stopped = true;
                break;
            }
            if (const auto block = SendingGuard::instance().block()) {
                report.outcome = Outcome::SendingBlocked;
                report.block = block;
                stopped = true;
                break;
            }
            const User &customer = people.at(next);
            const auto listed = listedNow.constFind(customer.id);
            // The journal takes this customer's change made meanwhile to the terminal: an
            // addition of the customer as listed before it would come too late, or undo it.
            if (_changedMeanwhile.contains(customer.id) || listed == listedNow.cend()) {
                ++report.leftToJournal;
            } else {
                const SyncRegister addition{SyncAction::Add, {}, customer.id, *listed};
                const ApplyResult result = co_await applySyncRegisterToDevice(terminal, addition);
                if (!result.applied) {
                    report.outcome = Outcome::Failed;
                    report.stoppedAt = customer;
                    report.answer = result.answer;
                    stopped = true;
                    break;
                }
            }
            ++next;
            report.sent = int(next);
            setProgress({terminal, report.sent, report.total,
                         timeLeft(pace, next - firstOfThisRun, people.size() - next)},
                        next == people.size());
        } while (next < people.size() && !stretch.hasExpired());
        if (next > stretchStart) {
            const RefillPosition reached = position();
            if (!co_await storeRefillPosition(reached)) {
                report.outcome = Outcome::PositionLost;
                co_return report;
            }
        }
        if (stopped) {
            reportFailure(
                QStringLiteral("The refill of device %1 (%2) stopped at customer %3 of %4")
                    .arg(terminal.id)
                    .arg(terminal.ip)
                    .arg(report.sent + 1)
                    .arg(report.total),
                {});
            co_return report;
        }
    }
    clearRefillPosition();
    report.outcome = Outcome::Completed;
    co_return report;
}

void TerminalRefill::setProgress(RefillProgress progress, bool now) {
    _progress = std::move(progress);
    // The monotonic clock: a clock set forward or back must not silence the progress.
    if (!now && _sinceProgressShown.isValid() && _sinceProgressShown.elapsed() < progressEveryMs)
        return;
    _sinceProgressShown.start();
    emit progressChanged();
}

} // namespace zemtal
