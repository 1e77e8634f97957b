// A panel that may not send (another PC took its work directory over while it slept, or the
// validator that answers is another account's) sends no customer change, no run and no refill,
// whether it learns so before it starts or while it goes on, and the pages say why.
#include "core/customers/customer_changes.h"
#include "core/journal/sync_run.h"
#include "core/journal/terminal_refill.h"
#include "core/validator/sending_guard.h"
#include "gui/customers/customer_change.h"
#include "gui/sync/refill_wording.h"
#include "gui/sync/sync_wording.h"
#include "record_lists.h"
#include "test_home.h"
#include "test_main.h"
#include "toast_recorder.h"
#include "validator_sim.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <nlohmann/json.hpp>

using namespace zemtal;
using test::SimulatedValidator;

Q_DECLARE_METATYPE(zemtal::SendingGuard::Reason)
Q_DECLARE_METATYPE(zemtal::RefillReport)

namespace {

constexpr int timeoutMs = 30000;
const Device entrada{1, QStringLiteral("127.0.0.11"), QStringLiteral("Entrada")};
const QString tookOver = QStringLiteral(
    "otro equipo (RECEPCION-2) tomó la carpeta de trabajo y este panel ya no envía cambios; "
    "ciérrelo");

void configureTwoTerminals(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
}

// Customers "1" to "<count>", as the stand-in keeps them.
void giveTheStandIn(const test::TestHome &home, int count) {
    auto array = nlohmann::ordered_json::array();
    for (int id = 1; id <= count; ++id)
        array.push_back(User{QString::number(id), QStringLiteral("Cliente %1").arg(id)}.toJson());
    home.writeWorkFile(QStringLiteral("validator-sim/customers.json"),
                       QByteArray::fromStdString(array.dump()));
}

// The requests that change something: all but reads.
QStringList changesSent(const SimulatedValidator &validator) {
    QStringList sent;
    for (const auto &request : validator.requests()) {
        if (request.method != QLatin1String("GET"))
            sent.append(request.method + QLatin1Char(' ') + request.path);
    }
    return sent;
}

void raiseLockLost() {
    SendingGuard::instance().raise(SendingGuard::Reason::LockLost, QStringLiteral("RECEPCION-2"));
}

} // namespace

class TestSendingGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qRegisterMetaType<RefillReport>();
        SyncRun::instance().setPauseBeforeFirstRequest(std::chrono::milliseconds(0));
    }
    void cleanup() {
        SendingGuard::instance().lift(SendingGuard::Reason::LockLost);
        SendingGuard::instance().lift(SendingGuard::Reason::ForeignValidator);
    }
    void aCustomerChangeIsRefusedBeforeAnythingIsSent_data();
    void aCustomerChangeIsRefusedBeforeAnythingIsSent();
    void aRunSendsNothingOnceThePanelMayNotSend_data();
    void aRunSendsNothingOnceThePanelMayNotSend();
    void aRefillSendsNothingOnceThePanelMayNotSend_data();
    void aRefillSendsNothingOnceThePanelMayNotSend();
};

void TestSendingGuard::aCustomerChangeIsRefusedBeforeAnythingIsSent_data() {
    QTest::addColumn<bool>("adding");
    QTest::addColumn<SendingGuard::Reason>("reason");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("told");
    QTest::newRow("a deletion, the folder taken over")
        << false << SendingGuard::Reason::LockLost << QStringLiteral("RECEPCION-2")
        << QStringLiteral("No se eliminó al cliente: ") + tookOver;
    QTest::newRow("an addition, the folder taken over")
        << true << SendingGuard::Reason::LockLost << QStringLiteral("RECEPCION-2")
        << QStringLiteral("No se agregó el cliente: ") + tookOver;
    QTest::newRow("a deletion, another account's validator")
        << false << SendingGuard::Reason::ForeignValidator
        << QStringLiteral("/home/caja/Documents/ZemtalAccessControl")
        << QStringLiteral("No se eliminó al cliente: el validador que responde en este equipo "
                          "es el de la carpeta ") +
               QDir::toNativeSeparators(QStringLiteral("/home/caja/Documents/"
                                                       "ZemtalAccessControl")) +
               QStringLiteral("; ciérrelo desde esa cuenta");
}

