// Synchronisation runs against the stand-in validator: what is sent, in which order, what
// a failing terminal or a silent validator leaves behind, what a refusal leaves on the page and
// how it is dropped, that customer changes made meanwhile are kept, and what a run interrupted
// anywhere leaves for the next one.
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/validator/http.h"
#include "gui/sync/drop_refusal_dialog.h"
#include "gui/sync/sync_devices_screen.h"
#include "gui/sync/sync_run_toasts.h"
#include "gui/sync/sync_wording.h"
#include "modal_dialog.h"
#include "record_lists.h"
#include "scripted_validator.h"
#include "sync_page.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>

using namespace zemtal;
using test::dropButtons;
using test::pendingOn;
using test::refusalLines;
using test::ScriptedValidator;
using test::SimulatedValidator;
using test::syncButton;
using test::ToastRecorder;

Q_DECLARE_METATYPE(zemtal::test::ScriptedValidator::Answer)

namespace {

constexpr int runTimeoutMs = 30000;
// Short, yet long enough to tell a run that waits from one that does not.
constexpr std::chrono::milliseconds pauseBeforeFirstRequest{300};
const QString journalFile = QStringLiteral("hikvision/sync.json");

void configureThreeTerminals(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"},)"
                       R"({"id":3,"ip":"127.0.0.13","name":"Piscina"}],"doors":[]})");
}

void configureTwoTerminals(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
}

// "METHOD path" of every request, in order.
QStringList sent(const ScriptedValidator &validator) {
    QStringList lines;
    for (const auto &request : validator.requests())
        lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    return lines;
}

QStringList sent(const SimulatedValidator &validator) {
    QStringList lines;
    for (const auto &request : validator.requests())
        lines.append(request.method + QLatin1Char(' ') + request.path + QLatin1Char(' ') +
                     request.body);
    return lines;
}

// Presses the page's button once the journal is shown, and waits for the run's end.
void runFromPage(SyncDevicesScreen &page) {
    QTRY_VERIFY(syncButton(page)->isVisible());
    QTest::mouseClick(syncButton(page), Qt::LeftButton);
    QVERIFY(SyncRun::instance().running());
    QTRY_VERIFY_WITH_TIMEOUT(!SyncRun::instance().running(), runTimeoutMs);
    QTRY_VERIFY(!page.state().loading);
}

// The terminal the run is sending to, as the page names it; empty between terminals.
QString progressTerminal() {
    const std::optional<Device> &terminal = SyncRun::instance().progress().terminal;
    return terminal ? describeTerminal(*terminal) : QString();
}

// What the last run left undone, as the page shows it.
QString undone() {
    return describeSyncRunUndone(SyncRun::instance().lastReport());
}

} // namespace

class TestSyncRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        SyncRun::instance().setPauseBeforeFirstRequest(pauseBeforeFirstRequest);
        announceSyncRunEnds();
    }
    void sendsRegistersInJournalOrderToTerminalsInListOrder();
    void refusingTerminalIsLeftBehindAndCatchesUpOnceMended();
    void silentValidatorStopsTheRunAtOnceAndTheNextRunResumes();
    void receiptIsNeverSignedOnAJournalChangedUnderTheRun_data();
    void receiptIsNeverSignedOnAJournalChangedUnderTheRun();
    void aRunInterruptedAnywhereLosesNoChangeAndTheNextRunSendsWhatWasNotSigned();
    void changesMadeDuringARunAreNeitherLostNorSentTwice();
    void aTerminalThatNeverAnswersHoldsBackOnlyItself_data();
    void aTerminalThatNeverAnswersHoldsBackOnlyItself();
    void aConfigurationGoneForAMomentDropsNothingATerminalLacks();
    void aRunThatFindsNoConfigurationDropsNothing();
    void aLaterChangeOfTheSameCustomerSupersedesAnEarlierOne_data();
    void aLaterChangeOfTheSameCustomerSupersedesAnEarlierOne();
    void aDeletionAnswered404StaysRefusedUntilARunDeliversIt_data();
    void aDeletionAnswered404StaysRefusedUntilARunDeliversIt();
    void aRefusedChangeIsDroppedForItsTerminalAlone();
    void onlyAnArrayOfTerminalsLetsARunRemoveChanges_data();
    void onlyAnArrayOfTerminalsLetsARunRemoveChanges();
};

void TestSyncRun::sendsRegistersInJournalOrderToTerminalsInListOrder() {
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[2],"userId":"1001","userName":"Ana"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"1002","userName":"Luis"},)"
                       R"({"action":"Delete","syncedDevices":[3,1],"userId":"1001",)"
                       R"("userName":"Ana"}])");
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();

    QTRY_VERIFY(syncButton(page)->isVisible());
    const qint64 pressedAtMs = QDateTime::currentMSecsSinceEpoch();
    runFromPage(page);

    const QString add =
        QStringLiteral(R"(POST /hikvision/devices/%1/customer {"id":"%2","name":"%3"})");
    QCOMPARE(sent(validator),
             (QStringList{add.arg(1).arg(1001).arg("Ana"), add.arg(3).arg(1001).arg("Ana"),
                          add.arg(1).arg(1002).arg("Luis"), add.arg(2).arg(1002).arg("Luis"),
                          add.arg(3).arg(1002).arg("Luis"),
                          "DELETE /hikvision/devices/2/customer/1001 "}));
    const auto requests = validator.requests();
    QCOMPARE(requests.first().contentType, QStringLiteral("application/json"));
    QVERIFY2(requests.first().receivedAtMs - pressedAtMs >= pauseBeforeFirstRequest.count(),
             qPrintable(QString::number(requests.first().receivedAtMs - pressedAtMs)));
    QCOMPARE(test::idsOf(validator.terminalCustomers(2)), QStringList{"1002"});
    QCOMPARE(test::idsOf(validator.terminalCustomers(3)), (QStringList{"1001", "1002"}));

    QCOMPARE(toasts.entries(), QList{test::ordinary(QStringLiteral("Sincronización completada"))});
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("syncNothingPending"))->isVisible());
    QVERIFY(!page.findChild<QLabel *>(QStringLiteral("syncFailure"))->isVisible());
    for (const char *address : {"127.0.0.11", "127.0.0.12", "127.0.0.13"})
        QTRY_COMPARE(pendingOn(page, address), std::optional<qsizetype>(0));
}

