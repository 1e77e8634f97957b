// Refilling a terminal with the validator's customers, against the stand-in validator: what is
// sent and in which order, where a cancelled, crashed or failed refill goes on from, what bad
// input leaves untouched, customers deleted during a refill, and the page's button, confirmation,
// progress and cancel.
#include "core/customers/customer_changes.h"
#include "core/customers/unsettled_changes.h"
#include "core/journal/refill_position.h"
#include "core/journal/sync_run.h"
#include "core/journal/sync_service.h"
#include "core/journal/terminal_refill.h"
#include "core/validator/validator_client.h"
#include "gui/sync/refill_dialog.h"
#include "gui/sync/refill_wording.h"
#include "gui/sync/sync_devices_screen.h"
#include "modal_dialog.h"
#include "record_lists.h"
#include "running_validator_mark.h"
#include "scripted_validator.h"
#include "test_home.h"
#include "test_main.h"
#include "validator_sim.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace zemtal;
using test::idsOf;
using test::ScriptedValidator;
using test::SimulatedValidator;

Q_DECLARE_METATYPE(zemtal::RefillProblem)
Q_DECLARE_METATYPE(zemtal::RefillReport)

namespace {

constexpr int refillTimeoutMs = 30000;
const QString positionFile = QStringLiteral("hikvision/refill.json");
const Device entrada{1, QStringLiteral("127.0.0.11"), QStringLiteral("Entrada")};
const Device salida{2, QStringLiteral("127.0.0.12"), QStringLiteral("Salida")};

void configureTwoTerminals(const test::TestHome &home) {
    home.writeWorkFile(QStringLiteral("config.json"),
                       R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
                       R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})");
}

// Customers "1" to "<count>" named "Cliente <id>", listed by the stand-in in a scrambled order.
QList<User> customers(int count) {
    QList<User> people;
    for (int step = 0; step < count; ++step) {
        const QString id = QString::number((step * 7) % count + 1);
        people.append({id, QStringLiteral("Cliente ") + id});
    }
    return people;
}

QByteArray listJson(const QList<User> &people) {
    auto array = nlohmann::ordered_json::array();
    for (const User &person : people)
        array.push_back(person.toJson());
    return QByteArray::fromStdString(array.dump());
}

void giveTheStandIn(const test::TestHome &home, const QList<User> &people) {
    home.writeWorkFile(QStringLiteral("validator-sim/customers.json"), listJson(people));
}

// "1" to "<count>" in the refill's order.
QStringList idsInOrder(int from, int to) {
    QStringList ids;
    for (int id = from; id <= to; ++id)
        ids.append(QString::number(id));
    return ids;
}

// The customer ids added to the terminal, in the order sent.
QStringList addedTo(const SimulatedValidator &validator, std::int64_t terminalId) {
    QStringList ids;
    const QString path = QStringLiteral("/hikvision/devices/%1/customer").arg(terminalId);
    for (const auto &request : validator.requests()) {
        if (request.method == QLatin1String("POST") && request.path == path)
            ids.append(QString::fromStdString(
                nlohmann::json::parse(request.body.toStdString()).at("id").get<std::string>()));
    }
    return ids;
}

int terminalRequests(const SimulatedValidator &validator) {
    int count = 0;
    for (const auto &request : validator.requests())
        count += request.path.startsWith(QLatin1String("/hikvision/devices/")) ? 1 : 0;
    return count;
}

// Starts the terminal's refill and waits for its report.
RefillReport refill(const Device &terminal) {
    auto &refill = TerminalRefill::instance();
    QSignalSpy finished(&refill, &TerminalRefill::finished);
    if (!refill.start(terminal))
        qFatal("a refill was already going on");
    // A refill refused at once may have ended before the wait.
    if (finished.isEmpty() && !finished.wait(refillTimeoutMs))
        qFatal("the refill did not end");
    return finished.first().first().value<RefillReport>();
}

QByteArray positionJson(std::int64_t terminalId, const char *lastSentId, int sent, int total) {
    return QStringLiteral(R"({"terminal":{"id":%1,"ip":"127.0.0.1%1","name":"T"},)"
                          R"("lastSentId":"%2","sent":%3,"total":%4})")
        .arg(terminalId)
        .arg(QLatin1String(lastSentId))
        .arg(sent)
        .arg(total)
        .toUtf8();
}

