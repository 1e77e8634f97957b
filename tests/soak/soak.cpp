// The fault-injection soak. This program is the supervisor: it owns the stand-in validator,
// the seeded schedule of faults and the final check, and runs the panel as a process of its
// own (this same program in the panel's role, panel_role.h) on the same work directory. For a
// given number of minutes the panel makes random customer additions, deletions and
// synchronisation runs while the stand-in answers late, fails, cuts connections, has
// terminals refuse or stay silent, loses its configuration or its terminals for a moment, or
// is killed and started again; a terminal is out of config.json for a while; the journal's
// folder fills up for a moment; the journal is damaged; the panel itself is killed and started
// again, or stopped as a PC that sleeps while another takes its work directory over. Then every
// fault is healed, a last panel settles every change awaiting confirmation and synchronises the
// journal to its end, and for every customer the validator or a terminal holds, every terminal must
// agree with the validator; no change the panel reported made may be undone, no terminal may have
// received a customer's changes out of order, and memory must have stayed bounded.
//
// Run by scripts/soak [minutes] [seed], which passes them as ZEMTAL_SOAK_MINUTES and
// ZEMTAL_SOAK_SEED. It prints one line of figures; it fails when a check does.

#include "change_ledger.h"
#include "config_faults.h"
#include "fault_schedule.h"
#include "faulty_validator.h"
#include "journal_damage.h"
#include "lock_takeover.h"
#include "panel_process.h"
#include "panel_role.h"
#include "process_memory.h"
#include "soak_settings.h"
#include "stand_in_events.h"
#include "test_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>

using namespace zemtal;
using namespace zemtal::soak;

namespace {

const QByteArray threeTerminals =
    R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.1","name":"Entrada"},)"
    R"({"id":2,"ip":"127.0.0.1","name":"Salida"},{"id":3,"ip":"127.0.0.1","name":"Piscina"}]})";
const QList<std::int64_t> terminalIds{1, 2, 3};
// The terminal taken out of config.json for a while: Salida, away for repair.
constexpr std::int64_t removableTerminal = 2;

// Well after the panel's time limits (about a second).
constexpr int lateAnswerMs = 2500;
// Within them: a validator busy with its terminals answers a customer change this late, so
// that the staff's next change to the same customer can come while it is in flight.
constexpr int changeAnswerMs = 300;
// The last action of a panel whose time is up, and its closing.
constexpr int panelEndLimitMs = 5 * 60'000;
// The last panel's settling and synchronisation.
constexpr int lastPanelLimitMs = 20 * 60'000;
// Far above what the panel needs (with the sanitizers, about 300 MB), far below a leak's
// growth over half an hour.
constexpr qint64 memoryLimitBytes = qint64(2) << 30;
// What the second half may hold beyond half as much again as the first: the sanitizers keep
// up to 256 MB of freed memory aside before reusing it.
constexpr qint64 memoryGrowthAllowance = qint64(256) << 20;

constexpr std::array reportedOutcomes{
    Outcome::Done,        Outcome::NotJournalled, Outcome::AlreadyExists,  Outcome::Failed,
    Outcome::NotStored,   Outcome::ListUnread,    Outcome::EarlierPending, Outcome::Unconfirmed,
    Outcome::Interrupted, Outcome::NoOutcome,     Outcome::NotTried};

QSet<QString> idSet(const QList<User> &users) {
    QSet<QString> ids;
    for (const User &user : users)
        ids.insert(user.id);
    return ids;
}

// The supervisor's console lines go to the file ZEMTAL_SOAK_CONSOLE names, beside the
// panels', not between the soak's own.
QFile *soakConsole = nullptr;

void toSoakConsole(QtMsgType, const QMessageLogContext &, const QString &message) {
    soakConsole->write(message.toUtf8() + '\n');
    soakConsole->flush();
}

QString megabytes(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The panel's environment: the soak's (its home, its validator port), the ledger, and the
// library that fills the journal's folder when the marker file exists.
QProcessEnvironment panelEnvironment(const QString &ledger, const QString &journalFolder,
                                     const QString &fullMarker) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ledgerVariable), ledger);
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZEMTAL_SOAK_DISK_FULL_SHIM));
    environment.insert(QString::fromLatin1(fullFolderVariable), journalFolder);
    environment.insert(QString::fromLatin1(fullMarkerVariable), fullMarker);
    // AddressSanitizer wants its runtime first among the libraries, before the preloaded one.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? asan : asan + QLatin1Char(':')) +
                           QStringLiteral("verify_asan_link_order=0"));
    return environment;
}

QString tally(const ChangeLedger &ledger, ChangeKind kind) {
    QStringList counts;
    for (const Outcome outcome : reportedOutcomes)
        counts.append(
            QStringLiteral("%1 %2").arg(ledger.count(kind, outcome)).arg(outcomeName(outcome)));
    return counts.join(QStringLiteral(", "));
}

int unconfirmed(const ChangeLedger &ledger) {
    return ledger.count(ChangeKind::Add, Outcome::Unconfirmed) +
           ledger.count(ChangeKind::Delete, Outcome::Unconfirmed);
}

} // namespace