void TestSyncRun::refusingTerminalIsLeftBehindAndCatchesUpOnceMended() {
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[],"userId":"1001","userName":"Ana"},)"
                       R"({"action":"Delete","syncedDevices":[],"userId":"7","userName":"Luis"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"1002","userName":"Eva"}])");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    const QString add =
        QStringLiteral(R"(POST /hikvision/devices/%1/customer {"id":"%2","name":"%3"})");
    const QString ana = add.arg("%1", "1001", "Ana");
    const QString eva = add.arg("%1", "1002", "Eva");
    const QString luis = QStringLiteral("DELETE /hikvision/devices/%1/customer/7 ");

    {
        SimulatedValidator failing({QStringLiteral("--failing-terminal"), QStringLiteral("2")});
        QVERIFY2(failing.isReady(), qPrintable(failing.output()));
        QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg, "HTTP status 500");
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Error applying")));
        runFromPage(page);

        // Salida is asked once; the others receive every change, in order.
        QCOMPARE(sent(failing), (QStringList{ana.arg(1), ana.arg(2), ana.arg(3), luis.arg(1),
                                             luis.arg(3), eva.arg(1), eva.arg(3)}));
        QCOMPARE(toasts.entries(),
                 QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))});
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("syncFailure"))->text(),
                 QStringLiteral("No se pudo enviar el alta de Ana (1001) al dispositivo Salida "
                                "(127.0.0.12): el validador tuvo un error (estado 500) y dijo: "
                                "«Terminal did not answer». Ana todavía no puede entrar por ese "
                                "dispositivo."));
        QCOMPARE(home.readWorkFile(journalFile),
                 QByteArray(R"([{"action":"Add","syncedDevices":[1,3],"userId":"1001",)"
                            R"("userName":"Ana"},{"action":"Delete","syncedDevices":[1,3],)"
                            R"("userId":"7","userName":"Luis"},{"action":"Add",)"
                            R"("syncedDevices":[1,3],"userId":"1002","userName":"Eva"}])"));
        QVERIFY(syncButton(page)->isVisible());
        QTRY_COMPARE(pendingOn(page, "127.0.0.11"), std::optional<qsizetype>(0));
        QTRY_COMPARE(pendingOn(page, "127.0.0.12"), std::optional<qsizetype>(3));
        QTRY_COMPARE(pendingOn(page, "127.0.0.13"), std::optional<qsizetype>(0));
    }

    toasts.clear();
    SimulatedValidator healthy;
    QVERIFY2(healthy.isReady(), qPrintable(healthy.output()));
    runFromPage(page);

    QCOMPARE(sent(healthy), (QStringList{ana.arg(2), luis.arg(2), eva.arg(2)}));
    QCOMPARE(test::idsOf(healthy.terminalCustomers(2)), (QStringList{"1001", "1002"}));
    QCOMPARE(toasts.entries(), QList{test::ordinary(QStringLiteral("Sincronización completada"))});
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
    QVERIFY(!page.findChild<QLabel *>(QStringLiteral("syncFailure"))->isVisible());
    QTRY_COMPARE(pendingOn(page, "127.0.0.12"), std::optional<qsizetype>(0));
}