QStringList damagedPositions(const test::TestHome &home) {
    return QDir(home.workDirectory() + QStringLiteral("/hikvision"))
        .entryList({QStringLiteral("refill.json.damaged-*")});
}

} // namespace

class TestTerminalRefill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qRegisterMetaType<RefillReport>();
        SyncRun::instance().setPauseBeforeFirstRequest(std::chrono::milliseconds(50));
    }
    void init() { TerminalRefill::instance().setStoreEvery(std::chrono::milliseconds(1000)); }

    void fillsTheTerminalWithEveryCustomerInIdOrder();
    void cancelThenContinueGoesOnFromTheStoredPosition();
    void aStoredPositionIsContinuedOnlyForItsTerminal_data();
    void aStoredPositionIsContinuedOnlyForItsTerminal();
    void aTerminalFailingMidwayIsReportedWithWhereAndWhy();
    void badInputStopsBeforeAnythingIsSentOrStored_data();
    void badInputStopsBeforeAnythingIsSentOrStored();
    void aCustomerDeletedDuringTheRefillDoesNotStayOnTheTerminal();
    void aCustomerAnotherPanelDeletedIsNotSentByTheNextStretch();
    void aSynchronisationRunNeverSendsAmidTheRefillsRequests();
    void thePageConfirmsShowsProgressAndCancels();
    void aRefillsResultGoesOnceTheListOrTheTerminalHasChanged_data();
    void aRefillsResultGoesOnceTheListOrTheTerminalHasChanged();
};

void TestTerminalRefill::fillsTheTerminalWithEveryCustomerInIdOrder() {
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(25));
    // A terminal that holds one of them already, under an old name, gets it again.
    home.writeWorkFile(QStringLiteral("validator-sim/terminals.json"),
                       R"([{"terminalId":1,"customers":[{"id":"12","name":"Antiguo"}]}])");
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));

    const RefillPlan plan = QCoro::waitFor(TerminalRefill::instance().plan(entrada));
    QCOMPARE(plan.problem, RefillProblem::None);
    QCOMPARE(plan.total, 25);
    QCOMPARE(plan.alreadySent, 0);
    QCOMPARE(
        refillQuestion(plan),
        QStringLiteral("¿Enviar los 25 clientes del validador al dispositivo Entrada "
                       "(127.0.0.11)? Los que ya tenga se enviarán de nuevo, sin duplicarse."));

    const RefillReport report = refill(entrada);
    QCOMPARE(report.outcome, RefillReport::Outcome::Completed);
    QCOMPARE(report.sent, 25);
    QCOMPARE(addedTo(validator, 1), idsInOrder(1, 25));
    QCOMPARE(terminalRequests(validator), 25);
    QList<User> held = validator.terminalCustomers(1);
    std::sort(held.begin(), held.end(),
              [](const User &a, const User &b) { return comesBeforeInRefill(a.id, b.id); });
    QCOMPARE(idsOf(held), idsInOrder(1, 25));
    QCOMPARE(held.at(11).name, QStringLiteral("Cliente 12"));
    QVERIFY(validator.terminalCustomers(2).isEmpty());
    QVERIFY(!QFile::exists(home.workDirectory() + QLatin1Char('/') + positionFile));
    QCOMPARE(refillReportLine(report),
             QStringLiteral("Recarga completada: el dispositivo Entrada (127.0.0.11) tiene los 25 "
                            "clientes del validador."));
}

