// The fault-injection soak: for a given number of minutes, random customer additions,
// deletions and synchronisation runs through the real window, while the stand-in validator
// answers late, fails, cuts connections, has terminals refuse or stay silent, loses its
// configuration for a moment or is killed and started again. Then every fault is healed, the
// journal synchronised to its end, and nothing may be lost: every terminal holds what the
// validator holds, every change the panel reported done reached every terminal, no terminal
// received a customer's changes out of order, and memory stayed bounded.
//
// Run by scripts/soak [minutes] [seed], which passes them as ZEMTAL_SOAK_MINUTES and
// ZEMTAL_SOAK_SEED. It prints one line of figures; it fails when a check does.

#include "change_ledger.h"
#include "faulty_validator.h"
#include "panel_driver.h"
#include "process_memory.h"
#include "stand_in_events.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include "screens/my_app.h"
#include "screens/sync_run.h"
#include "states/app_state.h"
#include "ui/toast.h"
#include "utils/http.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace zemtal;
using namespace zemtal::soak;
using namespace std::chrono_literals;

namespace {

const QByteArray threeTerminals =
    R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.1","name":"Entrada"},)"
    R"({"id":2,"ip":"127.0.0.1","name":"Salida"},{"id":3,"ip":"127.0.0.1","name":"Piscina"}]})";
const QList<std::int64_t> terminalIds{1, 2, 3};

// The panel's time limits, short so that faults come often; a late answer comes well after.
constexpr auto panelTimeLimit = 1000ms;
constexpr int lateAnswerMs = 2500;
// The stand-in's faults and, per action, the chance of each fault the soak makes itself
// (config.json away for a moment, the validator killed); ZEMTAL_SOAK_FAULTS replaces them.
const QString defaultFaults =
    QStringLiteral("late=0.05,error=0.05,reset=0.05,refuse=0.05,silent=0.02,config=0.04,kill=0.03");
constexpr int healingRuns = 10;
constexpr int memorySampleMs = 2000;
// Far above what the panel needs (with the sanitizers, about 300 MB), far below a leak's
// growth over half an hour.
constexpr qint64 memoryLimitBytes = qint64(2) << 30;
// What the second half may hold beyond half as much again as the first: the sanitizers keep
// up to 256 MB of freed memory aside before reusing it.
constexpr qint64 memoryGrowthAllowance = qint64(256) << 20;

int environmentNumber(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The faults named in `text`: the soak's own taken out, the rest left for the stand-in.
FaultSettings faultSettings(const QString &text) {
    FaultSettings settings;
    QStringList standIn;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0);
        const double rate = item.section(QLatin1Char('='), 1).toDouble();
        if (name == QLatin1String("config"))
            settings.configAbsenceChance = rate;
        else if (name == QLatin1String("kill"))
            settings.killChance = rate;
        else
            standIn.append(item);
    }
    settings.rates = standIn.join(QLatin1Char(','));
    return settings;
}

QSet<QString> idSet(const QList<User> &users) {
    QSet<QString> ids;
    for (const User &user : users)
        ids.insert(user.id);
    return ids;
}

// The panel's console lines (thousands, under faults) go to the file ZEMTAL_SOAK_CONSOLE
// names, not between the soak's own.
QFile *panelConsole = nullptr;

void toPanelConsole(QtMsgType, const QMessageLogContext &, const QString &message) {
    panelConsole->write(message.toUtf8() + '\n');
}