void TestSyncRun::silentValidatorStopsTheRunAtOnceAndTheNextRunResumes() {
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"Ana"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"2","userName":"Luis"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"3","userName":"Eva"}])");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();

    {
        // Each answer takes a second; the validator goes away while Salida's request for
        // the second change waits for its answer.
        SimulatedValidator dying({QStringLiteral("--latency-ms"), QStringLiteral("1000")});
        QVERIFY2(dying.isReady(), qPrintable(dying.output()));
        auto &run = SyncRun::instance();
        const auto killer = connect(&run, &SyncRun::progressChanged, this, [&] {
            if (run.progress().registerNumber == 2 &&
                progressTerminal() == QLatin1String("Salida (127.0.0.12)"))
                QTimer::singleShot(100, this, [&dying] { dying.stop(); });
        });
        QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        // Any further request would fail on the console too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Error applying")));
        runFromPage(page);
        disconnect(killer);
    }

    QCOMPARE(toasts.entries(),
             QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))});
    // The request in flight meets a cut connection, or the network layer's second copy of it a
    // refused one: either is the validator's silence.
    QString undoneText = page.findChild<QLabel *>(QStringLiteral("syncFailure"))->text();
    undoneText.replace(QStringLiteral("no respondió: se cortó la conexión"),
                       QStringLiteral("no está en marcha (no acepta conexiones)"));
    const QString line = QStringLiteral("No se pudo enviar el alta de %1 al dispositivo %2: el "
                                        "validador no está en marcha (no acepta conexiones). %3 "
                                        "todavía no puede entrar por ese dispositivo.");
    QCOMPARE(undoneText, QStringList({line.arg("Eva (3)", "Entrada (127.0.0.11)", "Eva"),
                                      line.arg("Luis (2)", "Salida (127.0.0.12)", "Luis"),
                                      line.arg("Luis (2)", "Piscina (127.0.0.13)", "Luis")})
                             .join(QLatin1Char('\n')));
    // The change every terminal received is gone; the one in flight is signed by nobody new.
    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Add","syncedDevices":[1],"userId":"2","userName":"Luis"},)"
                        R"({"action":"Add","syncedDevices":[],"userId":"3","userName":"Eva"}])"));

    toasts.clear();
    SimulatedValidator healthy;
    QVERIFY2(healthy.isReady(), qPrintable(healthy.output()));
    runFromPage(page);

    const QString add =
        QStringLiteral(R"(POST /hikvision/devices/%1/customer {"id":"%2","name":"%3"})");
    QCOMPARE(sent(healthy), (QStringList{add.arg("2", "2", "Luis"), add.arg("3", "2", "Luis"),
                                         add.arg("1", "3", "Eva"), add.arg("2", "3", "Eva"),
                                         add.arg("3", "3", "Eva")}));
    QCOMPARE(toasts.entries(), QList{test::ordinary(QStringLiteral("Sincronización completada"))});
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
}

void TestSyncRun::receiptIsNeverSignedOnAJournalChangedUnderTheRun_data() {
    QTest::addColumn<qsizetype>("receiptsPerStore");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("failure");

    const QString add =
        QStringLiteral(R"(POST /hikvision/devices/%1/customer {"id":"%2","name":"%3"})");
    const QString unrecorded = QStringLiteral("El dispositivo %1 recibió el alta de %2, pero no "
                                              "se pudo anotar en los pendientes.");
    const QString entrada = QStringLiteral("Entrada (127.0.0.11)");
    const QString salida = QStringLiteral("Salida (127.0.0.12)");
    const QString piscina = QStringLiteral("Piscina (127.0.0.13)");
    // Entrada's first receipt was stored before the swap.
    QTest::newRow("each receipt stored at once")
        << qsizetype(1)
        << QStringList{add.arg("1", "1", "Ana"), add.arg("2", "1", "Ana"), add.arg("3", "1", "Ana"),
                       add.arg("1", "2", "Luis")}
        << QStringList{unrecorded.arg(entrada, "Luis (2)"), unrecorded.arg(salida, "Ana (1)"),
                       unrecorded.arg(piscina, "Ana (1)")}
               .join(QLatin1Char('\n'));
    // No receipt was stored before the swap: the store at the run's end signs none.
    QTest::newRow("receipts stored at the end")
        << qsizetype(1000) << QStringList{add.arg("1", "1", "Ana"),  add.arg("2", "1", "Ana"),
                                          add.arg("3", "1", "Ana"),  add.arg("1", "2", "Luis"),
                                          add.arg("2", "2", "Luis"), add.arg("3", "2", "Luis")}
        << QStringList{unrecorded.arg(entrada, "Ana (1)"), unrecorded.arg(salida, "Ana (1)"),
                       unrecorded.arg(piscina, "Ana (1)")}
               .join(QLatin1Char('\n'));
}

void TestSyncRun::receiptIsNeverSignedOnAJournalChangedUnderTheRun() {
    QFETCH(qsizetype, receiptsPerStore);
    QFETCH(QStringList, requests);
    QFETCH(QString, failure);
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"Ana"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"2","userName":"Luis"}])");
    // Someone swaps the two changes once Entrada has received the first one.
    const QByteArray swapped =
        R"([{"action":"Add","syncedDevices":[],"userId":"2","userName":"Luis"},)"
        R"({"action":"Add","syncedDevices":[],"userId":"1","userName":"Ana"}])";
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &run = SyncRun::instance();
    run.setReceiptBatching({receiptsPerStore, std::chrono::hours(1)});
    const auto defaultBatching = qScopeGuard([&run] { run.setReceiptBatching({}); });
    const auto swapper = connect(&run, &SyncRun::progressChanged, this, [&] {
        if (progressTerminal() == QLatin1String("Salida (127.0.0.12)"))
            home.writeWorkFile(journalFile, swapped);
    });
    for (int report = 0; report < 3; ++report) {
        QTest::ignoreMessage(QtWarningMsg, "Error signing sync register");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "is not the change that was applied$")));
    }
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    disconnect(swapper);

    // A terminal whose receipt could not be signed gets no later change once that is known.
    QCOMPARE(sent(validator), requests);
    QCOMPARE(home.readWorkFile(journalFile), swapped);
    QCOMPARE(undone(), failure);
}