void TestTerminalRefill::cancelThenContinueGoesOnFromTheStoredPosition() {
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(60));
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("20")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &refill = TerminalRefill::instance();
    refill.setStoreEvery(std::chrono::milliseconds(50));

    QSignalSpy finished(&refill, &TerminalRefill::finished);
    QVERIFY(refill.start(entrada));
    QTRY_VERIFY_WITH_TIMEOUT(refill.progress().sent >= 10, refillTimeoutMs);
    refill.cancel();
    QVERIFY(finished.wait(refillTimeoutMs));
    const auto cancelled = finished.first().first().value<RefillReport>();
    QCOMPARE(cancelled.outcome, RefillReport::Outcome::Cancelled);
    const int sent = cancelled.sent;
    QVERIFY2(sent >= 10 && sent < 60, qPrintable(QString::number(sent)));
    QCOMPARE(addedTo(validator, 1), idsInOrder(1, sent));
    // Where it stopped is stored, and what the next refill of the terminal would do says so.
    const auto stored = QCoro::waitFor(readRefillPosition());
    QVERIFY(stored);
    QCOMPARE(stored->terminal.id, std::int64_t(1));
    QCOMPARE(stored->lastSentId, QString::number(sent));
    QCOMPARE(stored->sent, sent);
    const RefillPlan plan = QCoro::waitFor(refill.plan(entrada));
    QCOMPARE(plan.alreadySent, sent);
    QCOMPARE(refillQuestion(plan),
             QStringLiteral("La recarga anterior del dispositivo Entrada (127.0.0.11) se detuvo "
                            "en %1 de 60 clientes. ¿Continuar y enviarle los %2 restantes?")
                 .arg(sent)
                 .arg(60 - sent));
    QCOMPARE(refillReportLine(cancelled),
             QStringLiteral("Recarga del dispositivo Entrada (127.0.0.11) cancelada en %1 de 60 "
                            "clientes. «Recargar clientes» en ese dispositivo la continúa desde "
                            "ahí.")
                 .arg(sent));

    validator.clearRequests();
    const RefillReport report = ::refill(entrada);
    QCOMPARE(report.outcome, RefillReport::Outcome::Completed);
    QCOMPARE(addedTo(validator, 1), idsInOrder(sent + 1, 60));
    QCOMPARE(validator.terminalCustomers(1).size(), qsizetype(60));
}

void TestTerminalRefill::aStoredPositionIsContinuedOnlyForItsTerminal_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("keptAside");

    QTest::newRow("left by a crash at 6")
        << positionJson(1, "6", 6, 9) << idsInOrder(7, 9) << false;
    // The position is an id, not a place in the list.
    QTest::newRow("in a list that changed since")
        << positionJson(1, "6", 7, 10) << idsInOrder(7, 9) << false;
    QTest::newRow("another terminal's") << positionJson(2, "6", 6, 9) << idsInOrder(1, 9) << false;
    QTest::newRow("not JSON") << QByteArray("{\"terminal\":") << idsInOrder(1, 9) << true;
    QTest::newRow("sent beyond its total")
        << positionJson(1, "6", 10, 9) << idsInOrder(1, 9) << true;
    QTest::newRow("a negative count") << positionJson(1, "6", -1, 9) << idsInOrder(1, 9) << true;
    QTest::newRow("terminal id as text")
        << QByteArray(R"({"terminal":{"id":"1","ip":"a","name":"b"},"lastSentId":"6",)"
                      R"("sent":6,"total":9})")
        << idsInOrder(1, 9) << true;
}

void TestTerminalRefill::aStoredPositionIsContinuedOnlyForItsTerminal() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, sent);
    QFETCH(bool, keptAside);
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(9));
    home.writeWorkFile(positionFile, stored);
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));

    const RefillReport report = refill(entrada);
    QCOMPARE(report.outcome, RefillReport::Outcome::Completed);
    QCOMPARE(addedTo(validator, 1), sent);
    QCOMPARE(damagedPositions(home).size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(home.readWorkFile(QStringLiteral("hikvision/") + damagedPositions(home).first()),
                 stored);
}

void TestTerminalRefill::aTerminalFailingMidwayIsReportedWithWhereAndWhy() {
    test::TestHome home;
    configureTwoTerminals(home);
    ScriptedValidator validator;
    validator.answer("GET /hikvision/customer", ScriptedValidator::json(listJson(customers(5))));
    const auto taken = ScriptedValidator::json(R"({"message":"Customer added"})");
    validator.answerInTurn(
        "POST /hikvision/devices/1/customer",
        {taken, taken, ScriptedValidator::json(R"({"message":"Terminal did not answer"})", 500)});

    const RefillReport report = refill(entrada);
    QCOMPARE(report.outcome, RefillReport::Outcome::Failed);
    QCOMPARE(report.sent, 2);
    QCOMPARE(report.total, 5);
    QVERIFY(report.stoppedAt);
    QCOMPARE(report.stoppedAt->id, QStringLiteral("3"));
    QCOMPARE(report.answer.status, 500);
    QCOMPARE(refillReportLine(report),
             QStringLiteral("La recarga del dispositivo Entrada (127.0.0.11) se detuvo en el "
                            "cliente 3 de 5, Cliente 3 (3): el validador tuvo un error (estado "
                            "500) y dijo: «Terminal did not answer». Los 3 clientes restantes "
                            "todavía no pueden entrar por ese dispositivo. «Recargar clientes» "
                            "en ese dispositivo la continúa desde ahí."));
    QCOMPARE(validator.requests("POST").size(), 3);
    // The customer it did not take is the first the next refill sends.
    const auto stored = QCoro::waitFor(readRefillPosition());
    QVERIFY(stored);
    QCOMPARE(stored->lastSentId, QStringLiteral("2"));
    QCOMPARE(QCoro::waitFor(TerminalRefill::instance().plan(entrada)).alreadySent, 2);
}

