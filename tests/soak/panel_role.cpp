#include "panel_role.h"

#include "ledger_writer.h"
#include "panel_driver.h"
#include "record_lists.h"
#include "soak_settings.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_port.h"

#include "core/customers/unsettled_changes.h"
#include "core/journal/auto_delivery.h"
#include "core/journal/sync_run.h"
#include "core/platform/platform.h"
#include "core/support/file_lock.h"
#include "core/validator/http.h"
#include "core/validator/sending_guard.h"
#include "core/validator/validator_ends.h"
#include "core/validator/validator_life.h"
#include "gui/kit/toast.h"
#include "gui/shell/my_app.h"
#include "gui/shell/single_panel.h"
#include "gui/sync/sync_wording.h"

#include <QApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTest>

namespace zemtal::soak {

namespace {

using namespace std::chrono_literals;

// The panel's time limits, short so that faults come often; the stand-in's late answers come
// well after.
constexpr auto panelTimeLimit = 1000ms;
// Changes awaiting confirmation are settled again this often, not every 30 s, for the same
// reason.
constexpr auto settleEvery = 3s;
// Once every fault is healed and every change settled, the panel's own delivery has this long
// to bring every terminal up to date, with no click.
constexpr int deliveryLimitMs = 120'000;
// Until a change that never reached the validator may be forgotten, and then some.
constexpr int settleLimitMs = 180'000;
constexpr int settlePauseMs = 1000;
// Closing waits for a change still on its road.
constexpr int closeLimitMs = 120'000;
// How the ordinary actions share the rolls: additions, deletions, then synchronisation runs.
constexpr double additionShare = 0.45;
constexpr double deletionShare = 0.30;

QString nameOf(const QString &id) {
    return QStringLiteral("Cliente ") + id;
}

// The outcomes after which staff would try the same addition again.
bool nothingChanged(Outcome outcome) {
    return outcome == Outcome::Failed || outcome == Outcome::NotStored ||
           outcome == Outcome::ListUnread || outcome == Outcome::EarlierPending ||
           outcome == Outcome::NoOutcome;
}

void drive(PanelDriver &panel, LedgerWriter &ledger, test::ToastRecorder &toasts, qint64 untilMs) {
    const FaultMix mix = faultMix();
    QRandomGenerator random{quint32(environmentNumber(panelSeedVariable, 1))};
    qint64 nextId = environmentNumber(firstIdVariable, 1);
    std::optional<QString> retry; // an addition that changed nothing, tried again as staff would
    const double ownFaults = mix.sameCustomer + mix.addAgain;
    while (QDateTime::currentMSecsSinceEpoch() < untilMs) {
        const double roll = random.generateDouble();
        const double ordinary = (roll - ownFaults) / (1 - ownFaults);
        if (roll < ownFaults) {
            if (const auto id = panel.pickListedCustomer(random)) {
                if (*id == retry)
                    retry.reset();
                if (roll < mix.sameCustomer) {
                    ledger.fault(QStringLiteral("same-customer"));
                    if (panel.deleteAndAddAgain(*id, nameOf(*id)))
                        ledger.fault(QStringLiteral("same-customer-overlapped"));
                } else {
                    ledger.fault(QStringLiteral("re-add"));
                    panel.addCustomer(*id, nameOf(*id));
                }
            }
        } else if (ordinary < additionShare) {
            const QString id = retry ? *retry : QString::number(nextId++);
            const Outcome outcome = panel.addCustomer(id, nameOf(id));
            retry = !retry && nothingChanged(outcome) && random.generateDouble() < 0.5
                        ? std::optional(id)
                        : std::nullopt;
        } else if (ordinary < additionShare + deletionShare) {
            if (const auto id = panel.pickListedCustomer(random)) {
                if (*id == retry)
                    retry.reset();
                panel.deleteCustomer(*id);
            }
        } else if (panel.startSynchronisation()) {
            ledger.syncRun();
        }
        ledger.operation();
        toasts.clear();
    }
}

int settleAndAwaitDelivery(PanelDriver &panel, LedgerWriter &ledger) {
    // The supervisor started the validator afresh before this panel, as the staff's start
    // would: none is left that held an earlier panel's request, so the list now tells for good.
    noteValidatorsEnded();
    UnsettledChanges &changes = UnsettledChanges::instance();
    const QDeadlineTimer deadline(settleLimitMs);
    QCoro::waitFor(changes.settle());
    while (changes.count() > 0 && !deadline.hasExpired()) {
        QTest::qWait(settlePauseMs);
        QCoro::waitFor(changes.settle());
    }
    const int unsettled = changes.count();
    ledger.finalCount(QStringLiteral("unsettled"), unsettled);
    const bool synchronised = panel.awaitDeliveryWithNoClick(deliveryLimitMs);
    const QStringList left = test::journal();
    ledger.finalCount(QStringLiteral("journal"), left.size());
    for (const QString &entry : left)
        qWarning() << "soak: left in the journal:" << entry;
    const QString undone = describeSyncRunUndone(SyncRun::instance().lastReport());
    if (!undone.isEmpty())
        qWarning() << "soak: the last run left undone:" << undone;
    return unsettled == 0 && synchronised ? 0 : notSettledStatus;
}

} // namespace

bool playsPanel() {
    return qEnvironmentVariable(roleVariable) == QLatin1String(panelRole);
}

int runPanel(int argc, char *argv[]) {
    // As the panel's main() starts.
    const PanelLog log(panelLogPath());
    QApplication application(argc, argv);
    const test::WorkInFlightEnds workEnds; // before the application goes
    LedgerWriter ledger(qEnvironmentVariable(ledgerVariable));
    // A panel playing one on another PC takes over a lock that a sleeping panel left stale.
    if (const QString host = qEnvironmentVariable(panelHostVariable); !host.isEmpty())
        platform::systemTools().lockHostName = host;
    abandonedAfter() = lockStaleAfter;
    const PanelClaim claim = claimWorkDirectory({.refreshEvery = panelLockRefreshEvery});
    // Told once this panel finds, woken, that another took its work directory over.
    QObject::connect(&SendingGuard::instance(), &SendingGuard::changed, [&ledger] {
        const auto block = SendingGuard::instance().block();
        if (block && block->reason == SendingGuard::Reason::LockLost)
            ledger.fault(QStringLiteral("lock-lost"));
    });
    if (claim.alreadyOpen) {
        ledger.lockHeld();
        return panelLockHeldStatus;
    }

    test::useOwnValidatorPort(); // where the supervisor's stand-in listens
    requestTimeLimits() = {.lookup = panelTimeLimit, .exchange = panelTimeLimit};
    settlingTimes().retryEvery = settleEvery;
    SyncRun::instance().setPauseBeforeFirstRequest(100ms);
    toastTimings() = {.slide = 50ms, .shown = 300ms};
    test::ToastRecorder toasts;
    // The supervisor's stand-in runs, as one found at start would: the panel sends changes to
    // it, and watches it no more than the supervisor's faults need.
    watchTimings().checkEvery = std::chrono::hours(1);
    ValidatorLife::instance().enter(ValidatorState::Running);
    int status = 0;
    {
        MyApp window;
        window.resize(1000, 815);
        window.show();
        UnsettledChanges::instance().startSettling();
        // As the panel's main() does: changes reach the terminals with no click.
        AutoDelivery delivery;
        delivery.start();
        PanelDriver panel(window, toasts, ledger);
        const qint64 untilMs = environmentNumber(untilVariable, 0);
        if (untilMs > 0)
            drive(panel, ledger, toasts, untilMs);
        else
            status = settleAndAwaitDelivery(panel, ledger);
        window.close();
        (void)QTest::qWaitFor([&window] { return !window.isVisible(); }, closeLimitMs);
    }
    ValidatorLife::instance().enter(ValidatorState::Stopped);
    return status;
}

} // namespace zemtal::soak