void TestSyncRun::changesMadeDuringARunAreNeitherLostNorSentTwice() {
    test::TestHome home;
    configureThreeTerminals(home);
    constexpr int replayed = 20;
    constexpr int made = 200;
    auto journal = nlohmann::ordered_json::array();
    for (int index = 0; index < replayed; ++index)
        journal.push_back(
            SyncRegister{SyncAction::Add, {}, QStringLiteral("r%1").arg(index), "Cliente"}
                .toJson());
    home.writeWorkFile(journalFile, QByteArray::fromStdString(journal.dump()));
    // Salida refuses, so the run signs registers that are not the first while new ones
    // are appended behind them.
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("20"),
                                  QStringLiteral("--failing-terminal"), QStringLiteral("2")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
    QTest::ignoreMessage(QtWarningMsg, "HTTP status 500");

    // Customers are added and deleted every few milliseconds once the run sends its first
    // request.
    const auto actionOf = [](int index) {
        return index % 2 ? SyncAction::Delete : SyncAction::Add;
    };
    int changes = 0;
    QTimer changer;
    changer.setInterval(3);
    connect(&changer, &QTimer::timeout, this, [&] {
        const User user{QStringLiteral("a%1").arg(changes), QStringLiteral("Nuevo")};
        addSyncRegister(actionOf(changes), user);
        if (++changes == made)
            changer.stop();
    });
    auto &run = SyncRun::instance();
    const auto started = connect(&run, &SyncRun::progressChanged, &changer, [&] {
        if (!progressTerminal().isEmpty() && changes == 0 && !changer.isActive())
            changer.start();
    });
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    const int madeDuringRun = changes;
    QTRY_COMPARE_WITH_TIMEOUT(changes, made, runTimeoutMs);
    disconnect(started);
    QVERIFY2(madeDuringRun >= 20, qPrintable(QString::number(madeDuringRun)));
    QCOMPARE(undone(),
             QStringLiteral("No se pudo enviar el alta de Cliente (r0) al dispositivo Salida "
                            "(127.0.0.12): el validador tuvo un error (estado 500) y dijo: "
                            "«Terminal did not answer». Cliente todavía no puede entrar por ese "
                            "dispositivo."));

    // Every replayed change reached Entrada and Piscina exactly once; no new one was sent.
    QStringList expectedSent;
    for (int index = 0; index < replayed; ++index) {
        for (int terminal = 1; terminal <= 3; ++terminal) {
            if (terminal != 2 || index == 0)
                expectedSent.append(QStringLiteral("%1 r%2").arg(terminal).arg(index));
        }
    }
    QStringList actualSent;
    for (const auto &request : validator.requests())
        actualSent.append(
            request.path.section(QLatin1Char('/'), 3, 3) + QLatin1Char(' ') +
            QString::fromStdString(nlohmann::json::parse(request.body.toStdString()).at("id")));
    QCOMPARE(actualSent, expectedSent);
    // The replayed changes stay for Salida, signed by the others; every new change is
    // pending, once, in the order it was made.
    QList<SyncRegister> expected;
    for (int index = 0; index < replayed; ++index)
        expected.append({SyncAction::Add, {1, 3}, QStringLiteral("r%1").arg(index), "Cliente"});
    for (int index = 0; index < made; ++index)
        expected.append({actionOf(index), {}, QStringLiteral("a%1").arg(index), "Nuevo"});
    QCOMPARE(QCoro::waitFor(getSyncRegisters()), expected);
}