void TestTerminalRefill::badInputStopsBeforeAnythingIsSentOrStored_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("standIn");
    QTest::addColumn<RefillProblem>("problem");
    QTest::addColumn<QString>("line");

    const QByteArray twoTerminals =
        R"({"hikvisionDevices":[{"id":1,"ip":"127.0.0.11","name":"Entrada"},)"
        R"({"id":2,"ip":"127.0.0.12","name":"Salida"}],"doors":[]})";
    QTest::newRow("a list served as text")
        << twoTerminals << QStringList{QStringLiteral("--customers-as-text")}
        << RefillProblem::ListUnreadable
        << QStringLiteral("No se pudo leer la lista de clientes del validador; no se envió "
                          "ningún cliente.");
    QTest::newRow("a terminal no longer configured")
        << QByteArray(R"({"hikvisionDevices":[{"id":2,"ip":"127.0.0.12","name":"Salida"}]})")
        << QStringList{} << RefillProblem::TerminalNotConfigured
        << QStringLiteral("El dispositivo Entrada (127.0.0.11) ya no está en la configuración; "
                          "no se envió ningún cliente.");
    QTest::newRow("a terminal list lost in an edit")
        << QByteArray(R"({"hikvisionDevices":null})") << QStringList{}
        << RefillProblem::ConfigUnreadable
        << QStringLiteral("No se pudo leer la lista de dispositivos de la configuración; no se "
                          "envió ningún cliente.");
}

void TestTerminalRefill::badInputStopsBeforeAnythingIsSentOrStored() {
    QFETCH(QByteArray, config);
    QFETCH(QStringList, standIn);
    QFETCH(RefillProblem, problem);
    QFETCH(QString, line);
    test::TestHome home;
    home.writeWorkFile(QStringLiteral("config.json"), config);
    giveTheStandIn(home, customers(9));
    const QByteArray stored = positionJson(1, "4", 4, 9);
    home.writeWorkFile(positionFile, stored);
    SimulatedValidator validator(standIn);
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));

    QCOMPARE(QCoro::waitFor(TerminalRefill::instance().plan(entrada)).problem, problem);
    const RefillReport report = refill(entrada);
    QCOMPARE(report.outcome, RefillReport::Outcome::NotStarted);
    QCOMPARE(report.problem, problem);
    QCOMPARE(refillReportLine(report), line);
    QCOMPARE(terminalRequests(validator), 0);
    QCOMPARE(home.readWorkFile(positionFile), stored);
}

void TestTerminalRefill::aCustomerDeletedDuringTheRefillDoesNotStayOnTheTerminal() {
    const test::RunningValidatorMark running;
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(40));
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("25")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &refill = TerminalRefill::instance();
    refill.setStoreEvery(std::chrono::milliseconds(100));

    QSignalSpy finished(&refill, &TerminalRefill::finished);
    QVERIFY(refill.start(entrada));
    QTRY_VERIFY_WITH_TIMEOUT(refill.progress().sent >= 5, refillTimeoutMs);
    // One the refill has sent already, and one it has yet to reach.
    const User sentAlready{QStringLiteral("2"), QStringLiteral("Cliente 2")};
    const User notYetSent{QStringLiteral("35"), QStringLiteral("Cliente 35")};
    QCOMPARE(QCoro::waitFor(deleteCustomer(sentAlready)).result, CustomerChange::Result::Done);
    QCOMPARE(QCoro::waitFor(deleteCustomer(notYetSent)).result, CustomerChange::Result::Done);
    QVERIFY2(refill.running(), "the deletions came too late to tell anything");
    QVERIFY(finished.wait(refillTimeoutMs));
    const auto report = finished.first().first().value<RefillReport>();
    QCOMPARE(report.outcome, RefillReport::Outcome::Completed);
    QCOMPARE(report.leftToJournal, 1);
    QVERIFY(!addedTo(validator, 1).contains(notYetSent.id));
    QVERIFY(!idsOf(validator.terminalCustomers(1)).contains(notYetSent.id));

    // The deletion of the one sent before reaches the terminal through the journal, after it.
    QCOMPARE(test::journal(), (QStringList{"Delete:2:Cliente 2", "Delete:35:Cliente 35"}));
    QVERIFY(SyncRun::instance().start());
    QTRY_VERIFY_WITH_TIMEOUT(!SyncRun::instance().running(), refillTimeoutMs);
    QCOMPARE(validator.customers().size(), qsizetype(38));
    QList<User> held = validator.terminalCustomers(1);
    QCOMPARE(held.size(), qsizetype(38));
    QVERIFY(!idsOf(held).contains(sentAlready.id));
}