void TestSendingGuard::aCustomerChangeIsRefusedBeforeAnythingIsSent() {
    QFETCH(bool, adding);
    QFETCH(SendingGuard::Reason, reason);
    QFETCH(QString, detail);
    QFETCH(QString, told);
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, 3);
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    SendingGuard::instance().raise(reason, detail);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^Change of customer [37] not sent: this panel may "
                                           "not send now$")));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(detail));

    const User user = adding ? User{"7", "Eva"} : User{"3", "Cliente 3"};
    const CustomerChange change =
        adding ? QCoro::waitFor(createCustomer(user, QStringLiteral("face.jpg")))
               : QCoro::waitFor(deleteCustomer(user));

    QCOMPARE(change.result, CustomerChange::Result::SendingBlocked);
    QVERIFY(changesSent(validator).isEmpty());
    QCOMPARE(validator.customers().size(), qsizetype(3));
    QVERIFY(test::journal().isEmpty());
    QVERIFY(!home.readWorkFile(QStringLiteral("hikvision/unsettled.json")).contains("\"7\""));
    test::ToastRecorder toasts;
    QWidget context;
    QVERIFY(
        !showChangeOutcome(&context, adding ? SyncAction::Add : SyncAction::Delete, user, change));
    QCOMPARE(toasts.entries(), QList{test::error(told)});
}

void TestSendingGuard::aRunSendsNothingOnceThePanelMayNotSend_data() {
    QTest::addColumn<bool>("underWay"); // learnt once Entrada has the first change
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("before it starts") << false << QStringList{};
    QTest::newRow("while it goes on") << true << QStringList{"POST /hikvision/devices/1/customer"};
}

void TestSendingGuard::aRunSendsNothingOnceThePanelMayNotSend() {
    QFETCH(bool, underWay);
    QFETCH(QStringList, sent);
    test::TestHome home;
    configureTwoTerminals(home);
    home.writeWorkFile(QStringLiteral("hikvision/sync.json"),
                       R"([{"action":"Add","syncedDevices":[],"userId":"7","userName":"Eva"},)"
                       R"({"action":"Delete","syncedDevices":[],"userId":"8","userName":"Luis"}])");
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &run = SyncRun::instance();
    const auto raiser = connect(&run, &SyncRun::progressChanged, this, [&run] {
        if (run.progress().terminal && run.progress().terminal->id == 2)
            raiseLockLost();
    });
    if (!underWay)
        raiseLockLost();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(underWay ? QStringLiteral("^Synchronisation stopped")
                                                     : QStringLiteral("^Synchronisation not "
                                                                      "started")));
    QTest::ignoreMessage(QtWarningMsg, "RECEPCION-2");

    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), timeoutMs);
    disconnect(raiser);

    QCOMPARE(changesSent(validator), sent);
    const SyncRunReport &report = run.lastReport();
    QVERIFY(report.sendingBlocked);
    QVERIFY(!report.complete());
    QCOMPARE(describeSyncRunUndone(report),
             QStringLiteral("No se envió nada más a los dispositivos: ") + tookOver +
                 QLatin1Char('.'));
    // What Entrada took stays signed; nothing leaves the journal that Salida lacks.
    QCOMPARE(test::journal(), (QStringList{"Add:7:Eva", "Delete:8:Luis"}));
}

void TestSendingGuard::aRefillSendsNothingOnceThePanelMayNotSend_data() {
    QTest::addColumn<bool>("underWay"); // learnt once a few customers were sent
    QTest::newRow("before it starts") << false;
    QTest::newRow("while it goes on") << true;
}

void TestSendingGuard::aRefillSendsNothingOnceThePanelMayNotSend() {
    QFETCH(bool, underWay);
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, 40);
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("10")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &refill = TerminalRefill::instance();
    const auto raiser = connect(&refill, &TerminalRefill::progressChanged, this, [&refill] {
        if (refill.progress().sent >= 2)
            raiseLockLost();
    });
    if (!underWay)
        raiseLockLost();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^The refill of device 1 \\(127\\.0\\.0\\.11\\) "
                                           "stopped at customer \\d+ of 40$")));
    QSignalSpy finished(&refill, &TerminalRefill::finished);

    QVERIFY(refill.start(entrada));
    QVERIFY(finished.wait(timeoutMs));
    disconnect(raiser);

    const auto report = finished.first().first().value<RefillReport>();
    QCOMPARE(report.outcome, RefillReport::Outcome::SendingBlocked);
    QCOMPARE(changesSent(validator).size(), report.sent);
    QVERIFY(underWay ? report.sent >= 2 && report.sent < 40 : report.sent == 0);
    QCOMPARE(refillReportLine(report),
             QStringLiteral("La recarga del dispositivo Entrada (127.0.0.11) se detuvo en %1 de "
                            "40 clientes: ")
                     .arg(report.sent) +
                 tookOver + QLatin1Char('.'));
}

ZEMTAL_TEST_MAIN(TestSendingGuard)
#include "tst_sending_guard.moc"