// A crash leaves the journal as it is on disk at that moment, since every store replaces it
// whole: wherever the run stands, that journal must hold every change (the run's and those
// added meanwhile) with, for each terminal, the start of what it received signed, and a run
// from it must send exactly what it left unsigned.
void TestSyncRun::aRunInterruptedAnywhereLosesNoChangeAndTheNextRunSendsWhatWasNotSigned() {
    test::TestHome home;
    configureThreeTerminals(home);
    constexpr int replayed = 12;
    constexpr qsizetype receiptsPerStore = 5;
    auto journal = nlohmann::ordered_json::array();
    for (int index = 0; index < replayed; ++index)
        journal.push_back(
            SyncRegister{SyncAction::Add, {}, QStringLiteral("r%1").arg(index), "Cliente"}
                .toJson());
    home.writeWorkFile(journalFile, QByteArray::fromStdString(journal.dump()));
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &run = SyncRun::instance();
    run.setReceiptBatching({receiptsPerStore, std::chrono::hours(1)});
    const auto defaultBatching = qScopeGuard([&run] { run.setReceiptBatching({}); });
    // The journal at every step of the run; a customer is added meanwhile.
    QList<QByteArray> onDisk;
    const User added{QStringLiteral("nuevo"), QStringLiteral("Nuevo")};
    const auto watcher = connect(&run, &SyncRun::progressChanged, this, [&] {
        onDisk.append(home.readWorkFile(journalFile));
        if (run.progress().registerNumber == 4 && progressTerminal().isEmpty())
            addSyncRegister(SyncAction::Add, added);
    });
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    disconnect(watcher);
    QVERIFY(undone().isEmpty());
    // The run removed its own changes and kept the one added meanwhile.
    const QList<SyncRegister> kept{{SyncAction::Add, {}, added.id, added.name}};
    QCOMPARE(QCoro::waitFor(getSyncRegisters()), kept);

    const QList<std::int64_t> terminalIds{1, 2, 3};
    QByteArray interrupted; // the journal a crash part-way would leave
    bool addedSeen = false;
    for (const QByteArray &text : std::as_const(onDisk)) {
        QList<SyncRegister> registers;
        for (const auto &element : nlohmann::json::parse(text.toStdString()))
            registers.append(SyncRegister::fromJson(element));
        QCOMPARE(registers.size(), replayed + (registers.size() > replayed ? 1 : 0));
        for (int index = 0; index < replayed; ++index)
            QCOMPARE(registers[index].userId, QStringLiteral("r%1").arg(index));
        addedSeen = addedSeen || registers.size() > replayed;
        QCOMPARE(registers.size() > replayed, addedSeen); // once added, never lost
        qsizetype signatures = 0;
        for (const std::int64_t id : terminalIds) {
            const auto firstUnsigned =
                std::find_if(registers.cbegin(), registers.cend(), [id](const SyncRegister &entry) {
                    return !entry.syncedDevices.contains(id);
                });
            QVERIFY(std::none_of(firstUnsigned, registers.cend(), [id](const SyncRegister &entry) {
                return entry.syncedDevices.contains(id);
            }));
            signatures += firstUnsigned - registers.cbegin();
        }
        QCOMPARE(signatures % receiptsPerStore, 0);
        // Interrupted once a batch was stored after the change was added.
        if (interrupted.isEmpty() && addedSeen && signatures >= 3 * receiptsPerStore &&
            signatures < 3 * replayed)
            interrupted = text;
    }
    QVERIFY(addedSeen);
    QVERIFY(!interrupted.isEmpty());

    // The panel starts again on the journal the crash left.
    home.writeWorkFile(journalFile, interrupted);
    const qsizetype sentBefore = validator.requests().size();
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    QVERIFY(undone().isEmpty());

    QStringList unsignedReceipts;
    for (const auto &element : nlohmann::json::parse(interrupted.toStdString())) {
        const SyncRegister entry = SyncRegister::fromJson(element);
        for (const std::int64_t id : terminalIds) {
            if (!entry.syncedDevices.contains(id))
                unsignedReceipts.append(QStringLiteral("%1 %2").arg(id).arg(entry.userId));
        }
    }
    QStringList sentAgain;
    for (const auto &request : validator.requests().mid(sentBefore))
        sentAgain.append(
            request.path.section(QLatin1Char('/'), 3, 3) + QLatin1Char(' ') +
            QString::fromStdString(nlohmann::json::parse(request.body.toStdString()).at("id")));
    QCOMPARE(sentAgain, unsignedReceipts);
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
    QStringList everyone;
    for (int index = 0; index < replayed; ++index)
        everyone.append(QStringLiteral("r%1").arg(index));
    everyone.append(added.id);
    for (const std::int64_t id : terminalIds)
        QCOMPARE(test::idsOf(validator.terminalCustomers(id)), everyone);
}

void TestSyncRun::aTerminalThatNeverAnswersHoldsBackOnlyItself_data() {
    QTest::addColumn<bool>("validatorAnswers");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QByteArray>("journalAfter");
    const QString add = QStringLiteral("POST /hikvision/devices/%1/customer");
    QTest::newRow("the validator answers its configuration")
        << true
        << QStringList{add.arg(1), add.arg(2), "GET /config", add.arg(3), add.arg(1), add.arg(3)}
        << QByteArray(R"([{"action":"Add","syncedDevices":[1,3],"userId":"1","userName":"Ana"},)"
                      R"({"action":"Add","syncedDevices":[1,3],"userId":"2","userName":"Luis"}])");
    QTest::newRow("the validator is silent too")
        << false << QStringList{add.arg(1), add.arg(2), "GET /config"}
        << QByteArray(R"([{"action":"Add","syncedDevices":[1],"userId":"1","userName":"Ana"},)"
                      R"({"action":"Add","syncedDevices":[],"userId":"2","userName":"Luis"}])");
}

// A validator that waits on a switched-off terminal's connection answers late for that one
// alone: the others go on.
void TestSyncRun::aTerminalThatNeverAnswersHoldsBackOnlyItself() {
    QFETCH(bool, validatorAnswers);
    QFETCH(QStringList, requests);
    QFETCH(QByteArray, journalAfter);
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[],"userId":"1","userName":"Ana"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"2","userName":"Luis"}])");
    const RequestTimeLimits limits = requestTimeLimits();
    requestTimeLimits() = {std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
    test::ScriptedValidator validator;
    validator.answerOthers(test::ScriptedValidator::json("{}"));
    test::ScriptedValidator::Answer never;
    never.never = true;
    validator.answer("POST /hikvision/devices/2/customer", never);
    if (!validatorAnswers)
        validator.answer("GET /config", never);

    auto &run = SyncRun::instance();
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    requestTimeLimits() = limits;

    QCOMPARE(sent(validator), requests);
    QCOMPARE(home.readWorkFile(journalFile), journalAfter);
    const QString salida = validatorAnswers ? QStringLiteral("el dispositivo no respondió a tiempo")
                                            : QStringLiteral("el validador no respondió a tiempo");
    QVERIFY2(
        undone().contains(QStringLiteral("al dispositivo Salida (127.0.0.12): %1.").arg(salida)),
        qPrintable(undone()));
}