// Another panel on the folder (or the validator's own web view) deletes a customer this panel
// never hears of: each stretch reads the list again, so the refill does not put it back.
void TestTerminalRefill::aCustomerAnotherPanelDeletedIsNotSentByTheNextStretch() {
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(40));
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("25")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &refill = TerminalRefill::instance();
    refill.setStoreEvery(std::chrono::milliseconds(100));

    QSignalSpy finished(&refill, &TerminalRefill::finished);
    QVERIFY(refill.start(entrada));
    QTRY_VERIFY_WITH_TIMEOUT(refill.progress().sent >= 5, refillTimeoutMs);
    QCOMPARE(QCoro::waitFor(ValidatorClient::deleteCustomer(QStringLiteral("35"))).status, 200);
    QVERIFY2(refill.running(), "the deletion came too late to tell anything");
    QVERIFY(finished.wait(refillTimeoutMs));

    const auto report = finished.first().first().value<RefillReport>();
    QCOMPARE(report.outcome, RefillReport::Outcome::Completed);
    QCOMPARE(report.leftToJournal, 1);
    QVERIFY(!addedTo(validator, 1).contains(QStringLiteral("35")));
    QCOMPARE(validator.terminalCustomers(1).size(), qsizetype(39));
}

void TestTerminalRefill::aSynchronisationRunNeverSendsAmidTheRefillsRequests() {
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(60));
    home.writeWorkFile(QStringLiteral("hikvision/sync.json"),
                       R"([{"action":"Add","syncedDevices":[],"userId":"j1","userName":"Nueva"},)"
                       R"({"action":"Add","syncedDevices":[],"userId":"j2","userName":"Nuevo"}])");
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("15")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    auto &refill = TerminalRefill::instance();
    refill.setStoreEvery(std::chrono::milliseconds(300));

    QSignalSpy finished(&refill, &TerminalRefill::finished);
    QVERIFY(refill.start(entrada));
    QTRY_VERIFY_WITH_TIMEOUT(refill.progress().sent >= 3, refillTimeoutMs);
    QVERIFY(SyncRun::instance().start());
    QTRY_VERIFY_WITH_TIMEOUT(!SyncRun::instance().running(), refillTimeoutMs);
    QVERIFY(finished.count() > 0 || finished.wait(refillTimeoutMs));
    QCOMPARE(finished.first().first().value<RefillReport>().outcome,
             RefillReport::Outcome::Completed);

    // The run's four requests came one after the other, between two stretches of the refill's.
    QStringList order;
    for (const auto &request : validator.requests()) {
        if (request.path.startsWith(QLatin1String("/hikvision/devices/")))
            order.append(request.body.contains(QLatin1String("\"j")) ? QStringLiteral("run")
                                                                     : QStringLiteral("refill"));
    }
    const qsizetype first = order.indexOf(QStringLiteral("run"));
    QVERIFY2(first > 0, qPrintable(order.join(QLatin1Char(' '))));
    QCOMPARE(order.mid(first, 4), QStringList(4, QStringLiteral("run")));
    QCOMPARE(order.count(QStringLiteral("run")), qsizetype(4));
    QCOMPARE(order.size(), qsizetype(64));
}

