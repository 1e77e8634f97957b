#include "core/journal/owed_changes.h"

#include "core/devices/devices_service.h"
#include "core/journal/journal_events.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/support/console_report.h"
#include "core/support/off_thread.h"

#include <chrono>
#include <utility>

namespace zemtal {

namespace {

void addOnce(QStringList &names, const QString &name) {
    if (!names.contains(name))
        names.append(name);
}

} // namespace

OwedView owedBy(const QList<SyncRegister> &journal, const QList<Device> &terminals,
                const QList<SyncRefusal> &refusals) {
    OwedView view;
    view.terminals = terminals;
    for (const SyncRegister &change : journal) {
        OwedChange owed{change.action, {}};
        for (const Device &terminal : terminals) {
            if (!isSyncRegisterSignedByDevice(terminal, change)) {
                owed.lacking.append(terminal.id);
                addOnce(view.byCustomer[change.userId].pending, terminal.name);
            }
        }
        view.changes[change.userId].append(std::move(owed));
    }
    for (const SyncRefusal &refusal : refusals) {
        const auto owed = view.byCustomer.find(refusal.change.userId);
        // A refusal outlives its terminal's place in the list only until the next run.
        if (owed == view.byCustomer.end() || !owed->pending.contains(refusal.terminal.name))
            continue;
        owed->pending.removeAll(refusal.terminal.name);
        addOnce(owed->refused, refusal.terminal.name);
    }
    return view;
}

OwedChanges &OwedChanges::instance() {
    static OwedChanges owed;
    return owed;
}

OwedChanges::OwedChanges() {
    _soon.setSingleShot(true);
    _soon.setInterval(std::chrono::milliseconds(200));
    connect(&_soon, &QTimer::timeout, this, [this] { refresh(); });
}

void OwedChanges::follow() {
    if (!_following) {
        _following = true;
        connect(&JournalEvents::instance(), &JournalEvents::journalStored, &_soon,
                qOverload<>(&QTimer::start));
        connect(&SyncRun::instance(), &SyncRun::refusalsChanged, &_soon,
                qOverload<>(&QTimer::start));
    }
    refresh();
}

QCoro::Task<> OwedChanges::refresh() {
    if (_refreshing) {
        _again = true;
        co_return;
    }
    _refreshing = true;
    // Bounded: each pass starts only after a store that came during the one before.
    for (int pass = 0; pass < 2; ++pass) {
        _again = false;
        try {
            QList<SyncRegister> journal = co_await getSyncRegisters();
            const DeviceRead listed = co_await readDevices(DeviceList::Terminals);
            // A file missing for a moment, or a list lost in an edit, lists no terminal: the run
            // and the pages say so already.
            if (!listed && listed.error().kind == DeviceReadFailure::Kind::Unreadable) {
                reportFailure(QStringLiteral("Error finding what the terminals are owed"),
                              {listed.error().reason});
            } else {
                QList<Device> terminals = listed ? *listed : QList<Device>{};
                QList<SyncRefusal> refusals = SyncRun::instance().refusals();
                auto workOut = [journal = std::move(journal), terminals = std::move(terminals),
                                refusals = std::move(refusals)] {
                    return owedBy(journal, terminals, refusals);
                };
                _view = co_await runOffThread(std::move(workOut));
                emit changed();
            }
        } catch (...) {
            reportFailure(QStringLiteral("Error finding what the terminals are owed"),
                          {currentExceptionText()});
        }
        if (!_again)
            break;
    }
    _refreshing = false;
    if (_again)
        _soon.start();
}

} // namespace zemtal