// A configuration saved by delete and rename is missing for a moment: read then, it must not
// count as "no terminals", which would drop a change a terminal still lacks.
void TestSyncRun::aConfigurationGoneForAMomentDropsNothingATerminalLacks() {
    test::TestHome home;
    configureThreeTerminals(home);
    const QByteArray change =
        R"([{"action":"Delete","syncedDevices":[],"userId":"1","userName":"Ana"}])";
    home.writeWorkFile(journalFile, change);
    test::ScriptedValidator validator;
    validator.answerOthers(test::ScriptedValidator::json("{}"));
    validator.answer(
        "DELETE /hikvision/devices/2/customer/1",
        test::ScriptedValidator::json(R"({"message":"Terminal did not answer"})", 500));
    const QString config = home.workDirectory() + QStringLiteral("/config.json");
    auto &run = SyncRun::instance();
    const auto remover = connect(&run, &SyncRun::progressChanged, this, [&] {
        if (progressTerminal() == QLatin1String("Piscina (127.0.0.13)"))
            QFile::rename(config, config + QStringLiteral(".saving"));
    });
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    disconnect(remover);

    QCOMPARE(validator.requests("DELETE").size(), 3);
    QCOMPARE(
        home.readWorkFile(journalFile),
        QByteArray(R"([{"action":"Delete","syncedDevices":[1,3],"userId":"1","userName":"Ana"}])"));
    QVERIFY2(undone().contains(QStringLiteral("Salida")), qPrintable(undone()));
}

void TestSyncRun::aRunThatFindsNoConfigurationDropsNothing() {
    test::TestHome home;
    const QByteArray change =
        R"([{"action":"Delete","syncedDevices":[],"userId":"1","userName":"Ana"}])";
    home.writeWorkFile(journalFile, change);
    test::ScriptedValidator validator;
    validator.answerOthers(test::ScriptedValidator::json("{}"));

    auto &run = SyncRun::instance();
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);

    QVERIFY(validator.requests().isEmpty());
    QCOMPARE(home.readWorkFile(journalFile), change);
    QCOMPARE(undone(),
             QStringLiteral("No se pudo leer la lista de dispositivos de la configuración."));
}

void TestSyncRun::aLaterChangeOfTheSameCustomerSupersedesAnEarlierOne_data() {
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QByteArray>("failingRequest"); // answered 500; none when empty
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("superseded"); // the console's lines
    QTest::addColumn<QByteArray>("journalAfter");

    const QString add = QStringLiteral("POST /hikvision/devices/%1/customer");
    const QString deletion = QStringLiteral("DELETE /hikvision/devices/%1/customer/7");
    const QString line = QStringLiteral(
        "Not sent: the %1 of customer 7 for device %2, superseded by a later change");
    const QString entrada = QStringLiteral("1 (127.0.0.11)");
    const QString salida = QStringLiteral("2 (127.0.0.12)");
    QTest::newRow("an addition, then the deletion: only the deletion")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"7","userName":"Ana"},)"
                      R"({"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"}])")
        << QByteArray() << QStringList{deletion.arg(1), deletion.arg(2)}
        << QStringList{line.arg("Add", entrada), line.arg("Add", salida)} << QByteArray("[]");
    QTest::newRow("a deletion, then the addition: only the addition")
        << QByteArray(R"([{"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"},)"
                      R"({"action":"Add","syncedDevices":[],"userId":"7","userName":"Ana"}])")
        << QByteArray() << QStringList{add.arg(1), add.arg(2)}
        << QStringList{line.arg("Delete", entrada), line.arg("Delete", salida)} << QByteArray("[]");
    QTest::newRow("a terminal that has the earlier change gets the later one alike")
        << QByteArray(R"([{"action":"Add","syncedDevices":[1],"userId":"7","userName":"Ana"},)"
                      R"({"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"}])")
        << QByteArray() << QStringList{deletion.arg(1), deletion.arg(2)}
        << QStringList{line.arg("Add", salida)} << QByteArray("[]");
    // Salida fails Eva's addition: it gets nothing after it, not even a signature.
    QTest::newRow("a terminal left behind gets nothing further")
        << QByteArray(R"([{"action":"Add","syncedDevices":[],"userId":"5","userName":"Eva"},)"
                      R"({"action":"Add","syncedDevices":[],"userId":"7","userName":"Ana"},)"
                      R"({"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"}])")
        << QByteArray("POST /hikvision/devices/2/customer")
        << QStringList{add.arg(1), add.arg(2), deletion.arg(1)}
        << QStringList{line.arg("Add", entrada)}
        << QByteArray(R"([{"action":"Add","syncedDevices":[1],"userId":"5","userName":"Eva"},)"
                      R"({"action":"Add","syncedDevices":[1],"userId":"7","userName":"Ana"},)"
                      R"({"action":"Delete","syncedDevices":[1],"userId":"7","userName":"Ana"}])");
}

void TestSyncRun::aLaterChangeOfTheSameCustomerSupersedesAnEarlierOne() {
    QFETCH(QByteArray, journal);
    QFETCH(QByteArray, failingRequest);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, superseded);
    QFETCH(QByteArray, journalAfter);
    test::TestHome home;
    configureTwoTerminals(home);
    home.writeWorkFile(journalFile, journal);
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    if (!failingRequest.isEmpty()) {
        validator.answer(failingRequest,
                         ScriptedValidator::json(R"({"message":"Terminal did not answer"})", 500));
        QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg, "HTTP status 500");
    }
    for (const QString &line : superseded)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    auto &run = SyncRun::instance();
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);

    QCOMPARE(sent(validator), requests);
    QCOMPARE(home.readWorkFile(journalFile), journalAfter);
}