QString megabytes(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

class Soak : public QObject {
    Q_OBJECT
private slots:
    void randomChangesUnderFaultsLoseNothing();
};

void Soak::randomChangesUnderFaultsLoseNothing() {
    const int minutes = environmentNumber("ZEMTAL_SOAK_MINUTES", 2);
    const int seed = environmentNumber("ZEMTAL_SOAK_SEED", 1);
    QRandomGenerator random{quint32(seed)};

    QFile console(qEnvironmentVariable("ZEMTAL_SOAK_CONSOLE"));
    QtMessageHandler previousHandler = nullptr;
    if (!console.fileName().isEmpty() && console.open(QIODevice::WriteOnly | QIODevice::Append)) {
        panelConsole = &console;
        previousHandler = qInstallMessageHandler(toPanelConsole);
    }
    const auto restoreConsole = qScopeGuard([previousHandler] {
        if (panelConsole)
            qInstallMessageHandler(previousHandler);
        panelConsole = nullptr;
    });

    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"), threeTerminals);
    const QTemporaryDir scratch;
    const QString eventLog = scratch.filePath(QStringLiteral("stand-in-events.jsonl"));
    requestTimeLimits() = {.lookup = panelTimeLimit, .exchange = panelTimeLimit};
    SyncRun::instance().setPauseBeforeFirstRequest(100ms);
    toastTimings() = {.slide = 50ms, .shown = 300ms};

    FaultSettings settings =
        faultSettings(qEnvironmentVariable("ZEMTAL_SOAK_FAULTS", defaultFaults));
    settings.seed = quint64(seed);
    settings.lateMs = lateAnswerMs;
    settings.eventLog = eventLog;
    FaultyValidator validator(settings);
    QVERIFY(validator.start());
    StandInEvents events(eventLog);
    test::ToastRecorder toasts;
    appState().isActive.set(true);
    auto window = std::make_unique<MyApp>();
    window->resize(1000, 815);
    window->show();
    PanelDriver panel(*window, toasts);
    ChangeLedger ledger;

    // Sampled in two halves: a leak shows as a second half well above the first.
    const QDeadlineTimer deadline{std::chrono::minutes(minutes)};
    const qint64 halfMs = qint64(minutes) * 60'000 / 2;
    qint64 firstHalfPeak = 0;
    qint64 secondHalfPeak = 0;
    QTimer memorySampler;
    QObject::connect(&memorySampler, &QTimer::timeout, [&] {
        if (const auto memory = residentMemory()) {
            qint64 &peak = deadline.remainingTime() > halfMs ? firstHalfPeak : secondHalfPeak;
            peak = std::max(peak, memory->now);
        }
    });
    memorySampler.start(memorySampleMs);

    int operations = 0;
    int syncRuns = 0;
    int nextId = 1;
    std::optional<QString> retry; // an addition that failed, tried again as staff would
    while (!deadline.hasExpired()) {
        validator.step(random);
        const double roll = random.generateDouble();
        if (roll < 0.45) {
            const QString id = retry ? *retry : QString::number(nextId++);
            const Outcome outcome = panel.addCustomer(id, QStringLiteral("Cliente ") + id);
            ledger.record(ChangeKind::Add, id, outcome);
            const bool failed = outcome == Outcome::Failed || outcome == Outcome::NoOutcome;
            retry = !retry && failed && random.generateDouble() < 0.5 ? std::optional(id)
                                                                      : std::nullopt;
        } else if (roll < 0.75) {
            if (const auto id = panel.pickListedCustomer(random)) {
                if (*id == retry)
                    retry.reset(); // never added again once its deletion was asked
                ledger.record(ChangeKind::Delete, *id, panel.deleteCustomer(*id));
            }
        } else if (panel.startSynchronisation()) {
            ++syncRuns;
        }
        ++operations;
        events.readNew();
        validator.forgetRequests();
        toasts.clear();
    }

    QVERIFY2(validator.heal(), "the stand-in did not start again without faults");
    const bool synchronised = panel.synchroniseUntilDone(healingRuns);
    QVERIFY(QTest::qWaitFor([] { return !SyncRun::instance().running(); }, 180'000));
    events.readNew();
    memorySampler.stop();

    test::SimulatedValidator &standIn = *validator.standIn();
    const QSet<QString> atValidator = idSet(standIn.customers());
    QMap<std::int64_t, QSet<QString>> atTerminals;
    for (const std::int64_t terminal : terminalIds)
        atTerminals.insert(terminal, idSet(standIn.terminalCustomers(terminal)));
    const QList<Loss> losses = ledger.losses(atValidator, atTerminals);
    const auto memory = residentMemory();
    const qint64 peak = std::max({firstHalfPeak, secondHalfPeak, memory ? memory->peak : 0});

    QStringList faults;
    for (auto kind = events.faults().begin(); kind != events.faults().end(); ++kind)
        faults.append(QStringLiteral("%1 %2").arg(kind.key()).arg(kind.value()));
    faults.append(QStringLiteral("config-missing %1").arg(validator.configAbsences()));
    faults.append(QStringLiteral("validator-killed %1").arg(validator.kills()));
    const auto tally = [&ledger](ChangeKind kind) {
        return QStringLiteral("%1 done, %2 failed, %3 taken, %4 unconfirmed, %5 without outcome, "
                              "%6 not tried")
            .arg(ledger.count(kind, Outcome::Done))
            .arg(ledger.count(kind, Outcome::Failed))
            .arg(ledger.count(kind, Outcome::AlreadyExists))
            .arg(ledger.count(kind, Outcome::Unconfirmed))
            .arg(ledger.count(kind, Outcome::NoOutcome))
            .arg(ledger.count(kind, Outcome::NotTried));
    };
    std::printf("soak: seed %d, %d min: %d operations (adds: %s; deletes: %s; %d sync runs); "
                "faults: %s; lost %lld; unconfirmed %d; out of order %lld; peak memory %s MB "
                "(sampled: first half %s MB, "
                "second %s MB)\n",
                seed, minutes, operations, qPrintable(tally(ChangeKind::Add)),
                qPrintable(tally(ChangeKind::Delete)), syncRuns,
                qPrintable(faults.join(QStringLiteral(", "))), qlonglong(losses.size()),
                ledger.unconfirmed(), qlonglong(events.outOfOrder().size()),
                qPrintable(megabytes(peak)), qPrintable(megabytes(firstHalfPeak)),
                qPrintable(megabytes(secondHalfPeak)));
    for (const Loss &loss : losses)
        std::printf("soak: lost customer %s: %s\n", qPrintable(loss.customerId),
                    qPrintable(loss.what));
    for (const QString &disorder : events.outOfOrder())
        std::printf("soak: out of order: an addition after its deletion, %s\n",
                    qPrintable(disorder));
    std::fflush(stdout);

    window.reset();
    appState().isActive.set(false);
    QVERIFY2(synchronised, "the journal did not empty once every fault was healed");
    QVERIFY2(losses.isEmpty(), "customer changes were lost");
    QVERIFY2(events.outOfOrder().isEmpty(), "a terminal received changes out of order");
    QCOMPARE(ledger.count(ChangeKind::Add, Outcome::NoOutcome) +
                 ledger.count(ChangeKind::Delete, Outcome::NoOutcome),
             0);
    QVERIFY2(peak < memoryLimitBytes, qPrintable(megabytes(peak) + " MB"));
    QVERIFY2(secondHalfPeak <= firstHalfPeak * 3 / 2 + memoryGrowthAllowance,
             "memory kept growing");
}

ZEMTAL_TEST_MAIN(Soak)
#include "soak.moc"