class Soak : public QObject {
    Q_OBJECT
private slots:
    void randomChangesUnderFaultsLoseNothing();
};

void Soak::randomChangesUnderFaultsLoseNothing() {
    const auto minutes = int(environmentNumber("ZEMTAL_SOAK_MINUTES", 2));
    const auto seed = int(environmentNumber("ZEMTAL_SOAK_SEED", 1));
    QRandomGenerator random{quint32(seed)};

    const QString consolePath = qEnvironmentVariable("ZEMTAL_SOAK_CONSOLE");
    QFile console(consolePath);
    QtMessageHandler previousHandler = nullptr;
    if (!consolePath.isEmpty() && console.open(QIODevice::WriteOnly | QIODevice::Append)) {
        soakConsole = &console;
        previousHandler = qInstallMessageHandler(toSoakConsole);
    }
    const auto restoreConsole = qScopeGuard([previousHandler] {
        if (soakConsole)
            qInstallMessageHandler(previousHandler);
        soakConsole = nullptr;
    });

    test::TestHome home;
    const QString journalFolder = home.workDirectory() + QStringLiteral("/hikvision");
    QVERIFY(QDir().mkpath(journalFolder));
    ConfigFaults config(home.workDirectory() + QStringLiteral("/config.json"), threeTerminals,
                        removableTerminal);
    JournalDamage journal(journalFolder + QStringLiteral("/sync.json"));
    const QTemporaryDir scratch;
    const QString eventLog = scratch.filePath(QStringLiteral("stand-in-events.jsonl"));
    const QString ledgerPath = scratch.filePath(QStringLiteral("ledger.txt"));
    const QString fullMarker = scratch.filePath(QStringLiteral("disk-full"));

    const FaultMix mix = faultMix();
    FaultyValidator validator({.seed = quint64(seed),
                               .rates = mix.standInRates,
                               .lateMs = lateAnswerMs,
                               .changeAnswerMs = changeAnswerMs,
                               .eventLog = eventLog,
                               .terminalsNeedCustomers = mix.terminalsNeedCustomers});
    QVERIFY(validator.start());
    StandInEvents events(eventLog);

    const qint64 startMs = nowMs();
    const qint64 untilMs = startMs + qint64(minutes) * 60'000;
    int panels = 0;
    const auto nextRun = [&](std::optional<qint64> until, const QString &host = {}) {
        // New customers get ids above those of every change asked for so far.
        const PanelRun run{.seed = quint32(seed) * 1000 + quint32(panels),
                           .firstId = ChangeLedger::read(ledgerPath).highestCustomerId() + 1,
                           .untilMs = until,
                           .host = host};
        ++panels;
        return run;
    };
    const QProcessEnvironment environment = panelEnvironment(ledgerPath, journalFolder, fullMarker);
    const auto startPanel = [&](std::optional<qint64> until, const QString &host = {}) {
        auto started = std::make_unique<PanelProcess>(environment, consolePath);
        started->start(nextRun(until, host));
        return started;
    };
    std::unique_ptr<PanelProcess> panel = startPanel(untilMs);
    MemoryPeaks memory;
    const auto sampleMemory = [&] {
        memory.sample(panel->pid(), nowMs() - startMs > (untilMs - startMs) / 2);
    };
    LockTakeover takeover(panel, home.workDirectory(), ledgerPath,
                          [&](const QString &host) { return startPanel(untilMs, host); });
    // The panel lock is always left behind by a killed panel, the journal's lock now and
    // then: the next panel must take both over.
    int journalLocksLeft = 0;
    FaultSchedule schedule(mix, validator, config, journal, takeover, fullMarker, [&] {
        sampleMemory();
        panel->kill();
        if (QFile::exists(journalFolder + QStringLiteral("/sync.json.lock")))
            ++journalLocksLeft;
        panel = startPanel(untilMs);
    });

    // A panel that ends by itself before its time failed (it crashed, or found its work
    // directory held); one that ends at its time is not started again.
    std::optional<QString> panelFailure;
    while (nowMs() < untilMs && !panelFailure) {
        QTest::qWait(faultTickMs);
        schedule.tick(random);
        if (!panel->running())
            panelFailure = panel->failure();
        sampleMemory();
        events.readNew();
        validator.forgetRequests();
    }

    schedule.heal();
    QVERIFY2(validator.heal(), "the stand-in did not start again without faults");
    const auto awaitPanel = [&](int limitMs) -> std::optional<QString> {
        const QDeadlineTimer limit(limitMs);
        while (panel->running() && !limit.hasExpired()) {
            sampleMemory();
            QTest::qWait(faultTickMs);
        }
        if (!panel->running())
            return panel->failure();
        panel->kill();
        return QStringLiteral("it did not end within %1 min").arg(limitMs / 60'000);
    };
    if (!panelFailure)
        panelFailure = awaitPanel(panelEndLimitMs);
    std::optional<QString> lastPanelFailure;
    if (!panelFailure) {
        panel = startPanel(std::nullopt);
        lastPanelFailure = awaitPanel(lastPanelLimitMs);
    }
    events.readNew();

    test::SimulatedValidator &standIn = *validator.standIn();
    const QSet<QString> atValidator = idSet(standIn.customers());
    QMap<std::int64_t, QSet<QString>> atTerminals;
    for (const std::int64_t terminal : terminalIds)
        atTerminals.insert(terminal, idSet(standIn.terminalCustomers(terminal)));
    const ChangeLedger ledger = ChangeLedger::read(ledgerPath);
    const QList<Loss> losses = ledger.losses(atValidator, atTerminals);

    QStringList faults;
    for (auto kind = events.faults().begin(); kind != events.faults().end(); ++kind)
        faults.append(QStringLiteral("%1 %2").arg(kind.key()).arg(kind.value()));
    faults << QStringLiteral("config-missing %1").arg(config.absences())
           << QStringLiteral("config-null %1").arg(config.nulls())
           << QStringLiteral("terminal-out %1").arg(config.terminalOuts())
           << QStringLiteral("validator-killed %1").arg(validator.kills())
           << QStringLiteral("panel-killed %1 (%2 holding the journal's lock)")
                  .arg(schedule.panelKills())
                  .arg(journalLocksLeft)
           << QStringLiteral("disk-full %1").arg(schedule.diskFulls())
           << QStringLiteral("journal-damaged %1 (%2 kept aside)")
                  .arg(journal.damages())
                  .arg(journal.keptAside())
           << QStringLiteral("lock-taken %1 (%2 noticed, %3 not in time)")
                  .arg(takeover.takeovers())
                  .arg(takeover.noticed())
                  .arg(takeover.unnoticed())
           << QStringLiteral("same-customer %1 (%2 in flight together)")
                  .arg(ledger.faults().value(QStringLiteral("same-customer")))
                  .arg(ledger.faults().value(QStringLiteral("same-customer-overlapped")))
           << QStringLiteral("re-add %1").arg(ledger.faults().value(QStringLiteral("re-add")))
           << QStringLiteral("terminal-refusals %1 (%2 deletions dropped)")
                  .arg(events.refusals())
                  .arg(ledger.faults().value(QStringLiteral("refusal-dropped")));
    std::printf("soak: seed %d, %d min: %d operations (adds: %s; deletes: %s; %d sync runs; "
                "%d panels); faults: %s; lost %lld; unconfirmed %d; out of order %lld; "
                "peak memory %s MB (sampled: first half %s MB, second %s MB)\n",
                seed, minutes, ledger.operations(), qPrintable(tally(ledger, ChangeKind::Add)),
                qPrintable(tally(ledger, ChangeKind::Delete)), ledger.syncRuns(), panels,
                qPrintable(faults.join(QStringLiteral(", "))), qlonglong(losses.size()),
                unconfirmed(ledger), qlonglong(events.outOfOrder().size()),
                qPrintable(megabytes(memory.overall())), qPrintable(megabytes(memory.firstHalf())),
                qPrintable(megabytes(memory.secondHalf())));
    for (const Loss &loss : losses)
        std::printf("soak: lost customer %s: %s\n", qPrintable(loss.customerId),
                    qPrintable(loss.what));
    for (const QString &disorder : events.outOfOrder())
        std::printf("soak: out of order: an addition after its deletion, %s\n",
                    qPrintable(disorder));
    if (panelFailure)
        std::printf("soak: a panel failed: %s\n", qPrintable(*panelFailure));
    if (lastPanelFailure)
        std::printf("soak: the last panel failed: %s (unsettled %d, left in the journal %d)\n",
                    qPrintable(*lastPanelFailure), ledger.finalUnsettled().value_or(-1),
                    ledger.finalJournal().value_or(-1));
    std::fflush(stdout);

    QVERIFY2(ledger.lockHeld() == 0, "a panel found the work directory held by a killed one");
    QVERIFY2(!panelFailure, "a panel crashed or failed");
    QVERIFY2(takeover.unnoticed() == 0,
             "a panel woken after its lock was taken over did not notice it");
    QVERIFY2(journal.keptAside() == journal.damages(), "a damaged journal was not kept aside");
    QVERIFY2(!lastPanelFailure,
             "changes stayed unsettled or the journal did not empty once every fault was healed");
    QVERIFY2(losses.isEmpty(), "customer changes were lost");
    QVERIFY2(events.outOfOrder().isEmpty(), "a terminal received changes out of order");
    QCOMPARE(ledger.count(ChangeKind::Add, Outcome::NoOutcome) +
                 ledger.count(ChangeKind::Delete, Outcome::NoOutcome),
             0);
    QVERIFY2(memory.overall() < memoryLimitBytes, qPrintable(megabytes(memory.overall()) + " MB"));
    QVERIFY2(memory.secondHalf() <= memory.firstHalf() * 3 / 2 + memoryGrowthAllowance,
             "memory kept growing");
}

int main(int argc, char *argv[]) {
    if (playsPanel())
        return runPanel(argc, argv);
    QCoreApplication application(argc, argv);
    Soak soak;
    return QTest::qExec(&soak, argc, argv);
}

#include "soak.moc"