void TestSyncRun::aDeletionAnswered404StaysRefusedUntilARunDeliversIt_data() {
    QTest::addColumn<ScriptedValidator::Answer>("answer"); // Salida's
    QTest::addColumn<QString>("refusal");

    // A validator may answer so from its own list, without asking the terminal.
    QTest::newRow("customer not found")
        << ScriptedValidator::json(R"({"message":"Customer not found"})", 404)
        << QStringLiteral("El dispositivo Salida (127.0.0.12) no aceptó la baja de Ana (7): el "
                          "validador no encuentra a ese cliente (estado 404). Ana todavía puede "
                          "entrar por ese dispositivo.");
    QTest::newRow("terminal not found")
        << ScriptedValidator::json(R"({"message":"Terminal not found"})", 404)
        << QStringLiteral("El dispositivo Salida (127.0.0.12) no aceptó la baja de Ana (7): el "
                          "validador no conoce ese dispositivo (estado 404); revise la "
                          "configuración de dispositivos. Ana todavía puede entrar por ese "
                          "dispositivo.");
    QTest::newRow("a 404 without a message")
        << ScriptedValidator::json({}, 404)
        << QStringLiteral("El dispositivo Salida (127.0.0.12) no aceptó la baja de Ana (7): el "
                          "validador rechazó la solicitud (estado 404). Ana todavía puede entrar "
                          "por ese dispositivo.");
}

// Each refusal stays on the page until a later run delivers its change.
void TestSyncRun::aDeletionAnswered404StaysRefusedUntilARunDeliversIt() {
    QFETCH(ScriptedValidator::Answer, answer);
    QFETCH(QString, refusal);
    test::TestHome home;
    configureTwoTerminals(home);
    const QByteArray journal =
        R"([{"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"}])";
    home.writeWorkFile(journalFile, journal);
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    validator.answer("DELETE /hikvision/devices/2/customer/7", answer);
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    // Once for each of the two runs that meet the refusal.
    for (int run = 0; run < 2; ++run) {
        QTest::ignoreMessage(QtWarningMsg, "Error applying Delete Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg, "HTTP status 404");
    }

    runFromPage(page);

    QCOMPARE(validator.requests("DELETE").size(), 2);
    QCOMPARE(refusalLines(page), QStringList{refusal});
    QCOMPARE(toasts.entries(),
             QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))});
    QVERIFY(!page.findChild<QLabel *>(QStringLiteral("syncFailure"))->isVisible());
    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Delete","syncedDevices":[1],"userId":"7",)"
                        R"("userName":"Ana"}])"));
    {
        SyncDevicesScreen again; // the staff went to another page and back
        again.show();
        QCOMPARE(refusalLines(again), QStringList{refusal});
    }

    // Refused again, it shows once.
    runFromPage(page);
    QCOMPARE(refusalLines(page), QStringList{refusal});

    validator.answer("DELETE /hikvision/devices/2/customer/7", ScriptedValidator::json("{}"));
    runFromPage(page);
    QVERIFY(refusalLines(page).isEmpty());
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
}

void TestSyncRun::aRefusedChangeIsDroppedForItsTerminalAlone() {
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[],"userId":"7","userName":"Ana"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"8","userName":"Luis"}])");
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    const ScriptedValidator::Answer notFound =
        ScriptedValidator::json(R"({"message":"Customer not found"})", 404);
    validator.answer("POST /hikvision/devices/2/customer", notFound);
    validator.answer("POST /hikvision/devices/3/customer", notFound);
    const QByteArray account = qgetenv("USER");
    const QByteArray windowsAccount = qgetenv("USERNAME");
    qputenv("USER", "recepcion");
    qputenv("USERNAME", "recepcion");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error applying")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error applying")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device [23]")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device [23]")));
    QTest::ignoreMessage(QtWarningMsg, "HTTP status 404");
    QTest::ignoreMessage(QtWarningMsg, "HTTP status 404");
    runFromPage(page);

    const QString refused = QStringLiteral("El dispositivo %1 no aceptó el alta de Ana (7): el "
                                           "validador no encuentra a ese cliente (estado 404). Ana "
                                           "todavía no puede entrar por ese dispositivo.");
    const QString salida = refused.arg(QStringLiteral("Salida (127.0.0.12)"));
    const QString piscina = refused.arg(QStringLiteral("Piscina (127.0.0.13)"));
    QCOMPARE(refusalLines(page), (QStringList{salida, piscina}));
    QCOMPARE(toasts.entries(),
             QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))});
    const QByteArray refusedJournal =
        R"([{"action":"Add","syncedDevices":[1],"userId":"7","userName":"Ana"},)"
        R"({"action":"Add","syncedDevices":[1],"userId":"8","userName":"Luis"}])";
    QCOMPARE(home.readWorkFile(journalFile), refusedJournal);

    // Cancelled, nothing changes.
    QCOMPARE(dropButtons(page).size(), 2);
    QCOMPARE(dropButtons(page).first()->accessibleName(),
             QStringLiteral("Descartar para este dispositivo"));
    QTest::mouseClick(dropButtons(page).first(), Qt::LeftButton);
    auto *dialog = test::openedDialog<DropRefusalDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dropQuestion"))->text(),
             QStringLiteral("¿Descartar el alta de Ana (7) para el dispositivo Salida "
                            "(127.0.0.12)? Ese dispositivo no lo recibirá."));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(refusalLines(page), (QStringList{salida, piscina}));
    QCOMPARE(home.readWorkFile(journalFile), refusedJournal);

    // Confirmed, Salida alone signs it.
    QTest::mouseClick(dropButtons(page).first(), Qt::LeftButton);
    dialog = test::openedDialog<DropRefusalDialog>();
    QVERIFY(dialog);
    QTest::ignoreMessage(QtWarningMsg, "Sync change dropped by recepcion for device 2 "
                                       "(127.0.0.12): Add of customer 7; that device will not "
                                       "receive it");
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmDropButton")),
                      Qt::LeftButton);
    QTRY_COMPARE(refusalLines(page), QStringList{piscina});
    QCOMPARE(home.readWorkFile(journalFile),
             QByteArray(R"([{"action":"Add","syncedDevices":[1,2],"userId":"7","userName":"Ana"},)"
                        R"({"action":"Add","syncedDevices":[1],"userId":"8","userName":"Luis"}])"));
    QTRY_COMPARE(pendingOn(page, "127.0.0.12"), std::optional<qsizetype>(1));
    QTRY_COMPARE(pendingOn(page, "127.0.0.13"), std::optional<qsizetype>(2));
    qputenv("USER", account);
    qputenv("USERNAME", windowsAccount);

    // The later change flows to Salida; Piscina receives both, which ends its refusal.
    const qsizetype before = validator.requests().size();
    validator.answer("POST /hikvision/devices/2/customer", ScriptedValidator::json("{}"));
    validator.answer("POST /hikvision/devices/3/customer", ScriptedValidator::json("{}"));
    runFromPage(page);
    QStringList bodies;
    for (const auto &request : validator.requests().mid(before))
        bodies.append(request.path + QLatin1Char(' ') + QString::fromUtf8(request.body));
    QCOMPARE(bodies, (QStringList{R"(/hikvision/devices/3/customer {"id":"7","name":"Ana"})",
                                  R"(/hikvision/devices/2/customer {"id":"8","name":"Luis"})",
                                  R"(/hikvision/devices/3/customer {"id":"8","name":"Luis"})"}));
    QVERIFY(refusalLines(page).isEmpty());
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
}