void TestTerminalRefill::thePageConfirmsShowsProgressAndCancels() {
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(200));
    SimulatedValidator validator({QStringLiteral("--latency-ms"), QStringLiteral("20")});
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    SyncDevicesScreen page;
    page.show();

    QPushButton *button = nullptr;
    QTRY_VERIFY(
        (button = page.findChild<QPushButton *>(QStringLiteral("refillButton:127.0.0.12"))));
    QCOMPARE(button->text(), QStringLiteral("Recargar clientes"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto *dialog = test::openedDialog<RefillDialog>();
    QVERIFY(dialog);
    QCOMPARE(
        dialog->findChild<QLabel *>(QStringLiteral("refillQuestion"))->text(),
        QStringLiteral("¿Enviar los 200 clientes del validador al dispositivo Salida "
                       "(127.0.0.12)? Los que ya tenga se enviarán de nuevo, sin duplicarse."));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmRefillButton")),
                      Qt::LeftButton);

    auto &refill = TerminalRefill::instance();
    QTRY_VERIFY(refill.running());
    auto *line = page.findChild<QLabel *>(QStringLiteral("refillLine"));
    QTRY_VERIFY(line->text().startsWith(QStringLiteral("Recargando clientes en Salida "
                                                       "(127.0.0.12): ")));
    QVERIFY(line->text().contains(QStringLiteral(" de 200")));
    auto *cancel = page.findChild<QPushButton *>(QStringLiteral("cancelRefillButton"));
    QVERIFY(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!refill.running(), refillTimeoutMs);
    QVERIFY(!cancel->isVisible());
    QVERIFY(line->text().startsWith(QStringLiteral("Recarga del dispositivo Salida "
                                                   "(127.0.0.12) cancelada en ")));
    QVERIFY(validator.terminalCustomers(2).size() < 200);
    QVERIFY(validator.terminalCustomers(1).isEmpty());

    // A page opened afresh offers to go on with it.
    SyncDevicesScreen later;
    later.show();
    auto *laterLine = later.findChild<QLabel *>(QStringLiteral("refillLine"));
    QVERIFY(laterLine->text().startsWith(QStringLiteral("Recarga del dispositivo Salida")));
}

void TestTerminalRefill::aRefillsResultGoesOnceTheListOrTheTerminalHasChanged_data() {
    QTest::addColumn<QString>("since");
    QTest::addColumn<bool>("stays");
    QTest::newRow("nothing") << QStringLiteral("nothing") << true;
    QTest::newRow("a run with nothing to deliver") << QStringLiteral("empty run") << true;
    QTest::newRow("a customer change made") << QStringLiteral("change") << false;
    QTest::newRow("a run that delivered changes") << QStringLiteral("run") << false;
}

void TestTerminalRefill::aRefillsResultGoesOnceTheListOrTheTerminalHasChanged() {
    QFETCH(QString, since);
    QFETCH(bool, stays);
    test::TestHome home;
    configureTwoTerminals(home);
    giveTheStandIn(home, customers(3));
    SimulatedValidator validator;
    QVERIFY2(validator.isReady(), qPrintable(validator.output()));
    QCOMPARE(refill(entrada).outcome, RefillReport::Outcome::Completed);
    SyncDevicesScreen page;
    page.show();
    auto *line = page.findChild<QLabel *>(QStringLiteral("refillLine"));
    const QString completed = QStringLiteral("Recarga completada: el dispositivo Entrada "
                                             "(127.0.0.11) tiene los 3 clientes del validador.");
    QCOMPARE(line->text(), completed);

    if (since == QLatin1String("change"))
        emit UnsettledChanges::instance().changeMade(QStringLiteral("4"));
    if (since == QLatin1String("run"))
        home.writeWorkFile(
            QStringLiteral("hikvision/sync.json"),
            R"([{"action":"Add","syncedDevices":[],"userId":"4","userName":"Eva"}])");
    if (since.endsWith(QLatin1String("run"))) {
        auto &run = SyncRun::instance();
        run.setPauseBeforeFirstRequest(std::chrono::milliseconds(0));
        QVERIFY(run.start());
        QTRY_VERIFY_WITH_TIMEOUT(!run.running(), refillTimeoutMs);
        run.setPauseBeforeFirstRequest(std::chrono::seconds(2));
    }

    QCOMPARE(line->text(), stays ? completed : QString());
    QCOMPARE(line->isVisible(), stays);
    // A page opened afresh knows it too.
    SyncDevicesScreen later;
    QCOMPARE(later.findChild<QLabel *>(QStringLiteral("refillLine"))->text(),
             stays ? completed : QString());
}

ZEMTAL_TEST_MAIN(TestTerminalRefill)

#include "tst_terminal_refill.moc"
