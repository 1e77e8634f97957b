// Synchronisation runs against the stand-in validator: what is sent, in which order, what
// a failing terminal leaves behind, and that customer changes made meanwhile are kept.
#include "record_lists.h"
#include "screens/sync_devices_screen.h"
#include "screens/sync_run.h"
#include "services/sync_service.h"
#include "sync_page.h"
#include "test_home.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

using namespace zemtal;
using test::pendingOn;
using test::SimulatedValidator;
using test::syncButton;
using test::ToastRecorder;

namespace {

constexpr int runTimeoutMs = 30000;
const QString journalFile = QStringLiteral("hikvision/sync.json");

void configureThreeTerminals(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"},)"
                       R"({"id":3,"ip":"127.0.0.13","name":"Piscina"}],"doors":[]})");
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

} // namespace

class TestSyncRun : public QObject {
    Q_OBJECT
private slots:
    void sendsRegistersInJournalOrderToTerminalsInListOrder();
    void failingTerminalStopsTheRunThereAndTheNextRunResumes();
    void changesMadeDuringARunAreNeitherLostNorSentTwice();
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
    QVERIFY2(requests.first().receivedAtMs - pressedAtMs >= 2000,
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

void TestSyncRun::failingTerminalStopsTheRunThereAndTheNextRunResumes() {
    test::TestHome home;
    configureThreeTerminals(home);
    home.writeWorkFile(journalFile,
                       R"([{"action":"Add","syncedDevices":[],"userId":"1001","userName":"Ana"},)"
                       R"({"action":"Delete","syncedDevices":[],"userId":"7","userName":"Luis"}])");
    ToastRecorder toasts;
    SyncDevicesScreen page;
    page.show();
    const QString add =
        QStringLiteral(R"(POST /hikvision/devices/%1/customer {"id":"1001","name":"Ana"})");
    const QString remove = QStringLiteral("DELETE /hikvision/devices/%1/customer/7 ");

    {
        SimulatedValidator failing({QStringLiteral("--failing-terminal"), QStringLiteral("2")});
        QVERIFY2(failing.isReady(), qPrintable(failing.output()));
        QTest::ignoreMessage(QtWarningMsg, "Error applying Add Sync Register: ");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("for device 2")));
        QTest::ignoreMessage(QtWarningMsg, "HTTP status 500");
        runFromPage(page);

        QCOMPARE(sent(failing), (QStringList{add.arg(1), add.arg(2)}));
        QCOMPARE(toasts.entries(),
                 QList{test::error(QStringLiteral("Ocurrió un error al sincronizar"))});
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("syncFailure"))->text(),
                 QStringLiteral("No se pudo enviar el alta de Ana (1001) al dispositivo Salida "
                                "(127.0.0.12): el validador respondió con el estado 500."));
        QCOMPARE(home.readWorkFile(journalFile),
                 QByteArray(R"([{"action":"Add","syncedDevices":[1],"userId":"1001",)"
                            R"("userName":"Ana"},{"action":"Delete","syncedDevices":[],)"
                            R"("userId":"7","userName":"Luis"}])"));
        QVERIFY(syncButton(page)->isVisible());
    }

    toasts.clear();
    SimulatedValidator healthy;
    QVERIFY2(healthy.isReady(), qPrintable(healthy.output()));
    runFromPage(page);

    QCOMPARE(sent(healthy),
             (QStringList{add.arg(2), add.arg(3), remove.arg(1), remove.arg(2), remove.arg(3)}));
    QCOMPARE(toasts.messages(), QStringList{"Sincronización completada"});
    QCOMPARE(home.readWorkFile(journalFile), QByteArray("[]"));
    QVERIFY(!page.findChild<QLabel *>(QStringLiteral("syncFailure"))->isVisible());
}

void TestSyncRun::changesMadeDuringARunAreNeitherLostNorSentTwice() {
    test::TestHome home;
    configureThreeTerminals(home);
    constexpr int replayed = 20;
    constexpr int added = 200;
    auto journal = nlohmann::ordered_json::array();
    for (int index = 0; index < replayed; ++index)
        journal.push_back(
            SyncRegister{"Add", {}, QStringLiteral("r%1").arg(index), "Cliente"}.toJson());
    home.writeWorkFile(journalFile, QByteArray::fromStdString(journal.dump()));
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("20")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));

    // Customers are added every few milliseconds once the run sends its first request.
    int additions = 0;
    QTimer adder;
    adder.setInterval(3);
    connect(&adder, &QTimer::timeout, this, [&] {
        const User user{QStringLiteral("a%1").arg(additions), QStringLiteral("Nuevo")};
        addSyncRegister(QStringLiteral("Add"), user);
        if (++additions == added)
            adder.stop();
    });
    auto &run = SyncRun::instance();
    const auto started = connect(&run, &SyncRun::progressChanged, &adder, [&] {
        if (!run.progress().terminal.isEmpty() && additions == 0 && !adder.isActive())
            adder.start();
    });
    QVERIFY(run.start(QCoro::waitFor(getSyncRegisters()), nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), runTimeoutMs);
    const int addedDuringRun = additions;
    QTRY_COMPARE_WITH_TIMEOUT(additions, added, runTimeoutMs);
    disconnect(started);
    QVERIFY2(addedDuringRun >= 20, qPrintable(QString::number(addedDuringRun)));
    QVERIFY2(run.failure().isEmpty(), qPrintable(run.failure()));

    // Every replayed change reached every terminal exactly once; no new one was sent.
    QStringList expectedSent;
    for (int index = 0; index < replayed; ++index)
        for (int terminal = 1; terminal <= 3; ++terminal)
            expectedSent.append(QStringLiteral("%1 r%2").arg(terminal).arg(index));
    QStringList actualSent;
    for (const auto &request : validator.requests())
        actualSent.append(
            request.path.section(QLatin1Char('/'), 3, 3) + QLatin1Char(' ') +
            QString::fromStdString(nlohmann::json::parse(request.body.toStdString()).at("id")));
    QCOMPARE(actualSent, expectedSent);
    // Every new change is pending, once, in the order it was made.
    const auto pending = QCoro::waitFor(getSyncRegisters());
    QCOMPARE(pending.size(), added);
    for (int index = 0; index < added; ++index) {
        QCOMPARE(pending[index].userId, QStringLiteral("a%1").arg(index));
        QVERIFY(pending[index].syncedDevices.isEmpty());
    }
}

QTEST_MAIN(TestSyncRun)
#include "tst_sync_run.moc"