void TestSyncRun::onlyAnArrayOfTerminalsLetsARunRemoveChanges_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("lostDuringTheRun"); // the list is lost once Entrada is sent to
    QTest::addColumn<QByteArray>("journalAfter");

    const QByteArray untouched =
        R"([{"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"}])";
    QTest::newRow("null") << QByteArray(R"({"hikvisionDevices":null,"doors":[]})") << false
                          << untouched;
    QTest::newRow("missing") << QByteArray(R"({"doors":[]})") << false << untouched;
    QTest::newRow("renamed")
        << QByteArray(R"({"hikvisionDevice":[{"id":1,"ip":"127.0.0.11","name":"Entrada"}]})")
        << false << untouched;
    QTest::newRow("a string") << QByteArray(R"({"hikvisionDevices":"1"})") << false << untouched;
    QTest::newRow("null once the run is under way")
        << QByteArray(R"({"hikvisionDevices":null})") << true
        << QByteArray(R"([{"action":"Delete","syncedDevices":[1],"userId":"7","userName":"Ana"}])");
    QTest::newRow("an empty array: no terminals")
        << QByteArray(R"({"hikvisionDevices":[]})") << false << QByteArray("[]");
}

void TestSyncRun::onlyAnArrayOfTerminalsLetsARunRemoveChanges() {
    QFETCH(QByteArray, config);
    QFETCH(bool, lostDuringTheRun);
    QFETCH(QByteArray, journalAfter);
    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"),
                       lostDuringTheRun
                           ? R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"}]})"
                           : config);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Delete","syncedDevices":[],"userId":"7","userName":"Ana"}])");
    ScriptedValidator validator;
    validator.answerOthers(ScriptedValidator::json("{}"));
    auto &run = SyncRun::instance();
    const auto loser = connect(&run, &SyncRun::progressChanged, this, [&] {
        if (lostDuringTheRun && !progressTerminal().isEmpty())
            home.writeWorkFile(QStringLiteral("config.json"), config);
    });
    const bool removes = journalAfter == "[]";
    if (!removes) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(lostDuringTheRun
                                                    ? QStringLiteral("^Error removing signed")
                                                    : QStringLiteral("^The configuration lists "
                                                                     "no terminals")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\"hikvisionDevices\"")));
    }
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(Error removing|Error getting the terminals|The configuration lists)")));
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();

    runFromPage(page);
    disconnect(loser);

    QCOMPARE(validator.requests().size(), lostDuringTheRun ? 1 : 0);
    QCOMPARE(home.readWorkFile(journalFile), journalAfter);
    const auto *failure = page.findChild<QLabel *>(QStringLiteral("syncFailure"));
    QCOMPARE(failure->isVisible(), !removes);
    QCOMPARE(toasts.entries(),
             QList{removes ? test::ordinary(QStringLiteral("Sincronización completada"))
                           : test::error(QStringLiteral("Ocurrió un error al sincronizar"))});
    if (!removes)
        QCOMPARE(failure->text(),
                 QStringLiteral("La configuración no tiene una lista de dispositivos válida "
                                "(hikvisionDevices); no se quitó ningún cambio."));
}

ZEMTAL_TEST_MAIN(TestSyncRun)
#include "tst_sync_run.moc"
